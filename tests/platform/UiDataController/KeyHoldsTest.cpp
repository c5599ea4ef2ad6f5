// The held keys of the PC keyboard map: auto-repeat, as the X server and Qt
// deliver it, told from a key released and pressed again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiDataController/KeyHolds.h"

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
    CKeyHolds holds;
    std::string done;
    const auto say = [&](const std::string& what) { done += (done.empty() ? "" : ", ") + what; };
    for (const Step& step : steps) {
        std::vector<int> ended;
        if (step.kind == 'p') {
            const bool repeat = holds.IsRepeat(step.key, step.flagged, step.stamp, ended);
            for (int function : ended)
                say("end " + std::to_string(function) + "@" + std::to_string(step.atMs));
            if (!repeat) {
                say("act " + std::to_string(step.key));
                holds.Hold(step.key, int(step.key) * 10);
            }
        } else if (step.kind == 'r') {
            holds.OnRelease(step.key, step.flagged, step.stamp, step.atMs);
        } else {
            for (int function : holds.Expire(step.atMs))
                say("end " + std::to_string(function) + "@" + std::to_string(step.atMs));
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
    CKeyHolds holds;
    EXPECT_EQ(holds.OnRelease(3, false, 1, 0), CKeyHolds::Release::NotHeld);
    holds.Hold(3, 30);
    EXPECT_EQ(holds.MsUntilExpiry(0), -1);
    EXPECT_EQ(holds.OnRelease(3, true, 2, 0), CKeyHolds::Release::Repeat);
    EXPECT_EQ(holds.OnRelease(3, false, 3, 10), CKeyHolds::Release::Waiting);
    EXPECT_EQ(holds.MsUntilExpiry(30), 30);
    EXPECT_EQ(holds.EndAll(), std::vector<int>{30});
    EXPECT_TRUE(holds.Empty());
}
