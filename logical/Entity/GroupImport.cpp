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

// The error an import ends with: the entity model's code, or the store's
// refusal, which the import's answer carries (the record keeps no code then).
void SetError(IGroupManagerObserver::Param& record, const Base::Error::ErrorCode& error) { record.errorCode = error; }

void SetError(IGroupManagerObserver::Param& record, const WriteAnswer& answer, StoreResult& refused)
{
    if (answer.Code() != 0)
        record.errorCode = Base::Error::ErrorCode(0, answer.Code());
    else if (!answer.Stored()) {
        record.errorCode = Base::Error::ErrorCode();
        refused = answer.Stored();
    }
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
                  const std::function<ElementRef(typename Traits::Device*, WriteAnswer&)>& add,
                  const std::function<void(typename Traits::Device*)>& handBack, bool storeCode,
                  IGroupManagerObserver::Param& record, StoreResult& refused)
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
        WriteAnswer answer;
        ElementRef element = add(resource, answer);
        if (element) {
            Traits::Imported(record).push_back(element->GetID());
            ++count;
            continue;
        }
        if (answer.Code() != Traits::kDuplicateCode) {
            Traits::Failed(record).push_back(Traits::Describe(resource));
            if (storeCode)
                SetError(record, answer, refused);
        }
        handBack(resource);
    }
}

// Adds the channels to the group at the end, as many as the installation has
// room for, in one write; fills the record's imported and failed lists. A
// write the store refuses adds none: the record becomes the import's failure.
bool AddChannels(std::vector<IAbstractChannel*>& channels, const CGroupManager::GroupRef& group,
                 const std::function<void(IAbstractChannel*)>& handBack, IGroupManagerObserver::Param& record,
                 StoreResult& refused)
{
    const unsigned total = CameraContainerTraits::TotalCount();
    const std::size_t room =
        total < CGroupManager::kMaxElementCount ? CGroupManager::kMaxElementCount - total : std::size_t(0);
    const std::vector<IAbstractChannel*> tried(channels.begin(), channels.begin() + std::min(room, channels.size()));
    const std::vector<CameraAdd> added = group->AddCameras(tried, -1);
    const auto storeRefusal = std::find_if(added.begin(), added.end(), [](const CameraAdd& add) {
        return add.answer.Code() == 0 && !add.answer.Stored();
    });
    const bool stored = storeRefusal == added.end();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        IAbstractChannel* channel = channels[i];
        if (stored && i < added.size() && added[i].camera) {
            record.importedCameras.push_back(added[i].camera->GetID());
            continue;
        }
        if (i >= added.size() || added[i].answer.Code() != CameraContainerTraits::kDuplicateCode) {
            record.failedCameras.push_back(CameraContainerTraits::Describe(channel));
            if (i < added.size())
                SetError(record, added[i].answer, refused);
        }
        handBack(channel);
    }
    channels.clear();
    if (stored)
        return true;
    record.kind = IGroupManagerObserver::ImportFailed;
    SetError(record, storeRefusal->answer, refused);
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
                                                      IGroupManagerObserver::Param& record, StoreResult& refused)
{
    GroupRef group = FindGroupByName(deviceName);
    if (group)
        return group;
    WriteAnswer added;
    group = AddGroup(deviceName, -1, &added);
    if (!group) {
        record.kind = IGroupManagerObserver::ImportFailed;
        SetError(record, added, refused);
        PostNotification(record);
        return nullptr;
    }
    record.createdGroupName = group->GetName();
    return group;
}

WriteAnswer CGroupManager::ImportGroup(int deviceID, const std::string& pid, Device::DeviceCategory category,
                                       bool importFlag)
{
    StoreResult refused;
    const bool ran = ImportDevice(deviceID, pid, category, importFlag, refused);
    if (!refused)
        return refused;
    if (ran)
        return WriteAnswer();
    const Base::Error::ErrorCode error = Base::Error::GetLastError();
    return WriteAnswer::Code(error.kind == 0 && error.code != 0 ? error.code : 2);
}

bool CGroupManager::ImportDevice(int deviceID, const std::string& pid, Device::DeviceCategory category, bool importFlag,
                                 StoreResult& refused)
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
            return ImportEncodeDevice(encode, deviceID, pid, importFlag, refused);
        return false;
    case IBaseAbstractDeviceManager::DecodeDeviceManager:
        if (auto* decode = dynamic_cast<IAbstractDecodeDeviceManager*>(manager))
            return ImportDecodeDevice(decode, deviceID, pid, refused);
        return false;
    case IBaseAbstractDeviceManager::CascadingServerManager: {
        auto* cascading = dynamic_cast<IAbstractCascadingServerManager*>(manager);
        if (cascading == nullptr)
            return false;
        switch (category) {
        case Device::CascadingServer:
            return ImportCascadingServer(cascading, deviceID, refused);
        case Device::EncodeSubsystem:
            return ImportSubsystemChannels(cascading, deviceID, pid, refused);
        case Device::DecodeSubsystem:
            return ImportSubsystemDecodeOutputs(cascading, deviceID, pid, refused);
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
                               IGroupManagerObserver::Param& record, StoreResult& refused,
                               const std::function<ElementRef(typename Traits::Device*, WriteAnswer&)>& add,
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
        group = GroupForDevice(resources.front()->GetDeviceName(), record, refused);
        if (!group) {
            HandBackAll(resources, handBack);
            return false;
        }
    }
    if constexpr (std::is_same<Traits, CameraContainerTraits>::value) {
        if (!AddChannels(resources, group, handBack, record, refused)) {
            PostNotification(record);
            return false;
        }
    } else {
        AddResources<Traits, ElementRef>(resources, add, handBack, storeCode, record, refused);
    }
    return true;
}

bool CGroupManager::ImportEncodeDevice(IAbstractEncodeDeviceManager* manager, int deviceID, const std::string& pid,
                                       bool flag, StoreResult& refused)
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
    if (!ImportKind<CameraContainerTraits, CameraRef>(fetched, channels, group, record, refused, {}, releaseChannel,
                                                      true))
        return false;

    GroupingTransactionScope transaction;
    std::vector<IAbstractAlarmInput*> alarmInputs;
    if (!ImportKind<AlarmInputContainerTraits, AlarmInputRef>(
            manager->GetAlarmInputs(alarmInputs, deviceID), alarmInputs, group, record, refused,
            [&group](IAbstractAlarmInput* input, WriteAnswer& answer) {
                return group->AddAlarmInput(input, -1, &answer);
            },
            releaseAlarmInput, true))
        return false;
    PostNotification(record);
    return true;
}

bool CGroupManager::ImportDecodeDevice(IAbstractDecodeDeviceManager* manager, int deviceID, const std::string& pid,
                                       StoreResult& refused)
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
            manager->GetDecodeOutputs(outputs, deviceID), outputs, group, record, refused,
            [&group](IAbstractDecodeOutput* output, WriteAnswer& answer) {
                return group->AddDecodeOutput(output, -1, &answer);
            },
            releaseOutput, false))
        return false;

    std::vector<IAbstractAlarmInput*> alarmInputs;
    if (!ImportKind<AlarmInputContainerTraits, AlarmInputRef>(
            manager->GetAlarmInputs(alarmInputs, deviceID), alarmInputs, group, record, refused,
            [&group](IAbstractAlarmInput* input, WriteAnswer& answer) {
                return group->AddAlarmInput(input, -1, &answer);
            },
            releaseAlarmInput, false))
        return false;
    PostNotification(record);
    return true;
}

bool CGroupManager::ImportCascadingServer(IAbstractCascadingServerManager* manager, int serverID, StoreResult& refused)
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
            ImportSubsystemChannels(manager, subsystem->GetDeviceID(), subsystem->GetPID(), refused);
    GroupingTransactionScope transaction;
    for (IAbstractDeviceElement* subsystem : decodeSubsystems)
        if (subsystem)
            ImportSubsystemDecodeOutputs(manager, subsystem->GetDeviceID(), subsystem->GetPID(), refused);
    return true;
}

bool CGroupManager::ImportSubsystemChannels(IAbstractCascadingServerManager* manager, int subsystemID,
                                            const std::string& pid, StoreResult& refused)
{
    IGroupManagerObserver::Param record = DeviceRecord(IGroupManagerObserver::ImportFinished, subsystemID, pid);
    const std::function<void(IAbstractChannel*)> releaseChannel = [manager](IAbstractChannel* channel) {
        manager->ReleaseChannel(channel);
    };

    GroupRef group;
    std::vector<IAbstractChannel*> channels;
    if (!ImportKind<CameraContainerTraits, CGroup::SubsystemCameraRef>(
            manager->GetSubsystemChannels(channels, subsystemID), channels, group, record, refused, {}, releaseChannel,
            true))
        return false;
    PostNotification(record);
    return true;
}

bool CGroupManager::ImportSubsystemDecodeOutputs(IAbstractCascadingServerManager* manager, int subsystemID,
                                                 const std::string& pid, StoreResult& refused)
{
    IGroupManagerObserver::Param record = DeviceRecord(IGroupManagerObserver::ImportFinished, subsystemID, pid);
    const std::function<void(IAbstractDecodeOutput*)> releaseOutput = [manager](IAbstractDecodeOutput* output) {
        manager->ReleaseDecodeOutput(output);
    };

    GroupRef group;
    std::vector<IAbstractDecodeOutput*> outputs;
    if (!ImportKind<DecodeOutputContainerTraits, CGroup::SubsystemDecodeOutputRef>(
            manager->GetSubsystemDecodeOutputs(outputs, subsystemID), outputs, group, record, refused,
            [&group](IAbstractDecodeOutput* output, WriteAnswer& answer) {
                return group->AddSubsystemDecodeOutput(dynamic_cast<IAbstractSubsystemDecodeOutput*>(output), -1,
                                                       &answer);
            },
            releaseOutput, false))
        return false;
    PostNotification(record);
    return true;
}

} // namespace orka6300
