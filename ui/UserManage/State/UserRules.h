#pragma once

// The account pages' rules as plain functions: which rows of the user list
// a logged-in user sees, the list's buttons, what a deletion does to the
// current row, the user dialog's control states and the checks of its user
// information. Roles: 0 super user, 1 administrator, 2 operator; -1 stands
// for nobody logged in (or, for a row, the "All User" row).

#include <functional>

#include <QList>
#include <QString>

namespace Orka6300 {

// At most this many users exist, the super user included.
constexpr int kMaxUserCount = 51;

// ---- The user list ----

// Whether the list shows a row of that role (-1: the "All User" row) to the
// logged-in user; ownRow: the row is the logged-in user's own.
bool IsUserRowShown(int loggedInRole, int rowRole, bool ownRow);
bool IsAddUserEnabled(bool mayManage, int userCount);
// One row current or selected.
bool IsModifyUserEnabled(bool mayManage, bool ownRow);
bool IsRemoveUserEnabled(bool mayManage, int selectedRows, bool ownRowSelected);
// Whether the logged-in user may open the user dialog on the row: his own
// row, or with the right to manage users a row of a greater role number.
bool MayOpenUser(int loggedInRole, int rowRole, bool ownRow, bool mayManage);
// The rows to delete, from the bottom up, so that the rows still to come
// keep their places while the list is rebuilt after each deletion.
QList<int> DeletionOrder(QList<int> selectedRows);
// The row made current after a deletion, -1 to keep the current one:
// selectedRows before the deletion, the role of the row now above the one
// selected alone (-1 when none), and the rows the list has now.
int CurrentRowAfterDeletion(const QList<int>& selectedRows, int roleAbove, int rowCount);

// ---- The user dialog ----

enum class ControlState
{
    On,
    Off,
};

// Who stands in the dialog: the mode, the logged-in user's role (-1 for
// nobody), the edited user's role (modify only), whether the edited user is
// the logged-in one and whether the logged-in user may manage users.
struct UserDialogCase
{
    bool add = true;
    int loggedInRole = -1;
    int editedRole = -1;
    bool ownAccount = false;
    bool mayManage = false;
};

struct UserDialogControls
{
    ControlState type = ControlState::Off;
    ControlState name = ControlState::Off;
    ControlState password = ControlState::Off;
    // The roles the type box offers, in its order, and the one chosen first
    // (-1: the edited user's).
    QList<int> roles;
    int chosenRole = -1;
    // The permission trees may be changed, and "Default Permission" shows.
    bool permissionsEditable = false;
    // A Save may store anything at all.
    bool maySave = false;
};

// One's own account: a new password only (the super user keeps his name
// too). Another user: only with the right to manage users and only one of a
// greater role number, who gets a role greater than the logged-in user's;
// only the super user changes a user's type. Adding: the same, with the
// first offered role chosen. Everything else: all off, nothing stored.
UserDialogControls GetUserDialogControls(const UserDialogCase& c);

enum class UserField
{
    None,
    Name,
    Password,
    Verify,
};

struct UserInfoOutcome
{
    UserField field = UserField::None; // None: the inputs pass
    QString text;                      // translated message shown at the field

    bool Passed() const { return field == UserField::None; }
};

struct UserInfoInputs
{
    QString name;
    QString password;
    QString verify;
    int role = -1; // the type chosen
    // Modify: the stored name ("" with add); an empty password pair keeps
    // the stored password, and the password checks apply to a new one only.
    bool modify = false;
    QString storedName;
};

// Name and password checks, then whether a changed name is taken (asked only
// then; case-sensitive): the first refusal with its field and text.
UserInfoOutcome CheckUserInfo(const UserInfoInputs& inputs, const std::function<bool(const QString&)>& isNameTaken);
// Whether a modify keeps the stored password.
bool KeepsStoredPassword(const UserInfoInputs& inputs);

} // namespace Orka6300
