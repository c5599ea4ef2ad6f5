#pragma once

// The two singleton templates of the user interface.
//
// CUiSingleton<T>: T's one instance, made with its default constructor on the
// first Instance() call from any thread (test, lock, test again) and never
// null. It goes with DeleteInstance(), when the application object goes (Qt
// objects must not outlive it), or at program exit when there was none.
//
// CObjectSingleton<T> (T a QObject): made only by CreateInstance(parent) and
// destroyed by DeleteInstance() or by its parent. Instance() is null before,
// after, and once the parent deleted it; a second CreateInstance keeps the
// first object.

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <type_traits>

namespace OrkaGUIToolkit {

template <class T>
class CUiSingleton
{
public:
    static T* Instance()
    {
        T* object = Slot().load(std::memory_order_acquire);
        if (object != nullptr)
            return object;
        QMutexLocker lock(&Mutex());
        object = Slot().load(std::memory_order_relaxed);
        if (object == nullptr) {
            object = new T();
            Slot().store(object, std::memory_order_release);
            if (QCoreApplication::instance() != nullptr)
                qAddPostRoutine(&CUiSingleton::Destroy);
            static Guard guard;
        }
        return object;
    }

    // Ends the instance now, when there is one (GUI thread; a later
    // Instance() makes a new one).
    static void DeleteInstance() { Destroy(); }

    virtual ~CUiSingleton() = default;

protected:
    CUiSingleton() = default;

private:
    struct Guard
    {
        ~Guard() { Destroy(); }
    };

    static void Destroy()
    {
        T* object = Slot().exchange(nullptr, std::memory_order_acq_rel);
        delete object;
    }

    static std::atomic<T*>& Slot()
    {
        static std::atomic<T*> slot{nullptr};
        return slot;
    }

    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
};

template <class T>
class CObjectSingleton
{
public:
    static T* Instance()
    {
        QMutexLocker lock(&Mutex());
        return Object().data();
    }

    // Makes the instance with the parent unless one exists; returns the one.
    static T* CreateInstance(QObject* parent = nullptr)
    {
        QMutexLocker lock(&Mutex());
        if (Object().isNull()) {
            T* object = nullptr;
            if constexpr (std::is_constructible<T, QObject*>::value) {
                object = new T(parent);
            } else {
                object = new T();
                if (parent != nullptr)
                    object->setParent(parent);
            }
            Object() = object;
        }
        return Object().data();
    }

    static void DeleteInstance()
    {
        T* object = nullptr;
        {
            QMutexLocker lock(&Mutex());
            object = Object().data();
            Object().clear();
        }
        // Outside the lock: the destructor may ask for Instance() (now null).
        delete object;
    }

    virtual ~CObjectSingleton() = default;

protected:
    CObjectSingleton() = default;

private:
    static QPointer<T>& Object()
    {
        static QPointer<T> object;
        return object;
    }

    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
};

} // namespace OrkaGUIToolkit
