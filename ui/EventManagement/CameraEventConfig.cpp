/*
 * Loads, shows, saves and copies the event settings of the camera selected in the camera tree, for
 * a page whose block layout, commands and widgets are given at construction. A selection calls
 * LoadParameters, whose worker part fills m_state; CommitLoaded then makes that the loaded state
 * and FillForm shows it. IsModified collects the form back into m_state before comparing, so a
 * save depends on it having run. A save writes the client linkage records first, then the device
 * blocks on the worker, and finally takes back the records of cameras that failed. Texts from the
 * worker wait in m_pendingNotices for the GUI thread.
 */
#include "ui/EventManagement/CameraEventConfig.h"

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QRegExp>
#include <QStackedWidget>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/Camera.h"
#include "logical/Remote/ChannelParamAccessor.h"
#include "logical/Remote/DeviceParamAccessor.h"
#include "ui/MainWindow/Common/GroupTree/GroupComboBox.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/EventParamCopy.h"
#include "ui/MainWindow/Common/Schedule/ScheduleChoice.h"
#include "ui/EventManagement/LinkageTables.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
#include "ui/MainWindow/Common/Schedule/TemplateEditorSave.h"
#include "ui_EventManagement.h"

namespace {

const int kCameraIDRole = 452;
const int kChannelTypeRole = 495;
const int kClearTextRole = 33;
// Taken as "no holiday blocks on this device": a load stays silent on this code and a save counts
// it as taken.
const int kHolidayNotSupported = 23;

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

const char kCameraGroupModelName[] = "CameraGroupModel";

} // namespace

// Gives callers with the same module widget one model: the first call names the model it gets, and
// later calls find it again among the widget's direct children.
CEncodeGroupMgrModel* CameraGroupModelOf(QObject* moduleWidget)
{
    const QString name = QString::fromLatin1(kCameraGroupModelName);
    auto* model = moduleWidget->findChild<CEncodeGroupMgrModel*>(name, Qt::FindDirectChildrenOnly);
    if (model == nullptr) {
        model = SharedCameraGroupModel(moduleWidget);
        // Only a model that is the widget's own child is named, as the search above looks nowhere
        // else.
        if (model->parent() == moduleWidget)
            model->setObjectName(name);
    }
    return model;
}

CCameraEventConfig::CCameraEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget, const Spec& spec,
                                       const Widgets& widgets)
    : CBaseEventConfig(ui, moduleWidget), m_spec(spec), m_widgets(widgets),
      m_pChannelAccessor(std::make_unique<CChannelParamAccessor>()),
      m_pDeviceAccessor(std::make_unique<CDeviceParamAccessor>())
{
    ResetBlocks(m_state, m_spec.layout);
    m_state.device.Reset();
    m_pGroupModel = CameraGroupModelOf(moduleWidget);
    connect(m_pGroupModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &CCameraEventConfig::OnRowsAboutToBeRemoved);
    // The tree and the two buttons belong to the module's form rather than to this page, so the
    // slots connected here first compare the stack's current index with the page's own.
    connect(m_pUi->m_pCameraTreeViewWidget, &CTreeViewWidget::SignalCurrentIndexChanged, this,
            &CCameraEventConfig::OnTreeIndexChanged);
    connect(m_pUi->m_pBtnCoverSave, &QPushButton::clicked, this, &CCameraEventConfig::OnBtnSave);
    connect(m_pUi->m_pBtnCopyto_Tamper, &QPushButton::clicked, this, &CCameraEventConfig::OnCopyto);

    // The linked camera box is optional. Its model joins the shared camera groups with an entry
    // that clears the choice, which OnComboBoxTriggerCameraPressed handles.
    if (m_widgets.linkedCamera != nullptr) {
        auto* model = new CCombinationModelWithClearItem(this);
        model->AddModel(m_pGroupModel);
        m_pLinkCameraModel = model;
        m_widgets.linkedCamera->SetLocationModel(model);
        m_widgets.linkedCamera->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(m_widgets.linkedCamera, &CGroupComboBox::SignalPressed, this,
                &CCameraEventConfig::OnComboBoxTriggerCameraPressed);
    }
    // A negative category means a page without a schedule: m_pSchedule then stays null, and the
    // code below tests either of the two before using it.
    if (m_spec.scheduleCategory >= 0) {
        m_pSchedule = std::make_unique<CScheduleChoice>(
            m_widgets.schedule, CScheduleChoice::ArmingKind(m_spec.scheduleCategory, m_spec.scheduleOptions), this);
        if (m_widgets.templateButton != nullptr)
            connect(m_widgets.templateButton, &QPushButton::clicked, this, &CCameraEventConfig::OnEditTemplate);
        // The signal is activated, which Qt emits only for a user's choice, so filling or clearing
        // the box in code does not open the template editor.
        if (m_widgets.schedule != nullptr)
            connect(m_widgets.schedule, QOverload<int>::of(&QComboBox::activated), this,
                    &CCameraEventConfig::OnScheduleComboBoxIndexChanged);
    }
}

CCameraEventConfig::~CCameraEventConfig() = default;

void CCameraEventConfig::SetTableHeaders()
{
    LinkageTables::SetHeaders(m_widgets.alarmOutputs, m_widgets.records, m_widgets.clientActions);
}

bool CCameraEventConfig::HasCamera() const { return m_state.cameraID != -1 && m_pCurrentCamera; }

// Channel type 2 is not usable even when online; EnableByRight then leaves the controls as they
// are.
bool CCameraEventConfig::IsUsable() const
{
    return m_pCurrentCamera && m_pCurrentCamera->IsChannelOnline() && m_pCurrentCamera->GetChannelType() != 2;
}

// ---- selection and load --------------------------------------------------

void CCameraEventConfig::OnTreeIndexChanged(const QModelIndex& index)
{
    if (m_pUi->m_pStackedWidgetCameraEvent->currentIndex() != m_spec.stackIndex)
        return;
    // The tree's current camera once the worker is done, unless it is the one shown.
    if (DeferWhileWorking([this] {
            // The tree is asked again instead of keeping `index`, since a plain QModelIndex may no
            // longer be valid when the worker is done. A reload of the camera already shown would
            // also drop its edits.
            const QModelIndex current = m_pUi->m_pCameraTreeViewWidget->CurrentIndex();
            const QVariant id = current.isValid() ? current.data(kCameraIDRole) : QVariant();
            if (!HasCamera() || !id.isValid() || static_cast<int>(id.toUInt()) != m_state.cameraID)
                OnTreeIndexChanged(current);
        }))
        return;
    // A row without a camera ID, such as a group, keeps -1 and counts as nothing selected.
    int cameraID = -1;
    if (index.isValid() && index.data(kCameraIDRole).isValid())
        cameraID = static_cast<int>(index.data(kCameraIDRole).toUInt());

    if (m_state.cameraID != -1 && !LeaveShown(m_pUi->m_pCameraTreeViewWidget))
        return;
    const bool selected =
        BeginSelection(index, cameraID != -1, {m_pUi->m_pBtnCoverSave, m_pUi->m_pBtnCopyto_Tamper, m_widgets.enable});
    // The old ID goes before the new camera is looked up, so that on the early returns below
    // IsModified answers false and a save writes nothing.
    m_state.cameraID = -1;
    if (!selected) {
        m_pCurrentCamera = nullptr;
        return;
    }

    // The member keeps the camera referenced while the worker and later saves use it.
    m_pCurrentCamera = m_pGroupModel->GetCamera(cameraID);
    if (!m_pCurrentCamera)
        return;
    m_state.cameraID = cameraID;
    ShowTitle(m_pUi->m_pLabelTitle_Temper, OrkaGUIToolkit::ConvertToUnicode(m_pCurrentCamera->GetName().c_str()),
              tr("Event Configuration"));

    // Fails for a camera whose channel number is -1: the title stays, but the form is disabled.
    if (!LoadParameters()) {
        EnableForm(false);
        return;
    }
    // The loaded state is fixed before the form is filled, so that later edits are compared with
    // what was read and not with what the widgets show.
    CommitLoaded(m_state);
    FillForm();
    ShowPendingNotices();
    // A missing login is reported before an offline camera, so one selection gives one of the two
    // notices. CheckAfterLoad runs only when neither applies.
    if (m_nLoginID == -1) {
        EnableForm(false);
        ShowEventNotice(m_strCurrentName + QStringLiteral(": ") + tr("Failed to connect to the device."));
    } else if (!m_pCurrentCamera->IsChannelOnline()) {
        EnableForm(false);
        ShowEventNotice(m_strCurrentName + QStringLiteral(": ") + tr("Camera is offline."));
    } else {
        CheckAfterLoad();
    }
}

// Prepares names, channel and login on the GUI thread, has the worker read the device, then adds
// the client linkage. Returns true even when the device could not be read; the caller tells that
// by m_nLoginID and the pending notices.
bool CCameraEventConfig::LoadParameters()
{
    if (!m_pCurrentCamera)
        return false;
    m_strCurrentName = OrkaGUIToolkit::ConvertToUnicode(m_pCurrentCamera->GetName().c_str());
    m_state.cameraName = m_strCurrentName;
    m_state.channel = m_pCurrentCamera->GetChannelNo();
    if (m_state.channel == -1)
        return false;
    // With no login yet, one is started without waiting here; SettleLogin waits for it on the
    // worker, behind the dialog.
    m_nLoadLoginID = m_pCurrentCamera->GetLoginID();
    if (m_nLoadLoginID == -1)
        StartNoWaitLogin(m_pCurrentCamera->GetDeviceID(), m_pCurrentCamera->GetDeviceCategory());
    RunWorker(&CBaseEventConfig::DoLoadParameters);

    // The linkage comes from the camera object and not from the device, so it is read even when
    // the login failed.
    m_state.linkage = EventBlocks::FreshClientLinkage();
    m_pCurrentCamera->GetChannelParam(m_state.linkage.data(), m_spec.linkageKind);
    return true;
}

// Reads what the channels of a device have in common. The first error text is fetched right after
// its call, because a later SDK call can replace the last error. A false result makes the next
// selection read again and keeps CollectForm from collecting the output and record tables.
bool CCameraEventConfig::ReadDeviceBlocks()
{
    m_state.device.Reset();
    QString error;
    if (m_pDeviceAccessor->GetParam1100(m_nLoginID, m_state.device.config.data()) != 0)
        error = LastErrorText();
    // A device without IP channels may refuse their block: it then has no IP rows.
    m_pDeviceAccessor->GetParam1062(m_nLoginID, m_state.device.ipChannels.data());
    if (m_pDeviceAccessor->GetAlarmOutConfigs(m_nLoginID, m_state.device.alarmOutputs.data(),
                                              m_state.device.ipAlarmOutputs.data(), nullptr) != 0 &&
        error.isEmpty())
        error = LastErrorText();
    if (!error.isEmpty())
        m_pendingNotices << m_state.cameraName + QStringLiteral(": ") + error;
    return error.isEmpty();
}

void CCameraEventConfig::DoLoadParameters()
{
    SettleLogin();
    ResetBlocks(m_state, m_spec.layout);
    // Without a login the blocks stay as just reset, and the cached device blocks are left alone.
    if (m_nLoginID == -1)
        return;
    // Channels of one device share its device-wide blocks.
    if (m_nLoginID != m_state.deviceLoginID || !m_state.deviceRead) {
        // Going from channel 1 to channel 2 under login 5 skips this read. Another login, or a
        // failed earlier read, repeats it.
        m_state.deviceRead = ReadDeviceBlocks();
        ReadPageDeviceBlocks(m_nLoginID);
        m_state.deviceLoginID = m_nLoginID;
    }
    ReadCapability(m_nLoginID, m_state.channel);
    // partRead also guards writing: a part that could not be read is replaced by zeros for the
    // form, and WriteTargetParameters and CopyDeviceParameters refuse to send it.
    m_state.partRead = ReadPart(m_nLoginID, m_state.channel, m_state.part);
    if (!m_state.partRead) {
        m_state.part = QByteArray(m_spec.layout.size, '\0');
        m_pendingNotices << m_state.cameraName + QStringLiteral(": ") + LastErrorText();
    }
    m_state.supportHoliday = false;
    if (m_spec.holidayRead >= 0) {
        if (m_pChannelAccessor->GetParamByCommand(m_nLoginID, m_state.channel, m_spec.holidayRead,
                                                  m_state.holiday.data()) == 0) {
            m_state.holidayRead = true;
        } else {
            // A device without holiday blocks says so; anything else is a read that failed.
            if (VEX_GetLastError() != kHolidayNotSupported)
                m_pendingNotices << m_state.cameraName + QStringLiteral(": ") + LastErrorText();
            m_state.holiday = QByteArray(EventBlocks::kHolidayBlockSize, '\0');
        }
        // Holidays are offered only when the block was really read and the device also confirms
        // them.
        m_state.supportHoliday = m_state.holidayRead && m_pChannelAccessor->GetParam1240(m_nLoginID);
    }
}

// ---- the form ------------------------------------------------------------

void CCameraEventConfig::EnableForm(bool enabled)
{
    // m_bEditable carries the argument into ApplyEnableBox, which combines it with the box and the
    // right; it goes back to true afterwards, so it holds false only during this call.
    m_bEditable = enabled;
    m_pUi->m_pBtnCoverSave->setEnabled(enabled);
    m_pUi->m_pBtnCopyto_Tamper->setEnabled(enabled);
    m_widgets.enable->setEnabled(enabled);
    ApplyEnableBox();
    m_bEditable = true;
}

// The page's controls are usable only when the form is editable, the enable box is checked and the
// user has the event right. The enable box itself is set in EnableForm.
void CCameraEventConfig::ApplyEnableBox()
{
    const bool on = m_bEditable && m_widgets.enable->isChecked() && CheckEventConfigRight();
    // Only direct children are visited, as Qt disables their descendants with them. The cast skips
    // children that are not widgets, such as a layout.
    for (QObject* child : m_widgets.container->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setEnabled(on);
    }
}

// Writes the widgets from m_state alone, which lets a load, a restore, a right change and a partly
// taken save all use it.
void CCameraEventConfig::FillForm()
{
    m_widgets.enable->setChecked(PartShowsEnabled());
    FillLinkedCamera();
    if (m_spec.scheduleCategory >= 0)
        FillSchedule();
    FillAlarmOutputTable();
    FillRecordChannelTable();
    FillClientActionTable();
    FillPageFields();
}

void CCameraEventConfig::FillLinkedCamera()
{
    if (m_widgets.linkedCamera == nullptr || m_pLinkCameraModel == nullptr)
        return;
    // A refill after a restore shows the record's camera, or none: never the edit it replaces.
    m_widgets.linkedCamera->Clear();
    const int id = EventBlocks::LinkedCamera(m_state.linkage);
    if (id == -1)
        return;
    // Starts at the first top-level row and searches down through the groups, stopping at the
    // first camera with this ID.
    const QModelIndexList hits = m_pLinkCameraModel->match(m_pLinkCameraModel->index(0, 0), kCameraIDRole, id, 1,
                                                           Qt::MatchExactly | Qt::MatchRecursive);
    if (!hits.isEmpty())
        m_widgets.linkedCamera->SetCurrentModelIndex(hits.first());
}

void CCameraEventConfig::FillSchedule()
{
    // A null holiday pointer leaves the holiday block out; CollectForm applies the same condition,
    // so showing and collecting cover the same blocks.
    QByteArray* holiday = m_spec.holidayRead >= 0 && m_state.supportHoliday ? &m_state.holiday : nullptr;
    const OrkaGUIToolkit::ScheduleTemplate week =
        EventBlocks::WeekOf(m_state.part, m_spec.layout, holiday, m_spec.segmentType);
    // The index of the shown template is kept because CollectForm takes the week from it and not
    // from the box.
    m_state.templateIndex = m_pSchedule->ShowWeek(week, m_state.segmentsPerDay, m_state.supportHoliday);
}

void CCameraEventConfig::FillAlarmOutputTable()
{
    LinkageTables::FillAlarmOutputs(m_widgets.alarmOutputs, m_state.device, [this](int index) {
        return EventBlocks::AlarmOutputChecked(m_state.part, m_spec.layout, index);
    });
}

void CCameraEventConfig::FillRecordChannelTable()
{
    if (m_widgets.records == nullptr)
        return;
    LinkageTables::FillRecordChannels(m_widgets.records, m_state.device, [this](int index) {
        return EventBlocks::RecordChannelChecked(m_state.part, m_spec.layout, index);
    });
}

void CCameraEventConfig::FillClientActionTable()
{
    LinkageTables::FillClientActions(m_widgets.clientActions, m_state.linkage);
}

bool CCameraEventConfig::PartShowsEnabled() const { return EventBlocks::ShowsEnabled(m_state.part, m_spec.layout); }

void CCameraEventConfig::CollectEnableBox(bool checked)
{
    EventBlocks::CollectEnable(m_state.part, m_spec.layout, checked);
}

// Carries the widgets' values into m_state in place. Fields that are not collected keep their
// loaded values, and so do not count as changes.
void CCameraEventConfig::CollectForm()
{
    CollectEnableBox(m_widgets.enable->isChecked());
    CollectPageFields();
    // With a negative templateIndex no template is chosen, and the part keeps the week it was
    // loaded with.
    if (m_pSchedule && m_state.templateIndex >= 0) {
        const OrkaGUIToolkit::ScheduleTemplate week = m_pSchedule->Week(m_state.templateIndex, m_state.supportHoliday);
        QByteArray* holiday = m_spec.holidayRead >= 0 && m_state.supportHoliday ? &m_state.holiday : nullptr;
        EventBlocks::PutWeek(m_state.part, m_spec.layout, holiday, week);
    }
    // Rows missing for want of the device's blocks would clear its outputs and record channels.
    if (m_state.deviceRead) {
        EventBlocks::CollectAlarmOutputs(m_state.part, m_state.loadedPart, m_spec.layout,
                                         LinkageTables::RowStates(m_widgets.alarmOutputs));
        if (m_widgets.records != nullptr)
            EventBlocks::CollectRecordChannels(m_state.part, m_spec.layout,
                                               LinkageTables::RowStates(m_widgets.records));
    }
    EventBlocks::CollectClientActions(m_state.linkage, LinkageTables::CheckStates(m_widgets.clientActions));
    if (m_widgets.linkedCamera != nullptr) {
        const QModelIndex current = m_widgets.linkedCamera->CurrentModelIndex();
        const QVariant id = current.isValid() ? current.data(kCameraIDRole) : QVariant();
        // An empty box is stored as -1, the value FillLinkedCamera reads as no camera.
        EventBlocks::SetLinkedCamera(m_state.linkage, id.isValid() ? static_cast<int>(id.toUInt()) : -1);
    }
}

// Also updates m_state from the form, so callers that go on to save rely on this call.
bool CCameraEventConfig::IsModified()
{
    if (m_state.cameraID == -1 || m_state.channel == -1)
        return false;
    CollectForm();
    // The leading :: picks the free function; the member of the same name would otherwise hide it.
    return ::IsModified(m_state);
}

void CCameraEventConfig::UpdateOperRight()
{
    // The worker uses the state and login that this would act on, so the call waits until it is
    // done.
    if (DeferWhileWorking([this] { UpdateOperRight(); }))
        return;
    if (EnableByRight())
        FillForm();
}

// True means that there was a camera to set the controls for, even when the missing right has just
// disabled them.
bool CCameraEventConfig::EnableByRight()
{
    if (m_state.cameraID == -1 || m_nLoginID == -1 || !IsUsable())
        return false;
    EnableForm(CheckEventConfigRight());
    return true;
}

// The target IDs, the cameras and the write targets are matched by position, so they are emptied
// together.
void CCameraEventConfig::ClearCopyChoice()
{
    m_state.copyTargetIDs.clear();
    m_state.copyItems = EventCopyItems();
    m_copyCameras.clear();
    m_listCopyTargets.clear();
    m_bCopyWithoutTarget = false;
}

void CCameraEventConfig::ClearPage()
{
    ShowTitle(m_pUi->m_pLabelTitle_Temper, QString());
    m_widgets.enable->setChecked(false);
    if (m_widgets.schedule != nullptr) {
        // Keeps the box from signalling an index change while it is emptied.
        const QSignalBlocker block(m_widgets.schedule);
        m_widgets.schedule->clear();
    }
    // Stops CollectForm from taking a week from the cleared schedule.
    m_state.templateIndex = -1;
    m_widgets.alarmOutputs->Clear();
    if (m_widgets.records != nullptr)
        m_widgets.records->Clear();
    m_widgets.clientActions->UncheckAll();
    if (m_widgets.linkedCamera != nullptr)
        m_widgets.linkedCamera->Clear();
    ClearCopyChoice();
}

// Puts the loaded blocks back over the edits before refilling; without a camera only the state is
// restored.
void CCameraEventConfig::RestoreParameters()
{
    RestoreLoaded(m_state);
    ClearCopyChoice();
    if (HasCamera())
        FillForm();
}

void CCameraEventConfig::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (!parent.isValid())
        return;
    // Every removed row, not only the first, may be the camera shown.
    bool shown = false;
    for (int row = first; row <= last; ++row) {
        // The rows are still in the model at this signal, so their IDs can be read here but no
        // longer once a deferred call runs.
        const QVariant id = m_pGroupModel->index(row, 0, parent).data(kCameraIDRole);
        shown = shown || (id.isValid() && id.toInt() == m_state.cameraID);
    }
    if (!shown)
        return;
    // The ID is copied because a deferred call may run when another camera is shown; the
    // comparison inside then leaves that one alone.
    const int cameraID = m_state.cameraID;
    auto forget = [this, cameraID] {
        if (m_state.cameraID == cameraID) {
            // Called while m_state still holds the camera's ID, which is dropped only afterwards.
            OnShownCameraRemoved();
            m_state.cameraID = -1;
        }
    };
    if (!DeferWhileWorking(forget))
        forget();
}

// ---- save ----------------------------------------------------------------

void CCameraEventConfig::OnBtnSave()
{
    if (m_pUi->m_pStackedWidgetCameraEvent->currentIndex() != m_spec.stackIndex)
        return;
    // IsModified collects the form here; the checks and writes below work on that collected state.
    if (!HasCamera() || !IsModified()) {
        ShowNothingToSave();
        return;
    }
    // The right is checked where the write happens: without it the edits go.
    if (!CheckRightToSave())
        return;
    if (!CheckParameters())
        return;
    SaveCollectingFailures(m_state.failures);

    // Must come before ClearCopyChoice, which resets the flag that tells of a copy without a
    // target.
    ShowSaveResult(ConfigTitle());
    CPublicClientController* controller = Controller();
    const bool failed = m_state.failures.Contains(m_state.cameraID);
    // Three results are possible. A full save becomes the loaded state. A partial one, say the
    // part taken and the holiday block refused, keeps what stands. When nothing is in force the
    // loaded state is untouched, so the edits still count as modified and can be saved again.
    if (!failed) {
        CommitLoaded(m_state);
    } else if (OutcomeOf(m_state.cameraID).AnyInForce()) {
        // Taken in part: the page shows what stands, as the next start reads it.
        CommitStanding(m_state, OutcomeOf(m_state.cameraID).clientStands);
        FillForm();
    }
    // A camera is logged when anything of its save is in force, including a partly failed one; the
    // copy targets below follow the same rule.
    if ((!failed || OutcomeOf(m_state.cameraID).AnyInForce()) && controller != nullptr)
        controller->WriteCameraEventConfigLog(m_pCurrentCamera->GetCameraInfo());
    for (std::size_t i = 0; i < m_copyCameras.size(); ++i) {
        const int id = m_copyCameras[i]->GetID();
        if ((!m_state.failures.Contains(id) || OutcomeOf(id).AnyInForce()) && controller != nullptr)
            controller->WriteCameraEventConfigLog(m_copyCameras[i]->GetCameraInfo());
    }
    // A copy choice serves one save, so the next one does not write to the same targets again.
    ClearCopyChoice();
}

// Expects the form to be collected already. Failures are gathered in m_state.failures; true says
// only that the save ran, not that it succeeded.
bool CCameraEventConfig::SaveParameters()
{
    if (!m_pCurrentCamera)
        return false;
    m_nLoadLoginID = m_pCurrentCamera->GetLoginID();
    if (m_nLoadLoginID == -1)
        StartNoWaitLogin(m_pCurrentCamera->GetDeviceID(), m_pCurrentCamera->GetDeviceCategory());
    m_currentTarget = EventConfigTarget(m_nLoadLoginID, m_state.channel, -1, m_strCurrentName);
    m_listCopyTargets.clear();
    // No login is started for a copy target: one not logged in fails.
    for (const auto& camera : m_copyCameras)
        m_listCopyTargets.append(EventConfigTarget(camera->GetLoginID(), camera->GetChannelNo(), -1,
                                                   OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str())));
    // Set again block by block as the device takes them, so marks from an earlier save must not
    // remain.
    m_state.partTaken = m_state.holidayTaken = false;
    // This client's part of each camera first: it is taken back should the
    // device refuse its own, and a camera whose record the store refuses
    // keeps its device as it is.
    if (m_state.linkage != m_state.loadedLinkage)
        WriteLinkageFirst(m_pCurrentCamera, m_strCurrentName, m_state.linkage);
    // Has to come before the worker, as CopyDeviceParameters skips the targets that fail here.
    if (CopiesClientItems(m_state.copyItems))
        CopyClientLinkage();
    RunWorker(&CBaseEventConfig::DoSaveParameters);
    ShowPendingNotices();
    // Possible only after the worker, when it is known which cameras failed.
    TakeBackFailedClientRecords(m_state.failures);
    return true;
}

// Writes one camera's linkage record and hands WriteClientFirst the means to undo it. The record
// in force is read before the write, since afterwards it would be gone.
void CCameraEventConfig::WriteLinkageFirst(const Base::CScopedRefptr<orka6300::CCamera>& camera, const QString& name,
                                           const QByteArray& record)
{
    const int kind = m_spec.linkageKind;
    QByteArray before = EventBlocks::FreshClientLinkage();
    if (!camera->GetChannelParam(before.data(), kind))
        before = m_state.loadedLinkage;
    // Both calls own their bytes and a reference to the camera, because takeBack can run after
    // this function has returned. They are mutable since SetChannelParam is given the non-const
    // data().
    WriteClientFirst(
        m_state.failures, camera->GetID(), name,
        [camera, kind, record = QByteArray(record)]() mutable { return camera->SetChannelParam(record.data(), kind); },
        [camera, kind, before]() mutable { return camera->SetChannelParam(before.data(), kind); });
}

void CCameraEventConfig::DoSaveParameters()
{
    SaveSelectedAndCopies(m_state.failures, m_state.cameraID, m_state.copyTargetIDs, m_state.copyItems,
                          [this] { CopyDeviceParameters(); });
}

// Linkage edits do not count here, as they are kept by the client and leave the device's blocks
// alone.
bool CCameraEventConfig::ChangesDevice() const
{
    return m_state.part != m_state.loadedPart || (m_spec.holidayWrite >= 0 && m_state.holiday != m_state.loadedHoliday);
}

bool CCameraEventConfig::WriteTargetParameters(EventConfigTarget& target)
{
    // Only what changed is written; a block the device did not give is never
    // written. The first write the device refuses ends the camera's.
    if (m_state.part != m_state.loadedPart) {
        // An unread part makes `taken` false without sending anything. No cause is given then,
        // since the last error would belong to some other call.
        const bool taken = m_state.partRead && WritePart(target.nLoginID, target.nChannel, m_state.part);
        CountDeviceWrite(m_state.cameraID, taken);
        if (!taken) {
            if (m_state.partRead)
                target.strCause = LastErrorText();
            return false;
        }
        // Kept apart from holidayTaken, since the holiday write below can still fail after the
        // part is in force.
        m_state.partTaken = true;
    }
    if (m_spec.holidayWrite >= 0 && m_state.holiday != m_state.loadedHoliday) {
        // An unread holiday block gets -1 and is not sent.
        const int result = m_state.holidayRead
                               ? m_pChannelAccessor->SetParamByCommand(target.nLoginID, target.nChannel,
                                                                       m_spec.holidayWrite, m_state.holiday.data())
                               : -1;
        // Results 0 and 23 pass; any other, such as -1, fails the camera although its part may
        // already be taken.
        const bool taken = result == 0 || result == kHolidayNotSupported;
        CountDeviceWrite(m_state.cameraID, taken);
        if (!taken) {
            if (m_state.holidayRead)
                target.strCause = CPublicClientController::GetErrorInfoByCode(1, result);
            return false;
        }
        m_state.holidayTaken = true;
    }
    return true;
}

// Reads each target's own part, puts the chosen items into it and writes it back, so items that
// were not chosen keep the target's values. A target that fails is recorded and the loop goes on
// with the next.
void CCameraEventConfig::CopyDeviceParameters()
{
    for (int i = 0; i < m_listCopyTargets.size(); ++i) {
        const EventConfigTarget& target = m_listCopyTargets[i];
        // Both lists were built from m_copyCameras in the same order, so position i means the same
        // camera in each.
        const int id = m_state.copyTargetIDs.value(i, -1);
        // A target whose client record the store refused keeps its device as it is.
        if (m_state.failures.Contains(id)) {
            CountDeviceWrite(id, false);
            continue;
        }
        // Nothing is copied from a part the device did not give.
        QByteArray part(m_spec.layout.size, '\0');
        // Here a target without a login fails without a cause, while a refused read or write below
        // adds the device's error text.
        if (!m_state.partRead || target.nLoginID == -1) {
            CountDeviceWrite(id, false);
            m_state.failures.Add(id, target.strName);
            continue;
        }
        if (!ReadPart(target.nLoginID, target.nChannel, part)) {
            CountDeviceWrite(id, false);
            m_state.failures.Add(id, target.strName, LastErrorText());
            continue;
        }
        CopyDeviceItems(part);
        if (m_state.copyItems.bArmSchedule && m_spec.holidayWrite >= 0 && m_state.holidayRead) {
            QByteArray config(EventBlocks::kDeviceConfigSize, '\0');
            if (m_pDeviceAccessor->GetParam1100(target.nLoginID, config.data()) == 0) {
                QByteArray holiday = m_state.holiday;
                m_pChannelAccessor->SetParamByCommand(target.nLoginID, target.nChannel, m_spec.holidayWrite,
                                                      holiday.data());
            }
        }
        const bool taken = WritePart(target.nLoginID, target.nChannel, part);
        CountDeviceWrite(id, taken);
        if (!taken)
            m_state.failures.Add(id, target.strName, LastErrorText());
    }
}

// Changes only the chosen items in each target's own record, on the client side.
void CCameraEventConfig::CopyClientLinkage()
{
    for (const auto& camera : m_copyCameras) {
        const QString name = OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str());
        QByteArray record = EventBlocks::FreshClientLinkage();
        // A target whose record cannot be read is marked as failed, which also keeps its device
        // part from being written.
        if (!camera->GetChannelParam(record.data(), m_spec.linkageKind)) {
            m_state.failures.Add(camera->GetID(), name);
            continue;
        }
        // Kept for comparison: a record that the copy leaves equal is not written, and there is
        // then nothing to take back.
        const QByteArray before = record;
        EventBlocks::CopyClientLinkage(record, m_state.linkage, m_state.copyItems.bLocalLinkage,
                                       m_state.copyItems.bLinkCamera);
        if (record != before)
            WriteLinkageFirst(camera, name, record);
    }
}

// ---- copy, templates, linked camera ----------------------------------------

CEventParamCopy* CCameraEventConfig::NewCopyDialog(CCheckedEncodeGroupModel*& targets)
{
    // Null on the early return too, so the caller never holds an unset pointer.
    targets = nullptr;
    if (!HasCamera())
        return nullptr;
    auto* dialog = new CEventParamCopy(m_spec.copyKind, m_strCurrentName, m_pModuleWidget);
    // The model and the proxy are children of the dialog, so `targets` is valid only as long as
    // the dialog lives.
    auto* model = new CCheckedEncodeGroupModel(dialog);
    auto* proxy = new OrkaGUIToolkit::CSortFilterModel(dialog);
    proxy->setFilterRole(kChannelTypeRole);
    proxy->setDynamicSortFilter(true);
    // Keeps a group visible when a camera inside it matches, though the group's own value does
    // not.
    proxy->setRecursiveFilteringEnabled(true);
    // Accepts exactly 0 or 1; the anchors reject values such as 10 or 21.
    proxy->setFilterRegularExpression(QStringLiteral("^(0|1)$"));
    proxy->setSourceModel(model);
    // The anchors tie the pattern to the whole ID: for camera 12 it matches 12, but not 112 or
    // 120.
    dialog->SetModel(
        proxy, kCameraIDRole,
        QRegExp(QLatin1Char('^') + QString::number(m_state.cameraID) + QLatin1Char('$'), Qt::CaseSensitive));
    targets = model;
    return dialog;
}

// Only records the choice; nothing is written until the next save. A cancelled dialog leaves an
// earlier choice in place.
void CCameraEventConfig::OnCopyto()
{
    if (m_pUi->m_pStackedWidgetCameraEvent->currentIndex() != m_spec.stackIndex)
        return;
    CCheckedEncodeGroupModel* model = nullptr;
    // Deletes the dialog on return instead of leaving it to its parent, the module widget;
    // m_copyCameras holds its own camera references by then.
    std::unique_ptr<CEventParamCopy> dialog(NewCopyDialog(model));
    if (dialog == nullptr)
        return;
    if (dialog->exec() == 1) {
        m_state.copyItems = dialog->GetCopyItems();
        std::vector<CCheckedEncodeGroupModel::CameraRef> cameras;
        model->GetCheckedCameras(cameras);
        m_copyCameras.clear();
        m_state.copyTargetIDs.clear();
        for (const auto& camera : cameras) {
            // The source is never its own copy.
            if (camera && camera->GetID() != m_state.cameraID) {
                m_copyCameras.push_back(camera);
                m_state.copyTargetIDs.append(camera->GetID());
            }
        }
        // Set when the dialog was confirmed with no camera left, so that the next save can tell
        // that nothing was copied.
        m_bCopyWithoutTarget = m_copyCameras.empty();
    }
}

void CCameraEventConfig::OnScheduleComboBoxIndexChanged(int index)
{
    // Box entries and template indexes are numbered separately, hence the conversion. The custom
    // entry stands for no finished template and opens the editor at once.
    m_state.templateIndex = m_pSchedule->IndexOfEntry(index);
    if (m_state.templateIndex == CScheduleChoice::kCustomIndex)
        OnEditTemplate();
}

void CCameraEventConfig::OnEditTemplate()
{
    if (!m_pSchedule)
        return;
    // The sender tells the two ways in apart: the button gives true, while a call from the
    // schedule box's slot still has the box as sender and gives false.
    m_state.templateIndex =
        m_pSchedule->EditTemplate(m_state.templateIndex, m_state.segmentsPerDay, m_state.supportHoliday,
                                  sender() == m_widgets.templateButton, this);
}

void CCameraEventConfig::OnSaveTempNameModified()
{
    // The names in the box are refilled only when the editor's names were really saved.
    if (SaveEditorTemplateNames(sender()) && m_pSchedule)
        m_pSchedule->FillTemplateNames();
}

void CCameraEventConfig::OnComboBoxTriggerCameraPressed(const QModelIndex& index)
{
    // The entry is known by the text under its own role, so the check does not depend on what the
    // list displays. Other rows are left to the box.
    if (m_widgets.linkedCamera == nullptr || index.data(kClearTextRole).toString() != QLatin1String("Clear"))
        return;
    m_widgets.linkedCamera->Clear();
    m_widgets.linkedCamera->HidePopup();
}
