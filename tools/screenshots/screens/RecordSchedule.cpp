// The record schedule page on the demo installation with a recorder camera
// loaded and recorded by the demo storage server, its copy dialog, its two
// advanced settings dialogs and its storage server management dialog.

#include <cstring>
#include <vector>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/StorageServerManager.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/RecordSchedule/AdvancedRecordCfg.h"
#include "ui/RecordSchedule/AdvancedSnapshotCfg.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/RecordSchedule/State/ChannelTable.h"

namespace {

using OrkaScreens::CControllerSession;
using OrkaScreens::WaitUntil;

// Both the server login and the simulator's block calls use this address, so they reach the same
// device.
const char* const kStorage = "127.0.0.31";

// Goes through the cameras of every group and keeps the one with the lowest channel number at the
// recorder's address: channels 3, 1, 2 give 1. On equal numbers the first one met stays. Returns
// null when no camera has that address, which both callers check.
orka6300::CCamera* FirstRecorderCamera()
{
    std::vector<orka6300::CGroupManager::GroupRef> groups;
    orka6300::GetGroupManager()->GetGroupList(groups);
    orka6300::CCamera* found = nullptr;
    for (const auto& group : groups) {
        std::vector<orka6300::CGroup::CameraRef> cameras;
        group->GetCameraList(cameras);
        for (const auto& camera : cameras) {
            if (camera->GetLoginInfo().address == "127.0.0.11" &&
                (found == nullptr || camera->GetChannelNo() < found->GetChannelNo()))
                found = camera.get();
        }
    }
    // The pointer is borrowed and outlives the local lists, so it is good only as long as the
    // loaded installation keeps the camera.
    return found;
}

// The camera placed in the demo storage server's table, recording there weekdays.
int PutOnDemoStorageServer(orka6300::CCamera* camera)
{
    DeviceLoginInfo login;
    login.address = kStorage;
    login.port = 8000;
    login.userName = "admin";
    login.password = "Demo.Store";
    orka6300::CStorageServerManager::ServerRef server =
        orka6300::GetStorageServerManager()->AddStorageServer("Demo Storage Server", login);
    if (!server)
        return -1;
    server->Login(true);
    // The blocks are read and the camera assigned only after this wait for the login.
    WaitUntil([&] { return server->IsLogin(); });
    ChannelTable::Table table;
    // The table is read from the device, extended in memory and written back, so entries already
    // in it are kept.
    table.pages.push_back(VexSim::GetBlock(kStorage, 8000, 1062, 0));
    table.pageCount = 1;
    ChannelTable::Identity id;
    id.login = camera->GetLoginInfo();
    id.devicePort = id.login.port;
    id.channelNo = camera->GetChannelNo();
    int page = -1;
    int channel = -1;
    // Without a place in the table nothing is written to the device, but the camera is still
    // assigned to the server below.
    if (ChannelTable::AddChannelToTable(table, id, page, channel)) {
        VexSim::SetBlock(kStorage, 8000, 1062, 0, table.pages[0]);
        std::vector<unsigned char> record(508, 0);
        record[4] = 1;
        // Each day takes 64 bytes from offset 36, so days 0 to 4 start at 36, 100, 164, 228 and
        // 292. Day 2, for example, sets byte 164 to 7 and byte 166 to 19. The last two days stay
        // zero.
        for (int day = 0; day < 5; ++day) {
            unsigned char* segment = record.data() + 36 + day * 64;
            segment[0] = 7;
            segment[2] = 19;
            segment[4] = 0;
        }
        // Written under the channel AddChannelToTable gave out, not under the camera's own channel
        // number.
        VexSim::SetBlock(kStorage, 8000, 1004, channel, record);
    }
    if (!camera->SetStorageServerID(server->GetID()))
        return -1;
    return server->GetID();
}

// Searches depth first: a row is tested before the rows below it, and the first match ends the
// search. An invalid index means the camera is not in the model.
QModelIndex RowOf(QAbstractItemModel* model, int cameraID, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // A missing value would convert to 0 and match a camera with ID 0, so validity is tested
        // first.
        if (index.data(452).isValid() && index.data(452).toInt() == cameraID)
            return index;
        const QModelIndex below = RowOf(model, cameraID, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// The choices offered to the snapshot dialog: two resolutions, a timed interval from 1000 ms to
// 604800000 ms (seven days), and a fixed list of event intervals. The 5000 used in the snapshot
// screen lies inside the timed range.
const char* const kJpegAbility = R"(<JpegCaptureAbility version="2.0"><channelNO>1</channelNO><SchedCapture>
<TimingCap><ResolutionEntry><resolutionName>CIF</resolutionName><index>0</index></ResolutionEntry>
<ResolutionEntry><resolutionName>4CIF</resolutionName><index>2</index></ResolutionEntry><intervalUnit>ms</intervalUnit>
<interval min="1000" max="604800000"/><TimeSlot><slotNum>8</slotNum></TimeSlot></TimingCap>
<EventCap><ResolutionEntry><resolutionName>CIF</resolutionName><index>0</index></ResolutionEntry>
<ResolutionEntry><resolutionName>4CIF</resolutionName><index>2</index></ResolutionEntry>
<interval opt="0,1,2,3,6,8"/><capTimes min="1" max="10"/></EventCap></SchedCapture></JpegCaptureAbility>)";

// The page with the recorder's first camera loaded.
Orka6300::CRecordSchedule* Page()
{
    // On the heap because the returned page still needs it. Qt deletes children in the order they
    // were added, so a session parented after the page's constructor has run goes last.
    auto* session = new CControllerSession(nullptr);
    auto* page = new Orka6300::CRecordSchedule;
    // The session goes after the page's own children.
    session->setParent(page);
    page->resize(1100, 680);
    // Without a recorder camera the page is returned with nothing loaded or selected.
    if (orka6300::CCamera* camera = FirstRecorderCamera()) {
        // The server has to be in place before OnUserLogin, so that the page loads with it.
        PutOnDemoStorageServer(camera);
        page->OnUserLogin();
        page->show();
        auto* tree = page->findChild<CTreeViewWidget*>("m_pTreeViewWidget");
        const QModelIndex row = RowOf(tree->GetModel(), camera->GetID());
        if (row.isValid())
            tree->SetCurrentIndex(row);
    }
    OrkaGUIToolkit::qWait(200);
    return page;
}

} // namespace

ORKA_SCREEN("record-schedule-page") { return Page(); }

// The page's copy dialog, as "Copy to..." opens it, with two cameras and the
// encoder record schedule ticked. It stands alone and takes the hidden page
// (holding the session) with it when it goes, after its own models.
ORKA_SCREEN("copy-settings-dialog")
{
    Orka6300::CRecordSchedule* page = Page();
    // Filled in by NewCopyDialog; the model is used below to tick the cameras.
    CCheckedEncodeGroupModel* targets = nullptr;
    CCopytoDlg* dialog = page->NewCopyDialog(targets);
    // Changing the parent resets a widget's window flags unless they are passed along, and the
    // dialog would lose its own.
    dialog->setParent(nullptr, dialog->windowFlags());
    // A child that was hidden explicitly stays hidden when its parent is shown, so the page does
    // not appear inside the dialog.
    page->hide();
    page->setParent(dialog);
    const QModelIndex first = targets->index(0, 0);
    // Rows count from 0 below the first group, so these two calls tick its second and third
    // cameras.
    targets->setData(targets->index(1, 0, first), Qt::Checked, Qt::CheckStateRole);
    targets->setData(targets->index(2, 0, first), Qt::Checked, Qt::CheckStateRole);
    dialog->GetTree()->expandAll();
    dialog->GetTree()->header()->resizeSection(0, 260);
    dialog->GetCopyItemBox(0)->setChecked(true);
    return dialog;
}

ORKA_SCREEN("advanced-record-settings")
{
    auto* dialog = new CAdvancedRecordCfg(nullptr, false);
    std::uint8_t record[508] = {};
    const std::uint32_t post = 2;
    const std::uint32_t pre = 3;
    const std::uint32_t days = 30;
    // memcpy puts the values into the byte block without regard to alignment. They fill bytes 484
    // to 495 without a gap, four bytes each.
    std::memcpy(record + 484, &post, 4);
    std::memcpy(record + 488, &pre, 4);
    std::memcpy(record + 492, &days, 4);
    record[497] = 1;
    std::uint8_t extension[36] = {};
    dialog->SetRecordBlock(record);
    dialog->SetRecordExtensionBlock(extension);
    dialog->ShowRecordParameters(true);
    return dialog;
}

ORKA_SCREEN("advanced-record-settings-server")
{
    auto* dialog = new CAdvancedRecordCfg(nullptr, true);
    // An all-zero record, and no extension block as in the screen above.
    std::uint8_t record[508] = {};
    dialog->SetRecordBlock(record);
    dialog->ShowRecordParameters(false);
    return dialog;
}

ORKA_SCREEN("advanced-snapshot-settings")
{
    auto* dialog = new CAdvancedSnapshotCfg(nullptr);
    dialog->SetCaptureAbility(CapabilitySet::JpegCaptureAbility(std::string(kJpegAbility)));
    std::uint8_t block[1840] = {};
    const std::uint32_t interval = 5000;
    std::memcpy(block + 8, &interval, 4);
    const std::uint16_t quality = 1;
    // Two bytes only: the field ends at byte 7, and a four-byte write would run over the interval
    // already stored from byte 8.
    std::memcpy(block + 6, &quality, 2);
    const std::uint32_t eventInterval = 2;
    std::memcpy(block + 28, &eventInterval, 4);
    block[24] = 2;
    block[1760] = 3;
    dialog->SetSnapshotParameters(-1, 1, block, true, true);
    return dialog;
}

ORKA_SCREEN("storage-server-management-dialog")
{
    auto* session = new CControllerSession(nullptr);
    // If there is no recorder camera the dialog still opens, without the demo server.
    if (orka6300::CCamera* camera = FirstRecorderCamera())
        PutOnDemoStorageServer(camera);
    QWidget* dialog = Orka6300::CRecordSchedule::CreateStorageServerDialog(nullptr);
    // Ties the session's life to the returned dialog, which deletes it after the children it
    // already has.
    session->setParent(dialog);
    OrkaGUIToolkit::qWait(200);
    return dialog;
}
