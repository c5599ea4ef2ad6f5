/*
 * Works out what the overlays show, without painting: zoom regions, rubber bands, search frames,
 * the device's cell grid, and the text and place of a state bar. Regions are QLineF values whose
 * two points are opposite corners in fractions of the widget's size, with -1, -1 standing for no
 * point. The functions keep no changing state, so each result depends on the arguments alone.
 */
#include "OrkaPlayWindow/State/OverlayRules.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace OrkaPlayWindow {
namespace Overlay {

namespace {

// Cuts towards zero: 3.9 becomes 3 and -0.5 becomes 0.
int Trunc(double value) { return static_cast<int>(value); }

// Rectangles as the device grid sees them: right and bottom edges excluded,
// a rectangle with no width or height meets nothing.
bool Meets(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2)
{
    if (l1 >= r1 || t1 >= b1 || l2 >= r2 || t2 >= b2)
        return false;
    // The strict comparison keeps neighbours apart: spans 0 to 10 and 10 to 20 do not meet.
    return std::max(l1, l2) < std::min(r1, r2) && std::max(t1, t2) < std::min(b1, b2);
}

} // namespace

QLineF NoRect() { return QLineF(-1, -1, -1, -1); }

bool IsNone(const QPointF& point) { return point.x() == -1 && point.y() == -1; }

bool HasRect(const QLineF& rect) { return !IsNone(rect.p1()) && !IsNone(rect.p2()); }

// Press and current are fractions of the region shown now, mapped back to the full picture. With x
// from 0.25 to 0.75 shown, a press at 0.2 and a current point at 0.6 give 0.35 and 0.55. Without a
// previous region both pass through unchanged.
QLineF NestedZoomRegion(const QLineF& previous, const QPointF& press, const QPointF& current)
{
    const QPointF p1 = previous.p1();
    const QPointF p2 = previous.p2();
    QPointF first = press;
    if (p1.x() != -1 && p1.y() != -1)
        first = QPointF(p1.x() + (p2.x() - p1.x()) * press.x(), p1.y() + (p2.y() - p1.y()) * press.y());
    QPointF second = current;
    if (p2.x() != -1 && p2.y() != -1)
        second =
            QPointF(p2.x() - (p2.x() - p1.x()) * (1 - current.x()), p2.y() - (p2.y() - p1.y()) * (1 - current.y()));
    return QLineF(first, second);
}

bool IsRegionBigEnough(const QSize& widget, const QLineF& region)
{
    // Pixels come back from fractions with rounding noise: 4.000000001 is 4.
    const double kNoise = 1e-6;
    // The differences are signed, so a region with swapped corners fails as well. Both sides must
    // exceed 4 pixels: 0.01 of a width of 400 is not enough.
    return widget.width() * (region.x2() - region.x1()) > 4 + kNoise &&
           widget.height() * (region.y2() - region.y1()) > 4 + kNoise;
}

ZoomRelease ZoomReleaseFor(const QPointF& press, const QPointF& release, const QSize& widget, const QLineF& region)
{
    // An equal x already means Off, so a plain click ends here; an equal y goes on to the size
    // test.
    if (release.x() <= press.x() || release.y() < press.y())
        return ZoomRelease::Off;
    return IsRegionBigEnough(widget, region) ? ZoomRelease::Show : ZoomRelease::Restore;
}

bool RubberBand(const QRect& widget, const QLineF& drawn, QPoint& topLeft, QPoint& bottomRight)
{
    if (widget.isNull() || IsNone(drawn.p1()) || IsNone(drawn.p2()))
        return false;
    const double w = widget.width();
    const double h = widget.height();
    topLeft = QPoint(Trunc(drawn.x1() * w), Trunc(drawn.y1() * h));
    // The far corner is capped at the last pixel: for a widget from 0 to 639, a fraction of 1.0
    // gives 640 and is cut to 639.
    bottomRight = QPoint(Trunc(std::min(drawn.x2() * w, double(widget.right()))),
                         Trunc(std::min(drawn.y2() * h, double(widget.bottom()))));
    return true;
}

namespace {

SmartFrame FrameOf(double left, double top, double width, double height)
{
    SmartFrame out;
    out.frame = QRect(QPoint(Trunc(left), Trunc(top)), QPoint(Trunc(left + width), Trunc(top + height)));
    // The cells are stretched to fill the frame: a width of 100 gives 3 columns of 33.3 pixels.
    // Under 30 pixels in either direction, or with a negative size from a backward drag, the frame
    // has no cells.
    const int columns = Trunc(width / 30);
    const int rows = Trunc(height / 30);
    if (columns <= 0 || rows <= 0)
        return out;
    const double cellWidth = width / columns;
    const double cellHeight = height / rows;
    // A cell's far edge uses the same formula as the next one's near edge, so neighbours share a
    // line: 0 to 33, then 33 to 66.
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            out.cells << QRect(QPoint(Trunc(i * cellWidth + left), Trunc(j * cellHeight + top)),
                               QPoint(Trunc((i + 1) * cellWidth + left), Trunc((j + 1) * cellHeight + top)));
    return out;
}

} // namespace

bool SmartAreaFrame(const QRect& widget, const QLineF& area, SmartFrame& out)
{
    const auto below = [](const QPointF& p) { return p.x() < 0 && p.y() < 0; };
    // A corner counts as unset only when both its coordinates are negative; out is then left
    // untouched.
    if (below(area.p1()) || below(area.p2()))
        return false;
    const double w = widget.width();
    const double h = widget.height();
    const int left = Trunc(area.x1() * w);
    const int top = Trunc(area.y1() * h);
    // Taking the size from the truncated left and top makes the far edges land on the scaled
    // second corner.
    out = FrameOf(left, top, area.x2() * w - left, area.y2() * h - top);
    return true;
}

SmartFrame SmartWholeFrame(const QRect& widget)
{
    return FrameOf(widget.left(), widget.top(), widget.width(), widget.height());
}

bool MarkAreaGrid(char* buffer, const QSize& widget, const QLineF& area)
{
    std::memset(buffer, 0, kGridBytes);
    if (widget.isEmpty())
        return false;
    const double w = widget.width();
    const double h = widget.height();
    const double cellWidth = w / kGridColumns;
    const double cellHeight = h / kGridRows;
    const int left = Trunc(area.x1() * w);
    const int top = Trunc(area.y1() * h);
    const int right = Trunc(area.x2() * w);
    const int bottom = Trunc(area.y2() * h);
    bool marked = false;
    for (int k = 0; k < kGridRows; ++k) {
        for (int l = 0; l < kGridColumns; ++l) {
            const int x = Trunc(l * cellWidth);
            const int y = Trunc(k * cellHeight);
            // The cell size is truncated too, so a widget with less than one pixel per cell in
            // either direction has empty cells and marks nothing.
            if (Meets(x, y, x + Trunc(cellWidth), y + Trunc(cellHeight), left, top, right, bottom)) {
                // Rows are kGridRowBytes apart with one byte per cell; the bytes past the last
                // column stay 0.
                buffer[k * kGridRowBytes + l] = 1;
                marked = true;
            }
        }
    }
    return marked;
}

void MarkWholeGrid(char* buffer)
{
    std::memset(buffer, 0, kGridBytes);
    for (int k = 0; k < kGridRows; ++k)
        std::memset(buffer + k * kGridRowBytes, 1, kGridColumns);
}

} // namespace Overlay

namespace StateBar {

// The speed is a power of two: 2 gives "4x", -2 gives "1/4x" and 0 gives "1x". Beyond 3 either way
// the text is empty.
QString SpeedText(int speed)
{
    static const char* const kTexts[] = {"1x", "2x", "4x", "8x"};
    const int magnitude = speed < 0 ? -speed : speed;
    if (magnitude > 3)
        return QString();
    const QString text = QString::fromLatin1(kTexts[magnitude]);
    return speed < 0 ? QStringLiteral("1/") + text : text;
}

// The macro only marks the texts for translation, so callers must translate them in the context
// "CStreamPlayStateBar". The order matches the indexes of CAlarmStates::IndexOf.
const std::array<const char*, kAlarmCount>& AlarmNames()
{
    static const std::array<const char*, kAlarmCount> names = {
        QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Motion Alarm"),
        QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Pir Alarm"),
        QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Signal Loss Alarm"),
        QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Mask Alarm"),
        QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Semaphore Alarm"),
        QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Wireless Alarm"),
        QT_TRANSLATE_NOOP("CStreamPlayStateBar", "Help Alarm"),
    };
    return names;
}

// Aligned to the host's right edge: a host of 640, an own width of 200, a margin of 5 and no right
// offset give x 435. A host that is too narrow makes x negative.
QRect Geometry(int hostWidth, int ownWidth, int margin, int topOffset, int rightOffset)
{
    return QRect(hostWidth - margin - ownWidth - rightOffset, margin + topOffset, ownWidth, 16);
}

} // namespace StateBar
} // namespace OrkaPlayWindow
