#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Sqlite3DO {

// One prepared statement, bound and run again and again by one thread at a
// time: what a writer of many rows keeps, so that a row costs neither a
// parse nor a vector of bound values. Finalized with the object; it must go
// before its database closes.
class CSQLite3Statement
{
public:
    CSQLite3Statement() = default;
    ~CSQLite3Statement();
    CSQLite3Statement(CSQLite3Statement&& other) noexcept;
    CSQLite3Statement& operator=(CSQLite3Statement&& other) noexcept;
    CSQLite3Statement(const CSQLite3Statement&) = delete;
    CSQLite3Statement& operator=(const CSQLite3Statement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    void Finalize();

    // Placeholders count from 1. A text is not copied: it must stay unchanged
    // until Execute returns.
    void BindInt(int index, long long value);
    void BindText(int index, const char* text, std::size_t bytes);
    void BindText(int index, const std::string& text) { BindText(index, text.data(), text.size()); }
    void BindNull(int index);

    // Runs the statement to its end and resets it, the bindings cleared;
    // throws CSQlite3Error on failure (a failed binding included).
    void Execute();
    // The same after bind has bound the values, all under the connection's
    // lock taken once: a shared connection otherwise takes it for every
    // binding.
    void Execute(const std::function<void()>& bind);

private:
    friend class CSQLite3Database;
    CSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    void NoteBind(int rc);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_bindError = 0; // the first failed binding since the last Execute
};

} // namespace Sqlite3DO
