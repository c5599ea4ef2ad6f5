#pragma once

// The logic interfaces of the group tree and its elements: what the preview
// and playback engines and the plug-ins see of the entity model. The order
// of the operations in each interface is the contract with code built
// outside this program; append, never reorder.

#include <string>
#include <vector>

#include "logical/Common/ElementStruct.h"
#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

class ICameraObserver;
class IAlarmInputObserver;
class IDecodeOutputObserver;
class IGroupObserver;
class IGroupManagerObserver;

// The group that holds an element.
class IGroupElement
{
public:
    virtual ~IGroupElement() = default;
    // -1 and an empty name when the element is in no group.
    virtual int GetGroupID() const = 0;
    virtual std::string GetGroupName() const = 0;
};

class ICamera : public IGroupElement, public IAbstractDeviceElement
{
public:
    virtual int GetID() const = 0;
    virtual std::string GetName() const = 0;
    virtual int GetChannelID() const = 0;
    virtual int GetChannelType() const = 0;
    virtual int GetChannelNo() const = 0;
    virtual int GetChannelDeviceID() const = 0;
    virtual int GetStreamType() const = 0;
    virtual int GetProtocolType() const = 0;
    virtual int GetSMSID() const = 0;
    virtual bool IsChannelEnabled() const = 0;
    virtual bool IsChannelOnline() const = 0;
    virtual CameraStruct GetCameraInfo() const = 0;
    // Code 3 for an unknown stream type; refused, the camera keeps its own.
    virtual WriteAnswer SetStreamType(int streamType) = 0;
    virtual std::string GetDeviceDefinedName() const = 0;
    virtual bool GetChannelParam(void* buffer, int kind) = 0;
    // The plug-in's answer (IAbstractChannel::SetParam); code 2 without a channel.
    virtual WriteAnswer SetChannelParam(void* buffer, int kind) = 0;
    virtual int GetChannelState() const = 0;
    virtual bool AddObserver(ICameraObserver* observer) = 0;
    virtual bool RemoveObserver(ICameraObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(ICameraObserver* observer) = 0;
    // The PTZ state the plug-in keeps for the bound channel; null without one.
    virtual IChannelPtzState* GetChannelPtzState() const = 0;
};

class ISubsystemCamera : public ICamera, public IAbstractSubsystemElement
{
public:
    virtual SubsystemCameraStruct GetSubsystemCameraInfo() const = 0;
};

class IAlarmInput : public IGroupElement, public IAbstractDeviceElement
{
public:
    virtual int GetID() const = 0;
    virtual std::string GetName() const = 0;
    virtual int GetAbsAlarmInputID() const = 0;
    virtual int GetAlarmInputState() const = 0;
    virtual int GetAlarmInputNo() const = 0;
    virtual bool IsSubsystem() const = 0;
    virtual int GetAlarmInputStatus() const = 0;
    virtual AlarmInputStruct GetAlarmInputInfo() const = 0;
    virtual std::string GetDeviceDefinedName() const = 0;
    virtual bool GetAlarmInputParam(void* buffer, int kind) = 0;
    // The plug-in's answer (IAbstractAlarmInput::SetParam); code 2 without one.
    virtual WriteAnswer SetAlarmInputParam(void* buffer, int kind) = 0;
    virtual bool AddObserver(IAlarmInputObserver* observer) = 0;
    virtual bool RemoveObserver(IAlarmInputObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IAlarmInputObserver* observer) = 0;
};

class IDecodeOutput : public IGroupElement, public IAbstractDeviceElement
{
public:
    virtual int GetID() const = 0;
    virtual std::string GetName() const = 0;
    virtual int GetDecodeOutputNo() const = 0;
    virtual int GetDecodeOutputType() const = 0;
    virtual int GetDecodeChannelNo() const = 0;
    virtual int GetDecodeOutputState() const = 0;
    virtual bool IsSubsystem() const = 0;
    virtual DecodeOutputStruct GetDecodeOutputInfo() const = 0;
    virtual bool SetDecodeOutputParam(int value) = 0;
    virtual bool AddObserver(IDecodeOutputObserver* observer) = 0;
    virtual bool RemoveObserver(IDecodeOutputObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IDecodeOutputObserver* observer) = 0;
};

class ISubsystemDecodeOutput : public IDecodeOutput, public IAbstractSubsystemElement
{
public:
    virtual SubsystemDecodeOutputInfo GetSubsystemDecodeOutputInfo() const = 0;
};

class IGroup
{
public:
    virtual ~IGroup() = default;
    virtual int GetID() const = 0;
    virtual std::string GetName() const = 0;
    virtual GroupIdName GetIDAndName() const = 0;
    virtual bool AddObserver(IGroupObserver* observer) = 0;
    virtual bool RemoveObserver(IGroupObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IGroupObserver* observer) = 0;
};

// The group tree. Objects handed out belong to the caller, who gives each
// back through the matching Release operation. List operations leave the
// caller's vector untouched when they fail.
class IGroupManager
{
public:
    virtual ~IGroupManager() = default;

    virtual bool GetGroupInfoList(std::vector<GroupIdName>& groups) = 0;
    virtual bool GetGroupInfo(GroupIdName& group, int groupID) = 0;
    virtual IGroup* GetGroup(int groupID) = 0;
    virtual bool GetGroupList(std::vector<IGroup*>& groups) = 0;
    virtual bool ReleaseGroup(IGroup* group) = 0;

    virtual bool GetCameraInfoList(std::vector<CameraStruct>& cameras, int groupID) = 0;
    virtual bool GetCameraInfo(CameraStruct& camera, int cameraID) = 0;
    virtual ICamera* GetCamera(int cameraID) = 0;
    virtual bool GetCameraList(std::vector<ICamera*>& cameras, int groupID) = 0;
    virtual bool ReleaseCamera(ICamera* camera) = 0;

    virtual bool GetAlarmInputInfoList(std::vector<AlarmInputStruct>& alarmInputs, int groupID) = 0;
    virtual bool GetAlarmInputInfo(AlarmInputStruct& alarmInput, int alarmInputID) = 0;
    virtual IAlarmInput* GetAlarmInput(int alarmInputID) = 0;
    virtual bool GetAlarmInputList(std::vector<IAlarmInput*>& alarmInputs, int groupID) = 0;
    virtual bool ReleaseAlarmInput(IAlarmInput* alarmInput) = 0;

    virtual bool GetDecodeOutputInfoList(std::vector<DecodeOutputStruct>& decodeOutputs, int groupID) = 0;
    virtual bool GetDecodeOutputInfo(DecodeOutputStruct& decodeOutput, int decodeOutputID) = 0;
    virtual IDecodeOutput* GetDecodeOutput(int decodeOutputID) = 0;
    virtual bool GetDecodeOutputList(std::vector<IDecodeOutput*>& decodeOutputs, int groupID) = 0;
    virtual bool ReleaseDecodeOutput(IDecodeOutput* decodeOutput) = 0;

    virtual bool AddObserver(IGroupManagerObserver* observer) = 0;
    virtual bool RemoveObserver(IGroupManagerObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IGroupManagerObserver* observer) = 0;
};

class IImportGroup
{
public:
    virtual ~IImportGroup() = default;
    // The resources of one device of the manager plug-in `managerPID` become
    // a group; `elementKind` is the device category, `flag` picks which of
    // the plug-in's two resource lists is used. The answer is the store's
    // refusal, or the entity model's code when the import did not run.
    virtual WriteAnswer ImportGroup(int deviceID, const std::string& managerPID, int elementKind, bool flag) = 0;
};

} // namespace orka6300
