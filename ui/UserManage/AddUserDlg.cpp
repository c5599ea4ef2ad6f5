/*
 * Takes the user form's inputs through to a stored user, either a new one or a changed one. The
 * facts about who is logged in and who is edited are gathered first, and the rules made from them
 * fill and enable the form. A save then runs in a fixed order: check the inputs, pass the role
 * check, copy the widgets' texts into plain strings, and only then store through the runner. The
 * widgets must be read before the store starts, because the runner may work off the GUI thread.
 * Each step that refuses ends the save with false.
 */
#include "ui/UserManage/AddUserDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include "Base/Log.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/UserCom.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "ui/UserManage/State/UserRules.h"
#include "ui_UserConfigWidget.h"

using Orka6300::ControlState;
using Orka6300::UserDialogCase;
using Orka6300::UserField;

namespace {

const char kLogger[] = "kelm";

orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

std::string Local8(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

QString Shown(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); }

} // namespace

// Gathers the facts the dialog rules work on. With nobody logged in it returns early, so the
// logged-in role, the own-account flag and the management right keep the struct's initial values.
UserDialogCase CurrentDialogCase(bool add, orka6300::CUser* edited, QWidget* parent)
{
    UserDialogCase c;
    c.add = add;
    c.editedRole = edited != nullptr ? edited->GetRole() : -1;
    orka6300::CUser* current = Users()->GetCurrentUser();
    if (current == nullptr)
        return c;
    c.loggedInRole = current->GetRole();
    // Compares IDs, and only when a user is edited, so adding never counts as the own account.
    c.ownAccount = edited != nullptr && edited->GetID() == current->GetID();
    CPublicClientController* controller = CPublicClientController::Instance();
    c.mayManage = controller != nullptr && controller->CheckOtherOperRight(orka6300::Permission::UserManagement, parent,
                                                                           UiDataController::NoPrivilegeSilent);
    return c;
}

// ---- CBaseAddUserDlg ----

CBaseAddUserDlg::CBaseAddUserDlg(Ui::CUserConfigWidget* form, QObject* parent)
    : QObject(parent), pUserType(form->pUserType), pUserName(form->pUserName), pPassword(form->pPassword),
      pVerifyPassword(form->pVerifyPassword)
{
    // A virtual call in a constructor runs this class's version, even if a subclass overrides it.
    // InitControlState is pure virtual here, so each subclass constructor calls it instead.
    InitUserType();
    for (QLineEdit* edit : {pUserName, pPassword, pVerifyPassword})
        edit->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, edit));
    pPassword->setContextMenuPolicy(Qt::NoContextMenu);
    pVerifyPassword->setContextMenuPolicy(Qt::NoContextMenu);
}

CBaseAddUserDlg::~CBaseAddUserDlg() = default;

void CBaseAddUserDlg::InitUserType()
{
    pUserType->clear();
    // The role number travels as item data beside its text; ChosenRole and findData work on that
    // number, so the wording may change freely.
    for (int role : {orka6300::UserRole::Administrator, orka6300::UserRole::Operator})
        pUserType->addItem(GetUserRoleText(role), role);
}

QString CBaseAddUserDlg::FailureText(const orka6300::UserWrite& refused, const QString& otherwise)
{
    if (!refused.StoreRefused())
        return otherwise;
    return UiDataController::StoreAnswerText(tr("The user could not be saved:"), "System", refused.Answer(),
                                             tr("save again"));
}

int CBaseAddUserDlg::ChosenRole() const
{
    // With no entry selected, currentData gives an invalid QVariant, which becomes -1.
    const QVariant role = pUserType->currentData();
    return role.isValid() ? role.toInt() : -1;
}

QWidget* CBaseAddUserDlg::DialogWindow() const { return OrkaGUIToolkit::GetParentWindow(pUserType); }

void CBaseAddUserDlg::ApplyControlState(const UserDialogCase& dialogCase)
{
    const Orka6300::UserDialogControls controls = Orka6300::GetUserDialogControls(dialogCase);
    // Replaces the entries InitUserType put in with the roles allowed for this case.
    pUserType->clear();
    for (int role : controls.roles)
        pUserType->addItem(GetUserRoleText(role), role);
    // A role chosen by the rules wins, else the edited user's role is selected. With chosenRole -1
    // and editedRole 2, findData looks for 2; if that role is not in the list it returns -1, the
    // box shows no selection and ChosenRole returns -1.
    const int chosen = controls.chosenRole >= 0 ? controls.chosenRole : dialogCase.editedRole;
    pUserType->setCurrentIndex(pUserType->findData(chosen));
    pUserType->setEnabled(controls.type == ControlState::On);
    pUserName->setEnabled(controls.name == ControlState::On);
    pPassword->setEnabled(controls.password == ControlState::On);
    pVerifyPassword->setEnabled(controls.password == ControlState::On);
}

bool CBaseAddUserDlg::HasRegistered()
{
    try {
        // Another user's name alike; the one being edited keeps its own.
        orka6300::CUser* alike = Users()->GetUserByNameAlike(Local8(pUserName->text()));
        // The comparison is by pointer, so it relies on both look-ups giving the same object for
        // one user. Before an add has stored anything the current user is null, and any match
        // counts as taken.
        return alike != nullptr && alike != GetCurrentConfigUser();
    } catch (...) {
        ORKA_LOG_ERROR(kLogger, "%s", "dbError: find user failed.");
        // A failed look-up counts as a taken name, so the save is refused rather than risking a
        // duplicate.
        return true;
    }
}

bool CBaseAddUserDlg::CheckUserInfo(bool modify, const QString& storedName)
{
    Orka6300::UserInfoInputs inputs;
    inputs.name = pUserName->text();
    inputs.password = pPassword->text();
    inputs.verify = pVerifyPassword->text();
    inputs.role = ChosenRole();
    inputs.modify = modify;
    inputs.storedName = storedName;
    const Orka6300::UserInfoOutcome outcome =
        Orka6300::CheckUserInfo(inputs, [this](const QString&) { return HasRegistered(); });
    if (outcome.Passed())
        return true;
    // Any refusal that is not about the name or the password is shown at the verify field.
    QWidget* field = outcome.field == UserField::Name       ? static_cast<QWidget*>(pUserName)
                     : outcome.field == UserField::Password ? static_cast<QWidget*>(pPassword)
                                                            : static_cast<QWidget*>(pVerifyPassword);
    field->setFocus();
    OrkaGUIToolkit::CToolTip::ShowText(field->mapToGlobal(QPoint(0, 0)), outcome.text, nullptr);
    return false;
}

bool CBaseAddUserDlg::MayStore(int role)
{
    // Without a check installed, every role passes.
    if (!m_storeCheck || m_storeCheck(role))
        return true;
    ShowNotice(tr("Fail to save changes!"));
    return false;
}

bool CBaseAddUserDlg::RunStore(const std::function<void()>& store)
{
    bool threw = false;
    // The exception is caught inside the wrapped call, since one thrown on another thread would
    // not reach this caller. The lambda holds references to locals, and the flag is read right
    // after the runner returns, so a runner must finish the call before returning.
    const auto guarded = [&store, &threw]() {
        try {
            store();
        } catch (...) {
            threw = true;
        }
    };
    if (m_storeRunner)
        m_storeRunner(guarded);
    else
        guarded();
    return !threw;
}

void CBaseAddUserDlg::ShowNotice(const QString& text)
{
    // A save's answer: an event too, as the next notice soon replaces the corner's.
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(text, DialogWindow());
}

// ---- CAddUserDlg ----

CAddUserDlg::CAddUserDlg(Ui::CUserConfigWidget* form, std::function<std::vector<orka6300::UserPermissionInfo>()> rights,
                         QObject* parent)
    : CBaseAddUserDlg(form, parent), m_rights(std::move(rights))
{
    InitControlState();
}

orka6300::CUser* CAddUserDlg::GetCurrentConfigUser()
{
    // Negative until a first save succeeds; later a null result means the created user has been
    // deleted.
    return m_createdID < 0 ? nullptr : Users()->GetUserByID(m_createdID);
}

void CAddUserDlg::InitControlState() { ApplyControlState(CurrentDialogCase(true, nullptr, DialogWindow())); }

bool CAddUserDlg::OnChangedUserInfo()
{
    orka6300::CUser* created = GetCurrentConfigUser();
    if (!CheckUserInfo(false, created != nullptr ? Shown(created->GetName()) : QString()))
        return false;
    const int role = ChosenRole();
    if (!MayStore(role))
        return false;
    const std::string name = Local8(pUserName->text());
    const std::string password = Local8(pPassword->text());
    // Taken from the look-up, not from m_createdID. If user 7 was created and then deleted,
    // created is null, this becomes -1, and the save adds a new user with the rights read again.
    const int createdID = created != nullptr ? created->GetID() : -1;
    // Read here, on the GUI thread; the store runs off it.
    const std::vector<orka6300::UserPermissionInfo> rights =
        createdID < 0 && m_rights ? m_rights() : std::vector<orka6300::UserPermissionInfo>();
    // Cleared before the store, so a failed save can't leave the answer of an earlier one
    // standing.
    m_rightsStored = false;
    orka6300::UserWrite stored;
    int storedID = createdID;
    const bool ran = RunStore([&] {
        // The user stands from a save whose later steps failed: this save finishes it.
        stored = createdID >= 0 ? Users()->ModifyBasicInfo(createdID, name, password, role)
                                : Users()->AddUser(name, password, role, rights);
        if (stored && createdID < 0)
            storedID = stored.User()->GetID();
    });
    if (!ran) {
        ORKA_LOG_ERROR(kLogger, "%s", "dbError: Create user failed.");
        return false;
    }
    if (!stored) {
        ShowNotice(FailureText(stored, tr("Create user failed.")));
        return false;
    }
    // True only for an add, where AddUser received the rights. After ModifyBasicInfo it stays
    // false, which tells the caller that the rights are still to be stored.
    m_rightsStored = createdID < 0;
    m_createdID = storedID;
    return true;
}

// ---- CModifyUserDlg ----

CModifyUserDlg::CModifyUserDlg(Ui::CUserConfigWidget* form, orka6300::CUser* user, QObject* parent)
    : CBaseAddUserDlg(form, parent), m_userID(user != nullptr ? user->GetID() : -1)
{
    if (user != nullptr)
        pUserName->setText(Shown(user->GetName()));
    // No stored password is shown: the fields start empty and keep it when left so.
    pPassword->clear();
    pVerifyPassword->clear();
    // Comes after m_userID is set, because the look-up of the edited user depends on it.
    InitControlState();
}

orka6300::CUser* CModifyUserDlg::GetCurrentConfigUser()
{
    return m_userID < 0 ? nullptr : Users()->GetUserByID(m_userID);
}

void CModifyUserDlg::InitControlState()
{
    orka6300::CUser* user = GetCurrentConfigUser();
    UserDialogCase dialogCase = CurrentDialogCase(false, user, DialogWindow());
    if (user == nullptr)
        dialogCase.loggedInRole = -1; // nothing to change
    ApplyControlState(dialogCase);
}

bool CModifyUserDlg::OnChangedUserInfo()
{
    // Looked up anew at each save, since the user may have been deleted while the dialog was open.
    orka6300::CUser* user = GetCurrentConfigUser();
    if (user == nullptr) {
        ShowNotice(tr("Fail to save changes!"));
        return false;
    }
    if (!CheckUserInfo(true, Shown(user->GetName())))
        return false;
    const int role = ChosenRole();
    if (!MayStore(role))
        return false;
    const std::string name = Local8(pUserName->text());
    const std::string password = Local8(pPassword->text());
    const int userID = m_userID;
    orka6300::UserWrite stored;
    // An empty password keeps the stored one.
    if (!RunStore([&] { stored = Users()->ModifyBasicInfo(userID, name, password, role); })) {
        ORKA_LOG_ERROR(kLogger, "%s", "dbError: modify password failed.");
        return false;
    }
    // A refusal that did not throw arrives here as a false result, and its cause goes into the
    // notice.
    if (stored)
        return true;
    ShowNotice(FailureText(stored, tr("Fail to save changes!")));
    return false;
}
