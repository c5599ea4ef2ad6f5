#pragma once

// Small helpers over the SQLite C API shared by the version readers, the
// upgrades and the conversions. Internal to DatabaseUpdate.

#include <string>
#include <vector>

struct sqlite3;

namespace DatabaseUpdate {
namespace details {

// One connection to an existing database file (never creates one).
class CSqliteFile
{
public:
    CSqliteFile() = default;
    ~CSqliteFile();
    CSqliteFile(const CSqliteFile&) = delete;
    CSqliteFile& operator=(const CSqliteFile&) = delete;

    bool Open(const std::string& path, bool readOnly);
    // Runs statements without results; false with Error() set on failure.
    bool Exec(const std::string& sql);
    // One text value of the first row of a query with up to one bound text.
    bool QueryText(const std::string& sql, const std::string& bound, std::string& value, bool& found);
    // Every row of a query without parameters, each as its columns' texts.
    bool Rows(const std::string& sql, std::vector<std::vector<std::string>>& rows);
    // One statement with its parameters bound as texts, in order.
    bool ExecBound(const std::string& sql, const std::vector<std::string>& texts);
    // Table names of a schema ("main" or an attached name), without sqlite_*.
    bool Tables(const std::string& schema, std::vector<std::string>& names);
    bool Columns(const std::string& schema, const std::string& table, std::vector<std::string>& names);
    // Attaches a second file (bound as a parameter) under the given name.
    bool Attach(const std::string& path, const std::string& name);
    // True when PRAGMA schema.quick_check answers "ok".
    bool QuickCheck(const std::string& schema);

    const std::string& Error() const { return m_error; }
    // The same without the opened file's path, for a caller that names it
    // (only a failed Open names it).
    const std::string& Reason() const { return m_reason.empty() ? m_error : m_reason; }
    // The last failure was the file's content (damaged, or no database), not
    // a failure to open, read or write it.
    bool Damaged() const { return m_damaged; }

private:
    bool Fail(const std::string& what);
    // A failure to open the file: `named` names it for Error(), `unnamed` does
    // not; Reason() is the library's own word when it has one.
    bool FailOpen(const std::string& named, const std::string& unnamed);

    sqlite3* m_db = nullptr;
    std::string m_error;
    std::string m_reason;
    bool m_damaged = false;
};

// "name" with inner quotes doubled: identifiers read from files never reach
// SQL text unquoted.
std::string QuoteId(const std::string& name);

bool FileExists(const std::string& path);

// A column of a target table and the expression over the source row that fills it.
struct ColumnMap
{
    const char* target;
    const char* expr;
};

// One target table filled from one source table. The target table is emptied
// first; a source table that is missing leaves the target table empty.
struct TableMap
{
    const char* target;
    const char* source;
    std::vector<ColumnMap> columns;
    // A fixed FROM clause over "src" in place of the source table, for rows
    // the source table holds only as counts.
    const char* from = nullptr;
};

// Copies, in one transaction on the target file, every mapped table; then,
// with copySameNamed, every other target table that the source also holds,
// over the columns both have. Nothing of the target changes on failure.
bool ConvertTables(const std::string& source, const std::string& target, const std::vector<TableMap>& maps,
                   bool copySameNamed, const std::vector<std::string>& skipTables, std::string& error);

} // namespace details
} // namespace DatabaseUpdate
