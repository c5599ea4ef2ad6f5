// Alarm log inserts per second inside one transaction, and the time of one
// page of a log search over 1,000,000 AlarmLog rows, beside the same SQL as a
// plain prepared statement of the C library on the same file in the same run.
//
//   DatabaseBench [rows] [repeats]     (defaults 1000000, 21)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/RawLogPage.h"
#include "bench/common/Timing.h"
#include "logical/Local/DatabaseSession/LogSession.h"

using namespace orka6300;
using BenchCommon::Clock;
using BenchCommon::Median;
using BenchCommon::MsSince;

namespace {

double ThreadCpuMs() { return BenchCommon::ThreadCpuSeconds() * 1e3; }

// Runs a and b in turn `repeats` times, so that both meet the same load on
// the machine; the median wall and thread CPU times of each.
struct Timing
{
    double wallMs, cpuMs;
};
std::pair<Timing, Timing> Interleaved(int repeats, const std::function<void()>& a, const std::function<void()>& b)
{
    std::vector<double> wall[2], cpu[2];
    for (int i = 0; i < repeats; ++i) {
        for (int which = 0; which < 2; ++which) {
            const double cpuStart = ThreadCpuMs();
            const auto t = Clock::now();
            (which == 0 ? a : b)();
            wall[which].push_back(MsSince(t));
            cpu[which].push_back(ThreadCpuMs() - cpuStart);
        }
    }
    return {Timing{Median(wall[0]), Median(cpu[0])}, Timing{Median(wall[1]), Median(cpu[1])}};
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    const int pageSize = 2000;
    QTemporaryDir dir;
    if (!dir.isValid() || !QFile::copy(ORKA_PROGRAM_DIR "/Local", dir.filePath("Local"))) {
        std::fprintf(stderr, "cannot prepare a Local database from %s\n", ORKA_PROGRAM_DIR);
        return 1;
    }
    Base::FileUtil::InitCurExeDirUtf8(dir.path().toStdString() + "/");

    // Ten users, alarms spread over about 115 days, ten per second at peaks.
    const std::int64_t start = Base::TimeUtil::StrDatetime2TimeT("2024-01-01 00:00:00");
    const std::vector<int> users{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CAlarmLogRecord record(-1, 3, start, "Entrance NVR", 12, 0, "Building A", "Camera 07 Lobby", 1, 7, "operator", 1,
                           "Camera 07 Lobby,Camera 08 Hall", "", "");

    const auto insertStart = Clock::now();
    AlarmLogSession::BeginTransaction();
    for (int i = 0; i < rows; ++i) {
        record.OccurTime = start + i / 10;
        record.UserID = users[i % users.size()];
        record.ElementID = i % 64;
        AlarmLogSession::Insert(record);
    }
    AlarmLogSession::CommitTransaction();
    const double insertMs = MsSince(insertStart);
    std::printf("alarm log inserts: %d rows in %.0f ms = %.0f rows/s (one transaction)\n", rows, insertMs,
                rows / (insertMs / 1000.0));

    const std::int64_t end = start + rows / 10;
    const std::vector<int> someUsers{2, 5, 7};
    std::vector<CAlarmLogRecord> page;
    auto t = Clock::now();
    AlarmLogSession::Query(page, start, end, someUsers, pageSize);
    std::printf("first page of %zu rows: %.2f ms (cold)\n", page.size(), MsSince(t));

    // A page from the middle of the range, continued from the last row of the previous one.
    std::vector<CAlarmLogRecord> previous;
    AlarmLogSession::Query(previous, start + rows / 20, end, someUsers, pageSize);
    const LogPageKey after{previous.back().OccurTime, previous.back().ID};
    std::printf("middle page of %d rows, median of %d runs, the store's and the plain page in turn:\n", pageSize,
                repeats);
    for (const std::vector<int>& who : {someUsers, std::vector<int>{4}}) {
        BenchCommon::CRawLogPage<BenchCommon::RawAlarmRow> plainFor((dir.path() + "/Local").toStdString(), "AlarmLog",
                                                                    who.size());
        std::size_t storeRows = 0, plainRows = 0;
        std::vector<BenchCommon::RawAlarmRow> plainPage;
        const auto timings = Interleaved(
            repeats,
            [&] {
                page.clear();
                AlarmLogSession::Query(page, start, end, who, pageSize, after);
                storeRows = page.size();
            },
            [&] {
                plainPage.clear();
                plainRows = plainFor.Page(plainPage, start, end, who, after.OccurTime, after.ID, pageSize);
            });
        const Timing store = timings.first, plain = timings.second;
        std::printf("  %zu user(s): log store %.2f ms (%.2f ms CPU, %zu rows), plain prepared statement %.2f ms "
                    "(%.2f ms CPU, %zu rows), ratio %.2f wall, %.2f CPU (goal: under 5 ms, ratio at most 1.3)\n",
                    who.size(), store.wallMs, store.cpuMs, storeRows, plain.wallMs, plain.cpuMs, plainRows,
                    store.wallMs / plain.wallMs, store.cpuMs / plain.cpuMs);
    }
    return 0;
}
