#pragma once

// Base::CSingleton<T>: one process-wide instance of T, created on first use
// under a lock (tested before and again inside the lock) and destroyed at
// process exit. T is either used as is (Base::CSingleton<CLog>::Instance())
// or derives from Base::CSingleton<T> (then it is non-copyable); a T
// with a private constructor declares `friend class Base::CSingleton<T>;`.

#include <atomic>
#include <mutex>

#include "Base/Noncopyable.h"

namespace Base {

template <class T>
class CSingleton
{
public:
    // The one instance; created on first call. Never null.
    static T& Instance()
    {
        T* p = s_instance.load(std::memory_order_acquire);
        if (p == nullptr) {
            std::lock_guard<std::mutex> lock(CreationMutex());
            p = s_instance.load(std::memory_order_relaxed);
            if (p == nullptr) {
                p = new T();
                s_instance.store(p, std::memory_order_release);
                // Destroys the instance at process exit (reverse order of creation).
                static CDestroyer destroyer;
                (void)destroyer;
            }
        }
        return *p;
    }

    // True once the instance exists (and has not been destroyed at exit).
    static bool HasInstance() { return s_instance.load(std::memory_order_acquire) != nullptr; }

    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

protected:
    CSingleton() = default;
    ~CSingleton() = default;

private:
    struct CDestroyer
    {
        ~CDestroyer() { CSingleton<T>::DestroyInstance(); }
    };

    static void DestroyInstance()
    {
        T* p = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        delete p;
    }

    static std::mutex& CreationMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    static inline std::atomic<T*> s_instance{nullptr};
};

} // namespace Base
