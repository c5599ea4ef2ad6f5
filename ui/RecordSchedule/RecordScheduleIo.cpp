// The record schedule page's device work: a camera's load, its save with the
// storage server move, and the copy to other cameras. The workers run behind
// the wait dialog and touch only the page's state value and the accessors.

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
#include "UiDataController/Widgets/DeviceLoginWaitManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Entity/Camera.h"
#include "logical/Remote/ChannelParamAccessor.h"
#include "logical/Remote/DeviceParamAccessor.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/RecordSchedule/TemplateStore/ScheduleDbMgr.h"
#include "ui_RecordSchedule.h"

namespace Orka6300 {

namespace {

const char* const kLogger = "hnw";
const int kStorageServerRole = 527;
const int kCustomIndex = 11;
const int kRecordSchedule = 405;
const int kStorageServerCategory = 2;
// A holiday write the device answers with this code still counts as done.
const int kHolidayAccepted = 23;
const char* const kLoading = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

template <class Block>
bool Differ(const Block& a, const Block& b)
{
    return std::memcmp(&a, &b, sizeof(Block)) != 0;
}

} // namespace

void CRecordSchedule::RunInWaitDialog(void (CRecordSchedule::*work)())
{
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, work, parentWidget(), QLatin1String(kLoading), tr("Processing..."), false);
    ShowPendingNotices();
}

void CRecordSchedule::ShowPendingNotices()
{
    RecordScheduleState& state = m_pStore->State();
    const QStringList notices = state.pendingNotices;
    state.pendingNotices.clear();
    for (const QString& text : notices)
        UiDataController::CInformationMgr::Instance()->ShowLastErrorInfo(text, QString(), QString(), this);
}

QString CRecordSchedule::LastErrorText() const
{
    return CPublicClientController::GetErrorInfoByCode(1, static_cast<int>(VEX_GetLastError()));
}

void CRecordSchedule::StartLogin(std::unique_ptr<UiDataController::CDeviceLoginWaitManager>& manager, unsigned int id,
                                 int category)
{
    if (!manager)
        manager = std::make_unique<UiDataController::CDeviceLoginWaitManager>();
    manager->NoWaitLogin(id, category);
}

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
    if (!m_pCurrentCamera)
        return false;
    RecordScheduleState& state = m_pStore->State();
    state.channel = m_pCurrentCamera->GetChannelNo();
    state.deviceLoginID = m_pCurrentCamera->GetLoginID();
    if (state.deviceLoginID == -1) {
        m_bWaitLogin = true;
        StartLogin(m_pLoginWaitManager, static_cast<unsigned int>(m_pCurrentCamera->GetDeviceID()),
                   m_pCurrentCamera->GetDeviceCategory());
    }
    state.ssObjectLoginID = -1;
    if (m_pStorageServer != nullptr) {
        state.ssObjectLoginID = m_pStorageServer->GetLoginID();
        if (state.ssObjectLoginID == -1) {
            m_bWaitSSLogin = true;
            StartLogin(m_pSSLoginWaitManager, static_cast<unsigned int>(state.storageServerID), kStorageServerCategory);
        }
    }
    RunInWaitDialog(&CRecordSchedule::LoadRemoteParameters);
    return true;
}

void CRecordSchedule::LoadRemoteParameters()
{
    RecordScheduleState& state = m_pStore->State();
    bool newDevice = false;
    if (m_bWaitLogin) {
        const int login = m_pLoginWaitManager->EmptyWaiteFunction();
        newDevice = login != -1 && login != state.loginID;
        state.loginID = login;
        m_bWaitLogin = false;
    } else {
        newDevice = state.deviceLoginID != state.loginID;
        state.loginID = state.deviceLoginID;
    }
    unsigned int error = 0;
    if (newDevice) {
        std::memset(state.deviceInfo, 0, sizeof state.deviceInfo);
        m_pDeviceAccessor->GetParam1100(state.loginID, state.deviceInfo);
        m_basicCapability = CapabilitySet::BasicCapability(std::string());
        CapabilitySet::BasicCapability::GetBasicCapability(m_basicCapability, error, state.loginID);
        m_recordAbility = CapabilitySet::RecordAbility(std::string());
        CapabilitySet::RecordAbility::GetRecordAbility(m_recordAbility, error, state.loginID);
    }
    state.recordSegments = m_recordAbility.present && m_recordAbility.RecordScheduleNum > 0
                               ? static_cast<int>(m_recordAbility.RecordScheduleNum)
                               : kSegmentsPerDay;
    m_jpegAbility = CapabilitySet::JpegCaptureAbility(std::string());
    CapabilitySet::JpegCaptureAbility::GetJpegCaptureAbility(m_jpegAbility, error, state.loginID, state.channel,
                                                             std::string());
    const CapabilitySet::TimingCap& timing = m_jpegAbility.schedCapture.timingCap;
    state.captureSegments =
        timing.timeSlot.present && timing.timeSlot.slotNum > 0 ? timing.timeSlot.slotNum : kSegmentsPerDay;
    state.captureHoliday = timing.holidayDay.present || timing.holidayTimeSlot.present;

    RecordBlocks& w = state.working;
    ReadFlags& read = state.read;
    w.record = RecordParamBlock();
    read.record = m_pChannelAccessor->GetParam1004(state.loginID, state.channel, &w.record) == 0;
    std::memset(w.extension, 0, sizeof w.extension);
    read.extension = m_pChannelAccessor->GetParam6118(state.loginID, state.channel, w.extension) == 0;
    w.holiday = HolidayRecordBlock();
    read.holiday = m_pChannelAccessor->GetParam1252(state.loginID, state.channel, &w.holiday) == 0;
    state.supportCaptureSchedule = m_jpegAbility.schedCapture.hasScheduleParam;
    w.capture = CaptureScheduleBlock();
    read.capture =
        state.supportCaptureSchedule && m_pChannelAccessor->GetParam1282(state.loginID, state.channel, &w.capture) == 0;
    state.supportJpegCfg = m_jpegAbility.schedCapture.hasCaptureParam;
    std::memset(w.snapshot, 0, sizeof w.snapshot);
    read.snapshot =
        state.supportJpegCfg && m_pChannelAccessor->GetParam1280(state.loginID, state.channel, w.snapshot) == 0;

    bool newServer = false;
    if (m_bWaitSSLogin) {
        const int login = m_pSSLoginWaitManager->EmptyWaiteFunction();
        newServer = login != -1 && login != state.ssLoginID;
        state.ssLoginID = login;
        m_bWaitSSLogin = false;
    } else if (m_pStorageServer != nullptr && state.ssObjectLoginID != state.ssLoginID) {
        newServer = true;
        state.ssLoginID = state.ssObjectLoginID;
    }
    if (newServer)
        LoadStorageServerChannels();
}

void CRecordSchedule::LoadStorageServerChannels()
{
    RecordScheduleState& state = m_pStore->State();
    LoadChannelTable(state.ssLoginID, state.cvr, state.table);
}

void CRecordSchedule::LoadChannelTable(int loginID, bool cvr, ChannelTable::Table& table)
{
    RecordScheduleState& state = m_pStore->State();
    if (!state.supportStorageServer)
        return;
    table.cvr = cvr;
    ChannelTable::Page first = ChannelTable::EmptyPage();
    if (m_pDeviceAccessor->GetParam1062(loginID, first.data()) != 0) {
        // Shown on the GUI thread once the worker is done.
        state.pendingNotices << LastErrorText();
        first = ChannelTable::EmptyPage();
    }
    table.pageCount = ChannelTable::PageCountOf(first);
    table.digitalChannelCount = ChannelTable::DigitalChannelCountOf(first);
    table.pages.clear();
    table.pages.push_back(first);
    for (int group = 1; group < table.pageCount; ++group) {
        ChannelTable::Page page = ChannelTable::EmptyPage();
        m_pDeviceAccessor->GetParam1062ByChannel(loginID, group, page.data());
        table.pages.push_back(page);
    }
}

void CRecordSchedule::ShowParameters()
{
    RecordScheduleState& state = m_pStore->State();
    state.supportHoliday = m_pChannelAccessor->GetParam1240(state.loginID);
    if (state.supportStorageServer) {
        m_ui->m_pLabelRelatedHD->setVisible(state.cvr);
        m_ui->m_pComboBoxRelatedHD->setVisible(state.cvr);
        if (state.cvr)
            FillRelatedHDDList();
    }
    state.operRight = Controller() != nullptr && Controller()->CheckOtherOperRight(kRecordSchedule, this, 0);
    UpdateEnableState();
    ShowEncoderSchedule();
    ShowSnapshotSchedule();
    SetNVRRecordSchedule();
}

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
    state.recordTemplateIndex = ShowMatchedTemplate(m_ui->m_pComboBoxRecordSchedule, 0, schedule, state.recordSegments);
}

int CRecordSchedule::ShowMatchedTemplate(QComboBox* combo, int slot, const OrkaGUIToolkit::ScheduleTemplate& schedule,
                                         int segments)
{
    CScheduleDbMgr* store = CScheduleDbMgrInstance();
    store->GetCustomTemplateMap().SetTemplate(slot, ScheduleTemplateData());
    OrkaGUIToolkit::ScheduleTemplate days = schedule;
    const int match = store->FindMatchingTemplate(days, segments);
    const QSignalBlocker block(combo);
    if (match == OrkaGUIToolkit::kCustomTemplateIndex) {
        combo->setCurrentIndex(kCustomIndex);
        store->GetCustomTemplateMap().SetTemplate(slot, schedule);
    } else {
        combo->setCurrentIndex(match);
    }
    return combo->currentIndex();
}

void CRecordSchedule::ShowSnapshotSchedule()
{
    RecordScheduleState& state = m_pStore->State();
    if (!state.supportCaptureSchedule) {
        state.snapshotTemplateIndex = 0;
        return;
    }
    m_ui->m_pChkBoxSnapshot->setChecked(state.working.capture.enable != 0);
    FillSnapshotTemplateCombo();
    OrkaGUIToolkit::ScheduleTemplate schedule;
    CaptureBlockToSchedule(state.working.capture, state.captureHoliday && state.supportHoliday, schedule);
    state.snapshotTemplateIndex = ShowMatchedTemplate(m_ui->m_pSnapshotScheCmb, 5, schedule, state.captureSegments);
}

void CRecordSchedule::SetNVRRecordSchedule()
{
    RecordScheduleState& state = m_pStore->State();
    state.nvrChannel = -1;
    state.nvrTemplateIndex = 0;
    state.working.serverRecord = RecordParamBlock();
    state.reference.serverRecord = RecordParamBlock();
    std::memset(state.working.cvr, 0, sizeof state.working.cvr);
    std::memset(state.reference.cvr, 0, sizeof state.reference.cvr);
    state.read.serverRecord = false;
    state.read.cvr = false;
    if (!state.supportStorageServer || m_pStorageServerModel == nullptr || m_pStorageServer == nullptr)
        return;
    state.cvr = m_pStorageServer->GetDeviceTypeCode() == kCvrTypeCode;
    state.table.cvr = state.cvr;
    m_ui->m_pBtnServerRecordAdvance->setVisible(!state.cvr);
    if (state.storageServerID != -1) {
        const QSignalBlocker block(m_ui->m_pComboBoxNVR);
        m_ui->m_pComboBoxNVR->setCurrentIndex(m_ui->m_pComboBoxNVR->findData(
            state.storageServerID, kStorageServerRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    TakeIdentity(m_pCurrentCamera.get());

    ORKA_LOG_INFO(kLogger, "MatchNVRChannel Begin...");
    const ChannelTable::MatchResult match = ChannelTable::MatchNVRChannel(state.table, state.identity, true);
    if (!match.found) {
        ORKA_LOG_ERROR(kLogger, "MatchNVRChannel failed.");
        return;
    }
    state.nvrChannel = match.channel;
    ORKA_LOG_INFO(kLogger, "MatchNVRChannel success, Channel NO:%d", state.nvrChannel);

    if (state.cvr) {
        const int group = ChannelTable::PageOfChannel(state.nvrChannel);
        if (m_pDeviceAccessor->GetParam6013(state.ssLoginID, group, state.working.cvr) != 0) {
            UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
                tr("Get storage server record channel information failed!"), this, false);
        } else {
            state.read.cvr = true;
            const QSignalBlocker block(m_ui->m_pComboBoxRelatedHD);
            m_ui->m_pComboBoxRelatedHD->setCurrentIndex(m_ui->m_pComboBoxRelatedHD->findData(
                ChannelTable::CvrChannelHdd(state.working.cvr, state.nvrChannel), Qt::UserRole));
        }
        std::memcpy(state.reference.cvr, state.working.cvr, sizeof state.reference.cvr);
    }
    state.read.serverRecord =
        m_pChannelAccessor->GetParam1004(state.ssLoginID, state.nvrChannel, &state.working.serverRecord) == 0;
    state.reference.serverRecord = state.working.serverRecord;
    m_ui->m_pCheckBoxNVR->setChecked(state.working.serverRecord.record != 0);
    FillRecordTemplateCombos();
    OrkaGUIToolkit::ScheduleTemplate schedule;
    RecordBlockToSchedule(state.working.serverRecord, schedule);
    state.nvrTemplateIndex = ShowMatchedTemplate(m_ui->m_pComboBoxNVRSchedule, 6, schedule, state.recordSegments);
}

// ---- what the page shows, into the blocks --------------------------------

TemplateChoice CRecordSchedule::CurrentChoice()
{
    const RecordScheduleState& state = m_pStore->State();
    CScheduleDbMgr* store = CScheduleDbMgrInstance();
    auto scheduleOf = [&](QComboBox* combo, int slot, int category, bool holiday) {
        if (combo->currentIndex() == kCustomIndex)
            return store->GetCustomTemplateMap().GetTemplate(slot);
        return store->GetScheduleTemplate(category, combo->currentIndex(), holiday);
    };
    TemplateChoice choice;
    choice.recordOn = m_ui->m_pCheckBoxDVR->isChecked();
    choice.recordSchedule = scheduleOf(m_ui->m_pComboBoxRecordSchedule, 0, 0, state.supportHoliday);
    choice.snapshotOn = m_ui->m_pChkBoxSnapshot->isChecked();
    if (state.supportCaptureSchedule)
        choice.snapshotSchedule = scheduleOf(m_ui->m_pSnapshotScheCmb, 5, 5, state.supportHoliday);
    choice.nvrOn = m_ui->m_pCheckBoxNVR->isChecked();
    choice.nvrSchedule = scheduleOf(m_ui->m_pComboBoxNVRSchedule, 6, 0, false);
    const int row = m_ui->m_pComboBoxNVR->currentIndex();
    choice.storageServerID = row < 0 ? -1 : m_ui->m_pComboBoxNVR->itemData(row, kStorageServerRole).toInt();
    return choice;
}

void CRecordSchedule::ApplyTemplatesToParameters() { m_pStore->Apply(CurrentChoice()); }

bool CRecordSchedule::IsModified()
{
    if (m_pStore->State().currentCameraID == -1)
        return false;
    ApplyTemplatesToParameters();
    return m_pStore->IsModified();
}

// ---- save ----------------------------------------------------------------

void CRecordSchedule::Fail(const QString& name, const QString& message)
{
    RecordScheduleState& state = m_pStore->State();
    state.failedNames << name;
    state.failedMessages << message;
}

void CRecordSchedule::FailWithError(const QString& name, const char* text)
{
    Fail(name, tr(text) + QLatin1Char(' ') + LastErrorText());
}

void CRecordSchedule::OnBtnSaveClicked()
{
    RecordScheduleState& state = m_pStore->State();
    UiDataController::CInformationMgr* notices = UiDataController::CInformationMgr::Instance();
    // The right is checked where the write happens: without it the edits go.
    if (state.currentCameraID != -1 &&
        (Controller() == nullptr || !Controller()->CheckOtherOperRight(kRecordSchedule, this, 0))) {
        ORKA_LOG_INFO(kLogger, "No record schedule right, the edits are dropped.");
        m_vecCopyTargets.clear();
        m_pStore->Revert();
        if (state.loginID != -1 && m_pCurrentCamera)
            ShowParameters();
        notices->ShowInformationAtScreenRightBottom(tr("No permission to configure the record schedule."), this, false);
        return;
    }

    state.credentialsDiffer = false;
    const ChannelTable::MatchResult check = ChannelTable::MatchNVRChannel(state.table, state.identity, true);
    state.credentialsDiffer = check.credentialsDiffer;
    if (!m_pCurrentCamera || state.currentCameraID == -1 || (!IsModified() && !state.credentialsDiffer)) {
        ORKA_LOG_INFO(kLogger, "No Change, Save successful.");
        notices->ShowInformationAtScreenRightBottom(tr("Save successful."), this, false);
        return;
    }
    state.failedNames.clear();
    state.failedMessages.clear();
    SaveParameters();

    if (state.failedNames.isEmpty()) {
        notices->ShowInformationAtScreenRightBottom(
            check.page < 0 ? tr("Save successful.")
                           : tr("Save successful.Please restart the Storage Server to activate the new settings."),
            this, false);
    } else {
        notices->ShowInfoAtRightBottomANDAddEvent(
            FailureText(tr("Save failed! Failed camera list:"), state.failedNames, state.failedMessages), this);
    }
    if (!state.failedNames.contains(m_cameraName)) {
        ORKA_LOG_INFO(kLogger, "memcpy after Save successful.");
        m_pStore->Commit();
        if (Controller() != nullptr)
            Controller()->WriteRecordConfigLog(state.cameraRecord);
    }
    for (const CopyTargetRecord& target : state.copyTargetRecords) {
        if (!state.failedNames.contains(OrkaGUIToolkit::ConvertToUnicode(target.camera.cameraName.c_str())) &&
            Controller() != nullptr)
            Controller()->WriteRecordConfigLog(target.camera);
    }
    state.copyTargetRecords.clear();
}

bool CRecordSchedule::SaveParameters()
{
    if (!m_pCurrentCamera)
        return false;
    RecordScheduleState& state = m_pStore->State();
    state.channel = m_pCurrentCamera->GetChannelNo();
    state.loginID = m_pCurrentCamera->GetLoginID();
    if (state.loginID == -1) {
        m_bWaitLogin = true;
        StartLogin(m_pLoginWaitManager, static_cast<unsigned int>(m_pCurrentCamera->GetDeviceID()),
                   m_pCurrentCamera->GetDeviceCategory());
    }
    if (state.oldStorageServerID != state.storageServerID) {
        state.ssLoginID = -1;
        if (orka6300::IStorageServer* old = GetStorageServerByID(state.oldStorageServerID)) {
            state.ssLoginID = old->GetLoginID();
            state.cvr = old->GetDeviceTypeCode() == kCvrTypeCode;
            if (state.ssLoginID == -1) {
                m_bWaitSSLogin = true;
                StartLogin(m_pSSLoginWaitManager, static_cast<unsigned int>(state.oldStorageServerID),
                           kStorageServerCategory);
            }
        }
    }
    state.newSSLoginID = -1;
    state.chosenServerKnown = false;
    state.chosenServerCvr = false;
    if (state.storageServerID != -1) {
        m_pStorageServer = GetStorageServerByID(state.storageServerID);
        if (m_pStorageServer != nullptr) {
            state.chosenServerKnown = true;
            state.chosenServerCvr = m_pStorageServer->GetDeviceTypeCode() == kCvrTypeCode;
            state.newSSLoginID = m_pStorageServer->GetLoginID();
            if (state.newSSLoginID == -1) {
                m_bWaitNewSSLogin = true;
                StartLogin(m_pNewSSLoginWaitManager, static_cast<unsigned int>(state.storageServerID),
                           kStorageServerCategory);
            }
        }
    }
    // The HDD choice is read here, not on the worker.
    state.hddChoice = m_ui->m_pComboBoxRelatedHD->currentIndex() >= 0
                          ? m_ui->m_pComboBoxRelatedHD->currentData(Qt::UserRole).toInt()
                          : -1;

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
    TakeIdentity(m_pCurrentCamera.get());

    RunInWaitDialog(&CRecordSchedule::SaveWorker);

    if (!state.failedNames.contains(m_cameraName) && state.oldStorageServerID != state.storageServerID &&
        !m_pCurrentCamera->SetStorageServerID(state.storageServerID))
        Fail(m_cameraName, QString());
    if (state.copyItems.serverRecord) {
        for (const auto& camera : m_vecCopyTargets) {
            const QString name = OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str());
            if (!state.failedNames.contains(name) && camera->GetStorageServerID() != state.storageServerID &&
                !camera->SetStorageServerID(state.storageServerID))
                Fail(name, QString());
        }
    }
    m_vecCopyTargets.clear();
    state.copyTargetIDs.clear();
    return true;
}

void CRecordSchedule::SaveWorker()
{
    SaveCurrentRemoteParameters();
    if (!m_pStore->State().copyTargetRecords.isEmpty())
        CopyRemoteParameters();
}

bool CRecordSchedule::SaveDVRRecordParameters(QString& reason)
{
    RecordScheduleState& state = m_pStore->State();
    RecordBlocks& w = state.working;
    const RecordBlocks& r = state.reference;
    const QString unread = tr("The parameters could not be read from the device.");
    if (Differ(w.record, r.record)) {
        if (!state.read.record)
            return reason = unread, false;
        if (m_pChannelAccessor->SetParam1005(state.loginID, state.channel, &w.record) < 0)
            return reason = LastErrorText(), false;
    }
    if (Differ(w.extension, r.extension)) {
        if (!state.read.extension)
            return reason = unread, false;
        if (m_pChannelAccessor->SetParam6119(state.loginID, state.channel, w.extension) < 0)
            return reason = LastErrorText(), false;
    }
    if (Differ(w.holiday, r.holiday)) {
        if (!state.read.holiday)
            return reason = unread, false;
        const int result = m_pChannelAccessor->SetParam1253(state.loginID, state.channel, &w.holiday);
        if (result != 0 && result != kHolidayAccepted)
            return reason = CPublicClientController::GetErrorInfoByCode(1, result), false;
    }
    return true;
}

bool CRecordSchedule::SaveDVRSnapshotParameters(QString& reason)
{
    RecordScheduleState& state = m_pStore->State();
    RecordBlocks& w = state.working;
    const RecordBlocks& r = state.reference;
    const QString unread = tr("The parameters could not be read from the device.");
    if (state.supportJpegCfg && Differ(w.snapshot, r.snapshot)) {
        if (!state.read.snapshot)
            return reason = unread, false;
        if (m_pChannelAccessor->SetParam1281(state.loginID, state.channel, w.snapshot) < 0)
            return reason = LastErrorText(), false;
    }
    if (state.supportCaptureSchedule && Differ(w.capture, r.capture)) {
        if (!state.read.capture)
            return reason = unread, false;
        if (m_pChannelAccessor->SetParam1283(state.loginID, state.channel, &w.capture) < 0)
            return reason = LastErrorText(), false;
    }
    return true;
}

void CRecordSchedule::SaveCurrentRemoteParameters()
{
    RecordScheduleState& state = m_pStore->State();
    const QString name = OrkaGUIToolkit::ConvertToUnicode(state.cameraRecord.cameraName.c_str());
    if (m_bWaitLogin) {
        state.loginID = m_pLoginWaitManager->EmptyWaiteFunction();
        m_bWaitLogin = false;
    }
    QString reason;
    if (state.loginID == -1) {
        Fail(name, tr("Login failed!"));
    } else if (!SaveDVRRecordParameters(reason)) {
        Fail(name, tr("Save DVR record parameters failed!") + QLatin1Char(' ') + reason);
    } else if (!SaveDVRSnapshotParameters(reason)) {
        Fail(name, tr("Save DVR snapshot parameters failed!") + QLatin1Char(' ') + reason);
    }
    if (state.chosenServerKnown)
        state.cvr = state.chosenServerCvr;

    ChannelTable::Table newTable;
    if (state.oldStorageServerID != state.storageServerID) {
        // The new server is reached and has room before the old one lets
        // the camera go, so a refused move leaves the camera recorded.
        if (m_bWaitSSLogin) {
            state.ssLoginID = m_pSSLoginWaitManager->EmptyWaiteFunction();
            m_bWaitSSLogin = false;
        }
        const bool reached = ReachNewServer(name, newTable);
        if (state.storageServerID != -1 && !reached)
            return;
        if (!MoveOffOldServer(name) || !reached)
            return;
    } else {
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
    WriteServerSchedule(name);
}

bool CRecordSchedule::MoveOffOldServer(const QString& name)
{
    RecordScheduleState& state = m_pStore->State();
    if (state.ssLoginID == -1 || state.nvrChannel == -1)
        return true;
    // The table is the old server's, read with its own CVR flag.
    return RemoveFromServerTable(name, state.ssLoginID, state.nvrChannel);
}

bool CRecordSchedule::RemoveFromServerTable(const QString& name, int ssLoginID, int channel)
{
    RecordScheduleState& state = m_pStore->State();
    ORKA_LOG_INFO(kLogger, "Remove StorageServer Channel, Channel NO:%d", channel);
    const int page = ChannelTable::PageOfChannel(channel);
    if (!ChannelTable::RemoveChannelFromTable(state.table, channel) ||
        m_pDeviceAccessor->SetParam1063ByChannel(ssLoginID, page, state.table.pages[page].data()) != 0) {
        FailWithError(name, "Set storage server channel failed!");
        ORKA_LOG_ERROR(kLogger, "Remove StorageServer Channel failed.");
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Remove StorageServer Channel success, NVRUserID:%d", ssLoginID);
    return true;
}

bool CRecordSchedule::ReachNewServer(const QString& name, ChannelTable::Table& table)
{
    RecordScheduleState& state = m_pStore->State();
    if (m_bWaitNewSSLogin) {
        state.newSSLoginID = m_pNewSSLoginWaitManager->EmptyWaiteFunction();
        m_bWaitNewSSLogin = false;
    }
    if (state.newSSLoginID == -1) {
        // A chosen server that cannot be reached keeps the camera where it was.
        if (state.storageServerID != -1)
            Fail(name, tr("Login failed!"));
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Set New Storage Server...");
    LoadChannelTable(state.newSSLoginID, state.chosenServerCvr, table);
    if (ChannelTable::MatchNVRChannel(table, state.identity, true).found)
        return true;
    if (ChannelTable::IsChannelTableFull(table)) {
        Fail(name, tr("Set storage server channel failed!") + QLatin1Char(' ') + tr("Channels reach max."));
        return false;
    }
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

bool CRecordSchedule::PutOnNewServer(const QString& name, ChannelTable::Table& table)
{
    RecordScheduleState& state = m_pStore->State();
    state.ssLoginID = state.newSSLoginID;
    state.cvr = state.chosenServerCvr;
    state.table = table;
    return PutOnServerTable(name, state.nvrChannel);
}

bool CRecordSchedule::PutOnServerTable(const QString& name, int& channel)
{
    RecordScheduleState& state = m_pStore->State();
    const ChannelTable::MatchResult match = ChannelTable::MatchNVRChannel(state.table, state.identity, false);
    if (match.found) {
        channel = match.channel;
        ORKA_LOG_INFO(kLogger, "Channel already existed in New Storage Server, Channel No:%d", match.channel);
        if (match.page >= 0 && m_pDeviceAccessor->SetParam1063ByChannel(state.ssLoginID, match.page,
                                                                        state.table.pages[match.page].data()) != 0) {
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
    if (m_pDeviceAccessor->SetParam1063ByChannel(state.ssLoginID, page, state.table.pages[page].data()) != 0) {
        FailWithError(name, "Set storage server channel failed!");
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Add Channel To New Storage Server success, NVRUserID:%d, Channel NO:%d.", state.ssLoginID,
                  added);
    channel = added;
    return true;
}

bool CRecordSchedule::WriteServerSchedule(const QString& name)
{
    RecordScheduleState& state = m_pStore->State();
    const int group = ChannelTable::PageOfChannel(state.nvrChannel);
    if (state.cvr) {
        std::uint8_t* cvr = state.working.cvr;
        std::memset(cvr, 0, ChannelTable::kCvrBlockSize);
        if (m_pDeviceAccessor->GetParam6013(state.ssLoginID, group, cvr) != 0)
            ORKA_LOG_ERROR(kLogger, "Get CVR Record Channel Info failed. Error Code:%d", VEX_GetLastError());
        std::memcpy(state.reference.cvr, cvr, ChannelTable::kCvrBlockSize);
        ORKA_LOG_INFO(kLogger, "Set CVR Record Channel Info...");
    }
    if (!WriteServerChannel(name, state.nvrChannel, state.working.cvr, state.hddChoice)) {
        state.nvrChannel = -1;
        return false;
    }
    return true;
}

bool CRecordSchedule::WriteServerChannel(const QString& name, int channel, std::uint8_t* cvrBlock, int hdd)
{
    RecordScheduleState& state = m_pStore->State();
    if (state.cvr) {
        ChannelTable::SetCvrChannelHdd(cvrBlock, channel, hdd);
        ORKA_LOG_INFO(kLogger, "CVR Record Channel Info: struChanStatus[%d].wChannelNO=%d",
                      (channel - 1) % ChannelTable::kChannelsPerPage, channel);
        if (m_pDeviceAccessor->SetParam6014(state.ssLoginID, ChannelTable::PageOfChannel(channel), cvrBlock) != 0) {
            ORKA_LOG_ERROR(kLogger, "Set CVR Record Channel Info failed, Error Code:%d", VEX_GetLastError());
            FailWithError(name, "Set storage server record channel information failed!");
        } else {
            ORKA_LOG_INFO(kLogger, "Set CVR Record Channel Info sucess.");
        }
    }
    ORKA_LOG_INFO(kLogger, "Set Record Parameters...");
    if (m_pChannelAccessor->SetParam1005(state.ssLoginID, channel, &state.working.serverRecord) != 0) {
        ORKA_LOG_ERROR(kLogger, "Set Record Parameters failed, Error Code:%d", VEX_GetLastError());
        FailWithError(name, "Set storage server record parameters failed!");
        return false;
    }
    ORKA_LOG_INFO(kLogger, "Set Record Parameters success, Channel NO:%d", channel);
    return true;
}

// ---- copy ----------------------------------------------------------------

void CRecordSchedule::CopyRemoteParameters()
{
    RecordScheduleState& state = m_pStore->State();
    // What the targets borrow, put back at the end.
    const int loginID = state.loginID;
    const int channel = state.channel;
    const int ssLoginID = state.ssLoginID;
    const ChannelTable::Identity identity = state.identity;
    const orka6300::CameraStruct cameraRecord = state.cameraRecord;
    const RecordParamBlock record = state.working.record;
    const int hdd = state.nvrChannel != -1 ? ChannelTable::CvrChannelHdd(state.working.cvr, state.nvrChannel) : -1;
    const CopyItemFlags items = state.copyItems;
    const QString unread = tr("The parameters could not be read from the device.");

    state.working.record = CopyRecordBlock(record);
    auto nameOf = [](const CopyTargetRecord& target) {
        return OrkaGUIToolkit::ConvertToUnicode(target.camera.cameraName.c_str());
    };
    auto takeIdentity = [&state](const CopyTargetRecord& target) {
        state.identity.login = target.login;
        state.identity.devicePort = target.camera.deviceWord;
        state.identity.channelNo = target.camera.channelNo;
        state.identity.smsID = target.smsID;
        state.identity.sms = target.sms;
        state.cameraRecord = target.camera;
    };

    for (const CopyTargetRecord& target : state.copyTargetRecords) {
        state.loginID = target.loginID;
        state.channel = target.channel;
        const QString name = nameOf(target);
        if (items.encoderRecord) {
            if (target.loginID == -1) {
                Fail(name, tr("Login failed!"));
                continue;
            }
            if (!state.read.record) {
                Fail(name, tr("Save DVR record parameters failed!") + QLatin1Char(' ') + unread);
                continue;
            }
            if (m_pChannelAccessor->SetParam1005(target.loginID, target.channel, &state.working.record) < 0) {
                FailWithError(name, "Save DVR record parameters failed!");
                continue;
            }
            if (state.read.holiday) {
                const int result =
                    m_pChannelAccessor->SetParam1253(target.loginID, target.channel, &state.working.holiday);
                if (result != 0 && result != kHolidayAccepted) {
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
            if ((state.supportJpegCfg &&
                 m_pChannelAccessor->SetParam1281(target.loginID, target.channel, state.working.snapshot) < 0) ||
                (state.supportCaptureSchedule &&
                 m_pChannelAccessor->SetParam1283(target.loginID, target.channel, &state.working.capture) < 0)) {
                FailWithError(name, "Save DVR snapshot parameters failed!");
                continue;
            }
        }
    }

    if (items.serverRecord) {
        // Remove pass: off their old servers.
        for (const CopyTargetRecord& target : state.copyTargetRecords) {
            if (target.storageServerID == state.storageServerID || target.ssLoginID == -1)
                continue;
            if (target.ssLoginID != state.ssLoginID) {
                if (!target.serverKnown)
                    continue;
                state.cvr = target.serverCvr;
                state.ssLoginID = target.ssLoginID;
                LoadStorageServerChannels();
                state.table.cvr = state.cvr;
            }
            takeIdentity(target);
            const ChannelTable::MatchResult match = ChannelTable::MatchNVRChannel(state.table, state.identity, true);
            if (match.found)
                RemoveFromServerTable(nameOf(target), target.ssLoginID, match.channel);
        }

        state.ssLoginID = ssLoginID;
        if (state.chosenServerKnown) {
            state.cvr = state.chosenServerCvr;
            LoadStorageServerChannels();
            state.table.cvr = state.cvr;
            // Add pass: onto the chosen server; the pages keep earlier additions.
            for (const CopyTargetRecord& target : state.copyTargetRecords) {
                if (state.ssLoginID == -1)
                    break;
                const QString name = nameOf(target);
                takeIdentity(target);
                ORKA_LOG_INFO(kLogger, "Set New Storage Server...");
                int added = -1;
                PutOnServerTable(name, added);
            }
            // Schedule pass.
            int lastGroup = -1;
            std::uint8_t cvrBlock[ChannelTable::kCvrBlockSize] = {};
            for (const CopyTargetRecord& target : state.copyTargetRecords) {
                if (state.ssLoginID == -1)
                    break;
                const QString name = nameOf(target);
                takeIdentity(target);
                const ChannelTable::MatchResult match =
                    ChannelTable::MatchNVRChannel(state.table, state.identity, true);
                if (!match.found)
                    continue;
                if (state.cvr) {
                    ORKA_LOG_INFO(kLogger, "Set CVR Record Channel Info...");
                    const int group = ChannelTable::PageOfChannel(match.channel);
                    if (group != lastGroup) {
                        std::memset(cvrBlock, 0, sizeof cvrBlock);
                        m_pDeviceAccessor->GetParam6013(state.ssLoginID, group, cvrBlock);
                        lastGroup = group;
                    }
                }
                WriteServerChannel(name, match.channel, cvrBlock, hdd);
            }
        }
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

} // namespace Orka6300
