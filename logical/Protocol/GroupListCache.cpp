/*
 * Keeps the newest group list together with the revision it was built for, and hands it out under
 * one mutex. Get records the time of the read, which is what keeps the builder thread polling; the
 * thread builds with the lock released, swaps the result in and wakes those waiting on m_built.
 * m_waiting and m_kicked tell a sleeping builder that someone needs a list now. All this holds
 * between Start and Stop; at other times Get builds a list of its own.
 */
#include "logical/Protocol/GroupListCache.h"

#include <cstdio>
#include <random>
#include <utility>

#include "NetworkComm/XmlBody.h"

namespace orka6300 {

using networkcomm::groups::XmlGroupList;

namespace {

std::string RandomPrefix()
{
    std::random_device random;
    // Two 8-digit hex numbers, the dash and the terminator need 18 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "%08x%08x-", random(), random());
    return text;
}

} // namespace

constexpr std::chrono::milliseconds CGroupListCache::kPoll;
constexpr std::chrono::seconds CGroupListCache::kQuietSpell;

CGroupListCache::CGroupListCache(Revision revision, Builder build)
    : m_revision(std::move(revision)), m_build(std::move(build)), m_tagPrefix(RandomPrefix())
{}

CGroupListCache::~CGroupListCache() { Stop(); }

void CGroupListCache::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return;
    m_running = true;
    m_stopping = false;
    m_thread = std::thread([this] { Run(); });
}

void CGroupListCache::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_stopping = true;
        m_wake.notify_all();
        thread = std::move(m_thread);
    }
    // Joined without the lock, because Run has to take it to see m_stopping and finish.
    thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared only after the join, so a Start in between returns without making a second thread.
    m_running = false;
    m_current.reset();
    m_read = false;
    m_built.notify_all();
}

std::shared_ptr<const CGroupListCache::Snapshot> CGroupListCache::Make(std::uint64_t revision) const
{
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->revision = revision;
    snapshot->list = m_build();
    auto document = std::make_shared<networkcomm::XmlDocument>();
    document->body = networkcomm::xmlbody::Write(snapshot->list);
    // An entity tag is a quoted string: revision 7 gives the prefix and 7 between double quotes.
    document->tag = "\"" + m_tagPrefix + std::to_string(revision) + "\"";
    snapshot->list.SetDocument(std::move(document));
    return snapshot;
}

void CGroupListCache::Kick()
{
    if (!m_kicked) {
        m_kicked = true;
        m_wake.notify_one();
    }
}

void CGroupListCache::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        // Read before the build: a change during it leaves the new list
        // under an older number, so the next look builds again.
        const std::uint64_t revision = m_revision();
        const bool watched = Watched(Clock::now());
        if (!Shows(revision) && (watched || m_waiting > 0)) {
            // Cleared before the lock is released, so a Kick that comes during the build is still
            // seen after it.
            m_kicked = false;
            lock.unlock();
            std::shared_ptr<const Snapshot> next = Make(revision);
            lock.lock();
            if (!Shows(revision))
                m_current = std::move(next);
            m_built.notify_all();
            continue;
        }
        if (watched)
            m_wake.wait_for(lock, kPoll, [this] { return m_stopping || m_kicked; });
        else
            m_wake.wait(lock, [this] { return m_stopping || m_kicked; });
        m_kicked = false;
    }
}

XmlGroupList CGroupListCache::Get()
{
    const std::uint64_t revision = m_revision();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running) {
        lock.unlock();
        return Make(revision)->list;
    }
    const Clock::time_point now = Clock::now();
    // Worked out before m_lastRead moves; after that, this very read would make the list look
    // watched.
    const bool watched = Watched(now);
    m_read = true;
    m_lastRead = now;
    if (m_current && m_current->revision == revision)
        return m_current->list;
    if (m_current && watched) {
        // The builder looked a moment ago; the next list comes beside this answer.
        Kick();
        return m_current->list;
    }
    ++m_waiting;
    Kick();
    // A newer list will do as well: a reader that saw revision 7 takes the list of revision 8.
    m_built.wait(lock, [&] { return !m_running || Shows(revision); });
    --m_waiting;
    if (Shows(revision))
        return m_current->list;
    // The cache was stopped during the wait, so this reader builds for itself.
    lock.unlock();
    return Make(revision)->list;
}

void CGroupListCache::CatchUp()
{
    const std::uint64_t revision = m_revision();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_running || !m_current || !Watched(Clock::now()) || Shows(revision))
        return;
    ++m_waiting;
    Kick();
    m_built.wait(lock, [&] { return !m_running || Shows(revision); });
    --m_waiting;
}

} // namespace orka6300
