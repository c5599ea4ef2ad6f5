// Stress of the task and loop machinery; meant to pass under ThreadSanitizer
// and AddressSanitizer: many posting threads, delay tasks, targets destroyed
// while their posted methods wait, loops stopped while busy. At the end every
// task ever made has been deleted exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Base/MessageLoop.h"
#include "Base/RefCounted.h"
#include "Base/Task.h"
#include "Base/Thread.h"
#include "tests/support/Slowdown.h"

namespace {

std::atomic<long> g_tasksMade{0};
std::atomic<long> g_tasksDeleted{0};
std::atomic<long> g_tasksRun{0};
std::atomic<long> g_methodCalls{0};
std::atomic<long> g_callsOnDeadTarget{0};
std::atomic<long> g_entitiesMade{0};
std::atomic<long> g_entitiesDeleted{0};

class CCountedTask : public Base::CTask
{
public:
    CCountedTask() { ++g_tasksMade; }
    ~CCountedTask() override { ++g_tasksDeleted; }
    void Run() override
    {
        ++g_tasksRun;
        volatile int spin = 0;
        for (int i = 0; i < 50; ++i)
            spin = spin + i;
    }
};

class CCountedDelayTask : public Base::CDelayTask
{
public:
    explicit CCountedDelayTask(int runs) : m_left(runs) { ++g_tasksMade; }
    ~CCountedDelayTask() override { ++g_tasksDeleted; }
    void Run() override
    {
        ++g_tasksRun;
        if (--m_left <= 0)
            SetStillDelay(false);
    }

private:
    int m_left;
};

// An entity released by a delay task once the task holds the last reference,
// as the entity model destroys deleted entities.
class CEntity : public Base::CRefCountedThreadSafe<CEntity>
{
public:
    CEntity() { ++g_entitiesMade; }
    virtual ~CEntity() { ++g_entitiesDeleted; }
};

class CDestroyTask : public Base::CDelayTask
{
public:
    explicit CDestroyTask(const Base::CScopedRefptr<CEntity>& e) : m_entity(e) { ++g_tasksMade; }
    ~CDestroyTask() override { ++g_tasksDeleted; }
    void Run() override
    {
        if (m_entity && m_entity->RefCount() != 1)
            return;
        SetStillDelay(false);
    }

private:
    Base::CScopedRefptr<CEntity> m_entity;
};

const int kAlive = 0x5a5a5a5a;

class CTarget
{
public:
    CTarget() : m_magic(kAlive), m_factory(this) {}
    ~CTarget()
    {
        // First stop the methods (waits for one running on a loop), then tear down.
        m_factory.RevokeAll();
        m_magic = 0;
    }

    void Method(int a, const std::string& s)
    {
        if (m_magic != kAlive)
            ++g_callsOnDeadTarget;
        ++g_methodCalls;
        m_sum += a + static_cast<long>(s.size()); // only touched on loop threads, one at a time per loop
    }

    Base::CScopedRunnableMethodFactory<CTarget>& Factory() { return m_factory; }

private:
    volatile int m_magic;
    std::atomic<long> m_sum{0};
    Base::CScopedRunnableMethodFactory<CTarget> m_factory;
};

// Counts the tasks made through factories too.
template <class T>
Base::CTask* Counted(T* task)
{
    ++g_tasksMade;
    struct CWrap : Base::CTask
    {
        explicit CWrap(T* t) : inner(t) {}
        ~CWrap() override { ++g_tasksDeleted; }
        void Run() override { inner->Run(); }
        std::unique_ptr<T> inner;
    };
    return new CWrap(task);
}

// A manager-like owner whose destructor waits while its tasks exist.
class CWaitingOwner
{
public:
    CWaitingOwner() : m_factory(this) {}
    ~CWaitingOwner()
    {
        while (m_factory.HasRefs())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Notify(int) { ++g_methodCalls; }
    Base::CScopedRunnableMethodFactory<CWaitingOwner> m_factory;
};

// ORKA_STRESS_SCALE multiplies the work (default 4).
int Scale()
{
    const char* s = std::getenv("ORKA_STRESS_SCALE");
    const int n = s ? std::atoi(s) : 4;
    return n > 0 ? n : 1;
}

} // namespace

TEST(Stress, ManyPostersTargetsDyingAndLoopsStoppingWhileBusy)
{
    const int kPosters = 8;
    const int kRounds = 300 * Scale();

    std::vector<std::unique_ptr<Base::CMessageLoopWorkThread>> loops;
    for (int i = 0; i < 3; ++i) {
        loops.emplace_back(new Base::CMessageLoopWorkThread);
        loops.back()->SetDelayInterval(1);
        ASSERT_TRUE(loops.back()->Start());
    }
    // A fourth loop is stopped and restarted while everybody posts to it.
    Base::CMessageLoopWorkThread flaky;
    flaky.SetDelayInterval(1);
    ASSERT_TRUE(flaky.Start());
    std::atomic<bool> posting{true};
    std::thread stopper([&] {
        int n = 0;
        while (posting.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            flaky.Stop();
            if (++n % 2 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            flaky.Start();
        }
    });

    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            std::mt19937 rng(1234 + p);
            for (int round = 0; round < kRounds; ++round) {
                Base::CMessageLoopWorkThread& loop = *loops[rng() % loops.size()];
                // Plain, priority and delay tasks.
                loop.PostTask(new CCountedTask);
                loop.PostPriorityTask(new CCountedTask);
                if (round % 5 == 0)
                    loop.PostDelayTask(new CCountedDelayTask(1 + rng() % 3), rng() % 3);
                flaky.PostTask(new CCountedTask);
                if (round % 7 == 0)
                    flaky.PostDelayTask(new CCountedDelayTask(2), 1);

                // A target whose methods wait in two loops while it is destroyed here.
                auto target = std::make_unique<CTarget>();
                for (int k = 0; k < 4; ++k) {
                    loop.PostTask(
                        Counted(target->Factory().NewRunnableMethod(&CTarget::Method, k, std::string("text"))));
                    flaky.PostTask(Counted(target->Factory().NewRunnableMethod(&CTarget::Method, k, std::string("x"))));
                }
                if (rng() % 2)
                    std::this_thread::yield();
                target.reset();

                // An entity released on the loop once nobody else holds it.
                Base::CScopedRefptr<CEntity> entity(new CEntity);
                Base::CScopedRefptr<CEntity> holder = entity; // a "UI item" still holding it
                loop.PostDelayTask(new CDestroyTask(entity));
                entity = nullptr;
                if (round % 3 == 0)
                    std::this_thread::yield();
                holder = nullptr;

                // An owner that waits for its queued notifications before dying.
                if (round % 25 == 0) {
                    CWaitingOwner owner;
                    for (int k = 0; k < 3; ++k)
                        loop.PostTask(owner.m_factory.NewRunnableMethod(&CWaitingOwner::Notify, k));
                }
            }
        });
    }
    for (auto& t : posters)
        t.join();
    posting = false;
    stopper.join();

    for (auto& loop : loops)
        EXPECT_TRUE(loop->WaitForIdle(TestSupport::ScaledMs(60000)));
    // A loop stopped while busy deletes what waits; destroying loops deletes the rest.
    flaky.PostTask(new CCountedTask);
    flaky.Stop();
    for (auto& loop : loops)
        loop->Stop();
    loops.clear();

    EXPECT_EQ(0, g_callsOnDeadTarget.load());
    EXPECT_EQ(g_tasksMade.load(), g_tasksDeleted.load());
    EXPECT_EQ(g_entitiesMade.load(), g_entitiesDeleted.load());
    EXPECT_GT(g_tasksRun.load(), 0);
    EXPECT_GT(g_methodCalls.load(), 0);
}

TEST(Stress, TargetsDestroyedOnOtherThreadsWhileTheirMethodsRun)
{
    // Methods of live targets run on the loop while other threads destroy
    // those targets: a destruction waits for a running method, and no method
    // starts after it.
    Base::CMessageLoopWorkThread loop;
    ASSERT_TRUE(loop.Start());
    const long deadBefore = g_callsOnDeadTarget.load();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200 * Scale(); ++i) {
                auto target = std::make_unique<CTarget>();
                for (int k = 0; k < 3; ++k)
                    loop.PostTask(target->Factory().NewRunnableMethod(&CTarget::Method, k, std::string("s")));
                std::this_thread::yield();
                target.reset();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(loop.WaitForIdle(TestSupport::ScaledMs(60000)));
    loop.Stop();
    EXPECT_EQ(deadBefore, g_callsOnDeadTarget.load());
}

TEST(Stress, InterruptedRequestsAnsweredFromAnotherThread)
{
    // The request flow of the protocol handlers: a reference-counted request
    // is handed to another thread, which may answer before the wait starts.
    struct CRequest : Base::CRefCountedThreadSafe<CRequest>, Base::CInterrupted
    {
        int answer = 0;
    };
    Base::CMessageLoopWorkThread gui;
    ASSERT_TRUE(gui.Start());
    struct CAnswerTask : Base::CTask
    {
        explicit CAnswerTask(const Base::CScopedRefptr<CRequest>& r) : request(r) {}
        void Run() override
        {
            request->answer = 42;
            request->Wakeup();
        }
        Base::CScopedRefptr<CRequest> request;
    };
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200 * Scale(); ++i) {
                Base::CScopedRefptr<CRequest> r(new CRequest);
                gui.PostTask(new CAnswerTask(r));
                if (r->TimedWait(30000) && r->answer == 42)
                    ++answered;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    gui.Stop();
    EXPECT_EQ(800 * Scale(), answered.load());
}
