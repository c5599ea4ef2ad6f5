// The title menus' rules and the time synchronisation's due test, without widgets.

#include <gtest/gtest.h>

#include <QDateTime>

#include "ui/MainWindow/State/SyncTimeRule.h"
#include "ui/MainWindow/State/TitleMenuState.h"

using namespace Orka6300;

namespace {

// Gives the seconds for a local time on a day in March 2026, so the rows below need only the day
// and the clock time.
std::int64_t At(int day, const char* time)
{
    return QDateTime(QDate(2026, 3, day), QTime::fromString(QString::fromLatin1(time), "hh:mm:ss")).toSecsSinceEpoch();
}

} // namespace

TEST(TitleMenuStateTest, ExportNameGetsZipUnlessItEndsWithIt)
{
    // The suffix is appended, never put in place of another one. An empty name stays empty, so a
    // cancelled dialog does not turn into a file called .zip.
    const struct
    {
        const char* chosen;
        const char* zip;
    } cases[] = {
        {"/tmp/config", "/tmp/config.zip"},
        {"/tmp/config.zip", "/tmp/config.zip"},
        {"/tmp/config.ZIP", "/tmp/config.ZIP.zip"}, // case-sensitive
        {"/tmp/config.zip.bak", "/tmp/config.zip.bak.zip"},
        {"", ""}, // cancelled
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportZipName(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.zip)) << c.chosen;
}

TEST(TitleMenuStateTest, LanguageEntriesAndTheSwitchDecision)
{
    // Numbers may have spaces around them and must lie from 0 to 24; other entries are dropped and
    // the order of the rest is kept.
    const QList<int> offered = OfferedLanguages({"0", " 19", "25", "-1", "x", "", "1", "24"});
    EXPECT_EQ(offered, (QList<int>{0, 19, 1, 24}));
    // Names work as well as numbers. The spelling Spainish is the key here and also part of the
    // picture's file name, so both have to change together. The second, lower-case english adds no
    // further 0.
    EXPECT_EQ(OfferedLanguages({"English", "Spainish", "english", "Klingon", "Traditional_Chinese"}),
              (QList<int>{0, 16, 11}));
    EXPECT_EQ(LanguageFlagFile(16), "Spainish.png");
    EXPECT_EQ(LanguageFlagFile(11), "Traditional_Chinese.png");
    EXPECT_EQ(LanguageFlagFile(25), "");
    // The result is the position in the offered list, not the language number: language 1 stands
    // third, at index 2.
    EXPECT_EQ(MarkedLanguageEntry(offered, 1), 2);
    EXPECT_EQ(MarkedLanguageEntry({3, 3}, 3), 0); // the first that matches
    EXPECT_EQ(MarkedLanguageEntry(offered, 7), -1);

    EXPECT_EQ(DecideLanguageSwitch(false, 1, 0), LanguageSwitch::NotAllowed);
    // Permission is checked first, so even choosing the current language is refused without it.
    EXPECT_EQ(DecideLanguageSwitch(false, 0, 0), LanguageSwitch::NotAllowed);
    EXPECT_EQ(DecideLanguageSwitch(true, 0, 0), LanguageSwitch::Unchanged);
    EXPECT_EQ(DecideLanguageSwitch(true, 1, 0), LanguageSwitch::Ask);
}

// Each row feeds the checks in order; `fires` marks the checks that are due.
TEST(TitleMenuStateTest, SyncIsDueOncePerDateWhenItsTimeFallsBetweenChecks)
{
    struct Check
    {
        int day;
        const char* time;
        bool fires;
    };
    // A check is due when the sync time lies after the previous check and not after the current
    // one, and its date is not yet served. The pass over midnight serves the day before, which is
    // why 23:59:59 on day 2 is due again. The first check has no previous one and is due only on
    // the exact second. An empty or impossible time is never due.
    const struct
    {
        const char* name;
        const char* syncTime;
        std::vector<Check> checks;
    } cases[] = {
        {"every second",
         "02:00:00",
         {{1, "01:59:58", false}, {1, "01:59:59", false}, {1, "02:00:00", true}, {1, "02:00:01", false}}},
        {"a slow pass jumps over the second",
         "02:00:00",
         {{1, "01:59:58", false}, {1, "02:00:03", true}, {1, "02:00:04", false}}},
        {"once a date, even with the clock set back",
         "02:00:00",
         {{1, "01:59:59", false},
          {1, "02:00:00", true},
          {1, "01:00:00", false},
          {1, "02:00:05", false},
          {2, "01:59:59", false},
          {2, "02:00:00", true}}},
        {"midnight", "00:00:00", {{1, "23:59:59", false}, {2, "00:00:00", true}, {2, "00:00:01", false}}},
        {"a pass over midnight", "23:59:59", {{1, "23:59:57", false}, {2, "00:00:02", true}, {2, "23:59:59", true}}},
        {"started on the second", "02:00:00", {{1, "02:00:00", true}, {1, "02:00:01", false}}},
        {"started after the second", "02:00:00", {{1, "02:00:01", false}, {1, "02:00:02", false}}},
        {"a clock set forward over days",
         "02:00:00",
         {{1, "03:00:00", false}, {5, "03:00:00", true}, {5, "03:00:01", false}}},
        {"no time", "", {{1, "01:59:59", false}, {1, "02:00:00", false}}},
        {"not a time", "25:00:00", {{1, "01:59:59", false}, {2, "02:00:00", false}}},
    };
    for (const auto& c : cases) {
        // The rule remembers its last check and the date served, so each row needs a fresh one and
        // its checks must run in order.
        CSyncTimeRule rule;
        for (const Check& check : c.checks)
            EXPECT_EQ(rule.IsDue(At(check.day, check.time), QString::fromLatin1(c.syncTime)), check.fires)
                << c.name << " at " << check.day << " " << check.time;
    }

    // A changed setting applies at the next check.
    CSyncTimeRule rule;
    // This check comes before both times, so the next one at 02:30:00 is due through the new
    // setting alone; 03:00:00 has not been reached.
    EXPECT_FALSE(rule.IsDue(At(1, "02:29:59"), "03:00:00"));
    EXPECT_TRUE(rule.IsDue(At(1, "02:30:00"), "02:30:00"));
    EXPECT_EQ(rule.LastSyncDate(), QDate(2026, 3, 1));

    // Started again hours later: the time that passed meanwhile is not
    // caught up, the date served stays served.
    rule.Restart();
    // The restart dropped the previous check, so 02:30:00 on day 2 is not seen as passed since
    // then, and that date stays unserved.
    EXPECT_FALSE(rule.IsDue(At(2, "15:00:00"), "02:30:00"));
    EXPECT_FALSE(rule.IsDue(At(2, "15:00:01"), "02:30:00"));
    rule.Restart();
    // The time matches to the second, yet day 1 is already served and the restart kept that date.
    EXPECT_FALSE(rule.IsDue(At(1, "02:30:00"), "02:30:00"));
    // Day 3 has not been served, so the rule fires again without another restart.
    EXPECT_TRUE(rule.IsDue(At(3, "02:30:00"), "02:30:00"));
}

// The Tools menu: the management pages, then the device tools with their
// pictures, then the message queue, each group after a separator.
TEST(TitleMenuStateTest, ToolMenuHoldsTheDeviceTools)
{
    // One page is enough to give one ShowPage entry in front of the fixed part of the menu.
    const PageList pages = {PageId{QStringLiteral("ResourceManagement"), QString()}};
    const MenuEntries entries = ToolMenuEntries(pages);
    const struct
    {
        MenuCommand command;
        const char* text;
        const char* icon;
    } expected[] = {
        {MenuCommand::ShowPage, nullptr, nullptr},
        {MenuCommand::Separator, nullptr, nullptr},
        {MenuCommand::Broadcast, "Broadcast", "BroadCast.png"},
        {MenuCommand::DeviceSetalarm, "Device Setalarm", "DeviceSetAlarm.png"},
        {MenuCommand::IOControl, "I/O Control", "IOControl.png"},
        {MenuCommand::Separator, nullptr, nullptr},
        {MenuCommand::OpenPlayer, "Player", "Video.png"},
        {MenuCommand::Separator, nullptr, nullptr},
        {MenuCommand::MessageQueue, "Message Queue", "MailWait.png"},
    };
    // The loop uses the same index for both lists, so a different length has to end the test here.
    ASSERT_EQ(entries.size(), int(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].command, expected[i].command) << i;
        // Converting to QString compares the characters instead of the pointers, and a null text
        // becomes a null string, which equals another null one.
        EXPECT_EQ(QString::fromLatin1(entries[i].text), QString::fromLatin1(expected[i].text)) << i;
        EXPECT_EQ(QString::fromLatin1(entries[i].icon), QString::fromLatin1(expected[i].icon)) << i;
    }
    // A page entry has no text of its own in the menu data, so the page it carries is what
    // identifies it.
    EXPECT_EQ(entries[0].page.frameId, "ResourceManagement");
}
