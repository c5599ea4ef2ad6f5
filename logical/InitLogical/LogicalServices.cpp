/*
 * Connects parts of the logic layer that reach each other through interfaces. Two small adapters
 * forward to the device-manager registry and the storage server manager, and a pair of functions
 * hands out or withdraws pointers to them and to the network data hub. Installing has to come
 * before the parts use these pointers, and uninstalling after they have stopped.
 */
#include "logical/InitLogical/LogicalServices.h"

#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/EntityServices.h"
#include "logical/NetworkDataHub/INetworkDataHub.h"
#include "logical/Remote/SDKException.h"
#include "logical/Server/StorageServerManager.h"

namespace orka6300 {

namespace {

class CEntityRegistry : public IEntityDeviceRegistry
{
public:
    IBaseAbstractDeviceManager* FindDeviceManager(const std::string& pid) override
    {
        return GetDeviceManagerPluginRegistry()->FindDeviceManager(pid);
    }
    bool ReleaseChannel(IAbstractChannel* channel) override
    {
        return GetDeviceManagerPluginRegistry()->ReleaseChannel(channel);
    }
    bool ReleaseAlarmInput(IAbstractAlarmInput* alarmInput) override
    {
        return GetDeviceManagerPluginRegistry()->ReleaseAlarmInput(alarmInput);
    }
    bool ReleaseDecodeOutput(IAbstractDecodeOutput* decodeOutput) override
    {
        return GetDeviceManagerPluginRegistry()->ReleaseDecodeOutput(decodeOutput);
    }
    void NotifyPluginObjects(int cameraID) override { GetDeviceManagerPluginRegistry()->NotifyPluginObjects(cameraID); }
};

class CStorageServers : public IStorageServerDirectory
{
public:
    // Looks the server up by its login ID, not by the server ID that LogoutServer takes; when none
    // matches, device keeps its old contents.
    bool FindDeviceByLoginID(AbstractDeviceStruct& device, int loginID) override
    {
        CStorageServerManager::ServerRef server = GetStorageServerManager()->FindByLoginID(loginID);
        if (!server)
            return false;
        device = server->GetDeviceInfo();
        return true;
    }

    bool LogoutServer(int serverID) override
    {
        CStorageServerManager::ServerRef server = GetStorageServerManager()->GetStorageServer(serverID);
        if (!server)
            return false;
        // The outcome of the logout is not passed on: true means only that the server was found.
        server->Logout(true);
        return true;
    }
};

CEntityRegistry g_entityRegistry;
CStorageServers g_storageServers;

} // namespace

// Only raw pointers are handed over, so a hub has to stay alive until UninstallLogicalServices has
// replaced them with null.
void InstallLogicalServices(INetworkDataHub* hub)
{
    SetEntityDeviceRegistry(&g_entityRegistry);
    GetDeviceManagerPluginRegistry()->SetStorageServerDirectory(&g_storageServers);
    GetDeviceManagerPluginRegistry()->SetNetworkDataHub(hub);
    SetEntityNetworkHub(hub);
    SetStorageServerResultSink(hub);
    CSDKException::SetLogoutHub(hub);
}

// Clears the pointers in the reverse of the order in which they were set.
void UninstallLogicalServices()
{
    CSDKException::SetLogoutHub(nullptr);
    SetStorageServerResultSink(nullptr);
    SetEntityNetworkHub(nullptr);
    GetDeviceManagerPluginRegistry()->SetNetworkDataHub(nullptr);
    GetDeviceManagerPluginRegistry()->SetStorageServerDirectory(nullptr);
    SetEntityDeviceRegistry(nullptr);
}

} // namespace orka6300
