#pragma once

// The condition dialogs' checks: the time range an operator may ask for
// (start not after end, at most 30 days less one second), how a time
// condition text sets the two time edits, and whether a range narrows the
// rows found.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace LocalLogState {

// The form of the condition times.
extern const char* const kConditionTimeFormat; // "yyyy-MM-dd hh:mm:ss"
// The longest range accepted: 30 days less one second.
constexpr qint64 kMaxConditionRangeSeconds = 2591999;

enum class RangeCheck
{
    Accepted,
    Reversed,
    TooLong
};
RangeCheck CheckConditionRange(const QDateTime& start, const QDateTime& end);

// What a time condition (one text of date-times joined by "|") does to the
// start and end edits: the first and the last part (one part: both); a part
// that is no date-time leaves its edit. Without parts, or when the list does
// not hold exactly one text, only the times of day become 00:00:00 and
// 23:59:59.
struct TimeConditionEdit
{
    bool resetTimesOfDay = false;
    bool setStart = false;
    QDateTime start;
    bool setEnd = false;
    QDateTime end;
};
TimeConditionEdit ParseTimeCondition(const QStringList& condition);

// Whether the range [start, end] leaves the base range unrestricted (texts
// in the condition form compare as times). No base range: true.
bool IsTimeRangeUnrestricted(const QStringList& range, const QStringList& baseRange);

} // namespace LocalLogState
