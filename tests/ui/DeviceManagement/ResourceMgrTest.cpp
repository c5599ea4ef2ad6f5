// The "Device Management" module on the demo installation, driven as an
// operator would: the module store's entry, the device-type tree with the
// plug-in's device page and the add-device-type dialog, the Group tab's
// resource table with its buttons and rights, the group deletion's question,
// the guide's operations and the instruction toggle.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/Slowdown.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "Base/Task.h"
#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/LinkageFlags.h"
#include "ui/DeviceManagement/AdvancedSearchWidget.h"
#include "ui/DeviceManagement/DeviceResourceMgr.h"
#include "ui/DeviceManagement/GroupResourceMgr.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#include "ui/DeviceManagement/ResourceMgr.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/DeviceManagement/Widgets/AddGroup.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/OrkaApplication/InitGuiObject.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/ServerManagement/SMSManage.h"

using namespace orka6300;
using namespace UiDataController;
using Orka6300::CResourceMgr;

namespace {

void Click(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

QStringList TopTexts(const QAbstractItemModel* model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

int EntityCount(const std::string& sql) { return std::stoi(assembly::QueryText("Entity", sql)); }

// Holds the notification loop up until let go, so that what it delivers
// comes after what the test does meanwhile.
class CHeldTask : public Base::CTask
{
public:
    explicit CHeldTask(std::shared_ptr<std::atomic<bool>> go) : m_go(std::move(go)) {}
    void Run() override
    {
        EXPECT_TRUE(TestSupport::PollUntil([this] { return m_go->load(); }));
    }

private:
    const std::shared_ptr<std::atomic<bool>> m_go;
};

// Runs `answer` on the next modal dialog once it is shown.
template <class Dialog>
void WhenShown(std::function<void(Dialog*)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

class ResourceMgrTest : public ClientControllerFixture
{
protected:
    // Before the stores are opened: their files then meet the faults planned.
    static void SetUpTestSuite() { testsupport::InstallFaultVfs(); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 3; }));
        CUser* admin = EnsureUser("admin1", "Admin.Pass1", 1);
        CUser* oper = EnsureUser("oper1", "Oper.Pass1", 2);
        ASSERT_TRUE(admin && oper);
        ASSERT_TRUE(admin->SetPermissions({{Permission::GroupManagement, -1, -1, ""}}));
        ASSERT_TRUE(oper->SetPermissions({}));
        ASSERT_TRUE(Users()->Login("admin1", "Admin.Pass1"));
    }

    void TearDown() override
    {
        m_module.reset();
        Users()->Logout();
        ClientControllerFixture::TearDown();
    }

    CResourceMgr* Module()
    {
        if (!m_module) {
            m_module.reset(new CResourceMgr);
            m_module->resize(945, 556);
            m_module->show();
        }
        return m_module.get();
    }

    std::unique_ptr<CResourceMgr> m_module;
};

// A failed check shows the group names it compares as the operator reads
// them, quotes escaped: never as the bytes of their characters.
TEST(ResourceMgrPrintTest, GroupNamesPrintAsTheirText)
{
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("Lobby"), QString::fromUtf8(u8"Tor S\u00fcd \"2\"")}),
              std::string(u8"{ \"Lobby\", \"Tor S\u00fcd \\\"2\\\"\" }"));
}

// The application's user-interface start registers the module without making
// it: the control panel and the menus list it first among the management pages
// by its look, and the store makes it when the shell or the guide first asks
// for it by its FrameID.
TEST_F(ResourceMgrTest, TheStoreMakesTheModuleWhenFirstAskedFor)
{
    Orka6300::CInitGuiObject gui;
    ASSERT_TRUE(gui.Init());
    auto* store = Orka6300::CViewStoregeManager::Instance();
    std::vector<IAbstractWidget*> modules;
    store->GetModules(modules);
    for (IAbstractWidget* made : modules)
        EXPECT_EQ(dynamic_cast<CResourceMgr*>(made), nullptr);
    QList<Orka6300::ViewElement> elements;
    ASSERT_TRUE(Orka6300::CViewElementManager::Instance()->GetElementsByCategory(1, elements));
    ASSERT_FALSE(elements.isEmpty());
    EXPECT_EQ(elements.first().frameId, QStringLiteral("ResourceManagement"));
    EXPECT_EQ(elements.first().title, QStringLiteral("Device Management"));
    EXPECT_EQ(elements.first().menuTitle, QStringLiteral("Device Management"));
    EXPECT_FALSE(elements.first().controlPanelIcon.isNull());

    auto* module = dynamic_cast<CResourceMgr*>(store->FindModule(QStringLiteral("ResourceManagement"), QString()));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(store->FindModule(QStringLiteral("ResourceManagement"), QString()), module);
    EXPECT_EQ(module->GetWidget(), module);
    EXPECT_EQ(module->GetTitle(), elements.first().title);
    EXPECT_EQ(module->GetNavigateTitle(), QStringLiteral("Device Management"));
    EXPECT_EQ(module->GetControlPanelIcon().toImage(), elements.first().controlPanelIcon.toImage());
    EXPECT_FALSE(module->IsBusy());
    ASSERT_TRUE(gui.Uninit());
    store->GetModules(modules);
    EXPECT_TRUE(modules.empty());
    EXPECT_EQ(store->FindModule(QStringLiteral("ResourceManagement"), QString()), nullptr);
}

// With devices the module opens on the Group tab; the Server tab lists the
// plug-in's type and the enabled server types, each row showing its page.
TEST_F(ResourceMgrTest, ServerTabShowsThePageOfTheChosenType)
{
    CResourceMgr* module = Module();
    EXPECT_EQ(module->CurrentTab(), 1);
    QTest::mouseClick(module->TabWidget()->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      module->TabWidget()->tabBar()->tabRect(0).center());
    ASSERT_EQ(module->CurrentTab(), 0);

    CDeviceResourceMgr* types = module->DeviceResourceMgr();
    QAbstractItemModel* model = types->TreeView()->model();
    EXPECT_EQ(TopTexts(model), (QStringList{QStringLiteral("Encoding Devices"), QStringLiteral("NVR Servers"),
                                            QStringLiteral("Stream Media Servers")}));
    ASSERT_NE(module->EncodeDevicePage(), nullptr);

    const struct
    {
        int row;
        QWidget* page;
        const char* help;
    } rows[] = {
        {1, module->NVRManage(), "You can add NVR: CVR/Orka-6300 NVR"},
        {2, module->SMSManage(), "Stream Media Server: Transmitting"},
        {0, module->EncodeDevicePage(), "You can add EncodeDevice:"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        Click(types->TreeView(), model->index(r.row, 0));
        EXPECT_EQ(module->StackedWidget()->currentWidget(), r.page);
        EXPECT_TRUE(types->GetHelpText().startsWith(QLatin1String(r.help))) << types->GetHelpText().toStdString();
    }

    // The plug-in's page lists its devices with address, channels and state.
    auto* list = module->EncodeDevicePage()->findChild<QTreeWidget*>(QStringLiteral("m_pDeviceList"));
    ASSERT_NE(list, nullptr);
    const int devices = std::stoi(assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Device"));
    ASSERT_TRUE(assembly::WaitFor([&] {
        if (list->topLevelItemCount() != devices)
            return false;
        for (int i = 0; i < devices; ++i)
            if (list->topLevelItem(i)->text(4) != QLatin1String("Online"))
                return false;
        return true;
    }));
    QTreeWidgetItem* first = list->topLevelItem(0);
    const std::string firstID = std::to_string(first->data(0, Qt::UserRole).toInt());
    EXPECT_EQ(first->text(0).toStdString(),
              assembly::QueryText("EncodeDevice", "SELECT Name FROM Device WHERE ID=" + firstID));
    EXPECT_EQ(first->text(1).toStdString(),
              assembly::QueryText("EncodeDevice", "SELECT Address FROM Device WHERE ID=" + firstID));
    EXPECT_EQ(first->text(3).toStdString(),
              assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Channel WHERE DeviceID=" + firstID));

    // Back from the Group tab the last chosen type shows again.
    Click(types->TreeView(), model->index(2, 0));
    module->SetCurrentTab(1);
    EXPECT_EQ(module->StackedWidget()->currentIndex(), 1);
    module->SetCurrentTab(0);
    EXPECT_EQ(module->StackedWidget()->currentWidget(), module->SMSManage());
}

// The device management right taken away through the user store (as the
// protocol does) while the Encoding Devices page is shown: its buttons follow
// at once, and come back with the right.
TEST_F(ResourceMgrTest, EncodingDevicesPageFollowsTheRightAtOnce)
{
    CUser* admin = Users()->GetUserByName("admin1");
    ASSERT_NE(admin, nullptr);
    const std::vector<UserPermissionInfo> both = {{Permission::GroupManagement, -1, -1, ""},
                                                  {Permission::DeviceManagement, -1, -1, ""}};
    ASSERT_TRUE(admin->SetPermissions(both));
    CResourceMgr* module = Module();
    module->SetCurrentTab(0);
    QWidget* page = module->EncodeDevicePage();
    ASSERT_NE(page, nullptr);
    auto* list = page->findChild<QTreeWidget*>(QStringLiteral("m_pDeviceList"));
    ASSERT_TRUE(assembly::WaitFor([&] { return list->topLevelItemCount() > 0; }));
    list->setCurrentItem(list->topLevelItem(0));
    const auto buttons = [page] {
        QString states;
        for (const char* name : {"m_pBtnAdd", "m_pBtnModify", "m_pBtnDelete"})
            states += page->findChild<QPushButton*>(QLatin1String(name))->isEnabled() ? '1' : '0';
        return states;
    };
    ASSERT_EQ(buttons(), QStringLiteral("111"));
    ASSERT_TRUE(admin->SetPermissions({both[0]}));
    EXPECT_TRUE(assembly::WaitFor([&] { return buttons() == QStringLiteral("000"); })) << buttons().toStdString();
    ASSERT_TRUE(admin->SetPermissions(both));
    EXPECT_TRUE(assembly::WaitFor([&] { return buttons() == QStringLiteral("111"); })) << buttons().toStdString();
}

// A type that is still off brings the "Add Device Type" row; its dialog
// enables the ticked types, and the tree shows them before the row.
TEST_F(ResourceMgrTest, AddDeviceTypeEnablesTheTickedTypes)
{
    ASSERT_TRUE(m_controller->SetEnableDeviceMgr(2, false));
    ASSERT_TRUE(m_controller->SetEnableDeviceMgr(3, false));
    CResourceMgr* module = Module();
    module->SetCurrentTab(0);
    CDeviceResourceMgr* types = module->DeviceResourceMgr();
    QAbstractItemModel* model = types->TreeView()->model();
    ASSERT_EQ(TopTexts(model), (QStringList{QStringLiteral("Encoding Devices"), QStringLiteral("Add Device Type")}));

    // Cancel changes nothing and selects the first row again.
    WhenShown<CAddDeviceTypeDlg>([](CAddDeviceTypeDlg* dialog) { dialog->reject(); });
    Click(types->TreeView(), model->index(1, 0));
    EXPECT_EQ(types->TreeView()->currentIndex().row(), 0);
    EXPECT_EQ(model->rowCount(), 2);

    bool checked = false;
    WhenShown<CAddDeviceTypeDlg>([&checked](CAddDeviceTypeDlg* dialog) {
        // No decoder or cascading plug-in: no such boxes.
        EXPECT_TRUE(dialog->DecoderBox()->isHidden());
        EXPECT_TRUE(dialog->CascadingBox()->isHidden());
        EXPECT_TRUE(dialog->StorageBox()->isEnabled());
        EXPECT_FALSE(dialog->StorageBox()->isChecked());
        EXPECT_FALSE(dialog->InstructionFrame()->isVisible());
        EXPECT_EQ(dialog->size(), QSize(570, 320));
        QTest::mouseClick(dialog->Toggle()->Label(), Qt::LeftButton);
        EXPECT_TRUE(dialog->InstructionFrame()->isVisible());
        EXPECT_EQ(dialog->size(), QSize(570, 500));
        QTest::mouseClick(dialog->Toggle()->Label(), Qt::LeftButton);
        EXPECT_FALSE(dialog->InstructionFrame()->isVisible());
        EXPECT_EQ(dialog->size(), QSize(570, 320));
        QTest::mouseClick(dialog->StorageBox(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 12));
        EXPECT_TRUE(dialog->StorageBox()->isChecked());
        QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
        checked = true;
    });
    Click(types->TreeView(), model->index(1, 0));
    ASSERT_TRUE(checked);
    EXPECT_TRUE(m_controller->IsSupportStorageServer());
    EXPECT_FALSE(m_controller->IsSupportStreamMediaServer());
    EXPECT_EQ(TopTexts(model), (QStringList{QStringLiteral("Encoding Devices"), QStringLiteral("NVR Servers"),
                                            QStringLiteral("Add Device Type")}));
    EXPECT_EQ(types->TreeView()->currentIndex().row(), 0);

    // The guide takes the row away while it embeds the page and gives it back.
    module->SetAddDeviceTypeVisible(false);
    EXPECT_EQ(model->rowCount(), 2);
    module->SetAddDeviceTypeVisible(true);
    EXPECT_EQ(TopTexts(model).last(), QStringLiteral("Add Device Type"));

    ASSERT_TRUE(m_controller->SetEnableDeviceMgr(3, true));
}

// The resource table's buttons follow the selection and the right, and the
// right is checked again where a command acts.
TEST_F(ResourceMgrTest, ResourceButtonsFollowSelectionAndRight)
{
    CResourceMgr* module = Module();
    ASSERT_EQ(module->CurrentTab(), 1);
    QTreeView* groups = module->GroupResourceMgr()->GroupTree();
    const QModelIndex group = groups->model()->index(0, 0);
    Click(groups, group);
    const QString name = group.data(GroupNameRole).toString();
    QTableView* table = module->ResourceTable();
    ASSERT_TRUE(assembly::WaitFor([&] { return table->model()->rowCount() >= 2; }));
    EXPECT_EQ(module->TitleLabel()->text(), QStringLiteral("Resources of Group %1").arg(name));
    EXPECT_EQ(module->ResourceKind(), 0);

    // A click on the group's alarm-input row shows its alarm inputs.
    Click(groups, groups->model()->index(1, 0, group));
    ASSERT_TRUE(assembly::WaitFor([&] { return module->ResourceKind() == 1; }));
    EXPECT_EQ(module->TitleLabel()->text(), QStringLiteral("Alarm Input Resources of Group %1").arg(name));
    Click(groups, groups->model()->index(0, 0, group));
    ASSERT_TRUE(assembly::WaitFor([&] {
        return module->TitleLabel()->text() == QStringLiteral("Encode Channel Resources of Group %1").arg(name);
    }));
    ASSERT_GE(table->model()->rowCount(), 2);

    struct Expect
    {
        bool import, modify, remove, config;
    };
    auto check = [&](const char* what, const Expect& e) {
        SCOPED_TRACE(what);
        EXPECT_EQ(module->ImportButton()->isEnabled(), e.import);
        EXPECT_EQ(module->ModifyButton()->isEnabled(), e.modify);
        EXPECT_EQ(module->DeleteButton()->isEnabled(), e.remove);
        EXPECT_EQ(module->ConfigButton()->isEnabled(), e.config);
    };
    table->clearSelection();
    check("nothing selected", {true, false, false, false});
    Click(table, table->model()->index(0, 0));
    check("one camera", {true, true, true, true});
    Click(table, table->model()->index(1, 0), Qt::ControlModifier);
    check("two cameras", {true, false, true, false});
    EXPECT_TRUE(module->GroupResourceMgr()->AddGroupButton()->isEnabled());

    // Without the group management right.
    ASSERT_TRUE(Users()->Login("oper1", "Oper.Pass1"));
    module->OnUserLogin();
    check("two cameras, no right", {false, false, false, false});
    EXPECT_FALSE(module->GroupResourceMgr()->AddGroupButton()->isEnabled());
    EXPECT_FALSE(module->GroupResourceMgr()->DeleteGroupButton()->isEnabled());
    const std::string count = "SELECT COUNT(*) FROM Camera";
    const int cameras = EntityCount(count);
    // A button enabled by mistake still does nothing without the right.
    m_sink.notices.clear();
    module->DeleteButton()->setEnabled(true);
    QTest::mouseClick(module->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(EntityCount(count), cameras);
    EXPECT_EQ(m_sink.notices, QStringList{QStringLiteral("No permission for this operation.")});
    module->GroupResourceMgr()->DeleteGroupButton()->setEnabled(true);
    QTest::mouseClick(module->GroupResourceMgr()->DeleteGroupButton(), Qt::LeftButton);
    EXPECT_EQ(m_sink.notices.size(), 2);

    // With it the selected cameras go, and the row above the first becomes current.
    ASSERT_TRUE(Users()->Login("admin1", "Admin.Pass1"));
    module->OnUserLogin();
    Click(table, table->model()->index(1, 0));
    QTest::mouseClick(module->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(EntityCount(count), cameras - 1);
    EXPECT_EQ(table->currentIndex().row(), 0);
}

// A delete the store refuses is told once, with its cause, and leaves the
// rows and the selection as they were: two cameras from the table, a group
// from the tree's button and from its row's own.
TEST_F(ResourceMgrTest, ADeleteTheStoreRefusesIsToldOnceAndKeepsTheSelection)
{
    CResourceMgr* module = Module();
    CGroupResourceMgr* page = module->GroupResourceMgr();
    QTreeView* groups = page->GroupTree();
    QAbstractItemModel* tree = groups->model();
    const int groupCount = tree->rowCount();
    ASSERT_GE(groupCount, 2);
    QTableView* table = module->ResourceTable();
    const std::string cameras = "SELECT COUNT(*) FROM Camera";
    const int cameraCount = EntityCount(cameras);

    const struct
    {
        const char* what;
        std::function<void()> select;
        std::function<void()> remove;
        std::function<QString()> current;
    } cases[] = {
        {"two cameras",
         [&] {
             Click(groups, tree->index(0, 0));
             ASSERT_TRUE(assembly::WaitFor([&] { return table->model()->rowCount() >= 2; }));
             Click(table, table->model()->index(0, 0));
             Click(table, table->model()->index(1, 0), Qt::ControlModifier);
         },
         [&] { QTest::mouseClick(module->DeleteButton(), Qt::LeftButton); },
         [&] {
             QStringList rows;
             for (const QModelIndex& row : table->selectionModel()->selectedRows())
                 rows << row.data().toString();
             rows.sort();
             return rows.join('/');
         }},
        {"a group", [&] { Click(groups, tree->index(groupCount - 1, 0)); },
         [&] {
             OrkaGUIToolkit::CWarningDlgScript script({1});
             QTest::mouseClick(page->DeleteGroupButton(), Qt::LeftButton);
         },
         [&] { return groups->currentIndex().data(GroupNameRole).toString(); }},
        {"a group by its row's button", [&] { Click(groups, tree->index(groupCount - 1, 0)); },
         [&] {
             OrkaGUIToolkit::CWarningDlgScript script({1});
             const QModelIndex row = tree->index(groupCount - 1, 0);
             const auto buttons =
                 OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(groups->visualRect(row), row);
             ASSERT_FALSE(buttons.isEmpty());
             QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, buttons.first().second.center());
             ASSERT_TRUE(assembly::WaitFor([&] { return script.Asked().size() == 1; }));
         },
         [&] { return groups->currentIndex().data(GroupNameRole).toString(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        const QString before = c.current();
        ASSERT_FALSE(before.isEmpty());
        m_sink.notices.clear();
        {
            testsupport::CRefusingVolume volume(assembly::ProgramDir(), ZUT_FAULT_READ_ONLY);
            c.remove();
        }
        ASSERT_TRUE(assembly::WaitFor([&] { return !m_sink.notices.isEmpty(); }));
        ASSERT_EQ(m_sink.notices.size(), 1) << m_sink.notices.join('\n').toStdString();
        EXPECT_TRUE(m_sink.notices[0].contains(QStringLiteral("Its folder is on a read-only volume.")))
            << m_sink.notices[0].toStdString();
        EXPECT_EQ(EntityCount(cameras), cameraCount);
        EXPECT_EQ(tree->rowCount(), groupCount);
        EXPECT_EQ(c.current(), before);
    }
}

// The search field filters the table on any column; blanks alone filter nothing.
TEST_F(ResourceMgrTest, SearchFiltersTheTable)
{
    CResourceMgr* module = Module();
    QTreeView* groups = module->GroupResourceMgr()->GroupTree();
    Click(groups, groups->model()->index(0, 0));
    QTableView* table = module->ResourceTable();
    ASSERT_TRUE(assembly::WaitFor([&] { return table->model()->rowCount() >= 2; }));
    const int all = table->model()->rowCount();
    const QString first = table->model()->index(0, 0).data().toString();

    QTest::keyClicks(module->SearchEdit(), QStringLiteral("   "));
    EXPECT_EQ(table->model()->rowCount(), all);
    module->SearchEdit()->clear();
    QTest::keyClicks(module->SearchEdit(), first.toUpper());
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->currentIndex().row(), 0);
    module->SearchEdit()->clear();
    EXPECT_EQ(table->model()->rowCount(), all);
}

// At the guide's width the addresses and the serial numbers are shown whole.
TEST_F(ResourceMgrTest, AddressesAndSerialNumbersAreNotCut)
{
    CResourceMgr* module = Module();
    QTreeView* groups = module->GroupResourceMgr()->GroupTree();
    Click(groups, groups->model()->index(0, 0));
    QTableView* table = module->ResourceTable();
    // The program's 9-point text, whatever this platform's default is.
    QFont font = table->font();
    font.setPixelSize(12);
    table->setFont(font);
    ASSERT_TRUE(assembly::WaitFor([&] { return table->model()->rowCount() >= 2; }));
    QCoreApplication::processEvents();
    for (int column : {1, 2}) {
        int widest = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            widest = qMax(widest,
                          table->fontMetrics().horizontalAdvance(table->model()->index(row, column).data().toString()));
        EXPECT_GE(table->columnWidth(column), widest + 6) << column;
    }
}

// Deleting a group asks first; a refusal keeps it.
TEST_F(ResourceMgrTest, GroupDeletionAsksFirst)
{
    CResourceMgr* module = Module();
    CGroupResourceMgr* page = module->GroupResourceMgr();
    QAbstractItemModel* model = page->GroupTree()->model();
    const int groups = model->rowCount();
    ASSERT_GE(groups, 2);
    const int last = model->index(groups - 1, 0).data(GroupIDRole).toInt();
    Click(page->GroupTree(), model->index(groups - 1, 0));
    {
        OrkaGUIToolkit::CWarningDlgScript script({0});
        QTest::mouseClick(page->DeleteGroupButton(), Qt::LeftButton);
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked()[0].second,
                  QStringLiteral("This operation will delete all resources in the group, are you sure to delete?"));
    }
    EXPECT_EQ(model->rowCount(), groups);
    {
        // The row's own delete button asks the same.
        OrkaGUIToolkit::CWarningDlgScript script({0});
        const QModelIndex row = model->index(groups - 1, 0);
        const auto buttons =
            OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(page->GroupTree()->visualRect(row), row);
        ASSERT_FALSE(buttons.isEmpty());
        QTest::mouseClick(page->GroupTree()->viewport(), Qt::LeftButton, {}, buttons.first().second.center());
        ASSERT_TRUE(assembly::WaitFor([&] { return script.Asked().size() == 1; }));
    }
    EXPECT_EQ(model->rowCount(), groups);
    {
        OrkaGUIToolkit::CWarningDlgScript script({1});
        QTest::mouseClick(page->DeleteGroupButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(assembly::WaitFor([&] { return model->rowCount() == groups - 1; }));
    EXPECT_EQ(EntityCount("SELECT COUNT(*) FROM Grouping WHERE ID=" + std::to_string(last)), 0);
    EXPECT_TRUE(page->CurrentIndex().isValid());
}

// "Add Group" with a name creates the group and makes it current; the menu
// follows the row and the right; "Move Down" and a rename go through the tree.
TEST_F(ResourceMgrTest, GroupsAreAddedMovedAndRenamedFromTheTree)
{
    CResourceMgr* module = Module();
    CGroupResourceMgr* page = module->GroupResourceMgr();
    CGroupTreeView* tree = page->GroupTree();
    QAbstractItemModel* model = tree->model();
    const int groups = model->rowCount();

    WhenShown<CAddGroup>([](CAddGroup* dialog) {
        QTest::keyClicks(dialog->GetEdit(), QStringLiteral("Lobby"));
        QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
    });
    QTest::mouseClick(page->AddGroupButton(), Qt::LeftButton);
    ASSERT_TRUE(assembly::WaitFor([&] { return model->rowCount() == groups + 1; }));
    ASSERT_TRUE(assembly::WaitFor([&] { return tree->currentIndex().data().toString() == QLatin1String("Lobby"); }));
    const int lobby = tree->currentIndex().data(GroupIDRole).toInt();
    EXPECT_EQ(assembly::QueryText("Entity", "SELECT Name FROM Grouping WHERE ID=" + std::to_string(lobby)), "Lobby");

    // On the last row "Move Down" is off; on the first "Move Up".
    QMenu* menu = page->Menu();
    auto actionNamed = [menu](const char* text) {
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(text))
                return action;
        return static_cast<QAction*>(nullptr);
    };
    const struct
    {
        int row;
        bool up, down;
    } rows[] = {{groups, true, false}, {0, false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        QTimer::singleShot(0, menu, &QMenu::close);
        emit tree->SignalItemRightClicked(model->index(r.row, 0));
        EXPECT_EQ(actionNamed("Move Up")->isEnabled(), r.up);
        EXPECT_EQ(actionNamed("Move Down")->isEnabled(), r.down);
        EXPECT_TRUE(actionNamed("Rename")->isEnabled());
    }

    // "Move Up" on the new last group puts it before the one above.
    Click(tree, model->index(groups, 0));
    actionNamed("Move Up")->trigger();
    ASSERT_TRUE(assembly::WaitFor([&] { return model->index(groups - 1, 0).data(GroupIDRole).toInt() == lobby; }));
    EXPECT_EQ(tree->currentIndex().row(), groups - 1);

    // A double click renames it.
    WhenShown<CAddGroup>([](CAddGroup* dialog) {
        EXPECT_EQ(dialog->GetName(), QStringLiteral("Lobby"));
        dialog->GetEdit()->clear();
        QTest::keyClicks(dialog->GetEdit(), QStringLiteral("Hall"));
        QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
    });
    emit tree->SignalItemDoubleClicked(model->index(groups - 1, 0));
    EXPECT_EQ(assembly::QueryText("Entity", "SELECT Name FROM Grouping WHERE ID=" + std::to_string(lobby)), "Hall");
    // The title of the shown group follows without a new click.
    EXPECT_TRUE(
        assembly::WaitFor([&] { return module->TitleLabel()->text() == QStringLiteral("Resources of Group Hall"); }));

    // Without the right the menu keeps only the tree's own entries.
    ASSERT_TRUE(Users()->Login("oper1", "Oper.Pass1"));
    module->OnUserLogin();
    QTimer::singleShot(0, menu, &QMenu::close);
    emit tree->SignalItemRightClicked(model->index(0, 0));
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i]->isEnabled(), i < 2) << actions[i]->text().toStdString();
    // A triggered entry still checks the right.
    m_sink.notices.clear();
    actionNamed("Delete")->trigger();
    EXPECT_EQ(m_sink.notices, QStringList{QStringLiteral("No permission for this operation.")});
    EXPECT_EQ(model->rowCount(), groups + 1);
}

// "Add Group" and "Modify Group" that the store refuses keep the dialog open
// with the name typed, and tell the store's cause; no group is added or renamed.
TEST_F(ResourceMgrTest, AGroupNameTheStoreRefusesKeepsTheDialogOpen)
{
    CGroupResourceMgr* page = Module()->GroupResourceMgr();
    CGroupTreeView* tree = page->GroupTree();
    QAbstractItemModel* model = tree->model();
    const int groups = model->rowCount();
    const std::string names = assembly::QueryText("Entity", "SELECT group_concat(Name, '/') FROM Grouping");
    const std::function<void()> opens[] = {
        [page] { QTest::mouseClick(page->AddGroupButton(), Qt::LeftButton); },
        [tree, model, groups] { emit tree->SignalItemDoubleClicked(model->index(groups - 1, 0)); },
    };
    for (const auto& open : opens) {
        m_sink.notices.clear();
        bool stayed = false;
        QString kept;
        WhenShown<CAddGroup>([&](CAddGroup* dialog) {
            dialog->GetEdit()->clear();
            QTest::keyClicks(dialog->GetEdit(), QStringLiteral("Lobby"));
            {
                testsupport::CRefusingVolume volume(assembly::ProgramDir(), ZUT_FAULT_READ_ONLY);
                QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
            }
            stayed = QApplication::activeModalWidget() == dialog && dialog->isVisible();
            kept = dialog->GetEdit()->text();
            dialog->reject();
        });
        open();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(kept, QStringLiteral("Lobby"));
        ASSERT_EQ(m_sink.notices.size(), 1);
        EXPECT_TRUE(m_sink.notices[0].contains(QStringLiteral("Its folder is on a read-only volume.")))
            << m_sink.notices[0].toStdString();
        EXPECT_EQ(model->rowCount(), groups);
        EXPECT_EQ(assembly::QueryText("Entity", "SELECT group_concat(Name, '/') FROM Grouping"), names);
    }
}

// A group made from a device imports its channels and alarm inputs into a
// group named after it; the report waits for the device's result, also when
// it comes after the imports were asked for.
// Every group model loads all groups and cameras: the module keeps one, loaded when its tab first
// shows (not while the client starts), and its tree shows that one.
TEST_F(ResourceMgrTest, TheModuleLoadsTheGroupsOnce)
{
    CResourceMgr hidden;
    EXPECT_TRUE(hidden.findChildren<CGroupMgrModel*>().isEmpty());

    CResourceMgr* module = Module();
    module->SetCurrentTab(0);
    module->SetCurrentTab(1);
    const QList<CGroupMgrModel*> models = module->findChildren<CGroupMgrModel*>();
    ASSERT_EQ(models.size(), 1);
    QTreeView* groups = module->GroupResourceMgr()->GroupTree();
    EXPECT_EQ(groups->model(), models.first());
    EXPECT_GT(groups->model()->rowCount(), 0);
}

TEST_F(ResourceMgrTest, GroupFromADeviceImportsItsResources)
{
    CResourceMgr* module = Module();
    CGroupResourceMgr* page = module->GroupResourceMgr();
    QAbstractItemModel* model = page->GroupTree()->model();
    const std::string device = "IPCam-Yard";
    const std::string cameras =
        "SELECT COUNT(*) FROM Camera WHERE GroupID=(SELECT ID FROM Grouping WHERE Name='" + device + "')";
    const int before = std::stoi(assembly::QueryText(
        "EncodeDevice",
        "SELECT COUNT(*) FROM Channel WHERE DeviceID=(SELECT ID FROM Device WHERE Name='" + device + "')"));
    ASSERT_GT(before, 0);
    // Its group goes first (an earlier test may have removed it), so that the import has something to bring.
    const QModelIndexList own =
        model->match(model->index(0, 0), Qt::DisplayRole, QString::fromStdString(device), 1, Qt::MatchExactly);
    if (!own.isEmpty()) {
        Click(page->GroupTree(), own.first());
        OrkaGUIToolkit::CWarningDlgScript script({1});
        QTest::mouseClick(page->DeleteGroupButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(assembly::WaitFor([&] { return EntityCount(cameras) == 0; }));

    auto importDevice = [&] {
        WhenShown<CAddGroup>([&device](CAddGroup* dialog) {
            QTest::mouseClick(dialog->GetCheckBox(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
            QAbstractItemModel* devices = dialog->GetTable()->model();
            const QModelIndexList hits = devices->match(devices->index(0, 0), Qt::DisplayRole,
                                                        QString::fromStdString(device), 1, Qt::MatchExactly);
            ASSERT_EQ(hits.size(), 1);
            devices->setData(hits.first(), Qt::Checked, Qt::CheckStateRole);
            // The device's result comes after the imports have been asked for.
            const auto go = std::make_shared<std::atomic<bool>>(false);
            Base::CSingleton<Base::CMessageLoopForNotify>::Instance().PostTask(new CHeldTask(go));
            QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
            go->store(true);
        });
        m_sink.notices.clear();
        QTest::mouseClick(page->AddGroupButton(), Qt::LeftButton);
    };
    importDevice();
    EXPECT_EQ(m_sink.notices, QStringList{QStringLiteral("Import succeed!")});
    EXPECT_EQ(EntityCount(cameras), before);
    // The client's actions are on for every event of each imported camera, under the kind its alarms are read by.
    const CGroupManager::GroupRef group = GetGroupManager()->FindGroupByName(device);
    ASSERT_TRUE(group);
    std::vector<CGroup::CameraRef> imported;
    ASSERT_TRUE(group->GetCameraList(imported));
    ASSERT_EQ(int(imported.size()), before);
    for (const auto& camera : imported)
        for (int type : {Alarm::VideoTampering, Alarm::MotionDetection, Alarm::AuxPir, Alarm::VideoLost}) {
            ClientLinkageFlags flags;
            ASSERT_TRUE(camera->GetChannelParam(&flags, Alarm::LinkageKind(type))) << type;
            EXPECT_TRUE(flags.AudioWarning && flags.EmailLinkage && flags.EMapAlarm && flags.AlarmAutoPreview &&
                        flags.WarningOnMonitor)
                << type;
        }
    ASSERT_TRUE(assembly::WaitFor([&] {
        return !model->match(model->index(0, 0), Qt::DisplayRole, QString::fromStdString(device), 1, Qt::MatchExactly)
                    .isEmpty();
    }));

    // Once more: nothing new to bring.
    importDevice();
    EXPECT_EQ(m_sink.notices, QStringList{QStringLiteral("There is no resource to be imported.")});
    EXPECT_EQ(EntityCount(cameras), before);
}

// The guide hides the tab bar and chooses the tab; showing it again restores the sheet.
TEST_F(ResourceMgrTest, GuideOperations)
{
    CResourceMgr* module = Module();
    module->HideTabBar();
    EXPECT_EQ(module->TabWidget()->styleSheet(),
              QStringLiteral("OrkaGUIToolkit--CTabBar::tab{ height:0px; border:0px; }"));
    module->SetCurrentTab(0);
    EXPECT_EQ(module->CurrentTab(), 0);
    // Already current: the page is set all the same.
    module->StackedWidget()->setCurrentIndex(0);
    module->SetCurrentTab(0);
    EXPECT_EQ(module->StackedWidget()->currentWidget(), module->EncodeDevicePage());
    module->ShowTabBar();
    EXPECT_EQ(module->TabWidget()->styleSheet(), CResourceMgr::TabStyleSheet());
}

// The instruction toggle: a left click anywhere on the header toggles once.
TEST_F(ResourceMgrTest, InstructionToggle)
{
    Orka6300::CAdvancedSearchWidget toggle;
    toggle.resize(300, 24);
    toggle.show();
    QSignalSpy clicked(&toggle, &Orka6300::CAdvancedSearchWidget::SignalClicked);
    QTest::mouseClick(toggle.Label(), Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(toggle.Label(), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(clicked[0][0].toBool());
    QTest::mouseClick(toggle.Label(), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_FALSE(clicked[1][0].toBool());
    EXPECT_TRUE(
        Orka6300::CAdvancedSearchWidget::StyleSheet(true, true).contains(QLatin1String("AdvancedShrinkHover.png")));
    EXPECT_TRUE(Orka6300::CAdvancedSearchWidget::StyleSheet(false, false).contains(QLatin1String("rgb(26, 98, 160)")));
}

// "Import" opens the import dialog on the tab of the kind shown, with the
// shown group current; closing it comes back to the page.
TEST_F(ResourceMgrTest, ImportOpensTheDialogOnTheShownKindAndGroup)
{
    CResourceMgr* module = Module();
    QTreeView* groups = module->GroupResourceMgr()->GroupTree();
    const QModelIndex group = groups->model()->index(1, 0);
    Click(groups, groups->model()->index(1, 0, group));
    ASSERT_TRUE(assembly::WaitFor([&] { return module->ResourceKind() == 1; }));
    int tab = -1;
    QString current;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CImportResourceDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        tab = dialog->GetPage()->GetTabWidget()->currentIndex();
        current = dialog->GetPage()->GetGroupWidget()->CurrentIndex().data(GroupNameRole).toString();
        dialog->reject();
    });
    QTest::mouseClick(module->ImportButton(), Qt::LeftButton);
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(current, group.data(GroupNameRole).toString());
}

// Importing into the shown group and closing the dialog comes back to that
// group, whatever the imports and the dialog's own tree did meanwhile.
TEST_F(ResourceMgrTest, ClosingTheImportDialogKeepsTheShownGroup)
{
    CResourceMgr* module = Module();
    QTreeView* groups = module->GroupResourceMgr()->GroupTree();
    CGroupMgrInterface operations;
    if (!GetGroupManager()->FindGroupByName("Lobby")) {
        ASSERT_TRUE(operations.CreateGroup(QStringLiteral("Lobby"), -1));
    }
    auto rowOf = [groups](const QString& name) {
        for (int row = 0; row < groups->model()->rowCount(); ++row)
            if (groups->model()->index(row, 0).data(GroupNameRole).toString() == name)
                return groups->model()->index(row, 0);
        return QModelIndex();
    };
    ASSERT_TRUE(assembly::WaitFor([&] { return rowOf(QStringLiteral("Lobby")).isValid(); }));
    Click(groups, rowOf(QStringLiteral("Lobby")));
    ASSERT_EQ(groups->currentIndex().data(GroupNameRole).toString(), QStringLiteral("Lobby"));
    const int before = static_cast<int>(GetGroupManager()->FindGroupByName("Lobby")->GetCameraCount());

    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CImportResourceDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        CImportResource* page = dialog->GetPage();
        QTest::mouseClick(page->GetListViewBtn(), Qt::LeftButton);
        QAbstractItemModel* devices = page->GetDeviceTree()->model();
        // Each device whole, as its "Import to Group" icon does it, then one
        // channel into the shown group.
        for (int row = 0; row < devices->rowCount(); ++row)
            page->OnDeviceTreeItemRightImport(devices->index(row, 0));
        page->SelectGroup(GetGroupManager()->FindGroupByName("Lobby")->GetID());
        const QModelIndex device = devices->index(devices->rowCount() - 1, 0);
        page->GetDeviceTree()->expand(device);
        Click(page->GetDeviceTree(), devices->index(0, 0, device));
        QTest::mouseClick(page->GetImportSelectBtn(), Qt::LeftButton);
        QTest::mouseClick(dialog->GetCancelBtn(), Qt::LeftButton);
    });
    QTest::mouseClick(module->ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(assembly::WaitFor(
        [&] { return static_cast<int>(GetGroupManager()->FindGroupByName("Lobby")->GetCameraCount()) == before + 1; }));
    // Every group the imports made is in the tree: their notices have come.
    ASSERT_TRUE(assembly::WaitFor(
        [&] { return groups->model()->rowCount() == static_cast<int>(GetGroupManager()->GetGroupCount()); }));
    EXPECT_EQ(groups->currentIndex().data(GroupNameRole).toString(), QStringLiteral("Lobby"));
    EXPECT_EQ(module->findChild<QLabel*>(QStringLiteral("m_pLabelTitle"))->text(),
              QStringLiteral("Resources of Group Lobby"));
}

} // namespace
