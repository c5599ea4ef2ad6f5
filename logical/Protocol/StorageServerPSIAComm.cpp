/*
 * Turns XML requests about storage servers into lookups in the storage server manager or into
 * change requests for the network data hub. Reads check the ID and the caller's right, then copy
 * the server's fields into XML. Changes pass the same checks, build a request object and give it
 * to PerformChange or PerformCreate together with the hub method to call. The methods keep no
 * state between calls and report failures through pair.
 */
#include "logical/Protocol/ProtocolCommon.h"
#include "logical/Protocol/ServerPSIAComm.h"

#include <climits>
#include <utility>

#include "logical/Config/Permission.h"
#include "logical/Server/StorageServerManager.h"

namespace orka6300 {

using networkcomm::devices::storage::XmlStorage;

namespace {

bool Allowed(const networkcomm::RequestContext& context, int* pair)
{
    return CheckCaller(context, Permission::NVRManagement, pair);
}

// Shared by Get and GetList, so a server looks the same alone and in a list.
void Fill(XmlStorage& xml, const CStorageServer& server)
{
    // One copy of the login serves all fields below, so they belong to the same state of the
    // server.
    const DeviceLoginInfo login = server.GetLoginInfo();
    xml.storageID.SetData(EntityIDString(server.GetID()));
    xml.loginMode.SetData(login.loginMode);
    xml.name.SetData(server.GetName());
    xml.resolveName.SetData(login.resolveID);
    xml.address.SetData(login.address);
    xml.port.SetData(login.port);
    xml.userName.SetData(login.userName);
    xml.password.SetData(std::string()); // never handed out
    xml.serialNo.SetData(server.GetSerialNo());
}

// Both range checks come before the first assignment, so a false result leaves login untouched.
// The login mode may be any int; the port must lie in 0 to 65535.
bool ReadLogin(const XmlStorage& xml, DeviceLoginInfo& login, int* pair)
{
    int mode, port;
    if (!ReadRanged(xml.loginMode.Data(), INT_MIN, INT_MAX, mode, pair) ||
        !ReadRanged(xml.port.Data(), 0, 65535, port, pair))
        return false;
    login.loginMode = mode;
    login.address = xml.address.Data();
    // The cast loses nothing because the port is already bounded; an unchecked 65536 would wrap to
    // 0.
    login.port = static_cast<std::uint16_t>(port);
    login.userName = xml.userName.Data();
    login.password = xml.password.Data();
    login.resolveID = xml.resolveName.Data();
    return true;
}

} // namespace

int CStorageServerPSIAComm::Get(Ctx context, Path, const std::string& id, Item* item, int* pair)
{
    int serverID;
    // The ID is parsed before the right is checked, so a malformed ID fails first whoever the
    // caller is.
    if (!ParseEntityID(id, serverID, pair) || !Allowed(context, pair))
        return -1;
    // The counted reference keeps the server alive while Fill reads it.
    Base::CScopedRefptr<CStorageServer> server = GetStorageServerManager()->GetStorageServer(serverID);
    if (!server)
        return FailWith(pair, 0, 103);
    Fill(*item, *server);
    return 0;
}

int CStorageServerPSIAComm::Put(Ctx context, Path, const std::string& id, const Item& item, int* pair)
{
    int serverID;
    DeviceLoginInfo login;
    if (!ParseEntityID(id, serverID, pair) || !Allowed(context, pair) || !ReadLogin(item, login, pair))
        return -1;
    // The target is the ID from the path; the storageID inside the item is not read.
    Base::CScopedRefptr<CModifyStorageServerInterrupted> request(
        new CModifyStorageServerInterrupted(serverID, item.name.Data(), login));
    return PerformChange(request, &INetworkDataHub::ModifyStorageServer, pair);
}

int CStorageServerPSIAComm::Delete(Ctx context, Path, const std::string& id, int* pair)
{
    int serverID;
    if (!ParseEntityID(id, serverID, pair) || !Allowed(context, pair))
        return -1;
    Base::CScopedRefptr<CDeleteStorageServerInterrupted> request(new CDeleteStorageServerInterrupted(serverID));
    return PerformChange(request, &INetworkDataHub::DeleteStorageServer, pair);
}

int CStorageServerPSIAComm::GetList(Ctx context, Path, ItemList* items, int* pair)
{
    if (!Allowed(context, pair))
        return -1;
    std::vector<Base::CScopedRefptr<CStorageServer>> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    // With no servers the loop adds nothing and the call still succeeds.
    for (const Base::CScopedRefptr<CStorageServer>& server : servers) {
        XmlStorage xml;
        Fill(xml, *server);
        items->Add(std::move(xml));
    }
    return 0;
}

int CStorageServerPSIAComm::PutList(Ctx, Path, const ItemList&, int* pair) { return Unsupported(pair); }

int CStorageServerPSIAComm::Post(Ctx context, Path, const Item& item, std::string* newID, int* pair)
{
    DeviceLoginInfo login;
    if (!Allowed(context, pair) || !ReadLogin(item, login, pair))
        return -1;
    // A storageID sent in the item is ignored; PerformCreate receives newID for the result.
    Base::CScopedRefptr<CCreateStorageServerInterrupted> request(
        new CCreateStorageServerInterrupted(item.name.Data(), login));
    return PerformCreate(request, &INetworkDataHub::CreateStorageServer, newID, pair);
}

int CStorageServerPSIAComm::DeleteList(Ctx, Path, int* pair) { return Unsupported(pair); }

} // namespace orka6300
