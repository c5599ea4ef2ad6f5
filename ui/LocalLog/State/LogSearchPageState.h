#pragma once

// The log search page's plain rules and state: the range checks, whose
// client logs a user may search, the device kinds of the device list, the
// page's tab, result page and running search, the outcome and backup texts
// and the saved-log viewer's slices.

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVector>

namespace LocalLogState {

// A search covers at most 30 days less one second.
constexpr std::int64_t kMaxLogRangeSeconds = 2591999;

enum class RangeCheck
{
    Accepted,
    StartAfterEnd,
    LongerThanMonth
};
RangeCheck CheckLogRange(std::int64_t start, std::int64_t end);
// The refusal's notice; empty for an accepted range.
QString RangeRefusalText(RangeCheck check);

// A user of the client as the search sees it (role: 0 super user, 1
// administrator, 2 operator).
struct LogUser
{
    int id = -1;
    int role = -1;
};
// The users whose client logs the current user may search: every user of a
// greater role number in list order, then the current user; nobody logged
// in: none.
std::vector<int> ValidUserIDs(const std::vector<LogUser>& users, const LogUser* current);

// Which search thread serves a request.
enum class LogSearcher
{
    None,
    Client,
    Device,
    Matrix
};

// Item data roles of the device list's rows.
constexpr int kDeviceKindRole = 433;
constexpr int kGroupNodeRole = 1131;
constexpr int kGroupNodeValue = 100;

// A device list row's kind: the role that holds its device ID, the device
// category to look it up by and the thread that searches it; for any other
// kind the role and category are -1 and no thread searches.
struct DeviceKind
{
    int idRole = -1;
    int category = -1;
    LogSearcher searcher = LogSearcher::None;
};
DeviceKind DeviceKindOf(int kind);

// Byte 1 of the matrix selector: 255 for a whole matrix (category 4), the
// low byte of the board number for a sub-system board (5, 6).
unsigned char MatrixSlot(int category, int boardNumber);

// The result area's pages.
enum ResultPage
{
    ClientTablePage = 0,
    DeviceTablePage = 1,
    MessagePage = 2
};

struct LogSearchPageState
{
    bool clientTab = true;
    // The thread this page started and waits for; None when idle.
    LogSearcher running = LogSearcher::None;
    int resultPage = ClientTablePage;
    bool filterShown = false;
    // The running search was stopped for short memory, which says so itself.
    bool stoppedForMemory = false;
};

void SelectTab(LogSearchPageState& state, bool client);
void SearchStarted(LogSearchPageState& state, LogSearcher searcher);
void SearchEnded(LogSearchPageState& state);
// A memory warning stopped the running search: its thread's report of the stop shows nothing.
void SearchStoppedForMemory(LogSearchPageState& state);
// A batch arrived, carried as client rows or not: the thread to wake, which
// is the started one when the batch is of its kind, else None (the batch
// is then refused). A taken batch brings its table to the front.
LogSearcher TakeBatch(LogSearchPageState& state, bool clientRows);

// How a search outcome shows: on the message page; as a notice with the
// rows left in front (more records than a search keeps); also above the
// rows left in front, until the next search (a search stopped before its
// end); or not at all (a stop for short memory, which says so itself).
enum class OutcomeShow
{
    MessagePage,
    Notice,
    AboveRows,
    Nothing
};
OutcomeShow ShowOutcome(LogSearchPageState& state, int type);
QString SearchOutcomeText(int type);
// The notice of a device search that moved past seconds whose records the
// device may have held back: the device's name and the first few seconds.
QString IncompleteSecondsText(const QString& device, const QStringList& seconds);

// Export is refused while the message page shows or the table is empty.
bool CanBackup(const LogSearchPageState& state, int tableRows);
QString BackupResultText(int result);

// The saved-log viewer hands rows to its table in slices.
constexpr int kViewerSliceRows = 5000;
struct RowSlice
{
    int begin = 0;
    int end = 0; // one past the last row
};
QVector<RowSlice> ViewerSlices(int rows);

} // namespace LocalLogState
