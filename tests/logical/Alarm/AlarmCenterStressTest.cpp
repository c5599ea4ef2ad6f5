// The center under load from every side at once: SDK callbacks, parse tasks,
// the center's own passes, clears from another thread and listeners coming
// and going. Meant for the ThreadSanitizer build as much as for the result.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "tests/support/AlarmTestSupport.h"
#include "tests/support/Slowdown.h"

using namespace alarm_test;

namespace {

class AlarmCenterStressTest : public SimAlarmTest
{};

TEST_F(AlarmCenterStressTest, EveryAlarmStartsOnceAndStopsAtMostOnce)
{
    constexpr int kDevices = 4;
    std::vector<int> logins;
    for (int d = 0; d < kDevices; ++d)
        logins.push_back(
            AddLoggedInDevice(MakeDevice(10 + d, "D" + std::to_string(d), -1, 16, 2), "10.2.0." + std::to_string(d)));

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // SDK threads calling the message callback directly, as the SDK does.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            VEX_ALARMER alarmer = {};
            for (int i = 0; i < 2000; ++i) {
                alarmer.lUserID = logins[(i + t) % kDevices];
                VEX_ALARMINFO_V30 record = {};
                record.dwAlarmType = (i % 3 == 0) ? 2 : 3;
                record.byChannel[i % 16] = 1;
                record.byChannel[(i * 7) % 16] = 1;
                CAlarmCenter::OnDeviceMessage(VEX_COMM_ALARM_V30, &alarmer, reinterpret_cast<char*>(&record),
                                              sizeof(record), &Center());
            }
        });
    // Someone clearing the alarm list over and over.
    threads.emplace_back([&] {
        while (!stop) {
            Center().ClearActiveAlarms();
            std::this_thread::yield();
        }
    });
    // Listeners coming and going.
    threads.emplace_back([&] {
        CRecordingListener visitor;
        while (!stop) {
            Center().AddListener(&visitor);
            std::this_thread::yield();
            Center().RemoveListener(&visitor);
        }
    });
    // Extra passes besides the center's own.
    threads.emplace_back([&] {
        while (!stop) {
            Center().Run();
            std::this_thread::yield();
        }
    });
    for (int t = 0; t < 4; ++t)
        threads[t].join();
    ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(TestSupport::ScaledMs(30000)));
    stop = true;
    for (std::size_t t = 4; t < threads.size(); ++t)
        threads[t].join();
    Center().Run();
    Center().ClearActiveAlarms();

    std::map<int, int> starts, stops;
    for (const Heard& h : listener.Events())
        ++(h.start ? starts : stops)[h.alarmID];
    ASSERT_FALSE(starts.empty());
    for (const auto& s : starts)
        EXPECT_EQ(s.second, 1) << s.first;
    for (const auto& s : stops) {
        EXPECT_EQ(s.second, 1) << s.first;
        EXPECT_EQ(starts.count(s.first), 1u) << s.first;
    }
    EXPECT_EQ(starts.size(), stops.size());
    EXPECT_EQ(Center().GetActiveAlarmCount(), 0u);
}

} // namespace
