#pragma once

// Holds the local log thread busy until released: what is posted meanwhile
// waits, and the thread's next wake writes it all in one transaction.

#include <condition_variable>
#include <mutex>

#include "Base/Task.h"

namespace localdata_test {

class CGate
{
public:
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_entered; });
    }
    void Enter()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entered = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_entered = false;
};

class CBlockTask : public Base::CTask
{
public:
    explicit CBlockTask(CGate& gate) : m_gate(gate) {}
    void Run() override
    {
        m_gate.Enter();
        m_gate.Wait();
    }

private:
    CGate& m_gate;
};

} // namespace localdata_test
