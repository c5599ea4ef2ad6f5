/*
 * Turns each public call into a signal with the same arguments and does the work in the private
 * slot of the matching name. Two kinds of call pass through: those with a request object, whose
 * outcome a protocol thread waits for, and one-way deliveries and removals that hand nothing back.
 * A request's result returns inside the request object, not through the call. The hub declares no
 * data members, so what an operation needs travels in its arguments.
 */
#pragma once

// Performs on the GUI thread what other threads ask of the entity model and
// the user configuration: protocol change requests, storage server task
// results, removal of elements whose device went away, device logouts. Each
// operation emits a signal connected to the hub's own slot, so a call from
// another thread is queued to the GUI thread's event loop.

#include <QtCore/QObject>

#include "logical/NetworkDataHub/ID.h"
#include "logical/NetworkDataHub/INetworkDataHub.h"

namespace orka6300 {

// QObject has to stay the first base, as moc requires under multiple inheritance. Queued slots run
// in the thread the hub lives in, so it must be created on the GUI thread; otherwise the slots
// would change the model from another thread.
class CNetworkDataHub : public QObject, public INetworkDataHub
{
    Q_OBJECT

public:
    // Installs itself as the storage servers' result sink, the entity model's
    // deletion hub and the SDK exception handling's logout hub; the
    // destructor removes it again.
    explicit CNetworkDataHub(QObject* parent = nullptr);
    // Qt discards queued calls whose receiver is destroyed. A request still queued at that point
    // is never performed, and its waiter gets away only through its own timeout.
    ~CNetworkDataHub() override;

    // Passes the server by counted reference rather than by number, so the object outlives the
    // wait in the event queue even if the server is removed meanwhile.
    void DeliverStorageServerLogin(const Base::CScopedRefptr<CStorageServer>& server,
                                   const StorageServerLoginData& result, bool forced) override;
    // Names the server by number only, so the server may already be gone when the slot looks for
    // it.
    void DeliverStorageServerStateData(int serverID, const StorageServerStateData& result, bool forced) override;
    void DeliverStorageServerGuard(int serverID, const StorageServerGuard& result) override;
    // Returning from this call says nothing about success; the caller waits on the request and
    // then reads its flag and error pair.
    void DeleteCamera(const Base::CScopedRefptr<CDeleteCameraInterrupted>& request) override;
    // Has no request object, so nobody waits for the removal and a failure has no way back to the
    // caller.
    void DeleteCamera(int groupID, int cameraID) override;
    void DeleteAlarmInput(int groupID, int alarmInputID) override;
    void DeleteDecodeOutput(int groupID, int decodeOutputID) override;
    void DeleteCameraList(const Base::CScopedRefptr<CDeleteCameraListInterrupted>& request) override;
    // The outcome of a create request is an ID, not a flag: GetNewID answers -1 until the slot has
    // stored the new one, so -1 after the wait means nothing was created.
    void CreateCamera(const Base::CScopedRefptr<CCreateCameraInterrupted>& request) override;
    void ModifyCamera(const Base::CScopedRefptr<CModifyCameraInterrupted>& request) override;
    void ModifyCameraIndex(const Base::CScopedRefptr<CModifyCameraIndexInterrupted>& request) override;
    void DeleteGroup(const Base::CScopedRefptr<CDeleteGroupInterrupted>& request) override;
    void CreateGroup(const Base::CScopedRefptr<CCreateGroupInterrupted>& request) override;
    void ModifyGroup(const Base::CScopedRefptr<CModifyGroupInterrupted>& request) override;
    void ModifyGroupIndex(const Base::CScopedRefptr<CModifyGroupIndexInterrupted>& request) override;
    void CreateStorageServer(const Base::CScopedRefptr<CCreateStorageServerInterrupted>& request) override;
    void ModifyStorageServer(const Base::CScopedRefptr<CModifyStorageServerInterrupted>& request) override;
    void DeleteStorageServer(const Base::CScopedRefptr<CDeleteStorageServerInterrupted>& request) override;
    // The protocol field of SMS create and modify requests is always 0, because their constructors
    // take no value for it.
    void CreateSMS(const Base::CScopedRefptr<CCreateSMSInterrupted>& request) override;
    void ModifySMS(const Base::CScopedRefptr<CModifySMSInterrupted>& request) override;
    void DeleteSMS(const Base::CScopedRefptr<CDeleteSMSInterrupted>& request) override;
    void CreateUser(const Base::CScopedRefptr<CCreateUserInterrupted>& request) override;
    void DeleteUser(const Base::CScopedRefptr<CDeleteUserInterrupted>& request) override;
    void ModifyUser(const Base::CScopedRefptr<CModifyUserInterrupted>& request) override;
    void LogoutDevice(const AbstractDeviceStruct& device) override;

signals:
    // Queued delivery copies the arguments, so each parameter type must be known to Qt's meta-type
    // system or the call is dropped at run time. moc records type names as written, so a
    // string-based connect must spell the orka6300 qualification the same way.
    void SignalStorageServerLogin(const Base::CScopedRefptr<orka6300::CStorageServer>& server,
                                  const StorageServerLoginData& result, bool forced);
    void SignalStorageServerStateData(ID serverID, const StorageServerStateData& result, bool forced);
    void SignalStorageServerGuard(ID serverID, const StorageServerGuard& result);
    void SignalLogoutDevice(const orka6300::AbstractDeviceStruct& device);
    void SignalDeleteCamera(ID groupID, ID cameraID);
    void SignalDeleteAlarmInput(ID groupID, ID alarmInputID);
    void SignalDeleteDecodeOutput(ID groupID, ID decodeOutputID);
    // Overloads the signal that takes two IDs, so a connect by member pointer has to select the
    // signature explicitly, for the slot as well.
    void SignalDeleteCamera(const Base::CScopedRefptr<orka6300::CDeleteCameraInterrupted>& request);
    void SignalDeleteCameraList(const Base::CScopedRefptr<orka6300::CDeleteCameraListInterrupted>& request);
    void SignalCreateCamera(const Base::CScopedRefptr<orka6300::CCreateCameraInterrupted>& request);
    void SignalModifyCamera(const Base::CScopedRefptr<orka6300::CModifyCameraInterrupted>& request);
    void SignalModifyCameraIndex(const Base::CScopedRefptr<orka6300::CModifyCameraIndexInterrupted>& request);
    void SignalDeleteGroup(const Base::CScopedRefptr<orka6300::CDeleteGroupInterrupted>& request);
    void SignalCreateGroup(const Base::CScopedRefptr<orka6300::CCreateGroupInterrupted>& request);
    void SignalModifyGroup(const Base::CScopedRefptr<orka6300::CModifyGroupInterrupted>& request);
    void SignalModifyGroupIndex(const Base::CScopedRefptr<orka6300::CModifyGroupIndexInterrupted>& request);
    void SignalCreateStorageServer(const Base::CScopedRefptr<orka6300::CCreateStorageServerInterrupted>& request);
    void SignalDeleteStorageServer(const Base::CScopedRefptr<orka6300::CDeleteStorageServerInterrupted>& request);
    void SignalModifyStorageServer(const Base::CScopedRefptr<orka6300::CModifyStorageServerInterrupted>& request);
    void SignalCreateSMS(const Base::CScopedRefptr<orka6300::CCreateSMSInterrupted>& request);
    void SignalDeleteSMS(const Base::CScopedRefptr<orka6300::CDeleteSMSInterrupted>& request);
    void SignalModifySMS(const Base::CScopedRefptr<orka6300::CModifySMSInterrupted>& request);
    void SignalCreateUser(const Base::CScopedRefptr<orka6300::CCreateUserInterrupted>& request);
    void SignalDeleteUser(const Base::CScopedRefptr<orka6300::CDeleteUserInterrupted>& request);
    void SignalModifyUser(const Base::CScopedRefptr<orka6300::CModifyUserInterrupted>& request);

private slots:
    void OnStorageServerLogin(const Base::CScopedRefptr<orka6300::CStorageServer>& server,
                              const StorageServerLoginData& result, bool forced);
    void OnStorageServerStateData(ID serverID, const StorageServerStateData& result, bool forced);
    void OnStorageServerGuard(ID serverID, const StorageServerGuard& result);
    void OnLogoutDevice(const orka6300::AbstractDeviceStruct& device);
    void OnDeleteCamera(ID groupID, ID cameraID);
    void OnDeleteAlarmInput(ID groupID, ID alarmInputID);
    void OnDeleteDecodeOutput(ID groupID, ID decodeOutputID);
    // Request slots call BeginPerform before any change. If a waiter timed out while its request
    // was queued, that answers false and the slot may only wake the request; applying it would
    // carry out a change already reported as failed.
    void OnDeleteCamera(const Base::CScopedRefptr<orka6300::CDeleteCameraInterrupted>& request);
    // The request holds just a group ID, so the cameras concerned are those found when the slot
    // runs, not those present when the request was made.
    void OnDeleteCameraList(const Base::CScopedRefptr<orka6300::CDeleteCameraListInterrupted>& request);
    // The new ID and any error must be stored before the request is woken, since the waiting
    // thread reads them right afterwards and the ID field has no lock.
    void OnCreateCamera(const Base::CScopedRefptr<orka6300::CCreateCameraInterrupted>& request);
    void OnModifyCamera(const Base::CScopedRefptr<orka6300::CModifyCameraInterrupted>& request);
    void OnModifyCameraIndex(const Base::CScopedRefptr<orka6300::CModifyCameraIndexInterrupted>& request);
    void OnDeleteGroup(const Base::CScopedRefptr<orka6300::CDeleteGroupInterrupted>& request);
    void OnCreateGroup(const Base::CScopedRefptr<orka6300::CCreateGroupInterrupted>& request);
    void OnModifyGroup(const Base::CScopedRefptr<orka6300::CModifyGroupInterrupted>& request);
    void OnModifyGroupIndex(const Base::CScopedRefptr<orka6300::CModifyGroupIndexInterrupted>& request);
    void OnCreateStorageServer(const Base::CScopedRefptr<orka6300::CCreateStorageServerInterrupted>& request);
    void OnDeleteStorageServer(const Base::CScopedRefptr<orka6300::CDeleteStorageServerInterrupted>& request);
    // The success flag starts out false, so the error pair has to tell why a change was refused: a
    // new destination sent with an empty password ends with false and code 3.
    void OnModifyStorageServer(const Base::CScopedRefptr<orka6300::CModifyStorageServerInterrupted>& request);
    void OnCreateSMS(const Base::CScopedRefptr<orka6300::CCreateSMSInterrupted>& request);
    void OnDeleteSMS(const Base::CScopedRefptr<orka6300::CDeleteSMSInterrupted>& request);
    void OnModifySMS(const Base::CScopedRefptr<orka6300::CModifySMSInterrupted>& request);
    // The request's input fields are const copies made at construction, so this slot can read them
    // without a lock while the protocol thread waits.
    void OnCreateUser(const Base::CScopedRefptr<orka6300::CCreateUserInterrupted>& request);
    void OnDeleteUser(const Base::CScopedRefptr<orka6300::CDeleteUserInterrupted>& request);
    void OnModifyUser(const Base::CScopedRefptr<orka6300::CModifyUserInterrupted>& request);
};

} // namespace orka6300
