#pragma once

// A fresh simulated device network with one logged-in recorder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"

class SimDeviceTest : public ::testing::Test
{
protected:
    static constexpr const char* kAddress = "10.20.30.40";
    static constexpr unsigned short kPort = 8000;

    // Override to shape the device before it is added.
    virtual void Configure(VexSim::Device& device) { (void)device; }

    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        VexSim::Device device;
        device.name = "Recorder";
        device.address = kAddress;
        device.port = kPort;
        device.password = "secret-1";
        device.channels = 8;
        device.alarmInputs = 8;
        device.alarmOutputs = 4;
        Configure(device);
        ASSERT_TRUE(VexSim::AddDevice(device));
        VEX_DEVICEINFO_V30 info = {};
        m_login = VEX_Login_V30(kAddress, kPort, device.userName.c_str(), device.password.c_str(), &info);
        ASSERT_GE(m_login, 0);
        VexSim::ClearCallLog();
    }

    void TearDown() override { VexSim::Reset(); }

    // The (function, command, channel) of every call since the last ClearCallLog.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const VexSim::Call& call : VexSim::CallLog())
            calls.push_back(Describe(call.function, call.arg1, call.arg2));
        return calls;
    }

    static std::string Describe(const std::string& function, long long command, long long channel)
    {
        return function + "(" + std::to_string(command) + "," + std::to_string(channel) + ")";
    }

    static std::string Get(long long command, long long channel)
    {
        return Describe("VEX_GetDVRConfig", command, channel);
    }

    static std::string Set(long long command, long long channel)
    {
        return Describe("VEX_SetDVRConfig", command, channel);
    }

    // A block whose every byte tells where it came from.
    static std::vector<unsigned char> Pattern(unsigned int size, unsigned int seed)
    {
        std::vector<unsigned char> block(size);
        for (unsigned int i = 0; i < size; ++i)
            block[i] = static_cast<unsigned char>(1 + (i * 7 + seed) % 251);
        return block;
    }

    std::vector<unsigned char> DeviceBlock(unsigned int command, int channel) const
    {
        return VexSim::GetBlock(kAddress, kPort, command, channel);
    }

    void SetDeviceBlock(unsigned int command, int channel, const std::vector<unsigned char>& block)
    {
        ASSERT_TRUE(VexSim::SetBlock(kAddress, kPort, command, channel, block));
    }

    int m_login = -1;
};
