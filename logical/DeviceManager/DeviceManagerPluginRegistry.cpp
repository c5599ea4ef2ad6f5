/*
 * Routes requests about devices, channels and alarm inputs to the plug-in manager that answers for
 * them. Requests with a PID go to the manager whose own PID is equal, while those with only a
 * login ID ask the managers in a fixed order, encode first, and stop at the first that says yes.
 * The setters fill the shared pointers under the exclusive lock, and the look-ups copy them
 * through Snapshot, whose shared lock lives as long as the object it returns. Records from the
 * cascading manager are reduced to the common types before they reach the caller.
 */
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

#include <memory>

namespace orka6300 {

void CDeviceManagerPluginRegistry::SetEncodeDeviceManager(IAbstractEncodeDeviceManager* manager)
{
    // Held over all three assignments, so the manager, its look-up face and its PID change as one
    // and no look-up sees a new pointer beside an old PID.
    std::unique_lock<std::shared_mutex> guard(m_mutex);
    m_encode = manager;
    // The cast gives null both for a null manager and for one that does not implement the look-up
    // interface, so the login-ID look-ups need to test only this pointer.
    m_encodeLookups = dynamic_cast<IEncodeDeviceLookups*>(manager);
    // Each call makes a new string and leaves the old one unaltered, so a FlaggedChannelIDs filled
    // earlier keeps the PID it was given. Without a manager the PID is an empty string, not a null
    // pointer.
    m_encodePID = std::make_shared<const std::string>(manager != nullptr ? manager->GetPID() : std::string());
}

void CDeviceManagerPluginRegistry::SetDecodeDeviceManager(IAbstractDecodeDeviceManager* manager)
{
    std::unique_lock<std::shared_mutex> guard(m_mutex);
    m_decode = manager;
    // No PID is kept for the decode manager, because GetFlaggedChannelIDsByLoginID, which hands
    // the stored PIDs out, asks only the encode and cascading managers.
    m_decodeLookups = dynamic_cast<IDecodeDeviceLookups*>(manager);
}

void CDeviceManagerPluginRegistry::SetCascadingServerManager(IAbstractCascadingServerManager* manager)
{
    std::unique_lock<std::shared_mutex> guard(m_mutex);
    m_cascading = manager;
    m_cascadingLookups = dynamic_cast<ICascadingServerLookups*>(manager);
    m_cascadingPID = std::make_shared<const std::string>(manager != nullptr ? manager->GetPID() : std::string());
}

void CDeviceManagerPluginRegistry::SetPluginObjects(const std::vector<IPluginCameraObserver*>& observers)
{
    std::unique_lock<std::shared_mutex> guard(m_mutex);
    // The new list replaces the earlier one. Null entries may stay in it, since
    // NotifyPluginObjects skips them, and the registry does not delete the observers.
    m_observers = observers;
}

void CDeviceManagerPluginRegistry::SetNetworkDataHub(INetworkDataHub* hub)
{
    std::unique_lock<std::shared_mutex> guard(m_mutex);
    m_hub = hub;
}

void CDeviceManagerPluginRegistry::SetStorageServerDirectory(IStorageServerDirectory* directory)
{
    std::unique_lock<std::shared_mutex> guard(m_mutex);
    m_storageServers = directory;
}

// Returns the first match in the order encode, decode, cascading, so the earlier one would win if
// two managers had the same PID. A manager that is not set never matches, as Owns answers false
// for null.
IBaseAbstractDeviceManager* CDeviceManagerPluginRegistry::FindDeviceManager(const std::string& pid) const
{
    if (Owns(m_encode, pid))
        return m_encode;
    if (Owns(m_decode, pid))
        return m_decode;
    if (Owns(m_cascading, pid))
        return m_cascading;
    return nullptr;
}

bool CDeviceManagerPluginRegistry::ReleaseChannel(IAbstractChannel* channel)
{
    if (channel == nullptr)
        return false;
    const std::string pid = channel->GetPID();
    if (Owns(m_encode, pid))
        return m_encode->ReleaseChannel(channel);
    // The PID alone is not enough here: a channel with the cascading manager's PID that is not a
    // subsystem element is not handed back, and the answer is false.
    if (Owns(m_cascading, pid) && channel->IsSubsystemElement())
        return m_cascading->ReleaseChannel(channel);
    return false;
}

// Only the encode and decode managers are tried, so an alarm input that carries just the cascading
// manager's PID gets false.
bool CDeviceManagerPluginRegistry::ReleaseAlarmInput(IAbstractAlarmInput* alarmInput)
{
    if (alarmInput == nullptr)
        return false;
    const std::string pid = alarmInput->GetPID();
    if (Owns(m_encode, pid))
        return m_encode->ReleaseAlarmInput(alarmInput);
    if (Owns(m_decode, pid))
        return m_decode->ReleaseAlarmInput(alarmInput);
    return false;
}

bool CDeviceManagerPluginRegistry::ReleaseDecodeOutput(IAbstractDecodeOutput* decodeOutput)
{
    if (decodeOutput == nullptr)
        return false;
    const std::string pid = decodeOutput->GetPID();
    if (Owns(m_decode, pid))
        return m_decode->ReleaseDecodeOutput(decodeOutput);
    // As in ReleaseChannel, the cascading manager takes back subsystem elements only; the decode
    // manager above has no such condition.
    if (Owns(m_cascading, pid) && decodeOutput->IsSubsystemElement())
        return m_cascading->ReleaseDecodeOutput(decodeOutput);
    return false;
}

// Calls the observers in list order on the calling thread and returns only when the last of them
// has returned.
void CDeviceManagerPluginRegistry::NotifyPluginObjects(int cameraID)
{
    for (IPluginCameraObserver* observer : m_observers)
        if (observer != nullptr)
            observer->OnCameraDeleted(cameraID);
}

namespace {

// Finds a device by ID, logs it out and hands it back. The get and release methods come in as
// member pointers, so the encode, decode and cascading interfaces share the same steps. False
// means that there is no look-up face or no device with that ID.
template <class Lookups, class GetFn, class ReleaseFn>
bool LogoutThrough(Lookups* lookups, GetFn get, ReleaseFn release, int deviceID)
{
    if (lookups == nullptr)
        return false;
    IAbstractLoginDevice* device = (lookups->*get)(deviceID);
    if (device == nullptr)
        return false;
    // The logout has to come before the release, because the release gives up the pointer that the
    // logout needs.
    device->Logout();
    (lookups->*release)(device);
    return true;
}

} // namespace

// The PID decides first. The category counts only for the cascading manager or when no manager
// owns the PID: a call with the encode manager's PID and the category Device::StorageServer still
// goes to the encode manager.
bool CDeviceManagerPluginRegistry::LogoutDevice(int deviceID, int category, const std::string& pid)
{
    if (Owns(m_encode, pid))
        return LogoutThrough(m_encodeLookups, &IEncodeDeviceLookups::GetDevice, &IEncodeDeviceLookups::ReleaseDevice,
                             deviceID);
    if (Owns(m_decode, pid))
        return LogoutThrough(m_decodeLookups, &IDecodeDeviceLookups::GetDevice, &IDecodeDeviceLookups::ReleaseDevice,
                             deviceID);
    if (Owns(m_cascading, pid)) {
        // The cascading manager has a separate get and release pair for servers, encode subsystems
        // and decode subsystems, so the category must choose a matching pair. Another category
        // ends here with false and does not go on to the storage servers.
        switch (category) {
        case Device::CascadingServer:
            return LogoutThrough(m_cascadingLookups, &ICascadingServerLookups::GetServer,
                                 &ICascadingServerLookups::ReleaseServer, deviceID);
        case Device::EncodeSubsystem:
            return LogoutThrough(m_cascadingLookups, &ICascadingServerLookups::GetEncodeSubsystem,
                                 &ICascadingServerLookups::ReleaseEncodeSubsystem, deviceID);
        case Device::DecodeSubsystem:
            return LogoutThrough(m_cascadingLookups, &ICascadingServerLookups::GetDecodeSubsystem,
                                 &ICascadingServerLookups::ReleaseDecodeSubsystem, deviceID);
        default:
            return false;
        }
    }
    // Storage servers are not matched by PID; they are reached by category, after all three
    // managers have declined the PID.
    if (category == Device::StorageServer && m_storageServers != nullptr)
        return m_storageServers->LogoutServer(deviceID);
    return false;
}

// Moves the shared lock into the returned object, so the pointers stay current until that object
// is destroyed or unlocked. A caller must keep it for as long as it uses a manager, and must not
// call a setter meanwhile, since the setter would wait for the lock its own thread holds.
CDeviceManagerPluginRegistry::Managers CDeviceManagerPluginRegistry::Snapshot() const
{
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    // The values must follow the order in which Managers declares its members. The decode manager
    // itself is not among them, only its look-up face.
    return Managers{std::move(lock), m_encode,           m_cascading,     m_encodeLookups,
                    m_decodeLookups, m_cascadingLookups, m_storageServers};
}

// The lock covers the search only and is released on return, so the caller uses the channel on the
// strength of the managers staying set.
IAbstractChannel* CDeviceManagerPluginRegistry::GetChannel(int channelID, const std::string& pid)
{
    Managers m = Snapshot();
    if (Owns(m.encode, pid))
        return m.encode->GetChannel(channelID);
    if (Owns(m.cascading, pid))
        return m.cascading->GetChannel(channelID);
    return nullptr;
}

// Asks for encode devices, decode devices, cascading servers, encode subsystems, decode subsystems
// and storage servers, in that order. Each look-up fills a local record first, so device is
// written only on a hit and keeps the caller's content when the answer is false.
bool CDeviceManagerPluginRegistry::GetDeviceByLoginID(AbstractDeviceStruct& device, int loginID)
{
    Managers m = Snapshot();
    if (m.encodeLookups != nullptr) {
        AbstractEncodeDeviceStruct record;
        if (m.encodeLookups->GetDeviceByLoginID(record, loginID)) {
            device = record;
            return true;
        }
    }
    if (m.decodeLookups != nullptr) {
        AbstractDecodeDeviceStruct record;
        if (m.decodeLookups->GetDeviceByLoginID(record, loginID)) {
            device = record;
            return true;
        }
    }
    if (m.cascadingLookups != nullptr) {
        AbstractDeviceStruct server;
        if (m.cascadingLookups->GetServerByLoginID(server, loginID)) {
            device = server;
            return true;
        }
        AbstractEncodeSubsystemStruct encoder;
        if (m.cascadingLookups->GetEncodeSubsystemByLoginID(encoder, loginID)) {
            device = encoder;
            return true;
        }
        AbstractDecodeSubsystemStruct decoder;
        if (m.cascadingLookups->GetDecodeSubsystemByLoginID(decoder, loginID)) {
            device = decoder;
            return true;
        }
    }
    // Storage servers keep their own lock; asked outside ours.
    m.lock.unlock();
    // The copied pointer is used without the registry's lock from here on. Holding both locks at
    // once would fix an order between them, and a thread that took them the other way round could
    // deadlock.
    AbstractDeviceStruct server;
    if (m.storageServers != nullptr && m.storageServers->FindDeviceByLoginID(server, loginID)) {
        device = server;
        return true;
    }
    return false;
}

bool CDeviceManagerPluginRegistry::GetChannelByLoginID(AbstractChannelStruct& channel, int channelNumber, int loginID)
{
    Managers m = Snapshot();
    // The encode manager writes straight into the caller's record, while the cascading manager
    // fills its own record type, which is converted below.
    if (m.encodeLookups != nullptr && m.encodeLookups->GetChannelByLoginID(channel, channelNumber, loginID))
        return true;
    if (m.cascadingLookups != nullptr) {
        AbstractSubsystemChannelStruct record;
        if (m.cascadingLookups->GetChannelByLoginID(record, channelNumber, loginID)) {
            channel = record;
            return true;
        }
    }
    return false;
}

namespace {

// Adds to the end of out and keeps what is already there. With 2 entries in out and 3 in in, room
// for 5 is reserved at once, so the loop does not reallocate.
void AppendChannelParts(std::vector<AbstractChannelStruct>& out, const std::vector<AbstractSubsystemChannelStruct>& in)
{
    out.reserve(out.size() + in.size());
    for (const AbstractSubsystemChannelStruct& record : in)
        out.push_back(record);
}

} // namespace

bool CDeviceManagerPluginRegistry::GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID)
{
    Managers m = Snapshot();
    if (m.encodeLookups != nullptr && m.encodeLookups->GetChannelsByLoginID(channels, loginID))
        return true;
    if (m.cascadingLookups != nullptr) {
        std::vector<AbstractSubsystemChannelStruct> records;
        // The cascading manager's answer decides, not the size of the list: true with no records
        // still gives true and adds nothing.
        if (m.cascadingLookups->GetChannelsByLoginID(records, loginID)) {
            AppendChannelParts(channels, records);
            return true;
        }
    }
    return false;
}

bool CDeviceManagerPluginRegistry::GetFlaggedChannelsByLoginID(std::vector<AbstractChannelStruct>& channels,
                                                               const int* flags, unsigned flagCount, int loginID)
{
    Managers m = Snapshot();
    if (m.encodeLookups != nullptr && m.encodeLookups->GetFlaggedChannelsByLoginID(channels, flags, flagCount, loginID))
        return true;
    if (m.cascadingLookups != nullptr) {
        std::vector<AbstractSubsystemChannelStruct> records;
        if (m.cascadingLookups->GetChannelsByLoginID(records, loginID)) {
            // The encode manager applies the flags itself, but here the whole list is fetched and
            // has to be trimmed before it is copied, or unflagged channels would end up in the
            // caller's list.
            KeepFlaggedChannels(records, flags, flagCount);
            AppendChannelParts(channels, records);
            return true;
        }
    }
    return false;
}

bool CDeviceManagerPluginRegistry::GetFlaggedChannelIDsByLoginID(FlaggedChannelIDs& ids, const int* flags,
                                                                 unsigned flagCount, int loginID)
{
    Managers m = Snapshot();
    if (m.encodeLookups != nullptr &&
        m.encodeLookups->GetFlaggedChannelIDsByLoginID(ids.deviceID, ids.channels, flags, flagCount, loginID)) {
        // Copied while m still holds the shared lock, as a setter could otherwise replace the
        // pointer during the copy.
        ids.pid = m_encodePID;
        return true;
    }
    if (m.cascadingLookups != nullptr) {
        std::vector<AbstractSubsystemChannelStruct> records;
        if (m.cascadingLookups->GetChannelsByLoginID(records, loginID)) {
            KeepFlaggedChannelIDs(ids.deviceID, ids.channels, records, flags, flagCount);
            ids.pid = m_cascadingPID;
            return true;
        }
    }
    return false;
}

bool CDeviceManagerPluginRegistry::GetChannelsByDeviceID(std::vector<AbstractChannelStruct>& channels, int deviceID,
                                                         const std::string& pid)
{
    Managers m = Snapshot();
    // A manager must both own the PID and have a look-up face; with the right PID but no face the
    // answer is false.
    if (Owns(m.encode, pid) && m.encodeLookups != nullptr && m.encodeLookups->GetChannelsByDeviceID(channels, deviceID))
        return true;
    if (Owns(m.cascading, pid) && m.cascadingLookups != nullptr) {
        std::vector<AbstractSubsystemChannelStruct> records;
        if (m.cascadingLookups->GetChannelsByDeviceID(records, deviceID)) {
            AppendChannelParts(channels, records);
            return true;
        }
    }
    return false;
}

bool CDeviceManagerPluginRegistry::GetAlarmInputByLoginID(AbstractAlarmInputStruct& alarmInput, int alarmInputNumber,
                                                          int loginID)
{
    Managers m = Snapshot();
    if (m.encodeLookups != nullptr && m.encodeLookups->GetAlarmInputByLoginID(alarmInput, alarmInputNumber, loginID))
        return true;
    // The decode manager is asked only when the encode manager has no match; the cascading manager
    // takes no part in alarm inputs.
    return m.decodeLookups != nullptr && m.decodeLookups->GetAlarmInputByLoginID(alarmInput, alarmInputNumber, loginID);
}

bool CDeviceManagerPluginRegistry::GetAlarmInputsByLoginID(std::vector<AbstractAlarmInputStruct>& alarmInputs,
                                                           int loginID)
{
    Managers m = Snapshot();
    // Unlike GetAlarmInputByLoginID, this does not turn to the decode manager, so a login ID that
    // only that manager knows gives false.
    return m.encodeLookups != nullptr && m.encodeLookups->GetAlarmInputsByLoginID(alarmInputs, loginID);
}

bool CDeviceManagerPluginRegistry::GetLoginAlarmInput(AbstractAlarmInputStruct& alarmInput, int loginID)
{
    Managers m = Snapshot();
    if (m.encodeLookups == nullptr)
        return false;
    std::vector<AbstractAlarmInputStruct> records;
    // The test for an empty list protects front(), which is undefined on an empty vector, so a
    // successful look-up without records counts as not found.
    if (!m.encodeLookups->GetLoginAlarmInputs(records, loginID) || records.empty())
        return false;
    alarmInput = records.front();
    return true;
}

CDeviceManagerPluginRegistry* GetDeviceManagerPluginRegistry()
{
    // Created once under the static-initialisation lock; deleted at exit.
    static const std::unique_ptr<CDeviceManagerPluginRegistry> s_registry(new CDeviceManagerPluginRegistry);
    // The static keeps ownership, so callers must not delete the pointer.
    return s_registry.get();
}

} // namespace orka6300
