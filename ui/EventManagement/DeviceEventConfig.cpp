/*
 * Loads, shows, edits and saves the exception settings of the device picked in the tree, and
 * copies them to other devices. Selecting a device reads this client's linkage records, then a
 * worker reads the device's block into m_state. The widgets show one exception type at a time, so
 * their edits are collected into m_state before the type changes or the page is compared. A save
 * writes client records on the GUI thread, then device blocks on the worker, and finally settles
 * failures, log rows and the copy choice.
 */
#include "ui/EventManagement/DeviceEventConfig.h"

#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>

#include "CapabilitySet/EventAbility.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/ScheduleWidget.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Remote/DeviceParamAccessor.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/EventParamCopy.h"
#include "ui/MainWindow/Common/Schedule/ScheduleChoice.h"
#include "ui/EventManagement/LinkageTables.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
#include "ui/MainWindow/Common/Schedule/TemplateEditorSave.h"
#include "ui_EventManagement.h"

using namespace DeviceException;

namespace {

// Data roles under which the tree and copy models answer. An ID does not identify a row by itself:
// the page compares it together with the kind.
const int kKindRole = 433;
const int kDeviceIDRole = 482;
const int kStorageIDRole = 527;
const int kCascadeIDRole = 532;
const int kHeaderCheckRole = 162;
const int kCopyDialogKind = 4;
const int kScheduleCategory = 4;
const int kScheduleOptions = 258;
// Given both to ShowWeek and to EditTemplate, so the week is matched and edited with the same
// limit.
const int kSegmentsPerDay = 8;
// Has to equal the number of rows the constructor adds to the client action table.
const int kClientActionRows = 2; // "Audio Warning" and "Email Linkage"

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

QString NameOf(const orka6300::IAbstractDevice* device)
{
    return OrkaGUIToolkit::ConvertToUnicode(device->GetName().c_str());
}

// The first of the three ID roles a row carries; -1 for none.
int RowID(const QModelIndex& index)
{
    // The order of the roles decides when a row answers more than one of them. Validity is tested
    // and not the value, so an ID of 0 counts as an ID. An invalid index answers no role and ends
    // in -1.
    for (int role : {kDeviceIDRole, kCascadeIDRole, kStorageIDRole}) {
        const QVariant id = index.data(role);
        if (id.isValid())
            return static_cast<int>(id.toUInt());
    }
    return -1;
}

void SetAllHeader(QAbstractItemModel* model)
{
    model->setHeaderData(0, Qt::Horizontal, QObject::tr("All"), Qt::DisplayRole);
    model->setHeaderData(0, Qt::Horizontal, 0, Qt::CheckStateRole);
    model->setHeaderData(0, Qt::Horizontal, 1u, kHeaderCheckRole);
    model->setHeaderData(0, Qt::Horizontal, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
}

} // namespace

CDeviceEventConfig::CDeviceEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget)
    : CBaseEventConfig(ui, moduleWidget), m_pParamAccessor(std::make_unique<CDeviceParamAccessor>()),
      m_pSchedule(std::make_unique<CScheduleChoice>(
          ui->m_pComboBoxDeviceArmSchedule, CScheduleChoice::ArmingKind(kScheduleCategory, kScheduleOptions), this))
{
    // The blocks get their starting values before any signal is connected that could make a
    // handler read them.
    ResetBlocks(m_state);
    m_pDeviceModel = new CDeviceCombinationModelEx(this);

    m_pUi->m_pDeviceTreeViewWidget->SetLabelText(tr("Device Group"));
    // The signal comes while the rows still exist, so their IDs and kinds can be read in the slot.
    // It is connected before SetModel, which puts this slot ahead of any that SetModel connects to
    // the same signal.
    connect(m_pDeviceModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &CDeviceEventConfig::OnRowsAboutToBeRemoved);
    m_pUi->m_pDeviceTreeViewWidget->SetModel(m_pDeviceModel);
    // Queued, so the slot runs from the event loop, after the tree has finished changing its
    // selection and after this constructor has returned.
    connect(m_pUi->m_pDeviceTreeViewWidget, &CTreeViewWidget::SignalCurrentIndexChanged, this,
            &CDeviceEventConfig::OnTreeIndexChanged, Qt::QueuedConnection);
    m_pUi->m_pDeviceTreeViewWidget->SetCurrentIndex(QModelIndex());

    connect(m_pUi->m_pcheckBox_Device, &QCheckBox::stateChanged, this, &CDeviceEventConfig::OnCheckStateChanged);
    connect(m_pUi->m_pBtnDeviceSave, &QPushButton::clicked, this, &CDeviceEventConfig::OnBtnSave);
    connect(m_pUi->m_pBtnCopyto_Device, &QPushButton::clicked, this, &CDeviceEventConfig::OnCopyto);
    connect(m_pUi->m_pComboBoxType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDeviceEventConfig::OnExceptionTypeChanged);
    // The order is a contract with ExceptionNameIndex, which gives a position in this list. Moving
    // or inserting an entry shifts the names of those after it; a position past the end shows an
    // empty name.
    m_listExceptionNames = QStringList{tr("HDD Full"),
                                       tr("HDD Fault"),
                                       tr("Network Broken"),
                                       tr("IP Address Conflict"),
                                       tr("Illegal Access"),
                                       tr("Video Out Standard Mismatch"),
                                       tr("Video Signal Exception"),
                                       tr("Record | Capture Exception"),
                                       tr("Array Exception"),
                                       tr("Input/recording resolution mismatch"),
                                       tr("Fan Exception"),
                                       tr("Sub System Exception"),
                                       tr("Optical Exception"),
                                       tr("Front Panel Exception"),
                                       tr("Temperature Exception"),
                                       tr("Hot Plug")};
    connect(m_pUi->m_pBtnDeviceArmSchedule, &QPushButton::clicked, this, &CDeviceEventConfig::OnEditTemplate);
    // The activated signal comes only from the operator's choice. Setting the combo from code does
    // not emit it, so showing a loaded week cannot open the template editor.
    connect(m_pUi->m_pComboBoxDeviceArmSchedule, QOverload<int>::of(&QComboBox::activated), this,
            &CDeviceEventConfig::OnScheduleComboBoxIndexChanged);

    // Standard notation refuses exponents, which the validator's default notation would take.
    // Unfinished text such as an empty field or a lone minus can still stand in the edit, so
    // CheckParameters looks at the limits again.
    auto* validator = new QDoubleValidator(-25, 85, 2, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    for (QLineEdit* edit :
         {static_cast<QLineEdit*>(m_pUi->m_pLineEditMaxValue), static_cast<QLineEdit*>(m_pUi->m_pLineEditMinValue)}) {
        edit->setValidator(validator);
        edit->setToolTip(tr("Value ranges from -25 to 85."));
    }

    CCheckTableWidget* client = m_pUi->m_pTableWidget_Device_Other;
    LinkageTables::SetHeaders(m_pUi->m_pTableWidget_Device_AlarmOutput, nullptr, client);
    // These rows are added once and stay for the life of the page, which is why ClearPage unchecks
    // them and does not remove them.
    for (const QString& text : {tr("Audio Warning"), tr("Email Linkage")}) {
        const int row = client->AddBottomLevelItem();
        client->SetText(row, 0, text);
        client->SetCheckState(row, 0, false);
    }
    EnableControls(false);
}

CDeviceEventConfig::~CDeviceEventConfig() = default;

// Each kind is looked up in the manager model that holds it; the cascade model serves three kinds.
// Null comes back for an unknown kind or a missing model, and both the selection and the
// collecting of copy targets test for it.
orka6300::IAbstractDevice* CDeviceEventConfig::ResolveDevice(int kind, int id) const
{
    switch (kind) {
    case EncodeDeviceKind:
        if (auto* model = m_pDeviceModel->GetEncodeDeviceMgrModel())
            return model->GetDevice(id);
        return nullptr;
    case DecodeDeviceKind:
        if (auto* model = m_pDeviceModel->GetDecodeDeviceMgrModel())
            return model->GetDevice(id);
        return nullptr;
    case EncodeSubsystemKind:
        if (auto* model = m_pDeviceModel->GetCascadeServerMgrModel())
            return model->GetEncodeSubsystem(id);
        return nullptr;
    case DecodeSubsystemKind:
        if (auto* model = m_pDeviceModel->GetCascadeServerMgrModel())
            return model->GetDecodeSubsystem(id);
        return nullptr;
    case StorageServerKind:
        if (auto* model = m_pDeviceModel->GetStorageServerMgrModel())
            return model->GetStorageServer(id);
        return nullptr;
    case CascadeServerKind:
        if (auto* model = m_pDeviceModel->GetCascadeServerMgrModel())
            return model->GetCascadeServer(id);
        return nullptr;
    default:
        return nullptr;
    }
}

// ---- selection and load --------------------------------------------------

void CDeviceEventConfig::OnTreeIndexChanged(const QModelIndex& index)
{
    // The tree's current device once the worker is done, unless it is the one shown.
    if (DeferWhileWorking([this] {
            // The tree is asked again when the deferred call runs, because a QModelIndex kept from
            // the signal may no longer be valid by then.
            const QModelIndex current = m_pUi->m_pDeviceTreeViewWidget->CurrentIndex();
            if (m_pDevice == nullptr || m_state.deviceID == -1 || RowID(current) != m_state.deviceID ||
                current.data(kKindRole).toInt() != m_state.kind)
                OnTreeIndexChanged(current);
        }))
        return;
    const int id = index.isValid() ? RowID(index) : -1;
    const int kind = index.data(kKindRole).toInt();

    // When LeaveShown says no, nothing has been changed yet, so the shown device and its edits
    // stay as they are.
    if (m_state.deviceID != -1 && !LeaveShown(m_pUi->m_pDeviceTreeViewWidget))
        return;
    const bool selected =
        BeginSelection(index, id != -1,
                       {m_pUi->m_pBtnDeviceSave, m_pUi->m_pBtnCopyto_Device, m_pUi->m_pcheckBox_Device,
                        m_pUi->m_pLabelExceptionType, m_pUi->m_pComboBoxType});
    // Stays -1 until the new device has been resolved. The other methods take -1 as "no device",
    // so each early return below leaves a page that can neither be saved nor copied from.
    m_state.deviceID = -1;
    if (!selected) {
        m_pDevice = nullptr;
        return;
    }

    m_pDevice = ResolveDevice(kind, id);
    m_state.extended = IsExtendedKind(kind);
    if (m_pDevice == nullptr)
        return;
    m_state.deviceID = id;
    m_state.kind = kind;
    m_state.category = m_pDevice->GetDeviceType();
    m_state.name = NameOf(m_pDevice);
    ShowTitle(m_pUi->m_pLabelTitle_Device, m_state.name, tr("Event Configuration"));

    // Cleared before the checks below, so a device that is refused or cannot be reached does not
    // show the values of the one before it.
    ResetBlocks(m_state);
    if (m_pDevice->GetDeviceTypeCode() == kUnsupportedTypeCode) {
        EnableControls(false);
        ShowEventNotice(m_state.name + QStringLiteral(": ") + tr("The device is not supported."));
        return;
    }
    // These records belong to this client and need no login. The key depends on the type and on
    // whether the device is of an extended kind, so m_state.extended must already be set.
    for (int t = 0; t < kClientTypes; ++t)
        m_pDevice->GetRecordParam(m_state.linkage[t].data(), ClientAlarmType(t, m_state.extended));
    // The baseline that SaveParameters compares with to decide whether the client records have to
    // be written.
    m_state.linkageLoaded = m_state.linkage;

    if (!LoadParameters())
        return;
    // Relies on the worker having finished inside LoadParameters. What was read becomes the
    // baseline before the widgets are filled, so later comparisons see the operator's edits only.
    CommitLoaded(m_state);
    FillTypeChoice();
    ShowExceptionType();
    ShowPendingNotices();
    // Comes last, because ShowExceptionType ends by enabling the linkage widgets for a checked
    // type; disabling any earlier would be undone.
    if (m_nLoginID == -1) {
        EnableControls(false);
        ShowEventNotice(m_state.name + QStringLiteral(": ") + tr("Failed to connect to the device."));
    }
}

bool CDeviceEventConfig::LoadParameters()
{
    if (m_pDevice == nullptr)
        return false;
    m_strCurrentName = m_state.name;
    m_nLoadLoginID = m_pDevice->GetLoginID() < 0 ? -1 : m_pDevice->GetLoginID();
    // The login is only started here, on the GUI thread; DoLoadParameters waits for its result
    // through SettleLogin at the start of the worker.
    if (m_nLoadLoginID == -1)
        StartNoWaitLogin(m_pDevice->GetID(), m_pDevice->GetDeviceType());
    RunWorker(&CBaseEventConfig::DoLoadParameters);
    return true;
}

// Runs on the worker, so it touches no widget: errors go to m_pendingNotices and are shown later.
// Everything read before is reset first, so without a login the state holds fresh blocks with
// blockRead false, which also stops a later save from writing them.
void CDeviceEventConfig::DoLoadParameters()
{
    SettleLogin();
    m_state.device.Reset();
    m_state.classic = ExceptionConfigBlock();
    m_state.extendedBlock = ExceptionConfigExBlock();
    m_state.blockRead = false;
    m_state.capabilityPresent = false;
    m_state.capabilityTypes.clear();
    if (m_nLoginID == -1)
        return;
    if (m_state.extended) {
        m_state.blockRead = m_pParamAccessor->GetExceptionConfigEx(m_nLoginID, m_state.extendedBlock.bytes.data()) == 0;
        // Whatever a failed call left in the buffer is dropped, so the page shows a fresh block
        // and not a half-filled one.
        if (!m_state.blockRead)
            m_state.extendedBlock = ExceptionConfigExBlock();
    } else {
        // These reads describe the device's channels and alarm outputs, from which
        // FillAlarmOutputTable builds its rows. The extended branch skips them because its page
        // hides that table.
        m_pParamAccessor->GetParam1100(m_nLoginID, m_state.device.config.data());
        m_pParamAccessor->GetParam1062(m_nLoginID, m_state.device.ipChannels.data());
        m_pParamAccessor->GetAlarmOutConfigs(m_nLoginID, m_state.device.alarmOutputs.data(),
                                             m_state.device.ipAlarmOutputs.data(), nullptr);
        m_state.blockRead = m_pParamAccessor->GetExceptionConfig(m_nLoginID, m_state.classic.bytes.data()) == 0;
        if (!m_state.blockRead)
            m_state.classic = ExceptionConfigBlock();
        CapabilitySet::EventAbility ability;
        unsigned int error = 0;
        // When the query fails, capabilityPresent stays false and the type list empty, and
        // ExceptionTypes has to choose the types with the device kind alone to go by.
        if (CapabilitySet::EventAbility::GetEventAbility(ability, error, m_nLoginID, 1)) {
            m_state.capabilityPresent = ability.exceptionAlarm.present;
            m_state.capabilityTypes = ability.exceptionAlarm.exceptionTypes;
        }
    }
    // A block the device did not give is never written back.
    if (!m_state.blockRead)
        m_pendingNotices << m_state.name + QStringLiteral(": ") + LastErrorText();
}

void CDeviceEventConfig::FillTypeChoice()
{
    QComboBox* combo = m_pUi->m_pComboBoxType;
    {
        // Clearing and adding items both change the current index. Unblocked, that would run
        // OnExceptionTypeChanged, which would collect widgets still showing the previous device
        // into the state just loaded. The caller shows the chosen type itself.
        const QSignalBlocker block(combo);
        combo->clear();
        for (int type : ExceptionTypes(m_state.kind, m_state.capabilityPresent, m_state.capabilityTypes))
            combo->addItem(m_listExceptionNames.value(ExceptionNameIndex(type, m_state.extended)), type);
    }
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// ---- one exception type ------------------------------------------------------

void CDeviceEventConfig::ShowExceptionType()
{
    QWidget* const scheduleRow[] = {m_pUi->m_pLabelDeviceArmSchedule, m_pUi->m_pComboBoxDeviceArmSchedule,
                                    m_pUi->m_pBtnDeviceArmSchedule};
    QWidget* const limitRows[] = {m_pUi->m_pLabelMaxValue, m_pUi->m_pLineEditMaxValue, m_pUi->m_pLabelMinValue,
                                  m_pUi->m_pLineEditMinValue};
    // Both groups are hidden before anything else, so a type that needs neither, or an empty
    // combo, leaves none of them on the page.
    for (QWidget* widget : scheduleRow)
        widget->hide();
    for (QWidget* widget : limitRows)
        widget->hide();
    QComboBox* combo = m_pUi->m_pComboBoxType;
    if (combo->currentIndex() < 0)
        return;
    const int type = combo->currentData().toInt();
    // Set before the fill calls below: the alarm outputs, the arm schedule and the client linkage
    // all look up their type in m_state, not in the combo.
    m_state.exceptionType = type;
    if (m_state.extended) {
        if (type == kTemperatureType) {
            for (QWidget* widget : limitRows)
                widget->show();
            m_pUi->m_pLineEditMaxValue->setText(LimitText(UpperLimit(m_state.extendedBlock)));
            m_pUi->m_pLineEditMinValue->setText(LimitText(LowerLimit(m_state.extendedBlock)));
        }
        if (HasArmSchedule(type)) {
            for (QWidget* widget : scheduleRow)
                widget->show();
            LoadArmSchedule();
        }
        m_pUi->m_pcheckBox_Device->setChecked(ExtendedEnabled(m_state.extendedBlock, type));
        m_pUi->m_pTableWidget_Device_AlarmOutput->hide();
    } else {
        m_pUi->m_pcheckBox_Device->setChecked(ClassicEnabled(m_state.classic, type));
        m_pUi->m_pTableWidget_Device_AlarmOutput->show();
        FillAlarmOutputTable();
    }
    ShowClientLinkage();
    // Called outright, because setChecked emits stateChanged only when the box really changes.
    // Going from one enabled type to another would otherwise leave the linkage widgets as they
    // were.
    OnCheckStateChanged();
}

void CDeviceEventConfig::FillAlarmOutputTable()
{
    LinkageTables::FillAlarmOutputs(m_pUi->m_pTableWidget_Device_AlarmOutput, m_state.device, [this](int index) {
        return ClassicOutputChecked(m_state.classic, m_state.exceptionType, index);
    });
}

void CDeviceEventConfig::ShowClientLinkage()
{
    // With a type outside the list, -1 included, value() gives a fresh record, so the rows are
    // filled from defaults.
    LinkageTables::FillClientActions(m_pUi->m_pTableWidget_Device_Other,
                                     m_state.linkage.value(m_state.exceptionType, EventBlocks::FreshClientLinkage()),
                                     kClientActionRows);
}

// The reverse of ShowExceptionType: it takes the widgets into m_state for the type they were
// filled from. That is m_state.exceptionType and not the combo's current item, since the combo has
// already moved on when OnExceptionTypeChanged calls this.
void CDeviceEventConfig::CollectExceptionType()
{
    const int type = m_state.exceptionType;
    if (type < 0)
        return;
    const bool checked = m_pUi->m_pcheckBox_Device->isChecked();
    if (m_state.extended) {
        CollectExtendedEnable(m_state.extendedBlock, m_state.extendedLoaded, type, checked);
        if (type == kTemperatureType)
            // An unreadable limit keeps its value; the save refuses it at the field.
            SetLimits(m_state.extendedBlock,
                      LimitFromText(m_pUi->m_pLineEditMaxValue->text()).value_or(UpperLimit(m_state.extendedBlock)),
                      LimitFromText(m_pUi->m_pLineEditMinValue->text()).value_or(LowerLimit(m_state.extendedBlock)));
        // Without a chosen schedule the block keeps the week it has.
        if (HasArmSchedule(type) && m_state.scheduleIndex >= 0)
            PutArmSchedule(m_state.extendedBlock, type, m_pSchedule->Week(m_state.scheduleIndex, m_bHolidaySchedule));
    } else {
        CollectClassic(m_state.classic, m_state.classicLoaded, type, checked,
                       LinkageTables::RowStates(m_pUi->m_pTableWidget_Device_AlarmOutput));
    }
    if (type < m_state.linkage.size())
        EventBlocks::CollectClientActions(m_state.linkage[type],
                                          LinkageTables::CheckStates(m_pUi->m_pTableWidget_Device_Other));
}

bool CDeviceEventConfig::CheckParameters()
{
    // The limits are on the page only while the temperature type is shown. That type cannot be
    // left through the combo without passing this check, so looking at the shown type is enough.
    if (!m_state.extended || m_state.exceptionType != kTemperatureType)
        return true;
    QLineEdit* max = m_pUi->m_pLineEditMaxValue;
    QLineEdit* min = m_pUi->m_pLineEditMinValue;
    // Each failing case sets the field that gets the focus and the tooltip. A new LimitCheck value
    // needs a case of its own, or this would still be null at setFocus.
    QLineEdit* at = nullptr;
    QString text;
    switch (CheckLimits(max->text(), min->text())) {
    case LimitCheck::Ok:
        return true;
    case LimitCheck::MaxOutOfRange:
        at = max;
        text = tr("The max temperature value range is  -25 to 85.");
        break;
    case LimitCheck::MinOutOfRange:
        at = min;
        text = tr("The min temperature value range is  -25 to 85.");
        break;
    case LimitCheck::MinAboveMax:
        at = min;
        text = tr("The min value can not bigger than max value.");
        break;
    }
    at->setFocus();
    OrkaGUIToolkit::CToolTip::ShowText(at->mapToGlobal(QPoint(0, 0)), text, at);
    return false;
}

void CDeviceEventConfig::OnExceptionTypeChanged(int)
{
    QComboBox* combo = m_pUi->m_pComboBoxType;
    if (!CheckParameters()) {
        // The operator stays on the type whose limits are wrong.
        const QSignalBlocker block(combo);
        // The combo already shows the new type while m_state still holds the old one, which is how
        // the way back is found. Signals are blocked so that going back does not run this slot
        // again.
        combo->setCurrentIndex(combo->findData(m_state.exceptionType));
        return;
    }
    // The order matters: ShowExceptionType overwrites both the widgets and m_state.exceptionType,
    // so edits not collected by then would be lost.
    CollectExceptionType();
    ShowExceptionType();
}

// ---- arm schedule --------------------------------------------------------

void CDeviceEventConfig::RefreshScheduleCombo() { m_pSchedule->FillTemplateNames(); }

void CDeviceEventConfig::LoadArmSchedule()
{
    if (!m_state.extended)
        return;
    // The result is the schedule that stands for the week in the block. CollectExceptionType later
    // uses it to put a week back.
    m_state.scheduleIndex = m_pSchedule->ShowWeek(ArmScheduleOf(m_state.extendedBlock, m_state.exceptionType),
                                                  kSegmentsPerDay, m_bHolidaySchedule);
}

void CDeviceEventConfig::OnScheduleComboBoxIndexChanged(int index)
{
    // The position in the combo is not the schedule index, so it is translated first. Choosing the
    // custom entry leads straight to the editor.
    m_state.scheduleIndex = m_pSchedule->IndexOfEntry(index);
    if (m_state.scheduleIndex == CScheduleChoice::kCustomIndex)
        OnEditTemplate();
}

void CDeviceEventConfig::OnEditTemplate()
{
    // The editor is told whether the button was pressed. When OnScheduleComboBoxIndexChanged calls
    // this method directly, sender() is still the combo, so the comparison is false.
    m_state.scheduleIndex = m_pSchedule->EditTemplate(m_state.scheduleIndex, kSegmentsPerDay, m_bHolidaySchedule,
                                                      sender() == m_pUi->m_pBtnDeviceArmSchedule, this);
}

void CDeviceEventConfig::OnSaveTempNameModified()
{
    if (SaveEditorTemplateNames(sender()))
        RefreshScheduleCombo();
}

// ---- contract ------------------------------------------------------------

bool CDeviceEventConfig::IsModified()
{
    if (m_pDevice == nullptr || m_state.deviceID == -1)
        return false;
    // Edits of the shown type live only in the widgets until now, so they are collected before
    // comparing. OnBtnSave relies on this: its modified check also brings m_state up to date for
    // the save.
    CollectExceptionType();
    // The leading :: picks the free function that compares the state; without it the name would
    // mean this method.
    return ::IsModified(m_state);
}

void CDeviceEventConfig::RestoreParameters()
{
    RestoreLoaded(m_state);
    ClearCopyTargets();
    if (m_pDevice != nullptr && m_state.deviceID != -1)
        ShowExceptionType();
}

// The lists describe the same targets by position: entry i of one belongs to entry i of the
// others. They are therefore emptied together.
void CDeviceEventConfig::ClearCopyTargets()
{
    m_vecCopyTargets.clear();
    m_state.copyTargetIDs.clear();
    m_listCopyTargets.clear();
    m_bCopyWithoutTarget = false;
}

void CDeviceEventConfig::ClearPage()
{
    ShowTitle(m_pUi->m_pLabelTitle_Device, QString());
    m_pUi->m_pcheckBox_Device->setChecked(false);
    {
        // Emptying the combo would otherwise run OnExceptionTypeChanged on a page that is being
        // cleared.
        const QSignalBlocker block(m_pUi->m_pComboBoxType);
        m_pUi->m_pComboBoxType->clear();
    }
    // With -1 here CollectExceptionType returns at once, so the cleared widgets are not taken for
    // edits.
    m_state.exceptionType = -1;
    m_state.scheduleIndex = -1;
    m_pUi->m_pTableWidget_Device_AlarmOutput->Clear();
    m_pUi->m_pTableWidget_Device_Other->UncheckAll();
    ClearCopyTargets();
    m_state.extended = false;
}

void CDeviceEventConfig::UpdateOperRight()
{
    if (DeferWhileWorking([this] { UpdateOperRight(); }))
        return;
    if (EnableByRight())
        ShowExceptionType();
}

// The result says whether a device with a login is shown, not whether the operator holds the
// right: without the right the controls are disabled and it is still true.
bool CDeviceEventConfig::EnableByRight()
{
    if (m_pDevice == nullptr || m_state.deviceID == -1 || m_nLoginID == -1)
        return false;
    EnableControls(CheckEventConfigRight());
    return true;
}

void CDeviceEventConfig::EnableControls(bool enabled)
{
    // Set ahead of OnCheckStateChanged, which reads it: with false the linkage widgets are
    // disabled even if the enable box is checked.
    m_bEditable = enabled;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pUi->m_pLabelExceptionType), static_cast<QWidget*>(m_pUi->m_pComboBoxType),
          static_cast<QWidget*>(m_pUi->m_pBtnDeviceSave), static_cast<QWidget*>(m_pUi->m_pBtnCopyto_Device),
          static_cast<QWidget*>(m_pUi->m_pcheckBox_Device)})
        widget->setEnabled(enabled);
    OnCheckStateChanged();
    m_bEditable = true;
}

void CDeviceEventConfig::OnCheckStateChanged()
{
    const bool on = m_bEditable && m_pUi->m_pcheckBox_Device->isChecked() && CheckEventConfigRight();
    // Only direct children are visited; widgets nested deeper follow their parent. The cast skips
    // children that are not widgets, such as the layout.
    for (QObject* child : m_pUi->m_pFrameContainer_Device->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setEnabled(on);
    }
}

void CDeviceEventConfig::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Every removed row, not only the first, may be the device shown.
    bool shown = false;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_pDeviceModel->index(row, 0, parent);
        shown = shown || (RowID(index) == m_state.deviceID && index.data(kKindRole).toInt() == m_state.kind);
    }
    if (!shown)
        return;
    // The ID is kept by value, so if forgetting has to wait for the worker, a device shown in the
    // meantime is not forgotten in place of the removed one. Waiting also keeps the ID steady for
    // the worker, which counts its writes under it.
    const int deviceID = m_state.deviceID;
    auto forget = [this, deviceID] {
        if (m_state.deviceID == deviceID)
            m_state.deviceID = -1;
    };
    if (!DeferWhileWorking(forget))
        forget();
}

// ---- save ----------------------------------------------------------------

void CDeviceEventConfig::OnBtnSave()
{
    if (DeferWhileWorking([this] { OnBtnSave(); }))
        return;
    // Before the modified check: an emptied limit keeps the value it had.
    if (m_pDevice != nullptr && m_state.deviceID != -1 && !CheckParameters())
        return;
    // IsModified comes last in the condition because it reads the widgets into m_state, which only
    // makes sense with a device shown.
    if (m_pDevice == nullptr || m_state.deviceID == -1 || !IsModified()) {
        ShowNothingToSave();
        return;
    }
    // The right is checked where the write happens: without it the edits go.
    if (!CheckRightToSave())
        return;
    SaveCollectingFailures(m_state.failures);

    ShowSaveResult(tr("Device Event Configuration"));
    CPublicClientController* controller = Controller();
    const UiDataController::SaveOutcome outcome = OutcomeOf(m_state.deviceID);
    const bool failed = m_state.failures.Contains(m_state.deviceID);
    // After a full success the saved values become the new baseline, so the page no longer counts
    // as modified.
    if (!failed) {
        CommitLoaded(m_state);
    } else if (outcome.AnyInForce()) {
        // Taken in part: the page shows what stands, as the next start reads it.
        CommitStanding(m_state, outcome.deviceTaken > 0, outcome.clientStands);
        ShowExceptionType();
    }
    // A log row is written whenever something took effect, so a save that failed in part is logged
    // as well as reported.
    if ((!failed || outcome.AnyInForce()) && controller != nullptr)
        controller->WriteServerExceptionEventConfigLog(m_pDevice->GetName(), m_pDevice->GetDeviceType());
    for (std::size_t i = 0; i < m_vecCopyTargets.size(); ++i) {
        // The ID at the target's own position; with IDs 5 and 9, i = 1 gives 9.
        const int id = m_state.copyTargetIDs.value(static_cast<int>(i), -1);
        if ((!m_state.failures.Contains(id) || OutcomeOf(id).AnyInForce()) && controller != nullptr)
            controller->WriteServerExceptionEventConfigLog(m_vecCopyTargets[i]->GetName(),
                                                           m_vecCopyTargets[i]->GetDeviceType());
    }
    // Only now, since the loop above still reads the lists. A copy choice serves one save; the
    // next one copies nothing unless targets are chosen again.
    ClearCopyTargets();
}

// Prepares on the GUI thread all that the worker needs: logins, names and the target list. The
// client records are written before the worker starts, and taken back after it, when it is known
// which devices failed.
bool CDeviceEventConfig::SaveParameters()
{
    if (m_pDevice == nullptr)
        return false;
    m_nLoadLoginID = m_pDevice->GetLoginID() < 0 ? -1 : m_pDevice->GetLoginID();
    if (m_nLoadLoginID == -1)
        StartNoWaitLogin(m_pDevice->GetID(), m_pDevice->GetDeviceType());
    m_currentTarget = EventConfigTarget(m_nLoadLoginID, -1, -1, m_strCurrentName);
    m_listCopyTargets.clear();
    // A target of another category gets no login: it fails.
    for (orka6300::IAbstractDevice* target : m_vecCopyTargets) {
        // With -1 as its login the target is not written; WriteCopyTargets adds it to the
        // failures.
        const int login = target->GetDeviceType() == m_pDevice->GetDeviceType() ? target->GetLoginID() : -1;
        m_listCopyTargets.append(EventConfigTarget(login < 0 ? -1 : login, -1, -1, NameOf(target)));
    }
    // This client's part of each device first: it is taken back should the
    // device refuse its own, and a device whose records the store refuses
    // keeps its settings as they are.
    if (m_state.linkage != m_state.linkageLoaded) {
        std::vector<std::pair<int, QByteArray>> records;
        // One changed type is enough to write the records of every offered type, so the store gets
        // the set as a whole.
        for (int type : OfferedTypes())
            records.emplace_back(ClientAlarmType(type, m_state.extended), m_state.linkage[type]);
        WriteRecordsFirst(m_pDevice, m_state.deviceID, m_strCurrentName, records);
    }
    if (m_state.copyItems.bLocalLinkage || m_state.copyItems.bLinkCamera)
        WriteCopyClientLinkage();
    RunWorker(&CBaseEventConfig::DoSaveParameters);
    ShowPendingNotices();
    TakeBackFailedClientRecords(m_state.failures);
    return true;
}

void CDeviceEventConfig::WriteRecordsFirst(orka6300::IAbstractDevice* device, int id, const QString& name,
                                           const std::vector<std::pair<int, QByteArray>>& records)
{
    // Starts as a copy for the sake of the keys; each record is then replaced by what the store
    // holds now, which is what an undo has to write.
    std::vector<std::pair<int, QByteArray>> before = records;
    for (auto& record : before) {
        record.second = EventBlocks::FreshClientLinkage();
        device->GetRecordParam(record.second.data(), record.first);
    }
    // Every type's record in one write: a store that refuses one keeps none.
    const auto write = [device](const std::vector<std::pair<int, QByteArray>>& held) {
        return [device, held] {
            std::vector<std::pair<int, const void*>> pointers;
            for (const auto& record : held)
                pointers.emplace_back(record.first, record.second.constData());
            return device->SetRecordParams(pointers);
        };
    };
    // The first action writes the new records, the second puts the old ones back should the device
    // part fail later.
    WriteClientFirst(m_state.failures, id, name, write(records), write(before));
}

void CDeviceEventConfig::DoSaveParameters()
{
    // Runs on the worker. The copies are handed over as a callback, which leaves it to
    // SaveSelectedAndCopies when to run them.
    SaveSelectedAndCopies(m_state.failures, m_state.deviceID, m_state.copyTargetIDs, m_state.copyItems,
                          [this] { WriteCopyTargets(); });
}

// Edits to the client linkage alone do not count, as they stay in this client's store.
bool CDeviceEventConfig::ChangesDevice() const { return BlockChanged(m_state); }

bool CDeviceEventConfig::WriteTargetParameters(EventConfigTarget& target)
{
    // Only a block that changed is written, never one the device did not give.
    if (!BlockChanged(m_state))
        return true;
    // Stays -1 when the block was never read, so the method reports failure without calling the
    // device. No cause is given then, because the last error would belong to some other call.
    int result = -1;
    if (m_state.blockRead)
        result = m_state.extended
                     ? m_pParamAccessor->SetExceptionConfigEx(target.nLoginID, m_state.extendedBlock.bytes.constData())
                     : m_pParamAccessor->SetExceptionConfig(target.nLoginID, m_state.classic.bytes.constData());
    CountDeviceWrite(m_state.deviceID, result >= 0);
    if (result < 0 && m_state.blockRead)
        target.strCause = LastErrorText();
    return result >= 0;
}

// ---- copy ----------------------------------------------------------------

CEventParamCopy* CDeviceEventConfig::NewCopyDialog(QAbstractItemModel*& targets)
{
    // Set first, so the caller gets a null model along with a null dialog.
    targets = nullptr;
    if (m_pDevice == nullptr || m_state.deviceID == -1)
        return nullptr;
    auto* dialog = new CEventParamCopy(kCopyDialogKind, m_strCurrentName, m_pModuleWidget);
    // Anchored at both ends so the whole ID has to match: for device 12 the pattern is ^12$, which
    // leaves 112 and 120 in the list.
    const QRegExp self(QLatin1Char('^') + QString::number(m_state.deviceID) + QLatin1Char('$'), Qt::CaseSensitive);
    if (m_state.extended) {
        // The model is a child of the dialog and is deleted with it, so the caller owns just the
        // dialog.
        auto* model = new CCheckedMatrixModel(dialog);
        SetAllHeader(model);
        // The source is hidden by its ID: names may repeat or hold pattern characters.
        dialog->SetModel(model, kCascadeIDRole, self);
        targets = model;
        return dialog;
    }
    auto* model = new CCheckedDeviceModel(dialog);
    SetAllHeader(model);
    // Device rows carry no check state of their own: without one they draw no box to tick.
    model->SetAllCheckState(Qt::Unchecked);
    // Stands between the device model and the dialog and leaves out the kinds that do not go with
    // the source's category.
    auto* kinds = new OrkaGUIToolkit::CSortFilterModel(dialog);
    kinds->setDynamicSortFilter(true);
    kinds->SetFilterMode(1);
    kinds->setFilterRole(kKindRole);
    kinds->setFilterRegularExpression(CopyHiddenKindPattern(m_state.category));
    kinds->setSourceModel(model);
    dialog->SetModel(kinds, CopyIdRole(m_state.category), self);
    // The source model and not the filter, because the checked rows are read from it by kind.
    targets = model;
    return dialog;
}

void CDeviceEventConfig::OnCopyto()
{
    if (DeferWhileWorking([this] { OnCopyto(); }))
        return;
    QAbstractItemModel* targets = nullptr;
    // Kept until the end of the method: the target model belongs to the dialog, and
    // CollectCopyTargets still reads it after exec has returned.
    std::unique_ptr<CEventParamCopy> dialog(NewCopyDialog(targets));
    // Any result but accept keeps the earlier copy choice.
    if (dialog == nullptr || dialog->exec() != 1)
        return;
    m_state.copyItems = dialog->GetCopyItems();
    ClearCopyTargets();
    CollectCopyTargets(targets);
    // Set after ClearCopyTargets, which resets it. Nothing is written here; the choice waits for
    // the next save.
    m_bCopyWithoutTarget = m_vecCopyTargets.empty();
}

void CDeviceEventConfig::CollectCopyTargets(QAbstractItemModel* targets)
{
    // The model's type tells which dialog was shown: this one holds cascade servers, the other the
    // remaining kinds.
    if (auto* model = qobject_cast<CCheckedMatrixModel*>(targets)) {
        auto* servers = m_pDeviceModel->GetCascadeServerMgrModel();
        for (const QModelIndex& index : model->GetCheckedCascadeServerIndexes()) {
            const int id = static_cast<int>(index.data(kCascadeIDRole).toUInt());
            orka6300::IAbstractDevice* device = servers == nullptr ? nullptr : servers->GetCascadeServer(id);
            if (device != nullptr && id != m_state.deviceID) {
                m_vecCopyTargets.push_back(device);
                m_state.copyTargetIDs.append(id);
            }
        }
        return;
    }
    auto* model = qobject_cast<CCheckedDeviceModel*>(targets);
    if (model == nullptr)
        return;
    const struct
    {
        int kind;
        QList<QModelIndex> rows;
    } checked[] = {{EncodeDeviceKind, model->GetCheckedEncodeDeviceIndexes()},
                   {DecodeDeviceKind, model->GetCheckedDecodeDeviceIndexes()},
                   {EncodeSubsystemKind, model->GetCheckedEncodeSubsystemIndexes()},
                   {DecodeSubsystemKind, model->GetCheckedDecodeSubsystemIndexes()},
                   {StorageServerKind, model->GetCheckedStorageServerIndexes()}};
    for (const auto& kind : checked) {
        // Storage servers carry their ID under a role of their own; the other kinds listed here
        // share the device role.
        const int role = kind.kind == StorageServerKind ? kStorageIDRole : kDeviceIDRole;
        for (const QModelIndex& index : kind.rows) {
            const int id = static_cast<int>(index.data(role).toUInt());
            orka6300::IAbstractDevice* device = ResolveDevice(kind.kind, id);
            // The source is recognized by kind and ID together, so a device of another kind with
            // the same ID is still accepted.
            if (device == nullptr || device->GetDeviceTypeCode() == kUnsupportedTypeCode ||
                (kind.kind == m_state.kind && id == m_state.deviceID))
                continue;
            m_vecCopyTargets.push_back(device);
            m_state.copyTargetIDs.append(id);
        }
    }
}

// Runs on the worker with the target list that SaveParameters prepared. Each target ends with its
// write counted as taken or not, and one that fails does not stop those after it.
void CDeviceEventConfig::WriteCopyTargets()
{
    for (int i = 0; i < m_listCopyTargets.size(); ++i) {
        const EventConfigTarget& target = m_listCopyTargets[i];
        const int id = m_state.copyTargetIDs.value(i, -1);
        // A target whose client records the store refused keeps its settings as they are.
        if (m_state.failures.Contains(id)) {
            CountDeviceWrite(id, false);
            continue;
        }
        // Nothing is copied from a block the device did not give.
        if (!m_state.blockRead || target.nLoginID == -1) {
            CountDeviceWrite(id, false);
            m_state.failures.Add(id, target.strName);
            continue;
        }
        bool ok = false;
        if (m_state.extended) {
            ExceptionConfigExBlock block;
            // The target's own block is read first, and a failed read prevents the write, so a
            // default block is not sent to the device. Without the enable item the block goes back
            // as it was read.
            ok = m_pParamAccessor->GetExceptionConfigEx(target.nLoginID, block.bytes.data()) != -1;
            if (ok && m_state.copyItems.bEnable)
                block = m_state.extendedBlock;
            ok = ok && m_pParamAccessor->SetExceptionConfigEx(target.nLoginID, block.bytes.constData()) != -1;
        } else {
            ExceptionConfigBlock block;
            ok = m_pParamAccessor->GetExceptionConfig(target.nLoginID, block.bytes.data()) != -1;
            // Only the enable part comes from the source; the rest of the target's block stays as
            // read.
            if (ok && m_state.copyItems.bEnable)
                CopyClassicEnable(block, m_state.classic);
            ok = ok && m_pParamAccessor->SetExceptionConfig(target.nLoginID, block.bytes.constData()) != -1;
        }
        CountDeviceWrite(id, ok);
        if (!ok)
            m_state.failures.Add(id, target.strName, LastErrorText());
    }
}

void CDeviceEventConfig::WriteCopyClientLinkage()
{
    const QList<int> types = OfferedTypes();
    for (std::size_t i = 0; i < m_vecCopyTargets.size(); ++i) {
        const int id = m_state.copyTargetIDs.value(static_cast<int>(i), -1);
        orka6300::IAbstractDevice* target = m_vecCopyTargets[i];
        // The target's records as it has them, the copied actions put in,
        // written in one go: a target is changed whole or not at all.
        std::vector<std::pair<int, QByteArray>> records;
        bool ok = true;
        bool changed = false;
        for (int type : types) {
            const int key = ClientAlarmType(type, m_state.extended);
            QByteArray record = EventBlocks::FreshClientLinkage();
            // One record that cannot be read gives up the whole target. It is then listed as
            // failed, and WriteCopyTargets leaves its device settings alone too.
            ok = target->GetRecordParam(record.data(), key);
            if (!ok)
                break;
            const QByteArray before = record;
            EventBlocks::CopyClientLinkage(record, m_state.linkage[type], m_state.copyItems.bLocalLinkage, false);
            // Remembers whether any record differs after the copy; a target that already has the
            // same actions is not written to the store.
            changed = changed || record != before;
            records.emplace_back(key, record);
        }
        if (!ok)
            m_state.failures.Add(id, NameOf(target));
        else if (changed)
            WriteRecordsFirst(target, id, NameOf(target), records);
    }
}

// Taken from the combo, so a save covers the types offered for the shown device and no others. It
// reads a widget and is therefore called before the worker starts.
QList<int> CDeviceEventConfig::OfferedTypes() const
{
    QList<int> types;
    QComboBox* combo = m_pUi->m_pComboBoxType;
    for (int i = 0; i < combo->count(); ++i) {
        const int type = combo->itemData(i).toInt();
        // Callers index m_state.linkage with these types unchecked, so a type without a record
        // there is left out.
        if (type >= 0 && type < m_state.linkage.size())
            types.append(type);
    }
    return types;
}
