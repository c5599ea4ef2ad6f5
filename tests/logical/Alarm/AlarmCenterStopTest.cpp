// The center's stop: records the device layer handed over before the
// callback went are parsed and announced; when a slow plug-in holds the
// record being parsed, the records behind it are dropped at the stop's
// bound, and the stop waits for that one record to end.

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Base/Log.h"
#include "logical/Alarm/AlarmFactory.h"
#include "tests/support/AlarmTestSupport.h"
#include "tests/support/Slowdown.h"

using namespace alarm_test;

namespace {

// How long the record being parsed is held after the stop dropped the others.
constexpr std::chrono::milliseconds kHeldPastTheBound(1000);
long long Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}
// How soon the stop ends once that record is parsed: a thread's end and a
// join, which a loaded machine delays by scheduling rounds, never by a second.
constexpr long long kEndsAfterTheHeldRecordMs = TestSupport::PromptMs(1000);

class AlarmCenterStopTest : public SimAlarmTest
{
protected:
    void SetUp() override
    {
        SimAlarmTest::SetUp();
        m_login = AddLoggedInDevice(MakeDevice(4, "NVR", -1, 16, 0), "10.0.0.4");
    }

    void TearDown() override
    {
        manager.Open();
        if (m_opener.joinable())
            m_opener.join();
        SimAlarmTest::TearDown();
    }

    // Every record reaches the work thread and waits there: the plug-in's
    // look-ups hold the first parse task until the test opens them.
    void FireHeldMotions(int count)
    {
        manager.Close();
        for (int channel = 0; channel < count; ++channel) {
            VEX_ALARMINFO_V30 record = {};
            record.dwAlarmType = 3;
            record.byChannel[channel] = 1;
            Fire(m_login, VEX_COMM_ALARM_V30, record);
        }
        ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    }

    // Opens once the stop is under way (its first step takes the message
    // callback away), so the stop finds the parse tasks held.
    void OpenWhenTheStopBegins()
    {
        const auto calls = [] { return VexSim::CallCount("VEX_SetDVRMessageCallBack_V30"); };
        m_opener = std::thread([this, calls, before = calls()] {
            TestSupport::PollUntil([&] { return calls() > before; }, std::chrono::seconds(15));
            manager.Open();
        });
    }

    std::size_t Starts() const
    {
        std::size_t starts = 0;
        for (const Heard& h : listener.Events())
            starts += h.start ? 1 : 0;
        return starts;
    }

    int m_login = -1;
    std::thread m_opener;
};

TEST_F(AlarmCenterStopTest, StopParsesAndAnnouncesEveryRecordHandedOver)
{
    FireHeldMotions(16);
    OpenWhenTheStopBegins();
    Base::details::CLogCapture log;
    Center().UnInitCenter();
    EXPECT_EQ(Starts(), 16u);
    EXPECT_EQ(Center().GetPendingAlarmCount(), 0u);
    EXPECT_EQ(Center().GetActiveAlarmCount(), 16u); // active alarms outlive the stop
    EXPECT_FALSE(log.Contains("still waiting"));
    EXPECT_EQ(GetAlarmWorkThread()->GetWorkTaskCount(), 0);
}

TEST_F(AlarmCenterStopTest, RecordsBehindAHeldParseAreDroppedAtTheBoundAndTheStopWaitsForTheHeldOne)
{
    typedef std::chrono::steady_clock Clock;
    FireHeldMotions(5);
    // The record being parsed is held past the bound, a while after the four
    // behind it were dropped and counted.
    Base::details::CLogCapture log;
    const std::string dropped = "Alarm center stop: 4 alarm records still waiting after " +
                                std::to_string(CAlarmCenter::kStopDrainMs) + " ms are dropped";
    std::atomic<bool> stopReturned(false), stoppingWhenReleased(false);
    Clock::time_point logged, released;
    m_opener = std::thread([&] {
        TestSupport::PollUntil([&] { return log.Contains(dropped); }, std::chrono::seconds(15),
                               std::chrono::milliseconds(1));
        logged = Clock::now();
        // Held on: a stop that left the record behind returns meanwhile.
        TestSupport::PollUntil([&] { return stopReturned.load(); }, kHeldPastTheBound, std::chrono::milliseconds(1));
        stoppingWhenReleased = !stopReturned;
        released = Clock::now();
        manager.Open();
    });
    const Clock::time_point begin = Clock::now();
    Center().UnInitCenter();
    const Clock::time_point end = Clock::now();
    stopReturned = true;
    m_opener.join();
    EXPECT_EQ(log.Count(dropped), 1);
    // The drop comes at the stop's own timed wait: a loaded machine delays it
    // by the wake-up of a thread or two, not by half a bound.
    EXPECT_GE(Ms(logged - begin), CAlarmCenter::kStopDrainMs);
    EXPECT_LT(Ms(logged - begin), CAlarmCenter::kStopDrainMs * 3 / 2) << "held past its bound";
    // The held record works in the factories and the plug-in, which the stop
    // destroys and its caller unloads next: the stop ends only after it, and
    // at once.
    EXPECT_TRUE(stoppingWhenReleased) << "the stop left the record being parsed behind";
    EXPECT_LT(Ms(end - released), kEndsAfterTheHeldRecordMs) << "slow to end once the held record was parsed";
    // Its alarm waits for the next start; none was announced.
    EXPECT_EQ(Starts(), 0u);
    EXPECT_EQ(Center().GetPendingAlarmCount(), 1u);
    EXPECT_EQ(details::WaitingAlarmRecords(), 0);
    EXPECT_FALSE(Center().IsInited());
    EXPECT_EQ(GetAlarmWorkThread()->GetWorkTaskCount(), 0);
}

} // namespace
