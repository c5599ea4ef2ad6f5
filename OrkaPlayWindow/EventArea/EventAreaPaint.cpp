/*
 * Paints the overlays of both editors with filled integer rectangles instead of pen strokes, which
 * fixes exactly which pixels are covered. The PaintOverlay functions walk an overlay and hand its
 * parts to the outline, line and inside painters. Later parts cover earlier ones, so the order of
 * calls matters.
 */
#include "OrkaPlayWindow/EventArea/EventAreaPaint.h"

#include <QPainter>

#include <algorithm>

namespace OrkaPlayWindow {
namespace EventArea {

namespace {

// The pixels from a to b, both included, in either order.
QRect Span(int x1, int y1, int x2, int y2)
{
    // Both corners count, so equal coordinates still give a strip one pixel thick.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

} // namespace

void PaintOutline(QPainter* painter, const QRect& rect, int penWidth, const QColor& color)
{
    // The extra pixels of a wide pen go outside the rectangle.
    const int out = std::max(penWidth, 1) - 1;
    // With edges at 10 and 19 and a pen of 2, out is 1 and the strips cover 9 to 10 and 19 to 20.
    const int l = rect.left() - out;
    const int t = rect.top() - out;
    const int r = rect.right() + out;
    const int b = rect.bottom() + out;
    const int w = out + 1;
    painter->fillRect(Span(l, t, r, t + w - 1), color);
    painter->fillRect(Span(l, b - w + 1, r, b), color);
    painter->fillRect(Span(l, t, l + w - 1, b), color);
    painter->fillRect(Span(r - w + 1, t, r, b), color);
}

// Equal y values mean horizontal, a single point included. Otherwise x1 alone sets the column: x
// 32 with a pen of 2 fills columns 31 and 32.
void PaintLine(QPainter* painter, const QLine& line, int penWidth, const QColor& color)
{
    const int out = std::max(penWidth, 1) - 1;
    if (line.y1() == line.y2())
        painter->fillRect(Span(line.x1(), line.y1() - out, line.x2(), line.y1()), color);
    else
        painter->fillRect(Span(line.x1() - out, line.y1(), line.x1(), line.y2()), color);
}

void PaintInside(QPainter* painter, const QRect& rect, const QColor& color)
{
    // A side of 2 pixels is all edge and has no inside; 3 by 3 leaves one pixel.
    if (rect.width() > 2 && rect.height() > 2)
        painter->fillRect(rect.adjusted(1, 1, -1, -1), color);
}

void PaintOverlay(QPainter* painter, const MotionOverlay& overlay, const QColor& pen, const QColor& fill)
{
    for (const QRect& cell : overlay.armed)
        PaintOutline(painter, cell, 1, pen);
    // Painted after the cells so that the dragged block lies on top.
    if (overlay.dragging) {
        PaintOutline(painter, overlay.drag, 1, pen);
        PaintInside(painter, overlay.drag, fill);
    }
}

void PaintOverlay(QPainter* painter, const CoverOverlay& overlay, const QColor& pen, const QColor& handles)
{
    if (!overlay.shown)
        return;
    const int penWidth = 2;
    PaintOutline(painter, overlay.outline, penWidth, pen);
    for (const QLine& line : overlay.hatch)
        PaintLine(painter, line, penWidth, pen);
    for (const QRect& handle : overlay.handles)
        PaintInside(painter, handle, handles);
}

} // namespace EventArea
} // namespace OrkaPlayWindow
