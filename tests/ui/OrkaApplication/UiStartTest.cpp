// The user interface started as the program starts it (CInitGuiObject, after
// the logic layer, the demo plug-in and the data controller), driven as an
// operator would: the first refusal of a run shows its notice, the cameras
// imported through the import dialog and the devices added on the plug-in's
// page give the administrators their rights, and what is deleted takes its
// rights, its group elements and their operation logs along.

#include <functional>
#include <map>
#include <string>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FindRow.h"
#include "tests/support/NoticeTestSupport.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ItemRoles.h"
#include "VexNetSDK/VexSim.h"
#include "controller/plugin/PluginManager.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/GroupManager.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/ControlPanel.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/OrkaApplication/InitGuiObject.h"

using namespace orka6300;

namespace {

const char kPID[] = "EncodeDeviceManager";

std::string Query(const std::string& sql) { return assembly::QueryText("System", sql); }

// The rights a user holds on one camera or device, ascending, comma-separated.
std::string RightsOf(int userID, const std::string& where)
{
    return Query("SELECT COALESCE(group_concat(PermissionType), '') FROM (SELECT PermissionType FROM UserPermission "
                 "WHERE UserID = " +
                 std::to_string(userID) + " AND " + where + " ORDER BY PermissionType)");
}

// The role-1 users.
std::vector<int> Administrators()
{
    std::vector<int> ids;
    std::vector<CUser*> users;
    ::GetConfigManager()->GetUserConfig()->GetUserList(users);
    for (CUser* user : users)
        if (user->GetRole() == 1)
            ids.push_back(user->GetID());
    return ids;
}

CGroupManager::GroupRef Group(const std::string& name) { return GetGroupManager()->FindGroupByName(name); }

std::vector<int> CameraIDs(const std::string& group)
{
    std::vector<int> ids;
    std::vector<CGroup::CameraRef> cameras;
    if (CGroupManager::GroupRef g = Group(group)) {
        g->GetCameraList(cameras);
        for (const CGroup::CameraRef& camera : cameras)
            ids.push_back(camera->GetID());
    }
    return ids;
}

void Click(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

// Adds a device through the plug-in's page as a person would: its Add button
// opens the device form, the fields are typed and Return pressed; a form that
// refuses is closed. False when the page has no Add button or no form opened.
// Empty when the page took the device; otherwise why not.
QString AddDeviceOnPage(QWidget* page, const QString& name, const QString& address, const QString& userName,
                        const QString& password)
{
    QPushButton* add = page != nullptr ? page->findChild<QPushButton*>(QStringLiteral("m_pBtnAdd")) : nullptr;
    if (add == nullptr)
        return QStringLiteral("no add button");
    QString outcome = QStringLiteral("the form did not open");
    // The timer goes with this guard when no form ran it.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (form == nullptr)
            return;
        outcome.clear();
        const std::pair<const char*, QString> fields[] = {{"m_pEditName", name},
                                                          {"m_pEditAddress", address},
                                                          {"m_pEditUserName", userName},
                                                          {"m_pEditPassword", password}};
        for (const auto& field : fields)
            if (QLineEdit* edit = form->findChild<QLineEdit*>(QLatin1String(field.first)))
                QTest::keyClicks(edit, field.second);
        QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("m_pEditName")), Qt::Key_Return);
        if (form->isVisible()) {
            QLabel* reason = form->findChild<QLabel*>(QStringLiteral("m_pLabelReason"));
            outcome = QStringLiteral("refused: ") + (reason != nullptr ? reason->text() : QString());
            form->reject();
        }
    });
    QTest::mouseClick(add, Qt::LeftButton);
    return outcome;
}

class UiStartTest : public ClientControllerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        // In the program nothing shows notices before the user interface starts.
        UiDataController::InstallInformationSink(nullptr);
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 10; }, 15000));
        CUser* first = EnsureUser("admin1", "Admin.Pass1", 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(EnsureUser("admin2", "Admin.Pass2", 1), nullptr);
        ASSERT_TRUE(first->SetPermissions(
            {{Permission::GroupManagement, -1, -1, ""}, {Permission::DeviceManagement, -1, -1, ""}}));
        ASSERT_TRUE(Users()->Login("admin1", "Admin.Pass1"));
        ASSERT_TRUE(m_gui.Init());
    }

    void TearDown() override
    {
        m_gui.Uninit();
        Users()->Logout();
        ClientControllerFixture::TearDown();
    }

    // Imports the channels of the device row (every channel when it has
    // none selected of its own) into the group, through the import dialog.
    void ImportThroughTheDialog(const QString& device, int groupID)
    {
        CImportResourceDialog dialog(nullptr, 0);
        dialog.SelectGroup(static_cast<unsigned>(groupID));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        CImportResource* page = dialog.GetPage();
        QTest::mouseClick(page->GetListViewBtn(), Qt::LeftButton);
        QAbstractItemModel* devices = page->GetDeviceTree()->model();
        QModelIndex row;
        for (int i = 0; i < devices->rowCount(); ++i)
            if (devices->index(i, 0).data().toString() == device)
                row = devices->index(i, 0);
        ASSERT_TRUE(row.isValid()) << "the dialog lists " << device.toStdString();
        ASSERT_GT(devices->rowCount(row), 0) << "with its channels";
        Click(page->GetDeviceTree(), row);
        QTest::mouseClick(page->GetImportSelectBtn(), Qt::LeftButton);
        dialog.reject();
    }

    // The yard camera imported through the dialog into "Lobby" (made when
    // missing); camera is its ID there.
    void ImportYardIntoLobby(int& camera)
    {
        CGroupMgrInterface operations;
        CGroupManager::GroupRef lobby = Group("Lobby");
        if (!lobby)
            lobby = operations.CreateGroup(QStringLiteral("Lobby"), -1);
        ASSERT_TRUE(lobby);
        ImportThroughTheDialog(QStringLiteral("IPCam-Yard"), lobby->GetID());
        ASSERT_TRUE(assembly::WaitFor([] { return CameraIDs("Lobby").size() == 1; }));
        camera = CameraIDs("Lobby").front();
    }

    Orka6300::CInitGuiObject m_gui;
};

TEST_F(UiStartTest, FirstRefusedGroupCreateOfARunShowsItsNotice)
{
    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    ASSERT_FALSE(groups.empty());
    CGroupMgrInterface operations;
    EXPECT_FALSE(operations.CreateGroup(QString::fromStdString(groups.front()->GetName()), -1));
    EXPECT_TRUE(LastNotice().contains(QLatin1String("create group failed!"))) << LastNotice().toStdString();
}

TEST_F(UiStartTest, ImportedCameraGivesEveryAdministratorItsRightsAndDeletedTakesThem)
{
    CGroupMgrInterface operations;
    int camera = -1;
    ASSERT_NO_FATAL_FAILURE(ImportYardIntoLobby(camera));
    const std::string where = "IParam = " + std::to_string(camera) + " AND PermissionType <= 14";

    const std::vector<int> administrators = Administrators();
    ASSERT_EQ(administrators.size(), 2u);
    for (int user : administrators)
        EXPECT_TRUE(assembly::WaitFor([&] { return RightsOf(user, where) == "1,2,3,4,5,7,8,9,10,12,13,14"; }))
            << "user " << user << ": " << RightsOf(user, where);

    ASSERT_TRUE(operations.DeleteCamera(camera));
    EXPECT_TRUE(assembly::WaitFor([&] {
        return Query("SELECT COUNT(*) FROM UserPermission WHERE PermissionType BETWEEN 1 AND 14 AND IParam = " +
                     std::to_string(camera)) == "0";
    }));
}

TEST_F(UiStartTest, DeviceAddedOnThePageGetsItsRightsAndLeavesWithItsGroupElements)
{
    VexSim::Device sim;
    sim.name = "Lobby Recorder";
    sim.address = "127.0.0.61";
    sim.password = "Lobby.Rec4";
    sim.channels = 4;
    ASSERT_TRUE(VexSim::AddDevice(sim));

    IClientManagerPluginAPI* plugin = Base::CSingleton<CPluginManager>::Instance().FindManagerPlugin(kPID);
    ASSERT_NE(plugin, nullptr);
    QWidget* page = plugin->GetResourcePage()->GetWidget();
    page->resize(800, 400);
    page->show();
    ASSERT_EQ(AddDeviceOnPage(page, QStringLiteral("Lobby Recorder"), QStringLiteral("127.0.0.61"),
                              QStringLiteral("admin"), QStringLiteral("Lobby.Rec4"))
                  .toStdString(),
              "")
        << "the page adds devices";
    // The row may land after the dialog closes on a loaded machine.
    std::string id;
    ASSERT_TRUE(assembly::WaitFor(
        [&] {
            id = assembly::QueryText("EncodeDevice", "SELECT ID FROM Device WHERE Name = 'Lobby Recorder'");
            return !id.empty();
        },
        15000));

    const std::string where =
        "PermissionType IN (100, 101) AND IParam = " + id + " AND IParam2 = 0 AND SParam = '" + kPID + "'";
    for (int user : Administrators())
        EXPECT_TRUE(assembly::WaitFor([&] { return RightsOf(user, where) == "100,101"; }))
            << "user " << user << ": " << RightsOf(user, where);

    // Online with its channels, which the import dialog lists.
    ASSERT_TRUE(assembly::WaitFor(
        [&] {
            IAbstractDevice* device = m_controller->GetIDeviceByID(std::stoi(id), 0);
            return device != nullptr && device->IsLogin() && device->GetChannelCount() == 4;
        },
        15000));
    CGroupMgrInterface operations;
    CGroupManager::GroupRef group = operations.CreateGroup(QStringLiteral("Lobby Cameras"), -1);
    ASSERT_TRUE(group);
    ImportThroughTheDialog(QStringLiteral("Lobby Recorder"), group->GetID());
    ASSERT_TRUE(assembly::WaitFor([] { return CameraIDs("Lobby Cameras").size() == 4; }));
    const std::vector<int> cameras = CameraIDs("Lobby Cameras");
    const std::string cameraList = [&] {
        std::string list;
        for (int camera : cameras)
            list += (list.empty() ? "" : ",") + std::to_string(camera);
        return list;
    }();
    const std::string cameraRights = "SELECT COUNT(*) FROM UserPermission WHERE PermissionType BETWEEN 1 AND 14 "
                                     "AND IParam IN (" +
                                     cameraList + ")";
    ASSERT_TRUE(assembly::WaitFor([&] { return Query(cameraRights) == std::to_string(2 * 12 * 4); }))
        << Query(cameraRights);

    // Deleted after the question: its cameras leave the group with their
    // rights and an operation log each, and its own rights go.
    QTreeWidget* list = page->findChild<QTreeWidget*>(QStringLiteral("m_pDeviceList"));
    const QList<QTreeWidgetItem*> rows = list->findItems(QStringLiteral("Lobby Recorder"), Qt::MatchExactly, 0);
    ASSERT_EQ(rows.size(), 1);
    list->setCurrentItem(rows.first());
    {
        OrkaGUIToolkit::CWarningDlgScript yes({1});
        QPushButton* remove = page->findChild<QPushButton*>(QStringLiteral("m_pBtnDelete"));
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(remove, Qt::LeftButton);
        EXPECT_EQ(yes.Asked().size(), 1);
    }
    EXPECT_EQ(assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Device WHERE ID = " + id), "0");
    EXPECT_TRUE(assembly::WaitFor([] { return CameraIDs("Lobby Cameras").empty(); }));
    EXPECT_TRUE(assembly::WaitFor([&] { return Query(cameraRights) == "0"; })) << Query(cameraRights);
    EXPECT_TRUE(assembly::WaitFor([&] { return Query("SELECT COUNT(*) FROM UserPermission WHERE " + where) == "0"; }));
    EXPECT_TRUE(assembly::WaitFor(
        [] {
            return assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = 105 AND "
                                        "DeviceName = 'Lobby Recorder' AND GroupName = 'Lobby Cameras'") == "4";
        },
        8000));
}

} // namespace

// The pages that only show and read the camera groups read the group
// manager's one model: a camera imported shows in each page's tree, a page
// that goes (the guide's record schedule step is one) leaves the model to the
// others, and a camera deleted leaves every tree.
TEST_F(UiStartTest, CameraGroupPagesFollowTheGroupsThroughOneModel)
{
    std::vector<IAbstractWidget*> modules;
    for (const char* id : {"RecordSchedule", "EventManagement"})
        modules.push_back(Orka6300::CViewStoregeManager::Instance()->FindModule(QLatin1String(id), QString()));
    std::map<std::string, CTreeViewWidget*> trees;
    for (IAbstractWidget* module : modules) {
        auto* widget = dynamic_cast<QWidget*>(module);
        const std::string page = widget != nullptr ? widget->metaObject()->className() : "";
        if (page == "Orka6300::CRecordSchedule")
            trees[page] = widget->findChild<CTreeViewWidget*>(QStringLiteral("m_pTreeViewWidget"));
        else if (page == "Orka6300::CEventManagement")
            trees[page] = widget->findChild<CTreeViewWidget*>(QStringLiteral("m_pCameraTreeViewWidget"));
    }
    ASSERT_EQ(trees.size(), 2u) << "the record schedule and event management pages";
    const auto shows = [](CTreeViewWidget* tree, int camera) {
        return FindRow(tree->GetModel(),
                       [camera](const QModelIndex& row) {
                           return row.data(UiDataController::CameraIDRole).toInt() == camera;
                       })
            .isValid();
    };

    CGroupMgrInterface operations;
    int camera = -1;
    ASSERT_NO_FATAL_FAILURE(ImportYardIntoLobby(camera));
    for (const auto& tree : trees) {
        ASSERT_NE(tree.second, nullptr) << tree.first;
        EXPECT_TRUE(assembly::WaitFor([&] { return shows(tree.second, camera); })) << tree.first;
    }

    delete new Orka6300::CRecordSchedule;
    ASSERT_TRUE(operations.DeleteCamera(camera));
    for (const auto& tree : trees)
        EXPECT_TRUE(assembly::WaitFor([&] { return !shows(tree.second, camera); })) << tree.first;
    // The other cameras stay in every tree.
    const std::vector<int> others = CameraIDs("IPCam-Entrance");
    ASSERT_FALSE(others.empty());
    for (const auto& tree : trees)
        EXPECT_TRUE(shows(tree.second, others.front())) << tree.first;
}

// The management pages are made when the operator first opens them: the start
// makes none of them (no page, no form, no model of theirs), the control panel
// lists each by its title, and a click on one makes that page alone, shown in
// the main window with its form.
TEST_F(UiStartTest, ManagementPagesAreMadeWhenFirstOpened)
{
    const struct
    {
        const char* title;
        const char* page;
        const char* formPart; // a widget of the page's form
    } pages[] = {{"Device Management", "Orka6300::CResourceMgr", "m_pTabWidget"},
                 {"Event Management", "Orka6300::CEventManagement", "m_pCameraTreeViewWidget"},
                 {"Record Schedule", "Orka6300::CRecordSchedule", "m_pTreeViewWidget"},
                 {"Account Management", "CUserManagement", "m_pUserTreeView"},
                 {"Log Search", "CLocalLogWidget", "m_pClient"}};
    // Every object of a page (widgets, forms, models) lives under it.
    const auto made = [](const char* page) {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += widget->metaObject()->className() == std::string(page) ? 1 : 0;
        return count;
    };
    for (const auto& page : pages)
        EXPECT_EQ(made(page.page), 0) << page.page;

    auto* window = new Orka6300::CMainWindow;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QStackedWidget* stack = window->GetMainFrame()->GetPageStack();
    const auto item = [window](const char* title) -> Orka6300::CPanelItemLabel* {
        for (auto* label : window->findChildren<Orka6300::CPanelItemLabel*>())
            if (label->GetTitle() == QLatin1String(title) && label->isVisible())
                return label;
        return nullptr;
    };
    for (const auto& page : pages) {
        EXPECT_NE(item(page.title), nullptr) << page.title;
        EXPECT_EQ(made(page.page), 0) << page.page;
    }

    for (std::size_t opened = 0; opened < sizeof(pages) / sizeof(pages[0]); ++opened) {
        const auto& page = pages[opened];
        // Back on the control panel's tab, as an operator would go.
        Orka6300::CMainWindowManager::Instance()->ShowPage(QStringLiteral("ControlPanel"), QString());
        Orka6300::CPanelItemLabel* label = item(page.title);
        ASSERT_NE(label, nullptr) << page.title;
        QTest::mouseClick(label, Qt::LeftButton);
        QWidget* shown = stack->currentWidget();
        ASSERT_NE(shown, nullptr) << page.title;
        EXPECT_EQ(std::string(shown->metaObject()->className()), page.page);
        EXPECT_TRUE(shown->isVisible()) << page.page;
        EXPECT_EQ(shown->window(), window) << page.page;
        QWidget* part = shown->findChild<QWidget*>(QLatin1String(page.formPart));
        ASSERT_NE(part, nullptr) << page.page << " " << page.formPart;
        EXPECT_TRUE(part->isVisible()) << page.page << " " << page.formPart;
        EXPECT_EQ(made(page.page), 1) << page.page;
        for (std::size_t later = opened + 1; later < sizeof(pages) / sizeof(pages[0]); ++later)
            EXPECT_EQ(made(pages[later].page), 0) << pages[later].page << " after " << page.page;
    }
    // As the window's close and the program's end: the widgets released, the
    // pages gone while the window still holds them, then the window.
    Orka6300::CViewStoregeManager::Instance()->ReleaseWidgets();
    m_gui.Uninit();
    delete window;
}

// The device management group tab and event management's alarm input tree hold every camera or alarm
// input of the installation; the start builds neither. Each loads when its page first shows it or its
// tab is chosen (also while the page is hidden, as the guide does), and lists the groups.
TEST_F(UiStartTest, HiddenGroupTreesLoadWhenTheirTabIsShownOrChosen)
{
    std::vector<IAbstractWidget*> modules;
    for (const char* id : {"ResourceManagement", "EventManagement"})
        modules.push_back(Orka6300::CViewStoregeManager::Instance()->FindModule(QLatin1String(id), QString()));
    std::map<std::string, QWidget*> pages;
    for (IAbstractWidget* module : modules)
        if (auto* widget = dynamic_cast<QWidget*>(module))
            pages[widget->metaObject()->className()] = widget;
    QWidget* resources = pages["Orka6300::CResourceMgr"];
    QWidget* events = pages["Orka6300::CEventManagement"];
    ASSERT_TRUE(resources != nullptr && events != nullptr);
    auto* alarmInputs = events->findChild<CTreeViewWidget*>(QStringLiteral("m_pAlarmInTreeViewWidget"));
    ASSERT_NE(alarmInputs, nullptr);
    EXPECT_TRUE(resources->findChildren<CGroupMgrModel*>().isEmpty());
    EXPECT_EQ(alarmInputs->GetModel(), nullptr);
    const int groups = static_cast<int>(GetGroupManager()->GetGroupCount());
    ASSERT_GT(groups, 0);

    // With devices the group tab is the page's first.
    resources->resize(945, 556);
    resources->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(resources));
    const QList<CGroupMgrModel*> built = resources->findChildren<CGroupMgrModel*>();
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built.first()->rowCount(), groups);
    resources->hide();

    events->findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"))->setCurrentIndex(1);
    ASSERT_NE(alarmInputs->GetModel(), nullptr);
    EXPECT_EQ(alarmInputs->GetModel()->rowCount(), groups);
    EXPECT_FALSE(events->isVisible());
}
