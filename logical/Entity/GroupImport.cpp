// The import of one device's resources as a group.
//
// A resource fetched from a device manager belongs to the import until an
// element keeps it or it is handed back; every resource that does not end up
// in an element is handed back exactly once.

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "Base/Error.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Entity/GroupingTransactionScope.h"

namespace orka6300 {

namespace {

// A plug-in's list may hold null entries: there is nothing to name a group
// after or to hand back in them.
template <class Resource>
void DropNulls(std::vector<Resource*>& resources)
{
    resources.erase(std::remove(resources.begin(), resources.end(), nullptr), resources.end());
}

// The error an import ends with, and the store's own error when that is a
// refusal of the store (met on this thread).
void SetError(IGroupManagerObserver::Param& record, const Base::Error::ErrorCode& error)
{
    record.errorCode = error;
    record.refusal = error.kind == 0 && error.code == kEntityStoreRefused ? GetEntityRefusal() : StoreFailure();
}

template <class Resource>
void HandBackAll(std::vector<Resource*>& resources, const std::function<void(Resource*)>& handBack)
{
    for (Resource* resource : resources)
        if (resource)
            handBack(resource);
    resources.clear();
}

// Adds the resources to the group at the end while the installation has room
// for the kind; fills the record's imported and failed lists.
template <class Traits, class ElementRef>
void AddResources(const std::vector<typename Traits::Device*>& resources,
                  const std::function<ElementRef(typename Traits::Device*)>& add,
                  const std::function<void(typename Traits::Device*)>& handBack, bool storeCode,
                  IGroupManagerObserver::Param& record)
{
    unsigned count = Traits::TotalCount();
    for (typename Traits::Device* resource : resources) {
        if (resource == nullptr)
            continue;
        if (count >= CGroupManager::kMaxElementCount) {
            Traits::Failed(record).push_back(Traits::Describe(resource));
            handBack(resource);
            continue;
        }
        ElementRef element = add(resource);
        if (element) {
            Traits::Imported(record).push_back(element->GetID());
            ++count;
            continue;
        }
        const Base::Error::ErrorCode error = Base::Error::GetLastError();
        if (error.code != Traits::kDuplicateCode) {
            Traits::Failed(record).push_back(Traits::Describe(resource));
            if (storeCode)
                SetError(record, error);
        }
        handBack(resource);
    }
}

// Adds the channels to the group at the end, as many as the installation has
// room for, in one write; fills the record's imported and failed lists. A
// write the store refuses adds none: the record becomes the import's failure.
bool AddChannels(std::vector<IAbstractChannel*>& channels, const CGroupManager::GroupRef& group,
                 const std::function<void(IAbstractChannel*)>& handBack, IGroupManagerObserver::Param& record)
{
    const unsigned total = CameraContainerTraits::TotalCount();
    const std::size_t room =
        total < CGroupManager::kMaxElementCount ? CGroupManager::kMaxElementCount - total : std::size_t(0);
    const std::vector<IAbstractChannel*> tried(channels.begin(), channels.begin() + std::min(room, channels.size()));
    const std::vector<CameraAdd> added = group->AddCameras(tried, -1);
    const bool refused =
        std::any_of(added.begin(), added.end(), [](const CameraAdd& add) { return add.code == kEntityStoreRefused; });
    for (std::size_t i = 0; i < channels.size(); ++i) {
        IAbstractChannel* channel = channels[i];
        if (!refused && i < added.size() && added[i].camera) {
            record.importedCameras.push_back(added[i].camera->GetID());
            continue;
        }
        if (i >= added.size() || added[i].code != CameraContainerTraits::kDuplicateCode) {
            record.failedCameras.push_back(CameraContainerTraits::Describe(channel));
            if (i < added.size())
                SetError(record, Base::Error::ErrorCode(0, added[i].code));
        }
        handBack(channel);
    }
    channels.clear();
    if (!refused)
        return true;
    record.kind = IGroupManagerObserver::ImportFailed;
    SetError(record, Base::Error::ErrorCode(0, kEntityStoreRefused));
    return false;
}

IGroupManagerObserver::Param DeviceRecord(int kind, int deviceID, const std::string& pid)
{
    IGroupManagerObserver::Param record(kind);
    record.deviceID = deviceID;
    record.devicePID = pid;
    return record;
}

IGroupManagerObserver::Param FailedRecord(int deviceID, const std::string& pid)
{
    IGroupManagerObserver::Param record = DeviceRecord(IGroupManagerObserver::ImportFailed, deviceID, pid);
    SetError(record, Base::Error::GetLastError());
    return record;
}

} // namespace

CGroupManager::GroupRef CGroupManager::GroupForDevice(const std::string& deviceName,
                                                      IGroupManagerObserver::Param& record)
{
    GroupRef group = FindGroupByName(deviceName);
    if (group)
        return group;
    group = AddGroup(deviceName, -1);
    if (!group) {
        record.kind = IGroupManagerObserver::ImportFailed;
        SetError(record, Base::Error::GetLastError());
        PostNotification(record);
        return nullptr;
    }
    record.createdGroupName = group->GetName();
    return group;
}

bool CGroupManager::ImportGroup(int deviceID, const std::string& pid, Device::DeviceCategory category, bool importFlag)
{
    IEntityDeviceRegistry* registry = GetEntityDeviceRegistry();
    IBaseAbstractDeviceManager* manager = registry ? registry->FindDeviceManager(pid) : nullptr;
    if (manager == nullptr) {
        IGroupManagerObserver::Param record = DeviceRecord(IGroupManagerObserver::ImportFailed, deviceID, pid);
        record.errorCode = Base::Error::ErrorCode(0, 103);
        PostNotification(record);
        return false;
    }
    switch (manager->GetManagerKind()) {
    case IBaseAbstractDeviceManager::EncodeDeviceManager:
        if (auto* encode = dynamic_cast<IAbstractEncodeDeviceManager*>(manager))
            return ImportEncodeDevice(encode, deviceID, pid, importFlag);
        return false;
    case IBaseAbstractDeviceManager::DecodeDeviceManager:
        if (auto* decode = dynamic_cast<IAbstractDecodeDeviceManager*>(manager))
            return ImportDecodeDevice(decode, deviceID, pid);
        return false;
    case IBaseAbstractDeviceManager::CascadingServerManager: {
        auto* cascading = dynamic_cast<IAbstractCascadingServerManager*>(manager);
        if (cascading == nullptr)
            return false;
        switch (category) {
        case Device::CascadingServer:
            return ImportCascadingServer(cascading, deviceID);
        case Device::EncodeSubsystem:
            return ImportSubsystemChannels(cascading, deviceID, pid);
        case Device::DecodeSubsystem:
            return ImportSubsystemDecodeOutputs(cascading, deviceID, pid);
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

template <class Traits, class ElementRef>
bool CGroupManager::ImportKind(bool fetched, std::vector<typename Traits::Device*>& resources, GroupRef& group,
                               IGroupManagerObserver::Param& record,
                               const std::function<ElementRef(typename Traits::Device*)>& add,
                               const std::function<void(typename Traits::Device*)>& handBack, bool storeCode)
{
    if (!fetched) {
        PostNotification(FailedRecord(record.deviceID, record.devicePID));
        HandBackAll(resources, handBack);
        return false;
    }
    DropNulls(resources);
    if (resources.empty())
        return true;
    if (!group) {
        group = GroupForDevice(resources.front()->GetDeviceName(), record);
        if (!group) {
            HandBackAll(resources, handBack);
            return false;
        }
    }
    if constexpr (std::is_same<Traits, CameraContainerTraits>::value) {
        if (!AddChannels(resources, group, handBack, record)) {
            PostNotification(record);
            return false;
        }
    } else {
        AddResources<Traits, ElementRef>(resources, add, handBack, storeCode, record);
    }
    return true;
}

bool CGroupManager::ImportEncodeDevice(IAbstractEncodeDeviceManager* manager, int deviceID, const std::string& pid,
                                       bool flag)
{
    IGroupManagerObserver::Param record = DeviceRecord(IGroupManagerObserver::ImportFinished, deviceID, pid);

    const std::function<void(IAbstractChannel*)> releaseChannel = [manager](IAbstractChannel* channel) {
        manager->ReleaseChannel(channel);
    };
    const std::function<void(IAbstractAlarmInput*)> releaseAlarmInput = [manager](IAbstractAlarmInput* input) {
        manager->ReleaseAlarmInput(input);
    };

    GroupRef group;
    std::vector<IAbstractChannel*> channels;
    const bool fetched =
        flag ? manager->GetImportChannels(channels, deviceID) : manager->GetChannels(channels, deviceID);
    // The cameras go in one write of their own (ImportKind): not inside the
    // transaction, whose commit could undo them after they were added.
    if (!ImportKind<CameraContainerTraits, CameraRef>(fetched, channels, group, record, {}, releaseChannel, true))
        return false;

    GroupingTransactionScope transaction;
    std::vector<IAbstractAlarmInput*> alarmInputs;
    if (!ImportKind<AlarmInputContainerTraits, AlarmInputRef>(
            manager->GetAlarmInputs(alarmInputs, deviceID), alarmInputs, group, record,
            [&group](IAbstractAlarmInput* input) { return group->AddAlarmInput(input, -1); }, releaseAlarmInput, true))
        return false;
    PostNotification(record);
    return true;
}

bool CGroupManager::ImportDecodeDevice(IAbstractDecodeDeviceManager* manager, int deviceID, const std::string& pid)
{
    IGroupManagerObserver::Param record = DeviceRecord(IGroupManagerObserver::ImportFinished, deviceID, pid);
    GroupingTransactionScope transaction;

    const std::function<void(IAbstractDecodeOutput*)> releaseOutput = [manager](IAbstractDecodeOutput* output) {
        manager->ReleaseDecodeOutput(output);
    };
    const std::function<void(IAbstractAlarmInput*)> releaseAlarmInput = [manager](IAbstractAlarmInput* input) {
        manager->ReleaseAlarmInput(input);
    };

    GroupRef group;
    std::vector<IAbstractDecodeOutput*> outputs;
    if (!ImportKind<DecodeOutputContainerTraits, DecodeOutputRef>(
            manager->GetDecodeOutputs(outputs, deviceID), outputs, group, record,
            [&group](IAbstractDecodeOutput* output) { return group->AddDecodeOutput(output, -1); }, releaseOutput,
            false))
        return false;

    std::vector<IAbstractAlarmInput*> alarmInputs;
    if (!ImportKind<AlarmInputContainerTraits, AlarmInputRef>(
            manager->GetAlarmInputs(alarmInputs, deviceID), alarmInputs, group, record,
            [&group](IAbstractAlarmInput* input) { return group->AddAlarmInput(input, -1); }, releaseAlarmInput, false))
        return false;
    PostNotification(record);
    return true;
}

bool CGroupManager::ImportCascadingServer(IAbstractCascadingServerManager* manager, int serverID)
{
    std::vector<IAbstractDeviceElement*> encodeSubsystems;
    std::vector<IAbstractDeviceElement*> decodeSubsystems;
    manager->GetEncodeSubsystems(encodeSubsystems, serverID);
    manager->GetDecodeSubsystems(decodeSubsystems, serverID);
    if (encodeSubsystems.empty() && decodeSubsystems.empty())
        return false;
    // Each sub-system's cameras in one write of their own, outside the transaction.
    for (IAbstractDeviceElement* subsystem : encodeSubsystems)
        if (subsystem)
            ImportSubsystemChannels(manager, subsystem->GetDeviceID(), subsystem->GetPID());
    GroupingTransactionScope transaction;
    for (IAbstractDeviceElement* subsystem : decodeSubsystems)
        if (subsystem)
            ImportSubsystemDecodeOutputs(manager, subsystem->GetDeviceID(), subsystem->GetPID());
    return true;
}

bool CGroupManager::ImportSubsystemChannels(IAbstractCascadingServerManager* manager, int subsystemID,
                                            const std::string& pid)
{
    IGroupManagerObserver::Param record = DeviceRecord(IGroupManagerObserver::ImportFinished, subsystemID, pid);
    const std::function<void(IAbstractChannel*)> releaseChannel = [manager](IAbstractChannel* channel) {
        manager->ReleaseChannel(channel);
    };

    GroupRef group;
    std::vector<IAbstractChannel*> channels;
    if (!ImportKind<CameraContainerTraits, CGroup::SubsystemCameraRef>(
            manager->GetSubsystemChannels(channels, subsystemID), channels, group, record, {}, releaseChannel, true))
        return false;
    PostNotification(record);
    return true;
}

bool CGroupManager::ImportSubsystemDecodeOutputs(IAbstractCascadingServerManager* manager, int subsystemID,
                                                 const std::string& pid)
{
    IGroupManagerObserver::Param record = DeviceRecord(IGroupManagerObserver::ImportFinished, subsystemID, pid);
    const std::function<void(IAbstractDecodeOutput*)> releaseOutput = [manager](IAbstractDecodeOutput* output) {
        manager->ReleaseDecodeOutput(output);
    };

    GroupRef group;
    std::vector<IAbstractDecodeOutput*> outputs;
    if (!ImportKind<DecodeOutputContainerTraits, CGroup::SubsystemDecodeOutputRef>(
            manager->GetSubsystemDecodeOutputs(outputs, subsystemID), outputs, group, record,
            [&group](IAbstractDecodeOutput* output) {
                return group->AddSubsystemDecodeOutput(dynamic_cast<IAbstractSubsystemDecodeOutput*>(output), -1);
            },
            releaseOutput, false))
        return false;
    PostNotification(record);
    return true;
}

} // namespace orka6300
