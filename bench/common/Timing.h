#pragma once

// Timing helpers the benchmarks share: milliseconds of a steady-clock span,
// the median and percentiles of the figures, a wait with the event loop running, and the
// start's arguments and platform.

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <vector>

#include <QCoreApplication>

namespace BenchCommon {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
inline double MsSince(Clock::time_point start) { return Ms(Clock::now() - start); }

// Two kinds of work in turn, who goes first alternating from round to round,
// so that neither always runs on what the other left.
inline void InTurn(int round, const std::function<void()>& first, const std::function<void()>& second)
{
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The value at the share p (0 to 1) of the sorted figures, the nearest rank.
inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

inline double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / double(values.size());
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

// Argument `i` as a count of at least 1; `fallback` when not given.
inline int CountArg(int argc, char** argv, int i, int fallback)
{
    return argc > i ? std::max(1, std::atoi(argv[i])) : fallback;
}

// Before the application is made: offscreen unless a display or a platform is given.
inline void OffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace BenchCommon
