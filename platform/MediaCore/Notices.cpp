/*
 * Runs posted tasks one at a time on a single thread, started at first use and shared by the
 * process. Callers and the thread meet at a queue under one mutex, and counts of posted and
 * finished tasks tell a waiter when its share is done.
 */
#include "MediaCore/Notices.h"

#include <condition_variable>
#include <deque>

namespace MediaCore {

namespace {

class CNoticeThread
{
public:
    CNoticeThread() : m_thread([this] { Run(); }) {}
    ~CNoticeThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
            ++m_posted;
        }
        m_wake.notify_all();
    }
    void WaitDelivered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Fixed at the call: with 5 posted and 3 delivered it waits for the fifth, whatever is
        // posted meanwhile.
        const long long target = m_posted;
        m_done.wait(lock, [&] { return m_delivered >= target || m_stop; });
    }
    std::thread::id Id() const { return m_thread.get_id(); }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
            // Tasks still queued at the stop are run before the thread ends.
            if (m_tasks.empty() && m_stop)
                break;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            // Whatever the task captured is released outside the lock and before the task counts
            // as delivered.
            task = nullptr;
            lock.lock();
            ++m_delivered;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_tasks;
    long long m_posted = 0;
    long long m_delivered = 0;
    bool m_stop = false;
    std::thread m_thread; // last: starts after the members above
};

CNoticeThread& TheThread()
{
    static CNoticeThread thread;
    return thread;
}

} // namespace

void PostNotice(std::function<void()> task) { TheThread().Post(std::move(task)); }

bool OnNoticeThread() { return std::this_thread::get_id() == TheThread().Id(); }

void WaitNoticesDelivered()
{
    // The running task counts only after it returns, so waiting for it from inside would never
    // end.
    if (!OnNoticeThread())
        TheThread().WaitDelivered();
}

} // namespace MediaCore
