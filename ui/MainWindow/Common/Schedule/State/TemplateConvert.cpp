/*
 * Translates schedules between the editor's segments and the periods kept in the template store.
 * The small converters for types and clock times come first; PeriodOf, ScheduleOf and
 * MatchingTemplateOf build whole periods and templates from them. No state is shared, so a result
 * depends on the arguments and, for times, on the local time zone.
 */
#include "ui/MainWindow/Common/Schedule/State/TemplateConvert.h"

#include <QDateTime>

namespace TemplateConvert {

namespace {

std::int64_t Anchored(const QTime& time)
{
    // One fixed date gives equal clock times equal stored numbers, whichever day the conversion
    // runs.
    return QDateTime(QDate(2010, 1, 2), time, Qt::LocalTime).toSecsSinceEpoch();
}

QTime LocalClock(std::int64_t stored) { return QDateTime::fromSecsSinceEpoch(stored, Qt::LocalTime).time(); }

} // namespace

int TemplateCategory(int uiCategory) { return uiCategory >= 0 && uiCategory <= 5 ? uiCategory + 1 : 1; }

int PeriodType(int scheduleType) { return scheduleType >= 1 && scheduleType <= 7 ? scheduleType - 1 : 7; }

int ScheduleType(int periodType) { return periodType >= 0 && periodType <= 6 ? periodType + 1 : 8; }

int DayIndex(int day) { return day >= 0 && day <= 7 ? day : 0; }

std::int64_t StoredBeginTime(const QTime& begin) { return Anchored(begin); }

std::int64_t StoredEndTime(const QTime& end)
{
    const std::int64_t stored = Anchored(end);
    // An end of 08:00:00 is kept as 07:59:59, while 23:59:59 is kept unchanged.
    return end.hour() == 23 && end.minute() == 59 ? stored : stored - 1;
}

QTime BeginTimeOf(std::int64_t stored) { return LocalClock(stored); }

QTime EndTimeOf(std::int64_t stored)
{
    const QTime end = LocalClock(stored + 1);
    // A stored 23:59:59 plus one second is 00:00:00 of the next day, which would put the end
    // before its begin.
    return end.hour() == 0 && end.minute() == 0 && end.msec() == 0 ? QTime(23, 59, 59) : end;
}

orka6300::TemplatePeriodInfo PeriodOf(const OrkaGUIToolkit::ScheduleData& segment)
{
    orka6300::TemplatePeriodInfo period;
    period.BeginTime = StoredBeginTime(segment.GetBeginTime());
    period.EndTime = StoredEndTime(segment.GetEndTime());
    period.PeriodType = PeriodType(segment.GetType());
    return period;
}

OrkaGUIToolkit::ScheduleTemplate ScheduleOf(const orka6300::PlanTemplateInfo& plan, int dayCount)
{
    OrkaGUIToolkit::ScheduleTemplate schedule;
    for (int d = 0; d < dayCount; ++d) {
        // Indexing creates the key, so it has to come before the size check for a day without
        // stored data to appear.
        OrkaGUIToolkit::ScheduleDay& day = schedule[d];
        if (d >= static_cast<int>(plan.Days.size()))
            continue;
        for (const orka6300::TemplatePeriodInfo& period : plan.Days[static_cast<std::size_t>(d)].Periods)
            day.emplace_back(BeginTimeOf(period.BeginTime), EndTimeOf(period.EndTime), ScheduleType(period.PeriodType));
    }
    return schedule;
}

orka6300::PlanTemplateInfo MatchingTemplateOf(const OrkaGUIToolkit::ScheduleTemplate& schedule)
{
    orka6300::PlanTemplateInfo plan;
    int position = 0;
    for (auto it = schedule.constBegin(); it != schedule.constEnd(); ++it, ++position) {
        orka6300::TemplateDayInfo day;
        // The position counts, not the key: keys 2 and 5 give day indices 0 and 1.
        day.DayIndex = DayIndex(position);
        for (const OrkaGUIToolkit::ScheduleData& segment : it.value())
            if (segment.GetBeginTime() != segment.GetEndTime())
                day.Periods.push_back(PeriodOf(segment));
        plan.Days.push_back(day);
    }
    return plan;
}

} // namespace TemplateConvert
