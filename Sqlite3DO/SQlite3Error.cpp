#include "Sqlite3DO/SQlite3Error.h"

#include "zut/zut.h"

namespace Sqlite3DO {

CSQlite3Error::CSQlite3Error(int errorCode, const std::string& message) : m_errorCode(errorCode), m_message(message)
{
    ZUT_OutputDebug(" ======= sqlite error, code[%d], message[%s] ======= \n", m_errorCode, m_message.c_str());
}

CSQlite3Error::~CSQlite3Error() = default;

const char* CSQlite3Error::what() const noexcept { return m_message.c_str(); }

} // namespace Sqlite3DO
