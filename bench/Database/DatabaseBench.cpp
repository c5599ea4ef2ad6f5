// Alarm log inserts per second inside one transaction, and the time of one
// page of a log search over 1,000,000 AlarmLog rows.
//
//   DatabaseBench [rows]     (default 1000000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "logical/Local/DatabaseSession/LogSession.h"

using namespace orka6300;
using Clock = std::chrono::steady_clock;

namespace {

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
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
    CAlarmLogRecord record(-1, 3, start, "Entrance NVR", 12, 0, "Building A", "Camera 07 Lobby", 1, 7, "operator",
                           1, "Camera 07 Lobby,Camera 08 Hall", "", "");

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
    std::printf("first page of %zu rows: %.2f ms\n", page.size(), MsSince(t));

    // A page from the middle of the range, continued from the last row of the previous one.
    std::vector<CAlarmLogRecord> previous;
    AlarmLogSession::Query(previous, start + rows / 20, end, someUsers, pageSize);
    const LogPageKey after{previous.back().OccurTime, previous.back().ID};
    page.clear();
    t = Clock::now();
    AlarmLogSession::Query(page, start, end, someUsers, pageSize, after);
    std::printf("middle page of %zu rows: %.2f ms\n", page.size(), MsSince(t));

    page.clear();
    t = Clock::now();
    AlarmLogSession::Query(page, start, end, {4}, pageSize, after);
    std::printf("middle page of %zu rows for one user: %.2f ms\n", page.size(), MsSince(t));
    return 0;
}
