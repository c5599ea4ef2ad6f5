#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "NetworkComm/Security.h"
#include "logical/Common/SystemDBStruct.h"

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
// IPv6 clients are counted by their /64 (one host holds all of it), IPv4
// ones mapped into IPv6 as IPv4. Nothing waits here: an attempt too early is
// refused at once. A success clears the delay of its address. Time is
// Base::TimeUtil's steady clock.
class CLoginThrottle
{
public:
    CLoginThrottle(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay);

    // Begins an attempt for the name from the address: false, with the time
    // until one may come, while a delay runs for it or another attempt that
    // holds it back is being checked. Every begun attempt ends with Failed or
    // Succeeded.
    bool TryBegin(const std::string& name, const std::string& address, std::chrono::milliseconds& retryAfter);
    void Failed(const std::string& name, const std::string& address);
    void Succeeded(const std::string& name, const std::string& address);
    // The wait a new attempt for this name from the address would have now.
    std::chrono::milliseconds PendingDelay(const std::string& name, const std::string& address) const;

    // Sets the delays and forgets everything counted and every known address.
    void SetDelays(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay);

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
};

// The throttle of the login request (0.5 s doubling up to 30 s).
CLoginThrottle& GetLoginThrottle();

// The user-permission XML and the permission list. Types without a place in
// the XML (6, 11 and unknown ones) are dropped; reading gives the fixed order
// camera lists, device lists, flags.
void PermissionsToXml(const std::vector<UserPermissionInfo>& permissions,
                      networkcomm::userpermission::XmlUserPermission& xml);
void PermissionsFromXml(const networkcomm::userpermission::XmlUserPermission& xml,
                        std::vector<UserPermissionInfo>& permissions);

// User requests. The login ties the peer's session to a user; every other
// request needs a caller with the user management right. Passwords are
// never handed out.
class CSecurityPSIAComm : public networkcomm::security::SecurityInter
{
public:
    int Login(const std::string& name, const std::string& password, const std::string& clientAddress,
              networkcomm::security::XmlLoginResult* result, int* pair) override;
    int GetUserList(Ctx, Path, networkcomm::security::XmlUserList* users, int* pair) override;
    int PutUserList(Ctx, Path, const networkcomm::security::XmlUserList& users, int* pair) override;
    int PostUser(Ctx, Path, const networkcomm::security::XmlUser& user, std::string* newID, int* pair) override;
    int DeleteUserList(Ctx, Path, int* pair) override;
    int GetUser(Ctx, Path, const std::string& userID, networkcomm::security::XmlUser* user, int* pair) override;
    int PutUser(Ctx, Path, const std::string& userID, const networkcomm::security::XmlUser& user, int* pair) override;
    int DeleteUser(Ctx, Path, const std::string& userID, int* pair) override;
};

} // namespace orka6300
