/*
 * Binds values to a prepared SQLite statement and steps it to completion, leaving it reset for the
 * next row. Bind calls don't throw: NoteBind keeps their failure in m_bindError until Execute
 * raises it. The connection's recursive mutex lets the callback form of Execute hold the lock
 * around the plain one.
 */
#include "Sqlite3DO/SQLite3Statement.h"

#include <climits>
#include <utility>

#include <sqlite3.h>

#include "Sqlite3DO/SQlite3Error.h"

namespace Sqlite3DO {

CSQLite3Statement::~CSQLite3Statement() { Finalize(); }

// The source is left with null handles, so its destructor finalizes nothing.
CSQLite3Statement::CSQLite3Statement(CSQLite3Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_bindError(std::exchange(other.m_bindError, 0))
{}

CSQLite3Statement& CSQLite3Statement::operator=(CSQLite3Statement&& other) noexcept
{
    // Without this test a self-move would finalize the statement it should keep.
    if (this != &other) {
        Finalize();
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_bindError = std::exchange(other.m_bindError, 0);
    }
    return *this;
}

void CSQLite3Statement::Finalize()
{
    if (m_stmt != nullptr)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_db = nullptr;
    m_bindError = 0;
}

void CSQLite3Statement::NoteBind(int rc)
{
    // Later failures don't replace the first: SQLITE_RANGE followed by SQLITE_TOOBIG reports
    // SQLITE_RANGE.
    if (rc != SQLITE_OK && m_bindError == 0)
        m_bindError = rc;
}

void CSQLite3Statement::BindInt(int index, long long value)
{
    NoteBind(m_stmt ? sqlite3_bind_int64(m_stmt, index, value) : SQLITE_MISUSE);
}

void CSQLite3Statement::BindText(int index, const char* text, std::size_t bytes)
{
    // Beyond INT_MAX the cast below could turn negative, which SQLite takes as "read up to the
    // terminator".
    if (m_stmt == nullptr || bytes > static_cast<std::size_t>(INT_MAX)) {
        NoteBind(m_stmt ? SQLITE_TOOBIG : SQLITE_MISUSE);
        return;
    }
    // A null pointer would bind SQL NULL; the substitute keeps a null text of 0 bytes an empty
    // string.
    NoteBind(sqlite3_bind_text(m_stmt, index, text ? text : "", static_cast<int>(bytes), SQLITE_STATIC));
}

void CSQLite3Statement::BindNull(int index) { NoteBind(m_stmt ? sqlite3_bind_null(m_stmt, index) : SQLITE_MISUSE); }

void CSQLite3Statement::Execute()
{
    if (m_stmt == nullptr)
        throw CSQlite3Error(SQLITE_MISUSE, "statement not prepared");
    // The statement hasn't been stepped yet, so clearing the error and bindings is enough to start
    // afresh.
    if (m_bindError != 0) {
        const int rc = m_bindError;
        m_bindError = 0;
        sqlite3_clear_bindings(m_stmt);
        throw CSQlite3Error(rc, sqlite3_errstr(rc));
    }
    // Recursive: Execute(bind) holds it already.
    sqlite3_mutex* mutex = sqlite3_db_mutex(m_db);
    sqlite3_mutex_enter(mutex);
    int rc;
    // Result rows are discarded.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // Read before the reset and while locked, since another call on the connection could
        // replace the error.
        const CSQlite3Error error = CSQlite3Error::Last(m_db);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        sqlite3_mutex_leave(mutex);
        throw error;
    }
    sqlite3_mutex_leave(mutex);
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void CSQLite3Statement::Execute(const std::function<void()>& bind)
{
    if (m_stmt == nullptr)
        throw CSQlite3Error(SQLITE_MISUSE, "statement not prepared");
    // Recursive: the calls below take it again, cheaply, from this thread.
    sqlite3_mutex* mutex = sqlite3_db_mutex(m_db);
    sqlite3_mutex_enter(mutex);
    // The mutex has no guard object, so an exception must release it here.
    try {
        bind();
        Execute();
    } catch (...) {
        sqlite3_mutex_leave(mutex);
        throw;
    }
    sqlite3_mutex_leave(mutex);
}

} // namespace Sqlite3DO
