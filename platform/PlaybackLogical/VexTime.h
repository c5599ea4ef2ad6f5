/*
 * Converts between seconds since 1970 and the SDK's broken-down time, both ways in the process's
 * local time zone.
 */
#pragma once

// Seconds since 1970 and the device SDK's local-time records.

#include "VexNetSDK/VexNetSDK.h"

#include <cstdint>
#include <ctime>

namespace PlaybackLogical {

// The C fields count years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024
// and 1.
inline VEX_TIME ToVexTime(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return VEX_TIME{static_cast<uint32_t>(tm.tm_year + 1900), static_cast<uint32_t>(tm.tm_mon + 1),
                    static_cast<uint32_t>(tm.tm_mday),        static_cast<uint32_t>(tm.tm_hour),
                    static_cast<uint32_t>(tm.tm_min),         static_cast<uint32_t>(tm.tm_sec)};
}

inline int64_t FromVexTime(const VEX_TIME& t)
{
    std::tm tm{};
    tm.tm_year = static_cast<int>(t.dwYear) - 1900;
    tm.tm_mon = static_cast<int>(t.dwMonth) - 1;
    tm.tm_mday = static_cast<int>(t.dwDay);
    tm.tm_hour = static_cast<int>(t.dwHour);
    tm.tm_min = static_cast<int>(t.dwMinute);
    tm.tm_sec = static_cast<int>(t.dwSecond);
    // VEX_TIME carries no daylight-saving flag; -1 makes mktime work it out from the date, where 0
    // would shift summer times by the offset.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

} // namespace PlaybackLogical
