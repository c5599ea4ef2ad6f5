/*
 * Keeps client accounts and their rights in the User and UserPermission tables of the System
 * database. Names are turned into Base64 on the way in and back on the way out, and a new password
 * is hashed before a statement carries it. Account writes made of several statements run in a
 * savepoint, and a refusal inside it is returned with its own cause. The ID of a new account comes
 * from the caller; GetLastGivenID bases it on the largest stored ID and on the mark that Delete
 * leaves, so accounts have to be removed through Delete. CheckPassword turns an older Base64
 * password into a hash once it has matched.
 */
#include "logical/System/DatabaseSession/UserSession.h"

#include <algorithm>
#include <climits>

#include <sodium.h>

#include "Base/Encrypt.h"
#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "logical/Common/SecretStore.h"
#include "logical/Common/SessionUtil.h"
#include "logical/System/DatabaseSession/LoginAddressSession.h"

namespace orka6300 {

using namespace SessionUtil;

namespace {

// Every statement that stores or compares a name has to use this form: the comparison "Name <> ?"
// is made on the encoded text, so a name cut or encoded differently would look like a rename.
std::string EncodedName(const std::string& name)
{
    std::string encoded;
    Base::Encrypt::Base64Encode(encoded, CutUtf8Bytes(name, 256));
    return encoded;
}

// The 256 limit here must equal the one CheckPassword applies to its candidate. With different
// limits, a longer password would be hashed from one text and checked against another. On false,
// the callers must not use hash.
bool HashOrLog(const std::string& password, long long id, std::string& hash)
{
    if (SecretStore::HashPassword(CutUtf8Bytes(password, 256), hash))
        return true;
    ORKA_LOG_ERROR("jw", "Password hash error, [User.Password, ID %lld]", id);
    return false;
}

// Earlier versions kept the Base64 text of the password.
bool LegacyMatches(const std::string& stored, const std::string& password)
{
    std::string clear;
    if (!Base::Encrypt::Base64Decode(clear, stored))
        return false;
    // The lengths are compared first because sodium_memcmp reads the same number of bytes from
    // both buffers. Its running time does not depend on where the contents differ.
    const bool equal =
        clear.size() == password.size() && sodium_memcmp(clear.data(), password.data(), clear.size()) == 0;
    // The decoded password is wiped before the string gives its memory back, on a match as well as
    // on a mismatch.
    sodium_memzero(&clear[0], clear.size());
    return equal;
}

// UserIDMark keeps the largest ID a deleted account had. A table of its own,
// made by the first deletion: the shipped database and those of earlier
// versions have none, and the check at start asks only for the shipped tables.
bool HasIDMarkTable(CBaseDBConn* conn)
{
    // A missing table gives a count of 0 here, while a SELECT on UserIDMark itself would be an
    // error.
    Recordset rs;
    return static_cast<bool>(
               conn->Execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'UserIDMark'", rs)) &&
           !rs.IsEOF() && rs.GetIntField(0) > 0;
}

// The addresses an account logged in from are known for its name only:
// they go when the account goes or takes another name, so that no later
// user of that name inherits them. `which` picks the account's row.
StoreResult ForgetAddressesOf(CBaseDBConn* conn, const char* which, const Params& params)
{
    Recordset rs;
    // The text of which becomes part of the statement, so it has to be fixed text from the code,
    // with its values bound through params. Callers must run this before they update or delete the
    // row, because the old name is read from it.
    if (StoreResult read = conn->Execute(std::string("SELECT Name FROM User WHERE ") + which, rs, params); !read)
        return read;
    std::string name;
    // No row is a normal case: the rename callers add "Name <> ?", so an unchanged name selects
    // nothing and its addresses stay. A name that cannot be decoded also ends in success, so it
    // does not block the rename or the deletion.
    if (rs.IsEOF() || !Base::Encrypt::Base64Decode(name, rs.GetStringField(0)))
        return StoreResult();
    return LoginAddressSession::ForgetName(name);
}

} // namespace

namespace UserSession {

// Fields are read by position from SELECT *, so this depends on the column order ID, Name,
// Password, Role, LoginTimes, LastLoginTime. Rows are added to what users already holds, and a
// failed query adds nothing.
void Query(std::vector<UserInfo>& users)
{
    Recordset rs;
    if (!GetSystemDBConn()->Execute("SELECT * FROM User", rs))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        UserInfo info;
        info.ID = rs.GetIntField(0);
        std::string name;
        if (!Base::Encrypt::Base64Decode(name, rs.GetStringField(1))) {
            ORKA_LOG_ERROR("jw", "Base64Decode error, [User.Name, ID %d]", info.ID);
            // One damaged row is logged and left out; the loop still moves on to the next account.
            continue;
        }
        CopyToField(info.Name, name);
        std::string stored = rs.GetStringField(2);
        // Text that is not a hash must at least decode as Base64, the older form. The decoded text
        // serves only this test and is wiped at once; Password receives the stored text, not the
        // clear one.
        if (!SecretStore::IsPasswordHash(stored)) {
            std::string clear;
            const bool valid = Base::Encrypt::Base64Decode(clear, stored);
            sodium_memzero(&clear[0], clear.size());
            if (!valid) {
                ORKA_LOG_ERROR("jw", "Base64Decode error, [User.Password, ID %d]", info.ID);
                continue;
            }
        }
        info.Password.swap(stored);
        info.Role = static_cast<UserRole::Type>(rs.GetIntField(3));
        info.LoginTimes = rs.GetIntField(4);
        info.LastLoginTime = rs.GetDateTimeField(5);
        users.push_back(info);
    }
}

int GetMaxID() { return SessionUtil::GetMaxID(GetSystemDBConn(), "User"); }

StoreResult GetLastGivenID(int& id, std::string& why)
{
    CBaseDBConn* conn = GetSystemDBConn();
    int stored = -1;
    if (StoreResult read = ReadMaxID(conn, "User", stored); !read) {
        why = "the User table cannot be read.";
        return read;
    }
    // The output is set before the mark is read, so after a later refusal id may already hold the
    // largest ID of the User table. Callers have to look at the result before they use it.
    id = stored;
    if (!HasIDMarkTable(conn))
        return StoreResult();
    // A mark that is no ID (text, out of range, negative, empty) is never read as 0:
    // a deleted user's ID would be given again.
    Recordset rs;
    // One query returns the number of marks, the number of damaged ones and the largest. The
    // typeof test catches text as well as NULL. The upper bound INT_MAX is what makes the cast to
    // int below lossless.
    StoreResult read = conn->Execute("SELECT COUNT(*), SUM(typeof(LastID) <> 'integer' OR LastID < 0 OR LastID > ?), "
                                     "MAX(LastID) FROM UserIDMark",
                                     rs, Params{static_cast<long long>(INT_MAX)});
    if (read && rs.IsEOF())
        read = Refused("the UserIDMark table cannot be read");
    if (!read) {
        why = "the UserIDMark table cannot be read.";
        return read;
    }
    // This test comes before the other two fields are read: over an empty table SUM and MAX give
    // NULL, not a number.
    if (rs.GetInt64Field(0) == 0)
        return StoreResult();
    if (rs.GetInt64Field(1) != 0) {
        why = "the UserIDMark table holds a damaged mark.";
        return Refused("the UserIDMark table holds a damaged mark");
    }
    // The larger of the two wins. With accounts up to 7 and a mark of 12 the answer is 12; with
    // accounts up to 15 and the same mark it is 15.
    id = static_cast<int>(std::max<long long>(stored, rs.GetInt64Field(2)));
    return StoreResult();
}

StoreResult Insert(const UserInfo& user, const std::vector<UserPermissionInfo>& rights)
{
    // Hashing comes before the savepoint, so a password that cannot be hashed ends the call with
    // no row touched.
    std::string hash;
    if (!HashOrLog(user.Password, user.ID, hash))
        return Refused("the password could not be hashed");
    CBaseDBConn* conn = GetSystemDBConn();
    // The refused write's own answer is handed on: it holds the cause.
    return InSavepoint(conn, "UserInsert", [&]() -> StoreResult {
        const StoreResult inserted = conn->Write(
            "INSERT INTO User (ID, Name, Password, Role, LoginTimes, LastLoginTime) VALUES (?, ?, ?, ?, ?, ?) ",
            Params{user.ID, EncodedName(FieldText(user.Name)), hash, static_cast<int>(user.Role), user.LoginTimes,
                   Base::TimeUtil::TimeT2StrDatetime(user.LastLoginTime)});
        // The rights are written only after the account row is stored, and they take its ID. A
        // refused right makes the lambda return a refusal, which takes the account row back too.
        return inserted ? UserPermissionSession::Insert(rights, user.ID) : inserted;
    });
}

StoreResult UpdateBasicInfo(const std::string& name, const std::string& password, UserRole::Type role, unsigned int id)
{
    std::string hash;
    if (!HashOrLog(password, id, hash))
        return Refused("the password could not be hashed");
    CBaseDBConn* conn = GetSystemDBConn();
    return InSavepoint(conn, "UserUpdate", [&] {
        // The addresses go first because the old name can be read only until the UPDATE replaces
        // it. A refusal here ends the lambda before the account row is changed.
        if (StoreResult forgot =
                ForgetAddressesOf(conn, "ID = ? AND Name <> ?", Params{static_cast<int>(id), EncodedName(name)});
            !forgot)
            return forgot;
        return conn->Execute("UPDATE User SET Name = ?, Password = ?, Role = ? WHERE ID = ?",
                             Params{EncodedName(name), hash, static_cast<int>(role), static_cast<int>(id)});
    });
}

StoreResult UpdateNameAndRole(const std::string& name, UserRole::Type role, unsigned int id)
{
    CBaseDBConn* conn = GetSystemDBConn();
    // The steps and the savepoint name are those of UpdateBasicInfo, but the statement leaves the
    // Password column out, so no clear password is needed to rename an account or change its role.
    return InSavepoint(conn, "UserUpdate", [&] {
        if (StoreResult forgot =
                ForgetAddressesOf(conn, "ID = ? AND Name <> ?", Params{static_cast<int>(id), EncodedName(name)});
            !forgot)
            return forgot;
        return conn->Execute("UPDATE User SET Name = ?, Role = ? WHERE ID = ?",
                             Params{EncodedName(name), static_cast<int>(role), static_cast<int>(id)});
    });
}

StoreResult UpdateLoginInfo(int loginTimes, std::int64_t lastLoginTime, int id)
{
    return GetSystemDBConn()->Write("UPDATE User SET LoginTimes = ?, LastLoginTime = ? WHERE ID = ?",
                                    Params{loginTimes, Base::TimeUtil::TimeT2StrDatetime(lastLoginTime), id});
}

StoreResult Delete(int id) { return Delete(std::vector<int>{id}); }

StoreResult Delete(const std::vector<int>& ids)
{
    // The rights and the addresses it logged in from go with the account: a
    // later account that gets the same ID or name must not inherit them.
    CBaseDBConn* conn = GetSystemDBConn();
    return InSavepoint(conn, "UserDelete", [&] {
        // The table is made inside the savepoint, before the first deletion needs it. With an
        // empty ids list this is the only statement run.
        StoreResult done = conn->Execute("CREATE TABLE IF NOT EXISTS UserIDMark (LastID INTEGER NOT NULL)");
        for (auto it = ids.begin(); done && it != ids.end(); ++it) {
            const int id = *it;
            // Must precede the deletion of the User row, which holds the name whose addresses are
            // to be forgotten.
            done = ForgetAddressesOf(conn, "ID = ?", Params{id});
            // The last two statements leave the largest ID as the mark. Starting without one,
            // deleting account 5 stores 5; deleting 3 then removes nothing and inserts nothing, as
            // 5 is not below 3; deleting 9 removes 5 and stores 9.
            if (done)
                done = ExecuteAll(conn, {{"DELETE FROM UserPermission WHERE UserID = ? ", Params{id}},
                                         {"DELETE FROM User WHERE ID = ? ", Params{id}},
                                         {"DELETE FROM UserIDMark WHERE LastID < ?", Params{id}},
                                         {"INSERT INTO UserIDMark (LastID) SELECT ? WHERE NOT EXISTS "
                                          "(SELECT 1 FROM UserIDMark WHERE LastID >= ?)",
                                          Params{id, id}}});
        }
        return done;
    });
}

bool CheckPassword(int id, const std::string& password)
{
    // The inner scope ends the recordset before the password check and the UPDATE further down, so
    // the read is not kept open during either.
    std::string stored;
    {
        Recordset rs;
        if (!GetSystemDBConn()->Execute("SELECT Password FROM User WHERE ID = ?", rs, Params{id}))
            return false;
        if (rs.IsEOF())
            return false;
        stored = rs.GetStringField(0);
    }
    // Cut exactly as HashOrLog cuts a new password, so a password over the limit still matches the
    // hash made from it.
    const std::string candidate = CutUtf8Bytes(password, 256);
    if (SecretStore::IsPasswordHash(stored))
        return SecretStore::VerifyPasswordHash(stored, candidate);
    if (!LegacyMatches(stored, candidate)) {
        // A refusal costs a hash check here too, so its time does not tell
        // an account of an earlier version from others.
        SecretStore::VerifyAgainstNoHash(candidate);
        return false;
    }
    // A store that refuses the hash keeps the earlier form, which still opens.
    std::string hash;
    // The UPDATE runs only when a hash was made. Whatever happens here, the password has already
    // matched, so the answer stays true; an account left in the older form gets another try at its
    // next match.
    if (HashOrLog(candidate, id, hash) &&
        !GetSystemDBConn()->Execute("UPDATE User SET Password = ? WHERE ID = ?", Params{hash, id}))
        ORKA_LOG_WARN("jw", "The password of user %d keeps its earlier form", id);
    return true;
}

void CheckAgainstNoAccount(const std::string& password)
{
    SecretStore::VerifyAgainstNoHash(CutUtf8Bytes(password, 256));
}

StoreResult BeginTransaction() { return GetSystemDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetSystemDBConn()->CommitTransaction(); }

} // namespace UserSession

namespace UserPermissionSession {

void QueryByUser(std::vector<UserPermissionInfo>& permissions, int userID)
{
    // Cleared before the query, so a failed read leaves the user with an empty list and not with
    // the rights of an earlier call.
    permissions.clear();
    permissions.reserve(256);
    Recordset rs;
    if (!GetSystemDBConn()->Execute("SELECT * FROM UserPermission WHERE UserID = ?", rs, Params{userID}))
        return;
    for (; !rs.IsEOF(); rs.MoveNext())
        permissions.emplace_back(rs.GetIntField(1), rs.GetIntField(2), rs.GetIntField(3), rs.GetStringField(4));
}

bool Exists(int permissionType, int iParam, int iParam2, const std::string& sParam, int userID)
{
    Recordset rs;
    // A query that fails counts as a right the user does not have. All five values must match; a
    // right on the same camera with another SParam is not found.
    if (!GetSystemDBConn()->Execute("SELECT * FROM UserPermission WHERE (PermissionType = ? AND IParam = ? AND "
                                    "IParam2 = ? AND SParam = ? AND UserID = ?) ",
                                    rs, Params{permissionType, iParam, iParam2, sParam, userID}))
        return false;
    return !rs.IsEOF() && rs.GetIntField(0) != 0;
}

StoreResult Insert(const std::vector<UserPermissionInfo>& permissions, int userID)
{
    // Opens no savepoint of its own: rows stored before a refused one stay unless the caller
    // undoes them. UserSession::Insert and Replace call it inside theirs for that reason. An empty
    // list is a success.
    CBaseDBConn* conn = GetSystemDBConn();
    for (const UserPermissionInfo& p : permissions)
        if (StoreResult inserted = conn->Execute(
                "INSERT INTO UserPermission (UserID, PermissionType, IParam, IParam2, SParam) VALUES (?, ?, ?, ?, ?)",
                Params{userID, p.PermissionType, p.IParam, p.IParam2, p.SParam});
            !inserted)
            return inserted;
    return StoreResult();
}

StoreResult DeleteByUser(int userID)
{
    return GetSystemDBConn()->Write("DELETE FROM UserPermission WHERE UserID = ? ", Params{userID});
}

StoreResult Replace(const std::vector<UserPermissionInfo>& permissions, int userID)
{
    // The refused write's own answer is handed on: it holds the cause.
    return InSavepoint(GetSystemDBConn(), "PermissionSave", [&]() -> StoreResult {
        const StoreResult deleted = DeleteByUser(userID);
        return deleted ? Insert(permissions, userID) : deleted;
    });
}

StoreResult GrantChannelToAdministrators(int cameraID)
{
    // Only these rights are granted; 6 and 11 are not among them. The numbers are constants of
    // this function, so they may be written into the statement text, while the camera ID is bound.
    static const int kChannelRights[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14};
    std::string sql = "INSERT INTO UserPermission(UserID, PermissionType, IParam, SParam) ";
    Params params;
    for (int right : kChannelRights) {
        // An empty params means the first SELECT, which needs no UNION before it. Each pass adds
        // one SELECT and one bound camera ID, so placeholders and values stay equal in number. Two
        // administrators get 2 x 12 = 24 rows from a single statement, which is stored whole or
        // not at all.
        if (!params.empty())
            sql += "UNION ";
        sql += "SELECT User.ID, " + std::to_string(right) + ", ?, '' FROM User WHERE User.Role = 1 ";
        params.emplace_back(cameraID);
    }
    return GetSystemDBConn()->Write(sql, params);
}

StoreResult DeleteChannelPermissions(int cameraID)
{
    // Removes the rights of every user on the camera, not just those of administrators. The range
    // 1 to 14 also covers 6 and 11, which GrantChannelToAdministrators does not give.
    return GetSystemDBConn()->Write(
        "DELETE FROM UserPermission WHERE PermissionType >= ? AND PermissionType <= ? AND IParam = ? ",
        Params{1, 14, cameraID});
}

StoreResult GrantDeviceToAdministrators(int iParam, int iParam2, const std::string& sParam)
{
    // Each half of the UNION has three placeholders of its own, hence the values are listed twice.
    // Two administrators get four rows, 100 and 101 for each.
    return GetSystemDBConn()->Write(
        "INSERT INTO UserPermission(UserID, PermissionType, IParam, IParam2, SParam) SELECT User.ID, 100, ?, ?, ? "
        "FROM User WHERE User.Role = 1 UNION SELECT User.ID, 101, ?, ?, ? FROM User WHERE User.Role = 1 ",
        Params{iParam, iParam2, sParam, iParam, iParam2, sParam});
}

StoreResult DeleteDevicePermissions(int iParam, int iParam2, const std::string& sParam)
{
    // All three parts of the device key have to match what was granted. The range takes in just
    // the two device rights, for users of any role.
    return GetSystemDBConn()->Write("DELETE FROM UserPermission WHERE PermissionType >= ? AND PermissionType <= ? AND "
                                    "IParam = ? AND IParam2 = ? AND SParam = ? ",
                                    Params{100, 101, iParam, iParam2, sParam});
}

StoreResult BeginTransaction() { return GetSystemDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetSystemDBConn()->CommitTransaction(); }

} // namespace UserPermissionSession
} // namespace orka6300
