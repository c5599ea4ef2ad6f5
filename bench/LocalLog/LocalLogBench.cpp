// The local log store as the client uses it, never flushed: how long after
// the last post of a burst its last row is in the file (read by a second
// connection), once into the store just opened and once after the sustained
// rows, with the log thread's CPU time a row; and the store's rows per second
// and CPU time a row beside plain SQLite inserting the same rows in one
// transaction into the same tables of a copy of the file, with the same
// statements of 16 rows, in rounds: the store and plain SQLite in turn, who
// goes first alternating, medians.
// Ends with the rows lost at the store's stop (none expected).
//
//   LocalLogBench [burst rows] [throughput rows] [producer threads] [rounds]   (20000 200000 2 4)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/resource.h>

#include "Base/FileUtil.h"
#include "Base/Task.h"
#include "bench/common/Installation.h"
#include "bench/common/ProcessStats.h"
#include "Base/TimeUtil.h"
#include "bench/common/Timing.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"

namespace fs = std::filesystem;
using namespace orka6300;
using Clock = std::chrono::steady_clock;

namespace {

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The rows of the three log tables, read through a connection of our own
// (IDs only grow here, so the largest IDs count the rows cheaply).
class CRowCounter
{
public:
    explicit CRowCounter(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(m_db, 1000);
        sqlite3_prepare_v2(m_db,
                           "SELECT (SELECT IFNULL(MAX(ID), 0) FROM AlarmLog) + (SELECT IFNULL(MAX(ID), 0) FROM "
                           "OperationLog) + (SELECT IFNULL(MAX(ID), 0) FROM SystemLog)",
                           -1, &m_stmt, nullptr);
    }
    ~CRowCounter()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    long long Rows()
    {
        const long long rows = sqlite3_step(m_stmt) == SQLITE_ROW ? sqlite3_column_int64(m_stmt, 0) : -1;
        // Reset at once: a statement left stepped keeps its read transaction open.
        sqlite3_reset(m_stmt);
        return rows;
    }
    // Polls every 2 ms until `rows` are in the file; the time they were seen, or
    // the time-out's end.
    Clock::time_point WaitFor(long long rows, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Rows() < rows && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Clock::now();
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// What the local log thread has used so far, read on that thread after the
// tasks posted before: CPU seconds and page faults (memory touched the first
// time, which a loaded machine makes dearer).
struct LogThreadUse
{
    double cpuSeconds = 0;
    long faults = 0;
};

LogThreadUse LogThreadUsage()
{
    class CReadTask : public Base::CTask
    {
    public:
        explicit CReadTask(std::promise<LogThreadUse>& use) : m_use(use) {}
        void Run() override
        {
            rusage u{};
            getrusage(RUSAGE_THREAD, &u);
            m_use.set_value(LogThreadUse{BenchCommon::ThreadCpuSeconds(), u.ru_minflt + u.ru_majflt});
        }

    private:
        std::promise<LogThreadUse>& m_use;
    };
    std::promise<LogThreadUse> use;
    std::future<LogThreadUse> read = use.get_future();
    if (!GetLocalDBWorkThread()->PostTask(new CReadTask(use)))
        return LogThreadUse{};
    return read.get();
}

double LogThreadCpuSeconds() { return LogThreadUsage().cpuSeconds; }

void PostRow(CLocalLog* log, int i, std::int64_t now)
{
    bool posted = false;
    switch (i % 3) {
    case 0:
        posted = log->InsertAlarmLog(
            CAlarmLogRecord(-1, 3, now, "Recorder 1", 1, 0, "Group 1", "Camera 1", 1, i, "operator", 1, "", "", ""));
        break;
    case 1:
        posted = log->InsertOperationLog(
            COperationLogRecord(-1, 2, now, "Recorder 1", 0, "Group 1", "Camera 1", 1, i, "operator", 1, -1, -1));
        break;
    default:
        posted = log->InsertSystemLog(CSystemLogRecord(-1, 1, now, "operator", 1));
        break;
    }
    // The wait for the rows then names the run as short.
    if (!posted)
        std::fprintf(stderr, "row %d refused: the local log is not running\n", i);
}

// Posts `rows` rows from this thread, then waits for them in the file.
void Burst(CLocalLog* log, CRowCounter& counter, int rows, std::int64_t now, const char* name)
{
    const long long before = counter.Rows();
    const LogThreadUse writerStart = LogThreadUsage();
    const auto firstPost = Clock::now();
    for (int i = 0; i < rows; ++i)
        PostRow(log, i, now);
    const auto lastPost = Clock::now();
    const auto inFile = counter.WaitFor(before + rows, 180000);
    const long long seen = counter.Rows() - before;
    const LogThreadUse writerEnd = LogThreadUsage();
    const double writerCpu = writerEnd.cpuSeconds - writerStart.cpuSeconds;
    std::printf("%s of %d rows: posted in %.1f ms, last row in the file %.1f ms after the last post%s (goal: 50 ms); "
                "the log thread's CPU %.2f us a row (%.1f ms), %ld page faults; load %.1f\n",
                name, rows, MsBetween(firstPost, lastPost), MsBetween(lastPost, inFile),
                seen == rows ? "" : " -- not all rows arrived", writerCpu * 1e6 / rows, writerCpu * 1e3,
                writerEnd.faults - writerStart.faults, BenchCommon::LoadAverage());
}

// The same rows inserted by plain SQLite in the store's journal mode, all in
// one transaction, as the store writes them: every value bound, each table's
// rows 16 to a statement (the rest one a statement).
constexpr int kRowsPerStatement = 16;

const char* const kInserts[] = {
    "INSERT INTO AlarmLog (LogType, OccurTime, DeviceName, DeviceID, DeviceCategory, GroupName, ElementName, "
    "ElementType, ElementID, UserName, UserID, RelatedChannelNames, RelatedHDDNames, Comment) VALUES ",
    "INSERT INTO OperationLog (LogType, OccurTime, DeviceName, DeviceCategory, GroupName, ElementName, ElementType, "
    "ElementID, UserName, UserID, VideoFileID, PictureFileID) VALUES ",
    "INSERT INTO SystemLog (LogType, OccurTime, UserName, UserID) VALUES "};
const int kColumns[] = {14, 12, 4};

std::string InsertText(int table, int rows)
{
    std::string values = "(?";
    for (int c = 1; c < kColumns[table]; ++c)
        values += ", ?";
    values += ")";
    std::string text = kInserts[table];
    for (int r = 0; r < rows; ++r)
        text += (r == 0 ? "" : ", ") + values;
    return text;
}

// Binds row i's values (those PostRow posts) from `index` on.
void BindRow(sqlite3_stmt* s, int table, int& index, int i, const std::string& time)
{
    const auto text = [&](const char* value) { sqlite3_bind_text(s, index++, value, -1, SQLITE_STATIC); };
    const auto number = [&](int value) { sqlite3_bind_int(s, index++, value); };
    const auto when = [&] { sqlite3_bind_text(s, index++, time.c_str(), -1, SQLITE_STATIC); };
    switch (table) {
    case 0:
        number(3);
        when();
        text("Recorder 1");
        number(1);
        number(0);
        text("Group 1");
        text("Camera 1");
        number(1);
        number(i);
        text("operator");
        number(1);
        text("");
        text("");
        text("");
        break;
    case 1:
        number(2);
        when();
        text("Recorder 1");
        number(0);
        text("Group 1");
        text("Camera 1");
        number(1);
        number(i);
        text("operator");
        number(1);
        number(-1);
        number(-1);
        break;
    default:
        number(1);
        when();
        text("operator");
        number(1);
        break;
    }
}

double PlainBatchedMs(const std::string& file, int rows, std::int64_t now)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* single[3] = {};
    sqlite3_stmt* group[3] = {};
    for (int t = 0; t < 3; ++t) {
        sqlite3_prepare_v2(db, InsertText(t, 1).c_str(), -1, &single[t], nullptr);
        sqlite3_prepare_v2(db, InsertText(t, kRowsPerStatement).c_str(), -1, &group[t], nullptr);
    }
    const auto start = Clock::now();
    const std::string time = Base::TimeUtil::TimeT2StrDatetime(now);
    std::vector<int> held[3];
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
        const int t = i % 3;
        held[t].push_back(i);
        if (static_cast<int>(held[t].size()) < kRowsPerStatement)
            continue;
        sqlite3_reset(group[t]);
        int index = 1;
        for (int row : held[t])
            BindRow(group[t], t, index, row, time);
        sqlite3_step(group[t]);
        held[t].clear();
    }
    for (int t = 0; t < 3; ++t)
        for (int row : held[t]) {
            sqlite3_reset(single[t]);
            int index = 1;
            BindRow(single[t], t, index, row, time);
            sqlite3_step(single[t]);
        }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = MsBetween(start, Clock::now());
    for (int t = 0; t < 3; ++t) {
        sqlite3_finalize(single[t]);
        sqlite3_finalize(group[t]);
    }
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int burst = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200000;
    const int producers = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 4;
    const double loadAtStart = BenchCommon::LoadAverage();

    const fs::path folder = Installation::CopyProgramFolder(ORKA_PROGRAM_DIR, "orka-locallog-bench");
    if (folder.empty())
        return 1;
    fs::copy_file(folder / "Local", folder / "Local.plain");
    Base::FileUtil::InitCurExeDirUtf8(folder.string() + "/");

    GetConfigManager()->GetSystemConfig()->SetLogRetentionTime(30);
    CLocalData* holder = GetLocalDataHolder();
    holder->Init();
    CLocalLog* log = holder->GetLocalLog();
    CRowCounter counter((folder / "Local").string());
    const long long before = counter.Rows();
    const std::int64_t now = Base::TimeUtil::Now();

    // A burst from one thread into the store just opened (its cache and its
    // write-ahead log still empty), then left alone.
    Burst(log, counter, burst, now, "first burst");

    // Sustained posting from several threads, beside plain SQLite, in rounds.
    struct Side
    {
        std::vector<double> ms, cpu, threadCpu, postMs;
    } store, plain;
    const auto storeRound = [&] {
        const long long base = counter.Rows();
        const double cpuStart = BenchCommon::CpuSeconds();
        const double writerCpuStart = LogThreadCpuSeconds();
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([=] {
                for (int i = p; i < rows; i += producers)
                    PostRow(log, i, now);
            });
        for (std::thread& t : threads)
            t.join();
        const auto posted = Clock::now();
        const auto done = counter.WaitFor(base + rows, 600000);
        store.ms.push_back(MsBetween(start, done));
        store.postMs.push_back(MsBetween(start, posted));
        store.threadCpu.push_back(LogThreadCpuSeconds() - writerCpuStart);
        store.cpu.push_back(BenchCommon::CpuSeconds() - cpuStart);
    };
    const auto plainRound = [&] {
        const double cpuStart = BenchCommon::CpuSeconds();
        const double threadCpuStart = BenchCommon::ThreadCpuSeconds();
        plain.ms.push_back(PlainBatchedMs((folder / "Local.plain").string(), rows, now));
        plain.threadCpu.push_back(BenchCommon::ThreadCpuSeconds() - threadCpuStart);
        plain.cpu.push_back(BenchCommon::CpuSeconds() - cpuStart);
    };
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn)
            (turn + round) % 2 == 0 ? storeRound() : plainRound();
        std::printf("round %d (%s first): the store %.0f ms, plain SQLite %.0f ms; load %.1f\n", round + 1,
                    round % 2 == 0 ? "the store" : "plain SQLite", store.ms.back(), plain.ms.back(),
                    BenchCommon::LoadAverage());
    }
    using BenchCommon::Median;
    const double storeMs = Median(store.ms), plainMs = Median(plain.ms);
    std::printf("%d rows a round from %d threads, medians of %d rounds: posted in %.0f ms, all in the file after "
                "%.0f ms = %.0f rows/s\n",
                rows, producers, rounds, Median(store.postMs), storeMs, rows / (storeMs / 1000.0));
    std::printf("plain SQLite, the same rows in one transaction, 16 a statement: %.0f ms = %.0f rows/s; the store "
                "reaches %.0f %% "
                "(goal: 80 %%)\n",
                plainMs, rows / (plainMs / 1000.0), 100.0 * plainMs / storeMs);
    std::printf("CPU time for the rows: the store %.3f s (all threads, the posters' included), plain SQLite %.3f s "
                "(%.2fx)\n",
                Median(store.cpu), Median(plain.cpu), Median(store.cpu) / Median(plain.cpu));
    std::printf("CPU time a row: the store's log thread %.2f us, plain SQLite's thread %.2f us (%.2fx); load %.1f\n",
                Median(store.threadCpu) * 1e6 / rows, Median(plain.threadCpu) * 1e6 / rows,
                Median(store.threadCpu) / Median(plain.threadCpu), BenchCommon::LoadAverage());

    // The same burst once the store has written many rows (as in a client
    // that has been running for a while).
    Burst(log, counter, burst, now, "later burst");

    holder->Uninit();
    const long long lost = before + 2LL * burst + (long long)rows * rounds - counter.Rows();
    std::printf("lost at stop: %lld\n", lost);
    std::printf("machine load (1-minute average): %.1f at the start, %.1f at the end\n", loadAtStart,
                BenchCommon::LoadAverage());
    fs::remove_all(folder);
    return lost == 0 ? 0 : 2;
}
