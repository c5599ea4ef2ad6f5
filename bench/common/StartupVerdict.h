#pragma once

// StartupBench's verdict on a start's ratio over the bare Qt window: whether
// the run can be judged at all and, if so, whether the goal holds. Plain
// values in, words out, so that a test holds the rules.

#include <string>
#include <vector>

namespace BenchCommon {

// The median, quartiles, lowest and highest of figures.
struct Spread
{
    double median = 0, q1 = 0, q3 = 0, lowest = 0, highest = 0;
    std::size_t n = 0;

    explicit Spread(const std::vector<double>& v);
    // "median unit (quartiles q1-q3, lowest-highest l-h, n runs)"
    std::string Text(const char* unit = "ms") const;
};

// One start of the bare window: its wall time, its process's CPU time when it
// showed and how long its threads had waited for a core (-1: unknown).
struct BareStart
{
    double ms = 0;
    double cpuMs = -1;
    double waitMs = -1;
};

namespace StartupVerdict {

// The goal's ratio to the bare window.
constexpr double kGoal = 3.0;
// Quartiles further apart than this share of their median make a ratio over
// them unreliable: the bare window's own time moved by as much.
constexpr double kReliableSpread = 0.2;
// A bare window whose CPU time is under this share of its wall time spent
// most of its start off a core: waiting for one (or for the X server, which
// waits for one too on a busy machine). Its time is then the machine's queue,
// not the window's start (at a load of about 50, 0.2-0.3 s of CPU in 0.8-1.9 s).
constexpr double kLeastCpuShare = 0.5;
// More than this share of the counted bare windows so, and the baseline is
// the queue's.
constexpr double kMostWaitingWindows = 0.25;

enum class Verdict
{
    Unreliable, // no verdict on the goal; `why` says what stood in the way
    Holds,
    NotMet,
};

struct Judgement
{
    Verdict verdict = Verdict::Unreliable;
    std::string why;
};

// Each start's CPU time over its wall time, where known.
std::vector<double> CpuShares(const std::vector<BareStart>& bare);

// Why the bare windows' times measure the machine's queue rather than their
// start (empty when they do not).
std::string WaitingDominates(const std::vector<BareStart>& bare);

// The verdict on a series whose starts, each over the mean of the bare
// windows just before and after it, are `paired`, and whose median over the
// bare window's median is `overMedian`.
Judgement Judge(const std::vector<BareStart>& bare, const std::vector<double>& paired, double overMedian);

// The verdict's line as the benchmark prints it.
std::string Words(const Judgement& judgement);

} // namespace StartupVerdict
} // namespace BenchCommon
