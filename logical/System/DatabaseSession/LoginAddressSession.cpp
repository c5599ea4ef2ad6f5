/*
 * Keeps the addresses and times of logins by user name in the LoginAddress table. Reading and
 * pruning share one subselect, so the rows pruning keeps are those a read with the same limits
 * would return. The table may not exist until the first write creates it, so the other calls go
 * through IfTable.
 */
#include "logical/System/DatabaseSession/LoginAddressSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace LoginAddressSession {

using namespace SessionUtil;

namespace {

// The rows Query reads, newest first: a damaged table of any size gives no more.
const char kNewest[] = "SELECT rowid FROM LoginAddress WHERE typeof(LoggedInAt) = 'integer' AND LoggedInAt >= ? "
                       "ORDER BY LoggedInAt DESC LIMIT ?";

} // namespace

// Rows are appended to what the vector already holds, and those read before a failure stay in it.
bool Query(std::int64_t since, std::int64_t now, std::size_t most, std::vector<Row>& rows)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return static_cast<bool>(IfTable(conn, "LoginAddress", [&] {
        Recordset rs;
        // The parameters follow the order of the question marks: now for the MIN, then since and
        // most inside kNewest. With now 1000, a stored time of 1500 is returned as 1000.
        if (StoreResult read = conn->Execute(
                std::string("SELECT Name, Address, MIN(LoggedInAt, ?) FROM LoginAddress WHERE rowid IN (") + kNewest +
                    ")",
                rs, Params{now, since, most});
            !read)
            return read;
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back(Row{rs.GetStringField(0), rs.GetStringField(1), rs.GetInt64Field(2)});
        return ReadToTheEnd(rs);
    }));
}

StoreResult Prune(std::int64_t since, std::int64_t now, std::size_t most)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return IfTable(conn, "LoginAddress", [&] {
        return InSavepoint(conn, "LoginAddressPrune", [&] {
            // The delete must run first, while the stored times still rank the rows as Query ranks
            // them. With now 1000, most 1 and times 1500 and 1200, the row of 1500 stays and
            // becomes 1000; updating first would make both 1000 and leave the choice open.
            return ExecuteAll(
                conn,
                {{std::string("DELETE FROM LoginAddress WHERE rowid NOT IN (") + kNewest + ")", Params{since, most}},
                 {"UPDATE LoginAddress SET LoggedInAt = ? WHERE LoggedInAt > ?", Params{now, now}}});
        });
    });
}

StoreResult Write(const std::vector<Row>& kept, const std::vector<std::pair<std::string, std::string>>& forgotten)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return InSavepoint(conn, "LoginAddressWrite", [&] {
        if (StoreResult made =
                conn->Execute("CREATE TABLE IF NOT EXISTS LoginAddress (Name TEXT NOT NULL, Address "
                              "TEXT NOT NULL, LoggedInAt INTEGER NOT NULL, PRIMARY KEY (Name, Address))");
            !made)
            return made;
        // Deletes come before inserts, so a pair given in both lists ends up stored.
        for (const auto& [name, address] : forgotten)
            if (StoreResult deleted =
                    conn->Execute("DELETE FROM LoginAddress WHERE Name = ? AND Address = ?", Params{name, address});
                !deleted)
                return deleted;
        for (const Row& row : kept)
            if (StoreResult written =
                    conn->Execute("INSERT OR REPLACE INTO LoginAddress (Name, Address, LoggedInAt) VALUES (?, ?, ?)",
                                  Params{row.name, row.address, row.loggedInAt});
                !written)
                return written;
        return StoreResult();
    });
}

StoreResult ForgetName(const std::string& name)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return IfTable(conn, "LoginAddress",
                   [&] { return conn->Execute("DELETE FROM LoginAddress WHERE Name = ?", Params{name}); });
}

} // namespace LoginAddressSession
} // namespace orka6300
