// Raw alarm records fired from several SDK threads through the message
// callback, the factories and the alarm center (with de-duplication) to a
// counting listener and the alarm log listener. Reports records per second,
// the delay from the callback to the listener (median and 99th percentile)
// and the resident memory as the alarms pass the million.
//
//   AlarmBench [records per second] [SDK threads] [alarms]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Base/FileUtil.h"
#include "Base/MessageLoop.h"
#include "Base/TimeUtil.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Alarm/Alarm.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Alarm/AlarmListener.h"
#include "logical/Alarm/AlarmLogsSave.h"
#include "logical/Config/ConfigManager.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"

namespace fs = std::filesystem;
using namespace orka6300;

namespace {

constexpr int kDevices = 16;
constexpr int kChannels = 64;
constexpr int kFirstLogin = 100;
const int kChannelTypes[] = {2, 3, 6, 9, 10, 13};
constexpr int kTypeCount = 6;
constexpr int kKeys = kDevices * kChannels * kTypeCount;

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long ResidentKB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int TypeIndex(int type)
{
    for (int i = 0; i < kTypeCount; ++i)
        if (kChannelTypes[i] == type)
            return i;
    return -1;
}

// The callback time of the first record of each (device, channel, type)
// since its alarm last started or stopped, for the delay.
std::atomic<std::int64_t> g_firstFired[kKeys];

int Key(int device, int channel, int typeIndex) { return (device * kChannels + channel) * kTypeCount + typeIndex; }

// An encode manager whose devices each have 64 channels.
class CBenchManager : public IAbstractEncodeDeviceManager, public IEncodeDeviceLookups
{
public:
    CBenchManager()
    {
        for (int d = 0; d < kDevices; ++d) {
            AbstractEncodeDeviceStruct& device = m_devices[d];
            device.pid = "{bench}";
            device.deviceID = d;
            device.deviceName = "Recorder " + std::to_string(d);
            device.deviceCategory = Device::EncodeDevice;
            for (int c = 0; c < kChannels; ++c) {
                AbstractChannelStruct channel;
                channel.pid = device.pid;
                channel.deviceID = d;
                channel.deviceName = device.deviceName;
                channel.channelID = d * 1000 + c;
                channel.channelNo = 1 + c;
                channel.channelName = "Camera " + std::to_string(c + 1);
                m_channels[d].push_back(channel);
            }
        }
    }
    int GetManagerKind() const override { return EncodeDeviceManager; }
    std::string GetPID() const override { return "{bench}"; }
    IAbstractChannel* GetChannel(int) override { return nullptr; }
    bool GetImportChannels(std::vector<IAbstractChannel*>&, int) override { return false; }
    bool GetChannels(std::vector<IAbstractChannel*>&, int) override { return false; }
    bool ReleaseChannel(IAbstractChannel*) override { return false; }
    IAbstractAlarmInput* GetAlarmInput(int) override { return nullptr; }
    bool GetAlarmInputs(std::vector<IAbstractAlarmInput*>&, int) override { return false; }
    bool ReleaseAlarmInput(IAbstractAlarmInput*) override { return false; }

    bool GetDeviceByLoginID(AbstractEncodeDeviceStruct& device, int loginID) override
    {
        const int d = loginID - kFirstLogin;
        if (d < 0 || d >= kDevices)
            return false;
        device = m_devices[d];
        return true;
    }
    IAbstractLoginDevice* GetDevice(int) override { return nullptr; }
    void ReleaseDevice(IAbstractLoginDevice*) override {}
    bool GetChannelByLoginID(AbstractChannelStruct&, int, int) override { return false; }
    bool GetChannelsByDeviceID(std::vector<AbstractChannelStruct>&, int) override { return false; }
    bool GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID) override
    {
        const int d = loginID - kFirstLogin;
        if (d < 0 || d >= kDevices)
            return false;
        channels = m_channels[d];
        return true;
    }
    bool GetAlarmInputByLoginID(AbstractAlarmInputStruct&, int, int) override { return false; }
    bool GetAlarmInputsByLoginID(std::vector<AbstractAlarmInputStruct>&, int) override { return false; }
    bool GetLoginAlarmInputs(std::vector<AbstractAlarmInputStruct>&, int) override { return false; }

private:
    AbstractEncodeDeviceStruct m_devices[kDevices];
    std::vector<AbstractChannelStruct> m_channels[kDevices];
};

class CCountingListener : public IAlarmListener
{
public:
    bool IsAlarmTypeFiltered(int) override { return false; }
    bool IsDeviceFiltered(int, const std::string&) override { return false; }
    bool IsChannelFiltered(int) override { return false; }
    bool IsAlarmInputFiltered(int) override { return false; }
    void OnAlarmStart(IAlarm* alarm) override
    {
        ++starts;
        const int typeIndex = TypeIndex(alarm->GetAlarmType());
        if (alarm->GetObjectType() != IAlarm::ChannelObject || typeIndex < 0)
            return;
        const int id = alarm->GetObjectID();
        const std::int64_t fired = g_firstFired[Key(id / 1000, id % 1000, typeIndex)].exchange(0);
        if (fired > 0)
            delaysUs.push_back(NowUs() - fired);
    }
    void OnAlarmStop(IAlarm* alarm) override
    {
        ++stops;
        const int typeIndex = TypeIndex(alarm->GetAlarmType());
        const int id = alarm->GetObjectID();
        if (alarm->GetObjectType() == IAlarm::ChannelObject && typeIndex >= 0)
            g_firstFired[Key(id / 1000, id % 1000, typeIndex)].store(0);
    }

    // Written on the center's thread only; read after it is stopped.
    long starts = 0;
    long stops = 0;
    std::vector<std::int64_t> delaysUs;
};

} // namespace

int main(int argc, char** argv)
{
    const int rate = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40000;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const long alarmsWanted = argc > 3 ? std::atol(argv[3]) : 1000000;
    constexpr int kAlarmsPerRecord = 2;
    const long records = alarmsWanted / kAlarmsPerRecord;

    char pattern[] = "/tmp/orka-alarm-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    fs::copy(ORKA_PROGRAM_DIR, folder, fs::copy_options::recursive);
    Base::FileUtil::InitCurExeDirUtf8(folder.string() + "/");
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
    GetConfigManager()->Init();
    GetGroupManager()->Load();
    GetLocalDataHolder()->Init();
    VEX_Init();

    CBenchManager manager;
    GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(&manager);
    CAlarmCenter& center = Base::CSingleton<CAlarmCenter>::Instance();
    CCountingListener counter;
    CAlarmLogsSave alarmLog;
    center.AddListener(&counter);
    center.AddListener(&alarmLog);
    center.InitCenter();

    std::atomic<long> next{0};
    std::atomic<long> warmRssKB{0};
    const std::int64_t start = NowUs();
    std::vector<std::thread> sdkThreads;
    for (int t = 0; t < threads; ++t) {
        sdkThreads.emplace_back([&, t] {
            VEX_ALARMER alarmer = {};
            VEX_ALARMINFO_V30 record = {};
            const double usPerRecord = 1e6 * threads / rate;
            long sent = 0;
            for (long i; (i = next.fetch_add(1)) < records; ++sent) {
                // Pace: this thread's share of the rate.
                const std::int64_t due = start + static_cast<std::int64_t>(sent * usPerRecord);
                while (NowUs() < due)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                const int device = static_cast<int>(i % kDevices);
                const int typeIndex = static_cast<int>((i / kDevices) % kTypeCount);
                const int channel = static_cast<int>((i / (kDevices * kTypeCount)) % (kChannels / 2));
                alarmer.lUserID = kFirstLogin + device;
                std::memset(&record, 0, sizeof(record));
                record.dwAlarmType = kChannelTypes[typeIndex];
                record.byChannel[channel] = 1;
                record.byChannel[channel + kChannels / 2] = 1;
                const std::int64_t now = NowUs();
                for (int c : {channel, channel + kChannels / 2}) {
                    std::int64_t expected = 0;
                    g_firstFired[Key(device, c, typeIndex)].compare_exchange_strong(expected, now);
                }
                CAlarmCenter::OnDeviceMessage(VEX_COMM_ALARM_V30, &alarmer, reinterpret_cast<char*>(&record),
                                              sizeof(record), &center);
                if (i == records / 10)
                    warmRssKB = ResidentKB();
            }
        });
    }
    // Ending the active alarms now and then makes the repeats new alarms
    // again, so that the delay is measured all through the run.
    while (next.load() < records) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        center.ClearActiveAlarms();
    }
    for (std::thread& t : sdkThreads)
        t.join();
    GetAlarmWorkThread()->WaitForIdle(600000);
    const std::int64_t parsed = NowUs();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * CAlarmCenter::kPassIntervalMs));
    const long endRssKB = ResidentKB();
    center.UnInitCenter();
    center.RemoveListener(&counter);
    center.RemoveListener(&alarmLog);

    const double seconds = (parsed - start) / 1e6;
    std::vector<std::int64_t> delays = counter.delaysUs;
    std::sort(delays.begin(), delays.end());
    auto percentile = [&](double p) {
        return delays.empty() ? 0.0 : delays[std::min(delays.size() - 1, static_cast<std::size_t>(p * delays.size()))] / 1000.0;
    };
    std::printf("records: %ld from %d SDK threads, asked rate %d/s\n", records, threads, rate);
    std::printf("alarms built: %ld (starts %ld, stops %ld, active at the end %zu; the rest were repeats; "
                "active alarms cleared every second)\n",
                records * kAlarmsPerRecord, counter.starts, counter.stops, center.GetActiveAlarmCount());
    std::printf("throughput: %.0f records/s (%.2f s until every record was parsed)\n", records / seconds, seconds);
    std::printf("callback to listener: median %.1f ms, 99th percentile %.1f ms, max %.1f ms (%zu new alarms; "
                "goal: one pass %d ms + 100 ms)\n",
                percentile(0.5), percentile(0.99), delays.empty() ? 0.0 : delays.back() / 1000.0, delays.size(),
                CAlarmCenter::kPassIntervalMs);
    std::printf("resident memory: %ld KB after %ld alarms, %ld KB after %ld\n", warmRssKB.load(),
                records / 10 * kAlarmsPerRecord, endRssKB, records * kAlarmsPerRecord);

    center.ClearActiveAlarms();
    GetLocalDataHolder()->Uninit();
    GetGroupManager()->Unload();
    GetConfigManager()->UnInit();
    GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(nullptr);
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
    fs::remove_all(folder);
    return 0;
}
