#include "logical/Server/StorageServerManager.h"

#include <algorithm>
#include <mutex>

#include "logical/Common/RowField.h"
#include "logical/Entity/DatabaseSession/StorageServerSession.h"
#include "logical/Entity/EntityServices.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

DeviceLoginInfo LoginInfoOf(const StorageServerInfo& row)
{
    DeviceLoginInfo info;
    info.loginMode = row.LoginMode;
    info.address = FieldText(row.LoginAddress);
    info.port = row.LoginPort;
    info.userName = FieldText(row.UserName);
    info.password = FieldText(row.UserPwd);
    info.resolveID = FieldText(row.LoginServerID);
    return info;
}

bool SameDevice(const DeviceLoginInfo& a, const DeviceLoginInfo& b)
{
    if (a.loginMode != b.loginMode)
        return false;
    switch (a.loginMode) {
    case 0:
        return a.address == b.address && a.port == b.port;
    case 2:
    case 3:
        return a.address == b.address && a.port == b.port && a.resolveID == b.resolveID;
    default:
        return false;
    }
}

} // namespace

CStorageServerManager::CStorageServerManager() : m_factory(this), m_loaded(false) {}

CStorageServerManager::~CStorageServerManager()
{
    // Posted notifications still hold the factory's references.
    while (m_factory.HasRefs())
        ZUT_Sleep(1);
}

void CStorageServerManager::Load()
{
    if (m_loaded)
        return;
    std::vector<StorageServerInfo> rows;
    StorageServerSession::Query(rows);
    CEntityWriteGuard guard(m_lock);
    for (const StorageServerInfo& row : rows) {
        std::vector<StorageServerEventInfo> eventRows;
        StorageServerEventSession::Query(eventRows, row.ID);
        CStorageServerEventSettings::EntryMap events;
        for (const StorageServerEventInfo& eventRow : eventRows) {
            StorageServerEventEntry entry;
            entry.flags = CameraConfigFlags(eventRow.TriggerAlarmSound, eventRow.TriggerSendEmail, false, false,
                                            false, -1);
            entry.rowID = eventRow.ID;
            events[eventRow.EventType] = entry;
        }
        m_servers[row.ID] = new CStorageServer(row.ID, FieldText(row.Name), LoginInfoOf(row), FieldText(row.SN),
                                               events);
    }
    m_loaded = true;
}

void CStorageServerManager::Unload()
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

void CStorageServerManager::CreateDefaultEvents(CStorageServerEventSettings::EntryMap& events, int serverID)
{
    int rowID = std::max(StorageServerEventSession::GetMaxID(), 0);
    std::vector<StorageServerEventInfo> rows;
    for (int type = CStorageServerEventSettings::kFirstEventType; type <= CStorageServerEventSettings::kLastEventType;
         ++type) {
        ++rowID;
        StorageServerEventInfo row;
        row.ID = rowID;
        row.StorageServerID = serverID;
        row.EventType = type;
        row.TriggerAlarmSound = true;
        row.TriggerSendEmail = true;
        rows.push_back(row);
        StorageServerEventEntry entry;
        entry.flags = CameraConfigFlags(true, true, false, false, false, -1);
        entry.rowID = rowID;
        events[type] = entry;
    }
    StorageServerEventSession::Insert(rows);
}

CStorageServerManager::ServerRef CStorageServerManager::AddStorageServer(const std::string& name,
                                                                         const DeviceLoginInfo& loginInfo)
{
    // Keeps two additions from passing the checks or drawing the same ID together.
    static std::mutex addMutex;
    std::lock_guard<std::mutex> add(addMutex);
    if (GetStorageServerCount() >= kMaxServerCount) {
        SetEntityError(118);
        return nullptr;
    }
    if (IsLoginInfoUsed(loginInfo, -1)) {
        SetEntityError(108);
        return nullptr;
    }
    int id = StorageServerSession::GetMaxID();
    {
        // A failed query must not hand out an ID that is taken.
        CEntityReadGuard guard(m_lock);
        if (!m_servers.empty())
            id = std::max(id, m_servers.rbegin()->first);
    }
    id = std::max(id, 0) + 1;

    StorageServerInfo row;
    row.ID = id;
    CopyToRowField(row.Name, name);
    row.LoginMode = loginInfo.loginMode;
    CopyToRowField(row.LoginAddress, loginInfo.address);
    row.LoginPort = loginInfo.port;
    CopyToRowField(row.UserName, loginInfo.userName);
    CopyToRowField(row.UserPwd, loginInfo.password);
    CopyToRowField2(row.LoginServerID, loginInfo.resolveID);

    CStorageServerEventSettings::EntryMap events;
    StorageServerSession::BeginTransaction();
    StorageServerSession::Insert(row);
    CreateDefaultEvents(events, id);
    StorageServerSession::CommitTransaction();

    ServerRef server(new CStorageServer(id, name, loginInfo, events));
    {
        CEntityWriteGuard guard(m_lock);
        m_servers[id] = server;
    }
    PostNotification(IStorageServerManagerObserver::Param(IStorageServerManagerObserver::ServerAdded, id));
    return server;
}

bool CStorageServerManager::DeleteStorageServer(int serverID)
{
    ServerRef server;
    {
        CEntityWriteGuard guard(m_lock);
        auto it = m_servers.find(serverID);
        if (it == m_servers.end())
            return false;
        server = it->second;
        server->Logout(false);
        CDestroyEntityTask::Post(Base::CScopedRefptr<CEntity>(server.get()));
        m_servers.erase(it);
    }
    StorageServerSession::BeginTransaction();
    StorageServerSession::Delete(serverID);
    server->DeleteSettingRows();
    StorageServerSession::CommitTransaction();
    server = nullptr;
    PostNotification(IStorageServerManagerObserver::Param(IStorageServerManagerObserver::ServerDeleted, serverID));
    return true;
}

bool CStorageServerManager::GetStorageServerList(std::vector<ServerRef>& servers) const
{
    servers.clear();
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_servers)
        servers.push_back(entry.second);
    return true;
}

unsigned CStorageServerManager::GetStorageServerCount() const
{
    CEntityReadGuard guard(m_lock);
    return static_cast<unsigned>(m_servers.size());
}

CStorageServerManager::ServerRef CStorageServerManager::GetStorageServer(int serverID) const
{
    CEntityReadGuard guard(m_lock);
    auto it = m_servers.find(serverID);
    return it == m_servers.end() ? nullptr : it->second;
}

CStorageServerManager::ServerRef CStorageServerManager::FindByLoginID(int loginID) const
{
    if (loginID == -1)
        return nullptr;
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_servers) {
        if (entry.second->GetLoginID() == loginID)
            return entry.second;
    }
    return nullptr;
}

bool CStorageServerManager::IsLoginInfoUsed(const DeviceLoginInfo& loginInfo, int excludedID) const
{
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_servers) {
        if (entry.first != excludedID && SameDevice(entry.second->GetLoginInfo(), loginInfo))
            return true;
    }
    return false;
}

void CStorageServerManager::PostNotification(const IStorageServerManagerObserver::Param& param)
{
    PostNotifyTask(m_factory, &CStorageServerManager::NotifyObservers, param);
}

void CStorageServerManager::NotifyObservers(const IStorageServerManagerObserver::Param& param)
{
    m_observers.Notify(&IStorageServerManagerObserver::OnStorageServerManagerChanged, param);
}

CStorageServerManager* GetStorageServerManager()
{
    // Created once under the compiler's initialisation guard, destroyed at exit.
    static CStorageServerManager manager;
    return &manager;
}

} // namespace orka6300
