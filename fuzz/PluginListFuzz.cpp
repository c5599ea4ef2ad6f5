// Feeds arbitrary "Plugin.xml" files to the plug-in list reader.
#include "controller/plugin/PluginListReader.h"

#include <string>
#include <vector>

#include "InputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> apps, managers;
    std::vector<int> drags;
    orka6300::PluginListReader::Read(fuzz::WriteInputFile("pluginfuzz.xml", data, size), apps, drags, managers);
    if (apps.size() != drags.size())
        std::abort();
    return 0;
}
