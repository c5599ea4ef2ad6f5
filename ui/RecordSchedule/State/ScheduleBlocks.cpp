/*
 * Converts weeks and holidays between device blocks and editor days. Reading expands an all-day
 * flag into a 00:00-24:00 first segment; writing fills the segments from the editor day, then
 * decides whether the all-day form of the reference block can be restored. Several device types
 * share one editor type, so a round trip can change a type byte without any edit. The fold
 * functions apply that same change to a block, which lets a comparison ignore it. Writing
 * therefore needs the reference block as well as the working one.
 */
#include "ui/RecordSchedule/State/ScheduleBlocks.h"

#include <algorithm>
#include <iterator>

using OrkaGUIToolkit::ScheduleData;
using OrkaGUIToolkit::ScheduleDay;
using OrkaGUIToolkit::ScheduleTemplate;

namespace {

const DeviceSchedTime kWholeDay{0, 0, 24, 0};

int EditorTypeOf(int recordType)
{
    // Types 1 to 4 cannot be told apart once in the editor; writing any of them back gives 3.
    if (recordType >= 1 && recordType <= 4)
        return 2;
    if (recordType == 5)
        return 3;
    if (recordType >= 10 && recordType <= 13)
        return 10;
    return 1;
}

// Serves both all-day entry kinds, whose flags differ in width. The result has 8 segments in
// device order, so slot numbers survive the round trip; with the flag set, only slot 0 is replaced
// and slots 1 to 7 are still read from the block.
template <class Entry>
ScheduleDay DayOf(const ScheduleSegment (&segments)[kSegmentsPerDay], const Entry& allDay)
{
    ScheduleDay day;
    day.reserve(kSegmentsPerDay);
    for (int s = 0; s < kSegmentsPerDay; ++s) {
        if (s == 0 && allDay.allDay != 0)
            day.push_back(RecordTypeToScheduleType(kWholeDay, allDay.type));
        else
            day.push_back(RecordTypeToScheduleType(segments[s].time, segments[s].type));
    }
    return day;
}

// Zeroes the day's segments and writes the editor day into them; false when
// the schedule has no segment for the day.
bool WriteDay(const ScheduleTemplate& schedule, int key, ScheduleSegment (&segments)[kSegmentsPerDay], bool cvr)
{
    // Cleared first, so that a shorter or missing day leaves no old segments behind.
    for (ScheduleSegment& segment : segments)
        segment = ScheduleSegment();
    const auto it = schedule.constFind(key);
    if (it == schedule.constEnd())
        return false;
    const ScheduleDay& day = it.value();
    for (std::size_t s = 0; s < day.size() && s < static_cast<std::size_t>(kSegmentsPerDay); ++s) {
        segments[s].time = ScheduleDataToSchedTimeMember(day[s]);
        int type = ScheduleTypeToRecordType(day[s].GetType());
        // Applied after the type conversion, so editor types 2, 4 and 7 all reach a CVR as 1.
        if (cvr && type == 3)
            type = 1;
        segments[s].type = static_cast<std::uint8_t>(type);
    }
    // An empty day counts like a missing one: its segments are zero and it cannot be a whole day.
    return !day.empty();
}

// The written holiday is the whole day: it holds a 00:00-24:00 segment and
// no other that is not empty.
bool IsWholeHoliday(const ScheduleSegment (&segments)[kSegmentsPerDay])
{
    bool whole = false;
    for (const ScheduleSegment& segment : segments) {
        // The whole-day segment may stand in any slot. Others are ignored when start equals stop:
        // 00:00-00:00 passes, but an additional 08:00-09:00 makes the holiday a partial one.
        if (segment.time == kWholeDay)
            whole = true;
        else if (segment.time.startHour != segment.time.stopHour || segment.time.startMinute != segment.time.stopMinute)
            return false;
    }
    return whole;
}

// A whole day that was all-day in the reference takes the reference's
// all-day entry, with the type just written first, and its segments.
template <class Entry>
void TakeReferenceDay(const Entry& referenceAllDay, const ScheduleSegment (&referenceSegments)[kSegmentsPerDay],
                      Entry& allDay, ScheduleSegment (&segments)[kSegmentsPerDay])
{
    // Read before the copy below overwrites slot 0. Restoring the reference segments undoes the
    // expansion made on reading: with flag 1, type 1 and zero segments, the editor shows a whole
    // day of type 2, which is written as 3; the result is flag 1, type 3 and zero segments again,
    // equal to the folded reference.
    const std::uint8_t type = segments[0].type;
    allDay = referenceAllDay;
    allDay.type = type;
    std::copy(std::begin(referenceSegments), std::end(referenceSegments), segments);
}

// Works in two passes because the all-day form depends on the whole week: no flag can be settled
// until the seventh day has been written.
template <class Entry>
void WriteWeek(const ScheduleTemplate& schedule, const Entry (&referenceAllDay)[kScheduleDays],
               const ScheduleSegment (&referenceSegments)[kScheduleDays][kSegmentsPerDay],
               Entry (&allDay)[kScheduleDays], ScheduleSegment (&segments)[kScheduleDays][kSegmentsPerDay], bool cvr)
{
    bool wholeWeek = true;
    for (int d = 0; d < kScheduleDays; ++d) {
        // WriteDay stands on the left so that it runs for each day, even after wholeWeek has
        // become false. If Monday alone is 08:00-18:00, all seven flags are cleared and the other
        // days keep their 00:00-24:00 segments.
        if (!WriteDay(schedule, d, segments[d], cvr) || segments[d][0].time != kWholeDay)
            wholeWeek = false;
    }
    for (int d = 0; d < kScheduleDays; ++d) {
        if (!wholeWeek)
            allDay[d].allDay = 0;
        else if (referenceAllDay[d].allDay == 1)
            TakeReferenceDay(referenceAllDay[d], referenceSegments[d], allDay[d], segments[d]);
    }
}

// Writes day 7 into the holiday segments; the holiday's all-day flag goes
// unless it is still the whole day.
template <class Entry>
void WriteHoliday(const ScheduleTemplate& schedule, const Entry& referenceAllDay,
                  const ScheduleSegment (&referenceSegments)[kSegmentsPerDay], Entry& allDay,
                  ScheduleSegment (&segments)[kSegmentsPerDay])
{
    // The result is not needed: a missing holiday leaves zero segments, which IsWholeHoliday
    // rejects, so the flag is cleared.
    WriteDay(schedule, kHolidayDayKey, segments, false);
    if (!IsWholeHoliday(segments))
        allDay.allDay = 0;
    else if (referenceAllDay.allDay == 1)
        TakeReferenceDay(referenceAllDay, referenceSegments, allDay, segments);
}

// Folds every segment type of the day, and its all-day type when its flag is 1.
template <int (*Fold)(int), class Entry>
void FoldDay(Entry& allDay, ScheduleSegment (&segments)[kSegmentsPerDay])
{
    // A type under any other flag value is left alone, as it is on writing, where only a reference
    // flag of 1 brings a new all-day type.
    if (allDay.allDay == 1)
        allDay.type = static_cast<std::uint8_t>(Fold(allDay.type));
    for (ScheduleSegment& segment : segments)
        segment.type = static_cast<std::uint8_t>(Fold(segment.type));
}

} // namespace

ScheduleData RecordTypeToScheduleType(const DeviceSchedTime& time, std::uint8_t deviceType)
{
    return ScheduleDataFromSchedTime(&time, EditorTypeOf(deviceType));
}

DeviceSchedTime ScheduleDataToSchedTimeMember(const ScheduleData& segment) { return ScheduleDataToSchedTime(segment); }

int ScheduleTypeToRecordType(int scheduleType)
{
    switch (scheduleType) {
    case 1:
    case 8:
    case 9:
        return 0;
    case 2:
    case 4:
    case 7:
        return 3;
    case 3:
        return 5;
    case 10:
        return 13;
    default:
        return -1;
    }
}

int FoldRecordType(int recordType)
{
    // Has to stay in step with EditorTypeOf and ScheduleTypeToRecordType: 2 becomes editor type 2
    // and returns as 3, while 11 becomes 10 and returns as 13. A changed mapping without a
    // matching fold would make unedited blocks look modified.
    if (recordType == 1 || recordType == 2 || recordType == 4)
        return 3;
    if (recordType >= 10 && recordType <= 12)
        return 13;
    return recordType;
}

int FoldCaptureType(int captureType)
{
    return captureType == 1 || captureType == 2 || captureType == 4 ? 3 : captureType;
}

void RecordBlockToSchedule(const RecordParamBlock& block, ScheduleTemplate& schedule)
{
    // Sets keys 0 to 6 only, so a holiday already in the schedule stays.
    for (int d = 0; d < kScheduleDays; ++d)
        schedule[d] = DayOf(block.segments[d], block.allDay[d]);
}

void HolidayBlockToSchedule(const HolidayRecordBlock& block, ScheduleTemplate& schedule)
{
    schedule[kHolidayDayKey] = DayOf(block.segments, block.allDay);
}

void CaptureBlockToSchedule(const CaptureScheduleBlock& block, bool holiday, ScheduleTemplate& schedule)
{
    for (int d = 0; d < kScheduleDays; ++d)
        schedule[d] = DayOf(block.segments[d], block.allDay[d]);
    // Without the holiday part, an existing day 7 in the schedule is neither changed nor removed.
    if (holiday)
        schedule[kHolidayDayKey] = DayOf(block.holidaySegments, block.holidayAllDay);
}

void ScheduleToRecordBlock(const ScheduleTemplate& schedule, const RecordParamBlock& reference,
                           RecordParamBlock& working, bool cvr)
{
    WriteWeek(schedule, reference.allDay, reference.segments, working.allDay, working.segments, cvr);
}

void ScheduleToHolidayBlock(const ScheduleTemplate& schedule, const HolidayRecordBlock& reference,
                            HolidayRecordBlock& working)
{
    WriteHoliday(schedule, reference.allDay, reference.segments, working.allDay, working.segments);
}

void ScheduleToCaptureBlock(const ScheduleTemplate& schedule, bool holiday, const CaptureScheduleBlock& reference,
                            CaptureScheduleBlock& working)
{
    WriteWeek(schedule, reference.allDay, reference.segments, working.allDay, working.segments, false);
    // The holiday is judged apart from the week: a partial Monday clears the seven weekday flags
    // but not the holiday's.
    if (holiday)
        WriteHoliday(schedule, reference.holidayAllDay, reference.holidaySegments, working.holidayAllDay,
                     working.holidaySegments);
}

void FoldRecordBlock(RecordParamBlock& block)
{
    for (int d = 0; d < kScheduleDays; ++d)
        FoldDay<FoldRecordType>(block.allDay[d], block.segments[d]);
}

void FoldHolidayBlock(HolidayRecordBlock& block) { FoldDay<FoldRecordType>(block.allDay, block.segments); }

void FoldCaptureBlock(CaptureScheduleBlock& block)
{
    for (int d = 0; d < kScheduleDays; ++d)
        FoldDay<FoldCaptureType>(block.allDay[d], block.segments[d]);
    FoldDay<FoldCaptureType>(block.holidayAllDay, block.holidaySegments);
}
