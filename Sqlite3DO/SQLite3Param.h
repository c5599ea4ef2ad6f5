#pragma once

#include <string>
#include <type_traits>
#include <vector>

namespace Sqlite3DO {

// One value bound to a "?" placeholder of a statement, in placeholder order.
// Every value that comes from outside goes in this way, never as SQL text.
class CSQLite3Param
{
public:
    enum Kind
    {
        Null,
        Integer,
        Real,
        Text
    };

    CSQLite3Param() : m_kind(Null) {}
    template <class T, typename std::enable_if<std::is_integral<T>::value, int>::type = 0>
    CSQLite3Param(T value) : m_kind(Integer), m_integer(static_cast<long long>(value))
    {}
    CSQLite3Param(double value) : m_kind(Real), m_real(value) {}
    CSQLite3Param(std::string value) : m_kind(Text), m_text(std::move(value)) {}
    CSQLite3Param(const char* value) : m_kind(Text), m_text(value ? value : "") {}

    Kind GetKind() const { return m_kind; }
    long long GetInteger() const { return m_integer; }
    double GetReal() const { return m_real; }
    const std::string& GetText() const { return m_text; }

private:
    Kind m_kind;
    long long m_integer = 0;
    double m_real = 0.0;
    std::string m_text;
};

using CSQLite3Params = std::vector<CSQLite3Param>;

} // namespace Sqlite3DO
