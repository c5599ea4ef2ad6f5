#pragma once

// The connection slots of a server, kept so that one peer holding idle
// connections cannot shut the others out: a cap in all, a cap per peer
// address, a few slots only loopback peers may take, and in place of
// refusing a newcomer, the connection that has waited longest for its
// request is closed to make room. Only connections at work on a request keep
// their slot for sure. Thread-safe.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Base {

class CConnectionSlots
{
public:
    struct Limits
    {
        std::size_t total = 256;
        // 0: no cap per address.
        std::size_t perAddress = 0;
        // Slots only loopback peers may take.
        std::size_t loopbackReserve = 0;
    };

    explicit CConnectionSlots(const Limits& limits);

    CConnectionSlots(const CConnectionSlots&) = delete;
    CConnectionSlots& operator=(const CConnectionSlots&) = delete;

    // A new connection that starts waiting for its first request; its slot,
    // or 0 when every slot it may take is held by a connection at work. close
    // ends the connection from any thread, once, should another need its slot.
    std::uint64_t Admit(const std::string& address, bool loopback, std::function<void()> close);
    // The connection waits for a request (or the rest of one): it may be
    // closed to make room, the one waiting longest first.
    void Waiting(std::uint64_t slot);
    // It works on a request and keeps its slot until it waits again.
    void Working(std::uint64_t slot);
    // The connection ended.
    void Release(std::uint64_t slot);

    std::size_t Count() const;
    // Connections at work on a request.
    std::size_t AtWork() const;
    // Connections closed to make room since the start.
    std::uint64_t Evicted() const;
    // A wait as the slots fill: whole while half of them are free, then
    // shrinking to a tenth of it when all are taken.
    std::chrono::milliseconds Scaled(std::chrono::milliseconds full) const;

private:
    struct Entry
    {
        std::string address;
        bool loopback = false;
        bool waiting = true;
        std::uint64_t since = 0; // when its wait began, in the order of events here
        std::function<void()> close;
    };

    void EraseLocked(std::unordered_map<std::uint64_t, Entry>::iterator it);

    const Limits m_limits;
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint64_t, Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_perAddress;
    std::size_t m_remote = 0; // connections of peers not on loopback
    std::uint64_t m_next = 0;
    std::uint64_t m_events = 0;
    std::uint64_t m_evicted = 0;
};

} // namespace Base
