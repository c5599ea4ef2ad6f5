#pragma once

// Thread-safe intrusive reference counting.
//
//   class CEntity : public Base::CRefCountedThreadSafe<CEntity> { ... virtual ~CEntity(); };
//   Base::CScopedRefptr<CEntity> p(new CEntity);   // count 1
//
// The count starts at 0; the first CScopedRefptr takes it to 1. When Release
// brings it to 0 the object is deleted through Traits::Destruct (by default
// `delete`, so a virtual destructor deletes the most derived object).
//
// CScopedRefptr<T> is default constructible and copyable, so it can be a Qt
// meta type: see "Base/QtMetaType.h" for registering it for queued signals.

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

namespace Base {

namespace details {

class CRefCountedThreadSafeBase
{
public:
    // Current count (a snapshot when other threads hold references).
    int RefCount() const { return m_refCount.load(std::memory_order_acquire); }
    bool HasOneRef() const { return RefCount() == 1; }

    // Adds one reference.
    void AddRef() const { m_refCount.fetch_add(1, std::memory_order_relaxed); }

    // Drops one reference; true when it was the last one (the caller deletes).
    bool Release() const { return m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

protected:
    CRefCountedThreadSafeBase() : m_refCount(0) {}
    ~CRefCountedThreadSafeBase() = default;

    CRefCountedThreadSafeBase(const CRefCountedThreadSafeBase&) = delete;
    CRefCountedThreadSafeBase& operator=(const CRefCountedThreadSafeBase&) = delete;

private:
    mutable std::atomic<int> m_refCount;
};

} // namespace details

template <class T, typename Traits>
class CRefCountedThreadSafe;

// Default traits: delete the object.
template <typename T>
struct DefaultRefCountedThreadSafeTraits
{
    static void Destruct(const T* x);
};

template <class T, typename Traits = DefaultRefCountedThreadSafeTraits<T>>
class CRefCountedThreadSafe : public details::CRefCountedThreadSafeBase
{
public:
    void AddRef() const { details::CRefCountedThreadSafeBase::AddRef(); }

    // Drops one reference; deletes the object when it was the last.
    void Release() const
    {
        if (details::CRefCountedThreadSafeBase::Release())
            Traits::Destruct(static_cast<const T*>(this));
    }

protected:
    CRefCountedThreadSafe() = default;
    ~CRefCountedThreadSafe() = default;

private:
    friend struct DefaultRefCountedThreadSafeTraits<T>;
    static void DeleteInternal(const T* x) { delete x; }
};

template <typename T>
void DefaultRefCountedThreadSafeTraits<T>::Destruct(const T* x)
{
    CRefCountedThreadSafe<T, DefaultRefCountedThreadSafeTraits<T>>::DeleteInternal(x);
}

// Intrusive reference-counted pointer. Copies add a reference, destruction
// releases one. Converts to T* (so `if (p)`, `p == q`, `p == nullptr` and
// passing it where a T* is expected all work) and from a CScopedRefptr<U>
// when U* converts to T*.
template <class T>
class CScopedRefptr
{
public:
    typedef T element_type;

    CScopedRefptr() : m_ptr(nullptr) {}
    CScopedRefptr(std::nullptr_t) : m_ptr(nullptr) {}

    CScopedRefptr(T* p) : m_ptr(p)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }

    CScopedRefptr(const CScopedRefptr<T>& r) : m_ptr(r.m_ptr)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }

    template <typename U>
    CScopedRefptr(const CScopedRefptr<U>& r) : m_ptr(r.get())
    {
        if (m_ptr)
            m_ptr->AddRef();
    }

    CScopedRefptr(CScopedRefptr<T>&& r) noexcept : m_ptr(r.m_ptr) { r.m_ptr = nullptr; }

    template <typename U>
    CScopedRefptr(CScopedRefptr<U>&& r) noexcept : m_ptr(r.release())
    {}

    ~CScopedRefptr()
    {
        if (m_ptr)
            m_ptr->Release();
    }

    T* get() const { return m_ptr; }
    operator T*() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }

    // Gives up the reference without releasing it; the caller now owns one.
    T* release()
    {
        T* p = m_ptr;
        m_ptr = nullptr;
        return p;
    }

    // Drops the reference (the pointer becomes empty).
    void reset() { *this = nullptr; }

    CScopedRefptr<T>& operator=(T* p)
    {
        // AddRef first so that assigning an object to itself is safe.
        if (p)
            p->AddRef();
        T* old = m_ptr;
        m_ptr = p;
        if (old)
            old->Release();
        return *this;
    }

    CScopedRefptr<T>& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

    CScopedRefptr<T>& operator=(const CScopedRefptr<T>& r) { return *this = r.m_ptr; }

    template <typename U>
    CScopedRefptr<T>& operator=(const CScopedRefptr<U>& r)
    {
        return *this = r.get();
    }

    CScopedRefptr<T>& operator=(CScopedRefptr<T>&& r) noexcept
    {
        if (this != &r) {
            T* old = m_ptr;
            m_ptr = r.m_ptr;
            r.m_ptr = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    void swap(T** pp)
    {
        T* p = m_ptr;
        m_ptr = *pp;
        *pp = p;
    }

    void swap(CScopedRefptr<T>& r) { swap(&r.m_ptr); }

private:
    template <typename U>
    friend class CScopedRefptr;

    T* m_ptr;
};

// Convenience: make a CScopedRefptr<T> from a raw pointer.
template <typename T>
CScopedRefptr<T> MakeRefptr(T* t)
{
    return CScopedRefptr<T>(t);
}

} // namespace Base

namespace std {
template <class T>
struct hash<Base::CScopedRefptr<T>>
{
    size_t operator()(const Base::CScopedRefptr<T>& p) const { return std::hash<T*>()(p.get()); }
};
} // namespace std
