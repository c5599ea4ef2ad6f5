// The center's stop: records the device layer handed over before the
// callback went are parsed and announced, but a parse task held up by a
// slow plug-in holds the stop only up to its bound.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Base/Log.h"
#include "tests/support/AlarmTestSupport.h"
#include "tests/support/Slowdown.h"

using namespace alarm_test;

namespace {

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
    // Opens once the log says the stop gave up on the waiting records, and
    // notes when it saw that.
    void OpenWhenLogged(const Base::details::CLogCapture& log, const std::string& text)
    {
        m_opener = std::thread([this, &log, text] {
            TestSupport::PollUntil([&] { return log.Contains(text); }, std::chrono::seconds(15),
                                   std::chrono::milliseconds(1));
            m_logged = std::chrono::steady_clock::now();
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
    std::chrono::steady_clock::time_point m_logged;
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

TEST_F(AlarmCenterStopTest, HeldParseTaskHoldsTheStopOnlyUpToTheBound)
{
    typedef std::chrono::steady_clock Clock;
    FireHeldMotions(5);
    // Opened only after the bound: the running task ends then, the four
    // behind it are dropped and counted.
    Base::details::CLogCapture log;
    const std::string dropped = "Alarm center stop: 4 alarm records still waiting after " +
                                std::to_string(CAlarmCenter::kStopDrainMs) + " ms are dropped";
    OpenWhenLogged(log, dropped);
    const Clock::time_point begin = Clock::now();
    Center().UnInitCenter();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    m_opener.join(); // it reads the log
    EXPECT_GE(ms, CAlarmCenter::kStopDrainMs);
    // The bound is the stop's own timed wait: it gives up then, and a loaded
    // machine delays that by the wake-up of a thread or two, not by half a bound.
    const auto gaveUp = std::chrono::duration_cast<std::chrono::milliseconds>(m_logged - begin).count();
    EXPECT_GE(gaveUp, CAlarmCenter::kStopDrainMs);
    EXPECT_LT(gaveUp, CAlarmCenter::kStopDrainMs * 3 / 2) << "held past its bound";
    EXPECT_EQ(log.Count(dropped), 1);
    EXPECT_FALSE(Center().IsInited());
    EXPECT_EQ(GetAlarmWorkThread()->GetWorkTaskCount(), 0);
}

} // namespace
