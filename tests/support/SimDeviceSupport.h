#pragma once

// Simulated devices for the media engine tests: the network and the engines'
// test control set back, the saved folders in the test's own folder, and a
// device added and logged in.

#include <string>

#include <QString>

#include "MediaCore/EngineControl.h"
#include "VexNetSDK/VexSim.h"

namespace TestSupport {

inline constexpr const char* kSimPassword = "Sim.Pass1";

// A fresh simulated network and engine control, the videos and pictures
// under `folder`; false when the network does not start.
inline bool ResetMediaSim(const QString& folder)
{
    VexSim::Reset();
    MediaCore::Control::Reset();
    MediaCore::Control::SetSavedPaths((folder + "/video").toStdString(), (folder + "/picture").toStdString());
    return VEX_Init();
}

inline VexSim::Device SimDevice(const std::string& name, const std::string& address, int channels)
{
    VexSim::Device d;
    d.name = name;
    d.address = address;
    d.password = kSimPassword;
    d.serial = "SER-" + name;
    d.channels = channels;
    return d;
}

// Adds the device and logs in: the login ID, -1 on failure.
inline int AddAndLogin(const VexSim::Device& device)
{
    if (!VexSim::AddDevice(device))
        return -1;
    VEX_DEVICEINFO_V30 info{};
    return VEX_Login_V30(device.address.c_str(), device.port, device.userName.c_str(), device.password.c_str(), &info);
}

} // namespace TestSupport
