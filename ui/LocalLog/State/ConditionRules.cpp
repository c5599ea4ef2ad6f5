/*
 * Stateless checks on the time conditions: one judges a range, one turns a condition text into
 * edits, one compares two ranges as texts.
 */
#include "ui/LocalLog/State/ConditionRules.h"

namespace LocalLogState {

const char* const kConditionTimeFormat = "yyyy-MM-dd hh:mm:ss";

RangeCheck CheckConditionRange(const QDateTime& start, const QDateTime& end)
{
    if (start > end)
        return RangeCheck::Reversed;
    // From 2024-01-01 00:00:00 the last end accepted is 2024-01-30 23:59:59; one second more is
    // too long.
    if (start.addSecs(kMaxConditionRangeSeconds) < end)
        return RangeCheck::TooLong;
    return RangeCheck::Accepted;
}

TimeConditionEdit ParseTimeCondition(const QStringList& condition)
{
    TimeConditionEdit edit;
    const QStringList parts =
        condition.size() == 1 ? condition.first().split(QLatin1Char('|'), Qt::SkipEmptyParts) : QStringList();
    if (parts.isEmpty()) {
        edit.resetTimesOfDay = true;
        return edit;
    }
    const QString format = QString::fromLatin1(kConditionTimeFormat);
    // With a single part, first and last are the same text, so both edits get it.
    edit.start = QDateTime::fromString(parts.first(), format);
    edit.end = QDateTime::fromString(parts.last(), format);
    edit.setStart = edit.start.isValid();
    edit.setEnd = edit.end.isValid();
    return edit;
}

bool IsTimeRangeUnrestricted(const QStringList& range, const QStringList& baseRange)
{
    if (baseRange.size() < 2 || range.size() < 2)
        return true;
    // Text comparison works because the form has fixed widths, largest unit first.
    return range.at(0) <= baseRange.at(0) && range.at(1) >= baseRange.at(1);
}

} // namespace LocalLogState
