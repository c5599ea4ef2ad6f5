// The import dialog on a generated installation (five 16-channel recorders
// with 16 alarm inputs each; "Group 1" full with 64 cameras, "Group 2" with
// 16), driven offscreen: imports with their limits, texts and failed lists,
// moves in the import group tree, and the group management right on every path.

#include "ImportFixture.h"
#include "tests/support/StoreRefusalText.h"

namespace {

struct FiveRecorders
{
    static constexpr unsigned kCameras = 80;
    static Installation::Shape Shape()
    {
        Installation::Shape shape;
        shape.recorders = 5;
        shape.channelsPerRecorder = 16;
        shape.alarmInputsPerRecorder = 16;
        shape.groups = 2;
        shape.camerasPerGroup = 64;
        return shape;
    }
};
using ImportResourceTest = ImportFixture<FiveRecorders>;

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
    EXPECT_TRUE(
        GroupModel()->index(1, 0, b).data().toString().endsWith(DeviceModel()->index(2, 0, recorder).data().toString()))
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
        EXPECT_EQ(Notice(),
                  pass == 0 ? "Import succeed!" : "The selected alarm input(s) are already existed in the group.");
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

// The whole-device import makes the group of the device's name and puts
// its alarm inputs in it. The Entity store refusing a write of it (a
// read-only volume, then an I/O error at each write in turn, until one
// comes after the import's last) leaves neither the group nor an input, in
// memory, the tree or the store, and is told with the store; taken whole,
// both stay.
TEST_F(ImportResourceTest, WholeDeviceImportTheStoreRefusesLeavesNoGroup)
{
    Open(1);
    // A recorder no group is named after yet (the suite's installation is shared).
    QModelIndex recorder;
    for (int row = 0; row < DeviceModel()->rowCount() && !recorder.isValid(); ++row)
        if (AlarmInputs(DeviceRow(row).data().toString()) == -1)
            recorder = DeviceRow(row);
    ASSERT_TRUE(recorder.isValid());
    const QString name = recorder.data().toString();
    const std::string groups = "SELECT count(*) FROM Grouping WHERE Name = '" + name.toStdString() + "'";
    const QString store = QString::fromStdString(assembly::ProgramDir() + "Entity");
    // False once the import was taken whole.
    auto refusedWhole = [&](const testsupport::Refusal& refusal) {
        m_sink.notices.clear();
        {
            testsupport::CRefusingStore volume(assembly::ProgramDir(), "Entity", refusal);
            Page()->OnDeviceTreeItemRightClicked(recorder, SecondButtonPixmapRole);
        }
        if (AlarmInputs(name) == 16) {
            EXPECT_EQ(assembly::QueryText("Entity", groups), "1");
            return false;
        }
        const QString told = m_sink.notices.join(" | ") + " | " + Notice();
        EXPECT_EQ(AlarmInputs(name), -1) << "no group without its inputs: " << told.toStdString();
        EXPECT_EQ(assembly::QueryText("Entity", groups), "0");
        EXPECT_TRUE(assembly::WaitFor([&] { return !GroupRow(name).isValid(); }));
        EXPECT_TRUE(told.contains(store)) << told.toStdString();
        return true;
    };
    {
        SCOPED_TRACE("read-only volume");
        EXPECT_TRUE(refusedWhole({"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS}));
    }
    unsigned long long write = 1;
    for (; write <= 64; ++write) {
        SCOPED_TRACE("I/O error at write " + std::to_string(write));
        if (!refusedWhole({"I/O error", ZUT_FAULT_IO_ERROR, write, EIO}))
            break;
    }
    EXPECT_GT(write, 1u) << "the first write met the fault";
    EXPECT_LE(write, 64u) << "the import was never taken";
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
        {"double click",
         [&] {
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                view->visualRect(view->currentIndex()).center());
         }},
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

// A group that goes while it is still current in the tree fails the import
// without a reason of its own; a camera that left its group while still
// selected cannot be moved: both are listed, not passed over.
TEST_F(ImportResourceTest, OtherEntityFailuresAreListedForImportsAndMoves)
{
    Open(0);
    ShowListView();
    AddGroup("Going");
    const QModelIndex recorder = DeviceRow(1);
    Page()->GetDeviceTree()->expand(recorder);
    Click(Page()->GetDeviceTree(), DeviceModel()->index(0, 0, recorder));
    CGroupManager::GroupRef going = GetGroupManager()->FindGroupByName("Going");
    ASSERT_TRUE(going);
    // No event is handled in between: the tree still shows the group.
    ASSERT_TRUE(GetGroupManager()->DeleteGroup(going->GetID()));
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    EXPECT_EQ(Notice(), "Import failed!  Failed list:\n" + recorder.data().toString() + " " +
                            DeviceModel()->index(0, 0, recorder).data().toString() + "\n");

    CGroupTreeView* view = Tree()->GetGroupView();
    const QModelIndex second = GroupRow("Group 2");
    view->expand(second);
    const QModelIndex member = GroupModel()->index(5, 0, second);
    const QString name = member.data().toString();
    Click(view, member);
    CGroupManager::GroupRef group = GetGroupManager()->FindGroupByName("Group 2");
    const int cameraID = member.data(CameraIDRole).toInt();
    ASSERT_TRUE(GetGroupManager()->DeleteCameraFromGroup(group->GetID(), cameraID));
    DropAt(GroupRow("Group 1"));
    EXPECT_EQ(Notice(), "Operating failed!  Failed list:\n" + name + ": not available\n");
}

// An import, a move into another group, a reorder and a delete that the
// Entity store refuses (its volume full or read-only, an I/O error) change
// neither the groups, nor the tree, nor the rows, and are told with the cause
// the refused write names and what to do; once the store takes them each is
// made and stored at once.
TEST_F(ImportResourceTest, ChangesTheStoreRefusesAreToldAndChangeNothing)
{
    const std::string entity = assembly::ProgramDir() + "Entity";
    auto rows = [](const CGroupManager::GroupRef& group) {
        return assembly::QueryText("Entity", "SELECT group_concat(ID || '@' || Sequence, ' ') FROM (SELECT * FROM "
                                             "Camera WHERE GroupID = " +
                                                 std::to_string(group->GetID()) + " ORDER BY Sequence, ID)");
    };
    auto order = [](const CGroupManager::GroupRef& group) {
        std::vector<CGroup::CameraRef> cameras;
        group->GetCameraList(cameras);
        std::string text;
        for (const auto& camera : cameras)
            text += (text.empty() ? "" : " ") + std::to_string(camera->GetID()) + "@" +
                    std::to_string(camera->GetSequence());
        return text;
    };
    Open(0);
    ShowListView();
    AddGroup("Refused");
    CGroupManager::GroupRef refused = GetGroupManager()->FindGroupByName("Refused");
    CGroupManager::GroupRef second = GetGroupManager()->FindGroupByName("Group 2");
    ASSERT_TRUE(refused && second);
    const std::string secondRows = rows(second), secondOrder = order(second);
    const int secondCount = static_cast<int>(second->GetCameraCount());
    auto* view = Tree()->GetGroupView();

    // The import of two channels.
    const QModelIndex recorder = DeviceRow(2);
    Page()->GetDeviceTree()->expand(recorder);
    Click(Page()->GetDeviceTree(), DeviceModel()->index(0, 0, recorder));
    Click(Page()->GetDeviceTree(), DeviceModel()->index(1, 0, recorder), Qt::ControlModifier);
    const QString device = recorder.data().toString();
    view->expand(GroupRow("Group 2"));
    const QString first = GroupModel()->index(0, 0, GroupRow("Group 2")).data().toString();
    const struct
    {
        const char* what;
        std::function<QModelIndex()> target;
    } drops[] = {
        {"into another group", [&] { return GroupRow("Refused"); }},
        {"within its group", [&] { return GroupModel()->index(3, 0, GroupRow("Group 2")); }},
    };
    for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
        SCOPED_TRACE(refusal.label);
        const QString cause = "The change could not be saved: " + QString::fromStdString(entity) + ". " +
                              testsupport::RefusalCauseText(refusal, "try again");
        Click(view, GroupRow("Refused"));
        {
            testsupport::CRefusingStore volume(assembly::ProgramDir(), "Entity", refusal);
            QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
        }
        EXPECT_EQ(Notice(), "Import failed! " + cause + " Failed list:\n" + device + " " +
                                DeviceModel()->index(0, 0, recorder).data().toString() + "\n" + device + " " +
                                DeviceModel()->index(1, 0, recorder).data().toString() + "\n");
        EXPECT_EQ(Cameras("Refused"), 0);
        EXPECT_EQ(rows(refused), "");

        // A camera of "Group 2" dragged into "Refused", then before the fourth of its own group.
        for (const auto& drop : drops) {
            SCOPED_TRACE(drop.what);
            Click(view, GroupModel()->index(0, 0, GroupRow("Group 2")));
            {
                testsupport::CRefusingStore volume(assembly::ProgramDir(), "Entity", refusal);
                DropAt(drop.target());
            }
            EXPECT_EQ(Notice(), "Operating failed! " + cause + " Failed list:\n" + first + "\n");
            EXPECT_EQ(order(second), secondOrder);
            EXPECT_EQ(rows(second), secondRows);
            EXPECT_EQ(Cameras("Refused"), 0);
            EXPECT_EQ(GroupModel()->rowCount(GroupRow("Group 2")), secondCount);
            EXPECT_EQ(GroupModel()->index(0, 0, GroupRow("Group 2")).data().toString(), first);
        }

        // A camera deleted from its group in the tree.
        Click(view, GroupModel()->index(0, 0, GroupRow("Group 2")));
        m_sink.notices.clear();
        {
            testsupport::CRefusingStore volume(assembly::ProgramDir(), "Entity", refusal);
            OrkaGUIToolkit::CWarningDlgScript script({});
            Tree()->OnDelSelectedRows();
        }
        EXPECT_EQ(m_sink.notices, QStringList({first + " delete camera failed!\n" + cause}));
        EXPECT_EQ(order(second), secondOrder);
        EXPECT_EQ(rows(second), secondRows);
        EXPECT_EQ(GroupModel()->rowCount(GroupRow("Group 2")), secondCount);
    }

    // With room: the import, the reorder, the move and the delete, each in its rows at once.
    Click(view, GroupRow("Refused"));
    Click(Page()->GetDeviceTree(), DeviceModel()->index(0, 0, recorder));
    Click(Page()->GetDeviceTree(), DeviceModel()->index(1, 0, recorder), Qt::ControlModifier);
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    EXPECT_EQ(Notice(), "Import succeed!");
    ASSERT_TRUE(assembly::WaitFor([&] { return GroupModel()->rowCount(GroupRow("Refused")) == 2; }));
    EXPECT_EQ(rows(refused), order(refused)) << "stored in their places at once";
    Click(view, GroupModel()->index(0, 0, GroupRow("Group 2")));
    DropAt(GroupModel()->index(3, 0, GroupRow("Group 2")));
    ASSERT_TRUE(
        assembly::WaitFor([&] { return GroupModel()->index(2, 0, GroupRow("Group 2")).data().toString() == first; }));
    EXPECT_EQ(rows(second), order(second));
    Click(view, GroupModel()->index(2, 0, GroupRow("Group 2")));
    DropAt(GroupRow("Refused"));
    ASSERT_TRUE(assembly::WaitFor([&] { return GroupModel()->rowCount(GroupRow("Refused")) == 3; }));
    EXPECT_EQ(rows(second), order(second));
    EXPECT_EQ(rows(refused), order(refused));
    Click(view, GroupModel()->index(0, 0, GroupRow("Group 2")));
    {
        OrkaGUIToolkit::CWarningDlgScript script({});
        Tree()->OnDelSelectedRows();
    }
    ASSERT_TRUE(assembly::WaitFor([&] { return GroupModel()->rowCount(GroupRow("Group 2")) == secondCount - 2; }));
    EXPECT_EQ(rows(second), order(second));
}

// An imported camera's alarm actions are switched on in its plug-in's
// store; when that store refuses them (its volume full or read-only, an I/O
// error) the camera stays imported and the refusal is told with the store,
// the cause and what to do.
TEST_F(ImportResourceTest, ImportedAlarmActionsTheDeviceStoreRefusesAreTold)
{
    const QString store = QString::fromStdString(assembly::ProgramDir() + "EncodeDevice");
    Open(0);
    ShowListView();
    AddGroup("Actions");
    const QModelIndex recorder = DeviceRow(0);
    Page()->GetDeviceTree()->expand(recorder);
    int channel = 0;
    for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
        SCOPED_TRACE(refusal.label);
        const int events = CInformationMgr::Instance()->GetEvents().size();
        Click(Page()->GetDeviceTree(), DeviceModel()->index(channel++, 0, recorder));
        {
            testsupport::CRefusingStore volume(assembly::ProgramDir(), "EncodeDevice", refusal);
            QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
        }
        EXPECT_EQ(Cameras("Actions"), channel);
        EXPECT_EQ(CInformationMgr::Instance()->GetEvents().mid(events).join(" | ").toStdString(),
                  ("The imported elements' alarm actions could not be stored in " + store + ". " +
                   testsupport::RefusalCauseText(refusal, "switch them on in the event configuration") +
                   " | Import succeed!")
                      .toStdString())
            << "the refusal stays in the event list, before the import's own answer";
    }
}

// In the picture view a one-channel import moves the picture selection on;
// a two-channel import does not.
TEST_F(ImportResourceTest, PictureViewImportOfOneChannelMovesToTheNext)
{
    Open(0);
    ASSERT_EQ(Page()->GetStack()->currentIndex(), 0);
    AddGroup("Pictures");
    CChannelCaptureList* pictures = Page()->GetPictureList();
    const QModelIndex recorder = Page()->GetEncodeDeviceModel()->index(0, 0);
    OrkaGUIToolkit::CPicGroupRow* list = pictures->GetPictureGroup()->GetPicListbyLsh(pictures->GroupSerial(recorder));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->GetPicLabels().at(0), Qt::LeftButton);
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    EXPECT_EQ(Notice(), "Import succeed!");
    QList<QModelIndex> selected;
    ASSERT_TRUE(pictures->GetSelectedChannels(selected));
    EXPECT_EQ(selected, QList<QModelIndex>({Page()->GetEncodeDeviceModel()->index(1, 0, recorder)}));

    QTest::mouseClick(list->GetPicLabels().at(2), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(Page()->GetImportSelectBtn(), Qt::LeftButton);
    EXPECT_EQ(Cameras("Pictures"), 3);
    selected.clear();
    ASSERT_TRUE(pictures->GetSelectedChannels(selected));
    EXPECT_EQ(selected.size(), 2) << "two imported: the selection stays";
}

} // namespace
