#pragma once

// The log filter bar's plain work: the distinct texts of every column of the
// rows handed over, the time text (first and last time joined by "|", or the
// times chosen in a range), and the order in which the condition dialogs
// number the columns.

#include <QString>
#include <QStringList>
#include <QVector>

namespace LocalLogState {

enum
{
    ClientLogColumns = 11,
    DeviceLogColumns = 8
};

// What the bar collected for one kind of rows (client: 11 columns, device: 8).
struct LogColumnAnalysis
{
    int columnCount = 0;
    QVector<QStringList> columns; // work lists: every text of each column, then sorted without repeats
    QString time;                 // "first|last", the chosen times, "None" or empty
    QVector<QStringList> values;  // distinct texts of columns 1 .. count-1 ([0] unused)
    QStringList typeChecked;      // the first and second type column's ticked values at the last filter
    QStringList descChecked;
};

// Forgets everything; columnCount sets the size of the lists.
void ClearAnalysis(LogColumnAnalysis& analysis, int columnCount);
// Appends one row's cell texts (an empty text as `blank`); cells past the
// column count are ignored.
void CollectRow(LogColumnAnalysis& analysis, const QStringList& cells, const QString& blank);
// Sorts the work lists without repeats; unless there were no rows, sets the
// time text and appends the distinct texts to the value lists. The type
// columns' values become the ticked lists.
void FinishAnalysis(LogColumnAnalysis& analysis, int typeColumn, int descColumn);
// The times within [range[0], range[1]] (texts compare as times) joined by
// "|", "None" when none lies there; `current` unchanged when the range has
// fewer than two texts.
QString SelectTimes(const QStringList& sortedTimes, const QStringList& range, const QString& current);

// The dialog's condition index of each table column: client 0 time -> 2,
// 1 user -> 3, 2 type -> 0, 3 description -> 1, 4..10 alike; device 0 -> 2,
// 1 -> 0, 2 -> 1, 3..7 alike.
QVector<int> ConditionIndexOfColumns(bool client);
// The value lists in the dialog's order (element 2 holds the time text).
QVector<QStringList> DialogConditionValues(const LogColumnAnalysis& analysis, bool client);

// A device row's description as written, from its tool tip: the row builder
// hands a description that looks like markup over escaped inside
// <p style="white-space:pre-wrap">...</p>, so that the tool tip shows it
// literally; any other tip is the description itself.
QString DescriptionOfToolTip(const QString& tip);

} // namespace LocalLogState
