/*
 * Wraps one SQLite connection and builds on it the transfer of tables from one database file into
 * another. Open comes first; after it, queries, schema listings and checks run on the same handle,
 * and a failure leaves its text, and whether it means damage, in the object. ConvertTables opens
 * the target, attaches the source as "src", works out its whole list of statements from both
 * schemas and then runs them in one transaction. IsVolumeFailure later sorts such failure texts by
 * searching them for the library's and the system's own wording.
 */
#include "DatabaseUpdate/SqliteFile.h"

#include "DatabaseUpdate/DBUpdate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>

#include <sqlite3.h>
#include <sys/stat.h>

namespace DatabaseUpdate {
namespace details {

namespace {

// Other connections (the client's own) may hold the file for a moment.
const int kBusyTimeoutMs = 5000;

// Owns one prepared statement and finalizes it on every way out of the calling method. Ok is also
// false for SQL that holds no statement, where prepare succeeds but gives a null pointer.
class CStatement
{
public:
    CStatement(sqlite3* db, const std::string& sql) : m_rc(sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr)) {}
    ~CStatement() { sqlite3_finalize(m_stmt); }
    bool Ok() const { return m_rc == SQLITE_OK && m_stmt != nullptr; }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    // Must stay declared before m_rc: members are initialized in this order, and the prepare call
    // that sets m_rc also fills m_stmt. The other way round, this null would overwrite the
    // prepared statement.
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc;
};

// The low byte is the primary result code, so extended codes count too: SQLITE_CORRUPT_VTAB is
// 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

// An SQL NULL comes back as an empty string, so callers cannot tell the two apart.
std::string ColumnText(sqlite3_stmt* stmt, int i)
{
    const unsigned char* text = sqlite3_column_text(stmt, i);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

} // namespace

CSqliteFile::~CSqliteFile()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Reads the connection's latest error, so it has to run before any other call on that handle. It
// returns false so that callers can write "return Fail(...)" or "rc == SQLITE_DONE || Fail(...)".
bool CSqliteFile::Fail(const std::string& what)
{
    m_damaged = m_db != nullptr && IsDamage(sqlite3_errcode(m_db));
    m_error = what + (m_db ? std::string(": ") + sqlite3_errmsg(m_db) : std::string());
    return false;
}

// Keeps two texts: m_error names the path, m_reason does not, for a caller that must not show it.
// Without a connection there is no library detail, and the unnamed text becomes the reason.
bool CSqliteFile::FailOpen(const std::string& named, const std::string& unnamed)
{
    const std::string detail = m_db ? sqlite3_errmsg(m_db) : std::string();
    m_damaged = m_db != nullptr && IsDamage(sqlite3_errcode(m_db));
    m_error = named + (detail.empty() ? std::string() : ": " + detail);
    m_reason = detail.empty() ? unnamed : detail;
    return false;
}

bool CSqliteFile::Open(const std::string& path, bool readOnly)
{
    if (!FileExists(path))
        return FailOpen("database file does not exist: " + path, "database file does not exist");
    // Without SQLITE_OPEN_CREATE a missing file is never created as an empty database, even if it
    // vanishes after the check above.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK)
        return FailOpen("cannot open " + path, "cannot open");
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Opening is lazy: read the schema now so a file that is no database fails here.
    return Exec("SELECT count(*) FROM main.sqlite_master") || FailOpen("not a database: " + path, "not a database");
}

bool CSqliteFile::Exec(const std::string& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    // Judged from the returned code, while the text comes from the message sqlite3_exec allocated,
    // which has to be freed here.
    m_damaged = IsDamage(rc);
    m_error = message ? message : "statement failed";
    sqlite3_free(message);
    return false;
}

// Reads the first column of the first row only. No row is a success with found false and value
// untouched, so callers must look at found as well as the result.
bool CSqliteFile::QueryText(const std::string& sql, const std::string& bound, std::string& value, bool& found)
{
    found = false;
    CStatement stmt(m_db, sql);
    if (!stmt.Ok())
        return Fail("query failed");
    // Statements without a parameter ignore bound, so callers pass an empty string for them.
    if (sqlite3_bind_parameter_count(stmt.Get()) > 0)
        sqlite3_bind_text(stmt.Get(), 1, bound.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt.Get());
    if (rc == SQLITE_ROW) {
        value = ColumnText(stmt.Get(), 0);
        found = true;
        return true;
    }
    return rc == SQLITE_DONE || Fail("query failed");
}

bool CSqliteFile::Rows(const std::string& sql, std::vector<std::vector<std::string>>& rows)
{
    rows.clear();
    CStatement stmt(m_db, sql);
    if (!stmt.Ok())
        return Fail("query failed");
    const int columns = sqlite3_column_count(stmt.Get());
    int rc;
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
        rows.emplace_back();
        for (int i = 0; i < columns; ++i)
            rows.back().push_back(ColumnText(stmt.Get(), i));
    }
    // The loop also ends on an error, for instance a lock held past the timeout; only SQLITE_DONE
    // proves that the rows are complete.
    return rc == SQLITE_DONE || Fail("query failed");
}

// texts[0] goes to parameter 1, texts[1] to parameter 2 and so on; a parameter beyond the list
// stays NULL. A statement that yields a row counts as failed, so this is for writes, not queries.
bool CSqliteFile::ExecBound(const std::string& sql, const std::vector<std::string>& texts)
{
    CStatement stmt(m_db, sql);
    if (!stmt.Ok())
        return Fail("statement failed");
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(stmt.Get(), static_cast<int>(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(stmt.Get()) == SQLITE_DONE || Fail("statement failed");
}

bool CSqliteFile::Tables(const std::string& schema, std::vector<std::string>& names)
{
    names.clear();
    // In LIKE a bare underscore matches any character, so it is escaped: SQLite's internal
    // "sqlite_" tables are left out, while a table named "sqliteX" would still be listed.
    CStatement stmt(m_db, "SELECT name FROM " + QuoteId(schema) +
                              ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                              "ORDER BY name");
    if (!stmt.Ok())
        return Fail("cannot list tables");
    int rc;
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW)
        names.push_back(ColumnText(stmt.Get(), 0));
    return rc == SQLITE_DONE || Fail("cannot list tables");
}

bool CSqliteFile::Columns(const std::string& schema, const std::string& table, std::vector<std::string>& names)
{
    names.clear();
    CStatement stmt(m_db, "SELECT name FROM pragma_table_info(?1, ?2) ORDER BY cid");
    if (!stmt.Ok())
        return Fail("cannot list columns");
    sqlite3_bind_text(stmt.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.Get(), 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW)
        names.push_back(ColumnText(stmt.Get(), 0));
    return rc == SQLITE_DONE || Fail("cannot list columns");
}

bool CSqliteFile::Attach(const std::string& path, const std::string& name)
{
    if (!FileExists(path)) {
        m_error = "database file does not exist: " + path;
        return false;
    }
    // The path can be bound, but the schema name is an identifier and has to be quoted into the
    // SQL.
    CStatement stmt(m_db, "ATTACH DATABASE ?1 AS " + QuoteId(name));
    if (!stmt.Ok())
        return Fail("cannot attach " + path);
    sqlite3_bind_text(stmt.Get(), 1, path.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.Get()) != SQLITE_DONE)
        return Fail("cannot attach " + path);
    return true;
}

bool CSqliteFile::QuickCheck(const std::string& schema)
{
    std::string result;
    bool found = false;
    if (!QueryText("PRAGMA " + QuoteId(schema) + ".quick_check(1)", std::string(), result, found))
        return false;
    if (found && result == "ok")
        return true;
    m_damaged = true;
    m_error = "database is damaged: " + result;
    return false;
}

// Reads the file through SQLite's own file handle inside a read transaction. No transaction may be
// open beforehand, since BEGIN does not nest. The bytes are usable only when it returns true.
bool CSqliteFile::ReadBytes(std::string& bytes)
{
    bytes.clear();
    if (!Exec("BEGIN"))
        return false;
    // The check's read takes the lock that keeps writers out until the end.
    bool ok = QuickCheck("main");
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (ok) {
        // xRead takes its length as an int, so a file over 2147483647 bytes is refused here and
        // not cut short. An empty file passes and gives no bytes.
        ok = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
             file->pMethods && file->pMethods->xFileSize(file, &size) == SQLITE_OK && size >= 0 &&
             size <= std::numeric_limits<int>::max();
        if (ok && size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            ok = file->pMethods->xRead(file, &bytes[0], static_cast<int>(size), 0) == SQLITE_OK;
        }
        if (!ok) {
            m_damaged = false;
            m_error = "cannot read the database file";
        }
    }
    // Called directly and not through Exec, so ending the transaction cannot replace the error
    // already recorded.
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return ok;
}

// Doubles each quote inside the name: a"b becomes "a""b", which SQL reads as one identifier.
std::string QuoteId(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Follows links; a folder or a device does not count as a file.
bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Fills target tables from source tables, first by the explicit maps, then, with copySameNamed, by
// equal table names over shared columns. Both table lists are compared exactly, including case.
// Nothing is written until every statement is built, so a missing target table or an unreadable
// schema fails with the target untouched.
bool ConvertTables(const std::string& source, const std::string& target, const std::vector<TableMap>& maps,
                   bool copySameNamed, const std::vector<std::string>& skipTables, std::string& error)
{
    CSqliteFile db;
    if (!db.Open(target, false) || !db.Attach(source, "src") || !db.QuickCheck("src")) {
        error = db.Error();
        return false;
    }
    std::vector<std::string> sourceTables, targetTables;
    if (!db.Tables("src", sourceTables) || !db.Tables("main", targetTables)) {
        error = db.Error();
        return false;
    }
    auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };

    std::vector<std::string> statements;
    // Names in this set are passed over by the same-name copy. Skipped tables start in it and
    // mapped targets join it, so the later pass cannot empty what a map has just filled.
    // skipTables does not hold back a map itself.
    std::set<std::string> mapped(skipTables.begin(), skipTables.end());
    for (const TableMap& map : maps) {
        mapped.insert(map.target);
        if (!has(targetTables, map.target)) {
            error = std::string("target table missing: ") + map.target;
            return false;
        }
        // Queued even when the source lacks the table, so the target then ends up empty and does
        // not keep its old rows. A second map onto the same target would delete the first one's
        // rows.
        statements.push_back("DELETE FROM main." + QuoteId(map.target));
        if (!has(sourceTables, map.source))
            continue;
        std::string columns, exprs;
        for (const ColumnMap& column : map.columns) {
            columns += (columns.empty() ? "" : ", ") + QuoteId(column.target);
            // Expressions and map.from go into the SQL as they are, so they must be valid SQL;
            // only the column and table names are quoted.
            exprs += (exprs.empty() ? "" : ", ") + std::string(column.expr);
        }
        statements.push_back("INSERT INTO main." + QuoteId(map.target) + " (" + columns + ") SELECT " + exprs +
                             " FROM " + (map.from ? std::string(map.from) : "src." + QuoteId(map.source)));
    }
    if (copySameNamed) {
        for (const std::string& table : targetTables) {
            if (mapped.count(table) || !has(sourceTables, table))
                continue;
            std::vector<std::string> targetColumns, sourceColumns;
            if (!db.Columns("main", table, targetColumns) || !db.Columns("src", table, sourceColumns)) {
                error = db.Error();
                return false;
            }
            std::string columns;
            // With target columns ID, Name, Flags and source columns Name, ID, the list becomes
            // "ID", "Name" on both sides of the INSERT; Flags takes its default. Naming the
            // columns makes the copy independent of their order.
            for (const std::string& column : targetColumns)
                if (has(sourceColumns, column))
                    columns += (columns.empty() ? "" : ", ") + QuoteId(column);
            statements.push_back("DELETE FROM main." + QuoteId(table));
            if (!columns.empty())
                statements.push_back("INSERT INTO main." + QuoteId(table) + " (" + columns + ") SELECT " + columns +
                                     " FROM src." + QuoteId(table));
        }
    }

    // Deferred: the source is only read, and a write transaction on it too
    // would make the commit leave a super-journal behind on a stop.
    if (!db.Exec("BEGIN")) {
        error = db.Error();
        return false;
    }
    for (const std::string& sql : statements) {
        if (!db.Exec(sql)) {
            // Saved before ROLLBACK, which can itself fail when SQLite has already rolled back,
            // and would then overwrite the text.
            error = db.Error();
            db.Exec("ROLLBACK");
            return false;
        }
    }
    if (!db.Exec("COMMIT")) {
        error = db.Error();
        // A COMMIT refused by a lock leaves the transaction open, so it is ended here.
        db.Exec("ROLLBACK");
        return false;
    }
    db.Exec("DETACH DATABASE src");
    return true;
}

} // namespace details

// Only the text is at hand, so it is searched for the library's standard messages: "cannot open x:
// unable to open database file" holds the one for SQLITE_CANTOPEN and gives true.
bool IsVolumeFailure(const std::string& failure)
{
    for (const int code : {SQLITE_IOERR, SQLITE_FULL, SQLITE_READONLY, SQLITE_CANTOPEN, SQLITE_PERM}) {
        if (failure.find(sqlite3_errstr(code)) != std::string::npos)
            return true;
    }
    // A copy written by the file layer itself (a snapshot's bytes) names the
    // system's error.
    if (failure.rfind("cannot write ", 0) == 0 || failure.rfind("cannot create ", 0) == 0) {
        // System error texts count only after one of those two openings, so the same words in
        // another failure do not make it a volume failure.
        for (const int code : {EIO, ENOSPC, EDQUOT, EROFS, EACCES, EPERM}) {
            if (failure.find(std::strerror(code)) != std::string::npos)
                return true;
        }
    }
    return false;
}

} // namespace DatabaseUpdate
