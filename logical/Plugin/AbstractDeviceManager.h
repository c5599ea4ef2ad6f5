#pragma once

// The device managers of the manager plug-ins, with the operations the logic
// layer calls. A device object fetched from a manager belongs to the caller
// until it is handed back through the manager's matching Release operation.

#include <string>
#include <vector>

#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

class IAbstractDevice;

namespace Device {
enum DeviceCategory
{
    EncodeDevice = 0,
    DecodeDevice = 1,
    StorageServer = 2,
    StreamMediaServer = 3,
    CascadingServer = 4,
    EncodeSubsystem = 5,
    DecodeSubsystem = 6,
};
} // namespace Device

// Hears of a manager's devices coming, going and changing. Called on the
// manager's own threads: hand the work on, and do not call back into the
// manager's observer operations from inside.
class IDeviceListObserver : public IBaseObserver
{
public:
    enum Kind
    {
        DeviceAdded = 0,
        DeviceRemoved = 1,
        DeviceStateChanged = 2, // logged in or out
        ChannelsChanged = 3,    // the device reported its channels again
        PicturesTaken = 4,      // pictures of its channels were taken (or failed)
        FirstLoginFailed = 5,   // a device just added could not be logged in
    };

    struct Param
    {
        Param(int kind, int deviceID, unsigned code = 0) : kind(kind), deviceID(deviceID), code(code) {}
        int kind;
        int deviceID;
        unsigned code; // FirstLoginFailed: the device SDK's error of that login
    };

    virtual void OnDeviceListChanged(const Param& param) = 0;
};

// The devices of a manager, as device objects the caller gives back through
// ReleaseAbstractDevice. Each manager interface carries it as its second
// base; a manager without a device list answers none.
class IAbstractDeviceList
{
public:
    virtual ~IAbstractDeviceList() = default;
    // In ascending ID order.
    virtual bool GetDeviceList(std::vector<IAbstractDevice*>& devices)
    {
        devices.clear();
        return false;
    }
    virtual IAbstractDevice* GetAbstractDevice(int deviceID) { return nullptr; }
    virtual bool ReleaseAbstractDevice(IAbstractDevice* device) { return false; }
    virtual bool AddDeviceListObserver(IDeviceListObserver* observer) { return false; }
    virtual bool RemoveDeviceListObserver(IDeviceListObserver* observer) { return false; }
};

class IBaseAbstractDeviceManager
{
public:
    enum ManagerKind
    {
        EncodeDeviceManager = 0,
        DecodeDeviceManager = 1,
        CascadingServerManager = 3,
    };

    virtual int GetManagerKind() const = 0;
    // The manager plug-in's identifier string.
    virtual std::string GetPID() const = 0;
    virtual ~IBaseAbstractDeviceManager() = default;
};

class IAbstractEncodeDeviceManager : public IBaseAbstractDeviceManager, public IAbstractDeviceList
{
public:
    virtual IAbstractChannel* GetChannel(int channelID) = 0;
    // The device's channels; two lists, chosen by the import flag.
    virtual bool GetImportChannels(std::vector<IAbstractChannel*>& channels, int deviceID) = 0;
    virtual bool GetChannels(std::vector<IAbstractChannel*>& channels, int deviceID) = 0;
    virtual bool ReleaseChannel(IAbstractChannel* channel) = 0;
    virtual IAbstractAlarmInput* GetAlarmInput(int alarmInputID) = 0;
    virtual bool GetAlarmInputs(std::vector<IAbstractAlarmInput*>& alarmInputs, int deviceID) = 0;
    virtual bool ReleaseAlarmInput(IAbstractAlarmInput* alarmInput) = 0;
};

class IAbstractDecodeDeviceManager : public IBaseAbstractDeviceManager, public IAbstractDeviceList
{
public:
    virtual IAbstractDecodeOutput* GetDecodeOutput(int decodeOutputID) = 0;
    virtual bool GetDecodeOutputs(std::vector<IAbstractDecodeOutput*>& outputs, int deviceID) = 0;
    virtual bool ReleaseDecodeOutput(IAbstractDecodeOutput* output) = 0;
    virtual IAbstractAlarmInput* GetAlarmInput(int alarmInputID) = 0;
    virtual bool GetAlarmInputs(std::vector<IAbstractAlarmInput*>& alarmInputs, int deviceID) = 0;
    virtual bool ReleaseAlarmInput(IAbstractAlarmInput* alarmInput) = 0;
};

class IAbstractCascadingServerManager : public IBaseAbstractDeviceManager, public IAbstractDeviceList
{
public:
    // The server's sub-systems; each answers GetPID and GetDeviceID (its ID).
    virtual bool GetEncodeSubsystems(std::vector<IAbstractDeviceElement*>& subsystems, int serverID) = 0;
    virtual bool GetDecodeSubsystems(std::vector<IAbstractDeviceElement*>& subsystems, int serverID) = 0;
    virtual IAbstractChannel* GetChannel(int channelID) = 0;
    virtual bool GetSubsystemChannels(std::vector<IAbstractChannel*>& channels, int subsystemID) = 0;
    virtual bool ReleaseChannel(IAbstractChannel* channel) = 0;
    virtual IAbstractDecodeOutput* GetDecodeOutput(int decodeOutputID) = 0;
    virtual bool GetSubsystemDecodeOutputs(std::vector<IAbstractDecodeOutput*>& outputs, int subsystemID) = 0;
    virtual bool ReleaseDecodeOutput(IAbstractDecodeOutput* output) = 0;
    // The device object of a sub-system (category 5 or 6), lent until
    // ReleaseAbstractDevice; null when the manager has none.
    virtual IAbstractDevice* GetSubsystemDevice(int subsystemID) { return nullptr; }
};

} // namespace orka6300
