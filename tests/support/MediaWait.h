#pragma once

// Waiting in the media engine tests: the GUI thread keeps handling events
// (queued paints) while the engines' threads work.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Handles events for `ms`.
inline void RunEventsFor(int ms)
{
    WaitFor([] { return false; }, ms);
}

} // namespace TestSupport
