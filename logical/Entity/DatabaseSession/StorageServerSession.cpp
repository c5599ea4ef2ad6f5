/*
 * Reads and writes the entity database's storage servers, their events and their guard flags, with
 * no state kept here between calls. Login texts pass through SecretStore in both directions, so
 * the caller's records hold clear text while the writes bind the sealed form. Both server updates
 * meet in one statement builder, and both event updates meet in one row writer. Results travel as
 * StoreResult for the writes, whereas the queries fill the caller's list or flag. Several writes
 * that belong together need the transaction calls or InOneWrite around them.
 */
#include "logical/Entity/DatabaseSession/StorageServerSession.h"

#include "Base/Log.h"
#include "logical/Common/SecretStore.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;

namespace {

// Seals both login texts; false (logged, nothing to write) when one fails.
bool SealLogin(const std::string& userName, const std::string& password, std::string& sealedName,
               std::string& sealedPassword)
{
    // Both texts are sealed before any SQL is run, so a failure on the password cannot leave a new
    // user name stored beside the old password.
    if (!SecretStore::Seal(userName, sealedName)) {
        ORKA_LOG_ERROR("RWD", "The storage server name encode is failed!");
        return false;
    }
    if (!SecretStore::Seal(password, sealedPassword)) {
        ORKA_LOG_ERROR("RWD", "The storage server password encode is failed!");
        return false;
    }
    return true;
}

// Builds the UPDATE behind both server updates. Values are bound by position, so params must
// follow the question marks: seven fixed columns, then SN when sn is given, then the ID. That
// makes nine values with sn and eight without. A null sn leaves the stored SN as it is.
StoreResult WriteServer(const std::string& name, int loginMode, const std::string& loginAddress, int loginPort,
                        const std::string& userName, const std::string& password, const std::string& loginServerID,
                        const std::string* sn, long long id)
{
    std::string sealedName, sealedPassword;
    if (!SealLogin(userName, password, sealedName, sealedPassword))
        return Refused("the login could not be sealed");
    Params params{name, loginMode, loginAddress, loginPort, sealedName, sealedPassword, loginServerID};
    std::string sql = "UPDATE StorageServer SET Name = ?, LoginMode = ?, LoginAddress = ?, LoginPort = ?, "
                      "UserName = ?, UserPwd = ?, LoginServerID = ?";
    // The optional column must come before the WHERE text, and its value before the ID in params;
    // swapping either would bind the ID to SN.
    if (sn) {
        sql += ", SN = ?";
        params.emplace_back(*sn);
    }
    sql += " WHERE ID = ? ";
    params.emplace_back(id);
    return GetEntityDBConn()->Write(sql, params);
}

} // namespace

namespace StorageServerSession {

// Appends to servers without clearing it first. A failed SELECT leaves the list unchanged and is
// not reported. Columns are read by index, so the table must keep its order, from the ID at 0 to
// the SN at 8.
void Query(std::vector<StorageServerInfo>& servers)
{
    Recordset rs;
    if (!GetEntityDBConn()->Execute("SELECT * FROM StorageServer ", rs))
        return;
    // What the rewrite after the loop needs: the ID and the login in clear, copied out because the
    // record set is finished by then.
    struct Legacy
    {
        int id;
        std::string userName, password;
    };
    std::vector<Legacy> legacy; // rows still in the earlier Base64 form
    for (; !rs.IsEOF(); rs.MoveNext()) {
        StorageServerInfo info;
        info.ID = rs.GetIntField(0);
        CopyToRowField(info.Name, rs.GetStringField(1));
        info.LoginMode = rs.GetIntField(2);
        CopyToRowField(info.LoginAddress, rs.GetStringField(3));
        info.LoginPort = static_cast<std::uint16_t>(rs.GetIntField(4));
        std::string userName, password;
        // A row whose login cannot be unsealed is left out of the list but stays in the table. The
        // continue still runs MoveNext in the loop header, so the remaining rows are read.
        if (!SecretStore::Unseal(rs.GetStringField(5), userName)) {
            ORKA_LOG_ERROR("RWD", "The storage server name decode is failed!");
            continue;
        }
        CopyToRowField(info.UserName, userName);
        if (!SecretStore::Unseal(rs.GetStringField(6), password)) {
            ORKA_LOG_ERROR("RWD", "The storage server password decode is failed!");
            continue;
        }
        CopyToRowField(info.UserPwd, password);
        CopyToRowField2(info.LoginServerID, rs.GetStringField(7));
        CopyToRowField2(info.SN, rs.GetStringField(8));
        // One unsealed text is enough to queue the row, since the rewrite seals both. A sealed
        // name beside a Base64 password is therefore written again as a pair.
        if (!SecretStore::IsSealed(rs.GetStringField(5)) || !SecretStore::IsSealed(rs.GetStringField(6)))
            legacy.push_back({info.ID, userName, password});
        servers.push_back(info);
    }
    // The SELECT is finished before the rewrite starts, so the UPDATEs do not run while this
    // record set still has the table open.
    rs.Finalize();
    // Earlier versions stored the login as Base64: sealed from now on.
    for (const Legacy& row : legacy) {
        // Whatever happens here does not change the answer: the server is already in the caller's
        // list with its clear login, and a failed rewrite is tried again at the next Query.
        std::string sealedName, sealedPassword;
        // A row the store refuses to seal now stays readable as it is.
        if (SealLogin(row.userName, row.password, sealedName, sealedPassword) &&
            !GetEntityDBConn()->Execute("UPDATE StorageServer SET UserName = ?, UserPwd = ? WHERE ID = ?",
                                        Params{sealedName, sealedPassword, row.id}))
            ORKA_LOG_WARN("RWD", "The storage server %d keeps its earlier login form", row.id);
    }
}

int GetMaxID() { return SessionUtil::GetMaxID(GetEntityDBConn(), "StorageServer"); }

// The row takes the ID already in the record. Nothing here picks one, so the caller has to have
// chosen it, for instance from GetMaxID.
StoreResult Insert(const StorageServerInfo& server)
{
    std::string sealedName, sealedPassword;
    if (!SealLogin(FieldText(server.UserName), FieldText(server.UserPwd), sealedName, sealedPassword))
        return Refused("the login could not be sealed");
    return GetEntityDBConn()->Write(
        "INSERT INTO StorageServer (ID, Name, LoginMode, LoginAddress, LoginPort, UserName, UserPwd, "
        "LoginServerID, SN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ",
        Params{server.ID, FieldText(server.Name), server.LoginMode, FieldText(server.LoginAddress),
               static_cast<int>(server.LoginPort), sealedName, sealedPassword, FieldText(server.LoginServerID),
               FieldText(server.SN)});
}

// Passes a null sn, so the stored SN survives this update. The limits count bytes, not characters:
// 255 for the login server ID and 64 for the other texts. The login is cut before it is sealed, so
// its limit applies to the clear text.
StoreResult UpdateBasicInfo(const std::string& name, int loginMode, const std::string& loginAddress,
                            std::uint16_t loginPort, const std::string& userName, const std::string& password,
                            const std::string& loginServerID, unsigned int id)
{
    // Every value is cut as the record's field would cut it.
    return WriteServer(CutUtf8Bytes(name, 64), loginMode, CutUtf8Bytes(loginAddress, 64), loginPort,
                       CutUtf8Bytes(userName, 64), CutUtf8Bytes(password, 64), CutUtf8Bytes(loginServerID, 255),
                       nullptr, static_cast<int>(id));
}

StoreResult Update(const StorageServerInfo& server)
{
    // Kept in a local because WriteServer takes the SN by pointer, and the string has to live
    // until that call returns.
    const std::string sn = FieldText(server.SN);
    return WriteServer(FieldText(server.Name), server.LoginMode, FieldText(server.LoginAddress), server.LoginPort,
                       FieldText(server.UserName), FieldText(server.UserPwd), FieldText(server.LoginServerID), &sn,
                       server.ID);
}

StoreResult Delete(int id) { return GetEntityDBConn()->Write("DELETE FROM StorageServer WHERE ID = ? ", Params{id}); }

StoreResult BeginTransaction() { return GetEntityDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetEntityDBConn()->CommitTransaction(); }

// Only success or failure is passed on; the error inside the StoreResult is dropped by the cast.
bool RollbackTransaction() { return static_cast<bool>(GetEntityDBConn()->RollbackTransaction()); }

} // namespace StorageServerSession

namespace StorageServerEventSession {

// Appends the server's events in ascending EventType order. A failed query adds nothing, which
// looks the same to the caller as a server without events.
void Query(std::vector<StorageServerEventInfo>& events, int storageServerID)
{
    Recordset rs;
    if (!GetEntityDBConn()->Execute("SELECT * FROM StorageServerEvent WHERE StorageServerID = ? ORDER BY EventType ASC",
                                    rs, Params{storageServerID}))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        StorageServerEventInfo info;
        info.ID = rs.GetIntField(0);
        info.StorageServerID = rs.GetIntField(1);
        info.EventType = rs.GetIntField(2);
        // Flags are stored as integers; any value other than 0 reads as true, while the writes
        // below store 1 or 0.
        info.TriggerAlarmSound = rs.GetIntField(3) != 0;
        info.TriggerSendEmail = rs.GetIntField(4) != 0;
        events.push_back(info);
    }
}

int GetMaxID() { return SessionUtil::GetMaxID(GetEntityDBConn(), "StorageServerEvent"); }

StoreResult ReadMaxID(int& maxID) { return SessionUtil::ReadMaxID(GetEntityDBConn(), "StorageServerEvent", maxID); }

// Stops at the first refusal and does not undo the rows before it. With three events and the
// second refused, the first stays unless the caller has wrapped the call in InOneWrite or a
// transaction. An empty list succeeds without a write.
StoreResult Insert(const std::vector<StorageServerEventInfo>& events)
{
    CBaseDBConn* conn = GetEntityDBConn();
    for (const StorageServerEventInfo& e : events) {
        // The last three trigger columns get a fixed 0; Query does not read them back.
        if (StoreResult inserted = conn->Execute(
                "INSERT INTO StorageServerEvent (ID, StorageServerID, EventType, TriggerAlarmSound, TriggerSendEmail, "
                "TriggerEMap, TriggerVideo, TriggerTVWall) VALUES (?, ?, ?, ?, ?, 0, 0, 0) ",
                Params{e.ID, e.StorageServerID, e.EventType, e.TriggerAlarmSound ? 1 : 0, e.TriggerSendEmail ? 1 : 0});
            !inserted)
            return inserted;
    }
    return StoreResult();
}

namespace {

// Leaves StorageServerID out of the statement, so an update cannot move an event to another
// server. It works on the connection it is given, which lets the list form run it inside its
// savepoint.
StoreResult WriteEvent(CBaseDBConn* conn, const StorageServerEventInfo& e)
{
    return conn->Execute(
        "UPDATE StorageServerEvent SET EventType = ?, TriggerAlarmSound = ?, TriggerSendEmail = ? WHERE ID = ?",
        Params{e.EventType, e.TriggerAlarmSound ? 1 : 0, e.TriggerSendEmail ? 1 : 0, e.ID});
}

} // namespace

StoreResult Update(const StorageServerEventInfo& e)
{
    CBaseDBConn* conn = GetEntityDBConn();
    return WriteEvent(conn, e);
}

StoreResult Update(const std::vector<StorageServerEventInfo>& events)
{
    CBaseDBConn* conn = GetEntityDBConn();
    // The refused result returned from the lambda is what makes the savepoint take back the
    // earlier rows. With events A, B and C and B refused, A is undone and C is not tried.
    return InSavepoint(conn, "StorageServerEventSave", [&] {
        for (const StorageServerEventInfo& e : events)
            if (StoreResult written = WriteEvent(conn, e); !written)
                return written;
        return StoreResult();
    });
}

StoreResult Delete(int id)
{
    return GetEntityDBConn()->Write("DELETE FROM StorageServerEvent WHERE ID = ? ", Params{id});
}

StoreResult BeginTransaction() { return GetEntityDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetEntityDBConn()->CommitTransaction(); }

StoreResult InOneWrite(const std::function<StoreResult()>& work)
{
    // The name differs from the savepoint of the list update, which keeps the two apart when that
    // update runs inside work.
    return InSavepoint(GetEntityDBConn(), "StorageServerEventWrite", work);
}

} // namespace StorageServerEventSession

namespace StorageServerGuardSession {

// False stands for a failed query as well as for a missing row, and the caller cannot tell them
// apart.
bool Query(bool& autoGuard, int storageServerID)
{
    Recordset rs;
    if (!GetEntityDBConn()->Execute("SELECT * FROM StorageServerGuard WHERE StorageServerID  = ?", rs,
                                    Params{storageServerID}))
        return false;
    if (rs.IsEOF())
        return false;
    autoGuard = rs.GetIntField(1) != 0;
    return true;
}

StoreResult Insert(bool autoGuard, int storageServerID)
{
    return GetEntityDBConn()->Write("INSERT INTO StorageServerGuard (StorageServerID , AutoGuard) VALUES (?, ?) ",
                                    Params{storageServerID, autoGuard ? 1 : 0});
}

// An UPDATE that matches no row changes nothing, so a server without a guard row needs Insert
// first.
StoreResult Update(bool autoGuard, int storageServerID)
{
    return GetEntityDBConn()->Write("UPDATE StorageServerGuard SET AutoGuard = ? WHERE StorageServerID  = ?",
                                    Params{autoGuard ? 1 : 0, storageServerID});
}

} // namespace StorageServerGuardSession
} // namespace orka6300
