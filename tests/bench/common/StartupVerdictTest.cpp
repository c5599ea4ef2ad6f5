// StartupBench's verdict: a ratio is judged only over bare windows that ran
// on a core and a series that stands on one side of the goal.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/common/StartupVerdict.h"

using namespace BenchCommon;
using namespace BenchCommon::StartupVerdict;

namespace {

// `count` bare windows of 100 to 100 + count - 1 ms (quartiles about 10 % of
// the median apart; `step` widens them), the first `waiting` of them on a core
// for 30 % of their wall time, the rest for 70 %.
std::vector<BareStart> Bare(int count, int waiting = 0, double step = 1)
{
    std::vector<BareStart> bare;
    for (int i = 0; i < count; ++i) {
        const double ms = 100 + step * i;
        bare.push_back({ms, (i < waiting ? 0.3 : 0.7) * ms, i < waiting ? 0.6 * ms : 2});
    }
    return bare;
}

std::vector<BareStart> CpuUnknown()
{
    std::vector<BareStart> bare = Bare(19);
    for (BareStart& start : bare)
        start.cpuMs = -1;
    return bare;
}

const std::vector<double> kUnder = {2.4, 2.5, 2.5, 2.55, 2.6};

struct Case
{
    const char* name;
    std::vector<BareStart> bare;
    std::vector<double> paired;
    double overMedian;
    Verdict verdict;
    const char* words; // in the printed line
};

TEST(StartupVerdictTest, JudgesOnlyWhatTheRunCanTell)
{
    const std::vector<Case> cases = {
        {"a clean series under the goal", Bare(19), kUnder, 2.5, Verdict::Holds,
         "the ratio holds within the goal of 3x"},
        {"a clean series over the goal",
         Bare(19),
         {4.6, 4.7, 4.75, 4.8, 4.9},
         4.7,
         Verdict::NotMet,
         "the goal of 3x is NOT met"},
        {"every bare window at 30 % of a core", Bare(19, 19), kUnder, 2.5, Verdict::Unreliable,
         "waiting dominated the bare windows: 19 of 19 ran on a core less than 50 %"},
        {"a quarter of the bare windows waiting", Bare(20, 5), kUnder, 2.5, Verdict::Holds, "holds"},
        {"more than a quarter waiting", Bare(20, 6), kUnder, 2.5, Verdict::Unreliable,
         "waiting dominated the bare windows: 6 of 20"},
        {"the bare windows' CPU time unknown", CpuUnknown(), kUnder, 2.5, Verdict::Unreliable, "CPU time is unknown"},
        {"the bare window's quartiles wide apart", Bare(19, 0, 5), kUnder, 2.5, Verdict::Unreliable,
         "the bare window's quartiles lie 31 % of its median apart"},
        {"the paired quartiles across the goal",
         Bare(19),
         {2.8, 2.9, 3.0, 3.1, 3.2},
         3.0,
         Verdict::Unreliable,
         "the paired ratios' quartiles lie on both sides of the goal of 3x"},
        {"the median's ratio over the goal, the paired under it",
         Bare(19),
         {2.7, 2.75, 2.8, 2.85, 2.9},
         3.2,
         Verdict::Unreliable,
         "(3.20x) and the paired ratios' (2.80x) lie on both sides of the goal"},
        {"the paired quartiles wide apart",
         Bare(19),
         {1.5, 1.8, 2.2, 2.6, 2.9},
         2.2,
         Verdict::Unreliable,
         "the paired ratios' quartiles lie 36 % of their median apart"},
        {"two paired starts",
         Bare(19),
         {2.5, 2.5},
         2.5,
         Verdict::Unreliable,
         "fewer than 3 runs paired with their bare windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Judgement judgement = Judge(c.bare, c.paired, c.overMedian);
        EXPECT_EQ(judgement.verdict, c.verdict) << judgement.why;
        EXPECT_EQ(judgement.why.empty(), c.verdict != Verdict::Unreliable) << judgement.why;
        const std::string words = Words(judgement);
        EXPECT_NE(words.find(c.words), std::string::npos) << words;
        EXPECT_EQ(words.rfind("UNRELIABLE", 0) == 0, c.verdict == Verdict::Unreliable) << words;
    }
}

// The baseline's own line says the same of the waiting as the ratio's.
TEST(StartupVerdictTest, WaitingNamedWithTheWindowsWait)
{
    EXPECT_EQ(WaitingDominates(Bare(19)), "");
    const std::string waiting = WaitingDominates(Bare(4, 4));
    EXPECT_NE(waiting.find("4 of 4 ran on a core less than 50 % of their wall time (median 30 %"), std::string::npos)
        << waiting;
    EXPECT_NE(waiting.find("waited for a core a median 61.2 ms"), std::string::npos) << waiting;
}

} // namespace
