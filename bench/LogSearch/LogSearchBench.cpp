// A client log search of 90000 rows over 1,000,000 rows of the Local
// database (alarm, operation and system rows of ten users over a year), from
// its start to the last batch taken by a receiver on the GUI thread that
// takes each batch and wakes the search, as the page does; beside raw
// SQLite's keyed pages of the same rows (the same SQL on a connection of its
// own, rows read into the store's records as its fetch reads them, the
// search's limit kept) and the store's own page fetches of them, the three in
// turn, who goes first moving from run to run.
// The load of the machine is printed beside each figure.
//
//   LogSearchBench [rows] [repeats]     (defaults 1000000, 5)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "Base/TimeUtil.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/RawLogPage.h"
#include "bench/common/Timing.h"
#include "LogStoreFill.h"
#include "logical/Local/LocalLog.h"
#include "ui/LocalLog/Search/LogSearchData.h"
#include "ui/LocalLog/Search/LogSearchThread.h"

using namespace orka6300;
using Clock = std::chrono::steady_clock;

using BenchCommon::Median;
using BenchCommon::MsSince;

namespace {

// Raw SQLite's pages of one table, each after the last row of the one before,
// held as the search holds them: until a page comes empty or the rows held
// are `full` (that page is left out).
template <class Record, class Full>
void RawPages(BenchCommon::CRawLogPage<Record>& raw, std::vector<Record>& rows, std::int64_t from, std::int64_t to,
              const std::vector<int>& users, int& held, Full full)
{
    std::vector<Record> page;
    LogPageKey after;
    for (bool first = true;; first = false) {
        page.clear();
        if (raw.Page(page, from, to, users, kClientLogPageSize, first ? nullptr : &after) == 0 || full(held))
            return;
        after = LogPageKey{page.back().OccurTime, page.back().ID};
        rows.insert(rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        held += static_cast<int>(page.size());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const std::int64_t yearStart = Base::TimeUtil::StrDatetime2TimeT("2024-01-01 00:00:00");
    const LogSearchBench::FilledLogStore opened =
        LogSearchBench::OpenFilledLogStore(ORKA_PROGRAM_DIR, "orka-logsearch-bench", rows, yearStart);
    if (opened.folder.empty())
        return 1;
    CLocalLog* store = opened.store;

    // All ten users over 40 days of the year: more than 90000 rows.
    const std::int64_t from = yearStart + 100LL * 86400, to = from + 40LL * 86400 - 1;
    const std::vector<int> users{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    CLogSearchThread thread;
    int taken = 0, batches = 0, error = -1;
    bool over = false;
    QObject receiver;
    QObject::connect(&thread, &CLogSearchThread::SignalSetInfoToView, &receiver,
                     [&](const ClientLogBatchPtr& batch, int, int) {
                         taken += batch ? static_cast<int>(batch->order.size()) : 0;
                         ++batches;
                         thread.WakeUp();
                     });
    QObject::connect(&thread, &CLogSearchThread::SignalSetErrorMsgToView, &receiver,
                     [&](ErrorMsg::Type type) { error = int(type); });
    QObject::connect(&thread, &CLogSearchThread::SignalOver, &receiver, [&] { over = true; });

    const std::string file = (opened.folder / "Local").string();
    BenchCommon::CRawLogPage<CAlarmLogRecord> rawAlarms(file, "AlarmLog", users.size());
    BenchCommon::CRawLogPage<COperationLogRecord> rawOperations(file, "OperationLog", users.size());
    BenchCommon::CRawLogPage<CSystemLogRecord> rawSystems(file, "SystemLog", users.size());
    std::vector<double> searchMs, fetchMs, rawMs;
    std::size_t fetchRows = 0, rawRows = 0;
    const auto search = [&] {
        taken = batches = 0;
        over = false;
        const Clock::time_point start = Clock::now();
        thread.SetSearchCondition(from, to, users);
        thread.StartSearch();
        while (!over)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        searchMs.push_back(MsSince(start));
        thread.wait();
    };
    const auto fetch = [&] {
        const Clock::time_point start = Clock::now();
        const ClientLogRecords records = FetchClientLogs(*store, from, to, users, [] { return false; });
        fetchMs.push_back(MsSince(start));
        fetchRows = records.alarms.size() + records.operations.size() + records.systems.size();
    };
    const auto raw = [&] {
        const Clock::time_point start = Clock::now();
        std::vector<CAlarmLogRecord> alarms;
        std::vector<COperationLogRecord> operations;
        std::vector<CSystemLogRecord> systems;
        int held = 0;
        RawPages(rawAlarms, alarms, from, to, users, held, [](int n) { return n > kMaxLogSearchRecords; });
        RawPages(rawOperations, operations, from, to, users, held, [](int n) { return n >= kMaxLogSearchRecords; });
        RawPages(rawSystems, systems, from, to, users, held, [](int n) { return n >= kMaxLogSearchRecords; });
        rawMs.push_back(MsSince(start));
        rawRows = alarms.size() + operations.size() + systems.size();
    };
    for (int r = 0; r < repeats; ++r) {
        for (int turn = 0; turn < 3; ++turn)
            (turn + r) % 3 == 0 ? search() : (turn + r) % 3 == 1 ? fetch() : raw();
        std::printf("  run %d: search %.0f ms, the store's pages %.0f ms, raw SQLite's pages %.0f ms (load %.2f)\n",
                    r + 1, searchMs.back(), fetchMs.back(), rawMs.back(), BenchCommon::LoadAverage());
    }
    const double searched = Median(searchMs), fetched = Median(fetchMs), plain = Median(rawMs);
    std::printf("client log search of %d rows in %d batches (outcome %d) over %d rows: %.0f ms, median of %d "
                "(goal: under 1000 ms) (load %.2f)\n",
                taken, batches, error, rows, searched, repeats, BenchCommon::LoadAverage());
    std::printf("raw SQLite's keyed pages of the same %zu rows: %.0f ms; the search %.2fx (load %.2f)\n", rawRows,
                plain, searched / plain, BenchCommon::LoadAverage());
    std::printf("the store's keyed page fetches of the same %zu rows: %.0f ms; %.2fx raw SQLite's\n", fetchRows,
                fetched, fetched / plain);

    LogSearchBench::CloseFilledLogStore(opened);
    return 0;
}
