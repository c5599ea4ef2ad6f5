#pragma once

// An NVR storage server of the installation: its StorageServer row with its
// event and guard rows, and the run-time state of its device SDK login and
// alarm channel. Slow device work runs as tasks on the logic work loop; their
// results come back on the GUI thread through CStorageServerDataSync.
// Created and deleted only by CStorageServerManager.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Common/ElementStruct.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Entity/Entity.h"
#include "logical/Entity/ObserverList.h"
#include "logical/Plugin/AbstractDevice.h"
#include "logical/Server/LinkageFlags.h"
#include "logical/Server/StorageServerData.h"

namespace orka6300 {

class IStorageServerObserver : public IBaseObserver
{
public:
    enum Kind
    {
        LoggedIn = 0,    // a login result was taken (or the server was logged in already)
        LoginFailed = 1, // codes of the result
        LoggedOut = 2,
        InfoChanged = 3, // name and login data
        StateStored = 4,
        StateFailed = 5, // codes of the result
    };

    struct Param
    {
        Param(int serverID, int kind) : serverID(serverID), kind(kind) {}
        int serverID;
        int kind;
        std::string name;
        DeviceLoginInfo loginInfo;
        int code1 = 0;
        int code2 = 0;
    };

    virtual void OnStorageServerChanged(const Param& param) = 0;
};

// Where the results of the storage server tasks arrive, on the GUI thread.
class CStorageServerDataSync
{
public:
    virtual ~CStorageServerDataSync() = default;
    virtual void OnLoginResult(const StorageServerLoginData& result, bool forced) = 0;
    virtual void OnStateData(const StorageServerStateData& result, bool forced) = 0;
    virtual void OnGuardResult(int alarmHandle) = 0;
};

struct StorageServerEventEntry
{
    CameraConfigFlags flags;
    int rowID = -1;
};

// The linkage of the server's event types (20 to 29), one StorageServerEvent row each.
class CStorageServerEventSettings : private Base::CNonThreadSafe
{
public:
    typedef std::map<int, StorageServerEventEntry> EntryMap;

    static const int kFirstEventType = 20;
    static const int kLastEventType = 29;
    static bool IsEventType(int type) { return type >= kFirstEventType && type <= kLastEventType; }

    CStorageServerEventSettings(int serverID, const EntryMap& entries);

    // A type without an entry answers every action off.
    CameraConfigFlags Get(int type) const;
    // Takes the alarm sound and e-mail flags of each type; a type without a
    // row gets one. Stores the settings in one write, then keeps them;
    // refused, none is stored and every setting stays as it was.
    [[nodiscard]] StoreResult Set(const std::vector<std::pair<int, CameraConfigFlags>>& settings);
    // Deletes every event row of the server; the store's answer.
    [[nodiscard]] StoreResult DeleteRows();

private:
    const int m_serverID;
    mutable std::mutex m_mutex;
    EntryMap m_entries;
};

// Automatic guard: keeps an alarm channel open while the server is logged in.
class CStorageServerGuard
{
public:
    static const int kMaxQueuedTasks = 3;

    // Reads the server's StorageServerGuard row, creating it (off) when absent.
    explicit CStorageServerGuard(int serverID);

    bool IsAutoGuard() const { return m_autoGuard.load(); }
    bool IsGuarded() const { return m_handle.load() != -1; }
    int GetQueuedTaskCount() const { return m_queuedTasks; }
    // The store's answer; refused, the state stays as it was.
    [[nodiscard]] StoreResult SetAutoGuard(bool on, int loginID);
    bool Guard(int loginID);
    void CloseAlarmChannel();
    // loggedIn: whether the server is logged in when the result arrives.
    void OnGuardResult(int handle, bool loggedIn);
    [[nodiscard]] StoreResult DeleteRow();

private:
    void PostGuardTask(int loginID);

    const int m_serverID;
    std::atomic<bool> m_autoGuard;
    std::atomic<int> m_handle;
    int m_queuedTasks; // GUI thread only
};

class CStorageServer : public CEntity, public CStorageServerDataSync, private Base::CNonThreadSafe
{
public:
    static const unsigned kMaxQueuedLogins = 2;

    // From a stored row.
    CStorageServer(int id, const std::string& name, const DeviceLoginInfo& loginInfo, const std::string& serialNo,
                   const CStorageServerEventSettings::EntryMap& events);
    // A new server.
    CStorageServer(int id, const std::string& name, const DeviceLoginInfo& loginInfo,
                   const CStorageServerEventSettings::EntryMap& events);

    // Posts a login task: error 2 (deleted, or the loop refused it), 112
    // (logged in), 114 (two unforced logins queued; forced ones skip the test).
    bool Login(bool forced);
    // True when logged in, else error 113.
    bool CheckLogin(bool forced);
    // Closes the alarm channel and ends the login, posted to the work loop or at once.
    void Logout(bool post);
    bool IsLogin() const { return m_loginID.load() != -1; }
    // Code 108 when another server uses the new login data, or the store's
    // refusal (the server as it was).
    WriteAnswer Modify(const std::string& name, const DeviceLoginInfo& loginInfo);

    std::string GetName() const;
    int GetDeviceType() const { return 2; }
    int GetDeviceSubType() const { return 0; }
    DeviceLoginInfo GetLoginInfo() const;
    int GetLoginID() const { return m_loginID.load(); }
    std::string GetSerialNo() const;
    int GetDeviceTypeCode() const;
    int GetStartChannel() const;
    std::string GetDeviceIP() const;
    AbstractDeviceStruct GetDeviceInfo() const;
    StorageServerStateData GetWorkState() const;
    unsigned GetQueuedLoginCount() const { return m_queuedLogins; }

    // Error 3 for a type outside 20..29; SetEventSetting answers code 3 for
    // that, 2 when deleted, or the store's answer (refused, the setting as
    // it was).
    bool GetEventSetting(CameraConfigFlags& flags, int eventType) const;
    WriteAnswer SetEventSetting(int eventType, const CameraConfigFlags& flags);
    // Several types as one write: all of them or, with the same answers (3
    // when any type is outside 20..29), none.
    WriteAnswer SetEventSettings(const std::vector<std::pair<int, CameraConfigFlags>>& settings);

    bool IsAutoGuard() const { return m_guard.IsAutoGuard(); }
    // A deleted server neither writes the guard row its ID may now share nor guards.
    WriteAnswer SetAutoGuard(bool on) { return IsValid() ? m_guard.SetAutoGuard(on, GetLoginID()) : StoreResult(); }
    bool Guard() { return m_guard.Guard(GetLoginID()); }
    bool IsGuarded() const { return m_guard.IsGuarded(); }
    int GetQueuedGuardCount() const { return m_guard.GetQueuedTaskCount(); }

    bool AddObserver(IStorageServerObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IStorageServerObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IStorageServerObserver* observer)
    {
        return observer != nullptr && m_observers.RemoveAndWait(observer);
    }
    void PostNotification(const IStorageServerObserver::Param& param);
    void NotifyObservers(const IStorageServerObserver::Param& param);

    // CStorageServerDataSync (GUI thread)
    void OnLoginResult(const StorageServerLoginData& result, bool forced) override;
    void OnStateData(const StorageServerStateData& result, bool forced) override;
    void OnGuardResult(int alarmHandle) override;

    // Removes the event and guard rows; the manager's deletion calls it.
    // The store's answer.
    [[nodiscard]] StoreResult DeleteSettingRows();

protected:
    ~CStorageServer() override;

private:
    std::atomic<int> m_loginID;
    mutable std::mutex m_mutex; // the texts and device values below
    std::string m_name;
    DeviceLoginInfo m_loginInfo;
    std::string m_serialNo;
    int m_deviceTypeCode;
    int m_startChannel;
    std::string m_deviceIP;
    StorageServerStateData m_workState;
    CStorageServerEventSettings m_events;
    CStorageServerGuard m_guard;
    unsigned m_queuedLogins; // GUI thread only
    CObserverList<IStorageServerObserver> m_observers;
    // Destroyed first: waits for a notification running on the loop.
    Base::CScopedRunnableMethodFactory<CStorageServer> m_factory;
};

struct StorageServerInfo;

// A server's StorageServer row: its ID, name and login data; no serial number.
StorageServerInfo MakeStorageServerRow(int serverID, const std::string& name, const DeviceLoginInfo& loginInfo);

} // namespace orka6300
