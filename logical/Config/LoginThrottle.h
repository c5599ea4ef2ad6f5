#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "logical/System/DatabaseSession/LoginAddressSession.h"

namespace orka6300 {

// Slows down guessing. After each failed login for a name from a client
// address, the next attempt for that name from there may come only after a
// delay that doubles up to a cap, and one attempt for a name from an address
// is checked at a time. The failures of a name are also counted across every
// address: after a few, an attempt on the name from an address it has not
// logged in from waits a delay of its own (doubling up to the cap), and only
// one such attempt is checked at a time, so many addresses guess no faster
// than one. An address the name logged in from before is held only by its own
// failures: a guesser keeps the owner out from nowhere the owner has used.
// Those addresses outlast a restart when an address book keeps them. The
// client's own login dialogs count as one address of their own, held only
// by their own failures after a few free ones: remote guessers never keep
// the operator at the client out. Names are counted in the form the user
// look-up stores them; IPv6 clients by their /64 (one host holds all of it),
// IPv4 ones mapped into IPv6 as IPv4. Nothing waits here: an attempt too
// early is refused at once. A success clears the delay of its address. Time
// is Base::TimeUtil's steady clock; the book keeps wall-clock times.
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

    // Where the addresses names logged in from are kept across restarts.
    class IAddressBook
    {
    public:
        using Row = LoginAddressSession::Row;
        using Pair = std::pair<std::string, std::string>; // name, address

        virtual ~IAddressBook() = default;
        virtual bool Read(std::vector<Row>& rows) = 0;
        // Keeps the rows and forgets the pairs.
        virtual bool Write(const std::vector<Row>& kept, const std::vector<Pair>& forgotten) = 0;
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
    // (the book keeps its own).
    void SetDelays(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay);
    // As at a start: forgets everything counted and known, then knows the
    // addresses the book holds, within the bounds of those known here (the
    // book forgets the rest), and keeps each later login in it. Null: kept
    // in memory only.
    void UseAddressBook(std::shared_ptr<IAddressBook> book);

    struct Sizes
    {
        std::size_t pairs = 0;   // name and address pairs with failures
        std::size_t names = 0;   // names with failures from any address
        std::size_t trusted = 0; // name and address pairs that logged in
    };
    Sizes TableSizes() const;

private:
    typedef std::pair<std::string, std::string> Key; // name, address key

    struct Entry
    {
        int failures = 0;
        std::int64_t nextAllowedMs = 0; // on Base::TimeUtil::SteadyMs
    };

    bool TrustedLocked(const Key& key, std::int64_t now) const;
    // Attempts of the name being checked that its count holds back.
    int HeldInFlightLocked(const std::string& name) const;
    // Knows the pair as logged in at the time, keeping the bounds; what that
    // pushes out goes to forgotten.
    void KnowLocked(const Key& key, std::int64_t at, std::int64_t now, std::vector<Key>& forgotten);
    void ForgetAllLocked();

    mutable std::mutex m_mutex;
    std::map<Key, Entry> m_entries;
    // Failures of each name from every address; nextAllowedMs is its wait
    // for addresses it has not logged in from.
    std::map<std::string, Entry> m_names;
    // Pairs that logged in, with the time of the last login.
    std::map<Key, std::int64_t> m_trusted;
    // Pairs with an attempt being checked; true when it is held by the name's
    // count (its address not known to the name).
    std::map<Key, bool> m_inFlight;
    std::chrono::milliseconds m_firstDelay;
    std::chrono::milliseconds m_maxDelay;
    std::shared_ptr<IAddressBook> m_book;
    // Book writes, made outside m_mutex: a slow store holds no attempt.
    std::mutex m_bookMutex;
};

// The throttle of every password login (0.5 s doubling up to 30 s).
CLoginThrottle& GetLoginThrottle();

// The book in the System database.
std::shared_ptr<CLoginThrottle::IAddressBook> SystemAddressBook();

} // namespace orka6300
