/*
 * Carries out the device SDK calls for a storage server and turns their outcome into plain result
 * records. A login first sorts out the address, then logs in directly or asks a resolve server
 * where the device is, and accepts only two device types. The login ID it yields is what the
 * work-state read and the alarm channel set-up take. A failure comes back as a code pair in the
 * result.
 */
#include "logical/Server/StorageServerDevice.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "Base/Error.h"
#include "VexNetSDK/VexNetSDK.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

void SetCodes(StorageServerLoginData& result, int code1, int code2)
{
    result.code1 = code1;
    result.code2 = code2;
}

int SdkError() { return static_cast<int>(VEX_GetLastError()); }

// Asks the resolve server for the device's address: by serial number when
// bySerial, else by name. The address text is read only up to its buffer.
bool ResolveDevice(const DeviceLoginInfo& loginInfo, const std::string& serverAddress, bool bySerial,
                   std::string& deviceIP, std::uint16_t& devicePort)
{
    char ip[VEX_RESOLVE_IP_LEN] = {};
    unsigned int port = 0;
    const unsigned char* id = reinterpret_cast<const unsigned char*>(loginInfo.resolveID.c_str());
    // The SDK takes 16-bit lengths; a longer identifier cannot name a device.
    const unsigned short idLength =
        static_cast<unsigned short>(loginInfo.resolveID.size() > 0xFFFF ? 0xFFFF : loginInfo.resolveID.size());
    const unsigned char empty[1] = {0};
    // The identifier goes into one of two argument pairs and the other pair gets an empty text of
    // length 0, so bySerial alone decides the kind of lookup. The port passed in is the resolve
    // server's; the device's own comes back in port.
    bool ok =
        bySerial
            ? VEX_GetDVRIPByResolveSvr_EX(serverAddress.c_str(), loginInfo.port, empty, 0, id, idLength, ip, &port)
            : VEX_GetDVRIPByResolveSvr_EX(serverAddress.c_str(), loginInfo.port, id, idLength, empty, 0, ip, &port);
    if (!ok)
        return false;
    deviceIP.assign(ip, strnlen(ip, sizeof(ip)));
    devicePort = static_cast<std::uint16_t>(port);
    return true;
}

} // namespace

// Keeps the order of the runtime's list, duplicates included; the login uses the first entry.
std::vector<std::string> LookupHostAddresses(const std::string& hostName)
{
    std::vector<std::string> addresses;
    if (hostName.empty())
        return addresses;
    ZUT_AddrInfo* list = nullptr;
    if (ZUT_GetAddressInfo(hostName.c_str(), nullptr, nullptr, &list) != 0) {
        Base::Error::SetLastError(6, ZUT_GetLastError());
        return addresses;
    }
    for (const ZUT_AddrInfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        const unsigned char* a = entry->ai_address;
        char text[64];
        if (entry->ai_family == ZUT_AF_INET) {
            std::snprintf(text, sizeof(text), "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
        } else if (entry->ai_family == ZUT_AF_INET6) {
            // n is the write position: the first group adds 4 characters and the seven others 5
            // each, so the text ends at 39 and fits the 64-byte buffer. Bytes 0x20 0x01 give
            // "2001"; zero groups are written out in full.
            int n = 0;
            for (int i = 0; i < 16; i += 2)
                n += std::snprintf(text + n, sizeof(text) - n, i == 0 ? "%02x%02x" : ":%02x%02x", a[i], a[i + 1]);
        } else {
            // Without this skip an entry of another family would add an unfilled buffer.
            continue;
        }
        addresses.push_back(text);
    }
    ZUT_FreeAddressInfo(list);
    return addresses;
}

bool StorageServerSDKLogin(StorageServerLoginData& result, const DeviceLoginInfo& loginInfo)
{
    VEX_DEVICEINFO_V30 deviceInfo;
    std::memset(&deviceInfo, 0, sizeof(deviceInfo));
    // Set first so that the early returns leave no stale login ID behind; it is replaced only once
    // the device type has been accepted.
    result.loginID = -1;

    std::string address = loginInfo.address;
    unsigned char numeric[16];
    if (ZUT_InetPton(ZUT_AF_INET, address.c_str(), numeric) == -1) {
        std::vector<std::string> resolved = LookupHostAddresses(address);
        if (resolved.empty()) {
            SetCodes(result, 0, 119);
            return false;
        }
        address = resolved.front();
    }

    int loginID = -1;
    if (loginInfo.loginMode == 0) {
        loginID = VEX_Login_V30(address.c_str(), loginInfo.port, loginInfo.userName.c_str(), loginInfo.password.c_str(),
                                &deviceInfo);
        // Recorded before the outcome is known, so a failed login also reports the address and
        // port it tried.
        result.deviceIP = address;
        result.port = loginInfo.port;
    } else if (loginInfo.loginMode == 2 || loginInfo.loginMode == 3) {
        std::string deviceIP;
        std::uint16_t devicePort = 0;
        bool resolved = false;
        // Here address and port are the resolve server's. Mode 2 asks by serial number and falls
        // back to the name; mode 3 asks by name only. When both attempts of mode 2 fail, the code
        // reported is read after the second.
        if (loginInfo.loginMode == 2)
            resolved = ResolveDevice(loginInfo, address, true, deviceIP, devicePort);
        if (!resolved)
            resolved = ResolveDevice(loginInfo, address, false, deviceIP, devicePort);
        if (!resolved) {
            SetCodes(result, 1, SdkError());
            return false;
        }
        result.deviceIP = deviceIP;
        result.port = devicePort;
        loginID = VEX_Login_V30(deviceIP.c_str(), devicePort, loginInfo.userName.c_str(), loginInfo.password.c_str(),
                                &deviceInfo);
    }

    if (loginID == -1) {
        SetCodes(result, 1, SdkError());
        return false;
    }
    const int typeCode = deviceInfo.wDevType;
    if (typeCode != kStorageServerTypeCodes[0] && typeCode != kStorageServerTypeCodes[1]) {
        // The SDK login is open by now but its ID has not reached the result, so the caller could
        // not close it; it has to end here.
        VEX_Logout_V30(loginID);
        SetCodes(result, 0, 100);
        return false;
    }
    result.loginID = loginID;
    const char* serial = reinterpret_cast<const char*>(deviceInfo.sSerialNumber);
    // Reads no further than the field, even if it holds no terminator.
    result.serialNumber.assign(serial, strnlen(serial, sizeof(deviceInfo.sSerialNumber)));
    result.deviceTypeCode = typeCode;
    result.startChannel = deviceInfo.byStartChan;
    return true;
}

bool StorageServerGetWorkState(StorageServerStateData& result, int loginID)
{
    // Clears a reused result, which the sums below rely on: disks of 500 and 300 give a capacity
    // of 800 only from a start of 0.
    result = StorageServerStateData();
    // Too large for the stack of a worker thread's task.
    std::unique_ptr<VEX_WORKSTATE_V30> state(new VEX_WORKSTATE_V30());
    if (!VEX_GetDVRWorkState_V30(loginID, state.get())) {
        result.code1 = 1;
        result.code2 = SdkError();
        return false;
    }
    for (const VEX_DISKSTATE& disk : state->struHardDiskStatic) {
        result.totalCapacity += disk.dwVolume;
        result.totalFree += disk.dwFreeSpace;
    }
    for (int i = 0; i < StorageServerStateData::kChannelCount; ++i) {
        const VEX_CHANNELSTATE_V30& channel = state->struChanStatic[i];
        result.recordState[i] = channel.byRecordStatic;
        result.signalState[i] = channel.bySignalStatic;
        result.hardwareState[i] = channel.byHardwareStatic;
        result.linkCount[i] = channel.dwLinkNum;
        result.ipLinkCount[i] = channel.dwIPLinkNum;
    }
    return true;
}

bool StorageServerSetupAlarmChan(StorageServerGuard& result, int loginID)
{
    result = StorageServerGuard();
    VEX_SETUPALARM_PARAM param;
    std::memset(&param, 0, sizeof(param));
    reinterpret_cast<unsigned char*>(&param)[4] = 3;
    result.handle = VEX_SetupAlarmChan_V41(loginID, &param);
    if (result.handle == -1) {
        result.code1 = 1;
        result.code2 = SdkError();
        return false;
    }
    return true;
}

} // namespace orka6300
