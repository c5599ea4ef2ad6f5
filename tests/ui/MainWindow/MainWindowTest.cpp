// The module store and the element manager over fake pages and plug-ins;
// the shared fakes of the frame tests.

#include <algorithm>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "MainWindowTestSupport.h"
#include "ShellFixture.h"
#include "UiDataController/PublicClientController.h"
#include "ui/MainWindow/ViewStoregeManager.h"

using namespace Orka6300;

namespace mainwintest {

// The shell is built on the first call and shared by all tests of the process. It is never
// deleted, so the pages and plug-ins whose pointers the store holds stay valid to the end, and
// whatever one test adds to the store is still there for the next.
CShell& Shell()
{
    static CShell* shell = new CShell;
    return *shell;
}

// The fakes are wired up first, because CreateModules works from the plug-ins and their factories.
// The own pages follow, then the element manager's Init over the filled store, and NotifyCreated
// last. The tests count on this: the map page must have been told of its creation exactly once.
CShell::CShell()
    : map("MapPlugin"), wall("TVWallPlugin"), bare("NoFactory"), mapPage(new CFakePage("Map", "Map")),
      wallPage(new CFakePage("Wall"))
{
    mapFactory.defaultPage = mapPage;
    mapFactory.auxiliaryText = QStringLiteral("Map Screen");
    map.factory = &mapFactory;
    wallFactory.defaultPage = wallPage;
    wall.factory = &wallFactory;

    auto* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::CreateInstance(qApp);
    controller->InitController(&Services(), &Services(), nullptr, nullptr);

    CViewStoregeManager* store = CViewStoregeManager::Instance();
    // The source reaches the plug-ins through this and not through Shell(): a call of Shell()
    // while this constructor runs would re-enter the initialisation of its static, which is
    // undefined behaviour.
    store->SetAppPluginSource([this](std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& flags) {
        plugins = {&map, &bare, &wall};
        // Runs parallel to the plug-ins: map 1, bare 1, wall 0. The tab order test sees these
        // values again as the drag flags, true for Map and false for Wall; bare gets no factory
        // here and shows up in no tab.
        flags = {1, 1, 0};
    });
    mainwintest::RegisterFakeAlarmPanel(store);
    store->CreateModules();
    for (const char* id : {"ResourceManagement", "AccountManagement", "LocalLog"}) {
        own.push_back(new CFakePage(QString::fromLatin1(id)));
        store->AddModule(own.back(), QString());
    }
    noWidget = new CFakePage(QStringLiteral("EventManagement"));
    // Set before the page is added, so the store never sees it with a widget. The page is still
    // expected among the elements of category 1.
    noWidget->m_hasWidget = false;
    store->AddModule(noWidget, QString());
    store->AddModule(options, QString());
    CViewElementManager::Instance()->Init();
    store->NotifyCreated();
}

} // namespace mainwintest

using mainwintest::CFakePage;
using mainwintest::Shell;

TEST(ModuleStoreTest, FindsOwnPagesAndMakesPluginPagesOnDemand)
{
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    mainwintest::CShell& shell = Shell();

    orka6300::IAbstractWidget* panel = store->FindModule(QStringLiteral("ControlPanel"), QString());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetID(), QStringLiteral("ControlPanel"));
    EXPECT_EQ(store->FindModule(QStringLiteral("Unknown"), QString()), nullptr);
    // Ids are matched by case, so the lower-case spelling finds nothing.
    EXPECT_EQ(store->FindModule(QStringLiteral("controlpanel"), QString()), nullptr);
    EXPECT_EQ(store->FindModule(QStringLiteral("Map"), QStringLiteral("NoSuchPlugin")), nullptr);
    EXPECT_EQ(store->FindModule(QStringLiteral("Street"), QStringLiteral("NoFactory")), nullptr);
    // A plug-in's default page is already in the store, so finding it must not ask the factory;
    // the empty asked list proves that.
    EXPECT_EQ(store->FindModule(QStringLiteral("Map"), QStringLiteral("MapPlugin")), shell.mapPage);
    EXPECT_TRUE(shell.mapFactory.asked.empty());
    EXPECT_EQ(shell.mapPage->created, 1);

    orka6300::IAbstractWidget* street = store->FindModule(QStringLiteral("Street"), QStringLiteral("MapPlugin"));
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(shell.mapFactory.asked, std::vector<std::string>{"Street"});
    // Street is made long after the shell's NotifyCreated, so this count of 1 shows that the store
    // itself tells a page made on demand. The second search must return the same page and leave
    // the factory asked once.
    EXPECT_EQ(static_cast<CFakePage*>(street)->created, 1);
    EXPECT_EQ(store->FindModule(QStringLiteral("Street"), QStringLiteral("MapPlugin")), street);
    EXPECT_EQ(shell.mapFactory.asked.size(), 1u);
    EXPECT_EQ(store->FindModule(QStringLiteral("Park"), QStringLiteral("MapPlugin")), nullptr);

    // Counted after Street has joined the store, so adding Street again, or a null module, must
    // leave the number as it is.
    const int before = [&] {
        QList<ModuleEntry> entries;
        store->GetModuleEntries(entries);
        return entries.size();
    }();
    store->AddModule(street, QStringLiteral("MapPlugin"));
    store->AddModule(nullptr, QString());
    QList<ModuleEntry> entries;
    store->GetModuleEntries(entries);
    EXPECT_EQ(entries.size(), before);
    EXPECT_EQ(entries.at(0).module->GetID(), QStringLiteral("AlarmEvent"));
    EXPECT_EQ(entries.at(1).module->GetID(), QStringLiteral("ControlPanel"));
    EXPECT_EQ(entries.at(2).module, shell.mapPage);
    EXPECT_EQ(entries.at(2).pluginPid, QStringLiteral("MapPlugin"));
}

// An own page registered with its look is made when first asked for: once, told
// it was created and, after a login, that a user logged in; until then the look
// stands for it. After the release nothing makes it any more.
TEST(ModuleStoreTest, PageRegisteredWithItsLookIsMadeWhenFirstAskedFor)
{
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    Shell();
    const QString id = QStringLiteral("RecordSchedule");
    int made = 0;
    // The comma expression counts the call and returns the new page. The count is a local held by
    // reference, so the page has to be made before this test ends.
    store->RegisterOwnModule(
        id, [&made] { return ++made, new CFakePage(QStringLiteral("RecordSchedule"), QStringLiteral("Schedules")); },
        [] {
            ViewElement look;
            look.title = QStringLiteral("Schedules");
            look.menuTitle = QStringLiteral("Schedules menu");
            return look;
        });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(mainwintest::LivePages().count("RecordSchedule"), 0u);
    const QList<ViewElement> looks = store->GetUnmadeLooks();
    ASSERT_EQ(looks.size(), 1);
    // The look registered above sets no frameId; the store fills it in from the id of the
    // registration.
    EXPECT_EQ(looks.at(0).frameId, id);
    EXPECT_TRUE(looks.at(0).pluginPid.isEmpty());
    EXPECT_EQ(looks.at(0).menuTitle, QStringLiteral("Schedules menu"));

    // This login comes before the page exists. The page must still show one login when it is made,
    // and the second NotifyUserLogin below brings it to 2, so a login is neither lost nor told
    // twice.
    store->NotifyUserLogin();
    auto* page = static_cast<CFakePage*>(store->FindModule(id, QString()));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(page->created, 1);
    EXPECT_EQ(page->logins, 1);
    EXPECT_EQ(store->FindModule(id, QString()), page);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(store->GetUnmadeLooks().isEmpty());
    std::vector<orka6300::IAbstractWidget*> modules;
    store->GetModules(modules);
    EXPECT_EQ(std::count(modules.begin(), modules.end(), page), 1);
    store->NotifyUserLogin();
    EXPECT_EQ(page->logins, 2);
}

TEST(ModuleStoreTest, ElementsTabOrderAndAuxiliaryScreens)
{
    Shell();
    CViewElementManager* elements = CViewElementManager::Instance();
    // Joins frame id and plug-in id, as in "Map/MapPlugin"; an own page has no plug-in and ends in
    // the slash, as in "LocalLog/".
    const auto ids = [](const QList<ViewElement>& list) {
        QStringList out;
        for (const ViewElement& element : list)
            out << element.frameId + QLatin1Char('/') + element.pluginPid;
        return out;
    };
    QList<ViewElement> category;
    EXPECT_TRUE(elements->GetElementsByCategory(0, category));
    // The TV-wall page waits for decode or cascade support.
    EXPECT_EQ(ids(category), QStringList{"Map/MapPlugin"});
    category.clear();
    EXPECT_TRUE(elements->GetElementsByCategory(1, category));
    // The order is not that of adding: the shell adds EventManagement after LocalLog, yet it is
    // expected second.
    EXPECT_EQ(ids(category), (QStringList{"ResourceManagement/", "EventManagement/", "AccountManagement/", "LocalLog/",
                                          "SystemOption/"}));
    EXPECT_EQ(category.at(0).description, QStringLiteral("ResourceManagement page"));
    EXPECT_FALSE(elements->GetElementsByCategory(2, category));

    QList<TabOrderEntry> order;
    elements->GetTabOrder(order);
    // Wall has its place in the tab order although category 0 leaves it out above.
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order.at(0).frameId, QStringLiteral("ControlPanel"));
    EXPECT_TRUE(order.at(0).dragFlag);
    EXPECT_EQ(order.at(1).pluginPid, QStringLiteral("MapPlugin"));
    EXPECT_TRUE(order.at(1).dragFlag);
    EXPECT_EQ(order.at(2).frameId, QStringLiteral("Wall"));
    EXPECT_FALSE(order.at(2).dragFlag);
    EXPECT_TRUE(elements->GetDragFlag(QStringLiteral("Map"), QStringLiteral("MapPlugin")));
    // LocalLog is a known page but has no entry in the tab order, and the answer for it is false.
    EXPECT_FALSE(elements->GetDragFlag(QStringLiteral("LocalLog"), QString()));

    QList<AuxiliaryScreenEntry> screens;
    elements->GetAuxiliaryScreens(screens);
    // Only the map factory is given an auxiliary text by the shell, so one screen is expected from
    // the two plug-ins with a factory.
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(screens.at(0).pluginPid, QStringLiteral("MapPlugin"));
    EXPECT_EQ(screens.at(0).text, QStringLiteral("Map Screen"));
}
