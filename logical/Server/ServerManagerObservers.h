#pragma once

// What both server managers tell their observers, a server added or deleted,
// and their observer lists, told on the notification loop.

#include "Base/Task.h"
#include "logical/Entity/ObserverList.h"
#include "logical/Plugin/AbstractDevice.h"
#include "zut/zut.h"

namespace orka6300 {

class IServerManagerObserver : public IBaseObserver
{
public:
    enum Kind
    {
        ServerAdded = 0,
        ServerDeleted = 1,
    };

    struct Param
    {
        Param(int kind, int serverID) : kind(kind), serverID(serverID) {}
        int kind;
        int serverID;
    };
};

template <class Observer>
class CServerManagerObservers
{
public:
    typedef IServerManagerObserver::Param Param;
    typedef void (Observer::*Method)(const Param&);

    explicit CServerManagerObservers(Method method) : m_method(method), m_factory(this) {}
    ~CServerManagerObservers()
    {
        // Posted notifications still hold the factory's references.
        while (m_factory.HasRefs())
            ZUT_Sleep(1);
    }

    bool Add(Observer* observer) { return m_observers.Add(observer); }
    bool Remove(Observer* observer) { return m_observers.Remove(observer); }
    bool RemoveAndWait(Observer* observer) { return observer != nullptr && m_observers.RemoveAndWait(observer); }
    void Post(const Param& param) { PostNotifyTask(m_factory, &CServerManagerObservers::Notify, param); }
    void Notify(const Param& param) { m_observers.Notify(m_method, param); }

private:
    const Method m_method;
    CObserverList<Observer> m_observers;
    // Destroyed first: waits for a notification running on the loop.
    Base::CScopedRunnableMethodFactory<CServerManagerObservers> m_factory;
};

} // namespace orka6300
