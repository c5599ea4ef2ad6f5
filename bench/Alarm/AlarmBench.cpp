// Alarm intake through the real path: the logic layer with the
// encoding-device plug-in over a generated installation (256 groups of
// cameras on recorders of 16 channels) on the simulated device network. Raw
// V30 records (two flagged channels each), built before the clock starts,
// are fired from several threads; each crosses the simulated SDK's bounded
// callback buffer and its thread, the factories, the parse thread and the
// center's pass to the listeners and the AlarmLog table.
//
// After a warm-up (200,000 records as fast as they are taken):
// 1. Sustained, `rounds` times with the stand-in SDK's default buffer and
//    with `buffer` (its former 32,768), who goes first alternating (how many
//    the SDK drops depends on its buffer, the client's intake does not): the
//    asked rate for the asked time, while the operator's
//    Clear Alarm ends every active alarm as often as it takes for the
//    records, which raise them again, to write the asked AlarmLog rows a
//    second: throughput, drops, the rows written, the delay of every record
//    from the moment it was fired to the pass that hands it to the listeners
//    (median, 99th percentile, maximum; from counters sampled every
//    millisecond).
// 2. Unpaced: records fired as fast as they are taken, with at most an
//    eighth of the intake's bound in flight (fired and not yet parsed), so
//    that neither the simulator's buffer nor the intake drops one; the rate
//    the intake takes in, beside the baseline: the simulator's own delivery
//    rate to a callback that does nothing, measured the same way in the same
//    run; and
//    the CPU time each spent per record, the benchmark's own threads left
//    out (steadier than the rates on a shared machine).
// 3. Overload, `rounds` times with each of the two buffers, who goes first
//    alternating, each in a process of its own after the same warm-up (a
//    fresh memory baseline, which no other overload's growth is in): the
//    asked number of records fired within one second, paced, the rate
//    reached beside the drops, resident memory before, at the peak and 10 s
//    after, and whether intake goes on at once; a run that reached less than
//    95 % of the asked rate is not judged.
// Drops are printed apart: at the SDK (its buffer full) and at the client's
// intake.
//
//   AlarmBench [records/s] [seconds] [firing threads] [overload records/s] [recorders] [log rows/s] [rounds] [buffer]
//              (250000 5 8 1000000 64 5000 2 32768; 256 recorders give 4096 cameras)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <sqlite3.h>

#include "Base/MallocArenas.h"
#include "Base/Singleton.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/RawLogPage.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Alarm/AlarmListener.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"

using namespace orka6300;
using Clock = std::chrono::steady_clock;

namespace {

const int kChannelTypes[] = {Alarm::VideoLost,        Alarm::MotionDetection, Alarm::VideoTampering,
                             Alarm::VideoSignalError, Alarm::RecordError,     Alarm::ResolutionMismatch};
constexpr int kTypeCount = sizeof kChannelTypes / sizeof kChannelTypes[0];

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

CAlarmCenter& Center() { return Base::CSingleton<CAlarmCenter>::Instance(); }

// Records the firing threads have handed to the simulator (counted just
// before each call).
std::atomic<std::uint64_t> g_fired{0};

// CPU time of the benchmark's own threads (firing, sampling, waiting), in
// nanoseconds, so that what is left of the process's CPU time is the path's.
std::atomic<std::int64_t> g_benchCpuNs{0};

std::int64_t ThreadCpuNs() { return static_cast<std::int64_t>(BenchCommon::ThreadCpuSeconds() * 1e9); }

// The process's CPU seconds, less the benchmark's own threads' (the caller's included).
double PathCpuSeconds(std::int64_t callerStartNs)
{
    return BenchCommon::CpuSeconds() - (g_benchCpuNs.load() + ThreadCpuNs() - callerStartNs) / 1e9;
}

// The counters every millisecond, and the resident memory's peak.
class CSampler
{
public:
    struct Sample
    {
        std::int64_t us;
        std::uint64_t fired;
        std::uint64_t sdkDropped;
        CAlarmCenter::IntakeCounters counters;
    };

    void Start()
    {
        m_samples.reserve(1 << 20);
        m_thread = std::thread([this] {
            const std::int64_t cpuStart = ThreadCpuNs();
            std::int64_t counted = cpuStart;
            while (!m_stop.load()) {
                const std::int64_t cpu = ThreadCpuNs();
                g_benchCpuNs += cpu - counted;
                counted = cpu;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_samples.push_back(
                        Sample{NowUs(), g_fired.load(), VexSim::DroppedRecords(), Center().GetIntakeCounters()});
                    if (m_samples.size() % 20 == 0)
                        m_peakKB = std::max(m_peakKB, BenchCommon::ResidentKB());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void Stop()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<Sample> Samples()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples;
    }
    long PeakKB()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_peakKB;
    }
    void ResetPeak()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peakKB = BenchCommon::ResidentKB();
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Sample> m_samples;
    long m_peakKB = 0;
};

// For each record the center took in (the k-th in callback order, counted
// from `from`), the time from its firing to the start of the first pass
// after its parse. The simulator delivers in the order records were handed
// to it, so the c-th callback is the c-th record it accepted.
std::vector<double> DelaysMs(const std::vector<CSampler::Sample>& samples, std::uint64_t from, std::uint64_t to)
{
    std::vector<double> delays;
    std::size_t fired = 0, in = 0, parsed = 0, pass = 0;
    for (std::uint64_t k = from; k < to; ++k) {
        while (in < samples.size() && samples[in].counters.received - samples[in].counters.dropped <= k)
            ++in;
        if (in == samples.size())
            break;
        // Its place among the callbacks: the records dropped at the intake before it come first.
        const std::uint64_t callback = k + samples[in].counters.dropped;
        while (fired < samples.size() && samples[fired].fired - samples[fired].sdkDropped <= callback)
            ++fired;
        while (parsed < samples.size() && samples[parsed].counters.parsed <= k)
            ++parsed;
        if (fired == samples.size() || parsed == samples.size())
            break;
        const std::uint64_t passesAtParse = samples[parsed].counters.passes;
        pass = std::max(pass, parsed);
        while (pass < samples.size() && samples[pass].counters.passes <= passesAtParse)
            ++pass;
        if (pass == samples.size())
            break;
        delays.push_back((samples[pass].us - samples[fired].us) / 1000.0);
    }
    return delays;
}

double Percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

// The records, built before any clock starts: one cycle over every recorder,
// type and channel pair, fired over and over.
struct Record
{
    int login;
    VEX_ALARMINFO_V30 info;
};

std::vector<Record> BuildRecords(const std::vector<int>& logins)
{
    std::vector<Record> records;
    for (int pair = 0; pair < 8; ++pair)
        for (int type = 0; type < kTypeCount; ++type)
            for (int login : logins) {
                Record r{login, {}};
                r.info.dwAlarmType = kChannelTypes[type];
                r.info.byChannel[pair] = 1;
                r.info.byChannel[pair + 8] = 1;
                records.push_back(r);
            }
    return records;
}

// Records taken so far (done with by the path); see Fire.
using Taken = std::uint64_t (*)();

// Fires `count` records from `threads` threads, at `rate` a second (0: as
// fast as they can); the seconds it took. With a window, no record is fired
// while that many are fired and not yet taken (see Taken): as fast as they
// are taken, with none dropped. Batched, each thread hands its run of records
// to the simulator in one call, as records that come in one read of a device
// link: the simulator's locks taken once a run, not once a record.
double Fire(const std::vector<Record>& records, long count, int rate, int threads, bool batched = false,
            Taken taken = nullptr, std::uint64_t window = 0)
{
    std::atomic<long> next{0};
    const std::int64_t start = NowUs();
    const std::uint64_t firedBefore = g_fired.load();
    const std::uint64_t takenBefore = taken ? taken() : 0;
    // Each thread takes a run of records at a time and sleeps until the
    // first of them is due: a quarter of a millisecond at 250,000 a second.
    constexpr long kRun = 64;
    std::vector<std::thread> firing;
    for (int t = 0; t < threads; ++t) {
        firing.emplace_back([&] {
            const std::int64_t cpuStart = ThreadCpuNs();
            std::vector<VexSim::LoginRecord> run;
            run.reserve(kRun);
            for (long first; (first = next.fetch_add(kRun)) < count;) {
                if (rate > 0)
                    std::this_thread::sleep_until(Clock::time_point(
                        std::chrono::microseconds(start + static_cast<std::int64_t>(first * 1e6 / rate))));
                const long last = std::min(count, first + kRun);
                if (batched) {
                    run.clear();
                    for (long i = first; i < last; ++i) {
                        const Record& r = records[static_cast<std::size_t>(i) % records.size()];
                        run.push_back({r.login, VEX_COMM_ALARM_V30, &r.info, sizeof r.info});
                    }
                    g_fired.fetch_add(run.size());
                    VexSim::FireAlarmsToLogins(run.data(), run.size());
                    continue;
                }
                for (long i = first; i < last; ++i) {
                    while (taken && g_fired.load() - firedBefore >= taken() - takenBefore + window)
                        std::this_thread::sleep_for(std::chrono::microseconds(50));
                    const Record& r = records[static_cast<std::size_t>(i) % records.size()];
                    g_fired.fetch_add(1);
                    VexSim::FireAlarmToLogin(r.login, VEX_COMM_ALARM_V30, &r.info, sizeof r.info);
                }
            }
            g_benchCpuNs += ThreadCpuNs() - cpuStart;
        });
    }
    for (std::thread& t : firing)
        t.join();
    return (NowUs() - start) / 1e6;
}

// Waits until every record the simulator accepted went through the callback
// and every record the center took in is parsed or dropped, and nothing more
// comes for 20 ms (the simulator takes its records out of the buffer a block
// at a time, so an empty buffer alone does not tell that all were delivered).
bool WaitDrained(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint64_t settled = UINT64_MAX;
    while (Clock::now() < deadline) {
        VexSim::WaitIdle(10);
        const CAlarmCenter::IntakeCounters c = Center().GetIntakeCounters();
        if (c.parsed + c.dropped == c.received && VexSim::WaitIdle(0)) {
            if (c.received == settled)
                return true;
            settled = c.received;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        settled = UINT64_MAX;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

using BenchCommon::AlarmLogRows;

class CCountingListener : public IAlarmListener
{
public:
    bool IsAlarmTypeFiltered(int) override { return false; }
    bool IsDeviceFiltered(int, const std::string&) override { return false; }
    bool IsChannelFiltered(int) override { return false; }
    bool IsAlarmInputFiltered(int) override { return false; }
    void OnAlarmStart(IAlarm*) override { ++starts; }
    void OnAlarmStop(IAlarm*) override { ++stops; }
    std::atomic<long> starts{0};
    std::atomic<long> stops{0};
};

std::atomic<std::uint64_t> g_noopCalls{0};

void NoopCallback(int, VEX_ALARMER*, char*, unsigned int, void*)
{
    g_noopCalls.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t NoopTaken() { return g_noopCalls.load(); }
// Parsed or dropped: what waits for the parse thread stays within the window.
std::uint64_t CenterTaken()
{
    const CAlarmCenter::IntakeCounters c = Center().GetIntakeCounters();
    return c.parsed + c.dropped;
}

// An eighth of the intake's bound (and a sixteenth of the simulator's
// buffer): room for the firing threads' jitter, so that neither drops a
// record, and as many records in flight as before the bounds grew, so that
// the rates compare with the earlier ones.
constexpr std::uint64_t kWindow = CAlarmCenter::kIntakeBound / 8;

// The operator's Clear Alarm at once and then every `period`, on a thread of
// its own, until stopped: every active alarm ends; the records, which keep
// coming, raise them again at the next pass, and each start writes its
// AlarmLog row (at least the active alarms' count a period however long the
// phase lasts).
class CClearer
{
public:
    explicit CClearer(std::chrono::microseconds period)
    {
        if (period.count() <= 0)
            return;
        m_thread = std::thread([this, period] {
            for (Clock::time_point next = Clock::now(); !m_stop.load(); next += period) {
                std::this_thread::sleep_until(next);
                if (m_stop.load())
                    break;
                Center().ClearActiveAlarms();
                ++clears;
            }
        });
    }
    ~CClearer() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<long> clears{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The AlarmLog rows once every row posted so far is written.
long long FlushedAlarmLogRows(const std::string& file)
{
    if (CLocalData* holder = GetLocalDataHolder())
        if (CLocalLog* log = holder->GetLocalLog())
            log->Flush();
    return AlarmLogRows(file);
}

struct Counts
{
    CAlarmCenter::IntakeCounters center;
    unsigned long long sdkDropped;
};

Counts Now() { return Counts{Center().GetIntakeCounters(), VexSim::DroppedRecords()}; }

// Records dropped in a phase: at the SDK, its buffer full, and at the client's intake.
struct Drops
{
    unsigned long long sdk;
    unsigned long long intake;
};

// The stand-in SDK's buffer before it grew: the drops at the SDK depend on it.
constexpr std::size_t kFormerBuffer = 32768;
// The stand-in SDK's buffer as it was when the process started is its default.
const std::size_t g_defaultBuffer = VexSim::RecordBuffer();

std::string BufferName(std::size_t buffer)
{
    return std::to_string(buffer) + (buffer == g_defaultBuffer ? " (the default)"
                                     : buffer == kFormerBuffer ? " (the former)"
                                                               : "");
}

// Recorders of 16 channels in 256 groups; at most 1024 cameras stand in
// groups, on larger installations the rest are in none.
Installation::Shape ShapeOf(int recorders)
{
    Installation::Shape shape;
    shape.recorders = recorders;
    shape.camerasPerGroup = std::min(64, std::max(1, 1024 / shape.groups));
    return shape;
}

// The logic layer over a generated installation with a counting listener,
// the records to fire at its recorders and the counters sampled, warmed up:
// every alarm raised once, the pools and the heap grown, so that what
// follows measures the steady state.
struct Rig
{
    Rig(const char* name, const Installation::Shape& installation) : shape(installation), logic(name, installation) {}

    // False when the logic did not start or a recorder is not logged in;
    // `print` tells the installation first.
    bool Start(int threads, bool print)
    {
        if (!logic.Ok())
            return false;
        std::vector<int> logins;
        for (int r = 0; r < shape.recorders; ++r) {
            std::vector<AbstractChannelStruct> channels;
            GetDeviceManagerPluginRegistry()->GetChannelsByDeviceID(channels, Installation::DeviceID(r),
                                                                    Installation::kEncodePluginID);
            if (!channels.empty() && channels.front().loginID >= 0)
                logins.push_back(channels.front().loginID);
        }
        if (print)
            std::printf("installation: %d groups, %d cameras on %d recorders of %d channels (%d in groups); %zu "
                        "recorders logged in\n",
                        shape.groups, shape.recorders * shape.channelsPerRecorder, shape.recorders,
                        shape.channelsPerRecorder, std::min(1024, shape.recorders * shape.channelsPerRecorder),
                        logins.size());
        if (logins.size() != static_cast<std::size_t>(shape.recorders))
            return false;
        records = BuildRecords(logins);
        Center().AddListener(&counter);
        listening = true;
        sampler.Start();
        Fire(records, 200000, 0, threads, false, &CenterTaken, kWindow);
        WaitDrained(60000);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
    }
    void Stop()
    {
        if (!listening)
            return;
        listening = false;
        sampler.Stop();
        Center().RemoveListener(&counter);
        logic.StopLogic();
    }
    ~Rig() { Stop(); }

    const Installation::Shape shape;
    Installation::CBenchLogic logic;
    std::vector<Record> records;
    CCountingListener counter;
    CSampler sampler;
    bool listening = false;
};

// A run reaching less of the asked rate than this put a lighter load on the
// path than asked: its drops and memory are not judged.
constexpr double kLeastReachedShare = 0.95;

// One overload, run in a process of its own after the warm-up, so that its
// memory before is the same fresh baseline whichever buffer ran before it.
struct Overload
{
    std::size_t buffer = 0;
    double seconds = 0; // from the first record fired to the last
    unsigned long long parsed = 0, sdkDropped = 0, intakeDropped = 0;
    long long unaccounted = 0;
    unsigned long long resumedParsed = 0, resumedDropped = 0; // of the 1000 records right after
    long beforeKB = 0, peakKB = 0, afterKB = 0;
    double load = 0;

    static constexpr const char* kTag = "overload-result";
    std::string Line() const
    {
        char line[400];
        std::snprintf(line, sizeof line, "%s %zu %.6f %llu %llu %llu %lld %llu %llu %ld %ld %ld %.2f\n", kTag, buffer,
                      seconds, parsed, sdkDropped, intakeDropped, unaccounted, resumedParsed, resumedDropped, beforeKB,
                      peakKB, afterKB, load);
        return line;
    }
    bool Parse(const char* text)
    {
        const char* at = std::strstr(text, kTag);
        return at != nullptr &&
               std::sscanf(at + std::strlen(kTag), "%zu %lf %llu %llu %llu %lld %llu %llu %ld %ld %ld %lf", &buffer,
                           &seconds, &parsed, &sdkDropped, &intakeDropped, &unaccounted, &resumedParsed,
                           &resumedDropped, &beforeKB, &peakKB, &afterKB, &load) == 12;
    }
    double Rate(long asked) const { return seconds > 0 ? asked / seconds : 0; }
    bool Reached(long asked) const { return Rate(asked) >= kLeastReachedShare * asked; }
    double Growth() const { return beforeKB > 0 ? 100.0 * (afterKB - beforeKB) / beforeKB : 0; }
};

// The overload's process: `overload` records paced over one second with the
// SDK's buffer of `buffer` records, after the warm-up, its result on a line
// for the benchmark that started it.
int RunOverload(long overload, int threads, int recorders, std::size_t buffer)
{
    Rig rig("orka-alarm-overload", ShapeOf(recorders));
    if (!rig.Start(threads, false))
        return 1;
    const std::vector<Record>& records = rig.records;

    Overload result;
    result.buffer = buffer;
    VexSim::SetRecordBuffer(buffer);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    result.beforeKB = BenchCommon::ResidentKB();
    rig.sampler.ResetPeak();
    const Counts before = Now();
    result.seconds = Fire(records, overload,
                          static_cast<int>(std::min<long>(overload, std::numeric_limits<int>::max())), threads, true);
    result.load = BenchCommon::LoadAverage();
    WaitDrained(120000);
    const Counts after = Now();
    result.peakKB = std::max(rig.sampler.PeakKB(), BenchCommon::ResidentKB());
    // Intake right after: a few records, all parsed.
    Fire(records, 1000, 10000, 1);
    WaitDrained(10000);
    const Counts resumed = Now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    result.afterKB = BenchCommon::ResidentKB();
    result.parsed = after.center.parsed - before.center.parsed;
    result.sdkDropped = after.sdkDropped - before.sdkDropped;
    result.intakeDropped = after.center.dropped - before.center.dropped;
    result.unaccounted = overload - static_cast<long long>(result.sdkDropped) -
                         static_cast<long long>(after.center.received - before.center.received);
    result.resumedParsed = resumed.center.parsed - after.center.parsed;
    result.resumedDropped = (resumed.center.dropped - after.center.dropped) + (resumed.sdkDropped - after.sdkDropped);
    std::fputs(result.Line().c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

// Starts this program for one overload; false when it failed.
bool OverloadProcess(long overload, int threads, int recorders, std::size_t buffer, Overload& result)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--overload", QString::number(overload), QString::number(threads), QString::number(recorders),
                 QString::number(static_cast<qulonglong>(buffer))});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the overload's process with the SDK buffer %zu failed\n", buffer);
        return false;
    }
    return result.Parse(child.readAllStandardOutput().constData());
}

void PrintOverload(const Overload& o, long overload, int round, bool first)
{
    const double rate = o.Rate(overload);
    std::printf("overload, round %d, %s, SDK buffer %s: %ld records asked within one second, fired in %.2f s = %.0f/s, "
                "%.0f %% of the asked rate (load %.1f)\n",
                round + 1, first ? "first" : "second", BufferName(o.buffer).c_str(), overload, o.seconds, rate,
                100.0 * rate / overload, o.load);
    std::printf("  parsed %llu, dropped and counted %llu at the SDK (its buffer full) and %llu at the client's intake, "
                "unaccounted %lld; right after: %llu of 1000 records parsed, %llu dropped\n",
                o.parsed, o.sdkDropped, o.intakeDropped, o.unaccounted, o.resumedParsed, o.resumedDropped);
    std::printf(
        "  resident memory in a fresh process after the warm-up: %ld KB before, %ld KB at the peak, %ld KB 10 s "
        "after (%+.1f %%; goal: within 10 %%)\n",
        o.beforeKB, o.peakKB, o.afterKB, o.Growth());
    if (!o.Reached(overload))
        std::printf("  NOT JUDGED: the records came at %.0f %% of the asked rate (under %.0f %%), a lighter load than "
                    "asked: its drops and memory do not show the asked overload\n",
                    100.0 * rate / overload, 100 * kLeastReachedShare);
    else
        std::printf("  judged at the asked rate: memory 10 s after %s, intake right after %s, every record %s\n",
                    std::abs(o.Growth()) <= 10 ? "within 10 % of before" : "NOT within 10 % of before",
                    o.resumedParsed == 1000 ? "whole" : "NOT whole",
                    o.unaccounted == 0 ? "parsed or counted as dropped" : "NOT accounted for");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    Base::BoundMallocArenas(); // as the client does
    QCoreApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--overload") == 0)
        return RunOverload(std::atol(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                           static_cast<std::size_t>(std::atol(argv[5])));
    const double loadAtStart = BenchCommon::LoadAverage();
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.arena_max"))
        std::printf("malloc arenas: as GLIBC_TUNABLES says (%s)\n", tunables);
    else
        std::printf("malloc arenas: at most %d, as the client\n", Base::kMallocArenas);
    const int rate = argc > 1 ? std::max(1, std::atoi(argv[1])) : 250000;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int threads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 8;
    const long overload = argc > 4 ? std::max(1L, std::atol(argv[4])) : 1000000L;
    const int logRate = argc > 6 ? std::max(0, std::atoi(argv[6])) : 5000;
    const int rounds = argc > 7 ? std::max(1, std::atoi(argv[7])) : 2;
    const std::size_t otherBuffer =
        argc > 8 ? static_cast<std::size_t>(std::max(1L, std::atol(argv[8]))) : kFormerBuffer;

    const int recorders = argc > 5 ? std::max(1, std::atoi(argv[5])) : 64;
    Rig rig("orka-alarm-bench", ShapeOf(recorders));
    if (!rig.Start(threads, true))
        return 1;
    const std::string localFile = (rig.logic.Folder() / "Local").string();
    const std::vector<Record>& records = rig.records;
    CCountingListener& counter = rig.counter;
    CSampler& sampler = rig.sampler;

    // 1. Sustained, with alarms ended and raised again for the log rows,
    // with each SDK buffer in turn.
    const long sustained = static_cast<long>(rate) * seconds;
    const auto sustainedPhase = [&](std::size_t buffer) {
        VexSim::SetRecordBuffer(buffer);
        // Each Clear Alarm brings back as many rows as there are active alarms:
        // enough of them in the asked seconds for the asked rows a second.
        const std::size_t active = Center().GetActiveAlarmCount();
        const double clears = active > 0 ? std::ceil(static_cast<double>(seconds) * logRate / active) : 0;
        const auto clearPeriod =
            std::chrono::microseconds(clears > 0 ? static_cast<std::int64_t>(1e6 * seconds / clears) : 0);
        const long long rowsBefore = FlushedAlarmLogRows(localFile);
        const long startsBefore = counter.starts.load();
        const Counts before = Now();
        const std::int64_t start = NowUs();
        CClearer clearer(clearPeriod);
        Fire(records, sustained, rate, threads);
        clearer.Stop();
        const std::int64_t fired = NowUs();
        const Counts atLastFire = Now();
        const long long rowsAtLastFire = AlarmLogRows(localFile);
        WaitDrained(120000);
        const std::int64_t drained = NowUs();
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * CAlarmCenter::kPassIntervalMs));
        const Counts after = Now();
        const long long rowsAfter = FlushedAlarmLogRows(localFile);
        const long startsInPhase = counter.starts.load() - startsBefore;
        std::vector<double> delays = DelaysMs(sampler.Samples(), before.center.received - before.center.dropped,
                                              after.center.received - after.center.dropped);
        std::sort(delays.begin(), delays.end());
        const long parsed = static_cast<long>(after.center.parsed - before.center.parsed);
        const Drops drops{after.sdkDropped - before.sdkDropped, after.center.dropped - before.center.dropped};
        std::printf("sustained, SDK buffer %s: %ld records asked at %d/s from %d threads over %d s (load %.1f)\n",
                    BufferName(buffer).c_str(), sustained, rate, threads, seconds, BenchCommon::LoadAverage());
        std::printf("  fired in %.2f s (%.0f/s); every record parsed %.3f s after the first: %.0f records/s\n",
                    (fired - start) / 1e6, sustained / ((fired - start) / 1e6), (drained - start) / 1e6,
                    parsed / ((drained - start) / 1e6));
        std::printf("  parsed %ld, dropped %llu: %llu at the SDK (its buffer full), %llu at the client's intake "
                    "(goal: 0); backlog when the last was fired: %llu records, %.1f ms to clear\n",
                    parsed, drops.sdk + drops.intake, drops.sdk, drops.intake,
                    static_cast<unsigned long long>(
                        (atLastFire.center.received - atLastFire.center.parsed - atLastFire.center.dropped) +
                        (sustained - (atLastFire.sdkDropped - before.sdkDropped) -
                         (atLastFire.center.received - before.center.received))),
                    (drained - fired) / 1000.0);
        std::printf("  fire to the listeners' pass, per record: median %.1f ms, 99th percentile %.1f ms, max %.1f "
                    "ms over %zu records (goal: 99th within 600 ms)\n",
                    Percentile(delays, 0.5), Percentile(delays, 0.99), delays.empty() ? 0.0 : delays.back(),
                    delays.size());
        const double firedSeconds = (fired - start) / 1e6;
        std::printf("  AlarmLog rows: %lld written = %.0f rows/s of firing (goal: %d), %lld of them in the file when "
                    "the last record was fired; %ld alarms started, %zu active ended by %ld Clear Alarm every %.0f "
                    "ms\n",
                    rowsAfter - rowsBefore, (rowsAfter - rowsBefore) / firedSeconds, logRate,
                    rowsAtLastFire - rowsBefore, startsInPhase, active, clearer.clears.load(),
                    clearPeriod.count() / 1000.0);
        std::fflush(stdout);
        VexSim::SetRecordBuffer(0);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return drops;
    };
    const std::size_t buffers[] = {g_defaultBuffer, otherBuffer};
    std::vector<Drops> sustainedDrops[2];
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < 2; ++i) {
            const int b = round % 2 == 0 ? i : 1 - i;
            sustainedDrops[b].push_back(sustainedPhase(buffers[b]));
        }

    // 2. Unpaced, beside the simulator's own delivery rate to a callback that does nothing.
    const long unpaced = std::max(2L * rate, 1000000L);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    VEX_SetDVRMessageCallBack_V30(&NoopCallback, nullptr);
    const std::uint64_t noopBefore = g_noopCalls.load();
    const unsigned long long noopDroppedBefore = VexSim::DroppedRecords();
    const std::int64_t noopStart = NowUs();
    const std::int64_t mainCpuAtNoop = ThreadCpuNs();
    const double noopCpuStart = PathCpuSeconds(mainCpuAtNoop);
    const double noopFireSeconds = Fire(records, unpaced, 0, threads, false, &NoopTaken, kWindow);
    VexSim::WaitIdle(60000);
    const double noopSeconds = (NowUs() - noopStart) / 1e6;
    const double noopCpu = PathCpuSeconds(mainCpuAtNoop) - noopCpuStart;
    const std::uint64_t noopDelivered = g_noopCalls.load() - noopBefore;
    const unsigned long long noopDropped = VexSim::DroppedRecords() - noopDroppedBefore;
    VEX_SetDVRMessageCallBack_V30(&CAlarmCenter::OnDeviceMessage, &Center());
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const Counts unpacedBefore = Now();
    const std::int64_t unpacedStart = NowUs();
    const std::int64_t mainCpuAtUnpaced = ThreadCpuNs();
    const double unpacedCpuStart = PathCpuSeconds(mainCpuAtUnpaced);
    const double unpacedFireSeconds = Fire(records, unpaced, 0, threads, false, &CenterTaken, kWindow);
    WaitDrained(120000);
    const double unpacedSeconds = (NowUs() - unpacedStart) / 1e6;
    const double unpacedCpu = PathCpuSeconds(mainCpuAtUnpaced) - unpacedCpuStart;
    const Counts unpacedAfter = Now();
    const double takenIn = (unpacedAfter.center.parsed - unpacedBefore.center.parsed) / unpacedSeconds;
    std::printf("unpaced: %ld records from %d threads, as fast as they are taken (at most %llu in flight): fired in "
                "%.2f s (%.0f/s)\n",
                unpaced, threads, static_cast<unsigned long long>(kWindow), unpacedFireSeconds,
                unpaced / unpacedFireSeconds);
    std::printf("  intake: %llu parsed in %.2f s = %.0f records/s (goal: 400000); dropped %llu at the SDK buffer, "
                "%llu at the intake (both 0 here)\n",
                static_cast<unsigned long long>(unpacedAfter.center.parsed - unpacedBefore.center.parsed),
                unpacedSeconds, takenIn, unpacedAfter.sdkDropped - unpacedBefore.sdkDropped,
                static_cast<unsigned long long>(unpacedAfter.center.dropped - unpacedBefore.center.dropped));
    std::printf("  baseline, the simulator delivering to a callback that does nothing: fired in %.2f s, %llu "
                "delivered in %.2f s = %.0f records/s (%llu dropped); the intake takes %.0f %% of it\n",
                noopFireSeconds, static_cast<unsigned long long>(noopDelivered), noopSeconds,
                noopDelivered / noopSeconds, noopDropped, 100.0 * takenIn / (noopDelivered / noopSeconds));
    // CPU time is steadier than wall time on a shared machine: the path's
    // threads (the simulator's, the center's, the parse thread, the log
    // store's), the firing, sampling and waiting threads left out.
    const double intakeCpuUs =
        1e6 * unpacedCpu / std::max<double>(1, unpacedAfter.center.parsed - unpacedBefore.center.parsed);
    const double noopCpuUs = 1e6 * noopCpu / std::max<double>(1, noopDelivered);
    std::printf("  CPU time per record: the intake %.2f us, the baseline %.2f us (%.2fx); the intake's CPU time "
                "would take %.0f records/s\n",
                intakeCpuUs, noopCpuUs, intakeCpuUs / noopCpuUs, 1e6 / intakeCpuUs);

    std::printf("sustained drops by SDK buffer, each round's (at the SDK + at the client's intake):\n");
    for (int b = 0; b < 2; ++b) {
        std::printf("  %s:", BufferName(buffers[b]).c_str());
        for (const Drops& d : sustainedDrops[b])
            std::printf(" %llu (%llu + %llu);", d.sdk + d.intake, d.sdk, d.intake);
        std::printf("\n");
    }

    rig.Stop();
    std::printf("alarms started %ld, stopped %ld; AlarmLog rows written: %lld\n", counter.starts.load(),
                counter.stops.load(), AlarmLogRows(localFile));
    std::fflush(stdout);

    // 3. Overload, each in a process of its own (the same fresh baseline for every one), `rounds` times with each
    // SDK buffer, who goes first alternating.
    std::vector<std::vector<Overload>> overloads(2);
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < 2; ++i) {
            const int b = round % 2 == 0 ? i : 1 - i;
            Overload result;
            if (!OverloadProcess(overload, threads, recorders, buffers[b], result))
                return 1;
            PrintOverload(result, overload, round, i == 0);
            overloads[b].push_back(result);
        }
    std::printf("overload by SDK buffer, each round's (rate reached; dropped at the SDK + at the client's intake; "
                "memory 10 s after against before):\n");
    for (int b = 0; b < 2; ++b) {
        std::printf("  %s:", BufferName(buffers[b]).c_str());
        for (const Overload& o : overloads[b])
            std::printf(" %.0f/s%s, %llu + %llu, %+.1f %%;", o.Rate(overload),
                        o.Reached(overload) ? "" : " (not judged)", o.sdkDropped, o.intakeDropped, o.Growth());
        std::printf("\n");
    }
    std::printf("machine load (1-minute average): %.1f at the start, %.1f at the end\n", loadAtStart,
                BenchCommon::LoadAverage());
    return 0;
}
