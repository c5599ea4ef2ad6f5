#include "logical/Common/SessionUtil.h"

#include <climits>

#include "Base/Log.h"
#include "Base/StringUtil.h"

namespace orka6300 {
namespace SessionUtil {

StoreResult ReadMaxID(CBaseDBConn* conn, const std::string& table, int& maxID)
{
    maxID = -1;
    Recordset rs;
    if (StoreResult read = conn->Execute("SELECT MAX(ID) FROM " + table + " ", rs); !read)
        return read;
    if (rs.IsEOF())
        return Refused("the largest ID cannot be read");
    maxID = rs.GetIntField(0);
    return StoreResult();
}

int GetMaxID(CBaseDBConn* conn, const std::string& table)
{
    int maxID = -1;
    return ReadMaxID(conn, table, maxID) ? maxID : -1;
}

bool NextID(int maxID, int& id)
{
    if (maxID == INT_MAX)
        return false;
    id = (maxID < 0 ? 0 : maxID) + 1;
    return true;
}

StoreResult InSavepoint(CBaseDBConn* conn, const std::string& name, const std::function<StoreResult()>& work)
{
    // From the savepoint to its end no other thread's statement joins it.
    CBaseDBConn::CHold hold(*conn);
    if (StoreResult begun = conn->Execute("SAVEPOINT " + name); !begun)
        return begun;
    StoreResult written = work();
    if (written)
        written = conn->Execute("RELEASE " + name);
    if (written)
        return written;
    // An error SQLite answers by rolling the whole transaction back (a full
    // disk) takes the savepoint with it: nothing is left to roll back to. A
    // rollback that fails is logged; the refusal is told already.
    if (conn->InTransaction() && !(conn->Execute("ROLLBACK TO " + name) && conn->Execute("RELEASE " + name)))
        ORKA_LOG_ERROR("jw", "The savepoint %s could not be rolled back", name.c_str());
    return written;
}

StoreResult ExecuteAll(CBaseDBConn* conn, std::initializer_list<Statement> statements)
{
    for (const Statement& statement : statements)
        if (StoreResult done = conn->Execute(statement.sql, statement.params); !done)
            return done;
    return StoreResult();
}

StoreResult Refused(const char* why) { return StoreResult::Refused(StoreFailure{kNotTheLibrary, 0, why}); }

StoreResult ReadToTheEnd(const Recordset& rs)
{
    return rs.Failed() ? Refused("the rows could not all be read") : StoreResult();
}

StoreResult IfTable(CBaseDBConn* conn, const std::string& table, const std::function<StoreResult()>& work)
{
    Recordset rs;
    if (StoreResult read =
            conn->Execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", rs, Params{table});
        !read)
        return read;
    if (rs.IsEOF())
        return Refused("the list of tables cannot be read");
    return rs.GetIntField(0) == 0 ? StoreResult() : work();
}

std::string Bounded(const std::string& text, std::size_t maxChars)
{
    return Base::StringUtil::Utf8Truncate(text, maxChars);
}

} // namespace SessionUtil
} // namespace orka6300
