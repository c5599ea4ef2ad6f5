#pragma once

// Message loops: a queue of tasks run one at a time on one worker thread.
//
// Ownership: a loop owns every task handed to it. It deletes each task after
// its Run (a delay task once IsStillDelay answers false), deletes a task it
// refuses (post while the loop is not running: the post returns false), and
// deletes the tasks still waiting when it stops.
//
// Order: PostPriorityTask puts the task ahead of every waiting task (the last
// priority post runs first); PostTask appends. Delay tasks run when due, in
// between the others.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/Noncopyable.h"
#include "Base/Singleton.h"
#include "Base/Task.h"

namespace Base {

class CMessageLoopBase
{
public:
    CMessageLoopBase();
    CMessageLoopBase(const CMessageLoopBase&) = delete;
    CMessageLoopBase& operator=(const CMessageLoopBase&) = delete;
    // Deletes every task still held.
    virtual ~CMessageLoopBase();

    // Appends the task; false (and the task deleted) when the loop does not run.
    bool PostTask(CTask* task);
    // Puts the task ahead of every waiting task; false (task deleted) when not running.
    bool PostPriorityTask(CTask* task);
    // Runs the task after delayMs (0: as soon as it is its turn), then again
    // every GetDelayInterval() ms while IsStillDelay answers true after a run;
    // then deletes it. False (task deleted) when the loop does not run.
    bool PostDelayTask(CDelayTask* task, int delayMs = 0);

    // Number of tasks waiting in the queue (not counting the one running
    // nor the delay tasks).
    int GetWorkTaskCount() const;
    // Number of delay tasks held (waiting for their next run).
    int GetDelayTaskCount() const;

    // Re-run interval of delay tasks, in ms (default 50).
    void SetDelayInterval(int ms);
    int GetDelayInterval() const;

    // True between Start and Stop: posts are accepted.
    bool IsRunning() const;

    // Test helper: waits until the loop holds no task at all (none waiting,
    // none running, no delay task) or timeoutMs passes; true when idle.
    // Must not be called on the loop's own thread.
    bool WaitForIdle(int timeoutMs);

    // True when called on the loop's own thread.
    bool IsCurrentThread() const;

protected:
    // Called by the work thread: opens the loop for posts.
    void OpenLoop(std::thread::id threadId);
    // Closes the loop for posts and asks the running RunLoop to return.
    void QuitLoop();
    // Runs tasks until QuitLoop; on the loop's thread.
    void RunLoop();
    // Deletes every waiting task and delay task.
    void DeleteWaitingTasks();

private:
    struct DelayEntry
    {
        std::chrono::steady_clock::time_point due;
        std::uint64_t seq;
        CDelayTask* task;
    };

    bool Accept(CTask* task, bool priority);
    void PushDelay(CDelayTask* task, std::chrono::steady_clock::time_point due);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<CTask*> m_tasks;
    std::vector<DelayEntry> m_delayTasks; // heap ordered by (due, seq)
    std::uint64_t m_delaySeq;
    bool m_open;
    bool m_quit;
    bool m_busy;
    int m_delayIntervalMs;
    std::thread::id m_threadId;
};

// A message loop with its own worker thread. Start creates the thread, Stop
// lets the running task finish, ends the thread and deletes the waiting
// tasks. A stopped loop can be started again. The destructor stops it.
class CMessageLoopWorkThread : public CMessageLoopBase
{
public:
    CMessageLoopWorkThread();
    ~CMessageLoopWorkThread() override;

    // Starts the worker thread; true when it runs (also when it already ran).
    bool Start();
    // Stops the worker thread (joins it unless called on the loop's own
    // thread) and deletes the waiting tasks. Nothing when not running.
    void Stop();

private:
    std::mutex m_controlMutex;
    std::thread m_thread;
};

// The three platform loops, reached as Base::CSingleton<Base::CMessageLoopForNotify>::Instance().
class CMessageLoopForNotify : public CMessageLoopWorkThread
{};

class CMessageLoopForNetSDK : public CMessageLoopWorkThread
{};

class CMessageLoopForCleanup : public CMessageLoopWorkThread
{};

} // namespace Base
