#pragma once

// A schedule segment as devices keep it in their parameter blocks, and its
// conversion to and from the schedule editor's segments.

#include <cstdint>

#include "OrkaGUIToolkit/Core/Schedule.h"

// Four bytes: start hour and minute, stop hour and minute. A stop hour of 24
// (minute 0) is the end of the day; a record whose start equals its end (all
// zero in a cleared block) is an empty segment. A block keeps a day as 8 of
// these in a row, a week as 7 days, day 0 first.
struct DeviceSchedTime
{
    std::uint8_t startHour = 0;
    std::uint8_t startMinute = 0;
    std::uint8_t stopHour = 0;
    std::uint8_t stopMinute = 0;

    bool operator==(const DeviceSchedTime& o) const
    {
        return startHour == o.startHour && startMinute == o.startMinute && stopHour == o.stopHour &&
               stopMinute == o.stopMinute;
    }
    bool operator!=(const DeviceSchedTime& o) const { return !(*this == o); }
};
static_assert(sizeof(DeviceSchedTime) == 4, "a device schedule time is 4 bytes");

// The editor segment of a device record, with the caller's segment type.
// Begin is start:minute:00; the end is 23:59:59 for a stop hour of 24 (the
// stop minute then does not count), else stop:minute:00. Bytes out of range
// (hour 25, minute 70) give an invalid QTime, passed on unchanged; a null
// record gives a segment with invalid times.
OrkaGUIToolkit::ScheduleData ScheduleDataFromSchedTime(const DeviceSchedTime* time, int type);

// The device record of an editor segment; seconds are dropped, and an end of
// exactly 23:59:59 becomes 24:00. The segment type is not carried. A segment
// whose begin or end is no valid time packs as the empty record (all zero),
// never as bytes a device cannot read as a time.
DeviceSchedTime ScheduleDataToSchedTime(const OrkaGUIToolkit::ScheduleData& segment);
