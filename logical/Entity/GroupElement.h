#pragma once

// The parts every group element (camera, alarm input, decode output) shares:
// the link to its owning group, the device face answered from the bound
// device object, and the location of a matrix sub-system element.

#include <atomic>
#include <mutex>
#include <string>

#include "logical/Entity/Entity.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

class CGroup;

// The owning group: a plain pointer, null once the element is detached.
class CGroupElement
{
public:
    explicit CGroupElement(CGroup* group);
    virtual ~CGroupElement() = default;

    int GetGroupID() const;
    std::string GetGroupName() const;
    GroupIdName GetGroupIdName() const;
    void ClearGroup();
    // Memory only: a move stores the element's group before (CElementContainer::MoveInto).
    void SetGroup(CGroup* group);

private:
    mutable std::mutex m_mutex;
    CGroup* m_group;
};

// Answers the device face from the bound device object, under the element's
// lock for reading; defaults while nothing is bound. The bound pointer and the
// lock live here; the element class binds, unbinds and answers GetPID.
template <class Device>
class CDeviceElement : public IAbstractDeviceElement
{
public:
    explicit CDeviceElement(Device* device, int unboundOption) : m_device(device), m_unboundOption(unboundOption) {}

    int GetDeviceID() const override { return Read(&Device::GetDeviceID, -1); }
    int GetLoginID() const override { return Read(&Device::GetLoginID, -1); }
    std::string GetDeviceName() const override { return Read(&Device::GetDeviceName, std::string()); }
    int GetDeviceCategory() const override { return Read(&Device::GetDeviceCategory, -1); }
    int GetDeviceSubValue() const override { return Read(&Device::GetDeviceSubValue, 0); }
    DeviceLoginInfo GetLoginInfo() const override { return Read(&Device::GetLoginInfo, DeviceLoginInfo()); }
    int GetDeviceNumber() const override { return Read(&Device::GetDeviceNumber, -1); }
    std::string GetDeviceText() const override { return Read(&Device::GetDeviceText, std::string()); }
    std::string GetDeviceAddress() const override { return Read(&Device::GetDeviceAddress, std::string()); }
    std::uint16_t GetDeviceWord() const override { return Read(&Device::GetDeviceWord, std::uint16_t(0)); }
    int GetDeviceOption() const override { return Read(&Device::GetDeviceOption, m_unboundOption); }

protected:
    // Calls a getter of the bound device under the read lock; the default when unbound.
    template <class R, class D>
    R Read(R (D::*getter)() const, R unbound) const
    {
        CEntityReadGuard guard(m_lock);
        return m_device ? (m_device->*getter)() : unbound;
    }

    // Fills the device part of an element record; the caller holds the read
    // lock. Unbound, only the PID and (as the device name) the element's own
    // name are known, and the answer is false.
    bool FillDevicePart(ElementStructBase& info, const std::string& pid, const CGuardedText& name) const
    {
        info.pid = pid;
        if (!m_device) {
            info.deviceName = name.Get();
            return false;
        }
        info.deviceID = m_device->GetDeviceID();
        info.loginID = m_device->GetLoginID();
        info.deviceName = m_device->GetDeviceName();
        info.deviceCategory = m_device->GetDeviceCategory();
        info.deviceSubValue = m_device->GetDeviceSubValue();
        info.deviceNumber = m_device->GetDeviceNumber();
        info.deviceText = m_device->GetDeviceText();
        info.deviceAddress = m_device->GetDeviceAddress();
        info.deviceWord = m_device->GetDeviceWord();
        info.deviceOption = m_device->GetDeviceOption();
        info.loginInfo = m_device->GetLoginInfo();
        return true;
    }

    // The attach of every element kind: refused (entity error 3) without a
    // device or while one is bound; otherwise bound under the write lock.
    template <class BindLocked>
    bool AttachUnbound(Device* device, BindLocked bindLocked)
    {
        if (device == nullptr) {
            SetEntityError(3);
            return false;
        }
        CEntityWriteGuard guard(m_lock);
        if (m_device) {
            SetEntityError(3);
            return false;
        }
        bindLocked(device);
        return true;
    }

    // Unbinds the device and hands it back to the registry; the caller holds
    // the write lock.
    template <class Observer>
    void ReleaseDeviceLocked(Observer* observer, bool (IEntityDeviceRegistry::*release)(Device*))
    {
        if (!m_device)
            return;
        Device* device = m_device;
        device->RemoveObserver(observer);
        m_device = nullptr;
        if (IEntityDeviceRegistry* registry = GetEntityDeviceRegistry())
            (registry->*release)(device);
    }

    // Whether the bound device is the given one: same ID and PID.
    template <class R, class D>
    bool IsBoundToDevice(Device* device, R (D::*id)() const) const
    {
        if (device == nullptr)
            return false;
        CEntityReadGuard guard(m_lock);
        return m_device && (m_device->*id)() == (device->*id)() && m_device->GetPID() == device->GetPID();
    }

    Device* m_device;
    CEntityLock m_lock;

private:
    const int m_unboundOption;
};

// The location of a matrix sub-system element, from the bound sub-system
// object under the element's lock; -1 while nothing is bound.
template <class SubsystemDevice>
class CSubsystemElement : public IAbstractSubsystemElement
{
public:
    CSubsystemElement(SubsystemDevice* subsystem, const CEntityLock& lock) : m_subsystem(subsystem), m_ownerLock(lock)
    {}

    int GetLocation1() const override { return Read(&SubsystemDevice::GetLocation1); }
    int GetLocation2() const override { return Read(&SubsystemDevice::GetLocation2); }
    int GetLocation3() const override { return Read(&SubsystemDevice::GetLocation3); }
    int GetLocation4() const override { return Read(&SubsystemDevice::GetLocation4); }
    int GetLocation5() const override { return Read(&SubsystemDevice::GetLocation5); }

protected:
    template <class D>
    int Read(int (D::*getter)() const) const
    {
        CEntityReadGuard guard(m_ownerLock);
        return m_subsystem ? (m_subsystem->*getter)() : -1;
    }

    // The attach of a sub-system element: only a sub-system object, and only
    // while the owner has no device (bound is its pointer); no entity error.
    // bindLocked is the owner's bind, run under its write lock.
    template <class Face, class BindLocked>
    bool AttachSubsystem(Face* device, Face* const& bound, BindLocked bindLocked)
    {
        SubsystemDevice* subsystem = dynamic_cast<SubsystemDevice*>(device);
        if (subsystem == nullptr)
            return false;
        CEntityWriteGuard guard(m_ownerLock);
        if (bound)
            return false;
        m_subsystem = subsystem;
        bindLocked(device);
        return true;
    }

    // Forgets the sub-system object, then runs the owner's unbind, under its write lock.
    template <class UnbindLocked>
    void DetachSubsystem(UnbindLocked unbindLocked)
    {
        CEntityWriteGuard guard(m_ownerLock);
        m_subsystem = nullptr;
        unbindLocked();
    }

    // The owner's record (fillLocked, under its read lock) marked as a
    // sub-system element, with the location.
    template <class Info, class FillLocked>
    Info SubsystemInfo(FillLocked fillLocked) const
    {
        Info info;
        CEntityReadGuard guard(m_ownerLock);
        fillLocked(info);
        info.isSubsystem = true;
        FillLocation(info.location);
        return info;
    }

    // The caller holds the lock.
    void FillLocation(SubsystemLocation& location) const
    {
        if (!m_subsystem)
            return;
        location.value[0] = m_subsystem->GetLocation1();
        location.value[1] = m_subsystem->GetLocation2();
        location.value[2] = m_subsystem->GetLocation3();
        location.value[3] = m_subsystem->GetLocation4();
        location.value[4] = m_subsystem->GetLocation5();
    }

    SubsystemDevice* m_subsystem;
    const CEntityLock& m_ownerLock;
};

} // namespace orka6300
