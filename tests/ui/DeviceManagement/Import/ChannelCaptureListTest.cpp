// The picture view over the demo installation's encoding devices: pictures
// that arrive late are filled in, a refresh takes them again, a double click
// shows one large, selections name channel rows, and the import button
// follows the group management right.

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "tests/support/ClientControllerFixture.h"
#include "OrkaGUIToolkit/PictureGroup.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/Permission.h"
#include "ui/DeviceManagement/Import/ChannelCaptureList.h"
#include "UiDataController/Models/DeviceCombinationModels.h"

using namespace UiDataController;
using OrkaGUIToolkit::CPicLabel;

namespace {

// Drives a real picture view, shown at 800 by 600 over a device model, and checks it from the
// outside through its labels, title buttons, timer and signals. SetUp logs a user in, lets the
// devices log in and only then hands the model to the view, so a test starts with pictures still
// to come. Tests that need the pictures themselves first poll AllPicturesIn; selection and import
// rights are tested without that wait. The helpers go from a device's name to its model index,
// then by its group serial to the row of labels and title buttons.
class ChannelCaptureListTest : public ClientControllerFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function; the wrapper makes
        // this one stop too, before it uses what the base prepares.
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        ASSERT_NE(EnsureUser("super", "Super.Pass1", 0), nullptr);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        m_list.reset(new CChannelCaptureList);
        // The view is the model's parent and so owns it: m_model is a plain pointer that must not
        // be used, or deleted, once m_list is reset.
        m_model = new CEncodeDeviceCombinationModel(m_list.get());
        ASSERT_TRUE(assembly::WaitFor([&] { return LoggedIn(); }, 15000));
        m_list->resize(800, 600);
        m_list->SetModel(m_model);
        m_list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_list.get()));
    }
    void TearDown() override
    {
        // The models go before the plug-ins.
        m_list.reset();
        Users()->Logout();
        ClientControllerFixture::TearDown();
    }

    // A device row whose login ID is -1 is not logged in yet. A model without rows counts as not
    // logged in, so the wait in SetUp can't pass before the devices are listed.
    bool LoggedIn() const
    {
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->index(row, 0).data(LoginIDRole).toInt() == -1)
                return false;
        return m_model->rowCount() > 0;
    }
    // An unknown name gives an invalid index, which a Qt model reads as its root, so rowCount() on
    // it would count devices instead of channels.
    QModelIndex Device(const QString& name) const
    {
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->index(row, 0).data().toString() == name)
                return m_model->index(row, 0);
        return QModelIndex();
    }
    // Empty when the view has no group for the device. The labels are looked up anew at each call,
    // so a poll sees the group as it is now.
    QList<CPicLabel*> Labels(const QModelIndex& device) const
    {
        OrkaGUIToolkit::CPicGroupRow* list = m_list->GetPictureGroup()->GetPicListbyLsh(m_list->GroupSerial(device));
        return list == nullptr ? QList<CPicLabel*>() : list->GetPicLabels();
    }
    bool AllPicturesIn(const QModelIndex& device) const
    {
        const QList<CPicLabel*> labels = Labels(device);
        // One label is expected per channel row, and the view must have stopped awaiting the
        // device; the label count alone is already right while pictures are missing.
        if (labels.size() != m_model->rowCount(device) || m_list->IsAwaited(device))
            return false;
        for (CPicLabel* label : labels)
            if (!label->GetPicPath().startsWith(PictureFolder()) || !QFile::exists(label->GetPicPath()))
                return false;
        return true;
    }
    static QString PictureFolder() { return QString::fromStdString(assembly::ProgramDir() + "capture/"); }
    QString Notice() const { return CInformationMgr::Instance()->GetNoticeWidget()->GetText(); }
    void ClickTitle(const QModelIndex& device, int button)
    {
        // The assertion below returns from this helper only; the calling test goes on, with the
        // failure recorded.
        OrkaGUIToolkit::CPicGroupRow* list = m_list->GetPictureGroup()->GetPicListbyLsh(m_list->GroupSerial(device));
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->GetTitleButton(button), Qt::LeftButton);
    }

    std::unique_ptr<CChannelCaptureList> m_list;
    CEncodeDeviceCombinationModel* m_model = nullptr;
};

// Nothing was taken yet: every channel is awaited, the timer shows waiting
// labels, and the pictures fill in as the channel rows' roles arrive.
TEST_F(ChannelCaptureListTest, LatePicturesAreFilledInAndTheTimerStops)
{
    const QModelIndex recorder = Device("Recorder-8CH");
    ASSERT_TRUE(recorder.isValid());
    EXPECT_TRUE(m_list->IsAwaited(recorder));
    EXPECT_TRUE(m_list->GetLoadTimer()->isActive());
    EXPECT_EQ(Labels(recorder).size(), 9) << "eight channels and the zero channel";
    ASSERT_TRUE(assembly::WaitFor([&] { return AllPicturesIn(recorder); }, 20000));
    // The timer gets a wait of its own, as it need not have stopped at the moment the recorder's
    // last picture is in.
    ASSERT_TRUE(assembly::WaitFor([&] { return !m_list->GetLoadTimer()->isActive(); }, 5000))
        << "nothing awaited any more";
    // Needs no wait: a stopped timer means that no device is awaited, the camera included.
    EXPECT_TRUE(AllPicturesIn(Device("IPCam-Entrance")));

    // A second view finds the pictures there: nothing awaited.
    CChannelCaptureList second;
    // Both views share the fixture's model. The second is a local, so it is gone before TearDown
    // deletes the first view and the model with it.
    second.SetModel(m_model);
    EXPECT_FALSE(second.IsAwaited(recorder));
    EXPECT_FALSE(second.GetLoadTimer()->isActive());
}

// "Refresh" deletes the device's pictures, shows waiting labels whose tick
// grows, and replaces the group's pictures once all are taken again.
TEST_F(ChannelCaptureListTest, RefreshTakesTheDevicesPicturesAgain)
{
    const QModelIndex recorder = Device("Recorder-8CH");
    ASSERT_TRUE(assembly::WaitFor([&] { return AllPicturesIn(recorder); }, 20000));
    const QString first = Labels(recorder).first()->GetPicPath();
    ASSERT_TRUE(QFile::exists(first));

    ClickTitle(recorder, CChannelCaptureList::kRefreshButton);
    // No wait stands between the click and these checks, so the click itself must mark the device
    // awaited, clear the channel's path role and start the timer.
    EXPECT_TRUE(m_list->IsAwaited(recorder));
    EXPECT_FALSE(m_model->index(0, 0, recorder).data(SnapshotPathRole).isValid()) << "awaited again";
    EXPECT_TRUE(m_list->GetLoadTimer()->isActive());
    ASSERT_TRUE(assembly::WaitFor([&] { return AllPicturesIn(recorder); }, 20000));
    EXPECT_TRUE(QFile::exists(first)) << "taken again at its place";
}

TEST_F(ChannelCaptureListTest, DoubleClickShowsThePictureOrTellsItIsGone)
{
    const QModelIndex entrance = Device("IPCam-Entrance");
    ASSERT_TRUE(assembly::WaitFor([&] { return AllPicturesIn(entrance); }, 20000));
    CPicLabel* label = Labels(entrance).first();
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_NE(m_list->GetSnapshotDialog(), nullptr);
    EXPECT_TRUE(m_list->GetSnapshotDialog()->isVisible());
    EXPECT_EQ(m_list->GetSnapshotDialog()->GetSnapFile(), label->GetPicPath());
    // Polled, as the log entry may be written after the dialog shows. Exactly one is expected, so
    // a double click logged twice fails here.
    EXPECT_TRUE(assembly::WaitFor(
        [] { return assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = 900") == "1"; }));
    // Hidden so that the last check can tell whether the second double click opened the dialog
    // again.
    m_list->GetSnapshotDialog()->hide();

    ASSERT_TRUE(QFile::remove(label->GetPicPath()));
    label = Labels(entrance).first();
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_EQ(Notice(), "Snapshot File does not exist.");
    EXPECT_FALSE(m_list->GetSnapshotDialog()->isVisible());
}

TEST_F(ChannelCaptureListTest, SelectedPicturesNameTheirChannelRows)
{
    const QModelIndex recorder = Device("Recorder-8CH");
    QList<CPicLabel*> labels = Labels(recorder);
    ASSERT_EQ(labels.size(), 9);
    QTest::mouseClick(labels[0], Qt::LeftButton);
    // Control adds to the selection: labels 0 and 2 must give channel rows 0 and 2 in that order,
    // with row 1 left out.
    QTest::mouseClick(labels[2], Qt::LeftButton, Qt::ControlModifier);
    QList<QModelIndex> channels;
    ASSERT_TRUE(m_list->GetSelectedChannels(channels));
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[0], m_model->index(0, 0, recorder));
    EXPECT_EQ(channels[1], m_model->index(2, 0, recorder));

    // The page's one-channel import moves the selection on.
    QTest::mouseClick(labels[0], Qt::LeftButton);
    emit m_list->SignalMoveToNextChannel();
    // Emptied so that the two rows read before can't be mistaken for the new selection.
    channels.clear();
    ASSERT_TRUE(m_list->GetSelectedChannels(channels));
    EXPECT_EQ(channels, QList<QModelIndex>({m_model->index(1, 0, recorder)}));

    QSignalSpy imports(m_list.get(), &CChannelCaptureList::SignalPictureListImport);
    ClickTitle(recorder, CChannelCaptureList::kImportButton);
    ASSERT_EQ(imports.size(), 1);
    // The signal carries the device's own index, not one of its channels.
    EXPECT_EQ(imports.first().first().toModelIndex(), recorder);
}

TEST_F(ChannelCaptureListTest, ImportButtonFollowsTheGroupManagementRight)
{
    const QModelIndex recorder = Device("Recorder-8CH");
    // Looks the button up at each call, so each check reads the one in place after the update.
    auto button = [&] {
        return m_list->GetPictureGroup()->GetPicListbyLsh(m_list->GroupSerial(recorder))->GetTitleButton(1);
    };
    orka6300::CUser* viewer = EnsureUser("viewer-b", "Viewer.Pass1", 2);
    ASSERT_NE(viewer, nullptr);
    // Without any right first, then with group management alone: the button's change can come from
    // that right only. Both times the order is the same: set the rights, log in, update the
    // button.
    ASSERT_TRUE(viewer->SetPermissions({}));
    ASSERT_TRUE(Users()->Login("viewer-b", "Viewer.Pass1"));
    m_list->UpdateImportButtonState();
    EXPECT_FALSE(button()->isEnabled());
    ASSERT_TRUE(viewer->SetPermissions({{orka6300::Permission::GroupManagement, -1, -1, ""}}));
    ASSERT_TRUE(Users()->Login("viewer-b", "Viewer.Pass1"));
    m_list->UpdateImportButtonState();
    EXPECT_TRUE(button()->isEnabled());
}

} // namespace
