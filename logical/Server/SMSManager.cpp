#include "logical/Server/SMSManager.h"

#include <algorithm>
#include <mutex>

#include "logical/Common/RowField.h"
#include "logical/Entity/DatabaseSession/SMSSession.h"
#include "logical/Entity/EntityServices.h"

namespace orka6300 {

CSMSManager::CSMSManager() : m_factory(this), m_loaded(false) {}

CSMSManager::~CSMSManager()
{
    // Posted notifications still hold the factory's references.
    while (m_factory.HasRefs())
        ZUT_Sleep(1);
}

void CSMSManager::Load()
{
    if (m_loaded)
        return;
    std::vector<SMSInfo> rows;
    SMSSession::Query(rows);
    CEntityWriteGuard guard(m_lock);
    for (const SMSInfo& row : rows) {
        if (m_servers.count(row.ID))
            continue;
        m_servers[row.ID] = new CStreamMediaServer(row.ID, FieldText(row.Name), FieldText(row.Address), row.Port,
                                                   row.Protocol);
    }
    m_loaded = true;
}

void CSMSManager::Unload()
{
    if (!m_loaded)
        return;
    std::map<int, ServerRef> servers;
    {
        CEntityWriteGuard guard(m_lock);
        servers.swap(m_servers);
    }
    servers.clear();
    m_loaded = false;
}

CSMSManager::ServerRef CSMSManager::AddStreamMediaServer(const std::string& name, const std::string& address,
                                                        std::uint16_t port)
{
    // Keeps two additions from passing the checks or drawing the same ID together.
    static std::mutex addMutex;
    std::lock_guard<std::mutex> add(addMutex);
    if (GetStreamMediaServerCount() >= kMaxServerCount) {
        SetEntityError(118);
        return nullptr;
    }
    if (name.empty() || address.empty() || port == 0) {
        SetEntityError(3);
        return nullptr;
    }
    if (IsAddressUsed(name, address, port, -1)) {
        SetEntityError(108);
        return nullptr;
    }
    int id = SMSSession::GetMaxID();
    {
        // A failed query must not hand out an ID that is taken.
        CEntityReadGuard guard(m_lock);
        if (!m_servers.empty())
            id = std::max(id, m_servers.rbegin()->first);
    }
    id = std::max(id, 0) + 1;

    SMSInfo row;
    row.ID = id;
    CopyToRowField(row.Name, name);
    CopyToRowField(row.Address, address);
    row.Port = port;
    SMSSession::Insert(row);

    ServerRef server(new CStreamMediaServer(id, name, address, port, 0));
    {
        CEntityWriteGuard guard(m_lock);
        m_servers[id] = server;
    }
    PostNotification(ISMSManagerObserver::Param(ISMSManagerObserver::ServerAdded, id));
    return server;
}

bool CSMSManager::DeleteStreamMediaServer(int serverID)
{
    {
        CEntityWriteGuard guard(m_lock);
        auto it = m_servers.find(serverID);
        if (it == m_servers.end())
            return false;
        CDestroyEntityTask::Post(Base::CScopedRefptr<CEntity>(it->second.get()));
        m_servers.erase(it);
    }
    SMSSession::Delete(serverID);
    PostNotification(ISMSManagerObserver::Param(ISMSManagerObserver::ServerDeleted, serverID));
    return true;
}

CSMSManager::ServerRef CSMSManager::GetStreamMediaServer(int serverID) const
{
    CEntityReadGuard guard(m_lock);
    auto it = m_servers.find(serverID);
    return it == m_servers.end() ? nullptr : it->second;
}

bool CSMSManager::GetStreamMediaServerList(std::vector<ServerRef>& servers) const
{
    servers.clear();
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_servers)
        servers.push_back(entry.second);
    return true;
}

unsigned CSMSManager::GetStreamMediaServerCount() const
{
    CEntityReadGuard guard(m_lock);
    return static_cast<unsigned>(m_servers.size());
}

bool CSMSManager::IsAddressUsed(const std::string& /*name*/, const std::string& address, std::uint16_t port,
                                int excludedID) const
{
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_servers) {
        if (entry.first != excludedID && entry.second->HasAddress(address, port))
            return true;
    }
    return false;
}

void CSMSManager::PostNotification(const ISMSManagerObserver::Param& param)
{
    PostNotifyTask(m_factory, &CSMSManager::NotifyObservers, param);
}

void CSMSManager::NotifyObservers(const ISMSManagerObserver::Param& param)
{
    m_observers.Notify(&ISMSManagerObserver::OnSMSManagerChanged, param);
}

CSMSManager* GetSMSManager()
{
    // Created once under the compiler's initialisation guard, destroyed at exit.
    static CSMSManager manager;
    return &manager;
}

} // namespace orka6300
