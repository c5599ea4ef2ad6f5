// Feeds arbitrary archives to the import's unpacker. Traps (aborts) on
// anything written outside the destination folder and on any entry that is
// not a plain file or folder.
#include "DatabaseUpdate/ZipAndUnzip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_root;

// Removes a tree; aborts on links and other special files when check is set.
void Clear(const std::string& path, bool check)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    Clear(path + "/" + name, check);
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
        return;
    }
    if (check && !S_ISREG(st.st_mode))
        std::abort();
    ::unlink(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/orka-zipfuzz-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir)
        std::abort();
    g_root = dir;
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
    Clear(dest, true);
    return 0;
}
