/*
 * Joins two permission models and a user-information strategy behind one Save button. Choosing a
 * type on the left rebuilds the right tree through ShowType; a box ticked there comes back as
 * dataChanged, and OnGroupDataChanged turns it into a record in m_source, which holds the edited
 * rights until Save. The strategy is handed MayStore and RunSaving as callbacks and goes first on
 * Save, then the rights follow unless it stored them itself. Without a logged-in user the
 * constructor stops early and leaves models and strategy null, hence the null checks in the slots.
 */
#include "ui/UserManage/UserConfigDialog.h"

#include <functional>
#include <vector>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "Base/Log.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/UserCom.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/UserManage/AddUserDlg.h"
#include "ui/UserManage/Model/UserPmsModel.h"
#include "ui/UserManage/State/UserRules.h"
#include "ui_UserConfigWidget.h"

namespace {

const char kLogger[] = "kelm";

orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

} // namespace

// Only the ID of the edited user is kept, -1 when adding. Later steps look the user up again by it
// and have to cope with not finding him.
CUserConfigDlg::CUserConfigDlg(int mode, orka6300::CUser* user, QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true), m_ui(new Ui::CUserConfigWidget), m_mode(mode),
      m_userID(mode != 0 && user != nullptr ? user->GetID() : -1)
{
    m_ui->setupUi(GetSetUpUiWidget());
    GetCloseBtn()->setVisible(true);
    // The base dialog's two buttons change jobs: OK applies the default permissions and Cancel
    // saves. Keep that in mind wherever GetConfirmBtn, GetCancelBtn or their signals appear.
    SetConfirmBtnBehavior(false);
    SetCancleBtnBehavior(false);
    SetConfirmBtnText(tr("Default Permission"));
    SetCancelBtnText(tr("Save"));
    SetTitle(m_mode == 0 ? tr("Add User") : tr("Modify User"));
    setWindowTitle(GetTitle());
    setFixedSize(620, 590);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CUserConfigDlg::OnDefaultBtnClicked);
    connect(this, &CBaseDialog::SignalClickedCancleBtn, this, &CUserConfigDlg::OnSaveBtnClicked);

    OrkaGUIToolkit::CTableView* left = m_ui->m_pLeftTreeView;
    OrkaGUIToolkit::CTreeView* right = m_ui->m_pRightTreeView;
    left->verticalHeader()->hide();
    left->horizontalHeader()->setStretchLastSection(true);
    left->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->setSelectionMode(QAbstractItemView::SingleSelection);
    left->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->setShowGrid(false);
    right->header()->hide();
    right->setEditTriggers(QAbstractItemView::NoEditTriggers);

    orka6300::CUser* current = Users()->GetCurrentUser();
    if (current == nullptr)
        return; // nothing to show and nothing to store without a logged-in user

    // Permissions change only for users the logged-in user may manage.
    m_editable = Orka6300::GetUserDialogControls(CurrentDialogCase(m_mode == 0, m_mode == 0 ? nullptr : user, this))
                     .permissionsEditable;
    SetConfirmBtnVisible(m_editable);

    // Both models take m_editable in their constructors, so it has to be settled before this
    // point.
    m_source = new CUserPmsModel(left, m_editable);
    m_dest = new CUserPmsDestModel(right, m_editable);
    m_dest->SetSourceModel(m_source);
    left->setModel(m_source);
    right->setModel(m_dest);

    if (m_mode != 0) {
        m_source->LoadUserPermissions(user);
        m_strategy = new CModifyUserDlg(m_ui.get(), user, this);
    } else {
        // The new user's rights are passed as a function, not as a list, so the strategy reads
        // them as they stand when it asks, after the user has finished ticking.
        m_strategy = new CAddUserDlg(
            m_ui.get(), [this] { return m_source->GetEditedPermissions(); }, this);
    }
    m_strategy->SetStoreCheck([this](int role) { return MayStore(role); });
    m_strategy->SetStoreRunner([this](const std::function<void()>& store) { RunSaving(store); });
    // Must follow the creation of the strategy, because the defaults depend on its ChosenRole and
    // the call returns at once while m_strategy is null.
    if (m_mode == 0)
        OnPermissionChanged(QString());

    // The header box ticks all types through this dialog, not by itself.
    auto* header = qobject_cast<OrkaGUIToolkit::CCheckHeaderView*>(left->horizontalHeader());
    if (header != nullptr) {
        header->SetAutoCheck(false);
        header->setEnabled(m_editable);
        connect(header, &OrkaGUIToolkit::CCheckHeaderView::SignalHeadClicked, this,
                &CUserConfigDlg::OnLeftTreeHeaderChecked);
    }

    connect(m_source, &CUserPmsModel::SignalDestSelectChanged, this,
            [this](orka6300::Permission::Type type) { ShowType(type, GetPermissionText(type)); });
    connect(m_source, &CUserPmsModel::SignalSelectChanged, this, &CUserConfigDlg::OnRightTreeExpand);

    left->setCurrentIndex(m_source->index(0, 0));
    right->expand(m_dest->index(0, 0));

    connect(m_dest, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&, const QVector<int>& roles) {
                // An empty role list is Qt's way of saying that anything may have changed, so it
                // counts as a check state change too.
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    OnGroupDataChanged(topLeft);
            });
    // Connected only after the strategy was built, so that any filling of the type box in its
    // constructor does not reset the rights loaded above.
    connect(m_ui->pUserType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserConfigDlg::OnDefaultPmsChanged);
    connect(left, &OrkaGUIToolkit::CTableView::SignalClickRelease, this, &CUserConfigDlg::OnPerItemChanged);
    OnPerItemChanged(m_source->index(0, 0));
}

// Defined here and not in the header, where Ui::CUserConfigWidget is only declared: unique_ptr
// needs the complete type to delete it.
CUserConfigDlg::~CUserConfigDlg() = default;

void CUserConfigDlg::ShowType(int type, const QString& text)
{
    // Building the tree can set check boxes, and their dataChanged signals would be taken for the
    // user's own ticks. The flag makes OnGroupDataChanged ignore them until the tree is complete.
    m_buildingTree = true;
    m_shownType = type;
    if (Orka6300::IsChannelRight(type))
        m_dest->BuildChannelTree(type);
    else if (Orka6300::IsDeviceRight(type))
        m_dest->BuildDeviceTree(type);
    else
        m_dest->Clear();
    m_buildingTree = false;
    m_ui->m_pLblInfo->setText(text + QLatin1Char(' ') + tr("related"));
}

void CUserConfigDlg::OnPerItemChanged(const QModelIndex& index)
{
    if (m_source == nullptr || !index.isValid())
        return;
    // Column 0 is read whichever column was clicked, because its text is the key from which the
    // type is found again. A change to that text has to stay in step with GetPermissionTypeByText.
    const QString text = m_source->data(m_source->index(index.row(), 0)).toString();
    // The right tree and the current type row always name the same type.
    m_ui->m_pLeftTreeView->setCurrentIndex(m_source->index(index.row(), 0));
    ShowType(GetPermissionTypeByText(text), text);
    OnRightTreeExpand(QModelIndex());
}

void CUserConfigDlg::OnRightTreeExpand(const QModelIndex&)
{
    if (m_dest != nullptr)
        m_ui->m_pRightTreeView->expand(m_dest->index(0, 0));
}

void CUserConfigDlg::OnGroupDataChanged(const QModelIndex& index)
{
    // A type of 0 or less means that no real type is shown, so there is nothing the change could
    // be recorded under.
    if (m_buildingTree || m_source == nullptr || !index.isValid() || m_shownType <= 0)
        return;
    const int type = m_shownType;
    const Qt::CheckState state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    // A partly checked box stands for a mix below it and is neither a grant nor a removal.
    if (state == Qt::PartiallyChecked)
        return;
    const QVariant id = index.data(PmsObjectIDRole);
    if (!id.isValid())
        return; // a group row: its cameras record their own changes
    CPublicClientController* controller = CPublicClientController::Instance();
    if (controller == nullptr)
        return;
    orka6300::UserPermissionInfo record;
    // Depth decides the kind of key: a row with a parent is recorded by camera ID with -1 and an
    // empty string, a top-level row by device ID, category and plug-in ID. Either way the record
    // is made only when the controller confirms that the logged-in user holds the right on that
    // object.
    if (index.parent().isValid()) {
        if (!controller->CheckCameraOperRight(type, id.toInt(), std::string(), this,
                                              UiDataController::NoPrivilegeSilent))
            return;
        record = orka6300::UserPermissionInfo(type, id.toInt(), -1, std::string());
    } else {
        orka6300::IAbstractDevice* device = controller->GetIDeviceByID(id.toInt(), index.data(PmsCategoryRole).toInt());
        if (device == nullptr ||
            !controller->CheckServerOperRight(type, device->GetPID(), device->GetID(), device->GetDeviceType(),
                                              device->GetName(), this, UiDataController::NoPrivilegeSilent))
            return;
        record = orka6300::UserPermissionInfo(type, device->GetID(), device->GetDeviceType(), device->GetPID());
    }
    if (state == Qt::Checked)
        m_source->AddPermission(record);
    else
        m_source->RemovePermission(record);
}

void CUserConfigDlg::ApplyToAllTypes(Qt::CheckState state)
{
    if (m_source == nullptr)
        return;
    for (int row = 0; row < m_source->rowCount(); ++row) {
        QStandardItem* item = m_source->item(row);
        // Rows without a check box are left alone, so whatever rights they stand for stay as they
        // are.
        if (!item->isCheckable())
            continue;
        // QStandardItem reports no change when a value is set to what it already is. Going through
        // Unchecked makes a row that is already checked signal again.
        if (state == Qt::Checked)
            item->setCheckState(Qt::Unchecked);
        item->setCheckState(state);
    }
    // Shows the first type again, so that the right tree is rebuilt from the changed rights.
    if (m_source->rowCount() > 0)
        OnPerItemChanged(m_source->index(0, 0));
}

void CUserConfigDlg::OnLeftTreeHeaderChecked(Qt::CheckState)
{
    // One remembered state for the program run: each click flips it.
    static Qt::CheckState remembered = Qt::Unchecked;
    if (!m_editable)
        return;
    remembered = remembered == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
    ApplyToAllTypes(remembered);
}

void CUserConfigDlg::OnDefaultBtnClicked()
{
    if (!m_editable)
        return;
    if (m_mode == 0) {
        OnPermissionChanged(QString());
        return;
    }
    // A stored user's defaults are applied by ticking rows, not by SetDefaultPermissions as for a
    // new one. An administrator gets each checkable type ticked, anybody else gets them all
    // unticked.
    if (orka6300::CUser* user = Users()->GetUserByID(m_userID))
        ApplyToAllTypes(user->GetRole() == orka6300::UserRole::Administrator ? Qt::Checked : Qt::Unchecked);
}

void CUserConfigDlg::OnPermissionChanged(const QString&)
{
    if (m_source == nullptr || m_strategy == nullptr)
        return;
    {
        // Silences the view's own signals while the list is replaced; the models still emit
        // theirs. The right tree is brought up to date by OnPerItemChanged at the end.
        const QSignalBlocker block(m_ui->m_pRightTreeView);
        m_source->SetDefaultPermissions(m_strategy->ChosenRole());
    }
    m_ui->m_pLeftTreeView->setCurrentIndex(m_source->index(0, 0));
    m_ui->m_pRightTreeView->setCurrentIndex(m_dest->index(0, 0));
    OnPerItemChanged(m_source->index(0, 0));
}

// Choosing another type sets the rights anew for that role, when modifying as well as when adding.
void CUserConfigDlg::OnDefaultPmsChanged(int) { OnPermissionChanged(QString()); }

bool CUserConfigDlg::MayStore(int role)
{
    orka6300::CUser* current = Users()->GetCurrentUser();
    if (current == nullptr || m_source == nullptr)
        return false;
    // Looked up afresh, since the account may have changed while the dialog was open; when
    // modifying, a user no longer found refuses the save.
    orka6300::CUser* edited = m_mode == 0 ? nullptr : Users()->GetUserByID(m_userID);
    if (m_mode != 0 && edited == nullptr)
        return false;
    // The rules as they stand now: a right taken away meanwhile counts.
    const Orka6300::UserDialogControls controls =
        Orka6300::GetUserDialogControls(CurrentDialogCase(m_mode == 0, edited, this));
    // The role itself is checked too, not just the right to save: an administrator is offered {2},
    // so storing role 1 is refused. For one's own account the list holds the present role alone.
    if (!controls.maySave || !controls.roles.contains(role))
        return false;
    const orka6300::UserInfo caller = current->ToUserInfo();
    const std::vector<orka6300::UserPermissionInfo>& rights = m_source->GetEditedPermissions();
    if (m_mode == 0)
        return orka6300::MayCreateUser(caller, role, rights);
    // The stored rights go in beside the edited ones, so that the check can compare what the user
    // has now with what he would have.
    std::vector<orka6300::UserPermissionInfo> stored;
    edited->GetPermissions(stored);
    return orka6300::MayModifyUser(caller, edited->ToUserInfo(), stored, role, rights);
}

void CUserConfigDlg::RunSaving(const std::function<void()>& store)
{
    // Nothing starts it again or leaves the dialog meanwhile: the buttons and
    // fields are off, and the keys wait (m_busy).
    m_busy = true;
    const QString save = GetCancelBtn()->text();
    SetCancelBtnText(tr("Saving…"));
    {
        // The inner block ends the wait state before the button text and m_busy are put back.
        OrkaGUIToolkit::CWaitState wait(
            {GetCancelBtn(), GetConfirmBtn(), GetCloseBtn(), m_ui->pUserWidget, m_ui->widget, m_ui->widget_2});
        // The store runs outside the GUI thread and so must not touch widgets. This call has to
        // return only when the store is done, because the lines after it open the dialog for input
        // again.
        OrkaGUIToolkit::RunOffGuiThread(store);
    }
    SetCancelBtnText(save);
    m_busy = false;
}

void CUserConfigDlg::OnSaveBtnClicked()
{
    if (m_strategy == nullptr || m_busy)
        return;
    try {
        // False ends the save before any rights are written and leaves the dialog open with its
        // inputs.
        if (!m_strategy->OnChangedUserInfo())
            return;
        orka6300::CUser* user = m_strategy->GetCurrentConfigUser();
        if (user == nullptr)
            return;
        // An added user's rights were stored with it.
        if (!m_strategy->RightsStored()) {
            // By now the user information has been stored. If this write fails, that part stands,
            // and another Save goes through both steps again.
            const orka6300::UserWrite stored = m_source->SavePermissions(user);
            if (!stored) {
                // The dialog stays open; the stored rights stay as they were.
                UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(
                    CBaseAddUserDlg::FailureText(stored, tr("Fail to save changes!")), this);
                return;
            }
        }
        // The pages read the logged-in user's rights again.
        Orka6300::CViewStoregeManager::Instance()->NotifyUserLogin();
        accept();
    } catch (...) {
        // Qt does not support exceptions leaving a slot, so they end here. The dialog stays open,
        // since accept() comes last.
        ORKA_LOG_ERROR(kLogger, "%s", "dbError: permission setup saving failed.");
    }
}

void CUserConfigDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys are swallowed during a save, Escape included, which QDialog would otherwise take as a
    // request to close.
    if (m_busy)
        return;
    // Handled before the base class sees it, so that the confirm key saves, although the base
    // dialog's OK button is "Default Permission" here.
    if (OrkaGUIToolkit::IsConfirmKey(event->key())) {
        OnSaveBtnClicked();
        return;
    }
    OrkaGUIToolkit::CBaseDialog::keyPressEvent(event);
}
