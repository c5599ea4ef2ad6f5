#pragma once

// What the screenshot program checks in a window it shows (--check): every
// caption readable on what is drawn behind it, and every dialog opened on
// its parent window and inside the screen.

#include <QColor>
#include <QStringList>

class QImage;
class QRect;
class QWidget;

namespace OrkaScreens {

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// The contrast of the text drawn in `area` of `image`: the ratio between the
// colour covering most of the area (the background) and the pixel that
// differs from it most (the text's own colour, where a stroke is solid).
double TextContrast(const QImage& image, const QRect& area);

// The shown, enabled labels of `window` (and of the windows it opened) whose text falls
// under 4.5:1 against its background, and the dialogs it opened outside its
// own geometry or the screen; each as one line.
QStringList CheckWindow(QWidget* window);

} // namespace OrkaScreens
