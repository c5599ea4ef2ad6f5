#pragma once

// Sets the TZ environment variable (and the C library's zone) for one test and restores it.

#include <cstdlib>
#include <ctime>
#include <string>

namespace test_support {

class CScopedTz
{
public:
    explicit CScopedTz(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~CScopedTz()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    CScopedTz(const CScopedTz&) = delete;
    CScopedTz& operator=(const CScopedTz&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

} // namespace test_support
