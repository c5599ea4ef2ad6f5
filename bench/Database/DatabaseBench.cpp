// Alarm log inserts, a transaction a round, beside plain SQLite inserting the
// same rows with the store's statement into a copy of the same file (the two
// checked to end with as many rows), compared by CPU time a row (the commits'
// wall time waits on a disk the machine shares); and the time of one page
// of a log search over 1,000,000 AlarmLog rows, beside the same SQL as a plain
// prepared statement of the C library on the same file. Both in rounds, the store and the plain side in turn, who goes
// first alternating; medians.
//
//   DatabaseBench [rows] [repeats] [insert rounds]     (defaults 1000000, 21, 20)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/RawLogPage.h"
#include "bench/common/Stored.h"
#include "bench/common/Timing.h"
#include "logical/Local/DatabaseSession/LogSession.h"

#include <sqlite3.h>

using namespace orka6300;
using BenchCommon::Clock;
using BenchCommon::Median;
using BenchCommon::MsSince;

namespace {

double ThreadCpuMs() { return BenchCommon::ThreadCpuSeconds() * 1e3; }

// Runs a and b in turn `repeats` times (b first every other time), so that
// both meet the same load on the machine and neither always follows the
// other; the median wall and thread CPU times of each, and each round's wall
// and CPU time. work(i) is round i's.
struct Timing
{
    double wallMs, cpuMs;
    std::vector<double> roundWallMs, roundCpuMs;
};
std::pair<Timing, Timing> Interleaved(int repeats, const std::function<void(int)>& a, const std::function<void(int)>& b)
{
    std::vector<double> wall[2], cpu[2];
    for (int i = 0; i < repeats; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + i) % 2;
            const double cpuStart = ThreadCpuMs();
            const auto t = Clock::now();
            (which == 0 ? a : b)(i);
            wall[which].push_back(MsSince(t));
            cpu[which].push_back(ThreadCpuMs() - cpuStart);
        }
    }
    return {Timing{Median(wall[0]), Median(cpu[0]), wall[0], cpu[0]},
            Timing{Median(wall[1]), Median(cpu[1]), wall[1], cpu[1]}};
}

// A failed statement of the plain side would make it do nothing and look fast:
// the run stops with SQLite's error.
[[noreturn]] void Fail(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

// Plain SQLite's alarm log inserts: the store's statement prepared once, every
// value bound as the store binds it, into a file of its own.
class CPlainInserts
{
public:
    explicit CPlainInserts(const std::string& file)
    {
        // The destructor does not run after a throw here.
        const auto fail = [this](const std::string& what) {
            const std::string error = sqlite3_errmsg(m_db);
            sqlite3_close(m_db);
            throw std::runtime_error(what + ": " + error);
        };
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("plain SQLite cannot open " + file);
        if (sqlite3_prepare_v2(m_db,
                               "INSERT INTO AlarmLog (LogType, OccurTime, DeviceName, DeviceID, DeviceCategory, "
                               "GroupName, ElementName, ElementType, ElementID, UserName, UserID, "
                               "RelatedChannelNames, RelatedHDDNames, Comment) VALUES (?, ?, ?,  ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?) ",
                               -1, &m_stmt, nullptr) != SQLITE_OK)
            fail("plain SQLite's insert did not prepare");
    }
    ~CPlainInserts()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    CPlainInserts(const CPlainInserts&) = delete;
    CPlainInserts& operator=(const CPlainInserts&) = delete;

    void Begin() { Exec("BEGIN"); }
    void Commit() { Exec("COMMIT"); }
    void Insert(const CAlarmLogRecord& r)
    {
        sqlite3_reset(m_stmt);
        const std::string time = Base::TimeUtil::TimeT2StrDatetime(r.OccurTime);
        int at = 0;
        const auto text = [&](const std::string& value) {
            sqlite3_bind_text(m_stmt, ++at, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
        };
        const auto number = [&](int value) { sqlite3_bind_int(m_stmt, ++at, value); };
        number(r.LogType);
        text(time);
        text(r.DeviceName);
        number(r.DeviceID);
        number(r.DeviceCategory);
        text(r.GroupName);
        text(r.ElementName);
        number(r.ElementType);
        number(r.ElementID);
        text(r.UserName);
        number(r.UserID);
        text(r.RelatedChannelNames);
        text(r.RelatedHDDNames);
        text(r.Comment);
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            Fail(m_db, "plain SQLite's insert");
    }

private:
    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(m_db, std::string("plain SQLite's ") + sql);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

int Run(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    const int insertRounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    const int pageSize = 2000;
    QTemporaryDir dir;
    if (!dir.isValid() || !QFile::copy(ORKA_PROGRAM_DIR "/Local", dir.filePath("Local")) ||
        !QFile::copy(ORKA_PROGRAM_DIR "/Local", dir.filePath("Local.plain"))) {
        std::fprintf(stderr, "cannot prepare a Local database from %s\n", ORKA_PROGRAM_DIR);
        return 1;
    }
    Base::FileUtil::InitCurExeDirUtf8(dir.path().toStdString() + "/");

    // Ten users, alarms spread over about 115 days, ten per second at peaks.
    const std::int64_t start = Base::TimeUtil::StrDatetime2TimeT("2024-01-01 00:00:00");
    const std::vector<int> users{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CAlarmLogRecord record(-1, 3, start, "Entrance NVR", 12, 0, "Building A", "Camera 07 Lobby", 1, 7, "operator", 1,
                           "Camera 07 Lobby,Camera 08 Hall", "", "");

    // The rows in rounds, a transaction each, the store's and the plain inserts in turn.
    const auto row = [&](int i) {
        record.OccurTime = start + i / 10;
        record.UserID = users[std::size_t(i) % users.size()];
        record.ElementID = i % 64;
        return record;
    };
    const auto roundRows = [&](int round, int& from, int& to) {
        from = int(long(rows) * round / insertRounds);
        to = int(long(rows) * (round + 1) / insertRounds);
    };
    const std::string storeFile = dir.filePath("Local").toStdString();
    const std::string plainFile = dir.filePath("Local.plain").toStdString();
    CPlainInserts plainInserts(plainFile);
    const auto inserts = Interleaved(
        insertRounds,
        [&](int round) {
            int from = 0, to = 0;
            roundRows(round, from, to);
            bench::Stored(AlarmLogSession::BeginTransaction(), "The transaction");
            for (int i = from; i < to; ++i)
                bench::Stored(AlarmLogSession::Insert(row(i)), "A row");
            bench::Stored(AlarmLogSession::CommitTransaction(), "The commit");
        },
        [&](int round) {
            int from = 0, to = 0;
            roundRows(round, from, to);
            plainInserts.Begin();
            for (int i = from; i < to; ++i)
                plainInserts.Insert(row(i));
            plainInserts.Commit();
        });
    // Both sides must have written every row, or the rates compare nothing.
    const long long storeCount = BenchCommon::AlarmLogRows(storeFile);
    const long long plainCount = BenchCommon::AlarmLogRows(plainFile);
    if (storeCount < 0 || storeCount != plainCount) {
        std::fprintf(
            stderr,
            "the inserts differ: %lld AlarmLog rows in the store's file, %lld in plain SQLite's (-1: not counted)\n",
            storeCount, plainCount);
        return 1;
    }
    // Each round's rows a second and CPU microseconds a row, and the ratio of
    // the store's CPU a row to plain SQLite's in the same round.
    std::vector<double> rate[2], cpuUs[2], ratios;
    for (int round = 0; round < insertRounds; ++round) {
        int from = 0, to = 0;
        roundRows(round, from, to);
        const double count = std::max(1, to - from);
        for (int side = 0; side < 2; ++side) {
            const Timing& timing = side == 0 ? inserts.first : inserts.second;
            rate[side].push_back(count / (timing.roundWallMs[std::size_t(round)] / 1000.0));
            cpuUs[side].push_back(1000.0 * timing.roundCpuMs[std::size_t(round)] / count);
        }
        ratios.push_back(cpuUs[0].back() / cpuUs[1].back());
    }
    const double medianRatio = Median(ratios);
    std::sort(ratios.begin(), ratios.end());
    // Commits wait for the disk, which the machine's other work shares: wall time is printed, not compared.
    std::printf("alarm log inserts: %d rows in %d rounds (a transaction each, the two in turn, who goes first "
                "alternating): the store's CPU a row %.2fx plain SQLite's with the same statement (the median of the "
                "rounds' ratios, each of the two sides of a round; quartiles %.2f and %.2f, lowest %.2f, highest "
                "%.2f); medians: the store %.2f us CPU a row, plain SQLite %.2f us (%.2fx); wall time: the store %.0f "
                "rows/s, plain SQLite %.0f rows/s (load %.1f)\n",
                rows, insertRounds, medianRatio, ratios[ratios.size() / 4], ratios[ratios.size() * 3 / 4],
                ratios.front(), ratios.back(), Median(cpuUs[0]), Median(cpuUs[1]), Median(cpuUs[0]) / Median(cpuUs[1]),
                Median(rate[0]), Median(rate[1]), BenchCommon::LoadAverage());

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
    std::printf("middle page of %d rows, median of %d runs, the store's and the plain page in turn (who goes first "
                "alternating):\n",
                pageSize, repeats);
    for (const std::vector<int>& who : {someUsers, std::vector<int>{4}}) {
        BenchCommon::CRawLogPage<CAlarmLogRecord> plainFor((dir.path() + "/Local").toStdString(), "AlarmLog",
                                                           who.size());
        std::size_t storeRows = 0, plainRows = 0;
        std::vector<CAlarmLogRecord> plainPage;
        const auto timings = Interleaved(
            repeats,
            [&](int) {
                page.clear();
                AlarmLogSession::Query(page, start, end, who, pageSize, after);
                storeRows = page.size();
            },
            [&](int) {
                plainPage.clear();
                plainRows = plainFor.Page(plainPage, start, end, who, pageSize, &after);
            });
        const Timing store = timings.first, plain = timings.second;
        std::printf("  %zu user(s): log store %.2f ms (%.2f ms CPU, %zu rows), plain prepared statement %.2f ms "
                    "(%.2f ms CPU, %zu rows), ratio %.2f wall, %.2f CPU (goal: under 5 ms, ratio at most 1.3)\n",
                    who.size(), store.wallMs, store.cpuMs, storeRows, plain.wallMs, plain.cpuMs, plainRows,
                    store.wallMs / plain.wallMs, store.cpuMs / plain.cpuMs);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
