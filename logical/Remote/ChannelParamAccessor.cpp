/*
 * Reads and writes channel settings as raw blocks of fixed size, each tied to an SDK command.
 * Plain parameters move a whole block between caller and device. Picture and auxiliary alarm
 * settings are parts of a larger block, so a change reads the block, patches the bytes concerned
 * and writes it all back. The methods work on local buffers and the caller's memory and share no
 * state. The caller's buffer must match the size given for the command, since the pointers carry
 * no length.
 */
#include "logical/Remote/ChannelParamAccessor.h"

#include <vector>

#include "VexNetSDK/VexNetSDK.h"
#include "logical/Remote/ParamBlockIo.h"

using namespace orka6300::remote;

namespace {

const int kHolidayListEntries = 32;
const int kHolidayListEntrySize = 68;
// The entries take 4 + 32 * 68 = 2180 bytes; the other 160 follow them and are not examined here.
const unsigned int kHolidayListSize = 2340;
const unsigned int kLeadingWord = 4;
// Counted from the start of an entry, whose first byte is its type. Copies start here, so the type
// and the three bytes after it survive an update.
const unsigned int kAuxPayloadAt = 4;
// Counted from the start of a sub-entry, not of the entry around it.
const int kSubEntryNumberAt = 33;
const int kSubEntriesPerEntry = 8;

// Negative channels are refused before the device is asked. A query that needs channel -1, such as
// GetParam1240, has to bypass this helper.
int Read(int loginID, int channel, unsigned int command, void* out, unsigned int size)
{
    return channel < 0 ? -1 : ReadBlock(loginID, command, channel, out, size);
}

// onFailure selects what a failed device write returns; a negative channel gives -1 in either
// mode.
int WriteSized(int loginID, int channel, unsigned int command, void* block, unsigned int size,
               OnFailure onFailure = OnFailure::MinusOne)
{
    return channel < 0 ? -1 : WriteBlockWithSize(loginID, command, channel, block, size, onFailure);
}

// Fetches the whole picture block even for a small slice. Offset and length must stay inside
// kPictureBlockSize, as they are not checked; the callers pass matching constants.
int GetPictureSlice(int loginID, int channel, void* out, unsigned int offset, unsigned int length)
{
    if (loginID < 0 || channel < 0 || out == nullptr)
        return -1;
    std::vector<unsigned char> block(CChannelParamAccessor::kPictureBlockSize, 0);
    // A failed read returns before the copy, so out keeps its old content.
    if (!ReadInto(loginID, VEX_GET_PICCFG_V30, channel, block.data(), block.size()))
        return -1;
    std::memcpy(out, &block[offset], length);
    return 0;
}

// The rest of the block goes back as the device delivered it.
int SetPictureSlice(int loginID, int channel, const void* slice, unsigned int offset, unsigned int length)
{
    if (loginID < 0 || channel < 0 || slice == nullptr)
        return -1;
    std::vector<unsigned char> block(CChannelParamAccessor::kPictureBlockSize, 0);
    // The block must come from the device first: writing back the zeroed buffer would clear every
    // picture setting outside the slice.
    if (!ReadInto(loginID, VEX_GET_PICCFG_V30, channel, block.data(), block.size()))
        return -1;
    std::memcpy(&block[offset], slice, length);
    return VEX_SetDVRConfig(loginID, VEX_SET_PICCFG_V30, channel, block.data(), block.size()) ? 0 : -1;
}

// Entries follow the leading word without gaps, so entry 0 starts at byte 4. k must be below
// kAuxAlarmEntryCount.
unsigned char* AuxEntry(std::vector<unsigned char>& block, int k)
{
    return &block[kLeadingWord + k * CChannelParamAccessor::kAuxAlarmEntrySize];
}

// Reads the auxiliary alarm block, lets `change` edit it and writes it back.
template <class Change>
int UpdateAuxAlarmBlock(int loginID, int channel, const void* data, Change change)
{
    // Checking data here, before change runs, lets the lambdas copy from it without a test of
    // their own.
    if (loginID < 0 || channel < 0 || data == nullptr)
        return -1;
    std::vector<unsigned char> block(CChannelParamAccessor::kAuxAlarmBlockSize, 0);
    if (!ReadInto(loginID, VEX_IPC_GET_AUX_ALARMCFG, channel, block.data(), block.size()))
        return -1;
    // Edits only the local copy. It returns nothing, so the write below happens whether or not an
    // entry matched.
    change(block);
    return VEX_SetDVRConfig(loginID, VEX_IPC_SET_AUX_ALARMCFG, channel, block.data(), block.size()) ? 0 : -1;
}

// Copies the payload into the first entry of the type; without one the block stays as read.
int UpdateFirstAuxEntry(int loginID, int channel, unsigned char type, const void* payload, unsigned int length)
{
    // A result of 0 means that the read and the write worked, not that an entry of the type was
    // found. The payload must hold at least length bytes.
    return UpdateAuxAlarmBlock(loginID, channel, payload, [=](std::vector<unsigned char>& block) {
        for (int k = 0; k < CChannelParamAccessor::kAuxAlarmEntryCount; ++k) {
            unsigned char* entry = AuxEntry(block, k);
            if (entry[0] == type) {
                std::memcpy(entry + kAuxPayloadAt, payload, length);
                // Leaves the lambda, not the outer function: later entries of the same type stay
                // unchanged and the block is still written.
                return;
            }
        }
    });
}

} // namespace

int CChannelParamAccessor::GetParam1004(int loginID, int channel, void* block) const
{
    return Read(loginID, channel, 1004, block, 508);
}
int CChannelParamAccessor::SetParam1005(int loginID, int channel, void* block) const
{
    return WriteSized(loginID, channel, 1005, block, 508);
}
int CChannelParamAccessor::GetParam1252(int loginID, int channel, void* block) const
{
    return Read(loginID, channel, 1252, block, 92);
}
// Unlike most setters here, this one asks for the SDK's code on a failed write, so callers should
// test for nonzero rather than for -1.
int CChannelParamAccessor::SetParam1253(int loginID, int channel, void* block) const
{
    return WriteSized(loginID, channel, 1253, block, 92, OnFailure::SdkCode);
}
int CChannelParamAccessor::GetParam1282(int loginID, int channel, void* block) const
{
    return Read(loginID, channel, 1282, block, 596);
}
int CChannelParamAccessor::SetParam1283(int loginID, int channel, void* block) const
{
    return WriteSized(loginID, channel, 1283, block, 596);
}
int CChannelParamAccessor::GetParam1280(int loginID, int channel, void* block) const
{
    return Read(loginID, channel, 1280, block, 1840);
}
int CChannelParamAccessor::SetParam1281(int loginID, int channel, void* block) const
{
    return WriteSized(loginID, channel, 1281, block, 1840);
}
int CChannelParamAccessor::GetParam6118(int loginID, int channel, void* block) const
{
    return Read(loginID, channel, 6118, block, 36);
}
int CChannelParamAccessor::SetParam6119(int loginID, int channel, void* block) const
{
    return WriteSized(loginID, channel, 6119, block, 36);
}

// The command is not checked, so it must be a read command whose block is kLinkBlockSize bytes
// long.
int CChannelParamAccessor::GetParamByCommand(int loginID, int channel, int command, void* block) const
{
    return Read(loginID, channel, static_cast<unsigned int>(command), block, kLinkBlockSize);
}

// Takes the write command, which is a different number from the read command in the fixed pairs
// above, such as 1004 and 1005.
int CChannelParamAccessor::SetParamByCommand(int loginID, int channel, int command, void* block) const
{
    return WriteSized(loginID, channel, static_cast<unsigned int>(command), block, kLinkBlockSize, OnFailure::SdkCode);
}

int CChannelParamAccessor::GetMotionDetection(int loginID, int channel, void* motion) const
{
    return GetPictureSlice(loginID, channel, motion, kMotionOffset, kMotionSize);
}

// Reading with GetMotionDetection, editing and passing the result back here keeps the fields the
// caller does not know.
int CChannelParamAccessor::SetMotionDetection(int loginID, int channel, const void* motion) const
{
    return SetPictureSlice(loginID, channel, motion, kMotionOffset, kMotionSize);
}

int CChannelParamAccessor::GetVideoLossDetection(int loginID, int channel, void* videoLoss) const
{
    return GetPictureSlice(loginID, channel, videoLoss, kVideoLossOffset, kVideoLossSize);
}

int CChannelParamAccessor::SetVideoLossDetection(int loginID, int channel, const void* videoLoss) const
{
    return SetPictureSlice(loginID, channel, videoLoss, kVideoLossOffset, kVideoLossSize);
}

int CChannelParamAccessor::GetTamperDetection(int loginID, int channel, void* tamper) const
{
    return GetPictureSlice(loginID, channel, tamper, kTamperOffset, kTamperSize);
}

int CChannelParamAccessor::SetTamperDetection(int loginID, int channel, const void* tamper) const
{
    return SetPictureSlice(loginID, channel, tamper, kTamperOffset, kTamperSize);
}

// Delivers the whole block, leading word and all entries, so the caller needs room for
// kAuxAlarmBlockSize bytes.
int CChannelParamAccessor::GetAuxAlarmConfig(int loginID, int channel, void* block) const
{
    return ReadBlock(loginID, VEX_IPC_GET_AUX_ALARMCFG, channel, block, kAuxAlarmBlockSize);
}

int CChannelParamAccessor::UpdateAuxAlarmConfig(int loginID, int channel, const void* pir) const
{
    return UpdateFirstAuxEntry(loginID, channel, 1, pir, 264);
}

// Replaces the payload of the first type 2 entry as a whole, sub-entries included;
// UpdateAuxAlarmConfig3 changes a single one.
int CChannelParamAccessor::UpdateAuxAlarmConfig2(int loginID, int channel, const void* payload) const
{
    return UpdateFirstAuxEntry(loginID, channel, 2, payload, 1888);
}

// The suffix is not the type: this method looks for type 3, while UpdateAuxAlarmConfig3 works on
// type 2.
int CChannelParamAccessor::UpdateAuxAlarmConfig4(int loginID, int channel, const void* payload) const
{
    return UpdateFirstAuxEntry(loginID, channel, 3, payload, kAuxAlarmSubEntrySize);
}

// Replaces the sub-entry that carries the given number, wherever it stands among the eight. Number
// 5 is searched for in the number bytes and is not used as an index.
int CChannelParamAccessor::UpdateAuxAlarmConfig3(int loginID, int channel, int number, const void* subEntry) const
{
    if (number < 0 || number > kAuxAlarmMaxSubEntryNumber)
        return -1;
    return UpdateAuxAlarmBlock(loginID, channel, subEntry, [=](std::vector<unsigned char>& block) {
        for (int k = 0; k < kAuxAlarmEntryCount; ++k) {
            unsigned char* entry = AuxEntry(block, k);
            // Unlike UpdateFirstAuxEntry, the search goes on after a match, so each type 2 entry
            // is updated.
            if (entry[0] != 2)
                continue;
            for (int s = 0; s < kSubEntriesPerEntry; ++s) {
                unsigned char* sub = entry + kAuxPayloadAt + s * kAuxAlarmSubEntrySize;
                if (sub[kSubEntryNumberAt] == number) {
                    // The number byte is overwritten too, so subEntry should carry the same number
                    // or the next call will not find it.
                    std::memcpy(sub, subEntry, kAuxAlarmSubEntrySize);
                    // Ends the search in this entry only; the outer loop continues.
                    break;
                }
            }
        }
    });
}

// Tells whether some entry of the list has a nonzero first byte. False also covers a failed read,
// so it does not prove that the list is empty.
bool CChannelParamAccessor::GetParam1240(int loginID) const
{
    std::vector<unsigned char> block(kHolidayListSize, 0);
    if (!ReadInto(loginID, 1240, -1, block.data(), block.size()))
        return false;
    for (int i = 0; i < kHolidayListEntries; ++i) {
        // Tests the first byte of each entry: byte 4 for entry 0, byte 72 for entry 1, up to byte
        // 2112 for entry 31.
        if (block[kLeadingWord + i * kHolidayListEntrySize] != 0)
            return true;
    }
    return false;
}
