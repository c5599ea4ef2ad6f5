#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "NetworkComm/RequestContext.h"

namespace networkcomm {

// 256 random bits as hex text (64 characters); empty when no random source
// could be set up.
std::string RandomToken();
// Whether the two texts are equal, in a time that does not depend on where
// they differ.
bool SameSecret(const std::string& a, const std::string& b);

// The logged-in sessions, by token. A token is 256 random bits as hex text;
// the table keeps only a hash of it. A session ends at logout, when it has been
// idle too long (steady clock), when the handlers no longer accept its caller
// (NetworkCommSvr ends it then), and when the server stops.
class CSessionTable
{
public:
    static CSessionTable& Instance();

    // A new session for the caller; its token.
    std::string Open(const CallerIdentity& caller);
    // The caller of a live session, which counts as used now.
    bool Find(const std::string& token, CallerIdentity& caller);
    void End(const std::string& token);
    void EndAll();
    std::size_t Count() const;

    // Defaults: 30 minutes idle, 4096 sessions, 64 of one user (Start sets
    // the idle limit and the user's from NetworkCommLimits). Over a cap the
    // longest idle goes first; over a user's, that user's own.
    void SetIdleLimitMs(std::int64_t ms);
    void SetMaxSessions(std::size_t count);
    void SetMaxSessionsPerUser(std::size_t count);

private:
    struct Entry
    {
        CallerIdentity caller;
        std::int64_t lastUsedMs = 0;
        std::uint64_t lastUse = 0; // order of use, for the longest idle
    };

    static std::string Key(const std::string& token);
    void PruneLocked(std::int64_t now);
    // Ends up to count sessions that match, the longest idle first.
    template <class Match>
    void EndLongestIdleLocked(Match match, std::size_t count);

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_sessions;
    std::int64_t m_idleLimitMs = 30 * 60 * 1000;
    std::size_t m_maxSessions = 4096;
    std::size_t m_maxPerUser = 64;
    std::uint64_t m_uses = 0;
};

} // namespace networkcomm
