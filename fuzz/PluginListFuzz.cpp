// Feeds arbitrary "Plugin.xml" files to the plug-in list reader.
#include "controller/plugin/PluginListReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_file = "/tmp/orka-pluginfuzz-" + std::to_string(::getpid()) + ".xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *out = std::fopen(g_file.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    std::vector<std::string> apps, managers;
    std::vector<int> drags;
    orka6300::PluginListReader::Read(g_file, apps, drags, managers);
    if (apps.size() != drags.size())
        std::abort();
    return 0;
}
