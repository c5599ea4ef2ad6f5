// The device exception page's rules on raw blocks: the types offered by row
// kind and capability, the client linkage keys, one type collected in both
// modes (bit 2, bit 3 against the loaded copy, the extended enable byte), the
// temperature limits and their check, the arm schedules, and what a copy
// writes onto a target.

#include <cstring>

#include <gtest/gtest.h>

#include "ui/EventManagement/State/DeviceExceptionState.h"

using namespace DeviceException;

namespace {

std::uint32_t U32(const QByteArray& block, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, block.constData() + at, 4);
    return v;
}

void PutU32(QByteArray& block, int at, std::uint32_t v) { std::memcpy(block.data() + at, &v, 4); }

// Every byte set to a pattern, so that a byte written by mistake shows.
template <class Block>
Block Patterned()
{
    Block block;
    for (int i = 0; i < block.bytes.size(); ++i)
        block.bytes[i] = static_cast<char>(i * 7 + 1);
    return block;
}

int ClassicWord(int type) { return 4 + 100 * type; }

} // namespace

TEST(DeviceExceptionTypes, ByKindAndCapability)
{
    struct Case
    {
        int kind;
        bool capability;
        std::vector<unsigned int> types;
        QList<int> offered;
    };
    const Case cases[] = {
        {EncodeDeviceKind, false, {}, {0, 1, 4, 5, 6, 7, 8, 9}},
        {DecodeDeviceKind, false, {}, {0, 1, 4, 5, 6, 7, 8, 9}},
        {StorageServerKind, false, {}, {0, 1, 4, 5, 6, 7, 8, 9}},
        // The capability's order; 2 and 3 never, numbers past 9 skipped.
        {EncodeDeviceKind, true, {7, 2, 0, 3, 4, 12, 10}, {7, 0, 4}},
        {StorageServerKind, true, {}, {}},
        {EncodeSubsystemKind, true, {5}, {0, 1, 4, 6}},
        {DecodeSubsystemKind, false, {}, {4}},
        {CascadeServerKind, false, {}, {4, 0, 1, 5, 6, 7, 2}},
        {12, false, {}, {}},
        {-1, true, {0}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionTypes(c.kind, c.capability, c.types), c.offered) << c.kind << " " << c.capability;
    EXPECT_TRUE(IsExtendedKind(CascadeServerKind));
    EXPECT_FALSE(IsExtendedKind(StorageServerKind));
}

TEST(DeviceExceptionTypes, NamesAndClientAlarmTypes)
{
    const int classic[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    const int extended[] = {304, 305, 300, 301, 306, 307, 308, 302, 303, 20};
    for (int t = 0; t < 10; ++t) {
        EXPECT_EQ(ClientAlarmType(t, false), classic[t]) << t;
        EXPECT_EQ(ClientAlarmType(t, true), extended[t]) << t;
    }
    for (int other : {-1, 10, 31})
        EXPECT_EQ(ClientAlarmType(other, false), 20) << other;
    EXPECT_EQ(ClientAlarmType(10, true), 20);

    const QList<int> extendedNames = {4, 10, 11, 12, 13, 14, 15};
    QList<int> names;
    for (int t : ExceptionTypes(CascadeServerKind, false, {}))
        names << ExceptionNameIndex(t, true);
    EXPECT_EQ(names, extendedNames);
    EXPECT_EQ(ExceptionNameIndex(9, false), 9);
}

// Bit 2 is the box; bit 3 follows the rows against the loaded block; the
// other bits and every other type stay.
TEST(DeviceExceptionClassic, CollectsOneType)
{
    const int t = 5;
    ExceptionConfigBlock loaded = Patterned<ExceptionConfigBlock>();
    PutU32(loaded.bytes, ClassicWord(t), 0x100u); // bit 3 clear, bit 2 clear
    loaded.bytes[ClassicWord(t) + 4 + 37] = 1;    // output 37 as the device had it

    // Nothing checked with bit 3 clear as loaded: the device's output bytes stay.
    ExceptionConfigBlock edited = loaded;
    CollectClassic(edited, loaded, t, true, {{0, false}, {37, false}});
    EXPECT_EQ(U32(edited.bytes, ClassicWord(t)), 0x104u);
    EXPECT_EQ(edited.bytes.mid(ClassicWord(t) + 4, 96), loaded.bytes.mid(ClassicWord(t) + 4, 96));
    EXPECT_TRUE(ClassicEnabled(edited, t));
    EXPECT_FALSE(ClassicOutputChecked(edited, t, 37)) << "bit 3 clear: no row shows checked";

    // One row checked: bit 3 set, the bytes become the rows'.
    CollectClassic(edited, loaded, t, true, {{0, false}, {37, true}});
    EXPECT_EQ(U32(edited.bytes, ClassicWord(t)), 0x10Cu);
    EXPECT_TRUE(ClassicOutputChecked(edited, t, 37));
    EXPECT_FALSE(ClassicOutputChecked(edited, t, 0));
    EXPECT_EQ(edited.bytes.at(ClassicWord(t) + 4 + 38), 0) << "outputs without a row are cleared";

    // Unchecked: bit 2 goes, nothing else of the word.
    CollectClassic(edited, loaded, t, false, {{37, true}});
    EXPECT_EQ(U32(edited.bytes, ClassicWord(t)), 0x108u);

    // Only type t's 100 bytes changed.
    for (int i = 0; i < ExceptionConfigBlock::kSize; ++i) {
        if (i < ClassicWord(t) || i >= ClassicWord(t) + 100) {
            ASSERT_EQ(edited.bytes[i], loaded.bytes[i]) << i;
        }
    }

    // Bit 3 set as loaded: unchecking every row clears it.
    PutU32(loaded.bytes, ClassicWord(t), 0x0Cu);
    edited = loaded;
    CollectClassic(edited, loaded, t, true, {{37, false}});
    EXPECT_EQ(U32(edited.bytes, ClassicWord(t)), 0x04u);
    EXPECT_EQ(edited.bytes.at(ClassicWord(t) + 4 + 37), 0);

    // A type outside the block changes nothing.
    edited = loaded;
    CollectClassic(edited, loaded, 32, true, {{0, true}});
    EXPECT_EQ(edited, loaded);
}

// Types 7 and 2 read enabled with the byte and bit 2; unchecking clears both
// only when both were set as loaded.
TEST(DeviceExceptionExtended, EnableByteAndBit)
{
    struct Case
    {
        int type;
        int byteAt; // -1: none
        int wordAt;
    };
    const Case cases[] = {{7, 4, 16},    {2, 372, 376}, {0, -1, 732}, {1, -1, 832},
                          {4, -1, 1132}, {5, -1, 1232}, {6, -1, 1332}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ExceptionConfigExBlock loaded = Patterned<ExceptionConfigExBlock>();
        PutU32(loaded.bytes, c.wordAt, 0x30u);
        if (c.byteAt >= 0)
            loaded.bytes[c.byteAt] = 0;
        EXPECT_FALSE(ExtendedEnabled(loaded, c.type));

        ExceptionConfigExBlock edited = loaded;
        CollectExtendedEnable(edited, loaded, c.type, true);
        EXPECT_TRUE(ExtendedEnabled(edited, c.type));
        EXPECT_EQ(U32(edited.bytes, c.wordAt), 0x34u);
        if (c.byteAt >= 0) {
            EXPECT_EQ(edited.bytes.at(c.byteAt), 1);
        }

        // Loaded disabled, checked, then unchecked: stored as loaded.
        CollectExtendedEnable(edited, loaded, c.type, false);
        EXPECT_EQ(edited, loaded);

        // Loaded enabled: unchecking clears the byte and the bit.
        PutU32(loaded.bytes, c.wordAt, 0x36u);
        if (c.byteAt >= 0)
            loaded.bytes[c.byteAt] = 5;
        EXPECT_TRUE(ExtendedEnabled(loaded, c.type));
        edited = loaded;
        CollectExtendedEnable(edited, loaded, c.type, false);
        EXPECT_FALSE(ExtendedEnabled(edited, c.type));
        EXPECT_EQ(U32(edited.bytes, c.wordAt), 0x32u);
        if (c.byteAt >= 0) {
            EXPECT_EQ(edited.bytes.at(c.byteAt), 0);
        }
    }
    // The byte alone is not enabled.
    ExceptionConfigExBlock block;
    block.bytes[4] = 1;
    EXPECT_FALSE(ExtendedEnabled(block, 7));
    EXPECT_FALSE(ExtendedEnabled(block, 9)) << "a type the block does not hold";
}

TEST(DeviceExceptionExtended, LimitsAndTheirCheck)
{
    ExceptionConfigExBlock block;
    SetLimits(block, 8500, -2500);
    EXPECT_EQ(UpperLimit(block), 8500);
    EXPECT_EQ(LowerLimit(block), -2500);
    EXPECT_EQ(static_cast<unsigned char>(block.bytes[12]), 0x3C) << "-2500 little-endian at 12";
    EXPECT_EQ(LimitText(LowerLimit(block)), QStringLiteral("-25.00"));
    EXPECT_EQ(LimitText(1234), QStringLiteral("12.34"));
    // Every limit shown reads back as stored.
    for (int hundredths = -2500; hundredths <= 8500; ++hundredths)
        ASSERT_EQ(LimitFromText(LimitText(hundredths)), hundredths);

    struct Text
    {
        const char* text;
        std::optional<int> hundredths;
    };
    const Text texts[] = {{"85", 8500},          {" -25 ", -2500},   {"85.01", 8501},     {"12.349", 1234},
                          {"12.34", 1234},       {"-0.29", -29},     {"-0.019", -1},      {"1e12", 1000000000},
                          {"abc", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt}};
    for (const Text& t : texts)
        EXPECT_EQ(LimitFromText(QString::fromLatin1(t.text)), t.hundredths) << t.text;

    struct Check
    {
        const char* max;
        const char* min;
        LimitCheck result;
    };
    const Check checks[] = {
        {"85", "-25", LimitCheck::Ok},
        {"20", "20", LimitCheck::Ok},
        {"85.01", "0", LimitCheck::MaxOutOfRange},
        {"-25.01", "-30", LimitCheck::MaxOutOfRange},
        {"30", "-25.01", LimitCheck::MinOutOfRange},
        {"30", "85.01", LimitCheck::MinOutOfRange},
        {"20", "30", LimitCheck::MinAboveMax},
        // Empty or not numbers: refused at their field.
        {"x", "y", LimitCheck::MaxOutOfRange},
        {"", "0", LimitCheck::MaxOutOfRange},
        {"10", "", LimitCheck::MinOutOfRange},
        {"10", "-", LimitCheck::MinOutOfRange},
    };
    for (const Check& c : checks)
        EXPECT_EQ(CheckLimits(QString::fromLatin1(c.max), QString::fromLatin1(c.min)), c.result)
            << c.max << " " << c.min;
}

TEST(DeviceExceptionExtended, ArmSchedulesOfTheirOwnTypes)
{
    OrkaGUIToolkit::ScheduleTemplate week;
    week[2].push_back(OrkaGUIToolkit::ScheduleData(QTime(8, 0), QTime(17, 30), 7));

    ExceptionConfigExBlock block = Patterned<ExceptionConfigExBlock>();
    const ExceptionConfigExBlock before = block;
    PutArmSchedule(block, 2, week);
    EXPECT_EQ(ArmScheduleOf(block, 2).value(2).size(), 1u);
    EXPECT_EQ(ArmScheduleOf(block, 2).value(2).front().GetEndTime(), QTime(17, 30));
    EXPECT_TRUE(ArmScheduleOf(block, 2).value(0).empty());
    for (int i = 0; i < ExceptionConfigExBlock::kSize; ++i) {
        if (i < 476 || i >= 476 + 224) {
            ASSERT_EQ(block.bytes[i], before.bytes[i]) << i;
        }
    }
    PutArmSchedule(block, 7, week);
    EXPECT_EQ(block.bytes.mid(116, 224), block.bytes.mid(476, 224));
    const ExceptionConfigExBlock held = block;
    PutArmSchedule(block, 4, week);
    EXPECT_EQ(block, held) << "type 4 has no schedule";
    EXPECT_TRUE(ArmScheduleOf(block, 4).isEmpty());
}

// The classic copy sets only bit 2 of each of the 32 types.
TEST(DeviceExceptionCopy, ClassicEnableOnly)
{
    ExceptionConfigBlock source;
    PutU32(source.bytes, ClassicWord(0), 0x04u);
    PutU32(source.bytes, ClassicWord(31), 0x0Cu);
    source.bytes[ClassicWord(0) + 4] = 1;
    ExceptionConfigBlock target = Patterned<ExceptionConfigBlock>();
    PutU32(target.bytes, ClassicWord(0), 0x100u);
    PutU32(target.bytes, ClassicWord(1), 0x0Fu);
    PutU32(target.bytes, ClassicWord(31), 0x10u);
    ExceptionConfigBlock expected = target;
    PutU32(expected.bytes, ClassicWord(0), 0x104u);
    PutU32(expected.bytes, ClassicWord(1), 0x0Bu);
    PutU32(expected.bytes, ClassicWord(31), 0x14u);
    for (int t = 2; t < 31; ++t)
        PutU32(expected.bytes, ClassicWord(t), U32(target.bytes, ClassicWord(t)) & ~4u);
    CopyClassicEnable(target, source);
    EXPECT_EQ(target, expected);
}

TEST(DeviceExceptionCopy, HiddenKindsAndIdRoles)
{
    struct Case
    {
        int category;
        const char* pattern;
        int role;
    };
    const Case cases[] = {{0, "18|9|10|11|17", 482},
                          {1, "18|8|10|11|17", 482},
                          {2, "18|8|10|11|9", 527},
                          {5, "18|8|9|11|17", 482},
                          {6, "18|8|10|9|17", 482},
                          {4, "18", 482},
                          {-1, "18", 482}};
    for (const Case& c : cases) {
        EXPECT_EQ(CopyHiddenKindPattern(c.category), QString::fromLatin1(c.pattern)) << c.category;
        EXPECT_EQ(CopyIdRole(c.category), c.role) << c.category;
    }
}

TEST(DeviceExceptionState, ModifiedByTheBlockOfItsModeTargetsOrLinkage)
{
    DeviceExceptionState state;
    ResetBlocks(state);
    EXPECT_FALSE(IsModified(state));
    EXPECT_EQ(state.linkage.size(), 10);

    state.extendedBlock.bytes[4] = 1;
    EXPECT_FALSE(IsModified(state)) << "the extended block does not count in classic mode";
    state.extended = true;
    EXPECT_TRUE(IsModified(state));
    CommitLoaded(state);
    EXPECT_FALSE(IsModified(state));

    state.linkage[9][1] = 1;
    EXPECT_TRUE(IsModified(state));
    RestoreLoaded(state);
    EXPECT_FALSE(IsModified(state));

    state.copyTargetIDs << 3;
    EXPECT_TRUE(IsModified(state));
    RestoreLoaded(state);
    EXPECT_FALSE(IsModified(state));

    // Taken in part: the part that stands is kept as loaded, the other goes back.
    for (const bool blockStands : {true, false}) {
        DeviceExceptionState saved = state;
        saved.extendedBlock.bytes[5] = 2;
        saved.linkage[0][1] = 1;
        EXPECT_TRUE(BlockChanged(saved));
        CommitStanding(saved, blockStands, !blockStands);
        EXPECT_FALSE(IsModified(saved));
        EXPECT_EQ(saved.extendedLoaded.bytes.at(5), blockStands ? 2 : 0);
        EXPECT_EQ(saved.linkageLoaded[0].at(1), blockStands ? 0 : 1);
    }
}
