/*
 * Checks the base helpers for Base64, quote doubling, time texts, folders, drive space and XML
 * screening, largely through tables of inputs and expected results. The tests call the helpers
 * directly and need no threads, but some change process-wide state: the time zone, the test clock,
 * the program folder and an environment variable. Time tests set a zone first, because the
 * expected texts are in local time. File tests work in real folders under /tmp.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Base/DiskDriveUtil.h"
#include "Base/Encrypt.h"
#include "Base/FileUtil.h"
#include "Base/StringUtil.h"
#include "Base/TimeUtil.h"
#include "Base/XmlScreen.h"
#include "tests/support/ScopedTz.h"

// ---- Base64 -------------------------------------------------------------------

TEST(Encrypt, Base64Table)
{
    // The rows cover the three padding cases and bytes above 0x7f. For example ff fe fd splits
    // into the six-bit values 63, 63, 59 and 61, which encode as //79.
    struct Row
    {
        const char* plain;
        const char* encoded;
    } rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"admin", "YWRtaW4="},
        {"O'Brien", "TydCcmllbg=="},
        {"\xff\xfe\xfd", "//79"},
        {"\xe6\x91\x84\xe5\x83\x8f", "5pGE5YOP"}, // UTF-8 text
    };
    for (const Row& r : rows) {
        std::string enc, dec;
        EXPECT_TRUE(Base::Encrypt::Base64Encode(enc, r.plain));
        EXPECT_EQ(r.encoded, enc) << r.plain;
        EXPECT_TRUE(Base::Encrypt::Base64Decode(dec, r.encoded));
        EXPECT_EQ(r.plain, dec);
    }
}

TEST(Encrypt, Base64RoundTripsEveryByte)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Tries lengths 0, 37, 74 and so on up to 222. As 37 leaves a remainder of 1 when divided by
    // 3, successive lengths go through no padding, two signs and one sign. The data starts with a
    // zero byte, so the length must come from the string and not from a terminator.
    for (std::size_t len = 0; len <= all.size(); len += 37) {
        std::string in = all.substr(0, len), enc, dec;
        ASSERT_TRUE(Base::Encrypt::Base64Encode(enc, in));
        ASSERT_TRUE(Base::Encrypt::Base64Decode(dec, enc));
        EXPECT_EQ(in, dec);
    }
    // Input and output are the same string here, so neither function may clear its output before
    // it has read the input.
    std::string s = "in place";
    ASSERT_TRUE(Base::Encrypt::Base64Encode(s, s));
    ASSERT_TRUE(Base::Encrypt::Base64Decode(s, s));
    EXPECT_EQ("in place", s);
}

TEST(Encrypt, Base64DecodeRejectsInvalidText)
{
    // Covers wrong lengths, misplaced or excess padding, characters outside the alphabet (the
    // URL-safe - and _ among them) and text after the padding. In Zh== the h is 33, binary 100001,
    // and its last four bits belong to no byte; they must be zero, as in Zg==.
    const char* bad[] = {"Zg=",      "Zg",    "Z===",
                         "====",     "Zm9v!", "Zm9v Zg==",
                         "Zg==Zg==", "Zm=v",  "Zh==" /* non-zero bits under the padding */,
                         "Zm9=\n",   "-_8=",  "Zm9vYg=a"};
    for (const char* b : bad) {
        // Starts non-empty to show that a failed decode clears the output and does not leave old
        // or partial data.
        std::string out = "untouched?";
        EXPECT_FALSE(Base::Encrypt::Base64Decode(out, b)) << b;
        EXPECT_TRUE(out.empty()) << b;
    }
}

// ---- quote doubling -------------------------------------------------------------

TEST(StringUtil, QuoteDoublingTable)
{
    struct Row
    {
        const char* in;
        const char* out;
    } rows[] = {
        {"", ""},       {"plain", "plain"},      {"O'Brien", "O''Brien"}, {"'", "''"},
        {"''", "''''"}, {"a'b'c'", "a''b''c''"}, {"'start", "''start"},
    };
    for (const Row& r : rows) {
        const std::string s = r.in;
        EXPECT_EQ(r.out, Base::StringUtil::StringReplace(s)) << r.in;
        EXPECT_EQ(s, r.in); // the source is unchanged
        // Also tries the form taking a C string, from a fixed field. Copying at most 64 characters
        // into 65 zeroed bytes keeps the last one as the terminator.
        char field[65] = {0};
        std::strncpy(field, r.in, 64);
        EXPECT_EQ(r.out, Base::StringUtil::StringReplace(field)) << r.in;
    }
    // A null pointer gives an empty text. The cast picks the C string overload, as a bare nullptr
    // does not name one.
    EXPECT_EQ("", Base::StringUtil::StringReplace(static_cast<const char*>(nullptr)));
    EXPECT_EQ("a-b-c", Base::StringUtil::StringReplace(std::string("a, b, c"), ", ", "-"));
}

// The bound applies to the source text, so the result may be longer than the bound: O'Brien cut to
// 2 is O', which becomes O''. Doubling first and cutting afterwards could leave half of a pair.
TEST(StringUtil, BoundedFormCutsFirstThenDoubles)
{
    // The last row's text is written as two literals because b is a hex digit and would otherwise
    // be read as part of the escape before it.
    struct Row
    {
        const char* in;
        std::size_t bound;
        const char* out;
    } rows[] = {
        {"abcdef", 3, "abc"},
        {"abc", 64, "abc"},
        {"ab'", 3, "ab''"},  // the quote fits the bound: doubled whole
        {"abc'", 3, "abc"},  // the quote falls beyond the bound: gone, never half
        {"''''", 2, "''''"}, // two quotes kept, each doubled
        {"O'Brien", 2, "O''"},
        {"", 5, ""},
        {"abc", 0, ""},
        // UTF-8: the bound counts characters, and never splits one.
        {"\xe4\xb8\xad\xe6\x96\x87'x", 2, "\xe4\xb8\xad\xe6\x96\x87"},
        {"\xe4\xb8\xad'\xe6\x96\x87", 2, "\xe4\xb8\xad''"},
        {"a\xf0\x9f\x98\x80"
         "b",
         2, "a\xf0\x9f\x98\x80"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.out, Base::StringUtil::StringReplace(std::string(r.in), r.bound)) << r.in << " / " << r.bound;

    // A 64-character bound on a 70-character text with quotes everywhere.
    std::string many(70, '\'');
    // The cut keeps 64 of the 70 quotes, and doubling makes 128.
    EXPECT_EQ(std::string(128, '\''), Base::StringUtil::StringReplace(many, 64));
    // Broken UTF-8 bytes count one each.
    EXPECT_EQ("\xe4\xb8", Base::StringUtil::Utf8Truncate("\xe4\xb8", 2));
    // Neither byte can start a valid character, so the bound of 1 keeps just the first.
    EXPECT_EQ("\xff", Base::StringUtil::Utf8Truncate("\xff\xfe", 1));
}

// ---- time texts -----------------------------------------------------------------

using testsupport::CScopedTz;

TEST(TimeUtil, TextsInLocalTime)
{
    CScopedTz tz("UTC0");
    EXPECT_EQ("1970-01-01 00:00:00", Base::TimeUtil::TimeT2StrDatetime(0));
    EXPECT_EQ("2014-05-13 16:53:20", Base::TimeUtil::TimeT2StrDatetime(1400000000));
    EXPECT_EQ("16:53:20", Base::TimeUtil::TimeT2StrTime(1400000000));
    EXPECT_EQ("20140513165320", Base::TimeUtil::TimeT2StrShortDatetime(1400000000));
    {
        // In a POSIX zone text the offset is what must be added to local time to get UTC, so zones
        // east of Greenwich have a minus sign. Eight hours on from 16:53:20 is 00:53:20 of the
        // next day.
        CScopedTz east("CST-8"); // UTC+8, no daylight saving
        EXPECT_EQ("2014-05-14 00:53:20", Base::TimeUtil::TimeT2StrDatetime(1400000000));
        EXPECT_EQ("00:53:20", Base::TimeUtil::TimeT2StrTime(1400000000));
        EXPECT_EQ(1400000000, Base::TimeUtil::StrDatetime2TimeT("2014-05-14 00:53:20"));
    }
}

TEST(TimeUtil, DatetimeTextRoundTrips)
{
    CScopedTz tz("CST-8");
    // Includes the epoch, a leap day, the largest signed 32-bit value and a time beyond it, which
    // needs 64-bit arithmetic in both directions.
    const std::int64_t samples[] = {0,          86399,     951782400 /* 2000-02-29 */, 1400000000, 1700000000,
                                    2147483647, 4102444800 /* 2100-01-01 */};
    for (std::int64_t t : samples) {
        const std::string text = Base::TimeUtil::TimeT2StrDatetime(t);
        EXPECT_EQ(19u, text.size());
        EXPECT_EQ(t, Base::TimeUtil::StrDatetime2TimeT(text)) << text;
    }
    // Text that does not parse gives 0, and so does a date without a time. The epoch gives 0 as
    // well, so the result alone cannot tell the two apart.
    EXPECT_EQ(0, Base::TimeUtil::StrDatetime2TimeT("not a time"));
    EXPECT_EQ(0, Base::TimeUtil::StrDatetime2TimeT(""));
    EXPECT_EQ(0, Base::TimeUtil::StrDatetime2TimeT("2014-05-14"));
    // Texts compare in time order (the log tables rely on it).
    EXPECT_LT(Base::TimeUtil::TimeT2StrDatetime(1400000000), Base::TimeUtil::TimeT2StrDatetime(1400000001));
}

TEST(TimeUtil, TestClockAndGotoDay)
{
    CScopedTz tz("CST-8");
    {
        // Takes the wall time in seconds and the steady time in milliseconds; advancing moves both
        // together.
        Base::TimeUtil::CTestClock clock(1400000000, 5000); // 2014-05-14 00:53:20 local
        EXPECT_EQ(1400000000, Base::TimeUtil::Now());
        EXPECT_EQ(5000, Base::TimeUtil::SteadyMs());
        clock.AdvanceMs(1500);
        // 1500 ms adds one whole second to the wall time, while the steady time shows the full
        // 1500.
        EXPECT_EQ(1400000001, Base::TimeUtil::Now());
        EXPECT_EQ(6500, Base::TimeUtil::SteadyMs());
        clock.AdvanceSeconds(10);
        EXPECT_EQ(1400000011, Base::TimeUtil::Now());
        EXPECT_EQ(16500, Base::TimeUtil::SteadyMs());

        // GotoDay gives local midnight, counted in days from today. Going back 30 days from May 14
        // crosses April's end and lands on April 14.
        EXPECT_EQ("2014-05-14 00:00:00", Base::TimeUtil::TimeT2StrDatetime(Base::TimeUtil::GotoDay(0)));
        EXPECT_EQ("2014-05-15 00:00:00", Base::TimeUtil::TimeT2StrDatetime(Base::TimeUtil::GotoDay(1)));
        EXPECT_EQ("2014-04-14 00:00:00", Base::TimeUtil::TimeT2StrDatetime(Base::TimeUtil::GotoDay(-30)));
        clock.SetNow(1420041600); // 2015-01-01 00:00:00 local
        EXPECT_EQ("2014-12-31 00:00:00", Base::TimeUtil::TimeT2StrDatetime(Base::TimeUtil::GotoDay(-1)));
    }
    // The test clock has gone out of scope, so real time must be back. Two seconds of slack cover
    // the moment between the two readings.
    const std::int64_t real = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(Base::TimeUtil::Now() - real), 2);
    const std::int64_t a = Base::TimeUtil::SteadyMs();
    EXPECT_LE(a, Base::TimeUtil::SteadyMs());
}

// ---- files ----------------------------------------------------------------------

TEST(FileUtil, ProgramFolderEndsWithSlash)
{
    Base::FileUtil::InitCurExeDirUtf8("/some/where");
    EXPECT_EQ("/some/where/", Base::FileUtil::GetCurExeDirUtf8());
    Base::FileUtil::InitCurExeDirUtf8("/some/where/");
    EXPECT_EQ("/some/where/", Base::FileUtil::GetCurExeDirUtf8());

    // Without an argument the folder comes from this variable if it is set, and from the
    // executable's own folder otherwise. The variable is removed again, so the test ends with the
    // default folder in place.
    setenv("ORKA6300_HOME", "/from/env", 1);
    Base::FileUtil::InitCurExeDirUtf8();
    EXPECT_EQ("/from/env/", Base::FileUtil::GetCurExeDirUtf8());
    unsetenv("ORKA6300_HOME");
    Base::FileUtil::InitCurExeDirUtf8();
    EXPECT_EQ(Base::FileUtil::GetExeDirUtf8(), Base::FileUtil::GetCurExeDirUtf8());
    const std::string exeDir = Base::FileUtil::GetExeDirUtf8();
    EXPECT_EQ('/', exeDir.back());
    // Needs the test program, or another file named BaseTest, in the executable's folder.
    EXPECT_TRUE(Base::FileUtil::PathExists(exeDir + "BaseTest"));
}

TEST(FileUtil, CreateAndDeleteDir)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/orka-base-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string root = tmpl;
    ASSERT_TRUE(Base::FileUtil::CreateDir(root + "/a/b/c"));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // checks.
    std::ofstream(root + "/a/b/c/file.txt") << "x";
    std::ofstream(root + "/a/top.txt") << "y";
    EXPECT_TRUE(Base::FileUtil::PathExists(root + "/a/b/c/file.txt"));
    EXPECT_TRUE(Base::FileUtil::DeleteDir(root + "/"));
    EXPECT_FALSE(Base::FileUtil::PathExists(root));
    EXPECT_TRUE(Base::FileUtil::DeleteDir(root)); // already gone
    // An empty path is refused, whereas a missing folder counts as deleted.
    EXPECT_FALSE(Base::FileUtil::DeleteDir(""));
}

TEST(DiskDriveUtil, SpaceOfExistingAndMissingFolders)
{
    std::uint64_t total = 0, freeBytes = 0;
    EXPECT_EQ(0, Base::DiskDriveUtil::GetLocalDriveSpace("/tmp", total, freeBytes));
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeBytes, total);
    // On 64-bit Linux std::uint64_t is usually unsigned long, a different type from unsigned long
    // long, so these references need a form of the function that accepts them.
    unsigned long long t2 = 0, f2 = 0;
    EXPECT_EQ(0, Base::DiskDriveUtil::GetLocalDriveSpace("/tmp/does/not/exist/yet", t2, f2));
    // A missing folder is answered with the figures of the drive it would be on. Free space is not
    // compared, as it may change between the calls.
    EXPECT_EQ(total, t2);
    EXPECT_EQ(-1, Base::DiskDriveUtil::GetLocalDriveSpace("", total, freeBytes));
    // The total held a positive number before, so this shows that a failed call resets it.
    EXPECT_EQ(0u, total);
}

namespace {

std::string ElementWithAttributes(int count)
{
    std::string xml = "<Root>\n<E";
    for (int i = 0; i < count; ++i)
        xml += " a" + std::to_string(i) + "=\"\"";
    return xml + "/>\n</Root>";
}

} // namespace

TEST(XmlScreen, CountsAttributesOfEachMarkupOnly)
{
    using Base::XmlScreen::OverfullElementLine;
    struct Case
    {
        std::string xml;
        int line;
    } const cases[] = {
        {ElementWithAttributes(64), 0},
        {ElementWithAttributes(65), 2},
        {ElementWithAttributes(100000), 2},
        // '=' inside quoted values, comments, CDATA and processing instructions is no attribute.
        {"<E a=\"" + std::string(100, '=') + "\"/>", 0},
        {"<!--" + ElementWithAttributes(100) + "-->", 0},
        {"<R><![CDATA[" + ElementWithAttributes(100) + "]]></R>", 0},
        {"<?pi " + std::string(100, '=') + "?><R/>", 0},
        {"<R>\n<!-- -->\n<![CDATA[\n]]>\n" + ElementWithAttributes(65) + "</R>", 6},
    };
    // The message shows the first 80 characters, since one of the texts has 100000 attributes.
    for (const Case& c : cases)
        EXPECT_EQ(c.line, OverfullElementLine(c.xml)) << c.xml.substr(0, 80);
}
