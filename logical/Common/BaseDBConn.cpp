#include "logical/Common/BaseDBConn.h"

#include <atomic>
#include <memory>
#include <mutex>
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

// What each thread met on each connection: its last failure, whether an
// answer has told it yet, and whether it holds a transaction it began.
struct ThreadState
{
    const CBaseDBConn* conn;
    StoreFailure failure;
    bool fresh;
    bool began;
};

ThreadState& StateOf(const CBaseDBConn* conn)
{
    thread_local std::vector<ThreadState> states;
    for (ThreadState& entry : states)
        if (entry.conn == conn)
            return entry;
    states.push_back({conn, StoreFailure(), false, false});
    return states.back();
}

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

} // namespace

// A step that fails while the rows are read is logged like a failed
// statement, once; the record set then reports Failed().
void CBaseDBConn::WatchSteps(Sqlite3DO::CSQLite3Recordset& recordset, CBaseDBConn* conn)
{
    recordset.SetStepErrorHandler([conn](int code, const std::string& message) {
        conn->Failed(Sqlite3DO::CSQlite3Error(code, message), LOG4CXX_LOCATION);
    });
}

CBaseDBConn::CBaseDBConn(const std::string& fileName)
{
    const std::string path = Base::FileUtil::GetCurExeDirUtf8() + fileName;
    try {
        CreatePrivateFileIfMissing(path);
        m_db.Open(path);
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
    }
}

CBaseDBConn::~CBaseDBConn() = default;

void CBaseDBConn::Failed(const Sqlite3DO::CSQlite3Error& error, const log4cxx::spi::LocationInfo& location)
{
    StoreFailure failure{error.GetErrorCode(), error.GetSystemErrno(), error.what()};
    // A write to a file opened to be read only: the system's reason is the open's.
    if (error.IsReadOnlyFile() && failure.systemErrno == 0)
        failure.systemErrno = m_db.ReadOnlyErrno();
    if (!m_db.IsOpen())
        m_openFailure = failure;
    ThreadState& entry = StateOf(this);
    entry.failure = std::move(failure);
    entry.fresh = true;
    LogDatabaseError(error, location);
}

void CBaseDBConn::NotOpen()
{
    ThreadState& entry = StateOf(this);
    entry.failure = m_openFailure;
    entry.fresh = true;
}

StoreResult CBaseDBConn::Answer(bool ok)
{
    ThreadState& entry = StateOf(this);
    const bool fresh = entry.fresh;
    entry.fresh = false;
    if (ok)
        return StoreResult();
    if (!fresh)
        entry.failure = StoreFailure{kNotTheLibrary, 0, "the write was not made"};
    return StoreResult::Refused(entry.failure);
}

void CBaseDBConn::Lock()
{
    if (m_writer.try_lock())
        return;
    ++m_waiting;
    m_writer.lock();
    --m_waiting;
}

bool CBaseDBConn::Execute(const std::string& sql)
{
    CHold hold(*this);
    try {
        if (m_db.ExecDML(sql))
            return true;
        NotOpen();
        return false;
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset)
{
    CHold hold(*this);
    try {
        WatchSteps(recordset, this);
        return m_db.ExecQuery(sql, recordset);
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::Execute(const std::string& sql, const Sqlite3DO::CSQLite3Params& params)
{
    CHold hold(*this);
    try {
        if (m_db.ExecDML(sql, params))
            return true;
        NotOpen();
        return false;
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset,
                          const Sqlite3DO::CSQLite3Params& params)
{
    CHold hold(*this);
    try {
        WatchSteps(recordset, this);
        return m_db.ExecQuery(sql, recordset, params);
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::Prepare(const std::string& sql, Sqlite3DO::CSQLite3Statement& statement)
{
    CHold hold(*this);
    try {
        statement = m_db.PrepareStatement(sql);
        return true;
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::Execute(Sqlite3DO::CSQLite3Statement& statement, const std::function<void()>& bind)
{
    CHold hold(*this);
    try {
        statement.Execute(bind);
        return true;
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::BeginTransaction()
{
    Lock();
    if (Execute("begin immediate;")) {
        StateOf(this).began = true;
        return true;
    }
    m_writer.unlock();
    return false;
}

bool CBaseDBConn::CommitTransaction()
{
    CHold hold(*this);
    ThreadState& entry = StateOf(this);
    if (!entry.began) {
        // Nothing of this thread's to commit: the failure it met tells why.
        entry.fresh = entry.failure.code != 0;
        return false;
    }
    entry.began = false;
    m_writer.unlock();
    // One SQLite rolled back itself (a full disk) leaves nothing to commit:
    // the statement that failed told why.
    if (!m_db.InTransaction()) {
        entry.fresh = entry.failure.code != 0;
        return false;
    }
    const bool committed = Execute("commit");
    // What SQLite did not roll back itself: the statements that joined stay
    // out, as the caller is told.
    if (!committed && m_db.InTransaction() && !m_db.RollbackTransaction())
        ORKA_LOG_ERROR("jw", "%s", "A refused commit could not be rolled back");
    return committed;
}

bool CBaseDBConn::RollbackTransaction()
{
    CHold hold(*this);
    ThreadState& entry = StateOf(this);
    if (!entry.began)
        return true;
    entry.began = false;
    m_writer.unlock();
    return !m_db.InTransaction() || m_db.RollbackTransaction();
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
