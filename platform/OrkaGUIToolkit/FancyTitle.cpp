/*
 * A title frame that drags its window with the left button and, when enabled, switches it between
 * full screen and normal size on a double click. It filters the events of that window and emits
 * SignalUpdateStyle when its state or size changes, so that listeners can refresh the title's
 * look.
 */
#include "OrkaGUIToolkit/FancyTitle.h"

#include <QEvent>
#include <QMouseEvent>

#include "OrkaGUIToolkit/GuiUtil.h"

namespace OrkaGUIToolkit {

CFancyTitle::CFancyTitle(QWidget* parent) : QFrame(parent), m_doubleClick(false), m_pressed(false) { WatchWindow(); }

CFancyTitle::~CFancyTitle()
{
    if (m_watched != nullptr)
        m_watched->removeEventFilter(this);
}

QWidget* CFancyTitle::Window() const { return GetIndependentWindow(const_cast<CFancyTitle*>(this), "QMenu"); }

// The title may be built before it is placed in its window: look again when shown.
void CFancyTitle::WatchWindow()
{
    QWidget* window = Window();
    // Showing the title again in the same window changes nothing; in another one the filter moves
    // over.
    if (window == m_watched)
        return;
    if (m_watched != nullptr)
        m_watched->removeEventFilter(this);
    m_watched = window;
    if (window != nullptr)
        window->installEventFilter(this);
}

void CFancyTitle::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    WatchWindow();
}

bool CFancyTitle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize))
        emit SignalUpdateStyle();
    // The event is only observed: the base class returns false, so the window still gets it.
    return QFrame::eventFilter(watched, event);
}

void CFancyTitle::OnImitateDoubleClick()
{
    QWidget* window = Window();
    if (window == nullptr)
        return;
    if (IsFullScreen(window)) {
        // The fallback size serves a window that became full screen without passing through the
        // branch below.
        ShowNormal(window, m_normalSize.isValid() ? m_normalSize : QSize(1024, 768));
    } else {
        m_normalSize = window->size();
        ShowFullScreen(window);
    }
    emit SignalUpdateStyle();
}

void CFancyTitle::mousePressEvent(QMouseEvent* event)
{
    QWidget* window = Window();
    if (event->button() == Qt::LeftButton && window != nullptr && !IsFullScreen(window)) {
        m_pressed = true;
        // Pressing at (500, 310) on a window at (400, 300) keeps (100, 10); a move to (520, 330)
        // then puts the window at (420, 320).
        m_pressOffset = event->globalPos() - window->pos();
    }
    QFrame::mousePressEvent(event);
}

void CFancyTitle::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* window = Window();
    // A move event carries no single button, so the held ones are read from buttons().
    if (m_pressed && (event->buttons() & Qt::LeftButton) && window != nullptr)
        window->move(event->globalPos() - m_pressOffset);
    QFrame::mouseMoveEvent(event);
}

void CFancyTitle::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
}

void CFancyTitle::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (m_doubleClick && event->button() == Qt::LeftButton)
        OnImitateDoubleClick();
    // QWidget's default handling calls mousePressEvent, so a window that is not full screen by now
    // can start a drag, with an offset taken after the switch.
    QFrame::mouseDoubleClickEvent(event);
}

} // namespace OrkaGUIToolkit
