#pragma once

// Tasks run by the message loops (Base/MessageLoop.h). A loop owns every task
// posted to it: it runs it on its own thread and deletes it afterwards, and
// deletes a task it refuses or never gets to run.

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Base/Noncopyable.h"
#include "Base/WeakReference.h"

namespace Base {

class CTask
{
public:
    CTask() = default;
    virtual ~CTask() = default;
    virtual void Run() = 0;

    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;
};

// A task that a loop (PostDelayTask) runs, and runs again later, for as long
// as IsStillDelay answers true after a run; then the loop deletes it.
// The still-delay state is true from construction.
class CDelayTask : public CTask
{
public:
    CDelayTask() : m_stillDelay(true) {}
    virtual bool IsStillDelay() const { return m_stillDelay.load(std::memory_order_acquire); }
    // Sets the still-delay state (a Run clears it to be deleted).
    void SetStillDelay(bool stillDelay) { m_stillDelay.store(stillDelay, std::memory_order_release); }

private:
    std::atomic<bool> m_stillDelay;
};

// A task that can be told not to do its work (a later Run does nothing).
class CCancelableTask : public CTask
{
public:
    virtual void Cancel() = 0;
};

// A task that calls `(object->*method)(args...)` with copies of the arguments
// made when the task was created, but only while the weak reference to the
// object is valid. Made by CScopedRunnableMethodFactory<T>::NewRunnableMethod.
template <class T, class Method, class Params>
class RunnableMethod : public CCancelableTask
{
public:
    RunnableMethod(const details::CWeakReference& ref, T* object, Method method, Params&& params)
        : m_ref(ref), m_object(object), m_method(method), m_params(std::move(params))
    {}

    void Run() override
    {
        if (m_object == nullptr)
            return;
        // The use keeps the target's factory from finishing its destruction
        // on another thread while the member runs.
        details::CWeakReference::CScopedUse use(m_ref);
        if (!use)
            return;
        T* object = m_object;
        Method method = m_method;
        std::apply([object, method](auto&... args) { (object->*method)(args...); }, m_params);
    }

    void Cancel() override
    {
        m_ref = details::CWeakReference();
        m_object = nullptr;
    }

private:
    details::CWeakReference m_ref;
    T* m_object;
    Method m_method;
    Params m_params;
};

// One per owner object, constructed with the owner's `this` (usually as a
// member). Makes RunnableMethod tasks bound to the owner through a weak
// reference; the factory's destructor (or RevokeAll) makes every task still
// waiting in a loop a no-op. Thread-safe.
//
//   m_factory.NewRunnableMethod(&CGroup::NotifyObservers, param)
template <class T>
class CScopedRunnableMethodFactory : private CNoncopyable
{
public:
    explicit CScopedRunnableMethodFactory(T* object) : m_object(object) {}

    // Invalidates every task made so far (waiting for one that is running on
    // another thread to finish).
    ~CScopedRunnableMethodFactory() { m_weakOwner.Invalidate(); }

    // A new task calling `(owner->*method)(copies of args...)` while the
    // factory lives. The caller posts it to a loop, which then owns it.
    template <class Method, class... Args>
    RunnableMethod<T, Method, std::tuple<std::decay_t<Args>...>>* NewRunnableMethod(Method method, Args&&... args)
    {
        typedef std::tuple<std::decay_t<Args>...> Params;
        return new RunnableMethod<T, Method, Params>(m_weakOwner.GetRef(), m_object, method,
                                                     Params(std::forward<Args>(args)...));
    }

    // Makes every task made so far a no-op; later tasks work again.
    void RevokeAll() { m_weakOwner.Invalidate(); }

    // True while a task made by this factory (since the last RevokeAll) exists.
    bool HasRefs() const { return m_weakOwner.HasRefs(); }
    bool empty() const { return !HasRefs(); }

    const details::CWeakReferenceOwner& GetWeakOwner() const { return m_weakOwner; }

private:
    details::CWeakReferenceOwner m_weakOwner;
    T* m_object;
};

} // namespace Base
