#include "logical/System/DatabaseSession/LocalLoginFailureSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace LocalLoginFailureSession {

using namespace SessionUtil;

namespace {

// The rows Query reads, newest first: a damaged table of any size gives no more.
const char kNewest[] = "SELECT rowid FROM LocalLoginFailure WHERE typeof(Failures) = 'integer' AND "
                       "typeof(FailedAt) = 'integer' AND FailedAt >= ? ORDER BY FailedAt DESC LIMIT ?";

} // namespace

bool Query(std::int64_t since, std::int64_t now, std::size_t most, int maxFailures, std::vector<Row>& rows)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return IfTable(conn, "LocalLoginFailure", [&] {
        Recordset rs;
        if (!conn->Execute(std::string("SELECT Name, MAX(1, MIN(Failures, ?)), MIN(FailedAt, ?) FROM "
                                       "LocalLoginFailure WHERE rowid IN (") +
                               kNewest + ")",
                           rs, Params{maxFailures, now, since, most}))
            return false;
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back(Row{rs.GetStringField(0), rs.GetIntField(1), rs.GetInt64Field(2)});
        return !rs.Failed();
    });
}

StoreResult Prune(std::int64_t since, std::size_t most)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return conn->Answer(IfTable(conn, "LocalLoginFailure", [&] {
        return conn->Execute(std::string("DELETE FROM LocalLoginFailure WHERE rowid NOT IN (") + kNewest + ")",
                             Params{since, most});
    }));
}

StoreResult Write(const Row& row)
{
    CBaseDBConn* conn = GetSystemDBConn();
    if (row.failures <= 0)
        return conn->Answer(IfTable(conn, "LocalLoginFailure", [&] {
            return conn->Execute("DELETE FROM LocalLoginFailure WHERE Name = ?", Params{row.name});
        }));
    return InSavepoint(conn, "LocalLoginFailureWrite", [&] {
        return conn->Execute("CREATE TABLE IF NOT EXISTS LocalLoginFailure (Name TEXT NOT NULL PRIMARY KEY, "
                             "Failures INTEGER NOT NULL, FailedAt INTEGER NOT NULL)") &&
               conn->Execute("INSERT OR REPLACE INTO LocalLoginFailure (Name, Failures, FailedAt) VALUES (?, ?, ?)",
                             Params{row.name, row.failures, row.failedAt});
    });
}

} // namespace LocalLoginFailureSession
} // namespace orka6300
