// Device schedule blocks to editor schedules and back, with the record type
// mappings and folds, under two pinned time zones.

#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/ScopedTz.h"
#include "ui/RecordSchedule/State/ScheduleBlocks.h"

using OrkaGUIToolkit::ScheduleData;
using OrkaGUIToolkit::ScheduleDay;
using OrkaGUIToolkit::ScheduleTemplate;

namespace {

// Each test runs under the time zone named by its parameter. The conversions deal in wall clock
// times, so the expected values are the same whatever the zone.
class ScheduleBlocksTest : public ::testing::TestWithParam<const char*>
{
protected:
    // A member, so the zone is set before the test body starts and held until the fixture is
    // destroyed.
    testsupport::CScopedTz m_tz{GetParam()};
};

// Sets time and type only. The tests use it on blocks whose remaining bytes matter to later byte
// comparisons.
void SetSegment(ScheduleSegment& segment, DeviceSchedTime time, std::uint8_t type)
{
    segment.time = time;
    segment.type = type;
}

// Compares raw bytes, reserved ones included, so a conversion that disturbs a field it has no
// business with is caught. Both sides have to stem from copies of the same block for this to mean
// anything.
template <class Block>
bool SameBytes(const Block& a, const Block& b)
{
    return std::memcmp(&a, &b, sizeof(Block)) == 0;
}

// A read block written back from its editor form unchanged, compared with
// the folded reference as the page compares them.
bool RecordRoundTripEqual(const RecordParamBlock& reference)
{
    ScheduleTemplate schedule;
    RecordBlockToSchedule(reference, schedule);
    // Starts as a copy, so whatever the conversion leaves alone matches the reference by itself.
    RecordParamBlock working = reference;
    ScheduleToRecordBlock(schedule, reference, working);
    // The fold changes its block in place, hence another copy: the reference is const and was the
    // input of both conversions.
    RecordParamBlock folded = reference;
    FoldRecordBlock(folded);
    return SameBytes(working, folded);
}

// Follows each device type to the editor and back, next to the two folds. Type 4 reads as editor
// type 2, is written as 3, and both folds give 3. Type 10 is written as 13, but only the record
// fold gives 13; the capture fold keeps 10. Type 7 is written as 0 while both folds keep 7.
TEST_P(ScheduleBlocksTest, TypeMappings)
{
    // Device type: editor type, the device type it is written back as, its folds.
    struct Row
    {
        int device;
        int editor;
        int back;
        int foldRecord;
        int foldCapture;
    } rows[] = {
        {0, 1, 0, 0, 0},      {1, 2, 3, 3, 3},      {2, 2, 3, 3, 3},      {3, 2, 3, 3, 3},
        {4, 2, 3, 3, 3},      {5, 3, 5, 5, 5},      {6, 1, 0, 6, 6},      {7, 1, 0, 7, 7},
        {8, 1, 0, 8, 8},      {9, 1, 0, 9, 9},      {10, 10, 13, 13, 10}, {11, 10, 13, 13, 11},
        {12, 10, 13, 13, 12}, {13, 10, 13, 13, 13}, {14, 1, 0, 14, 14},   {255, 1, 0, 255, 255},
    };
    // Any valid span will do, since only the types are looked at here.
    const DeviceSchedTime time{1, 0, 2, 0};
    for (const Row& row : rows) {
        const ScheduleData segment = RecordTypeToScheduleType(time, static_cast<std::uint8_t>(row.device));
        EXPECT_EQ(row.editor, segment.GetType()) << row.device;
        EXPECT_EQ(row.back, ScheduleTypeToRecordType(segment.GetType())) << row.device;
        EXPECT_EQ(row.foldRecord, FoldRecordType(row.device)) << row.device;
        EXPECT_EQ(row.foldCapture, FoldCaptureType(row.device)) << row.device;
    }
    // Editor types of the other pages: 4 and 7 as 3, 8 and 9 as 0; unmapped -1.
    const int editor[][2] = {{1, 0}, {2, 3}, {3, 5},   {4, 3},   {5, -1}, {6, -1}, {7, 3},
                             {8, 0}, {9, 0}, {10, 13}, {11, -1}, {0, -1}, {-3, -1}};
    // The result is a plain int, so -1 can be told from a real type. Stored in an 8-bit type field
    // it becomes 255.
    for (const auto& e : editor)
        EXPECT_EQ(e[1], ScheduleTypeToRecordType(e[0])) << e[0];
}

TEST_P(ScheduleBlocksTest, SegmentsBothWays)
{
    // QTime has no 24:00, so the end of the day is held as 23:59:59 and turned back into 24:00
    // when written.
    const ScheduleData late = RecordTypeToScheduleType(DeviceSchedTime{8, 0, 24, 0}, 0);
    EXPECT_EQ(QTime(8, 0), late.GetBeginTime());
    EXPECT_EQ(QTime(23, 59, 59), late.GetEndTime());
    EXPECT_EQ((DeviceSchedTime{8, 0, 24, 0}), ScheduleDataToSchedTimeMember(late));
    // Minutes past 24:00 are lost on the way: 24:30 is read as the end of the day and comes back
    // as 24:00.
    EXPECT_EQ((DeviceSchedTime{8, 0, 24, 0}),
              ScheduleDataToSchedTimeMember(RecordTypeToScheduleType(DeviceSchedTime{8, 0, 24, 30}, 0)));
    // Only 23:59:59 stands for 24:00. Other seconds are dropped, so 23:59:30 and even 23:59:58 are
    // written as 23:59.
    EXPECT_EQ((DeviceSchedTime{0, 0, 23, 59}),
              ScheduleDataToSchedTimeMember(ScheduleData(QTime(0, 0), QTime(23, 59, 30), 1)));
    EXPECT_EQ((DeviceSchedTime{0, 0, 23, 59}),
              ScheduleDataToSchedTimeMember(ScheduleData(QTime(0, 0), QTime(23, 59, 58), 1)));
    // Hour 25 is not clamped like 24:30 but gives an invalid QTime.
    EXPECT_FALSE(RecordTypeToScheduleType(DeviceSchedTime{25, 0, 26, 0}, 1).GetBeginTime().isValid());
}

// A week with three segments used on each day and five left empty. The types are dealt out in
// turn, so segment s of day d gets types[(3 * d + s) % 10]: day 0 has 0, 1 and 2, and day 2 starts
// with 10, 11 and 12.
RecordParamBlock TypicalRecordBlock()
{
    RecordParamBlock block;
    block.size = sizeof block;
    block.record = 1;
    const std::uint8_t types[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13};
    int t = 0;
    for (int d = 0; d < kScheduleDays; ++d) {
        SetSegment(block.segments[d][0], {0, 0, 8, 0}, types[t++ % 10]);
        SetSegment(block.segments[d][1], {8, 0, 12, 30}, types[t++ % 10]);
        SetSegment(block.segments[d][2], {18, 0, 24, 0}, types[t++ % 10]);
    }
    // The values 1 to 24 are distinct and not zero, so clearing or shifting these bytes would be
    // noticed.
    for (int i = 0; i < 24; ++i)
        block.advanced[i] = static_cast<std::uint8_t>(i + 1);
    return block;
}

TEST_P(ScheduleBlocksTest, RecordBlocksReadAndWrittenBackUnchanged)
{
    const RecordParamBlock reference = TypicalRecordBlock();
    ScheduleTemplate schedule;
    RecordBlockToSchedule(reference, schedule);
    ASSERT_EQ(7, schedule.size());
    ASSERT_EQ(8u, schedule[0].size()); // empty segments included
    EXPECT_EQ(ScheduleData(QTime(18, 0), QTime(23, 59, 59), 2), schedule[0][2]);
    EXPECT_EQ(ScheduleData(QTime(0, 0), QTime(0, 0), 1), schedule[0][7]);
    // Day 2, segment 1 took types[7], which is 11, and the editor shows 10 to 13 alike as 10.
    EXPECT_EQ(ScheduleData(QTime(8, 0), QTime(12, 30), 10), schedule[2][1]);

    // Types 1, 2, 4 come back as 3 and 10 to 12 as 13: equal after the fold.
    EXPECT_TRUE(RecordRoundTripEqual(reference));
    RecordParamBlock working = reference;
    ScheduleToRecordBlock(schedule, reference, working);
    // Device type 1 became editor type 2, which is written as 3; below, 11 became 10 and is
    // written as 13.
    EXPECT_EQ(3, working.segments[0][1].type);
    EXPECT_EQ(13, working.segments[2][1].type);
    // Nobody edited anything, yet the raw blocks differ. That is why the comparison has to be made
    // against a folded reference.
    EXPECT_FALSE(SameBytes(reference, working));
    EXPECT_EQ(0, std::memcmp(reference.advanced, working.advanced, sizeof reference.advanced));

    // A type that does not come back (7 is written back as 0) counts as a change.
    RecordParamBlock seven = reference;
    // An empty segment of the typical block is used, so type 7 is the one thing that can make the
    // comparison fail.
    seven.segments[4][5].time = {9, 0, 10, 0};
    seven.segments[4][5].type = 7;
    EXPECT_FALSE(RecordRoundTripEqual(seven));
}

TEST_P(ScheduleBlocksTest, AllDayWeeks)
{
    // Every day the whole day, by its all-day entry; day 3's first segment says otherwise.
    RecordParamBlock reference;
    for (int d = 0; d < kScheduleDays; ++d) {
        reference.allDay[d].allDay = 1;
        // Type 1 comes back as 3 and type 0 as 0, so day 6 shows that the written type is worked
        // out for each day.
        reference.allDay[d].type = d == 6 ? 0 : 1;
    }
    SetSegment(reference.segments[3][0], {9, 0, 10, 0}, 0);
    ScheduleTemplate schedule;
    RecordBlockToSchedule(reference, schedule);
    for (int d = 0; d < kScheduleDays; ++d)
        EXPECT_EQ(ScheduleData(QTime(0, 0), QTime(23, 59, 59), d == 6 ? 1 : 2), schedule[d][0]) << d;
    // The all-day entry takes the place of the first segment only; the rest are read from the
    // block.
    EXPECT_EQ(ScheduleData(QTime(0, 0), QTime(0, 0), 1), schedule[3][1]);
    EXPECT_EQ(9, reference.segments[3][0].time.startHour); // the block itself is not changed

    // Written back: the all-day entries with the written type, the segments as they were.
    RecordParamBlock working = reference;
    ScheduleToRecordBlock(schedule, reference, working);
    EXPECT_EQ(1, working.allDay[0].allDay);
    EXPECT_EQ(3, working.allDay[0].type);
    EXPECT_EQ(0, working.allDay[6].type);
    EXPECT_EQ(9, working.segments[3][0].time.startHour);
    // The written all-day types are 3 where the reference has 1, so this holds only because the
    // fold covers the all-day entries as well.
    EXPECT_TRUE(RecordRoundTripEqual(reference));

    // One day no longer the whole day: no day keeps its all-day flag.
    schedule[5][0] = ScheduleData(QTime(0, 0), QTime(12, 0), 2);
    // The same working block is written again, so the flags set by the previous call have to be
    // cleared, not just left unset.
    ScheduleToRecordBlock(schedule, reference, working);
    for (int d = 0; d < kScheduleDays; ++d)
        EXPECT_EQ(0, working.allDay[d].allDay) << d;
    // With the flag gone, a whole day is spelled out as a segment from 0:00 to 24:00.
    EXPECT_EQ((DeviceSchedTime{0, 0, 24, 0}), working.segments[0][0].time);
    EXPECT_EQ((DeviceSchedTime{0, 0, 12, 0}), working.segments[5][0].time);
}

TEST_P(ScheduleBlocksTest, EditorDaysWrittenIntoBlocks)
{
    RecordParamBlock reference = TypicalRecordBlock();
    ScheduleTemplate schedule;
    // Entry s runs from s:00 to s:30, so the last one kept, index 7, is 7:00 to 7:30.
    ScheduleDay nine;
    for (int s = 0; s < 9; ++s)
        nine.emplace_back(QTime(s, 0), QTime(s, 30), 2);
    schedule[0] = nine;                                        // the ninth is not written
    schedule[1] = {ScheduleData(QTime(1, 0), QTime(2, 0), 6)}; // unmapped type: 255
    schedule[2] = {ScheduleData(QTime(1, 0), QTime(2, 0), 2), ScheduleData(QTime(3, 0), QTime(4, 0), 3)};
    // Days 3 to 6 absent: their segments are zeroed.
    RecordParamBlock working = reference;
    ScheduleToRecordBlock(schedule, reference, working);
    EXPECT_EQ((DeviceSchedTime{7, 0, 7, 30}), working.segments[0][7].time);
    EXPECT_EQ(255, working.segments[1][0].type);
    // The typical block had 8:00 to 12:30 here. A day with fewer entries than the block has
    // segments clears the rest.
    EXPECT_EQ((DeviceSchedTime{}), working.segments[1][1].time);
    EXPECT_EQ(5, working.segments[2][1].type);
    const ScheduleSegment zero{};
    for (int d = 3; d < kScheduleDays; ++d)
        for (int s = 0; s < kSegmentsPerDay; ++s)
            EXPECT_EQ(0, std::memcmp(&zero, &working.segments[d][s], sizeof zero)) << d << "/" << s;

    // On a CVR storage server type 3 is written as 1, the all-day type too.
    ScheduleTemplate whole;
    for (int d = 0; d < kScheduleDays; ++d)
        whole[d] = {ScheduleData(QTime(0, 0), QTime(23, 59, 59), 2)};
    RecordParamBlock allDay;
    // Only day 2 is flagged. The write keeps that flag but raises none for the other days, though
    // they last the whole day too.
    allDay.allDay[2].allDay = 1;
    RecordParamBlock cvr = allDay;
    ScheduleToRecordBlock(whole, allDay, cvr, true);
    EXPECT_EQ(1, cvr.segments[0][0].type);
    EXPECT_EQ(1, cvr.allDay[2].type);
    EXPECT_EQ(0, cvr.allDay[1].allDay);
}

TEST_P(ScheduleBlocksTest, HolidayBlocks)
{
    HolidayRecordBlock reference;
    reference.size = sizeof reference;
    reference.allDay.allDay = 1;
    reference.allDay.type = 2;
    // A mark in the reserved bytes: the byte comparison further down fails if the conversion does
    // not keep it.
    reference.reserved2[3] = 9;
    ScheduleTemplate schedule;
    HolidayBlockToSchedule(reference, schedule);
    ASSERT_EQ(1, schedule.size());
    ASSERT_EQ(8u, schedule[kHolidayDayKey].size());
    EXPECT_EQ(ScheduleData(QTime(0, 0), QTime(23, 59, 59), 2), schedule[kHolidayDayKey][0]);

    HolidayRecordBlock working = reference;
    ScheduleToHolidayBlock(schedule, reference, working);
    HolidayRecordBlock folded = reference;
    FoldHolidayBlock(folded);
    EXPECT_TRUE(SameBytes(folded, working));
    EXPECT_EQ(3, working.allDay.type);

    // Not the whole day any more: the all-day flag goes, the segments stay written.
    schedule[kHolidayDayKey] = {ScheduleData(QTime(6, 0), QTime(23, 59, 59), 10)};
    // Editing the holiday to start at 6:00 has to clear the flag that the first write left in this
    // working block.
    ScheduleToHolidayBlock(schedule, reference, working);
    EXPECT_EQ(0, working.allDay.allDay);
    EXPECT_EQ((DeviceSchedTime{6, 0, 24, 0}), working.segments[0].time);
    EXPECT_EQ(13, working.segments[0].type);

    // A holiday of plain segments comes back equal after the fold.
    HolidayRecordBlock plain;
    SetSegment(plain.segments[0], {1, 0, 2, 0}, 1);
    SetSegment(plain.segments[1], {20, 0, 24, 0}, 11);
    // Emptied first, so nothing of the edited holiday is left when the plain one is read.
    schedule.clear();
    HolidayBlockToSchedule(plain, schedule);
    HolidayRecordBlock written = plain;
    ScheduleToHolidayBlock(schedule, plain, written);
    // Folded in place and therefore last: until here the unfolded block was the input of both
    // conversions.
    FoldHolidayBlock(plain);
    EXPECT_TRUE(SameBytes(plain, written));
}

TEST_P(ScheduleBlocksTest, CaptureSchedules)
{
    CaptureScheduleBlock reference;
    reference.size = sizeof reference;
    reference.enable = 1;
    for (int d = 0; d < kScheduleDays; ++d) {
        // Type 1 on even days and 0 on odd ones, with 4 in the second segment. Types 1 and 4 fold
        // to 3 and 0 stays 0.
        SetSegment(reference.segments[d][0], {7, 30, 19, 0}, d % 2 == 0 ? 1 : 0);
        SetSegment(reference.segments[d][1], {20, 0, 24, 0}, 4);
    }
    reference.holidayAllDay.allDay = 1;
    reference.holidayAllDay.type = 2;

    ScheduleTemplate withHoliday;
    CaptureBlockToSchedule(reference, true, withHoliday);
    // Seven week days and the holiday under its own key; without the holiday there are seven.
    ASSERT_EQ(8, withHoliday.size());
    EXPECT_EQ(ScheduleData(QTime(0, 0), QTime(23, 59, 59), 2), withHoliday[kHolidayDayKey][0]);
    ScheduleTemplate week;
    CaptureBlockToSchedule(reference, false, week);
    EXPECT_EQ(7, week.size());

    CaptureScheduleBlock working = reference;
    ScheduleToCaptureBlock(withHoliday, true, reference, working);
    CaptureScheduleBlock folded = reference;
    FoldCaptureBlock(folded);
    EXPECT_TRUE(SameBytes(folded, working));

    // Without the holiday its part stays as it was.
    CaptureScheduleBlock noHoliday = reference;
    // Put into the working block only. Copying the holiday from the reference or writing it from
    // the schedule would both replace the 77.
    noHoliday.holidaySegments[0].type = 77;
    ScheduleToCaptureBlock(week, false, reference, noHoliday);
    EXPECT_EQ(77, noHoliday.holidaySegments[0].type);
    EXPECT_EQ(2, noHoliday.holidayAllDay.type);

    // Capture types 10 to 12 are not folded: they count as a change.
    CaptureScheduleBlock smart = reference;
    smart.segments[0][2].time = {1, 0, 2, 0};
    smart.segments[0][2].type = 10;
    ScheduleTemplate read;
    CaptureBlockToSchedule(smart, true, read);
    CaptureScheduleBlock back = smart;
    ScheduleToCaptureBlock(read, true, smart, back);
    FoldCaptureBlock(smart);
    EXPECT_FALSE(SameBytes(smart, back));
    // Capture type 10 became editor type 10 and was written as 13, while the capture fold left the
    // 10 in the compared block.
    EXPECT_EQ(13, back.segments[0][2].type);
}

// Runs each test once per listed zone; the string reaches m_tz through GetParam().
INSTANTIATE_TEST_SUITE_P(Zones, ScheduleBlocksTest, ::testing::ValuesIn(testsupport::kScheduleTestZones));

} // namespace
