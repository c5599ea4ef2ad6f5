// The import dialog on a generated installation (five 16-channel recorders
// with 16 alarm inputs each; "Group 1" full with 64 cameras, "Group 2" with
// 16), driven offscreen: imports with their limits, texts and failed lists,
// moves by dragging in the import group tree, and the group management right
// on every path.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "bench/common/Installation.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/GroupManager.h"
#include "tests/support/ClientControllerFixture.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ItemRoles.h"
#include "ui/DeviceManagement/Widgets/GroupTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#include "ui/DeviceManagement/Model/DeviceCombinationModels.h"
#include "ui/DeviceManagement/Model/GroupMgrModels.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"

using namespace UiDataController;
using namespace orka6300;

namespace {

class ImportResourceTest : public ClientControllerFixture
{
protected:
    static void SetUpTestSuite()
    {
        Installation::Shape shape;
        shape.recorders = 5;
        shape.channelsPerRecorder = 16;
        shape.alarmInputsPerRecorder = 16;
        shape.groups = 2;
        shape.camerasPerGroup = 64;
        std::string error;
        ASSERT_TRUE(Installation::Generate(assembly::ProgramDir(), shape, error)) << error;
    }

    void SetUp() override
    {
        ClientControllerFixture::SetUp();
        ASSERT_NE(EnsureUser("super", "Super.Pass1", 0), nullptr);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 80; }, 15000));
    }
    void TearDown() override
    {
        m_dialog.reset();
        Users()->Logout();
        ClientControllerFixture::TearDown();
    }

    void Open(int tab)
    {
        m_dialog.reset(new CImportResourceDialog(nullptr, tab));
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    CImportResource* Page() const { return m_dialog->GetPage(); }
    CImportGroupWidget* Tree() const { return Page()->GetGroupWidget(); }
    QAbstractItemModel* GroupModel() const { return Tree()->GetGroupView()->model(); }
    QAbstractItemModel* DeviceModel() const { return Page()->GetDeviceTree()->model(); }
    static QString Notice() { return CInformationMgr::Instance()->GetNoticeWidget()->GetText(); }

    // Types the name into the dialog that opens and presses Enter.
    static void AnswerNextInput(const QString& name)
    {
        QTimer::singleShot(0, [name] {
            auto* dialog = qobject_cast<CInputInfoDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->GetEdit(), name);
            QTest::keyClick(dialog->GetEdit(), Qt::Key_Return);
        });
    }
    // Adds a group through the tree's add button; its row becomes current.
    QModelIndex AddGroup(const QString& name)
    {
        AnswerNextInput(name);
        QTest::mouseClick(Tree()->GetAddGroupBtn(), Qt::LeftButton);
        EXPECT_TRUE(assembly::WaitFor([&] { return GroupRow(name).isValid(); }));
        EXPECT_EQ(Tree()->CurrentIndex(), GroupRow(name));
        return GroupRow(name);
    }
    QModelIndex GroupRow(const QString& name) const
    {
        for (int row = 0; row < GroupModel()->rowCount(); ++row)
            if (GroupModel()->index(row, 0).data(GroupNameRole).toString() == name)
                return GroupModel()->index(row, 0);
        return QModelIndex();
    }
    QModelIndex DeviceRow(int recorder) const { return DeviceModel()->index(recorder, 0); }
    void Click(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }
    void ShowListView()
    {
        QTest::mouseClick(Page()->GetListViewBtn(), Qt::LeftButton);
        ASSERT_EQ(Page()->GetStack()->currentIndex(), 1);
    }
    // The tree's own drop of its selection before the member at the index,
    // or at the end of the group at a group row, as the view reports it.
    void DropAt(const QModelIndex& index)
    {
        CGroupTreeView* view = Tree()->GetGroupView();
        if (index.parent().isValid())
            emit view->SignalDrop(index.row(), index.parent().row());
        else
            emit view->SignalDrop(GroupModel()->rowCount(index), index.row());
    }
    static int Cameras(const QString& group)
    {
        CGroupManager::GroupRef g = GetGroupManager()->FindGroupByName(group.toStdString());
        return g ? static_cast<int>(g->GetCameraCount()) : -1;
    }
    static int AlarmInputs(const QString& group)
    {
        CGroupManager::GroupRef g = GetGroupManager()->FindGroupByName(group.toStdString());
        return g ? static_cast<int>(g->GetAlarmInputCount()) : -1;
    }
    // The failed list of a notice: the lines after its first.
    static QStringList FailedNames(const QString& notice)
    {
        QStringList lines = notice.split('\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    std::unique_ptr<CImportResourceDialog> m_dialog;
};

TEST_F(ImportResourceTest, ImportsChannelsAfterTheCurrentElementUpToTheGroupLimit)
{
    Open(0);
    ShowListView();
    EXPECT_FALSE(Page()->GetDeviceCombo()->isVisible()) << "the list view has no device choice";

    // Two channels into a new group, then one more after the first element.
    const QModelIndex group = AddGroup("Import B");
    const QModelIndex recorder = DeviceRow(0);
    Page()->GetDeviceTree()->expand(recorder);
    Click(Page()->GetDeviceTree(), DeviceModel()->index(0, 0, recorder));
    Click(Page()->GetDeviceTree(), DeviceModel()->index(1, 0, recorder), Qt::ControlModifier);
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    EXPECT_EQ(Notice(), "Import succeed!");
    ASSERT_TRUE(assembly::WaitFor([&] { return GroupModel()->rowCount(GroupRow("Import B")) == 2; }));
    Tree()->GetGroupView()->expand(GroupRow("Import B"));
    Click(Tree()->GetGroupView(), GroupModel()->index(0, 0, GroupRow("Import B")));
    Click(Page()->GetDeviceTree(), DeviceModel()->index(2, 0, recorder));
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    ASSERT_TRUE(assembly::WaitFor([&] { return GroupModel()->rowCount(GroupRow("Import B")) == 3; }));
    const QModelIndex b = GroupRow("Import B");
    EXPECT_TRUE(GroupModel()->index(1, 0, b).data().toString().endsWith(
        DeviceModel()->index(2, 0, recorder).data().toString()))
        << "right after the current element";

    // The same two again: counted, not listed.
    Click(Tree()->GetGroupView(), b);
    Click(Page()->GetDeviceTree(), DeviceModel()->index(0, 0, recorder));
    Click(Page()->GetDeviceTree(), DeviceModel()->index(1, 0, recorder), Qt::ControlModifier);
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    EXPECT_EQ(Notice(), "The selected channel(s) are already existed in the group.");
    EXPECT_EQ(Cameras("Import B"), 3);

    // Everything into a new group: 64 go in, the rest is listed under the group limit.
    AddGroup("Import A");
    QTest::mouseClick(Page()->GetImportAllBtn(), Qt::LeftButton);
    EXPECT_EQ(Cameras("Import A"), 64);
    const QString notice = Notice();
    EXPECT_TRUE(notice.startsWith("Import failed! This group has maximum cameras. Failed list:\n"))
        << notice.toStdString();
    const QStringList failed = FailedNames(notice);
    ASSERT_EQ(failed.size(), 16);
    const QModelIndex last = DeviceRow(4);
    EXPECT_EQ(failed.first(), last.data().toString() + " " + DeviceModel()->index(0, 0, last).data().toString());
    (void)group;
}

TEST_F(ImportResourceTest, NoGroupOrSeveralGroupsOrNoChannelIsRefused)
{
    Open(0);
    ShowListView();
    Tree()->GetGroupView()->selectionModel()->clear();
    Tree()->SetCurrentIndex(QModelIndex());
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    EXPECT_EQ(Notice(), "Please select a group.");
    Click(Tree()->GetGroupView(), GroupRow("Group 1"));
    Click(Tree()->GetGroupView(), GroupRow("Group 2"), Qt::ControlModifier);
    QTest::mouseClick(Page()->GetImportAllBtn(), Qt::LeftButton);
    EXPECT_EQ(Notice(), "Please select a single group.");
    Click(Tree()->GetGroupView(), GroupRow("Group 2"));
    Page()->GetDeviceTree()->selectionModel()->clear();
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    EXPECT_EQ(Notice(), "Please select channel.");
}

TEST_F(ImportResourceTest, AlarmInputTabImportsUpToTheGroupLimitAndCountsThoseThere)
{
    Open(1);
    EXPECT_EQ(Page()->GetStack()->currentIndex(), 1);
    EXPECT_FALSE(Page()->GetListViewBtn()->isVisible());
    EXPECT_FALSE(Page()->GetPictureViewBtn()->isVisible());
    EXPECT_FALSE(Page()->GetDeviceCombo()->isVisible());

    AddGroup("Inputs A");
    QTest::mouseClick(Page()->GetImportAllBtn(), Qt::LeftButton);
    EXPECT_EQ(AlarmInputs("Inputs A"), 64);
    EXPECT_TRUE(Notice().startsWith("Import failed! This group has maximum alarm inputs. Failed list:\n"));
    EXPECT_EQ(FailedNames(Notice()).size(), 16);

    AddGroup("Inputs B");
    const QModelIndex recorder = DeviceRow(1);
    Page()->GetDeviceTree()->expand(recorder);
    for (int pass = 0; pass < 2; ++pass) {
        Click(Page()->GetDeviceTree(), DeviceModel()->index(3, 0, recorder));
        QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
        EXPECT_EQ(Notice(), pass == 0 ? "Import succeed!" : "The selected alarm input(s) are already existed in the group.");
    }
    EXPECT_EQ(AlarmInputs("Inputs B"), 1);
}

// Switching tabs keeps the current group; the whole-device import of a
// device whose channels are all in the group of its name says so.
TEST_F(ImportResourceTest, WholeDeviceImportFindsTheGroupOfItsName)
{
    Open(0);
    ShowListView();
    const QModelIndex recorder = DeviceRow(2);
    const QString name = recorder.data().toString();
    Page()->OnDeviceTreeItemRightClicked(recorder, SecondButtonPixmapRole);
    ASSERT_TRUE(assembly::WaitFor([&] { return Cameras(name) == 16; }));
    EXPECT_EQ(Notice(), "Import succeed!");
    EXPECT_TRUE(assembly::WaitFor([&] { return GroupRow(name).isValid() && Tree()->CurrentIndex() == GroupRow(name); }))
        << "the new group becomes current when its row comes";
    Page()->OnDeviceTreeItemRightClicked(DeviceRow(2), SecondButtonPixmapRole);
    EXPECT_EQ(Notice(), "All channel(s) of this device are already existed in the group.");

    QTest::mouseClick(Page()->GetTabWidget()->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      Page()->GetTabWidget()->tabBar()->tabRect(1).center());
    EXPECT_EQ(Page()->GetResourceKind(), 1);
    EXPECT_EQ(Tree()->CurrentIndex().data(GroupNameRole).toString(), name) << "the same group on the other tab";
}

// Dragging cameras of "Group 2" into the full "Group 1" lists them; into a
// group that holds their channels counts them; inside a group reorders.
TEST_F(ImportResourceTest, DraggedCamerasMoveWithinTheirLimits)
{
    Open(0);
    auto* view = Tree()->GetGroupView();
    const QModelIndex second = GroupRow("Group 2");
    view->expand(second);
    const QString firstName = GroupModel()->index(0, 0, second).data().toString();
    Click(view, GroupModel()->index(0, 0, second));
    Click(view, GroupModel()->index(1, 0, second), Qt::ControlModifier);
    DropAt(GroupRow("Group 1"));
    EXPECT_TRUE(Notice().startsWith("Operating failed! This group has maximum cameras. Failed list:\n"));
    EXPECT_EQ(FailedNames(Notice()).size(), 2);
    EXPECT_EQ(Cameras("Group 2"), 16);

    // A copy of the same channel in the target: counted as there.
    AddGroup("Copies");
    ShowListView();
    const QModelIndex recorder = DeviceRow(4);
    Page()->GetDeviceTree()->expand(recorder);
    Click(Page()->GetDeviceTree(), DeviceModel()->index(0, 0, recorder));
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    ASSERT_EQ(Cameras("Copies"), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return GroupModel()->rowCount(GroupRow("Copies")) == 1; }));
    view->expand(GroupRow("Group 2"));
    Click(view, GroupModel()->index(0, 0, GroupRow("Group 2")));
    DropAt(GroupRow("Copies"));
    EXPECT_EQ(Notice(), "Camera already exists.");

    // Inside the group: the first camera goes before the fourth.
    Click(view, GroupModel()->index(0, 0, GroupRow("Group 2")));
    DropAt(GroupModel()->index(3, 0, GroupRow("Group 2")));
    ASSERT_TRUE(assembly::WaitFor(
        [&] { return GroupModel()->index(2, 0, GroupRow("Group 2")).data().toString() == firstName; }));
}

TEST_F(ImportResourceTest, DeletingFromTheTreeKeepsTheGroups)
{
    Open(0);
    auto* view = Tree()->GetGroupView();
    const QModelIndex group = AddGroup("To Empty");
    ShowListView();
    Page()->GetDeviceTree()->expand(DeviceRow(3));
    Click(Page()->GetDeviceTree(), DeviceRow(3));
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    ASSERT_EQ(Cameras("To Empty"), 16);
    ASSERT_TRUE(assembly::WaitFor([&] { return GroupModel()->rowCount(GroupRow("To Empty")) == 16; }));

    // Two elements: no question, the row after them becomes current.
    view->expand(GroupRow("To Empty"));
    Click(view, GroupModel()->index(0, 0, GroupRow("To Empty")));
    Click(view, GroupModel()->index(1, 0, GroupRow("To Empty")), Qt::ControlModifier);
    const QString after = GroupModel()->index(2, 0, GroupRow("To Empty")).data().toString();
    {
        OrkaGUIToolkit::CWarningDlgScript script({});
        Tree()->OnDelSelectedRows();
        EXPECT_EQ(script.Remaining(), 0);
    }
    ASSERT_TRUE(assembly::WaitFor([&] { return Cameras("To Empty") == 14; }));
    EXPECT_EQ(Tree()->CurrentIndex().data().toString(), after);

    // The group row: asked first; refused keeps all, accepted empties it.
    Click(view, GroupRow("To Empty"));
    {
        OrkaGUIToolkit::CWarningDlgScript script({0});
        Tree()->OnDelSelectedRows();
    }
    EXPECT_EQ(Cameras("To Empty"), 14);
    {
        OrkaGUIToolkit::CWarningDlgScript script({1});
        Tree()->OnDelSelectedRows();
    }
    ASSERT_TRUE(assembly::WaitFor([&] { return Cameras("To Empty") == 0; }));
    EXPECT_TRUE(GroupRow("To Empty").isValid());
    (void)group;
}

// Without the group management right the buttons are off, and every way in
// (tree menu, icons, double click, drop, whole-device import) is refused
// with the notice.
TEST_F(ImportResourceTest, EveryPathChecksTheGroupManagementRight)
{
    CUser* viewer = EnsureUser("viewer-c", "Viewer.Pass1", 2);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->SetPermissions({}));
    ASSERT_TRUE(Users()->Login("viewer-c", "Viewer.Pass1"));
    Open(0);
    EXPECT_FALSE(Page()->GetImportSelectBtn()->isEnabled());
    EXPECT_FALSE(Page()->GetImportAllBtn()->isEnabled());
    EXPECT_FALSE(Tree()->GetAddGroupBtn()->isEnabled());

    auto* view = Tree()->GetGroupView();
    const QModelIndex second = GroupRow("Group 2");
    view->expand(second);
    const QString name = GroupModel()->index(0, 0, second).data().toString();
    const QString refused = "No permission for this operation.";
    const struct
    {
        const char* what;
        std::function<void()> act;
    } paths[] = {
        {"add", [&] { Tree()->OnAddGroupBtnClicked(); }},
        {"modify", [&] { Tree()->OnModifyGroupBtnClicked(); }},
        {"double click", [&] { QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                                   view->visualRect(view->currentIndex()).center()); }},
        {"delete icon", [&] { Tree()->OnGroupTreeItemRightClicked(view->currentIndex(), FirstButtonPixmapRole); }},
        {"update names", [&] { Tree()->GetUpdateNameAction()->trigger(); }},
        {"drop", [&] { DropAt(GroupRow("Group 1")); }},
        {"import button", [&] { Page()->OnBtnImportAllClicked(); }},
        {"whole device", [&] { Page()->OnDeviceTreeItemRightImport(Page()->GetEncodeDeviceModel()->index(0, 0)); }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        Click(view, GroupModel()->index(0, 0, GroupRow("Group 2")));
        m_sink.notices.clear();
        OrkaGUIToolkit::CWarningDlgScript script({1});
        path.act();
        EXPECT_EQ(m_sink.notices, QStringList({refused}));
        EXPECT_EQ(QApplication::activeModalWidget(), m_dialog.get()) << "no dialog opened";
    }
    EXPECT_EQ(Cameras("Group 2"), 16);
    EXPECT_EQ(GroupModel()->index(0, 0, GroupRow("Group 2")).data().toString(), name);
}

} // namespace
