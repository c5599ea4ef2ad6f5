#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NetworkComm/Security.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {

// Slows down guessing: after each failed login for a name from a client
// address, the next attempt for that name from there may come only after a
// delay that doubles up to a cap, and one attempt for a name from an address
// is checked at a time. Another address's attempts for the name are checked
// as usual: one guessing client keeps nobody else out. Nothing waits here: an
// attempt too early is refused at once. A success clears the delay of its
// address.
class CLoginThrottle
{
public:
    typedef std::chrono::steady_clock Clock;

    CLoginThrottle(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay);

    // Begins an attempt for the name from the address: false, with the time
    // until one may come, while its delay runs or another attempt for it from
    // there is being checked. Every begun attempt ends with Failed or Succeeded.
    bool TryBegin(const std::string& name, const std::string& address, std::chrono::milliseconds& retryAfter);
    void Failed(const std::string& name, const std::string& address);
    void Succeeded(const std::string& name, const std::string& address);
    // The wait a new attempt for this name from the address would have now.
    std::chrono::milliseconds PendingDelay(const std::string& name, const std::string& address) const;

    void SetDelays(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay);
    // Number of name and address pairs with a pending delay record.
    std::size_t TrackedNames() const;

private:
    typedef std::pair<std::string, std::string> Key; // name, address

    struct Entry
    {
        int failures = 0;
        Clock::time_point nextAllowed;
    };

    void PruneLocked(Clock::time_point now);

    mutable std::mutex m_mutex;
    std::map<Key, Entry> m_entries;
    // Pairs with an attempt being checked.
    std::set<Key> m_inFlight;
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
