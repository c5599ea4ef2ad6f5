#pragma once

// The first-use guide's rules, free of widgets: what each page shows, the
// step marks, the pictures by language and what completing the guide opens.

#include <array>

#include <QString>
#include <QStringList>

#include "ui/MainWindow/State/MainWindowState.h"

namespace Orka6300 {

// The home page, then the three steps.
enum GuidePage
{
    GuideHomePage = 0,
    GuideDeviceStep = 1,
    GuideGroupStep = 2,
    GuideRecordScheduleStep = 3
};

// The marks of the step bar, left to right.
enum GuideMarkSlot
{
    GuideMarkStep1 = 0,
    GuideMarkLine12,
    GuideMarkStep2,
    GuideMarkLine23,
    GuideMarkStep3,
    GuideMarkCount
};

enum class GuideMark
{
    Open,
    Current,
    Done
};

// What showing a page changes. Texts are source texts of the guide's
// translation context; a null text leaves the button's text as it is.
struct GuideView
{
    bool known = false;           // any other page number changes nothing
    bool stepPages = false;       // the step pages, else the home page
    bool needsDevicePage = false; // the switch happens only with the device page embedded
    int moduleTab = -1;           // the device page's tab; -1 leaves it
    bool recordSchedule = false;
    bool backVisible = false;
    bool homeVisible = false;
    bool nextVisible = false;
    bool linkVisible = false;
    const char* backText = nullptr;
    const char* homeText = nullptr;
    const char* nextText = nullptr;
    const char* statusText = nullptr;
    bool hasMarks = false;
    std::array<GuideMark, GuideMarkCount> marks{};
};

GuideView GetGuideView(int page);

// The page the buttons lead to from the current one; stays within the pages.
enum class GuideMove
{
    Next,
    Back,
    Home,
    Link
};
int GetGuideTarget(int current, GuideMove move);

// A mark's style sheet; empty for a state that mark never takes.
QString GetGuideMarkStyle(int slot, GuideMark mark);

// The step captions, as source texts.
extern const char* const kGuideStepCaptions[3];

// The three features of the home page, as source texts.
struct GuideFeature
{
    const char* title;
    const char* text;
};
extern const GuideFeature kGuideFeatures[3];

// The feature pictures and the description's font by the client language
// (its configuration text read as a decimal number).
struct GuideLook
{
    QStringList pictures;
    QString font;
};
GuideLook GetGuideLook(const QString& language);

// The web access feature shows unless its configuration value is "false".
bool GuideShowsWebAccess(const QString& value);

// Completing the guide: the main view plug-in's default page when the plug-in
// is loaded with one, the control panel when it is not loaded; the client
// starts its work whenever a page opens.
struct GuideCompletion
{
    bool showPage = false;
    PageId page;
    bool startWork = false;
};
extern const char* const kMainViewPluginId;
// defaultPageId is null when the plug-in has no page factory or no default page.
GuideCompletion GetGuideCompletion(bool mainViewLoaded, const QString& defaultPageId);

} // namespace Orka6300
