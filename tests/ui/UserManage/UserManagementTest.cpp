// The "Account Management" page and the user dialog over the real System
// database, driven offscreen by clicks and keys: the rows per logged-in role,
// the add limit, the checks of the user information, the controls per role,
// what the permission trees grant and keep, the device-type rule, deletion,
// the operation log rows, a remote deletion of the logged-in user, and that
// no password shows anywhere.

#include <algorithm>
#include <set>
#include <stdexcept>

#include <QCursor>
#include <QLabel>
#include <QSignalSpy>

#include "Base/Encrypt.h"
#include "Base/Log.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/UserCom.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Config/Permission.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/PasswordChecks.h"
#include "tests/ui/UserManage/FakeModule.h"
#include "tests/ui/UserManage/UserManageDriver.h"
#include "tests/ui/UserManage/UserManageFixture.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/UserManage/SessionWatch.h"
#include "ui/UserManage/UserLoginDialog.h"

namespace usertest {
namespace {

namespace Permission = orka6300::Permission;

// The fixture opens one session for the whole suite and, before each test, deletes the users who
// are not super users. That is why the tests can use names such as "op1" and "adm1" again and
// again.
class UserManagementTest : public UserManageFixture
{};

// The modify dialog on a user, shown as the page shows it (not run).
struct ModifyDialog
{
    // Mode 1 with a user modifies that user; mode 0 with a null user, as used further down, adds
    // one. The dialog is shown without a modal loop, so a test can click Save and read result() in
    // the next line.
    explicit ModifyDialog(CUser* user) : dialog(1, user, nullptr), d(&dialog) { dialog.show(); }
    // Declared before the driver, which takes its address: members are built in the order of
    // declaration.
    CUserConfigDlg dialog;
    CDialogDriver d;
};

// One page is kept while the login changes from super user to administrator, operator and nobody.
// It is not in the view store here, so the test calls OnUserLogin itself after each change.
TEST_F(UserManagementTest, RowsPerLoggedInRole)
{
    {
        // The super user alone: "All User" numbered 0, himself 1.
        CPageDriver alone;
        // Two model rows but one shown name: row 0 is the hidden "All User" row and row 1 is root.
        ASSERT_EQ(alone.Model()->rowCount(), 2);
        EXPECT_EQ(alone.Model()->index(0, 0).data().toString(), "0");
        EXPECT_EQ(alone.Model()->index(1, 0).data().toString(), "1");
        EXPECT_EQ(alone.Model()->index(1, 2).data().toString(), "Super User");
        EXPECT_EQ(alone.Shown(), QStringList({"root"}));
    }
    MakeUser("op1", "op1", 2);
    MakeUser("adm1", "Admin.Pass1", 1, {Right(Permission::UserManagement)});
    MakeUser("adm2", "Admin.Pass2", 1);
    MakeUser("op2", "op2", 2);
    CPageDriver p;

    // The super user sees everyone; the "All User" row stays hidden.
    EXPECT_EQ(p.Shown(), QStringList({"root", "op1", "adm1", "adm2", "op2"}));
    EXPECT_EQ(p.Model()->index(0, 1).data().toString(), "All User");
    // The "All User" row stands for no stored user and carries -1 where the other rows carry a
    // user's ID.
    EXPECT_EQ(p.Model()->index(0, 1).data(CUserMgrModel::UserIDRole).toInt(), -1);
    // The current row starts at the first visible one, not at the hidden row 0.
    EXPECT_EQ(p.CurrentName(), "root");
    EXPECT_TRUE(p.AddButton()->isEnabled());

    // An administrator: himself among the operators, numbered in list order.
    LoginAs("adm1", "Admin.Pass1");
    p.page.OnUserLogin();
    EXPECT_EQ(p.Shown(), QStringList({"op1", "adm1", "op2"}));
    // The hidden "All User" row plus op1, adm1 and op2. The number in column 0 thus equals the
    // model row: adm1 is in row 2 and numbered 2, op2 in row 3 and numbered 3. Neither root nor
    // the other administrator is in the model at all.
    EXPECT_EQ(p.Model()->rowCount(), 4);
    EXPECT_EQ(p.Model()->index(2, 0).data().toString(), "2");
    EXPECT_EQ(p.Model()->index(2, 2).data().toString(), "Administrator");
    EXPECT_EQ(p.Model()->index(3, 0).data().toString(), "3");
    EXPECT_EQ(p.Model()->index(3, 2).data().toString(), "Operator");
    // The type of the value matters as well as the number: a later test finds rows by comparing
    // this role with a QVariant made from an unsigned ID.
    EXPECT_EQ(p.Model()->index(3, 1).data(CUserMgrModel::UserIDRole).type(), QVariant::UInt);
    EXPECT_EQ(p.CurrentName(), "op1");

    // An operator: his own row, numbered 1; no right to add or remove.
    LoginAs("op1", "op1");
    p.page.OnUserLogin();
    EXPECT_EQ(p.Shown(), QStringList({"op1"}));
    // An operator's list has no "All User" row, so his own row is model row 0 and is still
    // numbered 1.
    EXPECT_EQ(p.Model()->index(0, 0).data().toString(), "1");
    EXPECT_FALSE(p.AddButton()->isEnabled());
    EXPECT_FALSE(p.RemoveButton()->isEnabled());
    EXPECT_TRUE(p.ModifyButton()->isEnabled());

    // Nobody: an empty list, nothing to press.
    Users()->Logout();
    p.page.OnUserLogin();
    EXPECT_EQ(p.Model()->rowCount(), 0);
    // The columns stay when the rows go, so the empty list keeps its three.
    EXPECT_EQ(p.Model()->columnCount(), 3);
    for (QPushButton* button : {p.AddButton(), p.ModifyButton(), p.RemoveButton()})
        EXPECT_FALSE(button->isEnabled());
}

TEST_F(UserManagementTest, FiftyOneUsersDisableAdd)
{
    // Runs from 1 to 49, which with root makes 50 users: the last count at which Add is still
    // enabled. "op50" is the 51st and turns it off.
    for (int i = 1; i < 50; ++i)
        ASSERT_NE(MakeUser("op" + std::to_string(i), "pw", 2), nullptr);
    CPageDriver p;
    EXPECT_TRUE(p.AddButton()->isEnabled());
    ASSERT_NE(MakeUser("op50", "pw", 2), nullptr);
    // The page was made when there were 50 users; the refresh makes it count again.
    p.page.Refresh();
    EXPECT_FALSE(p.AddButton()->isEnabled());
    // The store refuses a 52nd user all the same.
    EXPECT_EQ(Users()->AddUser("op51", "pw", 2).User(), nullptr);
}

// The checks, typed into the dialogs: add, then modify with the name kept,
// changed, and changed in case only.
TEST_F(UserManagementTest, UserInformationChecks)
{
    MakeUser("taken", "taken1", 2);
    CPageDriver p;
    // Each row breaks one rule and keeps those that would be told before it, so the tip shows
    // which check refused the input. The tips are compared word for word.
    const struct
    {
        const char* what;
        const char* role;
        const char* name;
        const char* password;
        const char* verify;
        const char* tip;
    } addCases[] = {
        {"empty name", "Operator", "", "abcdef", "abcdef", "User name cannot be empty."},
        {"empty password", "Operator", "new1", "", "", "Password cannot be empty."},
        {"5 characters, administrator", "Administrator", "new1", "abcde", "abcde",
         "The length of password cannot be less than 6."},
        {"confirmation differs in case", "Operator", "new1", "abcdef", "abcdeF",
         "The password you typed do not match."},
        {"taken name", "Operator", "taken", "abcdef", "abcdef", "This user name already exist."},
    };
    // The click does not return while the modal dialog is open. WithModal therefore queues the
    // drive on a timer beforehand, and the dialog's own event loop runs it. The result is false if
    // no dialog of this class came up.
    const bool seen = WithModal<CUserConfigDlg>([&p] { QTest::mouseClick(p.AddButton(), Qt::LeftButton); },
                                                [&](CUserConfigDlg* dialog) {
                                                    CDialogDriver d(dialog);
                                                    for (const auto& c : addCases) {
                                                        SCOPED_TRACE(c.what);
                                                        d.ChooseRole(c.role);
                                                        // The cases share one dialog. Fill replaces the text
                                                        // of each field, so nothing typed for one case
                                                        // reaches the next.
                                                        d.Fill(c.name, c.password, c.verify);
                                                        d.Save();
                                                        EXPECT_EQ(QToolTip::text(), c.tip);
                                                        EXPECT_TRUE(dialog->isVisible());
                                                    }
                                                    // An operator may have 5 characters; an administrator 6.
                                                    d.ChooseRole("Operator");
                                                    d.Fill("new1", "abcde", "abcde");
                                                    // This save succeeds and closes the dialog, which
                                                    // lets the click on Add return. Were it refused,
                                                    // WithModal would reject the dialog and the lookup
                                                    // of "new1" below would fail.
                                                    d.Save();
                                                });
    EXPECT_TRUE(seen);
    CUser* added = Users()->GetUserByName("new1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetRole(), 2);
    EXPECT_TRUE(added->CheckPassword("abcde"));
    EXPECT_EQ(p.CurrentName(), "new1"); // the new last row

    // Modify: the name kept, changed onto a taken one (in any case), and
    // changed in case only (its own name, free).
    CUser* mixed = MakeUser("Mixed", "mixed1", 2);
    // The order counts: the cases work on one user, and the last one renames it. The three before
    // it must leave "Mixed" stored, whether they are saved or refused.
    const struct
    {
        const char* what;
        const char* name;
        const char* tip; // empty: saved
        const char* stored;
    } modifyCases[] = {
        {"name unchanged", "Mixed", "", "Mixed"},
        {"name taken by another", "taken", "This user name already exist.", "Mixed"},
        {"name taken by another in another case", "Taken", "This user name already exist.", "Mixed"},
        {"case change only, free", "MIXED", "", "MIXED"},
    };
    for (const auto& c : modifyCases) {
        SCOPED_TRACE(c.what);
        ModifyDialog m(mixed);
        // Two cases in a row expect the same tip, so the earlier one is told to go before the next
        // save is judged.
        QToolTip::hideText();
        // The empty pair clears both password fields. In a modification that means no change of
        // password, where in an add it is refused as an empty password.
        m.d.Fill(c.name, "", "");
        m.d.Save();
        if (*c.tip != '\0') {
            EXPECT_EQ(QToolTip::text(), c.tip);
            EXPECT_TRUE(m.dialog.isVisible());
        } else {
            EXPECT_EQ(m.dialog.result(), QDialog::Accepted);
        }
        // The stored name is compared exactly, case included: "MIXED" must replace "Mixed" even
        // though both belong to the same user.
        EXPECT_EQ(mixed->GetName(), c.stored);
        EXPECT_TRUE(mixed->CheckPassword("mixed1")) << "an empty pair keeps the password";
    }
}

TEST_F(UserManagementTest, ControlsPerRole)
{
    CUser* adm1 = MakeUser("adm1", "Admin.Pass1", 1, {Right(Permission::UserManagement)});
    CUser* adm2 = MakeUser("adm2", "Admin.Pass2", 1);
    CUser* op1 = MakeUser("op1", "op1", 2);
    CUser* root = Users()->GetUserByName("root");
    // What the dialog must offer: whether the type box, the name and the password pair are
    // enabled, whether the default-permission button is there, and the exact entries of the type
    // box.
    struct Expect
    {
        bool type, name, password, defaults;
        QStringList roles;
    };
    const auto check = [](CUserConfigDlg& dialog, const Expect& e) {
        CDialogDriver d(&dialog);
        EXPECT_EQ(d.TypeBox()->isEnabled(), e.type);
        EXPECT_EQ(d.Name()->isEnabled(), e.name);
        EXPECT_EQ(d.Password()->isEnabled(), e.password);
        EXPECT_EQ(d.Verify()->isEnabled(), e.password);
        // The button is hidden, not just disabled, when it does not apply. isVisibleTo asks for
        // its own state relative to the dialog and does not depend on whether the dialog is on the
        // screen.
        EXPECT_EQ(dialog.GetConfirmBtn()->isVisibleTo(&dialog), e.defaults);
        EXPECT_EQ(d.Roles(), e.roles);
        // The fields stay empty also for a user who has a password: nothing stored is put into
        // them.
        EXPECT_TRUE(d.Password()->text().isEmpty());
        EXPECT_TRUE(d.Verify()->text().isEmpty());
    };
    // Three rules show in the table. The super user chooses between two roles; an administrator
    // with UserManagement manages operators only, so his type box is fixed; a user without that
    // right can change nothing of another. On their own account root, adm1 and op1 may each change
    // the password and nothing else.
    const struct
    {
        const char* who;
        const char* password;
        CUser* edited; // null: add
        Expect e;
    } cases[] = {
        {"root", kRootPassword, nullptr, {true, true, true, true, {"Administrator", "Operator"}}},
        {"root", kRootPassword, adm1, {true, true, true, true, {"Administrator", "Operator"}}},
        {"root", kRootPassword, root, {false, false, true, false, {"Super User"}}},
        {"adm1", "Admin.Pass1", nullptr, {false, true, true, true, {"Operator"}}},
        {"adm1", "Admin.Pass1", op1, {false, true, true, true, {"Operator"}}},
        {"adm1", "Admin.Pass1", adm1, {false, false, true, false, {"Administrator"}}},
        {"adm1", "Admin.Pass1", adm2, {false, false, false, false, {"Administrator"}}},
        {"adm1", "Admin.Pass1", root, {false, false, false, false, {"Super User"}}},
        {"adm2", "Admin.Pass2", nullptr, {false, false, false, false, {}}},
        {"adm2", "Admin.Pass2", op1, {false, false, false, false, {"Operator"}}},
        {"op1", "op1", nullptr, {false, false, false, false, {}}},
        {"op1", "op1", op1, {false, false, true, false, {"Operator"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " on " + (c.edited ? c.edited->GetName() : std::string("a new user")));
        // The dialog is made after the login, since what it offers depends on who is logged in at
        // that time.
        LoginAs(c.who, c.password);
        CUserConfigDlg dialog(c.edited == nullptr ? 0 : 1, c.edited, nullptr);
        dialog.show();
        check(dialog, c.e);
        // The trees change only for a user the logged-in one manages.
        CDialogDriver d(&dialog);
        const QModelIndex first = d.Source()->index(0, 0);
        // The defaults flag alone is not enough. For adm1 on op1 it is true, yet adm1 holds
        // UserManagement and nothing else, so he cannot hand out the first listed type. Only root
        // is expected to find its box usable.
        EXPECT_EQ(bool(first.flags() & Qt::ItemIsUserCheckable), c.e.defaults && c.who == std::string("root"));
    }
}

TEST_F(UserManagementTest, ANewAdministratorHoldsEveryListedTypeOnEveryObject)
{
    CPageDriver p;
    // Adds an administrator through the dialog and returns the new ID, or -1 if the user was not
    // stored. The role is not chosen, because "Administrator" is preselected for the super user,
    // and the Return key saves in place of a click.
    const auto addAdministrator = [&p](const char* name) {
        EXPECT_TRUE(WithModal<CUserConfigDlg>([&p] { QTest::mouseClick(p.AddButton(), Qt::LeftButton); },
                                              [name](CUserConfigDlg* dialog) {
                                                  CDialogDriver d(dialog);
                                                  EXPECT_EQ(d.TypeBox()->currentText(), "Administrator");
                                                  d.Fill(name, "Admin.Pass9", "Admin.Pass9");
                                                  QTest::keyClick(dialog, Qt::Key_Return);
                                              }));
        CUser* user = Users()->GetUserByName(name);
        EXPECT_NE(user, nullptr) << name;
        return user == nullptr ? -1 : user->GetID();
    };
    const int cameras = static_cast<int>(AllCameraIds().size());
    // The condition is appended to the SQL as it stands, so "1" counts the user's rows without a
    // further filter.
    const auto count = [](int id, const std::string& where) {
        return std::stoi(
            System("SELECT COUNT(*) FROM UserPermission WHERE UserID = " + std::to_string(id) + " AND " + where));
    };

    const int adm = addAdministrator("adm9");
    ASSERT_GT(adm, 0);
    // Compares the number of rows with the number of distinct rows; a right stored twice would
    // make the first one larger.
    EXPECT_EQ(count(adm, "1"),
              std::stoi(System("SELECT COUNT(*) FROM (SELECT DISTINCT * FROM UserPermission WHERE UserID = " +
                               std::to_string(adm) + ")")))
        << "no record twice";
    // Twelve types in this range, each stored once per camera: ten cameras give 120 rows. The
    // count is taken from the group manager, so the test holds for another number of cameras.
    EXPECT_EQ(count(adm, "PermissionType BETWEEN 1 AND 99"), 12 * cameras);
    EXPECT_EQ(count(adm, "PermissionType = 306"), 0);
    EXPECT_EQ(count(adm, "PermissionType IN (201, 403, 300, 305)"), 4);
    EXPECT_EQ(count(adm, "PermissionType IN (302, 303, 304)"), 0);
    // Device parameters on the matrix's boards, but no broadcast to them.
    EXPECT_EQ(count(adm, "PermissionType = 100 AND IParam = 30 AND IParam2 = 5 AND SParam = 'CascadingServerPlugin'"),
              1);
    EXPECT_EQ(count(adm, "PermissionType = 100 AND IParam = 31 AND IParam2 = 6"), 1);
    EXPECT_EQ(count(adm, "PermissionType = 101 AND IParam2 IN (5, 6)"), 0);
    EXPECT_EQ(count(adm, "PermissionType = 101 AND IParam = 3 AND IParam2 = 4"), 1);

    // Without decoders and matrices the TV wall pair is not listed, and the
    // administrators stored before lose it with the matrix right.
    ASSERT_TRUE(Controller()->SetEnableDeviceMgr(orka6300::Device::CascadingServer, false));
    Drain();
    // Of the four rights counted above, three go and the one of type 300 stays.
    EXPECT_EQ(count(adm, "PermissionType IN (201, 403, 305)"), 0);
    EXPECT_EQ(count(adm, "PermissionType = 300"), 1);
    // Added while the manager is off, so this administrator starts without the three rights.
    const int plain = addAdministrator("adm10");
    EXPECT_EQ(count(plain, "PermissionType IN (201, 403, 305)"), 0);
    ASSERT_TRUE(Controller()->SetEnableDeviceMgr(orka6300::Device::CascadingServer, true));
    Drain();
    EXPECT_EQ(count(adm, "PermissionType IN (201, 403, 305)"), 3);
    // The second administrator did not have these rights when he was added, yet gets them with the
    // first. They follow the manager's state and are not a restored copy of what was taken away.
    EXPECT_EQ(count(plain, "PermissionType IN (201, 403, 305)"), 3);
}

// An administrator holding "Preview" on cameras A and B gives an operator
// exactly those, and leaves alone the camera the operator holds beyond them.
TEST_F(UserManagementTest, AnAdministratorGrantsOnlyWhatHeHolds)
{
    const std::vector<int> ids = AllCameraIds();
    // Needs three cameras; the suite's set-up has waited for at least ten.
    const int a = ids.at(0), b = ids.at(1), c = ids.at(2);
    MakeUser("adm1", "Admin.Pass1", 1,
             {Right(Permission::UserManagement), Right(Permission::Preview, a), Right(Permission::Preview, b)});
    CUser* fresh = MakeUser("fresh", "fresh", 2);
    CUser* holder = MakeUser("holder", "holder", 2, {Right(Permission::Preview, c)});
    LoginAs("adm1", "Admin.Pass1");
    const std::string preview = std::to_string(Permission::Preview);
    // Builds the form in which RightsOf writes a camera right: type, camera ID, -1 and an empty
    // text. For camera 7 that is the Preview number followed by ":7:-1:".
    const auto key = [&preview](int camera) { return preview + ":" + std::to_string(camera) + ":-1:"; };

    {
        ModifyDialog m(fresh);
        ASSERT_EQ(m.d.TypeState("Preview"), Qt::Unchecked);
        m.d.Pick("Preview");
        // The right tree has groups at the top and cameras below them. The loop checks each
        // camera's flag, and the count then proves that the two expected cameras were really met
        // and not merely absent.
        int checkable = 0;
        for (int g = 0; g < m.d.Dest()->rowCount(); ++g)
            for (int r = 0; r < m.d.Dest()->rowCount(m.d.Dest()->index(g, 0)); ++r) {
                const QModelIndex camera = m.d.Dest()->index(r, 0, m.d.Dest()->index(g, 0));
                const int id = camera.data(PmsObjectIDRole).toInt();
                EXPECT_EQ(bool(camera.flags() & Qt::ItemIsUserCheckable), id == a || id == b) << id;
                checkable += (camera.flags() & Qt::ItemIsUserCheckable) ? 1 : 0;
            }
        EXPECT_EQ(checkable, 2);
        EXPECT_FALSE(m.d.TypeRow("Snapshot").flags() & Qt::ItemIsEnabled) << "a type he does not hold";
        // The tick on the type reaches the cameras whose boxes the administrator can use, so A and
        // B are granted by one click.
        m.d.TickType("Preview");
        m.d.Save();
        ASSERT_EQ(m.dialog.result(), QDialog::Accepted);
    }
    // Sorted as numbers, because RightsOf orders its rows by IParam: camera 9 comes before camera
    // 10, which a sort of the finished texts would turn round.
    const auto keys = [&key](std::vector<int> cameras) {
        std::sort(cameras.begin(), cameras.end());
        std::string all;
        for (int camera : cameras)
            all += (all.empty() ? "" : " ") + key(camera);
        return all;
    };
    EXPECT_EQ(RightsOf(fresh->GetID()), keys({a, b}));

    {
        ModifyDialog m(holder);
        // Checked because of camera C, although the administrator does not hold C himself.
        ASSERT_EQ(m.d.TypeState("Preview"), Qt::Checked);
        // The steps for the holder: he starts with C alone. The first tick clears the type's box
        // but leaves C, the second adds A and B, and a single save stores A, B and C.
        m.d.TickType("Preview"); // off: nothing of his to take away
        EXPECT_EQ(m.d.TypeState("Preview"), Qt::Unchecked);
        m.d.TickType("Preview"); // on: A and B join C
        m.d.Save();
        ASSERT_EQ(m.dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(RightsOf(holder->GetID()), keys({a, b, c}));
    {
        // A new dialog reads the stored rights A, B and C. Clearing the type now takes away A and
        // B, which the administrator holds, and C stays.
        ModifyDialog m(holder);
        m.d.TickType("Preview");
        m.d.Save();
    }
    EXPECT_EQ(RightsOf(holder->GetID()), key(c)) << "unchecking leaves what he cannot grant";
}

TEST_F(UserManagementTest, GroupsFollowTheirCameras)
{
    CUser* op = MakeUser("op1", "op1", 2);
    ModifyDialog m(op);
    m.d.Pick("Record");
    EXPECT_EQ(m.dialog.findChild<QLabel*>("m_pLblInfo")->text(), "Record related");
    // The first group with two cameras or more, and one with a single camera.
    QModelIndex big, single;
    // The groups are looked for by size and not by name, so the test does not depend on how the
    // demo folder names them.
    for (int g = 0; g < m.d.Dest()->rowCount(); ++g) {
        const QModelIndex group = m.d.Dest()->index(g, 0);
        const int children = m.d.Dest()->rowCount(group);
        if (children >= 2 && !big.isValid())
            big = group;
        if (children == 1 && !single.isValid())
            single = group;
    }
    ASSERT_TRUE(big.isValid());
    // Persistent, because the clicks below change the model between uses; a plain QModelIndex is
    // not meant to be kept across such changes.
    const QPersistentModelIndex group(big);
    const QModelIndex first = m.d.Dest()->index(0, 0, group);
    // One camera out of two or more: the group is partly checked, while the type counts as checked
    // as soon as one object has it.
    m.d.TickObject(first);
    EXPECT_EQ(group.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    EXPECT_EQ(m.d.TypeState("Record"), Qt::Checked);
    EXPECT_TRUE(m.d.Source()->HasPermission(Permission::Record, first.data(PmsObjectIDRole).toInt(), -1, ""));

    // A click on a partly checked group completes it; it does not clear it. Each camera's box and
    // the right behind it are checked, since the two are read from different models.
    m.d.TickObject(group); // the whole group
    for (int r = 0; r < m.d.Dest()->rowCount(group); ++r) {
        const QModelIndex camera = m.d.Dest()->index(r, 0, group);
        EXPECT_EQ(camera.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_TRUE(m.d.Source()->HasPermission(Permission::Record, camera.data(PmsObjectIDRole).toInt(), -1, ""));
    }
    EXPECT_EQ(group.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The group is fully checked now, so the same click clears it.
    m.d.TickObject(group);
    EXPECT_EQ(m.d.TypeState("Record"), Qt::Unchecked) << "the last camera gone, the type goes";
    EXPECT_TRUE(m.d.Source()->GetPermissionsOfType(Permission::Record).empty());

    // The demo data need not have such a group. Where it does, its one camera makes the group
    // fully checked, without the partly checked state in between.
    if (single.isValid()) {
        const QPersistentModelIndex alone(single);
        m.d.TickObject(m.d.Dest()->index(0, 0, alone));
        EXPECT_EQ(alone.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
}

TEST_F(UserManagementTest, SubsystemElementsAndBroadcastTargets)
{
    CUser* op = MakeUser("op1", "op1", 2);
    // The ID alone does not name an element: 30 is found as an encoding element and gives null
    // when asked for as a decoding one.
    orka6300::IAbstractDevice* board = Controller()->GetIDeviceByID(30, orka6300::Device::EncodeSubsystem);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetName(), "Board A");
    EXPECT_EQ(board->GetPID(), kMatrixPID);
    EXPECT_EQ(Controller()->GetIDeviceByID(30, orka6300::Device::DecodeSubsystem), nullptr);
    EXPECT_EQ(Controller()->GetIDeviceByID(99, orka6300::Device::EncodeSubsystem), nullptr);

    ModifyDialog m(op);
    m.d.Pick("Device Parameter Configuration");
    const QStringList devices = m.d.ObjectTexts();
    const int matrix = devices.indexOf("Matrix");
    ASSERT_GE(matrix, 0);
    // Matrix is followed directly by its two boards, on the same level of the tree. mid takes
    // three texts from Matrix on, so the order is checked too.
    EXPECT_EQ(devices.mid(matrix, 3), QStringList({"Matrix", "Board A", "Board B"}));
    EXPECT_TRUE(devices.contains("Recorder-8CH"));
    m.d.TickObject(m.d.Object("Board A"));
    m.d.TickObject(m.d.Object("Recorder-8CH"));
    EXPECT_EQ(m.d.TypeState("Device Parameter Configuration"), Qt::Checked);

    // Picking another type fills the right tree anew. The two ticks made under the earlier type
    // must outlast that, as the save further down stores them.
    m.d.Pick("Broadcast");
    const QStringList targets = m.d.ObjectTexts();
    EXPECT_TRUE(targets.contains("Recorder-8CH"));
    for (const char* absent : {"Matrix", "Board A", "Board B"})
        EXPECT_FALSE(targets.contains(absent)) << absent;
    m.d.Save();
    ASSERT_EQ(m.dialog.result(), QDialog::Accepted);
    const std::string rights = RightsOf(op->GetID());
    EXPECT_NE(rights.find("100:30:5:CascadingServerPlugin"), std::string::npos) << rights;
    // RightsOf puts one space between records, so a single space means exactly two: Board A and
    // the recorder. Nothing came from merely looking at the broadcast targets.
    EXPECT_EQ(std::count(rights.begin(), rights.end(), ' '), 1) << rights;
}

TEST_F(UserManagementTest, DeletionRunsBottomUpWithALogRowEach)
{
    for (const char* name : {"op1", "op2", "op3", "op4"})
        MakeUser(name, name, 2);
    // The log can already hold deletions, so the new rows are compared as an addition to what was
    // there.
    const std::string before = OperationLogs(1901);
    CPageDriver p;
    p.Click("op1");
    // Control adds to the selection. "op2" is left out, so the deletion has to cope with a gap
    // between the selected rows.
    p.Click("op3", Qt::ControlModifier);
    p.Click("op4", Qt::ControlModifier);
    ASSERT_TRUE(p.RemoveButton()->isEnabled());
    // The answer is laid out before the click, because the question comes up while the click is
    // being handled. One answer is enough: three users are asked about once.
    OrkaGUIToolkit::CWarningDlgScript answers({1});
    QTest::mouseClick(p.RemoveButton(), Qt::LeftButton);
    ASSERT_EQ(answers.Asked().size(), 1);
    EXPECT_EQ(answers.Asked().at(0).second, "Are you sure you want to delete selected user?");
    EXPECT_EQ(p.Shown(), QStringList({"root", "op2"}));
    // Selected from top to bottom as op1, op3, op4 and logged the other way round.
    EXPECT_EQ(OperationLogs(1901), before + (before.empty() ? "" : ",") + "op4,op3,op1");
    // Row 0 is the hidden "All User" row and row 1 is root, so row 2 is op2, the one operator
    // left.
    EXPECT_EQ(p.View()->currentIndex().row(), 2);

    // One user right below the super user: the row that moved up.
    MakeUser("op5", "op5", 2);
    p.page.Refresh();
    // The list is now root, op2, op5. With op2 gone, op5 moves up into model row 2 and becomes the
    // current one.
    p.Click("op2");
    OrkaGUIToolkit::CWarningDlgScript again({1});
    QTest::mouseClick(p.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(p.CurrentName(), "op5");
}

// A deletion the volume refuses is told with its true cause and what to do,
// and deletes nobody: the selected users stay listed, with their rights, also
// once the users are read again from the store, and no log row says they went.
// Several selected users are deleted in one write: all of them or none.
TEST_F(UserManagementTest, ADeletionTheVolumeRefusesIsToldAndDeletesNobody)
{
    const std::string dir = assembly::ProgramDir(), system = dir + "System";
    // IDs are kept instead of CUser pointers, because the users are unloaded and read again
    // further down.
    const int op1 = MakeUser("op1", "op1", 2, {Right(Permission::SendEmail)})->GetID();
    const int op2 = MakeUser("op2", "op2", 2, {Right(Permission::SendEmail), Right(1, 3)})->GetID();
    // The state before the refused deletions: the rights of both users and the log. Everything is
    // compared with these later.
    const std::string rights1 = RightsOf(op1), rights2 = RightsOf(op2), logged = OperationLogs(1901);
    ASSERT_FALSE(rights2.empty());
    struct Case
    {
        const char* label;
        std::vector<const char*> selected;
        ZUT_Fault fault;
        std::string says;
    } const cases[] = {
        {"two users on a full volume",
         {"op1", "op2"},
         ZUT_FAULT_FULL,
         "None of the selected users could be deleted: " + system +
             ". The volume holding it is full (4096 bytes free). Free space on it, then delete them again."},
        {"one user on a read-only volume",
         {"op2"},
         ZUT_FAULT_READ_ONLY,
         "The user could not be deleted: " + system +
             ". Its folder is on a read-only volume. Make the folder writable, then delete it again."},
    };
    for (const Case& c : cases) {
        // A new page for each case, so no selection is carried over from the one before.
        CPageDriver p;
        for (const char* name : c.selected)
            p.Click(name, name == c.selected.front() ? Qt::NoModifier : Qt::ControlModifier);
        ASSERT_TRUE(p.RemoveButton()->isEnabled()) << c.label;
        // Otherwise a notice left by the case before could be taken for this one's.
        ClearNotice();
        {
            // The fault lasts as long as this object, so it covers the click and is gone before
            // the page and the notice are looked at. The 4096 is the free space the first case's
            // notice names.
            testsupport::CRefusingVolume volume(dir, c.fault, 4096);
            OrkaGUIToolkit::CWarningDlgScript answers({1});
            QTest::mouseClick(p.RemoveButton(), Qt::LeftButton);
        }
        EXPECT_EQ(LastNotice().toStdString(), c.says) << c.label;
        EXPECT_EQ(p.Shown(), QStringList({"root", "op1", "op2"})) << c.label;
    }
    EXPECT_EQ(OperationLogs(1901), logged);
    // Up to here the users could still be listed from memory alone. Unloading and loading takes
    // them from the store, which shows that the refused write left nothing half done there.
    Users()->UnLoad();
    Users()->Load();
    LoginAs("root", kRootPassword);
    ASSERT_NE(Users()->GetUserByID(op1), nullptr);
    ASSERT_NE(Users()->GetUserByID(op2), nullptr);
    EXPECT_EQ(RightsOf(op1), rights1);
    EXPECT_EQ(RightsOf(op2), rights2);

    // Once the volume takes it, the same deletion goes through.
    CPageDriver p;
    p.Click("op1");
    p.Click("op2", Qt::ControlModifier);
    OrkaGUIToolkit::CWarningDlgScript answers({1});
    QTest::mouseClick(p.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(p.Shown(), QStringList({"root"}));
    // The rights go together with the user; no row of them stays under the old ID.
    EXPECT_EQ(RightsOf(op2), "");
}

// Two users of one name, as an import of an earlier version left them: the
// page tells the operator's own row by its ID, so the other one can be
// removed and his own cannot.
TEST_F(UserManagementTest, ASecondRowOfTheOwnNameIsRemovable)
{
    const int rootID = Users()->GetUserByName("root")->GetID();
    // One above the highest ID, so the inserted row cannot meet an existing one.
    const int twinID = std::stoi(System("SELECT MAX(ID) FROM User")) + 1;
    std::string name;
    // The table holds names in Base64, so the second row needs the encoded form to read as "root".
    Base::Encrypt::Base64Encode(name, "root");
    // Written straight into the table and not through AddUser, to get the state an import leaves.
    // Role 1 makes the second "root" an administrator, beside the super user.
    ASSERT_TRUE(orka6300::GetSystemDBConn()->Execute(
        "INSERT INTO User (ID, Name, Password, Role, LoginTimes, LastLoginTime) VALUES (?, ?, 'eA==', 1, 0, '')",
        Sqlite3DO::CSQLite3Params{twinID, name}));
    // The insert went past the user configuration, which learns of the row by loading the table
    // again.
    Users()->UnLoad();
    Users()->Load();
    LoginAs("root", kRootPassword);
    // Two users have the name now; the login must have settled on the original one, or the checks
    // on "his own row" would be made on the wrong row.
    ASSERT_EQ(Users()->GetCurrentUser()->GetID(), rootID);

    CPageDriver p;
    ASSERT_EQ(p.Shown(), QStringList({"root", "root"}));
    // The driver's RowOf stops at the first row of a name and cannot tell the two apart, so this
    // test looks rows up by ID. The value is made unsigned to match the type stored under
    // UserIDRole.
    const auto rowOf = [&p](int id) {
        for (int row = 0; row < p.Model()->rowCount(); ++row)
            if (p.Model()->index(row, 1).data(CUserMgrModel::UserIDRole) == QVariant(static_cast<uint>(id)))
                return row;
        return -1;
    };
    const auto click = [&p](int row) {
        QTest::mouseClick(p.View()->viewport(), Qt::LeftButton, {},
                          p.View()->visualRect(p.Model()->index(row, 1)).center());
    };
    click(rowOf(rootID));
    EXPECT_FALSE(p.RemoveButton()->isEnabled()) << "his own row";
    click(rowOf(twinID));
    ASSERT_TRUE(p.RemoveButton()->isEnabled()) << "the other row of his name";
    OrkaGUIToolkit::CWarningDlgScript answers({1});
    QTest::mouseClick(p.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(p.Shown(), QStringList({"root"}));
    EXPECT_EQ(Users()->GetUserByID(twinID), nullptr);
    // Row 1, right after the hidden "All User" row: the remaining row is root's own, known by its
    // ID and not just by its name.
    EXPECT_EQ(rowOf(rootID), 1);
    EXPECT_EQ(Users()->GetCurrentUser()->GetID(), rootID);
}

TEST_F(UserManagementTest, AModificationLogsTheNewName)
{
    MakeUser("op1", "op1", 2);
    CPageDriver p;
    p.Click("op1");
    ASSERT_TRUE(p.ModifyButton()->isEnabled());
    EXPECT_TRUE(WithModal<CUserConfigDlg>([&p] { QTest::mouseClick(p.ModifyButton(), Qt::LeftButton); },
                                          [](CUserConfigDlg* dialog) {
                                              CDialogDriver d(dialog);
                                              // Only the name changes; the empty pair leaves the
                                              // password as it was.
                                              d.Fill("op1renamed", "", "");
                                              d.Save();
                                          }));
    // The row names the user as he is called after the save, not as he was when the dialog opened.
    EXPECT_EQ(OperationLogs(1902), "op1renamed");
    EXPECT_EQ(p.Shown(), QStringList({"root", "op1renamed"}));
    // The 1902 row names the user as the log texts name it: object type "User".
    EXPECT_EQ(assembly::QueryLocal("SELECT ElementType FROM OperationLog WHERE LogType = 1902"), "7");
}

// Deleted elsewhere, the logged-in user is asked to log in until somebody does:
// the session watch the shell makes at start-up asks, whatever page was made
// (without a main window, Cancel asks again), and the list follows.
TEST_F(UserManagementTest, ARemoteDeletionOfTheLoggedInUserAsksForALogin)
{
    // Made before the deletion, since it is this object that asks for the new login.
    CSessionWatch watch;
    CUser* adm = MakeUser("adm1", "Admin.Pass1", 1, {Right(Permission::UserManagement)});
    MakeUser("op1", "op1", 2);
    LoginAs("adm1", "Admin.Pass1");
    CPageDriver p;
    // In the store, as the page is once made: a login tells it.
    Orka6300::CViewStoregeManager::Instance()->AddModule(&p.page, QStringLiteral("test"));
    ASSERT_EQ(p.Shown(), QStringList({"adm1", "op1"}));

    int shown = 0;
    // Plays the person at the login dialog. It runs from timers inside the event loop and queues
    // itself again by name, so it has to live until the wait below is over.
    std::function<void()> answer = [&] {
        auto* login = qobject_cast<CUserLoginDialog*>(QApplication::activeModalWidget());
        // The dialog may not be up yet: look again in 10 ms.
        if (login == nullptr) {
            QTimer::singleShot(10, answer);
            return;
        }
        ++shown;
        // The first dialog is cancelled, which must bring up a second one; the function is queued
        // again to meet it.
        if (shown == 1) {
            QTest::mouseClick(qobject_cast<QPushButton*>(login->Field("pCacelBtn")), Qt::LeftButton);
            QTimer::singleShot(10, answer);
            return;
        }
        // The second dialog is answered with a valid login, and nothing is queued after that.
        qobject_cast<QComboBox*>(login->Field("pUserComboBox"))->setEditText("root");
        Type(qobject_cast<QLineEdit*>(login->Field("pPassword")), kRootPassword);
        QTest::mouseClick(qobject_cast<QPushButton*>(login->Field("pLoginBtn")), Qt::LeftButton);
    };
    // Queued before the deletion, because the dialog that follows keeps control until somebody
    // answers it.
    QTimer::singleShot(0, answer);
    ASSERT_TRUE(Users()->DeleteUser(adm->GetID()));
    ASSERT_TRUE(assembly::WaitFor([&] { return Users()->GetCurrentUser() != nullptr; }, 20000));
    // One dialog cancelled and one answered. Another number would mean that Cancel did not ask
    // again, or that the watch asked once too often.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Users()->GetCurrentUser()->GetName(), "root");
    EXPECT_EQ(p.Shown(), QStringList({"root", "op1"}));

    // A user added elsewhere rebuilds the list without a dialog.
    MakeUser("op2", "op2", 2);
    // Nobody calls Refresh here: the notice of the added user has to reach the page by itself.
    Drain();
    EXPECT_EQ(p.Shown(), QStringList({"root", "op1", "op2"}));
    // The deletion of another user asks for no login.
    ASSERT_TRUE(Users()->DeleteUser(Users()->GetUserByName("op2")->GetID()));
    Drain();
    EXPECT_EQ(qobject_cast<CUserLoginDialog*>(QApplication::activeModalWidget()), nullptr);
    EXPECT_EQ(p.Shown(), QStringList({"root", "op1"}));
    // Pairs with AddModule above, while the page, a local of this test, still exists.
    Orka6300::CViewStoregeManager::Instance()->ReleaseOwnModules();
}

// A right taken away elsewhere (the protocol changes the rights as this does)
// disables the buttons it governs at once, and given back enables them.
TEST_F(UserManagementTest, ButtonsFollowTheRightTakenAwayElsewhere)
{
    CUser* adm = MakeUser("adm1", "Admin.Pass1", 1, {Right(Permission::UserManagement)});
    MakeUser("op1", "op1", 2);
    LoginAs("adm1", "Admin.Pass1");
    CPageDriver p;
    p.Click("op1");
    ASSERT_TRUE(p.AddButton()->isEnabled());
    ASSERT_TRUE(p.RemoveButton()->isEnabled());
    // SetPermissions replaces the whole set: giving SendEmail alone takes UserManagement away.
    ASSERT_TRUE(adm->SetPermissions({Right(Permission::SendEmail)}));
    // The page hears of the change through a notice, hence the wait. Remove is checked without
    // another wait, as both buttons are expected to change together.
    EXPECT_TRUE(assembly::WaitFor([&] { return !p.AddButton()->isEnabled(); }, 10000));
    EXPECT_FALSE(p.RemoveButton()->isEnabled());
    ASSERT_TRUE(adm->SetPermissions({Right(Permission::UserManagement)}));
    EXPECT_TRUE(assembly::WaitFor([&] { return p.AddButton()->isEnabled(); }, 10000));
}

// No password in the log, the operation log or a widget, after a modify.
TEST_F(UserManagementTest, NoPasswordShowsAnywhere)
{
    const QString secret = QStringLiteral("Hidden77pw");
    CUser* op = MakeUser("op1", "Old55pw", 2);
    // Started before the page and the dialog are made, so whatever they log is caught, along with
    // the save itself.
    Base::details::CLogCapture log;
    CPageDriver p;
    p.Click("op1");
    EXPECT_TRUE(WithModal<CUserConfigDlg>([&p] { QTest::mouseClick(p.ModifyButton(), Qt::LeftButton); },
                                          [&](CUserConfigDlg* dialog) {
                                              CDialogDriver d(dialog);
                                              EXPECT_TRUE(d.Password()->text().isEmpty());
                                              d.Fill("op1", secret, secret);
                                              d.Save();
                                          }));
    EXPECT_TRUE(op->CheckPassword(secret.toStdString()));
    // The ten characters are the start of an Argon2id hash string, so the column holds a hash and
    // not the password typed.
    EXPECT_EQ(System("SELECT substr(Password, 1, 10) FROM User WHERE ID = " + std::to_string(op->GetID())),
              "$argon2id$");

    for (const Base::details::CLogLine& line : log.Lines()) {
        EXPECT_EQ(line.message.find(secret.toStdString()), std::string::npos) << line.message;
        // The old password is looked for as well, since a modification deals with both.
        EXPECT_EQ(line.message.find("Old55pw"), std::string::npos) << line.message;
    }
    // Rows may still be waiting to be written; the flush puts them into the table before it is
    // read.
    orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
    const std::string rows = assembly::QueryLocal(
        "SELECT group_concat(DeviceName || GroupName || ElementName || UserName, '|') FROM OperationLog");
    EXPECT_EQ(rows.find(secret.toStdString()), std::string::npos);

    // Opened on the user whose password was just changed, so the search below covers a dialog that
    // could have filled its fields from the store.
    ModifyDialog again(op);
    // Goes through the children of each top-level window, the page and the new dialog among them.
    // Tool tips, field texts and label texts are joined, and text() gives a field's real content
    // even where dots are drawn on the screen. "argon2" is searched for too, so that the hash does
    // not show either.
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            QString text = widget->toolTip();
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                text += edit->text();
            if (auto* label = qobject_cast<QLabel*>(widget))
                text += label->text();
            EXPECT_FALSE(text.contains(secret)) << widget->objectName().toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("argon2"))) << widget->objectName().toStdString();
        }
    EXPECT_TRUE(again.d.Password()->text().isEmpty());
    EXPECT_TRUE(again.d.Verify()->text().isEmpty());
}

// A module that fails once when told of the login, as a save's last step.
class CFailingModule : public CFakeModule
{
public:
    QString GetID() override { return QStringLiteral("Failing"); }
    void OnUserLogin() override
    {
        // With failures at 1 the first call throws and leaves 0; the second finds 0, which is not
        // above 0, and passes.
        if (failures-- > 0)
            throw std::runtime_error("store failure");
    }
    int failures = 1;
};

// An add whose later steps failed leaves the user stored; the second save
// finishes that user instead of calling its name taken.
TEST_F(UserManagementTest, ASecondSaveFinishesAnAdd)
{
    CFailingModule failing;
    // In the view store the module is told of the login at the end of a save, which places the
    // failure after the user has been stored.
    Orka6300::CViewStoregeManager::Instance()->AddModule(&failing, QStringLiteral("test"));
    Base::details::CLogCapture log;
    CUserConfigDlg dialog(0, nullptr, nullptr);
    dialog.show();
    CDialogDriver d(&dialog);
    d.ChooseRole("Operator");
    d.Fill("late", "Late.Pass1", "Late.Pass1");
    d.TickType("Send Email");
    d.Save();
    // The failed save keeps the dialog open, with its input, for a second try.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, "dbError: permission setup saving failed.", "kelm"));
    CUser* late = Users()->GetUserByName("late");
    ASSERT_NE(late, nullptr);
    // The ID is kept to show that the second save goes on with this user and does not store
    // another one.
    const int id = late->GetID();

    QToolTip::hideText();
    // The same dialog with the same name. A plain add would find "late" taken by the user its own
    // first try had stored.
    d.Save();
    // Pairs with AddModule, ahead of the checks, so that a failing ASSERT further down cannot
    // leave the store with a module that is gone.
    Orka6300::CViewStoregeManager::Instance()->ReleaseOwnModules();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NE(QToolTip::text(), "This user name already exist.");
    ASSERT_NE(Users()->GetUserByName("late"), nullptr);
    EXPECT_EQ(Users()->GetUserByName("late")->GetID(), id);
    // The right that was ticked before the first save is stored by the second one, exactly once.
    EXPECT_EQ(RightsOf(id), std::to_string(Permission::SendEmail) + ":-1:-1:");
}

// A user's save the volume refuses is told with its true cause and what to
// do: nothing of it is stored (no user added; the name and password kept),
// the dialog stays, and its save once the volume takes it stores it.
TEST_F(UserManagementTest, SaveTheVolumeRefusesIsToldWithItsCauseAndStoresNothing)
{
    const std::string dir = assembly::ProgramDir(), system = dir + "System";
    // The beginning shared by the expected notices: the sentence and the full path of the store.
    // The cause and the advice are added per case.
    const QString head = QString::fromStdString("The user could not be saved: " + system);
    {
        CUserConfigDlg dialog(0, nullptr, nullptr);
        dialog.show();
        CDialogDriver d(&dialog);
        d.ChooseRole("Operator");
        d.Fill("newcomer", "New.Pass1", "New.Pass1");
        ClearNotice();
        {
            // Lasts for the one save. The second save below runs after this object is gone and
            // needs no new input.
            testsupport::CRefusingVolume full(dir, ZUT_FAULT_FULL, 4096);
            d.Save();
        }
        EXPECT_EQ(LastNotice(),
                  head + ". The volume holding it is full (4096 bytes free). Free space on it, then save again.");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Users()->GetUserByName("newcomer"), nullptr);
        d.Save();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    CUser* user = Users()->GetUserByName("newcomer");
    ASSERT_NE(user, nullptr);
    struct Case
    {
        const char* label;
        // Where the fault is laid: on the program folder for the read-only volume, on the store's
        // file for the I/O error.
        std::string planned;
        ZUT_Fault fault;
        QString says;
    } const cases[] = {
        {"read-only volume", dir, ZUT_FAULT_READ_ONLY,
         head + ". Its folder is on a read-only volume. Make the folder writable, then save again."},
        {"an I/O error at the store's first write", system, ZUT_FAULT_IO_ERROR,
         head + ". The disk failed to write it (an I/O error). Check the disk and its connection, then save again."},
    };
    for (const Case& c : cases) {
        ModifyDialog m(user);
        m.d.Fill("renamed", "New.Pass2", "New.Pass2");
        ClearNotice();
        {
            testsupport::CRefusingVolume volume(c.planned, c.fault, 1);
            m.d.Save();
        }
        EXPECT_EQ(LastNotice().toStdString(), c.says.toStdString()) << c.label;
        EXPECT_TRUE(m.dialog.isVisible()) << c.label;
        // The user object in memory is checked, not the table: a refused save must not leave the
        // new name or password there either.
        EXPECT_EQ(user->GetName(), "newcomer") << c.label;
        EXPECT_TRUE(user->CheckPassword("New.Pass1")) << c.label;
    }
}

// While the user information is stored (a new password checked against the
// old and hashed; held here in the check) the dialog says it saves, shows the
// busy cursor and takes no click or key; then the save ends as it would.
TEST_F(UserManagementTest, TheDialogWaitsWhileItSaves)
{
    CUser* op = MakeUser("saver", "Saver.Pass1", 2);
    ModifyDialog m(op);
    m.d.Fill("saver", "Saver.Pass2", "Saver.Pass2");
    // The starting values are the opposite of what is expected. If the password check were not
    // reached during the save, the comparisons below would fail and not pass by accident.
    struct Seen
    {
        QString save;
        bool saveEnabled = true, defaults = true, name = true, password = true, types = true;
        bool busyCursor = false;
        int checksAfterClicks = 0;
    } seen;
    // Runs in the middle of the save, while the password is being checked. It records what the
    // dialog shows then; the comparisons follow once the save is over.
    testsupport::CPasswordChecks checks([&] {
        seen.save = m.dialog.GetCancelBtn()->text();
        seen.saveEnabled = m.dialog.GetCancelBtn()->isEnabled();
        seen.defaults = m.dialog.GetConfirmBtn()->isEnabled();
        seen.name = m.d.Name()->isEnabled();
        seen.password = m.d.Password()->isEnabled();
        seen.types = m.d.Types()->isEnabled();
        seen.busyCursor =
            QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        // A click on Save, Return and Escape, tried while the save is under way. Another save
        // would add a password check to the count, and an accepted Escape would close the dialog
        // unsaved.
        m.d.Save();
        QTest::keyClick(&m.dialog, Qt::Key_Return);
        QTest::keyClick(&m.dialog, Qt::Key_Escape);
        seen.checksAfterClicks = checks.Count();
    });
    m.d.Save();

    EXPECT_EQ(seen.save, QString::fromUtf8("Saving\u2026"));
    EXPECT_FALSE(seen.saveEnabled);
    EXPECT_FALSE(seen.defaults);
    EXPECT_FALSE(seen.name);
    EXPECT_FALSE(seen.password);
    EXPECT_FALSE(seen.types);
    EXPECT_TRUE(seen.busyCursor);
    // The one check counted is the one this save itself is held in.
    EXPECT_EQ(1, seen.checksAfterClicks) << "a click or key during the save starts no other";
    EXPECT_EQ(m.dialog.result(), QDialog::Accepted);
    // The label, the button and the cursor must be as they were before the save, also though the
    // dialog has closed.
    EXPECT_EQ(m.dialog.GetCancelBtn()->text(), "Save");
    EXPECT_TRUE(m.dialog.GetCancelBtn()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    int id = -1;
    // The new password is stored, so the input tried during the save did no harm to the save
    // itself.
    EXPECT_TRUE(Users()->CheckPassword(id, "saver", "Saver.Pass2"));
}

// The fixed ID, title and description under which the page is known as a module. A new page is
// idle, has no parent, and is itself the widget it hands out.
TEST_F(UserManagementTest, ModuleIdentity)
{
    CUserManagement page;
    EXPECT_EQ(page.GetID(), "AccountManagement");
    EXPECT_EQ(page.GetTitle(), "Account Management");
    EXPECT_EQ(page.GetDescription(), "Add, modify, delete users, and assign operate permissions for them.");
    EXPECT_EQ(page.GetWidget(), &page);
    EXPECT_FALSE(page.IsBusy());
    EXPECT_TRUE(page.GetBusyText().isEmpty());
    EXPECT_EQ(page.parentWidget(), nullptr);
}

} // namespace
} // namespace usertest
