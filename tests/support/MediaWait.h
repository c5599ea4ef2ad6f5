#pragma once

// Waiting in the media engine tests: the GUI thread keeps handling events
// (queued paints) while the engines' threads work.

#include <QCoreApplication>
#include <QElapsedTimer>

#include "tests/support/Slowdown.h"

#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// Handles events for `ms`.
inline void RunEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Handles events until `done` answers true (true) or the bound, `timeoutMs`
// on a quiet machine, passes (false).
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    CDeadline deadline{std::chrono::milliseconds(timeoutMs)};
    while (!done()) {
        if (deadline.Passed())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace TestSupport
