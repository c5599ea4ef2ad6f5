// A client log search of 90000 rows over 1,000,000 rows of the Local
// database (alarm, operation and system rows of ten users over a year), from
// its start to the last batch taken by a receiver on the GUI thread that
// takes each batch and wakes the search, as the page does; beside plain
// keyed page fetches of the same rows from the same store in the same run.
// The load of the machine is printed beside each figure.
//
//   LogSearchBench [rows] [repeats]     (defaults 1000000, 5)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "Base/TimeUtil.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"
#include "LogStoreFill.h"
#include "logical/Local/LocalLog.h"
#include "ui/LocalLog/Search/LogSearchData.h"
#include "ui/LocalLog/Search/LogSearchThread.h"

using namespace orka6300;
using Clock = std::chrono::steady_clock;

using BenchCommon::Median;
using BenchCommon::MsSince;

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
    auto t = Clock::now();

    // All ten users over 40 days of the year: more than 90000 rows.
    const std::int64_t from = yearStart + 100LL * 86400, to = from + 40LL * 86400 - 1;
    const std::vector<int> users{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    CLogSearchThread thread;
    int taken = 0, batches = 0, error = -1;
    bool over = false;
    QObject receiver;
    QObject::connect(&thread, &CLogSearchThread::SignalSetInfoToView, &receiver,
                     [&](const QList<OrkaGUIToolkit::CTreeViewItem*>& batch, int, int) {
                         taken += batch.size();
                         ++batches;
                         qDeleteAll(batch);
                         thread.WakeUp();
                     });
    QObject::connect(&thread, &CLogSearchThread::SignalSetErrorMsgToView, &receiver,
                     [&](ErrorMsg::Type type) { error = int(type); });
    QObject::connect(&thread, &CLogSearchThread::SignalOver, &receiver, [&] { over = true; });

    std::vector<double> searchMs, plainMs;
    std::size_t plainRows = 0;
    for (int r = 0; r < repeats; ++r) {
        taken = batches = 0;
        over = false;
        t = Clock::now();
        thread.SetSearchCondition(from, to, users);
        thread.StartSearch();
        while (!over)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        searchMs.push_back(MsSince(t));
        thread.wait();

        t = Clock::now();
        const ClientLogRecords plainRecords = FetchClientLogs(*store, from, to, users, [] { return false; });
        plainMs.push_back(MsSince(t));
        plainRows = plainRecords.alarms.size() + plainRecords.operations.size() + plainRecords.systems.size();
        std::printf("  run %d: search %.0f ms, plain pages %.0f ms (load %.2f)\n", r + 1, searchMs.back(), plainMs.back(),
                    BenchCommon::LoadAverage());
    }
    const double search = Median(searchMs), plain = Median(plainMs);
    std::printf("client log search of %d rows in %d batches (outcome %d) over %d rows: %.0f ms, median of %d "
                "(goal: under 1000 ms) (load %.2f)\n",
                taken, batches, error, rows, search, repeats, BenchCommon::LoadAverage());
    std::printf("plain keyed page fetches of the same %zu rows: %.0f ms; ratio %.2f (load %.2f)\n", plainRows, plain,
                search / plain, BenchCommon::LoadAverage());

    LogSearchBench::CloseFilledLogStore(opened);
    return 0;
}
