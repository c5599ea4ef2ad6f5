#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

#include <memory>

namespace orka6300 {

void CDeviceManagerPluginRegistry::SetEncodeDeviceManager(IAbstractEncodeDeviceManager* manager)
{
    ZUT_Guard guard(m_mutex);
    m_encode = manager;
    m_encodeLookups = dynamic_cast<IEncodeDeviceLookups*>(manager);
}

void CDeviceManagerPluginRegistry::SetDecodeDeviceManager(IAbstractDecodeDeviceManager* manager)
{
    ZUT_Guard guard(m_mutex);
    m_decode = manager;
    m_decodeLookups = dynamic_cast<IDecodeDeviceLookups*>(manager);
}

void CDeviceManagerPluginRegistry::SetCascadingServerManager(IAbstractCascadingServerManager* manager)
{
    ZUT_Guard guard(m_mutex);
    m_cascading = manager;
    m_cascadingLookups = dynamic_cast<ICascadingServerLookups*>(manager);
}

void CDeviceManagerPluginRegistry::SetPluginObjects(const std::vector<IPluginCameraObserver*>& observers)
{
    ZUT_Guard guard(m_mutex);
    m_observers = observers;
}

void CDeviceManagerPluginRegistry::SetNetworkDataHub(INetworkDataHub* hub)
{
    ZUT_Guard guard(m_mutex);
    m_hub = hub;
}

void CDeviceManagerPluginRegistry::SetStorageServerDirectory(IStorageServerDirectory* directory)
{
    ZUT_Guard guard(m_mutex);
    m_storageServers = directory;
}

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
    if (Owns(m_cascading, pid) && channel->IsSubsystemElement())
        return m_cascading->ReleaseChannel(channel);
    return false;
}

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
    if (Owns(m_cascading, pid) && decodeOutput->IsSubsystemElement())
        return m_cascading->ReleaseDecodeOutput(decodeOutput);
    return false;
}

void CDeviceManagerPluginRegistry::NotifyPluginObjects(int cameraID)
{
    for (IPluginCameraObserver* observer : m_observers)
        if (observer != nullptr)
            observer->OnCameraDeleted(cameraID);
}

namespace {

template <class Lookups, class GetFn, class ReleaseFn>
bool LogoutThrough(Lookups* lookups, GetFn get, ReleaseFn release, int deviceID)
{
    if (lookups == nullptr)
        return false;
    IAbstractLoginDevice* device = (lookups->*get)(deviceID);
    if (device == nullptr)
        return false;
    device->Logout();
    (lookups->*release)(device);
    return true;
}

} // namespace

bool CDeviceManagerPluginRegistry::LogoutDevice(int deviceID, int category, const std::string& pid)
{
    if (Owns(m_encode, pid))
        return LogoutThrough(m_encodeLookups, &IEncodeDeviceLookups::GetDevice, &IEncodeDeviceLookups::ReleaseDevice,
                             deviceID);
    if (Owns(m_decode, pid))
        return LogoutThrough(m_decodeLookups, &IDecodeDeviceLookups::GetDevice, &IDecodeDeviceLookups::ReleaseDevice,
                             deviceID);
    if (Owns(m_cascading, pid)) {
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
    if (category == Device::StorageServer && m_storageServers != nullptr)
        return m_storageServers->LogoutServer(deviceID);
    return false;
}

IAbstractChannel* CDeviceManagerPluginRegistry::GetChannel(int channelID, const std::string& pid)
{
    ZUT_Guard guard(m_mutex);
    if (Owns(m_encode, pid))
        return m_encode->GetChannel(channelID);
    if (Owns(m_cascading, pid))
        return m_cascading->GetChannel(channelID);
    return nullptr;
}

bool CDeviceManagerPluginRegistry::GetDeviceByLoginID(AbstractDeviceStruct& device, int loginID)
{
    IStorageServerDirectory* storageServers;
    {
        ZUT_Guard guard(m_mutex);
        if (m_encodeLookups != nullptr) {
            AbstractEncodeDeviceStruct record;
            if (m_encodeLookups->GetDeviceByLoginID(record, loginID)) {
                device = record;
                return true;
            }
        }
        if (m_decodeLookups != nullptr) {
            AbstractDecodeDeviceStruct record;
            if (m_decodeLookups->GetDeviceByLoginID(record, loginID)) {
                device = record;
                return true;
            }
        }
        if (m_cascadingLookups != nullptr) {
            AbstractDeviceStruct server;
            if (m_cascadingLookups->GetServerByLoginID(server, loginID)) {
                device = server;
                return true;
            }
            AbstractEncodeSubsystemStruct encoder;
            if (m_cascadingLookups->GetEncodeSubsystemByLoginID(encoder, loginID)) {
                device = encoder;
                return true;
            }
            AbstractDecodeSubsystemStruct decoder;
            if (m_cascadingLookups->GetDecodeSubsystemByLoginID(decoder, loginID)) {
                device = decoder;
                return true;
            }
        }
        storageServers = m_storageServers;
    }
    // Storage servers keep their own lock; asked outside ours.
    AbstractDeviceStruct server;
    if (storageServers != nullptr && storageServers->FindDeviceByLoginID(server, loginID)) {
        device = server;
        return true;
    }
    return false;
}

bool CDeviceManagerPluginRegistry::GetChannelByLoginID(AbstractChannelStruct& channel, int channelNumber, int loginID)
{
    ZUT_Guard guard(m_mutex);
    if (m_encodeLookups != nullptr && m_encodeLookups->GetChannelByLoginID(channel, channelNumber, loginID))
        return true;
    if (m_cascadingLookups != nullptr) {
        AbstractSubsystemChannelStruct record;
        if (m_cascadingLookups->GetChannelByLoginID(record, channelNumber, loginID)) {
            channel = record;
            return true;
        }
    }
    return false;
}

namespace {

void AppendChannelParts(std::vector<AbstractChannelStruct>& out, const std::vector<AbstractSubsystemChannelStruct>& in)
{
    out.reserve(out.size() + in.size());
    for (const AbstractSubsystemChannelStruct& record : in)
        out.push_back(record);
}

} // namespace

bool CDeviceManagerPluginRegistry::GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID)
{
    ZUT_Guard guard(m_mutex);
    if (m_encodeLookups != nullptr && m_encodeLookups->GetChannelsByLoginID(channels, loginID))
        return true;
    if (m_cascadingLookups != nullptr) {
        std::vector<AbstractSubsystemChannelStruct> records;
        if (m_cascadingLookups->GetChannelsByLoginID(records, loginID)) {
            AppendChannelParts(channels, records);
            return true;
        }
    }
    return false;
}

bool CDeviceManagerPluginRegistry::GetChannelsByDeviceID(std::vector<AbstractChannelStruct>& channels, int deviceID,
                                                         const std::string& pid)
{
    ZUT_Guard guard(m_mutex);
    if (Owns(m_encode, pid) && m_encodeLookups != nullptr &&
        m_encodeLookups->GetChannelsByDeviceID(channels, deviceID))
        return true;
    if (Owns(m_cascading, pid) && m_cascadingLookups != nullptr) {
        std::vector<AbstractSubsystemChannelStruct> records;
        if (m_cascadingLookups->GetChannelsByDeviceID(records, deviceID)) {
            AppendChannelParts(channels, records);
            return true;
        }
    }
    return false;
}

bool CDeviceManagerPluginRegistry::GetAlarmInputByLoginID(AbstractAlarmInputStruct& alarmInput, int alarmInputNumber,
                                                          int loginID)
{
    ZUT_Guard guard(m_mutex);
    if (m_encodeLookups != nullptr && m_encodeLookups->GetAlarmInputByLoginID(alarmInput, alarmInputNumber, loginID))
        return true;
    return m_decodeLookups != nullptr && m_decodeLookups->GetAlarmInputByLoginID(alarmInput, alarmInputNumber, loginID);
}

bool CDeviceManagerPluginRegistry::GetAlarmInputsByLoginID(std::vector<AbstractAlarmInputStruct>& alarmInputs,
                                                           int loginID)
{
    ZUT_Guard guard(m_mutex);
    return m_encodeLookups != nullptr && m_encodeLookups->GetAlarmInputsByLoginID(alarmInputs, loginID);
}

bool CDeviceManagerPluginRegistry::GetLoginAlarmInput(AbstractAlarmInputStruct& alarmInput, int loginID)
{
    ZUT_Guard guard(m_mutex);
    if (m_encodeLookups == nullptr)
        return false;
    std::vector<AbstractAlarmInputStruct> records;
    if (!m_encodeLookups->GetLoginAlarmInputs(records, loginID) || records.empty())
        return false;
    alarmInput = records.front();
    return true;
}

CDeviceManagerPluginRegistry* GetDeviceManagerPluginRegistry()
{
    // Created once under the static-initialisation lock; deleted at exit.
    static const std::unique_ptr<CDeviceManagerPluginRegistry> s_registry(new CDeviceManagerPluginRegistry);
    return s_registry.get();
}

} // namespace orka6300
