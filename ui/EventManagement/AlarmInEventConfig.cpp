/*
 * Runs the alarm input page: it reads one input's settings from its device and from the client's
 * store, shows them and writes changes back, also to inputs chosen for copying. m_state holds the
 * working blocks beside their loaded copies; the form is drawn from it and collected into it.
 * Selecting a tree row loads the device blocks in a worker, then fills the widgets. Saving
 * collects the form, writes client records first and the device blocks after, again in a worker.
 * The input's kind decides the block layout, the visible widgets and the device calls.
 */
#include "ui/EventManagement/AlarmInEventConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QTabWidget>
#include <QTextCodec>

#include "CapabilitySet/BasicCapability.h"
#include "CapabilitySet/EventAbility.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Remote/ChannelParamAccessor.h"
#include "logical/Remote/DeviceParamAccessor.h"
#include "ui/MainWindow/Common/GroupTree/GroupComboBox.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/EventParamCopy.h"
#include "ui/MainWindow/Common/Schedule/ScheduleChoice.h"
#include "ui/EventManagement/LinkageTables.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
#include "ui/MainWindow/Common/Schedule/State/DeviceNameField.h"
#include "ui/MainWindow/Common/Schedule/TemplateEditorSave.h"
#include "ui_EventManagement.h"

using namespace AlarmInBlocks;

namespace {

// Read from both the tree and the copy dialog's model; a row without a value under this role is
// not an alarm input.
const int kAlarmInputIDRole = 472;
const int kAlarmInputKindRole = 474;
const int kTemplateCategory = 4;
const int kSegmentType = 7;
const int kScheduleOptions = 258;
const int kNameValidator = 32;
// Reading, writing and taking back a client record must all pass this same kind, or they would
// touch different records.
const int kClientLinkageKind = 0;
// The one last-error code with which a refused holiday write still counts as taken in
// WriteTargetParameters.
const int kOptionalBlockRefused = 23;
// Byte offset of the device's name in its config block, used to name the device when a reboot
// fails.
const int kDeviceNameAt = 4;

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

// Names in the blocks are read and written with this same codec. Qt returns null when it has no
// codec of that name.
QTextCodec* Gbk() { return QTextCodec::codecForName("GBK"); }

// Tells whether a zeroed buffer was filled, by its first four bytes in either byte order: 0,0,1,44
// counts as filled, 0,0,0,0 does not. The length is tested first, so a shorter block is not
// indexed past its end.
bool SizeFilled(const QByteArray& block)
{
    return block.size() >= 4 && (block[0] != 0 || block[1] != 0 || block[2] != 0 || block[3] != 0);
}

} // namespace

CAlarmInEventConfig::CAlarmInEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget)
    : CBaseEventConfig(ui, moduleWidget), m_pChannelAccessor(std::make_unique<CChannelParamAccessor>()),
      m_pDeviceAccessor(std::make_unique<CDeviceParamAccessor>()),
      m_pSchedule(std::make_unique<CScheduleChoice>(
          ui->m_pcomboBox_AlarmInSchedule, CScheduleChoice::ArmingKind(kTemplateCategory, kScheduleOptions), this))
{
    // Gives the blocks their size before anything is selected, so code reading m_state.part finds
    // a whole block and not an empty array.
    ResetBlocks(m_state, kAlarmInPart);
    m_state.device.Reset();
    connect(m_pUi->m_pAlarmInTreeViewWidget, &CTreeViewWidget::SignalCurrentIndexChanged, this,
            &CAlarmInEventConfig::OnTreeIndexChanged);
    m_pUi->m_pAlarmInTreeViewWidget->SetLabelText(tr("Alarm Input Group"));
    // The group model is created when the tab holding this tree is first shown, not with the page.
    // isAncestorOf finds the tab by what it contains, so the order of the tabs does not matter.
    connect(m_pUi->m_pTabWidget, &QTabWidget::currentChanged, this, [this] {
        QWidget* tab = m_pUi->m_pTabWidget->currentWidget();
        if (tab != nullptr && tab->isAncestorOf(m_pUi->m_pAlarmInTreeViewWidget))
            AlarmInModel();
    });

    // stateChanged also fires when code changes the check, so ShowParameters switches the frame
    // below through this slot too.
    connect(m_pUi->m_pcheckBox_AlarmIn, &QCheckBox::stateChanged, this,
            &CAlarmInEventConfig::OnAlarmInCheckStateChanged);
    connect(m_pUi->m_pBtnAlarmInSave, &QPushButton::clicked, this, &CAlarmInEventConfig::OnBtnSave);
    connect(m_pUi->m_pBtnCopyto_AlarmIn, &QPushButton::clicked, this, &CAlarmInEventConfig::OnCopyto);
    connect(m_pUi->m_pBtnTemplate_AlarmIn, &QPushButton::clicked, this, &CAlarmInEventConfig::OnEditTemplate);
    // activated fires for a user's choice and not when code fills or selects, so filling the list
    // cannot open the template editor.
    connect(m_pUi->m_pcomboBox_AlarmInSchedule, QOverload<int>::of(&QComboBox::activated), this,
            &CAlarmInEventConfig::OnScheduleComboBoxIndexChanged);

    m_pUi->m_pEdit_AlarmIn_Name->setValidator(new OrkaGUIToolkit::CRegExpValidator(kNameValidator, this));
    m_pUi->m_pRadioButtonNO->setChecked(true);
    m_pUi->m_pLabelCameraLink_AlarmIn->hide();
    m_pUi->m_pComboBox_AlarmIn_TriggerCamera->hide();
    LinkageTables::SetHeaders(m_pUi->m_pTableWidget_AlarmIn_Alarmout, m_pUi->m_pTableWidget_AlarmIn_Record,
                              m_pUi->m_pTableWidget_AlarmIn_Other);
    // Nothing is selected yet, so there is nothing to edit or save.
    EnableControls(false);
}

// Defaulted here, where the accessor and schedule types are complete, as the unique_ptr members
// need in order to delete them.
CAlarmInEventConfig::~CAlarmInEventConfig() = default;

// Creates the model on first use and hands out the same one afterwards; this object owns it as its
// parent. The pointer is set before the signal is connected, so OnRowsAboutToBeRemoved can use it
// without a check.
CAlarmInputGroupMgrModel* CAlarmInEventConfig::AlarmInModel()
{
    if (m_pAlarmInModel == nullptr) {
        m_pAlarmInModel = new CAlarmInputGroupMgrModel(this);
        // The signal before the removal is needed: afterwards the rows' IDs could no longer be
        // read.
        connect(m_pAlarmInModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &CAlarmInEventConfig::OnRowsAboutToBeRemoved);
        m_pUi->m_pAlarmInTreeViewWidget->SetModel(m_pAlarmInModel);
    }
    return m_pAlarmInModel;
}

// Both parts are needed: a removed row resets the ID alone and leaves m_pAlarmInput set, while a
// failed lookup leaves no object.
bool CAlarmInEventConfig::HasAlarmInput() const { return m_state.cameraID != -1 && m_pAlarmInput; }

// ---- selection and load --------------------------------------------------

void CAlarmInEventConfig::OnTreeIndexChanged(const QModelIndex& index)
{
    // The tree's current input once the worker is done, unless it is the one shown.
    if (DeferWhileWorking([this] {
            const QModelIndex current = m_pUi->m_pAlarmInTreeViewWidget->CurrentIndex();
            const QVariant id = current.isValid() ? current.data(kAlarmInputIDRole) : QVariant();
            if (!HasAlarmInput() || !id.isValid() || static_cast<int>(id.toUInt()) != m_state.cameraID)
                OnTreeIndexChanged(current);
        }))
        return;
    // -1 stands for no alarm input, which is also what a valid row without an ID gives, such as a
    // group.
    int alarmInID = -1;
    if (index.isValid() && index.data(kAlarmInputIDRole).isValid())
        alarmInID = static_cast<int>(index.data(kAlarmInputIDRole).toUInt());

    // Asked while m_state still describes the input being left. An input whose row was removed
    // already has ID -1, so the question is skipped for it.
    if (m_state.cameraID != -1 && !LeaveShown(m_pUi->m_pAlarmInTreeViewWidget))
        return;
    const bool selected = BeginSelection(
        index, alarmInID != -1, {m_pUi->m_pBtnAlarmInSave, m_pUi->m_pBtnCopyto_AlarmIn, m_pUi->m_pcheckBox_AlarmIn});
    // Cleared before the lookup, so both returns below leave HasAlarmInput false instead of
    // pairing the old ID with a new or missing object.
    m_state.cameraID = -1;
    if (!selected) {
        m_pAlarmInput = nullptr;
        return;
    }

    m_pAlarmInput = AlarmInModel()->GetAlarmInput(alarmInID);
    if (!m_pAlarmInput)
        return;
    m_state.cameraID = alarmInID;
    ShowTitle(m_pUi->m_pLabelTitle_AlarmIn, OrkaGUIToolkit::ConvertToUnicode(m_pAlarmInput->GetName().c_str()),
              tr("Event Configuration"));
    // Must be set before LoadParameters: the worker picks the layout, the block size and the
    // device call by it.
    m_state.kind = m_pAlarmInput->GetAlarmInputState();

    if (!LoadParameters()) {
        EnableControls(false);
        return;
    }
    // What was read becomes the loaded state first, so that a later comparison measures the user's
    // edits and not the difference to the previous input.
    CommitLoaded(m_state);
    ShowParameters();
    ShowPendingNotices();
    // This comes after ShowParameters on purpose: checking the enable box there would switch the
    // frame on again. The values read stay visible but cannot be edited, and the offline notice is
    // given only where a login exists.
    if (m_nLoginID == -1) {
        EnableControls(false);
        ShowEventNotice(m_strCurrentName + QStringLiteral(": ") + tr("Failed to connect to the device."));
    } else if (!m_pAlarmInput->IsOnline()) {
        EnableControls(false);
        ShowEventNotice(m_strCurrentName + QStringLiteral(": ") + tr("Alarm input is offline."));
    }
}

void CAlarmInEventConfig::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Top-level rows have no valid parent; alarm inputs are looked for among the children of a
    // group.
    if (!parent.isValid())
        return;
    // Every removed row, not only the first, may be the alarm input shown.
    bool shown = false;
    for (int row = first; row <= last; ++row) {
        // The validity test matters, because an absent ID would convert to 0 and could be taken
        // for an input with that ID.
        const QVariant id = m_pAlarmInModel->index(row, 0, parent).data(kAlarmInputIDRole);
        shown = shown || (id.isValid() && id.toInt() == m_state.cameraID);
    }
    if (!shown)
        return;
    // Kept by value, because a deferred forget may run after another input was selected. With 12
    // removed and 15 shown by then, the comparison fails and 15 stays.
    const int alarmInID = m_state.cameraID;
    auto forget = [this, alarmInID] {
        if (m_state.cameraID == alarmInID)
            m_state.cameraID = -1;
    };
    // A running save reads m_state.cameraID to file its failures, so the ID must not change under
    // it.
    if (!DeferWhileWorking(forget))
        forget();
}

// Fills m_state for the selected input. False means that nothing could be read at all; a failed
// login or a refused block still returns true, with a pending notice or m_nLoginID at -1 telling
// the caller.
bool CAlarmInEventConfig::LoadParameters()
{
    if (!m_pAlarmInput)
        return false;
    m_strCurrentName = OrkaGUIToolkit::ConvertToUnicode(m_pAlarmInput->GetName().c_str());
    m_state.cameraName = m_strCurrentName;
    m_state.alarmInNo = m_pAlarmInput->GetAlarmInputNo();
    // Stops before the worker starts, since no device call can be made without an input number.
    // IsModified tests the same value and reports no changes.
    if (m_state.alarmInNo == -1)
        return false;
    m_state.auxChannel = m_pAlarmInput->GetAlarmInputStatus();
    // An existing login is used as it is; otherwise one is started without waiting here, and the
    // worker settles it before its first device call.
    m_nLoadLoginID = m_pAlarmInput->GetLoginID();
    if (m_nLoadLoginID == -1)
        StartNoWaitLogin(m_pAlarmInput->GetDeviceID(), m_pAlarmInput->GetDeviceCategory());
    RunWorker(&CBaseEventConfig::DoLoadParameters);

    // This record comes from the client and not from the device, so it is read even when the login
    // failed and the worker returned early.
    m_state.linkage = EventBlocks::FreshClientLinkage();
    m_pAlarmInput->GetAlarmInputParam(m_state.linkage.data(), kClientLinkageKind);
    return true;
}

// Reads what all inputs of one device share: config, channels, outputs and abilities. A failed
// read adds a notice and the next one goes on, so one refused block does not cost the page the
// others.
void CAlarmInEventConfig::ReadDeviceBlocks()
{
    m_state.device.Reset();
    if (m_pDeviceAccessor->GetParam1100(m_nLoginID, m_state.device.config.data()) != 0)
        m_pendingNotices << m_state.cameraName + QStringLiteral(": ") + LastErrorText();
    // Depends on the config block read just above. With byte 131 at 0 the second call is not made
    // at all, so a device without that entry causes no notice.
    if (static_cast<std::uint8_t>(m_state.device.config[131]) != 0 &&
        m_pDeviceAccessor->GetParam1062(m_nLoginID, m_state.device.ipChannels.data()) != 0)
        m_pendingNotices << m_state.cameraName + QStringLiteral(": ") + LastErrorText();
    if (m_pDeviceAccessor->GetAlarmOutConfigs(m_nLoginID, m_state.device.alarmOutputs.data(),
                                              m_state.device.ipAlarmOutputs.data(), nullptr) != 0)
        m_pendingNotices << m_state.cameraName + QStringLiteral(": ") + LastErrorText();

    CapabilitySet::EventAbility events;
    unsigned int error = 0;
    CapabilitySet::EventAbility::GetEventAbility(events, error, m_nLoginID, 1);
    // The two values taken from the abilities are kept with the device blocks and stay in use as
    // long as inputs of the same login are selected.
    m_state.segmentsPerDay = SegmentsPerDay(events.alarmIn.present, static_cast<int>(events.alarmIn.alarmTime));
    CapabilitySet::BasicCapability basic;
    CapabilitySet::BasicCapability::GetBasicCapability(basic, error, m_nLoginID);
    m_state.rebootOnStatusChange = basic.softwareCapability.needReboot.AlarmInTypeChange;
}

// Worker half of a load. It touches no widgets: errors go to m_pendingNotices, which the caller
// shows after the worker is done.
void CAlarmInEventConfig::DoLoadParameters()
{
    SettleLogin();
    // A kind without a layout gives null. The blocks are then sized like a list input's, so later
    // code still has a whole block to work on.
    const EventBlocks::EventPartLayout* layout = LayoutOf(m_state.kind);
    ResetBlocks(m_state, layout != nullptr ? *layout : kAlarmInPart);
    if (m_nLoginID == -1)
        return;
    // Alarm inputs of one device share its device-wide blocks.
    if (m_nLoginID != m_state.deviceLoginID) {
        ReadDeviceBlocks();
        m_state.deviceLoginID = m_nLoginID;
    }
    // holidayRead is remembered apart from supportHoliday, because it alone decides whether this
    // block may be written back or copied.
    if (m_pDeviceAccessor->GetAlarmInLinkConfigs(m_nLoginID, m_state.alarmInNo, m_state.holiday.data()) == 0)
        m_state.holidayRead = true;
    else
        m_pendingNotices << m_state.cameraName + QStringLiteral(": ") + LastErrorText();
    // Holidays are offered only where the block was read and the device reports support; after a
    // failed read the device is not asked.
    m_state.supportHoliday = m_state.holidayRead && m_pChannelAccessor->GetParam1240(m_nLoginID);

    if (IsListKind(m_state.kind)) {
        // The call takes a buffer for the IP table too, but this page keeps nothing from it; what
        // it needs is in m_state.part.
        QByteArray ipTable(kIpAlarmInTableSize, '\0');
        const int result =
            m_pDeviceAccessor->GetAlarmInConfigs(m_nLoginID, m_state.alarmInNo, m_state.part.data(), ipTable.data());
        // The accessor does not check its inner read: a block the device did not fill is unread.
        m_state.partRead = result == 0 && SizeFilled(m_state.part);
    } else if (layout != nullptr) {
        // These kinds sit in an auxiliary block addressed by auxChannel. The input's own record is
        // cut out of it; a wireless one is found by alarmInNo, while the call-help record needs no
        // number.
        QByteArray aux(EventBlocks::kAuxAlarmBlockSize, '\0');
        if (m_pChannelAccessor->GetAuxAlarmConfig(m_nLoginID, m_state.auxChannel, aux.data()) == 0) {
            m_state.part =
                m_state.kind == kWirelessKind ? WirelessRecordOf(aux, m_state.alarmInNo) : CallHelpRecordOf(aux);
            // Opens the way for writing: without partRead neither WriteTargetParameters nor the
            // copy functions send this block.
            m_state.partRead = true;
        }
    } else {
        // No call fits a kind without a layout. Nothing was tried, so no error is reported.
        return;
    }
    if (!m_state.partRead)
        m_pendingNotices << m_state.cameraName + QStringLiteral(": ") + LastErrorText();
}

// ---- the form ------------------------------------------------------------

void CAlarmInEventConfig::EnableControls(bool enable)
{
    // The flag holds the wish just for the slot call below. With enable false the frame goes off
    // even though the box is checked; then the flag returns to true, so that later changes of the
    // check act normally again.
    m_bEditable = enable;
    m_pUi->m_pBtnAlarmInSave->setEnabled(enable);
    m_pUi->m_pBtnCopyto_AlarmIn->setEnabled(enable);
    m_pUi->m_pcheckBox_AlarmIn->setEnabled(enable);
    OnAlarmInCheckStateChanged();
    m_bEditable = true;
}

void CAlarmInEventConfig::OnAlarmInCheckStateChanged()
{
    // The right is asked for at each change, so checking the box without it leaves the frame
    // disabled.
    const bool on = m_bEditable && m_pUi->m_pcheckBox_AlarmIn->isChecked() && CheckEventConfigRight();
    // children() also lists layouts and other objects that are not widgets, hence the cast. Direct
    // children are enough, as Qt disables what lies inside them.
    for (QObject* child : m_pUi->m_pFrameContainer_AlarmIn->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setEnabled(on);
    }
}

// Draws the whole form from m_state and reads nothing from the device, so it also serves after a
// restore, a change of rights or a save taken in part.
void CAlarmInEventConfig::ShowParameters()
{
    const int kind = m_state.kind;
    m_pUi->m_pcheckBox_AlarmIn->setChecked(AlarmInBlocks::ShowsEnabled(m_state.part, kind));
    m_pUi->m_pLabelAlarmName_AlarmIn->setVisible(HasName(kind));
    m_pUi->m_pEdit_AlarmIn_Name->setVisible(HasName(kind));
    m_pUi->m_pEdit_AlarmIn_Name->setText(HasName(kind) ? Name(m_state.part, kind, Gbk()) : QString());
    // Status and schedule exist for some kinds only. For others the widgets are hidden and keep
    // old values, which is harmless because CollectParameters tests the same condition before
    // reading them.
    const bool list = HasStatusAndSchedule(kind);
    QWidget* const listOnly[] = {m_pUi->m_LabelAlarmStatus,
                                 m_pUi->m_pRadioButtonNC,
                                 m_pUi->m_pRadioButtonNO,
                                 m_pUi->m_pLabelSchedule_AlarmIn,
                                 m_pUi->m_pcomboBox_AlarmInSchedule,
                                 m_pUi->m_pBtnTemplate_AlarmIn};
    for (QWidget* widget : listOnly)
        widget->setVisible(list);
    if (list) {
        if (IsNormallyClosed(m_state.part))
            m_pUi->m_pRadioButtonNC->setChecked(true);
        else
            m_pUi->m_pRadioButtonNO->setChecked(true);
        ShowSchedule();
    }
    ShowAlarmOutLinkage();
    ShowRecordLinkage();
    ShowClientLinkage();
}

void CAlarmInEventConfig::UpdateTemplateNames() { m_pSchedule->FillTemplateNames(); }

void CAlarmInEventConfig::ShowSchedule()
{
    // A null holiday block tells WeekOf to build the week without holidays.
    QByteArray* holiday = m_state.supportHoliday ? &m_state.holiday : nullptr;
    const OrkaGUIToolkit::ScheduleTemplate week =
        EventBlocks::WeekOf(m_state.part, kAlarmInPart, holiday, kSegmentType);
    // The index is kept as the choice shown; CollectParameters later fetches the week of this
    // index and writes it into the blocks.
    m_state.templateIndex = m_pSchedule->ShowWeek(week, m_state.segmentsPerDay, m_state.supportHoliday);
}

void CAlarmInEventConfig::ShowAlarmOutLinkage()
{
    // Rows come from the device's blocks and checks from the input's own. Without a layout the
    // bits cannot be located, so every row is unchecked.
    const EventBlocks::EventPartLayout* layout = LayoutOf(m_state.kind);
    LinkageTables::FillAlarmOutputs(m_pUi->m_pTableWidget_AlarmIn_Alarmout, m_state.device, [&](int index) {
        return layout != nullptr && EventBlocks::AlarmOutputChecked(m_state.part, *layout, index);
    });
}

void CAlarmInEventConfig::ShowRecordLinkage()
{
    const EventBlocks::EventPartLayout* layout = LayoutOf(m_state.kind);
    LinkageTables::FillRecordChannels(m_pUi->m_pTableWidget_AlarmIn_Record, m_state.device, [&](int index) {
        return layout != nullptr && EventBlocks::RecordChannelChecked(m_state.part, *layout, index);
    });
}

void CAlarmInEventConfig::ShowClientLinkage()
{
    LinkageTables::FillClientActions(m_pUi->m_pTableWidget_AlarmIn_Other, m_state.linkage);
}

// Writes the form into the working blocks in place and leaves the loaded copies alone. Bytes that
// no widget stands for keep what the device sent, so a later write returns them unchanged.
void CAlarmInEventConfig::CollectParameters()
{
    const int kind = m_state.kind;
    AlarmInBlocks::CollectEnable(m_state.part, kind, m_pUi->m_pcheckBox_AlarmIn->isChecked());
    CollectName(m_state.part, kind, m_pUi->m_pEdit_AlarmIn_Name->text(), Gbk());
    if (HasStatusAndSchedule(kind)) {
        SetAlarmStatus(m_state.part, m_pUi->m_pRadioButtonNC->isChecked());
        // A negative index means no schedule is chosen, as after ClearPage, and the week already
        // in the block stays.
        if (m_state.templateIndex >= 0) {
            const OrkaGUIToolkit::ScheduleTemplate week =
                m_pSchedule->Week(m_state.templateIndex, m_state.supportHoliday);
            EventBlocks::PutWeek(m_state.part, kAlarmInPart, m_state.supportHoliday ? &m_state.holiday : nullptr, week);
        }
    }
    if (const EventBlocks::EventPartLayout* layout = LayoutOf(kind)) {
        EventBlocks::CollectAlarmOutputs(m_state.part, m_state.loadedPart, *layout,
                                         LinkageTables::RowStates(m_pUi->m_pTableWidget_AlarmIn_Alarmout));
        EventBlocks::CollectRecordChannels(m_state.part, *layout,
                                           LinkageTables::RowStates(m_pUi->m_pTableWidget_AlarmIn_Record));
    }
    EventBlocks::CollectClientActions(m_state.linkage, LinkageTables::CheckStates(m_pUi->m_pTableWidget_AlarmIn_Other));
}

// Not a pure question: it first collects the form into m_state. OnBtnSave relies on this, since
// the save sends m_state.part and not the widgets.
bool CAlarmInEventConfig::IsModified()
{
    if (!HasAlarmInput() || m_state.alarmInNo == -1)
        return false;
    CollectParameters();
    // The leading :: is needed, because inside the class the plain name would find this method and
    // not the comparison of the state.
    return ::IsModified(m_state);
}

void CAlarmInEventConfig::UpdateOperRight()
{
    if (DeferWhileWorking([this] { UpdateOperRight(); }))
        return;
    if (EnableByRight())
        ShowParameters();
}

// True means that the right decided, not that it was granted. False means the input cannot be
// edited whatever the right: none selected, no login, or offline; the controls then stay as they
// were.
bool CAlarmInEventConfig::EnableByRight()
{
    if (!HasAlarmInput() || m_nLoginID == -1 || !m_pAlarmInput->IsOnline())
        return false;
    EnableControls(CheckEventConfigRight());
    return true;
}

// The ID list and the two target lists belong together by position, so they are emptied together.
void CAlarmInEventConfig::ClearCopyChoice()
{
    m_state.copyTargetIDs.clear();
    m_vecCopyTargets.clear();
    m_listCopyTargets.clear();
    m_bCopyWithoutTarget = false;
}

void CAlarmInEventConfig::ClearPage()
{
    ShowTitle(m_pUi->m_pLabelTitle_AlarmIn, QString());
    m_pUi->m_pcheckBox_AlarmIn->setChecked(false);
    m_pUi->m_pEdit_AlarmIn_Name->clear();
    m_pUi->m_pRadioButtonNO->setChecked(true);
    {
        // Clearing the box emits currentIndexChanged; the blocker holds its signals back until the
        // closing brace.
        const QSignalBlocker block(m_pUi->m_pcomboBox_AlarmInSchedule);
        m_pUi->m_pcomboBox_AlarmInSchedule->clear();
    }
    // With no template chosen, collecting from the emptied form cannot overwrite the week.
    m_state.templateIndex = -1;
    m_pUi->m_pTableWidget_AlarmIn_Alarmout->Clear();
    m_pUi->m_pTableWidget_AlarmIn_Record->Clear();
    m_pUi->m_pTableWidget_AlarmIn_Other->UncheckAll();
    ClearCopyChoice();
}

void CAlarmInEventConfig::RestoreParameters()
{
    RestoreLoaded(m_state);
    ClearCopyChoice();
    // After a row was removed there is no input to draw, though its edits and copy choice are
    // still dropped.
    if (HasAlarmInput())
        ShowParameters();
}

// ---- save ----------------------------------------------------------------

void CAlarmInEventConfig::OnBtnSave()
{
    if (DeferWhileWorking([this] { OnBtnSave(); }))
        return;
    // Besides testing, this collects the form, so everything below works on what the user sees.
    if (!HasAlarmInput() || !IsModified()) {
        ShowNothingToSave();
        return;
    }
    // The right is checked where the write happens: without it the edits go.
    if (!CheckRightToSave())
        return;
    // Asked before the write, while loadedPart still holds the device's status. Example: normally
    // open was loaded and normally closed is chosen, on a list input whose device needs a reboot
    // for this; any other case asks nothing and leaves it false.
    bool rebootCurrent = false;
    if (m_state.rebootOnStatusChange && IsListKind(m_state.kind) &&
        AlarmStatus(m_state.part) != AlarmStatus(m_state.loadedPart))
        rebootCurrent = OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                            tr("Information"),
                            tr("Modify the parameter of Alarm Status will take effect after rebooting device, do you "
                               "want to reboot after modifying parameters?"),
                            this) == 1;

    // Drops devices marked by an earlier save; WriteCopyAlarmIn fills the list anew.
    m_state.copyReboots.Clear();
    SaveCollectingFailures(m_state.failures);

    ShowSaveResult(tr("Alarm Input Event Configuration"));
    // The shown device only after a save without failures; each device once.
    Reboot(rebootCurrent && m_state.failures.IsEmpty());

    CPublicClientController* controller = Controller();
    // Concerns the shown input alone: if just a copy target failed, the shown input's values still
    // become the loaded state.
    const bool failed = m_state.failures.Contains(m_state.cameraID);
    if (!failed) {
        CommitLoaded(m_state);
    } else if (OutcomeOf(m_state.cameraID).AnyInForce()) {
        // Taken in part: the page shows what stands, as the next start reads it.
        CommitStanding(m_state, OutcomeOf(m_state.cameraID).clientStands);
        ShowParameters();
    }
    // A log row is written for each input where something took effect. One refused entirely gets
    // none, one taken in part does.
    if ((!failed || OutcomeOf(m_state.cameraID).AnyInForce()) && controller != nullptr)
        controller->WriteAlarmInputEventConfigLog(m_pAlarmInput->GetAlarmInputInfo());
    for (const AlarmInputRef& target : m_vecCopyTargets) {
        if ((!m_state.failures.Contains(target->GetID()) || OutcomeOf(target->GetID()).AnyInForce()) &&
            controller != nullptr)
            controller->WriteAlarmInputEventConfigLog(target->GetAlarmInputInfo());
    }
    // The choice serves one save; the next one does not copy again unless targets are chosen anew.
    ClearCopyChoice();
}

void CAlarmInEventConfig::Reboot(bool rebootCurrent)
{
    // Works on a copy, so adding the shown device does not alter the list kept in m_state.
    RebootList devices = m_state.copyReboots;
    if (rebootCurrent)
        devices.Mark(m_nLoginID);
    for (int login : devices.Logins()) {
        const int result = m_pDeviceAccessor->RebootDevice(login);
        // A notice is given just for the shown device, and only if its reboot was asked for. A
        // copy target on the same login is rebooted without one when rebootCurrent is false.
        if (!rebootCurrent || login != m_nLoginID)
            continue;
        if (result > 0)
            ShowNotice(tr("Reboot successful."));
        else
            ShowEventNotice(SdkNameToQString(m_state.device.config.constData() + kDeviceNameAt, Gbk()) +
                            QLatin1Char(' ') + tr("Reboot failed!"));
    }
}

// Prepares a save outside the worker: login, targets and client records, then the device writes.
// Returns true even if writes were refused; those are told through m_state.failures.
bool CAlarmInEventConfig::SaveParameters()
{
    if (!m_pAlarmInput)
        return false;
    m_nLoadLoginID = m_pAlarmInput->GetLoginID();
    if (m_nLoadLoginID == -1)
        StartNoWaitLogin(m_pAlarmInput->GetDeviceID(), m_pAlarmInput->GetDeviceCategory());
    // The login may still be -1 here; DoSaveParameters puts in the settled one before it writes.
    m_currentTarget = EventConfigTarget(m_nLoadLoginID, m_state.alarmInNo, m_state.auxChannel, m_strCurrentName);
    m_listCopyTargets.clear();
    // No login is started for a copy target: one not logged in fails, as
    // does one whose kind no longer fits.
    for (const AlarmInputRef& element : m_vecCopyTargets) {
        const QString name = OrkaGUIToolkit::ConvertToUnicode(element->GetName().c_str());
        // An unfit target still gets an entry, with login -1, so position i here matches position
        // i in copyTargetIDs. The copy functions return false for that login, and the target is
        // reported under its name.
        if (IsCompatibleTarget(m_state.kind, element->GetAlarmInputState()))
            m_listCopyTargets.append(EventConfigTarget(element->GetLoginID(), element->GetAlarmInputNo(),
                                                       element->GetAlarmInputStatus(), name));
        else
            m_listCopyTargets.append(EventConfigTarget(-1, -1, -1, name));
    }
    // Cleared for each save, so that after a partial failure they tell which blocks this save got
    // through.
    m_state.partTaken = m_state.holidayTaken = false;
    // This client's part of each alarm input first: it is taken back should
    // the device refuse its own, and an alarm input whose record the store
    // refuses keeps its device as it is.
    if (m_state.linkage != m_state.loadedLinkage)
        WriteLinkageFirst(m_pAlarmInput, m_strCurrentName, m_state.linkage);
    if (CopiesClientItems(m_state.copyItems))
        WriteCopyClientLinkage();
    // Must follow the client writes: the worker skips the device of an input whose record is
    // already among the failures.
    RunWorker(&CBaseEventConfig::DoSaveParameters);
    ShowPendingNotices();
    // Needs the worker's result, since a client record is taken back when its device refused.
    TakeBackFailedClientRecords(m_state.failures);
    return true;
}

void CAlarmInEventConfig::WriteLinkageFirst(const AlarmInputRef& element, const QString& name, const QByteArray& record)
{
    // Read now, as the value to put back later. If the store cannot give it, the linkage loaded
    // for the shown input serves instead.
    QByteArray before = EventBlocks::FreshClientLinkage();
    if (!element->GetAlarmInputParam(before.data(), kClientLinkageKind))
        before = m_state.loadedLinkage;
    // The undo may run after this function has returned, so both lambdas hold their own copies.
    // They are mutable because data() needs a changeable array; record is copied explicitly, as
    // capturing the const reference plainly would give a const member.
    WriteClientFirst(
        m_state.failures, element->GetID(), name,
        [element, record = QByteArray(record)]() mutable {
            return element->SetAlarmInputParam(record.data(), kClientLinkageKind);
        },
        [element, before]() mutable { return element->SetAlarmInputParam(before.data(), kClientLinkageKind); });
}

void CAlarmInEventConfig::DoSaveParameters()
{
    SettleLogin();
    // Copy targets are written with their own logins even when this one failed.
    if (m_nLoginID == -1) {
        // The failure is added in any case, but a device write is counted only if device blocks
        // were to change: an edit of the client linkage alone asks nothing of the device.
        m_state.failures.Add(m_state.cameraID, m_strCurrentName);
        if (ChangesDevice())
            CountDeviceWrite(m_state.cameraID, false);
    } else if (m_state.failures.Contains(m_state.cameraID)) {
        // An alarm input whose client record was refused keeps its device as it is.
        if (ChangesDevice())
            CountDeviceWrite(m_state.cameraID, false);
    } else {
        // Replaces the login noted in SaveParameters, which was -1 if it had yet to be made.
        m_currentTarget.nLoginID = m_nLoginID;
        if (!WriteTargetParameters(m_currentTarget))
            m_state.failures.Add(m_state.cameraID, m_strCurrentName, m_currentTarget.strCause);
    }
    if (!m_listCopyTargets.isEmpty() && CopiesDeviceItems(m_state.copyItems))
        WriteCopyTargets();
}

// Leaves the linkage out, because that lives in the client's store.
bool CAlarmInEventConfig::ChangesDevice() const
{
    return m_state.part != m_state.loadedPart || m_state.holiday != m_state.loadedHoliday;
}

bool CAlarmInEventConfig::WriteTargetParameters(EventConfigTarget& target)
{
    // Only what changed is written; a block the device did not give is never
    // written. The first write the device refuses ends the alarm input's.
    if (m_state.part != m_state.loadedPart) {
        int result = -1; // a part never read is never written
        // Each kind has its own call and addressing: list inputs by number, wireless ones by
        // auxiliary channel and number, call help by auxiliary channel alone.
        if (m_state.partRead && IsListKind(m_state.kind))
            result = m_pDeviceAccessor->SetAlarmInConfig(target.nLoginID, target.nChannel, m_state.part.constData());
        else if (m_state.partRead && m_state.kind == kWirelessKind)
            result = m_pChannelAccessor->UpdateAuxAlarmConfig3(target.nLoginID, target.nSubChannel, target.nChannel,
                                                               m_state.part.constData());
        else if (m_state.partRead && m_state.kind == kCallHelpKind)
            result = m_pChannelAccessor->UpdateAuxAlarmConfig4(target.nLoginID, target.nSubChannel,
                                                               m_state.part.constData());
        CountDeviceWrite(m_state.cameraID, result >= 0);
        if (result < 0) {
            // For a part never read no call was made, so the last error would belong to something
            // else and is not given as the cause.
            if (m_state.partRead)
                target.strCause = LastErrorText();
            return false;
        }
        // Set before the holiday write, so if that one is refused the part is still known to stand
        // on the device.
        m_state.partTaken = true;
    }
    if (m_state.holiday != m_state.loadedHoliday) {
        // Evaluated left to right: an unread block is not sent, and the error code is looked at
        // only after a refusal. A result of -1 with last error 23 counts as taken; with another
        // code it fails.
        const bool taken =
            m_state.holidayRead && (m_pDeviceAccessor->SetAlarmInLinkConfig(target.nLoginID, target.nChannel,
                                                                            m_state.holiday.constData()) >= 0 ||
                                    VEX_GetLastError() == kOptionalBlockRefused);
        CountDeviceWrite(m_state.cameraID, taken);
        if (!taken) {
            if (m_state.holidayRead)
                target.strCause = LastErrorText();
            return false;
        }
        m_state.holidayTaken = true;
    }
    return true;
}

// ---- copy ------------------------------------------------------------------

CEventParamCopy* CAlarmInEventConfig::NewCopyDialog(CCheckedAlarmInModel*& targets)
{
    // Cleared first, so the caller gets null for both the dialog and the model when no input is
    // shown.
    targets = nullptr;
    if (!HasAlarmInput())
        return nullptr;
    const CopyChoice choice = CopyChoiceOf(m_state.kind);
    auto* dialog = new CEventParamCopy(choice.dialogKind, m_strCurrentName, m_pModuleWidget);
    // The model and the filter are children of the dialog and go with it, so targets must not be
    // used once the dialog is deleted.
    auto* model = new CCheckedAlarmInModel(dialog);
    auto* kinds = new OrkaGUIToolkit::CSortFilterModel(dialog);
    kinds->setDynamicSortFilter(true);
    kinds->SetFilterMode(1);
    kinds->setFilterRole(kAlarmInputKindRole);
    kinds->setFilterRegularExpression(choice.hiddenKinds);
    // The pattern given to SetModel is anchored at both ends: with source 12, inputs 112 and 120
    // stay in the list.
    kinds->setSourceModel(model);
    // The source is hidden by its ID, never by its name.
    dialog->SetModel(
        kinds, kAlarmInputIDRole,
        QRegExp(QLatin1Char('^') + QString::number(m_state.cameraID) + QLatin1Char('$'), Qt::CaseSensitive));
    // The caller reads the checks from this model itself, not from the filter laid over it.
    targets = model;
    return dialog;
}

void CAlarmInEventConfig::OnCopyto()
{
    if (DeferWhileWorking([this] { OnCopyto(); }))
        return;
    CCheckedAlarmInModel* model = nullptr;
    // The smart pointer deletes the dialog on every way out, instead of leaving it to the parent
    // widget. The checked inputs are fetched into a vector while it still lives.
    std::unique_ptr<CEventParamCopy> dialog(NewCopyDialog(model));
    if (dialog == nullptr)
        return;
    m_state.rebootCopyTargets = false;
    // 1 is QDialog::Accepted. Nothing is written here; the choice waits in m_state and
    // m_vecCopyTargets for the next save.
    if (dialog->exec() == 1) {
        m_state.copyItems = dialog->GetCopyItems();
        std::vector<AlarmInputRef> checked;
        model->GetCheckedAlarmInputs(checked);
        m_vecCopyTargets.clear();
        m_state.copyTargetIDs.clear();
        for (const AlarmInputRef& element : checked) {
            // Null entries and the source itself are left out. The two appends keep targets and
            // IDs in step, which WriteCopyTargets depends on.
            if (element && element->GetID() != m_state.cameraID) {
                m_vecCopyTargets.push_back(element);
                m_state.copyTargetIDs.append(element->GetID());
            }
        }
        m_bCopyWithoutTarget = m_vecCopyTargets.empty();
        // Asked once for all targets. Whether a given device needs the reboot is found out later,
        // in WriteCopyAlarmIn.
        if (!m_vecCopyTargets.empty() && m_state.copyItems.bArmRegions)
            m_state.rebootCopyTargets =
                OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                    tr("Information"),
                    tr("Modify the parameter of Alarm Status will take effect after rebooting device, do you want to "
                       "reboot after modifying parameters?"),
                    this) == 1;
    }
}

void CAlarmInEventConfig::WriteCopyTargets()
{
    for (int i = 0; i < m_listCopyTargets.size(); ++i) {
        const EventConfigTarget& target = m_listCopyTargets[i];
        // Paired by position with the target list built in SaveParameters.
        const int id = m_state.copyTargetIDs.value(i, -1);
        // A target whose client record the store refused keeps its device as it is.
        if (m_state.failures.Contains(id)) {
            CountDeviceWrite(id, false);
            continue;
        }
        bool written = false;
        if (IsListKind(m_state.kind))
            written = WriteCopyAlarmIn(target);
        else if (m_state.kind == kWirelessKind)
            written = WriteCopyWireless(target);
        else if (m_state.kind == kCallHelpKind)
            written = WriteCopyCallHelp(target);
        else
            continue;
        CountDeviceWrite(id, written);
        // The device's error is given as the cause only if a call could have been made; without a
        // login or a read source the cause stays empty.
        if (!written)
            m_state.failures.Add(id, target.strName,
                                 target.nLoginID != -1 && m_state.partRead ? LastErrorText() : QString());
    }
}

bool CAlarmInEventConfig::WriteCopyAlarmIn(const EventConfigTarget& target)
{
    // Nothing is copied from a block the device did not give, nor onto one.
    if (target.nLoginID == -1 || !m_state.partRead)
        return false;
    // The target's own block is read, the chosen items are put into it and it is written back
    // whole, so items not chosen keep the target's values.
    QByteArray block(kAlarmInConfigSize, '\0');
    QByteArray ipTable(kIpAlarmInTableSize, '\0');
    if (m_pDeviceAccessor->GetAlarmInConfigs(target.nLoginID, target.nChannel, block.data(), ipTable.data()) < 0 ||
        !SizeFilled(block))
        return false;
    const bool statusChanged = CopyAlarmInItems(block, m_state.part, m_state.copyItems);
    // The holiday block belongs to the schedule and is sent whole, if it was read and the target's
    // device answers the config read. Its result does not decide what this function returns.
    if (m_state.copyItems.bArmSchedule && m_state.holidayRead) {
        QByteArray config(EventBlocks::kDeviceConfigSize, '\0');
        if (m_pDeviceAccessor->GetParam1100(target.nLoginID, config.data()) == 0)
            m_pDeviceAccessor->SetAlarmInLinkConfig(target.nLoginID, target.nChannel, m_state.holiday.constData());
    }
    bool reboot = false;
    // The target's device is asked for itself, as it may differ from the shown one. It is not
    // asked when the status stayed the same or the user declined.
    if (statusChanged && m_state.rebootCopyTargets) {
        CapabilitySet::BasicCapability capability;
        unsigned int error = 0;
        CapabilitySet::BasicCapability::GetBasicCapability(capability, error, target.nLoginID);
        reboot = capability.softwareCapability.needReboot.AlarmInTypeChange;
    }
    if (m_pDeviceAccessor->SetAlarmInConfig(target.nLoginID, target.nChannel, block.constData()) < 0)
        return false;
    // Rebooted after the whole pass: several targets on one device reboot it once.
    if (reboot)
        m_state.copyReboots.Mark(target.nLoginID);
    return true;
}

// Copies the enable flag of a wireless input. nSubChannel finds the auxiliary block and nChannel
// the record in it; the rest of the record is the target's own.
bool CAlarmInEventConfig::WriteCopyWireless(const EventConfigTarget& target)
{
    if (target.nLoginID == -1 || !m_state.partRead)
        return false;
    QByteArray aux(EventBlocks::kAuxAlarmBlockSize, '\0');
    if (m_pChannelAccessor->GetAuxAlarmConfig(target.nLoginID, target.nSubChannel, aux.data()) < 0)
        return false;
    QByteArray record = WirelessRecordOf(aux, target.nChannel);
    if (m_state.copyItems.bEnable)
        CopyWirelessEnable(record, m_state.part);
    return m_pChannelAccessor->UpdateAuxAlarmConfig3(target.nLoginID, target.nSubChannel, target.nChannel,
                                                     record.constData()) != -1;
}

// Like WriteCopyWireless, but the call-help record is found by nSubChannel alone.
bool CAlarmInEventConfig::WriteCopyCallHelp(const EventConfigTarget& target)
{
    if (target.nLoginID == -1 || !m_state.partRead)
        return false;
    QByteArray aux(EventBlocks::kAuxAlarmBlockSize, '\0');
    if (m_pChannelAccessor->GetAuxAlarmConfig(target.nLoginID, target.nSubChannel, aux.data()) < 0)
        return false;
    QByteArray record = CallHelpRecordOf(aux);
    if (m_state.copyItems.bEnable)
        CopyCallHelpEnable(record, m_state.part);
    return m_pChannelAccessor->UpdateAuxAlarmConfig4(target.nLoginID, target.nSubChannel, record.constData()) != -1;
}

void CAlarmInEventConfig::WriteCopyClientLinkage()
{
    for (const AlarmInputRef& element : m_vecCopyTargets) {
        const QString name = OrkaGUIToolkit::ConvertToUnicode(element->GetName().c_str());
        QByteArray record = EventBlocks::FreshClientLinkage();
        // Added to the failures, the target is also skipped by WriteCopyTargets, so its device and
        // client parts do not drift apart.
        if (!element->GetAlarmInputParam(record.data(), kClientLinkageKind)) {
            m_state.failures.Add(element->GetID(), name);
            continue;
        }
        // A cheap copy: QByteArray shares its data until record is changed.
        const QByteArray before = record;
        EventBlocks::CopyClientLinkage(record, m_state.linkage, m_state.copyItems.bLocalLinkage,
                                       m_state.copyItems.bLinkCamera);
        // A target that already has these values is not written, so there is nothing to take back
        // for it later.
        if (record != before)
            WriteLinkageFirst(element, name, record);
    }
}

// ---- templates -------------------------------------------------------------

void CAlarmInEventConfig::OnScheduleComboBoxIndexChanged(int index)
{
    // The box's entry number is not a template index, so it is translated before it is kept.
    m_state.templateIndex = m_pSchedule->IndexOfEntry(index);
    // Choosing the custom entry opens the editor at once, through a direct call and not a signal.
    if (m_state.templateIndex == CScheduleChoice::kCustomIndex)
        OnEditTemplate();
}

void CAlarmInEventConfig::OnEditTemplate()
{
    // Serves the button and the custom entry of the box alike. On the direct call from
    // OnScheduleComboBoxIndexChanged, sender() is still the box, so the comparison is true for the
    // button only. The index that comes back replaces the current choice.
    m_state.templateIndex =
        m_pSchedule->EditTemplate(m_state.templateIndex, m_state.segmentsPerDay, m_state.supportHoliday,
                                  sender() == m_pUi->m_pBtnTemplate_AlarmIn, this);
}

void CAlarmInEventConfig::OnSaveTempNameModified()
{
    // sender() is the editor that sent the signal, so this works only as a connected slot. The
    // names in the box are filled again only if the editor's were saved.
    if (SaveEditorTemplateNames(sender()))
        UpdateTemplateNames();
}
