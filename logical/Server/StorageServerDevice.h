#pragma once

// The storage-server device operations: stateless calls of the device SDK
// made on the logic work thread by the storage-server tasks.

#include <string>
#include <vector>

#include "logical/Common/ElementStruct.h"
#include "logical/Server/StorageServerData.h"

namespace orka6300 {

// Device type codes accepted as storage servers.
const int kStorageServerTypeCodes[] = {202, 203};

// Logs the server in, directly (mode 0) or through a resolve server (modes 2
// and 3). On failure the result holds login ID -1 and the code pair: (0, 119)
// an address that does not resolve, (1, SDK code) a failed resolve or login,
// (0, 100) a device that is not a storage server (its login is closed again).
bool StorageServerSDKLogin(StorageServerLoginData& result, const DeviceLoginInfo& loginInfo);

// Reads the work state; on failure the result holds (1, SDK code).
bool StorageServerGetWorkState(StorageServerStateData& result, int loginID);

// Opens the alarm channel; on failure the handle stays -1 with (1, SDK code).
bool StorageServerSetupAlarmChan(StorageServerGuard& result, int loginID);

// The addresses a host name resolves to, as text ("a.b.c.d" or eight
// ":"-separated hexadecimal groups); empty for an empty name or a failed
// lookup (last error (6, runtime code)).
std::vector<std::string> LookupHostAddresses(const std::string& hostName);

} // namespace orka6300
