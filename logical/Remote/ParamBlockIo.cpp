/*
 * Wraps the SDK's configuration get and set calls with argument checks and a selectable failure
 * result. Reads pass through a local buffer, while writes hand the caller's block straight to the
 * SDK. No state is kept between calls.
 */
#include "logical/Remote/ParamBlockIo.h"

#include <vector>

#include "VexNetSDK/VexNetSDK.h"

namespace orka6300 {
namespace remote {

// Call this straight after the failed SDK call, since a further SDK call may replace the code it
// reads.
int FailureResult(OnFailure onFailure)
{
    return onFailure == OnFailure::SdkCode ? static_cast<int>(VEX_GetLastError()) : -1;
}

bool ReadInto(int loginID, unsigned int command, int channel, void* into, unsigned int size)
{
    unsigned int returned = 0;
    return VEX_GetDVRConfig(loginID, command, channel, into, size, &returned);
}

int ReadBlock(int loginID, unsigned int command, int channel, void* out, unsigned int size, OnFailure onFailure,
              bool presetSizeWord)
{
    // A null out buffer would be written through; refuse it before asking the device.
    if (loginID < 0 || out == nullptr)
        return -1;
    // The whole block is copied out on success, so bytes the SDK leaves unfilled reach the caller
    // as zeros.
    std::vector<unsigned char> block(size, 0);
    if (presetSizeWord)
        PutSizeWord(block.data(), size);
    if (!ReadInto(loginID, command, channel, block.data(), size))
        return FailureResult(onFailure);
    std::memcpy(out, block.data(), size);
    return 0;
}

int WriteBlock(int loginID, unsigned int command, int channel, const void* block, unsigned int size,
               OnFailure onFailure)
{
    if (loginID < 0 || block == nullptr)
        return -1;
    if (!VEX_SetDVRConfig(loginID, command, channel, block, size))
        return FailureResult(onFailure);
    return 0;
}

int WriteBlockWithSize(int loginID, unsigned int command, int channel, void* block, unsigned int size,
                       OnFailure onFailure)
{
    // WriteBlock repeats this check, but the size word is written through the pointer before that.
    if (loginID < 0 || block == nullptr)
        return -1;
    PutSizeWord(block, size);
    return WriteBlock(loginID, command, channel, block, size, onFailure);
}

} // namespace remote
} // namespace orka6300
