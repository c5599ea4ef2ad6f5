#include "logical/System/DatabaseSession/LoginAddressSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace LoginAddressSession {

using namespace SessionUtil;

namespace {

bool HasTable(CBaseDBConn* conn, bool& has)
{
    Recordset rs;
    if (!conn->Execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'LoginAddress'", rs) ||
        rs.IsEOF())
        return false;
    has = rs.GetIntField(0) > 0;
    return true;
}

} // namespace

bool Query(std::vector<Row>& rows)
{
    CBaseDBConn* conn = GetSystemDBConn();
    bool has = false;
    if (!HasTable(conn, has))
        return false;
    if (!has)
        return true;
    Recordset rs;
    if (!conn->Execute("SELECT Name, Address, LoggedInAt FROM LoginAddress WHERE typeof(LoggedInAt) = 'integer'", rs))
        return false;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back(Row{rs.GetStringField(0), rs.GetStringField(1), rs.GetInt64Field(2)});
    return !rs.Failed();
}

bool Write(const std::vector<Row>& kept, const std::vector<std::pair<std::string, std::string>>& forgotten)
{
    CBaseDBConn* conn = GetSystemDBConn();
    return InSavepoint(conn, "LoginAddressWrite", [&] {
        if (!conn->Execute("CREATE TABLE IF NOT EXISTS LoginAddress (Name TEXT NOT NULL, Address TEXT NOT NULL, "
                           "LoggedInAt INTEGER NOT NULL, PRIMARY KEY (Name, Address))"))
            return false;
        for (const auto& [name, address] : forgotten)
            if (!conn->Execute("DELETE FROM LoginAddress WHERE Name = ? AND Address = ?", Params{name, address}))
                return false;
        for (const Row& row : kept)
            if (!conn->Execute("INSERT OR REPLACE INTO LoginAddress (Name, Address, LoggedInAt) VALUES (?, ?, ?)",
                               Params{row.name, row.address, row.loggedInAt}))
                return false;
        return true;
    });
}

} // namespace LoginAddressSession
} // namespace orka6300
