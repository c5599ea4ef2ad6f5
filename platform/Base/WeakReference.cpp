#include "Base/WeakReference.h"

#include <algorithm>

namespace Base {
namespace details {

// ---- CFlag ------------------------------------------------------------------

CWeakReference::CFlag::CFlag() : m_valid(true) {}

CWeakReference::CFlag::~CFlag() = default;

bool CWeakReference::CFlag::IsValid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_valid;
}

void CWeakReference::CFlag::Invalidate()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_valid = false;
    // Wait for the uses running on other threads; the calling thread's own
    // uses (a use that destroys its own target) do not hold it up.
    m_usesEnded.wait(lock, [this, self] {
        return std::all_of(m_users.begin(), m_users.end(), [self](const std::thread::id& id) { return id == self; });
    });
}

bool CWeakReference::CFlag::Enter() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_valid)
        return false;
    m_users.push_back(std::this_thread::get_id());
    return true;
}

void CWeakReference::CFlag::Leave() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find(m_users.begin(), m_users.end(), std::this_thread::get_id());
    if (it != m_users.end())
        m_users.erase(it);
    m_usesEnded.notify_all();
}

// ---- CScopedUse ---------------------------------------------------------------

CWeakReference::CScopedUse::CScopedUse(const CWeakReference& ref) : m_flag(ref.m_flag), m_entered(false)
{
    if (m_flag)
        m_entered = m_flag->Enter();
}

CWeakReference::CScopedUse::~CScopedUse()
{
    if (m_entered)
        m_flag->Leave();
}

// ---- CWeakReference -----------------------------------------------------------

CWeakReference::CWeakReference() = default;

CWeakReference::CWeakReference(CFlag* flag) : m_flag(flag) {}

CWeakReference::CWeakReference(const CWeakReference& other) = default;

CWeakReference& CWeakReference::operator=(const CWeakReference& other) = default;

CWeakReference::~CWeakReference() = default;

bool CWeakReference::IsValid() const { return m_flag && m_flag->IsValid(); }

// ---- CWeakReferenceOwner ------------------------------------------------------

CWeakReferenceOwner::CWeakReferenceOwner() = default;

CWeakReferenceOwner::~CWeakReferenceOwner() { Invalidate(); }

CWeakReference CWeakReferenceOwner::GetRef() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_flag)
        m_flag = new CWeakReference::CFlag();
    return CWeakReference(m_flag.get());
}

bool CWeakReferenceOwner::HasRefs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The owner holds one reference to the flag itself.
    return m_flag && !m_flag->HasOneRef();
}

void CWeakReferenceOwner::Invalidate()
{
    CScopedRefptr<CWeakReference::CFlag> flag;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        flag.swap(m_flag);
    }
    // Outside the owner's lock: waiting for running uses must not block GetRef
    // or HasRefs on other threads.
    if (flag)
        flag->Invalidate();
}

} // namespace details
} // namespace Base
