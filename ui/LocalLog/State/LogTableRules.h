#pragma once

// The paged log table's plain rules: the current page and page count as
// the view reports them, what a click on a row's action cell opens, and the
// accepted times of the time column.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace LocalLogState {

struct LogPageState
{
    unsigned int current = 1; // from 1
    int count = 1;            // at least 1
};

// The view reported a page count (0 counts as 1); reset: back to page 1.
void ApplyPagesChanged(LogPageState& pages, int pageCount, bool reset);
// The operator chose a page; false when it is the current one.
bool GoToPage(LogPageState& pages, unsigned int page);
// "current/count".
QString PageLabel(const LogPageState& pages);

enum class LogActionKind
{
    None,
    Clip,
    Picture
};
struct LogAction
{
    LogActionKind kind = LogActionKind::None;
    int id = -1;
};
// The clip wins over the picture; an ID that is -1 or missing opens nothing.
LogAction DecideLogAction(const QVariant& clipId, const QVariant& captureId);

// The accepted texts of each column as the table's filter takes them: the
// time column's one text of times joined by "|" becomes a list of times.
QVector<QStringList> ExpandTimeCondition(QVector<QStringList> groups);

} // namespace LocalLogState
