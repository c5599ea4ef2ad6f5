#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "Base/Log.h"
#include "Base/Noncopyable.h"
#include "Sqlite3DO/SQLite3Database.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {

// One database file of the program folder, shared by every thread. A failed
// statement is logged once at level Fatal and reported as false; nothing
// from SQLite reaches a caller as an exception. A query whose rows end on a
// read error (damaged page) is logged the same way: Execute returns false
// when it fails at the first row, and the record set's Failed() tells
// after any later one.
class CBaseDBConn
{
public:
    // Opens program folder + fileName; a file it has to create gets mode 0600.
    explicit CBaseDBConn(const std::string& fileName);
    ~CBaseDBConn();
    CBaseDBConn(const CBaseDBConn&) = delete;
    CBaseDBConn& operator=(const CBaseDBConn&) = delete;

    // A statement's bool is false when it failed; the failure is kept for the
    // calling thread (Answer, GetThreadFailure), never for another. A session
    // answers its callers with Write or Answer, never with these bools.
    bool Execute(const std::string& sql);
    bool Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset);
    // Statements with "?" placeholders, filled with the values in order.
    bool Execute(const std::string& sql, const Sqlite3DO::CSQLite3Params& params);
    bool Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset,
                 const Sqlite3DO::CSQLite3Params& params);

    // A statement a writer of many rows keeps and runs again and again (see
    // CSQLite3Statement); false, logged, when it cannot be prepared.
    bool Prepare(const std::string& sql, Sqlite3DO::CSQLite3Statement& statement);
    // Runs a kept statement with the values bind binds; false, logged, on failure.
    bool Execute(Sqlite3DO::CSQLite3Statement& statement, const std::function<void()>& bind);

    // One write, answered with its own error when refused.
    StoreResult Write(const std::string& sql) { return Answer(Execute(sql)); }
    StoreResult Write(const std::string& sql, const Sqlite3DO::CSQLite3Params& params)
    {
        return Answer(Execute(sql, params));
    }
    // The answer of the statements this thread ran since its last answer
    // (ok: whether they all went through): refused with the error of the one
    // that failed.
    StoreResult Answer(bool ok);
    // The last failure this thread met on this connection (empty for none):
    // for a caller told of a refusal by a code, not by the answer.
    StoreFailure GetThreadFailure() const;

    // The transaction belongs to the connection: statements of every thread
    // join it until the commit (or rollback). A commit the file refuses (a
    // full disk) is logged like a failed statement and rolls the transaction
    // back: the connection is never left inside it. False when refused, the
    // failure kept as a statement's (Answer).
    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    bool InTransaction() const { return m_db.InTransaction(); }

    bool IsOpen() const { return m_db.IsOpen(); }

private:
    static void WatchSteps(Sqlite3DO::CSQLite3Recordset& recordset, CBaseDBConn* conn);
    void Failed(const Sqlite3DO::CSQlite3Error& error, const log4cxx::spi::LocationInfo& location);
    // The failure of a statement on a connection that never opened.
    void NotOpen();

    Sqlite3DO::CSQLite3Database m_db;
    StoreFailure m_openFailure;
};

class CEntityDBConn : private Base::CNoncopyable, public CBaseDBConn
{
public:
    CEntityDBConn() : CBaseDBConn("Entity") {}
};

class CSystemDBConn : private Base::CNoncopyable, public CBaseDBConn
{
public:
    CSystemDBConn() : CBaseDBConn("System") {}
};

class CLocalDBConn : private Base::CNoncopyable, public CBaseDBConn
{
public:
    CLocalDBConn() : CBaseDBConn("Local") {}
};

// The one connection of each database, opened on first call and kept until
// the process exits. Never null.
CBaseDBConn* GetEntityDBConn();
CBaseDBConn* GetSystemDBConn();
CBaseDBConn* GetLocalDBConn();

} // namespace orka6300
