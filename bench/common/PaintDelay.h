#pragma once

// What the video benchmarks share: the delay from a picture's arrival to the
// end of its paint, taken from the video surfaces' paint hook, picture rates,
// and running the GUI thread's event loop for a while (percentiles of figures
// are in Timing.h).

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include <QEventLoop>
#include <QTimer>

#include "MediaCore/VideoSurface.h"
#include "bench/common/Timing.h"

namespace BenchCommon {

class CPaintDelays
{
public:
    // Starts taking the delays of every painted picture.
    static void Install() { MediaCore::CVideoSurface::SetPaintHook(&OnPainted); }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Delays().clear();
    }
    // Microseconds.
    static std::vector<double> Take()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Delays();
    }

private:
    static void OnPainted(int64_t stampNs)
    {
        const double us = (MediaCore::SteadyStampNs() - stampNs) / 1000.0;
        std::lock_guard<std::mutex> lock(Mutex());
        Delays().push_back(us);
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<double>& Delays()
    {
        static std::vector<double> delays;
        return delays;
    }
};

// Pictures a second of each counter between two readings, lowest first.
inline std::vector<double> Rates(const std::vector<long long>& before, const std::vector<long long>& after,
                                 double seconds)
{
    std::vector<double> out;
    for (size_t i = 0; i < before.size(); ++i)
        out.push_back((after[i] - before[i]) / seconds);
    std::sort(out.begin(), out.end());
    return out;
}

// Runs the GUI thread's event loop (paints) for a while, idle between events.
inline void RunEvents(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace BenchCommon
