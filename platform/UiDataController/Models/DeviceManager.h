#pragma once

// CDeviceManager: the user interface's one place to ask which devices there
// are. It holds the data controller's four device models, relays their row
// changes as signals carrying the device, keeps the administrators' device
// rights in step with the devices that come and go, lists devices by kind,
// and sets every device's clock for the scheduled time synchronisation.

#include <mutex>
#include <string>
#include <vector>

#include "Base/QtMetaType.h"

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Models/CombinationModel.h"

class CPublicClientController;

#include "logical/Delegate/ServerInterfaces.h"

namespace orka6300 {
class IAbstractCascadingServerManager;
} // namespace orka6300

namespace UiDataController {
class CIEncodeDeviceMgrModel;
class CIDecodeDeviceMgrModel;
class CICascadeServerManagerModel;
class CIStorageServerManagerModel;
class CRightsRefusal;
} // namespace UiDataController

using orka6300::IAbstractDevice;
ORKA_DECLARE_METATYPE(const IAbstractDevice*)

class CDeviceManager : public OrkaGUIToolkit::CCombinationModel, public OrkaGUIToolkit::CUiSingleton<CDeviceManager>
{
    Q_OBJECT

public:
    // Over the models of CPublicClientController::Instance().
    CDeviceManager();
    // Over the models of this controller (null: no models).
    explicit CDeviceManager(CPublicClientController* controller);

    UiDataController::CIEncodeDeviceMgrModel* GetEncodeDeviceMgrModel() const { return m_encode; }
    UiDataController::CIDecodeDeviceMgrModel* GetDecodeDeviceMgrModel() const { return m_decode; }
    UiDataController::CICascadeServerManagerModel* GetCascadeServerMgrModel() const { return m_cascade; }
    UiDataController::CIStorageServerManagerModel* GetStorageServerMgrModel() const { return m_storage; }

    // Each clears the vector, then lists the live devices in model order.
    void GetEncodeDevices(std::vector<IAbstractDevice*>& devices) const;
    void GetDecodeDevices(std::vector<IAbstractDevice*>& devices) const;
    void GetCascadeDevices(std::vector<IAbstractDevice*>& devices) const;
    void GetStorageDevices(std::vector<IAbstractDevice*>& devices) const;
    // Encode, decode, cascade, storage.
    void GetAllDevices(std::vector<IAbstractDevice*>& devices) const;
    void GetEncodeDeviceIds(std::vector<int>& ids) const;
    void GetDecodeDeviceIds(std::vector<int>& ids) const;
    void GetCascadeDeviceIds(std::vector<int>& ids) const;
    void GetStorageDeviceIds(std::vector<int>& ids) const;
    void GetAllDeviceIds(std::vector<int>& ids) const;

    // The sub-system elements of a cascading server (see
    // UiDataController::GetSubsystemElements); none for any other device.
    void GetSubsystemElements(const IAbstractDevice* server, std::vector<SubsystemChannelStruct>& channels,
                              std::vector<SubsystemDecodeOutputStruct>& outputs) const;

    // Sets every device's clock to the local time, one after the other; from
    // any thread. The device list is taken, and the notices shown and logged,
    // on the GUI thread; the clocks are written on the caller's thread.
    void SyncAllDeviceTime(std::vector<std::string>& succeeded, std::vector<std::string>& failed);

    // Where a cascading server's sub-system elements are listed; the plug-in
    // registry's manager by default.
    void SetCascadingServerManager(orka6300::IAbstractCascadingServerManager* manager) { m_cascadingManager = manager; }

signals:
    void SignalInsertEncode(const IAbstractDevice* device);
    void SignalInsertDecode(const IAbstractDevice* device);
    void SignalInsertCascad(const IAbstractDevice* device);
    void SignalInsertStorage(const IAbstractDevice* device);
    void SignalRemoveEncode(const IAbstractDevice* device);
    void SignalRemoveDecode(const IAbstractDevice* device);
    void SignalRemoveCascad(const IAbstractDevice* device);
    void SignalRemoveStorage(const IAbstractDevice* device);
    void SignalEncodeChanged(const IAbstractDevice* device);
    void SignalDecodeChanged(const IAbstractDevice* device);
    void SignalCascadeChanged(const IAbstractDevice* device);
    void SignalStorageChanged(const IAbstractDevice* device);

private slots:
    void OnEncodeInsert(const QModelIndex& parent, int first, int last);
    void OnDecodeInsert(const QModelIndex& parent, int first, int last);
    void OnCascadInsert(const QModelIndex& parent, int first, int last);
    void OnStorageInsert(const QModelIndex& parent, int first, int last);
    void OnEncodeRemove(const QModelIndex& parent, int first, int last);
    void OnDecodeRemove(const QModelIndex& parent, int first, int last);
    void OnCascadeRemove(const QModelIndex& parent, int first, int last);
    void OnStorageRemove(const QModelIndex& parent, int first, int last);
    void OnEncodeChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnDecodeChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnCascadeChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnStorageChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    // Invoked by name from the time thread (see SyncAllDeviceTime).
    void FetchTimeTargets();
    void ReportPendingTimeSets();

private:
    struct DeviceTimeTarget
    {
        std::string name;
        std::string pid;
        int category = -1;
        int loginID = -1;
    };

    void Connect();
    void IdsOf(void (CDeviceManager::*list)(std::vector<IAbstractDevice*>&) const, std::vector<int>& ids) const;
    // Every row from first to last: grant or revoke, then the signal.
    void OnRows(const QAbstractItemModel* model, const QModelIndex& parent, int first, int last, int category,
                bool inserted);
    // Every row of the range: the changed signal.
    void OnChanged(const QAbstractItemModel* model, const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   int category);
    IAbstractDevice* DeviceAt(const QAbstractItemModel* model, const QModelIndex& index, int category) const;
    void ChangeRights(IAbstractDevice* device, UiDataController::CRightsRefusal& refused);
    void Emit(int category, bool inserted, bool removed, const IAbstractDevice* device);
    std::vector<DeviceTimeTarget> TakeTimeTargets() const;
    void ReportTimeSet(const DeviceTimeTarget& target);

    CPublicClientController* const m_controller;
    UiDataController::CIEncodeDeviceMgrModel* m_encode = nullptr;
    UiDataController::CIDecodeDeviceMgrModel* m_decode = nullptr;
    UiDataController::CICascadeServerManagerModel* m_cascade = nullptr;
    UiDataController::CIStorageServerManagerModel* m_storage = nullptr;
    orka6300::IAbstractCascadingServerManager* m_cascadingManager = nullptr;
    // What the time thread and the GUI thread hand each other.
    std::mutex m_timeMutex;
    std::vector<DeviceTimeTarget> m_fetchedTargets;
    std::vector<DeviceTimeTarget> m_pendingReports;
};
