// The import of one device's resources as a group: the group named after the
// device (found, or made) and every kind of its resources, in one write.
//
// A resource fetched from a device manager belongs to the import until an
// element keeps it or it is handed back; every resource that does not end up
// in an element is handed back exactly once.

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Base/Error.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/GroupManager.h"

namespace orka6300 {

namespace {

// The error an import ends with: the entity model's code, or the store's
// refusal, which the import's answer carries (the record keeps no code then).
void SetError(IGroupManagerObserver::Param& record, const WriteAnswer& answer, StoreResult& refused)
{
    if (answer.Code() != 0)
        record.errorCode = Base::Error::ErrorCode(0, answer.Code());
    else if (!answer.Stored()) {
        record.errorCode = Base::Error::ErrorCode();
        refused = answer.Stored();
    }
}

IGroupManagerObserver::Param DeviceRecord(int kind, int deviceID, const std::string& pid)
{
    IGroupManagerObserver::Param record(kind);
    record.deviceID = deviceID;
    record.devicePID = pid;
    return record;
}

// One kind's part of a device's import.
template <class Traits>
struct ImportPart
{
    typedef typename Traits::Device Device;

    // Each resource with whether it becomes a sub-system element: all of
    // them for a matrix's outputs, else each one that says it is one.
    std::vector<std::pair<Device*, bool>> Entries() const
    {
        std::vector<std::pair<Device*, bool>> entries;
        for (Device* resource : resources)
            entries.emplace_back(resource, subsystem || resource->IsSubsystemElement());
        return entries;
    }
    void HandBackAll()
    {
        for (Device* resource : resources)
            if (resource != nullptr)
                handBack(resource);
        resources.clear();
    }
    // Into the record: the new elements, and the resources turned away but
    // for those the group holds already, which go back with them.
    // storeCode: a failure's code goes into the record too (the limit of
    // the installation's elements gives none).
    void Record(IGroupManagerObserver::Param& record, bool storeCode, StoreResult& refused)
    {
        for (std::size_t i = 0; i < resources.size(); ++i) {
            auto& result = results[i];
            if (Traits::Made(result)) {
                Traits::Imported(record).push_back(Traits::Made(result)->GetID());
                continue;
            }
            if (result.answer.Code() != Traits::kDuplicateCode) {
                Traits::Failed(record).push_back(Traits::Describe(resources[i]));
                if (storeCode && result.answer.Code() != Traits::kTotalFullCode)
                    SetError(record, result.answer, refused);
            }
            handBack(resources[i]);
        }
        resources.clear();
    }

    std::vector<Device*> resources;
    std::function<void(Device*)> handBack;
    bool subsystem = false;
    // One a resource once added: its element, or what turned it away.
    std::vector<typename Traits::Added> results;
};

} // namespace

struct CGroupManager::DeviceImport
{
    DeviceImport(int deviceID, const std::string& pid)
        : record(DeviceRecord(IGroupManagerObserver::ImportFinished, deviceID, pid))
    {}

    // A fetch that failed ends the import: the plug-in's error is the
    // record's, and whatever was fetched goes back.
    bool Unfetched(CGroupManager& manager)
    {
        IGroupManagerObserver::Param failed =
            DeviceRecord(IGroupManagerObserver::ImportFailed, record.deviceID, record.devicePID);
        failed.errorCode = Base::Error::GetLastError();
        cameras.HandBackAll();
        decodeOutputs.HandBackAll();
        alarmInputs.HandBackAll();
        manager.PostNotification(failed);
        return false;
    }

    ImportPart<CameraContainerTraits> cameras;
    ImportPart<DecodeOutputContainerTraits> decodeOutputs;
    ImportPart<AlarmInputContainerTraits> alarmInputs;
    // An add's failure code goes into the record.
    bool storeCode = true;
    IGroupManagerObserver::Param record;
};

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

bool CGroupManager::Import(DeviceImport& import, StoreResult& refused)
{
    ImportPart<CameraContainerTraits>& cameras = import.cameras;
    ImportPart<DecodeOutputContainerTraits>& decodeOutputs = import.decodeOutputs;
    ImportPart<AlarmInputContainerTraits>& alarmInputs = import.alarmInputs;
    IGroupManagerObserver::Param& record = import.record;
    // A plug-in's list may hold null entries: there is nothing to name a
    // group after or to hand back in them.
    const auto dropNulls = [](auto& resources) {
        resources.erase(std::remove(resources.begin(), resources.end(), nullptr), resources.end());
    };
    dropNulls(cameras.resources);
    dropNulls(decodeOutputs.resources);
    dropNulls(alarmInputs.resources);
    std::string deviceName;
    if (!cameras.resources.empty())
        deviceName = cameras.resources.front()->GetDeviceName();
    else if (!decodeOutputs.resources.empty())
        deviceName = decodeOutputs.resources.front()->GetDeviceName();
    else if (!alarmInputs.resources.empty())
        deviceName = alarmInputs.resources.front()->GetDeviceName();
    else {
        PostNotification(record);
        return true;
    }

    const std::string name = StoredText(deviceName, kMaxNameBytes);
    NamedGroupAdd added = AddToNamedGroup(name, cameras.Entries(), decodeOutputs.Entries(), alarmInputs.Entries());
    if (added.answer.Code() != 0) {
        // No group for it: nothing was tried.
        record.kind = IGroupManagerObserver::ImportFailed;
        SetError(record, added.answer, refused);
        cameras.HandBackAll();
        decodeOutputs.HandBackAll();
        alarmInputs.HandBackAll();
        PostNotification(record);
        return false;
    }
    if (added.answer && added.made)
        record.createdGroupName = name;
    cameras.results = std::move(added.cameras);
    decodeOutputs.results = std::move(added.decodeOutputs);
    alarmInputs.results = std::move(added.alarmInputs);
    cameras.Record(record, import.storeCode, refused);
    decodeOutputs.Record(record, import.storeCode, refused);
    alarmInputs.Record(record, import.storeCode, refused);
    if (!added.answer) {
        record.kind = IGroupManagerObserver::ImportFailed;
        SetError(record, added.answer, refused);
    }
    PostNotification(record);
    return static_cast<bool>(added.answer);
}

CGroupManager::NamedGroupAdd
CGroupManager::AddToNamedGroup(const std::string& text, const std::vector<std::pair<IAbstractChannel*, bool>>& channels,
                               const std::vector<std::pair<IAbstractDecodeOutput*, bool>>& decodeOutputs,
                               const std::vector<std::pair<IAbstractAlarmInput*, bool>>& alarmInputs)
{
    NamedGroupAdd added;
    const std::string name = StoredText(text, kMaxNameBytes);
    // From the group's name to the last element in memory nothing else adds
    // a group or changes an element: what the plans saw is what they write.
    std::lock_guard<std::mutex> addGroups(m_addMutex);
    CElementKindsLock kinds;
    GroupRef group = FindGroupByName(name);
    GroupingInfo row;
    added.made = !group;
    if (added.made) {
        if (WriteAnswer planned = NewGroupRow(name, row); !planned) {
            added.cameras.assign(channels.size(), CameraAdd{nullptr, planned});
            added.decodeOutputs.assign(decodeOutputs.size(), DecodeOutputAdd{nullptr, planned});
            added.alarmInputs.assign(alarmInputs.size(), AlarmInputAdd{nullptr, planned});
            added.answer = std::move(planned);
            return added;
        }
        // Nobody sees it before it is stored and joins the list.
        group = GroupRef(new CGroup(row.ID, name, 0));
    }
    auto cameraPlan = group->m_cameras.PlanAdd(channels, -1);
    auto decodeOutputPlan = group->m_decodeOutputs.PlanAdd(decodeOutputs, -1);
    auto alarmInputPlan = group->m_alarmInputs.PlanAdd(alarmInputs, -1);

    StoreResult stored;
    unsigned pos = 0;
    if (added.made || !cameraPlan.placed.empty() || !decodeOutputPlan.placed.empty() ||
        !alarmInputPlan.placed.empty()) {
        // A new group's row carries the groups' order, kept as read.
        std::optional<CEntityWriteGuard> list;
        if (added.made) {
            list.emplace(m_lock);
            pos = static_cast<unsigned>(m_inOrder.size());
        }
        stored = SessionUtil::InSavepoint(GetEntityDBConn(), "AddToNamedGroup", [&] {
            StoreResult answer;
            if (added.made)
                answer = GroupingSession::Insert(row, OrderWithLocked(row.ID, pos));
            if (answer)
                answer = CCameraContainer::StoreAdd(cameraPlan);
            if (answer)
                answer = CDecodeOutputNodeContainer::StoreAdd(decodeOutputPlan);
            if (answer)
                answer = CAlarmInputNodeContainer::StoreAdd(alarmInputPlan);
            return answer;
        });
    }
    if (stored) {
        // A new group's elements are in place before anybody sees it.
        group->m_cameras.PlaceAdd(cameraPlan);
        group->m_decodeOutputs.PlaceAdd(decodeOutputPlan);
        group->m_alarmInputs.PlaceAdd(alarmInputPlan);
        if (added.made) {
            CEntityWriteGuard list(m_lock);
            InsertLocked(group, pos);
        }
    } else {
        CCameraContainer::RefuseAdd(cameraPlan, stored);
        CDecodeOutputNodeContainer::RefuseAdd(decodeOutputPlan, stored);
        CAlarmInputNodeContainer::RefuseAdd(alarmInputPlan, stored);
    }
    added.cameras = std::move(cameraPlan.results);
    added.decodeOutputs = std::move(decodeOutputPlan.results);
    added.alarmInputs = std::move(alarmInputPlan.results);
    if (!stored) {
        added.answer = std::move(stored);
        if (!added.made)
            added.group = group;
        return added;
    }
    added.group = group;
    if (added.made)
        PostGroupAdded(row.ID);
    return added;
}

bool CGroupManager::ImportEncodeDevice(IAbstractEncodeDeviceManager* manager, int deviceID, const std::string& pid,
                                       bool flag, StoreResult& refused)
{
    DeviceImport import(deviceID, pid);
    import.cameras.handBack = [manager](IAbstractChannel * channel) { manager->ReleaseChannel(channel);
};
import.alarmInputs.handBack = [manager](IAbstractAlarmInput * input) { manager->ReleaseAlarmInput(input);
}; // namespace orka6300
// Everything first: the import writes all of it, or nothing.
std::vector<IAbstractChannel*>& channels = import.cameras.resources;
if (!(flag ? manager->GetImportChannels(channels, deviceID) : manager->GetChannels(channels, deviceID)) ||
    !manager->GetAlarmInputs(import.alarmInputs.resources, deviceID))
    return import.Unfetched(*this);
return Import(import, refused);
}

bool CGroupManager::ImportDecodeDevice(IAbstractDecodeDeviceManager* manager, int deviceID, const std::string& pid,
                                       StoreResult& refused)
{
    DeviceImport import(deviceID, pid);
    import.storeCode = false;
    import.decodeOutputs.handBack = [manager](IAbstractDecodeOutput * output) { manager->ReleaseDecodeOutput(output);
};
import.alarmInputs.handBack = [manager](IAbstractAlarmInput * input) { manager->ReleaseAlarmInput(input);
}
;
if (!manager->GetDecodeOutputs(import.decodeOutputs.resources, deviceID) ||
    !manager->GetAlarmInputs(import.alarmInputs.resources, deviceID))
    return import.Unfetched(*this);
return Import(import, refused);
}

bool CGroupManager::ImportCascadingServer(IAbstractCascadingServerManager* manager, int serverID, StoreResult& refused)
{
    std::vector<IAbstractDeviceElement*> encodeSubsystems;
    std::vector<IAbstractDeviceElement*> decodeSubsystems;
    manager->GetEncodeSubsystems(encodeSubsystems, serverID);
    manager->GetDecodeSubsystems(decodeSubsystems, serverID);
    if (encodeSubsystems.empty() && decodeSubsystems.empty())
        return false;
    // Each sub-system is an import of its own, in one write.
    for (IAbstractDeviceElement* subsystem : encodeSubsystems)
        if (subsystem)
            ImportSubsystemChannels(manager, subsystem->GetDeviceID(), subsystem->GetPID(), refused);
    for (IAbstractDeviceElement* subsystem : decodeSubsystems)
        if (subsystem)
            ImportSubsystemDecodeOutputs(manager, subsystem->GetDeviceID(), subsystem->GetPID(), refused);
    return true;
}

bool CGroupManager::ImportSubsystemChannels(IAbstractCascadingServerManager* manager, int subsystemID,
                                            const std::string& pid, StoreResult& refused)
{
    DeviceImport import(subsystemID, pid);
    import.cameras.handBack = [manager](IAbstractChannel * channel) { manager->ReleaseChannel(channel);
};
if (!manager->GetSubsystemChannels(import.cameras.resources, subsystemID))
    return import.Unfetched(*this);
return Import(import, refused);
}

bool CGroupManager::ImportSubsystemDecodeOutputs(IAbstractCascadingServerManager* manager, int subsystemID,
                                                 const std::string& pid, StoreResult& refused)
{
    DeviceImport import(subsystemID, pid);
    import.storeCode = false;
    import.decodeOutputs.subsystem = true;
    import.decodeOutputs.handBack = [manager](IAbstractDecodeOutput * output) { manager->ReleaseDecodeOutput(output);
};
if (!manager->GetSubsystemDecodeOutputs(import.decodeOutputs.resources, subsystemID))
    return import.Unfetched(*this);
return Import(import, refused);
}

} // namespace orka6300
