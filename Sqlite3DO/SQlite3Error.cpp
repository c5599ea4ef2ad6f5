#include "Sqlite3DO/SQlite3Error.h"

#include <cerrno>

#include <sqlite3.h>

#include "zut/zut.h"

namespace Sqlite3DO {

CSQlite3Error::CSQlite3Error(int errorCode, const std::string& message, int systemErrno)
    : m_errorCode(errorCode), m_systemErrno(systemErrno), m_message(message)
{
    // Readers of the debug output match the first line as it is; the errno,
    // where the system named one, follows on a line of its own (one output,
    // so that no other thread's comes between).
    if (m_systemErrno == 0)
        ZUT_OutputDebug(" ======= sqlite error, code[%d], message[%s] ======= \n", m_errorCode, m_message.c_str());
    else
        ZUT_OutputDebug(" ======= sqlite error, code[%d], message[%s] ======= \nerrno[%d]\n", m_errorCode,
                        m_message.c_str(), m_systemErrno);
}

CSQlite3Error CSQlite3Error::Last(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    // SQLite keeps the system's errno only for an I/O error or a file it could
    // not open; any other code leaves an earlier one behind.
    const int primary = code & 0xff;
    int systemErrno = 0;
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
        systemErrno = sqlite3_system_errno(db);
        // The file's own record of its last failure, where SQLite kept none.
        if (systemErrno == 0)
            sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &systemErrno);
    } else if (primary == SQLITE_FULL)
        systemErrno = ENOSPC;
    else if (code == SQLITE_READONLY_DIRECTORY)
        systemErrno = EACCES;
    return CSQlite3Error(code, sqlite3_errmsg(db), systemErrno);
}

bool CSQlite3Error::IsReadOnlyFile() const { return m_errorCode == SQLITE_READONLY; }

CSQlite3Error::~CSQlite3Error() = default;

const char* CSQlite3Error::what() const noexcept { return m_message.c_str(); }

} // namespace Sqlite3DO
