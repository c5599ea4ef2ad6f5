#pragma once

// The base of every entity of the model, the reader/writer lock of the
// device-bound entities and managers, and the delayed destruction of deleted
// entities on the notification loop.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "Base/RefCounted.h"
#include "Base/Task.h"

namespace orka6300 {

// Grows with every change of the grouping (groups and their elements, names,
// order, parameters, device binding), each time after the change. A reader
// that saw the same number before building a view may reuse that view.
std::uint64_t EntityRevision();
void EntityChanged();

class CEntity : public Base::CRefCountedThreadSafe<CEntity>
{
public:
    explicit CEntity(int id) : m_valid(true), m_id(id) {}

    int GetID() const { return m_id; }
    // False once the entity has been handed to a CDestroyEntityTask.
    bool IsValid() const { return m_valid.load(std::memory_order_acquire); }

protected:
    virtual ~CEntity() = default;

private:
    friend class CDestroyEntityTask;
    friend class Base::CRefCountedThreadSafe<CEntity>;
    friend struct Base::DefaultRefCountedThreadSafeTraits<CEntity>;

    std::atomic<bool> m_valid;
    const int m_id;
};

// Many readers or one writer.
class CEntityLock
{
public:
    void ReadLock() const { m_mutex.lock_shared(); }
    void ReadUnlock() const { m_mutex.unlock_shared(); }
    void WriteLock() const { m_mutex.lock(); }
    // What a writer changed is counted as a change of the grouping.
    void WriteUnlock() const
    {
        EntityChanged();
        m_mutex.unlock();
    }

private:
    mutable std::shared_mutex m_mutex;
};

// Scoped guards; Release lets go early (before a call that must not run under
// the lock), and the destructor releases only what is still held.
class CEntityReadGuard
{
public:
    explicit CEntityReadGuard(const CEntityLock& lock) : m_lock(&lock) { m_lock->ReadLock(); }
    ~CEntityReadGuard() { Release(); }
    void Release()
    {
        if (m_lock) {
            m_lock->ReadUnlock();
            m_lock = nullptr;
        }
    }
    CEntityReadGuard(const CEntityReadGuard&) = delete;
    CEntityReadGuard& operator=(const CEntityReadGuard&) = delete;

private:
    const CEntityLock* m_lock;
};

class CEntityWriteGuard
{
public:
    explicit CEntityWriteGuard(const CEntityLock& lock) : m_lock(&lock) { m_lock->WriteLock(); }
    ~CEntityWriteGuard() { Release(); }
    void Release()
    {
        if (m_lock) {
            m_lock->WriteUnlock();
            m_lock = nullptr;
        }
    }
    CEntityWriteGuard(const CEntityWriteGuard&) = delete;
    CEntityWriteGuard& operator=(const CEntityWriteGuard&) = delete;

private:
    const CEntityLock* m_lock;
};

// A text written on one thread and read on others (names).
class CGuardedText
{
public:
    explicit CGuardedText(const std::string& text) : m_text(text) {}
    std::string Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }
    // Stores the text; false when it was already the stored one.
    bool Set(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_text == text)
            return false;
        m_text = text;
        EntityChanged();
        return true;
    }
    bool Equals(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text == text;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

// Holds a deleted entity until it is the last holder, then lets it be
// destroyed, on the notification loop. Constructing it invalidates the entity.
class CDestroyEntityTask : public Base::CDelayTask
{
public:
    explicit CDestroyEntityTask(const Base::CScopedRefptr<CEntity>& entity);
    ~CDestroyEntityTask() override;
    void Run() override;

    // Makes the task and posts it as a delay task to the notification loop.
    static void Post(const Base::CScopedRefptr<CEntity>& entity);

private:
    Base::CScopedRefptr<CEntity> m_entity;
};

} // namespace orka6300
