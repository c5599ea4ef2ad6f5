/*
 * Answers what a logged-in user may see, open, delete and store on the account pages, purely from
 * the role numbers and flags passed in. A smaller role number outranks a greater one.
 * GetUserDialogControls starts with everything off and switches on what the case earns, while
 * CheckUserInfo stops at its first refusal. Nothing is remembered between calls, so an answer
 * holds only for the moment its arguments were read.
 */
#include "ui/UserManage/State/UserRules.h"

#include <algorithm>

#include <QCoreApplication>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "logical/Common/SystemDBStruct.h"

namespace Orka6300 {

using orka6300::UserRole::Administrator;
using orka6300::UserRole::Operator;
using orka6300::UserRole::SuperUser;

namespace {

const int kAllUserRow = -1;

// The roles a user of that role may give: greater role numbers only.
QList<int> RolesBelow(int role)
{
    // The super user (0) gets {1, 2}, an administrator (1) gets {2} and an operator (2) an empty
    // list. A role of -1 would get both, so nobody logged in has to be ruled out before the call.
    QList<int> roles;
    for (int r : {int(Administrator), int(Operator)})
        if (r > role)
            roles << r;
    return roles;
}

UserInfoOutcome Refuse(UserField field, const char* context, const char* text)
{
    UserInfoOutcome outcome;
    outcome.field = field;
    outcome.text = QCoreApplication::translate(context, text);
    return outcome;
}

} // namespace

bool IsUserRowShown(int loggedInRole, int rowRole, bool ownRow)
{
    switch (loggedInRole) {
    case SuperUser:
        return rowRole != kAllUserRow;
    case Administrator:
        return rowRole != kAllUserRow && rowRole != SuperUser && (rowRole != Administrator || ownRow);
    default:
        return true; // an operator's list holds only his own row
    }
}

bool IsAddUserEnabled(bool mayManage, int userCount) { return mayManage && userCount < kMaxUserCount; }

bool IsModifyUserEnabled(bool mayManage, bool ownRow) { return mayManage || ownRow; }

bool IsRemoveUserEnabled(bool mayManage, int selectedRows, bool ownRowSelected)
{
    return mayManage && selectedRows > 0 && !ownRowSelected;
}

bool MayOpenUser(int loggedInRole, int rowRole, bool ownRow, bool mayManage)
{
    if (ownRow)
        return loggedInRole >= 0;
    // The comparison is strict: one administrator on another's row is 1 > 1 and fails, as does the
    // "All User" row with -1.
    return loggedInRole >= 0 && mayManage && rowRole > loggedInRole;
}

QList<int> DeletionOrder(QList<int> selectedRows)
{
    // Equal rows must stand side by side for unique to drop them: {2, 5, 2} becomes {5, 2, 2},
    // then {5, 2}.
    std::sort(selectedRows.begin(), selectedRows.end(), std::greater<int>());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    return selectedRows;
}

int CurrentRowAfterDeletion(const QList<int>& selectedRows, int roleAbove, int rowCount)
{
    auto valid = [rowCount](int row) { return row >= 0 && row < rowCount ? row : -1; };
    if (selectedRows.size() != 1)
        return valid(2); // past the "All User" row and the super user's
    const int row = selectedRows.first();
    // The row that moved up, when the row above is one the list does not offer.
    if (row > 0 && (roleAbove == SuperUser || roleAbove == kAllUserRow))
        return valid(row);
    // Row 4 deleted alone makes row 3 current; row 0 gives -1, which keeps the current one.
    return valid(row - 1);
}

UserDialogControls GetUserDialogControls(const UserDialogCase& c)
{
    UserDialogControls k;
    if (!c.add)
        k.roles = {c.editedRole};
    // Has to come before the role comparisons, since -1 is smaller than each real role and would
    // pass them as the highest.
    if (c.loggedInRole < 0)
        return k;
    // Tested ahead of mayManage, so a user without that right can still change his password.
    // k.roles keeps his present role alone, which rules out giving himself another.
    if (!c.add && c.ownAccount) {
        k.password = ControlState::On;
        k.maySave = true;
        return k;
    }
    if (!c.mayManage || (!c.add && c.editedRole <= c.loggedInRole))
        return k;
    const QList<int> roles = RolesBelow(c.loggedInRole);
    if (roles.isEmpty())
        return k;
    k.roles = roles;
    k.chosenRole = c.add ? roles.first() : -1;
    k.type = c.loggedInRole == SuperUser ? ControlState::On : ControlState::Off;
    k.name = ControlState::On;
    k.password = ControlState::On;
    k.permissionsEditable = true;
    k.maySave = true;
    return k;
}

bool KeepsStoredPassword(const UserInfoInputs& inputs)
{
    // Text in just one of the two fields counts as a new password, so a filled verify field beside
    // an empty password is refused.
    return inputs.modify && inputs.password.isEmpty() && inputs.verify.isEmpty();
}

UserInfoOutcome CheckUserInfo(const UserInfoInputs& inputs, const std::function<bool(const QString&)>& isNameTaken)
{
    const char* context = "CBaseAddUserDlg";
    switch (OrkaGUIToolkit::CheckUserName(inputs.name)) {
    case OrkaGUIToolkit::UserNameProblem::Empty:
        return Refuse(UserField::Name, context, "User name cannot be empty.");
    case OrkaGUIToolkit::UserNameProblem::ControlCharacter:
        return Refuse(UserField::Name, context, "User name cannot contain control characters or line breaks.");
    case OrkaGUIToolkit::UserNameProblem::InvisibleMark:
        return Refuse(UserField::Name, context, "User name cannot contain invisible or direction marks.");
    case OrkaGUIToolkit::UserNameProblem::None:
        break;
    }
    if (!KeepsStoredPassword(inputs)) {
        if (inputs.password.isEmpty())
            return Refuse(UserField::Password, context, "Password cannot be empty.");
        // An operator's password may be shorter.
        if (inputs.password.size() < 6 && (inputs.role == SuperUser || inputs.role == Administrator))
            return Refuse(UserField::Password, context, "The length of password cannot be less than 6.");
        if (inputs.password != inputs.verify)
            return Refuse(UserField::Verify, context, "The password you typed do not match.");
    }
    // An unchanged name is not looked up, as the user's own account could be found under it.
    // Without a function the check is skipped.
    if (inputs.name != inputs.storedName && isNameTaken && isNameTaken(inputs.name))
        return Refuse(UserField::Name, inputs.modify ? "CModifyUserDlg" : "CAddUserDlg",
                      "This user name already exist.");
    return UserInfoOutcome();
}

} // namespace Orka6300
