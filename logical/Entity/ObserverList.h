#pragma once

// The observer list of one entity or manager, and the posting of its
// notifications to the notification loop.
//
// Notify holds the list mutex while observers run. A Remove during a running
// notification never blocks: the pointer is queued and dropped at the end of
// that pass (and skipped if not yet reached). RemoveAndWait returns only when
// no notification runs on the list. An observer may call Remove from inside
// its own notification, but not Add or RemoveAndWait.

#include <algorithm>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "Base/Task.h"

namespace orka6300 {

template <class Observer>
class CObserverList
{
public:
    bool Add(Observer* observer)
    {
        if (observer == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_observers.push_front(observer);
        return true;
    }

    bool Remove(Observer* observer)
    {
        if (observer == nullptr)
            return false;
        std::unique_lock<std::mutex> lock(m_listMutex, std::try_to_lock);
        if (lock.owns_lock()) {
            EraseFirst(observer);
            return true;
        }
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        m_pendingRemovals.push_back(observer);
        return true;
    }

    bool RemoveAndWait(Observer* observer)
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> pending(m_pendingMutex);
                std::unique_lock<std::mutex> lock(m_listMutex, std::try_to_lock);
                if (lock.owns_lock()) {
                    EraseFirst(observer);
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    template <class Param>
    void Notify(void (Observer::*method)(const Param&), const Param& param)
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        for (auto it = m_observers.begin(); it != m_observers.end();) {
            if (TakePending(*it)) {
                it = m_observers.erase(it);
                continue;
            }
            ((*it)->*method)(param);
            ++it;
        }
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        for (Observer* removed : m_pendingRemovals)
            EraseFirst(removed);
        m_pendingRemovals.clear();
    }

private:
    void EraseFirst(Observer* observer)
    {
        auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it != m_observers.end())
            m_observers.erase(it);
    }

    // Drops a pending removal of the observer; true when there was one.
    bool TakePending(Observer* observer)
    {
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        if (m_pendingRemovals.empty())
            return false;
        auto it = std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), observer);
        if (it == m_pendingRemovals.end())
            return false;
        m_pendingRemovals.erase(it);
        return true;
    }

    std::list<Observer*> m_observers; // newest first
    std::mutex m_listMutex;
    std::list<Observer*> m_pendingRemovals;
    std::mutex m_pendingMutex;
};

// Posts `owner->method(param)` to the notification loop; it runs only while
// the owner's factory lives.
template <class Owner, class Param>
void PostNotifyTask(Base::CScopedRunnableMethodFactory<Owner>& factory, void (Owner::*method)(const Param&),
                    const Param& param)
{
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().PostTask(factory.NewRunnableMethod(method, param));
}

} // namespace orka6300
