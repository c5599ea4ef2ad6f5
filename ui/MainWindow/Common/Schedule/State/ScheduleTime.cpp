/*
 * Converts between device time records and editor segments; as QTime has no hour 24, a device's
 * 24:00 is 23:59:59 in the editor.
 */
#include "ui/MainWindow/Common/Schedule/State/ScheduleTime.h"

using OrkaGUIToolkit::ScheduleData;

ScheduleData ScheduleDataFromSchedTime(const DeviceSchedTime* time, int type)
{
    if (time == nullptr)
        return ScheduleData(QTime(), QTime(), type);
    // QTime(h, m, s) is invalid for bytes out of range, which is what the caller gets.
    const QTime begin(time->startHour, time->startMinute, 0);
    const QTime end = time->stopHour == 24 ? QTime(23, 59, 59) : QTime(time->stopHour, time->stopMinute, 0);
    return ScheduleData(begin, end, type);
}

DeviceSchedTime ScheduleDataToSchedTime(const ScheduleData& segment)
{
    // Starts as all zeros through the member initialisers, so the early return below gives the
    // empty record.
    DeviceSchedTime packed;
    const QTime begin = segment.GetBeginTime();
    const QTime end = segment.GetEndTime();
    if (!begin.isValid() || !end.isValid())
        return packed;
    packed.startHour = static_cast<std::uint8_t>(begin.hour());
    packed.startMinute = static_cast<std::uint8_t>(begin.minute());
    // The seconds decide: 23:59:59 packs as 24:00, while 23:59:00 stays 23:59.
    if (end.hour() == 23 && end.minute() == 59 && end.second() == 59) {
        packed.stopHour = 24;
        packed.stopMinute = 0;
    } else {
        packed.stopHour = static_cast<std::uint8_t>(end.hour());
        packed.stopMinute = static_cast<std::uint8_t>(end.minute());
    }
    return packed;
}
