/*
 * Asks the file system for its size and free space, climbing from the given path towards the root
 * until a query succeeds.
 */
#include "Base/DiskDriveUtil.h"

#include <sys/statvfs.h>

namespace Base {
namespace DiskDriveUtil {

int GetLocalDriveSpace(const std::string& drive, std::uint64_t& totalBytes, std::uint64_t& freeBytes)
{
    totalBytes = 0;
    freeBytes = 0;
    if (drive.empty())
        return -1;
    std::string path = drive;
    for (;;) {
        struct statvfs st;
        if (statvfs(path.c_str(), &st) == 0) {
            totalBytes = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
            // f_bavail counts the blocks open to ordinary users, without those reserved for root.
            freeBytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
            return 0;
        }
        // Try the nearest existing parent of an absolute path.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const std::size_t slash = path.rfind('/');
        // A relative path is not climbed, and a failure at the root itself ends the loop.
        if (path.empty() || path[0] != '/' || slash == std::string::npos || path == "/")
            return -1;
        // /data/a/b is followed by /data/a, then /data, then the root.
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

int GetLocalDriveSpace(const std::string& drive, unsigned long long& totalBytes, unsigned long long& freeBytes)
{
    // The local types select the overload above; with the caller's own types this one would call
    // itself.
    std::uint64_t total = 0, freeSpace = 0;
    const int rc = GetLocalDriveSpace(drive, total, freeSpace);
    totalBytes = total;
    freeBytes = freeSpace;
    return rc;
}

} // namespace DiskDriveUtil
} // namespace Base
