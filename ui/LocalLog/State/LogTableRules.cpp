/*
 * Keeps the page number and count of a paged table, and turns raw row values and filter texts into
 * what the table can act on; the functions share no state beyond the LogPageState passed in.
 */
#include "ui/LocalLog/State/LogTableRules.h"

namespace LocalLogState {

void ApplyPagesChanged(LogPageState& pages, int pageCount, bool reset)
{
    if (reset)
        pages.current = 1;
    pages.count = pageCount > 0 ? pageCount : 1;
}

bool GoToPage(LogPageState& pages, unsigned int page)
{
    if (page == pages.current)
        return false;
    pages.current = page;
    return true;
}

QString PageLabel(const LogPageState& pages) { return QStringLiteral("%1/%2").arg(pages.current).arg(pages.count); }

namespace {

// A role the row does not carry counts as no file.
int FileId(const QVariant& value)
{
    bool ok = false;
    const unsigned int id = value.toUInt(&ok);
    // An unsigned 4294967295 becomes -1 in the cast, so it too counts as no file.
    return value.isValid() && ok ? static_cast<int>(id) : -1;
}

} // namespace

LogAction DecideLogAction(const QVariant& clipId, const QVariant& captureId)
{
    LogAction action;
    const int clip = FileId(clipId);
    const int capture = FileId(captureId);
    if (clip != -1) {
        action.kind = LogActionKind::Clip;
        action.id = clip;
    } else if (capture != -1) {
        action.kind = LogActionKind::Picture;
        action.id = capture;
    }
    return action;
}

QVector<QStringList> ExpandTimeCondition(QVector<QStringList> groups)
{
    // Only a lone text is split: "a|b" becomes two entries, while a first group of several texts,
    // or an empty one, stays as it is.
    if (!groups.isEmpty() && groups.first().size() == 1)
        groups.first() = groups.first().first().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return groups;
}

} // namespace LocalLogState
