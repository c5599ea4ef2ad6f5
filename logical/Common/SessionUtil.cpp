#include "logical/Common/SessionUtil.h"

#include <climits>

#include "Base/Log.h"
#include "Base/StringUtil.h"

namespace orka6300 {
namespace SessionUtil {

int GetMaxID(CBaseDBConn* conn, const std::string& table)
{
    Recordset rs;
    if (!conn->Execute("SELECT MAX(ID) FROM " + table + " ", rs) || rs.IsEOF())
        return -1;
    return rs.GetIntField(0);
}

bool NextID(int maxID, int& id)
{
    if (maxID == INT_MAX)
        return false;
    id = (maxID < 0 ? 0 : maxID) + 1;
    return true;
}

StoreResult InSavepoint(CBaseDBConn* conn, const std::string& name, const std::function<bool()>& work)
{
    // From the savepoint to its end no other thread's statement joins it.
    CBaseDBConn::CHold hold(*conn);
    if (!conn->Execute("SAVEPOINT " + name))
        return conn->Answer(false);
    if (work() && conn->Execute("RELEASE " + name))
        return conn->Answer(true);
    StoreResult refused = conn->Answer(false);
    // An error SQLite answers by rolling the whole transaction back (a full
    // disk) takes the savepoint with it: nothing is left to roll back to. A
    // rollback that fails is logged; the refusal is told already.
    if (conn->InTransaction() && !(conn->Execute("ROLLBACK TO " + name) && conn->Execute("RELEASE " + name)))
        ORKA_LOG_ERROR("jw", "The savepoint %s could not be rolled back", name.c_str());
    return refused;
}

StoreResult InSavepoint(CBaseDBConn* conn, const std::string& name, const std::function<StoreResult()>& work)
{
    StoreResult answer;
    StoreResult written = InSavepoint(conn, name, [&] {
        answer = work();
        return static_cast<bool>(answer);
    });
    return answer ? written : answer;
}

StoreResult Refused(const char* why) { return StoreResult::Refused(StoreFailure{kNotTheLibrary, 0, why}); }

bool IfTable(CBaseDBConn* conn, const std::string& table, const std::function<bool()>& work)
{
    Recordset rs;
    if (!conn->Execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", rs, Params{table}) ||
        rs.IsEOF())
        return false;
    return rs.GetIntField(0) == 0 || work();
}

std::string Bounded(const std::string& text, std::size_t maxChars)
{
    return Base::StringUtil::Utf8Truncate(text, maxChars);
}

} // namespace SessionUtil
} // namespace orka6300
