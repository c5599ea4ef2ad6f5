#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "NetworkComm/Groups.h"

namespace orka6300 {

// The group list as last built, its document written once, handed to every
// reader at once. While the list is read, one builder thread makes the next
// list and its document beside the readers whenever the grouping changed
// (the revision moved) and swaps it in: a change never makes readers wait.
// Only the first reader, and the first after a quiet spell (when the kept
// list may be far behind), wait for a build.
class CGroupListCache
{
public:
    typedef std::function<std::uint64_t()> Revision;
    typedef std::function<networkcomm::groups::XmlGroupList()> Builder;

    // revision: grows with every change after it is made; build: the list as
    // it is now.
    CGroupListCache(Revision revision, Builder build);
    ~CGroupListCache();

    CGroupListCache(const CGroupListCache&) = delete;
    CGroupListCache& operator=(const CGroupListCache&) = delete;

    // Readers before Start and after Stop build for themselves and keep nothing.
    void Start();
    // Joins the builder and drops the kept list.
    void Stop();

    // The last complete list, with its document and entity tag.
    networkcomm::groups::XmlGroupList Get();
    // For a change made through this process: returns once the list handed
    // out shows it, so its caller's next read does. At once when no one read
    // the list lately (the next reader then waits for a fresh one anyway).
    void CatchUp();

    // The builder looks for changes this often while the list is read, and
    // stops looking after a quiet spell.
    static constexpr std::chrono::milliseconds kPoll{20};
    static constexpr std::chrono::seconds kQuietSpell{10};

private:
    typedef std::chrono::steady_clock Clock;
    struct Snapshot
    {
        std::uint64_t revision = 0;
        networkcomm::groups::XmlGroupList list;
    };

    std::shared_ptr<const Snapshot> Make(std::uint64_t revision) const;
    void Run();
    bool Watched(Clock::time_point now) const { return m_read && now - m_lastRead < kQuietSpell; }
    bool Shows(std::uint64_t revision) const { return m_current && m_current->revision >= revision; }
    void Kick();

    const Revision m_revision;
    const Builder m_build;
    const std::string m_tagPrefix; // tells this process's tags from another's

    std::mutex m_mutex;
    std::condition_variable m_wake;  // the builder's
    std::condition_variable m_built; // the waiting readers'
    std::shared_ptr<const Snapshot> m_current;
    bool m_running = false;
    bool m_stopping = false;
    bool m_kicked = false;
    int m_waiting = 0;
    bool m_read = false;
    Clock::time_point m_lastRead;
    std::thread m_thread;
};

} // namespace orka6300
