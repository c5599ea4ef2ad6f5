#pragma once

// The GUI thread's event loop stalls: the longest gap between two ticks of a
// 1 ms timer while the loop runs.

#include <algorithm>
#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QTimer>

#include "bench/common/Timing.h"

namespace BenchCommon {

// Measures from its making, or from Reset, on.
class CStallMeter
{
public:
    CStallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, Ms(now - m_last));
            m_last = now;
        });
        m_timer.start();
        Reset();
    }
    void Reset()
    {
        m_last = Clock::now();
        m_longest = 0;
    }
    // Up to now: a stall still going counts.
    double Longest() const { return std::max(m_longest, Ms(Clock::now() - m_last)); }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
};

// Runs the event loop until done() holds (or 10 minutes pass); the longest stall meanwhile.
inline double LongestStall(const std::function<bool()>& done)
{
    CStallMeter meter;
    const Clock::time_point end = Clock::now() + std::chrono::minutes(10);
    while (!done() && Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return meter.Longest();
}

} // namespace BenchCommon
