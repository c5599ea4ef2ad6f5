/*
 * Keeps the table of a server's open connections and decides who gives way when it fills. Admit
 * enters a connection as waiting; Waiting and Working then switch it between closable and
 * protected, and Release takes it out. The entries, the count per address and the count of remote
 * peers change together under one mutex. Order of waiting comes from an event counter, not a
 * clock, so no two waits tie.
 */
#include "Base/ConnectionSlots.h"

#include <algorithm>
#include <utility>

namespace Base {

CConnectionSlots::CConnectionSlots(const Limits& limits) : m_limits(limits) {}

std::uint64_t CConnectionSlots::Admit(const std::string& address, bool loopback, std::function<void()> close)
{
    std::function<void()> evict;
    std::uint64_t slot = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Which connections a newcomer may push out: its own address's when
        // that is at its cap, other remote ones' when the remote share is
        // taken, anyone's when every slot is.
        enum
        {
            None,
            SameAddress,
            Remote,
            Any
        } room = None;
        const auto own = m_perAddress.find(address);
        if (m_limits.perAddress > 0 && own != m_perAddress.end() && own->second >= m_limits.perAddress)
            room = SameAddress;
        else if (!loopback && m_remote + std::min(m_limits.loopbackReserve, m_limits.total) >= m_limits.total)
            room = Remote;
        else if (m_entries.size() >= m_limits.total)
            room = Any;
        if (room != None) {
            auto victim = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                const Entry& e = it->second;
                if (!e.waiting || (room == SameAddress && e.address != address) || (room == Remote && e.loopback))
                    continue;
                if (victim == m_entries.end() || e.since < victim->second.since)
                    victim = it;
            }
            // Everyone who could give way is at work: the newcomer is refused and its close is not
            // called.
            if (victim == m_entries.end())
                return 0;
            evict = std::move(victim->second.close);
            EraseLocked(victim);
            ++m_evicted;
        }
        // Counting starts at 1, which leaves 0 free to mean refused.
        slot = ++m_next;
        Entry& entry = m_entries[slot];
        entry.address = address;
        entry.loopback = loopback;
        entry.since = ++m_events;
        entry.close = std::move(close);
        ++m_perAddress[address];
        if (!loopback)
            ++m_remote;
    }
    // Called without the lock, since close may come back into Release, which takes the same
    // non-recursive mutex. The slot is already erased by then, so that Release does nothing.
    if (evict)
        evict();
    return slot;
}

void CConnectionSlots::Waiting(std::uint64_t slot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(slot);
    // A repeated call keeps the first start time, so a peer cannot renew its place by sending a
    // request in pieces. An evicted slot is no longer found and is ignored.
    if (it != m_entries.end() && !it->second.waiting) {
        it->second.waiting = true;
        it->second.since = ++m_events;
    }
}

void CConnectionSlots::Working(std::uint64_t slot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(slot);
    if (it != m_entries.end())
        it->second.waiting = false;
}

void CConnectionSlots::Release(std::uint64_t slot)
{
    // Declared ahead of the lock because locals are destroyed in reverse order.
    std::function<void()> close;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(slot);
    if (it == m_entries.end())
        return;
    // Destroyed after the lock: it may hold the last reference to its connection.
    close = std::move(it->second.close);
    EraseLocked(it);
}

// The caller holds m_mutex. Addresses that reach zero are dropped, so the map does not grow with
// every peer ever seen.
void CConnectionSlots::EraseLocked(std::unordered_map<std::uint64_t, Entry>::iterator it)
{
    const auto address = m_perAddress.find(it->second.address);
    if (address != m_perAddress.end() && --address->second == 0)
        m_perAddress.erase(address);
    if (!it->second.loopback)
        --m_remote;
    m_entries.erase(it);
}

std::size_t CConnectionSlots::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

std::size_t CConnectionSlots::AtWork() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) { return !entry.second.waiting; }));
}

std::uint64_t CConnectionSlots::Evicted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_evicted;
}

std::chrono::milliseconds CConnectionSlots::Scaled(std::chrono::milliseconds full) const
{
    // At least 1, so that a total of 0 does not divide by zero below.
    const std::size_t total = std::max<std::size_t>(m_limits.total, 1);
    const std::size_t used = std::min(Count(), total);
    if (used * 2 <= total)
        return full;
    // full * (0.1 + 0.9 * free / half): the whole at half full, a tenth when full.
    const auto left = static_cast<std::int64_t>(total - used);
    // With 10 slots, 8 of them used, 1000 ms becomes 1000 * (10 + 36) / 100 = 460 ms. Multiplying
    // first keeps the precision of whole numbers.
    const auto scaled = full * (static_cast<std::int64_t>(total) + 18 * left) / (10 * static_cast<std::int64_t>(total));
    return std::max(scaled, std::chrono::milliseconds(1));
}

} // namespace Base
