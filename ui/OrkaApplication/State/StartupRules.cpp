/*
 * Stateless helpers for the start: each decides from the values handed in, and the message
 * builders fetch their text through Tr before adding a percentage, a reason or file lines.
 */
#include "ui/OrkaApplication/State/StartupRules.h"

#include <QCoreApplication>

namespace Orka6300 {

int ProgressValue(int low, int high, int random)
{
    if (low >= high)
        return low;
    if (random < 0)
        random = -random;
    // The remainder keeps the result below high: low 10, high 20 and random 37 give 10 + 7 = 17.
    return low + random % (high - low);
}

QString StartupPicturePath(int language, const QString& pictureChoice)
{
    const bool zelt = pictureChoice.toInt() == 0; // no number counts as 0
    const QString base = language == 1 ? QStringLiteral("LoadingBgChinese") : QStringLiteral("LoadingBgEnglish");
    // Language 1 with choice "0" ends in LoadingBgChineseZelt.png, language 2 with choice "3" in
    // LoadingBgEnglish.png.
    return QStringLiteral(":/Orka6300/StartUp/Images/StartUp/") + base + (zelt ? QStringLiteral("Zelt") : QString()) +
           QStringLiteral(".png");
}

bool ScreensFitMinimum(const QVector<QRect>& screens)
{
    bool wide = false;
    bool high = false;
    for (const QRect& r : screens) {
        // right() is x + width - 1, so a screen at x 0 with width 1024 just passes.
        wide = wide || r.right() + 1 >= 1024;
        high = high || r.bottom() + 1 >= 768;
    }
    return wide && high;
}

const char kNoStartupWaitsOption[] = "--no-startup-waits";

bool StartupWaitsOff(const QStringList& arguments)
{
    // The search begins at index 1 to pass over the program's own name; no match gives -1, hence
    // the test above 0.
    return arguments.indexOf(QLatin1String(kNoStartupWaitsOption), 1) > 0;
}

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Orka6300::COrkaApplication", text); }

} // namespace

QString StartupTitle() { return Tr("Orka-6300"); }

QString StartupText() { return Tr("Initializing parameters,Please wait..."); }

// arg fills the bracket part only, so a percent sign in text is left alone; 42 appends "(42%)".
QString WithProgress(const QString& text, int percent) { return text + QStringLiteral("(%1%)").arg(percent); }

QString AlreadyRunningText() { return Tr("Client is already running."); }

QString SmallScreenText() { return Tr("Display resolution less than 1024*768,are you sure to start the program?"); }

QString PluginListUnreadableText(const QString& reason)
{
    return Tr("The plug-in list cannot be read: %1").arg(reason) + QLatin1Char('\n') +
           Tr("The client starts without its plug-ins (no devices, no Main View). Restore the file from a backup "
              "or from the installation and start the client again.");
}

QString PluginsLeftOutText(const QStringList& failures)
{
    return Tr("These plug-ins could not be loaded and are left out:") + QLatin1Char('\n') +
           failures.join(QLatin1Char('\n'));
}

} // namespace Orka6300
