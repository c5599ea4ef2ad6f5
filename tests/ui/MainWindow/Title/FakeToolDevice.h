#pragma once

// A device object for the device tools' tests: an address, a category, a
// login ID and a guard state that can be set, and a guard change that can be
// made to fail.

#include <stdexcept>
#include <string>

#include "logical/Delegate/ServerInterfaces.h"

class FakeToolDevice : public orka6300::IAbstractDevice
{
public:
    FakeToolDevice(int id, const std::string& address, int category = 0, int loginID = 1)
        : id(id), address(address), category(category), loginID(loginID)
    {}

    std::string GetPID() const override { return "Fake"; }
    int GetID() const override { return id; }
    std::string GetName() const override { return "Device " + std::to_string(id); }
    int GetDeviceType() const override { return category; }
    int GetDeviceSubType() const override { return 0; }
    DeviceLoginInfo GetLoginInfo() const override
    {
        DeviceLoginInfo info;
        info.address = address;
        info.port = static_cast<std::uint16_t>(8000 + id); // never part of the identity
        return info;
    }
    int GetLoginID() const override { return loginID; }
    std::string GetSerialNo() const override { return std::string(); }
    int GetChannelCount() const override { return 0; }
    int GetStartChannel() const override { return 1; }
    bool Login() override { return loginID >= 0; }
    void Logout() override {}
    bool IsLogin() const override { return loginID >= 0; }
    bool Refresh() override { return false; }
    bool GetDeviceFlag() const override { return false; }
    bool GetRecordParam(void*, int) override { return false; }
    orka6300::WriteAnswer SetRecordParam(int, const void*) override { return orka6300::WriteAnswer::Code(2); }
    bool IsAutoGuard() const override { return armed; }
    orka6300::WriteAnswer SetAutoGuard(bool on) override
    {
        if (failGuard)
            throw std::runtime_error("refused");
        armed = on;
        return orka6300::WriteAnswer();
    }

    int id;
    std::string address;
    int category;
    int loginID;
    bool armed = false;
    bool failGuard = false;
};
