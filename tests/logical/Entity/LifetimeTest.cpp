// Observer lists, posted notifications and the delayed destruction of deleted entities.

#include <atomic>
#include <chrono>
#include <future>

#include "EntityTestSupport.h"
#include "logical/Entity/Entity.h"
#include "logical/Entity/ObserverList.h"

namespace entitytest {
namespace {

// These tests check who gets called, when, and on which thread, for observer lists, for entities
// handed to a delayed destroy task and for notifications posted to a loop. Observer tests call
// Notify directly and compare the recorded ids with the expected order. The entity and posting
// tests queue work on another thread, then call Drain before checking the atomics that the work
// writes.
struct Note
{
    int value;
};

class INoteObserver : public IBaseObserver
{
public:
    virtual void OnNote(const Note& note) = 0;
};

class NoteObserver : public INoteObserver
{
public:
    explicit NoteObserver(std::vector<int>* calls = nullptr, int id = 0) : calls(calls), id(id) {}
    void OnNote(const Note&) override
    {
        if (calls)
            calls->push_back(id);
        // Runs after the id is recorded, so a callback that removes this observer still leaves its
        // own call in the list.
        if (onNote)
            onNote();
    }
    std::vector<int>* calls;
    int id;
    std::function<void()> onNote;
};

TEST(ObserverListTest, NotifiesNewestFirstOncePerRegistration)
{
    CObserverList<INoteObserver> list;
    std::vector<int> calls;
    NoteObserver a(&calls, 1), b(&calls, 2);
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_FALSE(list.Remove(nullptr));
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    list.Notify(&INoteObserver::OnNote, Note{0});
    // Registrations were a, b, a, and the walk goes from newest to oldest, giving 1, 2, 1.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));

    calls.clear();
    EXPECT_TRUE(list.Remove(&a));
    list.Notify(&INoteObserver::OnNote, Note{0});
    // One Remove drops one registration, the newest: a, b remain, called as 2, 1. Dropping the
    // oldest would have given 1, 2.
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
}

TEST(ObserverListTest, RemoveDuringNotificationIsDeferredAndSkipsTheRemoved)
{
    CObserverList<INoteObserver> list;
    std::vector<int> calls;
    NoteObserver first(&calls, 1), second(&calls, 2);
    list.Add(&second);
    list.Add(&first); // first is called first
    // The first observer removes itself and the second one from inside the pass.
    first.onNote = [&] {
        EXPECT_TRUE(list.Remove(&first));
        EXPECT_TRUE(list.Remove(&second));
    };
    list.Notify(&INoteObserver::OnNote, Note{0});
    // The second observer was still due in this pass, so its missing id shows that removal takes
    // effect before the pass ends.
    EXPECT_EQ(calls, (std::vector<int>{1}));
    calls.clear();
    list.Notify(&INoteObserver::OnNote, Note{0});
    EXPECT_TRUE(calls.empty());
}

TEST(ObserverListTest, RemoveAndWaitReturnsOnlyAfterTheRunningNotification)
{
    CObserverList<INoteObserver> list;
    NoteObserver slow;
    std::promise<void> entered;
    std::atomic<bool> finished{false};
    slow.onNote = [&] {
        // A promise can be set only once, so this observer must be notified a single time; a
        // second call would throw.
        entered.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    };
    list.Add(&slow);
    std::thread notifier([&] { list.Notify(&INoteObserver::OnNote, Note{0}); });
    // Without this wait the removal could come before the notification starts, and the callback
    // might never run.
    entered.get_future().wait();
    EXPECT_TRUE(list.RemoveAndWait(&slow));
    // Checked before the join, so only the wait inside RemoveAndWait can account for the flag
    // being set.
    EXPECT_TRUE(finished);
    notifier.join();
}

// An entity that tells on which thread it is destroyed.
class ProbeEntity : public CEntity
{
public:
    // Both pointers are written by the destructor, so their targets must outlive the last
    // reference to the entity.
    ProbeEntity(std::atomic<bool>* destroyed, std::thread::id* thread)
        : CEntity(5), m_destroyed(destroyed), m_thread(thread)
    {}

protected:
    // The thread id is stored before the atomic flag, so a test that sees the flag set can read
    // the id.
    ~ProbeEntity() override
    {
        *m_thread = std::this_thread::get_id();
        *m_destroyed = true;
    }

private:
    std::atomic<bool>* m_destroyed;
    std::thread::id* m_thread;
};

TEST(DestroyEntityTaskTest, KeepsADeletedEntityWhileHeldAndDestroysItOnTheNotifyLoop)
{
    std::atomic<bool> destroyed{false};
    std::thread::id destroyedOn;
    Base::CScopedRefptr<CEntity> held(new ProbeEntity(&destroyed, &destroyedOn));
    CDestroyEntityTask::Post(held);
    EXPECT_FALSE(held->IsValid());
    EXPECT_EQ(held->GetID(), 5);

    // Gives the destroy task time to run while the test still holds its reference.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(destroyed) << "destroyed while still held";

    held = nullptr;
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(destroyed);
    EXPECT_NE(destroyedOn, std::this_thread::get_id());
}

TEST(DestroyEntityTaskTest, AnEntityHeldByNobodyElseGoesAtTheFirstRun)
{
    std::atomic<bool> destroyed{false};
    std::thread::id destroyedOn;
    // The temporary reference ends with this statement, so the test itself no longer holds the
    // entity when it drains.
    CDestroyEntityTask::Post(Base::CScopedRefptr<CEntity>(new ProbeEntity(&destroyed, &destroyedOn)));
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(destroyed);
}

class Poster
{
public:
    explicit Poster(std::atomic<int>* runs) : runs(runs), m_factory(this) {}
    void Post(int value) { PostNotifyTask(m_factory, &Poster::Run, Note{value}); }
    void Run(const Note&) { ++*runs; }
    std::atomic<int>* runs;

private:
    // Bound to this object and destroyed with it, which is what ties posted tasks to the poster's
    // lifetime.
    Base::CScopedRunnableMethodFactory<Poster> m_factory;
};

TEST(PostedNotificationTest, ATaskWhoseOwnerIsGoneDoesNothing)
{
    // Hold the loop so that the task waits behind it.
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    struct Blocker : Base::CTask
    {
        std::shared_future<void> gate;
        void Run() override { gate.wait(); }
    };
    auto* blocker = new Blocker;
    blocker->gate = gate;
    NotifyLoop().PostTask(blocker);

    std::atomic<int> runs{0};
    {
        // The inner scope destroys the poster while its task is still queued behind the blocker;
        // the gate opens only afterwards.
        Poster poster(&runs);
        poster.Post(1);
    }
    release.set_value();
    ASSERT_TRUE(Drain());
    EXPECT_EQ(runs, 0);

    Poster alive(&runs);
    alive.Post(2);
    // Drains while the second poster is still in scope, so its task runs and the count goes from 0
    // to 1.
    ASSERT_TRUE(Drain());
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace entitytest
