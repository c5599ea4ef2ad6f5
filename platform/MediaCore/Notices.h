#pragma once

// Observers of an engine and the thread that calls them. Every notice is
// delivered on the engines' notice thread, never on the caller's.
// SyncUnregister returns only when no call of that observer runs or can
// follow; called from inside a notice it only removes the observer.
// Notices come one at a time, in the order they were posted.

#include "MediaCore/EngineControl.h"
#include "MediaCore/MediaError.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace MediaCore {

// Queues a task for the notice thread (one for the process).
void PostNotice(std::function<void()> task);
bool OnNoticeThread();
// Waits until every notice posted before the call has been delivered.
void WaitNoticesDelivered();

template <class Observer>
class CObserverList
{
public:
    bool Register(Observer* observer)
    {
        if (!observer)
            return false;
        std::lock_guard<std::mutex> lock(m_listMutex);
        if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
            m_observers.push_back(observer);
        return true;
    }

    // The engines' RegisterObserver: logged, and refused when a test asks.
    bool RegisterFor(const char* engine, Observer* observer)
    {
        if (!Control::Enter(engine, "RegisterObserver"))
            return false;
        return Register(observer) || Fail(kErrParameter);
    }
    bool SyncUnregisterFor(const char* engine, Observer* observer)
    {
        Control::Enter(engine, "SyncUnregisterObserver");
        return SyncUnregister(observer);
    }

    bool SyncUnregister(Observer* observer)
    {
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            auto it = std::find(m_observers.begin(), m_observers.end(), observer);
            found = it != m_observers.end();
            if (found)
                m_observers.erase(it);
        }
        if (m_deliverer.load() != std::this_thread::get_id())
            std::lock_guard<std::mutex> wait(m_deliveryMutex); // a delivery running now ends first
        return found;
    }

    // Calls `call` for each observer (on the notice thread).
    void Deliver(const std::function<void(Observer*)>& call)
    {
        std::lock_guard<std::mutex> delivery(m_deliveryMutex);
        m_deliverer = std::this_thread::get_id();
        struct Done
        {
            std::atomic<std::thread::id>& who;
            ~Done() { who = std::thread::id(); }
        } done{m_deliverer};
        std::vector<Observer*> observers;
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            observers = m_observers;
        }
        for (Observer* o : observers) {
            {
                std::lock_guard<std::mutex> lock(m_listMutex);
                if (std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
                    continue; // removed by an earlier observer of this notice
            }
            call(o);
        }
    }

private:
    std::mutex m_listMutex;
    std::mutex m_deliveryMutex;
    std::vector<Observer*> m_observers;
    std::atomic<std::thread::id> m_deliverer{};
};

// Posts a notice for all observers of a list kept alive by the shared pointer.
template <class Observer, class Record>
void PostToObservers(const std::shared_ptr<CObserverList<Observer>>& list, Record record,
                     void (Observer::*method)(const Record&))
{
    PostNotice(
        [list, record = std::move(record), method] { list->Deliver([&](Observer* o) { (o->*method)(record); }); });
}

} // namespace MediaCore
