#include "logical/Common/BaseDBConn.h"

#include <atomic>
#include <memory>
#include <mutex>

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

} // namespace

// A step that fails while the rows are read is logged like a failed
// statement, once; the record set then reports Failed().
void CBaseDBConn::WatchSteps(Sqlite3DO::CSQLite3Recordset& recordset, CBaseDBConn* conn)
{
    recordset.SetStepErrorHandler([conn](int code, const std::string& message) {
        (void)conn->Failed(Sqlite3DO::CSQlite3Error(code, message), LOG4CXX_LOCATION);
    });
}

CBaseDBConn::CBaseDBConn(const std::string& fileName)
{
    const std::string path = Base::FileUtil::GetCurExeDirUtf8() + fileName;
    try {
        CreatePrivateFileIfMissing(path);
        m_db.Open(path);
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        m_openFailure = Failed(error, LOG4CXX_LOCATION).Failure();
    }
}

CBaseDBConn::~CBaseDBConn() = default;

StoreResult CBaseDBConn::Failed(const Sqlite3DO::CSQlite3Error& error, const log4cxx::spi::LocationInfo& location)
{
    StoreFailure failure{error.GetErrorCode(), error.GetSystemErrno(), error.what()};
    // A write to a file opened to be read only: the system's reason is the open's.
    if (error.IsReadOnlyFile() && failure.systemErrno == 0)
        failure.systemErrno = m_db.ReadOnlyErrno();
    LogDatabaseError(error, location);
    // The owner's statement after which SQLite rolled the transaction back
    // tells its commit why. A thread that cannot take the lock owns nothing;
    // a read of later rows may fail outside any statement's hold.
    std::unique_lock<std::recursive_mutex> hold(m_writer, std::try_to_lock);
    if (hold.owns_lock() && m_owner == std::this_thread::get_id() && !m_db.InTransaction() && m_rolledBackBy.code == 0)
        m_rolledBackBy = failure;
    return StoreResult::Refused(std::move(failure));
}

void CBaseDBConn::Lock()
{
    if (m_writer.try_lock())
        return;
    ++m_waiting;
    m_writer.lock();
    --m_waiting;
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

StoreResult CBaseDBConn::Query(Sqlite3DO::CSQLite3Recordset& recordset, const std::function<bool()>& run)
{
    CHold hold(*this);
    // A failure at the first row is this query's answer; later rows' are
    // only logged.
    StoreResult answer;
    recordset.SetStepErrorHandler([&](int code, const std::string& message) {
        answer = Failed(Sqlite3DO::CSQlite3Error(code, message), LOG4CXX_LOCATION);
    });
    try {
        const bool ran = run();
        WatchSteps(recordset, this);
        return ran || !answer ? answer : NotOpen();
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        WatchSteps(recordset, this);
        return Failed(error, LOG4CXX_LOCATION);
    }
}

StoreResult CBaseDBConn::Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset)
{
    return Query(recordset, [&] { return m_db.ExecQuery(sql, recordset); });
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
    return Query(recordset, [&] { return m_db.ExecQuery(sql, recordset, params); });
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
    Lock();
    StoreResult begun = Execute("begin immediate;");
    if (begun) {
        m_owner = std::this_thread::get_id();
        m_rolledBackBy = StoreFailure();
    } else {
        m_writer.unlock();
    }
    return begun;
}

StoreResult CBaseDBConn::CommitTransaction()
{
    CHold hold(*this);
    // Nothing of this thread's to commit.
    if (m_owner != std::this_thread::get_id())
        return StoreResult::Refused(StoreFailure{kNotTheLibrary, 0, "no transaction of this thread is open"});
    m_owner = std::thread::id();
    m_writer.unlock();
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
    m_writer.unlock();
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
