#include "logical/Config/LoginThrottle.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "logical/Config/UserConfig.h"

namespace orka6300 {

namespace {
// A flood of made-up names or addresses must not grow the tables without bound.
const std::size_t kMaxTracked = 16384;
// Longer than any written address (an IPv6 one with its zone).
const std::size_t kMaxAddressKey = 64;
const std::int64_t kForgetAfterMs = 15 * 60 * 1000;
// Failures of a name from anywhere before its attempts from unknown addresses wait.
const int kNameFreeFailures = 3;
// Failures at the client before its own attempts wait: an operator mistypes.
const int kLocalFreeFailures = 3;
// Addresses a name logged in from: kept this long after the last login, the
// newest few of each name.
const std::int64_t kTrustForMs = 30LL * 24 * 60 * 60 * 1000;
const std::size_t kMaxTrustedPerName = 8;
const std::size_t kMaxTrusted = 4096;
const int kMaxFailures = 64;

std::int64_t DelayFor(int failures, std::chrono::milliseconds first, std::chrono::milliseconds max)
{
    std::chrono::milliseconds delay = first;
    for (int i = 1; i < failures && delay < max; ++i)
        delay *= 2;
    return (delay < max ? delay : max).count();
}

// The time an entry with failures waits until, when the first free ones wait nothing.
std::int64_t WaitAfter(int failures, int free, std::int64_t now, std::chrono::milliseconds first,
                       std::chrono::milliseconds max)
{
    return failures < free ? now : now + DelayFor(failures - free + 1, first, max);
}

// Rounded up to whole milliseconds already: waiting the returned time is enough.
std::chrono::milliseconds Until(std::int64_t then, std::int64_t now)
{
    return std::chrono::milliseconds(then > now ? then - now : 0);
}

bool RunOut(std::int64_t nextAllowedMs, std::int64_t now) { return nextAllowedMs + kForgetAfterMs < now; }

// The failures an entry still counts: none once forgotten.
template <typename Entry>
int LiveFailures(const Entry& entry, std::int64_t now)
{
    return RunOut(entry.nextAllowedMs, now) ? 0 : entry.failures;
}

// Counts one more failure for the key in a table held to kMaxTracked entries.
// A full table forgets what has run out and then its lowest quarter by
// failures (the oldest first among equals), so a flood of one-off names or
// addresses does not push out the count of one guessed again and again.
template <typename Table>
typename Table::mapped_type& CountFailure(Table& table, const typename Table::key_type& key, std::int64_t now)
{
    if (table.size() >= kMaxTracked && table.find(key) == table.end()) {
        std::vector<typename Table::iterator> kept;
        kept.reserve(table.size());
        for (auto it = table.begin(); it != table.end();) {
            if (RunOut(it->second.nextAllowedMs, now))
                it = table.erase(it);
            else
                kept.push_back(it++);
        }
        const std::size_t keep = kMaxTracked / 4 * 3;
        if (kept.size() > keep) {
            const auto lower = [](typename Table::iterator a, typename Table::iterator b) {
                return std::make_pair(a->second.failures, a->second.nextAllowedMs) <
                       std::make_pair(b->second.failures, b->second.nextAllowedMs);
            };
            const auto cut = kept.begin() + static_cast<std::ptrdiff_t>(kept.size() - keep);
            std::nth_element(kept.begin(), cut, kept.end(), lower);
            for (auto it = kept.begin(); it != cut; ++it)
                table.erase(*it);
        }
    }
    auto& entry = table[key];
    entry.failures = std::min(LiveFailures(entry, now), kMaxFailures - 1) + 1;
    return entry;
}

// Names are counted as the user look-up stores them: texts that name one
// user are one name.
std::string NameKey(const std::string& name) { return StoredUserName(name); }

// The form an address is counted by: an IPv6 one as its /64, IPv4 as
// written, the client's own dialogs as kLocalAddress; a text that is no
// address as it is (cut short) behind a mark, so it never counts as
// another.
std::string AddressKey(const std::string& address)
{
    if (address == CLoginThrottle::kLocalAddress)
        return address;
    // A zone names the interface, not another host.
    const std::string host = address.substr(0, std::min(address.find('%'), kMaxAddressKey));
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return host;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) != 1)
        return "?" + address.substr(0, kMaxAddressKey);
    char text[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, &v6.s6_addr[12], sizeof v4);
        inet_ntop(AF_INET, &v4, text, sizeof text);
        return text;
    }
    std::memset(&v6.s6_addr[8], 0, 8);
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

bool IsLocal(const std::string& addressKey) { return addressKey == CLoginThrottle::kLocalAddress; }

class CSystemAddressBook : public CLoginThrottle::IAddressBook
{
public:
    bool Read(std::vector<Row>& rows) override { return LoginAddressSession::Query(rows); }
    bool Write(const std::vector<Row>& kept, const std::vector<Pair>& forgotten) override
    {
        return LoginAddressSession::Write(kept, forgotten);
    }
};

} // namespace

CLoginThrottle::CLoginThrottle(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay)
    : m_firstDelay(firstDelay), m_maxDelay(maxDelay)
{}

void CLoginThrottle::ForgetAllLocked()
{
    m_entries.clear();
    m_names.clear();
    m_trusted.clear();
}

void CLoginThrottle::SetDelays(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firstDelay = firstDelay;
    m_maxDelay = maxDelay;
    ForgetAllLocked();
}

void CLoginThrottle::UseAddressBook(std::shared_ptr<IAddressBook> book)
{
    std::vector<IAddressBook::Row> rows;
    if (book && !book->Read(rows)) {
        ORKA_LOG_ERROR("jw", "%s", "The addresses users logged in from could not be read; none is known.");
        rows.clear();
    }
    // Oldest first: each one known pushes out what the bounds do not keep.
    std::sort(rows.begin(), rows.end(),
              [](const IAddressBook::Row& a, const IAddressBook::Row& b) { return a.loggedInAt < b.loggedInAt; });
    std::vector<Key> forgotten;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ForgetAllLocked();
        m_book = book;
        const std::int64_t now = Base::TimeUtil::SteadyMs();
        const std::int64_t wallNow = Base::TimeUtil::Now();
        for (const IAddressBook::Row& row : rows) {
            const Key key(row.name, row.address);
            // A time ahead of the clock counts as now.
            const std::int64_t ageMs = std::max<std::int64_t>(0, wallNow - row.loggedInAt) * 1000;
            if (ageMs >= kTrustForMs || IsLocal(row.address))
                forgotten.push_back(key);
            else
                KnowLocked(key, now - ageMs, now, forgotten);
        }
    }
    if (book && !forgotten.empty()) {
        std::lock_guard<std::mutex> lock(m_bookMutex);
        book->Write({}, forgotten);
    }
}

bool CLoginThrottle::TrustedLocked(const Key& key, std::int64_t now) const
{
    const auto it = m_trusted.find(key);
    return it != m_trusted.end() && now - it->second < kTrustForMs;
}

bool CLoginThrottle::TryBegin(const std::string& name, const std::string& address,
                              std::chrono::milliseconds& retryAfter, Hold* hold)
{
    const Key key(NameKey(name), AddressKey(address));
    Hold why = Hold::Address;
    const auto refuse = [&](std::chrono::milliseconds after) {
        retryAfter = after;
        if (hold != nullptr)
            *hold = why;
        return false;
    };
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_inFlight.count(key) != 0) {
        // The one being checked decides when the next may come; about a second.
        return refuse(std::chrono::seconds(1));
    }
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    const auto it = m_entries.find(key);
    if (it != m_entries.end() && now < it->second.nextAllowedMs)
        return refuse(Until(it->second.nextAllowedMs, now));
    const bool heldByName = !IsLocal(key.second) && !TrustedLocked(key, now);
    if (heldByName) {
        why = Hold::Name;
        const auto named = m_names.find(key.first);
        const int failures = named == m_names.end() ? 0 : LiveFailures(named->second, now);
        const int inFlight = HeldInFlightLocked(key.first);
        // Attempts being checked count as failures to come: many addresses at
        // once get no more checks than one after another.
        if (failures > 0 && failures + inFlight >= kNameFreeFailures) {
            if (inFlight > 0)
                return refuse(std::chrono::seconds(1));
            if (now < named->second.nextAllowedMs)
                return refuse(Until(named->second.nextAllowedMs, now));
        }
    }
    m_inFlight.emplace(key, heldByName);
    return true;
}

int CLoginThrottle::HeldInFlightLocked(const std::string& name) const
{
    int held = 0;
    for (auto it = m_inFlight.lower_bound(Key(name, std::string())); it != m_inFlight.end() && it->first.first == name;
         ++it)
        held += it->second ? 1 : 0;
    return held;
}

void CLoginThrottle::Failed(const std::string& name, const std::string& address)
{
    const Key key(NameKey(name), AddressKey(address));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inFlight.erase(key);
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    Entry& entry = CountFailure(m_entries, key, now);
    if (IsLocal(key.second)) {
        // The client's own failures hold only the client.
        entry.nextAllowedMs = WaitAfter(entry.failures, kLocalFreeFailures, now, m_firstDelay, m_maxDelay);
        return;
    }
    entry.nextAllowedMs = now + DelayFor(entry.failures, m_firstDelay, m_maxDelay);
    Entry& named = CountFailure(m_names, key.first, now);
    named.nextAllowedMs = WaitAfter(named.failures, kNameFreeFailures, now, m_firstDelay, m_maxDelay);
}

void CLoginThrottle::KnowLocked(const Key& key, std::int64_t at, std::int64_t now, std::vector<Key>& forgotten)
{
    m_trusted[key] = at;
    // The newest few of the name, the newest of all; never the one just made.
    const auto oldestOf = [&key](auto first, auto last) {
        auto oldest = last;
        for (auto it = first; it != last; ++it)
            if (it->first != key && (oldest == last || it->second < oldest->second))
                oldest = it;
        return oldest;
    };
    const auto forget = [&](std::map<Key, std::int64_t>::iterator it) {
        forgotten.push_back(it->first);
        return m_trusted.erase(it);
    };
    const auto first = m_trusted.lower_bound(Key(key.first, std::string()));
    auto last = first;
    std::size_t ofName = 0;
    for (; last != m_trusted.end() && last->first.first == key.first; ++last)
        ++ofName;
    if (ofName > kMaxTrustedPerName)
        forget(oldestOf(first, last));
    if (m_trusted.size() > kMaxTrusted) {
        for (auto it = m_trusted.begin(); it != m_trusted.end();) {
            if (now - it->second >= kTrustForMs)
                it = forget(it);
            else
                ++it;
        }
        if (m_trusted.size() > kMaxTrusted)
            forget(oldestOf(m_trusted.begin(), m_trusted.end()));
    }
}

void CLoginThrottle::Succeeded(const std::string& name, const std::string& address)
{
    const Key key(NameKey(name), AddressKey(address));
    std::vector<Key> forgotten;
    std::shared_ptr<IAddressBook> book;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inFlight.erase(key);
        m_entries.erase(key);
        // The name's count stays: the owner's logins must not give a guesser elsewhere fresh tries.
        if (IsLocal(key.second))
            return; // never held by the name's count
        const std::int64_t now = Base::TimeUtil::SteadyMs();
        KnowLocked(key, now, now, forgotten);
        book = m_book;
    }
    if (book) {
        std::lock_guard<std::mutex> lock(m_bookMutex);
        if (!book->Write({IAddressBook::Row{key.first, key.second, Base::TimeUtil::Now()}}, forgotten))
            ORKA_LOG_ERROR("jw", "%s", "The address a user logged in from could not be kept.");
    }
}

CLoginThrottle::Sizes CLoginThrottle::TableSizes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Sizes sizes;
    sizes.pairs = m_entries.size();
    sizes.names = m_names.size();
    sizes.trusted = m_trusted.size();
    return sizes;
}

std::chrono::milliseconds CLoginThrottle::PendingDelay(const std::string& name, const std::string& address) const
{
    const Key key(NameKey(name), AddressKey(address));
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    std::int64_t until = now;
    const auto it = m_entries.find(key);
    if (it != m_entries.end())
        until = std::max(until, it->second.nextAllowedMs);
    const auto named = m_names.find(key.first);
    if (!IsLocal(key.second) && named != m_names.end() && LiveFailures(named->second, now) >= kNameFreeFailures &&
        !TrustedLocked(key, now))
        until = std::max(until, named->second.nextAllowedMs);
    return Until(until, now);
}

CLoginThrottle& GetLoginThrottle()
{
    static CLoginThrottle throttle(std::chrono::milliseconds(500), std::chrono::seconds(30));
    return throttle;
}

std::shared_ptr<CLoginThrottle::IAddressBook> SystemAddressBook() { return std::make_shared<CSystemAddressBook>(); }

} // namespace orka6300
