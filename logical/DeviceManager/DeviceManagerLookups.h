#pragma once

// The look-ups by SDK login ID, the device objects with their logout, and the
// records the managers fill for them: what the registry asks of the manager
// plug-ins beyond the element operations of logical/Plugin. A manager plug-in
// implements the matching interface next to its manager interface; the
// registry finds it there when the manager is set.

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
