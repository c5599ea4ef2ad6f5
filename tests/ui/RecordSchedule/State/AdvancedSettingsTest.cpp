// The advanced dialogs' rules: their value lists, the bytes they read and
// write, quality ranks, interval texts, ranges, and the bounded reading of a
// device's 1026 resolution answer.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ui/RecordSchedule/State/AdvancedSettings.h"

using namespace AdvancedSettings;

// Both buffers start with filler bytes, so any write outside the intended fields shows up. The
// fields are written twice, first with the flag false and then true, and are read back only after
// the second write.
TEST(AdvancedSettingsTest, RecordFieldsTouchOnlyTheirBytes)
{
    std::vector<std::uint8_t> record(508, 0xAB);
    std::vector<std::uint8_t> extension(36, 0xCD);
    const std::vector<std::uint8_t> before = record;
    RecordFields fields = ReadRecordFields(record.data(), extension.data());
    fields.preRecord = 2;
    fields.postRecord = 6;
    fields.duration = 30;
    fields.redundant = 1;
    fields.audio = 0;
    fields.cabac = 1;
    WriteRecordFields(fields, false, record.data(), extension.data());
    // With the flag false, byte 496 of the record and byte 4 of the extension must keep their
    // filler, although redundant and audio were changed in the struct.
    EXPECT_EQ(record[496], 0xAB) << "storage server mode leaves redundant and audio";
    EXPECT_EQ(extension[4], 0xCD);
    WriteRecordFields(fields, true, record.data(), extension.data());
    const RecordFields back = ReadRecordFields(record.data(), extension.data());
    EXPECT_EQ(back.preRecord, 2);
    EXPECT_EQ(back.postRecord, 6);
    EXPECT_EQ(back.duration, 30u);
    EXPECT_EQ(back.redundant, 1);
    EXPECT_EQ(back.audio, 0);
    EXPECT_EQ(back.cabac, 1);
    // Only bytes 484 to 497 may differ from the copy taken before the first read.
    for (int i = 0; i < 508; ++i) {
        if (i < 484 || i > 497) {
            EXPECT_EQ(record[i], before[i]) << i;
        }
    }
    EXPECT_EQ(PreRecordChoices(true).back().code, 7);
    EXPECT_EQ(PreRecordChoices(false).size(), 7u);
    // Surrounding spaces are accepted and 0 and 60 are both valid, while 61, empty text, a sign or
    // a trailing letter gives nullopt rather than a clamped value.
    const struct
    {
        const char* text;
        std::optional<std::uint32_t> duration;
    } durations[] = {
        {" 45 ", 45u},           {"0", 0u},          {"60", 60u},          {"61", std::nullopt}, {"99", std::nullopt},
        {"70000", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt}, {"4x", std::nullopt}};
    for (const auto& d : durations)
        EXPECT_EQ(ParseDuration(QString::fromLatin1(d.text)), d.duration) << d.text;
}

TEST(AdvancedSettingsTest, SnapshotFieldsRanksAndIntervals)
{
    // The block starts as 0x11 throughout, so the 1840 found in its first four bytes must come
    // from the write, while byte 100 has to survive it.
    std::vector<std::uint8_t> block(1840, 0x11);
    SnapshotFields fields = ReadSnapshotFields(block.data());
    fields.continuousInterval = 0;
    fields.count = 5;
    WriteSnapshotFields(fields, block.data());
    std::uint32_t size = 0;
    std::memcpy(&size, block.data(), 4);
    EXPECT_EQ(size, 1840u);
    EXPECT_EQ(block[1760], 5);
    EXPECT_EQ(block[100], 0x11);

    // Pairs are quality, then expected rank. 0 to 2 run in reverse as 3 to 1, and the larger
    // values tried here also give 3, so the mapping can't be undone for them.
    const int ranks[][2] = {{0, 3}, {1, 2}, {2, 1}, {3, 3}, {5, 3}};
    for (const auto& r : ranks)
        EXPECT_EQ(QualityToRank(r[0]), r[1]) << r[0];
    const int qualities[][2] = {{1, 2}, {2, 1}, {3, 0}, {0, 0}};
    for (const auto& q : qualities)
        EXPECT_EQ(RankToQuality(q[0]), q[1]) << q[0];
    // Quality 5 shows rank 3 and is written back as 0.
    EXPECT_EQ(RankToQuality(QualityToRank(5)), 0);

    // Each row is code, number, unit. Code 7 gives 30 in unit 2, while the unlisted code 40 comes
    // back as its own number with unit 0.
    const int intervals[][3] = {{0, 0, 0}, {2, 2, 1},  {6, 10, 2},  {7, 30, 2},
                                {8, 1, 3}, {9, 12, 3}, {10, 24, 3}, {40, 40, 0}};
    for (const auto& i : intervals) {
        EXPECT_EQ(IntervalOf(i[0]).number, i[1]) << i[0];
        EXPECT_EQ(IntervalOf(i[0]).unit, i[2]) << i[0];
    }
    // The lower bound is inclusive.
    EXPECT_TRUE(InRange(100, 100, 10000));
    EXPECT_FALSE(InRange(50, 100, 10000));
    EXPECT_FALSE(InRange(6, 1, 5));
}

// Lists of type 1 give their nodes; other lists are skipped; counts above
// 12 lists or 256 nodes and a short answer are never read past.
TEST(AdvancedSettingsTest, ResolutionAbilityIsReadWithinBounds)
{
    std::vector<std::uint8_t> answer(kAbilityAnswerSize, 0);
    auto put = [&answer](size_t at, std::uint32_t v) { std::memcpy(answer.data() + at, &v, 4); };
    put(4, 2);
    // List 0: type 2 (skipped). List 1: type 1 with two nodes.
    put(8, 2);
    // List 0 claims one node, so it is its type, not an empty count, that keeps it out of the
    // result.
    put(8 + 36, 1);
    // A list takes 13352 bytes: a 40-byte head plus 256 nodes of 52 bytes. List 1 therefore starts
    // at 13360, after the 8-byte answer head.
    const size_t list1 = 8 + 13352;
    put(list1, 1);
    put(list1 + 36, 2);
    put(list1 + 40, 3);
    std::memcpy(answer.data() + list1 + 44, "4CIF", 4);
    put(list1 + 40 + 52, 1);
    std::memset(answer.data() + list1 + 40 + 52 + 4, 'Q', 32); // unterminated
    auto nodes = ParseResolutionAbility(answer.data(), kAbilityAnswerSize);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].first, 3);
    EXPECT_EQ(nodes[0].second, QByteArray("4CIF"));
    EXPECT_EQ(nodes[1].second.size(), 32);

    // Both counts now exceed their limits. List 1 yields its full 256 nodes, zeroed ones included,
    // and the further lists have type 0 and add nothing.
    put(4, 1000);
    put(list1 + 36, 100000);
    nodes = ParseResolutionAbility(answer.data(), kAbilityAnswerSize);
    EXPECT_EQ(nodes.size(), 256u);
    // A short answer stops at its end.
    EXPECT_LT(ParseResolutionAbility(answer.data(), static_cast<int>(list1 + 40 + 52 + 10)).size(), 2u);
    // Four bytes end just before the list count at offset 4.
    EXPECT_TRUE(ParseResolutionAbility(answer.data(), 4).empty());

    // The order matters here: QCIF comes first although its code is 1 and CIF's is 0.
    const auto fallback = FallbackResolutions();
    ASSERT_EQ(fallback.size(), 3u);
    EXPECT_EQ(fallback[0], std::make_pair(1, QString("QCIF")));
    EXPECT_EQ(fallback[1], std::make_pair(0, QString("CIF")));
    EXPECT_EQ(fallback[2], std::make_pair(2, QString("4CIF")));
}
