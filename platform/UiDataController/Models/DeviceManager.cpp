/*
 * Turns the row changes of the controller's four device models into signals that carry a device,
 * and answers list queries from the same models. A row notice goes from the slot of its kind to
 * OnRows or OnChanged, where DeviceAt finds the device behind each row; insertions and removals
 * then change the administrators' rights before Emit sends the signal. The time synchronisation is
 * a separate path: it copies what it needs from the devices, writes the clocks on the calling
 * thread and hands the reports back to the GUI thread through vectors guarded by m_timeMutex. A
 * model that is null is left unconnected and lists no devices.
 */
#include "DeviceManager.h"
#include "Base/QtMetaType.h"

#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "RightsRefusal.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "logical/Remote/DeviceTime.h"

using namespace UiDataController;

namespace {

const int kLiveViewTimeSetLog = 500;

// Encoding and decoding devices share one ID role, while the two server kinds each have their own.
// Reading a row with the wrong role would find no ID or a different one, so the category must
// match the model.
int IDRoleOf(int category)
{
    switch (category) {
    case orka6300::Device::CascadingServer:
        return CascadeServerIDRole;
    case orka6300::Device::StorageServer:
        return StorageServerIDRole;
    default:
        return DeviceIDRole;
    }
}

// The model's entries serve only to supply IDs; the device itself comes from the lookup. An ID
// without a live device is dropped, so the result can be shorter than the model. Devices are
// appended, which is why the callers clear the vector first: that also leaves it empty for a null
// model.
template <class Model, class All, class Lookup>
void ListDevices(Model* model, All all, Lookup lookup, std::vector<IAbstractDevice*>& devices)
{
    if (model == nullptr)
        return;
    for (CDeviceModel* deviceModel : all(model))
        if (IAbstractDevice* device = lookup(model, deviceModel->GetDeviceID()))
            devices.push_back(device);
}

} // namespace

CDeviceManager::CDeviceManager() : CDeviceManager(CPublicClientController::Instance()) {}

CDeviceManager::CDeviceManager(CPublicClientController* controller) : m_controller(controller)
{
    // Qt needs the type registered to carry it through a queued connection, and finds it by name,
    // so the text has to match the spelling in the signal declarations.
    Base::RegisterMetaType<const IAbstractDevice*>("const IAbstractDevice*");
    if (m_controller != nullptr) {
        m_encode = m_controller->GetEncoderMgrModel();
        m_decode = m_controller->GetDecoderMgrModel();
        m_cascade = m_controller->GetMatrixMgrModel();
        m_storage = m_controller->GetStorageServerMgrModel();
    }
    // This comes from the plug-in registry, not the controller, so it is fetched even when the
    // controller is null.
    m_cascadingManager = orka6300::GetDeviceManagerPluginRegistry()->GetCascadingServerManager();
    Connect();
}

void CDeviceManager::Connect()
{
    if (m_encode != nullptr) {
        connect(m_encode, &QAbstractItemModel::rowsInserted, this, &CDeviceManager::OnEncodeInsert);
        // The notice before the removal is used because the rows must still be there for DeviceAt
        // to read their IDs. After the removal the same row numbers would mean other rows or none.
        connect(m_encode, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CDeviceManager::OnEncodeRemove);
        connect(m_encode, &QAbstractItemModel::dataChanged, this, &CDeviceManager::OnEncodeChanged);
    }
    if (m_decode != nullptr) {
        connect(m_decode, &QAbstractItemModel::rowsInserted, this, &CDeviceManager::OnDecodeInsert);
        connect(m_decode, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CDeviceManager::OnDecodeRemove);
        connect(m_decode, &QAbstractItemModel::dataChanged, this, &CDeviceManager::OnDecodeChanged);
    }
    if (m_cascade != nullptr) {
        connect(m_cascade, &QAbstractItemModel::rowsInserted, this, &CDeviceManager::OnCascadInsert);
        connect(m_cascade, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CDeviceManager::OnCascadeRemove);
        connect(m_cascade, &QAbstractItemModel::dataChanged, this, &CDeviceManager::OnCascadeChanged);
    }
    if (m_storage != nullptr) {
        connect(m_storage, &QAbstractItemModel::rowsInserted, this, &CDeviceManager::OnStorageInsert);
        connect(m_storage, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CDeviceManager::OnStorageRemove);
        connect(m_storage, &QAbstractItemModel::dataChanged, this, &CDeviceManager::OnStorageChanged);
    }
}

// Device lists

void CDeviceManager::GetEncodeDevices(std::vector<IAbstractDevice*>& devices) const
{
    devices.clear();
    ListDevices(
        m_encode, [](CIEncodeDeviceMgrModel* m) { return m->GetAllDeviceModels(); },
        [](CIEncodeDeviceMgrModel* m, int id) { return m->GetDevice(id); }, devices);
}

void CDeviceManager::GetDecodeDevices(std::vector<IAbstractDevice*>& devices) const
{
    devices.clear();
    ListDevices(
        m_decode, [](CIDecodeDeviceMgrModel* m) { return m->GetAllDeviceModels(); },
        [](CIDecodeDeviceMgrModel* m, int id) { return m->GetDevice(id); }, devices);
}

void CDeviceManager::GetCascadeDevices(std::vector<IAbstractDevice*>& devices) const
{
    devices.clear();
    ListDevices(
        m_cascade, [](CICascadeServerManagerModel* m) { return m->GetAllCascadeServerModels(); },
        [](CICascadeServerManagerModel* m, int id) { return m->GetCascadeServer(id); }, devices);
}

void CDeviceManager::GetStorageDevices(std::vector<IAbstractDevice*>& devices) const
{
    devices.clear();
    ListDevices(
        m_storage, [](CIStorageServerManagerModel* m) { return m->GetAllStorageServerModels(); },
        [](CIStorageServerManagerModel* m, int id) -> IAbstractDevice* { return m->GetStorageServer(id); }, devices);
}

void CDeviceManager::GetAllDevices(std::vector<IAbstractDevice*>& devices) const
{
    // Each getter clears its argument, so passing the same vector to all four would keep only the
    // storage servers. With 3 encoding devices, 2 decoding devices, no cascading server and 1
    // storage server, six places are reserved: the encoding devices take 0 to 2, the decoding
    // devices 3 and 4, the storage server 5.
    std::vector<IAbstractDevice*> encode, decode, cascade, storage;
    GetEncodeDevices(encode);
    GetDecodeDevices(decode);
    GetCascadeDevices(cascade);
    GetStorageDevices(storage);
    devices.clear();
    devices.reserve(encode.size() + decode.size() + cascade.size() + storage.size());
    for (auto* list : {&encode, &decode, &cascade, &storage})
        devices.insert(devices.end(), list->begin(), list->end());
}

void CDeviceManager::IdsOf(void (CDeviceManager::*list)(std::vector<IAbstractDevice*>&) const,
                           std::vector<int>& ids) const
{
    // The IDs keep the order of the device list. They come without a category, which
    // GetIDeviceByID needs as well, so an ID from the combined list does not say which kind of
    // device it belongs to.
    std::vector<IAbstractDevice*> devices;
    (this->*list)(devices);
    ids.clear();
    for (IAbstractDevice* device : devices)
        ids.push_back(device->GetID());
}

void CDeviceManager::GetEncodeDeviceIds(std::vector<int>& ids) const { IdsOf(&CDeviceManager::GetEncodeDevices, ids); }
void CDeviceManager::GetDecodeDeviceIds(std::vector<int>& ids) const { IdsOf(&CDeviceManager::GetDecodeDevices, ids); }
void CDeviceManager::GetCascadeDeviceIds(std::vector<int>& ids) const
{
    IdsOf(&CDeviceManager::GetCascadeDevices, ids);
}
void CDeviceManager::GetStorageDeviceIds(std::vector<int>& ids) const
{
    IdsOf(&CDeviceManager::GetStorageDevices, ids);
}
void CDeviceManager::GetAllDeviceIds(std::vector<int>& ids) const { IdsOf(&CDeviceManager::GetAllDevices, ids); }

// Row changes

void CDeviceManager::OnEncodeInsert(const QModelIndex& p, int f, int l)
{
    OnRows(m_encode, p, f, l, orka6300::Device::EncodeDevice, true);
}
void CDeviceManager::OnDecodeInsert(const QModelIndex& p, int f, int l)
{
    OnRows(m_decode, p, f, l, orka6300::Device::DecodeDevice, true);
}
void CDeviceManager::OnCascadInsert(const QModelIndex& p, int f, int l)
{
    OnRows(m_cascade, p, f, l, orka6300::Device::CascadingServer, true);
}
void CDeviceManager::OnStorageInsert(const QModelIndex& p, int f, int l)
{
    OnRows(m_storage, p, f, l, orka6300::Device::StorageServer, true);
}
void CDeviceManager::OnEncodeRemove(const QModelIndex& p, int f, int l)
{
    OnRows(m_encode, p, f, l, orka6300::Device::EncodeDevice, false);
}
void CDeviceManager::OnDecodeRemove(const QModelIndex& p, int f, int l)
{
    OnRows(m_decode, p, f, l, orka6300::Device::DecodeDevice, false);
}
void CDeviceManager::OnCascadeRemove(const QModelIndex& p, int f, int l)
{
    OnRows(m_cascade, p, f, l, orka6300::Device::CascadingServer, false);
}
void CDeviceManager::OnStorageRemove(const QModelIndex& p, int f, int l)
{
    OnRows(m_storage, p, f, l, orka6300::Device::StorageServer, false);
}
void CDeviceManager::OnEncodeChanged(const QModelIndex& a, const QModelIndex& b)
{
    // The slot does not take the list of changed roles that dataChanged also carries, so a change
    // of any role is relayed.
    OnChanged(m_encode, a, b, orka6300::Device::EncodeDevice);
}
void CDeviceManager::OnDecodeChanged(const QModelIndex& a, const QModelIndex& b)
{
    OnChanged(m_decode, a, b, orka6300::Device::DecodeDevice);
}
void CDeviceManager::OnCascadeChanged(const QModelIndex& a, const QModelIndex& b)
{
    OnChanged(m_cascade, a, b, orka6300::Device::CascadingServer);
}
void CDeviceManager::OnStorageChanged(const QModelIndex& a, const QModelIndex& b)
{
    OnChanged(m_storage, a, b, orka6300::Device::StorageServer);
}

IAbstractDevice* CDeviceManager::DeviceAt(const QAbstractItemModel* model, const QModelIndex& index, int category) const
{
    // A row without an ID under this role is not a device row; the null returned makes the callers
    // pass over it.
    const QVariant id = model->data(index, IDRoleOf(category));
    if (!id.isValid() || m_controller == nullptr)
        return nullptr;
    return m_controller->GetIDeviceByID(id.toInt(), category);
}

void CDeviceManager::OnRows(const QAbstractItemModel* model, const QModelIndex& parent, int first, int last,
                            int category, bool inserted)
{
    // Every row of the notice: a batch must not leave devices without rights.
    UiDataController::CRightsRefusal refused(inserted);
    // Both ends are included: first 2 and last 4 handle rows 2, 3 and 4. Refusals gather in one
    // object across the batch and are told after the loop.
    for (int row = first; row <= last; ++row) {
        IAbstractDevice* device = DeviceAt(model, model->index(row, 0, parent), category);
        if (device == nullptr)
            continue;
        // Rights come first, so a receiver called directly by the signal runs after the grant or
        // revocation has been tried.
        ChangeRights(device, refused);
        Emit(category, inserted, !inserted, device);
    }
    refused.Tell();
}

void CDeviceManager::OnChanged(const QAbstractItemModel* model, const QModelIndex& topLeft,
                               const QModelIndex& bottomRight, int category)
{
    // An invalid index has row -1, so without this test a notice with two invalid indexes would
    // run the loop once, for row -1.
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // The ID is read from column 0 whichever columns changed, and each device row in the range
    // gets one signal.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        if (IAbstractDevice* device = DeviceAt(model, model->index(row, 0, topLeft.parent()), category))
            Emit(category, false, false, device);
}

void CDeviceManager::ChangeRights(IAbstractDevice* device, UiDataController::CRightsRefusal& refused)
{
    // Without a user configuration the rights stay as they are, but OnRows still sends its signal.
    orka6300::CUserConfig* users = GetConfigManager() == nullptr ? nullptr : GetConfigManager()->GetUserConfig();
    if (users == nullptr)
        return;
    const QString what = tr("device %1").arg(QString::fromLocal8Bit(device->GetName().c_str()));
    // The direction comes from the refusal collector, which OnRows created with its inserted flag,
    // so one lambda serves both granting and revoking. Each result is noted under the name of the
    // device itself, also for its sub-system elements.
    auto apply = [users, &refused, &what](int id, int category, const std::string& pid) {
        refused.Note(refused.Granting() ? users->GrantDeviceToAdministrators(id, category, pid)
                                        : users->RevokeDevicePermissions(id, category, pid),
                     what);
    };
    apply(device->GetID(), device->GetDeviceType(), device->GetPID());
    // The server's sub-system channels and outputs carry rights of their own.
    std::vector<SubsystemChannelStruct> channels;
    std::vector<SubsystemDecodeOutputStruct> outputs;
    // For anything but a cascading server both lists come back empty and the loops do nothing. A
    // server with 2 channels and 1 output leads to four calls of apply: one for itself and three
    // for its elements.
    GetSubsystemElements(device, channels, outputs);
    for (const SubsystemChannelStruct& entry : channels)
        apply(entry.device.deviceID, entry.device.deviceCategory, entry.device.pid);
    for (const SubsystemDecodeOutputStruct& entry : outputs)
        apply(entry.device.deviceID, entry.device.deviceCategory, entry.device.pid);
}

void CDeviceManager::GetSubsystemElements(const IAbstractDevice* server, std::vector<SubsystemChannelStruct>& channels,
                                          std::vector<SubsystemDecodeOutputStruct>& outputs) const
{
    channels.clear();
    outputs.clear();
    if (server != nullptr && server->GetDeviceType() == orka6300::Device::CascadingServer)
        UiDataController::GetSubsystemElements(m_cascadingManager, server->GetID(), channels, outputs);
}

void CDeviceManager::Emit(int category, bool inserted, bool removed, const IAbstractDevice* device)
{
    // OnRows sets exactly one of the two flags and OnChanged sets neither, which selects the
    // changed signal. Since emit expands to nothing, the signals can stand as operands of the
    // conditional expression. A category outside the four sends nothing.
    switch (category) {
    case orka6300::Device::EncodeDevice:
        inserted  ? emit SignalInsertEncode(device)
        : removed ? emit SignalRemoveEncode(device)
                  : emit SignalEncodeChanged(device);
        break;
    case orka6300::Device::DecodeDevice:
        inserted  ? emit SignalInsertDecode(device)
        : removed ? emit SignalRemoveDecode(device)
                  : emit SignalDecodeChanged(device);
        break;
    case orka6300::Device::CascadingServer:
        inserted  ? emit SignalInsertCascad(device)
        : removed ? emit SignalRemoveCascad(device)
                  : emit SignalCascadeChanged(device);
        break;
    case orka6300::Device::StorageServer:
        inserted  ? emit SignalInsertStorage(device)
        : removed ? emit SignalRemoveStorage(device)
                  : emit SignalStorageChanged(device);
        break;
    default:
        break;
    }
}

// Time synchronisation

std::vector<CDeviceManager::DeviceTimeTarget> CDeviceManager::TakeTimeTargets() const
{
    // This walks the models and so belongs on the GUI thread. The values are copied, so the clock
    // writing needs no device pointers afterwards. The braces below follow the member order of
    // DeviceTimeTarget; category and login ID are both int, so swapping them would still compile.
    std::vector<IAbstractDevice*> devices;
    GetAllDevices(devices);
    std::vector<DeviceTimeTarget> targets;
    for (IAbstractDevice* device : devices)
        targets.push_back({device->GetName(), device->GetPID(), device->GetDeviceType(), device->GetLoginID()});
    return targets;
}

void CDeviceManager::ReportTimeSet(const DeviceTimeTarget& target)
{
    ShowInformation(OrkaGUIToolkit::ConvertToUnicode(target.name.c_str()) + QLatin1Char(' ') + tr("set time success."),
                    nullptr, true);
    if (m_controller == nullptr)
        return;
    // The log entry concerns a whole device, not a camera: the numeric IDs are set to zero and the
    // pid, name and category identify the device.
    orka6300::CameraStruct record;
    record.deviceID = record.loginID = record.deviceNumber = record.deviceOption = 0;
    record.group.groupID = record.cameraID = record.channelID = record.channelNo = 0;
    record.pid = target.pid;
    record.deviceName = target.name;
    record.deviceCategory = target.category;
    m_controller->WriteLiveViewLog(kLiveViewTimeSetLog, record);
}

void CDeviceManager::SyncAllDeviceTime(std::vector<std::string>& succeeded, std::vector<std::string>& failed)
{
    succeeded.clear();
    failed.clear();
    // The models change on the GUI thread: read them there.
    const bool onGuiThread = QThread::currentThread() == thread();
    std::vector<DeviceTimeTarget> targets;
    // A blocking queued call to one's own thread would wait for ever, so the GUI thread reads the
    // models directly. From another thread the call waits for the GUI event loop, which must
    // therefore not be waiting for this caller.
    if (onGuiThread) {
        targets = TakeTimeTargets();
    } else {
        // Through a lock the thread sanitizer sees (Qt's own hand-over is
        // invisible to it), and invoked by name so that no functor written on
        // this thread is read on the GUI thread.
        QMetaObject::invokeMethod(this, "FetchTimeTargets", Qt::BlockingQueuedConnection);
        std::lock_guard<std::mutex> lock(m_timeMutex);
        targets.swap(m_fetchedTargets);
    }
    for (const DeviceTimeTarget& target : targets) {
        // A failure is recorded and the run goes on. If the second of three devices fails,
        // succeeded holds the first and third names, failed the second, and two reports are made.
        if (!SetDeviceTimeToLocal(target.loginID)) {
            failed.push_back(target.name);
            continue;
        }
        succeeded.push_back(target.name);
        if (onGuiThread) {
            ReportTimeSet(target);
        } else {
            {
                std::lock_guard<std::mutex> lock(m_timeMutex);
                m_pendingReports.push_back(target);
            }
            // This call does not wait, so notices may still be outstanding when SyncAllDeviceTime
            // returns.
            QMetaObject::invokeMethod(this, "ReportPendingTimeSets", Qt::QueuedConnection);
        }
    }
}

void CDeviceManager::FetchTimeTargets()
{
    // The models are read before the lock is taken, so the mutex covers just the hand-over. The
    // function is invoked by name and has to remain a slot under this name; a mismatch would show
    // up only at run time.
    std::vector<DeviceTimeTarget> targets = TakeTimeTargets();
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_fetchedTargets = std::move(targets);
}

void CDeviceManager::ReportPendingTimeSets()
{
    // One call is queued per success, but each takes all that is pending. If three successes come
    // in before the GUI thread gets here, the first call reports all three and the other two find
    // an empty list.
    std::vector<DeviceTimeTarget> pending;
    {
        std::lock_guard<std::mutex> lock(m_timeMutex);
        pending.swap(m_pendingReports);
    }
    // Reporting happens outside the lock, so the time thread need not wait for notices and logging
    // before it can add its next result.
    for (const DeviceTimeTarget& target : pending)
        ReportTimeSet(target);
}
