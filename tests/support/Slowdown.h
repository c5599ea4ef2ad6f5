#pragma once

// How much longer than on a quiet machine a test waits before it gives up:
// the instrumented build's slowdown times the machine's load, read when a
// wait needs it, up to kMaxLoadFactor. A bound fixed when the test was
// written fails on a busy machine (other builds and test runs beside it)
// though nothing is wrong; a bound without a cap keeps a failing test
// waiting for many minutes.
//
// These are bounds of waits for a condition only. Whether the code is quick
// is judged by its mechanism (the order of events, a count, CPU time), never
// by a wall time scaled with the load: that lets a slow program pass. Beside
// the mechanism a promptness test keeps a fixed bound, generous and never
// scaled: far above what a loaded machine shows, far below a real delay.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace TestSupport {

// The instrumented code of a sanitizer build runs several times slower (the
// factor cmake/Orka.cmake gives each test's time-out): a wait's bound grows
// as much.
#if defined(ORKA_TSAN)
constexpr int kSanitizerSlowdown = 5;
#elif defined(ORKA_ASAN)
constexpr int kSanitizerSlowdown = 3;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

// The most a wait grows with the load: a failing wait gives up within this
// many times its quiet bound (times the instrumented build's slowdown).
constexpr double kMaxLoadFactor = 4;

// Threads that want a core, per core, at least 1 and at most kMaxLoadFactor:
// the last minute's load or the threads runnable now, whichever is more. (A
// quiet machine's bounds leave room for the rest: caches, memory and disk
// shared with the others.)
inline double LoadFactor()
{
    double lastMinute = 0;
    int runnable = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %*f %*f %d", &lastMinute, &runnable) < 1)
            lastMinute = 0;
        std::fclose(file);
    }
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    const double busy = std::max(lastMinute, static_cast<double>(runnable)) / static_cast<double>(cores);
    return std::min(kMaxLoadFactor, std::max(1.0, busy));
}

// A promptness test's fixed bound: never grown with the load; only the
// instrumented build, whose code runs slower, lengthens it.
constexpr long long PromptMs(long long quietMs) { return quietMs * kSanitizerSlowdown; }

// How many times a quiet machine's bound this one needs now.
inline double Slowdown() { return kSanitizerSlowdown * LoadFactor(); }

// A bound of `quiet` on a quiet machine, `slowdown` times as long.
inline std::chrono::milliseconds Scaled(std::chrono::milliseconds quiet, double slowdown)
{
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(quiet.count()) * slowdown));
}
// A bound of `quiet` on a quiet machine, as long as this one needs now.
inline std::chrono::milliseconds Scaled(std::chrono::milliseconds quiet) { return Scaled(quiet, Slowdown()); }
inline int ScaledMs(int quietMs) { return static_cast<int>(Scaled(std::chrono::milliseconds(quietMs)).count()); }

// A deadline `quiet` away on a quiet machine. When the scaled bound has gone
// by, the load is read again: a machine that grew busier meanwhile moves it out.
class CDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    explicit CDeadline(std::chrono::milliseconds quiet) : m_quiet(quiet), m_bound(Scaled(quiet)) {}

    bool Passed()
    {
        if (Clock::now() - m_start <= m_bound)
            return false;
        m_bound = std::max(m_bound, Scaled(m_quiet));
        return Clock::now() - m_start > m_bound;
    }
    // Until the bound as it stands (at least a millisecond).
    std::chrono::milliseconds Left() const
    {
        const auto left = m_bound - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start);
        return std::max(left, std::chrono::milliseconds(1));
    }

private:
    const std::chrono::milliseconds m_quiet;
    const Clock::time_point m_start = Clock::now();
    std::chrono::milliseconds m_bound;
};

// Until `done` answers true (true) or the deadline passes (false), looking
// every few milliseconds; for threads that run no event loop.
template <class Done>
bool PollUntil(Done done, std::chrono::milliseconds quiet = std::chrono::seconds(10),
               std::chrono::milliseconds every = std::chrono::milliseconds(5))
{
    CDeadline deadline(quiet);
    while (!done()) {
        if (deadline.Passed())
            return done();
        std::this_thread::sleep_for(every);
    }
    return true;
}

// The same on a condition variable, with its lock held.
template <class Done>
bool WaitOn(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds quiet,
            Done done)
{
    CDeadline deadline(quiet);
    while (!changed.wait_for(lock, deadline.Left(), done))
        if (deadline.Passed())
            return done();
    return true;
}

// Whether `call`, run on a thread of its own, returns while what it must not
// wait for is held: waited for as a condition, `quiet` on a quiet machine.
// When it has not returned by then, `release` is called (every few
// milliseconds, on this thread) until it has, so that it ends either way.
template <class Call, class Release>
bool ReturnsWhileHeld(Call call, Release release, std::chrono::milliseconds quiet = std::chrono::seconds(10))
{
    std::atomic<bool> returned{false};
    std::thread runner([&] {
        call();
        returned = true;
    });
    const bool inTime = PollUntil([&] { return returned.load(); }, quiet, std::chrono::milliseconds(1));
    while (!returned) {
        release();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    runner.join();
    return inTime;
}

} // namespace TestSupport
