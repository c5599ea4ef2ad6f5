/*
 * Runs the page where a camera picked in a tree gets its encoder, snapshot and storage server
 * schedules. Picking a row first settles open edits, then clears the page, loads the camera's
 * parameters into the state held by m_pStore, and shows them. Widget slots and the advanced
 * dialogs change that state, which m_devices also works on, and the row functions enable controls
 * from the check boxes, rights and logins in it. Enabling runs from coarse to fine: the whole
 * configuration frame first, then the single rows, so the row functions have to come last.
 */
#include "ui/RecordSchedule/RecordSchedule.h"

#include <memory>

#include <QComboBox>
#include <QPixmap>

#include "Base/Log.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/DeviceLoginWaitManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Entity/Camera.h"
#include "pictures/Dialog.h"
#include "pictures/Icon.h"
#include "pictures/Tree.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Common/CopytoDlg.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"
#include "ui/MainWindow/Common/Schedule/ScheduleChoice.h"
#include "ui/MainWindow/Common/Schedule/TemplateEditorSave.h"
#include "ui/RecordSchedule/AdvancedRecordCfg.h"
#include "ui/RecordSchedule/AdvancedSnapshotCfg.h"
#include "ui/RecordSchedule/RecordScheduleDevices.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui_RecordSchedule.h"
#include "logical/Config/Permission.h"

namespace Orka6300 {

namespace {

const char* const kLogger = "hnw";
// These roles are used on the group, copy and storage server models alike, so each number has to
// match what those models answer; a row without the role gives an invalid value.
const int kCameraIDRole = 452;
const int kTreeFilterRole = 495;
const int kStorageServerRole = 527;

// May give null, so callers test the result before they use it.
CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

UiDataController::CInformationMgr* Notices() { return UiDataController::CInformationMgr::Instance(); }

// Storage servers count as supported when category 2 is in the controller's list. Without a
// controller the list stays empty and the answer is false.
bool SupportsStorageServers()
{
    std::vector<int> categories;
    if (CPublicClientController* controller = Controller())
        controller->GetSupportDeviceTypeList(categories);
    return std::find(categories.begin(), categories.end(), 2) != categories.end();
}

// Each row's templates (the storage server's are the record ones, with a custom slot of their own).
const CScheduleChoice::Kind kRowKinds[] = {{0, 0, 18, true}, {5, 5, 514, true}, {0, 6, 18, true}};

} // namespace

// m_devices is built from m_pStore->State(), so the class must declare m_pStore before m_devices:
// members are initialised in the order of declaration, not in the order of this list.
CRecordSchedule::CRecordSchedule(QWidget* parent)
    : CLookFrame(&Look, parent), m_ui(new Ui::CRecordSchedule), m_pStore(new CRecordScheduleStore(this)),
      m_devices(std::make_unique<CRecordScheduleDevices>(m_pStore->State()))
{
    setObjectName(QStringLiteral("CRecordSchedule"));
    m_ui->setupUi(this);

    connect(m_ui->m_pTreeViewWidget, &CTreeViewWidget::SignalCurrentIndexChanged, this,
            &CRecordSchedule::OnTreeIndexChanged);
    m_pGroupModel = SharedCameraGroupModel(this);
    m_pTreeProxy = new OrkaGUIToolkit::CSortFilterModel(this);
    m_pTreeProxy->setFilterRole(kTreeFilterRole);
    m_pTreeProxy->setDynamicSortFilter(true);
    // The pattern becomes "0|1", matched against the filter role, so a camera row with value 2
    // does not match it. NewCopyDialog builds the same filter for the copy targets, and the two
    // should stay alike.
    m_pTreeProxy->setFilterRegularExpression(QString::number(0) + QLatin1Char('|') + QString::number(1));
    // Groups carry no channel type: they stay while one of their cameras does.
    m_pTreeProxy->setRecursiveFilteringEnabled(true);
    m_pTreeProxy->setSourceModel(m_pGroupModel);
    m_ui->m_pTreeViewWidget->SetModel(m_pTreeProxy);
    connect(m_pGroupModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CRecordSchedule::OnRowsAboutToBeRemoved);
    m_ui->m_pTreeViewWidget->SetLabelText(tr("Camera Group"));

    m_pStorageServerModel = Controller() != nullptr ? Controller()->GetStorageServerMgrModel() : nullptr;
    m_pServerComboModel = new CCombinationModelWithClearItem(this);
    // Entry 0 is the clear entry. Its server id is set to -1 so that picking it reads as "no
    // server" in OnStorageServerChanged.
    m_pServerComboModel->setData(m_pServerComboModel->index(0, 0), -1, kStorageServerRole);
    if (m_pStorageServerModel != nullptr)
        m_pServerComboModel->AddModel(m_pStorageServerModel);
    m_ui->m_pComboBoxNVR->setModel(m_pServerComboModel);
    // Qt selects an entry by itself when a model is set, so the choice is taken back here. This
    // runs before the combo's signal is connected below, so OnStorageServerChanged does not see
    // either change.
    m_ui->m_pComboBoxNVR->setCurrentIndex(-1);

    QComboBox* const rowCombos[] = {m_ui->m_pComboBoxRecordSchedule, m_ui->m_pSnapshotScheCmb,
                                    m_ui->m_pComboBoxNVRSchedule};
    // The row value indexes rowCombos and kRowKinds as well as m_choices, so both tables must keep
    // the order encoder, snapshot, storage server.
    for (int row = EncoderRow; row <= ServerRow; ++row)
        m_choices[row] = std::make_unique<CScheduleChoice>(rowCombos[row], kRowKinds[row], this);

    connect(m_ui->m_pBtnTemplateDVRRecord, &QPushButton::clicked, this, &CRecordSchedule::OnEditRecordTemplate);
    // The activated signal comes only from the user, so filling the list from code chooses no
    // template. It also comes when the current entry is picked again, which lets the custom entry
    // reopen its editor.
    connect(m_ui->m_pComboBoxRecordSchedule, QOverload<int>::of(&QComboBox::activated), this,
            &CRecordSchedule::OnDVRRecordScheduleComboBoxIndexChanged);
    connect(m_ui->m_pBtnTemplateDVRSnapshot, &QPushButton::clicked, this, &CRecordSchedule::OnEditSnapshotTemplate);
    connect(m_ui->m_pSnapshotScheCmb, QOverload<int>::of(&QComboBox::activated), this,
            &CRecordSchedule::OnSnapshotScheduleComboBoxIndexChanged);
    connect(m_ui->m_pBtnTemplateNVRRecord, &QPushButton::clicked, this, &CRecordSchedule::OnEditNVRRecordTemplate);
    connect(m_ui->m_pComboBoxNVRSchedule, QOverload<int>::of(&QComboBox::activated), this,
            &CRecordSchedule::OnNVRRecordScheduleComboBoxIndexChanged);
    connect(m_ui->m_pBtnSave, &QPushButton::clicked, this, &CRecordSchedule::OnBtnSaveClicked);
    connect(m_ui->m_pBtnCopyto, &QPushButton::clicked, this, &CRecordSchedule::OnCopyto);
    // stateChanged also fires when code sets the box, so ClearPage and loading a camera run the
    // row functions too.
    connect(m_ui->m_pCheckBoxDVR, &QCheckBox::stateChanged, this, &CRecordSchedule::OnEnableUseDVRChecked);
    connect(m_ui->m_pChkBoxSnapshot, &QCheckBox::stateChanged, this, &CRecordSchedule::OnEnableSnapshotChecked);
    connect(m_ui->m_pCheckBoxNVR, &QCheckBox::stateChanged, this, &CRecordSchedule::OnEnableUseNVRChecked);
    connect(m_ui->m_pComboBoxRelatedHD, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CRecordSchedule::OnRelateHDChanged);
    // Unlike the template lists, this one reports changes made by code as well. Code that only
    // resets the combo has to block its signals, as ClearPage does.
    connect(m_ui->m_pComboBoxNVR, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CRecordSchedule::OnStorageServerChanged);
    connect(m_ui->m_pBtnNVRMgr, &QPushButton::clicked, this, &CRecordSchedule::OnBtnNVRMgrClick);
    connect(m_ui->m_pBtnDVRRecordAdvance, &QPushButton::clicked, this, &CRecordSchedule::OnDVRRecordAdvance);
    connect(m_ui->m_pBtnServerRecordAdvance, &QPushButton::clicked, this, &CRecordSchedule::OnServerRecordAdvance);
    connect(m_ui->m_pBtnSnapshotAdvance, &QPushButton::clicked, this, &CRecordSchedule::OnSnapshotAdvance);

    // Nothing can be edited until a camera is picked in the tree.
    EnableConfigWidgets(false);
    // The HDD row is a CVR's only.
    m_ui->m_pLabelRelatedHD->hide();
    m_ui->m_pComboBoxRelatedHD->hide();
    RecordScheduleState& state = m_pStore->State();
    state.supportStorageServer = SupportsStorageServers();
    m_ui->m_pWidgetServerRecord->setVisible(state.supportStorageServer);
    if (CPublicClientController* controller = Controller()) {
        connect(controller, &CPublicClientController::SignalSupportDeviceTypeUpdated, this,
                &CRecordSchedule::OnSupportDeviceTypeUpdated);
        connect(controller, &CPublicClientController::SignalUserRightsChanged, this, &CRecordSchedule::FollowRights);
    }
}

CRecordSchedule::~CRecordSchedule() { delete m_ui; }

QString CRecordSchedule::GetID() { return QStringLiteral("RecordSchedule"); }

// The constructor hands this function to the base class before the page itself is built, so it has
// to stay static and use no member.
Orka6300::ViewElement CRecordSchedule::Look()
{
    return PageLook(tr("Record Schedule"), tr("Configure the recording schedule and related parameters."),
                    QStringLiteral("RecordSchedule"), QStringLiteral("RecordSchedule"));
}

bool CRecordSchedule::AskLeave() { return AskToLeave(parentWidget()); }

// Returns true when the caller may go on. With no edits the question is skipped; otherwise the
// dialog gets one callback that saves and one that drops the edits.
bool CRecordSchedule::AskToLeave(QWidget* parent)
{
    return !IsModified() ||
           OrkaGUIToolkit::CWarningDlg::AskToLeaveEdits(
               tr("Information"), tr("Record schedule config parameters have been modified, do you want to save?"),
               parent,
               [this] {
                   // The save counts as done only if no edits are left afterwards. A save that
                   // fails or is broken off leaves IsModified() true, and this callback then
                   // reports false.
                   OnBtnSaveClicked();
                   return !IsModified();
               },
               [this] { DropEdits(); });
}

void CRecordSchedule::DropEdits()
{
    m_vecCopyTargets.clear();
    // Revert comes before the redraw, because ShowParameters fills the widgets from the state. The
    // redraw is left out when there is no login or no camera to show.
    m_pStore->Revert();
    const RecordScheduleState& state = m_pStore->State();
    if (state.loginID != -1 && m_pCurrentCamera)
        ShowParameters();
}

// ---- widgets -------------------------------------------------------------

void CRecordSchedule::EnableConfigWidgets(bool enabled)
{
    m_ui->m_pBtnSave->setEnabled(enabled);
    m_ui->m_pBtnCopyto->setEnabled(enabled);
    // Only direct children are switched, since Qt passes a disabled state on to the widgets inside
    // them. The list also holds non-widgets such as layouts, which the cast skips. Enabling turns
    // on every direct child widget regardless of its row, so the row functions must narrow the
    // result afterwards.
    for (QObject* child : m_ui->m_pFrameConfig->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setEnabled(enabled);
    }
}

// Resets the widgets and the per-camera part of the state before another camera is loaded. The
// login and the working blocks are not touched here.
void CRecordSchedule::ClearPage()
{
    // Without the blocker, setting the index to -1 would run OnStorageServerChanged and pass the
    // store a server choice that the user never made.
    const QSignalBlocker blockNvr(m_ui->m_pComboBoxNVR);
    m_ui->m_pCheckBoxDVR->setChecked(false);
    m_ui->m_pChkBoxSnapshot->setChecked(false);
    m_ui->m_pCheckBoxNVR->setChecked(false);
    m_ui->m_pComboBoxRecordSchedule->clear();
    m_ui->m_pComboBoxNVRSchedule->clear();
    m_ui->m_pSnapshotScheCmb->clear();
    m_ui->m_pComboBoxNVR->setCurrentIndex(-1);
    m_vecCopyTargets.clear();
    m_pStorageServer = nullptr;
    RecordScheduleState& state = m_pStore->State();
    // Copy targets belong to the camera being left. If they stayed, the next camera's settings
    // would still be tied to them.
    state.copyTargetIDs.clear();
    state.copyWithoutTarget = false;
    state.storageServerID = -1;
    state.oldStorageServerID = -1;
    state.ssLoginID = -1;
    state.cvr = false;
    const QSignalBlocker blockHdd(m_ui->m_pComboBoxRelatedHD);
    m_ui->m_pComboBoxRelatedHD->clear();
}

QString CRecordSchedule::CameraName() const { return m_cameraName; }

// Switches the page to another camera. The steps depend on their order: settle the edits while the
// old camera is still current, clear, look up the camera and its storage server, load, show, and
// finally enable the rows.
void CRecordSchedule::OnTreeIndexChanged(const QModelIndex& index)
{
    RecordScheduleState& state = m_pStore->State();
    int cameraID = -1;
    // Group rows carry no camera id, so cameraID stays -1 for them and the page is only cleared
    // and disabled below.
    if (index.isValid() && index.data(kCameraIDRole).isValid())
        cameraID = static_cast<int>(index.data(kCameraIDRole).toUInt());

    // This has to precede ClearPage, because saving still needs the old camera, its state and its
    // widgets.
    if (!AskToLeave(this)) {
        // The edits stay, and the tree on their camera.
        m_ui->m_pTreeViewWidget->ReturnTo(m_shownRow);
        return;
    }
    m_shownRow = index;

    ClearPage();
    // The id stays -1 until the camera has been found in the model, so the early returns below
    // leave no stale id behind.
    state.currentCameraID = -1;
    if (cameraID == -1) {
        m_pCurrentCamera = nullptr;
        EnableConfigWidgets(false);
        return;
    }
    const bool right =
        Controller() != nullptr && Controller()->CheckOtherOperRight(orka6300::Permission::SetRecordSchedule, this, 1);
    for (QWidget* widget : {static_cast<QWidget*>(m_ui->m_pBtnSave), static_cast<QWidget*>(m_ui->m_pBtnCopyto),
                            static_cast<QWidget*>(m_ui->m_pCheckBoxDVR), static_cast<QWidget*>(m_ui->m_pChkBoxSnapshot),
                            static_cast<QWidget*>(m_ui->m_pCheckBoxNVR)})
        widget->setEnabled(right);

    m_pCurrentCamera = m_pGroupModel->GetCamera(cameraID);
    if (!m_pCurrentCamera)
        return;
    state.currentCameraID = cameraID;
    m_cameraName = OrkaGUIToolkit::ConvertToUnicode(m_pCurrentCamera->GetName().c_str());

    if (m_pStorageServerModel != nullptr) {
        // Both ids start out equal, so the stored server is the baseline from which a later choice
        // differs.
        state.storageServerID = state.oldStorageServerID = m_pCurrentCamera->GetStorageServerID();
        if (state.storageServerID != -1) {
            m_pStorageServer = m_pStorageServerModel->GetStorageServer(state.storageServerID);
            if (m_pStorageServer != nullptr)
                state.cvr = m_pStorageServer->GetDeviceTypeCode() == kCvrTypeCode;
            else
                state.storageServerID = state.oldStorageServerID = -1;
        }
    }

    if (LoadParameters()) {
        // The storage server's blocks are read afresh by ShowParameters.
        CommitBlocks(state);
        ShowParameters();
    }
    // Tested even if loading gave nothing to show: without a login the page is disabled and the
    // user is told, and the rows must not be enabled again by the call at the end.
    if (state.loginID == -1) {
        EnableConfigWidgets(false);
        Notices()->ShowInfoAtRightBottomANDAddEvent(
            m_cameraName + QStringLiteral(": ") + tr("Failed to connect to the device."), this);
        return;
    }
    // Called directly because a check box that kept its value while loading sends no stateChanged.
    EnableScheduleRows();
}

// Runs before the rows are gone, while their camera ids can still be read from the model.
void CRecordSchedule::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (!parent.isValid())
        return;
    RecordScheduleState& state = m_pStore->State();
    // Every removed row, not only the first, may be the camera shown.
    for (int row = first; row <= last; ++row) {
        const QVariant id = m_pGroupModel->index(row, 0, parent).data(kCameraIDRole);
        if (id.isValid() && id.toInt() == state.currentCameraID)
            state.currentCameraID = -1;
    }
}

// Guards the functions that enable controls again after a change of rights or support: a camera
// must be chosen, logged in, online and not of channel type 2. The user's right is not part of the
// test; callers apply operRight themselves.
bool CRecordSchedule::ShowsEditableCamera() const
{
    return m_pCurrentCamera && m_pStore->State().loginID != -1 && m_pCurrentCamera->IsChannelOnline() &&
           m_pCurrentCamera->GetChannelType() != 2;
}

bool CRecordSchedule::MayEditSchedules()
{
    return Controller() != nullptr &&
           Controller()->CheckOtherOperRight(orka6300::Permission::SetRecordSchedule, this, 0);
}

void CRecordSchedule::UpdateEnableState()
{
    const RecordScheduleState& state = m_pStore->State();
    if (!ShowsEditableCamera())
        return;
    // Goes first because it switches the whole frame. With operRight true and
    // supportCaptureSchedule false, the snapshot box is turned on here and off again by the next
    // line; in the other order it would stay on.
    EnableConfigWidgets(state.operRight);
    m_ui->m_pChkBoxSnapshot->setEnabled(state.operRight && state.supportCaptureSchedule);
    m_ui->m_pBtnSnapshotAdvance->setEnabled(state.operRight && state.supportJpegCfg);
}

void CRecordSchedule::RefreshRights()
{
    if (!ShowsEditableCamera())
        return;
    ShowParameters();
    EnableScheduleRows();
}

void CRecordSchedule::FollowRights()
{
    // Stored even when no editable camera is shown, so the state holds the new right before the
    // test below can return.
    m_pStore->State().operRight = MayEditSchedules();
    if (!ShowsEditableCamera())
        return;
    // The frame is switched first and the rows second. The other way round, an unchecked row would
    // come back enabled.
    UpdateEnableState();
    EnableScheduleRows();
}

// Sets the three rows from their check boxes as they stand now. Call it after anything that
// enables the whole frame.
void CRecordSchedule::EnableScheduleRows()
{
    OnEnableUseDVRChecked();
    OnEnableSnapshotChecked();
    OnEnableUseNVRChecked();
}

void CRecordSchedule::OnEnableUseDVRChecked()
{
    const bool on = m_ui->m_pCheckBoxDVR->isChecked() && m_pStore->State().operRight;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui->m_pLabelDVRRecord), static_cast<QWidget*>(m_ui->m_pComboBoxRecordSchedule),
          static_cast<QWidget*>(m_ui->m_pBtnTemplateDVRRecord), static_cast<QWidget*>(m_ui->m_pBtnDVRRecordAdvance)})
        widget->setEnabled(on);
    // Has to follow the loop, which has just enabled this button together with the rest of the
    // row.
    if (on && DeviceTypeOf(m_pStore->State()) == 200)
        m_ui->m_pBtnDVRRecordAdvance->setEnabled(false);
}

void CRecordSchedule::OnEnableSnapshotChecked()
{
    const RecordScheduleState& state = m_pStore->State();
    const bool checked = m_ui->m_pChkBoxSnapshot->isChecked();
    const bool on = checked && state.operRight;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui->m_pLabelSnapshot), static_cast<QWidget*>(m_ui->m_pSnapshotScheCmb),
          static_cast<QWidget*>(m_ui->m_pBtnTemplateDVRSnapshot)})
        widget->setEnabled(on);
    // With the box cleared the button is left as it is, so the advanced settings can stay
    // reachable, as UpdateEnableState set them, while the snapshot schedule is off.
    if (checked)
        m_ui->m_pBtnSnapshotAdvance->setEnabled(state.operRight && state.supportJpegCfg);
}

// Enables the row in two stages. Choosing a server and disk needs the check box and the right; the
// schedule controls also need a login on that server. With ssLoginID at -1 another server can
// still be picked, but no template can be edited.
void CRecordSchedule::OnEnableUseNVRChecked()
{
    const RecordScheduleState& state = m_pStore->State();
    const bool e = m_ui->m_pCheckBoxNVR->isChecked() && state.operRight;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui->m_pLabelUseNVR), static_cast<QWidget*>(m_ui->m_pComboBoxNVR),
          static_cast<QWidget*>(m_ui->m_pLabelRelatedHD), static_cast<QWidget*>(m_ui->m_pComboBoxRelatedHD)})
        widget->setEnabled(e);
    // Managing servers has a right of its own, so a user who may edit schedules can still find
    // this button disabled.
    m_ui->m_pBtnNVRMgr->setEnabled(e && Controller() != nullptr &&
                                   Controller()->CheckOtherOperRight(orka6300::Permission::NVRManagement, this, 0));
    const bool logged = e && state.ssLoginID != -1;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui->m_pLabelNVRRecord), static_cast<QWidget*>(m_ui->m_pComboBoxNVRSchedule),
          static_cast<QWidget*>(m_ui->m_pBtnTemplateNVRRecord), static_cast<QWidget*>(m_ui->m_pBtnServerRecordAdvance)})
        widget->setEnabled(logged);
}

// ---- templates -----------------------------------------------------------

void CRecordSchedule::FillRecordTemplateCombos()
{
    // The storage server list shares the record templates and their names.
    m_choices[EncoderRow]->FillTemplateNames();
    m_choices[ServerRow]->FillTemplateNames();
}

void CRecordSchedule::FillSnapshotTemplateCombo() { m_choices[SnapshotRow]->FillTemplateNames(); }

// Translates the list position to a template index, as the two need not be equal, and records it.
// The store is told first because OpenTemplateEditor reads the current index back from the state.
void CRecordSchedule::ChooseListedTemplate(EditorRow row, int entry)
{
    const int index = m_choices[row]->IndexOfEntry(entry);
    m_pStore->ChooseTemplate(row, index);
    if (index == CScheduleChoice::kCustomIndex)
        OpenTemplateEditor(row);
}

void CRecordSchedule::OnDVRRecordScheduleComboBoxIndexChanged(int index) { ChooseListedTemplate(EncoderRow, index); }

void CRecordSchedule::OnSnapshotScheduleComboBoxIndexChanged(int index) { ChooseListedTemplate(SnapshotRow, index); }

void CRecordSchedule::OnNVRRecordScheduleComboBoxIndexChanged(int index) { ChooseListedTemplate(ServerRow, index); }

void CRecordSchedule::OnEditRecordTemplate() { OpenTemplateEditor(EncoderRow); }

void CRecordSchedule::OnEditSnapshotTemplate() { OpenTemplateEditor(SnapshotRow); }

void CRecordSchedule::OnEditNVRRecordTemplate() { OpenTemplateEditor(ServerRow); }

// Opens the template editor for one row, starting from the index in the state, and records
// whichever template it ends on.
void CRecordSchedule::OpenTemplateEditor(EditorRow row)
{
    const RecordScheduleState& state = m_pStore->State();
    const bool snapshot = row == SnapshotRow;
    const int last = row == EncoderRow ? state.recordTemplateIndex
                                       : (snapshot ? state.snapshotTemplateIndex : state.nvrTemplateIndex);
    QPushButton* button = row == EncoderRow
                              ? m_ui->m_pBtnTemplateDVRRecord
                              : (snapshot ? m_ui->m_pBtnTemplateDVRSnapshot : m_ui->m_pBtnTemplateNVRRecord);
    // sender() tells whether the row's edit button or the custom entry in the list led here. It
    // works only while a slot is being run by a signal, so this must be reached by direct calls
    // from such a slot, not by a queued or delayed one.
    const int shown = m_choices[row]->EditTemplate(last, snapshot ? state.captureSegments : state.recordSegments,
                                                   state.supportHoliday, sender() == button, this);
    // Closing the editor on the same template passes no new choice to the store.
    if (shown != last)
        m_pStore->ChooseTemplate(row, shown);
}

void CRecordSchedule::OnSaveTempNameModified()
{
    if (!SaveEditorTemplateNames(sender()))
        return;
    CScheduleDbMgr* store = CScheduleDbMgrInstance();
    // The editor's category selects the lists to refill: 0 renews both the encoder and the storage
    // server list, which share their templates, and 5 the snapshot list. Other categories change
    // nothing here.
    if (store->GetCurrentUiCategory() == 0)
        FillRecordTemplateCombos();
    else if (store->GetCurrentUiCategory() == 5)
        FillSnapshotTemplateCombo();
}

// ---- storage servers -----------------------------------------------------

orka6300::IStorageServer* CRecordSchedule::GetStorageServerByID(int id) const
{
    CPublicClientController* controller = Controller();
    // Asks the controller each time instead of using m_pStorageServerModel; the result is null if
    // the controller, the model or the server is absent.
    UiDataController::CIStorageServerManagerModel* model =
        controller != nullptr ? controller->GetStorageServerMgrModel() : nullptr;
    return model != nullptr ? model->GetStorageServer(id) : nullptr;
}

// Passes the chosen server, its login and its CVR flag to the store, then fits the disk list and
// the schedule controls to it. It also runs when code changes the combo's index.
void CRecordSchedule::OnStorageServerChanged(int index)
{
    if (m_pStorageServerModel == nullptr)
        return;
    RecordScheduleState& state = m_pStore->State();
    int serverID = -1;
    // The clear entry's -1 survives the unsigned detour: it is read as 4294967295 and cast back to
    // -1. With no current entry, serverID keeps its initial -1.
    if (m_ui->m_pComboBoxNVR->currentIndex() >= 0)
        serverID = static_cast<int>(m_ui->m_pComboBoxNVR->itemData(index, kStorageServerRole).toUInt());
    int loginID = -1;
    bool cvr = false;
    m_pStorageServer = serverID != -1 ? m_pStorageServerModel->GetStorageServer(serverID) : nullptr;
    if (m_pStorageServer != nullptr) {
        loginID = m_pStorageServer->GetLoginID();
        cvr = m_pStorageServer->GetDeviceTypeCode() == kCvrTypeCode;
    }
    // state refers to the store's own data, so this call must come before the lines below, which
    // read cvr and ssLoginID from it.
    m_pStore->ChooseStorageServer(serverID, loginID, cvr);
    if (m_pStorageServer != nullptr && state.cvr)
        FillRelatedHDDList();
    m_ui->m_pLabelRelatedHD->setVisible(state.cvr);
    m_ui->m_pComboBoxRelatedHD->setVisible(state.cvr);
    const bool e = state.operRight && state.ssLoginID != -1;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_ui->m_pLabelNVRRecord), static_cast<QWidget*>(m_ui->m_pComboBoxNVRSchedule),
          static_cast<QWidget*>(m_ui->m_pBtnTemplateNVRRecord), static_cast<QWidget*>(m_ui->m_pBtnServerRecordAdvance)})
        widget->setEnabled(e);
    if (state.cvr) {
        m_ui->m_pLabelRelatedHD->setEnabled(e);
        m_ui->m_pComboBoxRelatedHD->setEnabled(e);
    }
    // A CVR offers the disk list instead of the advanced record settings, so the two are shown in
    // turn.
    m_ui->m_pBtnServerRecordAdvance->setVisible(!state.cvr);
}

void CRecordSchedule::FillRelatedHDDList()
{
    const RecordScheduleState& state = m_pStore->State();
    if (!state.supportStorageServer || state.ssLoginID == -1)
        return;
    const std::vector<int> numbers = m_devices->ReadHddNumbers();
    // Adding the first entry to an empty combo makes it current. Unblocked, that would run
    // OnRelateHDChanged and pass -1 to the store as the chosen disk merely because the list was
    // filled.
    const QSignalBlocker block(m_ui->m_pComboBoxRelatedHD);
    m_ui->m_pComboBoxRelatedHD->clear();
    m_ui->m_pComboBoxRelatedHD->addItem(tr("not set"), -1);
    // Disks count from 0 on the device side and from 1 on screen: number 0 is listed as "1" but
    // keeps 0 as its data. The -1 of "not set" therefore cannot clash with a disk.
    for (int number : numbers)
        m_ui->m_pComboBoxRelatedHD->addItem(QString::number(number + 1), number);
}

void CRecordSchedule::OnRelateHDChanged()
{
    // An emptied list reports index -1, which is not a choice of disk and must not reach the
    // store.
    if (m_ui->m_pComboBoxRelatedHD->currentIndex() < 0)
        return;
    const RecordScheduleState& state = m_pStore->State();
    const int hdd = m_ui->m_pComboBoxRelatedHD->currentData(Qt::UserRole).toInt();
    m_pStore->ChooseHdd(hdd);
    // Channels count from 1, positions on a page from 0: channel 1 gives position 0, and so does
    // the first channel of the next page. The test for 1 or more keeps channel 0 from giving -1.
    if (state.cvr && state.nvrChannel >= 1)
        ORKA_LOG_INFO(kLogger, "CVR Record Channel Info: struChanStatus[%d].wChannelNO=%d",
                      (state.nvrChannel - 1) % ChannelTable::kChannelsPerPage, state.nvrChannel);
}

// Builds the dialog without running it. The caller takes ownership; a dialog that is not deleted
// lives as long as its parent.
OrkaGUIToolkit::CBaseDialog* CRecordSchedule::CreateStorageServerDialog(QWidget* parent)
{
    auto* dialog = new OrkaGUIToolkit::CBaseDialog(parent);
    dialog->setObjectName(QStringLiteral("StorageServerManagementDialog"));
    dialog->SetTitle(tr("Storage Server Management"));
    dialog->GetCloseBtn()->setVisible(true);
    dialog->SetConfirmBtnVisible(false);
    dialog->SetCancelBtnVisible(false);
    auto* page = new CNVRManage(dialog->GetSetUpUiWidget());
    dialog->SetContentWnd(page);
    page->ReloadDeviceList();
    dialog->setFixedSize(800, 600);
    return dialog;
}

void CRecordSchedule::OnBtnNVRMgrClick()
{
    // Deletes the dialog when it closes. Left to its parent, one more would pile up on the page
    // with each click.
    std::unique_ptr<OrkaGUIToolkit::CBaseDialog> dialog(CreateStorageServerDialog(this));
    dialog->exec();
}

void CRecordSchedule::OnSupportDeviceTypeUpdated()
{
    RecordScheduleState& state = m_pStore->State();
    state.supportStorageServer = SupportsStorageServers();
    m_ui->m_pWidgetServerRecord->setVisible(state.supportStorageServer);
    RefreshRights();
}

// ---- advanced settings ---------------------------------------------------

void CRecordSchedule::OnDVRRecordAdvance()
{
    RecordScheduleState& state = m_pStore->State();
    CAdvancedRecordCfg dialog(this, false);
    if (DeviceTypeOf(state) == 2301)
        dialog.RemoveNoLimitPreRecord();
    // The dialog gets the block and hands it back only after OK, so cancelling leaves the working
    // data as it was.
    dialog.SetRecordBlock(reinterpret_cast<const std::uint8_t*>(&state.working.record));
    dialog.SetRecordExtensionBlock(state.working.extension);
    // Redundant recording is offered unless the device's capability was read and says otherwise; a
    // missing answer counts as support.
    bool redundant = true;
    const CapabilitySet::BasicCapability& basic = m_devices->BasicCapability();
    if (basic.present && basic.softwareCapability.present)
        redundant = basic.softwareCapability.RedundancyRecord;
    dialog.ShowRecordParameters(redundant);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.GetRecordBlock(reinterpret_cast<std::uint8_t*>(&state.working.record));
    dialog.GetRecordExtensionBlock(state.working.extension);
    // The blocks were written straight into the state, past the store's own methods, so the change
    // has to be announced here.
    emit m_pStore->SignalChanged();
}

void CRecordSchedule::OnServerRecordAdvance()
{
    RecordScheduleState& state = m_pStore->State();
    CAdvancedRecordCfg dialog(this, true);
    dialog.SetRecordBlock(reinterpret_cast<const std::uint8_t*>(&state.working.serverRecord));
    // The storage server variant uses only the record block: no extension block goes in or comes
    // out, and redundancy is not offered.
    dialog.ShowRecordParameters(false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.GetRecordBlock(reinterpret_cast<std::uint8_t*>(&state.working.serverRecord));
    emit m_pStore->SignalChanged();
}

void CRecordSchedule::OnSnapshotAdvance()
{
    RecordScheduleState& state = m_pStore->State();
    CAdvancedSnapshotCfg dialog(this);
    dialog.SetCaptureAbility(m_devices->JpegAbility());
    const CapabilitySet::SchedCapture& sched = m_devices->JpegAbility().schedCapture;
    // One list is enough: if either the timed or the event capture names resolutions, the dialog
    // is told that the ability lists them.
    const bool listed = !sched.timingCap.resolutionEntries.empty() || !sched.eventCap.resolutionEntries.empty();
    dialog.SetSnapshotParameters(state.loginID, state.channel, state.working.snapshot, sched.timingCap.present, listed);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.GetSnapshotBlock(state.working.snapshot);
    emit m_pStore->SignalChanged();
}

// ---- copy ----------------------------------------------------------------

CCopytoDlg* CRecordSchedule::NewCopyDialog(CCheckedEncodeGroupModel*& targets)
{
    // Builds the dialog and returns it to the caller, who owns it. The targets parameter receives
    // the model that holds the check marks, beneath both filters.
    const RecordScheduleState& state = m_pStore->State();
    auto* dialog = new CCopytoDlg(m_cameraName, this);
    QStringList items{tr("Encoder Record Schedule"), tr("Snapshot Schedule")};
    // The third item exists only with storage server support, so the item order here must match
    // item1 to item3 as OnCopyto reads them.
    if (state.supportStorageServer)
        items << tr("Storage Server Record Schedule");
    dialog->SetCopyItems(items);
    // The model and both filters are children of the dialog, so the pointer given back in targets
    // is valid only while the dialog lives.
    auto* model = new CCheckedEncodeGroupModel(dialog);
    auto* filter = new OrkaGUIToolkit::CSortFilterModel(dialog);
    filter->setFilterRole(kTreeFilterRole);
    filter->setDynamicSortFilter(true);
    filter->setFilterRegularExpression(QString::number(0) + QLatin1Char('|') + QString::number(1));
    filter->setRecursiveFilteringEnabled(true);
    filter->setSourceModel(model);
    auto* withoutSelf = new OrkaGUIToolkit::CSortFilterModel(dialog);
    withoutSelf->setDynamicSortFilter(true);
    withoutSelf->SetFilterMode(1);
    withoutSelf->setFilterRole(kCameraIDRole);
    // The anchors make the match exact: for camera 12 the pattern is "^12$", which does not match
    // 112 or 120. Without them other cameras would be caught as well.
    withoutSelf->setFilterRegularExpression(QStringLiteral("^") + QString::number(state.currentCameraID) +
                                            QStringLiteral("$"));
    withoutSelf->setSourceModel(filter);
    dialog->SetModel(withoutSelf);
    targets = model;
    return dialog;
}

void CRecordSchedule::OnCopyto()
{
    CCheckedEncodeGroupModel* model = nullptr;
    // The dialog is kept until the end of the method because the checked cameras are read from its
    // child model after it has closed.
    const std::unique_ptr<CCopytoDlg> dialog(NewCopyDialog(model));
    if (dialog->exec() == QDialog::Accepted) {
        const CCopytoDlg::CopyItems chosen = dialog->GetCopyItems();
        CopyItemFlags flags;
        flags.encoderRecord = chosen.item1;
        flags.snapshot = chosen.item2;
        flags.serverRecord = chosen.item3;
        std::vector<CEncodeGroupMgrModel::CameraRef> cameras;
        model->GetCheckedCameras(cameras);
        // The cameras and the ids passed to the store come from the same list in the same order.
        // Accepting again replaces the earlier targets, cancelling keeps them, and ClearPage drops
        // them when another row is picked.
        m_vecCopyTargets.assign(cameras.begin(), cameras.end());
        std::vector<int> ids;
        for (const auto& camera : m_vecCopyTargets)
            ids.push_back(camera->GetID());
        m_pStore->SetCopyTargets(flags, ids);
    }
}

} // namespace Orka6300
