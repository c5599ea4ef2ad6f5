// The alarm center's passes: de-duplication, numbering, listeners with their
// filters and late registration, retirement on the steady clock, clearing.
// Passes are driven by calling Run with the test clock set.

#include <gtest/gtest.h>

#include <stdexcept>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "tests/support/AlarmTestSupport.h"

using namespace alarm_test;

namespace {

class AlarmCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCenter({});
        ASSERT_TRUE(Center().AddListener(&listener));
        Center().Run(); // the listener is registered from here on
    }

    void TearDown() override { ResetCenter({&listener, &late}); }

    static IAlarm* Motion(int channel, int device = 1, const std::string& key = "{k}")
    {
        return new CChannelAlarm(3, device, "NVR", 0, key, Base::TimeUtil::Now(), channel, "cam");
    }

    // One pass after `seconds` more on both clocks.
    void PassAfter(int seconds)
    {
        clock.AdvanceSeconds(seconds);
        Center().Run();
    }

    Base::TimeUtil::CTestClock clock;
    CRecordingListener listener;
    CRecordingListener late;
};

TEST_F(AlarmCenterTest, AlarmIsAnnouncedNumberedAndStoppedTenSecondsLater)
{
    Center().PushAlarm(Motion(1));
    Center().PushAlarm(Motion(2));
    Center().Run();
    std::vector<Heard> heard = listener.Events();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].start);
    EXPECT_EQ(heard[0].objectID, 1);
    EXPECT_EQ(heard[1].alarmID, heard[0].alarmID + 1);

    PassAfter(9);
    EXPECT_EQ(listener.Count(), 2u);
    clock.AdvanceMs(999);
    Center().Run();
    EXPECT_EQ(listener.Count(), 2u);
    clock.AdvanceMs(1);
    Center().Run();
    heard = listener.Events();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_FALSE(heard[2].start);
    EXPECT_EQ(heard[2].alarmID, heard[0].alarmID); // a stop carries its start's number
    EXPECT_EQ(Center().GetActiveAlarmCount(), 0u);
}

TEST_F(AlarmCenterTest, RepeatEveryThreeSecondsForAMinuteGivesOneStartAndOneStop)
{
    int firstNumber = -1;
    for (int second = 0; second <= 60; second += 3) {
        Center().PushAlarm(Motion(5));
        Center().Run();
        if (second == 0)
            firstNumber = listener.Events().at(0).alarmID;
        clock.AdvanceSeconds(3);
    }
    // Last arrival at 60 s; the clock stands 3 s later. Passes every 500 ms.
    ASSERT_EQ(listener.Count(), 1u);
    int elapsedMs = 3000;
    for (; elapsedMs <= 12000; elapsedMs += 500) {
        Center().Run();
        if (listener.Count() > 1)
            break;
        clock.AdvanceMs(500);
    }
    EXPECT_EQ(elapsedMs, 10000);
    const std::vector<Heard> heard = listener.Events();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].start);
    EXPECT_FALSE(heard[1].start);
    EXPECT_EQ(heard[1].alarmID, firstNumber);
}

TEST_F(AlarmCenterTest, EqualityIgnoresNamesTimesAndExtraText)
{
    // Same type, device, key, object: one alarm.
    auto* a = new CNoneObjectAlarm(1, 9, "NVR", 0, "{k}", 100);
    a->SetExtraText("HDD1");
    auto* b = new CNoneObjectAlarm(1, 9, "other name", 0, "{k}", 200);
    b->SetExtraText("HDD2");
    EXPECT_TRUE(IsSameAlarmDetail(a, b));
    Center().PushAlarm(a);
    Center().PushAlarm(b);
    EXPECT_EQ(Center().GetPendingAlarmCount(), 1u);
    // Any difference in the compared fields: separate alarms.
    Center().PushAlarm(Motion(1, 9));
    Center().PushAlarm(Motion(1, 9, "{K}"));                                     // key case counts
    Center().PushAlarm(Motion(2, 9));                                            // object ID
    Center().PushAlarm(Motion(1, 10));                                           // device
    Center().PushAlarm(new CChannelAlarm(2, 9, "NVR", 0, "{k}", 0, 1, "cam"));   // type
    Center().PushAlarm(new CAlarmInputAlarm(3, 9, "NVR", 0, "{k}", 0, 1, "in")); // object type
    Center().Run();
    EXPECT_EQ(listener.Count(), 7u);
    // A repeat while active refreshes it silently.
    Center().PushAlarm(Motion(1, 9));
    Center().Run();
    EXPECT_EQ(listener.Count(), 7u);
    EXPECT_EQ(Center().GetActiveAlarmCount(), 7u);
}

// Thousands of alarms in a pass, each pushed twice: each is announced once,
// and in the next passes the same pushes only refresh them. The parse
// tasks' look-up sees what is pending until the pass.
TEST_F(AlarmCenterTest, ThousandsOfAlarmsInAPassAreAnnouncedOnceAndOnlyRefreshedAfter)
{
    constexpr std::size_t kAlarms = 5000;
    const int key = Center().SourceIndex("{k}");
    EXPECT_EQ(Center().SourceIndex("{K}"), Center().SourceIndex(std::string("{K}")));
    EXPECT_NE(Center().SourceIndex("{K}"), key);
    for (int round = 0; round < 3; ++round) {
        for (int repeat = 0; repeat < 2; ++repeat)
            for (std::size_t i = 0; i < kAlarms; ++i)
                Center().PushAlarm(Motion(static_cast<int>(i % 64), static_cast<int>(i / 64)));
        EXPECT_EQ(Center().GetPendingAlarmCount(), kAlarms) << round;
        EXPECT_TRUE(Center().IsAlarmPending(3, 10, IAlarm::ChannelObject, 5, key));
        EXPECT_FALSE(Center().IsAlarmPending(3, 10, IAlarm::ChannelObject, 5, Center().SourceIndex("{K}")));
        EXPECT_FALSE(Center().IsAlarmPending(2, 10, IAlarm::ChannelObject, 5, key));
        Center().Run();
        EXPECT_FALSE(Center().IsAlarmPending(3, 10, IAlarm::ChannelObject, 5, key));
        EXPECT_EQ(listener.Count(), kAlarms) << round;
        EXPECT_EQ(Center().GetActiveAlarmCount(), kAlarms) << round;
    }
}

// A parse task's record of an active alarm builds nothing: the center
// refreshes the alarm by its key at the next pass. Should the alarm end
// before that pass, the pass starts it anew with the record's time, as it
// would a pushed repeat.
TEST_F(AlarmCenterTest, KnownAlarmsAreRefreshedByKeyAndStartAnewWhenTheyEndedMeanwhile)
{
    const int key = Center().SourceIndex("{k}");
    Center().PushAlarm(Motion(1));
    Center().Run();
    const int channels[] = {1, 2};
    bool known[2] = {};
    for (int round = 0; round < 4; ++round) {
        clock.AdvanceSeconds(9);
        const std::uint64_t generation =
            Center().TakeKnownAlarms(3, 1, IAlarm::ChannelObject, key, channels, 2, Base::TimeUtil::Now(), known);
        EXPECT_EQ(generation, Center().PendingGeneration());
        EXPECT_TRUE(known[0]) << round;  // active
        EXPECT_FALSE(known[1]) << round; // unknown: the caller builds it
        Center().TakeKnownAlarms(3, 1, IAlarm::ChannelObject, key, channels, 1, 0, known);
        EXPECT_TRUE(known[0]) << round; // pending now
        EXPECT_EQ(Center().GetPendingAlarmCount(), 1u);
        Center().Run();
        EXPECT_NE(Center().PendingGeneration(), generation);
    }
    // 36 s after its start, refreshed every 9 s: still the one alarm.
    ASSERT_EQ(listener.Count(), 1u);
    EXPECT_EQ(Center().GetActiveAlarmCount(), 1u);

    // Another source key, type or device is another alarm.
    Center().TakeKnownAlarms(3, 1, IAlarm::ChannelObject, Center().SourceIndex("{K}"), channels, 1, 0, known);
    EXPECT_FALSE(known[0]);
    Center().TakeKnownAlarms(2, 1, IAlarm::ChannelObject, key, channels, 1, 0, known);
    EXPECT_FALSE(known[0]);
    Center().TakeKnownAlarms(3, 2, IAlarm::ChannelObject, key, channels, 1, 0, known);
    EXPECT_FALSE(known[0]);
    Center().TakeKnownAlarms(3, 1, IAlarm::AlarmInputObject, key, channels, 1, 0, known);
    EXPECT_FALSE(known[0]);

    // Ended between the record and the pass.
    Center().TakeKnownAlarms(3, 1, IAlarm::ChannelObject, key, channels, 1, 12345, known);
    ASSERT_TRUE(known[0]);
    Center().ClearActiveAlarms();
    Center().Run();
    const std::vector<Heard> heard = listener.Events();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FALSE(heard[1].start);
    EXPECT_EQ(heard[1].alarmID, heard[0].alarmID);
    EXPECT_TRUE(heard[2].start);
    EXPECT_EQ(heard[2].alarmID, heard[0].alarmID + 1);
    EXPECT_EQ(heard[2].objectID, 1);
    EXPECT_EQ(heard[2].objectName, "cam");
    EXPECT_EQ(heard[2].alarmTime, 12345);
    EXPECT_EQ(Center().GetActiveAlarmCount(), 1u);
}

TEST_F(AlarmCenterTest, LateListenerHearsActiveAlarmsFirstThenTheNewOnes)
{
    for (int channel = 1; channel <= 3; ++channel)
        Center().PushAlarm(Motion(channel));
    Center().Run();
    listener.Clear();

    ASSERT_TRUE(Center().AddListener(&late));
    Center().PushAlarm(Motion(4));
    Center().PushAlarm(Motion(2)); // repeat: off the active list during the replay
    Center().Run();
    std::vector<Heard> heard = late.Events();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].objectID, 1);
    EXPECT_EQ(heard[1].objectID, 3);
    EXPECT_EQ(heard[2].objectID, 4);
    EXPECT_EQ(listener.Count(), 1u); // only the new one

    // The repeated alarm's stop still reaches the late listener.
    PassAfter(10);
    heard = late.Events();
    ASSERT_EQ(heard.size(), 7u);
    int stopsOf2 = 0;
    for (const Heard& h : heard)
        stopsOf2 += !h.start && h.objectID == 2;
    EXPECT_EQ(stopsOf2, 1);
}

TEST_F(AlarmCenterTest, FiltersAreAskedForStartsAndStops)
{
    listener.filteredDevice = 2;
    listener.filteredChannel = 11;
    listener.filteredType = 8;
    listener.filteredAlarmInput = 21;
    Center().PushAlarm(Motion(1, 2));                                           // device filtered
    Center().PushAlarm(Motion(11, 3));                                          // channel filtered
    Center().PushAlarm(new CNoneObjectAlarm(8, 3, "NVR", 0, "{k}", 0));         // type filtered
    Center().PushAlarm(new CAlarmInputAlarm(0, 3, "NVR", 0, "{k}", 0, 21, "")); // alarm input filtered
    Center().PushAlarm(new CAlarmInputAlarm(0, 3, "NVR", 0, "{k}", 0, 11, "")); // channel filter not asked
    Center().PushAlarm(new CFanAlarm(304, 3, "M", 4, "{k}", 0, 11, "Fan11"));   // nor for fans
    Center().Run();
    std::vector<Heard> heard = listener.Events();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].objectType, IAlarm::AlarmInputObject);
    EXPECT_EQ(heard[1].objectType, IAlarm::FanObject);
    // A filter that changes in between gives a stop without a start.
    listener.filteredDevice = -1;
    PassAfter(10);
    EXPECT_EQ(listener.Count(), 5u);
}

TEST_F(AlarmCenterTest, SettingTheWallClockBackKeepsAlarmsOnTheirSteadyAge)
{
    Center().PushAlarm(Motion(1));
    Center().Run();
    clock.SetNow(1000); // far back
    clock.SetSteadyMs(Base::TimeUtil::SteadyMs() + 10000);
    Center().Run();
    ASSERT_EQ(listener.Count(), 2u);
    EXPECT_FALSE(listener.Events()[1].start);
}

TEST_F(AlarmCenterTest, ClearStopsActiveAlarmsAndLeavesPendingOnesForTheNextPass)
{
    Center().PushAlarm(Motion(1));
    Center().Run();
    Center().PushAlarm(Motion(1)); // pending, equal to the active one
    Center().ClearActiveAlarms();
    std::vector<Heard> heard = listener.Events();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[1].start);
    Center().Run();
    heard = listener.Events();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_TRUE(heard[2].start);
    EXPECT_EQ(heard[2].alarmID, heard[0].alarmID + 1); // a new alarm now
}

// A listener that throws out of a pass (no memory for its log row, say) must
// not cost the alarms of that pass their place on the active list.
TEST_F(AlarmCenterTest, ListenerThatThrowsLeavesTheAlarmsOfThePassActive)
{
    struct CThrowing : CRecordingListener
    {
        void OnAlarmStart(IAlarm*) override { throw std::runtime_error("listener"); }
    } thrower;
    Center().PushAlarm(Motion(1));
    Center().Run();
    ASSERT_TRUE(Center().AddListener(&thrower));
    Center().PushAlarm(Motion(1)); // a repeat
    Center().PushAlarm(Motion(2)); // new: the thrower throws at its start
    EXPECT_THROW(Center().Run(), std::runtime_error);
    ASSERT_TRUE(Center().RemoveListener(&thrower));
    ASSERT_EQ(Center().GetActiveAlarmCount(), 2u);

    Center().PushAlarm(Motion(1)); // still a repeat
    Center().Run();
    EXPECT_EQ(listener.Count(), 2u);
    PassAfter(10);
    const std::vector<Heard> heard = listener.Events();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_FALSE(heard[2].start);
    EXPECT_FALSE(heard[3].start);
    EXPECT_EQ(Center().GetActiveAlarmCount(), 0u);
}

TEST_F(AlarmCenterTest, ListenerRegistration)
{
    EXPECT_FALSE(Center().AddListener(nullptr));
    EXPECT_FALSE(Center().RemoveListener(nullptr));
    EXPECT_FALSE(Center().RemoveListener(&late));
    // Added twice: hears everything twice; removed once: once.
    ASSERT_TRUE(Center().AddListener(&late));
    ASSERT_TRUE(Center().AddListener(&late));
    Center().PushAlarm(Motion(1));
    Center().Run();
    EXPECT_EQ(late.Count(), 2u);
    EXPECT_TRUE(Center().RemoveListener(&late));
    Center().PushAlarm(Motion(2));
    Center().Run();
    EXPECT_EQ(late.Count(), 3u);
    // A listener removed before its first pass hears nothing.
    CRecordingListener never;
    ASSERT_TRUE(Center().AddListener(&never));
    EXPECT_TRUE(Center().RemoveListener(&never));
    Center().Run();
    EXPECT_EQ(never.Count(), 0u);
}

TEST_F(AlarmCenterTest, InitTwiceAndUnInitWithoutInit)
{
    Center().UnInitCenter();
    EXPECT_FALSE(Center().IsInited());
    // The SDK is not started here: the registration fails, is logged, and
    // the center counts as started all the same.
    VexSim::Reset();
    Base::details::CLogCapture capture;
    Center().InitCenter();
    Center().InitCenter();
    EXPECT_TRUE(Center().IsInited());
    EXPECT_EQ(capture.Count("Failed to VEX_SetDVRMessageCallBack_V30, error code: " + std::to_string(VEX_NOINIT)), 1);
    Center().UnInitCenter();
    EXPECT_FALSE(Center().IsInited());
    // Alarms and listeners survive a stop.
    Center().PushAlarm(Motion(1));
    Center().Run();
    EXPECT_EQ(listener.Count(), 1u);
}

} // namespace
