/*
 * Keeps the accounts as CUser objects owned by CUserConfig, decides who may change whom, and runs
 * logins. Adding, modifying and deleting write the table first, then memory, then queue a notice.
 * The list, the current user and each account have their own lock; where they nest, the order is
 * list, current user, account. The session stamp ties logins to accounts: it is read before the
 * password check, compared when the login is taken, and renewed when role, password or rights
 * change, which ends older sessions.
 */
#include "logical/Config/UserConfig.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include "Base/Error.h"
#include "Base/Log.h"
#include "logical/Common/SessionUtil.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserChangeHooks.h"
#include "logical/System/DatabaseSession/UserSession.h"

namespace orka6300 {

namespace {

void SetUserError(int code) { Base::Error::SetLastError(0, code); }

// Names are kept as the table keeps them, so a reload finds the same text.
std::string StoredName(const std::string& name) { return StoredUserName(name); }

// The name rule, on the text as given: bytes that are no UTF-8 text are refused too.
bool FollowsNameRule(const std::string& name)
{
    // Bytes that are not valid UTF-8 decode to replacement characters, so encoding the text again
    // gives other bytes and the name is refused.
    const QByteArray bytes = QByteArray::fromStdString(name);
    const QString text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes && OrkaGUIToolkit::CheckUserName(text) == OrkaGUIToolkit::UserNameProblem::None;
}

// Roles are ordered numbers with SuperUser the lowest. This range test and the rank comparisons
// below depend on that order.
bool IsValidRole(int role) { return role >= UserRole::SuperUser && role <= UserRole::Operator; }

// Stamps come from one counter, so no two accounts ever share one.
std::uint64_t NextSessionStamp()
{
    // Atomic, because accounts are created and stamps renewed on different threads. The first
    // stamp handed out is 1.
    static std::atomic<std::uint64_t> counter(0);
    return ++counter;
}

bool RightLess(const UserPermissionInfo& a, const UserPermissionInfo& b)
{
    // These four fields alone decide whether two rights are the same.
    return std::tie(a.PermissionType, a.IParam, a.IParam2, a.SParam) <
           std::tie(b.PermissionType, b.IParam, b.IParam2, b.SParam);
}

bool SameRight(const UserPermissionInfo& a, const UserPermissionInfo& b)
{
    return !RightLess(a, b) && !RightLess(b, a);
}

std::vector<UserPermissionInfo> SortedRights(std::vector<UserPermissionInfo> rights)
{
    // Sorting comes first because unique drops equal neighbours only. Without dropping them, a
    // right listed twice on one side would count as changed.
    std::sort(rights.begin(), rights.end(), RightLess);
    rights.erase(std::unique(rights.begin(), rights.end(), SameRight), rights.end());
    return rights;
}

// The rights in one list and not in the other.
std::vector<UserPermissionInfo> ChangedRights(const std::vector<UserPermissionInfo>& before,
                                              const std::vector<UserPermissionInfo>& after)
{
    const std::vector<UserPermissionInfo> a = SortedRights(before);
    const std::vector<UserPermissionInfo> b = SortedRights(after);
    std::vector<UserPermissionInfo> changed;
    // Both lists must be sorted by the same RightLess. Preview and Record before, Preview and
    // Snapshot after, on the same camera, give Record and Snapshot.
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(changed), RightLess);
    return changed;
}

// True for an empty list. For a caller other than the super user each right is looked up in the
// store until one is missing.
bool HoldsAll(const UserInfo& caller, const std::vector<UserPermissionInfo>& rights)
{
    for (const UserPermissionInfo& p : rights)
        if (!HoldsPermission(caller, p.PermissionType, p.IParam, p.IParam2, p.SParam))
            return false;
    return true;
}

} // namespace

std::string StoredUserName(const std::string& name) { return StoredText(name, CUserConfig::kMaxNameBytes); }

UserWrite UserWrite::Stored(StoreResult stored)
{
    UserWrite write;
    if (!stored) {
        // A failed write leaves its mark in three places: the result's code, the last error and
        // the store's own answer.
        write.m_code = UserError::StoreFailed;
        SetUserError(write.m_code);
    }
    // Moved last, since the test above still needs it.
    write.m_stored = std::move(stored);
    return write;
}

// For requests turned down by a rule: the store's answer keeps its initial value, which sets such
// a refusal apart from a failed write.
UserWrite UserWrite::Refused(int code)
{
    UserWrite write;
    write.m_code = code;
    SetUserError(code);
    return write;
}

UserWrite UserWrite::Added(CUser* user)
{
    UserWrite write;
    // The result just points to the user; CUserConfig owns it.
    write.m_user = user;
    return write;
}

std::string AlikeUserNameKey(const std::string& name)
{
    // The name is brought to its stored form before folding, so two texts that would be stored
    // alike also get the same key.
    return OrkaGUIToolkit::FoldedUserName(QString::fromUtf8(QByteArray::fromStdString(StoredUserName(name))))
        .toUtf8()
        .toStdString();
}

bool HoldsPermission(const UserInfo& user, int permissionType, int iParam, int iParam2, const std::string& sParam)
{
    // The super user needs no rows in the rights table.
    if (user.Role == UserRole::SuperUser)
        return true;
    // Asked anew with each call; no copy of the rights is kept here, so a change in the store
    // counts from the next check.
    return UserPermissionSession::Exists(permissionType, iParam, iParam2, sParam, user.ID);
}

bool MayCreateUser(const UserInfo& caller, int role, const std::vector<UserPermissionInfo>& rights)
{
    if (caller.Role == UserRole::SuperUser)
        return true;
    // The new role number must be above the caller's, so nobody but the super user creates an
    // equal. The caller can hand out just the rights it holds.
    return role > caller.Role && HoldsAll(caller, rights);
}

bool MayModifyUser(const UserInfo& caller, const UserInfo& target, const std::vector<UserPermissionInfo>& storedRights,
                   int role, const std::vector<UserPermissionInfo>& rights)
{
    if (caller.Role == UserRole::SuperUser)
        return true; // its own role and rights never change
    // The caller must hold what is added or taken away; rights the target keeps may go beyond the
    // caller's own.
    const std::vector<UserPermissionInfo> changed = ChangedRights(storedRights, rights);
    // On its own account a caller may change name and password, but neither role nor rights.
    if (target.ID == caller.ID)
        return role == target.Role && changed.empty();
    return target.Role > caller.Role && role > caller.Role && HoldsAll(caller, changed);
}

bool MayDeleteUser(const UserInfo& caller, const UserInfo& target)
{
    // The strict comparison also keeps other callers from deleting themselves. A super user as
    // target passes here for a super user caller, but DeleteUsers refuses it.
    return caller.Role == UserRole::SuperUser || target.Role > caller.Role;
}

// ---- CUser -----------------------------------------------------------------

CUser::CUser(int id, const std::string& name, int role, int loginTimes, std::int64_t lastLoginTime, CUserConfig* owner)
    : m_id(id), m_owner(owner), m_sessionStamp(NextSessionStamp()), m_name(name), m_role(role),
      m_loginTimes(loginTimes), m_lastLoginTime(lastLoginTime)
{}

std::string CUser::GetName() const
{
    // The name is copied under the lock, so a rename on another thread cannot change it while it
    // is read.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

int CUser::GetRole() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_role;
}

int CUser::GetLoginTimes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginTimes;
}

std::int64_t CUser::GetLastLoginTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastLoginTime;
}

bool CUser::CheckPassword(const std::string& password) const { return UserSession::CheckPassword(m_id, password); }

UserWrite CUser::ModifyBasicInfo(const std::string& name, const std::string& password, int role)
{
    if (!IsValidRole(role))
        return UserWrite::Refused(UserError::RoleRefused);
    const std::string newName = StoredName(name);
    // The rule is applied to a new name only, so an account whose present name breaks it can still
    // change its password or role.
    if (newName != GetName() && !FollowsNameRule(name))
        return UserWrite::Refused(UserError::NameRefused);
    // Hash checks are slow: compare outside the lock.
    const bool passwordChanged = !password.empty() && !UserSession::CheckPassword(m_id, password);

    // Decided under the lock but written after it is released, so readers of this account do not
    // wait for the table.
    int storedRole;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool nameChanged = newName != m_name;
        // Nobody becomes or stops being the super user here. Such a role change is ignored, while
        // name and password changes in the same call go ahead.
        const bool roleChanged = role != m_role && m_role != UserRole::SuperUser && role != UserRole::SuperUser;
        if (!nameChanged && !passwordChanged && !roleChanged)
            return UserWrite();
        // Sessions end before the change is stored, whether or not it can be.
        if (roleChanged || passwordChanged)
            m_sessionStamp = NextSessionStamp();
        storedRole = roleChanged ? role : m_role;
    }
    // The password is passed on only when it changed. Memory keeps the old name and role until the
    // write succeeded.
    const StoreResult stored =
        passwordChanged ? UserSession::UpdateBasicInfo(newName, password, static_cast<UserRole::Type>(storedRole), m_id)
                        : UserSession::UpdateNameAndRole(newName, static_cast<UserRole::Type>(storedRole), m_id);
    if (!stored) {
        ORKA_LOG_ERROR("jw", "ModifyBasicInfo: user %d could not be stored.", m_id);
        return UserWrite::Stored(stored);
    }
    std::string oldName;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The old name is read in the same locked step that replaces it, so it is the one this
        // change removed.
        oldName = m_name;
        m_name = newName;
        m_role = storedRole;
    }
    // Its known addresses went with the old name in the store.
    if (oldName != newName)
        GetLoginThrottle().ForgetKnown(oldName);
    if (m_owner != nullptr)
        m_owner->PostModified(this);
    SyncPutUser(this);
    return UserWrite();
}

void CUser::Login()
{
    // The new count is copied out under the lock, so the store receives the value this login
    // produced and the write runs without the account's lock.
    int loginTimes;
    std::int64_t now = Base::TimeUtil::Now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        loginTimes = ++m_loginTimes;
        m_lastLoginTime = now;
    }
    // A count the store refuses is only a statistic: the login goes on.
    if (!UserSession::UpdateLoginInfo(loginTimes, now, m_id))
        ORKA_LOG_WARN("jw", "The login count of user %d could not be stored", m_id);
}

bool CUser::HasPermission(int permissionType, int iParam, int iParam2, const std::string& sParam) const
{
    return HoldsPermission(ToUserInfo(), permissionType, iParam, iParam2, sParam);
}

bool CUser::GetPermissions(std::vector<UserPermissionInfo>& permissions) const
{
    // The list is left as it came, not filled and not cleared: a super user's rights are not
    // listed although it holds them all.
    if (GetRole() == UserRole::SuperUser)
        return true;
    UserPermissionSession::QueryByUser(permissions, m_id);
    return true;
}

UserWrite CUser::SetPermissions(const std::vector<UserPermissionInfo>& permissions)
{
    // Reported as success with nothing stored, since the super user's rights do not depend on
    // rows.
    if (GetRole() == UserRole::SuperUser)
        return UserWrite();
    std::vector<UserPermissionInfo> stored;
    UserPermissionSession::QueryByUser(stored, m_id);
    // Compared as sets: another order or a repeated right is no change and ends no session.
    const bool changed = !ChangedRights(stored, permissions).empty();
    // Renewed before the write, so open sessions end even if the store then refuses the new
    // rights.
    if (changed)
        RenewSessionStamp();
    const StoreResult replaced = UserPermissionSession::Replace(permissions, m_id);
    if (!replaced) {
        ORKA_LOG_ERROR("jw", "SetPermissions: the rights of user %d could not be stored.", m_id);
        return UserWrite::Stored(replaced);
    }
    if (changed && m_owner != nullptr)
        m_owner->PostModified(this);
    SyncPutUser(this);
    return UserWrite();
}

UserInfo CUser::ToUserInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The password field is filled with an empty text, so these copies never carry one.
    return UserInfo(m_id, m_name, std::string(), static_cast<UserRole::Type>(m_role), m_loginTimes, m_lastLoginTime);
}

std::uint64_t CUser::GetSessionStamp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionStamp;
}

void CUser::RenewSessionStamp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessionStamp = NextSessionStamp();
}

// ---- CUserConfig -------------------------------------------------------------

CUserConfig::CUserConfig() : m_currentUser(nullptr), m_factory(this) {}

CUserConfig::~CUserConfig()
{
    // Notices still queued would call into this object, so they are revoked before the users go.
    m_factory.RevokeAll();
    UnLoad();
}

bool CUserConfig::HasPermission(int permissionType, int iParam, int iParam2, const std::string& sParam)
{
    // Held through the whole check: DeleteUsers takes this mutex before it frees a user, so the
    // current one stays alive meanwhile.
    std::lock_guard<std::mutex> lock(m_currentMutex);
    return m_currentUser != nullptr && m_currentUser->HasPermission(permissionType, iParam, iParam2, sParam);
}

bool CUserConfig::GetCurrentUserInfo(int& id, std::string& name, int& role)
{
    std::lock_guard<std::mutex> lock(m_currentMutex);
    // With nobody logged in the three outputs stay untouched.
    if (m_currentUser == nullptr) {
        SetUserError(UserError::NoSuchUser);
        return false;
    }
    id = m_currentUser->GetID();
    name = m_currentUser->GetName();
    role = m_currentUser->GetRole();
    return true;
}

void CUserConfig::Load()
{
    std::vector<UserInfo> rows;
    UserSession::Query(rows);
    // As the users, the addresses they logged in from are read again from the
    // store, and their counts at the client, whatever other names hold.
    std::vector<std::string> owners;
    // The same FieldText form goes to the throttle and to the users, so both know an account by
    // one name.
    for (const UserInfo& row : rows)
        owners.push_back(FieldText(row.Name));
    GetLoginThrottle().UseStore(SystemThrottleStore(), owners);
    // Users are appended to the list, so a reload needs UnLoad first.
    CEntityWriteGuard guard(m_lock);
    for (const UserInfo& row : rows)
        m_users.push_back(new CUser(row.ID, FieldText(row.Name), row.Role, row.LoginTimes, row.LastLoginTime, this));
}

void CUserConfig::UnLoad()
{
    {
        // The current user is cleared before the accounts are freed, so no check can reach a
        // deleted one through it.
        std::lock_guard<std::mutex> lock(m_currentMutex);
        m_currentUser = nullptr;
    }
    CEntityWriteGuard guard(m_lock);
    for (CUser* user : m_users)
        delete user;
    m_users.clear();
}

// The caller must hold m_lock, as for the other methods ending in Locked. The match is exact,
// unlike FindAlikeLocked, which compares folded keys.
CUser* CUserConfig::FindByNameLocked(const std::string& text) const
{
    // Names are looked up as they would be stored: "a\0b" is "a".
    const std::string name = StoredName(text);
    for (CUser* user : m_users)
        if (user->GetName() == name)
            return user;
    return nullptr;
}

CUser* CUserConfig::FindAlikeLocked(const std::string& text) const
{
    const std::string key = AlikeUserNameKey(text);
    for (CUser* user : m_users)
        if (AlikeUserNameKey(user->GetName()) == key)
            return user;
    return nullptr;
}

CUser* CUserConfig::FindByIDLocked(int userID) const
{
    for (CUser* user : m_users)
        if (user->GetID() == userID)
            return user;
    return nullptr;
}

bool CUserConfig::Login(const std::string& name, const std::string& password, std::chrono::milliseconds* wait)
{
    const LoginAttempt attempt = AttemptLogin(name, password, CLoginThrottle::kLocalAddress);
    // A waiting time is reported for a held attempt alone; after a wrong password it is 0. Both
    // then go on to the second Login, which refuses them and sets the error.
    if (wait != nullptr)
        *wait = attempt.outcome == LoginAttempt::Held ? attempt.retryAfter : std::chrono::milliseconds(0);
    return Login(attempt);
}

LoginAttempt CUserConfig::AttemptLogin(const std::string& name, const std::string& password, const std::string& address)
{
    CLoginThrottle& throttle = GetLoginThrottle();
    LoginAttempt attempt;
    // Asked before the password is looked at, so a held attempt costs no hash check. Each attempt
    // let through is followed by either Succeeded or Failed.
    if (!throttle.TryBegin(name, address, attempt.retryAfter, &attempt.hold)) {
        attempt.outcome = LoginAttempt::Held;
        return attempt;
    }
    if (CheckPassword(attempt.userID, name, password, &attempt.stamp)) {
        // Passing does not log anybody in yet: the caller hands the attempt to Login, which
        // compares the stamp taken here.
        throttle.Succeeded(name, address);
        attempt.outcome = LoginAttempt::Passed;
    } else {
        throttle.Failed(name, address);
    }
    return attempt;
}

bool CUserConfig::Login(const LoginAttempt& attempt)
{
    CEntityReadGuard guard(m_lock);
    CUser* user = attempt.outcome == LoginAttempt::Passed ? FindByIDLocked(attempt.userID) : nullptr;
    // A deleted account, or one whose password, role or rights changed since the check, is refused
    // with the same error as a wrong password.
    if (user == nullptr || user->GetSessionStamp() != attempt.stamp) {
        SetUserError(UserError::LoginRefused);
        return false;
    }
    // Taken while the list is still locked for reading, so the user cannot be deleted between the
    // look-up and becoming current.
    std::lock_guard<std::mutex> lock(m_currentMutex);
    m_currentUser = user;
    user->Login();
    return true;
}

bool CUserConfig::AutoLogin()
{
    if (!GetConfigManager()->GetSystemConfig()->GetEnableAutoLogin()) {
        SetUserError(UserError::LoginRefused);
        return false;
    }
    CEntityReadGuard guard(m_lock);
    // With the setting on, the account with the latest login time becomes current, and this counts
    // as a login of its own.
    CUser* last = FindLastLoginLocked();
    if (last == nullptr) {
        SetUserError(UserError::LoginRefused);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_currentMutex);
    m_currentUser = last;
    last->Login();
    return true;
}

bool CUserConfig::Logout()
{
    std::lock_guard<std::mutex> lock(m_currentMutex);
    m_currentUser = nullptr;
    return true;
}

CUser* CUserConfig::GetCurrentUser()
{
    std::lock_guard<std::mutex> lock(m_currentMutex);
    return m_currentUser;
}

UserWrite CUserConfig::AddUser(const std::string& name, const std::string& password, int role,
                               const std::vector<UserPermissionInfo>& rights)
{
    const std::string storedName = StoredName(name);
    CUser* user = nullptr;
    int id = -1;
    {
        // Checks and append under one write lock, so two adds cannot both pass.
        CEntityWriteGuard guard(m_lock);
        if (static_cast<int>(m_users.size()) >= kMaxUsers)
            return UserWrite::Refused(UserError::TooManyUsers);
        if (!FollowsNameRule(name))
            return UserWrite::Refused(UserError::NameRefused);
        // Compared by folded key and not by exact text, so a name that merely looks different is
        // refused too.
        if (FindAlikeLocked(storedName) != nullptr)
            return UserWrite::Refused(UserError::NameExists);
        // The first account has to be the super user, and only the first can be: another role on
        // an empty list and a second super user are both refused.
        if (role != UserRole::SuperUser) {
            if (!IsValidRole(role))
                return UserWrite::Refused(UserError::BadRole);
            if (m_users.empty())
                return UserWrite::Refused(UserError::RoleRefused);
        } else if (!m_users.empty()) {
            return UserWrite::Refused(UserError::RoleRefused);
        }

        int maxID = 0;
        std::string why;
        // The next ID follows the last one given according to the store, not the highest in the
        // list. When no further ID can be had, the add is refused as too many users.
        if (StoreResult read = UserSession::GetLastGivenID(maxID, why); !read) {
            ORKA_LOG_ERROR("jw", "AddUser: %s", why.c_str());
            return UserWrite::Stored(read);
        }
        if (!SessionUtil::NextID(maxID, id))
            return UserWrite::Refused(UserError::TooManyUsers);
        // Row and rights go to the store in one call. A super user is stored without rights, since
        // HoldsPermission does not ask for them.
        const StoreResult inserted =
            UserSession::Insert(UserInfo(id, storedName, password, static_cast<UserRole::Type>(role), 0, 0),
                                role == UserRole::SuperUser ? std::vector<UserPermissionInfo>() : rights);
        // Taken, the row holds the ID it was given: nothing needs reading back.
        if (!inserted) {
            ORKA_LOG_ERROR("jw", "AddUser: the User row %d was not written.", id);
            return UserWrite::Stored(inserted);
        }
        // The user joins the list only after its row was taken, with no logins and -1 as its last
        // login time.
        user = new CUser(id, storedName, role, 0, -1, this);
        m_users.push_back(user);
    }
    // The user may already be deleted by another thread: only its ID is used here.
    PostNotifyTask(m_factory, &CUserConfig::NotifyObservers,
                   CUserConfigObserver::Param(CUserConfigObserver::UserAdded, id));
    SyncPostUser(user);
    return UserWrite::Added(user);
}

UserWrite CUserConfig::DeleteUser(int userID)
{
    {
        CEntityReadGuard guard(m_lock);
        // An unknown ID is an error here, while DeleteUsers skips it. A user who disappears
        // between the two steps therefore still gives success.
        if (FindByIDLocked(userID) == nullptr)
            return UserWrite::Refused(UserError::NoSuchUser);
    }
    return DeleteUsers({userID});
}

UserWrite CUserConfig::DeleteUsers(const std::vector<int>& userIDs)
{
    std::vector<CUser*> users;
    {
        CEntityWriteGuard guard(m_lock);
        std::vector<int> ids;
        // Collects before anything is deleted, so one super user in the list refuses the whole
        // request. For IDs 5, 5 and 9 with 9 unknown, user 5 is deleted once.
        for (int userID : userIDs) {
            CUser* user = FindByIDLocked(userID);
            if (user == nullptr || std::find(users.begin(), users.end(), user) != users.end())
                continue; // gone already
            // The installation's one super user stays.
            if (user->GetRole() == UserRole::SuperUser)
                return UserWrite::Refused(UserError::RoleRefused);
            users.push_back(user);
            ids.push_back(userID);
        }
        if (users.empty())
            return UserWrite();
        // One call for all IDs, made under the write lock. If it fails, the list and the users
        // stay as they are.
        const StoreResult deleted = UserSession::Delete(ids);
        if (!deleted) {
            ORKA_LOG_ERROR("jw", "DeleteUsers: %zu users could not be deleted from the table; none was.", ids.size());
            return UserWrite::Stored(deleted);
        }
        // Once off the list the users can no longer be found, and the write lock means no holder
        // of the read lock is still using them.
        for (CUser* user : users) {
            m_users.erase(std::find(m_users.begin(), m_users.end(), user));
            // Its known addresses went with it in the store.
            GetLoginThrottle().ForgetKnown(user->GetName());
        }
    }
    for (CUser* user : users) {
        // Read before the delete, because the notice and the hook still need it.
        const int userID = user->GetID();
        bool wasCurrent = false;
        {
            // Checks on the current user run under this mutex, so they are over before the user is
            // freed, and later ones find nobody logged in.
            std::lock_guard<std::mutex> lock(m_currentMutex);
            wasCurrent = m_currentUser == user;
            if (wasCurrent)
                m_currentUser = nullptr;
        }
        delete user;
        PostNotifyTask(m_factory, &CUserConfig::NotifyObservers,
                       CUserConfigObserver::Param(CUserConfigObserver::UserDeleted, userID, wasCurrent));
        SyncDeleteUser(userID);
    }
    return UserWrite();
}

UserWrite CUserConfig::ModifyBasicInfo(int userID, const std::string& name, const std::string& password, int role)
{
    // Held through the change: a deletion waits for it.
    CEntityReadGuard guard(m_lock);
    CUser* user = FindByIDLocked(userID);
    if (user == nullptr)
        return UserWrite::Refused(UserError::NoSuchUser);
    // Checked again here: an add may have come between the caller's check and now.
    CUser* alike = FindAlikeLocked(name);
    // The account itself may be the match: a new spelling that folds to its own key is allowed.
    if (alike != nullptr && alike != user)
        return UserWrite::Refused(UserError::NameExists);
    return user->ModifyBasicInfo(name, password, role);
}

CUser* CUserConfig::GetUserByID(int userID)
{
    // The lock covers the look-up only. The pointer is good until the user is deleted or UnLoad
    // runs, so code on other threads should prefer the calls that copy a UserInfo.
    CEntityReadGuard guard(m_lock);
    return FindByIDLocked(userID);
}

CUser* CUserConfig::GetUserByName(const std::string& name)
{
    CEntityReadGuard guard(m_lock);
    return FindByNameLocked(name);
}

CUser* CUserConfig::GetUserByNameAlike(const std::string& name)
{
    CEntityReadGuard guard(m_lock);
    return FindAlikeLocked(name);
}

CUser* CUserConfig::GetLastLoginUser()
{
    CEntityReadGuard guard(m_lock);
    return FindLastLoginLocked();
}

CUser* CUserConfig::FindLastLoginLocked() const
{
    CUser* last = nullptr;
    // An account made by AddUser carries -1 until its first login, so it is not picked before
    // that. Of equal times the first in the list wins.
    std::int64_t latest = -1;
    for (CUser* user : m_users) {
        const std::int64_t time = user->GetLastLoginTime();
        if (time > latest) {
            latest = time;
            last = user;
        }
    }
    return last;
}

bool CUserConfig::CheckPassword(int& userID, const std::string& name, const std::string& password, std::uint64_t* stamp)
{
    CEntityReadGuard guard(m_lock);
    CUser* user = FindByNameLocked(name);
    if (user == nullptr) {
        // An unknown name goes through a check as well, whose result is not used; userID and stamp
        // stay untouched.
        UserSession::CheckAgainstNoAccount(password);
        return false;
    }
    // Read before the check: a password changed meanwhile then ends the session.
    const std::uint64_t before = user->GetSessionStamp();
    if (!user->CheckPassword(password))
        return false;
    userID = user->GetID();
    if (stamp != nullptr)
        *stamp = before;
    return true;
}

bool CUserConfig::GetSessionUser(UserInfo& user, int userID, std::uint64_t stamp)
{
    CEntityReadGuard guard(m_lock);
    CUser* found = FindByIDLocked(userID);
    // A stamp that no longer matches ends the session just as a deleted account does, and the
    // caller's record is left alone.
    if (found == nullptr || found->GetSessionStamp() != stamp)
        return false;
    user = found->ToUserInfo();
    return true;
}

bool CUserConfig::GetUserList(std::vector<CUser*>& users)
{
    CEntityReadGuard guard(m_lock);
    // Copies pointers, not users: they are good only while the accounts exist.
    users = m_users;
    return true;
}

void CUserConfig::GetUserInfoList(std::vector<UserInfo>& users)
{
    CEntityReadGuard guard(m_lock);
    users.clear();
    users.reserve(m_users.size());
    for (CUser* user : m_users)
        users.push_back(user->ToUserInfo());
}

void CUserConfig::GetUserInfoListWithPermissions(std::vector<UserInfo>& users,
                                                 std::vector<std::vector<UserPermissionInfo>>& permissions)
{
    // One lock over the whole loop keeps both lists in step: entry i of each belongs to the same
    // user. A super user's entry is empty although it holds every right.
    CEntityReadGuard guard(m_lock);
    users.clear();
    permissions.clear();
    for (CUser* user : m_users) {
        users.push_back(user->ToUserInfo());
        permissions.emplace_back();
        user->GetPermissions(permissions.back());
    }
}

bool CUserConfig::GetUserInfo(UserInfo& user, int userID)
{
    CEntityReadGuard guard(m_lock);
    CUser* found = FindByIDLocked(userID);
    if (found == nullptr)
        return false;
    user = found->ToUserInfo();
    return true;
}

bool CUserConfig::GetUserInfoWithPermissions(UserInfo& user, std::vector<UserPermissionInfo>& permissions, int userID)
{
    CEntityReadGuard guard(m_lock);
    CUser* found = FindByIDLocked(userID);
    if (found == nullptr)
        return false;
    user = found->ToUserInfo();
    // Cleared here because GetPermissions leaves the list alone for a super user, and old entries
    // would remain.
    permissions.clear();
    found->GetPermissions(permissions);
    return true;
}

StoreResult CUserConfig::GrantCameraToAdministrators(int cameraID)
{
    // Goes straight to the table: no stamp is renewed and no notice sent. HoldsPermission asks the
    // store, so the grant counts from the next check.
    StoreResult granted = UserPermissionSession::GrantChannelToAdministrators(cameraID);
    if (!granted)
        ORKA_LOG_ERROR("jw", "The administrators' rights on camera %d could not be stored.", cameraID);
    return granted;
}

StoreResult CUserConfig::RevokeCameraPermissions(int cameraID)
{
    StoreResult revoked = UserPermissionSession::DeleteChannelPermissions(cameraID);
    if (!revoked)
        ORKA_LOG_ERROR("jw", "The rights on camera %d could not be deleted.", cameraID);
    return revoked;
}

StoreResult CUserConfig::GrantDeviceToAdministrators(int iParam, int iParam2, const std::string& sParam)
{
    StoreResult granted = UserPermissionSession::GrantDeviceToAdministrators(iParam, iParam2, sParam);
    if (!granted)
        ORKA_LOG_ERROR("jw", "The administrators' rights on device %d could not be stored.", iParam);
    return granted;
}

StoreResult CUserConfig::RevokeDevicePermissions(int iParam, int iParam2, const std::string& sParam)
{
    StoreResult revoked = UserPermissionSession::DeleteDevicePermissions(iParam, iParam2, sParam);
    if (!revoked)
        ORKA_LOG_ERROR("jw", "The rights on device %d could not be deleted.", iParam);
    return revoked;
}

void CUserConfig::PostModified(const CUser* user)
{
    // GetCurrentUser locks m_currentMutex, which is not recursive, so a caller holding it would
    // deadlock here. Whether the user is the current one is settled now, not when the notice
    // arrives.
    PostNotifyTask(
        m_factory, &CUserConfig::NotifyObservers,
        CUserConfigObserver::Param(CUserConfigObserver::UserModified, user->GetID(), GetCurrentUser() == user));
}

void CUserConfig::NotifyObservers(const CUserConfigObserver::Param& param)
{
    m_observers.Notify(&CUserConfigObserver::OnUserConfigChanged, param);
}

} // namespace orka6300
