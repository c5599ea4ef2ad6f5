/*
 * Checks that reading a number skips leading blanks, stops at the first non-digit and caps at 32
 * bits, and that written numbers read back unchanged, from the smallest int to the largest.
 */
#include "CapabilitySet/StringConvert.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase
{
    const char* text;
    int expected;
};

TEST(StringConvert, ReadsLeadingNumber)
{
    const ReadCase cases[] = {
        {"12", 12},
        {"  7", 7},
        {"12abc", 12},
        {"+5", 5},
        {"-1", -1},
        {"0", 0},
        {"4294967295", -1},
        {"2147483647", 2147483647},
        // beyond 32 bits an unsigned read stops at the largest value (-1 as int)
        {"4294967296", -1},
        {"99999999999", -1},
    };
    // The cast shows the largest unsigned value as -1, which is why 4294967295 and 99999999999
    // expect the same result.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(CapabilitySet::StringToInt(c.text)), c.expected) << c.text;
}

TEST(StringConvert, WritesDecimalWithSign)
{
    EXPECT_EQ(CapabilitySet::IntToString(0), "0");
    EXPECT_EQ(CapabilitySet::IntToString(42), "42");
    EXPECT_EQ(CapabilitySet::IntToString(-17), "-17");
}

TEST(StringConvert, RoundTripsEveryViewEntry)
{
    for (int v : {-1, 0, 1, 1023, -2147483647 - 1, 2147483647})
        EXPECT_EQ(static_cast<int>(CapabilitySet::StringToInt(CapabilitySet::IntToString(v))), v);
}

} // namespace
