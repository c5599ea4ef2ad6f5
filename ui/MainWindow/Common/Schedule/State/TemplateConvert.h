#pragma once

// How the schedule template store turns the editor's segments into stored
// periods and back: the template categories, the segment and period types,
// the day indices and the anchoring of clock times in stored time stamps.

#include <cstdint>

#include <QTime>

#include "OrkaGUIToolkit/Core/Schedule.h"
#include "logical/Common/SystemDBStruct.h"

namespace TemplateConvert {

// The stored category of a UI category: 0 to 5 become 1 to 6 (record,
// motion, tamper, video loss, alarm input and exception, snapshot); any
// other value is the record category 1.
int TemplateCategory(int uiCategory);

// Editor segment type to stored period type: 1 to 7 become 0 to 6, any
// other 7.
int PeriodType(int scheduleType);
// Stored period type to editor segment type: 0 to 6 become 1 to 7, any
// other 8 (so an editor type 8 or above reads back as 8).
int ScheduleType(int periodType);

// A day counter 0 to 7 is its day index (7 the holiday); any other is 0.
int DayIndex(int day);

// Clock times are stored as the local time of that clock time on 2010-01-02
// (seconds since 1970 UTC). A begin is stored as it is; an end one second
// earlier, unless it lies in the minute 23:59, which is stored as it is.
std::int64_t StoredBeginTime(const QTime& begin);
std::int64_t StoredEndTime(const QTime& end);
// Read back: the local clock time of the stored begin; the local clock time
// one second after the stored end, where 00:00:00 becomes 23:59:59.
QTime BeginTimeOf(std::int64_t stored);
QTime EndTimeOf(std::int64_t stored);

// The stored period of an editor segment (ID and day ID -1).
orka6300::TemplatePeriodInfo PeriodOf(const OrkaGUIToolkit::ScheduleData& segment);
// A stored template in the editor's form: day keys 0 to dayCount - 1, each
// from the template's day at that position (empty where it has none).
OrkaGUIToolkit::ScheduleTemplate ScheduleOf(const orka6300::PlanTemplateInfo& plan, int dayCount);
// A schedule as a template to match against the stored ones: its days in
// key order, indexed by position, each with the periods of its segments whose
// begin differs from their end.
orka6300::PlanTemplateInfo MatchingTemplateOf(const OrkaGUIToolkit::ScheduleTemplate& schedule);

} // namespace TemplateConvert
