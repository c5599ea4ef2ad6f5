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
    if (recordType >= 1 && recordType <= 4)
        return 2;
    if (recordType == 5)
        return 3;
    if (recordType >= 10 && recordType <= 13)
        return 10;
    return 1;
}

ScheduleDay DayOf(const ScheduleSegment (&segments)[kSegmentsPerDay], bool allDay, std::uint8_t allDayType)
{
    ScheduleDay day;
    day.reserve(kSegmentsPerDay);
    for (int s = 0; s < kSegmentsPerDay; ++s) {
        if (s == 0 && allDay)
            day.push_back(RecordTypeToScheduleType(kWholeDay, allDayType));
        else
            day.push_back(RecordTypeToScheduleType(segments[s].time, segments[s].type));
    }
    return day;
}

// Zeroes the day's segments and writes the editor day into them; false when
// the schedule has no segment for the day.
bool WriteDay(const ScheduleTemplate& schedule, int key, ScheduleSegment (&segments)[kSegmentsPerDay], bool cvr)
{
    for (ScheduleSegment& segment : segments)
        segment = ScheduleSegment();
    const auto it = schedule.constFind(key);
    if (it == schedule.constEnd())
        return false;
    const ScheduleDay& day = it.value();
    for (std::size_t s = 0; s < day.size() && s < static_cast<std::size_t>(kSegmentsPerDay); ++s) {
        segments[s].time = ScheduleDataToSchedTimeMember(day[s]);
        int type = ScheduleTypeToRecordType(day[s].GetType());
        if (cvr && type == 3)
            type = 1;
        segments[s].type = static_cast<std::uint8_t>(type);
    }
    return !day.empty();
}

// The written holiday is the whole day: it holds a 00:00-24:00 segment and
// no other that is not empty.
bool IsWholeHoliday(const ScheduleSegment (&segments)[kSegmentsPerDay])
{
    bool whole = false;
    for (const ScheduleSegment& segment : segments) {
        if (segment.time == kWholeDay)
            whole = true;
        else if (segment.time.startHour != segment.time.stopHour || segment.time.startMinute != segment.time.stopMinute)
            return false;
    }
    return whole;
}

template <class Entry>
void WriteWeek(const ScheduleTemplate& schedule, const Entry (&referenceAllDay)[kScheduleDays],
               const ScheduleSegment (&referenceSegments)[kScheduleDays][kSegmentsPerDay],
               Entry (&allDay)[kScheduleDays], ScheduleSegment (&segments)[kScheduleDays][kSegmentsPerDay], bool cvr)
{
    bool wholeWeek = true;
    for (int d = 0; d < kScheduleDays; ++d) {
        if (!WriteDay(schedule, d, segments[d], cvr) || segments[d][0].time != kWholeDay)
            wholeWeek = false;
    }
    for (int d = 0; d < kScheduleDays; ++d) {
        if (!wholeWeek) {
            allDay[d].allDay = 0;
        } else if (referenceAllDay[d].allDay == 1) {
            const std::uint8_t type = segments[d][0].type;
            allDay[d] = referenceAllDay[d];
            allDay[d].type = type;
            std::copy(std::begin(referenceSegments[d]), std::end(referenceSegments[d]), segments[d]);
        }
    }
}

enum class HolidayAllDay { Clear, TakeReference, Keep };

// Writes day 7 into the holiday segments and says what becomes of the
// holiday's all-day entry.
HolidayAllDay WriteHoliday(const ScheduleTemplate& schedule, bool referenceAllDay,
                           ScheduleSegment (&segments)[kSegmentsPerDay])
{
    WriteDay(schedule, kHolidayDayKey, segments, false);
    if (!IsWholeHoliday(segments))
        return HolidayAllDay::Clear;
    return referenceAllDay ? HolidayAllDay::TakeReference : HolidayAllDay::Keep;
}

template <int (*Fold)(int)>
void FoldSegments(ScheduleSegment* segments, int count)
{
    for (int s = 0; s < count; ++s)
        segments[s].type = static_cast<std::uint8_t>(Fold(segments[s].type));
}

} // namespace

ScheduleData RecordTypeToScheduleType(const DeviceSchedTime& time, std::uint8_t deviceType)
{
    return ScheduleDataFromSchedTime(&time, EditorTypeOf(deviceType));
}

DeviceSchedTime ScheduleDataToSchedTimeMember(const ScheduleData& segment)
{
    return ScheduleDataToSchedTime(segment);
}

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
    for (int d = 0; d < kScheduleDays; ++d)
        schedule[d] = DayOf(block.segments[d], block.allDay[d].allDay != 0, block.allDay[d].type);
}

void HolidayBlockToSchedule(const HolidayRecordBlock& block, ScheduleTemplate& schedule)
{
    schedule[kHolidayDayKey] = DayOf(block.segments, block.allDay != 0, block.allDayType);
}

void CaptureBlockToSchedule(const CaptureScheduleBlock& block, bool holiday, ScheduleTemplate& schedule)
{
    for (int d = 0; d < kScheduleDays; ++d)
        schedule[d] = DayOf(block.segments[d], block.allDay[d].allDay != 0, block.allDay[d].type);
    if (holiday)
        schedule[kHolidayDayKey] = DayOf(block.holidaySegments, block.holidayAllDay.allDay != 0,
                                         block.holidayAllDay.type);
}

void ScheduleToRecordBlock(const ScheduleTemplate& schedule, const RecordParamBlock& reference,
                           RecordParamBlock& working, bool cvr)
{
    WriteWeek(schedule, reference.allDay, reference.segments, working.allDay, working.segments, cvr);
}

void ScheduleToHolidayBlock(const ScheduleTemplate& schedule, const HolidayRecordBlock& reference,
                            HolidayRecordBlock& working)
{
    switch (WriteHoliday(schedule, reference.allDay == 1, working.segments)) {
    case HolidayAllDay::Clear:
        working.allDay = 0;
        break;
    case HolidayAllDay::TakeReference:
        working.allDay = reference.allDay;
        working.allDayType = working.segments[0].type;
        working.reserved = reference.reserved;
        std::copy(std::begin(reference.segments), std::end(reference.segments), working.segments);
        break;
    case HolidayAllDay::Keep:
        break;
    }
}

void ScheduleToCaptureBlock(const ScheduleTemplate& schedule, bool holiday, const CaptureScheduleBlock& reference,
                            CaptureScheduleBlock& working)
{
    WriteWeek(schedule, reference.allDay, reference.segments, working.allDay, working.segments, false);
    if (!holiday)
        return;
    switch (WriteHoliday(schedule, reference.holidayAllDay.allDay == 1, working.holidaySegments)) {
    case HolidayAllDay::Clear:
        working.holidayAllDay.allDay = 0;
        break;
    case HolidayAllDay::TakeReference: {
        const std::uint8_t type = working.holidaySegments[0].type;
        working.holidayAllDay = reference.holidayAllDay;
        working.holidayAllDay.type = type;
        std::copy(std::begin(reference.holidaySegments), std::end(reference.holidaySegments), working.holidaySegments);
        break;
    }
    case HolidayAllDay::Keep:
        break;
    }
}

void FoldRecordBlock(RecordParamBlock& block)
{
    for (int d = 0; d < kScheduleDays; ++d) {
        if (block.allDay[d].allDay == 1)
            block.allDay[d].type = static_cast<std::uint8_t>(FoldRecordType(block.allDay[d].type));
        FoldSegments<FoldRecordType>(block.segments[d], kSegmentsPerDay);
    }
}

void FoldHolidayBlock(HolidayRecordBlock& block)
{
    if (block.allDay == 1)
        block.allDayType = static_cast<std::uint8_t>(FoldRecordType(block.allDayType));
    FoldSegments<FoldRecordType>(block.segments, kSegmentsPerDay);
}

void FoldCaptureBlock(CaptureScheduleBlock& block)
{
    for (int d = 0; d < kScheduleDays; ++d) {
        if (block.allDay[d].allDay == 1)
            block.allDay[d].type = static_cast<std::uint8_t>(FoldCaptureType(block.allDay[d].type));
        FoldSegments<FoldCaptureType>(block.segments[d], kSegmentsPerDay);
    }
    if (block.holidayAllDay.allDay == 1)
        block.holidayAllDay.type = static_cast<std::uint8_t>(FoldCaptureType(block.holidayAllDay.type));
    FoldSegments<FoldCaptureType>(block.holidaySegments, kSegmentsPerDay);
}
