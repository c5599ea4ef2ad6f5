#pragma once

#include <QRect>
#include <QRegion>

namespace OrkaGUIToolkit {

// The rectangle with its two top corners rounded by the radius: the mask of a
// frameless window.
QRegion RoundedTopRect(const QRect& rect, int radius);

} // namespace OrkaGUIToolkit
