// Device schedule segments to editor segments and back, under two pinned
// time zones (neither direction may depend on the zone).

#include <gtest/gtest.h>

#include "tests/support/ScopedTz.h"
#include "ui/MainWindow/Common/Schedule/State/ScheduleTime.h"

using OrkaGUIToolkit::ScheduleData;

namespace {

// Runs each test body once per zone name. The tests turn a device record of hours and minutes into
// an editor segment, a segment into a record, and then chain both conversions.
class ScheduleTimeTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Built from the parameter along with the fixture, so the zone is set before the test body
    // starts and held until it ends.
    testsupport::CScopedTz m_tz{GetParam()};
};

// Stop hour 24 has no QTime, so 24:00 reads as 23:59:59, while 23:59 stays 23:59:00. Each end is
// judged alone: 10:70 makes the begin invalid, yet the end 11:00 is kept.
TEST_P(ScheduleTimeTest, DeviceRecordsReadAsEditorSegments)
{
    struct Row
    {
        DeviceSchedTime bytes;
        QTime begin;
        QTime end;
    } rows[] = {
        {{8, 0, 24, 0}, QTime(8, 0), QTime(23, 59, 59)},
        {{8, 0, 24, 30}, QTime(8, 0), QTime(23, 59, 59)}, // the stop minute does not count at 24
        {{9, 15, 17, 45}, QTime(9, 15), QTime(17, 45)},
        {{0, 0, 23, 59}, QTime(0, 0), QTime(23, 59)},
        {{0, 0, 0, 0}, QTime(0, 0), QTime(0, 0)}, // the empty segment
        {{25, 0, 26, 0}, QTime(), QTime()},       // no time: invalid, passed on
        {{10, 70, 11, 0}, QTime(), QTime(11, 0)},
        {{10, 0, 12, 60}, QTime(10, 0), QTime()},
    };
    for (const Row& row : rows) {
        const ScheduleData segment = ScheduleDataFromSchedTime(&row.bytes, 7);
        EXPECT_EQ(row.begin, segment.GetBeginTime()) << int(row.bytes.startHour) << ":" << int(row.bytes.startMinute);
        EXPECT_EQ(row.end, segment.GetEndTime()) << int(row.bytes.stopHour) << ":" << int(row.bytes.stopMinute);
        EXPECT_EQ(7, segment.GetType());
        EXPECT_EQ(row.begin.isValid(), segment.GetBeginTime().isValid());
    }
    // A null record still yields a segment: both times are invalid, but the type passed in is
    // kept.
    const ScheduleData none = ScheduleDataFromSchedTime(nullptr, 4);
    EXPECT_FALSE(none.GetBeginTime().isValid());
    EXPECT_FALSE(none.GetEndTime().isValid());
    EXPECT_EQ(4, none.GetType());
}

// Only 23:59:59 packs as 24:00; 23:59:58 loses its seconds and becomes 23:59. Unlike reading, one
// invalid end empties the whole record, so 10:00 with no end gives all zeros.
TEST_P(ScheduleTimeTest, EditorSegmentsPackIntoDeviceRecords)
{
    struct Row
    {
        QTime begin;
        QTime end;
        DeviceSchedTime bytes;
    } rows[] = {
        {QTime(8, 0), QTime(23, 59, 59), {8, 0, 24, 0}},
        {QTime(8, 0, 45), QTime(12, 0, 30), {8, 0, 12, 0}}, // seconds dropped
        {QTime(0, 0), QTime(23, 59), {0, 0, 23, 59}},
        {QTime(0, 0), QTime(23, 59, 58), {0, 0, 23, 59}},
        {QTime(0, 0), QTime(23, 59, 30), {0, 0, 23, 59}},
        {QTime(0, 0), QTime(0, 0), {0, 0, 0, 0}},
        {QTime(), QTime(10, 0), {0, 0, 0, 0}}, // no time: the empty record
        {QTime(10, 0), QTime(), {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        const DeviceSchedTime packed = ScheduleDataToSchedTime(ScheduleData(row.begin, row.end, 3));
        EXPECT_EQ(row.bytes, packed) << row.begin.toString().toStdString() << "-" << row.end.toString().toStdString()
                                     << " gave " << int(packed.startHour) << ":" << int(packed.startMinute) << "-"
                                     << int(packed.stopHour) << ":" << int(packed.stopMinute);
    }
}

TEST_P(ScheduleTimeTest, AValidDeviceRecordComesBackAsItWas)
{
    // Every record a device can hold returns unchanged, but a stop minute
    // other than 0 at 24, which comes back as 24:00.
    for (int begin = 0; begin < 24 * 60; begin += 7) {
        // The ends are an empty segment, a single minute, the last minute of the day and 24:00.
        // The last two must stay distinct: 23:59 returns as 23:59, and 24:00 returns by way of
        // 23:59:59.
        for (int end : {begin, begin + 1, 23 * 60 + 59, 24 * 60}) {
            if (end > 24 * 60)
                continue;
            const DeviceSchedTime bytes{std::uint8_t(begin / 60), std::uint8_t(begin % 60), std::uint8_t(end / 60),
                                        std::uint8_t(end % 60)};
            EXPECT_EQ(bytes, ScheduleDataToSchedTime(ScheduleDataFromSchedTime(&bytes, 1))) << begin << "-" << end;
        }
    }
    const DeviceSchedTime late{8, 0, 24, 30};
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((DeviceSchedTime{8, 0, 24, 0}), ScheduleDataToSchedTime(ScheduleDataFromSchedTime(&late, 1)));
}

// Supplies the zones; without it the TEST_P bodies would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Zones, ScheduleTimeTest, ::testing::ValuesIn(testsupport::kScheduleTestZones));

} // namespace
