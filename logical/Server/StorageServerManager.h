#pragma once

// The storage servers of the installation: at most 16, loaded from the
// StorageServer, StorageServerEvent and StorageServerGuard tables at the
// logic layer's start. Adding and deleting write their rows and are posted
// to the observers; logins and guards are the servers' own (StorageServer.h).

#include <map>
#include <string>
#include <vector>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Server/ServerManagerObservers.h"
#include "logical/Server/ServerTable.h"
#include "logical/Server/StorageServer.h"

namespace orka6300 {

class IStorageServerManagerObserver : public IServerManagerObserver
{
public:
    virtual void OnStorageServerManagerChanged(const Param& param) = 0;
};

class CStorageServerManager : private Base::CNoncopyable, private Base::CNonThreadSafe
{
public:
    typedef Base::CScopedRefptr<CStorageServer> ServerRef;

    static const unsigned kMaxServerCount = 16;

    CStorageServerManager();
    ~CStorageServerManager();

    void Load();
    // Servers are not logged out here: the logic layer's stop ends the SDK afterwards.
    void Unload();

    // Null, with answer (when given): code 118 (16 servers exist), 108
    // (login data in use) or the store's refusal. The caller logs the new
    // server in.
    ServerRef AddStorageServer(const std::string& name, const DeviceLoginInfo& loginInfo,
                               WriteAnswer* answer = nullptr);
    // Logs the server out at once and removes it with its rows; code 2 for an
    // absent ID, the store's refusal leaves it as it was.
    WriteAnswer DeleteStorageServer(int serverID);
    bool GetStorageServerList(std::vector<ServerRef>& servers) const;
    unsigned GetStorageServerCount() const;
    ServerRef GetStorageServer(int serverID) const;
    // The server holding this SDK login; none for -1.
    ServerRef FindByLoginID(int loginID) const;
    // Whether a server other than excludedID (-1: none) is reached the same
    // way: mode 0 by address and port; modes 2 and 3 also by resolve identifier.
    bool IsLoginInfoUsed(const DeviceLoginInfo& loginInfo, int excludedID) const;

    bool AddObserver(IStorageServerManagerObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IStorageServerManagerObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IStorageServerManagerObserver* observer) { return m_observers.RemoveAndWait(observer); }
    void PostNotification(const IStorageServerManagerObserver::Param& param) { m_observers.Post(param); }
    void NotifyObservers(const IStorageServerManagerObserver::Param& param) { m_observers.Notify(param); }

private:
    // The ten event rows (types 20 to 29, sound and e-mail on) of a new
    // server; the store's answer.
    [[nodiscard]] StoreResult CreateDefaultEvents(CStorageServerEventSettings::EntryMap& events, int serverID);

    CServerTable<CStorageServer> m_servers;
    CServerManagerObservers<IStorageServerManagerObserver> m_observers{
        &IStorageServerManagerObserver::OnStorageServerManagerChanged};
    bool m_loaded;
};

// The one manager, created on first use; never null.
CStorageServerManager* GetStorageServerManager();

} // namespace orka6300
