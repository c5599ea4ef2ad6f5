// The held keys of the PC keyboard map: auto-repeat, as the X server and Qt
// deliver it, told from a key released and pressed again.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

#include "Base/TimeUtil.h"
#include "UiDataController/KeyHolds.h"
#include "tests/support/Slowdown.h"

using UiDataController::CKeyHolds;

namespace {

struct Step
{
    char kind; // 'p' press, 'r' release, 't' the time passes to atMs
    std::uint32_t key;
    std::uint64_t stamp;
    bool flagged; // Qt's auto-repeat flag
    std::int64_t atMs;
};

// What the keys did: "act k" for a press that acts, "end f@t" for a hold's
// end at t ms (the function of key k is 10 k).
std::string Play(const std::vector<Step>& steps)
{
    Base::TimeUtil::CTestClock clock(1400000000, 0);
    CKeyHolds holds;
    std::string done;
    std::int64_t now = 0;
    const auto say = [&](const std::string& what) { done += (done.empty() ? "" : ", ") + what; };
    QObject::connect(&holds, &CKeyHolds::SignalEnded,
                     [&](int function) { say("end " + std::to_string(function) + "@" + std::to_string(now)); });
    for (const Step& step : steps) {
        now = step.atMs;
        clock.SetSteadyMs(now);
        if (step.kind == 'p') {
            if (!holds.Press(step.key, step.flagged, step.stamp)) {
                say("act " + std::to_string(step.key));
                holds.Hold(step.key, int(step.key) * 10);
            }
        } else if (step.kind == 'r') {
            holds.Release(step.key, step.flagged, step.stamp);
        } else {
            holds.Expire();
        }
    }
    return done;
}

} // namespace

TEST(KeyHoldsTest, RepeatsActOnceAndTheLastReleaseEndsTheHold)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        const char* done;
    } cases[] = {
        {"pairs of release and press with one stamp, the first flagged",
         {{'p', 1, 100, false, 0},
          {'r', 1, 760, true, 660},
          {'p', 1, 760, true, 660},
          {'r', 1, 800, false, 700},
          {'p', 1, 800, false, 700},
          {'t', 0, 0, false, 760},
          {'r', 1, 840, false, 740},
          {'p', 1, 840, false, 740},
          {'t', 0, 0, false, 800},
          {'r', 1, 900, false, 800},
          {'t', 0, 0, false, 849},
          {'t', 0, 0, false, 850}},
         "act 1, end 10@850"},
        {"repeated presses without releases",
         {{'p', 1, 1, false, 0},
          {'p', 1, 2, true, 30},
          {'p', 1, 3, false, 60},
          {'r', 1, 4, false, 70},
          {'t', 0, 0, false, 119},
          {'t', 0, 0, false, 120}},
         "act 1, end 10@120"},
        {"released and pressed again before the wait is over",
         {{'p', 1, 1, false, 0},
          {'r', 1, 5, false, 5},
          {'p', 1, 9, false, 20},
          {'r', 1, 12, false, 30},
          {'t', 0, 0, false, 80}},
         "act 1, end 10@20, act 1, end 10@80"},
        {"a repeating key does not hold up the end of another",
         {{'p', 1, 1, false, 0},
          {'p', 2, 2, false, 0},
          {'r', 2, 3, false, 10},
          {'r', 1, 40, false, 40},
          {'p', 1, 40, false, 40},
          {'t', 0, 0, false, 60},
          {'r', 1, 80, false, 80},
          {'p', 1, 80, false, 80},
          {'r', 1, 120, false, 120},
          {'t', 0, 0, false, 170}},
         "act 1, act 2, end 20@60, end 10@170"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(c.steps), c.done) << c.name;
}

TEST(KeyHoldsTest, ReleaseOfAKeyNotHeldAndTheWait)
{
    {
        Base::TimeUtil::CTestClock clock(1400000000, 0);
        CKeyHolds holds;
        QSignalSpy ended(&holds, &CKeyHolds::SignalEnded);
        EXPECT_FALSE(holds.Release(3, false, 1));
        holds.Hold(3, 30);
        EXPECT_TRUE(holds.Release(3, true, 2)) << "a flagged repeat";
        clock.SetSteadyMs(1000);
        holds.Expire();
        EXPECT_EQ(ended.count(), 0) << "a repeat's release does not end the hold";
        EXPECT_TRUE(holds.Release(3, false, 3));
        clock.SetSteadyMs(1000 + CKeyHolds::kReleaseWaitMs - 1);
        holds.Expire();
        EXPECT_EQ(ended.count(), 0) << "within the wait";
        holds.EndAll();
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended.at(0).at(0).toInt(), 30);
        EXPECT_TRUE(holds.Empty());
    }
    // On the steady clock, the wait's own timer ends the hold.
    CKeyHolds holds;
    QSignalSpy ended(&holds, &CKeyHolds::SignalEnded);
    holds.Hold(4, 40);
    EXPECT_TRUE(holds.Release(4, false, 5));
    EXPECT_TRUE(ended.wait(TestSupport::ScaledMs(5000)));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 40);
    EXPECT_TRUE(holds.Empty());
}

// A release that comes while the wait's timer runs for another is ended by
// that timer's next round, without a call from outside.
TEST(KeyHoldsTest, TheWaitsTimerEndsEachReleasedKeyInTurn)
{
    Base::TimeUtil::CTestClock clock(1400000000, 0);
    CKeyHolds holds;
    QSignalSpy ended(&holds, &CKeyHolds::SignalEnded);
    holds.Hold(1, 10);
    holds.Hold(2, 20);
    EXPECT_TRUE(holds.Release(1, false, 1));
    clock.SetSteadyMs(30);
    EXPECT_TRUE(holds.Release(2, false, 2));
    clock.SetSteadyMs(CKeyHolds::kReleaseWaitMs);
    ASSERT_TRUE(ended.wait(TestSupport::ScaledMs(5000)));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 10);
    // The second key's wait is over only now.
    clock.SetSteadyMs(30 + CKeyHolds::kReleaseWaitMs);
    ASSERT_TRUE(ended.wait(TestSupport::ScaledMs(5000)));
    ASSERT_EQ(ended.count(), 2);
    EXPECT_EQ(ended.at(1).at(0).toInt(), 20);
    EXPECT_TRUE(holds.Empty());
}
