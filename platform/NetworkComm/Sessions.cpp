/*
 * Makes session tokens and keeps the table that leads from a token back to its logged-in user. The
 * client holds the token while the map is keyed by its hash, so each lookup hashes first. Two
 * marks are kept per session: the steady time of last use decides when it expires, and a running
 * use number decides which goes first when a cap is reached. The map, limits and use number share
 * one mutex, which the Locked helpers expect their caller to hold.
 */
#include "NetworkComm/Sessions.h"

#include <algorithm>

#include <sodium.h>

#include "Base/TimeUtil.h"

namespace networkcomm {

namespace {
const std::size_t kTokenBytes = 32;
} // namespace

std::string RandomToken()
{
    // sodium_init returns 1 when the library was set up before, so only a negative result is a
    // failure. The static makes threads that arrive together wait for one call.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return std::string();
    unsigned char raw[kTokenBytes];
    randombytes_buf(raw, sizeof raw);
    // One more than the 64 digits, because sodium_bin2hex also writes a terminating zero.
    char hex[kTokenBytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    sodium_memzero(raw, sizeof raw);
    const std::string token(hex, kTokenBytes * 2);
    sodium_memzero(hex, sizeof hex);
    return token;
}

bool SameSecret(const std::string& a, const std::string& b)
{
    // sodium_memcmp reads the same number of bytes from both sides, so the sizes have to match
    // before it runs.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

CSessionTable& CSessionTable::Instance()
{
    static CSessionTable table;
    return table;
}

// The digest is raw bytes and may contain zeros, hence the explicit length. It is unkeyed, so one
// token gives the same key on each call.
std::string CSessionTable::Key(const std::string& token)
{
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// Returns an empty string, with no session added, when no token could be made.
std::string CSessionTable::Open(const CallerIdentity& caller)
{
    const std::string token = RandomToken();
    if (token.empty())
        return std::string();

    const std::int64_t now = Base::TimeUtil::SteadyMs();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Expired sessions are swept only when the table is full; until then they count in Count and
    // towards the user's cap.
    if (m_sessions.size() >= m_maxSessions)
        PruneLocked(now);
    // One user's many logins push out that user's own sessions, not another's.
    const auto sameUser = [&caller](const Entry& e) { return e.caller.userID == caller.userID; };
    const auto any = [](const Entry&) { return true; };
    const auto count = static_cast<std::size_t>(std::count_if(
        m_sessions.begin(), m_sessions.end(), [&](const auto& session) { return sameUser(session.second); }));
    // The extra one makes room for the session about to be added: with 64 open and a cap of 64 one
    // ends, with 12 open and a cap lowered to 10 three end.
    if (count >= m_maxPerUser)
        EndLongestIdleLocked(sameUser, count - m_maxPerUser + 1);
    // Measured again, since pruning or the user's own cap may already have made room.
    if (m_sessions.size() >= m_maxSessions)
        EndLongestIdleLocked(any, m_sessions.size() - m_maxSessions + 1);
    Entry& entry = m_sessions[Key(token)];
    entry.caller = caller;
    entry.lastUsedMs = now;
    // Unlike the millisecond time, this number is never shared by two uses, so the longest idle
    // session is well defined.
    entry.lastUse = ++m_uses;
    return token;
}

bool CSessionTable::Find(const std::string& token, CallerIdentity& caller)
{
    // A text of the wrong length, such as a missing token, is turned away without hashing or
    // taking the lock.
    if (token.size() != kTokenBytes * 2)
        return false;
    const std::string key = Key(token);
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return false;
    // A session idle for exactly the limit still lives; one past it is removed here, on the
    // attempt to use it.
    if (now - it->second.lastUsedMs > m_idleLimitMs) {
        m_sessions.erase(it);
        return false;
    }
    it->second.lastUsedMs = now;
    it->second.lastUse = ++m_uses;
    caller = it->second.caller;
    return true;
}

void CSessionTable::End(const std::string& token)
{
    const std::string key = Key(token);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.erase(key);
}

void CSessionTable::EndAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.clear();
}

std::size_t CSessionTable::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.size();
}

void CSessionTable::SetIdleLimitMs(std::int64_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idleLimitMs = ms;
}

void CSessionTable::SetMaxSessions(std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At least 1, as Open adds its session in any case. Lowering the cap ends nothing by itself;
    // the next Open trims the table.
    m_maxSessions = count == 0 ? 1 : count;
}

void CSessionTable::SetMaxSessionsPerUser(std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxPerUser = count == 0 ? 1 : count;
}

// Scans the whole table for each session it ends, and stops early when none is left that matches.
template <class Match>
void CSessionTable::EndLongestIdleLocked(Match match, std::size_t count)
{
    for (; count > 0; --count) {
        auto oldest = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (match(it->second) && (oldest == m_sessions.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == m_sessions.end())
            return;
        m_sessions.erase(oldest);
    }
}

void CSessionTable::PruneLocked(std::int64_t now)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (now - it->second.lastUsedMs > m_idleLimitMs)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}

} // namespace networkcomm
