#pragma once

// Small start-up rules as plain functions: the splash progress value, the
// start-up picture and the screen size test.

#include <QRect>
#include <QString>
#include <QVector>

namespace Orka6300 {

// low when low is not below high, else low + random % (high - low): a value
// in [low, high). random is any non-negative number.
int ProgressValue(int low, int high, int random);

// The start-up picture's resource path by language and the configured
// picture choice (item 3 as text; missing counts as 0).
QString StartupPicturePath(int language, const QString& pictureChoice);

// True when some screen reaches 1024 wide and some (maybe another) 768 high.
bool ScreensFitMinimum(const QVector<QRect>& screens);

} // namespace Orka6300
