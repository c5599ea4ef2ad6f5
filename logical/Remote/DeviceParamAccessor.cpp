/*
 * Reads and writes parameter blocks of a logged-in device through the device SDK and turns version
 * words into display text. The plain get and set methods fix a command number, a channel and a
 * byte size and hand them to the small helpers at the top, which also decide whether a failed call
 * gives -1 or the SDK's error code. Alarm reads take a longer path: the device configuration gives
 * the analog count, the IP table gives the remaining inputs or outputs, and then the slots found
 * present are fetched. SDK calls that take a typed record go through one template, which fills a
 * local record and copies it out on success. No state is kept between calls, so the login ID and
 * the buffers come from the caller, and a buffer must be at least as large as the size fixed here
 * for its command.
 */
#include "logical/Remote/DeviceParamAccessor.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "VexNetSDK/VexNetSDK.h"
#include "logical/Remote/ParamBlockIo.h"
#include "zut/zut.h"

using namespace orka6300::remote;

namespace {

// Channel number sent with commands that address the device as a whole. It is why the per-channel
// helpers must turn negative channels away: a stray -1 would otherwise become a device-wide
// request.
const int kWholeDevice = -1;
// Channel used by the 1130/1131 pair in place of -1. As an int it is 65535, so the two values are
// not interchangeable.
const int kExceptionExChannel = 0xFFFF;

// Layout of an IP alarm table: 4 leading bytes, then entries of 20 bytes whose first byte is
// nonzero when the entry is in use. Entry 2, for example, starts at byte 4 + 2 * 20 = 44.
const unsigned int kIpTableHead = 4;
const unsigned int kIpTableEntrySize = 20;
// Alarm numbers from 32 up belong to the IP table, so number 32 is entry 0 and number 40 is entry
// 8.
const int kFirstIpAlarm = 32;

// Byte offsets in the device configuration block.
const int kAnalogAlarmInCountAt = 116;
const int kAnalogAlarmOutCountAt = 117;
// Nonzero when the device has an IP alarm table worth asking for. Being at offset 131, it needs a
// configuration buffer of at least 132 bytes.
const int kIpFlagAt = 131;

int Read(int loginID, unsigned int command, int channel, void* out, unsigned int size)
{
    return ReadBlock(loginID, command, channel, out, size);
}

// Same read as Read, but a failure is reported as the SDK's error code instead of -1. Callers of
// methods built on this must test for nonzero, not for -1.
int ReadCode(int loginID, unsigned int command, int channel, void* out, unsigned int size)
{
    return ReadBlock(loginID, command, channel, out, size, OnFailure::SdkCode);
}

int Write(int loginID, unsigned int command, int channel, const void* block, unsigned int size)
{
    return WriteBlock(loginID, command, channel, block, size);
}

// Rejects a negative channel before any SDK call, because -1 is also the whole-device channel and
// would change the meaning of the request.
int ReadChannel(int loginID, unsigned int command, int channel, void* out, unsigned int size)
{
    return channel < 0 ? -1 : Read(loginID, command, channel, out, size);
}

// Write counterpart of ReadChannel: without the test, a channel of -1 would send one channel's
// block as a device-wide setting.
int WriteChannel(int loginID, unsigned int command, int channel, const void* block, unsigned int size)
{
    return channel < 0 ? -1 : Write(loginID, command, channel, block, size);
}

// Reads straight into the caller's block.
int ReadDirect(int loginID, unsigned int command, int channel, void* block, unsigned int size)
{
    // Checked here because the SDK read works on the caller's memory with no local copy in
    // between. For the same reason, callers should not count on the old contents surviving a
    // failed read.
    if (loginID < 0 || block == nullptr)
        return -1;
    return ReadInto(loginID, command, channel, block, size) ? 0 : -1;
}

// One of the SDK's typed reads into a zeroed local record, copied out on success.
template <class Record, class Call>
int ReadRecord(int loginID, void* out, Call call, OnFailure onFailure = OnFailure::MinusOne,
               bool presetSizeWord = false)
{
    // Tested before the allocation, so bad arguments cost nothing and give -1 even when the caller
    // asked for SDK error codes.
    if (loginID < 0 || out == nullptr)
        return -1;
    // Some records are tens of kilobytes: keep them off the caller's stack.
    std::unique_ptr<Record> record(new Record());
    // For records whose first 32-bit word must already hold their size when the SDK is called. The
    // size is that of the SDK's own type, so it follows the SDK header in use.
    if (presetSizeWord)
        PutSizeWord(record.get(), sizeof(Record));
    // Leaves before the copy, so a refused read does not touch the caller's block.
    if (!call(record.get()))
        return FailureResult(onFailure);
    // Copies the full SDK record, so the caller's buffer must hold sizeof(Record) bytes; no size
    // is passed in to check this against.
    std::memcpy(out, record.get(), sizeof(Record));
    return 0;
}

// Decides whether an alarm number exists on the device. With an analog count of 16, numbers 0 to
// 15 are present, 16 to 31 are not, and 33 is present when byte 4 + 1 * 20 = 24 of the IP table is
// nonzero. Callers pass numbers from 0 up, and the table must hold at least its 4 leading bytes,
// since the size subtraction is unsigned.
bool IsPresent(int number, int analogCount, const std::vector<unsigned char>& ipTable)
{
    if (number < analogCount)
        return true;
    // The gap between the last analog number and 32 belongs to nothing. Returning here also keeps
    // the subtraction below from going negative.
    if (number < kFirstIpAlarm)
        return false;
    // Compare entry numbers, not offsets: the offset of a huge number wraps.
    const unsigned int entry = static_cast<unsigned int>(number - kFirstIpAlarm);
    if (entry >= (ipTable.size() - kIpTableHead) / kIpTableEntrySize)
        return false;
    // An all-zero table therefore means no IP alarms at all, which is what the inventory read
    // relies on when the table is not fetched.
    return ipTable[kIpTableHead + entry * kIpTableEntrySize] != 0;
}

// The device configuration and the IP alarm table that the alarm input and
// output reads start from.
struct AlarmInventory
{
    // Count of analog inputs or outputs, depending on the offset it was read from. It comes from a
    // single byte, so it lies between 0 and 255.
    int analogCount = 0;
    // Raw IP table, sized by the read below even when the device has none, so that it can be
    // searched and copied out without a special case.
    std::vector<unsigned char> ipTable;
};

// Fills the inventory for inputs or outputs, chosen by the count offset and the table command,
// which must belong together. False means the device configuration itself could not be read;
// without it no slot can be judged present, so callers give up.
bool ReadAlarmInventory(int loginID, int countAt, unsigned int ipTableCommand, unsigned int ipTableSize,
                        AlarmInventory& inventory)
{
    unsigned char config[CDeviceParamAccessor::kDeviceConfigSize] = {};
    if (!ReadInto(loginID, VEX_GET_DEVICECFG, kWholeDevice, config, sizeof config))
        return false;
    inventory.analogCount = config[countAt];
    // Zeroed at full size before the flag is looked at. With the flag at 0 the table stays zero,
    // IsPresent finds no IP entry, and the later copy to the caller still has ipTableSize bytes to
    // take.
    inventory.ipTable.assign(ipTableSize, 0);
    // An unreadable IP table counts as empty.
    if (config[kIpFlagAt] != 0)
        ReadBlock(loginID, ipTableCommand, 0, inventory.ipTable.data(), ipTableSize);
    return true;
}

// Reads every present slot of `count`; slots not read stay zero.
int ReadAlarmSlots(int loginID, int countAt, unsigned int ipTableCommand, unsigned int ipTableSize, int count,
                   unsigned int configCommand, unsigned int configSize, unsigned int linkCommand, void* configs,
                   void* ipTable, void* linkConfigs)
{
    // The link buffer is left out of this test on purpose: null there means the caller does not
    // want link blocks, and they are then not requested.
    if (loginID < 0 || configs == nullptr || ipTable == nullptr)
        return -1;
    const unsigned int linkSize = CDeviceParamAccessor::kLinkConfigSize;
    // Results are collected locally and copied out at the end, so a failed inventory read returns
    // -1 with all the caller's buffers unchanged.
    std::vector<unsigned char> configSlots(count * configSize, 0);
    std::vector<unsigned char> linkSlots(linkConfigs != nullptr ? count * linkSize : 0, 0);
    AlarmInventory inventory;
    if (!ReadAlarmInventory(loginID, countAt, ipTableCommand, ipTableSize, inventory))
        return -1;
    for (int i = 0; i < count; ++i) {
        // Absent numbers are skipped without asking the device, which leaves a zero slot at their
        // index. Slot positions therefore match alarm numbers: input 5 is at 5 * configSize
        // whether or not input 4 exists.
        if (!IsPresent(i, inventory.analogCount, inventory.ipTable))
            continue;
        // The result is not checked, so one unreadable slot does not stop the others and the whole
        // call still gives 0. A caller can tell filled slots from empty ones by the size word, as
        // the set methods do.
        ReadInto(loginID, configCommand, i, &configSlots[i * configSize], configSize);
        if (linkConfigs != nullptr)
            ReadInto(loginID, linkCommand, i, &linkSlots[i * linkSize], linkSize);
    }
    // The caller's arrays must hold count slots each: count * configSize bytes here and count *
    // kLinkConfigSize bytes for the link blocks.
    std::memcpy(configs, configSlots.data(), configSlots.size());
    if (linkConfigs != nullptr)
        std::memcpy(linkConfigs, linkSlots.data(), linkSlots.size());
    std::memcpy(ipTable, inventory.ipTable.data(), ipTableSize);
    return 0;
}

// Reads one alarm input's block (zero when absent or unreadable) into `out`.
int ReadOneAlarmInBlock(int loginID, int input, unsigned int command, unsigned int size, void* out, void* ipTableOut)
{
    // The input is tested because IsPresent treats anything below the analog count as present,
    // which would include a negative number.
    if (loginID < 0 || input < 0 || out == nullptr)
        return -1;
    AlarmInventory inventory;
    if (!ReadAlarmInventory(loginID, kAnalogAlarmInCountAt, VEX_GET_IPALARMINCFG,
                            CDeviceParamAccessor::kIpAlarmInTableSize, inventory))
        return -1;
    // An absent input ends as a block of zeros with result 0, not as an error. Sent back
    // unchanged, such a block has a size word of 0 and the set methods skip it.
    std::vector<unsigned char> block(size, 0);
    if (IsPresent(input, inventory.analogCount, inventory.ipTable))
        ReadInto(loginID, command, input, block.data(), size);
    std::memcpy(out, block.data(), size);
    // Null when the caller asked for the block alone; the table was still needed to judge whether
    // the input is present.
    if (ipTableOut != nullptr)
        std::memcpy(ipTableOut, inventory.ipTable.data(), inventory.ipTable.size());
    return 0;
}

// Writes an alarm block unless its size word shows it was never filled by a read.
int WriteFilledBlock(int loginID, unsigned int command, int channel, const void* block, unsigned int size)
{
    if (loginID < 0 || block == nullptr)
        return -1;
    // Zero is returned without an SDK call, so a caller that saves a whole array of slots can pass
    // the empty ones too. It also means that 0 covers both a written block and a skipped one.
    if (SizeWord(block) == 0)
        return 0;
    return Write(loginID, command, channel, block, size);
}

// Splits the current local time for trace lines. Minute and second go through the time zone;
// milliseconds are the remainder of the time since the epoch, so 1700000000123 ms gives 123.
void ClockParts(int& minute, int& second, int& millisecond)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local = {};
    // The reentrant form fills a local struct, so threads tracing at the same time do not share a
    // buffer.
    localtime_r(&t, &local);
    minute = local.tm_min;
    second = local.tm_sec;
    millisecond =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
}

// The format must take exactly four ints in this order: number, minute, second, millisecond. They
// go through a variable argument list, so a mismatch is not converted.
void OutputWithClock(const char* format, int number)
{
    int minute, second, millisecond;
    ClockParts(minute, second, millisecond);
    ZUT_OutputDebug(format, number, minute, second, millisecond);
}

// Remote control commands with a block that carries its own size. The size word is written into
// the caller's block, which is why the block is not const, and it stays there even if the command
// is refused.
int RemoteControlSized(int loginID, int command, void* block, unsigned int size)
{
    if (loginID < 0 || command < 0 || block == nullptr)
        return -1;
    PutSizeWord(block, size);
    return VEX_RemoteControl(loginID, static_cast<unsigned int>(command), block, size) ? 0 : -1;
}

// Appends the build as three decimal fields of at least two digits, taken from the upper 16 bits
// and the two low bytes. A build of 0x0E0A17 splits into 14, 10 and 23 and gives " build 141023".
std::string FormatBuild(std::string version, std::uint32_t build)
{
    char text[64];
    std::snprintf(text, sizeof text, " build %02d%02d%02d", static_cast<int>(build >> 16),
                  static_cast<int>((build >> 8) & 0xFF), static_cast<int>(build & 0xFF));
    return version + text;
}

// Reads the version as two 16-bit halves: 0x00030012 becomes "V3.18", since 0x12 is printed in
// decimal. The build text follows.
std::string FormatTwoPart(std::uint32_t version, std::uint32_t build)
{
    char text[32];
    std::snprintf(text, sizeof text, "V%d.%d", static_cast<int>(version >> 16), static_cast<int>(version & 0xFFFF));
    return FormatBuild(text, build);
}

} // namespace

// Reads the same 132 bytes in which the alarm inventory looks up its counts at 116 and 117 and its
// IP flag at 131.
int CDeviceParamAccessor::GetDeviceConfig(int loginID, void* block) const
{
    return Read(loginID, 100, kWholeDevice, block, 132);
}
int CDeviceParamAccessor::SetDeviceConfig(int loginID, const void* block) const
{
    return Write(loginID, 101, kWholeDevice, block, 132);
}
int CDeviceParamAccessor::GetParam1100(int loginID, void* block) const
{
    return Read(loginID, 1100, kWholeDevice, block, 180);
}
int CDeviceParamAccessor::SetParam1101(int loginID, const void* block) const
{
    return Write(loginID, 1101, kWholeDevice, block, 180);
}
int CDeviceParamAccessor::GetParam1000(int loginID, void* block) const
{
    return Read(loginID, 1000, kWholeDevice, block, 1956);
}
int CDeviceParamAccessor::SetParam1001(int loginID, const void* block) const
{
    return Write(loginID, 1001, kWholeDevice, block, 1956);
}
int CDeviceParamAccessor::GetParam1254(int loginID, void* block) const
{
    return Read(loginID, 1254, kWholeDevice, block, 1000);
}
int CDeviceParamAccessor::SetParam1255(int loginID, const void* block) const
{
    return Write(loginID, 1255, kWholeDevice, block, 1000);
}
int CDeviceParamAccessor::GetParam1161(int loginID, void* block) const
{
    return Read(loginID, 1161, kWholeDevice, block, 3848);
}
int CDeviceParamAccessor::SetParam1162(int loginID, const void* block) const
{
    return Write(loginID, 1162, kWholeDevice, block, 3848);
}
int CDeviceParamAccessor::GetParam1010(int loginID, void* block) const
{
    return ReadCode(loginID, 1010, kWholeDevice, block, 1900);
}
int CDeviceParamAccessor::SetParam1011(int loginID, const void* block) const
{
    return Write(loginID, 1011, kWholeDevice, block, 1900);
}
int CDeviceParamAccessor::GetParam224(int loginID, void* block) const
{
    return ReadCode(loginID, 224, kWholeDevice, block, 80);
}
int CDeviceParamAccessor::SetParam225(int loginID, const void* block) const
{
    return Write(loginID, 225, kWholeDevice, block, 80);
}
int CDeviceParamAccessor::GetParam1012(int loginID, void* block) const
{
    return ReadCode(loginID, 1012, kWholeDevice, block, 564);
}
// The block is not const because its size word is filled in before sending, so callers need not
// set it but will see it changed.
int CDeviceParamAccessor::SetParam1013(int loginID, void* block) const
{
    return WriteBlockWithSize(loginID, 1013, kWholeDevice, block, 564);
}
int CDeviceParamAccessor::GetParam307(int loginID, void* block) const
{
    return ReadCode(loginID, 307, kWholeDevice, block, 296);
}
// The number order is reversed for this pair: 306 writes and 307 reads. The same holds for 308 and
// 309 below, so do not derive one command from the other by adding 1 to the read.
int CDeviceParamAccessor::SetParam306(int loginID, void* block) const
{
    return WriteBlockWithSize(loginID, 306, kWholeDevice, block, 296);
}
int CDeviceParamAccessor::GetParam309(int loginID, void* block) const
{
    return Read(loginID, 309, kWholeDevice, block, 8);
}
int CDeviceParamAccessor::SetParam308(int loginID, void* block) const
{
    return WriteBlockWithSize(loginID, 308, kWholeDevice, block, 8);
}
int CDeviceParamAccessor::GetParam305(int loginID, void* block) const
{
    return Read(loginID, 305, kWholeDevice, block, 1048);
}
int CDeviceParamAccessor::GetParam1006(int loginID, void* block) const
{
    return Read(loginID, 1006, kWholeDevice, block, 25348);
}
int CDeviceParamAccessor::SetParam1007(int loginID, const void* block) const
{
    return Write(loginID, 1007, kWholeDevice, block, 25348);
}
int CDeviceParamAccessor::GetParam1054(int loginID, void* block) const
{
    return Read(loginID, 1054, kWholeDevice, block, 4760);
}
int CDeviceParamAccessor::SetParam1055(int loginID, const void* block) const
{
    return Write(loginID, 1055, kWholeDevice, block, 4760);
}
int CDeviceParamAccessor::GetParam230(int loginID, void* block) const
{
    return Read(loginID, 230, kWholeDevice, block, 1156);
}
int CDeviceParamAccessor::SetParam231(int loginID, const void* block) const
{
    return Write(loginID, 231, kWholeDevice, block, 1156);
}
int CDeviceParamAccessor::GetParam1056(int loginID, void* block) const
{
    return Read(loginID, 1056, kWholeDevice, block, 1224);
}
int CDeviceParamAccessor::SetParam1057(int loginID, const void* block) const
{
    return Write(loginID, 1057, kWholeDevice, block, 1224);
}
int CDeviceParamAccessor::GetParam6109(int loginID, void* block) const
{
    return Read(loginID, 6109, kWholeDevice, block, 68);
}
int CDeviceParamAccessor::SetParam6110(int loginID, const void* block) const
{
    return Write(loginID, 6110, kWholeDevice, block, 68);
}
int CDeviceParamAccessor::GetExceptionConfig(int loginID, void* block) const
{
    return Read(loginID, 1034, kWholeDevice, block, 3204);
}
int CDeviceParamAccessor::SetExceptionConfig(int loginID, const void* block) const
{
    return Write(loginID, 1035, kWholeDevice, block, 3204);
}
int CDeviceParamAccessor::GetParam1036(int loginID, void* block) const
{
    return Read(loginID, 1036, kWholeDevice, block, 492);
}
int CDeviceParamAccessor::SetParam1037(int loginID, const void* block) const
{
    return Write(loginID, 1037, kWholeDevice, block, 492);
}
int CDeviceParamAccessor::GetParam1060(int loginID, void* block) const
{
    return Read(loginID, 1060, kWholeDevice, block, 10660);
}
int CDeviceParamAccessor::SetParam1061(int loginID, const void* block) const
{
    return Write(loginID, 1061, kWholeDevice, block, 10660);
}
// Fixed to channel 0, so it reads the same block as GetParam1062ByChannel with group 0. Its set
// counterpart is fixed in the same way.
int CDeviceParamAccessor::GetParam1062(int loginID, void* block) const { return Read(loginID, 1062, 0, block, 50792); }
int CDeviceParamAccessor::SetParam1063(int loginID, const void* block) const
{
    return Write(loginID, 1063, 0, block, 50792);
}
// The group travels in the SDK's channel argument, and a negative one gives -1 without a call. The
// block is over 50 KB, so callers may prefer to keep it off the stack.
int CDeviceParamAccessor::GetParam1062ByChannel(int loginID, int group, void* block) const
{
    return ReadChannel(loginID, 1062, group, block, 50792);
}
int CDeviceParamAccessor::SetParam1063ByChannel(int loginID, int group, const void* block) const
{
    return WriteChannel(loginID, 1063, group, block, 50792);
}
int CDeviceParamAccessor::GetParam6013(int loginID, int group, void* block) const
{
    return ReadChannel(loginID, 6013, group, block, 1028);
}
int CDeviceParamAccessor::SetParam6014(int loginID, int group, const void* block) const
{
    return WriteChannel(loginID, 6014, group, block, 1028);
}
// This pair addresses channel 1, not the whole device; read and write must keep the same channel
// to refer to the same block.
int CDeviceParamAccessor::GetParam1102(int loginID, void* block) const { return Read(loginID, 1102, 1, block, 48); }
int CDeviceParamAccessor::SetParam1103(int loginID, const void* block) const
{
    return Write(loginID, 1103, 1, block, 48);
}
int CDeviceParamAccessor::GetParam1104(int loginID, void* block) const
{
    return Read(loginID, 1104, kWholeDevice, block, 288);
}
int CDeviceParamAccessor::SetParam1105(int loginID, const void* block) const
{
    return Write(loginID, 1105, kWholeDevice, block, 288);
}
int CDeviceParamAccessor::GetParam134(int loginID, void* block) const
{
    return ReadCode(loginID, 134, kWholeDevice, block, 108);
}
int CDeviceParamAccessor::SetParam135(int loginID, const void* block) const
{
    return Write(loginID, 135, kWholeDevice, block, 108);
}
int CDeviceParamAccessor::GetParam6114(int loginID, void* block) const
{
    return Read(loginID, 6114, kWholeDevice, block, 272);
}
int CDeviceParamAccessor::SetParam6115(int loginID, const void* block) const
{
    return Write(loginID, 6115, kWholeDevice, block, 272);
}
int CDeviceParamAccessor::GetParam1114(int loginID, void* block) const
{
    return ReadCode(loginID, 1114, kWholeDevice, block, 320);
}
int CDeviceParamAccessor::SetParam1115(int loginID, const void* block) const
{
    return Write(loginID, 1115, kWholeDevice, block, 320);
}
int CDeviceParamAccessor::GetParam6103(int loginID, void* block) const
{
    return ReadCode(loginID, 6103, kWholeDevice, block, 108);
}
int CDeviceParamAccessor::SetParam6104(int loginID, const void* block) const
{
    return Write(loginID, 6104, kWholeDevice, block, 108);
}
// Device-wide holiday list, the same command the channel accessor uses to find out whether a
// holiday entry is in use. That test gives a bool, while this call hands over the 2340 bytes.
int CDeviceParamAccessor::GetParam1240(int loginID, void* block) const
{
    return Read(loginID, 1240, kWholeDevice, block, 2340);
}
int CDeviceParamAccessor::GetParam1038(int loginID, void* block) const
{
    return Read(loginID, 1038, kWholeDevice, block, 5508);
}
int CDeviceParamAccessor::SetParam1039(int loginID, const void* block) const
{
    return Write(loginID, 1039, kWholeDevice, block, 5508);
}
int CDeviceParamAccessor::GetParam1134(int loginID, void* block) const
{
    return ReadBlock(loginID, 1134, kWholeDevice, block, 48, OnFailure::MinusOne, true);
}
int CDeviceParamAccessor::SetParam1135(int loginID, const void* block) const
{
    return Write(loginID, 1135, kWholeDevice, block, 48);
}
int CDeviceParamAccessor::GetParam6009(int loginID, void* block) const
{
    return Read(loginID, 6009, kWholeDevice, block, 52);
}
int CDeviceParamAccessor::GetParam6005(int loginID, void* block) const
{
    return Read(loginID, 6005, kWholeDevice, block, 12);
}
int CDeviceParamAccessor::SetParam6006(int loginID, const void* block) const
{
    return Write(loginID, 6006, kWholeDevice, block, 12);
}
// The channel goes out as given, so keeping it in range is up to the caller, as it is for
// SetParam6008.
int CDeviceParamAccessor::SetParam6012(int loginID, int channel, const void* block) const
{
    return Write(loginID, 6012, channel, block, 276);
}
int CDeviceParamAccessor::SetParam6008(int loginID, int channel, const void* block) const
{
    return Write(loginID, 6008, channel, block, 68);
}
int CDeviceParamAccessor::GetParam6001(int loginID, void* block) const
{
    return ReadBlock(loginID, 6001, kWholeDevice, block, 40, OnFailure::MinusOne, true);
}
int CDeviceParamAccessor::SetParam6002(int loginID, const void* block) const
{
    return Write(loginID, 6002, kWholeDevice, block, 40);
}
int CDeviceParamAccessor::GetParam6120(int loginID, void* block) const
{
    return Read(loginID, 6120, kWholeDevice, block, 148);
}
int CDeviceParamAccessor::SetParam6121(int loginID, const void* block) const
{
    return Write(loginID, 6121, kWholeDevice, block, 148);
}
// Uses the direct read, as 3218 and 155649 do, so the SDK fills the caller's 44 bytes with no copy
// step.
int CDeviceParamAccessor::GetParam3221(int loginID, void* block) const
{
    return ReadDirect(loginID, 3221, kWholeDevice, block, 44);
}
int CDeviceParamAccessor::GetParam3218(int loginID, void* block) const
{
    return ReadDirect(loginID, 3218, kWholeDevice, block, 36);
}
int CDeviceParamAccessor::SetParam3219(int loginID, const void* block) const
{
    return Write(loginID, 3219, kWholeDevice, block, 36);
}
int CDeviceParamAccessor::GetParam155649(int loginID, void* block) const
{
    return ReadDirect(loginID, 155649, kWholeDevice, block, 68);
}
int CDeviceParamAccessor::SetParam155650(int loginID, const void* block) const
{
    return Write(loginID, 155650, kWholeDevice, block, 68);
}
int CDeviceParamAccessor::GetParam128(int loginID, void* block) const
{
    return ReadCode(loginID, 128, kWholeDevice, block, 68);
}
int CDeviceParamAccessor::SetParam129(int loginID, const void* block) const
{
    return Write(loginID, 129, kWholeDevice, block, 68);
}
int CDeviceParamAccessor::GetExceptionConfigEx(int loginID, void* block) const
{
    return Read(loginID, 1130, kExceptionExChannel, block, 2364);
}
int CDeviceParamAccessor::SetExceptionConfigEx(int loginID, const void* block) const
{
    return Write(loginID, 1131, kExceptionExChannel, block, 2364);
}

int CDeviceParamAccessor::GetVideoOutConfig(int loginID, void* block) const
{
    const int result = Read(loginID, VEX_GET_VIDEOOUTCFG_V30, kWholeDevice, block, 1372);
    // Traces only when the arguments were valid, so the line in the log means that the read itself
    // failed and not that the caller passed a bad login ID or null.
    if (result != 0 && loginID >= 0 && block != nullptr)
        ZUT_OutputDebug("---ZQ--- VEX_GET_VIDEOOUTCFG_V30 false");
    return result;
}

// Works on channel 1 with the 15332-byte block described in the channel accessor: a 4-byte leading
// word, then 8 entries of 1908 bytes, which end at byte 15268.
int CDeviceParamAccessor::GetAuxAlarmConfig(int loginID, void* block) const
{
    const int result = Read(loginID, VEX_IPC_GET_AUX_ALARMCFG, 1, block, 15332);
    if (result != 0 && loginID >= 0 && block != nullptr)
        ZUT_OutputDebug("---ZQ---  VEX_IPC_GET_AUX_ALARMCFG失败。");
    return result;
}

int CDeviceParamAccessor::SetAuxAlarmConfig(int loginID, const void* block) const
{
    const int result = Write(loginID, VEX_IPC_SET_AUX_ALARMCFG, 1, block, 15332);
    if (result != 0 && loginID >= 0 && block != nullptr)
        ZUT_OutputDebug("---ZQ---  VEX_IPC_SET_AUX_ALARMCFG失败。");
    return result;
}

int CDeviceParamAccessor::GetParam6116(int loginID, void* block) const
{
    if (loginID < 0 || block == nullptr)
        return -1;
    // One zeroed slot per channel, gathered here first so that the caller's block is written in a
    // single step.
    std::vector<unsigned char> slots(kParam6116Channels * kParam6116SlotSize, 0);
    // Channels count from 1 and slots from 0, so channel 1 lands at offset 0 and channel 3 at 2 *
    // kParam6116SlotSize. Failed reads are passed over, and the method gives 0 whenever its
    // arguments are valid.
    for (int channel = 1; channel <= kParam6116Channels; ++channel)
        ReadInto(loginID, 6116, channel, &slots[(channel - 1) * kParam6116SlotSize], kParam6116SlotSize);
    std::memcpy(block, slots.data(), slots.size());
    return 0;
}

int CDeviceParamAccessor::SetParam6117(int loginID, const void* block) const
{
    if (loginID < 0 || block == nullptr)
        return -1;
    const unsigned char* slots = static_cast<const unsigned char*>(block);
    for (int channel = 1; channel <= kParam6116Channels; ++channel) {
        // Stops at the first channel the device refuses. Channels before it have already been
        // changed and are not rolled back, so after -1 the device may hold a mix of old and new
        // slots.
        if (!VEX_SetDVRConfig(loginID, 6117, channel, slots + (channel - 1) * kParam6116SlotSize, kParam6116SlotSize))
            return -1;
    }
    return 0;
}

// Reads every alarm input in one call. The count offset, table command and table size are the
// input versions and must be changed together; mixing in an output value would judge presence by
// the wrong list. linkConfigs may be null.
int CDeviceParamAccessor::GetAlarmInConfigsEx(int loginID, void* configs, void* ipTable, void* linkConfigs) const
{
    return ReadAlarmSlots(loginID, kAnalogAlarmInCountAt, VEX_GET_IPALARMINCFG, kIpAlarmInTableSize, kAlarmInCount,
                          VEX_GET_ALARMINCFG_V30, kAlarmInConfigSize, 1248, configs, ipTable, linkConfigs);
}

// Same walk as for the inputs, driven by the analog output count at byte 117 and the IP output
// table, with 1250 for the link blocks.
int CDeviceParamAccessor::GetAlarmOutConfigs(int loginID, void* configs, void* ipTable, void* linkConfigs) const
{
    return ReadAlarmSlots(loginID, kAnalogAlarmOutCountAt, VEX_GET_IPALARMOUTCFG, kIpAlarmOutTableSize, kAlarmOutCount,
                          VEX_GET_ALARMOUTCFG_V30, kAlarmOutConfigSize, 1250, configs, ipTable, linkConfigs);
}

int CDeviceParamAccessor::GetAlarmInConfigs(int loginID, int input, void* config, void* ipTable) const
{
    // The table is required here, whereas the shared helper takes null to mean that it is not
    // wanted; hence the separate test.
    if (ipTable == nullptr)
        return -1;
    return ReadOneAlarmInBlock(loginID, input, VEX_GET_ALARMINCFG_V30, kAlarmInConfigSize, config, ipTable);
}

// Fetches the inventory again on each call, so reading many inputs this way costs extra device
// reads for every one of them. GetAlarmInConfigsEx reads the inventory once.
int CDeviceParamAccessor::GetAlarmInLinkConfigs(int loginID, int input, void* linkConfig) const
{
    return ReadOneAlarmInBlock(loginID, input, 1248, kLinkConfigSize, linkConfig, nullptr);
}

int CDeviceParamAccessor::SetAlarmInConfig(int loginID, int input, const void* config) const
{
    // The helper does not look at the channel, so a negative input is stopped here before -1 could
    // address the whole device.
    return input < 0 ? -1 : WriteFilledBlock(loginID, VEX_SET_ALARMINCFG_V30, input, config, kAlarmInConfigSize);
}

int CDeviceParamAccessor::SetAlarmInConfigLogged(int loginID, const void* config, int input) const
{
    if (loginID < 0 || config == nullptr)
        return -1;
    // Repeats the test made by WriteFilledBlock so that a skipped slot returns before the first
    // trace line, and the log shows begin and end lines just for blocks that are really sent.
    if (SizeWord(config) == 0)
        return 0;
    OutputWithClock("--ZQ--  VEX_SET_ALARMINCFG_V30 Begin: No.%d:    %d:%d:%d.", input);
    const int result = Write(loginID, VEX_SET_ALARMINCFG_V30, input, config, kAlarmInConfigSize);
    // Both formats take the same four values, so the choice depends on the result alone. The two
    // clock readings around the write show how long the device took.
    OutputWithClock(result == 0 ? "--ZQ--  VEX_SET_ALARMINCFG_V30 succeed end: No.%d:    %d:%d:%d."
                                : "--ZQ--  VEX_SET_ALARMINCFG_V30 false  end: No.%d:    %d:%d:%d.",
                    input);
    return result;
}

int CDeviceParamAccessor::SetAlarmInLinkConfig(int loginID, int input, const void* linkConfig) const
{
    return input < 0 ? -1 : WriteFilledBlock(loginID, 1249, input, linkConfig, kLinkConfigSize);
}

// Takes the block before the output number, the reverse of SetAlarmInConfig. An empty size word
// gives 0 without a write.
int CDeviceParamAccessor::SetAlarmOutConfig(int loginID, const void* config, int output) const
{
    return WriteFilledBlock(loginID, VEX_SET_ALARMOUTCFG_V30, output, config, kAlarmOutConfigSize);
}

int CDeviceParamAccessor::SetAlarmOutLinkConfig(int loginID, const void* linkConfig, int output) const
{
    return WriteFilledBlock(loginID, 1251, output, linkConfig, kLinkConfigSize);
}

// Hands back the SDK's error code when the device refuses, while SetRtspConfig gives -1, so the
// two results cannot be compared with the same constant.
int CDeviceParamAccessor::GetRtspConfig(int loginID, void* block) const
{
    return ReadRecord<VEX_RTSPCFG>(
        loginID, block, [loginID](VEX_RTSPCFG* r) { return VEX_GetRtspConfig(loginID, 0, r, sizeof *r); },
        OnFailure::SdkCode);
}

int CDeviceParamAccessor::SetRtspConfig(int loginID, const void* block) const
{
    if (loginID < 0 || block == nullptr)
        return -1;
    // The caller's memory is used directly as the SDK's record, so it must be a full VEX_RTSPCFG
    // with suitable alignment, not just a shorter run of bytes.
    return VEX_SetRtspConfig(loginID, 0, static_cast<const VEX_RTSPCFG*>(block), sizeof(VEX_RTSPCFG)) ? 0 : -1;
}

int CDeviceParamAccessor::GetWorkState(int loginID, void* block) const
{
    return ReadRecord<VEX_WORKSTATE_V30>(
        loginID, block, [loginID](VEX_WORKSTATE_V30* r) { return VEX_GetDVRWorkState_V30(loginID, r); });
}

int CDeviceParamAccessor::GetScaleConfig(int loginID, void* block) const
{
    return ReadRecord<VEX_SCALECFG>(loginID, block,
                                    [loginID](VEX_SCALECFG* r) { return VEX_GetScaleCFG_V30(loginID, r); });
}

// Reports a refusal as the SDK's error code, although GetScaleConfig gives -1 in that case.
int CDeviceParamAccessor::SetScaleConfig(int loginID, const void* block) const
{
    if (loginID < 0 || block == nullptr)
        return -1;
    return VEX_SetScaleCFG_V30(loginID, static_cast<const VEX_SCALECFG*>(block)) ? 0
                                                                                 : FailureResult(OnFailure::SdkCode);
}

int CDeviceParamAccessor::GetIPCProtoList(int loginID, void* block) const
{
    return ReadRecord<VEX_IPC_PROTO_LIST>(loginID, block,
                                          [loginID](VEX_IPC_PROTO_LIST* r) { return VEX_GetIPCProtoList(loginID, r); });
}

int CDeviceParamAccessor::GetAtmFrameFormat(int loginID, void* block) const
{
    return ReadRecord<VEX_ATM_FRAMEFORMAT_V30>(
        loginID, block, [loginID](VEX_ATM_FRAMEFORMAT_V30* r) { return VEX_GetAtmFrameFormat_V30(loginID, 0, r); });
}

int CDeviceParamAccessor::SetAtmFrameFormat(int loginID, const void* block) const
{
    if (loginID < 0 || block == nullptr)
        return -1;
    return VEX_SetAtmFrameFormat_V30(loginID, 0, static_cast<const VEX_ATM_FRAMEFORMAT_V30*>(block)) ? 0 : -1;
}

int CDeviceParamAccessor::GetAtmProtocol(int loginID, void* block) const
{
    return ReadRecord<VEX_ATM_PROTOCOL>(loginID, block,
                                        [loginID](VEX_ATM_PROTOCOL* r) { return VEX_GetAtmProtocol(loginID, r); });
}

// The disk, array and virtual disk lists ask for the size word to be set before the call, unlike
// the other typed reads here. A new list of this kind needs the last argument set to true as well.
int CDeviceParamAccessor::GetPDList(int loginID, void* block) const
{
    return ReadRecord<VEX_PHY_DISK_LIST>(
        loginID, block, [loginID](VEX_PHY_DISK_LIST* r) { return VEX_GetPDList(loginID, r); }, OnFailure::MinusOne,
        true);
}

int CDeviceParamAccessor::GetArrayList(int loginID, void* block) const
{
    return ReadRecord<VEX_ARRAY_LIST>(
        loginID, block, [loginID](VEX_ARRAY_LIST* r) { return VEX_GetArrayList(loginID, r); }, OnFailure::MinusOne,
        true);
}

int CDeviceParamAccessor::GetVDList(int loginID, void* block) const
{
    return ReadRecord<VEX_VD_LIST>(
        loginID, block, [loginID](VEX_VD_LIST* r) { return VEX_GetVDList(loginID, r); }, OnFailure::MinusOne, true);
}

// The slot is converted to unsigned without a range check, so a negative value would reach the SDK
// as a very large number; callers pass 0 or more.
int CDeviceParamAccessor::GetArraySpaceAlloc(int loginID, int slot, void* block) const
{
    return ReadRecord<VEX_ARRAY_SPACE_ALLOC_INFO>(loginID, block, [loginID, slot](VEX_ARRAY_SPACE_ALLOC_INFO* r) {
        return VEX_GetArraySpaceAlloc(loginID, static_cast<unsigned int>(slot), r);
    });
}

// The size is part of the contract: the block must have 24 bytes, and its first word is
// overwritten with 24. RemoteControl40 does the same with 40.
int CDeviceParamAccessor::RemoteControl24(int loginID, int command, void* block) const
{
    return RemoteControlSized(loginID, command, block, 24);
}

int CDeviceParamAccessor::RemoteControl40(int loginID, int command, void* block) const
{
    return RemoteControlSized(loginID, command, block, 40);
}

int CDeviceParamAccessor::RemoteControl3223(int loginID) const
{
    if (loginID < 0)
        return -1;
    return VEX_RemoteControl(loginID, 3223, nullptr, 0) ? 0 : -1;
}

// Sends the 80 bytes as they are. No size word is written here, which is why the block can be
// const; if the command needs one, the caller has to set it.
int CDeviceParamAccessor::RemoteControl3220(int loginID, const void* block) const
{
    if (loginID < 0 || block == nullptr)
        return -1;
    return VEX_RemoteControl(loginID, 3220, block, 80) ? 0 : -1;
}

// Result codes differ from the get and set methods: 1 means accepted, 0 refused and -1 a bad login
// ID. A test such as "result == 0 is success" would read this one backwards.
int CDeviceParamAccessor::RebootDevice(int loginID) const
{
    if (loginID < 0)
        return -1;
    return VEX_RebootDVR(loginID) ? 1 : 0;
}

// Uses the same 1, 0 and -1 codes as RebootDevice, so 0 again means the device refused.
int CDeviceParamAccessor::RestoreDeviceConfig(int loginID) const
{
    if (loginID < 0)
        return -1;
    return VEX_RestoreConfig(loginID) ? 1 : 0;
}

// Picks the layout by the top byte. 0x04010005 has 4 there and gives "V4.1.5", while 0x00030005
// has 0 and falls back to two parts, "V3.5". The build text is appended in both cases.
std::string CDeviceParamAccessor::FormatVersion(std::uint32_t version, std::uint32_t build)
{
    if ((version >> 24) == 0)
        return FormatTwoPart(version, build);
    char text[48];
    std::snprintf(text, sizeof text, "V%d.%d.%d", static_cast<int>(version >> 24),
                  static_cast<int>((version >> 16) & 0xFF), static_cast<int>(version & 0xFFFF));
    return FormatBuild(text, build);
}

// Uses the two-part layout whatever the top byte holds. It agrees with FormatVersion when that
// byte is 0; otherwise the upper 16 bits print as one number, so 0x04010005 starts with "V1025.5".
std::string CDeviceParamAccessor::FormatVersionShort(std::uint32_t version, std::uint32_t build)
{
    return FormatTwoPart(version, build);
}
