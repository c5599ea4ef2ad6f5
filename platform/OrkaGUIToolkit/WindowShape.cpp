/*
 * Unites a body rectangle, a strip between the corners and two circles into one region.
 */
#include "OrkaGUIToolkit/WindowShape.h"

namespace OrkaGUIToolkit {

QRegion RoundedTopRect(const QRect& rect, int radius)
{
    if (!rect.isValid())
        return QRegion();
    // At 100 by 30, a radius of 20 becomes 15, so the circles fit.
    radius = qBound(0, radius, qMin(rect.width(), rect.height()) / 2);
    if (radius == 0)
        return QRegion(rect);
    QRegion region(rect.adjusted(0, radius, 0, 0));
    region += QRegion(rect.left() + radius, rect.top(), rect.width() - 2 * radius, radius);
    const int d = 2 * radius;
    region += QRegion(rect.left(), rect.top(), d, d, QRegion::Ellipse);
    // QRect::right() is left + width - 1, hence the added 1.
    region += QRegion(rect.right() + 1 - d, rect.top(), d, d, QRegion::Ellipse);
    return region;
}

} // namespace OrkaGUIToolkit
