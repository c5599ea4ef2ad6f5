// The modify-camera dialog on the demo installation with the logic layer and
// the encoding-device plug-in running: what OK writes to the cameras, the copy
// to other cameras, the notices and the rights.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/SMSManager.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/FindRow.h"
#include "tests/support/ItemViewClicks.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/StoreRefusalText.h"
#include "tests/ui/DeviceManagement/Widgets/PressOk.h"
#include "ui/DeviceManagement/Widgets/ModifyCameraDlg.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/ServerManagement/SMSManage.h"

using namespace orka6300;
using CameraRef = CModifyCameraDlg::CameraRef;

namespace {

// Each test starts with super logged in, at least four cameras loaded and their connection values
// reset. Names are not reset, so a test that renames a camera has to put the old name back itself.
class ModifyCameraDlgTest : public ClientControllerFixture
{
protected:
    // Before the stores are opened: their files then meet the faults a test plans.
    static void SetUpTestSuite() { testsupport::InstallFaultVfs(); }

    void SetUp() override
    {
        // A fatal assertion in the base only leaves the base's function; the wrapper makes this
        // one stop too instead of going on without a working client.
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        EnsureUser("super", "Super.Pass1", 0);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        // The cameras are waited for because they need not be there yet when the base setup
        // returns. Four are needed, as the tests use indexes 0 to 3.
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 4; }));
        std::vector<CGroupManager::GroupRef> groups;
        GetGroupManager()->GetGroupList(groups);
        for (const auto& group : groups)
            group->GetCameraList(m_cameras);
        // Protocol 0, main values and no server (-1) are what the tests expect to start from, so
        // values written by an earlier test must not stay.
        for (const CameraRef& camera : m_cameras) {
            EXPECT_TRUE(camera->SetProtocolType(0));
            EXPECT_TRUE(camera->SetStreamType(0));
            EXPECT_TRUE(camera->SetSMSID(-1));
        }
        ClearNotice();
    }

    static QString Name(const CameraRef& camera) { return QString::fromStdString(camera->GetName()); }

    // The assertion ends only this helper. The calling test goes on with the old choice, and its
    // later checks may then fail as well.
    static void Choose(OrkaGUIToolkit::CComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }

    // Counts the log rows of one type for a camera by its name, so cameras that share a name would
    // be counted together. An empty answer becomes 0, because std::stoi throws on an empty string.
    static int CameraLogRows(const std::string& name)
    {
        const std::string count = assembly::QueryLocal(
            "SELECT COUNT(*) FROM OperationLog WHERE LogType = 104 AND ElementName = '" + name + "'");
        return count.empty() ? 0 : std::stoi(count);
    }

    std::vector<CameraRef> m_cameras;
};

// The cases run in order on one camera and build on each other: the fourth writes protocol 5 and
// stream 1, and the last expects just these to count as unchanged. Putting a case between them or
// moving one changes the expected values.
TEST_F(ModifyCameraDlgTest, WhatOKWrites)
{
    const CameraRef camera = m_cameras[0];
    const struct
    {
        const char* name;
        std::function<void(CModifyCameraDlg&)> act;
        End end;
        QString notice;
        int protocol, stream;
    } cases[] = {
        {"no change", [](CModifyCameraDlg&) {}, End::Rejected, "", 0, 0},
        {"name only", [](CModifyCameraDlg& d) { QTest::keyClicks(d.GetEdit(), " 2"); }, End::Accepted, "", 0, 0},
        {"empty name", [](CModifyCameraDlg& d) { d.GetEdit()->clear(); }, End::Open, "", 0, 0},
        {"protocol and stream",
         [](CModifyCameraDlg& d) {
             Choose(d.GetProtocolBox(), "RTSP Over HTTP");
             Choose(d.GetStreamTypeBox(), "Sub Stream");
         },
         End::Accepted, "Save successful. It will take effect after reconnecting.", 5, 1},
        {"the saved values again", [](CModifyCameraDlg&) {}, End::Rejected, "", 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearNotice();
        // A new dialog for each case reads the camera's present values, so nothing chosen in the
        // case before is left in its boxes.
        CModifyCameraDlg dialog;
        dialog.SetTitle("Modify Camera");
        dialog.SetName(Name(camera));
        dialog.SetCamera(camera);
        QString tip;
        const End end = PressOK(
            dialog, [&] { c.act(dialog); }, &tip);
        EXPECT_EQ(end, c.end);
        // The empty name is the one case that leaves the dialog open. It is told by a tip at the
        // field and not by a notice, so its notice column is empty.
        EXPECT_EQ(tip, c.end == End::Open ? "Name cannot be empty." : QString());
        EXPECT_EQ(LastNotice(), c.notice);
        EXPECT_EQ(camera->GetProtocolType(), c.protocol);
        EXPECT_EQ(camera->GetStreamType(), c.stream);
        // No case chooses a server, so saving the protocol and stream must leave the camera
        // without one.
        EXPECT_EQ(camera->GetSMSID(), -1);
    }
}

// A new name with a new connection that the Entity store refuses keeps the
// dialog open and tells the cause (the refused write's own error) and what to
// do; the camera and its row keep every value. Once the store takes it, all
// of it is in the row.
TEST_F(ModifyCameraDlgTest, AChangeTheStoreRefusesIsToldAndKeepsEverything)
{
    const CameraRef camera = m_cameras[0];
    const QString name = Name(camera);
    const std::string entity = assembly::ProgramDir() + "Entity";
    // Joins the row into one string, the stream before the protocol: name "Yard Gate", stream 1
    // and protocol 1 read "Yard Gate/11".
    const std::string row =
        "SELECT Name || '/' || StreamType || ProtocolType FROM Camera WHERE ID = " + std::to_string(camera->GetID());
    // Read before the first refused write, to compare the row with after each one.
    const std::string stored = assembly::QueryText("Entity", row);
    // Selecting the old name first makes the typed one replace it. The name and both connection
    // values change together, so a partly written change would show in the joined row.
    auto change = [](CModifyCameraDlg& d) {
        d.GetEdit()->selectAll();
        QTest::keyClicks(d.GetEdit(), "Yard Gate");
        Choose(d.GetProtocolBox(), "UDP");
        Choose(d.GetStreamTypeBox(), "Sub Stream");
    };
    // The list names the camera by its old name, because the refused rename has not taken effect.
    const QString head = "Modify camera connection parameters failed, failed list:\n" + name +
                         ": The change could not be saved: " + QString::fromStdString(entity);
    for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
        SCOPED_TRACE(refusal.label);
        ClearNotice();
        CModifyCameraDlg dialog;
        dialog.SetTitle("Modify Camera");
        dialog.SetName(name);
        dialog.SetCamera(camera);
        std::unique_ptr<testsupport::CRefusingStore> volume;
        const End end = PressOK(dialog, [&] {
            change(dialog);
            // The refusal begins only after the edits, so loading the dialog runs on a working
            // store and the write on OK is what meets it.
            volume.reset(new testsupport::CRefusingStore(assembly::ProgramDir(), "Entity", refusal));
        });
        // Lifts the refusal before the row is read back and before the next kind of refusal is set
        // up.
        volume.reset();
        EXPECT_EQ(end, End::Open);
        // The cause is the refused write's own.
        EXPECT_EQ(LastNotice(), head + ". " + testsupport::RefusalCauseText(refusal, "try again"));
        EXPECT_EQ(Name(camera), name);
        EXPECT_EQ(camera->GetProtocolType(), 0);
        EXPECT_EQ(camera->GetStreamType(), 0);
        EXPECT_EQ(assembly::QueryText("Entity", row), stored);
    }

    ClearNotice();
    CModifyCameraDlg dialog;
    dialog.SetTitle("Modify Camera");
    dialog.SetName(name);
    dialog.SetCamera(camera);
    EXPECT_EQ(PressOK(dialog, [&] { change(dialog); }), End::Accepted);
    EXPECT_EQ(LastNotice(), "Save successful. It will take effect after reconnecting.");
    EXPECT_EQ(Name(camera), "Yard Gate") << "the name goes with the connection";
    EXPECT_EQ(assembly::QueryText("Entity", row), "Yard Gate/11");
    // The fixture resets only the connection values, so the old name is put back here for the
    // tests that follow.
    ASSERT_TRUE(camera->SetName(name.toStdString()));
}

// A new name alone, renamed through the group model, that the Entity store
// refuses: told with the cause in the corner and the event list, the dialog
// stays open with the typed name and the camera keeps its own. OK again once
// the store takes writes renames it and closes the dialog.
TEST_F(ModifyCameraDlgTest, ANameTheStoreRefusesKeepsTheDialogAndTheTypedName)
{
    const CameraRef camera = m_cameras[0];
    const QString name = Name(camera);
    // The model tells through the sink: the program's notices, as in the client.
    UiDataController::CInformationMgr* notices = UiDataController::CInformationMgr::Instance();
    UiDataController::InstallInformationSink(notices);
    CGroupMgrInterface groups;
    // The same dialog goes through each refusal, which also shows that a failed attempt leaves it
    // fit for another. The group model is declared before it, so the model outlives the rename
    // function that refers to it.
    CModifyCameraDlg dialog;
    dialog.SetTitle("Modify Camera");
    dialog.SetName(name);
    dialog.SetCamera(camera);
    // The function's result tells the dialog whether the name was saved; on a refusal the dialog
    // stays open.
    dialog.SetRename([&](const QString& typed) { return groups.ModifyCamera(camera->GetID(), typed); });
    for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
        SCOPED_TRACE(refusal.label);
        ClearNotice();
        // The event list is shared by the whole program, so only entries added after this count
        // are compared.
        const int events = notices->GetEvents().size();
        std::unique_ptr<testsupport::CRefusingStore> volume;
        const End end = PressOK(dialog, [&] {
            dialog.GetEdit()->selectAll();
            QTest::keyClicks(dialog.GetEdit(), "Yard Gate");
            volume.reset(new testsupport::CRefusingStore(assembly::ProgramDir(), "Entity", refusal));
        });
        volume.reset();
        EXPECT_EQ(end, End::Open);
        EXPECT_EQ(dialog.GetEdit()->text(), "Yard Gate");
        EXPECT_EQ(Name(camera), name);
        EXPECT_EQ(LastNotice(), name + " modify camera failed!\nThe change could not be saved: " +
                                    QString::fromStdString(assembly::ProgramDir()) + "Entity. " +
                                    testsupport::RefusalCauseText(refusal, "try again"));
        // Exactly one new event is expected, with the same text as the notice; telling the refusal
        // twice would fail here.
        EXPECT_EQ(notices->GetEvents().mid(events), QStringList{LastNotice()});
    }
    ClearNotice();
    // Nothing is typed this time: the name left from the last refused attempt is the one saved.
    EXPECT_EQ(PressOK(dialog, [] {}), End::Accepted);
    EXPECT_EQ(Name(camera), "Yard Gate");
    ASSERT_TRUE(camera->SetName(name.toStdString()));
    // Gives the fixture its own sink back, so later messages no longer go to the program's
    // notices.
    UiDataController::InstallInformationSink(&m_sink);
}

TEST_F(ModifyCameraDlgTest, StreamMediaServerChoice)
{
    const auto server = GetSMSManager()->AddStreamMediaServer("Relay", "10.0.0.5", 554);
    ASSERT_TRUE(server);
    UiDataController::CISMSManagerModel* servers = m_controller->GetStreamMediaServerMgrModel();
    ASSERT_NE(servers, nullptr);
    // The model may take up the new server a little later than the manager, and the dialog's list
    // can offer it only once its row is there.
    ASSERT_TRUE(assembly::WaitFor([&] { return servers->rowCount() >= 1; }));
    const CameraRef camera = m_cameras[1];

    CModifyCameraDlg dialog;
    dialog.SetName(Name(camera));
    dialog.SetCamera(camera);
    ASSERT_TRUE(dialog.IsSMSSupported());
    EXPECT_EQ(dialog.size(), QSize(370, 360));
    EXPECT_FALSE(dialog.GetUseSMSBox()->isChecked());
    EXPECT_FALSE(dialog.GetSMSBox()->isEnabled());
    EXPECT_EQ(PressOK(dialog,
                      [&] {
                          // The server list is locked until the box is ticked, so the tick comes
                          // before the choice.
                          QTest::mouseClick(dialog.GetUseSMSBox(), Qt::LeftButton);
                          EXPECT_TRUE(dialog.GetSMSBox()->isEnabled());
                          EXPECT_TRUE(dialog.GetSMSMgrButton()->isEnabled());
                          Choose(dialog.GetSMSBox(), "Relay");
                      }),
              End::Accepted);
    // The camera keeps the server's ID, not its place in the list, so the choice does not depend
    // on the order of rows.
    EXPECT_EQ(camera->GetSMSID(), server->GetID());

    // The dialog shows the server the camera has; unticking writes none.
    CModifyCameraDlg again;
    again.SetName(Name(camera));
    again.SetCamera(camera);
    EXPECT_TRUE(again.GetUseSMSBox()->isChecked());
    EXPECT_EQ(again.GetSMSBox()->currentText(), "Relay");
    EXPECT_EQ(PressOK(again, [&] { QTest::mouseClick(again.GetUseSMSBox(), Qt::LeftButton); }), End::Accepted);
    EXPECT_EQ(camera->GetSMSID(), -1);

    // The server button opens the stream media server page in a dialog of its own.
    CSMSManage* page = nullptr;
    QSize size;
    // Set before the click on the button, because that click returns only when the opened dialog
    // is closed. The function closes it and first copies out the size, which cannot be read
    // afterwards.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != &again) {
            page = modal->findChild<CSMSManage*>();
            size = modal->size();
            modal->close();
        }
    });
    const int servedRows = servers->rowCount();
    again.SetCamera(camera); // a second camera leaves the shared server list as it is
    EXPECT_EQ(servers->rowCount(), servedRows);
    EXPECT_EQ(again.GetSMSBox()->count(), servedRows);
    // The camera has no server again, so the box is unticked; ticking it unlocks the server
    // controls before the button is clicked.
    QTest::mouseClick(again.GetUseSMSBox(), Qt::LeftButton);
    QTest::mouseClick(again.GetSMSMgrButton(), Qt::LeftButton);
    // The page is only compared with null, because its dialog has been closed and the page may be
    // gone with it.
    EXPECT_NE(page, nullptr);
    EXPECT_EQ(size, QSize(800, 600));
    // Removes the server so that later tests do not find it in their lists.
    EXPECT_TRUE(GetSMSManager()->DeleteStreamMediaServer(server->GetID()));
}

TEST_F(ModifyCameraDlgTest, WithoutStreamMediaServersTheirControlsAreHidden)
{
    // Switched off before the dialog is built, so that the dialog starts in its smaller form
    // without the server controls.
    ASSERT_TRUE(m_controller->SetEnableDeviceMgr(Device::StreamMediaServer, false));
    CModifyCameraDlg dialog;
    dialog.SetCamera(m_cameras[0]);
    EXPECT_FALSE(dialog.IsSMSSupported());
    EXPECT_EQ(dialog.size(), QSize(350, 280));
    // The list type is written out because the three getters return different widget classes, from
    // which a bare braced list could not deduce one type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{dialog.GetUseSMSBox(), dialog.GetSMSBox(), dialog.GetSMSMgrButton()})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The switch belongs to the client and not to the dialog, so it is turned on again for the
    // tests that follow.
    ASSERT_TRUE(m_controller->SetEnableDeviceMgr(Device::StreamMediaServer, true));
}

// A name longer than its field shows from its start, not scrolled to its end.
TEST_F(ModifyCameraDlgTest, ALongNameShowsFromItsStart)
{
    CModifyCameraDlg dialog;
    dialog.SetCamera(m_cameras[0]);
    dialog.SetName(QStringLiteral("Recorder-8CH_Camera 01 in the hall by the north gate"));
    dialog.show();
    // The field has its real width only once the window is shown and laid out, and the checks
    // below compare against that width.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("m_pEditName"));
    ASSERT_NE(edit, nullptr);
    // Makes sure the text really is too long for the field; a name that fits would pass the next
    // checks without proving anything.
    EXPECT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width());
    EXPECT_EQ(edit->cursorPosition(), 0);
    // The cursor's place on screen shows the scrolling: at position 0 it lies near the left edge
    // only when the text has not been scrolled away.
    EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8);
}

// Cameras chosen in the copy dialog take the parameters; the dialog's own
// camera is written too and is not offered.
TEST_F(ModifyCameraDlgTest, CopyToOtherCameras)
{
    const CameraRef camera = m_cameras[0];
    // The camera at index 1 is left out on purpose and serves as the check that unchosen cameras
    // keep their values.
    const std::vector<CameraRef> targets{m_cameras[2], m_cameras[3]};
    CModifyCameraDlg dialog;
    dialog.SetName(Name(camera));
    dialog.SetCamera(camera);

    // Starts as true, so the test fails if the copy dialog never opens and the function below does
    // not run.
    bool ownOffered = true;
    QTimer::singleShot(0, [&] {
        auto* copy = qobject_cast<CCopytoDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(copy, nullptr);
        QAbstractItemModel* model = copy->GetTree()->model();
        // The search goes down through the levels, since cameras lie below their groups, and stops
        // at the first hit.
        auto find = [&](int id) {
            return model->match(model->index(0, 0), UiDataController::CameraIDRole, id, 1,
                                Qt::MatchExactly | Qt::MatchRecursive);
        };
        ownOffered = !find(camera->GetID()).isEmpty();
        for (const CameraRef& target : targets) {
            const QModelIndexList found = find(target->GetID());
            ASSERT_EQ(found.size(), 1);
            model->setData(found[0], Qt::Checked, Qt::CheckStateRole);
        }
        QTest::mouseClick(copy->GetConfirmBtn(), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.GetCopyButton(), Qt::LeftButton);
    EXPECT_FALSE(ownOffered);

    ClearNotice();
    // Confirming the copy dialog only picks the targets; the values are written with this OK.
    // "UDP" is stored as protocol 1.
    EXPECT_EQ(PressOK(dialog, [&] { Choose(dialog.GetProtocolBox(), "UDP"); }), End::Accepted);
    EXPECT_EQ(LastNotice(), "Save successful. It will take effect after reconnecting.");
    for (const CameraRef& target : targets) {
        EXPECT_EQ(target->GetProtocolType(), 1) << target->GetName();
        // The log row may arrive after the write itself, so it is waited for and not read once.
        EXPECT_TRUE(assembly::WaitFor([&] { return CameraLogRows(target->GetName()) >= 1; })) << target->GetName();
    }
    EXPECT_EQ(camera->GetProtocolType(), 1);
    EXPECT_EQ(m_cameras[1]->GetProtocolType(), 0);
}

// The group of the dialog's camera ticked in the copy dialog: every other
// camera of the group takes the parameters; the dialog's own camera, which
// the tree does not offer, is written as itself, not as a copy (no log row).
TEST_F(ModifyCameraDlgTest, CopyToAWholeGroup)
{
    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    ASSERT_FALSE(groups.empty());
    std::vector<CameraRef> members;
    groups[0]->GetCameraList(members);
    // Three members leave at least two others beside the dialog's own camera, so the copy has more
    // than one target.
    ASSERT_GE(members.size(), 3u);
    const CameraRef camera = members[0];
    CModifyCameraDlg dialog;
    dialog.SetName(Name(camera));
    dialog.SetCamera(camera);
    QTimer::singleShot(0, [&] {
        auto* copy = qobject_cast<CCopytoDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(copy, nullptr);
        const QString name = QString::fromStdString(groups[0]->GetName());
        const QModelIndex group = FindRow(copy->GetTree()->model(),
                                          [&](const QModelIndex& index) { return index.data().toString() == name; });
        ASSERT_TRUE(group.isValid());
        // Clicks the group's box as a user would, so the tree itself has to pass the tick on to
        // the cameras below.
        testsupport::ClickBox(copy->GetTree(), group);
        QTest::mouseClick(copy->GetConfirmBtn(), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.GetCopyButton(), Qt::LeftButton);
    // Taken before OK, because rows from earlier copies may already exist for this camera; only a
    // rise would mean it was treated as a copy target.
    const int ownLogs = CameraLogRows(camera->GetName());

    EXPECT_EQ(PressOK(dialog, [&] { Choose(dialog.GetProtocolBox(), "UDP"); }), End::Accepted);
    for (const CameraRef& member : members) {
        EXPECT_EQ(member->GetProtocolType(), 1) << member->GetName();
        if (member != camera) {
            EXPECT_TRUE(assembly::WaitFor([&] { return CameraLogRows(member->GetName()) >= 1; })) << member->GetName();
        }
    }
    EXPECT_EQ(CameraLogRows(camera->GetName()), ownLogs);
}

// An operator without the right on one chosen camera: that camera is listed,
// the others are written and the dialog stays open.
TEST_F(ModifyCameraDlgTest, CopyListsCamerasWithoutTheRight)
{
    const CameraRef camera = m_cameras[0], allowed = m_cameras[2], refused = m_cameras[3];
    CUser* op = EnsureUser("operator1", "Operator.Pass1", 2);
    ASSERT_NE(op, nullptr);
    // The operator gets an entry for the dialog's camera and for one target. The camera in refused
    // has none, which is what makes its write fail.
    ASSERT_TRUE(op->SetPermissions({{5, camera->GetID(), -1, ""}, {5, allowed->GetID(), -1, ""}}));
    // The login comes before the dialog is built, so the dialog locks its controls by the
    // operator's rights.
    ASSERT_TRUE(Users()->Login("operator1", "Operator.Pass1"));

    CModifyCameraDlg dialog;
    dialog.SetName(Name(camera));
    dialog.SetCamera(camera);
    EXPECT_FALSE(dialog.GetEdit()->isEnabled()); // renaming needs group management
    EXPECT_TRUE(dialog.GetProtocolBox()->isEnabled());
    EXPECT_TRUE(dialog.GetCopyButton()->isEnabled());
    EXPECT_FALSE(dialog.GetSMSMgrButton()->isEnabled());

    QTimer::singleShot(0, [&] {
        auto* copy = qobject_cast<CCopytoDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(copy, nullptr);
        QAbstractItemModel* model = copy->GetTree()->model();
        // Both targets must be found in the tree: a camera without the right is still offered, and
        // the refusal comes only when OK writes.
        for (const CameraRef& target : {allowed, refused}) {
            const QModelIndexList found = model->match(model->index(0, 0), UiDataController::CameraIDRole,
                                                       target->GetID(), 1, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1);
            model->setData(found[0], Qt::Checked, Qt::CheckStateRole);
        }
        QTest::mouseClick(copy->GetConfirmBtn(), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.GetCopyButton(), Qt::LeftButton);

    const int eventsBefore = UiDataController::CInformationMgr::Instance()->GetEvents().size();
    // The dialog stays open although two of the three cameras were written. A refusal on one
    // target does not undo the others, and the notice lists only the refused one.
    EXPECT_EQ(PressOK(dialog, [&] { Choose(dialog.GetStreamTypeBox(), "Sub Stream"); }), End::Open);
    EXPECT_EQ(LastNotice(), "Modify camera connection parameters failed, failed list:\n" + Name(refused));
    EXPECT_EQ(UiDataController::CInformationMgr::Instance()->GetEvents().size(), eventsBefore + 1);
    EXPECT_EQ(camera->GetStreamType(), 1);
    EXPECT_EQ(allowed->GetStreamType(), 1);
    EXPECT_EQ(refused->GetStreamType(), 0);

    // The choice is gone; the camera's unsaved change is written again.
    ClearNotice();
    // OK is pressed with nothing touched. It ends as accepted and not as rejected, although the
    // camera already holds stream 1, because the dialog still counts its change as unsaved. The
    // refused target is no longer written, so no failure is told.
    EXPECT_EQ(PressOK(dialog, [] {}), End::Accepted);
    EXPECT_EQ(LastNotice(), "Save successful. It will take effect after reconnecting.");

    // Without the camera right nothing of the connection can be changed.
    CModifyCameraDlg other;
    other.SetCamera(refused);
    EXPECT_FALSE(other.GetProtocolBox()->isEnabled());
    EXPECT_FALSE(other.GetStreamTypeBox()->isEnabled());
    EXPECT_FALSE(other.GetUseSMSBox()->isEnabled());
    EXPECT_FALSE(other.GetCopyButton()->isEnabled());
    // Ends with super logged in again, so the operator's narrow rights do not outlast the test.
    ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
}

} // namespace
