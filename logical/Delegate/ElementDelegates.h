/*
 * Builds the delegates from stacked templates: CEntityDelegate holds the reference and the
 * observer slots, CElementDelegate adds the group and device getters, and the camera and
 * decode-output bases add their own operations. CSubsystemElementDelegate is laid over such a base
 * to add the locations. The concrete classes at the end choose the interface and entity pair and
 * open a public constructor; the layers below keep theirs protected, so they serve only as bases.
 */
#pragma once

// Delegates of the group elements and of one group: each holds one reference
// to its entity and forwards every operation to it, adding no lock, cache or
// validity test of its own. A deleted entity stays alive while a delegate
// holds it and answers as the entity defines.

#include "Base/RefCounted.h"
#include "logical/Delegate/EntityDelegate.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/DecodeOutputNode.h"
#include "logical/Entity/Group.h"

namespace orka6300 {

namespace detail {

// The group-element and device-element faces, shared by every element delegate.
template <class Interface, class Entity, class Observer>
class CElementDelegate : public CEntityDelegate<Interface, Entity, Observer>
{
protected:
    using CEntityDelegate<Interface, Entity, Observer>::m_entity;

public:
    // The ID and the name are two separate calls to the entity, so if its group changes in
    // between, the pair a caller reads may not belong together.
    int GetGroupID() const override { return m_entity->GetGroupID(); }
    std::string GetGroupName() const override { return m_entity->GetGroupName(); }

    std::string GetPID() const override { return m_entity->GetPID(); }
    // Fixed by the delegate's class, not asked of the entity. Whoever creates the delegate must
    // therefore choose the right class; CSubsystemElementDelegate overrides this with true.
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
    // The inheriting using-declarations in the derived templates keep this constructor's protected
    // access, so each concrete class has to declare a public one.
    explicit CElementDelegate(const Base::CScopedRefptr<Entity>& entity)
        : CEntityDelegate<Interface, Entity, Observer>(entity)
    {}
};

// The location face an element adds when it belongs to a subsystem.
template <class Delegate>
class CSubsystemElementDelegate : public Delegate
{
public:
    // Has to override the false of CElementDelegate, which is why this template wraps the element
    // base and does not sit beneath it.
    bool IsSubsystemElement() const override { return true; }
    // The this-> is needed because Delegate is a template parameter: a bare m_entity would not be
    // looked up in the dependent base.
    int GetLocation1() const override { return this->m_entity->GetLocation1(); }
    int GetLocation2() const override { return this->m_entity->GetLocation2(); }
    int GetLocation3() const override { return this->m_entity->GetLocation3(); }
    int GetLocation4() const override { return this->m_entity->GetLocation4(); }
    int GetLocation5() const override { return this->m_entity->GetLocation5(); }

protected:
    using Delegate::Delegate;
};

// Camera operations shared by plain and subsystem cameras. Entity is a parameter as well as
// Interface, so m_entity keeps its exact type and the subsystem delegate can call
// CSubsystemCamera's own methods without a cast.
template <class Interface, class Entity>
class CCameraDelegateBase : public CElementDelegate<Interface, Entity, ICameraObserver>
{
protected:
    using CElementDelegate<Interface, Entity, ICameraObserver>::m_entity;

public:
    int GetChannelID() const override { return m_entity->GetChannelID(); }
    int GetChannelType() const override { return m_entity->GetChannelType(); }
    int GetChannelNo() const override { return m_entity->GetChannelNo(); }
    // Asks the entity the same question as GetDeviceID() in the layer below, so the channel's
    // device and the element's device are one and the same here.
    int GetChannelDeviceID() const override { return m_entity->GetDeviceID(); }
    int GetStreamType() const override { return m_entity->GetStreamType(); }
    int GetProtocolType() const override { return m_entity->GetProtocolType(); }
    int GetSMSID() const override { return m_entity->GetSMSID(); }
    bool IsChannelEnabled() const override { return m_entity->IsChannelEnabled(); }
    bool IsChannelOnline() const override { return m_entity->IsChannelOnline(); }
    CameraStruct GetCameraInfo() const override { return m_entity->GetCameraInfo(); }
    WriteAnswer SetStreamType(int streamType) override { return m_entity->SetStreamType(streamType); }
    std::string GetDeviceDefinedName() const override { return m_entity->GetDeviceDefinedName(); }
    // The buffer travels as an untyped pointer without a size, so the caller must supply one that
    // fits what the entity handles for this kind.
    bool GetChannelParam(void* buffer, int kind) override { return m_entity->GetChannelParam(buffer, kind); }
    WriteAnswer SetChannelParam(void* buffer, int kind) override { return m_entity->SetChannelParam(buffer, kind); }
    int GetChannelState() const override { return m_entity->GetChannelState(); }
    // Passed on as a raw pointer that holds no reference. It is not a delegate, and IGroupManager
    // has no Release operation for it, so the caller must not delete it.
    IChannelPtzState* GetChannelPtzState() const override { return m_entity->GetChannelPtzState(); }

protected:
    using CElementDelegate<Interface, Entity, ICameraObserver>::CElementDelegate;
};

// The decode-output counterpart of CCameraDelegateBase, with the same split between Interface and
// Entity.
template <class Interface, class Entity>
class CDecodeOutputDelegateBase : public CElementDelegate<Interface, Entity, IDecodeOutputObserver>
{
protected:
    using CElementDelegate<Interface, Entity, IDecodeOutputObserver>::m_entity;

public:
    int GetDecodeOutputNo() const override { return m_entity->GetDecodeOutputNo(); }
    int GetDecodeOutputType() const override { return m_entity->GetDecodeOutputType(); }
    int GetDecodeChannelNo() const override { return m_entity->GetDecodeChannelNo(); }
    int GetDecodeOutputState() const override { return m_entity->GetDecodeOutputState(); }
    // Asked of the entity at run time, unlike IsSubsystemElement(), which the delegate's class
    // fixes. The two come from different sources and should not be swapped for one another.
    bool IsSubsystem() const override { return m_entity->IsSubsystem(); }
    DecodeOutputStruct GetDecodeOutputInfo() const override { return m_entity->GetDecodeOutputInfo(); }
    // Reports only success or failure; the camera and alarm-input writes return a WriteAnswer
    // instead.
    bool SetDecodeOutputParam(int value) override { return m_entity->SetDecodeOutputParam(value); }

protected:
    using CElementDelegate<Interface, Entity, IDecodeOutputObserver>::CElementDelegate;
};

} // namespace detail

class CCameraDelegate : public detail::CCameraDelegateBase<ICamera, CCamera>
{
public:
    // The base can be named without its template arguments because this class is not itself a
    // template.
    explicit CCameraDelegate(const Base::CScopedRefptr<CCamera>& camera) : CCameraDelegateBase(camera) {}
};

// The layers from the outside in are locations, camera operations, group and device getters, then
// identity and observers. ISubsystemCamera declares both the camera and the location operations,
// so leaving out either layer would make this class abstract.
class CSubsystemCameraDelegate
    : public detail::CSubsystemElementDelegate<detail::CCameraDelegateBase<ISubsystemCamera, CSubsystemCamera>>
{
public:
    // Takes a CSubsystemCamera reference, so the caller must have settled the camera's real type
    // beforehand, as MakeCameraDelegate does with a dynamic_cast.
    explicit CSubsystemCameraDelegate(const Base::CScopedRefptr<CSubsystemCamera>& camera)
        : CSubsystemElementDelegate(camera)
    {}

    SubsystemCameraStruct GetSubsystemCameraInfo() const override { return m_entity->GetSubsystemCameraInfo(); }
};

// Alarm inputs have no subsystem delegate, so their operations sit directly in the concrete class.
// IsSubsystemElement() therefore stays false here, even when IsSubsystem() reports true from the
// entity.
class CAlarmInputDelegate : public detail::CElementDelegate<IAlarmInput, CAlarmInputNode, IAlarmInputObserver>
{
public:
    explicit CAlarmInputDelegate(const Base::CScopedRefptr<CAlarmInputNode>& alarmInput) : CElementDelegate(alarmInput)
    {}

    int GetAbsAlarmInputID() const override { return m_entity->GetAbsAlarmInputID(); }
    int GetAlarmInputState() const override { return m_entity->GetAlarmInputState(); }
    int GetAlarmInputNo() const override { return m_entity->GetAlarmInputNo(); }
    bool IsSubsystem() const override { return m_entity->IsSubsystem(); }
    int GetAlarmInputStatus() const override { return m_entity->GetAlarmInputStatus(); }
    AlarmInputStruct GetAlarmInputInfo() const override { return m_entity->GetAlarmInputInfo(); }
    std::string GetDeviceDefinedName() const override { return m_entity->GetDeviceDefinedName(); }
    bool GetAlarmInputParam(void* buffer, int kind) override { return m_entity->GetAlarmInputParam(buffer, kind); }
    WriteAnswer SetAlarmInputParam(void* buffer, int kind) override
    {
        return m_entity->SetAlarmInputParam(buffer, kind);
    }
};

class CDecodeOutputDelegate : public detail::CDecodeOutputDelegateBase<IDecodeOutput, CDecodeOutputNode>
{
public:
    explicit CDecodeOutputDelegate(const Base::CScopedRefptr<CDecodeOutputNode>& decodeOutput)
        : CDecodeOutputDelegateBase(decodeOutput)
    {}
};

// Stacked like CSubsystemCameraDelegate, with the decode-output base in the middle.
class CSubsystemDecodeOutputDelegate
    : public detail::CSubsystemElementDelegate<
          detail::CDecodeOutputDelegateBase<ISubsystemDecodeOutput, CSubsystemDecodeOutputNode>>
{
public:
    explicit CSubsystemDecodeOutputDelegate(const Base::CScopedRefptr<CSubsystemDecodeOutputNode>& decodeOutput)
        : CSubsystemElementDelegate(decodeOutput)
    {}

    SubsystemDecodeOutputInfo GetSubsystemDecodeOutputInfo() const override
    {
        return m_entity->GetSubsystemDecodeOutputInfo();
    }
};

// A group is not an element of another group or of a device, so this class builds straight on
// CEntityDelegate and skips the group and device getters.
class CGroupDelegate : public detail::CEntityDelegate<IGroup, CGroup, IGroupObserver>
{
public:
    explicit CGroupDelegate(const Base::CScopedRefptr<CGroup>& group) : CEntityDelegate(group) {}

    // Fetches both values in one call to the entity, whereas GetID() followed by GetName() makes
    // two.
    GroupIdName GetIDAndName() const override { return m_entity->GetIDAndName(); }
};

} // namespace orka6300
