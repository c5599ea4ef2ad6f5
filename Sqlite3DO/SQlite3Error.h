#pragma once

#include <exception>
#include <string>

namespace Sqlite3DO {

// A failure of the SQLite library: its (extended) result code and error text.
// Each one is printed once to the debug output where it is raised.
class CSQlite3Error : public std::exception
{
public:
    CSQlite3Error(int errorCode, const std::string& message);
    ~CSQlite3Error() override;

    const char* what() const noexcept override;
    int GetErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
    std::string m_message;
};

} // namespace Sqlite3DO
