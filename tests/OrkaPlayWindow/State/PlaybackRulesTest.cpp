// The playback side's plain rules: the listed device types, the fish-eye
// view byte, when a tag may be added, the playback menu's layout from the
// creator's list, and the tag lists' columns and time texts.

#include <gtest/gtest.h>

#include <QDateTime>

#include "OrkaPlayWindow/State/PlaybackRules.h"

using namespace OrkaPlayWindow;
using PlaybackMenuPlan::Entry;
using PlaybackMenuPlan::kSeparator;

// Three separate rules share this test: membership in a fixed list, a byte turned into a view
// value, and the conditions for adding a tag.
TEST(PlaybackRulesTest, ListedDeviceTypesFishEyeViewsAndTagAdding)
{
    for (int type : {2, 18, 61, 66, 67, 87, 88, 93, 94, 171, 172})
        EXPECT_TRUE(IsListedDeviceType(type)) << type;
    // The neighbours 1, 3, 17, 170 and 173 show that the list is matched value by value and not as
    // a range.
    for (int type : {-1, 0, 1, 3, 17, 170, 173})
        EXPECT_FALSE(IsListedDeviceType(type)) << type;

    const struct
    {
        // Bytes 0 to 2 give 3 minus the byte, whatever the current view is. Other bytes keep the
        // current view: 3 with current 2 stays 2.
        unsigned char byte;
        int current, expected;
    } views[] = {{0, 1, 3}, {1, 1, 2}, {2, 3, 1}, {3, 2, 2}, {255, 1, 1}};
    for (const auto& v : views)
        EXPECT_EQ(v.expected, FishEyeValueFromByte(v.byte, v.current)) << int(v.byte);

    // A false first argument refuses by itself. After that only the pair of 4 and true is refused;
    // either one alone passes.
    EXPECT_FALSE(IsTagAddable(false, 1, false));
    EXPECT_TRUE(IsTagAddable(true, 0, true)) << "no current file";
    EXPECT_TRUE(IsTagAddable(true, 3, true));
    EXPECT_TRUE(IsTagAddable(true, 4, false));
    EXPECT_FALSE(IsTagAddable(true, 4, true)) << "an event file streamed from a NAS";
}

// The second number of an entry is its parent, with 0 for the top level. Asking for 9 or 13 brings
// its children along, while 10, 11 and 12 asked for without 9 are dropped, as in the alarm preview
// case. A separator with parent 13 lies inside that submenu. Entry 3 comes before 2, and 32 ends
// the menu without a separator.
TEST(PlaybackRulesTest, MenuLayoutFromTheCreatorsList)
{
    const int s = kSeparator;
    const struct
    {
        const char* what;
        QList<int> wanted;
        std::vector<Entry> entries;
    } cases[] = {
        {"alarm preview",
         {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 24, 25, 26, 27, 29, 32},
         {{3, 0},
          {2, 0},
          {4, 0},
          {5, 0},
          {6, 0},
          {7, 0},
          {8, 0},
          {s, 0},
          {24, 0},
          {25, 0},
          {26, 0},
          {27, 0},
          {29, 0},
          {s, 0},
          {32, 0}}},
        {"preview alone", {32}, {{32, 0}}},
        {"nothing", {}, {}},
        {"tag control without its entries", {9}, {{9, 0}, {10, 9}, {11, 9}, {12, 9}, {s, 0}}},
        {"smart search",
         {1, 13, 31},
         {{1, 0},
          {s, 0},
          {13, 0},
          {14, 13},
          {15, 13},
          {16, 13},
          {s, 13},
          {17, 13},
          {18, 13},
          {19, 13},
          {s, 13},
          {20, 13},
          {21, 13},
          {22, 13},
          {s, 0},
          {31, 0},
          {s, 0}}},
        {"every value",
         {32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 13, 9, 8, 7, 6, 5, 4, 3, 2, 1},
         {{1, 0},   {3, 0},   {2, 0},  {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {s, 0},  {9, 0},
          {10, 9},  {11, 9},  {12, 9}, {s, 0},   {13, 0},  {14, 13}, {15, 13}, {16, 13}, {s, 13}, {17, 13},
          {18, 13}, {19, 13}, {s, 13}, {20, 13}, {21, 13}, {22, 13}, {s, 0},   {23, 0},  {24, 0}, {25, 0},
          {26, 0},  {27, 0},  {28, 0}, {29, 0},  {30, 0},  {s, 0},   {31, 0},  {s, 0},   {32, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.entries, PlaybackMenuPlan::Entries(c.wanted)) << c.what;
}

TEST(PlaybackRulesTest, TagColumnsAndTimesPastTheThirtyTwoBitEnd)
{
    const struct
    {
        int kind;
        const char* header;
        int width;
    } kinds[] = {{1, "Index", 60},   {2, "Index", 60}, {3, "Tag Name", 160}, {4, "Time", 160},   {5, "Size", 80},
                 {6, "Status", 120}, {7, "Edit", 60},  {8, "Delete", 60},    {9, "Locating", 60}};
    for (const auto& k : kinds) {
        const TagColumn* column = TagColumnKind(k.kind);
        // Stops the test on a null column, which the next lines would dereference.
        ASSERT_NE(nullptr, column) << k.kind;
        EXPECT_STREQ(k.header, column->header);
        EXPECT_EQ(k.width, column->width);
    }
    EXPECT_EQ(nullptr, TagColumnKind(0));
    EXPECT_EQ(nullptr, TagColumnKind(10));

    // Built as local time, so the expected text holds in whatever time zone the test runs,
    // provided TagTimeText formats in local time too.
    const QDateTime local(QDate(2026, 12, 1), QTime(8, 30, 5));
    EXPECT_EQ("2026-12-01 08:30:05", TagTimeText(local.toSecsSinceEpoch()));
    // Beyond 2106 (unsigned 32 bits) the time stays what it is.
    const QDateTime far(QDate(2110, 1, 2), QTime(3, 4, 5));
    // This time is about 4.42 billion seconds, above the unsigned 32-bit end of 4294967295; a cut
    // value would wrap to a much earlier date.
    EXPECT_EQ("2110-01-02 03:04:05", TagTimeText(far.toSecsSinceEpoch()));
}
