#pragma once

// The fuzz input as a file, for readers that take a path: one file for the
// process under /tmp, rewritten for each input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzz {

// name: the target's part of the file name ("pluginfuzz.xml").
inline const std::string& WriteInputFile(const char* name, const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/orka-" + std::to_string(::getpid()) + "-" + name;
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
