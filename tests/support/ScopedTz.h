#pragma once

// Pins the process's time zone (a TZ value: a POSIX rule such as
// "CET-1CEST,M3.5.0,M10.5.0/3", or a zone name) for a scope, and restores
// the one before.

#include <cstdlib>
#include <ctime>
#include <string>

namespace testsupport {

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

// Two zones schedule tests pin in turn: central Europe (winter time in
// January) and eastern Australia, on daylight saving time in January.
inline const char* const kScheduleTestZones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3"};

} // namespace testsupport
