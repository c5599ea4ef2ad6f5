#pragma once

// Pixel-exact outlines, lines and fills of the detection areas, as the
// device pages' drawings have always looked: an outline of a rectangle with
// a 1-pixel pen lies on its edge pixels; with a 2-pixel pen it also covers
// the pixels just outside (left - 1, top - 1, right + 1, bottom + 1); a fill
// covers the inside only (left + 1 to right - 1).

#include <QColor>
#include <QLine>
#include <QRect>

#include "OrkaPlayWindow/State/EventAreas.h"

class QPainter;

namespace OrkaPlayWindow {
namespace EventArea {

void PaintOutline(QPainter* painter, const QRect& rect, int penWidth, const QColor& color);
// Horizontal or vertical lines only; a 2-pixel line also covers the row above (or column left of) it.
void PaintLine(QPainter* painter, const QLine& line, int penWidth, const QColor& color);
void PaintInside(QPainter* painter, const QRect& rect, const QColor& color);

// A whole frame's overlay: 1-pixel outlines, the dragged block filled.
void PaintOverlay(QPainter* painter, const MotionOverlay& overlay, const QColor& pen, const QColor& fill);
// A 2-pixel outline and hatch, the handles filled.
void PaintOverlay(QPainter* painter, const CoverOverlay& overlay, const QColor& pen, const QColor& handles);

} // namespace EventArea
} // namespace OrkaPlayWindow
