/*
 * Tracks one window through an event filter and records where a left-button drag begins, while
 * keeping a copy of the window's rectangle under the mutex for drawing code.
 */
#include "OrkaPlayWindow/Playback/DragDelegate.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QWidget>

namespace OrkaPlayWindow {

bool CDragDelegate::Watch(QWidget* window)
{
    if (window == nullptr)
        return false;
    if (m_pWindow != nullptr && m_pWindow != window)
        m_pWindow->removeEventFilter(this);
    m_pWindow = window;
    {
        QMutexLocker lock(&m_mutex);
        m_widgetRect = window->rect();
    }
    window->installEventFilter(this);
    return true;
}

void CDragDelegate::StopWatching()
{
    {
        QMutexLocker lock(&m_mutex);
        m_widgetRect = QRect();
    }
    // m_pWindow stays set here; clearing it is left to the caller.
    m_bDragging = false;
    if (m_pWindow != nullptr)
        m_pWindow->removeEventFilter(this);
}

bool CDragDelegate::IsWatched(QObject* object) const { return object != nullptr && object == m_pWindow.data(); }

bool CDragDelegate::StartsDrag(QEvent* event)
{
    if (event->type() == QEvent::Resize && m_pWindow != nullptr) {
        QMutexLocker lock(&m_mutex);
        m_widgetRect = m_pWindow->rect();
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The left button must be the only one held: pressing it while the right is down gives both
    // flags and starts no drag.
    if (mouse->buttons() != Qt::LeftButton)
        return false;
    m_pressPos = mouse->localPos();
    m_bDragging = true;
    return true;
}

} // namespace OrkaPlayWindow
