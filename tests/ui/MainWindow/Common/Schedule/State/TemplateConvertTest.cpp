// The template store's conversions: clock times anchored in stored time
// stamps and read back, under two pinned time zones (one of them on daylight
// saving time on the anchor day), and the category, type and day mappings.

#include <ctime>

#include <gtest/gtest.h>

#include "tests/support/ScopedTz.h"
#include "ui/MainWindow/Common/Schedule/State/TemplateConvert.h"

using namespace TemplateConvert;

namespace {

class TemplateConvertTest : public ::testing::TestWithParam<const char*>
{
protected:
    testsupport::CScopedTz m_tz{GetParam()};
};

// The time stamp of a local date and time, by the C library.
std::int64_t Local(int day, const QTime& time)
{
    std::tm tm{};
    tm.tm_year = 110;
    tm.tm_mon = 0;
    tm.tm_mday = day;
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

TEST_P(TemplateConvertTest, EndsAreAnchoredAndReadBack)
{
    struct Row
    {
        QTime end;
        int storedDay; // of January 2010
        QTime stored;
        QTime readBack;
    } rows[] = {
        {QTime(12, 0), 2, QTime(11, 59, 59), QTime(12, 0)},
        {QTime(18, 0), 2, QTime(17, 59, 59), QTime(18, 0)},
        {QTime(23, 59, 59), 2, QTime(23, 59, 59), QTime(23, 59, 59)}, // 00:00:00 of the next day is shown so
        {QTime(23, 59), 2, QTime(23, 59), QTime(23, 59, 1)},
        {QTime(23, 59, 30), 2, QTime(23, 59, 30), QTime(23, 59, 31)},
        {QTime(0, 0), 1, QTime(23, 59, 59), QTime(23, 59, 59)}, // one second before the anchor day
        {QTime(0, 0, 1), 2, QTime(0, 0), QTime(23, 59, 59)},    // the seconds of 00:00 are not looked at
    };
    for (const Row& row : rows) {
        const std::int64_t stored = StoredEndTime(row.end);
        EXPECT_EQ(Local(row.storedDay, row.stored), stored) << row.end.toString().toStdString();
        EXPECT_EQ(row.readBack, EndTimeOf(stored)) << row.end.toString().toStdString();
    }
}

TEST_P(TemplateConvertTest, BeginsAreAnchoredUnchanged)
{
    for (const QTime& begin : {QTime(0, 0), QTime(8, 30), QTime(23, 59, 59), QTime(12, 0, 1)}) {
        EXPECT_EQ(Local(2, begin), StoredBeginTime(begin)) << begin.toString().toStdString();
        EXPECT_EQ(begin, BeginTimeOf(StoredBeginTime(begin)));
    }
    // Stored times as the database hands them back (another date, same clock).
    EXPECT_EQ(QTime(8, 0), BeginTimeOf(Local(4, QTime(8, 0)) - 40 * 86400));
    EXPECT_EQ(QTime(18, 0), EndTimeOf(Local(4, QTime(17, 59, 59)) - 40 * 86400));
}

TEST_P(TemplateConvertTest, Mappings)
{
    const int categories[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {-1, 1}, {100, 1}};
    for (const auto& c : categories)
        EXPECT_EQ(c[1], TemplateCategory(c[0])) << c[0];

    // Editor segment type to period type and back: 8 and above come back as 8.
    const int types[][3] = {{0, 7, 8}, {1, 0, 1}, {2, 1, 2},  {4, 3, 4}, {7, 6, 7},
                            {8, 7, 8}, {9, 7, 8}, {10, 7, 8}, {-1, 7, 8}};
    for (const auto& t : types) {
        EXPECT_EQ(t[1], PeriodType(t[0])) << t[0];
        EXPECT_EQ(t[2], ScheduleType(PeriodType(t[0]))) << t[0];
    }
    EXPECT_EQ(8, ScheduleType(-1));
    EXPECT_EQ(8, ScheduleType(12));

    const int days[][2] = {{0, 0}, {3, 3}, {7, 7}, {8, 0}, {-1, 0}};
    for (const auto& d : days)
        EXPECT_EQ(d[1], DayIndex(d[0])) << d[0];
}

TEST_P(TemplateConvertTest, TemplatesBothWays)
{
    using OrkaGUIToolkit::ScheduleData;
    // Days by position, not by key; empty segments left out.
    OrkaGUIToolkit::ScheduleTemplate schedule;
    schedule[0] = {ScheduleData(QTime(0, 0), QTime(0, 0), 1), ScheduleData(QTime(8, 0), QTime(12, 0), 9)};
    schedule[2] = {};
    schedule[9] = {ScheduleData(QTime(20, 0), QTime(23, 59, 59), 2)};
    const orka6300::PlanTemplateInfo plan = MatchingTemplateOf(schedule);
    ASSERT_EQ(3u, plan.Days.size());
    EXPECT_EQ(1, plan.Days[1].DayIndex);
    EXPECT_EQ(2, plan.Days[2].DayIndex);
    ASSERT_EQ(1u, plan.Days[0].Periods.size());
    const orka6300::TemplatePeriodInfo& period = plan.Days[0].Periods[0];
    EXPECT_EQ(7, period.PeriodType);
    EXPECT_EQ(Local(2, QTime(8, 0)), period.BeginTime);
    EXPECT_EQ(Local(2, QTime(11, 59, 59)), period.EndTime);
    EXPECT_EQ(-1, period.ID);
    EXPECT_EQ(-1, period.TemplateDayID);

    // Read back with a holiday the template does not have: an empty day 7.
    const OrkaGUIToolkit::ScheduleTemplate read = ScheduleOf(plan, 8);
    EXPECT_EQ((QList<int>{0, 1, 2, 3, 4, 5, 6, 7}), read.keys());
    EXPECT_EQ((OrkaGUIToolkit::ScheduleDay{ScheduleData(QTime(8, 0), QTime(12, 0), 8)}), read[0]);
    EXPECT_EQ((OrkaGUIToolkit::ScheduleDay{ScheduleData(QTime(20, 0), QTime(23, 59, 59), 2)}), read[2]);
    EXPECT_TRUE(read[7].empty());
}

INSTANTIATE_TEST_SUITE_P(Zones, TemplateConvertTest, ::testing::ValuesIn(testsupport::kScheduleTestZones));

} // namespace
