#pragma once

// How other threads ask the GUI thread to change the entity model or the user
// configuration. Every operation returns at once; the change runs later on
// the GUI thread. The request operations wake their request when done.

#include "logical/Common/ElementStruct.h"
#include "logical/Entity/EntityServices.h"
#include "logical/NetworkDataHub/RequestInterrupted.h"
#include "logical/Remote/SDKException.h"
#include "logical/Server/StorageServerTasks.h"

namespace orka6300 {

class INetworkDataHub : public IStorageServerResultSink, public IEntityNetworkHub, public IDeviceLogoutHub
{
public:
    ~INetworkDataHub() override = default;

    // DeliverStorageServerLogin, DeliverStorageServerStateData,
    // DeliverStorageServerGuard: see IStorageServerResultSink.
    virtual void DeleteCamera(const Base::CScopedRefptr<CDeleteCameraInterrupted>& request) = 0;
    // DeleteCamera, DeleteAlarmInput, DeleteDecodeOutput by IDs: see IEntityNetworkHub.
    using IEntityNetworkHub::DeleteCamera;
    virtual void DeleteCameraList(const Base::CScopedRefptr<CDeleteCameraListInterrupted>& request) = 0;
    virtual void CreateCamera(const Base::CScopedRefptr<CCreateCameraInterrupted>& request) = 0;
    virtual void ModifyCamera(const Base::CScopedRefptr<CModifyCameraInterrupted>& request) = 0;
    virtual void ModifyCameraIndex(const Base::CScopedRefptr<CModifyCameraIndexInterrupted>& request) = 0;
    virtual void DeleteGroup(const Base::CScopedRefptr<CDeleteGroupInterrupted>& request) = 0;
    virtual void CreateGroup(const Base::CScopedRefptr<CCreateGroupInterrupted>& request) = 0;
    virtual void ModifyGroup(const Base::CScopedRefptr<CModifyGroupInterrupted>& request) = 0;
    virtual void ModifyGroupIndex(const Base::CScopedRefptr<CModifyGroupIndexInterrupted>& request) = 0;
    virtual void CreateStorageServer(const Base::CScopedRefptr<CCreateStorageServerInterrupted>& request) = 0;
    virtual void ModifyStorageServer(const Base::CScopedRefptr<CModifyStorageServerInterrupted>& request) = 0;
    virtual void DeleteStorageServer(const Base::CScopedRefptr<CDeleteStorageServerInterrupted>& request) = 0;
    virtual void CreateSMS(const Base::CScopedRefptr<CCreateSMSInterrupted>& request) = 0;
    virtual void ModifySMS(const Base::CScopedRefptr<CModifySMSInterrupted>& request) = 0;
    virtual void DeleteSMS(const Base::CScopedRefptr<CDeleteSMSInterrupted>& request) = 0;
    virtual void CreateUser(const Base::CScopedRefptr<CCreateUserInterrupted>& request) = 0;
    virtual void DeleteUser(const Base::CScopedRefptr<CDeleteUserInterrupted>& request) = 0;
    virtual void ModifyUser(const Base::CScopedRefptr<CModifyUserInterrupted>& request) = 0;
    void LogoutDevice(const AbstractDeviceStruct& device) override = 0;
};

} // namespace orka6300
