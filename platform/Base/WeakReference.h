#pragma once

// Weak references: an owner hands out CWeakReference objects that tell
// whether the owner is still alive. The owner (usually a member of the object
// it stands for) invalidates them when it dies.
//
// Thread safety: GetRef, HasRefs and Invalidate may be called on any thread.
// A caller that must not only test but also *use* the object behind the
// reference while it lives takes a CWeakReference::CScopedUse: while one is
// held and valid, Invalidate (on another thread) waits for it to end, so the
// object cannot be destroyed under the user's feet. Invalidate called on the
// thread that holds the use (the use destroying its own target) does not wait.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/RefCounted.h"

namespace Base {
namespace details {

class CWeakReference
{
public:
    // The shared validity flag behind an owner and its references.
    class CFlag : public CRefCountedThreadSafe<CFlag>
    {
    public:
        CFlag();
        bool IsValid() const;
        // Clears the flag; waits until uses running on other threads end.
        void Invalidate();
        // Starts a use: false (and no use) when the flag is already cleared.
        bool Enter() const;
        void Leave() const;

    private:
        friend class CRefCountedThreadSafe<CFlag>;
        friend struct DefaultRefCountedThreadSafeTraits<CFlag>;
        ~CFlag();

        mutable std::mutex m_mutex;
        mutable std::condition_variable m_usesEnded;
        bool m_valid;
        mutable std::vector<std::thread::id> m_users; // one entry per running use
    };

    // Holds a use of the object while the reference is valid (see above).
    class CScopedUse
    {
    public:
        explicit CScopedUse(const CWeakReference& ref);
        ~CScopedUse();
        // True when the reference was valid at construction: the object may
        // be used until this object is destroyed.
        explicit operator bool() const { return m_entered; }

        CScopedUse(const CScopedUse&) = delete;
        CScopedUse& operator=(const CScopedUse&) = delete;

    private:
        CScopedRefptr<CFlag> m_flag;
        bool m_entered;
    };

    // An empty reference: never valid.
    CWeakReference();
    explicit CWeakReference(CFlag* flag);
    CWeakReference(const CWeakReference& other);
    CWeakReference& operator=(const CWeakReference& other);
    ~CWeakReference();

    // True while the owner that made this reference has not been invalidated.
    bool IsValid() const;

private:
    CScopedRefptr<CFlag> m_flag;
};

class CWeakReferenceOwner
{
public:
    CWeakReferenceOwner();
    // Invalidates every reference handed out.
    ~CWeakReferenceOwner();

    CWeakReferenceOwner(const CWeakReferenceOwner&) = delete;
    CWeakReferenceOwner& operator=(const CWeakReferenceOwner&) = delete;

    // A new reference, valid until Invalidate (or the owner's destruction).
    CWeakReference GetRef() const;

    // True while any reference handed out since the last Invalidate still exists.
    bool HasRefs() const;

    // Makes every reference handed out so far invalid (waiting for uses that
    // run on other threads); later GetRef calls hand out fresh, valid ones.
    void Invalidate();

private:
    mutable std::mutex m_mutex;
    mutable CScopedRefptr<CWeakReference::CFlag> m_flag;
};

} // namespace details
} // namespace Base
