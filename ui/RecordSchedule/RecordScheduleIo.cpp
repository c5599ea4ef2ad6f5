// The record schedule page around its device work: what a load and a save
// take from the entities and the page before the worker runs, and what the
// page shows of their results.

#include <algorithm>
#include <cstring>

#include <QComboBox>

#include "Base/Log.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/SaveOutcome.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/Widgets/DeviceLoginWaitManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Entity/Camera.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/MainWindow/Common/Schedule/ScheduleChoice.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/RecordSchedule/RecordScheduleDevices.h"
#include "ui_RecordSchedule.h"
#include "logical/Config/Permission.h"

namespace Orka6300 {

namespace {

const char* const kLogger = "hnw";
// The storage server combo box keeps each server's ID under this item data role.
// SetNVRRecordSchedule finds the row by it and CurrentChoice reads the ID back, so the code that
// fills the combo box has to use the same role.
const int kStorageServerRole = 527;
const int kStorageServerCategory = 2;
const char* const kLoading = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

} // namespace

// Hands one of the page's own methods to the wait dialog's worker. Callers count on the work being
// finished on return: SaveParameters goes straight on to read the failures the worker listed.
void CRecordSchedule::RunInWaitDialog(void (CRecordSchedule::*work)())
{
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, work, parentWidget(), QLatin1String(kLoading), tr("Processing..."), false);
    // Notices are shown only here, back on the calling thread, because the worker may not open
    // windows and leaves its texts in the state.
    ShowPendingNotices();
}

void CRecordSchedule::ShowPendingNotices()
{
    RecordScheduleState& state = m_pStore->State();
    // The list is copied and emptied before the first notice is shown, so a text added meanwhile
    // goes into a fresh list and not into the one being walked, and no text is shown twice.
    const QStringList notices = state.pendingNotices;
    state.pendingNotices.clear();
    for (const QString& text : notices)
        UiDataController::CInformationMgr::Instance()->ShowLastErrorInfo(text, QString(), QString(), this);
}

// Begins a login now and gives the device work a function that waits for its ID later, on the
// worker. `wait` selects which of the three logins of CRecordScheduleDevices is meant. The manager
// is made on first use and then reused for later logins of the same kind.
void CRecordSchedule::StartLogin(std::unique_ptr<UiDataController::CDeviceLoginWaitManager>& manager, unsigned int id,
                                 int category, void (CRecordScheduleDevices::*wait)(std::function<int()>))
{
    if (!manager)
        manager = std::make_unique<UiDataController::CDeviceLoginWaitManager>();
    manager->NoWaitLogin(id, category);
    // The function holds a plain pointer, so the manager, owned by the page's member, must not be
    // reset or replaced before the worker has called it.
    UiDataController::CDeviceLoginWaitManager* waited = manager.get();
    (m_devices.get()->*wait)([waited] { return waited->EmptyWaiteFunction(); });
}

// Copies what identifies the camera out of its entity into the state, so that the device work can
// look for it in a server's channel table without touching the entity. It has to run before any
// such search.
void CRecordSchedule::TakeIdentity(orka6300::CCamera* camera)
{
    RecordScheduleState& state = m_pStore->State();
    state.cameraRecord = camera->GetCameraInfo();
    ChannelTable::Identity& id = state.identity;
    id.login = camera->GetLoginInfo();
    id.devicePort = state.cameraRecord.deviceWord;
    id.channelNo = state.cameraRecord.channelNo;
    id.smsID = camera->GetSMSID();
    id.sms = StreamServerOf(id.smsID);
}

// The record is returned by value. An ID of -1, a missing controller or model, and an ID the model
// does not know all give a default record, so callers need no check of their own.
StreamServerRecord CRecordSchedule::StreamServerOf(int smsID)
{
    CPublicClientController* controller = Controller();
    UiDataController::CISMSManagerModel* sms =
        controller != nullptr ? controller->GetStreamMediaServerMgrModel() : nullptr;
    if (smsID != -1 && sms != nullptr) {
        if (orka6300::IStreamMediaServer* server = sms->GetStreamMediaServer(smsID))
            return server->GetServerInfo();
    }
    return StreamServerRecord();
}

// ---- load ----------------------------------------------------------------

bool CRecordSchedule::LoadParameters()
{
    // False means only that no camera is chosen. True means that the load ran, not that the reads
    // succeeded; failures are left in the state.
    if (!m_pCurrentCamera)
        return false;
    RecordScheduleState& state = m_pStore->State();
    state.channel = m_pCurrentCamera->GetChannelNo();
    state.deviceLoginID = m_pCurrentCamera->GetLoginID();
    // An ID of -1 means not logged in. The login begins here, before the dialog, so that it runs
    // alongside the storage server's login below and the worker only has to wait for both.
    if (state.deviceLoginID == -1)
        StartLogin(m_pLoginWaitManager, static_cast<unsigned int>(m_pCurrentCamera->GetDeviceID()),
                   m_pCurrentCamera->GetDeviceCategory(), &CRecordScheduleDevices::WaitForDeviceLogin);
    // Cleared first, so that a camera without a storage server does not go on with the login ID of
    // the camera shown before it.
    state.ssObjectLoginID = -1;
    if (m_pStorageServer != nullptr) {
        state.ssObjectLoginID = m_pStorageServer->GetLoginID();
        if (state.ssObjectLoginID == -1)
            StartLogin(m_pSSLoginWaitManager, static_cast<unsigned int>(state.storageServerID), kStorageServerCategory,
                       &CRecordScheduleDevices::WaitForServerLogin);
    }
    RunInWaitDialog(&CRecordSchedule::LoadRemoteParameters);
    return true;
}

void CRecordSchedule::LoadRemoteParameters() { m_devices->Load(m_pStorageServer != nullptr); }

// Fills the page from the state after a load, on the GUI thread. The order matters: the holiday
// support is read first, and the server part comes last because it selects within lists filled
// earlier.
void CRecordSchedule::ShowParameters()
{
    RecordScheduleState& state = m_pStore->State();
    // The return value is not used; the schedules shown below go by state.supportHoliday.
    m_devices->ReadHolidaySupport();
    if (state.supportStorageServer) {
        m_ui->m_pLabelRelatedHD->setVisible(state.cvr);
        m_ui->m_pComboBoxRelatedHD->setVisible(state.cvr);
        // The HDD list has to be filled before SetNVRRecordSchedule, which looks up the channel's
        // HDD in it.
        if (state.cvr)
            FillRelatedHDDList();
    }
    state.operRight = MayEditSchedules();
    UpdateEnableState();
    ShowEncoderSchedule();
    ShowSnapshotSchedule();
    SetNVRRecordSchedule();
}

// Turns the encoder's record block into a week schedule, adds the holiday block where the device
// has one, and lets the row's chooser show it. The index the chooser returns is kept in the state
// as the template shown.
void CRecordSchedule::ShowEncoderSchedule()
{
    RecordScheduleState& state = m_pStore->State();
    m_ui->m_pCheckBoxDVR->setChecked(state.working.record.record != 0);
    if (DeviceTypeOf(state) == 200)
        m_ui->m_pBtnDVRRecordAdvance->setEnabled(false);
    FillRecordTemplateCombos();
    OrkaGUIToolkit::ScheduleTemplate schedule;
    RecordBlockToSchedule(state.working.record, schedule);
    if (state.supportHoliday)
        HolidayBlockToSchedule(state.working.holiday, schedule);
    state.recordTemplateIndex = m_choices[EncoderRow]->ShowWeek(schedule, state.recordSegments, state.supportHoliday);
}

void CRecordSchedule::ShowSnapshotSchedule()
{
    RecordScheduleState& state = m_pStore->State();
    // Without a capture schedule the working capture block is not read at all, and the template
    // index falls back to 0.
    if (!state.supportCaptureSchedule) {
        state.snapshotTemplateIndex = 0;
        return;
    }
    m_ui->m_pChkBoxSnapshot->setChecked(state.working.capture.enable != 0);
    // A holiday is shown only if both the capture schedule and the device support it. The same
    // flag goes to the conversion and to the chooser, so the two agree on whether the schedule has
    // a holiday.
    const bool holiday = state.captureHoliday && state.supportHoliday;
    OrkaGUIToolkit::ScheduleTemplate schedule;
    CaptureBlockToSchedule(state.working.capture, holiday, schedule);
    state.snapshotTemplateIndex = m_choices[SnapshotRow]->ShowWeek(schedule, state.captureSegments, holiday);
}

// Shows the storage server's side of the camera. All of it is reset first, in the working and the
// reference blocks alike, so that an early return leaves no values of the previous camera and no
// difference between the two that would pass for an edit.
void CRecordSchedule::SetNVRRecordSchedule()
{
    RecordScheduleState& state = m_pStore->State();
    state.nvrChannel = -1;
    state.nvrTemplateIndex = 0;
    state.working.serverRecord = RecordParamBlock();
    state.reference.serverRecord = RecordParamBlock();
    // The sizeof is right only while cvr is an array inside the blocks; for a pointer it would
    // clear just the pointer's own size.
    std::memset(state.working.cvr, 0, sizeof state.working.cvr);
    std::memset(state.reference.cvr, 0, sizeof state.reference.cvr);
    state.read.serverRecord = false;
    state.read.cvr = false;
    if (!state.supportStorageServer || m_pStorageServerModel == nullptr || m_pStorageServer == nullptr)
        return;
    // The state's flag and the table's flag are set together, before the channel is read, so that
    // both speak of the same kind of server.
    state.cvr = m_pStorageServer->GetDeviceTypeCode() == kCvrTypeCode;
    state.table.cvr = state.cvr;
    m_ui->m_pBtnServerRecordAdvance->setVisible(!state.cvr);
    if (state.storageServerID != -1) {
        // Selecting the row here only shows what is stored. With the signals blocked it is not
        // taken for a choice made by the user. An ID that is not in the list gives row -1, which
        // clears the selection.
        const QSignalBlocker block(m_ui->m_pComboBoxNVR);
        m_ui->m_pComboBoxNVR->setCurrentIndex(m_ui->m_pComboBoxNVR->findData(
            state.storageServerID, kStorageServerRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // ReadServerChannel looks for the camera by this identity, so it must be taken first.
    TakeIdentity(m_pCurrentCamera.get());

    const CRecordScheduleDevices::ServerChannel channel = m_devices->ReadServerChannel();
    if (!channel.found)
        return;
    // A failed CVR read costs only the HDD selection; the check box and the schedule from the
    // server's record parameters are still shown below.
    if (channel.cvrFailed) {
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
            tr("Get storage server record channel information failed!"), this, false);
    } else if (state.cvr) {
        const QSignalBlocker block(m_ui->m_pComboBoxRelatedHD);
        m_ui->m_pComboBoxRelatedHD->setCurrentIndex(m_ui->m_pComboBoxRelatedHD->findData(
            ChannelTable::CvrChannelHdd(state.working.cvr, state.nvrChannel), Qt::UserRole));
    }
    m_ui->m_pCheckBoxNVR->setChecked(state.working.serverRecord.record != 0);
    OrkaGUIToolkit::ScheduleTemplate schedule;
    RecordBlockToSchedule(state.working.serverRecord, schedule);
    // The server's schedule is shown without a holiday, and CurrentChoice reads the same row back
    // without one.
    state.nvrTemplateIndex = m_choices[ServerRow]->ShowWeek(schedule, state.recordSegments, false);
}

// ---- what the page shows, into the blocks --------------------------------

TemplateChoice CRecordSchedule::CurrentChoice()
{
    const RecordScheduleState& state = m_pStore->State();
    TemplateChoice choice;
    choice.recordOn = m_ui->m_pCheckBoxDVR->isChecked();
    choice.recordSchedule = m_choices[EncoderRow]->ShownWeek(state.supportHoliday);
    choice.snapshotOn = m_ui->m_pChkBoxSnapshot->isChecked();
    // Without a capture schedule the choice keeps its default snapshot week, and the row's chooser
    // is not asked.
    if (state.supportCaptureSchedule)
        choice.snapshotSchedule = m_choices[SnapshotRow]->ShownWeek(state.supportHoliday);
    choice.nvrOn = m_ui->m_pCheckBoxNVR->isChecked();
    choice.nvrSchedule = m_choices[ServerRow]->ShownWeek(false);
    const int row = m_ui->m_pComboBoxNVR->currentIndex();
    // No selected row gives -1, the same value the state uses for no storage server.
    choice.storageServerID = row < 0 ? -1 : m_ui->m_pComboBoxNVR->itemData(row, kStorageServerRole).toInt();
    return choice;
}

void CRecordSchedule::ApplyTemplatesToParameters() { m_pStore->Apply(CurrentChoice()); }

// Not a plain question: it first writes what the widgets show into the working blocks and then
// compares. The save relies on this, as OnBtnSaveClicked applies the page nowhere else.
bool CRecordSchedule::IsModified()
{
    if (m_pStore->State().currentCameraID == -1)
        return false;
    ApplyTemplatesToParameters();
    return m_pStore->IsModified();
}

// ---- save ----------------------------------------------------------------

void CRecordSchedule::OnBtnSaveClicked()
{
    RecordScheduleState& state = m_pStore->State();
    UiDataController::CInformationMgr* notices = UiDataController::CInformationMgr::Instance();
    // The right is checked where the write happens: without it the edits go.
    if (state.currentCameraID != -1 &&
        (Controller() == nullptr ||
         !Controller()->CheckOtherOperRight(orka6300::Permission::SetRecordSchedule, this, 0))) {
        ORKA_LOG_INFO(kLogger, "No record schedule right, the edits are dropped.");
        DropEdits();
        notices->ShowInfoAtRightBottomANDAddEvent(tr("No permission to configure the record schedule."), this);
        return;
    }

    state.credentialsDiffer = false;
    // Compares the camera with its entry in the server table already read. Differing credentials
    // make a save go ahead even without an edit, and the page found decides below whether the
    // success text asks for a restart of the storage server.
    const ChannelTable::MatchResult check = ChannelTable::MatchNVRChannel(state.table, state.identity, true);
    state.credentialsDiffer = check.credentialsDiffer;
    // IsModified must stay ahead of the credentials test. Were the two swapped, differing
    // credentials would end the evaluation early, and the widgets' edits would not reach the
    // working blocks before the save.
    if (!m_pCurrentCamera || state.currentCameraID == -1 || (!IsModified() && !state.credentialsDiffer)) {
        // A copy chosen without a camera copies nothing, and is told so.
        const bool noTarget = state.copyWithoutTarget;
        state.copyWithoutTarget = false;
        ORKA_LOG_INFO(kLogger, noTarget ? "No Change, no copy target." : "No Change, Save successful.");
        notices->ShowInfoAtRightBottomANDAddEvent(noTarget ? CCopytoDlg::NothingCopiedText() : tr("Save successful."),
                                                  this);
        return;
    }
    // Emptied before SaveParameters and not inside the worker, because KeepStorageServer may
    // already list failures before the worker starts.
    state.failedNames.clear();
    state.failedMessages.clear();
    SaveParameters();

    const bool failed = !state.failedNames.isEmpty();
    QString notice =
        failed
            ? FailureText(tr("Save failed! Failed camera list:"), state.failedNames, state.failedMessages)
            : (check.page < 0 ? tr("Save successful.")
                              : tr("Save successful.Please restart the Storage Server to activate the new settings."));
    // TakeBackStorageServers has filled these lines, one for each failed camera whose storage
    // server choice was being changed, telling what remains in force.
    for (const QString& stands : m_whatStands)
        notice += QLatin1Char('\n') + stands;
    if (state.copyWithoutTarget) {
        state.copyWithoutTarget = false;
        notice = CCopytoDlg::WithNothingCopied(notice);
    }
    // An event either way: the next notice soon replaces the corner's.
    notices->ShowInfoAtRightBottomANDAddEvent(notice, this);
    // Failures are looked up by camera name. Only a failure of the current camera holds back the
    // commit and its log entry; when just a copy target failed, the camera's own settings still
    // count as saved.
    if (!state.failedNames.contains(m_cameraName)) {
        ORKA_LOG_INFO(kLogger, "memcpy after Save successful.");
        m_pStore->Commit();
        if (Controller() != nullptr)
            Controller()->WriteRecordConfigLog(state.cameraRecord);
    }
    // Each target is logged on its own, unless its name is among the failures. This is why the
    // records outlive SaveParameters and are cleared only after this loop.
    for (const CopyTargetRecord& target : state.copyTargetRecords) {
        if (!state.failedNames.contains(OrkaGUIToolkit::ConvertToUnicode(target.camera.cameraName.c_str())) &&
            Controller() != nullptr)
            Controller()->WriteRecordConfigLog(target.camera);
    }
    state.copyTargetRecords.clear();
}

// Gathers everything the worker needs from entities and widgets, stores the new storage server
// choices, runs the worker and then settles those choices. True means that the save ran; whether
// it succeeded is told by the state's failure list.
bool CRecordSchedule::SaveParameters()
{
    if (!m_pCurrentCamera)
        return false;
    RecordScheduleState& state = m_pStore->State();
    state.channel = m_pCurrentCamera->GetChannelNo();
    state.loginID = m_pCurrentCamera->GetLoginID();
    if (state.loginID == -1)
        StartLogin(m_pLoginWaitManager, static_cast<unsigned int>(m_pCurrentCamera->GetDeviceID()),
                   m_pCurrentCamera->GetDeviceCategory(), &CRecordScheduleDevices::WaitForDeviceLogin);
    // The old server is needed only when the camera moves. If it is no longer known, ssLoginID
    // stays -1 and no login is started.
    if (state.oldStorageServerID != state.storageServerID) {
        state.ssLoginID = -1;
        if (orka6300::IStorageServer* old = GetStorageServerByID(state.oldStorageServerID)) {
            state.ssLoginID = old->GetLoginID();
            // From here state.cvr describes the server being left, while chosenServerCvr describes
            // the one chosen. With a move from a CVR to another kind of server, the first is true
            // and the second false.
            state.cvr = old->GetDeviceTypeCode() == kCvrTypeCode;
            if (state.ssLoginID == -1)
                StartLogin(m_pSSLoginWaitManager, static_cast<unsigned int>(state.oldStorageServerID),
                           kStorageServerCategory, &CRecordScheduleDevices::WaitForServerLogin);
        }
    }
    // Reset for the case that no server is chosen or the chosen one is unknown, so that nothing of
    // an earlier save is carried into this one.
    state.newSSLoginID = -1;
    state.chosenServerKnown = false;
    state.chosenServerCvr = false;
    if (state.storageServerID != -1) {
        m_pStorageServer = GetStorageServerByID(state.storageServerID);
        if (m_pStorageServer != nullptr) {
            state.chosenServerKnown = true;
            state.chosenServerCvr = m_pStorageServer->GetDeviceTypeCode() == kCvrTypeCode;
            state.newSSLoginID = m_pStorageServer->GetLoginID();
            if (state.newSSLoginID == -1)
                StartLogin(m_pNewSSLoginWaitManager, static_cast<unsigned int>(state.storageServerID),
                           kStorageServerCategory, &CRecordScheduleDevices::WaitForNewServerLogin);
        }
    }
    // The HDD choice is read here, not on the worker.
    state.hddChoice = m_ui->m_pComboBoxRelatedHD->currentIndex() >= 0
                          ? m_ui->m_pComboBoxRelatedHD->currentData(Qt::UserRole).toInt()
                          : -1;

    // The targets are copied into plain records, because the worker may not touch entities. No
    // login is started for them: their IDs go in as they are at this moment, -1 included.
    state.copyTargetRecords.clear();
    for (const auto& camera : m_vecCopyTargets) {
        if (!camera)
            continue;
        CopyTargetRecord record;
        record.loginID = camera->GetLoginID();
        record.channel = camera->GetChannelNo();
        record.storageServerID = camera->GetStorageServerID();
        if (orka6300::IStorageServer* server = GetStorageServerByID(record.storageServerID)) {
            record.ssLoginID = server->GetLoginID();
            record.serverKnown = true;
            record.serverCvr = server->GetDeviceTypeCode() == kCvrTypeCode;
        }
        record.camera = camera->GetCameraInfo();
        record.login = camera->GetLoginInfo();
        record.smsID = camera->GetSMSID();
        record.sms = StreamServerOf(record.smsID);
        state.copyTargetRecords << record;
    }
    // Taken anew for each save, since the copy puts each target's identity in the place of the
    // current camera's.
    TakeIdentity(m_pCurrentCamera.get());

    // These must be emptied before the choices are stored: KeepStorageServer adds to the refused
    // names, and the worker's results in the other sets are read by TakeBackStorageServers.
    state.choiceRefusedNames.clear();
    state.deviceTookNames.clear();
    state.placedNames.clear();
    m_whatStands.clear();
    // This client's part first, the storage server chosen: taken back should
    // the devices refuse theirs. A camera whose choice the store refuses
    // keeps its devices as they are.
    std::vector<KeptChoice> choices;
    if (state.oldStorageServerID != state.storageServerID)
        KeepStorageServer(m_pCurrentCamera, m_cameraName, state.oldStorageServerID, choices);
    // Targets get the chosen server only when the server schedule is among the copied items, and
    // those already on it are left out. With server 5 chosen and targets on 3 and 5, only the
    // first is changed.
    if (state.copyItems.serverRecord) {
        for (const auto& camera : m_vecCopyTargets) {
            if (camera && camera->GetStorageServerID() != state.storageServerID)
                KeepStorageServer(camera, OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str()),
                                  camera->GetStorageServerID(), choices);
        }
    }

    RunInWaitDialog(&CRecordSchedule::SaveWorker);

    // Runs after the worker, because it needs the names that failed and the names that were placed
    // on the new server.
    TakeBackStorageServers(choices);
    m_vecCopyTargets.clear();
    state.copyTargetIDs.clear();
    return true;
}

// Writes the chosen server into the camera's entity and notes the earlier one, so that the choice
// can be undone. A refusal is listed as a failure and in choiceRefusedNames.
void CRecordSchedule::KeepStorageServer(const CameraRef& camera, const QString& name, int before,
                                        std::vector<KeptChoice>& choices)
{
    const orka6300::WriteAnswer kept = camera->SetStorageServerID(m_pStore->State().storageServerID);
    // Noted even when refused, with `stands` false, so that TakeBackStorageServers reports on this
    // camera too without trying to undo anything.
    choices.push_back({camera, name, before, static_cast<bool>(kept)});
    if (kept)
        return;
    m_pStore->State().choiceRefusedNames.insert(name);
    // A nonzero code has a text of its own; with code 0 the text is built from the store's answer
    // instead.
    m_devices->Fail(name, kept.Code() != 0 ? CPublicClientController::AnswerText(kept)
                                           : UiDataController::StoreAnswerText(
                                                 tr("The storage server chosen for the camera could not be kept in"),
                                                 kept.Store(), kept.Stored(), tr("save again")));
}

// Settles the stored choices of failed cameras; the others keep theirs. Example: a camera moved
// from server 3 to 5 fails. If it was not placed on 5, its entity goes back to 3 and the choice no
// longer stands. If it was placed, 5 remains, because the server already holds the camera.
void CRecordSchedule::TakeBackStorageServers(std::vector<KeptChoice>& choices)
{
    RecordScheduleState& state = m_pStore->State();
    for (KeptChoice& choice : choices) {
        if (!state.failedNames.contains(choice.name))
            continue;
        // Where the devices did not place the camera, the choice goes back to
        // what they hold; one the store will not take back stands, told with its cause.
        if (choice.stands && !state.placedNames.contains(choice.name)) {
            const orka6300::WriteAnswer back = choice.camera->SetStorageServerID(choice.before);
            // The choice stands exactly when the way back was refused, since the entity then still
            // names the new server.
            choice.stands = !back;
            if (!back)
                m_devices->Fail(choice.name, back.Code() != 0
                                                 ? CPublicClientController::AnswerText(back)
                                                 : UiDataController::StoreAnswerText(
                                                       tr("The earlier storage server could not be set again in"),
                                                       back.Store(), back.Stored(), tr("save again")));
        }
        UiDataController::SaveOutcome outcome;
        // A failed camera's devices took all of it or nothing at all only when they took nothing.
        outcome.deviceAsked = 2;
        // These are not real counts. One of 2 stands for a device that took part of the save, 0 of
        // 2 for one that took nothing; a full 2 cannot occur for a failed camera.
        outcome.deviceTaken = state.deviceTookNames.contains(choice.name) ? 1 : 0;
        outcome.clientAsked = true;
        outcome.clientStands = choice.stands;
        m_whatStands << UiDataController::WhatStandsText(choice.name, outcome, tr("storage server choice"));
    }
}

// Runs on the worker thread. It exists because RunInWaitDialog takes a method of the page, and it
// must not reach for widgets or entities.
void CRecordSchedule::SaveWorker() { m_devices->Save(); }

} // namespace Orka6300
