#pragma once

// The one place through which the logic layer reaches the devices of the
// manager plug-ins: at most one encode, one decode and one cascading server
// manager, the plug-ins' camera-deletion observers and the network data hub.
// Look-ups by SDK login ID for the alarm intake and the SDK exception
// handling, hand-back of device objects, logout, and the manager of a PID.
//
// The look-ups share the registry's lock while they call a plug-in, so look-ups
// from several threads (alarm intake, exceptions, pages) run side by side; a
// setter takes it alone and so waits until no look-up is inside the manager
// it replaces. The getters, FindDeviceManager, the releases, NotifyPluginObjects
// and LogoutDevice run unlocked; all of them rely on the managers staying set
// while they are in use (between plug-in load and unload).

#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Base/Noncopyable.h"
#include "logical/DeviceManager/DeviceManagerLookups.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "zut/zut.h"

namespace orka6300 {

class INetworkDataHub;

class CDeviceManagerPluginRegistry : private Base::CNoncopyable, private Base::CNonThreadSafe
{
public:
    CDeviceManagerPluginRegistry() = default;

    void SetEncodeDeviceManager(IAbstractEncodeDeviceManager* manager);
    void SetDecodeDeviceManager(IAbstractDecodeDeviceManager* manager);
    void SetCascadingServerManager(IAbstractCascadingServerManager* manager);
    void SetPluginObjects(const std::vector<IPluginCameraObserver*>& observers);
    void SetNetworkDataHub(INetworkDataHub* hub);
    void SetStorageServerDirectory(IStorageServerDirectory* directory);

    IAbstractEncodeDeviceManager* GetEncodeDeviceManager() const { return m_encode; }
    IAbstractDecodeDeviceManager* GetDecodeDeviceManager() const { return m_decode; }
    IAbstractCascadingServerManager* GetCascadingServerManager() const { return m_cascading; }
    INetworkDataHub* GetNetworkDataHub() const { return m_hub; }

    IBaseAbstractDeviceManager* FindDeviceManager(const std::string& pid) const;

    bool ReleaseChannel(IAbstractChannel* channel);
    bool ReleaseAlarmInput(IAbstractAlarmInput* alarmInput);
    bool ReleaseDecodeOutput(IAbstractDecodeOutput* decodeOutput);
    void NotifyPluginObjects(int cameraID);
    bool LogoutDevice(int deviceID, int category, const std::string& pid);

    IAbstractChannel* GetChannel(int channelID, const std::string& pid);

    bool GetDeviceByLoginID(AbstractDeviceStruct& device, int loginID);
    bool GetChannelByLoginID(AbstractChannelStruct& channel, int channelNumber, int loginID);
    bool GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID);
    // The channels a device alarm's flag table names (see KeepFlaggedChannels).
    bool GetFlaggedChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, const int* flags, unsigned flagCount,
                                     int loginID);
    // What the alarm intake tells repeats apart with, before it copies a
    // name: the flagged channels' IDs (see IEncodeDeviceLookups), their
    // device's ID and their manager's PID (shared, not copied).
    struct FlaggedChannelIDs
    {
        std::shared_ptr<const std::string> pid;
        int deviceID = -1;
        std::vector<std::pair<unsigned, int>> channels; // flag index, channel ID
    };
    bool GetFlaggedChannelIDsByLoginID(FlaggedChannelIDs& ids, const int* flags, unsigned flagCount, int loginID);
    bool GetChannelsByDeviceID(std::vector<AbstractChannelStruct>& channels, int deviceID, const std::string& pid);
    bool GetAlarmInputByLoginID(AbstractAlarmInputStruct& alarmInput, int alarmInputNumber, int loginID);
    bool GetAlarmInputsByLoginID(std::vector<AbstractAlarmInputStruct>& alarmInputs, int loginID);
    // The first alarm input of the encode manager's second list for the login ID.
    bool GetLoginAlarmInput(AbstractAlarmInputStruct& alarmInput, int loginID);

private:
    // What one look-up uses, with the shared lock it holds them under.
    struct Managers
    {
        std::shared_lock<std::shared_mutex> lock;
        IAbstractEncodeDeviceManager* encode;
        IAbstractCascadingServerManager* cascading;
        IEncodeDeviceLookups* encodeLookups;
        IDecodeDeviceLookups* decodeLookups;
        ICascadingServerLookups* cascadingLookups;
        IStorageServerDirectory* storageServers;
    };
    Managers Snapshot() const;

    static bool Owns(const IBaseAbstractDeviceManager* manager, const std::string& pid)
    {
        return manager != nullptr && manager->GetPID() == pid;
    }

    IAbstractEncodeDeviceManager* m_encode = nullptr;
    IAbstractDecodeDeviceManager* m_decode = nullptr;
    IAbstractCascadingServerManager* m_cascading = nullptr;
    std::vector<IPluginCameraObserver*> m_observers;
    INetworkDataHub* m_hub = nullptr;
    // The look-up faces of the three managers (null when a manager offers none).
    IEncodeDeviceLookups* m_encodeLookups = nullptr;
    IDecodeDeviceLookups* m_decodeLookups = nullptr;
    ICascadingServerLookups* m_cascadingLookups = nullptr;
    IStorageServerDirectory* m_storageServers = nullptr;
    // The PIDs of the encode and the cascading server manager, as they were set.
    std::shared_ptr<const std::string> m_encodePID;
    std::shared_ptr<const std::string> m_cascadingPID;
    mutable std::shared_mutex m_mutex;
};

// The one registry, created on first use; never null.
CDeviceManagerPluginRegistry* GetDeviceManagerPluginRegistry();

} // namespace orka6300
