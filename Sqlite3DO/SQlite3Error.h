#pragma once

#include <exception>
#include <string>

struct sqlite3;

namespace Sqlite3DO {

// A failure of the SQLite library: its (extended) result code, the system's
// errno for it (0 when the system named none) and its error text. Each one is
// printed once to the debug output where it is raised.
//
// The errno is the system's where SQLite keeps it (an I/O error, a file it
// could not open), and where its code names the system's cause: ENOSPC for a
// full disk (its only cause of SQLITE_FULL), EACCES for a folder in which it
// may not make its journal.
class CSQlite3Error : public std::exception
{
public:
    CSQlite3Error(int errorCode, const std::string& message, int systemErrno = 0);
    ~CSQlite3Error() override;

    // The failure the last call on db had. The caller holds db's mutex from
    // that call to this one, so that no other thread's call comes between.
    static CSQlite3Error Last(sqlite3* db);

    const char* what() const noexcept override;
    int GetErrorCode() const { return m_errorCode; }
    int GetSystemErrno() const { return m_systemErrno; }
    // A write refused because the file is open to be read only: the system's
    // reason was the open's (CSQLite3Database::ReadOnlyErrno).
    bool IsReadOnlyFile() const;

private:
    int m_errorCode;
    int m_systemErrno;
    std::string m_message;
};

} // namespace Sqlite3DO
