#include "Sqlite3DO/SQLite3Database.h"

#include <cerrno>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "zut/zut.h"

namespace Sqlite3DO {

namespace {
const int kBusyTimeoutMs = 5000;
// SQLite's page cache is left to grow a page as it is read. Taken whole at a
// connection's first read, it wrote through 2 MB at every open, most of it
// never used by a check or a small store, and each page touched the first
// time costs a page fault: thousands at every start.
} // namespace

namespace {

const std::size_t kStatementCacheSize = 64;

int Run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Holds the connection's own (recursive) mutex from a call to the reading of
// its error: another thread's call in between would put its own there.
class CCallLock
{
public:
    explicit CCallLock(sqlite3* db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~CCallLock() { sqlite3_mutex_leave(m_mutex); }
    CCallLock(const CCallLock&) = delete;
    CCallLock& operator=(const CCallLock&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

} // namespace

CSQLite3Database::CSQLite3Database() : m_db(nullptr) {}

CSQLite3Database::~CSQLite3Database() { Close(); }

void CSQLite3Database::Open(const std::string& pathUtf8, bool create)
{
    if (m_db)
        Close();
    // Serialized mode whatever the library's default, so one handle serves every thread.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(pathUtf8.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        const CSQlite3Error error = m_db ? CSQlite3Error::Last(m_db) : CSQlite3Error(SQLITE_NOMEM, "out of memory");
        Close();
        m_db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // SQLite opens a file it may not write to be read, and forgets why; a
    // write is then refused without the system's reason, so it is kept here.
    m_readOnlyErrno = 0;
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        const int fd = ZUT_OpenRegularFile(pathUtf8.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd >= 0)
            ::close(fd);
        else
            m_readOnlyErrno = errno;
    }
    // Another connection (an export copying the file, a second reader) may hold
    // the file briefly: wait for it instead of losing the statement.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

bool CSQLite3Database::Close()
{
    if (!m_db)
        return true;
    Run(m_db, "commit");
    ClearStatementCache();
    // A statement a writer still keeps (CSQLite3Statement) holds the
    // connection until it is finalized; the close completes then.
    if (sqlite3_close_v2(m_db) != SQLITE_OK)
        return false;
    m_db = nullptr;
    return true;
}

bool CSQLite3Database::ExecDML(const std::string& sql)
{
    if (!m_db)
        return false;
    CCallLock lock(m_db);
    if (Run(m_db, sql.c_str()) == SQLITE_OK)
        return true;
    ThrowLastError();
}

bool CSQLite3Database::ExecDML(const std::string& sql, const CSQLite3Params& params)
{
    if (!m_db)
        return false;
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    CCallLock callLock(m_db);
    sqlite3_stmt* stmt = nullptr;
    bool cached = false;
    auto found = m_statementCache.find(sql);
    if (found != m_statementCache.end()) {
        stmt = found->second;
        cached = true;
    } else {
        if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
            ThrowLastError();
        if (!stmt)
            return true;
        if (m_statementCache.size() < kStatementCacheSize) {
            m_statementCache.emplace(sql, stmt);
            cached = true;
        }
    }
    auto release = [stmt, cached] {
        if (cached) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        } else {
            sqlite3_finalize(stmt);
        }
    };
    int rc;
    try {
        Bind(stmt, params, false);
    } catch (...) {
        release();
        throw;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // Read before the reset, which puts its own code there.
        const CSQlite3Error error = CSQlite3Error::Last(m_db);
        release();
        throw error;
    }
    release();
    return true;
}

void CSQLite3Database::ClearStatementCache()
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    for (auto& entry : m_statementCache)
        sqlite3_finalize(entry.second);
    m_statementCache.clear();
}

bool CSQLite3Database::ExecQuery(const std::string& sql, CSQLite3Recordset& recordset)
{
    return ExecQuery(sql, recordset, CSQLite3Params());
}

bool CSQLite3Database::ExecQuery(const std::string& sql, CSQLite3Recordset& recordset, const CSQLite3Params& params)
{
    if (!m_db)
        return false;
    CCallLock lock(m_db);
    recordset.Attach(m_db, Prepare(sql, params));
    return !recordset.Failed();
}

CSQLite3Statement CSQLite3Database::PrepareStatement(const std::string& sql)
{
    if (!m_db)
        throw CSQlite3Error(SQLITE_MISUSE, "database not open");
    CCallLock lock(m_db);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        ThrowLastError();
    if (!stmt)
        throw CSQlite3Error(SQLITE_MISUSE, "no statement in the text");
    return CSQLite3Statement(m_db, stmt);
}

sqlite3_stmt* CSQLite3Database::Prepare(const std::string& sql, const CSQLite3Params& params)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        ThrowLastError();
    if (!stmt)
        return nullptr;
    try {
        Bind(stmt, params, true);
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
    return stmt;
}

void CSQLite3Database::Bind(sqlite3_stmt* stmt, const CSQLite3Params& params, bool copyTexts)
{
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
        throw CSQlite3Error(SQLITE_RANGE, "bound value count does not match the statement");
    int rc = SQLITE_OK;
    for (int i = 0; i < static_cast<int>(params.size()) && rc == SQLITE_OK; ++i) {
        const CSQLite3Param& p = params[i];
        switch (p.GetKind()) {
        case CSQLite3Param::Null:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case CSQLite3Param::Integer:
            rc = sqlite3_bind_int64(stmt, i + 1, p.GetInteger());
            break;
        case CSQLite3Param::Real:
            rc = sqlite3_bind_double(stmt, i + 1, p.GetReal());
            break;
        case CSQLite3Param::Text:
            rc = sqlite3_bind_text(stmt, i + 1, p.GetText().data(), static_cast<int>(p.GetText().size()),
                                   copyTexts ? SQLITE_TRANSIENT : SQLITE_STATIC);
            break;
        }
    }
    if (rc != SQLITE_OK)
        throw CSQlite3Error(rc, sqlite3_errmsg(m_db));
}

void CSQLite3Database::ThrowLastError() const { throw CSQlite3Error::Last(m_db); }

bool CSQLite3Database::BeginTransaction() { return m_db && Run(m_db, "begin immediate;") == SQLITE_OK; }

bool CSQLite3Database::CommitTransaction() { return m_db && Run(m_db, "commit") == SQLITE_OK; }

bool CSQLite3Database::RollbackTransaction() { return m_db && Run(m_db, "rollback") == SQLITE_OK; }

bool CSQLite3Database::InTransaction() const { return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0; }

bool CSQLite3Database::Reading() const
{
    if (!m_db)
        return false;
    CCallLock lock(m_db);
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(m_db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(m_db, stmt))
        if (sqlite3_stmt_busy(stmt))
            return true;
    return false;
}

bool CSQLite3Database::GetLastError(int& code, std::string& message) const
{
    if (!m_db)
        return false;
    code = sqlite3_extended_errcode(m_db);
    message = sqlite3_errmsg(m_db);
    return true;
}

std::string CSQLite3Database::GetVersion() { return "2.1.0.0"; }

} // namespace Sqlite3DO
