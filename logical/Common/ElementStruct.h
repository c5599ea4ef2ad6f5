#pragma once

// Element records shared by the entity model, the device-manager plug-ins and
// the user-interface layer. Plain values: every copy is a deep copy, and no
// record points at an entity or a device object.

#include <cstdint>
#include <string>

// How a device (or a storage server) is reached.
struct DeviceLoginInfo
{
    int loginMode = 0;   // 0 by address and port; 2, 3 through a resolve server
    std::string address; // the device's address, or the resolve server's
    std::uint16_t port = 0;
    std::string userName;
    std::string password;
    std::string resolveID; // the device's name or serial number at the resolve server

    bool operator==(const DeviceLoginInfo& o) const
    {
        return loginMode == o.loginMode && address == o.address && port == o.port && userName == o.userName &&
               password == o.password && resolveID == o.resolveID;
    }
    bool operator!=(const DeviceLoginInfo& o) const { return !(*this == o); }

    // Everything but the password: where the password goes.
    bool SameDestination(const DeviceLoginInfo& o) const
    {
        return loginMode == o.loginMode && address == o.address && port == o.port && userName == o.userName &&
               resolveID == o.resolveID;
    }
};

// A change whose password is empty keeps the stored password, but only while
// it goes to the same destination: false (nothing taken) otherwise, so that a
// stored password is never sent to another host, port or account.
inline bool TakeStoredPassword(DeviceLoginInfo& change, const DeviceLoginInfo& stored)
{
    if (!change.password.empty())
        return true;
    if (!change.SameDestination(stored))
        return false;
    change.password = stored.password;
    return true;
}

// The common first part of the element records: what the element's device reports.
struct ElementStructBase
{
    ElementStructBase() = default;
    ElementStructBase(const std::string& pid, int deviceID, int loginID, const std::string& deviceName,
                      int deviceCategory, int deviceSubValue, const DeviceLoginInfo& loginInfo, int deviceNumber,
                      const std::string& deviceText, const std::string& deviceAddress, std::uint16_t deviceWord,
                      int deviceOption)
        : pid(pid), deviceID(deviceID), loginID(loginID), deviceName(deviceName), deviceCategory(deviceCategory),
          deviceSubValue(deviceSubValue), deviceNumber(deviceNumber), deviceText(deviceText),
          deviceAddress(deviceAddress), deviceWord(deviceWord), deviceOption(deviceOption), loginInfo(loginInfo)
    {}

    std::string pid;
    bool isSubsystem = false;
    int deviceID = -1;
    int loginID = -1;
    std::string deviceName;
    int deviceCategory = -1;
    int deviceSubValue = 0;
    int deviceNumber = -1;
    std::string deviceText; // the device's serial number as the plug-in gives it
    std::string deviceAddress;
    std::uint16_t deviceWord = 0;
    int deviceOption = 1;
    DeviceLoginInfo loginInfo;
};

struct GroupIdName
{
    GroupIdName() = default;
    GroupIdName(int groupID, const std::string& groupName) : groupID(groupID), groupName(groupName) {}

    int groupID = -1;
    std::string groupName;
};

// Where a matrix sub-system element sits.
struct SubsystemLocation
{
    int value[5] = {-1, -1, -1, -1, -1};
};

namespace orka6300 {

// Channel types the device-manager plug-ins report (channelType). A zero
// channel is a device's mosaic of its channels: main stream only, listed
// after the device's other channels.
enum ChannelType
{
    NormalChannel = 0,
    ZeroChannel = 2,
};

struct CameraStruct : ElementStructBase
{
    CameraStruct() = default;
    CameraStruct(const ElementStructBase& base, const GroupIdName& group, int cameraID, const std::string& cameraName,
                 int channelID, int channelType, int channelNo, int streamType, int protocolType, bool enabled,
                 bool online)
        : ElementStructBase(base), group(group), cameraID(cameraID), cameraName(cameraName), channelID(channelID),
          channelType(channelType), channelNo(channelNo), streamType(streamType), protocolType(protocolType),
          enabled(enabled), online(online)
    {}

    GroupIdName group;
    int cameraID = -1;
    std::string cameraName;
    int channelID = -1;
    int channelType = 0;
    int channelNo = -1;
    int streamType = 0;
    int protocolType = 0;
    bool enabled = false;
    bool online = false;
};

struct AlarmInputStruct : ElementStructBase
{
    AlarmInputStruct() = default;
    AlarmInputStruct(const ElementStructBase& base, const GroupIdName& group, int alarmInputID, const std::string& name,
                     int absAlarmInputID, int alarmInputType, int alarmInputNo, bool online, int alarmInputStatus)
        : ElementStructBase(base), group(group), alarmInputID(alarmInputID), name(name),
          absAlarmInputID(absAlarmInputID), alarmInputType(alarmInputType), alarmInputNo(alarmInputNo), online(online),
          alarmInputStatus(alarmInputStatus)
    {}

    GroupIdName group;
    int alarmInputID = -1;
    std::string name;
    int absAlarmInputID = -1;
    int alarmInputType = 0;
    int alarmInputNo = -1;
    bool online = false;
    int alarmInputStatus = -1;
};

struct DecodeOutputStruct : ElementStructBase
{
    DecodeOutputStruct() = default;
    DecodeOutputStruct(const ElementStructBase& base, const GroupIdName& group, int decodeOutputID,
                       const std::string& name, int decodeOutputNo, int decodeOutputType, int decodeChannelNo,
                       int decodeOutputState, bool online)
        : ElementStructBase(base), group(group), decodeOutputID(decodeOutputID), name(name),
          decodeOutputNo(decodeOutputNo), decodeOutputType(decodeOutputType), decodeChannelNo(decodeChannelNo),
          decodeOutputState(decodeOutputState), online(online)
    {}

    GroupIdName group;
    int decodeOutputID = -1;
    std::string name;
    int decodeOutputNo = 0;
    int decodeOutputType = -1;
    int decodeChannelNo = -1;
    int decodeOutputState = 1;
    bool online = false;
};

// What a device-manager plug-in reports about a resource that is not (or
// not yet) in a group: the records of the failed-import lists.
struct AbstractChannelStruct : ElementStructBase
{
    int channelID = -1;
    int channelType = 0;
    int channelNo = -1;
    std::string channelName;
    bool enabled = false;
    bool online = false;
};

struct AbstractAlarmInputStruct : ElementStructBase
{
    int absAlarmInputID = -1;
    int alarmInputState = 0;
    int alarmInputNo = -1;
    std::string alarmInputName;
    bool flag = false;
    int alarmInputStatus = -1;
};

struct AbstractDecodeOutputStruct : ElementStructBase
{
    int absDecodeOutputID = -1;
    std::string decodeOutputName;
    int outputType = 0;
    int outputNo = -1;
    int outputValue = -1;
    int outputState = 1;
    bool flag = false;
};

// A device as the device-manager plug-ins (and the storage servers) describe it.
struct AbstractDeviceStruct
{
    AbstractDeviceStruct() = default;
    // Every value in field order but the sub-system flag, which stays false.
    AbstractDeviceStruct(const std::string& pid, int deviceID, const std::string& deviceName, int deviceCategory,
                         int deviceSubType, const DeviceLoginInfo& loginInfo, int loginID,
                         const std::string& serialNumber, int deviceTypeCode, int startChannel, bool flag)
        : pid(pid), deviceID(deviceID), deviceName(deviceName), deviceCategory(deviceCategory),
          deviceSubType(deviceSubType), loginInfo(loginInfo), loginID(loginID), serialNumber(serialNumber),
          deviceTypeCode(deviceTypeCode), startChannel(startChannel), flag(flag)
    {}

    std::string pid;
    bool isSubsystem = false;
    int deviceID = -1;
    std::string deviceName;
    int deviceCategory = -1;
    int deviceSubType = 0;
    DeviceLoginInfo loginInfo;
    int loginID = -1;
    std::string serialNumber;
    int deviceTypeCode = -1;
    int startChannel = 0;
    bool flag = false;
    // A matrix sub-system board's number on its matrix; -1 for other devices.
    int boardNumber = -1;
};

// A stream media server of the installation as the lists hand it out.
struct StreamMediaServerStruct
{
    int ID = -1;
    std::string name;
    std::string address;
    std::uint16_t port = 0;
    int protocol = 0;
};

} // namespace orka6300

struct SubsystemCameraStruct : orka6300::CameraStruct
{
    SubsystemCameraStruct() { isSubsystem = true; }

    SubsystemLocation location;
};

struct SubsystemDecodeOutputInfo : orka6300::DecodeOutputStruct
{
    SubsystemDecodeOutputInfo() { isSubsystem = true; }

    SubsystemLocation location;
};

// One channel of a matrix encoding sub-system as the cascading server reports
// it: the sub-system as a device (rights are granted on its ID, category and
// PID), the channel's own values, and where it sits.
struct SubsystemChannelStruct
{
    orka6300::AbstractDeviceStruct device;
    int channelValue[5] = {-1, -1, -1, -1, -1};
    SubsystemLocation location;
};

// One output of a matrix decoding sub-system, reported the same way.
struct SubsystemDecodeOutputStruct
{
    orka6300::AbstractDeviceStruct device;
    int outputValue[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    SubsystemLocation location;
};
