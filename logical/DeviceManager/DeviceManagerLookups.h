#pragma once

// The look-ups by SDK login ID, the device objects with their logout, and the
// records the managers fill for them: what the registry asks of the manager
// plug-ins beyond the element operations of logical/Plugin. A manager plug-in
// implements the matching interface next to its manager interface; the
// registry finds it there when the manager is set.

#include <cstddef>
#include <utility>
#include <vector>

#include "logical/Common/ElementStruct.h"

namespace orka6300 {

// The record an encode manager fills for a device: the common part, then
// values the client copies unchanged.
struct AbstractEncodeDeviceStruct : AbstractDeviceStruct
{
    int encodeValue[3] = {0, 0, 0};
    int encodeExtra[2] = {-1, -1};
};

struct AbstractDecodeDeviceStruct : AbstractDeviceStruct
{
    unsigned char decodeBytes[16] = {};
    int decodeValue[4] = {-1, -1, -1, -1};
};

struct AbstractEncodeSubsystemStruct : AbstractEncodeDeviceStruct
{
    SubsystemLocation location;
};

struct AbstractDecodeSubsystemStruct : AbstractDecodeDeviceStruct
{
    SubsystemLocation location;
};

// A channel of a cascading server's sub-system.
struct AbstractSubsystemChannelStruct : AbstractChannelStruct
{
    SubsystemLocation location;
    int subsystemValue = 1;
};

// A device object of a manager plug-in, as far as the logout uses it.
class IAbstractLoginDevice
{
public:
    virtual ~IAbstractLoginDevice() = default;
    virtual bool Logout() = 0;
};

// The manager plug-ins' channel type at which a channel walk ends: the zero
// channel, listed after the device's other channels.
constexpr int kEndOfChannelsType = ZeroChannel;

// The index of a channel in a device alarm's flag table (channel number minus
// the device's start channel, which deviceOption carries); -1 ends the walk.
inline long ChannelFlagIndex(const AbstractChannelStruct& channel, unsigned flagCount)
{
    if (channel.channelType == kEndOfChannelsType)
        return -1;
    const unsigned index = static_cast<unsigned>(channel.channelNo - channel.deviceOption);
    return index < flagCount ? static_cast<long>(index) : -1;
}

// Keeps the channels whose flag is 1, walking in list order until the walk ends.
template <class Channel>
void KeepFlaggedChannels(std::vector<Channel>& channels, const int* flags, unsigned flagCount)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const long index = ChannelFlagIndex(channels[i], flagCount);
        if (index < 0)
            break;
        if (flags[index] == 1) {
            if (kept != i)
                channels[kept] = std::move(channels[i]);
            ++kept;
        }
    }
    channels.resize(kept);
}

// The flagged channels of a channel list as (flag index, channel ID) pairs,
// walked as KeepFlaggedChannels walks; deviceID is the channels' device (-1
// for an empty list).
template <class Channel>
void KeepFlaggedChannelIDs(int& deviceID, std::vector<std::pair<unsigned, int>>& ids,
                           const std::vector<Channel>& channels, const int* flags, unsigned flagCount)
{
    deviceID = channels.empty() ? -1 : channels.front().deviceID;
    ids.clear();
    for (const Channel& channel : channels) {
        const long index = ChannelFlagIndex(channel, flagCount);
        if (index < 0)
            break;
        if (flags[index] == 1)
            ids.emplace_back(static_cast<unsigned>(index), channel.channelID);
    }
}

// An observer a manager plug-in supplies to hear of deleted cameras.
class IPluginCameraObserver
{
public:
    virtual void OnCameraDeleted(int cameraID) = 0;

protected:
    ~IPluginCameraObserver() = default;
};

class IEncodeDeviceLookups
{
public:
    virtual ~IEncodeDeviceLookups() = default;
    virtual bool GetDeviceByLoginID(AbstractEncodeDeviceStruct& device, int loginID) = 0;
    virtual IAbstractLoginDevice* GetDevice(int deviceID) = 0;
    virtual void ReleaseDevice(IAbstractLoginDevice* device) = 0;
    virtual bool GetChannelByLoginID(AbstractChannelStruct& channel, int channelNumber, int loginID) = 0;
    virtual bool GetChannelsByDeviceID(std::vector<AbstractChannelStruct>& channels, int deviceID) = 0;
    virtual bool GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID) = 0;
    virtual bool GetAlarmInputByLoginID(AbstractAlarmInputStruct& alarmInput, int alarmInputNumber, int loginID) = 0;
    virtual bool GetAlarmInputsByLoginID(std::vector<AbstractAlarmInputStruct>& alarmInputs, int loginID) = 0;
    // The device's second alarm-input list.
    virtual bool GetLoginAlarmInputs(std::vector<AbstractAlarmInputStruct>& alarmInputs, int loginID) = 0;
    // Only the channels a device alarm flags (see KeepFlaggedChannels), for
    // the alarm intake: a manager with a channel index answers this without
    // building every channel of the device. The login info stays empty.
    virtual bool GetFlaggedChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, const int* flags,
                                             unsigned flagCount, int loginID)
    {
        if (!GetChannelsByLoginID(channels, loginID))
            return false;
        KeepFlaggedChannels(channels, flags, flagCount);
        for (AbstractChannelStruct& channel : channels)
            channel.loginInfo = DeviceLoginInfo();
        return true;
    }
    // The same channels as (flag index, channel ID) pairs with the device's
    // ID, and no record: the alarm intake tells repeats apart with these
    // before it copies a name.
    virtual bool GetFlaggedChannelIDsByLoginID(int& deviceID, std::vector<std::pair<unsigned, int>>& channels,
                                               const int* flags, unsigned flagCount, int loginID)
    {
        std::vector<AbstractChannelStruct> records;
        if (!GetChannelsByLoginID(records, loginID))
            return false;
        KeepFlaggedChannelIDs(deviceID, channels, records, flags, flagCount);
        return true;
    }
};

class IDecodeDeviceLookups
{
public:
    virtual ~IDecodeDeviceLookups() = default;
    virtual bool GetDeviceByLoginID(AbstractDecodeDeviceStruct& device, int loginID) = 0;
    virtual IAbstractLoginDevice* GetDevice(int deviceID) = 0;
    virtual void ReleaseDevice(IAbstractLoginDevice* device) = 0;
    virtual bool GetAlarmInputByLoginID(AbstractAlarmInputStruct& alarmInput, int alarmInputNumber, int loginID) = 0;
};

// A cascading server has three kinds of device object: the server and its
// encoding and decoding sub-systems.
class ICascadingServerLookups
{
public:
    virtual ~ICascadingServerLookups() = default;
    virtual bool GetServerByLoginID(AbstractDeviceStruct& server, int loginID) = 0;
    virtual IAbstractLoginDevice* GetServer(int deviceID) = 0;
    virtual void ReleaseServer(IAbstractLoginDevice* server) = 0;
    virtual bool GetEncodeSubsystemByLoginID(AbstractEncodeSubsystemStruct& subsystem, int loginID) = 0;
    virtual IAbstractLoginDevice* GetEncodeSubsystem(int deviceID) = 0;
    virtual void ReleaseEncodeSubsystem(IAbstractLoginDevice* subsystem) = 0;
    virtual bool GetDecodeSubsystemByLoginID(AbstractDecodeSubsystemStruct& subsystem, int loginID) = 0;
    virtual IAbstractLoginDevice* GetDecodeSubsystem(int deviceID) = 0;
    virtual void ReleaseDecodeSubsystem(IAbstractLoginDevice* subsystem) = 0;
    virtual bool GetChannelByLoginID(AbstractSubsystemChannelStruct& channel, int channelNumber, int loginID) = 0;
    virtual bool GetChannelsByDeviceID(std::vector<AbstractSubsystemChannelStruct>& channels, int deviceID) = 0;
    virtual bool GetChannelsByLoginID(std::vector<AbstractSubsystemChannelStruct>& channels, int loginID) = 0;
};

// The storage servers as the registry needs them; the logic layer installs
// one over its storage server manager.
class IStorageServerDirectory
{
public:
    virtual ~IStorageServerDirectory() = default;
    // The record of the server logged in under the login ID; false when none is.
    virtual bool FindDeviceByLoginID(AbstractDeviceStruct& device, int loginID) = 0;
    // Logs the server out; false when there is no server with the ID.
    virtual bool LogoutServer(int serverID) = 0;
};

} // namespace orka6300
