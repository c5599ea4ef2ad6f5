/*
 * Works out what the guide shows and where it leads, as values that the caller applies to its
 * widgets. A button press goes through GetGuideTarget to a page number, GetGuideView turns that
 * number into visibilities, texts and step marks, and GetGuideMarkStyle turns each mark into a
 * style sheet. Nothing is remembered between calls: the caller holds the current page and passes
 * it in. Button texts leave here untranslated.
 */
#include "ui/MainWindow/State/GuideState.h"

#include <QtGlobal>

#include "ui/MainWindow/State/Languages.h"

namespace Orka6300 {

namespace {

const int kLastGuidePage = GuideRecordScheduleStep;
// The macro only marks a text for the translation tools and yields it unchanged; the caller must
// translate it in the same context, Orka6300::CGuideDlg.
const char* const kPrevious = QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Previous");
const char* const kHomePage = QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "HomePage");
const char* const kNext = QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Next");
const char* const kClose = QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Close");
const char* const kComplete = QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Complete");

// Built during static initialization, so static initializers in other source files must not call
// functions that use it.
const QString kPictureFolder = QStringLiteral(":/Orka6300/Guide/Images/Guide/");

} // namespace

const char* const kGuideStepCaptions[3] = {
    QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Device Management"),
    QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Group Management"),
    QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Record Schedule"),
};

const GuideFeature kGuideFeatures[3] = {
    {QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "View Operation"),
     QT_TRANSLATE_NOOP("Orka6300::CGuideDlg",
                       "Support view operation when previewing or playback \nManagement of cameras is more diverse")},
    {QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Camera Linkage"),
     QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Support camera linkage when tampering alarm or video loss happened "
                                              "\nAlarm linkage becomes more perfect")},
    {QT_TRANSLATE_NOOP("Orka6300::CGuideDlg", "Web Access"),
     QT_TRANSLATE_NOOP("Orka6300::CGuideDlg",
                       "Support web access \nRemote management and monitoring for devices becomes more convenient")},
};

const char* const kMainViewPluginId = "MainViewPlugin";

// Sets what the three steps share first, then lets the switch add the differences. A page outside
// 0 to 3 returns the defaults, with known still false.
GuideView GetGuideView(int page)
{
    GuideView view;
    if (page < GuideHomePage || page > kLastGuidePage)
        return view;
    view.known = true;
    if (page == GuideHomePage) {
        // The home page offers only the link and the status text; back, home and next stay hidden
        // and their texts null.
        view.linkVisible = true;
        view.statusText = kClose;
        return view;
    }
    // The home page stays reachable from every step.
    view.stepPages = true;
    view.homeVisible = true;
    view.homeText = kHomePage;
    view.statusText = kComplete;
    view.hasMarks = true;
    // Each step starts with open marks and changes only those it has reached. At the group step,
    // for example, the second line and the third mark stay open.
    view.marks.fill(GuideMark::Open);
    switch (page) {
    case GuideDeviceStep:
        view.needsDevicePage = true;
        view.moduleTab = 0;
        view.nextVisible = true;
        view.nextText = kNext;
        view.marks[GuideMarkStep1] = GuideMark::Current;
        break;
    case GuideGroupStep:
        view.needsDevicePage = true;
        view.moduleTab = 1;
        view.backVisible = true;
        view.nextVisible = true;
        view.backText = kPrevious;
        view.nextText = kNext;
        view.marks[GuideMarkStep1] = GuideMark::Done;
        view.marks[GuideMarkLine12] = GuideMark::Done;
        view.marks[GuideMarkStep2] = GuideMark::Current;
        break;
    // The range check above leaves only the record schedule step for this branch. Next stays
    // hidden because no page follows.
    default:
        view.recordSchedule = true;
        view.backVisible = true;
        view.backText = kPrevious;
        // Fills both lines and the earlier steps at once; the third mark must be set after this or
        // it would show as done.
        view.marks.fill(GuideMark::Done);
        view.marks[GuideMarkStep3] = GuideMark::Current;
        break;
    }
    return view;
}

int GetGuideTarget(int current, GuideMove move)
{
    int target = current;
    switch (move) {
    case GuideMove::Next:
        target = current + 1;
        break;
    case GuideMove::Back:
        target = current - 1;
        break;
    case GuideMove::Home:
        target = GuideHomePage;
        break;
    case GuideMove::Link:
        target = GuideDeviceStep;
        break;
    }
    // Next on page 3 gives 4 and is held at 3; Back on page 0 gives -1 and is held at 0. The cast
    // is needed because qBound takes arguments of one type.
    return qBound(static_cast<int>(GuideHomePage), target, kLastGuidePage);
}

// Only the middle step has a picture for all three states. The first step has none for open, the
// last none for done and the lines none for current; these and an unknown slot give an empty
// string.
QString GetGuideMarkStyle(int slot, GuideMark mark)
{
    const char* name = nullptr;
    switch (slot) {
    case GuideMarkStep1:
        name = mark == GuideMark::Current ? "StepCurrentLeft" : mark == GuideMark::Done ? "StepCompleteLeft" : nullptr;
        break;
    case GuideMarkStep2:
        name = mark == GuideMark::Current ? "StepCurrentMiddle"
               : mark == GuideMark::Done  ? "StepCompleteMiddle"
                                          : "StepBgMiddle";
        break;
    case GuideMarkStep3:
        name = mark == GuideMark::Current ? "StepCurrentRight" : mark == GuideMark::Open ? "StepBgRight" : nullptr;
        break;
    case GuideMarkLine12:
    case GuideMarkLine23:
        name = mark == GuideMark::Open ? "StepBgLine" : mark == GuideMark::Done ? "StepBgLineComplete" : nullptr;
        break;
    default:
        break;
    }
    if (name == nullptr)
        return QString();
    const QString url = QStringLiteral("background-image:url(%1%2.png);").arg(kPictureFolder, QLatin1String(name));
    // Lines get a height limit but no width, while the step marks are fixed at 25 by 26 pixels.
    if (slot == GuideMarkLine12 || slot == GuideMarkLine23)
        return url + QStringLiteral("max-height:26px;");
    return url + QStringLiteral("min-width:25px;max-width:25px;max-height:26px;min-height:26px;");
}

GuideLook GetGuideLook(const QString& language)
{
    // Language index 1 selects the Chinese set, GuideCA.png to GuideCC.png; any other index gets
    // GuideEA.png to GuideEC.png and Arial.
    const bool chinese = LanguageIndexFromText(language) == 1;
    const QString prefix = kPictureFolder + (chinese ? QStringLiteral("GuideC") : QStringLiteral("GuideE"));
    GuideLook look;
    for (const char* letter : {"A", "B", "C"})
        look.pictures << prefix + QLatin1String(letter) + QStringLiteral(".png");
    look.font = chinese ? QStringLiteral("幼圆") : QStringLiteral("Arial");
    return look;
}

// The comparison is exact, so an empty value or "False" still shows the feature.
bool GuideShowsWebAccess(const QString& value) { return value != QLatin1String("false"); }

// A loaded plug-in with a null page ID leaves the completion at its defaults: no page opens and no
// work starts. The test is isNull, not isEmpty, so an empty ID that is not null still counts as a
// page.
GuideCompletion GetGuideCompletion(bool mainViewLoaded, const QString& defaultPageId)
{
    GuideCompletion completion;
    if (!mainViewLoaded) {
        // The control panel stands in for the main view; the client's work starts all the same.
        completion.showPage = true;
        completion.page = PageId{QString::fromLatin1(kControlPanelId), QString()};
        completion.startWork = true;
    } else if (!defaultPageId.isNull()) {
        completion.showPage = true;
        completion.page = PageId{defaultPageId, QString::fromLatin1(kMainViewPluginId)};
        completion.startWork = true;
    }
    return completion;
}

} // namespace Orka6300
