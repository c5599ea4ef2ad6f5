/*
 * Drives CDeviceParamAccessor against a simulated device and checks both what it returns and which
 * SDK calls it makes. Tables give the expected command, channel and block size of the plain get
 * and set methods, and loops over them cover good calls, refusals by the SDK and bad arguments.
 * The remaining tests take methods with rules of their own, such as multi-channel blocks, alarm
 * inputs and outputs, debug output and version texts. State passes through VexSim: a test plants
 * device blocks or a failure, calls the accessor, then reads the call log, which has to be cleared
 * before a later step whose calls are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "logical/Remote/DeviceParamAccessor.h"
#include "tests/logical/Remote/SimDevice.h"

namespace {

using Accessor = CDeviceParamAccessor;
using GetFn = std::function<int(const Accessor&, int, void*)>;
using SetFn = std::function<int(const Accessor&, int, void*)>;

// What a get returns when the SDK refuses the read: plain -1, or the SDK's own error code. Bad
// arguments give -1 for both kinds.
enum Failure
{
    kMinusOne,
    kSdkCode
};

// One row for a get method: the callable runs it, and the other fields say what the device must
// see and what a refusal must return.
struct GetCase
{
    const char* name;
    GetFn get;
    unsigned int command;
    // Compared with the logged call as it stands, so -1 and 0xFFFF are values the accessor has to
    // pass, not marks for a skipped check.
    int channel;
    unsigned int size;
    Failure failure;
};

struct SetCase
{
    const char* name;
    SetFn set;
    unsigned int command;
    int channel;
    unsigned int size;
    // True where the method stores the block size in the first four bytes before sending, which
    // also changes the caller's memory.
    bool sizeWord;
};

// The method name serves twice: as text for the failure trace and as the call itself. The channel
// is just an expected value here, since the method takes none: GetParam1102, for example, has to
// choose channel 1 on its own.
#define G(fn, cmd, ch, size, failure)                                                                                  \
    GetCase                                                                                                            \
    {                                                                                                                  \
#fn, [](const Accessor& a, int l, void* b) { return a.fn(l, b); }, cmd, ch, size, failure                      \
    }
// Here the channel is both handed to the method and expected at the device, so a method that
// ignored its argument would fail on the logged channel. The lambda captures nothing, so a local
// variable can't be used for it; a literal or constant is needed.
#define GC(fn, cmd, ch, size)                                                                                          \
    GetCase                                                                                                            \
    {                                                                                                                  \
#fn, [](const Accessor& a, int l, void* b) { return a.fn(l, ch, b); }, cmd, ch, size, kMinusOne                \
    }
#define S(fn, cmd, ch, size, sizeWord)                                                                                 \
    SetCase                                                                                                            \
    {                                                                                                                  \
#fn, [](const Accessor& a, int l, void* b) { return a.fn(l, b); }, cmd, ch, size, sizeWord                     \
    }
// The size word flag is fixed to false, so a method that takes a channel and also stamps its block
// can't be described with this macro.
#define SC(fn, cmd, ch, size)                                                                                          \
    SetCase                                                                                                            \
    {                                                                                                                  \
#fn, [](const Accessor& a, int l, void* b) { return a.fn(l, ch, b); }, cmd, ch, size, false                    \
    }

// Command numbers can't be derived from the set table by one rule: 1100 is read and 1101 written
// with 180 bytes, but 307 is read and 306 written with 296. A new row is picked up by the read,
// failure and bad-argument tests alike.
const GetCase kGets[] = {
    G(GetDeviceConfig, 100, -1, 132, kMinusOne),
    G(GetParam1100, 1100, -1, 180, kMinusOne),
    G(GetParam1000, 1000, -1, 1956, kMinusOne),
    G(GetParam1254, 1254, -1, 1000, kMinusOne),
    G(GetParam1161, 1161, -1, 3848, kMinusOne),
    G(GetParam1010, 1010, -1, 1900, kSdkCode),
    G(GetParam224, 224, -1, 80, kSdkCode),
    G(GetParam1012, 1012, -1, 564, kSdkCode),
    G(GetParam307, 307, -1, 296, kSdkCode),
    G(GetParam309, 309, -1, 8, kMinusOne),
    G(GetParam305, 305, -1, 1048, kMinusOne),
    G(GetParam1006, 1006, -1, 25348, kMinusOne),
    G(GetParam1054, 1054, -1, 4760, kMinusOne),
    G(GetParam230, 230, -1, 1156, kMinusOne),
    G(GetParam1056, 1056, -1, 1224, kMinusOne),
    G(GetParam6109, 6109, -1, 68, kMinusOne),
    G(GetExceptionConfig, 1034, -1, 3204, kMinusOne),
    G(GetParam1036, 1036, -1, 492, kMinusOne),
    G(GetParam1060, 1060, -1, 10660, kMinusOne),
    G(GetParam1062, 1062, 0, 50792, kMinusOne),
    GC(GetParam1062ByChannel, 1062, 2, 50792),
    GC(GetParam6013, 6013, 3, 1028),
    G(GetParam1102, 1102, 1, 48, kMinusOne),
    G(GetParam1104, 1104, -1, 288, kMinusOne),
    G(GetParam134, 134, -1, 108, kSdkCode),
    G(GetParam6114, 6114, -1, 272, kMinusOne),
    G(GetParam1114, 1114, -1, 320, kSdkCode),
    G(GetParam6103, 6103, -1, 108, kSdkCode),
    G(GetParam1240, 1240, -1, 2340, kMinusOne),
    G(GetParam1038, 1038, -1, 5508, kMinusOne),
    G(GetParam1134, 1134, -1, 48, kMinusOne),
    G(GetParam6009, 6009, -1, 52, kMinusOne),
    G(GetParam6005, 6005, -1, 12, kMinusOne),
    G(GetVideoOutConfig, 1028, -1, 1372, kMinusOne),
    G(GetAuxAlarmConfig, 3209, 1, 15332, kMinusOne),
    G(GetParam6001, 6001, -1, 40, kMinusOne),
    G(GetParam6120, 6120, -1, 148, kMinusOne),
    G(GetParam128, 128, -1, 68, kSdkCode),
    G(GetExceptionConfigEx, 1130, 0xFFFF, 2364, kMinusOne),
};

// Reads straight into the caller's block: exact size, no copy.
const GetCase kDirectGets[] = {
    G(GetParam3221, 3221, -1, 44, kMinusOne),
    G(GetParam3218, 3218, -1, 36, kMinusOne),
    G(GetParam155649, 155649, -1, 68, kMinusOne),
};

// The size has to be exact, because the block stored on the device is compared whole with the one
// sent.
const SetCase kSets[] = {
    S(SetDeviceConfig, 101, -1, 132, false),
    S(SetParam1101, 1101, -1, 180, false),
    S(SetParam1001, 1001, -1, 1956, false),
    S(SetParam1255, 1255, -1, 1000, false),
    S(SetParam1162, 1162, -1, 3848, false),
    S(SetParam1011, 1011, -1, 1900, false),
    S(SetParam225, 225, -1, 80, false),
    S(SetParam1013, 1013, -1, 564, true),
    S(SetParam306, 306, -1, 296, true),
    S(SetParam308, 308, -1, 8, true),
    S(SetParam1007, 1007, -1, 25348, false),
    S(SetParam1055, 1055, -1, 4760, false),
    S(SetParam231, 231, -1, 1156, false),
    S(SetParam1057, 1057, -1, 1224, false),
    S(SetParam6110, 6110, -1, 68, false),
    S(SetExceptionConfig, 1035, -1, 3204, false),
    S(SetParam1037, 1037, -1, 492, false),
    S(SetParam1061, 1061, -1, 10660, false),
    S(SetParam1063, 1063, 0, 50792, false),
    SC(SetParam1063ByChannel, 1063, 2, 50792),
    SC(SetParam6014, 6014, 3, 1028),
    S(SetParam1103, 1103, 1, 48, false),
    S(SetParam1105, 1105, -1, 288, false),
    S(SetParam135, 135, -1, 108, false),
    S(SetParam6115, 6115, -1, 272, false),
    S(SetParam1115, 1115, -1, 320, false),
    S(SetParam6104, 6104, -1, 108, false),
    S(SetParam1039, 1039, -1, 5508, false),
    S(SetParam1135, 1135, -1, 48, false),
    S(SetParam6006, 6006, -1, 12, false),
    SC(SetParam6012, 6012, 5, 276),
    SC(SetParam6008, 6008, 5, 68),
    S(SetAuxAlarmConfig, 3210, 1, 15332, false),
    S(SetParam6002, 6002, -1, 40, false),
    S(SetParam6121, 6121, -1, 148, false),
    S(SetParam3219, 3219, -1, 36, false),
    S(SetParam155650, 155650, -1, 68, false),
    S(SetParam129, 129, -1, 68, false),
    S(SetExceptionConfigEx, 1131, 0xFFFF, 2364, false),
};

// Bytes added behind the area a get may fill. They must still hold their first value after the
// call, which exposes a copy longer than the row's size.
const unsigned int kGuard = 32;
// Differs from 0, so an area that was zeroed can be told from one that was not written at all.
const unsigned char kUntouched = 0xAA;

// GoogleTest builds a new fixture for each test, but the rows of one table share a fixture, so the
// loops have to reset the call log themselves.
class DeviceParamAccessorTest : public SimDeviceTest
{
protected:
    Accessor m_accessor;
};

TEST_F(DeviceParamAccessorTest, GetsReadTheirCommandChannelAndSize)
{
    for (const GetCase& c : kGets) {
        SCOPED_TRACE(c.name);
        const auto pattern = Pattern(c.size, c.command);
        SetDeviceBlock(c.command, c.channel, pattern);
        // Drops the calls of the previous row, so that the comparison below sees this one read.
        VexSim::ClearCallLog();

        std::vector<unsigned char> out(c.size + kGuard, kUntouched);
        // An ASSERT ends the whole test at the first failing row, while the EXPECT checks let the
        // loop go on.
        ASSERT_EQ(0, c.get(m_accessor, m_login, out.data()));
        EXPECT_EQ(std::vector<std::string>{Get(c.command, c.channel)}, Calls());
        EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), out.begin()));
        // The 32 guard bytes start right at offset c.size; for GetParam309 they are bytes 8 to 39.
        EXPECT_EQ(std::vector<unsigned char>(kGuard, kUntouched),
                  std::vector<unsigned char>(out.begin() + c.size, out.end()));
    }
}

// There is no guard area here: the vector is exactly as long as the block and is compared whole.
// The null call comes after the log comparison, so it can't disturb it, and the next row clears
// the log.
TEST_F(DeviceParamAccessorTest, DirectGetsFillTheCallersBlock)
{
    for (const GetCase& c : kDirectGets) {
        SCOPED_TRACE(c.name);
        const auto pattern = Pattern(c.size, c.command);
        SetDeviceBlock(c.command, c.channel, pattern);
        VexSim::ClearCallLog();
        std::vector<unsigned char> out(c.size, kUntouched);
        ASSERT_EQ(0, c.get(m_accessor, m_login, out.data()));
        EXPECT_EQ(std::vector<std::string>{Get(c.command, c.channel)}, Calls());
        EXPECT_EQ(pattern, out);
        EXPECT_EQ(-1, c.get(m_accessor, m_login, nullptr));
    }
}

TEST_F(DeviceParamAccessorTest, FailedGetsLeaveTheBufferAndReportMinusOneOrTheSdkCode)
{
    for (const GetCase& c : kGets) {
        SCOPED_TRACE(c.name);
        // Refuses just the next read, so each row has to arm its own failure.
        VexSim::FailNext("VEX_GetDVRConfig", 1, VEX_NOSUPPORT);
        std::vector<unsigned char> out(c.size, kUntouched);
        // The cast keeps both arms of the conditional int, so -1 stays -1 whatever the type of the
        // SDK constant.
        EXPECT_EQ(c.failure == kSdkCode ? int(VEX_NOSUPPORT) : -1, c.get(m_accessor, m_login, out.data()));
        // The buffer has to keep its old contents: a method that copied or zeroed before checking
        // the SDK's result would fail here.
        EXPECT_EQ(std::vector<unsigned char>(c.size, kUntouched), out);
    }
}

TEST_F(DeviceParamAccessorTest, SetsWriteTheirCommandChannelAndBlock)
{
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.name);
        VexSim::ClearCallLog();
        auto block = Pattern(c.size, c.command);
        auto expected = block;
        // The expected block differs from the input in its first four bytes alone. For
        // SetParam1013 they become 564, which is 34 02 00 00 in hex on a little-endian machine.
        if (c.sizeWord)
            std::memcpy(expected.data(), &c.size, 4);
        ASSERT_EQ(0, c.set(m_accessor, m_login, block.data()));
        EXPECT_EQ(std::vector<std::string>{Set(c.command, c.channel)}, Calls());
        EXPECT_EQ(expected, block); // only a size word changes the caller's block
        EXPECT_EQ(expected, DeviceBlock(c.command, c.channel));
    }
}

// Sets don't have the two kinds of failure that gets have: for each row the SDK's code is replaced
// by -1.
TEST_F(DeviceParamAccessorTest, RefusedSetsGiveMinusOne)
{
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.name);
        VexSim::FailNext("VEX_SetDVRConfig", 1, VEX_NOSUPPORT);
        auto block = Pattern(c.size, c.command);
        EXPECT_EQ(-1, c.set(m_accessor, m_login, block.data()));
    }
}

TEST_F(DeviceParamAccessorTest, BadArgumentsNeverReachTheDevice)
{
    // One block serves all rows: 60000 bytes exceed the largest size in the tables, 50792. It is
    // filled with 1 so that SetAlarmInConfig can't take it for an all-zero block, which it skips
    // with result 0.
    std::vector<unsigned char> block(60000, 1);
    for (const GetCase& c : kGets) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(-1, c.get(m_accessor, -1, block.data()));
        EXPECT_EQ(-1, c.get(m_accessor, m_login, nullptr));
    }
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(-1, c.set(m_accessor, -1, block.data()));
        EXPECT_EQ(-1, c.set(m_accessor, m_login, nullptr));
    }
    // Methods with an index argument must refuse a negative one even when the login is good.
    EXPECT_EQ(-1, m_accessor.GetParam1062ByChannel(m_login, -1, block.data()));
    EXPECT_EQ(-1, m_accessor.SetParam6014(m_login, -2, block.data()));
    EXPECT_EQ(-1, m_accessor.GetAlarmInConfigsEx(-1, block.data(), block.data(), nullptr));
    EXPECT_EQ(-1, m_accessor.GetAlarmInConfigs(m_login, -1, block.data(), block.data()));
    EXPECT_EQ(-1, m_accessor.SetAlarmInConfig(m_login, -1, block.data()));
    EXPECT_EQ(-1, m_accessor.RemoteControl24(m_login, -1, block.data()));
    EXPECT_EQ(-1, m_accessor.RebootDevice(-1));
    EXPECT_EQ(-1, m_accessor.GetWorkState(-1, block.data()));
    // The log is not cleared anywhere in this test, so this single check covers all the calls
    // above.
    EXPECT_TRUE(Calls().empty());
}

// The result block holds 16 slots of 812 bytes, and channel n, counted from 1, belongs in slot n -
// 1. A channel that can't be read leaves a zeroed slot and doesn't change the overall result of 0,
// so a caller can't learn of the failure from the return value.
TEST_F(DeviceParamAccessorTest, Param6116ReadsSixteenChannelsIgnoringFailures)
{
    SetDeviceBlock(6116, 2, Pattern(812, 2));
    VexSim::FailNext("VEX_GetDVRConfig", 1, VEX_CHANNEL_ERROR); // channel 1
    std::vector<unsigned char> out(16 * 812, kUntouched);
    ASSERT_EQ(0, m_accessor.GetParam6116(m_login, out.data()));

    std::vector<std::string> expected;
    for (int channel = 1; channel <= 16; ++channel)
        expected.push_back(Get(6116, channel));
    EXPECT_EQ(expected, Calls());
    EXPECT_EQ(std::vector<unsigned char>(812, 0), std::vector<unsigned char>(out.begin(), out.begin() + 812));
    // Channel 2 lands in bytes 812 to 1623, so the failed channel before it must not shift the
    // later ones.
    EXPECT_EQ(Pattern(812, 2), std::vector<unsigned char>(out.begin() + 812, out.begin() + 2 * 812));
}

// Slots count from 0 and channels from 1, so slot 2 has to arrive at channel 3 and the last write
// goes to channel 16. Channels written before a failure would keep their new values, as the loop
// just stops.
TEST_F(DeviceParamAccessorTest, Param6117WritesChannelsInOrderAndStopsAtTheFirstFailure)
{
    std::vector<unsigned char> block(16 * 812);
    for (int slot = 0; slot < 16; ++slot) {
        const auto part = Pattern(812, slot);
        std::copy(part.begin(), part.end(), block.begin() + slot * 812);
    }
    ASSERT_EQ(0, m_accessor.SetParam6117(m_login, block.data()));
    EXPECT_EQ(16u, Calls().size());
    EXPECT_EQ(Set(6117, 16), Calls().back());
    EXPECT_EQ(Pattern(812, 2), DeviceBlock(6117, 3));

    VexSim::ClearCallLog();
    VexSim::FailNext("VEX_SetDVRConfig", 1, VEX_PARAMETER_ERROR);
    EXPECT_EQ(-1, m_accessor.SetParam6117(m_login, block.data()));
    // The first write is refused, so a single logged call proves that channels 2 to 16 were not
    // tried.
    EXPECT_EQ(std::vector<std::string>{Set(6117, 1)}, Calls());
}

// The default simulated device has 8 analog inputs and no IP part. The accessor first reads the
// device configuration, command 100, to learn this, then reads configuration and link of one input
// before going on to the next. Buffers are sized for 160 inputs; slots of absent inputs and the
// whole IP table come back zeroed.
TEST_F(DeviceParamAccessorTest, AlarmInputsOfAnAnalogDeviceAreReadOneByOne)
{
    std::vector<unsigned char> configs(160 * 1020, kUntouched);
    std::vector<unsigned char> table(2564, kUntouched);
    std::vector<unsigned char> links(160 * 276, kUntouched);
    ASSERT_EQ(0, m_accessor.GetAlarmInConfigsEx(m_login, configs.data(), table.data(), links.data()));

    std::vector<std::string> expected{Get(100, -1)};
    for (int i = 0; i < 8; ++i) {
        expected.push_back(Get(1024, i));
        expected.push_back(Get(1248, i));
    }
    EXPECT_EQ(expected, Calls());
    // Input 7 is the last one present and fills bytes 7140 to 8159; zeros must start at 8160.
    EXPECT_EQ(DeviceBlock(1024, 7), std::vector<unsigned char>(configs.begin() + 7 * 1020, configs.begin() + 8 * 1020));
    EXPECT_TRUE(std::all_of(configs.begin() + 8 * 1020, configs.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(links.begin() + 8 * 276, links.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](unsigned char b) { return b == 0; }));
}

// The refused call is the read of command 100, on which all the others depend. The method has to
// give up before it clears its outputs, so the caller's old data survives.
TEST_F(DeviceParamAccessorTest, UnreadableDeviceConfigurationLeavesTheOutputsUntouched)
{
    std::vector<unsigned char> configs(160 * 1020, kUntouched);
    std::vector<unsigned char> table(2564, kUntouched);
    VexSim::FailNext("VEX_GetDVRConfig", 1, VEX_NOSUPPORT);
    EXPECT_EQ(-1, m_accessor.GetAlarmInConfigsEx(m_login, configs.data(), table.data(), nullptr));
    EXPECT_EQ(1u, Calls().size());
    EXPECT_EQ(kUntouched, configs[0]);
    EXPECT_EQ(kUntouched, table[0]);
}

// Reads leave zeroed slots for absent inputs and outputs, so a caller may write a whole array
// back: an all-zero block is skipped with result 0 and no SDK call. The position of the index
// differs between these methods: some take it before the block, others after it.
TEST_F(DeviceParamAccessorTest, AlarmWritesSkipBlocksNeverFilledByARead)
{
    // Sized for the largest block used here, 1020 bytes, so it also serves the 276-byte links and
    // 280-byte outputs.
    std::vector<unsigned char> empty(1020, 0);
    EXPECT_EQ(0, m_accessor.SetAlarmInConfig(m_login, 2, empty.data()));
    EXPECT_EQ(0, m_accessor.SetAlarmInConfigLogged(m_login, empty.data(), 2));
    EXPECT_EQ(0, m_accessor.SetAlarmInLinkConfig(m_login, 2, empty.data()));
    EXPECT_EQ(0, m_accessor.SetAlarmOutConfig(m_login, empty.data(), 1));
    EXPECT_EQ(0, m_accessor.SetAlarmOutLinkConfig(m_login, empty.data(), 1));
    EXPECT_TRUE(Calls().empty());

    const auto config = Pattern(1020, 5);
    const auto link = Pattern(276, 6);
    const auto out = Pattern(280, 7);
    EXPECT_EQ(0, m_accessor.SetAlarmInConfig(m_login, 2, config.data()));
    EXPECT_EQ(0, m_accessor.SetAlarmInConfigLogged(m_login, config.data(), 3));
    EXPECT_EQ(0, m_accessor.SetAlarmInLinkConfig(m_login, 2, link.data()));
    EXPECT_EQ(0, m_accessor.SetAlarmOutConfig(m_login, out.data(), 1));
    EXPECT_EQ(0, m_accessor.SetAlarmOutLinkConfig(m_login, link.data(), 1));
    // The plain and the logged write share command 1025; inputs use 1025 and 1249, outputs 1027
    // and 1251.
    EXPECT_EQ((std::vector<std::string>{Set(1025, 2), Set(1025, 3), Set(1249, 2), Set(1027, 1), Set(1251, 1)}),
              Calls());
    EXPECT_EQ(config, DeviceBlock(1025, 2));
    EXPECT_EQ(out, DeviceBlock(1027, 1));

    VexSim::FailNext("VEX_SetDVRConfig", 1, VEX_CHANNEL_ERROR);
    EXPECT_EQ(-1, m_accessor.SetAlarmInConfigLogged(m_login, config.data(), 3));
}

// An absent input is not an error: the result is 0, the block is zeroed and no read of the input
// itself is sent. Input 5 is below the 8 analog ones and is read; input 20 is not, so just the
// device configuration is fetched.
TEST_F(DeviceParamAccessorTest, SingleAlarmInputReadsReturnZeroForAbsentInputs)
{
    std::vector<unsigned char> config(1020, kUntouched);
    std::vector<unsigned char> table(2564, kUntouched);
    ASSERT_EQ(0, m_accessor.GetAlarmInConfigs(m_login, 5, config.data(), table.data()));
    EXPECT_EQ((std::vector<std::string>{Get(100, -1), Get(1024, 5)}), Calls());
    EXPECT_EQ(DeviceBlock(1024, 5), config);

    VexSim::ClearCallLog();
    ASSERT_EQ(0, m_accessor.GetAlarmInConfigs(m_login, 20, config.data(), table.data()));
    EXPECT_EQ(std::vector<std::string>{Get(100, -1)}, Calls());
    // The buffer still held the block of input 5, so zeros here prove that the method clears it.
    EXPECT_EQ(std::vector<unsigned char>(1020, 0), config);

    std::vector<unsigned char> link(276, kUntouched);
    VexSim::ClearCallLog();
    ASSERT_EQ(0, m_accessor.GetAlarmInLinkConfigs(m_login, 6, link.data()));
    EXPECT_EQ((std::vector<std::string>{Get(100, -1), Get(1248, 6)}), Calls());
    EXPECT_EQ(DeviceBlock(1248, 6), link);
}

// Works like the input reads, with 4 analog outputs and room for 96: command 1026 gives the
// configuration and 1250 the link of each output.
TEST_F(DeviceParamAccessorTest, AlarmOutputsReadConfigurationAndLinkOfEachAnalogOutput)
{
    std::vector<unsigned char> configs(96 * 280, kUntouched);
    std::vector<unsigned char> table(1284, kUntouched);
    std::vector<unsigned char> links(96 * 276, kUntouched);
    ASSERT_EQ(0, m_accessor.GetAlarmOutConfigs(m_login, configs.data(), table.data(), links.data()));
    std::vector<std::string> expected{Get(100, -1)};
    for (int i = 0; i < 4; ++i) {
        expected.push_back(Get(1026, i));
        expected.push_back(Get(1250, i));
    }
    EXPECT_EQ(expected, Calls());
    EXPECT_EQ(DeviceBlock(1026, 3), std::vector<unsigned char>(configs.begin() + 3 * 280, configs.begin() + 4 * 280));
    // Byte 1120 is the first one behind the four outputs that exist.
    EXPECT_EQ(0, configs[4 * 280]);
}

// A device with IP channels, for which the accessor has to fetch a further table right after the
// device configuration. Tests of the base fixture are not repeated for this class.
class IpDeviceParamAccessorTest : public DeviceParamAccessorTest
{
protected:
    void Configure(VexSim::Device& device) override
    {
        device.ipChannels = 2;
        device.ipAlarmInputs = 1;  // IP table entry 0: input 32
        device.ipAlarmOutputs = 2; // outputs 32 and 33
    }
};

// IP inputs are numbered from 32, and their slots follow the number, not the order of reading:
// input 32 fills bytes 32640 to 33659. Inputs 8 to 31 are absent and must not be asked for.
TEST_F(IpDeviceParamAccessorTest, PresentIpInputsAreReadBesideTheAnalogOnes)
{
    std::vector<unsigned char> configs(160 * 1020, kUntouched);
    std::vector<unsigned char> table(2564, kUntouched);
    std::vector<unsigned char> links(160 * 276, kUntouched);
    ASSERT_EQ(0, m_accessor.GetAlarmInConfigsEx(m_login, configs.data(), table.data(), links.data()));

    std::vector<std::string> expected{Get(100, -1), Get(1050, 0)};
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 32}) {
        expected.push_back(Get(1024, i));
        expected.push_back(Get(1248, i));
    }
    EXPECT_EQ(expected, Calls());
    EXPECT_EQ(DeviceBlock(1050, 0), table);
    EXPECT_EQ(DeviceBlock(1024, 32),
              std::vector<unsigned char>(configs.begin() + 32 * 1020, configs.begin() + 33 * 1020));
}

TEST_F(IpDeviceParamAccessorTest, InputsBeyondTheIpTableAreAbsent)
{
    // Numbers whose IP table offset wraps round onto a present entry or into the head.
    const int kWrapping[] = {32 + (1 << 30), 32 + 214748365, 200};
    // Multiplying 1 << 30 by an entry size divisible by 4 gives a multiple of 2^32, so a 32-bit
    // offset would come back to entry 0, which is present. With 20-byte entries, 214748365 * 20 is
    // 2^32 + 4, again close to the start. The input 200 doesn't overflow but lies past the 160
    // slots.
    for (int input : kWrapping) {
        SCOPED_TRACE(input);
        std::vector<unsigned char> config(1020, kUntouched);
        std::vector<unsigned char> table(2564, kUntouched);
        VexSim::ClearCallLog();
        ASSERT_EQ(0, m_accessor.GetAlarmInConfigs(m_login, input, config.data(), table.data()));
        // The table is still read, but no command 1024 follows, so the number was judged absent
        // before anything was sent for it.
        EXPECT_EQ((std::vector<std::string>{Get(100, -1), Get(1050, 0)}), Calls());
        EXPECT_EQ(std::vector<unsigned char>(1020, 0), config);

        std::vector<unsigned char> link(276, kUntouched);
        VexSim::ClearCallLog();
        ASSERT_EQ(0, m_accessor.GetAlarmInLinkConfigs(m_login, input, link.data()));
        EXPECT_EQ((std::vector<std::string>{Get(100, -1), Get(1050, 0)}), Calls());
    }
}

// A null link buffer is allowed and leaves out command 1250 altogether. The output table comes
// from command 1052, and the two IP outputs add numbers 32 and 33 to the four analog ones.
TEST_F(IpDeviceParamAccessorTest, AlarmOutputsWithoutLinkBufferReadOnlyConfigurations)
{
    std::vector<unsigned char> configs(96 * 280, kUntouched);
    std::vector<unsigned char> table(1284, kUntouched);
    ASSERT_EQ(0, m_accessor.GetAlarmOutConfigs(m_login, configs.data(), table.data(), nullptr));
    std::vector<std::string> expected{Get(100, -1), Get(1052, 0)};
    for (int i : {0, 1, 2, 3, 32, 33})
        expected.push_back(Get(1026, i));
    EXPECT_EQ(expected, Calls());
    EXPECT_EQ(DeviceBlock(1052, 0), table);
}

// Each row names the SDK function its method must call exactly once; the same name then arms the
// failure for a second call. The block is all zeros, yet the set methods here still send it,
// unlike the alarm writes.
TEST_F(DeviceParamAccessorTest, OtherSdkCallsPassTheirRecords)
{
    std::vector<unsigned char> block(60000, 0);
    struct Case
    {
        const char* function;
        std::function<int()> call;
    };
    const Accessor& a = m_accessor;
    const int l = m_login;
    unsigned char* b = block.data();
    const Case cases[] = {
        {"VEX_GetRtspConfig", [&] { return a.GetRtspConfig(l, b); }},
        {"VEX_SetRtspConfig", [&] { return a.SetRtspConfig(l, b); }},
        {"VEX_GetDVRWorkState_V30", [&] { return a.GetWorkState(l, b); }},
        {"VEX_GetScaleCFG_V30", [&] { return a.GetScaleConfig(l, b); }},
        {"VEX_SetScaleCFG_V30", [&] { return a.SetScaleConfig(l, b); }},
        {"VEX_GetIPCProtoList", [&] { return a.GetIPCProtoList(l, b); }},
        {"VEX_GetAtmFrameFormat_V30", [&] { return a.GetAtmFrameFormat(l, b); }},
        {"VEX_SetAtmFrameFormat_V30", [&] { return a.SetAtmFrameFormat(l, b); }},
        {"VEX_GetAtmProtocol", [&] { return a.GetAtmProtocol(l, b); }},
        {"VEX_GetPDList", [&] { return a.GetPDList(l, b); }},
        {"VEX_GetArrayList", [&] { return a.GetArrayList(l, b); }},
        {"VEX_GetVDList", [&] { return a.GetVDList(l, b); }},
        {"VEX_GetArraySpaceAlloc", [&] { return a.GetArraySpaceAlloc(l, 0, b); }},
        {"VEX_RemoteControl", [&] { return a.RemoteControl3223(l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        VexSim::ClearCallLog();
        EXPECT_EQ(0, c.call());
        // An ASSERT, because the next line would index an empty log.
        ASSERT_EQ(1u, VexSim::CallLog().size());
        EXPECT_EQ(c.function, VexSim::CallLog()[0].function);
        VexSim::FailNext(c.function, 1, VEX_NOSUPPORT);
        const int failed = c.call();
        // Two methods hand on the SDK's code and the rest give -1. The names are turned into
        // strings because comparing the char pointers would compare addresses.
        const bool code =
            std::string(c.function) == "VEX_GetRtspConfig" || std::string(c.function) == "VEX_SetScaleCFG_V30";
        EXPECT_EQ(code ? int(VEX_NOSUPPORT) : -1, failed);
    }
}

// The block starts as 0xFF bytes, so a size of 40 can't be left over from the fill. The command
// given by the caller has to reach the SDK unchanged.
TEST_F(DeviceParamAccessorTest, RemoteControlWritesTheSizeWordAndPassesTheCommand)
{
    std::vector<unsigned char> block(40, 0xFF);
    m_accessor.RemoteControl40(m_login, 3100, block.data());
    std::uint32_t size;
    std::memcpy(&size, block.data(), 4);
    EXPECT_EQ(40u, size);
    ASSERT_EQ(1u, VexSim::CallLog().size());
    EXPECT_EQ("VEX_RemoteControl", VexSim::CallLog()[0].function);
    EXPECT_EQ(3100, VexSim::CallLog()[0].arg1);
}

// These two methods return 0 when the SDK refuses, where most others return a nonzero value, and a
// successful reboot gives 1. Code that tests for 0 as success would read both reboot results the
// wrong way round.
TEST_F(DeviceParamAccessorTest, RebootGivesTheSdksResult)
{
    EXPECT_EQ(1, m_accessor.RebootDevice(m_login));
    EXPECT_EQ(1, VexSim::RebootCount(kAddress, kPort));
    VexSim::FailNext("VEX_RebootDVR", 1, VEX_NOSUPPORT);
    EXPECT_EQ(0, m_accessor.RebootDevice(m_login));
    VexSim::FailNext("VEX_RestoreConfig", 1, VEX_NOSUPPORT);
    EXPECT_EQ(0, m_accessor.RestoreDeviceConfig(m_login));
}

// Debug output lines carry exactly their texts: no line ends are added.
TEST_F(DeviceParamAccessorTest, DebugLinesAreWrittenExactly)
{
    struct Case
    {
        const char* name;
        const char* failing; // SDK function refused once; null: none
        std::function<void(const Accessor&, int, void*)> call;
        const char* pattern; // the whole debug output
    };
    // Three numbers of one or more digits, colons between them and a full stop at the end, so the
    // test doesn't depend on the time it runs at.
    const char* const clock = R"(\d+:\d+:\d+\.)";
    const std::string begin = std::string(R"(--ZQ--  VEX_SET_ALARMINCFG_V30 Begin: No\.3:    )") + clock;
    // The logged write puts out two texts, one before and one after the SDK call. They follow each
    // other directly, so the pattern is the first text with the second joined on.
    const std::string succeed = begin + R"(--ZQ--  VEX_SET_ALARMINCFG_V30 succeed end: No\.3:    )" + clock;
    const std::string failed = begin + R"(--ZQ--  VEX_SET_ALARMINCFG_V30 false  end: No\.3:    )" + clock;
    // The last two rows keep pointers into the strings above, which therefore have to outlive this
    // array.
    const Case cases[] = {
        {"video out refused", "VEX_GetDVRConfig", [](const Accessor& a, int l, void* b) { a.GetVideoOutConfig(l, b); },
         "---ZQ--- VEX_GET_VIDEOOUTCFG_V30 false"},
        {"video out read", nullptr, [](const Accessor& a, int l, void* b) { a.GetVideoOutConfig(l, b); }, ""},
        {"aux get refused", "VEX_GetDVRConfig", [](const Accessor& a, int l, void* b) { a.GetAuxAlarmConfig(l, b); },
         "---ZQ---  VEX_IPC_GET_AUX_ALARMCFG失败。"},
        {"aux set refused", "VEX_SetDVRConfig", [](const Accessor& a, int l, void* b) { a.SetAuxAlarmConfig(l, b); },
         "---ZQ---  VEX_IPC_SET_AUX_ALARMCFG失败。"},
        {"logged write", nullptr, [](const Accessor& a, int l, void* b) { a.SetAlarmInConfigLogged(l, b, 3); },
         succeed.c_str()},
        {"logged write refused", "VEX_SetDVRConfig",
         [](const Accessor& a, int l, void* b) { a.SetAlarmInConfigLogged(l, b, 3); }, failed.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Large enough for the biggest block these calls use, 15332 bytes, and not all zeros, as
        // the logged write would otherwise be skipped.
        auto block = Pattern(15332, 1);
        if (c.failing != nullptr)
            VexSim::FailNext(c.failing, 1, VEX_NOSUPPORT);
        ::testing::internal::CaptureStderr();
        c.call(m_accessor, m_login, block.data());
        const std::string output = ::testing::internal::GetCapturedStderr();
        // The match has to cover the whole output, so an added line end fails it, and the empty
        // pattern accepts nothing but silence.
        EXPECT_TRUE(std::regex_match(output, std::regex(c.pattern))) << output;
    }
}

// The build packs three numbers, 13, 10 and 31, each printed with two digits, so 0 gives 000000.
// FormatVersion drops the top byte when it is 0, turning V1.2.3 into V2.3. The short form takes
// the upper 16 bits as one number: 1 * 256 + 2 = 258.
TEST(DeviceParamAccessorFormat, VersionTexts)
{
    const std::uint32_t build = (13u << 16) | (10u << 8) | 31u;
    EXPECT_EQ("V1.2.3 build 131031", CDeviceParamAccessor::FormatVersion((1u << 24) | (2u << 16) | 3u, build));
    EXPECT_EQ("V2.3 build 131031", CDeviceParamAccessor::FormatVersion((2u << 16) | 3u, build));
    EXPECT_EQ("V258.3 build 131031", CDeviceParamAccessor::FormatVersionShort((1u << 24) | (2u << 16) | 3u, build));
    EXPECT_EQ("V0.0 build 000000", CDeviceParamAccessor::FormatVersion(0, 0));
}

} // namespace
