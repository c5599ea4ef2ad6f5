/*
 * Keeps the in-memory list of stream media servers in step with the store. Load fills the table
 * from the stored rows and Unload empties it again. An addition passes its checks, draws an ID, is
 * stored, listed and then announced; a deletion is stored, taken off the list and announced. The
 * table locks itself for one call at a time, so steps that must hold together across several calls
 * need a lock of their own.
 */
#include "logical/Server/SMSManager.h"

#include <algorithm>
#include <mutex>

#include "logical/Common/RowField.h"
#include "logical/Entity/DatabaseSession/SMSSession.h"
#include "logical/Entity/EntityServices.h"

namespace orka6300 {

CSMSManager::CSMSManager() : m_loaded(false) {}

CSMSManager::~CSMSManager() = default;

void CSMSManager::Load()
{
    if (m_loaded)
        return;
    std::vector<SMSInfo> rows;
    SMSSession::Query(rows);
    m_servers.Load([&rows](CServerTable<CStreamMediaServer>::Map& servers) {
        for (const SMSInfo& row : rows) {
            // The first row with an ID wins; a server already in the table is not replaced either.
            if (servers.count(row.ID))
                continue;
            servers[row.ID] =
                new CStreamMediaServer(row.ID, FieldText(row.Name), FieldText(row.Address), row.Port, row.Protocol);
        }
    });
    m_loaded = true;
}

void CSMSManager::Unload()
{
    if (!m_loaded)
        return;
    m_servers.Clear();
    m_loaded = false;
}

CSMSManager::ServerRef CSMSManager::AddStreamMediaServer(const std::string& nameText, const std::string& addressText,
                                                         std::uint16_t port, WriteAnswer* answer)
{
    // Cut before the checks, so that the address compared for duplicates is the text that gets
    // stored.
    const std::string name = StoredText(nameText, kMaxTextBytes);
    const std::string address = StoredText(addressText, kMaxTextBytes);
    // Keeps two additions from passing the checks or drawing the same ID together.
    static std::mutex addMutex;
    std::lock_guard<std::mutex> add(addMutex);
    if (GetStreamMediaServerCount() >= kMaxServerCount)
        return NotMade(answer, EntityCode(118));
    if (name.empty() || address.empty() || port == 0)
        return NotMade(answer, EntityCode(3));
    if (IsAddressUsed(name, address, port, -1))
        return NotMade(answer, EntityCode(108));
    // With a stored highest ID of 7 and a 9 in the table, the new ID is drawn above 9.
    const int id = m_servers.NextID(SMSSession::GetMaxID());
    if (id < 0)
        return NotMade(answer, EntityCode(118));

    SMSInfo row;
    row.ID = id;
    CopyToRowField(row.Name, name);
    CopyToRowField(row.Address, address);
    row.Port = port;
    // Stored first: a server the store refuses is not listed.
    if (StoreResult stored = SMSSession::Insert(row); !stored)
        return NotMade(answer, std::move(stored));

    ServerRef server(new CStreamMediaServer(id, name, address, port, 0));
    m_servers.Put(id, server);
    // Posted after the server is listed, so an observer can look it up by the ID it receives.
    PostNotification(ISMSManagerObserver::Param(ISMSManagerObserver::ServerAdded, id));
    return server;
}

WriteAnswer CSMSManager::DeleteStreamMediaServer(int serverID)
{
    if (!m_servers.Get(serverID))
        return WriteAnswer::Code(2);
    // Gone from the store (with every camera's reference to it) before it
    // leaves the list: a server the store keeps stays listed.
    if (StoreResult stored = SMSSession::Delete(serverID); !stored)
        return stored;
    // Looks the server up again: another deletion may have taken it off the list since the test
    // above.
    if (!m_servers.Remove(serverID, [](const ServerRef&) {}))
        return WriteAnswer::Code(2);
    PostNotification(ISMSManagerObserver::Param(ISMSManagerObserver::ServerDeleted, serverID));
    return WriteAnswer();
}

CSMSManager::ServerRef CSMSManager::GetStreamMediaServer(int serverID) const { return m_servers.Get(serverID); }

bool CSMSManager::GetStreamMediaServerList(std::vector<ServerRef>& servers) const { return m_servers.GetList(servers); }

unsigned CSMSManager::GetStreamMediaServerCount() const { return m_servers.GetCount(); }

// The name plays no part in the match. The address is cut as for storing, so two long addresses
// that differ only past the cut count as the same.
bool CSMSManager::IsAddressUsed(const std::string& /*name*/, const std::string& address, std::uint16_t port,
                                int excludedID) const
{
    const std::string stored = StoredText(address, kMaxTextBytes);
    return m_servers.Find([&](int id, const ServerRef& server) {
        return id != excludedID && server->HasAddress(stored, port);
    }) != nullptr;
}

CSMSManager* GetSMSManager()
{
    // Created once under the compiler's initialisation guard, destroyed at exit.
    static CSMSManager manager;
    return &manager;
}

} // namespace orka6300
