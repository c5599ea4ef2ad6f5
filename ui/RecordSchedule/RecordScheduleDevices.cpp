/*
 * Reads one camera's schedule blocks from its device and storage server into a shared
 * RecordScheduleState, then writes the changed ones back and repeats the write for the copy
 * targets. Load fills the working blocks and the read flags; Save compares working with reference
 * and refuses to write a changed device block that was never read. A storage server holds its
 * cameras in a paged channel table, so a move edits one page in memory and sends that page whole.
 * Failures are collected in the state by camera name, beside the names whose devices took a write
 * and the names placed on their server. Copy borrows the login, identity and table fields of the
 * same state, so it runs after the loaded camera's own save.
 */
#include "ui/RecordSchedule/RecordScheduleDevices.h"

#include <cstring>

#include "Base/Log.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/PublicClientController.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Remote/ChannelParamAccessor.h"
#include "logical/Remote/DeviceParamAccessor.h"

namespace {

const char* const kLogger = "hnw";
// A holiday write the device answers with this code still counts as done.
const int kHolidayAccepted = 23;

// Compares raw bytes, padding included, so both blocks must come from the same zeroing or copying,
// or an unchanged block counts as changed. Taking the arguments by reference keeps an array's full
// size in sizeof; as a pointer only the pointer's size would be compared.
template <class Block>
bool Differ(const Block& a, const Block& b)
{
    return std::memcmp(&a, &b, sizeof(Block)) != 0;
}

QString TargetName(const CopyTargetRecord& target)
{
    return OrkaGUIToolkit::ConvertToUnicode(target.camera.cameraName.c_str());
}

} // namespace

CRecordScheduleDevices::CRecordScheduleDevices(RecordScheduleState& state)
    : m_state(state), m_channels(std::make_unique<CChannelParamAccessor>()),
      m_devices(std::make_unique<CDeviceParamAccessor>()), m_basicCapability(std::string()),
      m_jpegAbility(std::string()), m_recordAbility(std::string())
{}

CRecordScheduleDevices::~CRecordScheduleDevices() = default;

// Runs a pending login wait once and clears it, so a later test of the same member is false and
// the stored login ID is used instead. Callers test the member first, because calling an empty
// std::function throws.
int CRecordScheduleDevices::Waited(LoginWait& wait)
{
    const int loginID = wait();
    wait = nullptr;
    return loginID;
}

// Passes the result of a write through unchanged and, on success, notes the camera's name. The
// name stays noted when a later write for the same camera fails, so a camera can be both here and
// among the failed ones.
bool CRecordScheduleDevices::Took(const QString& name, bool written)
{
    if (written)
        m_state.deviceTookNames.insert(name);
    return written;
}

QString CRecordScheduleDevices::CurrentName() const
{
    return OrkaGUIToolkit::ConvertToUnicode(m_state.cameraRecord.cameraName.c_str());
}

// The two lists grow together: the message at index i belongs to the name at index i. Append to
// both or the pairs shift.
void CRecordScheduleDevices::Fail(const QString& name, const QString& message)
{
    m_state.failedNames << name;
    m_state.failedMessages << message;
}

// Translates the text and adds the SDK's last error, so it has to be called before another SDK
// call can replace that error. Failures that carry their own code or reason go through Fail
// instead.
void CRecordScheduleDevices::FailWithError(const QString& name, const char* text)
{
    Fail(name, tr(text) + QLatin1Char(' ') + LastErrorText());
}

QString CRecordScheduleDevices::LastErrorText() const
{
    return CPublicClientController::GetErrorInfoByCode(1, static_cast<int>(VEX_GetLastError()));
}

// ---- load ----------------------------------------------------------------

void CRecordScheduleDevices::Load(bool hasServer)
{
    RecordScheduleState& state = m_state;
    bool newDevice = false;
    if (m_deviceLogin) {
        // A finished login counts as a new device only if it succeeded and differs from the stored
        // one. With 4 stored, a result of 6 refreshes the device data below, 4 keeps it, and -1 is
        // stored without a refresh.
        const int login = Waited(m_deviceLogin);
        newDevice = login != -1 && login != state.loginID;
        state.loginID = login;
    } else {
        // No login was pending, so the session the device already has is taken over; the device
        // data is read again only if that session differs from the last one used.
        newDevice = state.deviceLoginID != state.loginID;
        state.loginID = state.deviceLoginID;
    }
    unsigned int error = 0;
    if (newDevice) {
        std::memset(state.deviceInfo, 0, sizeof state.deviceInfo);
        m_devices->GetParam1100(state.loginID, state.deviceInfo);
        // Each capability is parsed into a fresh object, so nothing of the previous device stays
        // behind in it.
        m_basicCapability = CapabilitySet::BasicCapability(std::string());
        CapabilitySet::BasicCapability::GetBasicCapability(m_basicCapability, error, state.loginID);
        m_recordAbility = CapabilitySet::RecordAbility(std::string());
        CapabilitySet::RecordAbility::GetRecordAbility(m_recordAbility, error, state.loginID);
    }
    // The device's own segment count is used only if it is reported and positive: a
    // RecordScheduleNum of 8 gives 8, while 0 or an absent ability gives kSegmentsPerDay.
    state.recordSegments = m_recordAbility.present && m_recordAbility.RecordScheduleNum > 0
                               ? static_cast<int>(m_recordAbility.RecordScheduleNum)
                               : kSegmentsPerDay;
    // Asked on each load, unlike the abilities above, because the query takes the channel as well
    // as the login: two cameras of one device may answer differently.
    m_jpegAbility = CapabilitySet::JpegCaptureAbility(std::string());
    CapabilitySet::JpegCaptureAbility::GetJpegCaptureAbility(m_jpegAbility, error, state.loginID, state.channel,
                                                             std::string());
    const CapabilitySet::TimingCap& timing = m_jpegAbility.schedCapture.timingCap;
    state.captureSegments =
        timing.timeSlot.present && timing.timeSlot.slotNum > 0 ? timing.timeSlot.slotNum : kSegmentsPerDay;
    state.captureHoliday = timing.holidayDay.present || timing.holidayTimeSlot.present;

    RecordBlocks& w = state.working;
    ReadFlags& read = state.read;
    // Each block is reset before it is read, so the previous camera's values cannot pass for this
    // one's. The flag set from the read's result is what later lets Save write the block.
    w.record = RecordParamBlock();
    read.record = m_channels->GetParam1004(state.loginID, state.channel, &w.record) == 0;
    std::memset(w.extension, 0, sizeof w.extension);
    read.extension = m_channels->GetParam6118(state.loginID, state.channel, w.extension) == 0;
    w.holiday = HolidayRecordBlock();
    read.holiday = m_channels->GetParam1252(state.loginID, state.channel, &w.holiday) == 0;
    // The capability decides whether the capture schedule is read at all. Without it read.capture
    // is false, which is no error, since the save tests the same support flag before it looks at
    // the block.
    state.supportCaptureSchedule = m_jpegAbility.schedCapture.hasScheduleParam;
    w.capture = CaptureScheduleBlock();
    read.capture =
        state.supportCaptureSchedule && m_channels->GetParam1282(state.loginID, state.channel, &w.capture) == 0;
    state.supportJpegCfg = m_jpegAbility.schedCapture.hasCaptureParam;
    std::memset(w.snapshot, 0, sizeof w.snapshot);
    read.snapshot = state.supportJpegCfg && m_channels->GetParam1280(state.loginID, state.channel, w.snapshot) == 0;

    // The channel table is loaded again only for a new server session; otherwise the one in the
    // state is kept. A pending login is judged as for the device above, and without one an
    // existing server session is taken over.
    bool newServer = false;
    if (m_serverLogin) {
        const int login = Waited(m_serverLogin);
        newServer = login != -1 && login != state.ssLoginID;
        state.ssLoginID = login;
    } else if (hasServer && state.ssObjectLoginID != state.ssLoginID) {
        newServer = true;
        state.ssLoginID = state.ssObjectLoginID;
    }
    if (newServer)
        LoadStorageServerChannels();
}

// Uses the session and the CVR flag in the state, so both must be set for the wanted server before
// this is called.
void CRecordScheduleDevices::LoadStorageServerChannels()
{
    LoadChannelTable(m_state.ssLoginID, m_state.cvr, m_state.table);
}

// Reads the whole channel table of one server: the first page tells how many there are, and the
// rest are fetched by group number. A pageCount of 3 means the first page plus groups 1 and 2.
// Without storage server support the table is left untouched.
void CRecordScheduleDevices::LoadChannelTable(int loginID, bool cvr, ChannelTable::Table& table)
{
    if (!m_state.supportStorageServer)
        return;
    table.cvr = cvr;
    ChannelTable::Page first = ChannelTable::EmptyPage();
    // A failed read puts an empty page in place of whatever the buffer holds, so the counts below
    // are worked out from an empty table and pages still has its first entry.
    if (m_devices->GetParam1062(loginID, first.data()) != 0) {
        // Shown on the GUI thread once the worker is done.
        m_state.pendingNotices << LastErrorText();
        first = ChannelTable::EmptyPage();
    }
    table.pageCount = ChannelTable::PageCountOf(first);
    table.digitalChannelCount = ChannelTable::DigitalChannelCountOf(first);
    table.pages.clear();
    table.pages.push_back(first);
    for (int group = 1; group < table.pageCount; ++group) {
        ChannelTable::Page page = ChannelTable::EmptyPage();
        m_devices->GetParam1062ByChannel(loginID, group, page.data());
        table.pages.push_back(page);
    }
}

bool CRecordScheduleDevices::ReadHolidaySupport()
{
    m_state.supportHoliday = m_channels->GetParam1240(m_state.loginID);
    return m_state.supportHoliday;
}

// Finds the loaded camera in the server's table and reads its record parameters there. When there
// is no match, nvrChannel and the blocks keep their values and result.found stays false.
CRecordScheduleDevices::ServerChannel CRecordScheduleDevices::ReadServerChannel()
{
    RecordScheduleState& state = m_state;
    ServerChannel result;
    ORKA_LOG_INFO(kLogger, "MatchNVRChannel Begin...");
    const ChannelTable::MatchResult match = ChannelTable::MatchNVRChannel(state.table, state.identity, true);
    if (!match.found) {
        ORKA_LOG_ERROR(kLogger, "MatchNVRChannel failed.");
        return result;
    }
    result.found = true;
    state.nvrChannel = match.channel;
    ORKA_LOG_INFO(kLogger, "MatchNVRChannel success, Channel NO:%d", state.nvrChannel);

    // CVR settings come as one block for a whole page of channels, so the group is worked out from
    // the channel. A failed read is reported in cvrFailed but does not stop the record parameters
    // from being read.
    if (state.cvr) {
        const int group = ChannelTable::PageOfChannel(state.nvrChannel);
        if (m_devices->GetParam6013(state.ssLoginID, group, state.working.cvr) != 0)
            result.cvrFailed = true;
        else
            state.read.cvr = true;
        // The reference copies are what SaveCurrent compares with later; without them an untouched
        // server schedule would look edited.
        std::memcpy(state.reference.cvr, state.working.cvr, sizeof state.reference.cvr);
    }
    state.read.serverRecord =
        m_channels->GetParam1004(state.ssLoginID, state.nvrChannel, &state.working.serverRecord) == 0;
    state.reference.serverRecord = state.working.serverRecord;
    return result;
}

// The list starts zeroed, and HddNumbers picks the disk numbers out of the raw bytes.
std::vector<int> CRecordScheduleDevices::ReadHddNumbers()
{
    std::vector<std::uint8_t> list(kHddListSize, 0);
    m_devices->GetParam1054(m_state.ssLoginID, list.data());
    return ChannelTable::HddNumbers(list.data(), kHddListSize);
}

// ---- save ----------------------------------------------------------------

void CRecordScheduleDevices::Save()
{
    // The loaded camera goes first: its save settles the server session and the channel that Copy
    // starts from. Copy runs even if this save recorded a failure.
    SaveCurrent();
    if (!m_state.copyTargetRecords.isEmpty())
        Copy();
}

// Writes only the blocks that differ from the reference and stops at the first failure; blocks
// written before it stay on the device. The returns use the comma operator: reason is assigned
// first, then false is returned.
bool CRecordScheduleDevices::SaveRecordParameters(QString& reason)
{
    RecordScheduleState& state = m_state;
    RecordBlocks& w = state.working;
    const RecordBlocks& r = state.reference;
    const QString unread = tr("The parameters could not be read from the device.");
    const QString name = CurrentName();
    if (Differ(w.record, r.record)) {
        // An edited block whose read failed is not sent, since the parts the user did not edit
        // would be blank rather than the device's own values.
        if (!state.read.record)
            return reason = unread, false;
        if (!Took(name, m_channels->SetParam1005(state.loginID, state.channel, &w.record) >= 0))
            return reason = LastErrorText(), false;
    }
    if (Differ(w.extension, r.extension)) {
        if (!state.read.extension)
            return reason = unread, false;
        if (!Took(name, m_channels->SetParam6119(state.loginID, state.channel, w.extension) >= 0))
            return reason = LastErrorText(), false;
    }
    if (Differ(w.holiday, r.holiday)) {
        if (!state.read.holiday)
            return reason = unread, false;
        // This call's result is itself the error code, so the message is built from it and not
        // from the last error. Both 0 and kHolidayAccepted pass.
        const int result = m_channels->SetParam1253(state.loginID, state.channel, &w.holiday);
        if (!Took(name, result == 0 || result == kHolidayAccepted))
            return reason = CPublicClientController::GetErrorInfoByCode(1, result), false;
    }
    return true;
}

// Works like SaveRecordParameters, but each block is considered only if the device supports it.
// The snapshot settings go first, and the capture schedule is not tried if they fail.
bool CRecordScheduleDevices::SaveSnapshotParameters(QString& reason)
{
    RecordScheduleState& state = m_state;
    RecordBlocks& w = state.working;
    const RecordBlocks& r = state.reference;
    const QString unread = tr("The parameters could not be read from the device.");
    const QString name = CurrentName();
    if (state.supportJpegCfg && Differ(w.snapshot, r.snapshot)) {
        if (!state.read.snapshot)
            return reason = unread, false;
        if (!Took(name, m_channels->SetParam1281(state.loginID, state.channel, w.snapshot) >= 0))
            return reason = LastErrorText(), false;
    }
    if (state.supportCaptureSchedule && Differ(w.capture, r.capture)) {
        if (!state.read.capture)
            return reason = unread, false;
        if (!Took(name, m_channels->SetParam1283(state.loginID, state.channel, &w.capture) >= 0))
            return reason = LastErrorText(), false;
    }
    return true;
}

// Saves the loaded camera in two parts, first its device, then its storage server. A device
// failure is recorded but does not return, so the server part still runs. The server part either
// moves the camera to another server or, on the same one, writes only if something changed.
void CRecordScheduleDevices::SaveCurrent()
{
    RecordScheduleState& state = m_state;
    const QString name = CurrentName();
    if (m_deviceLogin)
        state.loginID = Waited(m_deviceLogin);
    // The storage server choice this client keeps was refused: the devices stay as they are.
    if (state.choiceRefusedNames.contains(name))
        return;
    // The chain records at most one device failure: a failed login skips both writes, and failed
    // record parameters skip the snapshot ones.
    QString reason;
    if (state.loginID == -1) {
        Fail(name, tr("Login failed!"));
    } else if (!SaveRecordParameters(reason)) {
        Fail(name, tr("Save DVR record parameters failed!") + QLatin1Char(' ') + reason);
    } else if (!SaveSnapshotParameters(reason)) {
        Fail(name, tr("Save DVR snapshot parameters failed!") + QLatin1Char(' ') + reason);
    }
    if (state.chosenServerKnown)
        state.cvr = state.chosenServerCvr;

    ChannelTable::Table newTable;
    // For a change from server 3 to 5, server 5 is reached first, the camera is taken off 3, and
    // then it is put on 5. For a change from 3 to -1 (no server), reached is false without a
    // failure being recorded, and only the removal is done.
    if (state.oldStorageServerID != state.storageServerID) {
        // The new server is reached and has room before the old one lets
        // the camera go, so a refused move leaves the camera recorded.
        if (m_serverLogin)
            state.ssLoginID = Waited(m_serverLogin);
        const bool reached = ReachNewServer(name, newTable);
        if (state.storageServerID != -1 && !reached)
            return;
        if (!MoveOffOldServer(name))
            return;
        // With no server chosen, being let go by the old one completes the choice, so the camera
        // counts as placed here.
        if (state.storageServerID == -1)
            state.placedNames.insert(name);
        if (!reached)
            return;
    } else {
        // On the same server there is nothing to write if the schedule is unchanged and, for CVR,
        // its block too. A server that is not CVR still gets the camera's entry written again when
        // credentialsDiffer is set.
        if (!Differ(state.working.serverRecord, state.reference.serverRecord) &&
            (!state.cvr || !Differ(state.working.cvr, state.reference.cvr))) {
            ORKA_LOG_INFO(kLogger, "No Storage Server paremeter was modifed!");
            if (state.cvr || !state.credentialsDiffer)
                return;
        }
        if (!ReachNewServer(name, newTable))
            return;
    }
    if (!PutOnNewServer(name, newTable))
        return;
    // Marked before the schedule is written: the camera is on the server by now, and a failed
    // schedule write does not undo that.
    state.placedNames.insert(name);
    WriteServerSchedule(name);
}

// Must run before PutOnNewServer, which replaces the session, the CVR flag and the table this
// removal depends on. Without a session or a channel no removal is tried, and true lets the move
// go on.
bool CRecordScheduleDevices::MoveOffOldServer(const QString& name)
{
    if (m_state.ssLoginID == -1 || m_state.nvrChannel == -1)
        return true;
    // The table is the old server's, read with its own CVR flag.
    return RemoveFromServerTable(name, m_state.ssLoginID, m_state.nvrChannel);
}

bool CRecordScheduleDevices::RemoveFromServerTable(const QString& name, int ssLoginID, int channel)
{
    RecordScheduleState& state = m_state;
    ORKA_LOG_INFO(kLogger, "Remove StorageServer Channel, Channel NO:%d", channel);
    // The channel is cleared in the table in memory first, because the write sends the bytes of
    // that page. Only the page holding the channel is sent.
    const int page = ChannelTable::PageOfChannel(channel);
    if (!ChannelTable::RemoveChannelFromTable(state.table, channel) ||
        !Took(name, m_devices->SetParam1063ByChannel(ssLoginID, page, state.table.pages[page].data()) == 0)) {
        FailWithError(name, "Set storage server channel failed!");
        ORKA_LOG_ERROR(kLogger, "Remove StorageServer Channel failed.");
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Remove StorageServer Channel success, NVRUserID:%d", ssLoginID);
    return true;
}

// Logs in to the chosen server, loads its table into the caller's copy and checks that the camera
// is there or would fit. Nothing is written to the server or to state.table, so the caller can
// still give up the move.
bool CRecordScheduleDevices::ReachNewServer(const QString& name, ChannelTable::Table& table)
{
    RecordScheduleState& state = m_state;
    if (m_newServerLogin)
        state.newSSLoginID = Waited(m_newServerLogin);
    if (state.newSSLoginID == -1) {
        // A chosen server that cannot be reached keeps the camera where it was.
        if (state.storageServerID != -1)
            Fail(name, tr("Login failed!"));
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Set New Storage Server...");
    LoadChannelTable(state.newSSLoginID, state.chosenServerCvr, table);
    // A camera already in the table needs no free place, so this comes before the check for a full
    // table.
    if (ChannelTable::MatchNVRChannel(table, state.identity, true).found)
        return true;
    if (ChannelTable::IsChannelTableFull(table)) {
        Fail(name, tr("Set storage server channel failed!") + QLatin1Char(' ') + tr("Channels reach max."));
        return false;
    }
    // Adding changes the table it is given, so the attempt is made on a copy. The caller's table
    // stays as read, and PutOnServerTable makes the real entry in it later.
    ChannelTable::Table trial = table;
    int page = -1;
    int channel = -1;
    if (!ChannelTable::AddChannelToTable(trial, state.identity, page, channel)) {
        ORKA_LOG_ERROR(kLogger, "Add Channel To New Storage Server failed.");
        Fail(name, tr("Set storage server channel failed!") + QLatin1Char(' ') + tr("Channels reach max."));
        return false;
    }
    return true;
}

// Session, CVR flag and table change together, since the calls that follow take all three from the
// state and would otherwise mix two servers. The channel found or added is stored straight into
// nvrChannel.
bool CRecordScheduleDevices::PutOnNewServer(const QString& name, ChannelTable::Table& table)
{
    m_state.ssLoginID = m_state.newSSLoginID;
    m_state.cvr = m_state.chosenServerCvr;
    m_state.table = table;
    return PutOnServerTable(name, m_state.nvrChannel);
}

// Gives the camera in state.identity a channel on the server in the state. A camera already listed
// keeps its number, and its page is sent again if the match names one; otherwise an entry is added
// and its page sent. For an added entry, channel is set only once the server has taken the page.
bool CRecordScheduleDevices::PutOnServerTable(const QString& name, int& channel)
{
    RecordScheduleState& state = m_state;
    const ChannelTable::MatchResult match = ChannelTable::MatchNVRChannel(state.table, state.identity, false);
    if (match.found) {
        channel = match.channel;
        ORKA_LOG_INFO(kLogger, "Channel already existed in New Storage Server, Channel No:%d", match.channel);
        if (match.page >= 0 &&
            !Took(name, m_devices->SetParam1063ByChannel(state.ssLoginID, match.page,
                                                         state.table.pages[match.page].data()) == 0)) {
            FailWithError(name, "Set storage server channel failed!");
            return false;
        }
        return true;
    }
    if (ChannelTable::IsChannelTableFull(state.table)) {
        Fail(name, tr("Set storage server channel failed!") + QLatin1Char(' ') + tr("Channels reach max."));
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Add Channel To New Storage Server...");
    int page = -1;
    int added = -1;
    if (!ChannelTable::AddChannelToTable(state.table, state.identity, page, added)) {
        ORKA_LOG_ERROR(kLogger, "Add Channel To New Storage Server failed.");
        FailWithError(name, "Set storage server channel failed!");
        return false;
    }
    if (!Took(name, m_devices->SetParam1063ByChannel(state.ssLoginID, page, state.table.pages[page].data()) == 0)) {
        FailWithError(name, "Set storage server channel failed!");
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Add Channel To New Storage Server success, NVRUserID:%d, Channel NO:%d.", state.ssLoginID,
                  added);
    channel = added;
    return true;
}

bool CRecordScheduleDevices::WriteServerSchedule(const QString& name)
{
    RecordScheduleState& state = m_state;
    const int group = ChannelTable::PageOfChannel(state.nvrChannel);
    // The CVR block covers a whole page and is written back whole, so it is read again from the
    // server now in use. Starting from an older block would overwrite the other channels'
    // settings.
    if (state.cvr) {
        std::uint8_t* cvr = state.working.cvr;
        std::memset(cvr, 0, ChannelTable::kCvrBlockSize);
        if (m_devices->GetParam6013(state.ssLoginID, group, cvr) != 0)
            ORKA_LOG_ERROR(kLogger, "Get CVR Record Channel Info failed. Error Code:%d", VEX_GetLastError());
        std::memcpy(state.reference.cvr, cvr, ChannelTable::kCvrBlockSize);
        ORKA_LOG_INFO(kLogger, "Set CVR Record Channel Info...");
    }
    // The -1 tells Copy that there is no channel whose disk choice could be handed to the targets.
    // A failed CVR write alone does not lead here, because WriteServerChannel still returns true
    // then.
    if (!WriteServerChannel(name, state.nvrChannel, state.working.cvr, state.hddChoice)) {
        state.nvrChannel = -1;
        return false;
    }
    return true;
}

// Sets the disk in the caller's CVR block and sends it, then writes the record schedule. A CVR
// failure is recorded but the schedule is still written, and the result speaks for the schedule
// alone. Channels count from 1, so channel 1 is slot 0 of its page.
bool CRecordScheduleDevices::WriteServerChannel(const QString& name, int channel, std::uint8_t* cvrBlock, int hdd)
{
    RecordScheduleState& state = m_state;
    if (state.cvr) {
        ChannelTable::SetCvrChannelHdd(cvrBlock, channel, hdd);
        ORKA_LOG_INFO(kLogger, "CVR Record Channel Info: struChanStatus[%d].wChannelNO=%d",
                      (channel - 1) % ChannelTable::kChannelsPerPage, channel);
        if (!Took(name,
                  m_devices->SetParam6014(state.ssLoginID, ChannelTable::PageOfChannel(channel), cvrBlock) == 0)) {
            ORKA_LOG_ERROR(kLogger, "Set CVR Record Channel Info failed, Error Code:%d", VEX_GetLastError());
            FailWithError(name, "Set storage server record channel information failed!");
        } else {
            ORKA_LOG_INFO(kLogger, "Set CVR Record Channel Info sucess.");
        }
    }
    ORKA_LOG_INFO(kLogger, "Set Record Parameters...");
    if (!Took(name, m_channels->SetParam1005(state.ssLoginID, channel, &state.working.serverRecord) == 0)) {
        ORKA_LOG_ERROR(kLogger, "Set Record Parameters failed, Error Code:%d", VEX_GetLastError());
        FailWithError(name, "Set storage server record parameters failed!");
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Set Record Parameters success, Channel NO:%d", channel);
    return true;
}

// ---- copy ----------------------------------------------------------------

void CRecordScheduleDevices::TakeTarget(const CopyTargetRecord& target)
{
    ChannelTable::Identity& id = m_state.identity;
    id.login = target.login;
    id.devicePort = target.camera.deviceWord;
    id.channelNo = target.camera.channelNo;
    id.smsID = target.smsID;
    id.sms = target.sms;
    m_state.cameraRecord = target.camera;
}

// Copies in the order devices, removal from old servers, entry on the chosen server. The removal
// and entry passes run only if the server schedule is among the copied items, and the last one
// also needs the chosen server to be known.
void CRecordScheduleDevices::Copy()
{
    RecordScheduleState& state = m_state;
    // What the targets borrow, put back at the end.
    const int loginID = state.loginID;
    const int channel = state.channel;
    const int ssLoginID = state.ssLoginID;
    const ChannelTable::Identity identity = state.identity;
    const orka6300::CameraStruct cameraRecord = state.cameraRecord;
    const RecordParamBlock record = state.working.record;
    // The disk is read from the loaded camera's slot in the CVR block, so the targets get the same
    // choice; without a channel it is -1.
    const int hdd = state.nvrChannel != -1 ? ChannelTable::CvrChannelHdd(state.working.cvr, state.nvrChannel) : -1;

    state.working.record = CopyRecordBlock(record);
    CopyToDevices();
    if (state.copyItems.serverRecord) {
        CopyOffOldServers();
        // The removal pass may leave the session of some target's old server here, while the next
        // pass loads its table through this field.
        state.ssLoginID = ssLoginID;
        if (state.chosenServerKnown)
            CopyOntoServer(hdd);
    }

    state.loginID = loginID;
    state.channel = channel;
    state.ssLoginID = ssLoginID;
    state.identity = identity;
    state.cameraRecord = cameraRecord;
    state.working.record = record;
    if (state.chosenServerKnown)
        state.cvr = state.chosenServerCvr;
}

// Each failure ends the work on that target's device and goes on to the next target, so a failed
// record write also skips that target's snapshot settings. All chosen blocks are sent without
// comparing, since a target's present values are not read.
void CRecordScheduleDevices::CopyToDevices()
{
    RecordScheduleState& state = m_state;
    const CopyItemFlags& items = state.copyItems;
    const QString unread = tr("The parameters could not be read from the device.");
    for (const CopyTargetRecord& target : state.copyTargetRecords) {
        state.loginID = target.loginID;
        state.channel = target.channel;
        const QString name = TargetName(target);
        // The storage server choice this client keeps was refused: the devices stay as they are.
        if (state.choiceRefusedNames.contains(name))
            continue;
        if (items.encoderRecord) {
            if (target.loginID == -1) {
                Fail(name, tr("Login failed!"));
                continue;
            }
            if (!state.read.record) {
                Fail(name, tr("Save DVR record parameters failed!") + QLatin1Char(' ') + unread);
                continue;
            }
            if (!Took(name, m_channels->SetParam1005(target.loginID, target.channel, &state.working.record) >= 0)) {
                FailWithError(name, "Save DVR record parameters failed!");
                continue;
            }
            // A holiday block that was not read is left out without failing the target, unlike the
            // record block above.
            if (state.read.holiday) {
                const int result = m_channels->SetParam1253(target.loginID, target.channel, &state.working.holiday);
                if (!Took(name, result == 0 || result == kHolidayAccepted)) {
                    Fail(name, tr("Save DVR record parameters failed!") + QLatin1Char(' ') +
                                   CPublicClientController::GetErrorInfoByCode(1, result));
                    continue;
                }
            }
        }
        if (items.snapshot) {
            if (target.loginID == -1) {
                Fail(name, tr("Login failed!"));
                continue;
            }
            if ((state.supportJpegCfg && !state.read.snapshot) ||
                (state.supportCaptureSchedule && !state.read.capture)) {
                Fail(name, tr("Save DVR snapshot parameters failed!") + QLatin1Char(' ') + unread);
                continue;
            }
            // The support flags are those read for the loaded camera. If the first write fails the
            // second is not tried, but a first write that succeeded is still noted by Took.
            if ((state.supportJpegCfg &&
                 !Took(name, m_channels->SetParam1281(target.loginID, target.channel, state.working.snapshot) >= 0)) ||
                (state.supportCaptureSchedule &&
                 !Took(name, m_channels->SetParam1283(target.loginID, target.channel, &state.working.capture) >= 0))) {
                FailWithError(name, "Save DVR snapshot parameters failed!");
                continue;
            }
        }
    }
}

// Takes each target off the server it leaves. Targets already on the chosen server, without a
// server session or with a refused choice are passed over.
void CRecordScheduleDevices::CopyOffOldServers()
{
    RecordScheduleState& state = m_state;
    for (const CopyTargetRecord& target : state.copyTargetRecords) {
        if (target.storageServerID == state.storageServerID || target.ssLoginID == -1 ||
            state.choiceRefusedNames.contains(TargetName(target)))
            continue;
        // The table is loaded only when the session changes. Starting at session 5, targets on 7,
        // 7 and 9 cause two loads, and the second target on 7 works on pages that already lack the
        // first.
        if (target.ssLoginID != state.ssLoginID) {
            if (!target.serverKnown)
                continue;
            state.cvr = target.serverCvr;
            state.ssLoginID = target.ssLoginID;
            LoadStorageServerChannels();
            state.table.cvr = state.cvr;
        }
        TakeTarget(target);
        const ChannelTable::MatchResult match = ChannelTable::MatchNVRChannel(state.table, state.identity, true);
        // Removal completes the choice only if no server is chosen; otherwise the target is marked
        // as placed once CopyOntoServer has added it.
        if (match.found && RemoveFromServerTable(TargetName(target), target.ssLoginID, match.channel) &&
            state.storageServerID == -1)
            state.placedNames.insert(TargetName(target));
    }
}

void CRecordScheduleDevices::CopyOntoServer(int hdd)
{
    RecordScheduleState& state = m_state;
    state.cvr = state.chosenServerCvr;
    // The removal pass may have left another server's table in the state, so the chosen server's
    // is read before anything is added.
    LoadStorageServerChannels();
    state.table.cvr = state.cvr;
    // Add pass: onto the chosen server; the pages keep earlier additions.
    for (const CopyTargetRecord& target : state.copyTargetRecords) {
        if (state.ssLoginID == -1)
            break;
        if (state.choiceRefusedNames.contains(TargetName(target)))
            continue;
        TakeTarget(target);
        ORKA_LOG_INFO(kLogger, "Set New Storage Server...");
        int added = -1;
        if (PutOnServerTable(TargetName(target), added))
            state.placedNames.insert(TargetName(target));
    }
    // Schedule pass.
    int lastGroup = -1;
    // The block is read once per run of targets on the same page and collects their disk choices.
    // Targets on pages 0, 0 and 1 cause two reads, and the second write of page 0 still carries
    // the first target's disk.
    std::uint8_t cvrBlock[ChannelTable::kCvrBlockSize] = {};
    for (const CopyTargetRecord& target : state.copyTargetRecords) {
        if (state.ssLoginID == -1)
            break;
        TakeTarget(target);
        // The channel is looked up again in the table the add pass filled; a target that is not in
        // it has no channel to write to and is skipped.
        const ChannelTable::MatchResult match = ChannelTable::MatchNVRChannel(state.table, state.identity, true);
        if (!match.found)
            continue;
        if (state.cvr) {
            ORKA_LOG_INFO(kLogger, "Set CVR Record Channel Info...");
            const int group = ChannelTable::PageOfChannel(match.channel);
            if (group != lastGroup) {
                std::memset(cvrBlock, 0, sizeof cvrBlock);
                m_devices->GetParam6013(state.ssLoginID, group, cvrBlock);
                lastGroup = group;
            }
        }
        WriteServerChannel(TargetName(target), match.channel, cvrBlock, hdd);
    }
}
