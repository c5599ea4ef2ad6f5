#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "Base/Log.h"
#include "Base/Noncopyable.h"
#include "Sqlite3DO/SQLite3Database.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {

// One database file of the program folder, shared by every thread, one
// writer at a time: a thread's transaction or savepoint holds the connection
// from its begin to its end, and a statement of another thread waits until
// then, so no thread's statement joins a transaction it does not own (nor is
// rolled back with it). A thread holding it must never wait for another
// thread that needs the store. A failed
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
    // calling thread (Answer), never for another. A session
    // answers its callers with Write or Answer, never with these bools.
    [[nodiscard]] bool Execute(const std::string& sql);
    [[nodiscard]] bool Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset);
    // Statements with "?" placeholders, filled with the values in order.
    [[nodiscard]] bool Execute(const std::string& sql, const Sqlite3DO::CSQLite3Params& params);
    [[nodiscard]] bool Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset,
                               const Sqlite3DO::CSQLite3Params& params);

    // A statement a writer of many rows keeps and runs again and again (see
    // CSQLite3Statement); false, logged, when it cannot be prepared.
    [[nodiscard]] bool Prepare(const std::string& sql, Sqlite3DO::CSQLite3Statement& statement);
    // Runs a kept statement with the values bind binds; false, logged, on failure.
    [[nodiscard]] bool Execute(Sqlite3DO::CSQLite3Statement& statement, const std::function<void()>& bind);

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

    // The transaction belongs to the thread that began it, which holds the
    // connection until its commit or rollback (other threads' statements
    // wait). A commit the file refuses (a full disk) is logged like a failed
    // statement and rolls the transaction back: the connection is never left
    // inside it. False when refused, the failure kept as a statement's
    // (Answer). A commit or rollback of a thread that began none changes
    // nothing; a rollback is false only when the file refused it.
    [[nodiscard]] bool BeginTransaction();
    [[nodiscard]] bool CommitTransaction();
    [[nodiscard]] bool RollbackTransaction();
    bool InTransaction() const { return m_db.InTransaction(); }

    // Holds the connection for the calling thread while it lives (again for a
    // thread holding it already): for statements that stand or fall
    // together, as a savepoint's.
    class CHold
    {
    public:
        explicit CHold(CBaseDBConn& conn) : m_conn(conn) { m_conn.Lock(); }
        ~CHold() { m_conn.m_writer.unlock(); }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

    private:
        CBaseDBConn& m_conn;
    };
    // Threads waiting now for another thread's hold to end.
    int WaitingThreads() const { return m_waiting.load(); }

    bool IsOpen() const { return m_db.IsOpen(); }

private:
    static void WatchSteps(Sqlite3DO::CSQLite3Recordset& recordset, CBaseDBConn* conn);
    void Failed(const Sqlite3DO::CSQlite3Error& error, const log4cxx::spi::LocationInfo& location);
    // The failure of a statement on a connection that never opened.
    void NotOpen();
    void Lock();

    Sqlite3DO::CSQLite3Database m_db;
    StoreFailure m_openFailure;
    std::recursive_mutex m_writer;
    std::atomic<int> m_waiting{0};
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
