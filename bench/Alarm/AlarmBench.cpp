// Alarm intake through the real path: the logic layer with the
// encoding-device plug-in over a generated installation (256 groups, 1024
// cameras on 64 recorders of 16 channels) on the simulated device network.
// Raw V30 records (two flagged channels each) are fired from several threads
// at a paced rate; each crosses the SDK's callback thread, the factories, the
// parse thread and the center's pass to the listeners and the AlarmLog table.
//
// First a sustained run at the asked rate: throughput, the delay of every
// record from the SDK callback to the pass that hands it to the listeners
// (median, 99th percentile, maximum; from the center's counters, sampled
// every millisecond), the backlog when the last record was fired, drops.
// Then a 1 s overload at ten times the rate: drops, resident memory before,
// at the peak and 10 s after, and whether intake goes on at once.
//
//   AlarmBench [records per second] [seconds] [firing threads] [overload factor]   (100000 5 4 10)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <sqlite3.h>

#include "Base/Singleton.h"
#include "VexNetSDK/VexSim.h"
#include "bench/common/BenchLogic.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Alarm/AlarmListener.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

namespace fs = std::filesystem;
using namespace orka6300;
using Clock = std::chrono::steady_clock;

namespace {

const int kChannelTypes[] = {Alarm::VideoLost, Alarm::MotionDetection, Alarm::VideoTampering,
                             Alarm::VideoSignalError, Alarm::RecordError, Alarm::ResolutionMismatch};
constexpr int kTypeCount = sizeof kChannelTypes / sizeof kChannelTypes[0];

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

long ResidentKB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

CAlarmCenter& Center() { return Base::CSingleton<CAlarmCenter>::Instance(); }

// The center's counters every millisecond, and the resident memory's peak.
class CSampler
{
public:
    struct Sample
    {
        std::int64_t us;
        CAlarmCenter::IntakeCounters counters;
    };

    void Start()
    {
        m_samples.reserve(200000);
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_samples.push_back(Sample{NowUs(), Center().GetIntakeCounters()});
                    if (m_samples.size() % 20 == 0)
                        m_peakKB = std::max(m_peakKB, ResidentKB());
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
        m_peakKB = ResidentKB();
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Sample> m_samples;
    long m_peakKB = 0;
};

// For each record taken in (k-th in callback order, counted by the center),
// the time from its callback to the start of the first pass after its parse.
std::vector<double> DelaysMs(const std::vector<CSampler::Sample>& samples, std::uint64_t from, std::uint64_t to)
{
    std::vector<double> delays;
    std::size_t in = 0, parsed = 0, pass = 0;
    for (std::uint64_t k = from; k < to; ++k) {
        while (in < samples.size() && samples[in].counters.received - samples[in].counters.dropped <= k)
            ++in;
        while (parsed < samples.size() && samples[parsed].counters.parsed <= k)
            ++parsed;
        if (in == samples.size() || parsed == samples.size())
            break;
        const std::uint64_t passesAtParse = samples[parsed].counters.passes;
        pass = std::max(pass, parsed);
        while (pass < samples.size() && samples[pass].counters.passes <= passesAtParse)
            ++pass;
        if (pass == samples.size())
            break;
        delays.push_back((samples[pass].us - samples[in].us) / 1000.0);
    }
    return delays;
}

double Percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

// Fires `count` records at `rate` a second from `threads` threads over the recorders' logins.
void Fire(const std::vector<int>& logins, long first, long count, int rate, int threads)
{
    std::atomic<long> next{0};
    const std::int64_t start = NowUs();
    std::vector<std::thread> firing;
    for (int t = 0; t < threads; ++t) {
        firing.emplace_back([&] {
            VEX_ALARMINFO_V30 record;
            for (long i; (i = next.fetch_add(1)) < count;) {
                const std::int64_t due = start + static_cast<std::int64_t>(i * 1e6 / rate);
                while (NowUs() < due)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                const long n = first + i;
                const int recorder = static_cast<int>(n % logins.size());
                const int type = static_cast<int>((n / logins.size()) % kTypeCount);
                const int channel = static_cast<int>((n / (logins.size() * kTypeCount)) % 8);
                std::memset(&record, 0, sizeof record);
                record.dwAlarmType = kChannelTypes[type];
                record.byChannel[channel] = 1;
                record.byChannel[channel + 8] = 1;
                VexSim::FireAlarmToLogin(logins[recorder], VEX_COMM_ALARM_V30, &record, sizeof record);
            }
        });
    }
    for (std::thread& t : firing)
        t.join();
}

// Waits until every record the callback received is parsed or dropped.
bool WaitDrained(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        VexSim::WaitIdle(10);
        const CAlarmCenter::IntakeCounters c = Center().GetIntakeCounters();
        if (c.parsed + c.dropped == c.received && VexSim::WaitIdle(0))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

long long AlarmLogRows(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM AlarmLog", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        rows = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rate = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int threads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 4;
    const int overload = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;

    Installation::Shape shape; // 64 recorders of 16 channels, 256 groups
    Installation::CBenchLogic logic("orka-alarm-bench", shape);
    if (!logic.Ok())
        return 1;
    const fs::path& folder = logic.Folder();
    std::vector<int> logins;
    for (int r = 0; r < shape.recorders; ++r) {
        std::vector<AbstractChannelStruct> channels;
        GetDeviceManagerPluginRegistry()->GetChannelsByDeviceID(channels, Installation::DeviceID(r),
                                                                Installation::kEncodePluginID);
        if (!channels.empty() && channels.front().loginID >= 0)
            logins.push_back(channels.front().loginID);
    }
    std::printf("installation: %d groups, %d cameras on %d recorders of %d channels; %zu recorders logged in\n",
                shape.groups, shape.recorders * shape.channelsPerRecorder, shape.recorders,
                shape.channelsPerRecorder, logins.size());
    if (logins.size() != static_cast<std::size_t>(shape.recorders))
        return 1;
    CCountingListener counter;
    Center().AddListener(&counter);
    CSampler sampler;
    sampler.Start();

    // Sustained.
    const long records = static_cast<long>(rate) * seconds;
    const CAlarmCenter::IntakeCounters before = Center().GetIntakeCounters();
    const std::int64_t start = NowUs();
    Fire(logins, 0, records, rate, threads);
    const std::int64_t fired = NowUs();
    const CAlarmCenter::IntakeCounters atLastFire = Center().GetIntakeCounters();
    WaitDrained(120000);
    const std::int64_t drained = NowUs();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * CAlarmCenter::kPassIntervalMs));
    const CAlarmCenter::IntakeCounters after = Center().GetIntakeCounters();
    std::vector<double> delays = DelaysMs(sampler.Samples(), before.received - before.dropped,
                                          after.received - after.dropped);
    std::sort(delays.begin(), delays.end());
    const long parsed = static_cast<long>(after.parsed - before.parsed);
    const long dropped = static_cast<long>(after.dropped - before.dropped);
    std::printf("sustained: %ld records asked at %d/s from %d threads over %d s\n", records, rate, threads, seconds);
    std::printf("  fired in %.2f s; every record parsed %.3f s after the first: %.0f records/s (goal: 100000)\n",
                (fired - start) / 1e6, (drained - start) / 1e6, parsed / ((drained - start) / 1e6));
    std::printf("  parsed %ld, dropped %ld (goal: none below the bound); backlog when the last was fired: %llu "
                "records, %.1f ms to clear\n",
                parsed, dropped,
                static_cast<unsigned long long>(atLastFire.received - atLastFire.parsed - atLastFire.dropped) +
                    static_cast<unsigned long long>(records - static_cast<long>(atLastFire.received - before.received)),
                (drained - fired) / 1000.0);
    std::printf("  SDK callback to the listeners' pass, per record: median %.1f ms, 99th percentile %.1f ms, max %.1f "
                "ms over %zu records (goal: 99th within %d + 100 ms)\n",
                Percentile(delays, 0.5), Percentile(delays, 0.99), delays.empty() ? 0.0 : delays.back(),
                delays.size(), CAlarmCenter::kPassIntervalMs);

    // Overload: a 1 s burst at `overload` times the rate.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long beforeKB = ResidentKB();
    sampler.ResetPeak();
    const CAlarmCenter::IntakeCounters burstBefore = Center().GetIntakeCounters();
    const long burst = static_cast<long>(overload) * rate;
    const std::int64_t burstStart = NowUs();
    Fire(logins, records, burst, static_cast<int>(burst), threads);
    const double burstSeconds = (NowUs() - burstStart) / 1e6;
    WaitDrained(120000);
    const CAlarmCenter::IntakeCounters burstAfter = Center().GetIntakeCounters();
    const long peakKB = std::max(sampler.PeakKB(), ResidentKB());
    // Intake right after: a few records, all parsed.
    Fire(logins, records + burst, 1000, 10000, 1);
    WaitDrained(10000);
    const CAlarmCenter::IntakeCounters resumed = Center().GetIntakeCounters();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long afterKB = ResidentKB();
    std::printf("overload: %ld records fired in %.2f s: parsed %llu, dropped and counted %llu, unaccounted %lld\n",
                burst, burstSeconds,
                static_cast<unsigned long long>(burstAfter.parsed - burstBefore.parsed),
                static_cast<unsigned long long>(burstAfter.dropped - burstBefore.dropped),
                burst - static_cast<long long>(burstAfter.received - burstBefore.received));
    std::printf("  right after: %llu of 1000 records parsed, %llu dropped\n",
                static_cast<unsigned long long>(resumed.parsed - burstAfter.parsed),
                static_cast<unsigned long long>(resumed.dropped - burstAfter.dropped));
    std::printf("  resident memory: %ld KB before, %ld KB at the peak, %ld KB 10 s after (%+.1f %%; goal: within 10 "
                "%%)\n",
                beforeKB, peakKB, afterKB, 100.0 * (afterKB - beforeKB) / beforeKB);

    sampler.Stop();
    Center().RemoveListener(&counter);
    logic.StopLogic();
    std::printf("alarms started %ld, stopped %ld; AlarmLog rows written: %lld\n", counter.starts.load(),
                counter.stops.load(), AlarmLogRows((folder / "Local").string()));
    return 0;
}
