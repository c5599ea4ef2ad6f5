#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "Sqlite3DO/SQLite3Param.h"
#include "Sqlite3DO/SQLite3Recordset.h"
#include "Sqlite3DO/SQLite3Statement.h"
#include "Sqlite3DO/SQlite3Error.h"

namespace Sqlite3DO {

// One open SQLite database file. The library runs serialized, so one object
// may be shared by every thread, and a transaction belongs to the connection,
// not to the thread that began it.
class CSQLite3Database
{
public:
    CSQLite3Database();
    ~CSQLite3Database();
    CSQLite3Database(const CSQLite3Database&) = delete;
    CSQLite3Database& operator=(const CSQLite3Database&) = delete;

    // Throws CSQlite3Error when the file cannot be opened; a missing file is
    // made unless create is false.
    void Open(const std::string& pathUtf8, bool create = true);
    bool Close();
    bool IsOpen() const { return m_db != nullptr; }

    // One or more statements; false when not open, throws on an SQLite error.
    // A thrown error is the failing call's own, whatever other threads do.
    bool ExecDML(const std::string& sql);
    // One statement whose "?" placeholders take the values in order.
    bool ExecDML(const std::string& sql, const CSQLite3Params& params);
    // Prepares one query into the record set and moves to its first row;
    // false when that first step failed (see the record set's Failed).
    bool ExecQuery(const std::string& sql, CSQLite3Recordset& recordset);
    bool ExecQuery(const std::string& sql, CSQLite3Recordset& recordset, const CSQLite3Params& params);
    // One statement prepared to be bound and run many times; throws on an
    // SQLite error or when not open.
    CSQLite3Statement PrepareStatement(const std::string& sql);

    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    // A transaction (or savepoint) is open; false too when SQLite has rolled
    // one back by itself after an error such as a full disk.
    bool InTransaction() const;
    // A query of this connection has begun and not ended (its record set is
    // still being read): the connection's reads see the file as it was then.
    bool Reading() const;

    bool GetLastError(int& code, std::string& message) const;
    // Why the file was opened to be read only (the system's errno for opening
    // it to write); 0 when it is open to be written.
    int ReadOnlyErrno() const { return m_readOnlyErrno; }
    static std::string GetVersion();

private:
    sqlite3_stmt* Prepare(const std::string& sql, const CSQLite3Params& params);
    // copyTexts: the statement outlives params (a query steps on after
    // ExecQuery returns), so SQLite must keep its own copy of each text.
    void Bind(sqlite3_stmt* stmt, const CSQLite3Params& params, bool copyTexts);
    void ClearStatementCache();
    [[noreturn]] void ThrowLastError() const;

    sqlite3* m_db;
    int m_readOnlyErrno = 0;
    // Prepared bound statements by text, reused by ExecDML: parsing costs
    // more than the work of a one-row insert. Guarded by m_cacheMutex, since
    // a statement is bound, stepped and reset as one unit.
    std::mutex m_cacheMutex;
    std::unordered_map<std::string, sqlite3_stmt*> m_statementCache;
};

} // namespace Sqlite3DO
