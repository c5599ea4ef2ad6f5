/*
 * Provides a wait that stays woken until it is reset, and a thread that calls a virtual Run
 * periodically. Both pair a mutex-guarded flag with a condition variable, so a signal sent before
 * the wait starts is not lost. For the thread, one mutex serialises starting and ending, while a
 * second guards the flags shared with the loop.
 */
#include "Base/Thread.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace Base {

// ---- CInterrupted -------------------------------------------------------------

CInterrupted::CInterrupted() : m_woken(false) {}

CInterrupted::~CInterrupted() = default;

bool CInterrupted::TimedWait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms < 0) {
        m_cond.wait(lock, [this] { return m_woken; });
        return true;
    }
    // On time-out this returns the flag itself, so a Wakeup that arrives just at the limit still
    // counts.
    return m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_woken; });
}

void CInterrupted::Wait() { TimedWait(-1); }

void CInterrupted::Wakeup()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_woken = true;
    m_cond.notify_all();
}

bool CInterrupted::IsWakeup() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_woken;
}

void CInterrupted::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_woken = false;
}

// ---- CSingleBaseThread --------------------------------------------------------

CSingleBaseThread::CSingleBaseThread() : m_stop(false), m_running(false) {}

CSingleBaseThread::~CSingleBaseThread() { EndThread(); }

bool CSingleBaseThread::BeginThread(int intervalMs)
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (m_thread.joinable()) {
        if (IsThreadRunning())
            return false;
        if (m_thread.get_id() == std::this_thread::get_id())
            return false;
        // The earlier run was ended from its own Run and not joined yet; assigning to a
        // std::thread that is still joinable would terminate the program.
        m_thread.join();
    }
    {
        // The flags are set before the thread exists, so the new loop cannot see the stop request
        // of the previous run.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
        m_running = true;
    }
    if (intervalMs < 1)
        intervalMs = 1;
    try {
        m_thread = std::thread([this, intervalMs] { ThreadMain(intervalMs); });
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        return false;
    }
    return true;
}

void CSingleBaseThread::EndThread()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_running = false;
        m_cond.notify_all();
    }
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        return; // asked to end from Run itself; joined by the next EndThread/BeginThread
    // m_mutex is already released here: the loop needs it to see m_stop, and holding it during the
    // join would deadlock.
    m_thread.join();
}

bool CSingleBaseThread::IsThreadRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

void CSingleBaseThread::ThreadMain(int intervalMs)
{
    typedef std::chrono::steady_clock Clock;
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(intervalMs);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cond.wait_until(lock, next, [this] { return m_stop; }))
                return;
        }
        // Run is called without m_mutex, so it may itself call IsThreadRunning or EndThread. An
        // exception is only logged and the next pass still comes.
        try {
            Run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Base::CSingleBaseThread: Run threw: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "Base::CSingleBaseThread: Run threw an unknown exception\n");
        }
        // Keep the rhythm, but never run twice in a row to catch up.
        next += std::chrono::milliseconds(intervalMs);
        // With an interval of 100 and a pass due at 100, a Run ending at 150 keeps the next pass
        // at 200; one ending at 350 moves it to 450.
        const Clock::time_point now = Clock::now();
        if (next < now)
            next = now + std::chrono::milliseconds(intervalMs);
    }
}

} // namespace Base
