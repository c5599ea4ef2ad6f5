#include "logical/Common/BaseDBConn.h"

#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "logical/Common/RowField.h"

namespace orka6300 {

namespace {

void LogDatabaseError(const Sqlite3DO::CSQlite3Error& error, const log4cxx::spi::LocationInfo& location)
{
    const std::string text = Base::details::FormatLog("data base error, error code: %d, error message: %s",
                                                      error.GetErrorCode(), error.what());
    Base::details::CLog::Fatal("jw", CutUtf8Bytes(text, 1023), location);
}

// SQLite would create a missing file with the umask's mode; the databases
// hold the installation's users and credentials, so only the owner reads them.
void CreatePrivateFileIfMissing(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

// The refusal of a commit when the transaction ended before it and no
// statement of its owner told why.
StoreFailure NotMade() { return StoreFailure{kNotTheLibrary, 0, "the write was not made"}; }

template <class Conn>
CBaseDBConn* Accessor(std::atomic<CBaseDBConn*>& instance, std::unique_ptr<Conn>& owner, std::mutex& mutex)
{
    CBaseDBConn* conn = instance.load(std::memory_order_acquire);
    if (conn)
        return conn;
    std::lock_guard<std::mutex> lock(mutex);
    conn = instance.load(std::memory_order_relaxed);
    if (!conn) {
        owner.reset(new Conn);
        conn = owner.get();
        instance.store(conn, std::memory_order_release);
    }
    return conn;
}

// A statement that only reads: one that may write, or change a setting of
// the connection that runs it, goes through the shared connection.
bool IsSelect(const std::string& sql)
{
    std::size_t at = 0;
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at])))
        ++at;
    static const char kSelect[] = "SELECT";
    for (const char* c = kSelect; *c != '\0'; ++c, ++at)
        if (at >= sql.size() || std::toupper(static_cast<unsigned char>(sql[at])) != *c)
            return false;
    return at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]));
}

} // namespace

// The connections the threads read through beside the writer, one a thread,
// opened at its first query and closed when it ends (or with the store).
class CBaseDBConn::CReaders : public std::enable_shared_from_this<CReaders>
{
public:
    explicit CReaders(std::string path) : m_path(std::move(path)) {}

    // Null when it cannot be opened: the thread reads through the writer.
    Sqlite3DO::CSQLite3Database* OfThisThread()
    {
        const std::thread::id me = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return nullptr;
        auto found = m_byThread.find(me);
        if (found != m_byThread.end())
            return found->second.get();
        // Opened, and its log and schema read, before it serves a query: a
        // file it cannot read now (a volume that refuses) leaves the thread
        // reading through the writer, as it did.
        auto db = std::make_unique<Sqlite3DO::CSQLite3Database>();
        try {
            db->Open(m_path, false);
            Sqlite3DO::CSQLite3Recordset schema;
            if (!db->ExecQuery("SELECT 1 FROM sqlite_master LIMIT 1", schema))
                return nullptr;
        } catch (const Sqlite3DO::CSQlite3Error&) {
            return nullptr;
        }
        ThreadEnd().stores.push_back(weak_from_this());
        return m_byThread.emplace(me, std::move(db)).first->second.get();
    }

    // Before the writer closes.
    void CloseAll()
    {
        std::unordered_map<std::thread::id, std::unique_ptr<Sqlite3DO::CSQLite3Database>> open;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            open.swap(m_byThread);
        }
    }

private:
    // Closes the connections of a thread when it ends.
    struct CThreadEnd
    {
        std::vector<std::weak_ptr<CReaders>> stores;
        ~CThreadEnd()
        {
            for (const std::weak_ptr<CReaders>& store : stores)
                if (std::shared_ptr<CReaders> readers = store.lock())
                    readers->Forget(std::this_thread::get_id());
        }
    };
    static CThreadEnd& ThreadEnd()
    {
        thread_local CThreadEnd end;
        return end;
    }
    void Forget(std::thread::id thread)
    {
        std::unique_ptr<Sqlite3DO::CSQLite3Database> db;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_byThread.find(thread);
        if (found == m_byThread.end())
            return;
        db = std::move(found->second);
        m_byThread.erase(found);
    }

    const std::string m_path;
    std::mutex m_mutex;
    bool m_closed = false;
    std::unordered_map<std::thread::id, std::unique_ptr<Sqlite3DO::CSQLite3Database>> m_byThread;
};

void CBaseDBConn::CTurns::Take()
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_depth > 0 && m_holder == me) {
        ++m_depth;
        return;
    }
    const std::uint64_t turn = m_next++;
    if (turn != m_serving) {
        m_waiting.fetch_add(1, std::memory_order_relaxed);
        m_turn.wait(lock, [&] { return turn == m_serving; });
        m_waiting.fetch_sub(1, std::memory_order_relaxed);
    }
    m_holder = me;
    m_depth = 1;
}

void CBaseDBConn::CTurns::Give()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (--m_depth > 0)
        return;
    m_holder = std::thread::id();
    ++m_serving;
    const bool waiting = m_waiting.load(std::memory_order_relaxed) > 0;
    lock.unlock();
    if (waiting)
        m_turn.notify_all();
}

bool CBaseDBConn::CTurns::HeldHere() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_depth > 0 && m_holder == std::this_thread::get_id();
}

// A step that fails while the rows are read is logged like a failed
// statement, once; the record set then reports Failed().
void CBaseDBConn::WatchSteps(Sqlite3DO::CSQLite3Recordset& recordset, CBaseDBConn* conn)
{
    recordset.SetStepErrorHandler([conn](int code, const std::string& message) {
        (void)conn->Failed(Sqlite3DO::CSQlite3Error(code, message), LOG4CXX_LOCATION);
    });
}

CBaseDBConn::CBaseDBConn(const std::string& fileName)
    : m_readers(std::make_shared<CReaders>(Base::FileUtil::GetCurExeDirUtf8() + fileName))
{
    const std::string path = Base::FileUtil::GetCurExeDirUtf8() + fileName;
    try {
        CreatePrivateFileIfMissing(path);
        m_db.Open(path);
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        m_openFailure = Failed(error, LOG4CXX_LOCATION).Failure();
    }
}

CBaseDBConn::~CBaseDBConn() { m_readers->CloseAll(); }

StoreResult CBaseDBConn::Failed(const Sqlite3DO::CSQlite3Error& error, const log4cxx::spi::LocationInfo& location)
{
    StoreFailure failure{error.GetErrorCode(), error.GetSystemErrno(), error.what()};
    // A write to a file opened to be read only: the system's reason is the open's.
    if (error.IsReadOnlyFile() && failure.systemErrno == 0)
        failure.systemErrno = m_db.ReadOnlyErrno();
    LogDatabaseError(error, location);
    // The owner's statement after which SQLite rolled the transaction back
    // tells its commit why. A thread that does not hold the connection owns
    // nothing; a read of later rows may fail outside any statement's hold.
    if (m_turns.HeldHere() && m_owner == std::this_thread::get_id() && !m_db.InTransaction() &&
        m_rolledBackBy.code == 0)
        m_rolledBackBy = failure;
    return StoreResult::Refused(std::move(failure));
}

StoreResult CBaseDBConn::Execute(const std::string& sql)
{
    CHold hold(*this);
    try {
        return m_db.ExecDML(sql) ? StoreResult() : NotOpen();
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        return Failed(error, LOG4CXX_LOCATION);
    }
}

Sqlite3DO::CSQLite3Database* CBaseDBConn::ReaderFor(const std::string& sql)
{
    // A thread inside its own transaction reads what it wrote; one whose own
    // connection is still in an earlier query would read the file as it was then.
    if (!m_readBeside.load(std::memory_order_acquire) || !IsSelect(sql) || m_turns.HeldHere())
        return nullptr;
    Sqlite3DO::CSQLite3Database* reader = m_readers->OfThisThread();
    return reader != nullptr && !reader->Reading() ? reader : nullptr;
}

StoreResult CBaseDBConn::Query(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset,
                               const std::function<bool(Sqlite3DO::CSQLite3Database&)>& run)
{
    Sqlite3DO::CSQLite3Database* reader = ReaderFor(sql);
    std::optional<CHold> hold;
    if (reader == nullptr)
        hold.emplace(*this);
    // A failure at the first row is this query's answer; later rows' are
    // only logged.
    StoreResult answer;
    recordset.SetStepErrorHandler([&](int code, const std::string& message) {
        answer = Failed(Sqlite3DO::CSQlite3Error(code, message), LOG4CXX_LOCATION);
    });
    try {
        const bool ran = run(reader != nullptr ? *reader : m_db);
        WatchSteps(recordset, this);
        return ran || !answer ? answer : NotOpen();
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        WatchSteps(recordset, this);
        return Failed(error, LOG4CXX_LOCATION);
    }
}

StoreResult CBaseDBConn::Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset)
{
    return Query(sql, recordset, [&](Sqlite3DO::CSQLite3Database& db) { return db.ExecQuery(sql, recordset); });
}

StoreResult CBaseDBConn::Execute(const std::string& sql, const Sqlite3DO::CSQLite3Params& params)
{
    CHold hold(*this);
    try {
        return m_db.ExecDML(sql, params) ? StoreResult() : NotOpen();
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        return Failed(error, LOG4CXX_LOCATION);
    }
}

StoreResult CBaseDBConn::Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset,
                                 const Sqlite3DO::CSQLite3Params& params)
{
    return Query(sql, recordset, [&](Sqlite3DO::CSQLite3Database& db) { return db.ExecQuery(sql, recordset, params); });
}

StoreResult CBaseDBConn::Prepare(const std::string& sql, Sqlite3DO::CSQLite3Statement& statement)
{
    CHold hold(*this);
    if (!m_db.IsOpen())
        return NotOpen();
    try {
        statement = m_db.PrepareStatement(sql);
        return StoreResult();
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        return Failed(error, LOG4CXX_LOCATION);
    }
}

StoreResult CBaseDBConn::Execute(Sqlite3DO::CSQLite3Statement& statement, const std::function<void()>& bind)
{
    CHold hold(*this);
    try {
        statement.Execute(bind);
        return StoreResult();
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        return Failed(error, LOG4CXX_LOCATION);
    }
}

StoreResult CBaseDBConn::BeginTransaction()
{
    m_turns.Take();
    StoreResult begun = Execute("begin immediate;");
    if (begun) {
        m_owner = std::this_thread::get_id();
        m_rolledBackBy = StoreFailure();
    } else {
        m_turns.Give();
    }
    return begun;
}

bool CBaseDBConn::UseWriteAheadLog(std::string& mode)
{
    Sqlite3DO::CSQLite3Recordset rs;
    mode.clear();
    if (Execute("PRAGMA journal_mode = WAL", rs) && !rs.IsEOF())
        mode = rs.GetStringField(0);
    rs.Finalize();
    if (mode != "wal")
        return false;
    m_readBeside.store(true, std::memory_order_release);
    return true;
}

StoreResult CBaseDBConn::CommitTransaction()
{
    CHold hold(*this);
    // Nothing of this thread's to commit.
    if (m_owner != std::this_thread::get_id())
        return StoreResult::Refused(StoreFailure{kNotTheLibrary, 0, "no transaction of this thread is open"});
    m_owner = std::thread::id();
    m_turns.Give();
    // One SQLite rolled back itself (a full disk) leaves nothing to commit:
    // the statement that failed tells why.
    if (!m_db.InTransaction())
        return StoreResult::Refused(m_rolledBackBy.code != 0 ? m_rolledBackBy : NotMade());
    StoreResult committed = Execute("commit");
    // What SQLite did not roll back itself: the statements that joined stay
    // out, as the caller is told.
    if (!committed && m_db.InTransaction() && !m_db.RollbackTransaction())
        ORKA_LOG_ERROR("jw", "%s", "A refused commit could not be rolled back");
    return committed;
}

StoreResult CBaseDBConn::RollbackTransaction()
{
    CHold hold(*this);
    if (m_owner != std::this_thread::get_id())
        return StoreResult();
    m_owner = std::thread::id();
    m_turns.Give();
    if (!m_db.InTransaction() || m_db.RollbackTransaction())
        return StoreResult();
    // Still held: no other thread's statement came between.
    StoreFailure failure{kNotTheLibrary, 0, "the transaction could not be rolled back"};
    int code = 0;
    std::string message;
    if (m_db.GetLastError(code, message))
        failure = StoreFailure{code, 0, message};
    return StoreResult::Refused(std::move(failure));
}

CBaseDBConn* GetEntityDBConn()
{
    static std::atomic<CBaseDBConn*> instance{nullptr};
    static std::unique_ptr<CEntityDBConn> owner;
    static std::mutex mutex;
    return Accessor(instance, owner, mutex);
}

CBaseDBConn* GetSystemDBConn()
{
    static std::atomic<CBaseDBConn*> instance{nullptr};
    static std::unique_ptr<CSystemDBConn> owner;
    static std::mutex mutex;
    return Accessor(instance, owner, mutex);
}

CBaseDBConn* GetLocalDBConn()
{
    static std::atomic<CBaseDBConn*> instance{nullptr};
    static std::unique_ptr<CLocalDBConn> owner;
    static std::mutex mutex;
    return Accessor(instance, owner, mutex);
}

} // namespace orka6300
