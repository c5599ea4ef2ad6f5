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
    {
        std::lock_guard<std::mutex> lock(m_failureMutex);
        m_lastFailure = error.what();
    }
    LogDatabaseError(error, location);
}

std::string CBaseDBConn::GetLastFailure() const
{
    std::lock_guard<std::mutex> lock(m_failureMutex);
    return m_lastFailure;
}

bool CBaseDBConn::Execute(const std::string& sql)
{
    try {
        return m_db.ExecDML(sql);
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset)
{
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
    try {
        return m_db.ExecDML(sql, params);
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::Execute(const std::string& sql, Sqlite3DO::CSQLite3Recordset& recordset,
                          const Sqlite3DO::CSQLite3Params& params)
{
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
    try {
        statement.Execute(bind);
        return true;
    } catch (const Sqlite3DO::CSQlite3Error& error) {
        Failed(error, LOG4CXX_LOCATION);
        return false;
    }
}

bool CBaseDBConn::BeginTransaction() { return m_db.BeginTransaction(); }

bool CBaseDBConn::CommitTransaction()
{
    // One SQLite rolled back itself (a full disk) leaves nothing to commit.
    if (!m_db.InTransaction())
        return false;
    if (m_db.CommitTransaction())
        return true;
    int code = 0;
    std::string message;
    if (m_db.GetLastError(code, message))
        Failed(Sqlite3DO::CSQlite3Error(code, message), LOG4CXX_LOCATION);
    // What SQLite did not roll back itself: the statements that joined stay
    // out, as the caller is told.
    if (m_db.InTransaction())
        m_db.RollbackTransaction();
    return false;
}

bool CBaseDBConn::RollbackTransaction() { return m_db.RollbackTransaction(); }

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
