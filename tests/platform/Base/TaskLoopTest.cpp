/*
 * Runs work loops, delay tasks and runnable methods on real threads and checks what ran, in which
 * order, and how often a task was deleted. Test tasks write into a shared journal from the loop
 * thread, and the test thread reads it once the loop is idle, stopped or polled to a known state.
 * A gate task makes orderings repeatable: it occupies the loop until released, so whatever is
 * posted meanwhile has to queue. Journals and owners are mostly read directly by the test, so the
 * loop must be done with them before they go out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <thread>
#include <chrono>

#include "Base/MessageLoop.h"
#include "Base/Task.h"
#include "Base/Thread.h"
#include "tests/support/Slowdown.h"

namespace {

// Records runs and deletions.
struct CJournal
{
    // Guards runs, which the loop thread appends to while the test thread may be reading. The
    // deletion count is atomic instead, so task destructors need no lock.
    std::mutex mutex;
    std::vector<std::string> runs;
    std::atomic<int> deleted{0};

    void Ran(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        runs.push_back(name);
    }
    // Returns a copy made under the lock, so a test can compare or poll the list while tasks are
    // still being added.
    std::vector<std::string> Runs()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return runs;
    }
};

// Shows separately that a task ran and that it was deleted: Run journals the name, the destructor
// raises the count. A task dropped unrun therefore leaves a deletion without a name.
class CNamedTask : public Base::CTask
{
public:
    CNamedTask(CJournal& j, std::string name) : m_j(j), m_name(std::move(name)) {}
    ~CNamedTask() override { ++m_j.deleted; }
    void Run() override { m_j.Ran(m_name); }

private:
    // Held by reference and used even in the destructor, so the journal has to outlive the task.
    // Tests with a local loop declare the journal first, which makes it the later of the two to be
    // destroyed.
    CJournal& m_j;
    std::string m_name;
};

// Blocks the loop until released.
class CGateTask : public Base::CTask
{
public:
    CGateTask(Base::CInterrupted& entered, Base::CInterrupted& release) : m_entered(entered), m_release(release) {}
    void Run() override
    {
        // Tells the test that the loop thread is now inside this task; what is posted from here on
        // waits behind it.
        m_entered.Wakeup();
        // The wait is bounded, so a test that fails before releasing the gate does not block the
        // loop thread forever.
        m_release.TimedWait(10000);
    }

private:
    Base::CInterrupted& m_entered;
    Base::CInterrupted& m_release;
};

// A delay task that stays scheduled for a given number of runs and then withdraws itself.
class CCountdownTask : public Base::CDelayTask
{
public:
    CCountdownTask(CJournal& j, int runs) : m_j(j), m_left(runs) {}
    ~CCountdownTask() override { ++m_j.deleted; }
    void Run() override
    {
        m_j.Ran("delay");
        // Compares with zero exactly, so the starting count must be at least 1. With 4 the runs
        // leave 3, 2, 1 and 0, and the fourth one ends the repetition.
        if (--m_left == 0)
            SetStillDelay(false);
    }

private:
    CJournal& m_j;
    int m_left;
};

} // namespace

TEST(MessageLoop, RunsInOrderAndDeletesEachTask)
{
    CJournal j;
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    EXPECT_TRUE(loop.IsRunning());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(loop.PostTask(new CNamedTask(j, std::to_string(i))));
    // Idle has to mean run and deleted, not merely taken from the queue, because the deletion
    // count is checked right after.
    ASSERT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3", "4"}), j.Runs());
    EXPECT_EQ(5, j.deleted.load());
    loop.Stop();
    EXPECT_FALSE(loop.IsRunning());
}

// The gate keeps all five tasks queued together. Each priority task goes to the very front, so two
// of them run in reverse order of posting: p1 gives p1 a b c, then p2 gives p2 p1 a b c.
TEST(MessageLoop, PriorityTaskGoesAheadOfAllWaiting)
{
    CJournal j;
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    Base::CInterrupted entered, release;
    loop.PostTask(new CGateTask(entered, release));
    // Without this wait the gate could still be in the queue, and the count below would be 4
    // instead of 3.
    ASSERT_TRUE(entered.TimedWait(TestSupport::ScaledMs(5000)));
    loop.PostTask(new CNamedTask(j, "a"));
    loop.PostTask(new CNamedTask(j, "b"));
    loop.PostTask(new CNamedTask(j, "c"));
    EXPECT_EQ(3, loop.GetWorkTaskCount());
    loop.PostPriorityTask(new CNamedTask(j, "p1"));
    loop.PostPriorityTask(new CNamedTask(j, "p2"));
    EXPECT_EQ(5, loop.GetWorkTaskCount());
    release.Wakeup();
    ASSERT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
    EXPECT_EQ((std::vector<std::string>{"p2", "p1", "a", "b", "c"}), j.Runs());
    EXPECT_EQ(0, loop.GetWorkTaskCount());
}

// Posting hands over ownership even when it fails: the loop deletes a task it refuses, so the
// caller must not delete it again. The three real tasks give three deletions, and the null pointer
// is refused without adding one.
TEST(MessageLoop, RefusedTaskIsDeleted)
{
    CJournal j;
    Base::CMessageLoopWorkThread loop; // not started
    EXPECT_FALSE(loop.PostTask(new CNamedTask(j, "x")));
    EXPECT_FALSE(loop.PostPriorityTask(new CNamedTask(j, "y")));
    EXPECT_FALSE(loop.PostDelayTask(new CCountdownTask(j, 1)));
    EXPECT_FALSE(loop.PostTask(nullptr));
    EXPECT_EQ(3, j.deleted.load());
    EXPECT_TRUE(j.Runs().empty());

    // A loop that has been stopped refuses in the same way as one that was never started.
    ASSERT_TRUE(loop.Start());
    loop.Stop();
    EXPECT_FALSE(loop.PostTask(new CNamedTask(j, "after stop")));
    EXPECT_EQ(4, j.deleted.load());
}

TEST(MessageLoop, StopOnBusyLoopDeletesWaitingTasks)
{
    CJournal j;
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    Base::CInterrupted entered, release;
    loop.PostTask(new CGateTask(entered, release));
    ASSERT_TRUE(entered.TimedWait(TestSupport::ScaledMs(5000)));
    for (int i = 0; i < 10; ++i)
        loop.PostTask(new CNamedTask(j, "w"));
    loop.PostDelayTask(new CCountdownTask(j, 100), 60000);
    // Stop blocks until the gate returns, so the release has to come from another thread. The 50
    // ms pause gives Stop time to begin while the loop is still busy.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.Wakeup();
    });
    loop.Stop(); // waits for the running gate, then deletes the rest
    releaser.join();
    EXPECT_TRUE(j.Runs().empty());
    // Ten named tasks and the delay task that was a minute from due. The gate keeps no journal and
    // is not counted.
    EXPECT_EQ(11, j.deleted.load());
}

TEST(MessageLoop, RestartsAfterStop)
{
    CJournal j;
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    loop.Stop();
    ASSERT_TRUE(loop.Start());
    EXPECT_TRUE(loop.PostTask(new CNamedTask(j, "again")));
    ASSERT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
    EXPECT_EQ(1u, j.Runs().size());
}

// One task object serves all four runs: it is kept between them and deleted once, after it has
// cleared its still-delay state.
TEST(MessageLoop, DelayTaskRerunsWhileStillDelay)
{
    CJournal j;
    Base::CMessageLoopWorkThread loop;
    loop.SetDelayInterval(5);
    ASSERT_TRUE(loop.Start());
    EXPECT_TRUE(loop.PostDelayTask(new CCountdownTask(j, 4)));
    // Reading four runs here relies on the loop not counting as idle while a delay task is
    // pending.
    ASSERT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
    EXPECT_EQ(4u, j.Runs().size());
    EXPECT_EQ(1, j.deleted.load());
    EXPECT_EQ(0, loop.GetDelayTaskCount());
}

TEST(MessageLoop, DelayTaskWaitsForItsTime)
{
    CJournal j;
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    // A task posted after a delay task that is not due runs first; the delay
    // task waits on. (Its delay outlasts any load: one of 100 ms may fall due
    // before a loaded machine runs the other.)
    loop.PostDelayTask(new CCountdownTask(j, 1), 10 * 60 * 1000);
    // Polls for the result instead of waiting for idle, since the ten-minute delay task remains
    // pending throughout.
    loop.PostTask(new CNamedTask(j, "now"));
    ASSERT_TRUE(TestSupport::PollUntil([&] { return !j.Runs().empty(); }));
    EXPECT_EQ(loop.GetDelayTaskCount(), 1);
    // A short one runs, but not before its time.
    const auto start = std::chrono::steady_clock::now();
    // The start time is taken before posting, so the measured span covers the whole delay. The
    // check allows 5 ms less than the 100 asked for.
    loop.PostDelayTask(new CCountdownTask(j, 1), 100);
    ASSERT_TRUE(TestSupport::PollUntil([&] { return j.Runs().size() == 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
    EXPECT_EQ((std::vector<std::string>{"now", "delay"}), j.Runs());
    EXPECT_EQ(loop.GetDelayTaskCount(), 1);
    loop.Stop();
    EXPECT_EQ(3, j.deleted.load()) << "the waiting delay task is deleted unrun at the stop";
}

// A wait that times out must leave the loop usable: the same loop goes idle normally once the gate
// opens.
TEST(MessageLoop, WaitForIdleTimesOutOnBusyLoop)
{
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    Base::CInterrupted entered, release;
    loop.PostTask(new CGateTask(entered, release));
    ASSERT_TRUE(entered.TimedWait(TestSupport::ScaledMs(5000)));
    EXPECT_FALSE(loop.WaitForIdle(30));
    release.Wakeup();
    EXPECT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
}

TEST(MessageLoop, SingletonLoopsAreDistinct)
{
    // Converted to the common base so that the addresses of three different types can be compared.
    Base::CMessageLoopBase* a = &Base::CSingleton<Base::CMessageLoopForNotify>::Instance();
    Base::CMessageLoopBase* b = &Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance();
    Base::CMessageLoopBase* c = &Base::CSingleton<Base::CMessageLoopForCleanup>::Instance();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(a, &Base::CSingleton<Base::CMessageLoopForNotify>::Instance());
    auto& notify = Base::CSingleton<Base::CMessageLoopForNotify>::Instance();
    ASSERT_TRUE(notify.Start());
    CJournal j;
    notify.PostTask(new CNamedTask(j, "n"));
    EXPECT_TRUE(notify.WaitForIdle(TestSupport::ScaledMs(5000)));
    // The singleton outlives this test, unlike the journal, so the loop is stopped before the
    // journal goes out of scope.
    notify.Stop();
    EXPECT_EQ(1u, j.Runs().size());
}

// ---- runnable methods -------------------------------------------------------

namespace {

struct Param
{
    int kind = 0;
    std::string name;
};

class COwner
{
public:
    COwner() : m_factory(this) {}

    void Notify(const Param& p)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(p.name + ":" + std::to_string(p.kind));
    }
    void Two(int a, const std::string& b)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(b + std::to_string(a));
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

    Base::CScopedRunnableMethodFactory<COwner> m_factory;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

} // namespace

// The task keeps its own copies of the arguments, even for a parameter taken by const reference.
// Changing p and text after posting therefore does not alter the results cam:4 and x3.
TEST(RunnableMethod, CallsMemberWithCopiedArguments)
{
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    COwner owner;
    Param p;
    p.kind = 4;
    p.name = "cam";
    loop.PostTask(owner.m_factory.NewRunnableMethod(&COwner::Notify, p));
    p.name = "changed after posting";
    std::string text = "x";
    loop.PostTask(owner.m_factory.NewRunnableMethod(&COwner::Two, 3, text));
    text = "y";
    ASSERT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
    EXPECT_EQ((std::vector<std::string>{"cam:4", "x3"}), owner.Seen());
    // Tasks hold references on the factory until they are deleted, so this also shows that both
    // are gone.
    EXPECT_FALSE(owner.m_factory.HasRefs());
}

TEST(RunnableMethod, DestroyedTargetMethodsDoNotRun)
{
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    Base::CInterrupted entered, release;
    loop.PostTask(new CGateTask(entered, release));
    ASSERT_TRUE(entered.TimedWait(TestSupport::ScaledMs(5000)));

    std::atomic<int> calls{0};
    struct CCounter
    {
        explicit CCounter(std::atomic<int>& c) : calls(c), factory(this) {}
        void Hit(int) { ++calls; }
        // Refers to a counter outside the target, so the test can still read it after the target
        // has been destroyed.
        std::atomic<int>& calls;
        Base::CScopedRunnableMethodFactory<CCounter> factory;
    };
    auto target = std::make_unique<CCounter>(calls);
    for (int i = 0; i < 10; ++i)
        loop.PostTask(target->factory.NewRunnableMethod(&CCounter::Hit, i));
    // With the gate closed, none of the ten tasks can have run, so the target is sure to be
    // destroyed while they are queued.
    EXPECT_TRUE(target->factory.HasRefs());
    target.reset(); // destroyed while its methods wait
    release.Wakeup();
    ASSERT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
    EXPECT_EQ(0, calls.load());
}

// Runs the tasks by hand, without a loop. Cancel silences one task, while RevokeAll silences those
// made so far and leaves the factory usable: the task made afterwards still runs.
TEST(RunnableMethod, CancelAndRevokeAll)
{
    COwner owner;
    Param p;
    p.name = "c";
    std::unique_ptr<Base::CCancelableTask> t(owner.m_factory.NewRunnableMethod(&COwner::Notify, p));
    t->Cancel();
    t->Run();
    EXPECT_TRUE(owner.Seen().empty());

    std::unique_ptr<Base::CTask> r(owner.m_factory.NewRunnableMethod(&COwner::Notify, p));
    owner.m_factory.RevokeAll();
    r->Run();
    EXPECT_TRUE(owner.Seen().empty());

    std::unique_ptr<Base::CTask> later(owner.m_factory.NewRunnableMethod(&COwner::Notify, p));
    later->Run();
    EXPECT_EQ(1u, owner.Seen().size());
}

// Deleting a task that never ran gives its reference back too, which matters to owners that wait
// for HasRefs to turn false.
TEST(RunnableMethod, HasRefsUntilTasksAreGone)
{
    COwner owner;
    EXPECT_FALSE(owner.m_factory.HasRefs());
    Base::CTask* t = owner.m_factory.NewRunnableMethod(&COwner::Notify, Param());
    EXPECT_TRUE(owner.m_factory.HasRefs());
    delete t;
    EXPECT_FALSE(owner.m_factory.HasRefs());
}

// The factory is destroyed inside the method it is running. Its destruction must not wait for that
// method, since both are on the loop thread and the wait would never end.
TEST(RunnableMethod, TargetMayDestroyItselfFromItsOwnMethod)
{
    struct CSelfDestroying
    {
        CSelfDestroying() : factory(this) {}
        void Die() { delete this; }
        Base::CScopedRunnableMethodFactory<CSelfDestroying> factory;
    };
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    auto* victim = new CSelfDestroying;
    loop.PostTask(victim->factory.NewRunnableMethod(&CSelfDestroying::Die));
    EXPECT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
}

namespace {
// Calls Stop on the loop's own thread, where joining that thread is impossible; the join is left
// to a later call from outside.
class CStopSelfTask : public Base::CTask
{
public:
    explicit CStopSelfTask(Base::CMessageLoopWorkThread& loop) : m_loop(loop) {}
    void Run() override { m_loop.Stop(); }

private:
    Base::CMessageLoopWorkThread& m_loop;
};

// A worker holder as the logic layer declares them: the loop, then a
// non-copyable part (no ambiguous base).
class CWorkerHolder : public Base::CMessageLoopWorkThread, private Base::CNoncopyable
{};
} // namespace

TEST(MessageLoop, StopFromItsOwnTaskEndsTheLoop)
{
    CJournal j;
    {
        Base::CMessageLoopWorkThread loop;
        ASSERT_TRUE(loop.Start());
        Base::CInterrupted entered, release;
        loop.PostTask(new CGateTask(entered, release));
        ASSERT_TRUE(entered.TimedWait(TestSupport::ScaledMs(5000)));
        // Posted ahead of the task named never, so that one is still queued when the loop ends.
        loop.PostTask(new CStopSelfTask(loop));
        loop.PostTask(new CNamedTask(j, "never"));
        release.Wakeup();
        // The result is not used, because the check below reports a loop that failed to end.
        TestSupport::PollUntil([&] { return !loop.IsRunning(); }, std::chrono::seconds(1),
                               std::chrono::milliseconds(2));
        EXPECT_FALSE(loop.IsRunning());
        EXPECT_FALSE(loop.PostTask(new CNamedTask(j, "refused")));
        // Start again joins the ended thread and drops what waited.
        ASSERT_TRUE(loop.Start());
        loop.PostTask(new CNamedTask(j, "after restart"));
        EXPECT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(5000)));
    }
    EXPECT_EQ((std::vector<std::string>{"after restart"}), j.Runs());
    // The count covers the dropped, the refused and the executed task. It is read after the inner
    // scope, when the loop itself has been destroyed.
    EXPECT_EQ(3, j.deleted.load());
}

TEST(MessageLoop, WorkerHolderWithNoncopyablePart)
{
    CWorkerHolder holder;
    ASSERT_TRUE(holder.Start());
    CJournal j;
    holder.PostTask(new CNamedTask(j, "h"));
    EXPECT_TRUE(holder.WaitForIdle(TestSupport::ScaledMs(5000)));
    holder.Stop();
    EXPECT_EQ(1u, j.Runs().size());
}
