#include "NetworkComm/Sessions.h"

#include <sodium.h>

#include "Base/TimeUtil.h"

namespace networkcomm {

namespace {
const std::size_t kTokenBytes = 32;
} // namespace

CSessionTable& CSessionTable::Instance()
{
    static CSessionTable table;
    return table;
}

std::string CSessionTable::Key(const std::string& token)
{
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

std::string CSessionTable::Open(const CallerIdentity& caller)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return std::string();
    unsigned char raw[kTokenBytes];
    randombytes_buf(raw, sizeof raw);
    char hex[kTokenBytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    sodium_memzero(raw, sizeof raw);
    const std::string token(hex, kTokenBytes * 2);
    sodium_memzero(hex, sizeof hex);

    const std::int64_t now = Base::TimeUtil::SteadyMs();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sessions.size() >= m_maxSessions)
        PruneLocked(now);
    while (!m_sessions.empty() && m_sessions.size() >= m_maxSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        m_sessions.erase(oldest);
    }
    Entry& entry = m_sessions[Key(token)];
    entry.caller = caller;
    entry.lastUsedMs = now;
    entry.lastUse = ++m_uses;
    return token;
}

bool CSessionTable::Find(const std::string& token, CallerIdentity& caller)
{
    if (token.size() != kTokenBytes * 2)
        return false;
    const std::string key = Key(token);
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return false;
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
    m_maxSessions = count == 0 ? 1 : count;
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
