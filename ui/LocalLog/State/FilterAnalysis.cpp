/*
 * Gathers the distinct values of each log column for the filter dialogs. ClearAnalysis sizes the
 * lists, CollectRow adds one row's cells at a time, and FinishAnalysis then sorts them and derives
 * the time span and the checked values; the order of these calls matters. The other functions pick
 * times, arrange the values for a dialog and recover a description from its tool tip.
 */
#include "ui/LocalLog/State/FilterAnalysis.h"

#include <algorithm>

namespace LocalLogState {

void ClearAnalysis(LogColumnAnalysis& analysis, int columnCount)
{
    analysis.columnCount = columnCount;
    analysis.columns = QVector<QStringList>(columnCount);
    analysis.values = QVector<QStringList>(columnCount);
    analysis.time.clear();
    analysis.typeChecked.clear();
    analysis.descChecked.clear();
}

void CollectRow(LogColumnAnalysis& analysis, const QStringList& cells, const QString& blank)
{
    // A short row adds nothing to the remaining columns, and surplus cells are ignored.
    const int count = std::min(static_cast<int>(cells.size()), analysis.columnCount);
    for (int column = 0; column < count; ++column) {
        const QString& text = cells.at(column);
        analysis.columns[column] << (text.isEmpty() ? blank : text);
    }
}

void FinishAnalysis(LogColumnAnalysis& analysis, int typeColumn, int descColumn)
{
    for (QStringList& column : analysis.columns) {
        // Sorting comes first because unique drops only neighbouring repeats: b, a, b becomes a,
        // b, b and then a, b.
        std::sort(column.begin(), column.end());
        column.erase(std::unique(column.begin(), column.end()), column.end());
    }
    if (analysis.columns.isEmpty() || analysis.columns.at(0).isEmpty())
        return;
    const QStringList& times = analysis.columns.at(0);
    // Once sorted, the first and last texts are the earliest and latest times; a single time
    // appears twice.
    analysis.time = times.first() + QLatin1Char('|') + times.last();
    for (int column = 1; column < analysis.columnCount; ++column)
        analysis.values[column] += analysis.columns.at(column);
    analysis.typeChecked = analysis.values.value(typeColumn);
    analysis.descChecked = analysis.values.value(descColumn);
}

QString SelectTimes(const QStringList& sortedTimes, const QStringList& range, const QString& current)
{
    if (range.size() < 2)
        return current;
    QStringList chosen;
    for (const QString& time : sortedTimes) {
        // Both ends of the range are included.
        if (time >= range.at(0) && time <= range.at(1))
            chosen << time;
    }
    return chosen.isEmpty() ? QStringLiteral("None") : chosen.join(QLatin1Char('|'));
}

QVector<int> ConditionIndexOfColumns(bool client)
{
    // The position is the column, the number its condition index: column 0, the time, goes to
    // condition 2. Later columns keep their own index.
    QVector<int> order = client ? QVector<int>{2, 3, 0, 1} : QVector<int>{2, 0, 1};
    const int columns = client ? ClientLogColumns : DeviceLogColumns;
    for (int column = order.size(); column < columns; ++column)
        order << column;
    return order;
}

QVector<QStringList> DialogConditionValues(const LogColumnAnalysis& analysis, bool client)
{
    const int columns = client ? ClientLogColumns : DeviceLogColumns;
    const QVector<int> order = ConditionIndexOfColumns(client);
    QVector<QStringList> conditions(columns);
    for (int column = 0; column < columns; ++column) {
        const int index = order.at(column);
        conditions[index] = column == 0 ? QStringList{analysis.time} : analysis.values.value(column);
    }
    return conditions;
}

QString DescriptionOfToolTip(const QString& tip)
{
    static const QString head = QStringLiteral("<p style=\"white-space:pre-wrap\">");
    static const QString tail = QStringLiteral("</p>");
    // The length test keeps head and tail from overlapping, so the length passed to mid is never
    // negative.
    if (tip.size() < head.size() + tail.size() || !tip.startsWith(head) || !tip.endsWith(tail))
        return tip;
    QString text = tip.mid(head.size(), tip.size() - head.size() - tail.size());
    // The escapes of QString::toHtmlEscaped, "&amp;" last.
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Done earlier, this would turn an escaped "&lt;" in the description into "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace LocalLogState
