#pragma once

// The plain rules of the play windows' overlays and bars: the digital-zoom
// region a drag selects inside the region shown, what a drag's release
// does, the rubber band in pixels, the smart-search area's grid and the
// device's 22 x 18 cell grid, the state bar's speed text, alarm names and
// place. Normalised values are fractions of the widget (or, for a zoom
// region, of the whole picture); a point (-1, -1) is none.

#include <QLineF>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <array>

namespace OrkaPlayWindow {
namespace Overlay {

// A pair of none points.
QLineF NoRect();
bool IsNone(const QPointF& point);
// Neither point is none.
bool HasRect(const QLineF& rect);

// The zoom region of a drag from press to current (normalised to the
// widget, the current point not clamped), nested into the region shown at
// the press; with none shown, the drag itself.
QLineF NestedZoomRegion(const QLineF& previous, const QPointF& press, const QPointF& current);

// More than 4 pixels of a widget of that size in both directions.
bool IsRegionBigEnough(const QSize& widget, const QLineF& region);

enum class ZoomRelease
{
    Off,     // at or left of the press, or above it: zoom off
    Show,    // the region is emitted
    Restore, // too small: the region shown before the drag comes back
};
ZoomRelease ZoomReleaseFor(const QPointF& press, const QPointF& release, const QSize& widget, const QLineF& region);

// The rubber band's corners in pixels of the widget rectangle; false with
// a null rectangle or no drawn rectangle.
bool RubberBand(const QRect& widget, const QLineF& drawn, QPoint& topLeft, QPoint& bottomRight);

// The smart area's frame and its cells of about 30 pixels, in pixels.
struct SmartFrame
{
    QRect frame;
    QList<QRect> cells;
};
// Draw-area mode: the area in the widget rectangle; false without an area.
bool SmartAreaFrame(const QRect& widget, const QLineF& area, SmartFrame& out);
// Whole-picture mode: the widget rectangle itself.
SmartFrame SmartWholeFrame(const QRect& widget);

// The device's grid: 64 rows of 96 bytes, of which 18 rows of 22 cells are used.
constexpr int kGridBytes = 6144;
constexpr int kGridRowBytes = 96;
constexpr int kGridRows = 18;
constexpr int kGridColumns = 22;
// Zeroes the buffer, then marks every cell the area touches; true when one was marked.
bool MarkAreaGrid(char* buffer, const QSize& widget, const QLineF& area);
// Zeroes the buffer, then marks all 18 x 22 cells.
void MarkWholeGrid(char* buffer);

} // namespace Overlay

namespace StateBar {

// The speed label's text of a playback speed step (-3 to 3): "1/2x", "8x",
// ...; empty for any other.
QString SpeedText(int speed);

constexpr int kAlarmCount = 7;
// The alarm names (translated in the context CStreamPlayStateBar).
const std::array<const char*, kAlarmCount>& AlarmNames();

// The bar's place on a host of that width.
QRect Geometry(int hostWidth, int ownWidth, int margin, int topOffset, int rightOffset);

} // namespace StateBar
} // namespace OrkaPlayWindow
