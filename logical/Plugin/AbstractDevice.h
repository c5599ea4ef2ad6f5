#pragma once

// Device objects handed out by the device-manager plug-ins: channels, alarm
// inputs and decode outputs of encoding devices, decoding devices and the
// sub-systems of cascading servers, with the observers they call.
// The operations keep the order the plug-ins are built against.

#include <cstdint>
#include <string>

#include "logical/Common/ElementStruct.h"
#include "logical/Common/WriteAnswer.h"

namespace orka6300 {

class IChannelPtzState;

class IBaseObserver
{
public:
    virtual ~IBaseObserver() = default;
};

// Root of everything the logic layer shares with the plug-ins.
class IAbstractEntity
{
public:
    // PID string of the manager plug-in the object belongs to.
    virtual std::string GetPID() const = 0;
    virtual ~IAbstractEntity() = default;
};

// The device face shared by group elements and plug-in device objects.
class IAbstractDeviceElement : public IAbstractEntity
{
public:
    ~IAbstractDeviceElement() override = default;
    virtual bool IsSubsystemElement() const { return false; }
    virtual int GetDeviceID() const = 0;
    virtual int GetLoginID() const = 0;
    virtual std::string GetDeviceName() const = 0;
    virtual int GetDeviceCategory() const = 0;
    virtual int GetDeviceSubValue() const = 0;
    virtual DeviceLoginInfo GetLoginInfo() const = 0;
    virtual int GetDeviceNumber() const = 0;
    virtual std::string GetDeviceText() const = 0;
    virtual std::string GetDeviceAddress() const = 0;
    virtual std::uint16_t GetDeviceWord() const = 0;
    virtual int GetDeviceOption() const = 0;
};

// Where a matrix sub-system element sits (five location values).
class IAbstractSubsystemElement
{
public:
    virtual ~IAbstractSubsystemElement() = default;
    virtual int GetLocation1() const = 0;
    virtual int GetLocation2() const = 0;
    virtual int GetLocation3() const = 0;
    virtual int GetLocation4() const = 0;
    virtual int GetLocation5() const = 0;
};

// Event records the device objects pass to their observers. Only the kind
// (and, for an alarm input event, its three values) is read.
struct AbstractChannelEvent
{
    int reserved = 0;
    int kind = 0; // 0 enabled, 1 disabled, 2 online, 3 offline, 6 removed from the device
};

struct AbstractAlarmInputEvent
{
    int reserved = 0;
    int kind = 0; // 0 online, 1 offline, 2 alarm, 3 removed from the device
    char detail[28] = {};
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
};

struct AbstractDecodeOutputEvent
{
    int reserved = 0;
    int kind = 0; // 0 online, 1 offline, 2 removed from the device
};

class IAbstractChannelObserver : public IBaseObserver
{
public:
    virtual void OnChannelChanged(const AbstractChannelEvent& event) = 0;
};

class IAbstractAlarmInputObserver : public IBaseObserver
{
public:
    virtual void OnAlarmInputChanged(const AbstractAlarmInputEvent& event) = 0;
};

class IAbstractDecodeOutputObserver : public IBaseObserver
{
public:
    virtual void OnDecodeOutputChanged(const AbstractDecodeOutputEvent& event) = 0;
};

class IAbstractChannel : public IAbstractDeviceElement
{
public:
    virtual int GetChannelID() const = 0;
    virtual std::string GetChannelName() const = 0;
    virtual int GetChannelType() const = 0;
    virtual int GetChannelNo() const = 0;
    virtual int GetStorageServerID() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsOnline() const = 0;
    // The channel's record, for the failed list of an import.
    virtual AbstractChannelStruct GetChannelInfo() const = 0;
    // Assigns the channel to a storage server (-1: none), kept across starts;
    // answers as SetParam does.
    virtual WriteAnswer SetStorageServerID(int storageServerID) = 0;
    virtual bool HasChannelName() const = 0;
    virtual bool GetParam(void* buffer, int kind) = 0;
    // Made, turned down with the plug-in's code (2: gone, 3: a kind it keeps
    // no record of), or its store's answer, with the store's file.
    virtual WriteAnswer SetParam(void* buffer, int kind) = 0;
    virtual int GetState() const = 0;
    virtual void AddObserver(IAbstractChannelObserver* observer) = 0;
    virtual void RemoveObserver(IAbstractChannelObserver* observer) = 0;
    // Where the channel's latest picture is kept; empty while none was taken.
    virtual std::string GetPicturePath() const { return std::string(); }
    // The device takes pictures of this channel: while the channel is online
    // a picture is coming (or there).
    virtual bool IsPictureTaken() const { return false; }
    // The channel's PTZ state, shared by every view of the channel; null
    // when the plug-in keeps none.
    virtual IChannelPtzState* GetPtzState() const { return nullptr; }
};

class IAbstractSubsystemChannel : public IAbstractChannel, public IAbstractSubsystemElement
{};

class IAbstractAlarmInput : public IAbstractDeviceElement
{
public:
    virtual int GetAlarmInputID() const = 0;
    virtual int GetAlarmInputNo() const = 0;
    virtual std::string GetAlarmInputName() const = 0;
    virtual int GetAlarmInputType() const = 0;
    virtual bool IsOnline() const = 0;
    virtual int GetAlarmInputStatus() const = 0;
    virtual AbstractAlarmInputStruct GetAlarmInputInfo() const = 0;
    virtual bool HasAlarmInputName() const = 0;
    virtual bool GetParam(void* buffer, int kind) = 0;
    // As a channel's.
    virtual WriteAnswer SetParam(void* buffer, int kind) = 0;
    virtual void AddObserver(IAbstractAlarmInputObserver* observer) = 0;
    virtual void RemoveObserver(IAbstractAlarmInputObserver* observer) = 0;
};

class IAbstractDecodeOutput : public IAbstractDeviceElement
{
public:
    virtual int GetDecodeOutputID() const = 0;
    virtual std::string GetDecodeOutputName() const = 0;
    virtual int GetDecodeOutputNo() const = 0;
    virtual int GetDecodeOutputType() const = 0;
    virtual int GetDecodeChannelNo() const = 0;
    virtual int GetDecodeOutputState() const = 0;
    virtual bool IsOnline() const = 0;
    virtual AbstractDecodeOutputStruct GetDecodeOutputInfo() const = 0;
    virtual bool SetParam(int value) = 0;
    virtual void AddObserver(IAbstractDecodeOutputObserver* observer) = 0;
    virtual void RemoveObserver(IAbstractDecodeOutputObserver* observer) = 0;
};

class IAbstractSubsystemDecodeOutput : public IAbstractDecodeOutput, public IAbstractSubsystemElement
{};

} // namespace orka6300
