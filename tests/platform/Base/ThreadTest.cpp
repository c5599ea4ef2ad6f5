#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "Base/Error.h"
#include "Base/Thread.h"
#include "tests/support/Slowdown.h"

using Clock = std::chrono::steady_clock;

// A wait that a wake-up ends is over long before its time-out: one that
// only the time-out ends takes all of it, at any load.
constexpr int kTimeoutMs = 20000;
// And it is over soon after the wake-up: a loaded machine delays a woken
// thread by a few scheduling rounds, never by a second.
constexpr long long kPromptMs = TestSupport::PromptMs(1000);

long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

TEST(Interrupted, WakeupBeforeWaitCounts)
{
    Base::CInterrupted w;
    w.Wakeup();
    const auto start = Clock::now();
    EXPECT_TRUE(w.TimedWait(kTimeoutMs));
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(kTimeoutMs / 2)) << "waited for its time-out";
    EXPECT_LT(Ms(took), kPromptMs) << "slow to see the wake-up";
    EXPECT_TRUE(w.IsWakeup());
}

TEST(Interrupted, TimesOutWithoutWakeup)
{
    Base::CInterrupted w;
    const auto start = Clock::now();
    EXPECT_FALSE(w.TimedWait(50));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_FALSE(w.IsWakeup());
}

TEST(Interrupted, WakeupFromAnotherThreadEndsTheWait)
{
    Base::CInterrupted w;
    std::atomic<Clock::rep> wokenAt{0};
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        wokenAt = Clock::now().time_since_epoch().count();
        w.Wakeup();
    });
    const auto start = Clock::now();
    EXPECT_TRUE(w.TimedWait(kTimeoutMs));
    const auto end = Clock::now();
    t.join();
    EXPECT_LT(end - start, std::chrono::milliseconds(kTimeoutMs / 2)) << "waited for its time-out";
    EXPECT_LT(Ms(end - Clock::time_point(Clock::duration(wokenAt.load()))), kPromptMs) << "slow to see the wake-up";
}

TEST(Interrupted, ResetClearsTheWakeup)
{
    Base::CInterrupted w;
    w.Wakeup();
    w.Reset();
    EXPECT_FALSE(w.TimedWait(10));
}

namespace {
// The threads of this process.
std::set<std::string> Threads()
{
    std::set<std::string> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ids.insert(entry->d_name);
        closedir(dir);
    }
    return ids;
}

// Whether the thread sleeps (in a wait).
bool Sleeps(const std::string& id)
{
    std::ifstream stat("/proc/self/task/" + id + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && text.compare(end, 3, ") S") == 0;
}

class CTicker : public Base::CSingleBaseThread
{
public:
    ~CTicker() override { EndThread(); }
    std::atomic<int> runs{0};
    std::atomic<bool> afterEnd{false};

protected:
    bool Run() override
    {
        ++runs;
        return true;
    }
};
} // namespace

TEST(SingleBaseThread, CallsRunPeriodicallyUntilEnd)
{
    // Bounded waits for runs, not fixed sleeps: a loaded machine may not
    // schedule the thread for a while.
    auto waitFor = [](const std::function<bool()>& done) {
        return TestSupport::PollUntil(done, std::chrono::seconds(10), std::chrono::milliseconds(1));
    };
    CTicker t;
    const auto started = Clock::now();
    EXPECT_TRUE(t.BeginThread(10));
    EXPECT_FALSE(t.BeginThread(10)); // already running
    EXPECT_TRUE(t.IsThreadRunning());
    ASSERT_TRUE(waitFor([&] { return t.runs.load() >= 5; }));
    t.EndThread();
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    const int n = t.runs.load();
    EXPECT_GE(n, 5);
    EXPECT_LE(n, elapsedMs / 10 + 2) << "no faster than its interval";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(n, t.runs.load()); // no run after EndThread returned
    EXPECT_FALSE(t.IsThreadRunning());
    // It can begin again.
    EXPECT_TRUE(t.BeginThread(5));
    EXPECT_TRUE(waitFor([&] { return t.runs.load() > n; }));
    t.EndThread();
    EXPECT_GT(t.runs.load(), n);
}

TEST(SingleBaseThread, EndThreadIsPromptWithLongInterval)
{
    CTicker t;
    const std::set<std::string> before = Threads();
    t.BeginThread(kTimeoutMs);
    // Once it sleeps in its wait for the interval: an end that did not wake
    // it would wait the interval out.
    ASSERT_TRUE(TestSupport::PollUntil([&] {
        for (const std::string& id : Threads())
            if (before.count(id) == 0 && Sleeps(id))
                return true;
        return false;
    }));
    const auto start = Clock::now();
    t.EndThread();
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(kTimeoutMs / 2)) << "waited for the interval";
    EXPECT_LT(Ms(took), kPromptMs) << "slow to end";
    EXPECT_EQ(0, t.runs.load());
}

TEST(Error, LastErrorIsPerThread)
{
    Base::Error::SetLastError(Base::Error::ErrorCode(0, 2));
    Base::Error::ErrorCode other(-1, -1);
    std::thread t([&] {
        other = Base::Error::GetLastError(); // untouched on a fresh thread
        Base::Error::SetLastError(1, 23);
    });
    t.join();
    EXPECT_EQ(Base::Error::ErrorCode(0, 0), other);
    EXPECT_EQ(0, Base::Error::GetLastError().kind);
    EXPECT_EQ(2, Base::Error::GetLastError().code);
    Base::Error::SetLastError({6, 11});
    EXPECT_EQ(Base::Error::ErrorCode(6, 11), Base::Error::GetLastError());
    Base::Error::ClearLastError();
    EXPECT_EQ(Base::Error::ErrorCode(), Base::Error::GetLastError());
}

namespace {
class CSelfEnding : public Base::CSingleBaseThread
{
public:
    ~CSelfEnding() override { EndThread(); }
    std::atomic<int> runs{0};

protected:
    bool Run() override
    {
        if (++runs == 3)
            EndThread(); // asks to end from its own thread
        return true;
    }
};
} // namespace

TEST(SingleBaseThread, EndThreadFromRunStopsIt)
{
    CSelfEnding t;
    ASSERT_TRUE(t.BeginThread(2));
    TestSupport::PollUntil([&] { return !t.IsThreadRunning(); }, std::chrono::seconds(1), std::chrono::milliseconds(2));
    EXPECT_FALSE(t.IsThreadRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(3, t.runs.load());
}
