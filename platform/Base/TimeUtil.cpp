/*
 * Turns counts of seconds into local-time text and back, and supplies the wall and steady clocks.
 * The text functions share one strftime helper, and GotoDay starts from Now(), so it follows the
 * test clock too. Three atomics hold the test clock: a flag that selects it and two millisecond
 * values, which CTestClock writes and the clock functions read.
 */
#include "Base/TimeUtil.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace Base {
namespace TimeUtil {

namespace {

std::atomic<bool> g_testClock{false};
std::atomic<std::int64_t> g_testNowMs{0};
std::atomic<std::int64_t> g_testSteadyMs{0};

// localtime_r fills the caller's struct, so threads share no buffer; it gives null when the year
// does not fit, which becomes false.
bool ToLocal(std::int64_t t, std::tm& out)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
}

std::size_t Format(std::int64_t t, const char* pattern, char* out, std::size_t size)
{
    std::tm tm{};
    if (size == 0 || !ToLocal(t, tm))
        return 0;
    // strftime gives 0 when the text and its terminating zero do not fit: a datetime of 19
    // characters needs a size of 20.
    return std::strftime(out, size, pattern, &tm);
}

std::string Format(std::int64_t t, const char* pattern)
{
    char buf[64];
    // A length of 0 makes an empty string, so buf is not read when the conversion failed.
    return std::string(buf, Format(t, pattern, buf, sizeof buf));
}

constexpr const char* kDatetimePattern = "%Y-%m-%d %H:%M:%S";

} // namespace

std::string TimeT2StrDatetime(std::int64_t t) { return Format(t, kDatetimePattern); }

std::size_t TimeT2StrDatetime(std::int64_t t, char* out, std::size_t size)
{
    return Format(t, kDatetimePattern, out, size);
}

std::string TimeT2StrTime(std::int64_t t) { return Format(t, "%H:%M:%S"); }

std::string TimeT2StrShortDatetime(std::int64_t t) { return Format(t, "%Y%m%d%H%M%S"); }

std::int64_t StrDatetime2TimeT(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%n", &year, &month, &day, &hour, &minute, &second, &consumed) != 6)
        return 0;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    return t == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int64_t>(t);
}

std::int64_t GotoDay(int days)
{
    std::tm tm{};
    if (!ToLocal(Now(), tm))
        return 0;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // mktime carries an out-of-range day over: 31 January plus 1 is day 32, which becomes 1
    // February.
    tm.tm_mday += days;
    // The target day may lie across a daylight-saving change; keeping today's flag would move its
    // midnight by an hour.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::int64_t Now()
{
    if (g_testClock.load(std::memory_order_acquire))
        return g_testNowMs.load(std::memory_order_acquire) / 1000;
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t SteadyMs()
{
    if (g_testClock.load(std::memory_order_acquire))
        return g_testSteadyMs.load(std::memory_order_acquire);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CTestClock::CTestClock(std::int64_t nowSeconds, std::int64_t steadyMs)
{
    g_testNowMs.store(nowSeconds * 1000, std::memory_order_release);
    g_testSteadyMs.store(steadyMs, std::memory_order_release);
    // Stored last, so a reader that sees the flag set also sees both values.
    g_testClock.store(true, std::memory_order_release);
}

CTestClock::~CTestClock() { g_testClock.store(false, std::memory_order_release); }

void CTestClock::SetNow(std::int64_t nowSeconds) { g_testNowMs.store(nowSeconds * 1000, std::memory_order_release); }

void CTestClock::SetSteadyMs(std::int64_t ms) { g_testSteadyMs.store(ms, std::memory_order_release); }

void CTestClock::AdvanceMs(std::int64_t ms)
{
    g_testNowMs.fetch_add(ms, std::memory_order_acq_rel);
    g_testSteadyMs.fetch_add(ms, std::memory_order_acq_rel);
}

} // namespace TimeUtil
} // namespace Base
