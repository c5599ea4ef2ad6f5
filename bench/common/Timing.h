#pragma once

// Timing helpers the benchmarks share: milliseconds of a steady-clock span,
// the median of the figures, and a wait with the event loop running.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <QCoreApplication>

namespace BenchCommon {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
inline double MsSince(Clock::time_point start) { return Ms(Clock::now() - start); }

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// True once `done` holds; false when `ms` passed first.
inline bool WaitFor(const std::function<bool()>& done, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace BenchCommon
