// The first-use guide driven as an operator would, offscreen, on a main
// window whose device management page is a fake that records what the guide
// asks of it: the steps and their marks, the home page, completing and
// closing, and the page's way back to its frame.

#include <gtest/gtest.h>

#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Base/Log.h"
#include "MainWindowTestSupport.h"
#include "OrkaGUIToolkit/TabScene.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "ui/MainWindow/Common/GuideWidgets.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/Title/Guide/GuideDlg.h"
#include "ui/MainWindow/Title/Guide/GuidePage.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "tests/support/Slowdown.h"

using namespace Orka6300;
using UiDataController::CClientConfigManager;

namespace {

using mainwintest::CFakeGroups;

// The device management page as the guide sees it; every call is written down.
class CDevicePage : public mainwintest::CFakePage, public IGuidePage
{
public:
    // The ID is the one DevicePageInItsFrame passes to ShowPage, so the two must stay the same.
    CDevicePage() : CFakePage(QStringLiteral("ResourceManagement"), QStringLiteral("Device Management")) {}

    void HideTabBar() override
    {
        // The calls go into one list in the order they come, so a test can check the sequence and
        // not just the final state.
        calls << QStringLiteral("HideTabBar");
        tabBar = false;
    }
    void ShowTabBar() override
    {
        calls << QStringLiteral("ShowTabBar");
        tabBar = true;
    }
    int CurrentTab() const override { return tab; }
    void SetCurrentTab(int index) override
    {
        // Written down even when the index does not change, which is why the opening sequence can
        // show "SetCurrentTab 0" twice.
        calls << QStringLiteral("SetCurrentTab %1").arg(index);
        tab = index;
    }
    void SetAddDeviceTypeVisible(bool show) override
    {
        // The bool is formatted as a number, so the entries end in 0 or 1.
        calls << QStringLiteral("SetAddDeviceTypeVisible %1").arg(show);
        addDeviceType = show;
    }
    bool AskLeave() override
    {
        // Counted before the base class answers, so a refused leave counts too. It stays out of
        // the calls list, whose sequences therefore hold only changes to the page's looks and tab.
        ++leaveCalls;
        return CFakePage::AskLeave();
    }

    QStringList calls;
    // Starts on the group tab, unlike the server tab 0 the guide opens on, so a tab that is not
    // restored shows up.
    int tab = 1;
    bool tabBar = true;
    bool addDeviceType = true;
    int leaveCalls = 0;
};

// One main window with fake groups, a fake main view plug-in and the recording device page, shared
// by the tests of this file. What a test changes here lasts into the next, so tests put back the
// groups, the loaded flag and the page's widget flag after use.
struct CGuideShell
{
    CGuideShell() : mainView("MainViewPlugin"), mainViewPage(new mainwintest::CFakePage(QStringLiteral("MainView")))
    {
        mainViewFactory.defaultPage = mainViewPage;
        groups.groups[1].cameras = 1; // the start's guide check finds a camera
        // The callbacks capture this and read the members when they run, so a test can switch
        // mainViewLoaded after the window has started.
        window = mainwintest::StartMainWindow(
            &groups,
            [this](std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& flags) {
                plugins.clear();
                if (mainViewLoaded)
                    plugins.push_back(&mainView);
                // Keeps one flag for each plug-in, also when the list is empty.
                flags.assign(plugins.size(), 1);
            },
            [this](CViewStoregeManager* store) {
                // The page is made inside the callback, so devices is null until the window's
                // start has come this far.
                devices = new CDevicePage;
                store->AddModule(devices, QString());
            });
    }

    CFakeGroups groups;
    mainwintest::CFakeAppPlugin mainView;
    mainwintest::CFakeFactory mainViewFactory;
    mainwintest::CFakePage* mainViewPage;
    // Off by default, so completing the guide opens the control panel unless a test loads the
    // plug-in.
    bool mainViewLoaded = false;
    CDevicePage* devices = nullptr;
    CMainWindow* window = nullptr;
    CMainWindow* second = nullptr; // the new installation's, once started

    // Hands out the addresses of the pointers, not their values, so a window set later is still
    // seen. The second one stays null until the last test has started it.
    std::vector<CMainWindow**> Windows() { return {&second, &window}; }
};

// The shell ends as the program's user interface does: its own pages
// released (the store keeps them, shown or not), then its windows.
using CShell = mainwintest::CSharedShell<CGuideShell>;
::testing::Environment* const g_end = ::testing::AddGlobalTestEnvironment(new CShell);

CGuideShell& Shell() { return CShell::Get(); }

CBaseDragFrame* MainFrame() { return Shell().window->GetMainFrame(); }

QString CurrentTabId()
{
    OrkaGUIToolkit::CTabScene* scene = MainFrame()->GetTabScene();
    // A tab's data is a string list with the module ID first, such as MainView followed by
    // MainViewPlugin. With no data, value(0) gives an empty string instead of failing.
    return scene->TabData(scene->CurrentIndex()).toStringList().value(0);
}

// The device management page open and current in the main frame, on its group tab.
CDevicePage* DevicePageInItsFrame()
{
    CGuideShell& shell = Shell();
    CMainWindowManager::Instance()->ShowPage(QStringLiteral("ResourceManagement"), QString());
    // The record is cleared after ShowPage, so whatever showing the page called on it does not
    // count for the test. The tab is set directly, without SetCurrentTab, for the same reason.
    shell.devices->tab = 1;
    shell.devices->calls.clear();
    shell.devices->leaveCalls = 0;
    // A refusal left on by an earlier test would hold the guide on its step.
    shell.devices->keep = false;
    return shell.devices;
}

// Finds a child at any depth by object name. A wrong name or type is reported as a failure, but
// null is still returned, so callers must name children that exist.
template <typename T>
T* Child(QWidget* guide, const char* name)
{
    T* child = guide->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QWidget* guide, const char* button)
{
    // Looked up as QAbstractButton so that push buttons and tool buttons both match.
    QTest::mouseClick(Child<QAbstractButton>(guide, button), Qt::LeftButton);
}

// The pictures of the five marks, as the style sheets name them.
QString Marks(QWidget* guide)
{
    QStringList names;
    for (const char* label : {"m_pStep1Label", "m_pStep12Label", "m_pStep2Label", "m_pStep23Label", "m_pStep3Label"}) {
        const QString style = Child<QLabel>(guide, label)->styleSheet();
        // The folder path contains "Guide/" twice, so the last one is searched for, and 6 is its
        // length. A path ending in Guide/Images/Guide/StepBgLine.png gives StepBgLine.
        const int from = style.lastIndexOf(QLatin1String("Guide/")) + 6;
        names << style.mid(from, style.indexOf(QLatin1String(".png")) - from);
    }
    return names.join(QLatin1Char(' '));
}

// Which of Previous, HomePage, Next and the link button show: "1" for shown.
QString Buttons(QWidget* guide)
{
    // One digit for each button in the order of the list: "0110" means HomePage and Next show,
    // while Previous and the link button do not. The guide itself must be shown first, because
    // isVisible is false under a hidden parent.
    QString out;
    for (const char* name : {"pBackBtn", "pHomeBtn", "pNextBtn", "pLinkBtn"})
        out += Child<QWidget>(guide, name)->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// Runs the action on the guide once it runs modally.
void OnGuide(std::function<void(CGuideDlg*)> action)
{
    // The action is captured by value because it runs after this function has returned, inside the
    // guide's exec. It has to end the guide, or exec does not return.
    mainwintest::OnNextModal([action](QDialog* dialog) {
        auto* guide = qobject_cast<CGuideDlg*>(dialog);
        ASSERT_NE(guide, nullptr);
        action(guide);
    });
}

} // namespace

// Walks one open guide through the rows, so each row starts where the one before it ended and
// their order matters: forward to step 3, back to step 1, to the home page and in again by the
// link button.
TEST(GuideTest, StepsFollowTheButtonsWithTheirMarks)
{
    CDevicePage* page = DevicePageInItsFrame();
    CGuideDlg guide(Shell().window);
    // Shown without exec, so the test keeps control and can check the guide between clicks.
    guide.show();
    // Borrowed without its tab bar and its "Add Device Type" row, and shown on its server tab.
    EXPECT_EQ(page->calls,
              (QStringList{"HideTabBar", "SetAddDeviceTypeVisible 0", "SetCurrentTab 0", "SetCurrentTab 0"}));
    EXPECT_EQ(page->window(), &guide);
    // Two stacks are nested: the outer one switches between the home page at 0 and the steps at 1,
    // the inner one holds the step pages.
    auto* switchWidget = Child<QStackedWidget>(&guide, "pSwitchWidget");
    auto* steps = Child<QStackedWidget>(&guide, "pGuideWidget");
    EXPECT_EQ(Child<QLabel>(&guide, "m_pStep2Info")->text(), QStringLiteral("Group Management"));

    struct Row
    {
        const char* click; // null: as the guide opens
        // 0 is the home page, 1 to 3 are the steps.
        int page;
        int switchIndex;
        const char* shown; // the step page: the device page or the record schedule
        // The device page's tab, also while another page shows: step 3 leaves it at 1, as step 2
        // set it.
        int tab;
        const char* buttons;
        const char* status;
        const char* marks; // empty: the home page leaves them
    };
    const Row rows[] = {
        {nullptr, 1, 1, "ResourceManagement", 0, "0110", "Complete",
         "StepCurrentLeft StepBgLine StepBgMiddle StepBgLine StepBgRight"},
        {"pNextBtn", 2, 1, "ResourceManagement", 1, "1110", "Complete",
         "StepCompleteLeft StepBgLineComplete StepCurrentMiddle StepBgLine StepBgRight"},
        {"pNextBtn", 3, 1, "RecordSchedule", 1, "1100", "Complete",
         "StepCompleteLeft StepBgLineComplete StepCompleteMiddle StepBgLineComplete StepCurrentRight"},
        {"pBackBtn", 2, 1, "ResourceManagement", 1, "1110", "Complete",
         "StepCompleteLeft StepBgLineComplete StepCurrentMiddle StepBgLine StepBgRight"},
        {"pBackBtn", 1, 1, "ResourceManagement", 0, "0110", "Complete",
         "StepCurrentLeft StepBgLine StepBgMiddle StepBgLine StepBgRight"},
        {"pHomeBtn", 0, 0, "ResourceManagement", 0, "0001", "Close",
         "StepCurrentLeft StepBgLine StepBgMiddle StepBgLine StepBgRight"},
        {"pLinkBtn", 1, 1, "ResourceManagement", 0, "0110", "Complete",
         "StepCurrentLeft StepBgLine StepBgMiddle StepBgLine StepBgRight"},
    };
    // The number of leave questions expected so far. Over the rows it runs 0, 1, 2, 2, 3, 4, 4:
    // going back from step 3 asks nothing, since the record schedule is showing, and neither does
    // the link button.
    int asked = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.click == nullptr ? "open" : row.click);
        if (row.click != nullptr) {
            // The inner stack keeps the device page current behind the home page, so the link
            // button must be left out by name.
            const bool leaves = QLatin1String(row.click) != QLatin1String("pLinkBtn");
            // Read before the click, which may change the current page.
            const bool fromDevices = steps->currentWidget() == page;
            Click(&guide, row.click);
            // Leaving the device page asks it to settle first.
            if (leaves && fromDevices)
                ++asked;
        }
        EXPECT_EQ(guide.CurrentPage(), row.page);
        EXPECT_EQ(switchWidget->currentIndex(), row.switchIndex);
        // Step 3 is known by the object name page_4; any other page is taken to be the device
        // page.
        EXPECT_EQ(steps->currentWidget()->objectName() == QLatin1String("page_4") ? QStringLiteral("RecordSchedule")
                                                                                  : page->GetID(),
                  QLatin1String(row.shown));
        EXPECT_EQ(page->tab, row.tab);
        EXPECT_EQ(Buttons(&guide), QLatin1String(row.buttons));
        EXPECT_EQ(Child<QPushButton>(&guide, "pStatusBtn")->text(), QLatin1String(row.status));
        EXPECT_EQ(Marks(&guide), QLatin1String(row.marks));
        EXPECT_EQ(page->leaveCalls, asked);
    }
    EXPECT_EQ(Child<QPushButton>(&guide, "pLinkBtn")->text(), QStringLiteral("Config Device and Record Schedule"));
    EXPECT_FALSE(Child<QAbstractButton>(&guide, "m_pCancelBtn")->isVisible());
    EXPECT_EQ(guide.size(), QSize(1000, 732));
}

// Runs the guide modally once for each way out and checks that the page is back in its frame with
// its earlier looks. Only Complete gives Accepted; Close on the home page counts as a rejection,
// like Escape.
TEST(GuideTest, ThePageGoesBackToItsFrameHoweverTheGuideEnds)
{
    enum Way
    {
        CloseButton,
        Escape,
        CloseOnHomePage,
        Complete
    };
    struct Row
    {
        Way way;
        const char* name;
        int result;
    };
    const Row rows[] = {{CloseButton, "close button", QDialog::Rejected},
                        {Escape, "Escape", QDialog::Rejected},
                        {CloseOnHomePage, "Close on the home page", QDialog::Rejected},
                        {Complete, "Complete", QDialog::Accepted}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDevicePage* page = DevicePageInItsFrame();
        QStackedWidget* stack = MainFrame()->GetPageStack();
        // Set while the guide runs: a CapturePicture widget has to fill the page's place in the
        // frame as long as the page is lent.
        bool pictureMeanwhile = false;
        OnGuide([&](CGuideDlg* guide) {
            pictureMeanwhile = stack->currentWidget() != nullptr &&
                               stack->currentWidget()->objectName() == QLatin1String("CapturePicture");
            EXPECT_EQ(page->window(), guide);
            switch (row.way) {
            case CloseButton:
                QTest::mouseClick(guide->GetCloseBtn(), Qt::LeftButton);
                break;
            case Escape:
                // The key goes to the widget with the focus, as it would from a keyboard, and to
                // the guide itself when nothing has the focus.
                QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : guide,
                                Qt::Key_Escape);
                break;
            case CloseOnHomePage:
                // The same status button ends both this way and the next: on the home page it
                // reads Close and rejects, on a step it reads Complete and accepts.
                Click(guide, "pHomeBtn");
                Click(guide, "pStatusBtn");
                break;
            case Complete:
                Click(guide, "pStatusBtn");
                break;
            }
        });
        // Neither Rejected (0) nor Accepted (1), so a result that was never set cannot pass. The
        // block below destroys the guide before the checks start.
        int result = -1;
        {
            CGuideDlg guide(Shell().window);
            result = guide.exec();
        }
        // Deferred deletes wait for the event loop, which is not running here. They are carried
        // out now, so the search for the picture below does not find a widget already marked for
        // deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(result, row.result);
        EXPECT_TRUE(pictureMeanwhile);
        // Its tab, its tab bar and its row as before.
        EXPECT_EQ(page->tab, 1);
        EXPECT_TRUE(page->tabBar);
        EXPECT_TRUE(page->addDeviceType);
        // Compares just the last three calls, as the ones before may depend on the way out. The
        // order matters: first the tab, then the tab bar, then the row.
        EXPECT_EQ(page->calls.mid(page->calls.size() - 3),
                  (QStringList{"SetCurrentTab 1", "ShowTabBar", "SetAddDeviceTypeVisible 1"}));
        EXPECT_EQ(MainFrame()->findChild<QWidget*>(QStringLiteral("CapturePicture")), nullptr);
        if (row.way == Complete) {
            // Without the main view the control panel opens; the page waits behind its tab.
            EXPECT_EQ(CurrentTabId(), QStringLiteral("ControlPanel"));
            // A page whose tab is not the current one has no parent, so it is not in the stack.
            EXPECT_EQ(page->parentWidget(), nullptr);
            // Brings the page to the front again, so the checks after this branch hold for
            // Complete as well.
            CMainWindowManager::Instance()->ShowPage(QStringLiteral("ResourceManagement"), QString());
        }
        EXPECT_EQ(CurrentTabId(), QStringLiteral("ResourceManagement"));
        EXPECT_EQ(stack->currentWidget(), page);
        EXPECT_EQ(page->parentWidget(), stack);
        EXPECT_TRUE(page->isVisible());
    }
}

// A step page whose operator keeps its unsaved edits (Cancel) keeps the
// guide where it is: Next, HomePage, Complete, the close button and Escape
// leave it open on that step; once the page lets go, Next moves on.
TEST(GuideTest, AStepWhoseEditsAreKeptKeepsTheGuideThere)
{
    CDevicePage* page = DevicePageInItsFrame();
    CGuideDlg guide(Shell().window);
    guide.show();
    ASSERT_EQ(guide.CurrentPage(), 1);
    // From here on the page answers AskLeave with a refusal.
    page->keep = true;
    for (const char* button : {"pNextBtn", "pHomeBtn", "pStatusBtn"}) {
        SCOPED_TRACE(button);
        Click(&guide, button);
        EXPECT_EQ(guide.CurrentPage(), 1);
        EXPECT_EQ(Child<QStackedWidget>(&guide, "pSwitchWidget")->currentIndex(), 1);
        EXPECT_TRUE(guide.isVisible());
    }
    QTest::mouseClick(guide.GetCloseBtn(), Qt::LeftButton);
    EXPECT_TRUE(guide.isVisible());
    // Sent straight to the guide, so the outcome does not depend on which widget has the focus.
    QTest::keyClick(&guide, Qt::Key_Escape);
    EXPECT_TRUE(guide.isVisible());
    // Rejected is 0 too, so this only shows that the guide was not accepted; the visibility checks
    // prove that it stayed open.
    EXPECT_EQ(guide.result(), 0);
    // Three buttons, the close button and Escape, with one question for each. More would mean the
    // operator is asked twice for one action.
    EXPECT_EQ(page->leaveCalls, 5);

    page->keep = false;
    Click(&guide, "pNextBtn");
    EXPECT_EQ(guide.CurrentPage(), 2);
}

// Completing from the last step opens one of three things, depending on whether the main view
// plug-in is loaded and whether its factory has a default page.
TEST(GuideTest, CompletingOpensTheMainViewPageOrTheControlPanel)
{
    CGuideShell& shell = Shell();
    struct Row
    {
        bool loaded;
        bool defaultPage;
        const char* opened;
    };
    const Row rows[] = {
        {false, false, "ControlPanel"},
        {true, true, "MainView"},
        // Loaded without a default page: nothing opens.
        {true, false, "ResourceManagement"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.opened);
        // Starts each row on the device page's tab. In the last row that tab is expected to be
        // still current, which is how "nothing opens" is seen.
        DevicePageInItsFrame();
        shell.mainViewLoaded = row.loaded;
        shell.mainView.factory = &shell.mainViewFactory;
        // A null default page stands for a plug-in that is loaded but has no page to offer.
        shell.mainViewFactory.defaultPage = row.defaultPage ? shell.mainViewPage : nullptr;
        // From the last step, as an operator who went through the guide.
        OnGuide([](CGuideDlg* guide) {
            Click(guide, "pNextBtn");
            Click(guide, "pNextBtn");
            Click(guide, "pStatusBtn");
        });
        int result = -1;
        {
            CGuideDlg guide(shell.window);
            result = guide.exec();
        }
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(CurrentTabId(), QLatin1String(row.opened));
        // The shell is shared, and other tests expect the control panel after Complete.
        shell.mainViewLoaded = false;
    }
    OrkaGUIToolkit::CTabScene* scene = MainFrame()->GetTabScene();
    int mainViewTabs = 0;
    // The main view's tab from the second row is still there after the third, and the count of one
    // shows that it was not opened again.
    for (int i = 0; i < scene->Count(); ++i)
        mainViewTabs += scene->TabData(i).toStringList() == QStringList{"MainView", "MainViewPlugin"} ? 1 : 0;
    EXPECT_EQ(mainViewTabs, 1);
}

// Two settings shape the home page: Language picks the picture set and font, with "1" for the
// GuideC pictures and the other tested values for GuideE, and the StatusBarPicture setting decides
// whether the third feature shows.
TEST(GuideTest, HomePageShowsTheFeaturesByLanguageAndConfiguration)
{
    CClientConfigManager& config = CClientConfigManager::Instance();
    const QString folder = QStringLiteral(":/Orka6300/Guide/Images/Guide/");
    struct Row
    {
        const char* language;
        const char* webAccess;
        const char* prefix;
        const char* font;
        bool thirdShown;
    };
    const Row rows[] = {
        {"1", "", "GuideC", "幼圆", true},
        {"0", "false", "GuideE", "Arial", false},
        {"2", "true", "GuideE", "Arial", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        // Both settings are written before the guide is made, so it finds them however early it
        // reads them.
        config.SetClientConfig(CClientConfigManager::Language, QString::fromLatin1(row.language));
        config.SetClientConfig(CClientConfigManager::StatusBarPicture, QString::fromLatin1(row.webAccess));
        DevicePageInItsFrame();
        CGuideDlg guide(Shell().window);
        guide.show();
        // The home page has to be open before the checks, because isVisible is false for children
        // of a hidden page.
        Click(&guide, "pHomeBtn");
        auto* frame = Child<CGuideFrame>(&guide, "pHomePageFrame");
        auto* description = Child<CDrawLabel>(&guide, "pDescriptionLabel");
        // The picture's letter is appended later: GuideE with A.png becomes GuideEA.png in the
        // folder above.
        const QString prefix = folder + QLatin1String(row.prefix);
        EXPECT_EQ(description->font().family(), QString::fromUtf8(row.font));
        EXPECT_EQ(Child<QWidget>(&guide, "pLblPicC")->isVisible(), row.thirdShown);

        struct Feature
        {
            const char* thumbnail;
            const char* picture;
            const char* title;
            const char* text;
        };
        const Feature features[] = {
            {"pLblPicA", "A.png", "View Operation",
             "Support view operation when previewing or playback \nManagement of cameras is more diverse"},
            {"pLblPicB", "B.png", "Camera Linkage",
             "Support camera linkage when tampering alarm or video loss happened \nAlarm linkage becomes more perfect"},
            {"pLblPicC", "C.png", "Web Access",
             "Support web access \nRemote management and monitoring for devices becomes more convenient"}};
        // The first feature shows as the guide opens; the last is chosen first here.
        EXPECT_EQ(frame->GetImage(), prefix + QLatin1String("A.png"));
        // Going backwards ends on the first feature, so its click is a real change as well; going
        // forwards, the first click would choose what already shows.
        for (int i = 2; i >= 0; --i) {
            const Feature& feature = features[i];
            // A hidden thumbnail cannot be chosen by an operator, so the row without the third
            // feature begins at the second.
            if (!row.thirdShown && i == 2)
                continue;
            QTest::mouseClick(Child<QWidget>(&guide, feature.thumbnail), Qt::LeftButton);
            EXPECT_EQ(frame->GetImage(), prefix + QLatin1String(feature.picture));
            EXPECT_EQ(description->GetTitle(), QLatin1String(feature.title));
            EXPECT_EQ(description->GetDescription(), QLatin1String(feature.text));
            // Checks the three thumbnails after each click, so a choice that leaves the previous
            // one selected is caught.
            for (const char* name : {"pLblPicA", "pLblPicB", "pLblPicC"})
                EXPECT_EQ(Child<CPicLabel>(&guide, name)->IsSelected(),
                          QLatin1String(name) == QLatin1String(feature.thumbnail))
                    << name;
        }
        EXPECT_FALSE(Child<CPicLabel>(&guide, "pLblPicA")->pixmap(Qt::ReturnByValue).isNull());
    }
    // The configuration is a singleton that outlives the test, so both settings are reset for the
    // tests that follow.
    config.SetClientConfig(CClientConfigManager::Language, QStringLiteral("0"));
    config.SetClientConfig(CClientConfigManager::StatusBarPicture, QString());
}

// Covers the two cases in which the guide cannot borrow the page from a frame: its tab is closed,
// or the module has no widget to lend.
TEST(GuideTest, APageInNoFrameIsStillLentAndAMissingOneLeavesTheHomePage)
{
    CGuideShell& shell = Shell();
    DevicePageInItsFrame();
    OrkaGUIToolkit::CTabScene* scene = MainFrame()->GetTabScene();
    MainFrame()->OnTabClosed(scene->CurrentIndex());
    ASSERT_NE(CurrentTabId(), QStringLiteral("ResourceManagement"));
    {
        // The capture starts before the guide is made, since the messages come while it opens.
        Base::details::CLogCapture log;
        CGuideDlg guide(shell.window);
        guide.show();
        EXPECT_TRUE(log.Contains("[iWndId < 0 fail.]"));
        EXPECT_TRUE(log.Contains("[m_pResMgrFrame Load Success.]"));
        EXPECT_EQ(shell.devices->window(), &guide);
    }
    // Having had no frame to go back to, the page is left hidden and without a parent when the
    // guide is gone, rather than being deleted with it.
    EXPECT_EQ(shell.devices->parentWidget(), nullptr);
    EXPECT_FALSE(shell.devices->isVisible());

    // A module without a page: the steps change their buttons and marks but stay on the home page.
    shell.devices->m_hasWidget = false;
    {
        Base::details::CLogCapture log;
        CGuideDlg guide(shell.window);
        guide.show();
        EXPECT_TRUE(log.Contains("[m_pResMgrFrame Load Fail.]"));
        auto* switchWidget = Child<QStackedWidget>(&guide, "pSwitchWidget");
        // The outer stack stays at 0, the home page, while the buttons already are those of step
        // 1.
        EXPECT_EQ(switchWidget->currentIndex(), 0);
        EXPECT_EQ(Buttons(&guide), QStringLiteral("0110"));
        Click(&guide, "pNextBtn");
        EXPECT_EQ(switchWidget->currentIndex(), 0);
        EXPECT_EQ(Marks(&guide),
                  QStringLiteral("StepCompleteLeft StepBgLineComplete StepCurrentMiddle StepBgLine StepBgRight"));
        // The record schedule step needs no borrowed page.
        Click(&guide, "pNextBtn");
        // Step 3 leaves the home page because its page belongs to the guide.
        EXPECT_EQ(switchWidget->currentIndex(), 1);
        EXPECT_EQ(Child<QStackedWidget>(&guide, "pGuideWidget")->currentWidget()->objectName(),
                  QStringLiteral("page_4"));
    }
    // Puts the shared page back in order: the widget flag first, then ShowPage, which opens the
    // tab closed at the start of this test.
    shell.devices->m_hasWidget = true;
    DevicePageInItsFrame();
    EXPECT_EQ(CurrentTabId(), QStringLiteral("ResourceManagement"));
    EXPECT_TRUE(shell.devices->isVisible());
}

// Checks the rule behind the offer without opening a guide. The three counts are cameras, alarm
// inputs and decode outputs; a single one of them in any group makes the installation non-empty,
// while groups that exist but hold nothing do not.
TEST(GuideTest, TheStartOffersTheGuideOnlyWhileNoGroupHoldsAnElement)
{
    CGuideShell& shell = Shell();
    using Counts = CFakeGroups::Counts;
    struct Row
    {
        const char* name;
        std::map<int, Counts> groups;
        bool empty;
    };
    const Row rows[] = {
        {"no group", {}, true},
        {"empty groups", {{1, Counts{}}, {2, Counts{}}}, true},
        {"a camera", {{1, Counts{1, 0, 0}}}, false},
        {"an alarm input", {{1, Counts{0, 1, 0}}}, false},
        {"only a decode output", {{1, Counts{0, 0, 1}}}, false},
        {"a camera in the second group", {{1, Counts{}}, {2, Counts{2, 0, 0}}}, false},
    };
    for (const Row& row : rows) {
        shell.groups.groups = row.groups;
        EXPECT_EQ(CMainWindow::IsInstallationEmpty(), row.empty) << row.name;
    }
    // Back to one camera, which the next test requires.
    shell.groups.groups = {{1, Counts{1, 0, 0}}};
}

// On request (the Help menu) the guide opens whatever the groups hold.
TEST(GuideTest, TheMainWindowOpensTheGuideOnRequest)
{
    CGuideShell& shell = Shell();
    DevicePageInItsFrame();
    // With a camera present the start would not offer the guide, so one that opens here comes from
    // the request.
    ASSERT_FALSE(CMainWindow::IsInstallationEmpty());
    bool opened = false;
    // The request blocks while the guide runs modally, so a timer ticking in the guide's own event
    // loop has to look at it and close it.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* guide = qobject_cast<CGuideDlg*>(QApplication::activeModalWidget())) {
            // The parent is compared before the click, while the guide still exists.
            opened = guide->parentWidget() == shell.window;
            QTest::mouseClick(guide->GetCloseBtn(), Qt::LeftButton);
        }
    });
    watch.start();
    // Called by name, so a renamed slot is found only when the test runs. On the same thread the
    // call is direct and returns once the guide has closed, which is why the timer can be stopped
    // right after it.
    QMetaObject::invokeMethod(shell.window, "OnOpenGuide");
    watch.stop();
    EXPECT_TRUE(opened);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(MainFrame()->GetPageStack()->currentWidget(), shell.devices);
}

// Last here: a second main window, started on an installation whose groups
// hold nothing, offers the guide by itself. It stays (hidden) so that the
// pages it took over keep their parent.
TEST(GuideTest, ANewInstallationStartsWithTheGuide)
{
    CGuideShell& shell = Shell();
    // Emptied before the second window is made, so its start check finds a group without elements.
    shell.groups.groups = {{1, CFakeGroups::Counts{}}};
    QWidget* parent = nullptr;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* guide = qobject_cast<CGuideDlg*>(QApplication::activeModalWidget())) {
            parent = guide->parentWidget();
            QTest::mouseClick(guide->GetCloseBtn(), Qt::LeftButton);
        }
    });
    watch.start();
    auto* second = new CMainWindow;
    // Stored in the shell so that the window is listed with the first one when the shell ends.
    shell.second = second;
    second->show();
    // The guide comes up while events run, not within show(), so the test waits until the timer
    // has noted its parent, with the limit stretched for slow runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return parent != nullptr; }, TestSupport::ScaledMs(3000)));
    watch.stop();
    EXPECT_EQ(parent, second);
    second->hide();
    // Names the shared window as the main one again, in place of the second.
    CMainWindowManager::Instance()->SetMainWindow(shell.window);
    shell.groups.groups = {{1, CFakeGroups::Counts{1, 0, 0}}};
}
