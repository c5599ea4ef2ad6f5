#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Base/Log.h"
#include "Base/Noncopyable.h"
#include "Sqlite3DO/SQLite3Database.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {

// One database file of the program folder, shared by every thread, one
// writer at a time: a thread's transaction or savepoint holds the connection
// from its begin to its end, and a statement of another thread waits until
// then, so no thread's statement joins a transaction it does not own (nor is
// rolled back with it). Threads take the connection in the order they asked
// for it, so a writer that lets go between slices of a long write lets a
// waiting thread in before its next slice. A thread holding it must never
// wait for another thread that needs the store. A store kept with a
// write-ahead log gives each thread a connection of its own for its queries:
// a SELECT of a thread that holds no transaction reads the file as last
// committed, beside the writer, without waiting for it. Each statement
// answers with its own StoreResult, so a refusal reaches its caller as a value and never mixes
// with another thread's: taken, or refused with the failing step's SQLite
// code, errno and text (on a connection that never opened, the open's). A
// failed statement is logged once at level Fatal; nothing from SQLite
// reaches a caller as an exception. A query whose rows end on a read error
// (damaged page) is logged the same way: refused when it fails at the first
// row, and the record set's Failed() tells after any later one.
class CBaseDBConn
{
public:
    // Opens program folder + fileName; a file it has to create gets mode 0600.
    explicit CBaseDBConn(const std::string& fileName);
    ~CBaseDBConn();
    CBaseDBConn(const CBaseDBConn&) = delete;
    CBaseDBConn& operator=(const CBaseDBConn&) = delete;

    [[nodiscard]] StoreResult Execute(const std::string& sql);
    [[nodiscard]] StoreResult Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset);
    // Statements with "?" placeholders, filled with the values in order.
    [[nodiscard]] StoreResult Execute(const std::string& sql, const Sqlite3DO::CSQLite3Params& params);
    [[nodiscard]] StoreResult Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset,
                                      const Sqlite3DO::CSQLite3Params& params);

    // One write whose answer the session hands up as it is.
    [[nodiscard]] StoreResult Write(const std::string& sql) { return Execute(sql); }
    [[nodiscard]] StoreResult Write(const std::string& sql, const Sqlite3DO::CSQLite3Params& params)
    {
        return Execute(sql, params);
    }

    // A statement a writer of many rows keeps and runs again and again (see
    // CSQLite3Statement); refused, logged, when it cannot be prepared.
    [[nodiscard]] StoreResult Prepare(const std::string& sql, Sqlite3DO::CSQLite3Statement& statement);
    // Runs a kept statement with the values bind binds; refused, logged, on failure.
    [[nodiscard]] StoreResult Execute(Sqlite3DO::CSQLite3Statement& statement, const std::function<void()>& bind);

    // The transaction belongs to the thread that began it, which holds the
    // connection until its commit or rollback (other threads' statements
    // wait). A commit the file refuses (a full disk) is logged like a failed
    // statement and rolls the transaction back: the connection is never left
    // inside it. A transaction SQLite rolled back itself (a statement refused
    // by a full disk) commits nothing: the commit is refused with that
    // statement's failure. A commit or rollback of a thread that began none
    // changes nothing (the commit is refused); a rollback is refused only
    // when the file refused it.
    [[nodiscard]] StoreResult BeginTransaction();
    [[nodiscard]] StoreResult CommitTransaction();
    [[nodiscard]] StoreResult RollbackTransaction();
    bool InTransaction() const { return m_db.InTransaction(); }

    // Holds the connection for the calling thread while it lives (again for a
    // thread holding it already): for statements that stand or fall
    // together, as a savepoint's.
    class CHold
    {
    public:
        explicit CHold(CBaseDBConn& conn) : m_conn(conn) { m_conn.m_turns.Take(); }
        ~CHold() { m_conn.m_turns.Give(); }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

    private:
        CBaseDBConn& m_conn;
    };
    // Another thread waits for the one holding the connection now: a writer
    // of many rows ends its slice sooner.
    bool Wanted() const { return m_turns.Wanted(); }

    bool IsOpen() const { return m_db.IsOpen(); }

    // Puts the file into write-ahead-log mode (kept with the file) and, once
    // it is there, lets each thread's queries read beside the writer; false
    // when the file keeps another mode, given in mode ("" when unknown).
    bool UseWriteAheadLog(std::string& mode);

private:
    // Who holds the connection, and who comes next: a thread takes it again
    // at once while it holds it; other threads take it in the order they
    // asked.
    class CTurns
    {
    public:
        void Take();
        // Ends one Take of the holding thread.
        void Give();
        bool HeldHere() const;
        bool Wanted() const { return m_waiting.load(std::memory_order_relaxed) > 0; }

    private:
        mutable std::mutex m_mutex;
        std::condition_variable m_turn;
        std::thread::id m_holder;
        int m_depth = 0;
        std::uint64_t m_next = 0;    // turns handed out
        std::uint64_t m_serving = 0; // the turn that holds, or takes it next
        std::atomic<int> m_waiting{0};
    };
    class CReaders;

    // Runs a query whose first row tells whether it failed, on the calling
    // thread's own connection when it may read there.
    StoreResult Query(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset,
                      const std::function<bool(Sqlite3DO::CSQLite3Database&)>& run);
    // The calling thread's own connection for sql, or null: the query goes
    // through the shared one.
    Sqlite3DO::CSQLite3Database* ReaderFor(const std::string& sql);
    static void WatchSteps(Sqlite3DO::CSQLite3Recordset& recordset, CBaseDBConn* conn);
    // Logs the failure once and answers it.
    StoreResult Failed(const Sqlite3DO::CSQlite3Error& error, const log4cxx::spi::LocationInfo& location);
    // The answer of a statement on a connection that never opened.
    StoreResult NotOpen() const { return StoreResult::Refused(m_openFailure); }

    Sqlite3DO::CSQLite3Database m_db;
    StoreFailure m_openFailure;
    CTurns m_turns;
    const std::shared_ptr<CReaders> m_readers;
    std::atomic<bool> m_readBeside{false}; // the file keeps a write-ahead log
    // The open transaction's: the thread that began it and the failure of
    // its statement after which SQLite had rolled it back. Read and written
    // only by the thread holding the connection.
    std::thread::id m_owner;
    StoreFailure m_rolledBackBy;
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
