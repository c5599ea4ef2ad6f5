#pragma once

// The stream media servers of the installation: at most 16, each address and
// port pair used once. Loaded from the SMS table at the logic layer's start;
// every change is written back and posted to the observers.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Server/ServerManagerObservers.h"
#include "logical/Server/ServerTable.h"
#include "logical/Server/StreamMediaServer.h"

namespace orka6300 {

class ISMSManagerObserver : public IServerManagerObserver
{
public:
    virtual void OnSMSManagerChanged(const Param& param) = 0;
};

class CSMSManager : private Base::CNoncopyable, private Base::CNonThreadSafe
{
public:
    typedef Base::CScopedRefptr<CStreamMediaServer> ServerRef;

    static const unsigned kMaxServerCount = 16;
    // Names and addresses are stored in this many bytes; longer ones are cut.
    static const std::size_t kMaxTextBytes = 64;

    CSMSManager();
    ~CSMSManager();

    void Load();
    void Unload();

    // Null, with answer (when given): code 118 (16 servers exist), 3 (empty
    // name or address, port 0), 108 (address and port in use) or the store's
    // refusal (nothing is listed).
    ServerRef AddStreamMediaServer(const std::string& name, const std::string& address, std::uint16_t port,
                                   WriteAnswer* answer = nullptr);
    // Code 2 for an absent ID, or the store's refusal (the server stays
    // listed). The store's cameras lose the server in the same write; the
    // caller then clears it from the cameras in memory
    // (CGroupManager::ClearCamerasSMS).
    WriteAnswer DeleteStreamMediaServer(int serverID);
    ServerRef GetStreamMediaServer(int serverID) const;
    bool GetStreamMediaServerList(std::vector<ServerRef>& servers) const;
    unsigned GetStreamMediaServerCount() const;
    // Whether a server other than excludedID (-1: none) has this address and port.
    bool IsAddressUsed(const std::string& name, const std::string& address, std::uint16_t port, int excludedID) const;

    bool AddObserver(ISMSManagerObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(ISMSManagerObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(ISMSManagerObserver* observer) { return m_observers.RemoveAndWait(observer); }
    void PostNotification(const ISMSManagerObserver::Param& param) { m_observers.Post(param); }
    void NotifyObservers(const ISMSManagerObserver::Param& param) { m_observers.Notify(param); }

private:
    CServerTable<CStreamMediaServer> m_servers;
    CServerManagerObservers<ISMSManagerObserver> m_observers{&ISMSManagerObserver::OnSMSManagerChanged};
    bool m_loaded;
};

// The one manager, created on first use; never null.
CSMSManager* GetSMSManager();

} // namespace orka6300
