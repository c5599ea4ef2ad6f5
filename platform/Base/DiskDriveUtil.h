#pragma once

#include <cstdint>
#include <string>

namespace Base {
namespace DiskDriveUtil {

// Total and free space, in bytes, of the file system that holds `drive` (a
// folder path; when it does not exist, its nearest existing parent). Returns 0
// on success, -1 on failure (outputs then 0).
int GetLocalDriveSpace(const std::string& drive, std::uint64_t& totalBytes, std::uint64_t& freeBytes);
// The same for callers that hold the sizes as unsigned long long (quint64).
int GetLocalDriveSpace(const std::string& drive, unsigned long long& totalBytes, unsigned long long& freeBytes);

} // namespace DiskDriveUtil
} // namespace Base
