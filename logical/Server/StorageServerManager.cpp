/*
 * Keeps the table of storage servers in step with the stored rows. Load fills the table once from
 * the server and event rows; adding and deleting change the store in one transaction first, then
 * the table, and post a notification last. AddStorageServer relies on the login comparison to
 * refuse a second entry for the same device, and on CreateDefaultEvents for the event rows that go
 * in with the server.
 */
#include "logical/Server/StorageServerManager.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "logical/Common/RowField.h"
#include "logical/Common/SessionUtil.h"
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

// User name and password play no part, so the same address and port under another account is still
// the same device, while ports 8000 and 8001 at one address are two. Different modes never match,
// nor does a mode other than 0, 2 and 3, even against itself.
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

CStorageServerManager::CStorageServerManager() : m_loaded(false) {}

CStorageServerManager::~CStorageServerManager() = default;

// A repeated call does nothing until Unload has emptied the table and cleared the flag.
void CStorageServerManager::Load()
{
    if (m_loaded)
        return;
    std::vector<StorageServerInfo> rows;
    StorageServerSession::Query(rows);
    m_servers.Load([&rows](CServerTable<CStorageServer>::Map& servers) {
        for (const StorageServerInfo& row : rows) {
            std::vector<StorageServerEventInfo> eventRows;
            StorageServerEventSession::Query(eventRows, row.ID);
            CStorageServerEventSettings::EntryMap events;
            for (const StorageServerEventInfo& eventRow : eventRows) {
                StorageServerEventEntry entry;
                entry.flags =
                    CameraConfigFlags(eventRow.TriggerAlarmSound, eventRow.TriggerSendEmail, false, false, false, -1);
                entry.rowID = eventRow.ID;
                // Keyed by event type: if a server has two rows of one type, the later one read
                // wins.
                events[eventRow.EventType] = entry;
            }
            servers[row.ID] =
                new CStorageServer(row.ID, FieldText(row.Name), LoginInfoOf(row), FieldText(row.SN), events);
        }
    });
    m_loaded = true;
}

void CStorageServerManager::Unload()
{
    if (!m_loaded)
        return;
    m_servers.Clear();
    m_loaded = false;
}

// Has to run inside the caller's transaction. The map is filled before the insert, so after a
// refusal it holds entries without rows and must be discarded, as AddStorageServer does.
StoreResult CStorageServerManager::CreateDefaultEvents(CStorageServerEventSettings::EntryMap& events, int serverID)
{
    // Row IDs continue from the highest stored one, with a negative answer raised to 0. From a
    // highest ID of 40, types 20 to 29 get IDs 41 to 50; from 0 the first is 1.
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
    return StorageServerEventSession::Insert(rows);
}

CStorageServerManager::ServerRef
CStorageServerManager::AddStorageServer(const std::string& name, const DeviceLoginInfo& loginInfo, WriteAnswer* answer)
{
    // Keeps two additions from passing the checks or drawing the same ID together.
    static std::mutex addMutex;
    std::lock_guard<std::mutex> add(addMutex);
    if (GetStorageServerCount() >= kMaxServerCount)
        return NotMade(answer, EntityCode(118));
    if (IsLoginInfoUsed(loginInfo, -1))
        return NotMade(answer, EntityCode(108));
    const int id = m_servers.NextID(StorageServerSession::GetMaxID());
    const int eventCount =
        CStorageServerEventSettings::kLastEventType - CStorageServerEventSettings::kFirstEventType + 1;
    // Leaves room for the row IDs CreateDefaultEvents counts up: with 10 event types the highest
    // stored ID may be at most 2147483637, as 10 more reach INT_MAX exactly. A larger one would
    // overflow the counter.
    if (id < 0 || StorageServerEventSession::GetMaxID() > INT_MAX - eventCount)
        return NotMade(answer, EntityCode(118));

    const StorageServerInfo row = MakeStorageServerRow(id, name, loginInfo);

    CStorageServerEventSettings::EntryMap events;
    // The server and its event rows are stored whole, or it is not added;
    // refused, with the answer of the write that failed.
    StoreResult stored = StorageServerSession::BeginTransaction();
    if (stored)
        stored = StorageServerSession::Insert(row);
    if (stored)
        stored = CreateDefaultEvents(events, id);
    if (stored)
        stored = StorageServerSession::CommitTransaction();
    // A step runs only if those before it succeeded, so stored holds the first failure here, a
    // refused commit included.
    if (!stored) {
        if (!StorageServerSession::RollbackTransaction())
            ORKA_LOG_ERROR("jw", "%s", "The Entity store refused a rollback");
        return NotMade(answer, std::move(stored));
    }

    ServerRef server(new CStorageServer(id, name, loginInfo, events));
    // Put into the table before the notification, so an observer that looks up the ID can find the
    // server.
    m_servers.Put(id, server);
    PostNotification(IStorageServerManagerObserver::Param(IStorageServerManagerObserver::ServerAdded, id));
    return server;
}

WriteAnswer CStorageServerManager::DeleteStorageServer(int serverID)
{
    ServerRef server = GetStorageServer(serverID);
    if (!server)
        return WriteAnswer::Code(2);
    // Its rows go whole first: a server the store keeps stays, logged in.
    StoreResult stored = StorageServerSession::BeginTransaction();
    if (stored)
        stored = StorageServerSession::Delete(serverID);
    if (stored)
        stored = server->DeleteSettingRows();
    if (stored)
        stored = StorageServerSession::CommitTransaction();
    if (!stored) {
        if (!StorageServerSession::RollbackTransaction())
            ORKA_LOG_ERROR("jw", "%s", "The Entity store refused a rollback");
        return stored;
    }
    // Lets go of the reference from the first lookup; the callback takes a new one on the entry
    // actually removed and logs that one out. If Remove fails, code 2 is returned and nothing is
    // posted.
    server = nullptr;
    if (!m_servers.Remove(serverID, [&server](const ServerRef& removed) {
            server = removed;
            server->Logout(false);
        }))
        return WriteAnswer::Code(2);
    server = nullptr;
    PostNotification(IStorageServerManagerObserver::Param(IStorageServerManagerObserver::ServerDeleted, serverID));
    return WriteAnswer();
}

bool CStorageServerManager::GetStorageServerList(std::vector<ServerRef>& servers) const
{
    return m_servers.GetList(servers);
}

unsigned CStorageServerManager::GetStorageServerCount() const { return m_servers.GetCount(); }

CStorageServerManager::ServerRef CStorageServerManager::GetStorageServer(int serverID) const
{
    return m_servers.Get(serverID);
}

CStorageServerManager::ServerRef CStorageServerManager::FindByLoginID(int loginID) const
{
    // Login ID -1 means not logged in; without this check the search could return a server that
    // has no login.
    if (loginID == -1)
        return nullptr;
    return m_servers.Find([loginID](int, const ServerRef& server) { return server->GetLoginID() == loginID; });
}

// Passing a server's own ID lets its unchanged login data through, while AddStorageServer passes
// -1 so that no entry is left out.
bool CStorageServerManager::IsLoginInfoUsed(const DeviceLoginInfo& loginInfo, int excludedID) const
{
    return m_servers.Find([&](int id, const ServerRef& server) {
        return id != excludedID && SameDevice(server->GetLoginInfo(), loginInfo);
    }) != nullptr;
}

CStorageServerManager* GetStorageServerManager()
{
    // Created once under the compiler's initialisation guard, destroyed at exit.
    static CStorageServerManager manager;
    return &manager;
}

} // namespace orka6300
