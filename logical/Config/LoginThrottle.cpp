#include "logical/Config/LoginThrottle.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "logical/Common/NextStartFile.h"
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
const std::int64_t kKnownForMs = 30LL * 24 * 60 * 60 * 1000;
const std::size_t kMaxKnownPerName = 8;
const std::size_t kMaxKnown = 4096;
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
// addresses does not push out the count of one guessed again and again;
// what `forgettable` refuses is never among them.
template <typename Table, typename Forgettable>
typename Table::mapped_type& CountFailure(Table& table, const typename Table::key_type& key, std::int64_t now,
                                          const Forgettable& forgettable)
{
    if (table.size() >= kMaxTracked && table.find(key) == table.end()) {
        std::vector<typename Table::iterator> kept;
        kept.reserve(table.size());
        for (auto it = table.begin(); it != table.end();) {
            if (RunOut(it->second.nextAllowedMs, now))
                it = table.erase(it);
            else if (forgettable(it->first))
                kept.push_back(it++);
            else
                ++it;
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

// The counts as the file of the next start keeps them: their number, then
// each name (its length and bytes), count and time.
std::string PackCounts(const std::vector<CLoginThrottle::IStore::LocalFailure>& rows)
{
    std::string out;
    NextStartFile::Put<std::uint32_t>(out, static_cast<std::uint32_t>(rows.size()));
    for (const CLoginThrottle::IStore::LocalFailure& row : rows) {
        NextStartFile::Put<std::uint32_t>(out, static_cast<std::uint32_t>(row.name.size()));
        out += row.name;
        NextStartFile::Put<std::int32_t>(out, row.failures);
        NextStartFile::Put<std::int64_t>(out, row.failedAt);
    }
    return out;
}

// False when the bytes are not whole counts of names as the look-up stores them.
bool ReadCounts(const std::string& bytes, std::vector<CLoginThrottle::IStore::LocalFailure>& rows)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    std::uint32_t count = 0;
    if (!NextStartFile::Take(at, end, count) || count > kMaxTracked)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        CLoginThrottle::IStore::LocalFailure row;
        std::uint32_t nameBytes = 0;
        if (!NextStartFile::Take(at, end, nameBytes) || nameBytes == 0 ||
            nameBytes > static_cast<std::size_t>(end - at))
            return false;
        row.name.assign(at, nameBytes);
        at += nameBytes;
        if (row.name != NameKey(row.name) || !NextStartFile::Take(at, end, row.failures) ||
            !NextStartFile::Take(at, end, row.failedAt) || row.failures < 0 || row.failures > kMaxFailures)
            return false;
        rows.push_back(std::move(row));
    }
    return at == end;
}

// The counts the last stop kept for this start; none when the file holds
// none or they are not whole (the file set aside).
std::vector<CLoginThrottle::IStore::LocalFailure> LastStopCounts()
{
    std::vector<CLoginThrottle::IStore::LocalFailure> rows;
    const std::string bytes = NextStartFile::Read(NextStartFile::LoginCounts);
    if (!bytes.empty() && !ReadCounts(bytes, rows)) {
        rows.clear();
        NextStartFile::SetAside("its counts of wrong passwords are not whole");
    }
    return rows;
}

class CSystemStore : public CLoginThrottle::IStore
{
public:
    bool ReadKnown(std::int64_t since, std::int64_t now, std::size_t most, std::vector<Known>& rows) override
    {
        if (!LoginAddressSession::Query(since, now, most, rows))
            return false;
        if (!LoginAddressSession::Prune(since, now, most))
            ORKA_LOG_ERROR("jw", "%s", "The addresses users logged in from long ago could not be forgotten.");
        return true;
    }
    bool WriteKnown(const std::vector<Known>& kept, const std::vector<Pair>& forgotten) override
    {
        return static_cast<bool>(LoginAddressSession::Write(kept, forgotten));
    }
    bool ReadLocalFailures(std::int64_t since, std::int64_t now, std::size_t most,
                           const std::vector<std::string>& owners, std::vector<LocalFailure>& rows) override
    {
        if (!LocalLoginFailureSession::Query(since, now, most, owners, kMaxFailures, rows))
            return false;
        if (!LocalLoginFailureSession::Prune(since, most, owners))
            ORKA_LOG_ERROR("jw", "%s", "The wrong passwords typed at the client long ago could not be forgotten.");
        return true;
    }
    bool WriteLocalFailure(const LocalFailure& row) override
    {
        return static_cast<bool>(LocalLoginFailureSession::Write(row));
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
    m_known.clear();
}

void CLoginThrottle::SetDelays(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firstDelay = firstDelay;
    m_maxDelay = maxDelay;
    ForgetAllLocked();
}

void CLoginThrottle::UseStore(std::shared_ptr<IStore> store, const std::vector<std::string>& owners)
{
    std::set<std::string> ownerKeys;
    for (const std::string& owner : owners)
        ownerKeys.insert(NameKey(owner));
    const std::vector<std::string> ownerList(ownerKeys.begin(), ownerKeys.end());
    std::chrono::milliseconds maxDelay;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        maxDelay = m_maxDelay;
    }
    // Wall-clock seconds: a damaged time of any size is read within these.
    const std::int64_t wallNow = Base::TimeUtil::Now();
    const std::int64_t knownSince = wallNow - kKnownForMs / 1000;
    const std::int64_t failedSince = wallNow - (maxDelay.count() + kForgetAfterMs) / 1000 - 1;
    std::vector<IStore::Known> known;
    std::vector<IStore::LocalFailure> failures;
    if (store && !store->ReadKnown(knownSince, wallNow, kMaxKnown, known)) {
        ORKA_LOG_ERROR("jw", "%s", "The addresses users logged in from could not be read; none is known.");
        known.clear();
    }
    if (store && !store->ReadLocalFailures(failedSince, wallNow, kMaxTracked, ownerList, failures)) {
        ORKA_LOG_ERROR("jw", "%s", "The wrong passwords typed at the client could not be read; none is counted.");
        failures.clear();
    }
    // Newer than the store's: the store refused them before the last stop.
    const std::vector<IStore::LocalFailure> lastStop = store ? LastStopCounts() : std::vector<IStore::LocalFailure>();
    // Oldest first: each one known pushes out what the bounds do not keep.
    std::sort(known.begin(), known.end(),
              [](const IStore::Known& a, const IStore::Known& b) { return a.loggedInAt < b.loggedInAt; });
    std::vector<Key> forgotten;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ForgetAllLocked();
        m_store = store;
        m_owners = std::move(ownerKeys);
        m_unstored.clear();
        const std::int64_t now = Base::TimeUtil::SteadyMs();
        for (const IStore::Known& row : known) {
            const Key key(row.name, row.address);
            // A time ahead of the clock counts as now.
            const std::int64_t ageMs = (wallNow - std::clamp(row.loggedInAt, knownSince, wallNow)) * 1000;
            if (ageMs >= kKnownForMs || IsLocal(row.address))
                forgotten.push_back(key);
            else
                KnowLocked(key, now - ageMs, now, forgotten);
        }
        const auto restore = [&](const IStore::LocalFailure& row) {
            const Key key(row.name, kLocalAddress);
            m_entries.erase(key);
            if (row.failures <= 0)
                return;
            Entry entry;
            entry.failures = std::clamp(row.failures, 1, kMaxFailures);
            entry.failedAt = std::clamp(row.failedAt, failedSince, wallNow);
            // Whole seconds, taken short: the wait restored is never less than the one left.
            const std::int64_t ageMs =
                std::max<std::int64_t>(0, wallNow - std::clamp(row.failedAt, failedSince, wallNow) - 1) * 1000;
            entry.nextAllowedMs = WaitAfter(entry.failures, kLocalFreeFailures, now - ageMs, m_firstDelay, m_maxDelay);
            if (!RunOut(entry.nextAllowedMs, now))
                m_entries[key] = entry;
        };
        for (const IStore::LocalFailure& row : failures)
            restore(row);
        for (const IStore::LocalFailure& row : lastStop) {
            restore(row);
            m_unstored.insert(row.name);
        }
    }
    if (store && !forgotten.empty()) {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        // Kept, they are read and forgotten again at the next load.
        if (!store->WriteKnown({}, forgotten))
            ORKA_LOG_ERROR("jw", "%s", "The addresses users logged in from long ago could not be forgotten.");
    }
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_inFile = !lastStop.empty();
    if (m_inFile)
        StoreUnstored(store);
}

void CLoginThrottle::ForgetKnown(const std::string& name)
{
    const std::string nameKey = NameKey(name);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_known.lower_bound(Key(nameKey, std::string())); it != m_known.end() && it->first.first == nameKey;)
        it = m_known.erase(it);
}

bool CLoginThrottle::KnownLocked(const Key& key, std::int64_t now) const
{
    const auto it = m_known.find(key);
    return it != m_known.end() && now - it->second < kKnownForMs;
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
    const bool heldByName = !IsLocal(key.second) && !KnownLocked(key, now);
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
    std::unique_lock<std::mutex> lock(m_mutex);
    m_inFlight.erase(key);
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    Entry& entry = CountFailure(m_entries, key, now, [this](const Key& k) { return ForgettableLocked(k); });
    if (IsLocal(key.second)) {
        // The client's own failures hold only the client.
        entry.nextAllowedMs = WaitAfter(entry.failures, kLocalFreeFailures, now, m_firstDelay, m_maxDelay);
        entry.failedAt = Base::TimeUtil::Now();
        KeepLocalFailures(key.first, lock);
        return;
    }
    entry.nextAllowedMs = now + DelayFor(entry.failures, m_firstDelay, m_maxDelay);
    Entry& named = CountFailure(m_names, key.first, now, [](const std::string&) { return true; });
    named.nextAllowedMs = WaitAfter(named.failures, kNameFreeFailures, now, m_firstDelay, m_maxDelay);
}

bool CLoginThrottle::ForgettableLocked(const Key& key) const
{
    return !IsLocal(key.second) || m_owners.count(key.first) == 0;
}

void CLoginThrottle::KeepLocalFailures(const std::string& name, std::unique_lock<std::mutex>& lock)
{
    const std::shared_ptr<IStore> store = m_store;
    if (store)
        m_unstored.insert(name);
    lock.unlock();
    if (!store)
        return;
    // Kept before the answer is given: an exit right after it loses no count.
    std::lock_guard<std::mutex> storeLock(m_storeMutex);
    StoreUnstored(store);
}

bool CLoginThrottle::StoreHeldCounts()
{
    std::shared_ptr<IStore> store;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_unstored.empty() || !m_store)
            return true;
        store = m_store;
    }
    std::lock_guard<std::mutex> storeLock(m_storeMutex);
    StoreUnstored(store);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_unstored.empty();
}

bool CLoginThrottle::KeepHeldForNextStart(std::string* why)
{
    std::lock_guard<std::mutex> storeLock(m_storeMutex);
    std::vector<IStore::LocalFailure> rows;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_store)
            return true;
        rows = UnstoredRowsLocked();
    }
    return rows.empty() || NextStartFile::Keep(NextStartFile::LoginCounts, PackCounts(rows), why);
}

std::vector<CLoginThrottle::IStore::LocalFailure> CLoginThrottle::UnstoredRowsLocked() const
{
    std::vector<IStore::LocalFailure> rows;
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    for (const std::string& name : m_unstored) {
        const auto it = m_entries.find(Key(name, kLocalAddress));
        const int failures = it == m_entries.end() ? 0 : LiveFailures(it->second, now);
        rows.push_back(IStore::LocalFailure{name, failures, failures > 0 ? it->second.failedAt : 0});
    }
    return rows;
}

void CLoginThrottle::StoreUnstored(const std::shared_ptr<IStore>& store)
{
    // Each count as it is now, read under the store's lock: a later count is
    // never overwritten by an earlier one.
    std::vector<IStore::LocalFailure> rows;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_store != store)
            return;
        rows = UnstoredRowsLocked();
        m_unstored.clear();
    }
    if (rows.empty())
        return;
    std::vector<std::string> refused;
    for (const IStore::LocalFailure& row : rows)
        if (!store->WriteLocalFailure(row))
            refused.push_back(row.name);
    if (!refused.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_store == store)
            m_unstored.insert(refused.begin(), refused.end());
    }
    if (!refused.empty() && !m_storeRefusing)
        ORKA_LOG_ERROR("jw", "%s",
                       "The count of wrong passwords typed at the client could not be kept; it counts for this run "
                       "and is stored with the next write the store takes.");
    else if (refused.empty() && m_storeRefusing)
        ORKA_LOG_INFO("jw", "%s", "The counts of wrong passwords typed at the client are kept again.");
    std::string why;
    if (!refused.empty()) {
        // In the file of the next start too: an end of the process before
        // its stop (the display gone at a logout, a crash) loses no count.
        std::vector<IStore::LocalFailure> held;
        for (IStore::LocalFailure& row : rows)
            if (std::find(refused.begin(), refused.end(), row.name) != refused.end())
                held.push_back(std::move(row));
        if (NextStartFile::Keep(NextStartFile::LoginCounts, PackCounts(held), &why))
            m_inFile = true;
        else if (!m_storeRefusing)
            ORKA_LOG_ERROR("jw",
                           "The count of wrong passwords typed at the client cannot be kept for the next start yet: %s",
                           why.c_str());
    } else if (m_inFile) {
        // Left in the file, an older count would come back at the next start.
        if (!NextStartFile::Keep(NextStartFile::LoginCounts, std::string(), &why))
            ORKA_LOG_ERROR("jw", "The counts of wrong passwords kept for the next start are stored but stay in %s: %s",
                           NextStartFile::Path().c_str(), why.c_str());
        m_inFile = false;
    }
    m_storeRefusing = !refused.empty();
}

void CLoginThrottle::KnowLocked(const Key& key, std::int64_t at, std::int64_t now, std::vector<Key>& forgotten)
{
    m_known[key] = at;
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
        return m_known.erase(it);
    };
    const auto first = m_known.lower_bound(Key(key.first, std::string()));
    auto last = first;
    std::size_t ofName = 0;
    for (; last != m_known.end() && last->first.first == key.first; ++last)
        ++ofName;
    if (ofName > kMaxKnownPerName)
        forget(oldestOf(first, last));
    if (m_known.size() > kMaxKnown) {
        for (auto it = m_known.begin(); it != m_known.end();) {
            if (now - it->second >= kKnownForMs)
                it = forget(it);
            else
                ++it;
        }
        if (m_known.size() > kMaxKnown)
            forget(oldestOf(m_known.begin(), m_known.end()));
    }
}

void CLoginThrottle::Succeeded(const std::string& name, const std::string& address)
{
    const Key key(NameKey(name), AddressKey(address));
    std::vector<Key> forgotten;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_inFlight.erase(key);
    const bool counted = m_entries.erase(key) != 0;
    // The name's count stays: the owner's logins must not give a guesser elsewhere fresh tries.
    if (IsLocal(key.second)) {
        // Never held by the name's count, nor known.
        if (counted || !m_unstored.empty())
            KeepLocalFailures(key.first, lock);
        return;
    }
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    KnowLocked(key, now, now, forgotten);
    const std::shared_ptr<IStore> store = m_store;
    lock.unlock();
    if (store) {
        std::lock_guard<std::mutex> storeLock(m_storeMutex);
        if (!store->WriteKnown({IStore::Known{key.first, key.second, Base::TimeUtil::Now()}}, forgotten))
            ORKA_LOG_ERROR("jw", "%s", "The address a user logged in from could not be kept.");
        else
            StoreUnstored(store);
    }
}

CLoginThrottle::Sizes CLoginThrottle::TableSizes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Sizes sizes;
    sizes.pairs = m_entries.size();
    sizes.names = m_names.size();
    sizes.known = m_known.size();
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
        !KnownLocked(key, now))
        until = std::max(until, named->second.nextAllowedMs);
    return Until(until, now);
}

CLoginThrottle& GetLoginThrottle()
{
    static CLoginThrottle throttle(std::chrono::milliseconds(500), std::chrono::seconds(30));
    return throttle;
}

std::shared_ptr<CLoginThrottle::IStore> SystemThrottleStore() { return std::make_shared<CSystemStore>(); }

} // namespace orka6300
