/*
 * Runs a storage server's login, its event linkage and its automatic guard over an alarm channel.
 * Login and Guard queue tasks on the logic work loop; the answers come back through OnLoginResult,
 * OnStateData and OnGuardResult, which decide whether a delivered login or channel is still wanted
 * or must be closed. The login ID and the alarm handle are atomics in which -1 means none, while a
 * mutex covers the texts and device values. Name, login data, event flags and guard state go to
 * the store before memory takes them, so a refused write leaves the server as it was.
 */
#include "logical/Server/StorageServer.h"

#include "Base/Log.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Common/RowField.h"
#include "logical/Entity/DatabaseSession/StorageServerSession.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Server/LogicalWorkThread.h"
#include "logical/Server/StorageServerManager.h"
#include "logical/Server/StorageServerTasks.h"

namespace orka6300 {

// ---- Event settings ----------------------------------------------------------

CStorageServerEventSettings::CStorageServerEventSettings(int serverID, const EntryMap& entries)
    : m_serverID(serverID), m_entries(entries)
{}

CameraConfigFlags CStorageServerEventSettings::Get(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(type);
    return it == m_entries.end() ? CameraConfigFlags() : it->second.flags;
}

// Works on copies gathered in changed and merges them into m_entries after the store has accepted
// them. The lock is held throughout, so the entries compared at the start are still current at the
// merge; Get waits meanwhile.
StoreResult CStorageServerEventSettings::Set(const std::vector<std::pair<int, CameraConfigFlags>>& settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    EntryMap changed;
    for (const auto& setting : settings) {
        auto it = m_entries.find(setting.first);
        const bool hasEntry = it != m_entries.end();
        StorageServerEventEntry entry = hasEntry ? it->second : StorageServerEventEntry();
        const CameraConfigFlags& flags = setting.second;
        const bool differs =
            entry.flags.AudioWarning != flags.AudioWarning || entry.flags.EmailLinkage != flags.EmailLinkage;
        // Skipped only when a row exists and both flags match. An entry with row ID -1 goes on
        // even if its flags are the same, because it still needs its row.
        if (hasEntry && entry.rowID != -1 && !differs)
            continue;
        // Just these two flags are taken over; the entry's other actions and its linked camera
        // stay as they were.
        entry.flags.AudioWarning = flags.AudioWarning;
        entry.flags.EmailLinkage = flags.EmailLinkage;
        changed[setting.first] = entry;
    }
    if (changed.empty())
        return StoreResult();
    // Stored first, in one write: settings the store refuses are not taken,
    // and none of them is in a row.
    const StoreResult stored = StorageServerEventSession::InOneWrite([&] {
        for (auto& typed : changed) {
            StorageServerEventEntry& entry = typed.second;
            StorageServerEventInfo row;
            row.ID = entry.rowID;
            row.StorageServerID = m_serverID;
            row.EventType = typed.first;
            row.TriggerAlarmSound = entry.flags.AudioWarning;
            row.TriggerSendEmail = entry.flags.EmailLinkage;
            if (entry.rowID != -1) {
                if (StoreResult stored = StorageServerEventSession::Update(row); !stored)
                    return stored;
                continue;
            }
            // A type without a row gets one, so the setting survives a restart.
            int maxID = -1;
            // Read anew for each type without a row, after the previous insert: with a highest ID
            // of 40, two such types get 41 and 42.
            if (StoreResult read = StorageServerEventSession::ReadMaxID(maxID); !read)
                return read;
            row.ID = maxID + 1;
            if (StoreResult stored = StorageServerEventSession::Insert({row}); !stored)
                return stored;
            // Set on the copy. If a later type is refused, m_entries still holds -1 here and the
            // next Set inserts the row again.
            entry.rowID = row.ID;
        }
        return StoreResult();
    });
    if (!stored)
        return stored;
    for (const auto& typed : changed)
        m_entries[typed.first] = typed.second;
    return StoreResult();
}

// Removes the stored rows but leaves m_entries and its row IDs alone, so a later Set would aim at
// rows that are gone.
StoreResult CStorageServerEventSettings::DeleteRows()
{
    return GetEntityDBConn()->Write("DELETE FROM StorageServerEvent WHERE StorageServerID = ?",
                                    Sqlite3DO::CSQLite3Params{m_serverID});
}

// ---- Guard -------------------------------------------------------------------

CStorageServerGuard::CStorageServerGuard(int serverID)
    : m_serverID(serverID), m_autoGuard(false), m_handle(-1), m_queuedTasks(0)
{
    bool autoGuard = false;
    // Restores the stored state without posting a guard task: at this point there is no login that
    // a channel could belong to.
    if (StorageServerGuardSession::Query(autoGuard, serverID))
        m_autoGuard = autoGuard;
    else if (!StorageServerGuardSession::Insert(false, serverID))
        ORKA_LOG_WARN("RWD", "No guard row for storage server %d: it stays disarmed", serverID);
}

StoreResult CStorageServerGuard::SetAutoGuard(bool on, int loginID)
{
    if (m_autoGuard.load() == on)
        return StoreResult();
    // Stored first: a state the store refuses is not taken (nor shown).
    // A server made while the store refused its guard row gets it now.
    bool stored = false;
    StoreResult written = StorageServerGuardSession::Update(on, m_serverID);
    // An update that matches no row is not an error in SQL, so the row is looked for before the
    // new state is taken.
    if (written && !StorageServerGuardSession::Query(stored, m_serverID))
        written = StorageServerGuardSession::Insert(on, m_serverID);
    if (!written)
        return written;
    // Changed before the channel is closed: a guard task still running delivers its handle later,
    // and OnGuardResult then sees the guard off and closes it.
    m_autoGuard = on;
    if (!on)
        CloseAlarmChannel();
    else if (m_queuedTasks < kMaxQueuedTasks)
        PostGuardTask(loginID);
    return StoreResult();
}

// True means that guard is on and no channel is open yet, whether this call posted a task or
// enough were waiting. It does not say that a channel will open; that shows in IsGuarded once the
// result has arrived.
bool CStorageServerGuard::Guard(int loginID)
{
    if (!m_autoGuard.load() || IsGuarded())
        return false;
    if (m_queuedTasks >= kMaxQueuedTasks)
        return true;
    PostGuardTask(loginID);
    return true;
}

void CStorageServerGuard::PostGuardTask(int loginID)
{
    // Only an accepted task is counted. A refused one brings no result, so nothing would take its
    // count back and the limit of three would fill up for good.
    if (GetLogicalWorkThread()->PostTask(new details::CStorageServerGuardTask(m_serverID, loginID)))
        ++m_queuedTasks;
}

void CStorageServerGuard::CloseAlarmChannel()
{
    // Taking the handle and leaving -1 is one atomic step, so of two callers just one gets the
    // handle and closes it.
    const int handle = m_handle.exchange(-1);
    if (handle != -1)
        VEX_CloseAlarmChan_V30(handle);
}

void CStorageServerGuard::OnGuardResult(int handle, bool loggedIn)
{
    // Counted down before the handle is looked at, because a failed task has left the queue too.
    if (m_queuedTasks > 0)
        --m_queuedTasks;
    if (handle == -1)
        return;
    // A channel nobody keeps is closed at once: guard switched off, or the
    // login it belonged to has ended meanwhile.
    if (!m_autoGuard.load() || !loggedIn) {
        VEX_CloseAlarmChan_V30(handle);
        return;
    }
    // The new channel is kept before the old one is closed, so IsGuarded stays true across the
    // change. With 5 kept and 8 arriving, 5 is closed; if 5 arrives again, it stays open.
    const int replaced = m_handle.exchange(handle);
    if (replaced != -1 && replaced != handle)
        VEX_CloseAlarmChan_V30(replaced);
}

StoreResult CStorageServerGuard::DeleteRow()
{
    return GetEntityDBConn()->Write("DELETE FROM StorageServerGuard WHERE StorageServerID = ?",
                                    Sqlite3DO::CSQLite3Params{m_serverID});
}

// ---- Storage server ------------------------------------------------------------

CStorageServer::CStorageServer(int id, const std::string& name, const DeviceLoginInfo& loginInfo,
                               const std::string& serialNo, const CStorageServerEventSettings::EntryMap& events)
    : CEntity(id), m_loginID(-1), m_name(name), m_loginInfo(loginInfo), m_serialNo(serialNo), m_deviceTypeCode(-1),
      m_startChannel(0), m_events(id, events), m_guard(id), m_queuedLogins(0), m_factory(this)
{}

// Starts without a serial number; OnLoginResult fills it in from the device and stores it.
CStorageServer::CStorageServer(int id, const std::string& name, const DeviceLoginInfo& loginInfo,
                               const CStorageServerEventSettings::EntryMap& events)
    : CStorageServer(id, name, loginInfo, std::string(), events)
{}

CStorageServer::~CStorageServer() = default;

// True means that the task was accepted, not that the server is logged in; the outcome arrives
// later in OnLoginResult.
bool CStorageServer::Login(bool forced)
{
    if (!IsValid()) {
        SetEntityError(2);
        return false;
    }
    if (IsLogin()) {
        SetEntityError(112);
        return false;
    }
    if (!forced && m_queuedLogins >= kMaxQueuedLogins) {
        SetEntityError(114);
        return false;
    }
    // The task holds a reference, which keeps the server object alive until the task is done with
    // it.
    details::CLoginTask* task = new details::CLoginTask(Base::CScopedRefptr<CStorageServer>(this), forced);
    const bool posted =
        forced ? GetLogicalWorkThread()->PostPriorityTask(task) : GetLogicalWorkThread()->PostTask(task);
    if (!posted) {
        SetEntityError(2);
        return false;
    }
    // Forced logins are left out of the count, and OnLoginResult leaves them out as well. The
    // result must therefore carry the same forced value as its task, or the count drifts.
    if (!forced)
        ++m_queuedLogins;
    return true;
}

bool CStorageServer::CheckLogin(bool /*forced*/)
{
    if (IsLogin())
        return true;
    SetEntityError(113);
    return false;
}

// Does nothing once the server is no longer valid, so a deletion has to log out before that.
// LoggedOut is posted even when there was no login to end.
void CStorageServer::Logout(bool post)
{
    if (!IsValid())
        return;
    // The alarm channel belongs to the login and is closed while that login still exists.
    m_guard.CloseAlarmChannel();
    // Cleared before the SDK logout, so a guard or state result arriving meanwhile finds the
    // server logged out and is not kept.
    const int loginID = m_loginID.exchange(-1);
    if (loginID != -1) {
        if (post)
            CloseSurplusLogin(loginID);
        else
            VEX_Logout_V30(loginID);
    }
    PostNotification(IStorageServerObserver::Param(GetID(), IStorageServerObserver::LoggedOut));
}

WriteAnswer CStorageServer::Modify(const std::string& name, const DeviceLoginInfo& loginInfo)
{
    // The check for use by another server runs only when the login data changes; a mere renaming
    // skips it. When nothing differs, the call succeeds without a write or a notification.
    const bool infoChanged = GetLoginInfo() != loginInfo;
    if (infoChanged && GetStorageServerManager()->IsLoginInfoUsed(loginInfo, GetID()))
        return EntityCode(108);
    if (!infoChanged && GetName() == name)
        return WriteAnswer();
    // Stored first: a change the store refuses leaves the server as it was.
    // A deleted server's ID may already belong to a new server.
    if (IsValid()) {
        StoreResult stored = StorageServerSession::UpdateBasicInfo(
            name, loginInfo.loginMode, loginInfo.address, loginInfo.port, loginInfo.userName, loginInfo.password,
            loginInfo.resolveID, static_cast<unsigned>(GetID()));
        if (!stored)
            return stored;
    }
    {
        // Held for the assignment alone, so readers of the name do not wait for the store.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = name;
        m_loginInfo = loginInfo;
    }
    // Carries the new values, so observers see this change even if another one follows before they
    // are told.
    IStorageServerObserver::Param param(GetID(), IStorageServerObserver::InfoChanged);
    param.name = name;
    param.loginInfo = loginInfo;
    PostNotification(param);
    return WriteAnswer();
}

std::string CStorageServer::GetName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

DeviceLoginInfo CStorageServer::GetLoginInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginInfo;
}

std::string CStorageServer::GetSerialNo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serialNo;
}

int CStorageServer::GetDeviceTypeCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceTypeCode;
}

int CStorageServer::GetStartChannel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_startChannel;
}

std::string CStorageServer::GetDeviceIP() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceIP;
}

StorageServerStateData CStorageServer::GetWorkState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workState;
}

AbstractDeviceStruct CStorageServer::GetDeviceInfo() const
{
    AbstractDeviceStruct info;
    info.deviceID = GetID();
    info.deviceCategory = GetDeviceType();
    info.deviceSubType = GetDeviceSubType();
    info.loginID = GetLoginID();
    // One lock for all the copies, so name, login data and device values belong together. The
    // members are read directly because std::mutex is not recursive: calling GetName() here would
    // lock it twice.
    std::lock_guard<std::mutex> lock(m_mutex);
    info.deviceName = m_name;
    info.loginInfo = m_loginInfo;
    info.serialNumber = m_serialNo;
    info.deviceTypeCode = m_deviceTypeCode;
    info.startChannel = m_startChannel;
    return info;
}

bool CStorageServer::GetEventSetting(CameraConfigFlags& flags, int eventType) const
{
    // On a refused type the caller's flags stay untouched.
    if (!CStorageServerEventSettings::IsEventType(eventType)) {
        SetEntityError(3);
        return false;
    }
    flags = m_events.Get(eventType);
    return true;
}

WriteAnswer CStorageServer::SetEventSetting(int eventType, const CameraConfigFlags& flags)
{
    return SetEventSettings({{eventType, flags}});
}

WriteAnswer CStorageServer::SetEventSettings(const std::vector<std::pair<int, CameraConfigFlags>>& settings)
{
    if (!IsValid())
        return EntityCode(2);
    // Every type is checked before the first is stored: for types 20 and 30 the answer is code 3,
    // and 20 is not changed either.
    for (const auto& setting : settings)
        if (!CStorageServerEventSettings::IsEventType(setting.first))
            return EntityCode(3);
    return m_events.Set(settings);
}

// Takes the outcome of a login task, with the cases tested in order: failed, server deleted
// meanwhile, logged in already, nothing done, and finally a login to keep.
void CStorageServer::OnLoginResult(const StorageServerLoginData& result, bool forced)
{
    if (!forced && m_queuedLogins > 0)
        --m_queuedLogins;
    if (result.IsFailed()) {
        IStorageServerObserver::Param param(GetID(), IStorageServerObserver::LoginFailed);
        param.code1 = result.code1;
        param.code2 = result.code2;
        PostNotification(param);
        return;
    }
    if (!IsValid()) {
        CloseSurplusLogin(result.loginID);
        return;
    }
    if (IsLogin()) {
        // A second login made before the first result arrived: nobody keeps it.
        if (result.loginID != GetLoginID())
            CloseSurplusLogin(result.loginID);
        PostNotification(IStorageServerObserver::Param(GetID(), IStorageServerObserver::LoggedIn));
        return;
    }
    if (result.loginID == -1)
        return; // an empty answer: the task found nothing to do

    bool serialChanged = false;
    StorageServerInfo row;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        serialChanged = m_serialNo != result.serialNumber;
        m_serialNo = result.serialNumber;
        m_deviceTypeCode = result.deviceTypeCode;
        m_startChannel = result.startChannel;
        m_deviceIP = result.deviceIP;
        if (serialChanged) {
            // Built under the lock, since Modify may change the name and login data; the write
            // itself waits until the lock is released. MakeStorageServerRow leaves the serial
            // number out, so it is added here.
            row = MakeStorageServerRow(GetID(), m_name, m_loginInfo);
            CopyToRowField2(row.SN, m_serialNo);
        }
    }
    // Set after the device values, so whoever sees the server logged in also finds the type code
    // and start channel of this login.
    m_loginID = result.loginID;
    // The serial number is the device's: read again at the next login.
    if (serialChanged && !StorageServerSession::Update(row))
        ORKA_LOG_WARN("RWD", "The serial number of storage server %d could not be stored", GetID());
    PostNotification(IStorageServerObserver::Param(GetID(), IStorageServerObserver::LoggedIn));
}

void CStorageServer::OnStateData(const StorageServerStateData& result, bool /*forced*/)
{
    // A state that arrives after the logout is dropped without a notification.
    if (!IsLogin())
        return;
    // code2 alone decides about failure; code1 is merely passed on. The last good work state is
    // kept.
    if (result.code2 != 0) {
        IStorageServerObserver::Param param(GetID(), IStorageServerObserver::StateFailed);
        param.code1 = result.code1;
        param.code2 = result.code2;
        PostNotification(param);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workState = result;
    }
    PostNotification(IStorageServerObserver::Param(GetID(), IStorageServerObserver::StateStored));
}

void CStorageServer::OnGuardResult(int alarmHandle) { m_guard.OnGuardResult(alarmHandle, IsValid() && IsLogin()); }

StoreResult CStorageServer::DeleteSettingRows()
{
    StoreResult deleted = m_events.DeleteRows();
    // The guard row is tried only after the event rows are gone, so the answer is the first
    // refusal.
    return deleted ? m_guard.DeleteRow() : deleted;
}

void CStorageServer::PostNotification(const IStorageServerObserver::Param& param)
{
    // Goes through m_factory, whose destruction waits for a running notification, so observers are
    // not told through a half-destroyed server.
    PostNotifyTask(m_factory, &CStorageServer::NotifyObservers, param);
}

void CStorageServer::NotifyObservers(const IStorageServerObserver::Param& param)
{
    m_observers.Notify(&IStorageServerObserver::OnStorageServerChanged, param);
}

// Both the manager's rows and the serial number update need the same field copying; SN is left for
// the caller to fill.
StorageServerInfo MakeStorageServerRow(int serverID, const std::string& name, const DeviceLoginInfo& loginInfo)
{
    StorageServerInfo row;
    row.ID = serverID;
    CopyToRowField(row.Name, name);
    row.LoginMode = loginInfo.loginMode;
    CopyToRowField(row.LoginAddress, loginInfo.address);
    row.LoginPort = loginInfo.port;
    CopyToRowField(row.UserName, loginInfo.userName);
    CopyToRowField(row.UserPwd, loginInfo.password);
    CopyToRowField2(row.LoginServerID, loginInfo.resolveID);
    return row;
}

} // namespace orka6300
