// Feeds arbitrary "devices/devices.json" files to the simulated device
// network's reader.
#include "VexNetSDK/VexSim.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_file = "/tmp/orka-devicesfuzz-" + std::to_string(::getpid()) + ".json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *out = std::fopen(g_file.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    VexSim::LoadDevicesFile(g_file);
    VexSim::Reset();
    return 0;
}
