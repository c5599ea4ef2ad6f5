#pragma once

// Shared helpers of the alarm intake tests: the fake encode device manager
// (FakeDevices.h) registered in the plug-in registry, a listener that
// records what the alarm center tells it, and a simulated device network
// with logged-in devices.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/Alarm.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Alarm/AlarmListener.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

#include "tests/support/FakeDevices.h"
#include "tests/support/Slowdown.h"

namespace alarm_test {

using namespace orka6300;
using entitytest::FakeEncodeManager;
using entitytest::kPID;
using entitytest::MakeDevice;
using entitytest::TestDevice;

// What a listener was told, copied out of the alarm.
struct Heard
{
    bool start;
    int alarmID;
    int alarmType;
    int objectType;
    int objectID;
    std::string objectName;
    int sourceID;
    std::string sourceName;
    std::string sourceKey;
    std::vector<int> relatedChannels;
    std::string relatedNames;
    std::string extraText;
    std::int64_t alarmTime;
};

class CRecordingListener : public IAlarmListener
{
public:
    bool IsAlarmTypeFiltered(int alarmType) override { return filteredType == alarmType; }
    bool IsDeviceFiltered(int sourceID, const std::string&) override { return filteredDevice == sourceID; }
    bool IsChannelFiltered(int objectID) override { return filteredChannel == objectID; }
    bool IsAlarmInputFiltered(int objectID) override { return filteredAlarmInput == objectID; }
    void OnAlarmStart(IAlarm* alarm) override { Record(true, alarm); }
    void OnAlarmStop(IAlarm* alarm) override { Record(false, alarm); }

    std::vector<Heard> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    // Waits until at least `count` events were heard.
    bool WaitFor(std::size_t count, int timeoutMs = 5000) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return TestSupport::WaitOn(m_cv, lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_events.size() >= count; });
    }

    int filteredType = -1000;
    int filteredDevice = -1000;
    int filteredChannel = -1000;
    int filteredAlarmInput = -1000;

private:
    void Record(bool start, IAlarm* alarm)
    {
        Heard h{start,
                alarm->GetAlarmID(),
                alarm->GetAlarmType(),
                alarm->GetObjectType(),
                alarm->GetObjectID(),
                alarm->GetObjectName(),
                alarm->GetSourceID(),
                alarm->GetSourceName(),
                alarm->GetSourceKey(),
                alarm->GetRelatedChannels(),
                alarm->GetRelatedNames(),
                alarm->GetExtraText(),
                alarm->GetAlarmTime()};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(h);
        }
        m_cv.notify_all();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Heard> m_events;
};

inline CAlarmCenter& Center() { return Base::CSingleton<CAlarmCenter>::Instance(); }

// Leaves the center as a fresh one (but for its counter): stopped, no
// alarms, no listeners left by a test.
inline void ResetCenter(std::initializer_list<IAlarmListener*> listeners)
{
    Center().UnInitCenter();
    for (IAlarmListener* l : listeners)
        while (Center().RemoveListener(l)) {
        }
    Center().Run();               // pending alarms become active ...
    Center().ClearActiveAlarms(); // ... and end here
}

// A simulated device network with the alarm center started and the test
// manager registered; devices are logged in through the SDK.
class SimAlarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(&manager);
        Center().AddListener(&listener);
        Center().InitCenter();
    }

    void TearDown() override
    {
        ResetCenter({&listener});
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(nullptr);
        VexSim::Reset();
    }

    // Adds a simulated device, logs in and tells the manager about it.
    int AddLoggedInDevice(TestDevice device, const std::string& address)
    {
        VexSim::Device sim;
        sim.name = device.device.deviceName;
        sim.address = address;
        sim.password = "pw-" + address;
        sim.channels = static_cast<int>(device.channels.size());
        sim.startChannel = device.device.startChannel;
        EXPECT_TRUE(VexSim::AddDevice(sim));
        VEX_DEVICEINFO_V30 info = {};
        const int login = VEX_Login_V30(address.c_str(), sim.port, sim.userName.c_str(), sim.password.c_str(), &info);
        EXPECT_GE(login, 0);
        device.device.loginID = login;
        for (auto& c : device.channels)
            c.loginID = login;
        for (auto& a : device.alarmInputs)
            a.loginID = login;
        manager.AddDevice(device);
        return login;
    }

    template <class Record>
    static void Fire(int loginID, int command, const Record& record, unsigned length = sizeof(Record))
    {
        ASSERT_TRUE(VexSim::FireAlarmToLogin(loginID, command, &record, length));
    }

    // Every fired record parsed and pushed, then one pass.
    static void Settle()
    {
        ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
        ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(TestSupport::ScaledMs(5000)));
        Center().Run();
    }

    FakeEncodeManager manager{kPID};
    CRecordingListener listener;
};

} // namespace alarm_test
