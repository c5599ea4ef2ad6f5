/*
 * Turns a mouse drag on the watched window into a search area, paints that area and converts it to
 * the device's cell grid. The event filter stores the drag as fractions of the window's size, and
 * DrawArea and GetAreaGrid scale it back with m_widgetRect. In both, whole-picture mode takes
 * precedence over a dragged area. The area and the mode flags change under m_mutex, because
 * painting reads them too.
 */
#include "OrkaPlayWindow/Playback/SmartDelegate.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QWidget>

#include "OrkaPlayWindow/State/OverlayRules.h"

namespace OrkaPlayWindow {

static_assert(CSmartDelegate::kAreaGridBytes == Overlay::kGridBytes, "one grid size");

CSmartAreaPen::CSmartAreaPen() : m_pen(QColor(255, 0, 0), 2, Qt::SolidLine) {}

CSmartDelegate::CSmartDelegate(QObject* parent) : CDragDelegate(parent), m_area(Overlay::NoRect()) {}

CSmartDelegate::~CSmartDelegate() = default;

void CSmartDelegate::SetPlayWindow(QWidget* window) { Watch(window); }

// Does not lock by itself: the callers already hold m_mutex.
void CSmartDelegate::ClearModes()
{
    m_area = Overlay::NoRect();
    m_bDrawAreaMode = false;
    m_bAllAreaMode = false;
}

void CSmartDelegate::Detach()
{
    if (m_pWindow.isNull())
        return;
    {
        QMutexLocker lock(&m_mutex);
        ClearModes();
    }
    StopWatching();
}

void CSmartDelegate::SetDrawAreaMode()
{
    QMutexLocker lock(&m_mutex);
    ClearModes();
    m_bDrawAreaMode = true;
}

void CSmartDelegate::SetAllAreaMode()
{
    QMutexLocker lock(&m_mutex);
    ClearModes();
    m_bAllAreaMode = true;
}

// Draw-area mode stays on, so the next drag is drawn again.
void CSmartDelegate::ClearArea()
{
    QMutexLocker lock(&m_mutex);
    m_area = Overlay::NoRect();
    m_bAllAreaMode = false;
}

bool CSmartDelegate::GetAreaGrid(char* buffer)
{
    if (buffer == nullptr)
        return false;
    // Cleared before the checks below, so a false return still leaves an all-zero grid.
    std::fill(buffer, buffer + kAreaGridBytes, 0);
    if (m_pWindow.isNull())
        return false;
    QMutexLocker lock(&m_mutex);
    if (m_bAllAreaMode) {
        Overlay::MarkWholeGrid(buffer);
        return true;
    }
    if (m_widgetRect.isNull())
        return false;
    // Without an area both corners are -1, which scales to a rectangle without width, so no cell
    // is marked and the result is false.
    return Overlay::MarkAreaGrid(buffer, m_widgetRect.size(), m_area);
}

void CSmartDelegate::DrawArea(QPainter* painter)
{
    if (painter == nullptr)
        return;
    Overlay::SmartFrame frame;
    {
        // The lock covers only the building of the frame; the painting below works on that local
        // copy.
        QMutexLocker lock(&m_mutex);
        if (m_bAllAreaMode)
            frame = Overlay::SmartWholeFrame(m_widgetRect);
        else if (!m_bDrawAreaMode || !Overlay::SmartAreaFrame(m_widgetRect, m_area, frame))
            return;
    }
    painter->save();
    painter->setPen(m_pen.Pen());
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.frame);
    for (const QRect& cell : frame.cells)
        painter->drawRect(cell);
    painter->restore();
}

bool CSmartDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsWatched(watched))
        return QObject::eventFilter(watched, event);
    QWidget* window = m_pWindow;
    StartsDrag(event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        m_bDragging = false;
        break;
    case QEvent::MouseMove: {
        if (!m_bDragging)
            break;
        const double w = window->width();
        const double h = window->height();
        if (w <= 0 || h <= 0)
            break;
        const QPointF cur = static_cast<QMouseEvent*>(event)->localPos();
        QMutexLocker lock(&m_mutex);
        // Only the current point is bounded. In a window 640 wide, a press at x 160 and a move to
        // x 800 give 0.25 and 1.0. The corners keep the order of the drag and are not sorted.
        m_area = QLineF(m_pressPos.x() / w, m_pressPos.y() / h, qBound(0.0, cur.x() / w, 1.0),
                        qBound(0.0, cur.y() / h, 1.0));
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SmartDrawCallback(long port, QPainter* painter, long user)
{
    Q_UNUSED(port);
    if (user != 0)
        reinterpret_cast<CSmartDelegate*>(user)->DrawArea(painter);
}

} // namespace OrkaPlayWindow
