// Users: the add rules and codes, IDs, login, deletion, roles, rights, and
// passwords kept only as hashes.

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "Base/Encrypt.h"
#include "Base/Error.h"
#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "ConfigTestSupport.h"
#include "logical/Common/SecretStore.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "tests/support/PasswordChecks.h"

using namespace orka6300;
using configtest::Count;
using configtest::Db;

namespace {

// Records each notice as a pair of kind and user ID. In the sequences expected below, kind 0 is an
// add, 1 a deletion and 2 a change. Tests drain the notices and remove the recorder before they
// read Received().
class CUserRecorder : public configtest::CRecorder<CUserConfigObserver, std::pair<int, int>>
{
public:
    void OnUserConfigChanged(const Param& param) override { Record({param.kind, param.userID}); }
};

// Kind, user and whether it was the logged-in one.
class CFullUserRecorder : public configtest::CRecorder<CUserConfigObserver, std::tuple<int, int, bool>>
{
public:
    void OnUserConfigChanged(const Param& param) override { Record({param.kind, param.userID, param.current}); }
};

// Reads the code left behind by the last failure. A success is not relied on to reset it, so tests
// that expect the same code several times in a row call ClearLastError() first, or an old code
// could pass for a new one.
int LastError() { return Base::Error::GetLastError().code; }

// Reads the column straight from the table, past CUserConfig, since no method of that class hands
// a password out. The ID is an int, so joining it into the SQL text cannot break the statement.
std::string StoredPassword(int id)
{
    return dbtest::Scalar(Db(), "SELECT Password FROM User WHERE ID = " + std::to_string(id));
}

// The framework builds a new fixture, and with it a new m_users, for each test, but rows in the
// database outlast the object. SetUp therefore empties the tables, and tests may count on IDs
// starting at 1.
class UserConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables are emptied before Load(), which would otherwise fill m_users with the rows
        // of the test before.
        dbtest::ClearTables(Db(), {"User", "UserPermission"});
        // As a database of an earlier version: no ID given out yet.
        ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS UserIDMark"));
        m_users.Load();
    }

    // A super user "admin" and n - 1 operators "op1" ...
    void AddUsers(int n)
    {
        // The super user comes first because an empty list accepts no other role. IDs follow the
        // order of the adds: AddUsers(3) gives admin 1, op1 2 and op2 3, and many tests use these
        // numbers directly. A failed ASSERT here leaves only this helper, not the test that called
        // it.
        ASSERT_NE(nullptr, m_users.AddUser("admin", "pw0", UserRole::SuperUser).User());
        for (int i = 1; i < n; ++i)
            ASSERT_NE(nullptr, m_users.AddUser("op" + std::to_string(i), "pw", UserRole::Operator).User()) << i;
    }

    CUserConfig m_users;
};

// Runs one table of adds against a single user list and checks which are taken and with which code
// the others are refused.
TEST_F(UserConfigTest, AddRulesAndCodes)
{
    // The rows depend on their order. The first two are refused with 523 only while the list is
    // empty, and the rows with 528 need the "root" added in the third. They also fix the order of
    // the checks: "root" with the unknown role 7 gives 528 for the taken name, and "root\n" with
    // the same role gives 529 for the name rule.
    const struct
    {
        // A hex escape in a C++ literal takes in all hex digits that follow. "line\xE2\x80\xA8" is
        // therefore split from "break", whose b would otherwise become part of the last escape.
        // The other names go on with an m or end there, so they need no split.
        const char* name;
        int role;
        int expectedCode; // 0: added
    } cases[] = {
        {"first admin", 1, 523}, // the first user must be the super user
        {"first op", 2, 523},
        {"root", 0, 0},
        {"second root", 0, 523}, // only one super user
        {"bad role", 3, 1},
        {"negative role", -1, 1},
        {"root", 2, 528}, // a taken name, before the role is looked at
        {"root", 7, 528},
        {"Root", 1, 528},   // names alike when case folded are one name
        {" root ", 1, 528}, // and when trimmed
        {"op", 2, 0},
        // The name rule: nothing empty, no control characters, no invisible or bidirectional marks.
        {"", 2, 529},
        {"   ", 2, 529},
        {"eve\nadmin", 2, 529},
        {"cr\r", 2, 529},
        {"tab\tbed", 2, 529},
        {"line\xE2\x80\xA8"
         "break",
         2, 529},                      // U+2028
        {"ad\xE2\x80\xAEmin", 2, 529}, // U+202E, right-to-left override
        {"ad\xE2\x80\x8Bmin", 2, 529}, // U+200B, zero width space
        {"ad\xE2\x81\xA6min", 2, 529}, // U+2066, left-to-right isolate
        {"admin\xE3\x85\xA4", 2, 529}, // U+3164, Hangul filler: shows as "admin"
        {"admin\xEF\xBE\xA0", 2, 529}, // U+FFA0, halfwidth Hangul filler
        {"admin\xE2\xA0\x80", 2, 529}, // U+2800, braille blank
        {"ad\xCD\x8Fmin", 2, 529},     // U+034F, combining grapheme joiner
        {"bad\xFF", 2, 529},           // no UTF-8 text
        {"root\n", 7, 529},            // before the name is looked up
    };
    for (const auto& c : cases) {
        // Neighbouring rows often expect the same code. Without the reset, a refusal that set no
        // code would still pass with the one left by the row before.
        Base::Error::ClearLastError();
        CUser* user = m_users.AddUser(c.name, "secret", c.role).User();
        if (c.expectedCode == 0) {
            ASSERT_NE(nullptr, user) << c.name;
            EXPECT_EQ(c.role, user->GetRole());
        } else {
            EXPECT_EQ(nullptr, user) << c.name;
            EXPECT_EQ(c.expectedCode, LastError()) << c.name;
        }
    }
    // Only "root" and "op" were taken, so a refused add has left no row behind.
    EXPECT_EQ(2, Count("User"));

    // A new name follows the same rule; a kept one is not checked again.
    CUser* op = m_users.GetUserByName("op");
    ASSERT_NE(nullptr, op);
    Base::Error::ClearLastError();
    // The appended bytes are U+202E, which AddUser refuses too. The whole change is refused, and
    // the name in memory stays "op".
    EXPECT_FALSE(op->ModifyBasicInfo("op\xE2\x80\xAE", "", UserRole::Operator));
    EXPECT_EQ(529, LastError());
    EXPECT_EQ("op", op->GetName());
    EXPECT_TRUE(op->ModifyBasicInfo("op", "", UserRole::Administrator));
    // Two look-ups with different rules: this one trims and folds case, so " OP " finds "op",
    // while GetUserByName compares exactly.
    EXPECT_EQ(op, m_users.GetUserByNameAlike(" OP "));
    EXPECT_EQ(nullptr, m_users.GetUserByName("OP")) << "a login names the user exactly";
}

// The logs name users by ID: a deleted user's ID is never given again, also
// after a reload, while a database without deletions goes on from its largest ID.
TEST_F(UserConfigTest, IDsAreNeverGivenTwice)
{
    // The super user takes ID 1. A user who has not logged in yet shows -1 as the time of the last
    // login and a count of 0.
    CUser* root = m_users.AddUser("root", "pw", 0).User();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(1, root->GetID());
    EXPECT_EQ(-1, root->GetLastLoginTime());
    EXPECT_EQ(0, root->GetLoginTimes());
    CUser* second = m_users.AddUser("second", "pw", 1).User();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2, second->GetID());
    // Deletes the user with the largest ID, the case in which the rows alone are not enough: with
    // only ID 1 left, largest plus one would be 2 again. The next user has to get 3.
    ASSERT_TRUE(m_users.DeleteUser(2));
    CUser* third = m_users.AddUser("third", "pw", 2).User();
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(3, third->GetID());
    ASSERT_TRUE(m_users.DeleteUser(3));

    // A second CUserConfig on the same database stands for a restart. The only row left has ID 1,
    // yet the next user gets 4, so the memory of the deleted 3 must come from the store and not
    // from the old object.
    CUserConfig reloaded;
    reloaded.Load();
    std::vector<UserInfo> infos;
    reloaded.GetUserInfoList(infos);
    ASSERT_EQ(1u, infos.size());
    EXPECT_EQ("root", FieldText(infos[0].Name));
    EXPECT_EQ(UserRole::SuperUser, infos[0].Role);
    CUser* fourth = reloaded.AddUser("fourth", "pw", 2).User();
    ASSERT_NE(nullptr, fourth);
    EXPECT_EQ(4, fourth->GetID());
    // An older deletion does not lower the mark.
    ASSERT_TRUE(Db()->Execute("INSERT INTO User (ID, Name, Password, Role) VALUES (2, 'eA==', 'eA==', 2)"));
    // The row with ID 2 was put in behind the back of the loaded objects, so a further one has to
    // load it. After its deletion the largest row is 4, and the next ID is 5.
    CUserConfig again;
    again.Load();
    ASSERT_TRUE(again.DeleteUser(2));
    CUser* fifth = again.AddUser("fifth", "pw", 2).User();
    ASSERT_NE(nullptr, fifth);
    EXPECT_EQ(5, fifth->GetID());
    // Three deletions have been made by now, and the table still holds one row: the mark is kept
    // up to date, not appended to.
    EXPECT_EQ(1, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM UserIDMark"));

    // A row at the largest ID leaves no ID to give out.
    ASSERT_TRUE(Db()->Execute("UPDATE User SET ID = 2147483647 WHERE ID = 5"));
    // m_users was not told of the rows the other two objects made, so this refusal shows that the
    // ID is worked out from the table. One more than 2147483647 does not fit an int and could wrap
    // to a negative number, which is why the last check looks for rows with an ID below 0.
    EXPECT_EQ(nullptr, m_users.AddUser("sixth", "pw", 2).User());
    EXPECT_EQ(527, LastError());
    EXPECT_EQ(0, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM User WHERE ID < 0"));
}

// A mark of deleted IDs that is no ID is refused with a message of its own,
// never read as 0: the next user would get a deleted user's ID.
TEST_F(UserConfigTest, DamagedIDMarkIsRefusedAndGivesNoDeletedIDAgain)
{
    // Leaves IDs 1 to 7 in the table and 8 as the deleted one. If a damaged mark were read as 0,
    // the largest row would decide and the next user would get 8.
    AddUsers(8);
    ASSERT_TRUE(m_users.DeleteUser(8));
    // Shared by the rows whose table can be read but whose value is no usable ID. The last row,
    // which has no LastID column, expects another message.
    const char kDamaged[] = "AddUser: the UserIDMark table holds a damaged mark.";
    const struct
    {
        const char* what;
        const char* table;
        // Pasted between the brackets of VALUES, so "8), ('8x'" becomes two rows, 8 and '8x'.
        // SQLite keeps text such as 'eight' even in an INTEGER column. 4294967296 is 2 to the
        // power of 32 and would become 0 if cut to 32 bits; 2147483648 is one more than the
        // largest int.
        const char* mark;
        const char* logged;
    } cases[] = {
        {"text", "UserIDMark (LastID INTEGER NOT NULL)", "'eight'", kDamaged},
        {"out of range", "UserIDMark (LastID INTEGER NOT NULL)", "4294967296", kDamaged},
        {"out of an ID's range", "UserIDMark (LastID INTEGER NOT NULL)", "2147483648", kDamaged},
        {"negative", "UserIDMark (LastID INTEGER NOT NULL)", "-1", kDamaged},
        {"empty", "UserIDMark (LastID INTEGER)", "NULL", kDamaged},
        {"beside a good one", "UserIDMark (LastID INTEGER NOT NULL)", "8), ('8x'", kDamaged},
        {"another shape", "UserIDMark (Given TEXT)", "'8'", "AddUser: the UserIDMark table cannot be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Db()->Execute("DROP TABLE UserIDMark"));
        ASSERT_TRUE(Db()->Execute(std::string("CREATE TABLE ") + c.table));
        ASSERT_TRUE(Db()->Execute(std::string("INSERT INTO UserIDMark VALUES (") + c.mark + ")"));
        // Created after the table has been prepared, so that it holds the log of the add alone.
        Base::details::CLogCapture log;
        Base::Error::ClearLastError();
        EXPECT_EQ(nullptr, m_users.AddUser(std::string("new ") + c.what, "pw", UserRole::Operator).User());
        EXPECT_EQ(UserError::StoreFailed, LastError());
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(log.Contains("the User table")) << "not the User table's fault";
        // A refusal has to leave the table alone: no row with the deleted ID 8, and still the
        // seven users from before.
        EXPECT_EQ(0, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM User WHERE ID = 8"));
        EXPECT_EQ(7, Count("User"));
    }
    // A sound mark again: the next ID after it.
    ASSERT_TRUE(Db()->Execute("DROP TABLE UserIDMark"));
    ASSERT_TRUE(Db()->Execute("CREATE TABLE UserIDMark (LastID INTEGER NOT NULL)"));
    ASSERT_TRUE(Db()->Execute("INSERT INTO UserIDMark VALUES (8)"));
    CUser* next = m_users.AddUser("new", "pw", UserRole::Operator).User();
    ASSERT_NE(nullptr, next);
    // The largest row is 7, so only the mark of 8 can lead to 9. It also shows that the refusals
    // above left nothing behind that blocks later adds.
    EXPECT_EQ(9, next->GetID());
}

// An insert the store took is a user made, whatever the table reads like
// after it: the caller is not told "not stored" of a user the next start shows.
TEST_F(UserConfigTest, ATakenInsertIsAUserMade)
{
    // The IDs 1 and 2 are taken, so the new user gets 3, the value the trigger waits for. Its
    // condition keeps the trigger from answering to the row with ID 40 that it inserts itself.
    AddUsers(2);
    // Another row lands beside the new one: the table's largest ID is not the new user's.
    ASSERT_TRUE(Db()->Execute("CREATE TEMP TRIGGER Beside AFTER INSERT ON User WHEN NEW.ID = 3 BEGIN "
                              "INSERT INTO User (ID, Name, Password, Role, LoginTimes, LastLoginTime) "
                              "VALUES (40, 'eA==', '', 2, 0, ''); END"));
    // The result is kept and the trigger dropped before anything is checked, because a failed
    // ASSERT would end the test and leave the trigger in the database for the tests after it.
    const UserWrite added = m_users.AddUser("new", "pw", UserRole::Operator);
    ASSERT_TRUE(Db()->Execute("DROP TRIGGER Beside"));
    ASSERT_TRUE(added) << added.Code();
    ASSERT_NE(nullptr, added.User());
    // Asking the table for its largest ID after the insert would give 40. The user returned must
    // be the one written, with ID 3, and must already be found by name.
    EXPECT_EQ(3, added.User()->GetID());
    EXPECT_EQ(added.User(), m_users.GetUserByName("new"));
    EXPECT_TRUE(added.User()->CheckPassword("pw"));
}

// The rights on an element arriving or leaving, refused, answer with the
// store's own error and leave the table as it was.
TEST_F(UserConfigTest, RefusedElementRightsAnswerWithTheStoresError)
{
    // An administrator is needed beside the super user: the grants go to administrators, and the
    // super user stores no rights, so without "adm" no row would be inserted and the insert
    // trigger would have nothing to refuse.
    AddUsers(1);
    ASSERT_NE(nullptr, m_users.AddUser("adm", "pw", UserRole::Administrator).User());
    // These grants give the two revoke cases something to delete. SQLite runs a trigger once per
    // affected row, so a deletion that finds no rows would succeed in spite of it.
    ASSERT_TRUE(m_users.GrantCameraToAdministrators(41));
    ASSERT_TRUE(m_users.GrantDeviceToAdministrators(6, 0, "EncodeDevicePlugin"));
    const int before = Count("UserPermission");
    const struct
    {
        const char* refused;
        // Returns the store's answer instead of checking it in place, so that the loop can drop
        // the trigger before the first check.
        std::function<StoreResult()> change;
    } cases[] = {
        {"BEFORE INSERT ON UserPermission", [&] { return m_users.GrantCameraToAdministrators(40); }},
        {"BEFORE INSERT ON UserPermission",
         [&] { return m_users.GrantDeviceToAdministrators(5, 0, "EncodeDevicePlugin"); }},
        {"BEFORE DELETE ON UserPermission", [&] { return m_users.RevokeCameraPermissions(41); }},
        {"BEFORE DELETE ON UserPermission",
         [&] { return m_users.RevokeDevicePermissions(6, 0, "EncodeDevicePlugin"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        ASSERT_TRUE(Db()->Execute(std::string("CREATE TEMP TRIGGER Refuse ") + c.refused +
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const StoreResult answer = c.change();
        ASSERT_TRUE(Db()->Execute("DROP TRIGGER Refuse"));
        EXPECT_FALSE(answer);
        // The word "refused" comes from the trigger's RAISE. Finding it in the message shows that
        // the database's own error text travels up to the caller and is not replaced by a general
        // one.
        EXPECT_NE(std::string::npos, answer.Failure().message.find("refused")) << answer.Failure().message;
        EXPECT_EQ(before, Count("UserPermission"));
    }
}

TEST_F(UserConfigTest, AtMost51Users)
{
    // The super user counts towards the limit: admin and 49 operators make 50, one more is
    // accepted as the 51st, and the next is refused. The later attempt with the taken name "admin"
    // would give 528 if the name were checked first, but gives 527.
    AddUsers(50);
    ASSERT_NE(nullptr, m_users.AddUser("number 51", "pw", UserRole::Administrator).User());
    EXPECT_EQ(nullptr, m_users.AddUser("number 52", "pw", UserRole::Administrator).User());
    EXPECT_EQ(527, LastError());
    // The limit is looked at before the name.
    EXPECT_EQ(nullptr, m_users.AddUser("admin", "pw", UserRole::Administrator).User());
    EXPECT_EQ(527, LastError());
    EXPECT_EQ(51, Count("User"));
}

TEST_F(UserConfigTest, PasswordsAreStoredAsHashesAndNeverHandedOut)
{
    CUser* root = m_users.AddUser("root", "top secret", 0).User();
    ASSERT_NE(nullptr, root);
    // An argon2id hash in its usual text form starts with its algorithm's name, so the prefix
    // tells a hash from the base64 form that the table may also hold.
    const std::string stored = StoredPassword(root->GetID());
    EXPECT_EQ(0u, stored.find("$argon2id$")) << stored;
    std::string encoded;
    // Base64 can be turned back into the password by anybody, so its text may not appear anywhere
    // in the stored value either.
    Base::Encrypt::Base64Encode(encoded, "top secret");
    EXPECT_EQ(std::string::npos, stored.find(encoded));

    UserInfo info;
    ASSERT_TRUE(m_users.GetUserInfo(info, root->GetID()));
    EXPECT_TRUE(info.Password.empty());
    std::vector<UserInfo> list;
    std::vector<std::vector<UserPermissionInfo>> rights;
    // The two lists run in parallel: rights[0] belongs to list[0]. It is empty because the super
    // user's rights are not stored as rows.
    m_users.GetUserInfoListWithPermissions(list, rights);
    ASSERT_EQ(1u, list.size());
    EXPECT_TRUE(list[0].Password.empty());
    EXPECT_TRUE(rights[0].empty());

    EXPECT_TRUE(root->CheckPassword("top secret"));
    // Differs from the password only in the case of the last letter.
    EXPECT_FALSE(root->CheckPassword("top secreT"));
}

TEST_F(UserConfigTest, LoginAndWrongPasswords)
{
    AddUsers(2);
    EXPECT_TRUE(m_users.Login("admin", "pw0"));
    CUser* admin = m_users.GetCurrentUser();
    ASSERT_NE(nullptr, admin);
    EXPECT_EQ(1, admin->GetLoginTimes());
    EXPECT_GT(admin->GetLastLoginTime(), 0);

    // A wrong password and an unknown name give the same code, 526, so the answer does not tell
    // which names exist.
    EXPECT_FALSE(m_users.Login("op1", "wrong"));
    EXPECT_EQ(526, LastError());
    EXPECT_FALSE(m_users.Login("nobody", "pw"));
    EXPECT_EQ(526, LastError());
    // Exact spelling is needed here, although AddUser would treat "ADMIN" as the taken name
    // "admin". The three failed logins leave the user who is logged in unchanged.
    EXPECT_FALSE(m_users.Login("ADMIN", "pw0"));
    EXPECT_EQ(admin, m_users.GetCurrentUser());

    int id = -1;
    std::string name;
    int role = -1;
    ASSERT_TRUE(m_users.GetCurrentUserInfo(id, name, role));
    EXPECT_EQ(1, id);
    EXPECT_EQ("admin", name);
    EXPECT_EQ(0, role);

    // Starts as no ID, so that the 2 found afterwards must have been written by the check.
    int checkedID = -1;
    EXPECT_TRUE(m_users.CheckPassword(checkedID, "op1", "pw"));
    EXPECT_EQ(2, checkedID);
    EXPECT_FALSE(m_users.CheckPassword(checkedID, "op1", "pw0"));

    // The login count and time are stored.
    CUserConfig reloaded;
    // Compares the count and the time with a second object read from the table. A login that
    // updated only the memory would show 0 and -1 here.
    reloaded.Load();
    CUser* again = reloaded.GetUserByName("admin");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1, again->GetLoginTimes());
    EXPECT_EQ(admin->GetLastLoginTime(), again->GetLastLoginTime());
}

TEST_F(UserConfigTest, LegacyBase64PasswordIsAcceptedOnceAndRewritten)
{
    std::string name, password;
    Base::Encrypt::Base64Encode(name, "old admin");
    Base::Encrypt::Base64Encode(password, "old pass");
    // Written straight into the table, because AddUser stores hashes only. The values are ID,
    // name, password, role, login count and last login; m_users has already loaded, so the test
    // uses an object of its own.
    ASSERT_TRUE(
        Db()->Execute("INSERT INTO User VALUES (4, '" + name + "', '" + password + "', 0, 3, '2013-05-01 10:00:00')"));
    CUserConfig users;
    users.Load();
    // A failed login must not rewrite the stored value, or a wrong password could take the place
    // of the right one.
    EXPECT_FALSE(users.Login("old admin", "wrong"));
    EXPECT_EQ(password, StoredPassword(4));
    ASSERT_TRUE(users.Login("old admin", "old pass"));
    EXPECT_EQ(0u, StoredPassword(4).find("$argon2id$"));
    // The first login has replaced the base64 text by a hash, so this second one is checked
    // against the hash. The count goes from the stored 3 to 5: the two successes count, the
    // refused login does not.
    EXPECT_TRUE(users.Login("old admin", "old pass"));
    EXPECT_EQ(5, users.GetCurrentUser()->GetLoginTimes());
}

// A refusal checks one hash of the stored hashes' cost settings, whether the
// name has an account, an account of an earlier version or none: its time
// tells none of them apart.
TEST_F(UserConfigTest, EveryRefusalChecksOneHashOfTheStoredSettings)
{
    AddUsers(2);
    std::string name, password;
    Base::Encrypt::Base64Encode(name, "old admin");
    Base::Encrypt::Base64Encode(password, "old pass");
    ASSERT_TRUE(Db()->Execute("INSERT INTO User VALUES (4, '" + name + "', '" + password + "', 0, 3, '')"));
    CUserConfig users;
    users.Load();
    // Taken from op1's hash, which is stored in the current form. The settings must be the same
    // for the two names below that have no such hash to check.
    const std::string settings = SecretStore::HashSettings(StoredPassword(2));
    ASSERT_EQ(0u, settings.find("$argon2id$")) << settings;
    testsupport::CPasswordChecks checks;
    // One name for each kind of account: op1 has a hash, "old admin" has base64 text, and "nobody"
    // does not exist. Without a hash check for the last two, their refusals would come back
    // noticeably faster.
    for (const char* refused : {"op1", "old admin", "nobody"}) {
        checks.Clear();
        int id = -1;
        EXPECT_FALSE(users.CheckPassword(id, refused, "wrong"));
        // Compares the whole list, so a second check fails the test just as a missing one does.
        EXPECT_EQ(std::vector<std::string>{settings}, checks.Settings()) << refused;
    }
}

// A change made by ID (off the GUI thread, where the dialog's own look-up may
// be outdated) keeps names apart and finds a deleted user gone.
TEST_F(UserConfigTest, AChangeByIDKeepsNamesApart)
{
    AddUsers(3);
    // Only the ID is kept and the user is looked up again after each change, as a caller on
    // another thread would have to do.
    const int op1 = m_users.GetUserByName("op1")->GetID();
    // "OP2" differs from the existing "op2" only in case and so counts as taken. For "Op1" the
    // only match is the account itself, which must not stand in its own way.
    EXPECT_FALSE(m_users.ModifyBasicInfo(op1, "OP2", "", UserRole::Operator));
    EXPECT_EQ(528, LastError());
    EXPECT_EQ("op1", m_users.GetUserByID(op1)->GetName());
    EXPECT_TRUE(m_users.ModifyBasicInfo(op1, "Op1", "", UserRole::Operator)) << "its own name in another case";
    EXPECT_EQ("Op1", m_users.GetUserByID(op1)->GetName());
    EXPECT_FALSE(m_users.ModifyBasicInfo(99, "op9", "", UserRole::Operator));
    EXPECT_EQ(525, LastError());
}

// Nobody deletes the installation's super user, not even itself.
TEST_F(UserConfigTest, TheSuperUserIsNeverDeleted)
{
    AddUsers(2);
    ASSERT_TRUE(m_users.Login("admin", "pw0"));
    // Tried while the super user is logged in and deletes itself. The refusal has to come before
    // any step of the deletion, since the login must still stand afterwards.
    EXPECT_FALSE(m_users.DeleteUser(1));
    EXPECT_EQ(523, LastError());
    EXPECT_NE(nullptr, m_users.GetUserByID(1));
    EXPECT_NE(nullptr, m_users.GetCurrentUser());
    EXPECT_EQ(2, Count("User"));
}

TEST_F(UserConfigTest, DeletingTheCurrentUserLogsOut)
{
    // Registered before the users are added, so the two adds are part of the expected list. The
    // login between them and the deletion adds no entry.
    CUserRecorder recorder;
    m_users.AddObserver(&recorder);
    AddUsers(2);
    ASSERT_TRUE(m_users.Login("op1", "pw"));
    ASSERT_TRUE(m_users.DeleteUser(2));
    EXPECT_EQ(nullptr, m_users.GetCurrentUser());
    int id, role;
    std::string name;
    EXPECT_FALSE(m_users.GetCurrentUserInfo(id, name, role));
    EXPECT_EQ(525, LastError());
    // With nobody logged in, the question about a right is answered with false, not with a
    // failure.
    EXPECT_FALSE(m_users.HasPermission(Permission::Preview, 1, -1, ""));
    EXPECT_EQ(nullptr, m_users.GetUserByID(2));
    EXPECT_EQ(1, Count("User"));

    // A second deletion finds no user and announces nothing: the list below holds {1, 2} once.
    EXPECT_FALSE(m_users.DeleteUser(2));
    EXPECT_EQ(525, LastError());

    // Notices may still be waiting when the calls have returned. They are delivered first, then
    // the recorder is taken out, and only then is it read.
    configtest::DrainNotices();
    m_users.RemoveObserverAndWait(&recorder);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}), recorder.Received());
}

// The addresses a user logged in from are known for that user only: they go
// with it when it is deleted or renamed, in the store too, so that a user
// made later under its name is known nowhere, also after a restart.
TEST_F(UserConfigTest, AUsersKnownAddressesGoWithItOrItsName)
{
    Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now());
    ASSERT_TRUE(Db()->Execute("DROP TABLE IF EXISTS LoginAddress"));
    // The throttle is shared by the whole program and not part of m_users. It is given its store
    // after the old table has been dropped, so that it starts without the addresses of other
    // tests.
    GetLoginThrottle().UseStore(SystemThrottleStore());
    AddUsers(5);
    for (const char* name : {"op1", "op2", "op3"})
        ASSERT_EQ(LoginAttempt::Passed, m_users.AttemptLogin(name, "pw", "10.1.0.1").outcome) << name;
    ASSERT_EQ(3, Count("LoginAddress"));
    // Each name's count of failures from elsewhere holds its unknown addresses.
    const auto known = [](const std::string& name) {
        for (int n = 0; n < 3; ++n)
            GetLoginThrottle().Failed(name, "10.2.0." + std::to_string(n));
        return GetLoginThrottle().PendingDelay(name, "10.1.0.1").count() == 0;
    };
    // Confirms that the address is known before the deletion, so that the later "not known" is a
    // result of it.
    ASSERT_TRUE(known("op1"));

    // The three ways an account can change: op1 is deleted, op2 gets a new name, and op3 keeps its
    // name and changes only its password. Only the last may keep its address.
    ASSERT_TRUE(m_users.DeleteUser(m_users.GetUserByName("op1")->GetID()));
    ASSERT_TRUE(m_users.ModifyBasicInfo(m_users.GetUserByName("op2")->GetID(), "op2b", "", UserRole::Operator));
    ASSERT_TRUE(m_users.ModifyBasicInfo(m_users.GetUserByName("op3")->GetID(), "op3", "pw3", UserRole::Operator));
    EXPECT_EQ("op3\n", dbtest::Rows(Db(), "SELECT Name FROM LoginAddress")) << "a name kept keeps its addresses";
    // The freed names are taken over, op1 by a new account and op2 by the former op4, which has
    // not logged in. Neither may inherit the address of the name's former owner.
    ASSERT_NE(nullptr, m_users.AddUser("op1", "pw", UserRole::Operator).User());
    ASSERT_TRUE(m_users.ModifyBasicInfo(m_users.GetUserByName("op4")->GetID(), "op2", "", UserRole::Operator));
    EXPECT_FALSE(known("op1")) << "a user made under a deleted one's name";
    EXPECT_FALSE(known("op2")) << "a user renamed to a renamed one's name";
    EXPECT_TRUE(known("op3"));

    // Loads the users again and repeats the questions, so that addresses coming back from the
    // store would be noticed.
    CUserConfig restarted;
    restarted.Load();
    EXPECT_FALSE(known("op1"));
    EXPECT_FALSE(known("op2"));
    EXPECT_TRUE(known("op3"));
}

// The watch on the logged-in account hears of its changes and its deletion,
// told apart from those of other accounts; a save that changes nothing is no change.
TEST_F(UserConfigTest, NoticesTellChangesOfTheLoggedInUser)
{
    AddUsers(3);
    // Delivers the notices of the three adds before the recorder is registered, so they do not
    // show up in the expected list.
    configtest::DrainNotices();
    CFullUserRecorder recorder;
    m_users.AddObserver(&recorder);
    ASSERT_TRUE(m_users.Login("op1", "pw"));
    CUser* op1 = m_users.GetUserByName("op1");
    CUser* op2 = m_users.GetUserByName("op2");
    // Eight changes follow and six are expected as notices. The second, identical SetPermissions
    // and the ModifyBasicInfo with the same name and role and an empty password change nothing and
    // stay silent.
    ASSERT_TRUE(op1->SetPermissions({{Permission::SendEmail, -1, -1, ""}}));
    ASSERT_TRUE(op1->SetPermissions({{Permission::SendEmail, -1, -1, ""}}));
    ASSERT_TRUE(op1->ModifyBasicInfo("op1", "new password", UserRole::Operator));
    ASSERT_TRUE(op1->ModifyBasicInfo("op1", "", UserRole::Operator));
    ASSERT_TRUE(op2->ModifyBasicInfo("op2 renamed", "", UserRole::Operator));
    ASSERT_TRUE(op2->SetPermissions({{Permission::Preview, 1, -1, ""}}));
    ASSERT_TRUE(m_users.DeleteUser(3));
    // The logged-in user is deleted last. Its notice still carries true, so the flag has to be
    // settled before the deletion logs the user out.
    ASSERT_TRUE(m_users.DeleteUser(2));
    configtest::DrainNotices();
    m_users.RemoveObserverAndWait(&recorder);
    EXPECT_EQ((std::vector<std::tuple<int, int, bool>>{
                  {2, 2, true}, {2, 2, true}, {2, 3, false}, {2, 3, false}, {1, 3, false}, {1, 2, true}}),
              recorder.Received());
}

TEST_F(UserConfigTest, RightsAreAskedOfTheTableAndGoWithTheUser)
{
    AddUsers(2);
    CUser* op = m_users.GetUserByName("op1");
    ASSERT_NE(nullptr, op);
    // The quote in the third field would end an SQL string early if it were pasted in unescaped,
    // so this right also checks that such text is stored and found again unharmed.
    const std::vector<UserPermissionInfo> rights = {
        {Permission::Preview, 7, -1, ""},
        {Permission::DeviceParamConfig, 3, 0, "Encode'Plugin"},
        {Permission::SendEmail, -1, -1, ""},
    };
    ASSERT_TRUE(op->SetPermissions(rights));
    // Filled in advance with an entry the user does not have: GetPermissions must replace the
    // content of the list, not append to it.
    std::vector<UserPermissionInfo> read{{1, 1, 1, "stale"}};
    ASSERT_TRUE(op->GetPermissions(read));
    EXPECT_EQ(rights, read);

    ASSERT_TRUE(m_users.Login("op1", "pw"));
    EXPECT_TRUE(m_users.HasPermission(Permission::Preview, 7, -1, ""));
    EXPECT_TRUE(m_users.HasPermission(Permission::DeviceParamConfig, 3, 0, "Encode'Plugin"));
    EXPECT_FALSE(m_users.HasPermission(Permission::Preview, 8, -1, ""));
    // "Encode" is only the beginning of the stored text. A right has to match in all its parts.
    EXPECT_FALSE(m_users.HasPermission(Permission::DeviceParamConfig, 3, 0, "Encode"));

    // The super user may do anything and stores no rights.
    CUser* admin = m_users.GetUserByName("admin");
    // Granted by the role, without a row in the table. SetPermissions still reports success for
    // the super user, but writes nothing.
    EXPECT_TRUE(admin->HasPermission(Permission::CloseSoftware, -1, -1, ""));
    EXPECT_TRUE(admin->SetPermissions(rights));
    EXPECT_EQ(0, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM UserPermission WHERE UserID = 1"));

    // A deleted user's rights are deleted with it; the next user starts without them.
    ASSERT_TRUE(m_users.DeleteUser(op->GetID()));
    EXPECT_EQ(0, Count("UserPermission"));
    CUser* next = m_users.AddUser("next", "pw", UserRole::Operator).User();
    ASSERT_NE(nullptr, next);
    // Two things keep old rights from a new user: the rows go with the deleted user, and ID 2 is
    // not given out again.
    EXPECT_EQ(3, next->GetID());
    EXPECT_FALSE(next->HasPermission(Permission::Preview, 7, -1, ""));
}

TEST_F(UserConfigTest, ChangesTheTableRefusesAreReportedAndLeaveEverythingAsItWas)
{
    AddUsers(2);
    CUser* op = m_users.GetUserByName("op1");
    ASSERT_NE(nullptr, op);
    const std::vector<UserPermissionInfo> rights = {{Permission::Preview, 7, -1, ""},
                                                    {Permission::GroupManagement, -1, -1, ""}};
    ASSERT_TRUE(op->SetPermissions(rights));
    // A subset of the stored rights. The insert trigger is expected to refuse it as well, so
    // saving rights writes the whole list anew, and the rows already removed have to come back
    // when the insert fails.
    const std::vector<UserPermissionInfo> fewer = {{Permission::Preview, 7, -1, ""}};
    // Each statement refused as a full disk or a locked file would refuse it.
    const struct
    {
        const char* refused;
        // Each change uses the same op, so a refused row must leave the object usable for the next
        // one. The deletion comes last.
        std::function<UserWrite()> change;
    } cases[] = {
        {"BEFORE DELETE ON UserPermission", [&] { return op->SetPermissions(fewer); }},
        {"BEFORE INSERT ON UserPermission", [&] { return op->SetPermissions(fewer); }},
        {"BEFORE UPDATE ON User", [&] { return op->ModifyBasicInfo("renamed", "", UserRole::Administrator); }},
        {"BEFORE UPDATE ON User", [&] { return op->ModifyBasicInfo("renamed", "new pw", UserRole::Operator); }},
        {"BEFORE DELETE ON User", [&] { return m_users.DeleteUser(op->GetID()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        ASSERT_TRUE(Db()->Execute(std::string("CREATE TEMP TRIGGER Refuse ") + c.refused +
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Base::Error::ClearLastError();
        // Holds the answer while the trigger is dropped, so that a failed check cannot leave the
        // trigger behind for the changes and tests that follow.
        const UserWrite done = c.change();
        ASSERT_TRUE(Db()->Execute("DROP TRIGGER Refuse"));
        EXPECT_FALSE(done);
        EXPECT_EQ(UserError::StoreFailed, done.Code());
        EXPECT_EQ(UserError::StoreFailed, LastError());
        // The answer carries the refused write's own error.
        EXPECT_TRUE(done.StoreRefused());
        EXPECT_NE(std::string::npos, done.Answer().Failure().message.find("refused"))
            << done.Answer().Failure().message;
        // The same object must still be in the list, not one made anew: op is used again in the
        // following rows.
        ASSERT_EQ(op, m_users.GetUserByID(2));
        std::vector<UserPermissionInfo> read;
        op->GetPermissions(read);
        EXPECT_EQ(rights, read);
        EXPECT_EQ("op1", op->GetName());
        EXPECT_EQ(UserRole::Operator, op->GetRole());
        EXPECT_EQ(2, Count("User"));
    }
    EXPECT_TRUE(op->CheckPassword("pw")) << "the refused new password was not stored";
    // The same changes go through once the table takes them.
    EXPECT_TRUE(op->SetPermissions(fewer));
    EXPECT_TRUE(op->ModifyBasicInfo("renamed", "new pw", UserRole::Administrator));
    // The last use of op; after this deletion the pointer may not be followed any more.
    EXPECT_TRUE(m_users.DeleteUser(op->GetID()));
    EXPECT_EQ(0, Count("UserPermission"));
}

TEST_F(UserConfigTest, RightsAreGivenOnlyByThoseWhoHoldThem)
{
    AddUsers(1);
    const UserPermissionInfo users(Permission::UserManagement, -1, -1, "");
    const UserPermissionInfo groups(Permission::GroupManagement, -1, -1, "");
    const UserPermissionInfo servers(Permission::StreamMediaServerManagement, -1, -1, "");
    const UserPermissionInfo camera7(Permission::Preview, 7, -1, "");
    const UserPermissionInfo camera8(Permission::Preview, 8, -1, "");
    // Creates a user with the given rights and returns its data as a copy. The rule functions
    // below take UserInfo, not CUser.
    auto add = [&](const std::string& name, int role, const std::vector<UserPermissionInfo>& rights) {
        CUser* user = m_users.AddUser(name, "pw", role).User();
        EXPECT_NE(nullptr, user) << name;
        EXPECT_TRUE(user->SetPermissions(rights));
        return user->ToUserInfo();
    };
    const UserInfo root = m_users.GetUserByName("admin")->ToUserInfo();
    const UserInfo userManager = add("um", UserRole::Administrator, {users});
    const UserInfo groupManager = add("gm", UserRole::Administrator, {users, groups, camera7});
    const UserInfo operatorManager = add("om", UserRole::Operator, {users});
    const UserInfo target = add("target", UserRole::Operator, {camera8});
    const UserInfo peer = add("peer", UserRole::Administrator, {});

    typedef std::vector<UserPermissionInfo> Rights;
    // Returns the question as a function of the caller, so that one table can hold create, modify
    // and delete cases. Role and rights are captured by value because the parameters are gone when
    // the loop calls it.
    auto create = [](int role, Rights rights) {
        return [=](const UserInfo& caller) { return MayCreateUser(caller, role, rights); };
    };
    // A null pointer means the caller's own account. The pointer itself is captured, so it has to
    // point to one of the locals above, which outlive the table.
    auto modify = [this](const UserInfo* who, int role, Rights rights) {
        return [=](const UserInfo& caller) {
            const UserInfo& t = who != nullptr ? *who : caller;
            // The target's role and rights are read when the case runs, because MayModifyUser
            // compares what is stored with what is wanted.
            UserInfo stored;
            Rights storedRights;
            EXPECT_TRUE(m_users.GetUserInfoWithPermissions(stored, storedRights, t.ID));
            return MayModifyUser(caller, stored, storedRights, role, rights);
        };
    };
    auto remove = [](const UserInfo& who) {
        return [=](const UserInfo& caller) { return MayDeleteUser(caller, who); };
    };
    const int admin = UserRole::Administrator;
    const int op = UserRole::Operator;

    // A caller passes on only rights it holds. A right it lacks may stay on the target but be
    // neither added nor removed: with target holding camera8, the user manager may save {camera8},
    // but not {} or {camera8, groups}. Only the super user creates, changes or deletes
    // administrators here. The caller's own role and rights must stay as they are, in whatever
    // order the rights are listed.
    const struct
    {
        const char* what;
        const UserInfo& caller;
        std::function<bool(const UserInfo&)> action;
        bool allowed;
    } cases[] = {
        {"user manager creates a plain operator", userManager, create(op, {}), true},
        {"user manager passes on its own right", userManager, create(op, {users}), true},
        {"user manager creates a group manager", userManager, create(op, {users, groups, servers}), false},
        {"user manager grants a camera", userManager, create(op, {camera7}), false},
        {"group manager passes on groups and its camera", groupManager, create(op, {groups, camera7}), true},
        {"group manager grants another camera", groupManager, create(op, {camera8}), false},
        {"administrator creates an administrator", groupManager, create(admin, {}), false},
        {"operator creates an operator", operatorManager, create(op, {}), false},
        {"super user grants anything", root, create(admin, {groups, servers, camera8}), true},
        {"user manager keeps a right it lacks", userManager, modify(&target, op, {camera8}), true},
        {"user manager takes away a right it lacks", userManager, modify(&target, op, {}), false},
        {"user manager adds group management", userManager, modify(&target, op, {camera8, groups}), false},
        {"group manager adds group management", groupManager, modify(&target, op, {camera8, groups}), true},
        {"group manager raises the role", groupManager, modify(&target, admin, {camera8}), false},
        {"administrator changes an administrator", groupManager, modify(&peer, admin, {}), false},
        {"own account unchanged", groupManager, modify(nullptr, admin, {camera7, groups, users}), true},
        {"own account with more rights", userManager, modify(nullptr, admin, {users, groups}), false},
        {"own account with fewer rights", groupManager, modify(nullptr, admin, {users, groups}), false},
        {"own account with another role", groupManager, modify(nullptr, op, {users, groups, camera7}), false},
        {"super user changes anybody", root, modify(&peer, op, {servers}), true},
        {"user manager deletes an operator", userManager, remove(target), true},
        {"user manager deletes an administrator", userManager, remove(peer), false},
        {"super user deletes an administrator", root, remove(peer), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, c.action(c.caller)) << c.what;
}

TEST_F(UserConfigTest, SessionStampChangesWithPasswordRoleAndRights)
{
    AddUsers(2);
    CUser* op = m_users.GetUserByName("op1");
    const int id = op->GetID();
    int checkedID = -1;
    std::uint64_t stamp = 0;
    // The stamp handed out with the successful check stands for the account's state at that
    // moment. GetSessionUser accepts the ID only together with a matching stamp.
    ASSERT_TRUE(m_users.CheckPassword(checkedID, "op1", "pw", &stamp));
    UserInfo info;
    EXPECT_TRUE(m_users.GetSessionUser(info, id, stamp));

    // What keeps the session: a new name, the same password again, the same rights.
    ASSERT_TRUE(op->ModifyBasicInfo("renamed", "pw", UserRole::Operator));
    // The user has no rights yet, so saving an empty list changes nothing and must not end the
    // session. The same holds for the renaming and the repeated password just before.
    ASSERT_TRUE(op->SetPermissions({}));
    EXPECT_TRUE(m_users.GetSessionUser(info, id, stamp));

    // Run in this order: the account is deleted last, because the other rows work on op.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"password", [&] { ASSERT_TRUE(op->ModifyBasicInfo("renamed", "other", UserRole::Operator)); }},
        {"role", [&] { ASSERT_TRUE(op->ModifyBasicInfo("renamed", "", UserRole::Administrator)); }},
        {"rights",
         [&] {
             ASSERT_TRUE(op->SetPermissions({{Permission::SendEmail, -1, -1, ""}}));
         }},
        {"account deleted", [&] { ASSERT_TRUE(m_users.DeleteUser(id)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each row, since the change before it has made the old stamp invalid.
        // The check that follows proves the new stamp good before the change, so the refusal
        // afterwards has just one cause.
        stamp = op->GetSessionStamp();
        ASSERT_TRUE(m_users.GetSessionUser(info, id, stamp));
        c.change();
        EXPECT_FALSE(m_users.GetSessionUser(info, id, stamp));
    }
}

TEST_F(UserConfigTest, ModifyBasicInfoKeepsTheSuperUser)
{
    AddUsers(2);
    CUser* admin = m_users.GetUserByName("admin");
    // Asks for the role of an operator as well. The call succeeds and takes the name and the
    // password, while the super user's role stays 0 both in memory and in the table.
    ASSERT_TRUE(admin->ModifyBasicInfo("boss", "new pw", UserRole::Operator));
    EXPECT_EQ("boss", admin->GetName());
    EXPECT_EQ(0, admin->GetRole());
    EXPECT_TRUE(admin->CheckPassword("new pw"));
    EXPECT_EQ(0, dbtest::ScalarInt(Db(), "SELECT Role FROM User WHERE ID = 1"));

    CUser* op = m_users.GetUserByName("op1");
    // Nobody becomes super user this way.
    ASSERT_TRUE(op->ModifyBasicInfo("op1", "", UserRole::SuperUser));
    EXPECT_EQ(2, op->GetRole());
    // An empty password leaves the stored one.
    const std::string before = StoredPassword(2);
    ASSERT_TRUE(op->ModifyBasicInfo("operator one", "", UserRole::Administrator));
    EXPECT_EQ(1, op->GetRole());
    EXPECT_EQ(before, StoredPassword(2));
    EXPECT_TRUE(op->CheckPassword("pw"));

    // An unknown role refuses the whole change with 523, so the new name and password are dropped
    // too. AddUser answers an unknown role with code 1 instead.
    EXPECT_FALSE(op->ModifyBasicInfo("renamed", "other", 5));
    EXPECT_EQ(523, LastError());
    EXPECT_EQ("operator one", op->GetName());
    EXPECT_TRUE(op->CheckPassword("pw"));

    // Reads everything back through a second object, so the changes must have reached the table
    // and the new password must open a login from there.
    CUserConfig reloaded;
    reloaded.Load();
    ASSERT_NE(nullptr, reloaded.GetUserByName("boss"));
    ASSERT_NE(nullptr, reloaded.GetUserByName("operator one"));
    EXPECT_EQ(1, reloaded.GetUserByName("operator one")->GetRole());
    EXPECT_TRUE(reloaded.Login("boss", "new pw"));
}

TEST_F(UserConfigTest, LastLoginUserAndAutomaticLogin)
{
    AddUsers(3);
    EXPECT_EQ(nullptr, m_users.GetLastLoginUser());
    // The login times come from this clock. Moving it by 10 seconds between logins keeps them
    // apart: op1 at 0, op2 at 10 and op1 again at 20, so op1 is the last.
    Base::TimeUtil::CTestClock clock(1500000000);
    ASSERT_TRUE(m_users.Login("op1", "pw"));
    clock.AdvanceSeconds(10);
    ASSERT_TRUE(m_users.Login("op2", "pw"));
    clock.AdvanceSeconds(10);
    ASSERT_TRUE(m_users.Login("op1", "pw"));
    EXPECT_EQ(m_users.GetUserByName("op1"), m_users.GetLastLoginUser());
    // Whatever its name suggests, GetSuperAdministrator() returns the user of the last login here,
    // and op1 is an operator.
    EXPECT_EQ(m_users.GetLastLoginUser(), m_users.GetSuperAdministrator());
    // Without the logout, op1 would still be the current user and the checks of AutoLogin() below
    // would prove nothing.
    m_users.Logout();

    // The switch belongs to the program-wide configuration, not to m_users. It is turned off again
    // at the end so that later tests do not find it on.
    CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    system->SetEnableAutoLogin(false);
    EXPECT_FALSE(m_users.AutoLogin());
    EXPECT_EQ(526, LastError());
    EXPECT_EQ(nullptr, m_users.GetCurrentUser());

    system->SetEnableAutoLogin(true);
    // Needs no password: the user of the last login, op1, is logged in again.
    EXPECT_TRUE(m_users.AutoLogin());
    EXPECT_EQ(m_users.GetUserByName("op1"), m_users.GetCurrentUser());
    system->SetEnableAutoLogin(false);
}

TEST_F(UserConfigTest, GrantsReachOnlyAdministrators)
{
    AddUsers(2);
    CUser* administrator = m_users.AddUser("adm", "pw", UserRole::Administrator).User();
    ASSERT_NE(nullptr, administrator);
    ASSERT_TRUE(m_users.GrantCameraToAdministrators(40));
    ASSERT_TRUE(m_users.GrantDeviceToAdministrators(5, 0, "EncodeDevicePlugin"));
    EXPECT_TRUE(administrator->HasPermission(Permission::Preview, 40, -1, ""));
    // The grant covers certain rights on the camera, not any number asked for; 11 is not among
    // them.
    EXPECT_FALSE(administrator->HasPermission(11, 40, -1, ""));
    EXPECT_TRUE(administrator->HasPermission(Permission::Broadcast, 5, 0, "EncodeDevicePlugin"));
    EXPECT_FALSE(m_users.GetUserByName("op1")->HasPermission(Permission::Preview, 40, -1, ""));

    ASSERT_TRUE(m_users.RevokeCameraPermissions(40));
    ASSERT_TRUE(m_users.RevokeDevicePermissions(5, 0, "EncodeDevicePlugin"));
    // The count must be back at 0, so revoking removes all the rows that the two grants made.
    EXPECT_EQ(0, Count("UserPermission"));
}

TEST_F(UserConfigTest, ConcurrentPermissionQuestionsWhileUsersChange)
{
    AddUsers(2);
    ASSERT_TRUE(m_users.Login("op1", "pw"));
    std::atomic<bool> stop{false};
    // Asks questions without a pause while the main thread adds and deletes. The answers are
    // ignored because they depend on timing; what matters is that no question meets a half-changed
    // list.
    std::thread reader([&] {
        while (!stop) {
            m_users.HasPermission(Permission::Preview, 1, -1, "");
            std::vector<UserInfo> list;
            m_users.GetUserInfoList(list);
        }
    });
    for (int i = 0; i < 3; ++i) {
        CUser* user = m_users.AddUser("temp" + std::to_string(i), "pw", UserRole::Operator).User();
        ASSERT_NE(nullptr, user);
        ASSERT_TRUE(m_users.DeleteUser(user->GetID()));
    }
    // Deletes the logged-in user while the reader is still asking for that user's rights, the
    // moment at which a pointer to the current user would go stale.
    ASSERT_TRUE(m_users.DeleteUser(2));
    stop = true;
    reader.join();
    EXPECT_EQ(nullptr, m_users.GetCurrentUser());
}

// Another thread may delete a user as soon as AddUser lets go of the list;
// the add must not touch that user afterwards (caught by the thread sanitizer).
TEST_F(UserConfigTest, UserDeletedRightAfterItsAdd)
{
    AddUsers(1);
    configtest::DrainNotices();
    CUserRecorder recorder;
    m_users.AddObserver(&recorder);
    const int rounds = 3;
    // Counts the finished deletions and also names the next target, 2 + deleted. It is atomic
    // because both threads read and write it.
    std::atomic<int> deleted{0};
    // Each add gets the next ID: 2, 3, 4.
    std::thread deleter([&] {
        // DeleteUser fails as long as the user does not exist, so the loop keeps trying and
        // strikes as soon as the add has made the user visible.
        while (deleted < rounds)
            if (m_users.DeleteUser(2 + deleted))
                ++deleted;
    });
    for (int i = 0; i < rounds; ++i) {
        // The pointer is only compared with null. The other thread may already have deleted the
        // user, so nothing may be read through it.
        if (m_users.AddUser("temp", "pw", UserRole::Operator).User() == nullptr) {
            ADD_FAILURE() << "add " << i << " failed with " << LastError();
            // Ends the deleter's loop. Otherwise it would wait for a user who is not coming, and
            // the join below would not return.
            deleted = rounds;
            break;
        }
        // The name "temp" is used in each round, so the next add has to wait for the deletion or
        // it would be refused as a taken name.
        while (deleted <= i)
            std::this_thread::yield();
    }
    deleter.join();
    configtest::DrainNotices();
    m_users.RemoveObserverAndWait(&recorder);
    // An add and the delete that follows it may be announced in either order.
    const std::vector<std::pair<int, int>> received = recorder.Received();
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(1, std::count(received.begin(), received.end(), std::make_pair(0, 2 + i))) << i;
        EXPECT_EQ(1, std::count(received.begin(), received.end(), std::make_pair(1, 2 + i))) << i;
    }
    // With each of the six expected pairs found once, a total of six leaves no room for other
    // notices.
    EXPECT_EQ(2u * rounds, received.size());
}

// A plain test without the fixture, so it empties the tables itself, including System.
TEST(ConfigManagerTest, OneHolderThatLoadsEverything)
{
    dbtest::ClearTables(Db(), {"User", "UserPermission", "System"});
    // One slot for each thread, so they share no variable. The slots are read only after both
    // joins. Both threads may be the first to ask, and still have to get the same holder.
    CConfigManager* seen[2] = {nullptr, nullptr};
    std::thread a([&] { seen[0] = GetConfigManager(); });
    std::thread b([&] { seen[1] = GetConfigManager(); });
    a.join();
    b.join();
    ASSERT_NE(nullptr, seen[0]);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], GetConfigManager());

    // A manager of the test's own, so that Init() and UnInit() do not disturb the shared one that
    // other tests use.
    CConfigManager manager;
    manager.Init();
    std::vector<orka6300::PlanTemplateInfo> templates;
    EXPECT_TRUE(manager.GetPlanTemplateStore()->GetTemplate(&templates, 1));
    EXPECT_EQ(11u, templates.size());
    EXPECT_NE(nullptr, manager.GetUserConfig()->AddUser("root", "pw", 0).User());
    EXPECT_TRUE(manager.GetUserConfig()->Login("root", "pw"));
    // After this the parts can still be reached through the manager, but they are empty: no
    // current user, no "root" in memory, and the template store refuses to answer.
    manager.UnInit();
    EXPECT_EQ(nullptr, manager.GetUserConfig()->GetCurrentUser());
    EXPECT_EQ(nullptr, manager.GetUserConfig()->GetUserByName("root"));
    EXPECT_FALSE(manager.GetPlanTemplateStore()->GetTemplate(&templates, 1));
}

} // namespace
