#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Base/Noncopyable.h"

namespace Base {

// A wait that another thread ends with Wakeup. A Wakeup that comes before
// the wait counts: the wait then returns true at once. The woken state stays
// until Reset.
class CInterrupted
{
public:
    CInterrupted();
    virtual ~CInterrupted();

    CInterrupted(const CInterrupted&) = delete;
    CInterrupted& operator=(const CInterrupted&) = delete;

    // Waits up to ms milliseconds (negative: no limit); true when woken
    // (before or during the wait), false on time-out.
    bool TimedWait(int ms);
    // Waits without limit.
    void Wait();
    // Wakes the waiters (and every later wait until Reset).
    void Wakeup();
    // True once woken (until Reset).
    bool IsWakeup() const;
    // Clears the woken state.
    void Reset();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_woken;
};

// A thread that calls Run about every interval ms from BeginThread until
// EndThread, which returns once the thread has ended.
class CSingleBaseThread
{
public:
    CSingleBaseThread();
    // Ends the thread if it still runs. A derived class must call EndThread in
    // its own destructor (Run is pure virtual and must not run during destruction).
    virtual ~CSingleBaseThread();

    CSingleBaseThread(const CSingleBaseThread&) = delete;
    CSingleBaseThread& operator=(const CSingleBaseThread&) = delete;

    // Starts the thread; the first Run comes after intervalMs. False when it
    // already runs.
    bool BeginThread(int intervalMs);
    // Asks the thread to end and joins it (a Run in progress finishes first).
    // Called on the thread itself, it only asks it to end.
    void EndThread();
    // True between BeginThread and EndThread.
    bool IsThreadRunning() const;

protected:
    // One periodic pass; the result is not used.
    virtual bool Run() = 0;

private:
    void ThreadMain(int intervalMs);

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::mutex m_controlMutex;
    std::thread m_thread;
    bool m_stop;
    bool m_running;
};

} // namespace Base
