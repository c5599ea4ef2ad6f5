#pragma once

// Records the storage-server device operations fill on the logic work thread
// and the network data hub carries to the GUI thread (as Qt meta types under
// these names). Codes: a (category, code) pair as Base::Error keeps it;
// category 0 the system's own codes, 1 device SDK codes.

#include <cstdint>
#include <string>

struct StorageServerLoginData
{
    int loginID = -1;
    std::string serialNumber;
    int deviceTypeCode = -1;
    int startChannel = 0;
    std::string deviceIP; // the address the login went to
    std::uint16_t port = 0;
    int code1 = 0;
    int code2 = 0;

    bool IsFailed() const { return code1 != 0 || code2 != 0; }
};

struct StorageServerStateData
{
    static const int kChannelCount = 64;

    std::uint32_t totalCapacity = 0; // summed over the disks
    std::uint32_t totalFree = 0;
    std::uint16_t recordState[kChannelCount] = {};
    std::uint16_t signalState[kChannelCount] = {};
    std::uint16_t hardwareState[kChannelCount] = {};
    std::uint32_t linkCount[kChannelCount] = {};
    std::uint32_t ipLinkCount[kChannelCount] = {};
    int code1 = 0;
    int code2 = 0;
};

struct StorageServerGuard
{
    int handle = -1; // alarm channel handle, -1 = none
    int code1 = 0;
    int code2 = 0;
};
