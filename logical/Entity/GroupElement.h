#pragma once

// The parts every group element (camera, alarm input, decode output) shares:
// the link to its owning group, the device face answered from the bound
// device object, and the location of a matrix sub-system element.

#include <mutex>
#include <string>

#include "logical/Entity/Entity.h"
#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

class CGroup;

// The owning group: a plain pointer, null once the element is detached.
class CGroupElement
{
public:
    explicit CGroupElement(CGroup* group) : m_group(group) {}
    virtual ~CGroupElement() = default;

    int GetGroupID() const;
    std::string GetGroupName() const;
    GroupIdName GetGroupIdName() const;
    void ClearGroup();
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
    // lock and a device is bound.
    void FillDevicePart(ElementStructBase& info, const std::string& pid) const
    {
        info.pid = pid;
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
    CSubsystemElement(SubsystemDevice* subsystem, const CEntityLock& lock) : m_subsystem(subsystem), m_ownerLock(lock) {}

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
