#pragma once

// The client's user accounts, the logged-in user and the permission questions.
//
// Passwords never stay in memory and are never handed out: they are stored
// as salted hashes and every comparison goes through the table.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Task.h"
#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"
#include "logical/Config/LoginThrottle.h"
#include "logical/Config/UserConfigInterface.h"
#include "logical/Entity/Entity.h"
#include "logical/Entity/ObserverList.h"
#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

// Error codes (kind 0) of the user operations.
namespace UserError {
enum Code
{
    BadRole = 1,        // AddUser: role outside 0 to 2
    StoreFailed = 1,    // the account or its change could not be stored
    RoleRefused = 523,  // super user only first and only once, never deleted; ModifyBasicInfo: role outside 0 to 2
    NoSuchUser = 525,   // nobody logged in, or no user with that ID
    LoginRefused = 526, // unknown name or wrong password
    TooManyUsers = 527, // the list already holds kMaxUsers
    NameExists = 528,   // AddUser: the name is taken (names alike when trimmed and case folded)
    NameRefused = 529,  // AddUser, ModifyBasicInfo: empty, a control character or an invisible or bidirectional mark
};
} // namespace UserError

// The one right check: the super user holds every right, anybody else the
// rights stored for it. Works on a copy of the user record.
bool HoldsPermission(const UserInfo& user, int permissionType, int iParam, int iParam2, const std::string& sParam);

// Who may manage which account, for every caller (the protocol and the
// account pages alike): a caller manages only users of a lower role than its
// own and gives out only such roles; it grants or takes away only rights it
// holds itself; on its own account it may change its name and password but
// not its role or rights. The super user is bound by none of this. The lists
// are compared as sets.
bool MayCreateUser(const UserInfo& caller, int role, const std::vector<UserPermissionInfo>& rights);
bool MayModifyUser(const UserInfo& caller, const UserInfo& target, const std::vector<UserPermissionInfo>& storedRights,
                   int role, const std::vector<UserPermissionInfo>& rights);
bool MayDeleteUser(const UserInfo& caller, const UserInfo& target);

// The form a name is stored and looked up in: texts with the same form name
// the same user.
std::string StoredUserName(const std::string& name);
// The form two names are compared in (trimmed and case folded, as stored):
// names of one key are alike, and one installation holds one user of a key.
std::string AlikeUserNameKey(const std::string& name);

class CUser;

// The answer of a user or rights write: made, or refused by a rule (a
// UserError code, nothing written) or by the store (StoreFailed, with the
// store's own answer). The code is the thread's last error (Base::Error) too.
class [[nodiscard]] UserWrite
{
public:
    // Made.
    UserWrite() = default;
    // The store's answer: made, or refused with StoreFailed.
    static UserWrite Stored(StoreResult stored);
    // Refused by a rule (a UserError code other than StoreFailed).
    static UserWrite Refused(int code);
    // AddUser: the user made.
    static UserWrite Added(CUser* user);

    explicit operator bool() const { return m_code == 0; }
    int Code() const { return m_code; }
    // True when the store refused the write (then Answer() tells why).
    bool StoreRefused() const { return !m_stored; }
    // The store's answer: taken unless the store refused the write.
    const StoreResult& Answer() const { return m_stored; }
    // AddUser: the user made; null when refused.
    CUser* User() const { return m_user; }

private:
    int m_code = 0;
    StoreResult m_stored;
    CUser* m_user = nullptr;
};

// What a password login through the login throttle came to.
struct LoginAttempt
{
    enum Outcome
    {
        Passed,
        Refused, // an unknown name or a wrong password
        Held,    // held by the throttle: no password was checked
    };
    Outcome outcome = Refused;
    int userID = -1;                         // Passed: the user
    std::uint64_t stamp = 0;                 // Passed: the session stamp the password was checked under
    std::chrono::milliseconds retryAfter{0}; // Held: when an attempt may come
    CLoginThrottle::Hold hold = CLoginThrottle::Hold::Address; // Held: what holds it
};

class CUserConfig;

// One account; owned by the user list, whose observers hear of its changes.
class CUser
{
public:
    CUser(int id, const std::string& name, int role, int loginTimes, std::int64_t lastLoginTime,
          CUserConfig* owner = nullptr);
    CUser(const CUser&) = delete;
    CUser& operator=(const CUser&) = delete;

    int GetID() const { return m_id; }
    std::string GetName() const;
    int GetRole() const;
    int GetLoginTimes() const;
    std::int64_t GetLastLoginTime() const;

    // True when the password is this user's (an account still in the form of
    // earlier versions is rewritten as a hash on a match).
    bool CheckPassword(const std::string& password) const;

    // An empty password keeps the stored one. The super user keeps role 0 and
    // nobody becomes super user here. Role outside 0 to 2: 523, a new name the
    // name rule refuses: 529; nothing changes then.
    UserWrite ModifyBasicInfo(const std::string& name, const std::string& password, int role);
    // Counts a login now and stores it.
    void Login();

    bool HasPermission(int permissionType, int iParam, int iParam2, const std::string& sParam) const;
    bool GetPermissions(std::vector<UserPermissionInfo>& permissions) const;
    UserWrite SetPermissions(const std::vector<UserPermissionInfo>& permissions);

    // The row record; the password field stays empty.
    UserInfo ToUserInfo() const;

    // Changes whenever the password, the role or the rights change, and is
    // never given to another account: a session that logged in under one
    // stamp ends when it changes.
    std::uint64_t GetSessionStamp() const;

private:
    void RenewSessionStamp();

    const int m_id;
    CUserConfig* const m_owner;
    mutable std::mutex m_mutex; // guards the fields below
    std::uint64_t m_sessionStamp;
    std::string m_name;
    int m_role;
    int m_loginTimes;
    std::int64_t m_lastLoginTime;
};

class CUserConfig : public IUserConfig, private Base::CNonThreadSafe
{
public:
    static constexpr int kMaxUsers = 51;
    static constexpr std::size_t kMaxNameBytes = 256;

    CUserConfig();
    ~CUserConfig() override;
    CUserConfig(const CUserConfig&) = delete;
    CUserConfig& operator=(const CUserConfig&) = delete;

    bool HasPermission(int permissionType, int iParam, int iParam2, const std::string& sParam) override;
    bool GetCurrentUserInfo(int& id, std::string& name, int& role) override;
    bool AddObserver(CUserConfigObserver* observer) override { return m_observers.Add(observer); }
    bool RemoveObserver(CUserConfigObserver* observer) override { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(CUserConfigObserver* observer) override { return m_observers.RemoveAndWait(observer); }

    void Load();
    void UnLoad();

    // A login at the client through the login throttle: 526 for an unknown
    // name or a wrong password, and while the throttle holds the client's
    // attempts for the name (wait, when given, then receives how long); the
    // current user then stays.
    bool Login(const std::string& name, const std::string& password, std::chrono::milliseconds* wait = nullptr);
    // Checks the name's password as a login from the address (the throttle's
    // kLocalAddress at the client) through the login throttle: an attempt it
    // holds is answered at once, with no password checked. Logs nobody in.
    LoginAttempt AttemptLogin(const std::string& name, const std::string& password, const std::string& address);
    // Logs in the user of a passed attempt and counts the login; 526 when it
    // did not pass, or the user is gone or its password, role or rights
    // changed since.
    bool Login(const LoginAttempt& attempt);
    // The automatic login at start: logs in the user who logged in last, when
    // the system settings enable it. 526 when they do not or there is nobody.
    bool AutoLogin();
    bool Logout();
    CUser* GetCurrentUser();

    // The user made (User()), or refused with 527, 529, 528, 1 or 523 (see
    // UserError); the password is stored hashed. The rights (none for the
    // super user) are stored with the user in one write: refused, nothing is
    // stored and the list stays.
    UserWrite AddUser(const std::string& name, const std::string& password, int role,
                      const std::vector<UserPermissionInfo>& rights = {});
    // The user's rights go with it. 525 when no user has the ID, 523 for the super user.
    UserWrite DeleteUser(int userID);
    // The users with the IDs and their rights in one write: all of them or,
    // refused, none (523 when the super user is among them, StoreFailed when
    // the store refuses). An ID with no user is gone already.
    UserWrite DeleteUsers(const std::vector<int>& userIDs);
    // CUser::ModifyBasicInfo of the user with the ID, which is not deleted
    // meanwhile: for a thread other than the one that deletes users. 525 when
    // no user has the ID, 528 when another user's name is alike.
    UserWrite ModifyBasicInfo(int userID, const std::string& name, const std::string& password, int role);

    CUser* GetUserByID(int userID);
    CUser* GetUserByName(const std::string& name);
    // The user whose name is the same name (trimmed and case folded) as this one would be stored.
    CUser* GetUserByNameAlike(const std::string& name);
    // The user with the latest login (the first of equal ones); null when
    // nobody has logged in.
    CUser* GetLastLoginUser();
    CUser* GetSuperAdministrator() { return GetLastLoginUser(); }
    // The first user of that name, when the password is its own; stamp, when
    // given, receives the session stamp the password was checked under.
    bool CheckPassword(int& userID, const std::string& name, const std::string& password,
                       std::uint64_t* stamp = nullptr);
    // The record of a session's user: false when the user is gone or its
    // session stamp is no longer the given one.
    bool GetSessionUser(UserInfo& user, int userID, std::uint64_t stamp);

    bool GetUserList(std::vector<CUser*>& users);
    void GetUserInfoList(std::vector<UserInfo>& users);
    void GetUserInfoListWithPermissions(std::vector<UserInfo>& users,
                                        std::vector<std::vector<UserPermissionInfo>>& permissions);
    bool GetUserInfo(UserInfo& user, int userID);
    bool GetUserInfoWithPermissions(UserInfo& user, std::vector<UserPermissionInfo>& permissions, int userID);

    // Table-only changes of the administrators' and everybody's rights.
    // Refused, a new element's right is missing until a super user grants it;
    // rights left behind are cleared again when an element takes the ID.
    [[nodiscard]] StoreResult GrantCameraToAdministrators(int cameraID);
    [[nodiscard]] StoreResult RevokeCameraPermissions(int cameraID);
    [[nodiscard]] StoreResult GrantDeviceToAdministrators(int iParam, int iParam2, const std::string& sParam);
    [[nodiscard]] StoreResult RevokeDevicePermissions(int iParam, int iParam2, const std::string& sParam);

private:
    friend class CUser;
    // A user's name, role, password or rights were stored changed.
    void PostModified(const CUser* user);

    CUser* FindByNameLocked(const std::string& name) const;
    CUser* FindAlikeLocked(const std::string& name) const;
    CUser* FindByIDLocked(int userID) const;
    CUser* FindLastLoginLocked() const;
    void NotifyObservers(const CUserConfigObserver::Param& param);

    CUser* m_currentUser;
    std::mutex m_currentMutex;
    std::vector<CUser*> m_users;
    CEntityLock m_lock;
    CObserverList<CUserConfigObserver> m_observers;
    // Destroyed first: a notice still queued on the notification loop then does nothing.
    Base::CScopedRunnableMethodFactory<CUserConfig> m_factory;
};

} // namespace orka6300
