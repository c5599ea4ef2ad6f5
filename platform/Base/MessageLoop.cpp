/*
 * Runs posted tasks one after another on a worker thread, with a deque for plain tasks and a heap
 * for timed ones. Posts from other threads add to these under m_mutex and signal m_wake; RunLoop
 * takes one task at a time, releases the lock while it runs, then deletes it or puts a timed one
 * back. The work thread class opens the loop before it creates the thread, and on stopping closes
 * it, joins the thread and only then deletes what still waits. m_idle tells waiters that nothing
 * is queued or running.
 */
#include "Base/MessageLoop.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace Base {

namespace {

typedef std::chrono::steady_clock Clock;

// Heap order: the earliest due (then the earliest posted) on top.
struct DelayLater
{
    template <class E>
    bool operator()(const E& a, const E& b) const
    {
        // The standard heap keeps its greatest element on top, so the comparison is reversed: with
        // dues 20 and 10 it answers true for (20, 10), which leaves 10 on top. Equal dues fall
        // back to the posting number.
        if (a.due != b.due)
            return a.due > b.due;
        return a.seq > b.seq;
    }
};

// An exception that left the worker's thread function would end the process, so it is reported
// here and the loop goes on to delete the task.
void RunGuarded(CTask* task)
{
    try {
        task->Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Base::CMessageLoop: a task threw: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Base::CMessageLoop: a task threw an unknown exception\n");
    }
}

} // namespace

// ---- CMessageLoopBase ---------------------------------------------------------

CMessageLoopBase::CMessageLoopBase() : m_delaySeq(0), m_open(false), m_quit(false), m_busy(false), m_delayIntervalMs(50)
{}

CMessageLoopBase::~CMessageLoopBase()
{
    {
        // Closed before the waiting tasks are deleted, so that a task destructor that posts is
        // refused instead of refilling the queue.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    DeleteWaitingTasks();
}

// The open check and the push share one lock, so no task can enter after QuitLoop. A refused task
// is deleted with the lock released, because its destructor may call back into the loop and the
// mutex is not recursive.
bool CMessageLoopBase::Accept(CTask* task, bool priority)
{
    if (task == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open) {
            if (priority)
                m_tasks.push_front(task);
            else
                m_tasks.push_back(task);
            m_wake.notify_one();
            return true;
        }
    }
    delete task; // refused: the loop owns it all the same
    return false;
}

bool CMessageLoopBase::PostTask(CTask* task) { return Accept(task, false); }

bool CMessageLoopBase::PostPriorityTask(CTask* task) { return Accept(task, true); }

// The caller holds m_mutex. The wake-up is needed even if the loop already sleeps until a due
// time, since the new task may be due earlier.
void CMessageLoopBase::PushDelay(CDelayTask* task, Clock::time_point due)
{
    m_delayTasks.push_back(DelayEntry{due, m_delaySeq++, task});
    std::push_heap(m_delayTasks.begin(), m_delayTasks.end(), DelayLater());
    m_wake.notify_one();
}

bool CMessageLoopBase::PostDelayTask(CDelayTask* task, int delayMs)
{
    if (task == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_open) {
            PushDelay(task, Clock::now() + std::chrono::milliseconds(std::max(0, delayMs)));
            return true;
        }
    }
    delete task;
    return false;
}

int CMessageLoopBase::GetWorkTaskCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_tasks.size());
}

int CMessageLoopBase::GetDelayTaskCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_delayTasks.size());
}

void CMessageLoopBase::SetDelayInterval(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delayIntervalMs = std::max(0, ms);
}

int CMessageLoopBase::GetDelayInterval() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_delayIntervalMs;
}

bool CMessageLoopBase::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

bool CMessageLoopBase::IsCurrentThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threadId == std::this_thread::get_id();
}

bool CMessageLoopBase::WaitForIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waiting here would keep the worker from ever becoming idle, so its own thread gets an
    // immediate answer, which is false inside a running task because m_busy is set.
    if (m_threadId == std::this_thread::get_id())
        return m_tasks.empty() && m_delayTasks.empty() && !m_busy;
    return m_idle.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                           [this] { return m_tasks.empty() && m_delayTasks.empty() && !m_busy; });
}

void CMessageLoopBase::OpenLoop(std::thread::id threadId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_quit = false;
    m_threadId = threadId;
}

void CMessageLoopBase::QuitLoop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    m_quit = true;
    m_wake.notify_all();
}

void CMessageLoopBase::RunLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_threadId = std::this_thread::get_id();
    for (;;) {
        if (m_quit)
            break;

        const Clock::time_point now = Clock::now();
        CTask* task = nullptr;
        CDelayTask* delayTask = nullptr;
        // A due delay task goes ahead of the whole queue, priority posts included.
        if (!m_delayTasks.empty() && m_delayTasks.front().due <= now) {
            std::pop_heap(m_delayTasks.begin(), m_delayTasks.end(), DelayLater());
            delayTask = m_delayTasks.back().task;
            m_delayTasks.pop_back();
            task = delayTask;
        } else if (!m_tasks.empty()) {
            task = m_tasks.front();
            m_tasks.pop_front();
        }

        if (task == nullptr) {
            if (m_delayTasks.empty()) {
                m_wake.wait(lock);
            } else {
                // A copy: the heap may grow (and move) while this thread waits.
                const Clock::time_point due = m_delayTasks.front().due;
                m_wake.wait_until(lock, due);
            }
            // A wake-up proves nothing by itself (it may be spurious, a quit or a new task), so
            // everything is checked again.
            continue;
        }

        // Set before the lock is released: the task has left its container, and without the flag
        // WaitForIdle would take the loop for idle.
        m_busy = true;
        lock.unlock();

        RunGuarded(task);
        bool keep = false;
        if (delayTask != nullptr) {
            try {
                keep = delayTask->IsStillDelay();
            } catch (...) {
                keep = false;
            }
        }
        if (keep) {
            lock.lock();
            // QuitLoop may have come during the run; then the task is not queued again and is
            // deleted below.
            if (!m_quit) {
                // The interval counts from the end of the run: one that ends at 120 ms with an
                // interval of 50 is due again at 170.
                PushDelay(delayTask, Clock::now() + std::chrono::milliseconds(m_delayIntervalMs));
                task = nullptr;
            }
            lock.unlock();
        }
        // Deleted outside the lock: a destructor may post to this loop.
        delete task;

        lock.lock();
        m_busy = false;
        if (m_tasks.empty() && m_delayTasks.empty())
            m_idle.notify_all();
    }
    m_busy = false;
}

void CMessageLoopBase::DeleteWaitingTasks()
{
    // Swapped out under the lock and deleted without it, so that task destructors can call the
    // loop.
    std::deque<CTask*> tasks;
    std::vector<DelayEntry> delayTasks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        tasks.swap(m_tasks);
        delayTasks.swap(m_delayTasks);
    }
    for (CTask* t : tasks)
        delete t;
    for (const DelayEntry& e : delayTasks)
        delete e.task;
    // A destructor above may have posted again only while the loop was open;
    // a closed loop refused (and deleted) such tasks.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tasks.empty() && m_delayTasks.empty() && !m_busy)
        m_idle.notify_all();
}

// ---- CMessageLoopWorkThread ---------------------------------------------------

CMessageLoopWorkThread::CMessageLoopWorkThread() = default;

CMessageLoopWorkThread::~CMessageLoopWorkThread()
{
    Stop();
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (m_thread.joinable()) {
        // Only when the loop destroys itself on its own thread.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

bool CMessageLoopWorkThread::Start()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (m_thread.joinable()) {
        if (IsRunning())
            return true;
        // Stopped from its own thread earlier: finish that thread first.
        if (m_thread.get_id() == std::this_thread::get_id())
            return false;
        m_thread.join();
        DeleteWaitingTasks();
    }
    // The id stays empty until RunLoop records the real one. Posts are accepted from here on and
    // wait for the thread.
    OpenLoop(std::thread::id());
    try {
        m_thread = std::thread([this] { RunLoop(); });
    } catch (...) {
        QuitLoop();
        return false;
    }
    return true;
}

void CMessageLoopWorkThread::Stop()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (!m_thread.joinable())
        return;
    // Must come before the join, as RunLoop returns only once m_quit is set. When called on the
    // loop's own thread, the waiting tasks stay until a later Start, Stop or the destructor.
    QuitLoop();
    if (m_thread.get_id() == std::this_thread::get_id())
        return; // the thread ends after the running task; joined later
    m_thread.join();
    DeleteWaitingTasks();
}

} // namespace Base
