// The layout manager with and without a layout plug-in, the control panel,
// the status labels, the quit and about dialogs and the resolution menu.

#include <memory>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "Base/FileUtil.h"
#include "MainWindowTestSupport.h"
#include "OrkaGUIToolkit/BaseDialog.h"
#include "UiDataController/ClientConfigManager.h"
#include "ui/MainWindow/ControlPanel.h"
#include "ui/MainWindow/LayoutManager.h"
#include "ui/MainWindow/QuitDialog.h"
#include "ui/MainWindow/StatusBar.h"
#include "ui/MainWindow/Title/ResolutionMenu.h"
#include "ui/MainWindow/Title/WindowTitle.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "PartsTestSupport.h"

using namespace Orka6300;
using mainwintest::CFakePage;
using UiDataController::CClientConfigManager;

namespace mainwintest {

// Exercises parts of the main window singly: each test builds its widgets, drives them by direct
// calls, sent events or clicks, and reads back the visible state. The layout manager, module
// store, element manager and configuration are shared singletons, so what one test sets can reach
// the next; some tests therefore release their modules or put a setting back. The layout test
// calls ProgramFolder before its first load, because plug-ins are later placed under that
// temporary folder.
QString ProgramFolder()
{
    static QTemporaryDir dir;
    // The initializer of a static runs once, so the program folder is set at the first call and
    // later calls just return the same path. The directory object is static too, which keeps the
    // folder on disk until the program ends.
    static bool set = [] {
        Base::FileUtil::InitCurExeDirUtf8(dir.path().toStdString() + "/");
        return true;
    }();
    Q_UNUSED(set);
    return dir.path() + QLatin1Char('/');
}

} // namespace mainwintest

namespace {

// Both a widget and a size factory, which is what the resolution menu needs of its window before
// it will resize it; the plain QWidget in the menu test shows the other case.
class CSizedWindow : public QWidget, public OrkaGUIToolkit::CWidgetSizeFactory
{};

} // namespace

// Goes through three stages in order: every API at its default, the default title row laid out
// directly, then a plug-in that replaces some of the APIs. The order matters because the plug-in's
// file and its setting must not exist at the first load.
TEST(LayoutManagerTest, DefaultsThenAPluginThatSuppliesTitleAndTabs)
{
    mainwintest::ProgramFolder();
    CLayoutManager* layouts = CLayoutManager::Instance();
    layouts->LoadLayoutPlugin();
    EXPECT_TRUE(layouts->IsLoaded());
    // The casts tell whose implementation is in use: non-null means the built-in default, null
    // means the plug-in's own.
    EXPECT_NE(dynamic_cast<CDefaultClientMainWindowAPI*>(layouts->GetMainWindowAPI()), nullptr);
    EXPECT_NE(dynamic_cast<CDefaultClientTitleAPI*>(layouts->GetTitleAPI()), nullptr);
    EXPECT_NE(dynamic_cast<CDefaultClientControlPanelAPI*>(layouts->GetControlPanelAPI()), nullptr);
    EXPECT_EQ(layouts->GetTabSceneAPI()->GetTabStyle(), 2);
    EXPECT_EQ(layouts->GetTabSceneAPI()->GetTabBarPosition(), 0);

    // The default title rows.
    CDefaultClientTitleAPI title;
    QMenu system(QStringLiteral("System"));
    QMenu help(QStringLiteral("Help"));
    QMenu other(QStringLiteral("Other"));
    // Key 9 is one the default title does not place, so of these three menus only System and Help
    // reach the menu bar.
    title.SetMenus({{2, &system}, {5, &help}, {9, &other}});
    QWidget bar;
    QLabel user, buttons;
    title.LayoutMainTitle(&bar, {{3, &user}, {6, &buttons}});
    QLayout* row = bar.layout();
    // The four items are the menu bar, the user label, a gap and the buttons.
    ASSERT_EQ(row->count(), 4);
    auto* menuBar = qobject_cast<QMenuBar*>(row->itemAt(0)->widget());
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->actions().size(), 2);
    EXPECT_EQ(menuBar->actions().at(0)->text(), QStringLiteral("System"));
    EXPECT_EQ(menuBar->actions().at(1)->text(), QStringLiteral("Help"));
    EXPECT_EQ(row->itemAt(1)->widget(), &user);
    ASSERT_NE(row->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(2)->sizeHint(), QSize(5, 1));
    // No expanding direction means the gap stays 5 pixels wide however wide the bar grows.
    EXPECT_EQ(row->itemAt(2)->expandingDirections(), Qt::Orientations());
    EXPECT_EQ(row->itemAt(3)->widget(), &buttons);
    // A null bar must be tolerated; the check is simply that the call returns.
    title.LayoutMainTitle(nullptr, {{3, &user}});

    // A plug-in named by the configuration: its title API, the defaults for the rest.
    const QString folder = mainwintest::ProgramFolder() + QStringLiteral("plugins/layouts/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file carries the "lib" prefix and ".so" suffix, while the configuration holds the bare
    // name TestLayoutPlugin.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_LAYOUT_PLUGIN), folder + QStringLiteral("libTestLayoutPlugin.so")));
    CClientConfigManager::Instance().SetClientConfig(CClientConfigManager::LayoutPlugin,
                                                     QStringLiteral("TestLayoutPlugin"));
    layouts->LoadLayoutPlugin(); // still loaded: nothing
    EXPECT_NE(dynamic_cast<CDefaultClientTitleAPI*>(layouts->GetTitleAPI()), nullptr);
    // Unloading first is what lets the next load take up the changed configuration.
    layouts->UnloadLayoutPlugin();
    layouts->LoadLayoutPlugin();
    EXPECT_EQ(dynamic_cast<CDefaultClientTitleAPI*>(layouts->GetTitleAPI()), nullptr);
    EXPECT_NE(dynamic_cast<CDefaultClientMainWindowAPI*>(layouts->GetMainWindowAPI()), nullptr);
    // The plug-in's tab bar position is 2 where the default gave 0, so the tab API was replaced
    // along with the title's.
    EXPECT_EQ(layouts->GetTabSceneAPI()->GetTabBarPosition(), 2);
    EXPECT_NE(dynamic_cast<CDefaultClientControlPanelAPI*>(layouts->GetControlPanelAPI()), nullptr);
    // Built after the load, so it is laid out by the plug-in's title API. The recorded call shows
    // that the plug-in was asked, and the missing layout shows that the default row was not built
    // as well.
    CAuxiliaryWindowTitle auxiliary;
    EXPECT_EQ(auxiliary.property("layoutCalls").toStringList(), QStringList{"auxiliary:2,6"});
    EXPECT_EQ(auxiliary.layout(), nullptr);
}

TEST(ControlPanelTest, RebuildKeepsItemsAndTheGridOutlivesTheManager)
{
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    // The source adds nothing, so the pages come from the AddModule calls below and not from an
    // application plug-in.
    store->SetAppPluginSource([](std::vector<IClientAppPluginAPI*>&, std::vector<int>&) {});
    // A plug-in's pages are its own (the store deletes only the own pages): here the test's.
    std::unique_ptr<CFakePage> mapPage(new CFakePage(QStringLiteral("Map")));
    std::unique_ptr<CFakePage> trailPage(new CFakePage(QStringLiteral("Trail")));
    store->AddModule(mapPage.get(), QStringLiteral("MapPlugin"));
    // Pages added without a plug-in name are the store's own, so ReleaseOwnModules at the end
    // deletes these two.
    store->AddModule(new CFakePage(QStringLiteral("LocalLog")), QString());
    store->AddModule(new CFakePage(QStringLiteral("ResourceManagement")), QString());
    CViewElementManager::Instance()->Init();

    // On the heap because it has to be deleted while the panel still lives, near the end of the
    // test.
    auto* manager = new CControlPanelManager;
    CPanelFrame panel;
    panel.SetControlPanelManager(manager);
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("m_pOperationLabel"))->text(),
              QStringLiteral("Operation and control"));
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("m_pManagementLabel"))->text(),
              QStringLiteral("Maintenance and management"));
    auto* operation = panel.findChild<QFrame*>(QStringLiteral("pOperationFrame"));
    auto* management = panel.findChild<QFrame*>(QStringLiteral("pManagementFrame"));
    // Describes each grid cell as "ID@row,column", for example "Trail@0,1". Sorting makes the
    // comparison independent of the order in which the layout holds its items, while the position
    // stays part of the text.
    const auto items = [](QFrame* frame) {
        QStringList ids;
        auto* grid = static_cast<QGridLayout*>(frame->layout());
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rows, columns;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            auto* item = static_cast<CPanelItemLabel*>(grid->itemAt(i)->widget());
            ids << QStringLiteral("%1@%2,%3").arg(item->GetData(FrameIDRole).toString()).arg(row).arg(column);
        }
        ids.sort();
        return ids;
    };
    EXPECT_EQ(items(operation), QStringList{"Map@0,0"});
    // ResourceManagement takes the first column although LocalLog was added before it, so the
    // cells do not follow the order of adding.
    EXPECT_EQ(items(management), (QStringList{"LocalLog@0,1", "ResourceManagement@0,0"}));
    CPanelItemLabel* map = operation->findChild<CPanelItemLabel*>();
    EXPECT_EQ(map->size(), QSize(288, 86));
    EXPECT_EQ(map->toolTip(), QStringLiteral("Map page"));

    // A new plug-in page: the grid is rebuilt around the item it has.
    store->AddModule(trailPage.get(), QStringLiteral("TrailPlugin"));
    // The element manager has to take in the new module before the panel is told of a change, or
    // the rebuild would not find Trail.
    CViewElementManager::Instance()->Init();
    manager->OnControlPanelManagerChanged();
    EXPECT_EQ(items(operation), (QStringList{"Map@0,0", "Trail@0,1"}));
    // The same pointer proves that the old item was moved into the new grid and not made again;
    // the clicks below rely on `map` still being valid.
    EXPECT_EQ(operation->findChildren<CPanelItemLabel*>().first(), map);
    EXPECT_EQ(items(management).size(), 2);

    // The layout itself is the observer and is registered already, so adding it again fails.
    // Removing works once, and the last call registers it again, so that deleting the manager
    // below meets a live observer.
    auto* observer = static_cast<COperationPanelFrameLayout*>(operation->layout());
    EXPECT_FALSE(manager->AddObserver(observer));
    EXPECT_TRUE(manager->RemoveObserver(observer));
    EXPECT_FALSE(manager->RemoveObserver(observer));
    EXPECT_TRUE(manager->AddObserver(observer));
    // A vector of one element shows that a refused request leaves the caller's list as it was.
    QVector<ControlPanelElement> untouched(1);
    EXPECT_FALSE(manager->GetElements(2, untouched));
    EXPECT_EQ(untouched.size(), 1);

    // A click highlights its item until the mouse enters another.
    QTest::mouseClick(map, Qt::LeftButton);
    EXPECT_TRUE(map->IsHighlighted());
    auto* trail = operation->findChildren<CPanelItemLabel*>().last();
    QEvent enter(QEvent::Enter);
    // The events are sent directly, so no real cursor is needed. Entering the highlighted item
    // itself comes first; entering Trail is what must clear the mark.
    QApplication::sendEvent(map, &enter);
    QApplication::sendEvent(trail, &enter);
    EXPECT_FALSE(map->IsHighlighted());

    // The manager ends first: the grid forgets it and goes quietly later.
    delete manager;
    // A late notice after the manager's end must neither reach for the manager nor empty the grid:
    // both items stay.
    observer->OnControlPanelChanged(ControlPanelChangeInfo());
    EXPECT_EQ(items(operation).size(), 2);
    // The Map and Trail pages are left to their unique_ptrs, which were declared before the panel
    // and so outlive it.
    store->ReleaseOwnModules();
}

TEST(StatusBarTest, LabelsInTextAndPictureModeAndTheirCards)
{
    // The labels start in text mode, where hovering opens no card; the same event opens one after
    // the switch to picture mode.
    CSystemStatusWidget status(nullptr, false);
    status.show();
    EXPECT_EQ(status.GetLabel(0)->text(), QStringLiteral("Network:0%"));
    EXPECT_EQ(status.GetLabel(1)->text(), QStringLiteral("CPU:0%"));
    EXPECT_EQ(status.GetLabel(2)->text(), QStringLiteral("Memory:0%"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(status.GetLabel(1), &enter);
    EXPECT_FALSE(status.GetLabel(1)->GetCard()->isVisible());

    status.SetPictureMode(true);
    EXPECT_EQ(status.GetLabel(0)->GetPictureName(), QStringLiteral("Network.png"));
    // A usage of 81 is high enough to change the picture from the plain one to the abnormal one.
    status.GetLabel(1)->ShowUsage(81);
    EXPECT_EQ(status.GetLabel(1)->GetPictureName(), QStringLiteral("CPUAbnormal.png"));
    QApplication::sendEvent(status.GetLabel(1), &enter);
    EXPECT_TRUE(status.GetLabel(1)->GetCard()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(status.GetLabel(1), &leave);
    EXPECT_FALSE(status.GetLabel(1)->GetCard()->isVisible());

    // A poll reads the monitor and fills the card.
    status.GetLabel(2)->OnProcessState();
    // The usage is that of the machine running the test, so just the start of the name is fixed: a
    // normal and an abnormal picture both pass.
    EXPECT_TRUE(status.GetLabel(2)->GetPictureName().startsWith(QStringLiteral("Memory")));

    // Nobody logged in: the frames keep their (empty) text; only the user frame has a card.
    CTimeFrame clock;
    clock.SetMode(CTimeFrame::ClockMode);
    clock.show();
    clock.OnProcessState();
    EXPECT_TRUE(clock.GetText().isEmpty());
    QApplication::sendEvent(&clock, &enter);
    EXPECT_FALSE(clock.GetCard()->isVisible());
    // The same class in its other mode: the mode decides whether hovering opens a card, even with
    // no user logged in.
    CTimeFrame user;
    user.SetMode(CTimeFrame::UserMode);
    user.show();
    QApplication::sendEvent(&user, &enter);
    EXPECT_TRUE(user.GetCard()->isVisible());
    QApplication::sendEvent(&user, &leave);
    EXPECT_FALSE(user.GetCard()->isVisible());
}

TEST(DialogsTest, QuitAndAboutBoxes)
{
    {
        orka6300::CQuitDialog quit;
        EXPECT_EQ(quit.GetTitle(), QStringLiteral("Exit"));
        EXPECT_EQ(quit.findChild<QLabel*>(QStringLiteral("label"))->text(),
                  QStringLiteral("Are you sure you want to exit?"));
        // Must be set up before exec(), which blocks until the dialog closes. The action presses
        // the close button, which has to count as a refusal to quit.
        mainwintest::OnNextModal(
            [](QDialog* dialog) { static_cast<OrkaGUIToolkit::CBaseDialog*>(dialog)->GetCloseBtn()->click(); });
        EXPECT_NE(quit.exec(), QDialog::Accepted);
    }

    CClientConfigManager& config = CClientConfigManager::Instance();
    // Version type "0" shows the maker rows in a window 300 high; "1" hides them and the window is
    // 100 pixels shorter.
    const struct
    {
        const char* versionType;
        QSize size;
        bool makerRows;
    } cases[] = {{"0", QSize(520, 300), true}, {"1", QSize(520, 200), false}};
    for (const auto& c : cases) {
        config.SetClientConfig(CClientConfigManager::VersionType, QString::fromLatin1(c.versionType));
        CAboutDialog about;
        // A child of a hidden window never reports itself visible, so the dialog has to be shown
        // before the row check below.
        about.show();
        EXPECT_EQ(about.size(), c.size) << c.versionType;
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("m_pTelLabel"))->isVisible(), c.makerRows);
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("label_6"))->text(), QStringLiteral("Orka-6300"));
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("label_10"))->text(), QStringLiteral("256"));
        EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("label_8"))->text().isEmpty());
        EXPECT_FALSE(about.IsSdkLogging());
        // Three double clicks on the logo turn SDK logging on. The second pass starts with it off
        // again, so the switch does not carry over from one dialog to the next.
        for (int i = 0; i < 3; ++i)
            QTest::mouseDClick(about.GetLogoLabel(), Qt::LeftButton);
        EXPECT_TRUE(about.IsSdkLogging());
        QTest::mouseClick(about.GetOkButton(), Qt::LeftButton);
        EXPECT_EQ(about.result(), QDialog::Accepted);
    }
    // The configuration is shared, and the last case would otherwise leave type "1" to later
    // tests.
    config.SetClientConfig(CClientConfigManager::VersionType, QStringLiteral("0"));
}

// The checks tie the action indexes to sizes: 1 is 1280 by 1024, 2 is 1440 by 900, 3 is 1680 by
// 1050 and 4 is full screen.
TEST(ResolutionMenuTest, SizesFullScreenAndCheckMarks)
{
    CSizedWindow window;
    window.show();
    auto* menu = new CResolutionMenu(&window);
    menu->OnShowResolution(800, 600);
    EXPECT_FALSE(menu->GetAction(0)->isChecked());
    menu->OnShowResolution(1280, 1024);
    EXPECT_EQ(window.size(), QSize(1280, 1024));
    EXPECT_TRUE(menu->GetAction(1)->isChecked());
    // The pair -1, -1 asks for full screen in place of a size.
    menu->OnShowResolution(-1, -1);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(menu->GetAction(4)->isChecked());

    // Full screen is left first, so that the update below judges the window by its size; 1366 by
    // 768 matches no action.
    window.showNormal();
    window.resize(1366, 768);
    menu->OnUpdateResolution();
    EXPECT_TRUE(menu->GetAction(4)->isChecked()); // no rule holds: the mark stays
    window.resize(1440, 900);
    menu->OnUpdateResolution();
    EXPECT_TRUE(menu->GetAction(2)->isChecked());
    // Goes the other way round: triggering the action must itself resize the window and then move
    // the mark.
    menu->GetAction(3)->trigger();
    EXPECT_EQ(window.size(), QSize(1680, 1050));
    EXPECT_TRUE(menu->GetAction(3)->isChecked());

    // A menu in a window that is no size factory does nothing.
    QWidget plain;
    auto* lost = new CResolutionMenu(&plain);
    plain.resize(300, 200);
    lost->OnShowResolution(1024, 768);
    EXPECT_EQ(plain.size(), QSize(300, 200));
}

// Checks that the title's size button and its menu's mark follow the window, here after a request
// made through the title's own signal.
TEST(ResolutionMenuTest, TitleButtonsFollowTheWindowState)
{
    CSizedWindow window;
    auto* title = new CAuxiliaryWindowTitle(&window);
    window.show();
    EXPECT_EQ(title->GetSizeButton()->objectName(), QStringLiteral("m_pFullSizeBtn"));
    EXPECT_EQ(title->GetSizeButton()->menu(), title->GetResolutionMenu());
    // Asked relative to the window, so the answer concerns the button's own hidden state and not
    // whether the window is on screen.
    EXPECT_FALSE(title->GetMinimizeButton()->isVisibleTo(&window));
    emit title->SignalShowSize(-1, -1);
    EXPECT_TRUE(window.isFullScreen());
    // The title learns of the new state through events, so they are run before the button is
    // expected to have changed its name.
    QCoreApplication::processEvents();
    EXPECT_EQ(title->GetSizeButton()->objectName(), QStringLiteral("m_pNormalSizeBtn"));
    EXPECT_TRUE(title->GetResolutionMenu()->GetAction(4)->isChecked());
}
