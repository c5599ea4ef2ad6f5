#pragma once

// The files a fuzz target makes: all in one folder of the process's own in
// the temporary folder ($TMPDIR, else /tmp), removed with what it holds when
// the run ends. A run stopped at a finding ends without that:
// scripts/fuzz.sh gives each run a temporary folder it removes itself.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

// Removes a tree; with trapSpecial, aborts on a link or another special file in it.
inline void RemoveTree(const std::string& path, bool trapSpecial = false)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    RemoveTree(path + "/" + name, trapSpecial);
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
        return;
    }
    if (trapSpecial && !S_ISREG(st.st_mode))
        std::abort();
    ::unlink(path.c_str());
}

// The process's folder, made at the first call and removed at exit.
inline const std::string& ProcessFolder()
{
    // Kept whole until the exit handler has run (a static string's own
    // destructor would run first).
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orka-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr)
            std::abort();
        const std::string* made = new std::string(name.data());
        std::atexit([] { RemoveTree(ProcessFolder()); });
        return made;
    }();
    return *folder;
}

// The fuzz input as a file, for readers that take a path: one file in the
// process's folder, rewritten for each input. name: the target's part of
// the file name ("pluginfuzz.xml").
inline const std::string& WriteInputFile(const char* name, const uint8_t* data, size_t size)
{
    static const std::string path = ProcessFolder() + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        std::abort();
    if (size != 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    if (std::fclose(out) != 0)
        std::abort();
    return path;
}

} // namespace fuzz
