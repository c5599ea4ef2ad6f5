/*
 * Turns mouse drags on the watched window into zoom regions and paints the rubber band while a
 * drag lasts. Points are stored as fractions of the window size, so they do not depend on its
 * pixels. A press saves the current region, each move computes a new one nested into the saved
 * one, and the release reports it, drops it or goes back. The band is painted from the engine's
 * callback, hence the mutex.
 */
#include "OrkaPlayWindow/Playback/DigitalZoomDelegate.h"

#include <QCursor>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "OrkaPlayWindow/State/OverlayRules.h"
#include "pictures/PTZ.h"

namespace OrkaPlayWindow {

namespace {
const char kZoomCursor[] = ":/Orka6300/PTZ/Images/Public/Component/PTZ/EZoom.png";
}

CDigitalZoomDelegate::CDigitalZoomDelegate(QObject* parent) : CDragDelegate(parent)
{
    ResetRegion();
    m_previousRegion = Overlay::NoRect();
}

CDigitalZoomDelegate::~CDigitalZoomDelegate() = default;

void CDigitalZoomDelegate::SetPlayWindow(QWidget* window)
{
    if (Watch(window))
        emit SignalDigitalZoomChanged(true);
}

void CDigitalZoomDelegate::Disable()
{
    if (!IsEnabled())
        return;
    m_pWindow->setCursor(Qt::ArrowCursor);
    // StopWatching needs m_pWindow to remove the filter, so the pointer is cleared only
    // afterwards.
    StopWatching();
    m_pWindow = nullptr;
    // The whole picture is shown again: a later drag nests into nothing.
    m_previousRegion = Overlay::NoRect();
    {
        QMutexLocker lock(&m_mutex);
        m_drawnRect = Overlay::NoRect();
        m_region = Overlay::NoRect();
    }
    // Emitted after the lock is released: if the region is refused, the window calls ResetRegion,
    // which takes the same mutex.
    emit SignalDigitalZoomRegion(-1, -1, -1, -1);
    emit SignalDigitalZoomChanged(false);
}

bool CDigitalZoomDelegate::IsEnabled() const { return !m_pWindow.isNull(); }

void CDigitalZoomDelegate::ResetRegion()
{
    QMutexLocker lock(&m_mutex);
    m_drawnRect = Overlay::NoRect();
    m_region = Overlay::NoRect();
}

bool CDigitalZoomDelegate::IsRegionBigEnough(float x1, float y1, float x2, float y2) const
{
    if (m_pWindow.isNull())
        return false;
    return Overlay::IsRegionBigEnough(m_pWindow->size(), QLineF(x1, y1, x2, y2));
}

void CDigitalZoomDelegate::DrawRegion(QPainter* painter)
{
    if (painter == nullptr)
        return;
    QPoint topLeft;
    QPoint bottomRight;
    {
        // Only the corners are computed under the lock; painting happens outside it, so mouse
        // handling does not wait for the painter.
        QMutexLocker lock(&m_mutex);
        if (!Overlay::RubberBand(m_widgetRect, m_drawnRect, topLeft, bottomRight))
            return;
    }
    const int x1 = topLeft.x();
    const int y1 = topLeft.y();
    const int x2 = bottomRight.x();
    const int y2 = bottomRight.y();
    painter->save();
    painter->setPen(QPen(QColor(172, 168, 168), 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(x1, y1, x1, y2);
    painter->drawLine(x1, y1, x2, y1);
    painter->drawLine(x2, y2, x2, y1);
    painter->drawLine(x2, y2, x1, y2);
    painter->restore();
}

bool CDigitalZoomDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsWatched(watched))
        return QObject::eventFilter(watched, event);
    QWidget* window = m_pWindow;
    // This runs for every event, not only presses, because StartsDrag also follows resizes. Saving
    // the region at the press makes all moves of one drag nest into the same start instead of into
    // each other.
    if (StartsDrag(event))
        m_previousRegion = m_region;
    switch (event->type()) {
    case QEvent::MouseMove: {
        if (!m_bDragging)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const double w = window->width();
        const double h = window->height();
        if (w <= 0 || h <= 0)
            break;
        const QPointF press(m_pressPos.x() / w, m_pressPos.y() / h);
        const QPointF current(mouse->localPos().x() / w, mouse->localPos().y() / h);
        // In a 400 by 200 window, a press at (100, 50) is (0.25, 0.25) and a move to (500, 150) is
        // (1.25, 0.75). The band stops at (1.0, 0.75), while the nested region is computed from
        // the unclamped point.
        const QPointF clamped(qBound(0.0, current.x(), 1.0), qBound(0.0, current.y(), 1.0));
        QMutexLocker lock(&m_mutex);
        m_drawnRect = QLineF(press, clamped);
        m_region = Overlay::NestedZoomRegion(m_previousRegion, press, current);
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_bDragging)
            break;
        m_bDragging = false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (Overlay::ZoomReleaseFor(m_pressPos, mouse->localPos(), window->size(), m_region)) {
        // Off returns to the whole picture but keeps watching the window, so zoom stays enabled
        // and the next drag starts afresh.
        case Overlay::ZoomRelease::Off:
            m_region = Overlay::NoRect();
            m_previousRegion = Overlay::NoRect();
            emit SignalDigitalZoomRegion(-1, -1, -1, -1);
            break;
        case Overlay::ZoomRelease::Show:
            emit SignalDigitalZoomRegion(float(m_region.x1()), float(m_region.y1()), float(m_region.x2()),
                                         float(m_region.y2()));
            break;
        case Overlay::ZoomRelease::Restore:
            // The region shown stays what the next drag nests into.
            m_region = m_previousRegion;
            break;
        }
        // Locked only now, because a refused region leads back into ResetRegion during the emits
        // above.
        QMutexLocker lock(&m_mutex);
        m_drawnRect = Overlay::NoRect();
        break;
    }
    case QEvent::Enter:
        window->setCursor(QCursor(QPixmap(QString::fromLatin1(kZoomCursor)), 11, 11));
        break;
    case QEvent::Leave:
        window->setCursor(Qt::ArrowCursor);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DigitalZoomDrawCallback(long port, QPainter* painter, long user)
{
    Q_UNUSED(port);
    if (user != 0)
        reinterpret_cast<CDigitalZoomDelegate*>(user)->DrawRegion(painter);
}

} // namespace OrkaPlayWindow
