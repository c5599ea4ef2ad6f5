/*
 * Shows the users in a table and adds, changes and deletes them within the rights of the logged-in
 * user. InitFrame does the central work: it reloads the model, hides the rows the current role may
 * not see and sets the buttons. Showing the page, Refresh and the handled change notices lead to
 * it. The buttons are only a first filter, since the slots that add, modify and remove check again
 * before acting. Store notices are turned into a signal first, and the slot connected to it does
 * the refresh.
 */
#include "ui/UserManage/UserManagement.h"
#include "Base/QtMetaType.h"

#include <algorithm>
#include <vector>

#include <QHeaderView>
#include <QMap>
#include <QPushButton>

#include "Base/Log.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/UserCom.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/State/MainWindowState.h"
#include "ui/UserManage/Model/UserMgrModel.h"
#include "ui/UserManage/Model/UserPmsModel.h"
#include "ui/UserManage/State/PermissionRules.h"
#include "ui/UserManage/State/UserRules.h"
#include "ui/UserManage/UserConfigDialog.h"
#include "ui_UserMgrWidget.h"

namespace {

const char kLogger[] = "kelm";

// Operation log types of the user management.
enum UserManageLog
{
    kUserRemoved = 1901,
    kUserModified = 1902,
};

orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

// The logged-in user; null when there is none or the look-up failed (logged).
orka6300::CUser* CurrentUserGuarded()
{
    try {
        return Users()->GetCurrentUser();
    } catch (...) {
        ORKA_LOG_ERROR(kLogger, "%s", "acquired login user failed.");
        return nullptr;
    }
}

} // namespace

// Prepares the view and its connections first and registers with the user store last, so that a
// notice arriving at once finds the model and the slots in place.
CUserManagement::CUserManagement(QWidget* parent) : Orka6300::CLookFrame(&Look, parent), m_ui(new Ui::pUserMgrWidget)
{
    m_ui->setupUi(this);
    m_model = new CUserMgrModel(this);
    OrkaGUIToolkit::CTableView* view = m_ui->m_pUserTreeView;
    view->setModel(m_model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);

    // setModel gives the view its selection model, so this connection has to come after it.
    // Setting another model later would bring a new selection model without this connection.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CUserManagement::OnSelectionChanged);
    connect(view, &QAbstractItemView::doubleClicked, this, &CUserManagement::OnDoubleClicked);
    // Qt can only queue a signal argument whose type is registered. That is needed when the notice
    // is raised in another thread than the page's.
    Base::RegisterMetaType<orka6300::CUserConfigObserver::State>("CUserConfigObserver::State");
    connect(this, &CUserManagement::SignalUpdateUserConfigState, this, &CUserManagement::OnUpdateUserConfigState);
    // Without a controller the page still works, but the rights are not matched when the supported
    // device types change.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        connect(controller, &CPublicClientController::SignalSupportDeviceTypeUpdated, this,
                &CUserManagement::OnUpdateUserPermission);
    connect(m_ui->pAddBtn, &QPushButton::clicked, this, &CUserManagement::OnAddUser);
    connect(m_ui->pModifyBtn, &QPushButton::clicked, this, &CUserManagement::OnModifyUser);
    connect(m_ui->pRemoveBtn, &QPushButton::clicked, this, &CUserManagement::OnRemoveUser);
    Users()->AddObserver(this);
}

CUserManagement::~CUserManagement()
{
    // A notice being delivered finishes before the page goes.
    Users()->RemoveObserverAndWait(this);
    // Deleted only after the observer is gone, as a notice leads to a refresh of the model. The
    // model is a child of the page; deleting it here takes it off the parent's list, so it is not
    // deleted twice.
    delete m_model;
}

QString CUserManagement::GetID() { return QString::fromLatin1(Orka6300::kAccountManagementId); }
// Handed to the base class constructor as a plain function, so it must not depend on an instance.
Orka6300::ViewElement CUserManagement::Look()
{
    return PageLook(tr("Account Management"), tr("Add, modify, delete users, and assign operate permissions for them."),
                    QStringLiteral("UserManagement"), QStringLiteral("UserManagement"));
}

void CUserManagement::OnCreated()
{
    CDeviceManager::Instance();
    GetGroupMgr();
}

// Reloads whenever the page appears, so changes made while it was hidden are picked up.
void CUserManagement::showEvent(QShowEvent* event)
{
    InitFrame();
    Orka6300::CBaseFrame::showEvent(event);
}

void CUserManagement::Refresh() { InitFrame(); }

// Without a controller nobody has the right. The way argument is passed on and selects how a
// refusal is treated: silently when buttons are set, with a message when the operator has asked
// for an action.
bool CUserManagement::MayManageUsers(int way)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller != nullptr && controller->CheckOtherOperRight(orka6300::Permission::UserManagement, this, way);
}

// The role is worked out from the text shown in column 2, so the texts of the model and those
// GetUserRoleByText knows must stay in step. An empty text, which a row outside the model also
// gives, yields -1.
int CUserManagement::RoleOfRow(int row) const
{
    const QString type = m_model->index(row, 2).data().toString();
    return type.isEmpty() ? -1 : GetUserRoleByText(type);
}

bool CUserManagement::IsOwnRow(int row, int ownID) const
{
    // By ID: two users may show the same name (an import of an earlier version made some).
    const QVariant id = m_model->index(row, 1).data(CUserMgrModel::UserIDRole);
    // The type is checked before the number because an empty QVariant converts to 0. A row without
    // an ID, such as the "All User" row, would otherwise match an ownID of 0.
    return id.type() == QVariant::UInt && id.toUInt() == static_cast<uint>(ownID);
}

// Reloads the table and derives row visibility and buttons from the current user. The buttons
// first get a provisional state, which is what remains when a look-up below fails and the method
// returns early.
void CUserManagement::InitFrame()
{
    // Kept as a member because OnSelectionChanged and OnDoubleClicked use it without asking again.
    // Set before the model reloads, so a selection change from the reload already sees the new
    // value.
    m_mayManage = MayManageUsers(UiDataController::NoPrivilegeSilent);
    m_model->UpdateUserList();
    m_ui->pAddBtn->setEnabled(m_mayManage);
    m_ui->pRemoveBtn->setEnabled(m_mayManage);
    m_ui->pModifyBtn->setEnabled(false);

    std::vector<orka6300::CUser*> users;
    try {
        Users()->GetUserList(users);
    } catch (...) {
        ORKA_LOG_ERROR(kLogger, "%s", "dbError: acquired users failed.");
        return;
    }
    // The number of users counts as well as the right, so the provisional state set above is
    // replaced once the list has been read.
    m_ui->pAddBtn->setEnabled(Orka6300::IsAddUserEnabled(m_mayManage, static_cast<int>(users.size())));

    orka6300::CUser* current = nullptr;
    try {
        current = Users()->GetCurrentUser();
    } catch (...) {
        ORKA_LOG_ERROR("[KELM]", "%s", "[Acquire Login User Failed.]");
        return;
    }
    if (current == nullptr)
        return;
    const int role = current->GetRole();
    const int ownID = current->GetID();

    OrkaGUIToolkit::CTableView* view = m_ui->m_pUserTreeView;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const bool shown = Orka6300::IsUserRowShown(role, RoleOfRow(row), IsOwnRow(row, ownID));
        // Set in both directions for each row: the view remembers hidden rows, and one hidden for
        // the previous user may have to appear for this one.
        view->setRowHidden(row, !shown);
        // The first visible row becomes current if the view has none, so a hidden row is not
        // chosen by this step.
        if (shown && !view->currentIndex().isValid())
            view->setCurrentIndex(m_model->index(row, 0));
    }
    const QModelIndex currentIndex = view->currentIndex();
    m_ui->pModifyBtn->setEnabled(currentIndex.isValid() &&
                                 Orka6300::IsModifyUserEnabled(m_mayManage, IsOwnRow(currentIndex.row(), ownID)));
}

// The arguments hold only what changed, so the whole selection is read from the view. Modify
// depends on a single row, remove on the number of rows and on whether the own account is among
// them.
void CUserManagement::OnSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    orka6300::CUser* current = Users()->GetCurrentUser();
    if (current == nullptr)
        return;
    const int ownID = current->GetID();
    // Column 1 is asked for because its cells carry the user ID.
    const QModelIndexList rows = m_ui->m_pUserTreeView->selectionModel()->selectedRows(1);
    if (rows.size() == 1 && !rows.first().isValid())
        return;
    // The size test comes first and guards rows.first(), which must not be called on an empty
    // list. With two rows selected the button is off whatever the rights are.
    m_ui->pModifyBtn->setEnabled(rows.size() == 1 &&
                                 Orka6300::IsModifyUserEnabled(m_mayManage, IsOwnRow(rows.first().row(), ownID)));
    bool ownSelected = false;
    for (const QModelIndex& index : rows) {
        if (!index.isValid())
            return;
        ownSelected = ownSelected || IsOwnRow(index.row(), ownID);
    }
    // With rows 1 and 3 selected and the own account in row 3, the rule gets a count of 2 and
    // ownSelected true.
    m_ui->pRemoveBtn->setEnabled(Orka6300::IsRemoveUserEnabled(m_mayManage, rows.size(), ownSelected));
}

void CUserManagement::OnAddUser()
{
    // Checked here as well as by the button: the slot can be reached without it.
    if (!MayManageUsers(UiDataController::NoPrivilegeShowMessage))
        return;
    // 0 with no user opens the dialog for a new account; OnModifyUser passes 1 and the user to
    // change.
    CUserConfigDlg dialog(0, nullptr, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Refresh();
    // Takes the last row of the reloaded list as the new user's, which relies on the model listing
    // new users at the end.
    m_ui->m_pUserTreeView->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
}

// Works on the current row, not on the selection. Users may open their own account without the
// management right; for others the right is asked at that moment, not taken from m_mayManage.
void CUserManagement::OnModifyUser()
{
    const QModelIndex index = m_ui->m_pUserTreeView->currentIndex();
    if (!index.isValid())
        return;
    orka6300::CUser* current = CurrentUserGuarded();
    if (current == nullptr)
        return;
    const int row = index.row();
    const bool own = IsOwnRow(row, current->GetID());
    if (!Orka6300::MayOpenUser(current->GetRole(), RoleOfRow(row), own,
                               own || MayManageUsers(UiDataController::NoPrivilegeSilent)))
        return;
    // The ID is kept in a local because the refresh after the dialog rebuilds the rows, so the old
    // row could then name another user.
    const int id = static_cast<int>(m_model->index(row, 1).data(CUserMgrModel::UserIDRole).toUInt());
    orka6300::CUser* user = nullptr;
    try {
        user = Users()->GetUserByID(id);
    } catch (...) {
        ORKA_LOG_ERROR(kLogger, "%s", "dbError: find user failed.");
        return;
    }
    if (user == nullptr)
        return;
    CUserConfigDlg dialog(1, user, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Refresh();
    // Looked up again by ID, so the log entry carries the name as it is after the change. If the
    // user is gone by then, nothing is logged.
    if (orka6300::CUser* changed = Users()->GetUserByID(id))
        if (CPublicClientController* controller = CPublicClientController::Instance())
            controller->WriteUserManageLog(kUserModified, changed->GetName());
}

// A click in any column is led to column 1, where the ID is. This is only a quick filter:
// OnModifyUser makes the full check on the current row, which the double click has set.
void CUserManagement::OnDoubleClicked(const QModelIndex& index)
{
    const QModelIndex name = index.sibling(index.row(), 1);
    if (!name.isValid())
        return;
    orka6300::CUser* current = Users()->GetCurrentUser();
    if (current == nullptr)
        return;
    if (IsOwnRow(name.row(), current->GetID()) || m_mayManage)
        OnModifyUser();
}

// Speaks only when the store itself refused; other failures show nothing here. Since the users are
// deleted together or not at all, a count of 3 gives the text that none could be deleted.
void CUserManagement::TellDeletionRefused(const orka6300::UserWrite& refused, int count)
{
    if (!refused.StoreRefused())
        return;
    const bool one = count == 1;
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(
        UiDataController::StoreAnswerText(
            one ? tr("The user could not be deleted:") : tr("None of the selected users could be deleted:"), "System",
            refused.Answer(), one ? tr("delete it again") : tr("delete them again")),
        this);
}

// Asks for the right and a confirmation, collects the users that may be deleted, removes them in
// one write, then logs, refreshes and picks the next current row.
void CUserManagement::OnRemoveUser()
{
    // The right is asked again here: a button is no guard.
    if (!MayManageUsers(UiDataController::NoPrivilegeShowMessage))
        return;
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Delete User"),
                                                      tr("Are you sure you want to delete selected user?"), this) != 1)
        return;
    orka6300::CUser* current = CurrentUserGuarded();
    if (current == nullptr)
        return;
    // The deletion rule is given this description of the caller for each selected user, so they
    // are all judged against the same state.
    const orka6300::UserInfo caller = current->ToUserInfo();
    QModelIndexList selected = m_ui->m_pUserTreeView->selectionModel()->selectedRows(1);
    // The selection comes in the order of selecting, so it is brought into row order first.
    std::sort(selected.begin(), selected.end(), OrkaGUIToolkit::SortIndexByRow);
    // What each selected row names, read before the list is rebuilt by a deletion.
    struct Selected
    {
        QString name;
        QVariant id;
    };
    QMap<int, Selected> byRow;
    QList<int> rows;
    for (const QModelIndex& index : selected) {
        if (!index.isValid())
            continue;
        rows << index.row();
        byRow.insert(index.row(), {index.data().toString(), index.data(CUserMgrModel::UserIDRole)});
    }

    // Every deletable user in one write: all of them go, or (refused) none.
    std::vector<int> ids;
    QStringList names;
    for (int row : Orka6300::DeletionOrder(rows)) {
        const Selected& entry = byRow[row];
        if (entry.id.type() != QVariant::UInt)
            continue; // the "All User" row
        const int userID = static_cast<int>(entry.id.toUInt());
        if (userID == caller.ID)
            continue; // nobody deletes himself here
        // Hidden rows can be selected too: each deletion is checked on its own.
        orka6300::CUser* user = Users()->GetUserByID(userID);
        if (user == nullptr || !orka6300::MayDeleteUser(caller, user->ToUserInfo()))
            continue;
        // The ID and the name are added together, so the names logged later are those of the users
        // passed to DeleteUsers.
        ids.push_back(userID);
        names << entry.name;
    }
    // If no selected row may be deleted, nothing is written or logged, and only the current row is
    // settled below.
    if (!ids.empty()) {
        orka6300::UserWrite deleted;
        try {
            deleted = Users()->DeleteUsers(ids);
        } catch (...) {
            ORKA_LOG_ERROR(kLogger, "%s", "dbError: remove user failed.");
            return;
        }
        // Refused: nobody was deleted, and the list and selection stay.
        if (!deleted) {
            TellDeletionRefused(deleted, static_cast<int>(ids.size()));
            return;
        }
        // The names come from the copies made beforehand, as the users no longer exist at this
        // point.
        if (CPublicClientController* controller = CPublicClientController::Instance())
            for (const QString& name : names)
                controller->WriteUserManageLog(kUserRemoved, OrkaGUIToolkit::ConvertFromUnicode(name).toStdString());
        // Must run before the next row is chosen, because rowCount() below has to be the count
        // after the deletion.
        Refresh();
    }
    // Only a single selected row with one above it supplies a role: for row 4 it is that of row 3,
    // which keeps its place when row 4 goes. Rows 2 and 4 together, or row 0 alone, give -2, which
    // differs from the -1 of a row without a role text.
    const int roleAbove = rows.size() == 1 && rows.first() > 0 ? RoleOfRow(rows.first() - 1) : -2;
    const int next = Orka6300::CurrentRowAfterDeletion(rows, roleAbove, m_model->rowCount());
    if (next >= 0)
        m_ui->m_pUserTreeView->setCurrentIndex(m_model->index(next, 0));
}

// Matches the stored rights of super users and administrators to the device types now supported.
// Users with other roles are left as they are.
void CUserManagement::OnUpdateUserPermission()
{
    const DeviceSupport support = CurrentDeviceSupport();
    const auto listed = [&support](int type) { return IsPermissionTypeListed(type, support); };
    std::vector<orka6300::CUser*> users;
    Users()->GetUserList(users);
    for (orka6300::CUser* user : users) {
        if (user->GetRole() != orka6300::UserRole::SuperUser && user->GetRole() != orka6300::UserRole::Administrator)
            continue;
        std::vector<orka6300::UserPermissionInfo> permissions;
        user->GetPermissions(permissions);
        // The list is adjusted in place, and a false result skips the write for this user.
        if (!Orka6300::ApplyListedManagementTypes(permissions, listed))
            continue;
        const orka6300::UserWrite stored = user->SetPermissions(permissions);
        // The first refusal ends the loop, so the operator gets one message and not one for each
        // user. Users handled before it keep their new rights, and the rest wait for the next
        // update.
        if (stored.StoreRefused()) {
            UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(
                UiDataController::StoreAnswerText(tr("The rights of %1 could not be matched to the device types:")
                                                      .arg(OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str())),
                                                  "System", stored.Answer(), tr("set the device types again")),
                this);
            return;
        }
    }
}

// Called by the user store, so it touches no widget itself. The signal brings the work to the
// page's own thread if the notice comes from another.
void CUserManagement::OnUserConfigChanged(const Param& param) { emit SignalUpdateUserConfigState(param); }

// Kinds 0 to 3 refresh the page. The cast to unsigned also shuts out negative kinds: -1 becomes a
// very large number and fails the same single test.
void CUserManagement::OnUpdateUserConfigState(const CUserConfigObserver::State& state)
{
    // A change of the logged-in user's rights refreshes the buttons too. Its
    // deletion ends the session through the session watch, which lives from
    // start-up whether this page was made or not.
    if (static_cast<unsigned>(state.kind) > 3)
        return;
    Refresh();
}
