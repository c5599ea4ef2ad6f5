#pragma once

// Time texts (local time) and the clocks of the system.
//
// Times are 64-bit counts of seconds since 1970-01-01 00:00 UTC.
// Now() and SteadyMs() can be set by tests (CTestClock); everything in the
// system that asks "what time is it" should ask them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Base {
namespace TimeUtil {

// "yyyy-mm-dd hh:mm:ss" (19 characters) in local time.
std::string TimeT2StrDatetime(std::int64_t t);
// The same text written into `out` (with its terminating zero) without
// allocating; its length, or 0 when it does not fit or the time has no local form.
std::size_t TimeT2StrDatetime(std::int64_t t, char* out, std::size_t size);
// "hh:mm:ss" (8 characters) in local time.
std::string TimeT2StrTime(std::int64_t t);
// "yyyymmddhhmmss" (14 characters, no blanks; usable in file names), local time.
std::string TimeT2StrShortDatetime(std::int64_t t);

// Parses "yyyy-mm-dd hh:mm:ss" as local time (the daylight-saving state is
// decided by the C library); 0 when the text does not hold six numbers in
// that pattern.
std::int64_t StrDatetime2TimeT(const std::string& text);

// Local midnight (00:00:00) of today (Now()) plus `days` days: negative back,
// positive ahead. GotoDay(0) is the start of today, GotoDay(1) of tomorrow.
std::int64_t GotoDay(int days);

// Wall clock: seconds since the epoch (the test clock's when one is set).
std::int64_t Now();
// Steady clock in milliseconds (only differences mean anything; the test
// clock's when one is set).
std::int64_t SteadyMs();

// Test override of both clocks while it lives (one at a time; not nested).
// The clocks stand still until set or advanced. Thread-safe to read.
class CTestClock
{
public:
    // Freezes the wall clock at nowSeconds and the steady clock at steadyMs.
    explicit CTestClock(std::int64_t nowSeconds = 1400000000, std::int64_t steadyMs = 1000000);
    ~CTestClock();

    CTestClock(const CTestClock&) = delete;
    CTestClock& operator=(const CTestClock&) = delete;

    void SetNow(std::int64_t nowSeconds);
    void SetSteadyMs(std::int64_t ms);
    // Advances both clocks: the wall clock by ms / 1000 (accumulated in ms).
    void AdvanceMs(std::int64_t ms);
    void AdvanceSeconds(std::int64_t seconds) { AdvanceMs(seconds * 1000); }
};

} // namespace TimeUtil
} // namespace Base
