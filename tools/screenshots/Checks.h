#pragma once

// What the screenshot program checks in a window it shows (--check): every
// text readable on what is drawn behind it, and every dialog opened on its
// parent window and inside the screen.

#include <QColor>
#include <QStringList>

class QImage;
class QRect;
class QWidget;

namespace OrkaScreens {

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// The contrast of the text drawn in `area` of `image`, of lines about
// `lineHeight` pixels high: each mark (a run of touching pixels that stand
// out from the area's background, a glyph mostly) against the colour around
// it, by its strongest pixel (a stroke's core, where smoothing reaches the
// text's own colour); a line of text reads as its strongest mark, and the
// text as its faintest line. Marks far taller than a line (a picture, a
// frame) and thin rules are no text: 21 when only such marks show, 1 when
// nothing stands out of the background.
double TextContrast(const QImage& image, const QRect& area, int lineHeight);

// The shown, enabled texts of `window` that fall under 4.5:1 against their
// background: labels (a message box's text among them), tabs, buttons, check
// boxes and the hints of empty fields; each as one line.
QStringList UnreadableTexts(QWidget* window);

// UnreadableTexts of `window` and of the windows it opened, and the dialogs
// it opened outside its own geometry or the screen; each as one line.
QStringList CheckWindow(QWidget* window);

} // namespace OrkaScreens
