#include "logical/System/DatabaseSession/LocalLoginFailureSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace LocalLoginFailureSession {

using namespace SessionUtil;

namespace {

// The rows Query reads: of each name its newest (a damaged table may hold
// several), whose count and time are numbers from `since` on; of those the
// owners' all and the newest `most` of the other names. A damaged or flooded
// table of any size gives no more, and keeps the owners' counts.
std::string Kept(std::int64_t since, std::size_t most, const std::vector<std::string>& owners, Params& params)
{
    std::string owned = "(1 != 1";
    for (const std::string& name : owners) {
        owned += " OR Name = ?";
        params.emplace_back(name);
    }
    owned += ")";
    params.emplace_back(since);
    params.emplace_back(static_cast<long long>(most));
    return "SELECT rowid FROM (SELECT rowid, Owned, ROW_NUMBER() OVER (PARTITION BY Owned ORDER BY FailedAt DESC, "
           "rowid DESC) AS Rank FROM (SELECT rowid, " +
           owned +
           " AS Owned, FailedAt, ROW_NUMBER() OVER (PARTITION BY Name ORDER BY FailedAt DESC, rowid DESC) AS Newest "
           "FROM LocalLoginFailure WHERE typeof(Failures) = 'integer' AND typeof(FailedAt) = 'integer' AND FailedAt "
           ">= ?) WHERE Newest = 1) WHERE Owned OR Rank <= ?";
}

} // namespace

bool Query(std::int64_t since, std::int64_t now, std::size_t most, const std::vector<std::string>& owners,
           int maxFailures, std::vector<Row>& rows)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return static_cast<bool>(IfTable(conn, "LocalLoginFailure", [&] {
        Params params{maxFailures, now};
        const std::string kept = Kept(since, most, owners, params);
        Recordset rs;
        if (StoreResult read = conn->Execute("SELECT Name, MAX(1, MIN(Failures, ?)), MIN(FailedAt, ?) FROM "
                                             "LocalLoginFailure WHERE rowid IN (" +
                                                 kept + ")",
                                             rs, params);
            !read)
            return read;
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back(Row{rs.GetStringField(0), rs.GetIntField(1), rs.GetInt64Field(2)});
        return ReadToTheEnd(rs);
    }));
}

StoreResult Prune(std::int64_t since, std::size_t most, const std::vector<std::string>& owners)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return IfTable(conn, "LocalLoginFailure", [&] {
        Params params;
        const std::string kept = Kept(since, most, owners, params);
        return conn->Execute("DELETE FROM LocalLoginFailure WHERE rowid NOT IN (" + kept + ")", params);
    });
}

StoreResult Write(const Row& row)
{
    CBaseDBConn* conn = GetSystemDBConn();
    if (row.failures <= 0)
        return IfTable(conn, "LocalLoginFailure",
                       [&] { return conn->Execute("DELETE FROM LocalLoginFailure WHERE Name = ?", Params{row.name}); });
    return InSavepoint(conn, "LocalLoginFailureWrite", [&] {
        // A table made otherwise (without its key) may hold more rows of the name: they go with it.
        return ExecuteAll(conn, {{"CREATE TABLE IF NOT EXISTS LocalLoginFailure (Name TEXT NOT NULL PRIMARY KEY, "
                                  "Failures INTEGER NOT NULL, FailedAt INTEGER NOT NULL)",
                                  {}},
                                 {"DELETE FROM LocalLoginFailure WHERE Name = ?", Params{row.name}},
                                 {"INSERT INTO LocalLoginFailure (Name, Failures, FailedAt) VALUES (?, ?, ?)",
                                  Params{row.name, row.failures, row.failedAt}}});
    });
}

} // namespace LocalLoginFailureSession
} // namespace orka6300
