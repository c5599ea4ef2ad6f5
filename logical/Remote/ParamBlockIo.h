#pragma once

// Block reads and writes shared by the parameter accessors.

#include <cstdint>
#include <cstring>

namespace orka6300 {
namespace remote {

// What a refused SDK call gives the caller: -1, or the SDK's error code.
enum class OnFailure
{
    MinusOne,
    SdkCode
};

int FailureResult(OnFailure onFailure);

// Reads `size` bytes straight into `into`; true on success.
bool ReadInto(int loginID, unsigned int command, int channel, void* into, unsigned int size);

// Reads a block into a zeroed local block (its first word preset to the
// size when asked) and copies it to `out` on success only; 0 on success.
int ReadBlock(int loginID, unsigned int command, int channel, void* out, unsigned int size,
              OnFailure onFailure = OnFailure::MinusOne, bool presetSizeWord = false);

// Sends the caller's block; 0 on success. Null block: -1.
int WriteBlock(int loginID, unsigned int command, int channel, const void* block, unsigned int size,
               OnFailure onFailure = OnFailure::MinusOne);

// As WriteBlock, after writing the block size into the block's first word
// (also when the write then fails).
int WriteBlockWithSize(int loginID, unsigned int command, int channel, void* block, unsigned int size,
                       OnFailure onFailure = OnFailure::MinusOne);

inline void PutSizeWord(void* block, std::uint32_t size) { std::memcpy(block, &size, sizeof size); }

inline std::uint32_t SizeWord(const void* block)
{
    std::uint32_t size;
    std::memcpy(&size, block, sizeof size);
    return size;
}

} // namespace remote
} // namespace orka6300
