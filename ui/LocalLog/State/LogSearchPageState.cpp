/*
 * Decides what a log search may ask for and what its page shows, with the page's state in a
 * LogSearchPageState the caller owns. SearchStarted records the thread, TakeBatch then accepts
 * only rows of that thread's kind, and ShowOutcome picks how the end is presented; a batch that
 * arrives before SearchStarted or after SearchEnded is refused. SearchEnded leaves the memory flag
 * as it is, so an outcome reported after it still sees why the search stopped. The texts are
 * translated at each call, so they follow the installed translator.
 */
#include "ui/LocalLog/State/LogSearchPageState.h"

#include "ui/LocalLog/State/LogBackupFormat.h"

#include <QCoreApplication>

namespace LocalLogState {

namespace {

QString PageText(const char* text) { return QCoreApplication::translate("CLocalLogWidget", text); }

} // namespace

RangeCheck CheckLogRange(std::int64_t start, std::int64_t end)
{
    if (start > end)
        return RangeCheck::StartAfterEnd;
    // The limit is inclusive: from 0, an end of 2591999 is accepted and 2592000 is refused; equal
    // start and end pass both checks.
    if (start + kMaxLogRangeSeconds < end)
        return RangeCheck::LongerThanMonth;
    return RangeCheck::Accepted;
}

QString RangeRefusalText(RangeCheck check)
{
    switch (check) {
    case RangeCheck::StartAfterEnd:
        return QCoreApplication::translate("QObject", "The start time should be earlier than  end time.");
    case RangeCheck::LongerThanMonth:
        return QCoreApplication::translate("QObject", "Only support the log query within one month period.");
    case RangeCheck::Accepted:
        break;
    }
    return QString();
}

std::vector<int> ValidUserIDs(const std::vector<LogUser>& users, const LogUser* current)
{
    std::vector<int> ids;
    if (current == nullptr)
        return ids;
    // The strict comparison leaves out peers of the same role and the current user's own entry,
    // which is appended once after the loop.
    for (const LogUser& user : users)
        if (user.role > current->role)
            ids.push_back(user.id);
    ids.push_back(current->id);
    return ids;
}

DeviceKind DeviceKindOf(int kind)
{
    switch (kind) {
    case 8:
        return {482, 0, LogSearcher::Device};
    case 9:
        return {482, 1, LogSearcher::Device};
    case 17:
        return {527, 2, LogSearcher::Device};
    case 18:
        return {532, 4, LogSearcher::Matrix};
    case 10:
        return {482, 5, LogSearcher::Matrix};
    case 11:
        return {482, 6, LogSearcher::Matrix};
    default:
        return {};
    }
}

unsigned char MatrixSlot(int category, int boardNumber)
{
    return category == 4 ? 255 : static_cast<unsigned char>(boardNumber & 0xFF);
}

void SelectTab(LogSearchPageState& state, bool client)
{
    state.clientTab = client;
    state.resultPage = client ? ClientTablePage : DeviceTablePage;
}

void SearchStarted(LogSearchPageState& state, LogSearcher searcher)
{
    state.running = searcher;
    // Cleared for each search; a flag left from an earlier one would make ShowOutcome hide this
    // search's cancellation.
    state.stoppedForMemory = false;
}

void SearchStoppedForMemory(LogSearchPageState& state) { state.stoppedForMemory = true; }

void SearchEnded(LogSearchPageState& state) { state.running = LogSearcher::None; }

LogSearcher TakeBatch(LogSearchPageState& state, bool clientRows)
{
    const bool match = clientRows ? state.running == LogSearcher::Client
                                  : state.running == LogSearcher::Device || state.running == LogSearcher::Matrix;
    // A refused batch returns before resultPage changes, so late rows can't pull another table to
    // the front.
    if (!match)
        return LogSearcher::None;
    state.resultPage = clientRows ? ClientTablePage : DeviceTablePage;
    return state.running;
}

OutcomeShow ShowOutcome(LogSearchPageState& state, int type)
{
    if (type == 3)
        return OutcomeShow::Notice;
    if (type == 4)
        return state.stoppedForMemory ? OutcomeShow::Nothing : OutcomeShow::AboveRows;
    state.resultPage = MessagePage;
    return OutcomeShow::MessagePage;
}

QString SearchOutcomeText(int type)
{
    switch (type) {
    case 0:
        return PageText("Search Failed!");
    case 2:
        return PageText("System resource not enough, search is stopped!");
    case 3:
        return PageText("Only the first 90000 records are shown.");
    case 4:
        return PageText("Search cancelled.");
    default:
        return PageText("There is no available results.");
    }
}

QString IncompleteSecondsText(const QString& device, const QStringList& seconds)
{
    const int named = 5;
    QString list = seconds.mid(0, named).join(QStringLiteral(", "));
    // Seven seconds name five and add "and 2 more": translate fills %n from the count, and arg
    // puts the list into %1.
    if (seconds.size() > named)
        list =
            QCoreApplication::translate("CLocalLogWidget", "%1 and %n more", nullptr, seconds.size() - named).arg(list);
    // The two-argument arg replaces both markers in one pass, so a %2 inside a device name stays
    // as text.
    return PageText("The device %1 gives at most a number of records a search: the records of %2 may be incomplete.")
        .arg(device, list);
}

bool CanBackup(const LogSearchPageState& state, int tableRows)
{
    return state.resultPage != MessagePage && tableRows > 0;
}

QString BackupResultText(int result)
{
    const QString kept =
        (result & LogBackupEarlierKept) != 0 ? PageText("the earlier file is kept") : PageText("nothing was written");
    // The kept flag is combined with the result code, so it is masked off to let the code alone
    // select the case.
    switch (result & ~LogBackupEarlierKept) {
    case LogBackupOpenFailed:
        return PageText("Open file failed!");
    case LogBackupWritten:
        return PageText("Backup successful.");
    case LogBackupNoSpace:
        return PageText("Backup failed: no space left on the device; %1.").arg(kept);
    case LogBackupWriteFailed:
        return PageText("Backup failed: the file could not be written; %1.").arg(kept);
    default:
        return PageText("Unknown error.");
    }
}

QVector<RowSlice> ViewerSlices(int rows)
{
    QVector<RowSlice> slices;
    // 12000 rows give 0-5000, 5000-10000 and 10000-12000, each end exclusive; zero rows give no
    // slice.
    for (int begin = 0; begin < rows; begin += kViewerSliceRows)
        slices.append({begin, qMin(rows, begin + kViewerSliceRows)});
    return slices;
}

} // namespace LocalLogState
