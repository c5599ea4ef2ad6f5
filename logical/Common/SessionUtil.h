#pragma once

// Helpers shared by the table sessions.

#include <functional>
#include <initializer_list>
#include <string>

#include "logical/Common/BaseDBConn.h"

namespace orka6300 {
namespace SessionUtil {

using Params = Sqlite3DO::CSQLite3Params;
using Recordset = Sqlite3DO::CSQLite3Recordset;

// MAX(ID) of a table: 0 when it has no rows; refused, with maxID -1, when
// the query failed (the caller must not add a row then).
[[nodiscard]] StoreResult ReadMaxID(CBaseDBConn* conn, const std::string& table, int& maxID);
// The same as a number: -1 when the query failed.
int GetMaxID(CBaseDBConn* conn, const std::string& table);

// The ID after maxID (a negative one counts as 0); false when it would pass
// the largest int: no new row fits then.
bool NextID(int maxID, int& id);

// Runs work's statements inside the savepoint name of conn, which nests in a
// caller's transaction: all of them stand or none does. Refused with the
// answer of the write that work was refused with (its own error), or with
// the savepoint's when that cannot be released (an outermost one commits,
// which a full disk refuses); nothing of work is kept then. The calling
// thread holds conn throughout: work must not wait for another thread that
// needs it.
[[nodiscard]] StoreResult InSavepoint(CBaseDBConn* conn, const std::string& name,
                                      const std::function<StoreResult()>& work);

// A statement and its values, one of several that ExecuteAll runs.
struct Statement
{
    std::string sql;
    Params params;
};
// Runs the statements in order while each is taken: the first refusal's
// answer, the later ones not run.
[[nodiscard]] StoreResult ExecuteAll(CBaseDBConn* conn, std::initializer_list<Statement> statements);

// Taken when the rows were read to their end; refused when a read error
// (logged already) ended them.
[[nodiscard]] StoreResult ReadToTheEnd(const Recordset& rs);

// A refusal that no statement gave (a value that cannot be stored), with its text.
StoreResult Refused(const char* why);

// For a table made by its first write: runs work when the table exists.
// Taken when it does not; refused when that cannot be read or work is.
[[nodiscard]] StoreResult IfTable(CBaseDBConn* conn, const std::string& table,
                                  const std::function<StoreResult()>& work);

// A text column with a bound of maxChars characters: cut on a character boundary.
std::string Bounded(const std::string& text, std::size_t maxChars);

// "(1 != 1 OR <column> = ? ...)" for every ID, with the IDs appended to params.
template <class Container>
std::string InList(const char* column, const Container& ids, Params& params)
{
    std::string text = "(1 != 1";
    for (int id : ids) {
        text += " OR ";
        text += column;
        text += " = ?";
        params.emplace_back(id);
    }
    text += ")";
    return text;
}

} // namespace SessionUtil
} // namespace orka6300
