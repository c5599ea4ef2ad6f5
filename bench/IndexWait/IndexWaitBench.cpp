// The GUI thread's index writes beside the alarm intake: a picture's row
// added every 20 ms through CLocalFile::AddPictureFile, as a snapshot adds
// it, while alarm rows reach the local log store from `posting threads`:
// none (the baseline), `rate` rows a second for `seconds`, and flat out
// (`burst` rows posted as fast as the threads go, the index writes going on
// until the last row is in the file). For each: the index writes made and
// how long each waited (median, 99th percentile, longest) and that less the
// time the GUI thread waited for a core (the machine's part, from the
// kernel's scheduler statistics); apart, the intake's side: the rows posted,
// refused and in the file (dropped: refused, or taken and not in the file),
// the posting rate reached and the file's; and the machine's load. The source uses only
// what the store offered before its writes were sliced, so it builds
// against an earlier tree too: compare.sh builds it there and runs the two
// in turn.
//
//   IndexWaitBench [rate] [seconds] [burst rows] [posting threads]   (250000 10 1000000 2)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "bench/common/Installation.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLog.h"

namespace fs = std::filesystem;
using namespace orka6300;
using BenchCommon::Clock;

namespace {

constexpr auto kIndexPeriod = std::chrono::milliseconds(20);
// The goal: no index write waits this long at the paced rate.
constexpr double kGoalMs = 100;

// The alarm rows in the file, read through a connection of our own (their
// IDs only grow here).
class CAlarmRows
{
public:
    explicit CAlarmRows(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(m_db, 1000);
        sqlite3_prepare_v2(m_db, "SELECT IFNULL(MAX(ID), 0) FROM AlarmLog", -1, &m_stmt, nullptr);
    }
    ~CAlarmRows()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    CAlarmRows(const CAlarmRows&) = delete;
    CAlarmRows& operator=(const CAlarmRows&) = delete;
    long long Count()
    {
        const long long rows = sqlite3_step(m_stmt) == SQLITE_ROW ? sqlite3_column_int64(m_stmt, 0) : -1;
        sqlite3_reset(m_stmt);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

struct Phase
{
    explicit Phase(const char* phaseName) : name(phaseName) {}
    const char* name;
    std::vector<double> waitsMs;
    // Of each wait, the time the GUI thread was runnable and had no core.
    std::vector<double> queuedMs;
    int refusedWrites = 0;
    long long posted = 0, refusedPosts = 0, stored = 0;
    double writeSeconds = 0, seconds = 0, postSeconds = 0, flushMs = 0, load = 0;
    // Refused by the log, or taken and not in the file.
    long long Dropped() const { return refusedPosts + posted - stored; }
    // The waits less the machine's part: what the store made the GUI thread wait.
    std::vector<double> Own() const
    {
        std::vector<double> own(waitsMs.size());
        for (std::size_t i = 0; i < own.size(); ++i)
            own[i] = waitsMs[i] - queuedMs[i];
        return own;
    }
};

// Alarm rows posted from threads of their own: `rate` a second in all (0:
// as fast as they go) until `rows` are posted or the phase stops them.
class CIntake
{
public:
    CIntake(CLocalLog* log, int threads, long long rate, long long rows)
    {
        const Clock::time_point start = Clock::now();
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([=] {
                CAlarmLogRecord row(-1, 3, Base::TimeUtil::Now(), "Recorder 1", 1, 0, "Group 1", "Camera 1", 1, 0,
                                    "operator", 1, "", "", "");
                const long long mine = rows / threads + (t < rows % threads ? 1 : 0);
                long long sent = 0, refused = 0;
                while (sent < mine && !m_stop.load(std::memory_order_relaxed)) {
                    long long due = mine;
                    if (rate > 0) {
                        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                        due = std::min(mine, static_cast<long long>(elapsed * static_cast<double>(rate) / threads));
                    }
                    for (; sent < due; ++sent) {
                        row.ElementID = static_cast<int>(sent);
                        row.OccurTime = Base::TimeUtil::Now();
                        if (!log->InsertAlarmLog(row))
                            ++refused;
                    }
                    if (rate > 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
                m_posted += sent;
                m_refused += refused;
                if (++m_finished == threads)
                    m_postSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            });
    }
    ~CIntake() { Stop(); }
    CIntake(const CIntake&) = delete;
    CIntake& operator=(const CIntake&) = delete;

    bool Posted(int threads) const { return m_finished.load() == threads; }
    void Stop()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    long long PostedRows() const { return m_posted; }
    long long RefusedRows() const { return m_refused; }
    double PostSeconds() const { return m_postSeconds; }

private:
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_posted{0}, m_refused{0};
    std::atomic<int> m_finished{0};
    std::atomic<double> m_postSeconds{0};
};

// Nanoseconds the calling thread has waited for a core; 0 when the kernel
// keeps no scheduler statistics.
long long ThreadRunQueueWaitNs()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    return stat >> running >> waiting ? waiting : 0;
}

// Index writes every 20 ms on this thread (the GUI's) until `over` says so;
// one that takes longer is followed at once, as a timer's next tick would be.
template <class Over>
void IndexWrites(CLocalFile* files, Phase& phase, int& serial, Over over)
{
    Clock::time_point next = Clock::now();
    while (!over()) {
        const std::string name = "snapshot_" + std::to_string(++serial) + ".jpg";
        const long long queuedBefore = ThreadRunQueueWaitNs();
        const Clock::time_point start = Clock::now();
        const bool stored =
            static_cast<bool>(files->AddPictureFile(3, name, "/capture/" + name, Base::TimeUtil::Now(), 120, nullptr));
        phase.waitsMs.push_back(BenchCommon::MsSince(start));
        phase.queuedMs.push_back(static_cast<double>(ThreadRunQueueWaitNs() - queuedBefore) / 1e6);
        if (!stored)
            ++phase.refusedWrites;
        next = std::max(next + kIndexPeriod, Clock::now());
        std::this_thread::sleep_until(next);
    }
}

void Print(const Phase& p)
{
    using BenchCommon::Percentile;
    const auto longestAt = std::max_element(p.waitsMs.begin(), p.waitsMs.end());
    const double longest = longestAt == p.waitsMs.end() ? 0 : *longestAt;
    const double longestQueued = longestAt == p.waitsMs.end() ? 0 : p.queuedMs[longestAt - p.waitsMs.begin()];
    const std::vector<double> own = p.Own();
    const double ownLongest = own.empty() ? 0 : *std::max_element(own.begin(), own.end());
    std::printf("%s: the GUI thread's index writes: %zu in %.1f s (%d refused), wait median %.2f ms, 99th percentile "
                "%.2f ms, longest %.2f ms (of it %.2f ms waiting for a core); less the GUI thread's waits for a core: "
                "99th percentile %.2f ms, longest %.2f ms; load %.1f\n",
                p.name, p.waitsMs.size(), p.writeSeconds, p.refusedWrites, Percentile(p.waitsMs, 0.5),
                Percentile(p.waitsMs, 0.99), longest, longestQueued, Percentile(own, 0.99), ownLongest, p.load);
    // The intake stands for the devices' alarms: its side apart.
    if (p.posted + p.refusedPosts > 0)
        std::printf("  the alarm intake (posting threads): %lld rows posted in %.1f s (%.0f a second), %lld refused; "
                    "the log's file took %lld (%.0f a second over %.1f s, the rows still waiting at the end written "
                    "in %.0f ms); dropped %lld\n",
                    p.posted + p.refusedPosts, p.postSeconds,
                    p.postSeconds > 0 ? static_cast<double>(p.posted + p.refusedPosts) / p.postSeconds : 0.0,
                    p.refusedPosts, p.stored, p.seconds > 0 ? static_cast<double>(p.stored) / p.seconds : 0.0,
                    p.seconds, p.flushMs, p.Dropped());
    // One line a script gathers.
    std::printf("result %s writes=%zu median=%.2f p99=%.2f max=%.2f own_p99=%.2f own_max=%.2f posted=%lld dropped=%lld "
                "load=%.1f\n",
                p.name, p.waitsMs.size(), Percentile(p.waitsMs, 0.5), Percentile(p.waitsMs, 0.99), longest,
                Percentile(own, 0.99), ownLongest, p.posted + p.refusedPosts, p.Dropped(), p.load);
}

} // namespace

int main(int argc, char** argv)
{
    const long long rate = BenchCommon::CountArg(argc, argv, 1, 250000);
    const int seconds = BenchCommon::CountArg(argc, argv, 2, 10);
    const long long burst = BenchCommon::CountArg(argc, argv, 3, 1000000);
    const int threads = BenchCommon::CountArg(argc, argv, 4, 2);
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    const double loadAtStart = BenchCommon::LoadAverage();

    const fs::path folder = Installation::CopyProgramFolder(ORKA_PROGRAM_DIR, "orka-indexwait-bench");
    if (folder.empty())
        return 1;
    Base::FileUtil::InitCurExeDirUtf8(folder.string() + "/");
    GetConfigManager()->GetSystemConfig()->SetLogRetentionTime(30);
    CLocalData* holder = GetLocalDataHolder();
    holder->Init();
    CLocalLog* log = holder->GetLocalLog();
    CLocalFile* files = holder->GetLocalFile();
    CAlarmRows inFile((folder / "Local").string());
    int serial = 0;

    // Each phase from the rows in the file before it to all its rows in the file.
    auto run = [&](Phase& phase, long long phaseRate, long long rows) {
        const long long before = inFile.Count();
        const Clock::time_point start = Clock::now();
        const auto elapsed = [&] { return Clock::now() - start; };
        {
            CIntake intake(log, rows > 0 ? threads : 0, phaseRate, rows);
            if (phaseRate > 0 || rows == 0)
                IndexWrites(files, phase, serial, [&] { return elapsed() >= std::chrono::seconds(seconds); });
            else
                IndexWrites(files, phase, serial, [&] {
                    return (intake.Posted(threads) && inFile.Count() - before >= intake.PostedRows()) ||
                           elapsed() >= std::chrono::minutes(10);
                });
            phase.writeSeconds = BenchCommon::Ms(elapsed()) / 1000;
            intake.Stop();
            phase.posted = intake.PostedRows() - intake.RefusedRows();
            phase.refusedPosts = intake.RefusedRows();
            phase.postSeconds = intake.PostSeconds();
        }
        const Clock::time_point flushStart = Clock::now();
        log->Flush();
        phase.flushMs = BenchCommon::MsSince(flushStart);
        phase.seconds = BenchCommon::Ms(elapsed()) / 1000;
        phase.stored = inFile.Count() - before;
        phase.load = BenchCommon::LoadAverage();
        Print(phase);
    };

    Phase quiet("no intake"), paced("paced"), flat("flat out");
    run(quiet, 0, 0);
    run(paced, rate, rate * seconds);
    run(flat, 0, burst);

    holder->Uninit();
    fs::remove_all(folder);

    const double pacedLongest = *std::max_element(paced.waitsMs.begin(), paced.waitsMs.end());
    const double quietLongest = *std::max_element(quiet.waitsMs.begin(), quiet.waitsMs.end());
    const long long dropped = paced.Dropped();
    const std::vector<double> pacedOwn = paced.Own();
    const double pacedOwnLongest = *std::max_element(pacedOwn.begin(), pacedOwn.end());
    const double loadAtEnd = BenchCommon::LoadAverage();
    std::printf("goal: the longest index write under %.0f ms at %lld alarm rows a second, nothing dropped: %s "
                "(longest %.2f ms, %lld dropped, %.0f rows a second posted)\n",
                kGoalMs, rate, pacedLongest < kGoalMs && dropped == 0 ? "met" : "not met", pacedLongest, dropped,
                paced.postSeconds > 0 ? paced.posted / paced.postSeconds : 0.0);
    std::printf("less the GUI thread's waits for a core: the longest %.2f ms, %s\n", pacedOwnLongest,
                pacedOwnLongest < kGoalMs ? "under the goal" : "over the goal");
    std::printf("machine load (1-minute average): %.1f at the start, %.1f at the end, %ld cores\n", loadAtStart,
                loadAtEnd, cores);
    // A busy machine makes the GUI thread wait by itself: its figures are the machine's.
    const bool busy = std::max(loadAtStart, loadAtEnd) > 0.5 * static_cast<double>(cores);
    const bool postedShort = paced.posted + paced.refusedPosts < rate * seconds * 95 / 100;
    std::string why;
    if (busy)
        why += "; the machine is busy (load above half its cores)";
    if (postedShort)
        why += "; the intake did not reach its rate";
    if (quietLongest >= kGoalMs / 2)
        why += "; index writes wait long with no intake";
    if (!why.empty())
        std::printf("this run cannot be judged: %s\n", why.c_str() + 2);
    return dropped == 0 && flat.Dropped() == 0 ? 0 : 2;
}
