#pragma once

// The device managers of the manager plug-ins, with the operations the logic
// layer calls. A device object fetched from a manager belongs to the caller
// until it is handed back through the manager's matching Release operation.

#include <string>
#include <vector>

#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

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

class IAbstractEncodeDeviceManager : public IBaseAbstractDeviceManager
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

class IAbstractDecodeDeviceManager : public IBaseAbstractDeviceManager
{
public:
    virtual IAbstractDecodeOutput* GetDecodeOutput(int decodeOutputID) = 0;
    virtual bool GetDecodeOutputs(std::vector<IAbstractDecodeOutput*>& outputs, int deviceID) = 0;
    virtual bool ReleaseDecodeOutput(IAbstractDecodeOutput* output) = 0;
    virtual IAbstractAlarmInput* GetAlarmInput(int alarmInputID) = 0;
    virtual bool GetAlarmInputs(std::vector<IAbstractAlarmInput*>& alarmInputs, int deviceID) = 0;
    virtual bool ReleaseAlarmInput(IAbstractAlarmInput* alarmInput) = 0;
};

class IAbstractCascadingServerManager : public IBaseAbstractDeviceManager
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
};

} // namespace orka6300
