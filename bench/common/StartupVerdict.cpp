/*
 * Decides whether a series of timed starts supports a verdict on their ratio to a bare window, and
 * puts the result into words. Judge first collects objections through Unreliable, which asks
 * WaitingDominates about time spent off a core and Spread about how far the figures scatter. Only
 * when there is no objection does the upper quartile decide against the goal. Nothing is kept
 * between calls, and an empty reason string means that nothing stood in the way.
 */
#include "StartupVerdict.h"

#include <algorithm>
#include <cstdio>

#include "bench/common/Timing.h"

namespace BenchCommon {

Spread::Spread(const std::vector<double>& v)
{
    n = v.size();
    // Without figures the statistics stay 0; min_element would return end() here, which must not
    // be dereferenced.
    if (v.empty())
        return;
    median = Median(v);
    // Quartiles are measured figures at the nearest rank, not interpolated: of 5 sorted values, q1
    // is index 1 (0.25 * 4 + 0.5 = 1.5, cut) and q3 index 3.
    q1 = Percentile(v, 0.25);
    q3 = Percentile(v, 0.75);
    lowest = *std::min_element(v.begin(), v.end());
    highest = *std::max_element(v.begin(), v.end());
}

std::string Spread::Text(const char* unit) const
{
    char text[300];
    std::snprintf(text, sizeof text, "%.1f %s (quartiles %.1f-%.1f, lowest-highest %.1f-%.1f, %zu runs)", median, unit,
                  q1, q3, lowest, highest, n);
    return text;
}

namespace StartupVerdict {

std::vector<double> CpuShares(const std::vector<BareStart>& bare)
{
    // May come out shorter than bare: unknown CPU times and zero wall times, which cannot be
    // divided by, are skipped.
    std::vector<double> shares;
    for (const BareStart& start : bare)
        if (start.cpuMs >= 0 && start.ms > 0)
            shares.push_back(start.cpuMs / start.ms);
    return shares;
}

std::string WaitingDominates(const std::vector<BareStart>& bare)
{
    const std::vector<double> shares = CpuShares(bare);
    if (shares.empty())
        return "the bare windows' CPU time is unknown, so waiting for a core cannot be told apart";
    const auto waiting = std::count_if(shares.begin(), shares.end(), [](double s) { return s < kLeastCpuShare; });
    // Measured against the known shares only, and the limit itself still passes: of 8 windows, 2
    // waiting are accepted and 3 are not.
    if (waiting <= kMostWaitingWindows * double(shares.size()))
        return std::string();
    // Wait times can be unknown where CPU times are known; with none known, the median in the text
    // is 0.
    std::vector<double> waits;
    for (const BareStart& start : bare)
        if (start.waitMs >= 0)
            waits.push_back(start.waitMs);
    char text[300];
    std::snprintf(text, sizeof text,
                  "waiting dominated the bare windows: %ld of %zu ran on a core less than %.0f %% of their wall time "
                  "(median %.0f %%; their threads waited for a core a median %.1f ms)",
                  long(waiting), shares.size(), 100 * kLeastCpuShare, 100 * Median(shares), Median(waits));
    return text;
}

// Why a ratio over the baseline cannot be trusted (empty when it can):
// waiting for a core dominated the bare windows, the bare window's own time
// spread too wide, the paired ratios spread too wide or lie on both sides of
// the goal, or the ratio over the bare window's median lies on the other side
// of it.
static std::string Unreliable(const std::vector<BareStart>& bare, const std::vector<double>& paired, double overMedian)
{
    std::string why;
    const auto add = [&why](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
    const std::string waiting = WaitingDominates(bare);
    if (!waiting.empty())
        add(waiting);
    std::vector<double> times;
    for (const BareStart& start : bare)
        times.push_back(start.ms);
    const Spread baseline(times);
    char text[200];
    // A median of 0 gives no scale, so the spread counts as 1, which is over the limit. Quartiles
    // of 90 and 115 ms around a median of 100 give 0.25, also too wide.
    const double spread = baseline.median > 0 ? (baseline.q3 - baseline.q1) / baseline.median : 1;
    if (spread > kReliableSpread) {
        std::snprintf(text, sizeof text,
                      "the bare window's quartiles lie %.0f %% of its median apart (more than %.0f %%)", 100 * spread,
                      100 * kReliableSpread);
        add(text);
    }
    const Spread p(paired);
    // Two runs would have their extremes as quartiles, so the checks below need at least 3.
    if (paired.size() < 3) {
        add("fewer than 3 runs paired with their bare windows");
    } else {
        if (p.median > 0 && (p.q3 - p.q1) / p.median > kReliableSpread) {
            std::snprintf(text, sizeof text, "the paired ratios' quartiles lie %.0f %% of their median apart",
                          100 * (p.q3 - p.q1) / p.median);
            add(text);
        }
        // A quartile exactly on the goal counts as both sides, so past this check both lie
        // strictly on one side.
        if (p.q1 <= kGoal && p.q3 >= kGoal) {
            std::snprintf(text, sizeof text, "the paired ratios' quartiles lie on both sides of the goal of %.0fx",
                          kGoal);
            // The product is negative when the two ratios disagree: 3.1 and 2.8 give 0.1 * -0.2.
            // An overMedian exactly on the goal gives 0 and is rejected too.
            add(text);
        } else if ((overMedian - kGoal) * (p.median - kGoal) <= 0) {
            std::snprintf(text, sizeof text,
                          "the ratio over the bare window's median (%.2fx) and the paired ratios' (%.2fx) lie on both "
                          "sides of the goal",
                          overMedian, p.median);
            add(text);
        }
    }
    return why;
}

Judgement Judge(const std::vector<BareStart>& bare, const std::vector<double>& paired, double overMedian)
{
    Judgement judgement;
    judgement.why = Unreliable(bare, paired, overMedian);
    if (!judgement.why.empty())
        judgement.verdict = Verdict::Unreliable;
    else
        judgement.verdict = Spread(paired).q3 < kGoal ? Verdict::Holds : Verdict::NotMet;
    return judgement;
}

std::string Words(const Judgement& judgement)
{
    char text[400];
    switch (judgement.verdict) {
    case Verdict::Unreliable:
        return "UNRELIABLE ratio, no verdict on the goal: " + judgement.why +
               "; run it again on a quieter machine or with more runs";
    case Verdict::Holds:
        std::snprintf(text, sizeof text,
                      "the ratio holds within the goal of %.0fx: the paired ratios' quartiles lie under it, within "
                      "%.0f %% of their median as the bare window's, and the bare windows ran on a core",
                      kGoal, 100 * kReliableSpread);
        return text;
    case Verdict::NotMet:
        break;
    }
    std::snprintf(text, sizeof text,
                  "the goal of %.0fx is NOT met: the paired ratios' quartiles lie over it, within %.0f %% of their "
                  "median as the bare window's, and the bare windows ran on a core",
                  kGoal, 100 * kReliableSpread);
    return text;
}

} // namespace StartupVerdict
} // namespace BenchCommon
