#pragma once

// The week schedules of the record schedule page as devices keep them (record
// parameters, holiday record schedule, capture schedule), their segments and
// record types to and from the schedule editor's, and the folds that let a
// block written back unchanged compare equal to the one that was read.
//
// The layouts are the devices' byte blocks; the structures have no padding
// and are read and written whole by the parameter accessors.

#include <cstddef>
#include <cstdint>

#include "OrkaGUIToolkit/Core/Schedule.h"
#include "ui/MainWindow/Common/Schedule/State/ScheduleTime.h"

constexpr int kScheduleDays = 7;
constexpr int kSegmentsPerDay = 8;
// The editor's day key of the holiday.
constexpr int kHolidayDayKey = 7;

// One device segment: the time, a type byte, 3 reserved bytes. All zero is
// an empty segment.
struct ScheduleSegment
{
    DeviceSchedTime time;
    std::uint8_t type = 0;
    std::uint8_t reserved[3] = {};
};

// A day's all-day entry of the record blocks (and of the holiday record
// schedule): 16-bit flag (1: the whole day).
struct RecordAllDay
{
    std::uint16_t allDay = 0;
    std::uint8_t type = 0;
    std::uint8_t reserved = 0;
};

// A day's all-day entry of the capture schedule: a flag byte.
struct CaptureAllDay
{
    std::uint8_t allDay = 0;
    std::uint8_t type = 0;
    std::uint8_t reserved[2] = {};
};

// Record parameters, 508 bytes (encoder channel, or storage server channel).
struct RecordParamBlock
{
    std::uint32_t size = 0;
    std::uint32_t record = 0; // 1: records by the schedule
    RecordAllDay allDay[kScheduleDays];
    ScheduleSegment segments[kScheduleDays][kSegmentsPerDay];
    std::uint8_t advanced[24] = {}; // the advanced record settings' own
};

// Holiday record schedule, 92 bytes.
struct HolidayRecordBlock
{
    std::uint32_t size = 0;
    RecordAllDay allDay;
    ScheduleSegment segments[kSegmentsPerDay];
    std::uint8_t reserved2[20] = {};
};

// Capture schedule, 596 bytes.
struct CaptureScheduleBlock
{
    std::uint32_t size = 0;
    std::uint8_t enable = 0; // timed capture on
    std::uint8_t reserved[3] = {};
    CaptureAllDay allDay[kScheduleDays];
    ScheduleSegment segments[kScheduleDays][kSegmentsPerDay];
    CaptureAllDay holidayAllDay;
    ScheduleSegment holidaySegments[kSegmentsPerDay];
    std::uint8_t reserved2[44] = {};
};

static_assert(sizeof(ScheduleSegment) == 8 && sizeof(RecordAllDay) == 4 && sizeof(CaptureAllDay) == 4, "entries");
static_assert(sizeof(RecordParamBlock) == 508 && offsetof(RecordParamBlock, allDay) == 8 &&
                  offsetof(RecordParamBlock, segments) == 36 && offsetof(RecordParamBlock, advanced) == 484,
              "record parameters layout");
static_assert(sizeof(HolidayRecordBlock) == 92 && offsetof(HolidayRecordBlock, allDay) == 4 &&
                  offsetof(HolidayRecordBlock, segments) == 8,
              "holiday record schedule layout");
static_assert(sizeof(CaptureScheduleBlock) == 596 && offsetof(CaptureScheduleBlock, allDay) == 8 &&
                  offsetof(CaptureScheduleBlock, segments) == 36 &&
                  offsetof(CaptureScheduleBlock, holidayAllDay) == 484 &&
                  offsetof(CaptureScheduleBlock, holidaySegments) == 488,
              "capture schedule layout");

// ---- one segment ----------------------------------------------------------

// The editor segment of a device segment. Types: 0 to 1; 1 to 4 to 2; 5 to
// 3; 10 to 13 to 10; any other to 1. Times as ScheduleDataFromSchedTime.
OrkaGUIToolkit::ScheduleData RecordTypeToScheduleType(const DeviceSchedTime& time, std::uint8_t deviceType);

// The device time of an editor segment (ScheduleDataToSchedTime).
DeviceSchedTime ScheduleDataToSchedTimeMember(const OrkaGUIToolkit::ScheduleData& segment);

// The device type of an editor type, for records and captures alike: 1, 8, 9
// to 0; 2, 4, 7 to 3; 3 to 5; 10 to 13; any other to -1 (written as 255).
int ScheduleTypeToRecordType(int scheduleType);

// The type a device type comes back as after a read and an unchanged write:
// 1, 2, 4 to 3; 10, 11, 12 to 13; others kept.
int FoldRecordType(int recordType);
// The same for capture types: 1, 2, 4 to 3; others kept.
int FoldCaptureType(int captureType);

// ---- whole blocks ---------------------------------------------------------
// A block becomes editor days: each day's 8 segments, empty ones included;
// on a day whose all-day flag is set the first is taken as 00:00 to 24:00
// with the all-day type (the block is not changed).

// Days 0 to 6 of the record parameters, set in `schedule`.
void RecordBlockToSchedule(const RecordParamBlock& block, OrkaGUIToolkit::ScheduleTemplate& schedule);
// The holiday as day 7.
void HolidayBlockToSchedule(const HolidayRecordBlock& block, OrkaGUIToolkit::ScheduleTemplate& schedule);
// Days 0 to 6, and the holiday as day 7 when `holiday`.
void CaptureBlockToSchedule(const CaptureScheduleBlock& block, bool holiday,
                            OrkaGUIToolkit::ScheduleTemplate& schedule);

// Editor days written into a working block: each day's 8 segments are zeroed,
// then segment j takes the day's j-th editor segment (none beyond the 8th; a
// missing day leaves its segments zero). A week whose every day starts with a
// 00:00-24:00 segment is all-day: each day whose all-day flag is 1 in the
// reference gets the reference's all-day entry with the type just written
// first, and the reference's 8 segments. Otherwise every all-day flag is
// cleared. The holiday (day 7) likewise, on its own. With `cvr` (a CVR
// storage server), type 3 is written as 1.
void ScheduleToRecordBlock(const OrkaGUIToolkit::ScheduleTemplate& schedule, const RecordParamBlock& reference,
                           RecordParamBlock& working, bool cvr = false);
void ScheduleToHolidayBlock(const OrkaGUIToolkit::ScheduleTemplate& schedule, const HolidayRecordBlock& reference,
                            HolidayRecordBlock& working);
// Days 0 to 6, and day 7 into the holiday part when `holiday`.
void ScheduleToCaptureBlock(const OrkaGUIToolkit::ScheduleTemplate& schedule, bool holiday,
                            const CaptureScheduleBlock& reference, CaptureScheduleBlock& working);

// Folds every segment type and every all-day type whose flag is 1, so that
// a read block compares equal to itself written back unchanged.
void FoldRecordBlock(RecordParamBlock& block);
void FoldHolidayBlock(HolidayRecordBlock& block);
void FoldCaptureBlock(CaptureScheduleBlock& block);
