/*
 * Serves XML requests about stream media servers: reads go to the SMS manager, changes go as
 * request objects to the network data hub. Every supported method first passes the permission
 * check, and those that name one server parse its ID before that. Name, address and port are all a
 * client can set, so there is no login structure to fill. Whole-list replacement and deletion are
 * refused as unsupported.
 */
#include "logical/Protocol/ProtocolCommon.h"
#include "logical/Protocol/ServerPSIAComm.h"

#include <utility>

#include "logical/Config/Permission.h"
#include "logical/Server/SMSManager.h"

namespace orka6300 {

using networkcomm::devices::streammedia::XmlStreamMedia;

namespace {

// Gate for the methods below; they return -1 as soon as it gives false.
bool Allowed(const networkcomm::RequestContext& context, int* pair)
{
    return CheckCaller(context, Permission::StreamMediaServerManagement, pair);
}

// Get and GetList both use this, so a field added here appears in both answers.
void Fill(XmlStreamMedia& xml, const CStreamMediaServer& server)
{
    xml.streamMediaID.SetData(EntityIDString(server.GetID()));
    xml.name.SetData(server.GetName());
    xml.address.SetData(server.GetAddress());
    xml.port.SetData(server.GetPort());
}

} // namespace

int CStreamMediaServerPSIAComm::Get(Ctx context, Path, const std::string& id, Item* item, int* pair)
{
    int serverID;
    if (!ParseEntityID(id, serverID, pair) || !Allowed(context, pair))
        return -1;
    CSMSManager::ServerRef server = GetSMSManager()->GetStreamMediaServer(serverID);
    // A well-formed ID without a server ends here with the pair {0, 103}, and item stays unfilled.
    if (!server)
        return FailWith(pair, 0, 103);
    Fill(*item, *server);
    return 0;
}

int CStreamMediaServerPSIAComm::Put(Ctx context, Path, const std::string& id, const Item& item, int* pair)
{
    int serverID, port;
    // The checks stop at the first failure, so the port is only read for a permitted caller with a
    // valid ID.
    if (!ParseEntityID(id, serverID, pair) || !Allowed(context, pair) ||
        !ReadRanged(item.port.Data(), 0, 65535, port, pair))
        return -1;
    // The port was limited to 65535, so it fits the 16-bit argument unchanged. The streamMediaID
    // inside the item plays no part; the path names the server.
    Base::CScopedRefptr<CModifySMSInterrupted> request(
        new CModifySMSInterrupted(serverID, item.name.Data(), item.address.Data(), static_cast<std::uint16_t>(port)));
    return PerformChange(request, &INetworkDataHub::ModifySMS, pair);
}

int CStreamMediaServerPSIAComm::Delete(Ctx context, Path, const std::string& id, int* pair)
{
    int serverID;
    if (!ParseEntityID(id, serverID, pair) || !Allowed(context, pair))
        return -1;
    Base::CScopedRefptr<CDeleteSMSInterrupted> request(new CDeleteSMSInterrupted(serverID));
    return PerformChange(request, &INetworkDataHub::DeleteSMS, pair);
}

int CStreamMediaServerPSIAComm::GetList(Ctx context, Path, ItemList* items, int* pair)
{
    if (!Allowed(context, pair))
        return -1;
    std::vector<CSMSManager::ServerRef> servers;
    GetSMSManager()->GetStreamMediaServerList(servers);
    for (const CSMSManager::ServerRef& server : servers) {
        // The server with ID 0 is kept out of the list: with IDs 0, 3 and 5 the client receives
        // two entries, 3 and 5.
        if (server->GetID() == 0)
            continue;
        XmlStreamMedia xml;
        Fill(xml, *server);
        items->Add(std::move(xml));
    }
    return 0;
}

int CStreamMediaServerPSIAComm::PutList(Ctx, Path, const ItemList&, int* pair) { return Unsupported(pair); }

int CStreamMediaServerPSIAComm::Post(Ctx context, Path, const Item& item, std::string* newID, int* pair)
{
    int port;
    // There is no ID to parse for a new server, so the permission check comes first.
    if (!Allowed(context, pair) || !ReadRanged(item.port.Data(), 0, 65535, port, pair))
        return -1;
    Base::CScopedRefptr<CCreateSMSInterrupted> request(
        new CCreateSMSInterrupted(item.name.Data(), item.address.Data(), static_cast<std::uint16_t>(port)));
    return PerformCreate(request, &INetworkDataHub::CreateSMS, newID, pair);
}

int CStreamMediaServerPSIAComm::DeleteList(Ctx, Path, int* pair) { return Unsupported(pair); }

} // namespace orka6300
