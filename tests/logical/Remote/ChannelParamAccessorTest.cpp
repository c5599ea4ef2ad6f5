/*
 * Checks how device parameter blocks are read and written per channel, using a simulator that
 * keeps the blocks and logs the calls. Tables drive the tests for whole blocks and for slices of
 * one larger block, while the auxiliary alarm tests build a block with chosen entry types. A test
 * seeds the device, clears the log, calls the accessor, then compares both the bytes and the exact
 * list of calls. Setters for slices and alarm entries read the block, patch it and write it back,
 * so a failed read must stop the write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "logical/Remote/ChannelParamAccessor.h"
#include "tests/logical/Remote/SimDevice.h"

namespace {

using Accessor = CChannelParamAccessor;
using BlockFn = std::function<int(const Accessor&, int, int, void*)>;

// One row per get and set pair. The callables share one signature, so methods with their own name
// and those that take the command as an argument run through the same loops.
struct PairCase
{
    const char* name;
    BlockFn get;
    BlockFn set;
    unsigned int getCommand;
    unsigned int setCommand;
    unsigned int size;
    // Tells what the setter returns when the device refuses: the SDK code if true, -1 if false.
    // Bad arguments give -1 in both cases.
    bool setGivesSdkCode;
};

// Builds a row from two method names, which also form its label: the first row is traced as
// "GetParam1004/SetParam1005".
#define PAIR(getFn, setFn, getCmd, setCmd, size, code)                                                                 \
    PairCase                                                                                                           \
    {                                                                                                                  \
#getFn "/" #setFn, [](const Accessor& a, int l, int c,                                                         \
                              void* b) { return a.getFn(l, c, b); }, [](const Accessor& a, int l, int c,               \
                                                                        void* b) { return a.setFn(l, c, b); }, getCmd, \
                                                                                                            setCmd,    \
                                                                                                            size, code \
    }
// Rows for the methods that take the command as an argument; they share the size 276 and return
// the SDK code when a set is refused.
#define LINK(getCmd, setCmd)                                                                                           \
    PairCase                                                                                                           \
    {                                                                                                                  \
        "ByCommand " #getCmd,                                                                                          \
            [](const Accessor& a, int l, int c, void* b) { return a.GetParamByCommand(l, c, getCmd, b); },             \
            [](const Accessor& a, int l, int c, void* b) { return a.SetParamByCommand(l, c, setCmd, b); }, getCmd,     \
            setCmd, 276, true                                                                                          \
    }

const PairCase kPairs[] = {
    PAIR(GetParam1004, SetParam1005, 1004, 1005, 508, false),
    PAIR(GetParam1252, SetParam1253, 1252, 1253, 92, true),
    PAIR(GetParam1282, SetParam1283, 1282, 1283, 596, false),
    PAIR(GetParam1280, SetParam1281, 1280, 1281, 1840, false),
    PAIR(GetParam6118, SetParam6119, 6118, 6119, 36, false),
    LINK(1242, 1243),
    LINK(1244, 1245),
    LINK(1246, 1247),
};

// Not zero, so a call that lost its channel and passed 0 would show up in the log.
const int kChannel = 3;

class ChannelParamAccessorTest : public SimDeviceTest
{
protected:
    Accessor m_accessor;
};

TEST_F(ChannelParamAccessorTest, BlocksGoToTheirCommandAndChannelWithTheSizeWord)
{
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        const auto pattern = Pattern(c.size, c.getCommand);
        SetDeviceBlock(c.getCommand, kChannel, pattern);
        VexSim::ClearCallLog();
        // The 16 extra bytes catch an overrun: for the 508-byte block, byte 508 must still be 0xAA
        // after the read.
        std::vector<unsigned char> out(c.size + 16, 0xAA);
        ASSERT_EQ(0, c.get(m_accessor, m_login, kChannel, out.data()));
        EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), out.begin()));
        EXPECT_EQ(0xAA, out[c.size]);

        // Not const, because the setter writes the block size into the first four bytes of the
        // caller's buffer. The device copy is compared with the buffer after that change.
        auto block = Pattern(c.size, c.setCommand);
        ASSERT_EQ(0, c.set(m_accessor, m_login, kChannel, block.data()));
        std::uint32_t sizeWord;
        std::memcpy(&sizeWord, block.data(), 4);
        EXPECT_EQ(c.size, sizeWord);
        EXPECT_EQ(block, DeviceBlock(c.setCommand, kChannel));
        EXPECT_EQ((std::vector<std::string>{Get(c.getCommand, kChannel), Set(c.setCommand, kChannel)}), Calls());
    }
}

TEST_F(ChannelParamAccessorTest, RefusalsGiveMinusOneOrTheSdkCode)
{
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> out(c.size, 0xAA);
        VexSim::FailNext("VEX_GetDVRConfig", 1, VEX_NOSUPPORT);
        EXPECT_EQ(-1, c.get(m_accessor, m_login, kChannel, out.data()));
        // A refused read leaves the buffer untouched. It is then reused for the set, so the size
        // word found there can only come from the setter.
        EXPECT_EQ(std::vector<unsigned char>(c.size, 0xAA), out);

        // The size word is written even when the device then refuses.
        VexSim::FailNext("VEX_SetDVRConfig", 1, VEX_NOSUPPORT);
        EXPECT_EQ(c.setGivesSdkCode ? int(VEX_NOSUPPORT) : -1, c.set(m_accessor, m_login, kChannel, out.data()));
        std::uint32_t sizeWord;
        std::memcpy(&sizeWord, out.data(), 4);
        EXPECT_EQ(c.size, sizeWord);
    }
}

TEST_F(ChannelParamAccessorTest, BadArgumentsNeverReachTheDevice)
{
    // Larger than the biggest block used here, 15332 bytes, so one buffer serves every call.
    std::vector<unsigned char> block(20000, 1);
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.name);
        // The arguments are checked before the device is called, so even the rows that pass on SDK
        // codes give -1 here.
        EXPECT_EQ(-1, c.get(m_accessor, -1, kChannel, block.data()));
        EXPECT_EQ(-1, c.get(m_accessor, m_login, -1, block.data()));
        EXPECT_EQ(-1, c.set(m_accessor, -1, kChannel, block.data()));
        EXPECT_EQ(-1, c.set(m_accessor, m_login, -1, block.data()));
        EXPECT_EQ(-1, c.set(m_accessor, m_login, kChannel, nullptr));
    }
    EXPECT_EQ(-1, m_accessor.SetMotionDetection(m_login, -1, block.data()));
    EXPECT_EQ(-1, m_accessor.GetTamperDetection(-1, 0, block.data()));
    EXPECT_EQ(-1, m_accessor.UpdateAuxAlarmConfig(m_login, 0, nullptr));
    // Sub-entry numbers 9 and -1 are refused, while a later test uses 4 with success.
    EXPECT_EQ(-1, m_accessor.UpdateAuxAlarmConfig3(m_login, 0, 9, block.data()));
    EXPECT_EQ(-1, m_accessor.UpdateAuxAlarmConfig3(m_login, 0, -1, block.data()));
    EXPECT_EQ(-1, m_accessor.GetAuxAlarmConfig(-1, 0, block.data()));
    EXPECT_TRUE(Calls().empty());
}

// A slice is a byte range inside the 7752-byte block that is read with command 1002 and written
// with 1003. Offset and length are in bytes.
struct SliceCase
{
    const char* name;
    int (Accessor::*get)(int, int, void*) const;
    int (Accessor::*set)(int, int, const void*) const;
    unsigned int offset;
    unsigned int length;
};

// The ranges do not overlap: video loss covers 112 to 439, motion 768 to 7303, and tamper 7304 to
// 7639. Motion and tamper touch, so a length wrong by one byte would spill into the neighbour.
const SliceCase kSlices[] = {
    {"motion", &Accessor::GetMotionDetection, &Accessor::SetMotionDetection, 768, 6536},
    {"video loss", &Accessor::GetVideoLossDetection, &Accessor::SetVideoLossDetection, 112, 328},
    {"tamper", &Accessor::GetTamperDetection, &Accessor::SetTamperDetection, 7304, 336},
};

TEST_F(ChannelParamAccessorTest, SliceSetChangesOnlyItsOwnBytes)
{
    for (const SliceCase& c : kSlices) {
        SCOPED_TRACE(c.name);
        const auto picture = Pattern(7752, c.offset);
        SetDeviceBlock(1002, kChannel, picture);
        VexSim::ClearCallLog();

        std::vector<unsigned char> slice(c.length, 0xAA);
        ASSERT_EQ(0, (m_accessor.*c.get)(m_login, kChannel, slice.data()));
        EXPECT_EQ(std::vector<unsigned char>(picture.begin() + c.offset, picture.begin() + c.offset + c.length), slice);

        const std::vector<unsigned char> changed(c.length, 0x5A);
        ASSERT_EQ(0, (m_accessor.*c.set)(m_login, kChannel, changed.data()));
        // Starts from the seeded block and changes only the slice, so a stray write anywhere else
        // makes the comparison fail.
        auto expected = picture;
        std::copy(changed.begin(), changed.end(), expected.begin() + c.offset);
        EXPECT_EQ(expected, DeviceBlock(1002, kChannel));
        // The getter makes the first read. The setter makes the second, to fetch the bytes around
        // its slice, and then the write.
        EXPECT_EQ((std::vector<std::string>{Get(1002, kChannel), Get(1002, kChannel), Set(1003, kChannel)}), Calls());
    }
}

TEST_F(ChannelParamAccessorTest, SliceSetWritesNothingWhenTheReadFails)
{
    for (const SliceCase& c : kSlices) {
        SCOPED_TRACE(c.name);
        VexSim::ClearCallLog();
        VexSim::FailNext("VEX_GetDVRConfig", 1, VEX_CHANNEL_ERROR);
        const std::vector<unsigned char> changed(c.length, 0x5A);
        EXPECT_EQ(-1, (m_accessor.*c.set)(m_login, kChannel, changed.data()));
        // Only the read is logged. Writing after it failed would overwrite the rest of the block
        // with bytes that never came from the device.
        EXPECT_EQ(std::vector<std::string>{Get(1002, kChannel)}, Calls());

        // Here the write is the call that is refused, and the slice setters report that as -1 too,
        // not as the SDK code.
        VexSim::FailNext("VEX_SetDVRConfig", 1, VEX_CHANNEL_ERROR);
        EXPECT_EQ(-1, (m_accessor.*c.set)(m_login, kChannel, changed.data()));
    }
}

// Auxiliary alarm block: 4-byte leading word, 8 entries of 1908 bytes.
class AuxAlarmTest : public ChannelParamAccessorTest
{
protected:
    // Byte offset of entry k: entry 2 starts at 4 + 2 * 1908 = 3820. The eight entries end at
    // 15268, which leaves 64 bytes of the 15332-byte block behind them.
    static size_t Entry(int k) { return 4 + 1908 * k; }

    // A block with the given entry types; sub-entry s of entry k is numbered numbers[k][s].
    std::vector<unsigned char> Block(const std::vector<int>& types)
    {
        // Needs eight types. Sub-entries are numbered 100 to 107 in every entry, so a small number
        // such as 4 matches nothing until a test plants it.
        auto block = Pattern(15332, 9);
        for (int k = 0; k < 8; ++k) {
            block[Entry(k)] = static_cast<unsigned char>(types[k]);
            // Sub-entries are 232 bytes long, begin 4 bytes into the entry and keep their number
            // at byte 33. For entry 0, sub-entry 2, that is 4 + 4 + 464 + 33 = 505.
            for (int s = 0; s < 8; ++s)
                block[Entry(k) + 4 + s * 232 + 33] = static_cast<unsigned char>(100 + s);
        }
        return block;
    }

    // Seeds the device, runs the update and returns the block the device then holds. The update
    // comes as a callable so the log can be cleared between seeding and running; it must make
    // exactly one read and one write. EXPECT is used because gtest's ASSERT macros cannot return
    // from a function that gives back a value.
    std::vector<unsigned char> Roundtrip(const std::vector<unsigned char>& block, const std::function<int()>& update)
    {
        SetDeviceBlock(3209, kChannel, block);
        VexSim::ClearCallLog();
        EXPECT_EQ(0, update());
        EXPECT_EQ((std::vector<std::string>{Get(3209, kChannel), Set(3210, kChannel)}), Calls());
        return DeviceBlock(3209, kChannel);
    }
};

TEST_F(AuxAlarmTest, PayloadGoesToTheFirstEntryOfItsType)
{
    // Types 1, 2 and 3 each occur twice, first at entries 2, 1 and 3. The later ones, at 4, 5 and
    // 6, must stay as they were.
    const auto block = Block({0, 2, 1, 3, 1, 2, 3, 0});
    struct Case
    {
        const char* name;
        unsigned int length;
        int entry;
        std::function<int(const Accessor&, int, const void*)> update;
    };
    const Case cases[] = {
        {"PIR", 264, 2, [](const Accessor& a, int l, const void* p) { return a.UpdateAuxAlarmConfig(l, kChannel, p); }},
        {"type 2", 1888, 1,
         [](const Accessor& a, int l, const void* p) { return a.UpdateAuxAlarmConfig2(l, kChannel, p); }},
        {"type 3", 232, 3,
         [](const Accessor& a, int l, const void* p) { return a.UpdateAuxAlarmConfig4(l, kChannel, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> payload(c.length, 0xEE);
        const auto written = Roundtrip(block, [&] { return c.update(m_accessor, m_login, payload.data()); });
        auto expected = block;
        // The payload goes behind the entry's 4-byte head, which keeps its type. For entry 2 it
        // starts at 3820 + 4 = 3824.
        std::copy(payload.begin(), payload.end(), expected.begin() + Entry(c.entry) + 4);
        EXPECT_EQ(expected, written);
    }
}

TEST_F(AuxAlarmTest, BlockWithoutTheTypeGoesBackUnchanged)
{
    // No entry has type 1. The update still returns 0 and writes the block back, as Roundtrip
    // expects both calls.
    const auto block = Block({0, 2, 3, 0, 0, 2, 3, 0});
    const std::vector<unsigned char> pir(264, 0xEE);
    EXPECT_EQ(block, Roundtrip(block, [&] { return m_accessor.UpdateAuxAlarmConfig(m_login, kChannel, pir.data()); }));
}

TEST_F(AuxAlarmTest, NumberedSubEntryIsReplacedInEveryTypeTwoEntry)
{
    auto block = Block({2, 1, 2, 3, 0, 0, 0, 0});
    // Entry 0: sub-entries 2 and 5 both carry number 4; entry 2: sub-entry 6.
    block[Entry(0) + 4 + 2 * 232 + 33] = 4;
    // A second match in the same entry. The expected block leaves it alone, since only the first
    // match per entry is replaced.
    block[Entry(0) + 4 + 5 * 232 + 33] = 4;
    block[Entry(2) + 4 + 6 * 232 + 33] = 4;
    // An entry of another type with the number is left alone.
    block[Entry(3) + 4 + 0 * 232 + 33] = 4;

    std::vector<unsigned char> sub(232, 0xEE);
    // The new sub-entry carries the number it replaces, so it can be found under 4 again.
    sub[33] = 4;
    const auto written =
        Roundtrip(block, [&] { return m_accessor.UpdateAuxAlarmConfig3(m_login, kChannel, 4, sub.data()); });
    auto expected = block;
    std::copy(sub.begin(), sub.end(), expected.begin() + Entry(0) + 4 + 2 * 232);
    std::copy(sub.begin(), sub.end(), expected.begin() + Entry(2) + 4 + 6 * 232);
    EXPECT_EQ(expected, written);
}

TEST_F(AuxAlarmTest, FailedReadWritesNothing)
{
    const std::vector<unsigned char> pir(264, 0xEE);
    VexSim::FailNext("VEX_GetDVRConfig", 1, VEX_NOSUPPORT);
    EXPECT_EQ(-1, m_accessor.UpdateAuxAlarmConfig(m_login, kChannel, pir.data()));
    EXPECT_EQ(0, VexSim::CallCount("VEX_SetDVRConfig"));
}

TEST_F(AuxAlarmTest, GetPassesTheChannelUnchecked)
{
    std::vector<unsigned char> block(15332, 0xAA);
    VexSim::ClearCallLog();
    // Unlike the getters above, this one sends channel -1 on to the device; only the login is
    // checked beforehand. The result is ignored because the log is what counts.
    m_accessor.GetAuxAlarmConfig(m_login, -1, block.data());
    EXPECT_EQ(std::vector<std::string>{Get(3209, -1)}, Calls());
}

TEST_F(ChannelParamAccessorTest, HolidayListInUseWhenAnyEntryStartsNonZero)
{
    std::vector<unsigned char> list(2340, 0);
    // Entries are 68 bytes after a 4-byte head, so entry 31 starts at 4 + 2108 = 2112. Setting
    // byte 2113 alone does not count as in use; setting 2112 does.
    list[4 + 68 * 31 + 1] = 1; // only a later byte of the last entry
    // The list belongs to the device and not to a channel, so it is stored and read under channel
    // -1.
    SetDeviceBlock(1240, -1, list);
    EXPECT_FALSE(m_accessor.GetParam1240(m_login));
    EXPECT_EQ(std::vector<std::string>{Get(1240, -1)}, Calls());

    list[4 + 68 * 31] = 1;
    SetDeviceBlock(1240, -1, list);
    EXPECT_TRUE(m_accessor.GetParam1240(m_login));

    // A failed read gives false, the same answer as an unused list, although the device still
    // holds the entry set above.
    VexSim::FailNext("VEX_GetDVRConfig", 1, VEX_NOSUPPORT);
    EXPECT_FALSE(m_accessor.GetParam1240(m_login));
}

} // namespace
