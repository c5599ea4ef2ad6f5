// The alarm center's bounded intake: while the parse thread is held up, the
// records beyond the bound are dropped and counted (a log line a second at
// most) instead of piling up, and the next record after the jam is taken at
// once.

#include <chrono>

#include <gtest/gtest.h>

#include "Base/Log.h"
#include "tests/support/AlarmTestSupport.h"
#include "tests/support/Slowdown.h"

using namespace alarm_test;

namespace {

class AlarmIntakeTest : public SimAlarmTest
{
protected:
    void TearDown() override
    {
        manager.Open();
        SimAlarmTest::TearDown();
    }

    void FireMotion(int login, int channel)
    {
        VEX_ALARMINFO_V30 record = {};
        record.dwAlarmType = 3;
        record.byChannel[channel] = 1;
        Fire(login, VEX_COMM_ALARM_V30, record);
    }
};

TEST_F(AlarmIntakeTest, OverloadDropsAndCountsAndIntakeResumesAtOnce)
{
    const int login = AddLoggedInDevice(MakeDevice(4, "NVR", -1, 16, 0), "10.0.0.4");
    const CAlarmCenter::IntakeCounters before = Center().GetIntakeCounters();
    constexpr int kBeyond = 500;
    Base::details::CLogCapture log;
    manager.Close(); // the first parse task waits in the plug-in's look-up
    const auto firing = std::chrono::steady_clock::now();
    for (int i = 0; i < CAlarmCenter::kIntakeBound + kBeyond; ++i)
        FireMotion(login, 0);
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(20000)));
    // The drops all fall within this; a loaded machine may stretch it past a second.
    const long long burstMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firing).count();

    CAlarmCenter::IntakeCounters jammed = Center().GetIntakeCounters();
    EXPECT_EQ(jammed.received - before.received, CAlarmCenter::kIntakeBound + kBeyond);
    EXPECT_EQ(jammed.dropped - before.dropped, kBeyond);
    EXPECT_LE(GetAlarmWorkThread()->GetWorkTaskCount(), CAlarmCenter::kIntakeBound);
    EXPECT_GE(log.Count("Alarm intake full"), 1);
    EXPECT_LE(log.Count("Alarm intake full"), 1 + burstMs / 1000) << "a line a second at most, not one per record";

    manager.Open();
    ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(TestSupport::ScaledMs(20000)));
    FireMotion(login, 5);
    Settle();
    const CAlarmCenter::IntakeCounters after = Center().GetIntakeCounters();
    EXPECT_EQ(after.parsed - before.parsed, CAlarmCenter::kIntakeBound + 1);
    EXPECT_EQ(after.dropped, jammed.dropped);
    bool heardChannel6 = false;
    for (const Heard& h : listener.Events())
        heardChannel6 |= h.start && h.objectID == 405;
    EXPECT_TRUE(heardChannel6);
}

} // namespace
