#include "ui/OrkaApplication/State/StartupRules.h"

namespace Orka6300 {

int ProgressValue(int low, int high, int random)
{
    if (low >= high)
        return low;
    if (random < 0)
        random = -random;
    return low + random % (high - low);
}

QString StartupPicturePath(int language, const QString& pictureChoice)
{
    const bool zelt = pictureChoice.toInt() == 0; // no number counts as 0
    const QString base = language == 1 ? QStringLiteral("LoadingBgChinese") : QStringLiteral("LoadingBgEnglish");
    return QStringLiteral(":/Orka6300/StartUp/Images/StartUp/") + base + (zelt ? QStringLiteral("Zelt") : QString()) +
           QStringLiteral(".png");
}

bool ScreensFitMinimum(const QVector<QRect>& screens)
{
    bool wide = false;
    bool high = false;
    for (const QRect& r : screens) {
        wide = wide || r.right() + 1 >= 1024;
        high = high || r.bottom() + 1 >= 768;
    }
    return wide && high;
}

const char kNoStartupWaitsOption[] = "--no-startup-waits";

bool StartupWaitsOff(const QStringList& arguments)
{
    return arguments.indexOf(QLatin1String(kNoStartupWaitsOption), 1) > 0;
}

} // namespace Orka6300
