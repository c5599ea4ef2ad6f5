#pragma once

// Small start-up rules as plain functions: the splash progress value, the
// start-up picture, the screen size test, the start-up waits and the start's
// messages.

#include <QRect>
#include <QString>
#include <QStringList>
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

// The start's option that sets its cosmetic waits (the pauses while the
// splash shows) to 0, for benchmarks and tests that time the start itself.
extern const char kNoStartupWaitsOption[];

// True when the command line's arguments (the program first) hold the option.
bool StartupWaitsOff(const QStringList& arguments);

// The start's messages as the shell shows them, translated in its context:
// the title of its boxes, the splash text and that text with the progress in
// percent, and the boxes for a second start, a small screen, an unreadable
// plug-in list (the reader's reason) and plug-ins left out ("<file>:
// <reason>" each).
QString StartupTitle();
QString StartupText();
QString WithProgress(const QString& text, int percent);
QString AlreadyRunningText();
QString SmallScreenText();
QString PluginListUnreadableText(const QString& reason);
QString PluginsLeftOutText(const QStringList& failures);

} // namespace Orka6300
