#pragma once

// Delegates of the group elements and of one group: each holds one reference
// to its entity and forwards every operation to it, adding no lock, cache or
// validity test of its own. A deleted entity stays alive while a delegate
// holds it and answers as the entity defines.

#include "Base/RefCounted.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/DecodeOutputNode.h"
#include "logical/Entity/Group.h"

namespace orka6300 {

namespace detail {

// The group-element and device-element faces, shared by every element delegate.
template <class Interface, class Entity>
class CElementDelegate : public Interface
{
public:
    int GetGroupID() const override { return m_entity->GetGroupID(); }
    std::string GetGroupName() const override { return m_entity->GetGroupName(); }

    std::string GetPID() const override { return m_entity->GetPID(); }
    bool IsSubsystemElement() const override { return false; }
    int GetDeviceID() const override { return m_entity->GetDeviceID(); }
    int GetLoginID() const override { return m_entity->GetLoginID(); }
    std::string GetDeviceName() const override { return m_entity->GetDeviceName(); }
    int GetDeviceCategory() const override { return m_entity->GetDeviceCategory(); }
    int GetDeviceSubValue() const override { return m_entity->GetDeviceSubValue(); }
    DeviceLoginInfo GetLoginInfo() const override { return m_entity->GetLoginInfo(); }
    int GetDeviceNumber() const override { return m_entity->GetDeviceNumber(); }
    std::string GetDeviceText() const override { return m_entity->GetDeviceText(); }
    std::string GetDeviceAddress() const override { return m_entity->GetDeviceAddress(); }
    std::uint16_t GetDeviceWord() const override { return m_entity->GetDeviceWord(); }
    int GetDeviceOption() const override { return m_entity->GetDeviceOption(); }

protected:
    explicit CElementDelegate(const Base::CScopedRefptr<Entity>& entity) : m_entity(entity) {}

    const Base::CScopedRefptr<Entity> m_entity;
};

template <class Interface, class Entity>
class CCameraDelegateBase : public CElementDelegate<Interface, Entity>
{
protected:
    using CElementDelegate<Interface, Entity>::m_entity;

public:
    int GetID() const override { return m_entity->GetID(); }
    std::string GetName() const override { return m_entity->GetName(); }
    int GetChannelID() const override { return m_entity->GetChannelID(); }
    int GetChannelType() const override { return m_entity->GetChannelType(); }
    int GetChannelNo() const override { return m_entity->GetChannelNo(); }
    int GetChannelDeviceID() const override { return m_entity->GetDeviceID(); }
    int GetStreamType() const override { return m_entity->GetStreamType(); }
    int GetProtocolType() const override { return m_entity->GetProtocolType(); }
    int GetSMSID() const override { return m_entity->GetSMSID(); }
    bool IsChannelEnabled() const override { return m_entity->IsChannelEnabled(); }
    bool IsChannelOnline() const override { return m_entity->IsChannelOnline(); }
    CameraStruct GetCameraInfo() const override { return m_entity->GetCameraInfo(); }
    bool SetStreamType(int streamType) override { return m_entity->SetStreamType(streamType); }
    std::string GetDeviceDefinedName() const override { return m_entity->GetDeviceDefinedName(); }
    bool GetChannelParam(void* buffer, int kind) override { return m_entity->GetChannelParam(buffer, kind); }
    bool SetChannelParam(void* buffer, int kind) override { return m_entity->SetChannelParam(buffer, kind); }
    int GetChannelState() const override { return m_entity->GetChannelState(); }
    bool AddObserver(ICameraObserver* observer) override { return m_entity->AddObserver(observer); }
    bool RemoveObserver(ICameraObserver* observer) override { return m_entity->RemoveObserver(observer); }
    bool RemoveObserverAndWait(ICameraObserver* observer) override { return m_entity->RemoveObserverAndWait(observer); }

protected:
    using CElementDelegate<Interface, Entity>::CElementDelegate;
};

template <class Interface, class Entity>
class CDecodeOutputDelegateBase : public CElementDelegate<Interface, Entity>
{
protected:
    using CElementDelegate<Interface, Entity>::m_entity;

public:
    int GetID() const override { return m_entity->GetID(); }
    std::string GetName() const override { return m_entity->GetName(); }
    int GetDecodeOutputNo() const override { return m_entity->GetDecodeOutputNo(); }
    int GetDecodeOutputType() const override { return m_entity->GetDecodeOutputType(); }
    int GetDecodeChannelNo() const override { return m_entity->GetDecodeChannelNo(); }
    int GetDecodeOutputState() const override { return m_entity->GetDecodeOutputState(); }
    bool IsSubsystem() const override { return m_entity->IsSubsystem(); }
    DecodeOutputStruct GetDecodeOutputInfo() const override { return m_entity->GetDecodeOutputInfo(); }
    bool SetDecodeOutputParam(int value) override { return m_entity->SetDecodeOutputParam(value); }
    bool AddObserver(IDecodeOutputObserver* observer) override { return m_entity->AddObserver(observer); }
    bool RemoveObserver(IDecodeOutputObserver* observer) override { return m_entity->RemoveObserver(observer); }
    bool RemoveObserverAndWait(IDecodeOutputObserver* observer) override
    {
        return m_entity->RemoveObserverAndWait(observer);
    }

protected:
    using CElementDelegate<Interface, Entity>::CElementDelegate;
};

} // namespace detail

class CCameraDelegate : public detail::CCameraDelegateBase<ICamera, CCamera>
{
public:
    explicit CCameraDelegate(const Base::CScopedRefptr<CCamera>& camera) : CCameraDelegateBase(camera) {}
};

class CSubsystemCameraDelegate : public detail::CCameraDelegateBase<ISubsystemCamera, CSubsystemCamera>
{
public:
    explicit CSubsystemCameraDelegate(const Base::CScopedRefptr<CSubsystemCamera>& camera)
        : CCameraDelegateBase(camera)
    {
    }

    bool IsSubsystemElement() const override { return true; }
    int GetLocation1() const override { return m_entity->GetLocation1(); }
    int GetLocation2() const override { return m_entity->GetLocation2(); }
    int GetLocation3() const override { return m_entity->GetLocation3(); }
    int GetLocation4() const override { return m_entity->GetLocation4(); }
    int GetLocation5() const override { return m_entity->GetLocation5(); }
    SubsystemCameraStruct GetSubsystemCameraInfo() const override { return m_entity->GetSubsystemCameraInfo(); }
};

class CAlarmInputDelegate : public detail::CElementDelegate<IAlarmInput, CAlarmInputNode>
{
public:
    explicit CAlarmInputDelegate(const Base::CScopedRefptr<CAlarmInputNode>& alarmInput)
        : CElementDelegate(alarmInput)
    {
    }

    int GetID() const override { return m_entity->GetID(); }
    std::string GetName() const override { return m_entity->GetName(); }
    int GetAbsAlarmInputID() const override { return m_entity->GetAbsAlarmInputID(); }
    int GetAlarmInputState() const override { return m_entity->GetAlarmInputState(); }
    int GetAlarmInputNo() const override { return m_entity->GetAlarmInputNo(); }
    bool IsSubsystem() const override { return m_entity->IsSubsystem(); }
    int GetAlarmInputStatus() const override { return m_entity->GetAlarmInputStatus(); }
    AlarmInputStruct GetAlarmInputInfo() const override { return m_entity->GetAlarmInputInfo(); }
    std::string GetDeviceDefinedName() const override { return m_entity->GetDeviceDefinedName(); }
    bool GetAlarmInputParam(void* buffer, int kind) override { return m_entity->GetAlarmInputParam(buffer, kind); }
    bool SetAlarmInputParam(void* buffer, int kind) override { return m_entity->SetAlarmInputParam(buffer, kind); }
    bool AddObserver(IAlarmInputObserver* observer) override { return m_entity->AddObserver(observer); }
    bool RemoveObserver(IAlarmInputObserver* observer) override { return m_entity->RemoveObserver(observer); }
    bool RemoveObserverAndWait(IAlarmInputObserver* observer) override
    {
        return m_entity->RemoveObserverAndWait(observer);
    }
};

class CDecodeOutputDelegate : public detail::CDecodeOutputDelegateBase<IDecodeOutput, CDecodeOutputNode>
{
public:
    explicit CDecodeOutputDelegate(const Base::CScopedRefptr<CDecodeOutputNode>& decodeOutput)
        : CDecodeOutputDelegateBase(decodeOutput)
    {
    }
};

class CSubsystemDecodeOutputDelegate
    : public detail::CDecodeOutputDelegateBase<ISubsystemDecodeOutput, CSubsystemDecodeOutputNode>
{
public:
    explicit CSubsystemDecodeOutputDelegate(const Base::CScopedRefptr<CSubsystemDecodeOutputNode>& decodeOutput)
        : CDecodeOutputDelegateBase(decodeOutput)
    {
    }

    bool IsSubsystemElement() const override { return true; }
    int GetLocation1() const override { return m_entity->GetLocation1(); }
    int GetLocation2() const override { return m_entity->GetLocation2(); }
    int GetLocation3() const override { return m_entity->GetLocation3(); }
    int GetLocation4() const override { return m_entity->GetLocation4(); }
    int GetLocation5() const override { return m_entity->GetLocation5(); }
    SubsystemDecodeOutputInfo GetSubsystemDecodeOutputInfo() const override
    {
        return m_entity->GetSubsystemDecodeOutputInfo();
    }
};

class CGroupDelegate : public IGroup
{
public:
    explicit CGroupDelegate(const Base::CScopedRefptr<CGroup>& group) : m_entity(group) {}

    int GetID() const override { return m_entity->GetID(); }
    std::string GetName() const override { return m_entity->GetName(); }
    GroupIdName GetIDAndName() const override { return m_entity->GetIDAndName(); }
    bool AddObserver(IGroupObserver* observer) override { return m_entity->AddObserver(observer); }
    bool RemoveObserver(IGroupObserver* observer) override { return m_entity->RemoveObserver(observer); }
    bool RemoveObserverAndWait(IGroupObserver* observer) override { return m_entity->RemoveObserverAndWait(observer); }

private:
    const Base::CScopedRefptr<CGroup> m_entity;
};

} // namespace orka6300
