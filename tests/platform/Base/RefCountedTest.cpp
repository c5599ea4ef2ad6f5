/*
 * Tests object lifetime helpers: the counted pointer CScopedRefptr, weak references with their
 * owner, and CSingleton. The pointer tests watch two numbers, the count held in the object and
 * g_destroyed, which tells when the object really went away. They cover copies, moves, threads and
 * a queued Qt signal. Classes with Q_OBJECT are defined in this .cpp, so the .moc include at the
 * end is needed to link.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>
#include <thread>
#include <vector>

#include "Base/QtMetaType.h"
#include "Base/RefCounted.h"
#include "Base/Singleton.h"
#include "Base/WeakReference.h"

namespace {

// Shared by the RefCounted tests, each of which sets it to zero first; a test that forgets would
// see earlier deletions.
std::atomic<int> g_destroyed{0};

class CThing : public Base::CRefCountedThreadSafe<CThing>
{
public:
    explicit CThing(int id = 0) : m_id(id) {}
    // Virtual so that a CDerivedThing released through a pointer to CThing is destroyed
    // completely.
    virtual ~CThing() { ++g_destroyed; }
    int Id() const { return m_id; }

private:
    int m_id;
};

class CDerivedThing : public CThing
{
public:
    CDerivedThing() : CThing(7) {}
};

} // namespace

// Makes the pointer type known to Qt's meta-type system, which the queued signal test below
// depends on.
ORKA_DECLARE_METATYPE(Base::CScopedRefptr<CThing>)

TEST(RefCounted, CountsAndDeletesAtZero)
{
    g_destroyed = 0;
    Base::CScopedRefptr<CThing> a(new CThing(1));
    EXPECT_EQ(1, a->RefCount());
    {
        Base::CScopedRefptr<CThing> b = a;
        EXPECT_EQ(2, a->RefCount());
        EXPECT_TRUE(b == a);
    }
    EXPECT_EQ(1, a->RefCount());
    EXPECT_EQ(0, g_destroyed.load());
    // Assigning null drops the last reference, so the deletion happens here and not at the end of
    // the scope.
    a = nullptr;
    EXPECT_EQ(1, g_destroyed.load());
    EXPECT_FALSE(a);
    EXPECT_TRUE(a.get() == nullptr);
}

TEST(RefCounted, EmptyBoolGetArrowAndDerivedToBase)
{
    g_destroyed = 0;
    Base::CScopedRefptr<CThing> empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == nullptr);

    Base::CScopedRefptr<CDerivedThing> d(new CDerivedThing);
    Base::CScopedRefptr<CThing> base = d; // derived to base
    EXPECT_TRUE(base);
    EXPECT_EQ(7, base->Id());
    EXPECT_EQ(7, (*base).Id());
    // Pointers of different static types share one count, because it lives in the object and not
    // in the pointer.
    EXPECT_EQ(2, d->RefCount());
    EXPECT_EQ(static_cast<CThing*>(d.get()), base.get());
    base = d; // self-equal assignment keeps the count
    EXPECT_EQ(2, d->RefCount());
    d = nullptr;
    EXPECT_EQ(0, g_destroyed.load());
    base.reset();
    EXPECT_EQ(1, g_destroyed.load()); // deleted through the virtual destructor
}

TEST(RefCounted, SelfAssignmentAndMove)
{
    g_destroyed = 0;
    Base::CScopedRefptr<CThing> a(new CThing);
    Base::CScopedRefptr<CThing>& alias = a;
    // Releasing the old object before taking the new one would bring the count from 1 to 0 here
    // and delete the object still in use.
    a = alias;
    EXPECT_EQ(1, a->RefCount());
    Base::CScopedRefptr<CThing> b(std::move(a));
    // Reading a after the move is deliberate: a move hands the reference over, leaving the source
    // empty and the count at 1.
    EXPECT_FALSE(a);
    EXPECT_EQ(1, b->RefCount());
    Base::CScopedRefptr<CThing>& self = b;
    // A move to itself must not drop the only reference; the check below would then see a
    // deletion.
    b = std::move(self);
    EXPECT_EQ(0, g_destroyed.load());
}

TEST(RefCounted, ManyThreadsCopyAndRelease)
{
    g_destroyed = 0;
    {
        Base::CScopedRefptr<CThing> shared(new CThing);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // Capturing by value gives each thread a reference of its own. Every round adds two
            // references and drops them again, 80000 rounds over 8 threads, so an update that is
            // not atomic would likely leave a wrong count.
            threads.emplace_back([shared] {
                for (int i = 0; i < 10000; ++i) {
                    Base::CScopedRefptr<CThing> copy = shared;
                    Base::CScopedRefptr<CThing> other;
                    other = copy;
                }
            });
        }
        for (auto& t : threads)
            t.join();
        // The joined threads have given up their copies, which leaves just the local pointer.
        EXPECT_EQ(1, shared->RefCount());
    }
    EXPECT_EQ(1, g_destroyed.load());
}

namespace {
class CSender : public QObject
{
    Q_OBJECT
signals:
    void SignalThing(const Base::CScopedRefptr<CThing>& thing);
};

class CReceiver : public QObject
{
    Q_OBJECT
public:
    int received = 0;
    int id = -1;
public slots:
    void OnThing(const Base::CScopedRefptr<CThing>& thing)
    {
        ++received;
        id = thing->Id();
    }
};
} // namespace

TEST(RefCounted, TravelsInQueuedSignal)
{
    g_destroyed = 0;
    // A queued connection copies its arguments into an event, and Qt can do that only for types
    // registered at run time.
    Base::RegisterMetaType<Base::CScopedRefptr<CThing>>("Base::CScopedRefptr<CThing>");
    CSender sender;
    CReceiver receiver;
    // Sender and receiver live in the same thread, where the default connection would call the
    // slot at once; queuing must be asked for.
    QObject::connect(&sender, &CSender::SignalThing, &receiver, &CReceiver::OnThing, Qt::QueuedConnection);
    {
        Base::CScopedRefptr<CThing> thing(new CThing(42));
        emit sender.SignalThing(thing);
    }
    // The queued copy keeps the object alive until the slot has run.
    EXPECT_EQ(0, g_destroyed.load());
    // Delivers the event and then destroys it, and with it the last reference, hence the one
    // deletion counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(1, receiver.received);
    EXPECT_EQ(42, receiver.id);
    EXPECT_EQ(1, g_destroyed.load());
}

TEST(WeakReference, OwnerInvalidatesAndCountsRefs)
{
    Base::details::CWeakReferenceOwner owner;
    EXPECT_FALSE(owner.HasRefs());
    Base::details::CWeakReference empty;
    EXPECT_FALSE(empty.IsValid());
    {
        Base::details::CWeakReference r = owner.GetRef();
        EXPECT_TRUE(r.IsValid());
        EXPECT_TRUE(owner.HasRefs());
        Base::details::CWeakReference copy = r;
        EXPECT_TRUE(copy.IsValid());
        // Invalidates every reference handed out so far, copies included, and lets the owner start
        // over: it has no references until GetRef is called again.
        owner.Invalidate();
        EXPECT_FALSE(r.IsValid());
        EXPECT_FALSE(copy.IsValid());
        EXPECT_FALSE(owner.HasRefs());
        Base::details::CWeakReference fresh = owner.GetRef();
        EXPECT_TRUE(fresh.IsValid());
    }
    // The block's end destroyed the fresh reference, so the owner is without references though it
    // was not invalidated again.
    EXPECT_FALSE(owner.HasRefs());
}

TEST(WeakReference, OwnerDestructionInvalidates)
{
    // Declared outside the block so that it outlives the owner; asking it afterwards must still
    // work and answer false.
    Base::details::CWeakReference r;
    {
        Base::details::CWeakReferenceOwner owner;
        r = owner.GetRef();
        EXPECT_TRUE(r.IsValid());
    }
    EXPECT_FALSE(r.IsValid());
}

namespace {
// Never reset, since a singleton is made once per process.
std::atomic<int> g_singletonsMade{0};
class CLazy
{
public:
    CLazy() { ++g_singletonsMade; }
    int value = 5;
};

class CSelfSingleton : public Base::CSingleton<CSelfSingleton>
{
    // The constructor is private, so the base needs friendship to create the object.
    friend class Base::CSingleton<CSelfSingleton>;
    CSelfSingleton() = default;

public:
    int Answer() const { return 42; }
};
} // namespace

TEST(Singleton, CreatedOnceUnderRace)
{
    std::vector<std::thread> threads;
    std::vector<CLazy*> seen(16, nullptr);
    // Each thread writes to its own element of a vector sized beforehand, so no lock is needed;
    // the join makes the results visible here.
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Base::CSingleton<CLazy>::Instance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(1, g_singletonsMade.load());
    for (CLazy* p : seen)
        EXPECT_EQ(seen[0], p);
    EXPECT_EQ(5, Base::CSingleton<CLazy>::Instance().value);
    // Both spellings, through the base template and through the derived class, lead to the same
    // Instance().
    EXPECT_EQ(42, Base::CSingleton<CSelfSingleton>::Instance().Answer());
    EXPECT_EQ(42, CSelfSingleton::Instance().Answer());
}

#include "RefCountedTest.moc"
