/*
 * Checks the rules that decide which users a list shows, which buttons and dialog controls are
 * enabled and which user details are accepted. The rules are called as plain functions on numbers,
 * flags and strings, with no window, login or store behind them. Roles are numbers throughout: 0
 * is the super user, 1 an administrator, 2 an operator, so a greater number means fewer rights.
 * The larger rule sets are tables of cases walked by a loop, the smaller ones single calls. The
 * tests share nothing but two constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "ui/UserManage/State/UserRules.h"

using namespace Orka6300;

namespace {

// Both constants are -1 but stand in different places: kNobody is the role of the one logged in,
// kAllUser the role of a list row. Keep them apart so that a case reads as what it means.
const int kNobody = -1;
const int kAllUser = -1;

// Rows an administrator's list shows: never the super user, another
// administrator or the "All User" row.
TEST(UserRulesTest, RowsShownPerRole)
{
    const struct
    {
        int loggedIn;
        // The role of the user in that row, not the row's position in the list.
        int row;
        // Role numbers alone cannot settle a row: an administrator (1) looking at a row of role 1
        // sees it when it is their own and not when it is a colleague's.
        bool own;
        bool shown;
    } cases[] = {
        {0, kAllUser, false, false}, {0, 0, true, true},   {0, 1, false, true},  {0, 2, false, true},
        {1, kAllUser, false, false}, {1, 0, false, false}, {1, 1, false, false}, {1, 1, true, true},
        {1, 2, false, true},         {2, 2, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUserRowShown(c.loggedIn, c.row, c.own), c.shown) << c.loggedIn << " " << c.row << " " << c.own;
}

TEST(UserRulesTest, ListButtons)
{
    // The number is the count of users already there: with 50 the 51st may still be added, with 51
    // the list is full.
    EXPECT_TRUE(IsAddUserEnabled(true, 50));
    EXPECT_FALSE(IsAddUserEnabled(true, 51)); // the store holds no 52nd user
    EXPECT_FALSE(IsAddUserEnabled(false, 2));

    // Either flag alone is enough to enable the button; it is off when both are false.
    EXPECT_TRUE(IsModifyUserEnabled(false, true));
    EXPECT_TRUE(IsModifyUserEnabled(true, false));
    EXPECT_FALSE(IsModifyUserEnabled(false, false));

    // Three conditions must hold together: the right, at least one selected row, and none of the
    // selected rows being one's own. Each refusal below breaks just one of them.
    EXPECT_TRUE(IsRemoveUserEnabled(true, 2, false));
    EXPECT_FALSE(IsRemoveUserEnabled(true, 2, true)); // one's own row among them
    EXPECT_FALSE(IsRemoveUserEnabled(true, 0, false));
    EXPECT_FALSE(IsRemoveUserEnabled(false, 1, false));
}

TEST(UserRulesTest, WhoOpensWhichUser)
{
    // One's own row opens even without the right. Another's needs the right and a strictly greater
    // role number, so 1 opens 2 but neither 1 nor 0. The kNobody row matters because -1 is less
    // than 2: comparing the numbers alone would let nobody open an operator.
    const struct
    {
        int loggedIn;
        int row;
        bool own;
        bool mayManage;
        bool opens;
    } cases[] = {
        {0, 0, true, false, true},  {0, 1, false, true, true},         {0, 1, false, false, false},
        {1, 1, true, false, true},  {1, 1, false, true, false},        {1, 2, false, true, true},
        {1, 0, false, true, false}, {1, kAllUser, false, true, false}, {2, 2, true, false, true},
        {2, 2, false, true, false}, {kNobody, 2, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayOpenUser(c.loggedIn, c.row, c.own, c.mayManage), c.opens)
            << c.loggedIn << " " << c.row << " " << c.own << " " << c.mayManage;
}

TEST(UserRulesTest, DeletionRunsBottomUpAndPicksTheNextRow)
{
    // Descending order keeps the remaining indices valid, since deleting a row shifts only those
    // below it: with row 2 gone first, the old row 3 would be at 2. The repeated 5 comes out once,
    // otherwise a second, different row would be deleted.
    EXPECT_EQ(DeletionOrder({2, 5, 3, 5}), QList<int>({5, 3, 2}));

    // One row deleted below the super user: the row that moved up.
    EXPECT_EQ(CurrentRowAfterDeletion({2}, 0, 4), 2);
    // ... and none when it was the last row.
    EXPECT_EQ(CurrentRowAfterDeletion({2}, 0, 2), -1);
    // Below an operator: the row above.
    EXPECT_EQ(CurrentRowAfterDeletion({3}, 2, 3), 2);
    // Never the hidden "All User" row above.
    EXPECT_EQ(CurrentRowAfterDeletion({1}, kAllUser, 3), 1);
    // Several rows: row 2, past the "All User" row and the super user.
    EXPECT_EQ(CurrentRowAfterDeletion({2, 3}, -2, 4), 2);
    // The last argument counts the rows left. With 2 left only rows 0 and 1 exist, so there is no
    // row 2 to select.
    EXPECT_EQ(CurrentRowAfterDeletion({2, 3}, -2, 2), -1);
}

// The user dialog's controls: one's own account gets a new password only;
// another user only with the right and only of a greater role number; only
// the super user changes a type.
TEST(UserRulesTest, DialogControlStates)
{
    const ControlState on = ControlState::On;
    const ControlState off = ControlState::Off;
    const struct
    {
        const char* what;
        // In order: adding or modifying, the role logged in, the role of the edited user (-1 when
        // adding, as there is none yet), own account, and the right to manage.
        UserDialogCase c;
        ControlState type, name, password;
        // The roles offered in the type list. When modifying, the list holds the edited user's
        // role even where the type control is off.
        QList<int> roles;
        // Preselected only when adding, as the first role offered: 1 from {1, 2}, 2 from {2}. It
        // is -1 when modifying or when no role is offered.
        int chosen;
        // The two differ for one's own account: the permissions are fixed there, yet saving is
        // allowed because the password may change.
        bool editable, maySave;
    } cases[] = {
        {"add, nobody", {true, kNobody, -1, false, true}, off, off, off, {}, -1, false, false},
        {"add, super user", {true, 0, -1, false, true}, on, on, on, {1, 2}, 1, true, true},
        {"add, administrator", {true, 1, -1, false, true}, off, on, on, {2}, 2, true, true},
        {"add, administrator without the right", {true, 1, -1, false, false}, off, off, off, {}, -1, false, false},
        {"add, operator", {true, 2, -1, false, true}, off, off, off, {}, -1, false, false},
        {"modify, nobody", {false, kNobody, 2, false, false}, off, off, off, {2}, -1, false, false},
        {"modify, super user edits an administrator", {false, 0, 1, false, true}, on, on, on, {1, 2}, -1, true, true},
        {"modify, administrator edits an operator", {false, 1, 2, false, true}, off, on, on, {2}, -1, true, true},
        {"modify, administrator without the right", {false, 1, 2, false, false}, off, off, off, {2}, -1, false, false},
        {"modify, own account", {false, 1, 1, true, true}, off, off, on, {1}, -1, false, true},
        {"modify, super user's own", {false, 0, 0, true, true}, off, off, on, {0}, -1, false, true},
        {"modify, operator's own", {false, 2, 2, true, false}, off, off, on, {2}, -1, false, true},
        {"modify, administrator edits another", {false, 1, 1, false, true}, off, off, off, {1}, -1, false, false},
        {"modify, administrator edits the super user",
         {false, 1, 0, false, true},
         off,
         off,
         off,
         {0},
         -1,
         false,
         false},
        {"modify, operator edits an administrator", {false, 2, 1, false, true}, off, off, off, {1}, -1, false, false},
    };
    for (const auto& c : cases) {
        // The checks below are the same lines for each row, so a failure needs this label to tell
        // which row it came from.
        SCOPED_TRACE(c.what);
        const UserDialogControls k = GetUserDialogControls(c.c);
        EXPECT_EQ(k.type, c.type);
        EXPECT_EQ(k.name, c.name);
        EXPECT_EQ(k.password, c.password);
        EXPECT_EQ(k.roles, c.roles);
        EXPECT_EQ(k.chosenRole, c.chosen);
        EXPECT_EQ(k.permissionsEditable, c.editable);
        EXPECT_EQ(k.maySave, c.maySave);
    }
}

TEST(UserRulesTest, UserInfoChecks)
{
    const QStringList taken = {"op1", "Boss"};
    // This lookup is case sensitive and does not trim: "Boss" is taken while "OP2" is free, and "
    // op1" does not match "op1".
    const auto isTaken = [&taken](const QString& name) { return taken.contains(name); };
    const struct
    {
        const char* what;
        // In order: name, password, confirmation, role, modifying, and the name before the change.
        // The role sets the password length: 0 and 1 need 6 characters, while an operator (2) gets
        // by with 3.
        UserInfoInputs in;
        // The field the refusal belongs to, None with an empty text when the input is accepted.
        // With only the confirmation typed, the empty password is reported rather than the
        // mismatch.
        UserField field;
        const char* text;
    } cases[] = {
        {"empty name", {"", "abcdef", "abcdef", 1, false, ""}, UserField::Name, "User name cannot be empty."},
        {"empty password", {"new", "", "", 2, false, ""}, UserField::Password, "Password cannot be empty."},
        {"5 characters, administrator",
         {"new", "abcde", "abcde", 1, false, ""},
         UserField::Password,
         "The length of password cannot be less than 6."},
        {"5 characters, super user",
         {"new", "abcde", "abcde", 0, false, ""},
         UserField::Password,
         "The length of password cannot be less than 6."},
        {"6 characters, administrator", {"new", "abcdef", "abcdef", 1, false, ""}, UserField::None, ""},
        {"3 characters, operator", {"new", "abc", "abc", 2, false, ""}, UserField::None, ""},
        {"confirmation differs in case",
         {"new", "abcdef", "abcdeF", 2, false, ""},
         UserField::Verify,
         "The password you typed do not match."},
        {"taken name, add",
         {"op1", "abcdef", "abcdef", 2, false, ""},
         UserField::Name,
         "This user name already exist."},
        {"blanks count", {" op1", "abcdef", "abcdef", 2, false, ""}, UserField::None, ""},
        {"blanks only", {"   ", "abcdef", "abcdef", 2, false, ""}, UserField::Name, "User name cannot be empty."},
        {"a line break",
         {"eve\nadmin", "abcdef", "abcdef", 2, false, ""},
         UserField::Name,
         "User name cannot contain control characters or line breaks."},
        {"a right-to-left override",
         {QString::fromUtf8("ad\xE2\x80\xAEmin"), "abcdef", "abcdef", 2, false, ""},
         UserField::Name,
         "User name cannot contain invisible or direction marks."},
        {"a zero width space, modify",
         {QString::fromUtf8("op\xE2\x80\x8B"
                            "1"),
          "", "", 2, true, "op1"},
         UserField::Name,
         "User name cannot contain invisible or direction marks."},
        // Modify: an empty pair keeps the stored password.
        {"modify, name unchanged, no new password", {"op1", "", "", 2, true, "op1"}, UserField::None, ""},
        {"modify, a new password is checked",
         {"op1", "abc", "abd", 2, true, "op1"},
         UserField::Verify,
         "The password you typed do not match."},
        {"modify, only the confirmation typed",
         {"op1", "", "abcdef", 2, true, "op1"},
         UserField::Password,
         "Password cannot be empty."},
        {"modify, short new password of an administrator",
         {"adm", "abc", "abc", 1, true, "adm"},
         UserField::Password,
         "The length of password cannot be less than 6."},
        {"modify, renamed to a taken name",
         {"Boss", "", "", 2, true, "op2"},
         UserField::Name,
         "This user name already exist."},
        {"modify, case change only, free", {"OP2", "", "", 2, true, "op2"}, UserField::None, ""},
        {"modify, case change only onto another user",
         {"Boss", "", "", 2, true, "boss"},
         UserField::Name,
         "This user name already exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UserInfoOutcome outcome = CheckUserInfo(c.in, isTaken);
        EXPECT_EQ(outcome.field, c.field);
        // QString compares a null and an empty string as equal, so an accepted row passes with
        // either.
        EXPECT_EQ(outcome.text, QString::fromLatin1(c.text));
    }
    // An unchanged name is not looked up.
    int lookups = 0;
    // The lookup counts its calls and would answer "taken" on the first one. The outcome is
    // dropped because only the count matters here.
    CheckUserInfo({"op1", "", "", 2, true, "op1"}, [&lookups](const QString&) { return ++lookups > 0; });
    EXPECT_EQ(lookups, 0);
}

} // namespace
