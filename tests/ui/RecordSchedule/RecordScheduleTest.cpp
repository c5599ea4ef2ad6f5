// The record schedule page on the demo installation with the logic layer
// running: its cameras' devices, two NVR storage servers and a CVR on the
// simulated network, driven as an operator would (tree selection, boxes,
// lists, "Save", "Copy to..."), checked against what the devices then hold.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "Base/Log.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/StorageServerManager.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/Contrast.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/FindRow.h"
#include "tests/support/ItemViewClicks.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/ScheduleEditorDriving.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/MainWindow/Title/Guide/GuideDlg.h"
#include "ui/OrkaApplication/OrkaApplication.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/RecordSchedule/State/ChannelTable.h"
#include "ui/RecordSchedule/State/ScheduleBlocks.h"

using namespace orka6300;
using Orka6300::CRecordSchedule;

namespace {

const char* const kRecorder = "127.0.0.11";
const char* const kYard = "127.0.0.22";
const char* const kNvrA = "127.0.0.31";
const char* const kNvrB = "127.0.0.32";
const char* const kCvr = "127.0.0.33";
const unsigned short kPort = 8000;

// Builds a storage server with two disks whose IP channels begin at 33, so the first camera put on
// it is expected at channel 33. The serial is made from the name, which keeps the servers apart.
VexSim::Device Server(const std::string& name, const std::string& address, int typeCode, int ipChannels)
{
    VexSim::Device d;
    d.name = name;
    d.address = address;
    d.password = "Store.Pass1";
    d.serial = "SER-" + name;
    d.typeCode = typeCode;
    d.ipChannels = ipChannels;
    d.startIpChannel = 33;
    d.disks = {VexSim::Disk{1000, 500, 0}, VexSim::Disk{1000, 900, 0}};
    return d;
}

DeviceLoginInfo Login(const std::string& address, const std::string& password)
{
    DeviceLoginInfo login;
    login.address = address;
    login.port = kPort;
    login.userName = "admin";
    login.password = password;
    return login;
}

// Counts the writes of one command since the log was last cleared. A write that the simulator was
// told to fail is counted too, so the number stands for attempts and not for successes.
int SetCalls(unsigned int command)
{
    int calls = 0;
    for (const VexSim::Call& call : VexSim::CallLog())
        calls += call.function == "VEX_SetDVRConfig" && call.arg1 == command ? 1 : 0;
    return calls;
}

// The same count for reads, used to tell blocks that are read again for the next camera from
// blocks that are kept.
int GetCalls(unsigned int command)
{
    int calls = 0;
    for (const VexSim::Call& call : VexSim::CallLog())
        calls += call.function == "VEX_GetDVRConfig" && call.arg1 == command ? 1 : 0;
    return calls;
}

// Counts writes whatever their command, so a write of a block that a test did not expect is
// noticed as well.
int AllSetCalls() { return VexSim::CallCount("VEX_SetDVRConfig"); }

std::uint32_t U32(const std::vector<unsigned char>& block, size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, block.data() + at, 4);
    return v;
}

// The camera's entry in a server's first table page: the device record
// number of a direct entry at channel (1-based), 0 when free.
int EntryRecord(const std::vector<unsigned char>& page, int channel)
{
    // Channels count from 1 and entries from 0, so channel 33 is looked up in entry 32; the record
    // number is byte 5 of the entry.
    return page[ChannelTable::kEntriesOffset + (channel - 1) * ChannelTable::kEntrySize + 5];
}

// The list gathers the messages of the whole test, so a check on the latest save has to look at
// its last element.
QStringList Events() { return UiDataController::CInformationMgr::Instance()->GetEvents(); }

// Gives each test a logged-in user, three storage servers that are logged in, a shown page and
// cameras that are on no server. The simulated network lives on between tests, so a test that
// changes a camera's blocks or a device's connection has to allow for the next one.
class RecordScheduleTest : public ClientControllerFixture
{
protected:
    // Before the stores are opened: their files then meet the faults a test plans.
    static void SetUpTestSuite() { testsupport::InstallFaultVfs(); }

    void SetUp() override
    {
        ASSERT_TRUE(VEX_Init()); // the demo network, read once for the process
        VexSim::AddDevice(Server("NVR-B", kNvrB, 202, 64));
        VexSim::AddDevice(Server("CVR", kCvr, 203, 128));
        // The channel tables of all three servers are emptied in both groups, because entries
        // written by an earlier test would take the channels the next one expects to be free.
        for (const char* address : {kNvrA, kNvrB, kCvr})
            for (int group = 0; group < 2; ++group)
                VexSim::SetBlock(address, kPort, 1062, group, {});
        // A test that stopped halfway may have left this device offline.
        VexSim::SetOnline(kYard, kPort, true);
        // A fatal failure inside a called function only ends that function. The macro ends this
        // one too, so nothing below runs on a base that did not start.
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        UiDataController::CInformationMgr::Instance();
        UiDataController::InstallInformationSink(&m_sink);
        EnsureUser("super", "Super.Pass1", 0);
        CUser* oper = EnsureUser("oper1", "Oper.Pass1", 2);
        // This user has no permission at all and is there for the test that saves without the
        // right to do so.
        ASSERT_TRUE(oper != nullptr && oper->SetPermissions({}));
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        // The cameras arrive in the background, and the tests index into their list without
        // waiting again.
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 3; }, 15000));
        // Servers still in the store go first, so the page offers just the three added here and
        // their IDs are known.
        ClearServers();
        m_nvrA = AddServer("NVR A", Login(kNvrA, "Demo.Store"));
        m_nvrB = AddServer("NVR B", Login(kNvrB, "Store.Pass1"));
        m_cvr = AddServer("CVR", Login(kCvr, "Store.Pass1"));
        // The page is built after the login and the servers, so it starts on a client that is
        // ready.
        m_page = std::make_unique<CRecordSchedule>();
        m_page->resize(985, 679);
        m_page->show();
        // Every camera starts on no storage server.
        for (CCamera* camera : Cameras())
            ASSERT_TRUE(camera->SetStorageServerID(-1)) << camera->GetName();
        // The calls made during the set-up must not enter the counts a test makes.
        VexSim::ClearCallLog();
    }

    // The page goes first, while the servers, the information list and the logic layer it works
    // with still exist; the base fixture goes last. Deleting the information list keeps one test's
    // events out of the next.
    void TearDown() override
    {
        m_page.reset();
        ClearServers();
        UiDataController::CInformationMgr::DeleteInstance();
        Users()->Logout();
        ClientControllerFixture::TearDown();
    }

    static void ClearServers()
    {
        // The references are gathered into a vector of their own, so deleting servers from the
        // manager does not disturb the loop.
        std::vector<CStorageServerManager::ServerRef> servers;
        GetStorageServerManager()->GetStorageServerList(servers);
        for (const auto& server : servers)
            static_cast<void>(GetStorageServerManager()->DeleteStorageServer(server->GetID()));
    }

    // Adds a server and waits up to ten seconds for its login, as the page can only write to a
    // server that is reached. Returns its ID, or -1 when it could not be added; a login that does
    // not come is a failure, yet the ID is still returned.
    static int AddServer(const std::string& name, const DeviceLoginInfo& login)
    {
        CStorageServerManager::ServerRef server = GetStorageServerManager()->AddStorageServer(name, login);
        EXPECT_TRUE(server);
        if (!server)
            return -1;
        server->Login(true);
        EXPECT_TRUE(assembly::WaitFor([&] { return server->IsLogin(); }, 10000)) << name;
        return server->GetID();
    }

    template <class T>
    T* W(const char* name) const
    {
        // As the lookup is by object name and type, renaming a widget of the page breaks the tests
        // that use it. A miss is recorded, and null is returned.
        T* widget = m_page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* Combo(const char* name) const { return W<QComboBox>(name); }
    QCheckBox* Box(const char* name) const { return W<QCheckBox>(name); }
    QPushButton* Button(const char* name) const { return W<QPushButton>(name); }
    // This is the page's live state and not a copy; a test that writes to it changes what the next
    // save compares.
    RecordScheduleState& State() { return m_page->Store()->State(); }

    // The camera rows of the page's tree, by camera ID.
    QModelIndex CameraRow(int cameraID)
    {
        // The search goes depth first through all levels of the tree and stops at the first match.
        // It is held in a std::function because a lambda cannot otherwise call itself by name.
        QAbstractItemModel* model = W<CTreeViewWidget>("m_pTreeViewWidget")->GetModel();
        std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) -> QModelIndex {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                // An invalid value would turn into 0, so rows without an ID are ruled out before
                // the comparison.
                if (index.data(452).isValid() && index.data(452).toInt() == cameraID)
                    return index;
                const QModelIndex below = find(index);
                if (below.isValid())
                    return below;
            }
            // An invalid index means that the camera is not in the tree; callers have to check for
            // it.
            return QModelIndex();
        };
        return find(QModelIndex());
    }

    // Collects the cameras of all groups, or those of one device address, sorted by channel
    // number, so that index 0 is the lowest channel whatever the order in the groups. The plain
    // pointers do not keep the cameras alive; the group manager has to.
    static std::vector<CCamera*> Cameras(const std::string& address = std::string())
    {
        std::vector<CCamera*> cameras;
        std::vector<CGroupManager::GroupRef> groups;
        GetGroupManager()->GetGroupList(groups);
        for (const auto& group : groups) {
            std::vector<CGroup::CameraRef> members;
            group->GetCameraList(members);
            for (const auto& camera : members) {
                if (address.empty() || camera->GetLoginInfo().address == address)
                    cameras.push_back(camera.get());
            }
        }
        std::sort(cameras.begin(), cameras.end(),
                  [](CCamera* a, CCamera* b) { return a->GetChannelNo() < b->GetChannelNo(); });
        return cameras;
    }

    // Makes the camera's row current and checks at once that the page took it, so callers may read
    // the loaded state without waiting. A failed ASSERT here ends only this helper, and the test
    // goes on.
    void Select(CCamera* camera)
    {
        const QModelIndex row = CameraRow(camera->GetID());
        ASSERT_TRUE(row.isValid());
        W<CTreeViewWidget>("m_pTreeViewWidget")->SetCurrentIndex(row);
        ASSERT_EQ(State().currentCameraID, camera->GetID());
    }

    // The server is found by its ID, kept under role 527, because its row depends on what else the
    // list holds. The box is ticked as well, so the camera is both given a server and set to
    // record there.
    void ChooseServer(int serverID)
    {
        QComboBox* combo = Combo("m_pComboBoxNVR");
        const int row = combo->findData(serverID, 527);
        ASSERT_GE(row, 0);
        combo->setCurrentIndex(row);
        Box("m_pCheckBoxNVR")->setChecked(true);
    }

    void Save() { QTest::mouseClick(Button("m_pBtnSave"), Qt::LeftButton); }

    // "Copy to..." with its dialog answered; false when no dialog came.
    bool CopyTo(const std::function<void(CCopytoDlg&)>& answer)
    {
        // The click does not return while the modal dialog is open, so the answer is queued first
        // and runs inside the dialog's own event loop. The answer has to close the dialog, or the
        // click would never come back.
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CCopytoDlg*>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (dialog != nullptr)
                answer(*dialog);
        });
        QTest::mouseClick(Button("m_pBtnCopyto"), Qt::LeftButton);
        return shown;
    }

    // Owned here so that the tear-down can destroy the page at a chosen moment, ahead of the
    // servers.
    std::unique_ptr<CRecordSchedule> m_page;
    int m_nvrA = -1;
    int m_nvrB = -1;
    int m_cvr = -1;
};

} // namespace

// A camera loads behind "Processing..." with twelve template entries; a
// second camera of the same device reads no device-wide block again; the
// holiday day follows the device's holiday list; an offline device is named.
TEST_F(RecordScheduleTest, SelectingACameraLoadsItsDevice)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_GE(recorder.size(), 2u);
    // With all bytes zero no holiday is in use, and the page has to report no holiday support for
    // this device.
    std::vector<unsigned char> holidays(2340, 0);
    VexSim::SetBlock(kRecorder, kPort, 1240, -1, holidays);
    Select(recorder[0]);
    EXPECT_EQ(Combo("m_pComboBoxRecordSchedule")->count(), 12);
    EXPECT_EQ(Combo("m_pComboBoxNVRSchedule")->count(), 12);
    EXPECT_EQ(Combo("m_pSnapshotScheCmb")->count(), 12);
    EXPECT_FALSE(State().supportHoliday);
    EXPECT_NE(State().loginID, -1);
    EXPECT_TRUE(Button("m_pBtnSave")->isEnabled());
    // 1100 is read for the device and 1004 for the camera: after the first camera both counts are
    // 1, after the second they are 1 and 2.
    EXPECT_EQ(GetCalls(1100), 1);
    EXPECT_EQ(GetCalls(1004), 1);

    holidays[4] = 1; // one holiday in use
    // The holiday list changes between two cameras of the same device. The second selection
    // notices it, so this list is read anew and not kept like block 1100.
    VexSim::SetBlock(kRecorder, kPort, 1240, -1, holidays);
    Select(recorder[1]);
    EXPECT_EQ(GetCalls(1100), 1) << "the device's own blocks are kept for its next camera";
    EXPECT_EQ(GetCalls(1004), 2);
    EXPECT_TRUE(State().supportHoliday);
    EXPECT_EQ(AllSetCalls(), 0);

    const std::vector<CCamera*> yard = Cameras(kYard);
    ASSERT_FALSE(yard.empty());
    ASSERT_TRUE(VexSim::SetOnline(kYard, kPort, false));
    // The client learns of the lost connection only after a while. Selecting the camera earlier
    // could still find the old login and load.
    ASSERT_TRUE(assembly::WaitFor([&] { return yard[0]->GetLoginID() == -1; }, 10000));
    Select(yard[0]);
    EXPECT_EQ(State().loginID, -1);
    EXPECT_FALSE(Button("m_pBtnSave")->isEnabled());
    // The camera's name leads the message, so the operator can tell which device did not answer.
    EXPECT_TRUE(Events().contains(QString::fromStdString(yard[0]->GetName()) + ": Failed to connect to the device."))
        << Events().join(" | ").toStdString();
    // Back online for the tests that follow, though the set-up sees to it too.
    VexSim::SetOnline(kYard, kPort, true);
}

// An unchanged page makes no device call; a changed box writes exactly its
// block, which the device then holds; without the right nothing is written.
TEST_F(RecordScheduleTest, SavingWritesOnlyWhatChanged)
{
    CCamera* camera = Cameras(kRecorder)[0];
    std::vector<unsigned char> record(508, 0);
    record[4] = 1;
    // The week starts at offset 36 with 64 bytes a day, so the last day begins at 36 + 6 * 64 =
    // 420. The first segment of a day has its start hour in byte 0, its stop hour in byte 2 and
    // its type in byte 4.
    for (int day = 0; day < 7; ++day) {
        unsigned char* segment = record.data() + 36 + day * 64;
        segment[0] = 8;
        segment[2] = 18;
        segment[4] = 1; // reads as editor type 2, writes back as 3
    }
    VexSim::SetBlock(kRecorder, kPort, 1004, camera->GetChannelNo(), record);
    Select(camera);
    EXPECT_TRUE(Box("m_pCheckBoxDVR")->isChecked());
    VexSim::ClearCallLog();
    {
        // The capture lives only for this one save, so the line must come from it and not from an
        // earlier one.
        Base::details::CLogCapture log;
        Save();
        EXPECT_TRUE(log.Contains("No Change, Save successful."));
    }
    // The device's type 1 would be written back as 3, yet that alone does not count as a change: a
    // page that was only loaded must not write.
    EXPECT_EQ(AllSetCalls(), 0);
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));

    Box("m_pCheckBoxDVR")->setChecked(false);
    Save();
    // The total is checked next to the count for 1005, so a block written along with it by mistake
    // would be seen.
    EXPECT_EQ(AllSetCalls(), 1);
    EXPECT_EQ(SetCalls(1005), 1);
    const std::vector<unsigned char> held = VexSim::GetBlock(kRecorder, kPort, 1004, camera->GetChannelNo());
    EXPECT_EQ(U32(held, 4), 0u);
    // Only the box was changed, but the whole block is written, so the segment's type goes out in
    // its translated form.
    EXPECT_EQ(held[36 + 4], 3);
    EXPECT_FALSE(m_page->IsModified());

    // The right goes between the load and the save (asked when leaving).
    Box("m_pCheckBoxDVR")->setChecked(true);
    // The other user logs in while the edit is still open, which leaves the page modified but no
    // longer allowed to save.
    ASSERT_TRUE(Users()->Login("oper1", "Oper.Pass1"));
    VexSim::ClearCallLog();
    {
        OrkaGUIToolkit::CWarningDlgScript save({OrkaGUIToolkit::CWarningDlg::SaveAnswer});
        EXPECT_FALSE(m_page->IsBusy());
        EXPECT_TRUE(save.Asked().isEmpty()) << "the busy check asks nothing";
        // Leaving is allowed although Save was the answer and nothing could be written; the edit
        // is dropped, and the device keeps the 0 from the save before.
        EXPECT_TRUE(m_page->AskLeave());
        EXPECT_EQ(save.Asked().size(), 1);
    }
    EXPECT_EQ(AllSetCalls(), 0);
    EXPECT_FALSE(m_page->IsModified());
    EXPECT_EQ(U32(VexSim::GetBlock(kRecorder, kPort, 1004, camera->GetChannelNo()), 4), 0u);
}

// A week drawn in "Templates Edit" and accepted with OK is the camera's at
// the next save, on the template the page shows or on another chosen in the
// editor, which the page then shows; reopened, the editor shows the drawing.
TEST_F(RecordScheduleTest, ATemplateDrawnAndAcceptedReachesTheDevice)
{
    using scheduletest::Drag;
    const scheduletest::CKeptTemplates kept(0);
    CCamera* camera = Cameras(kRecorder)[0];
    const int channel = camera->GetChannelNo();
    // Kept to be put back at the end, because the simulated recorder outlives this test.
    const std::vector<unsigned char> original = VexSim::GetBlock(kRecorder, kPort, 1004, channel);
    // The week on the device starts empty, so the times found after the save must have come from
    // the page.
    std::vector<unsigned char> record(508, 0);
    record[4] = 1;
    VexSim::SetBlock(kRecorder, kPort, 1004, channel, record);
    // Reads the block the recorder holds now and converts it to the editor's form, so drawn and
    // stored weeks can be compared as times. The copy is bounded by the smaller size, because the
    // size check above it does not stop the test.
    const auto heldWeek = [&] {
        RecordParamBlock block;
        const std::vector<unsigned char> held = VexSim::GetBlock(kRecorder, kPort, 1004, channel);
        EXPECT_EQ(held.size(), sizeof block);
        std::memcpy(&block, held.data(), std::min(held.size(), sizeof block));
        OrkaGUIToolkit::ScheduleTemplate week;
        RecordBlockToSchedule(block, week);
        return week;
    };
    // QTime cannot express 24:00, so the last second of the day stands for its end; the stored
    // week reads "24:00".
    const QTime dayEnd(23, 59, 59);
    Select(camera);
    QComboBox* combo = Combo("m_pComboBoxRecordSchedule");
    combo->setCurrentIndex(5); // "Template 06"
    // Qt sends activated only when a user picks an entry. Setting the index in code does not, so
    // the test sends the signal itself.
    emit combo->activated(5);

    ASSERT_TRUE(scheduletest::WithEditor(Button("m_pBtnTemplateDVRRecord"), [&](OrkaGUIToolkit::ScheduleWidget& e) {
        EXPECT_EQ(e.GetCurrentTemplate(), 5);
        scheduletest::DrawMondayNight(e, 1);
        QTest::mouseClick(e.GetConfirmBtn(), Qt::LeftButton);
    }));
    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(SetCalls(1005), 1);
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    OrkaGUIToolkit::ScheduleTemplate week = heldWeek();
    // A night passes midnight, but a day holds only its own hours, so the one drawing is found as
    // two parts: the evening on day 0 and the morning on day 1.
    EXPECT_EQ(scheduletest::Times(week[0]), "22:00-24:00");
    EXPECT_EQ(scheduletest::Times(week[1]), "00:00-06:00");
    // Opened once more only to look, and cancelled, so the page takes nothing new from it.
    ASSERT_TRUE(scheduletest::WithEditor(Button("m_pBtnTemplateDVRRecord"), [](OrkaGUIToolkit::ScheduleWidget& e) {
        EXPECT_EQ(scheduletest::Times(e.GetRecordParameters()[0]), "22:00-24:00");
        QTest::mouseClick(e.GetCancelBtn(), Qt::LeftButton);
    }));

    // Another template chosen in the editor and drawn on.
    ASSERT_TRUE(scheduletest::WithEditor(Button("m_pBtnTemplateDVRRecord"), [&](OrkaGUIToolkit::ScheduleWidget& e) {
        auto* templates = e.findChild<QComboBox*>(QStringLiteral("m_pTemplateCombo"));
        // The template is changed inside the editor while the page still shows number 5; OK has to
        // carry the new number back along with the drawing.
        templates->setCurrentIndex(6);
        emit templates->activated(6);
        // The first drag uses type 0 over the whole day to wipe what the template had there, and
        // the second draws the one hour. Without the wipe the template's own times could show up
        // beside 08:00-09:00.
        Drag(e, 0, QTime(0, 0), dayEnd, 0);
        Drag(e, 0, QTime(8, 0), QTime(9, 0), 1);
        QTest::mouseClick(e.GetConfirmBtn(), Qt::LeftButton);
    }));
    // The page's list follows the editor to the template that was accepted.
    EXPECT_EQ(combo->currentIndex(), 6);
    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(SetCalls(1005), 1);
    week = heldWeek();
    EXPECT_EQ(scheduletest::Times(week[0]), "08:00-09:00");
    EXPECT_FALSE(m_page->IsModified());
    // Puts the recorder's own schedule back for later tests.
    VexSim::SetBlock(kRecorder, kPort, 1004, channel, original);
}

// Leaving with an edit (its tab closed, the program left) asks "Save",
// "Don't Save" or "Cancel": Cancel keeps the page and the edit, Don't Save
// drops it, Save writes it.
TEST_F(RecordScheduleTest, LeavingAsksSaveDontSaveOrCancel)
{
    CCamera* camera = Cameras(kRecorder)[0];
    const std::vector<unsigned char> original = VexSim::GetBlock(kRecorder, kPort, 1004, camera->GetChannelNo());
    // The order matters: Cancel (0) leaves its edit for Don't Save (2) to drop, and Save (1) then
    // starts from a fresh toggle. The numbers are the answers the scripted dialog gives.
    const struct
    {
        int answer;
        bool leaves;
        bool modified;
        int writes;
    } cases[] = {{0, false, true, 0}, {2, true, false, 0}, {1, true, false, 1}};
    Select(camera);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        QCheckBox* box = Box("m_pCheckBoxDVR");
        // After Cancel the edit is still open, and a second toggle would undo it.
        if (!m_page->IsModified())
            box->toggle();
        const bool edited = box->isChecked();
        VexSim::ClearCallLog();
        OrkaGUIToolkit::CWarningDlgScript script({c.answer});
        EXPECT_EQ(m_page->AskLeave(), c.leaves);
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked()[0].second,
                  QStringLiteral("Record schedule config parameters have been modified, do you want to save?"));
        EXPECT_EQ(m_page->IsModified(), c.modified);
        // The box keeps its edited state when the edit is still open (Cancel) or was written
        // (Save). After Don't Save it is back at the opposite, the state that was loaded.
        EXPECT_EQ(box->isChecked(), c.modified || c.writes > 0 ? edited : !edited);
        EXPECT_EQ(SetCalls(1005), c.writes);
    }
    // With no answer prepared, a question would show in the list of those asked; an unmodified
    // page leaves without one.
    OrkaGUIToolkit::CWarningDlgScript none({});
    EXPECT_TRUE(m_page->AskLeave());
    EXPECT_TRUE(none.Asked().isEmpty()) << "nothing left to ask about";
    VexSim::SetBlock(kRecorder, kPort, 1004, camera->GetChannelNo(), original);
}

// Another camera clicked in the tree with an edit asks "Save", "Don't Save"
// or "Cancel": Cancel, and a Save whose write fails, keep the edit and its
// camera, in the tree too; Don't Save drops the edit and Save writes it, and
// the clicked camera loads.
TEST_F(RecordScheduleTest, ChoosingAnotherCameraAsksSaveDontSaveOrCancel)
{
    using OrkaGUIToolkit::CWarningDlg;
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_GE(recorder.size(), 2u);
    CCamera* first = recorder[0];
    CCamera* second = recorder[1];
    const int channel = first->GetChannelNo();
    const std::vector<unsigned char> original = VexSim::GetBlock(kRecorder, kPort, 1004, channel);
    QTreeView* view = W<CTreeViewWidget>("m_pTreeViewWidget")->GetView();
    // The first two cases keep the page on the first camera with its edit, which the next case
    // goes on with; the last two end on the second camera.
    const struct
    {
        const char* name;
        int answer;
        bool writeFails;
        bool moves;
    } cases[] = {{"Cancel", CWarningDlg::CancelAnswer, false, false},
                 {"Save, the write failing", CWarningDlg::SaveAnswer, true, false},
                 {"Don't Save", CWarningDlg::DiscardAnswer, false, true},
                 {"Save", CWarningDlg::SaveAnswer, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for the last case: Don't Save has moved the page to the second camera, so it has
        // to return to the first one.
        if (State().currentCameraID != first->GetID())
            Select(first);
        QCheckBox* box = Box("m_pCheckBoxDVR");
        if (!m_page->IsModified())
            box->toggle();
        const bool edited = box->isChecked();
        // The flag as the recorder holds it before the click, to compare with where no write is
        // expected to succeed.
        const std::uint32_t held = U32(VexSim::GetBlock(kRecorder, kPort, 1004, channel), 4);
        VexSim::ClearCallLog();
        // Only the next write fails, with error 17; the cases after it write normally.
        if (c.writeFails)
            VexSim::FailNext("VEX_SetDVRConfig", 1, 17);
        OrkaGUIToolkit::CWarningDlgScript script({c.answer});
        const QModelIndex row = CameraRow(second->GetID());
        // The row is scrolled into view first, because a click only lands on a row inside the
        // visible area. The click goes to the viewport, which is the widget that receives an item
        // view's mouse events.
        view->scrollTo(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked()[0].second,
                  QStringLiteral("Record schedule config parameters have been modified, do you want to save?"));
        CCamera* shown = c.moves ? second : first;
        // The page stays on the first camera unless the edit was dropped or written.
        EXPECT_EQ(State().currentCameraID, shown->GetID());
        EXPECT_EQ(view->currentIndex().data(452).toInt(), shown->GetID()) << "the tree shows the page's camera";
        // The current row and the selection are separate in Qt, so both have to return to the
        // page's camera. selectedRows answers with indexes of column 0, hence the sibling.
        EXPECT_EQ(view->selectionModel()->selectedRows(), QModelIndexList{view->currentIndex().siblingAtColumn(0)});
        if (!c.moves) {
            EXPECT_TRUE(m_page->IsModified());
            EXPECT_EQ(box->isChecked(), edited);
        }
        const bool written = c.answer == CWarningDlg::SaveAnswer;
        // The failed write is counted too, since it was sent; the flag on the device, checked
        // next, tells whether it was taken.
        EXPECT_EQ(SetCalls(1005), written ? 1 : 0);
        EXPECT_EQ(U32(VexSim::GetBlock(kRecorder, kPort, 1004, channel), 4),
                  written && !c.writeFails ? std::uint32_t(edited) : held);
    }
    VexSim::SetBlock(kRecorder, kPort, 1004, channel, original);
}

// A holiday write answered with device error 23 counts as saved.
TEST_F(RecordScheduleTest, AHolidayAnswerOf23Succeeds)
{
    CCamera* camera = Cameras(kRecorder)[0];
    std::vector<unsigned char> holidays(2340, 0);
    holidays[4] = 1;
    VexSim::SetBlock(kRecorder, kPort, 1240, -1, holidays);
    // The camera's own holiday block is emptied, so what an earlier test left there does not
    // count.
    VexSim::SetBlock(kRecorder, kPort, 1252, camera->GetChannelNo(), {});
    Select(camera);
    ASSERT_TRUE(State().supportHoliday);
    // Only the holiday changes: its all-day flag goes.
    State().reference.holiday.allDay.allDay = 1;
    // The reference is what the page compares its working block with. Changing it makes the two
    // differ in the holiday alone, so the save has that one block to write without a widget being
    // touched.
    State().reference.holiday.allDay.type = 5;
    VexSim::ClearCallLog();
    // The next write is answered with 23, which for a holiday has to count as success.
    VexSim::FailNext("VEX_SetDVRConfig", 1, 23);
    Save();
    EXPECT_EQ(SetCalls(1253), 1);
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful.")) << Events().join(" | ").toStdString();
    // The block counts as saved, so the page must not offer it again at the next save.
    EXPECT_FALSE(m_page->IsModified());
}

// A move between storage servers rewrites both tables, keeps the device
// record another camera of the device still uses, then sets the camera's
// server; a full table is refused; a CVR gets the chosen HDD.
TEST_F(RecordScheduleTest, MovingBetweenStorageServers)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    CCamera* first = recorder[0];
    CCamera* second = recorder[1];
    // Both cameras go to NVR A one after the other, so the second has to find the device record
    // the first one made and share it.
    for (CCamera* camera : {first, second}) {
        Select(camera);
        ChooseServer(m_nvrA);
        Save();
        EXPECT_EQ(LastNotice(), QStringLiteral("Save successful.")) << Events().join(" | ").toStdString();
        EXPECT_EQ(camera->GetStorageServerID(), m_nvrA);
    }
    std::vector<unsigned char> a = VexSim::GetBlock(kNvrA, kPort, 1062, 0);
    EXPECT_EQ(EntryRecord(a, 33), 1);
    EXPECT_EQ(EntryRecord(a, 34), 1) << "one device record for both channels";

    Select(first);
    // The channel is read back from the server's table when the camera is loaded.
    EXPECT_EQ(State().nvrChannel, 33);
    ChooseServer(m_nvrB);
    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful.")) << Events().join(" | ").toStdString();
    EXPECT_EQ(first->GetStorageServerID(), m_nvrB);
    a = VexSim::GetBlock(kNvrA, kPort, 1062, 0);
    EXPECT_EQ(EntryRecord(a, 33), 0);
    // Only the first camera's entry is freed. The second still points to record 1, so that record
    // may not be removed with it.
    EXPECT_EQ(EntryRecord(a, 34), 1);
    EXPECT_EQ(a[ChannelTable::kDeviceRecordsOffset], 1) << "the shared device record stays";
    const std::vector<unsigned char> b = VexSim::GetBlock(kNvrB, kPort, 1062, 0);
    EXPECT_EQ(EntryRecord(b, 33), 1);
    // One table write for each server: NVR A lets the camera go, NVR B takes it.
    EXPECT_EQ(SetCalls(1063), 2);

    // NVR B full: the second camera's move is refused, and it stays on NVR A
    // in the client and in NVR A's table.
    std::vector<unsigned char> full = VexSim::GetBlock(kNvrB, kPort, 1062, 0);
    // All 64 entries are marked as taken, one for each IP channel of the server, so the search for
    // a free channel finds none.
    for (int e = 0; e < 64; ++e)
        full[ChannelTable::kEntriesOffset + e * ChannelTable::kEntrySize] = 2;
    VexSim::SetBlock(kNvrB, kPort, 1062, 0, full);
    Select(second);
    ChooseServer(m_nvrB);
    Save();
    EXPECT_TRUE(Events().last().contains("Channels reach max.")) << Events().join(" | ").toStdString();
    // The client's record and the old server's table have to agree after a refusal; if either
    // moved alone, the camera would be recorded on a server the client does not know of.
    EXPECT_EQ(second->GetStorageServerID(), m_nvrA) << "a refused move keeps the camera where it was";
    EXPECT_EQ(EntryRecord(VexSim::GetBlock(kNvrA, kPort, 1062, 0), 34), 1) << "and its entry on the old server";

    // To the CVR with an HDD chosen.
    Select(second);
    ChooseServer(m_cvr);
    ASSERT_TRUE(Combo("m_pComboBoxRelatedHD")->isVisibleTo(m_page.get()));
    // Three rows for two disks: the disks are in rows 1 and 2, so row 2 stands for disk number 2.
    ASSERT_EQ(Combo("m_pComboBoxRelatedHD")->count(), 3);
    // The advanced button does not apply to this kind of server and is hidden.
    EXPECT_FALSE(Button("m_pBtnServerRecordAdvance")->isVisibleTo(m_page.get()));
    Combo("m_pComboBoxRelatedHD")->setCurrentIndex(2);
    Save();
    EXPECT_EQ(second->GetStorageServerID(), m_cvr) << Events().join(" | ").toStdString();
    Select(second);
    ASSERT_GE(State().nvrChannel, 1);
    const std::vector<unsigned char> info = VexSim::GetBlock(kCvr, kPort, 6013, 0);
    // Four bytes come before the entries, and each entry takes 16: channel 1 starts at 4, channel
    // 2 at 20. The disk number lies 4 bytes into the entry.
    const size_t entry = 4 + (State().nvrChannel - 1) * 16;
    EXPECT_EQ(info[entry], 1);
    EXPECT_EQ(U32(info, entry + 4), 2u) << "the second disk, number 2";
    EXPECT_EQ(Combo("m_pComboBoxRelatedHD")->currentIndex(), 2);
}

// The storage server chosen for a camera is this client's part and goes
// first: a store that refuses it leaves the servers unwritten; a server that
// refuses its table gets the choice taken back. Each is told with its cause
// and that nothing changed, and the camera stays where it was.
TEST_F(RecordScheduleTest, TheStorageServerChoiceGoesFirstAndIsTakenBack)
{
    // at() throws when the recorder has fewer than three cameras, which fails the test instead of
    // reading past the end.
    CCamera* camera = Cameras(kRecorder).at(2);
    const std::string name = camera->GetName();
    // The table as it was before both cases; neither may leave a trace in it.
    const std::vector<unsigned char> table = VexSim::GetBlock(kNvrA, kPort, 1062, 0);
    const std::string nothing =
        "\n" + name + ": nothing was changed; the device and this client keep their earlier settings.";
    // The two ways the choice can fail, each with the complete text the operator has to see: the
    // cause first, then the line that nothing was changed.
    const struct
    {
        const char* label;
        bool storeRefuses;
        std::string told;
    } cases[] = {
        {"the store refuses the choice", true,
         "Save failed! Failed camera list:\n" + name +
             ": The storage server chosen for the camera could not be kept in " + assembly::ProgramDir() +
             "EncodeDevice. Its folder is on a read-only volume. Make the folder writable, then "
             "save again." +
             nothing},
        {"the server refuses its table", false,
         "Save failed! Failed camera list:\n" + name + ": Set storage server channel failed! Parameter error. (1-17)" +
             nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Select(camera);
        ChooseServer(m_nvrA);
        VexSim::ClearCallLog();
        // The failure is planned only where a write will be sent. In the other case none is, and
        // the planned failure would wait for some later call.
        if (!c.storeRefuses)
            VexSim::FailNext("VEX_SetDVRConfig", 1, 17);
        ClearNotice();
        {
            // The refusing volume exists only inside this block, so the save meets it and the
            // checks after it, like the next case, run on a normal store.
            std::unique_ptr<testsupport::CRefusingStore> volume;
            if (c.storeRefuses)
                volume.reset(new testsupport::CRefusingStore(assembly::ProgramDir(), "EncodeDevice",
                                                             {"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS}));
            Save();
        }
        EXPECT_EQ(LastNotice().toStdString(), c.told);
        ASSERT_FALSE(Events().isEmpty());
        EXPECT_EQ(Events().last().toStdString(), c.told);
        // No table write when the store refuses shows that the client's own part is tried first;
        // one write in the other case shows that the server was asked after it.
        EXPECT_EQ(SetCalls(1063), c.storeRefuses ? 0 : 1);
        EXPECT_EQ(VexSim::GetBlock(kNvrA, kPort, 1062, 0), table);
        // In the second case the choice had already been stored when the server refused, so -1
        // here means that it was taken back.
        EXPECT_EQ(camera->GetStorageServerID(), -1);
        EXPECT_TRUE(m_page->IsModified()) << "the choice stays for another save";
    }
}

// A copy to two cameras writes duration 60 while the source keeps 90; a
// target whose device is offline is named.
TEST_F(RecordScheduleTest, CopyLimitsTheDurationAndNamesFailedTargets)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_GE(recorder.size(), 3u);
    const std::vector<CCamera*> yard = Cameras(kYard);
    ASSERT_FALSE(yard.empty());
    std::vector<unsigned char> record(508, 0);
    record[4] = 1;
    const std::uint32_t ninety = 90;
    // 90 is above the limit that applies to a copy, so the source and its targets must end up with
    // different values at offset 492.
    std::memcpy(record.data() + 492, &ninety, 4);
    VexSim::SetBlock(kRecorder, kPort, 1004, recorder[0]->GetChannelNo(), record);
    Select(recorder[0]);
    ASSERT_TRUE(VexSim::SetOnline(kYard, kPort, false));
    // The copy has to start with the device known to be offline, so the client needs time to drop
    // the login.
    ASSERT_TRUE(assembly::WaitFor([&] { return yard[0]->GetLoginID() == -1; }, 10000));

    const std::vector<int> targets = {recorder[1]->GetID(), recorder[2]->GetID(), yard[0]->GetID()};
    ASSERT_TRUE(CopyTo([&](CCopytoDlg& dialog) {
        QAbstractItemModel* model = dialog.GetTree()->model();
        // Visits all levels of the dialog's tree and checks the rows whose camera ID is wanted,
        // straight through the model, so nothing has to be expanded or scrolled.
        std::function<void(const QModelIndex&)> tick = [&](const QModelIndex& parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (std::find(targets.begin(), targets.end(), index.data(452).toInt()) != targets.end())
                    model->setData(index, Qt::Checked, Qt::CheckStateRole);
                tick(index);
            }
        };
        tick(QModelIndex());
        // Item 0 is the encoder's record schedule, the only part copied here.
        dialog.GetCopyItemBox(0)->setChecked(true);
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    }));
    // Confirming the dialog only notes the targets. The source itself has no edit, and the devices
    // are written at the save.
    EXPECT_TRUE(m_page->IsModified());
    Save();
    for (CCamera* target : {recorder[1], recorder[2]})
        EXPECT_EQ(U32(VexSim::GetBlock(kRecorder, kPort, 1004, target->GetChannelNo()), 492), 60u);
    // The limit applies to what is sent to the targets; the source's own 90 must not be changed by
    // copying it.
    EXPECT_EQ(U32(VexSim::GetBlock(kRecorder, kPort, 1004, recorder[0]->GetChannelNo()), 492), 90u);
    // last() must not be called on an empty list, so a missing event becomes an empty text that
    // fails the checks below.
    const QString failure = Events().isEmpty() ? QString() : Events().last();
    EXPECT_TRUE(failure.startsWith("Save failed! Failed camera list:")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QString::fromStdString(yard[0]->GetName()) + ": Login failed!"))
        << failure.toStdString();
    VexSim::SetOnline(kYard, kPort, true);
}

// "Copy to..." with the recorder's row ticked: the encoder record schedule
// goes to each camera of the recorder that the tree offers (not the source,
// nor a channel of another type).
TEST_F(RecordScheduleTest, CopyToAWholeDevice)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_FALSE(recorder.empty());
    CCamera* source = recorder[0];
    std::vector<CCamera*> offered;
    for (CCamera* camera : recorder) {
        // The same rule as the tree's: not the source, and only channel types 0 and 1.
        if (camera != source && (camera->GetChannelType() == 0 || camera->GetChannelType() == 1)) {
            offered.push_back(camera);
            // Zeroed beforehand, so a recording flag of 1 found after the save can only have come
            // from the copy.
            VexSim::SetBlock(kRecorder, kPort, 1004, camera->GetChannelNo(), std::vector<unsigned char>(508, 0));
        }
    }
    ASSERT_GE(offered.size(), 2u);
    std::vector<unsigned char> record(508, 0);
    record[4] = 1;
    VexSim::SetBlock(kRecorder, kPort, 1004, source->GetChannelNo(), record);
    Select(source);

    ASSERT_TRUE(CopyTo([](CCopytoDlg& dialog) {
        // The device's row is found by the name it shows, as it is no camera. One click on its box
        // has to stand for all the cameras under it.
        const QModelIndex device = FindRow(dialog.GetTree()->model(), [](const QModelIndex& index) {
            return index.data().toString() == "Recorder-8CH";
        });
        testsupport::ClickBox(dialog.GetTree(), device);
        QTest::mouseClick(dialog.GetCopyItemBox(0), Qt::LeftButton);
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    }));
    std::vector<int> chosen = State().copyTargetIDs;
    std::vector<int> expected;
    for (CCamera* camera : offered)
        expected.push_back(camera->GetID());
    // The order in which the targets were gathered does not matter. Comparing the sorted lists as
    // wholes also catches a camera too many or one listed twice.
    std::sort(chosen.begin(), chosen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chosen, expected);

    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    for (CCamera* camera : offered)
        EXPECT_EQ(U32(VexSim::GetBlock(kRecorder, kPort, 1004, camera->GetChannelNo()), 4), 1u) << camera->GetName();
}

// "Copy to..." confirmed with nothing ticked copies nothing, and the save
// says so, once: alone when nothing else changed, in one notice with what
// became of the camera's own edit (saved, or failed and listed) otherwise.
TEST_F(RecordScheduleTest, ACopyWithoutTargetsIsToldAtTheSave)
{
    CCamera* camera = Cameras(kRecorder)[0];
    const std::vector<unsigned char> original = VexSim::GetBlock(kRecorder, kPort, 1004, camera->GetChannelNo());
    const QString noTarget = QStringLiteral("No copy target was selected, nothing was copied.");
    // The three cases differ in the camera's own edit: none, one that is written, and one whose
    // write fails. The line about the copy is expected in all of them.
    const struct
    {
        const char* name;
        bool edited;
        bool fails;
        int writes;
        QString head; // the notice before the line on the copy (the failure's: its start)
    } cases[] = {{"unchanged", false, false, 0, QString()},
                 {"edited", true, false, 1, QStringLiteral("Save successful.\n")},
                 {"edited, write failed", true, true, 1, QStringLiteral("Save failed! Failed camera list:")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(camera);
        if (c.edited)
            Box("m_pCheckBoxDVR")->toggle();
        ASSERT_TRUE(CopyTo([](CCopytoDlg& dialog) {
            // Something to copy is ticked but no camera, and the dialog still accepts OK.
            QTest::mouseClick(dialog.GetCopyItemBox(0), Qt::LeftButton);
            QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        }));
        VexSim::ClearCallLog();
        // Planned after the dialog is closed and just before the save, so the failure meets the
        // edit's own write.
        if (c.fails)
            VexSim::FailNext("VEX_SetDVRConfig", 1, 17);
        Save();
        EXPECT_EQ(SetCalls(1005), c.writes);
        const QString notice = LastNotice();
        // The failure notice names the camera and its cause in the middle, so only its start and
        // its end are compared; the other notices are compared whole.
        if (c.fails) {
            EXPECT_TRUE(notice.startsWith(c.head)) << notice.toStdString();
            EXPECT_TRUE(notice.endsWith(QLatin1Char('\n') + noTarget)) << notice.toStdString();
        } else {
            // With no edit the head is empty and the line stands alone; after an edit it follows
            // "Save successful." on a line of its own.
            EXPECT_EQ(notice, c.head + noTarget);
        }
        EXPECT_TRUE(Events().contains(notice)) << "every save's answer joins the event list";
        EXPECT_EQ(m_page->IsModified(), c.fails);
        // The choice is told once.
        VexSim::ClearCallLog();
        // The planned failure is used up by now, so in the failed case this save sends the edit
        // again, and the remark on the copy must not return with it.
        Save();
        EXPECT_FALSE(LastNotice().contains(noTarget)) << LastNotice().toStdString();
        // An edit that is still open would carry over into the next case, so it is dropped here.
        if (m_page->IsModified()) {
            OrkaGUIToolkit::CWarningDlgScript drop({OrkaGUIToolkit::CWarningDlg::DiscardAnswer});
            ASSERT_TRUE(m_page->AskLeave());
        }
    }
    VexSim::SetBlock(kRecorder, kPort, 1004, camera->GetChannelNo(), original);
}

// Under the client's style the page is dark and its labels light; the
// dialogs it opens are light, and their labels must stay dark on them.
TEST_F(RecordScheduleTest, ItsDialogsLabelsAreReadableUnderTheClientStyle)
{
    Orka6300::COrkaApplication::LoadStyle();
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_FALSE(recorder.empty());
    Select(recorder[0]);
    // The darkest or lightest pixel of a label against the corner of its area.
    const auto labelContrast = [](QWidget* window, QLabel* label) {
        // The window is grabbed and not the label alone, so the picture has the background the
        // label really lies on. mapTo turns the label's corner into window coordinates, which grab
        // expects.
        const QImage shot = window->grab(QRect(label->mapTo(window, QPoint(0, 0)), label->size())).toImage();
        // The top right corner is taken as plain background, which holds as long as the text does
        // not reach it.
        const QRgb background = shot.pixel(shot.width() - 1, 0);
        double most = 0;
        // Smoothed edges of the letters lie between the two colours, so the strongest contrast
        // found is the one that tells the text colour.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                most = std::max(most, testsupport::Contrast(shot.pixel(x, y), background));
        return most;
    };
    auto* pageLabel = m_page->findChild<QLabel*>(QStringLiteral("m_pLabelDVRRecord"));
    ASSERT_NE(pageLabel, nullptr);
    EXPECT_GE(labelContrast(m_page.get(), pageLabel), 4.5) << "the page's own \"Record Schedule:\"";
    // Stays 0 when the dialog or its label is not found, so the check at the end fails instead of
    // passing unnoticed.
    double contrast = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CCopytoDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("m_pLabelCopyItemTitle"));
        if (label != nullptr)
            contrast = labelContrast(dialog, label);
        // Closes the dialog; otherwise the click that opened it would not return.
        dialog->reject();
    });
    QTest::mouseClick(Button("m_pBtnCopyto"), Qt::LeftButton);
    // The style belongs to the whole application and would otherwise stay on for the tests that
    // follow.
    qApp->setStyleSheet(QString());
    EXPECT_GE(contrast, 4.5) << "\"The Copied Settings:\" on the copy dialog";
}

// The guide's record schedule step is the real page, and leaving it with
// changes asks whether to save: Cancel keeps the step and the edit.
TEST_F(RecordScheduleTest, TheGuideStepIsThePageAndAsksOnLeaving)
{
    CRecordSchedule* made = nullptr;
    // The guide makes its page through this function, which also notes the pointer so the test can
    // reach the same page. The page then sits in the guide's stack and is freed with it, so the
    // pointer is used only while the guide lives.
    Orka6300::CGuideDlg::SetRecordScheduleMaker([&made] { return made = new CRecordSchedule; });
    {
        Orka6300::CGuideDlg guide;
        guide.show();
        // Two steps forward lead to the record schedule, which the guide counts as page 3.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(guide.findChild<QPushButton*>("pNextBtn"), Qt::LeftButton);
        ASSERT_NE(made, nullptr);
        auto* steps = guide.findChild<QStackedWidget*>("pGuideWidget");
        EXPECT_EQ(steps->currentWidget(), made);
        EXPECT_EQ(made->objectName(), QStringLiteral("page_4"));
        auto* tree = made->findChild<CTreeViewWidget*>("m_pTreeViewWidget");
        CCamera* camera = Cameras(kRecorder)[0];
        // Looks through two levels, groups and their cameras. The fixture's own search cannot
        // serve here, because it works on the tree of the fixture's page and not on the guide's.
        const QModelIndex row = [&] {
            QAbstractItemModel* model = tree->GetModel();
            for (int g = 0; g < model->rowCount(); ++g)
                for (int c = 0; c < model->rowCount(model->index(g, 0)); ++c)
                    if (model->index(c, 0, model->index(g, 0)).data(452).toInt() == camera->GetID())
                        return model->index(c, 0, model->index(g, 0));
            return QModelIndex();
        }();
        ASSERT_TRUE(row.isValid());
        tree->SetCurrentIndex(row);
        made->findChild<QCheckBox*>("m_pCheckBoxDVR")->toggle();
        using OrkaGUIToolkit::CWarningDlg;
        // The answers are used in order: Cancel for the first click on Back, Don't Save for the
        // second.
        OrkaGUIToolkit::CWarningDlgScript answers({CWarningDlg::CancelAnswer, CWarningDlg::DiscardAnswer});
        QTest::mouseClick(guide.findChild<QPushButton*>("pBackBtn"), Qt::LeftButton);
        ASSERT_EQ(answers.Asked().size(), 1);
        EXPECT_EQ(answers.Asked()[0].second,
                  QStringLiteral("Record schedule config parameters have been modified, do you want to save?"));
        // Cancel: the step and the edit stay.
        EXPECT_EQ(guide.CurrentPage(), 3);
        EXPECT_EQ(steps->currentWidget(), made);
        EXPECT_TRUE(made->IsModified());
        // Don't Save: the edit goes, and the guide with the operator.
        QTest::mouseClick(guide.findChild<QPushButton*>("pBackBtn"), Qt::LeftButton);
        // Two questions in all: the second click asked again because Cancel had kept the edit.
        EXPECT_EQ(answers.Asked().size(), 2);
        EXPECT_EQ(guide.CurrentPage(), 2);
        EXPECT_FALSE(made->IsModified());
    }
    // The maker refers to a variable of this test, so it may not stay installed after the test
    // ends.
    Orka6300::CGuideDlg::SetRecordScheduleMaker(Orka6300::ModuleMaker());
}
