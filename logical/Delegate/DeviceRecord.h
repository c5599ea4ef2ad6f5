/*
 * Presents a stored AbstractDeviceStruct through IAbstractDevice, so code that handles devices can
 * read it like any other. The getters answer mostly from the copy made at construction, while
 * login, refresh and parameter calls fail or do nothing.
 */
#pragma once

#include <string>

#include "logical/Common/ElementStruct.h"
#include "logical/Delegate/ServerInterfaces.h"

namespace orka6300 {

// A device that is only its description: the record's values, nothing to
// log in to or refresh (a sub-system board as its cascading server lists it).
class CDeviceRecord : public IAbstractDevice
{
public:
    // Copies the record, so later changes to the caller's struct do not show here.
    explicit CDeviceRecord(const AbstractDeviceStruct& record) : m_record(record) {}

    const AbstractDeviceStruct& Record() const { return m_record; }
    std::string GetPID() const override { return m_record.pid; }
    bool IsSubsystemDevice() const override { return m_record.isSubsystem; }
    int GetID() const override { return m_record.deviceID; }
    std::string GetName() const override { return m_record.deviceName; }
    int GetDeviceType() const override { return m_record.deviceCategory; }
    int GetDeviceSubType() const override { return m_record.deviceSubType; }
    DeviceLoginInfo GetLoginInfo() const override { return DeviceLoginInfo(); }
    int GetLoginID() const override { return m_record.loginID; }
    std::string GetSerialNo() const override { return m_record.serialNumber; }
    int GetChannelCount() const override { return 0; }
    int GetStartChannel() const override { return m_record.startChannel; }
    bool Login() override { return false; }
    void Logout() override {}
    // Derived from the stored login ID alone: a record with loginID 5 reports true and one with -1
    // false, although Login() on this class always fails.
    bool IsLogin() const override { return m_record.loginID != -1; }
    bool Refresh() override { return false; }
    bool GetDeviceFlag() const override { return m_record.flag; }
    bool GetRecordParam(void*, int) override { return false; }
    // Refused with code 2, which the element interfaces also use when no channel or alarm input
    // stands behind them.
    WriteAnswer SetRecordParam(int, const void*) override { return WriteAnswer::Code(2); }
    bool IsAutoGuard() const override { return false; }
    WriteAnswer SetAutoGuard(bool) override { return WriteAnswer::Code(2); }

private:
    const AbstractDeviceStruct m_record;
};

} // namespace orka6300
