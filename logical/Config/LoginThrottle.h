#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "logical/System/DatabaseSession/LocalLoginFailureSession.h"
#include "logical/System/DatabaseSession/LoginAddressSession.h"

namespace orka6300 {

// Slows down guessing. After each failed login for a name from a client
// address, the next attempt for that name from there may come only after a
// delay that doubles up to a cap, and one attempt for a name from an address
// is checked at a time. The failures of a name are also counted across every
// address: after a few, an attempt on the name from an address it has not
// logged in from waits a delay of its own (doubling up to the cap), and only
// one such attempt is checked at a time, so many addresses guess no faster
// than one. An address the name logged in from before is known and held only
// by its own failures: a guesser keeps the owner out from nowhere the owner
// has used. The client's own login dialogs count as one address of their
// own, held only by their own failures after a few free ones: remote
// guessers never keep the operator at the client out. With a store, the
// known addresses and the client's own failures outlast a restart; the
// users' own counts at the client are kept whatever other names flood the
// store or the tables, and a count the store refuses (a full volume) counts
// for the run and is stored with the next write the store takes; it is
// also kept at once for the next start (NextStartFile), whose UseStore
// stores it first, and the stop keeps it there as it is then. Names are
// counted in the form the user look-up stores them; IPv6 clients by their
// /64 (one host holds all of it), IPv4 ones mapped into IPv6 as IPv4.
// Nothing waits here: an attempt too early is refused at once. A success
// clears the delay of its address. Time is Base::TimeUtil's steady clock;
// the store keeps wall-clock times.
class CLoginThrottle
{
public:
    // The address of the client's own login, user switch and unlock dialogs.
    static constexpr char kLocalAddress[] = "local";

    // What holds an attempt back: the failures from its own address, or the
    // name's failures from everywhere (its address unknown to the name).
    enum class Hold
    {
        Address,
        Name,
    };

    // What is kept across restarts: the addresses names logged in from and
    // the client's own failures of each name. Times are wall-clock seconds.
    class IStore
    {
    public:
        using Known = LoginAddressSession::Row;
        using LocalFailure = LocalLoginFailureSession::Row;
        using Pair = std::pair<std::string, std::string>; // name, address

        virtual ~IStore() = default;
        // The newest known pairs, at most `most`, from `since` on (a time
        // after now read as now); the rest are forgotten.
        virtual bool ReadKnown(std::int64_t since, std::int64_t now, std::size_t most, std::vector<Known>& rows) = 0;
        // Keeps the rows and forgets the pairs.
        [[nodiscard]] virtual bool WriteKnown(const std::vector<Known>& kept, const std::vector<Pair>& forgotten) = 0;
        // One count a name from `since` on (a time after now read as now):
        // the owners' all, of the other names the newest, at most `most`;
        // the rest are forgotten.
        virtual bool ReadLocalFailures(std::int64_t since, std::int64_t now, std::size_t most,
                                       const std::vector<std::string>& owners, std::vector<LocalFailure>& rows) = 0;
        // Keeps the name's count; a count of none forgets it.
        [[nodiscard]] virtual bool WriteLocalFailure(const LocalFailure& row) = 0;
    };

    CLoginThrottle(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay);

    // Begins an attempt for the name from the address: false, with the time
    // until one may come and what holds it, while a delay runs for it or
    // another attempt that holds it back is being checked. Every begun
    // attempt ends with Failed or Succeeded.
    bool TryBegin(const std::string& name, const std::string& address, std::chrono::milliseconds& retryAfter,
                  Hold* hold = nullptr);
    void Failed(const std::string& name, const std::string& address);
    void Succeeded(const std::string& name, const std::string& address);
    // The wait a new attempt for this name from the address would have now.
    std::chrono::milliseconds PendingDelay(const std::string& name, const std::string& address) const;

    // Sets the delays and forgets everything counted and every known address
    // (the store keeps its own).
    void SetDelays(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay);
    // As at a start: forgets everything counted and known, then takes from
    // the store the known addresses and the client's own failures, within
    // the bounds of those kept here (the store forgets the rest), over them
    // the counts the last stop kept for this start (stored now, or held until
    // the store takes them), and keeps each later login and failure at the
    // client in it. The owners (the users' names) keep their counts at the
    // client whatever other names come. Null: kept in memory only.
    void UseStore(std::shared_ptr<IStore> store, const std::vector<std::string>& owners = {});
    // Forgets the addresses the name logged in from (its user deleted or
    // renamed; the store's rows went with the user).
    void ForgetKnown(const std::string& name);
    // Writes the client's own counts the store refused before (at a Cancel
    // of the login and at the exit, when no later failure would bring them
    // along): true when none is held in memory any more.
    [[nodiscard]] bool StoreHeldCounts();
    // At a stop: the counts the store still refuses go to the file the next
    // start reads; false, with why, when they could not be kept there.
    [[nodiscard]] bool KeepHeldForNextStart(std::string* why = nullptr);

    struct Sizes
    {
        std::size_t pairs = 0; // name and address pairs with failures
        std::size_t names = 0; // names with failures from any address
        std::size_t known = 0; // name and address pairs that logged in
    };
    Sizes TableSizes() const;

private:
    typedef std::pair<std::string, std::string> Key; // name, address key

    struct Entry
    {
        int failures = 0;
        std::int64_t nextAllowedMs = 0; // on Base::TimeUtil::SteadyMs
        std::int64_t failedAt = 0;      // the client's own: Base::TimeUtil::Now() of the last failure
    };

    bool KnownLocked(const Key& key, std::int64_t now) const;
    // Attempts of the name being checked that its count holds back.
    int HeldInFlightLocked(const std::string& name) const;
    // Knows the pair as logged in at the time, keeping the bounds; what that
    // pushes out goes to forgotten.
    void KnowLocked(const Key& key, std::int64_t at, std::int64_t now, std::vector<Key>& forgotten);
    void ForgetAllLocked();
    // Keeps the client's own count of the name in the store, with m_mutex
    // released first, and those the store refused before.
    void KeepLocalFailures(const std::string& name, std::unique_lock<std::mutex>& lock);
    // Writes the counts the store has not taken yet (m_storeMutex held).
    void StoreUnstored(const std::shared_ptr<IStore>& store);
    // The client's own counts of the names the store has not taken, as they are now.
    std::vector<IStore::LocalFailure> UnstoredRowsLocked() const;
    // Whether a table's full pass may forget the entry: never the client's
    // own count of an owner.
    bool ForgettableLocked(const Key& key) const;

    mutable std::mutex m_mutex;
    std::map<Key, Entry> m_entries;
    // Failures of each name from every address; nextAllowedMs is its wait
    // for addresses it has not logged in from.
    std::map<std::string, Entry> m_names;
    // Pairs that logged in, with the time of the last login.
    std::map<Key, std::int64_t> m_known;
    // Pairs with an attempt being checked; true when it is held by the name's
    // count (its address not known to the name).
    std::map<Key, bool> m_inFlight;
    std::chrono::milliseconds m_firstDelay;
    std::chrono::milliseconds m_maxDelay;
    std::shared_ptr<IStore> m_store;
    // The users' names, as counted.
    std::set<std::string> m_owners;
    // Names whose count at the client the store has not taken yet: written
    // with the next write it takes.
    std::set<std::string> m_unstored;
    // Store writes, made outside m_mutex: a slow store holds no attempt.
    std::mutex m_storeMutex;
    bool m_storeRefusing = false; // guarded by m_storeMutex
    // The file of the next start holds counts of m_unstored (of the last
    // stop, or refused since) until they are stored; guarded by m_storeMutex.
    bool m_inFile = false;
};

// The throttle of every password login (0.5 s doubling up to 30 s).
CLoginThrottle& GetLoginThrottle();

// The store in the System database.
std::shared_ptr<CLoginThrottle::IStore> SystemThrottleStore();

} // namespace orka6300
