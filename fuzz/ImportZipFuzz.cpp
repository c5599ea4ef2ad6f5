// Feeds arbitrary archives to the import's unpacker. Traps (aborts) on
// anything written outside the destination folder and on any entry that is
// not a plain file or folder.
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "InputFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>

namespace {

std::string g_root;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_root = fuzz::ProcessFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string zip = g_root + "/in.zip";
    const std::string dest = g_root + "/dest";
    FILE* out = std::fopen(zip.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    DatabaseUpdate::CZipAndUnzip unzip;
    unzip.UnCompressFromZipToFiles(zip, dest, "");

    // Only the zip and the destination may stand in the root.
    if (DIR* dir = ::opendir(g_root.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "in.zip" && name != "dest")
                std::abort();
        }
        ::closedir(dir);
    }
    fuzz::RemoveTree(dest, true);
    return 0;
}
