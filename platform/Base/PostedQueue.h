#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace Base {

// Entries one thread hands to another through a posted call that carries
// nothing: the sender pushes and posts one drain call when Push says the list
// was empty; the drain, on the receiving thread, takes them all in order. The
// lock is the hand-over a thread checker sees (the lock of Qt's posted calls
// is not, see HandOver.h).
template <class T>
class CPostedQueue
{
public:
    // True when the list was empty: no drain is on its way yet, so the caller posts one.
    bool Push(T entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool first = m_entries.empty();
        m_entries.push_back(std::move(entry));
        return first;
    }

    // The entries pushed so far, oldest first; the list is left empty.
    std::vector<T> TakeAll()
    {
        std::vector<T> taken;
        std::lock_guard<std::mutex> lock(m_mutex);
        taken.swap(m_entries);
        return taken;
    }

private:
    std::mutex m_mutex;
    std::vector<T> m_entries;
};

} // namespace Base
