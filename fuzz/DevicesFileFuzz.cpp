// Feeds arbitrary "devices/devices.json" files to the simulated device
// network's reader.
#include "VexNetSDK/VexSim.h"

#include "InputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VexSim::LoadDevicesFile(fuzz::WriteInputFile("devicesfuzz.json", data, size));
    VexSim::Reset();
    return 0;
}
