// Races planted in our code beside Qt's hand-overs that the suite's
// suppressions name must be reported by ThreadSanitizer under them: a member
// slot reached through a queued connection (the network data hub's pattern),
// a thread of ours that owns a wait condition destroyed after its join, a
// task of ours on Qt's global thread pool. The suppressions may hide Qt's own
// hand-overs, never code of ours. Each planted race runs in a child process
// of this program, whose report is read here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "Base/HandOver.h"
#include "Base/QtMetaType.h"
#include "Base/RefCounted.h"

namespace racetest {

const char kPlant[] = "ORKA6300_PLANT_RACE";

class CRequest : public Base::CRefCountedThreadSafe<CRequest>
{
public:
    int value = 0;
};
typedef Base::CScopedRefptr<CRequest> RequestRef;

} // namespace racetest

Q_DECLARE_METATYPE(racetest::RequestRef)

namespace racetest {

class CPlantedHub : public QObject
{
    Q_OBJECT
public:
    CPlantedHub()
    {
        qRegisterMetaType<RequestRef>("RequestRef");
        connect(this, &CPlantedHub::SignalPoke, this, &CPlantedHub::OnPoke);
    }
    void Poke(const RequestRef& request)
    {
        Base::HandOver(request.get());
        emit SignalPoke(request);
    }
    std::atomic<bool> taken{false};

signals:
    void SignalPoke(const RequestRef& request);

private slots:
    void OnPoke(const RequestRef& request)
    {
        Base::TakeOver(request.get());
        request->value = 2; // races with the sender's write after its hand-over
        taken = true;
    }
};

TEST(QueuedSlotRaceTest, PlantedRace)
{
    if (std::getenv(kPlant) == nullptr)
        GTEST_SKIP() << "run by RacesOfOursAreReported";
    CPlantedHub hub;
    RequestRef request(new CRequest);
    std::thread sender([&] {
        hub.Poke(request);
        QThread::msleep(50);
        request->value = 1;
    });
    while (!hub.taken)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sender.join();
}

// A thread of ours holding a wait condition, which is destroyed with it
// after the join; run() writes a member the owner reads unguarded.
class CPlantedWorker : public QThread
{
public:
    std::atomic<bool> started{false};
    int value = 0;
    QMutex mutex;
    QWaitCondition done;

    int Peek() const { return value; }

protected:
    void run() override
    {
        started = true;
        QThread::msleep(50);
        value = 1; // races with Peek
        QMutexLocker lock(&mutex);
        done.wakeAll();
    }
};

TEST(QueuedSlotRaceTest, PlantedRaceBesideAWaitCondition)
{
    if (std::getenv(kPlant) == nullptr)
        GTEST_SKIP() << "run by RacesOfOursAreReported";
    auto* worker = new CPlantedWorker;
    worker->start();
    while (!worker->started)
        std::this_thread::yield();
    QThread::msleep(100);
    volatile int seen = worker->Peek();
    (void)seen;
    worker->wait();
    delete worker;
}

// A task of ours on Qt's global thread pool (torn down at exit) that writes
// what the starting thread writes too.
class CPlantedTask : public QRunnable
{
public:
    explicit CPlantedTask(int& shared) : m_shared(shared) {}
    void run() override { m_shared = 2; } // races with the starter's write

private:
    int& m_shared;
};

TEST(QueuedSlotRaceTest, PlantedRaceInAPoolTask)
{
    if (std::getenv(kPlant) == nullptr)
        GTEST_SKIP() << "run by RacesOfOursAreReported";
    static int shared = 0;
    QThreadPool::globalInstance()->start(new CPlantedTask(shared));
    QThread::msleep(50);
    shared = 1;
    QThreadPool::globalInstance()->waitForDone();
}

TEST(QueuedSlotRaceTest, RacesOfOursAreReported)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer builds only";
#endif
    const struct
    {
        const char* test;
        const char* ours; // a frame of ours the report names
    } planted[] = {
        {"PlantedRace", "OnPoke"},
        {"PlantedRaceBesideAWaitCondition", "CPlantedWorker::run"},
        {"PlantedRaceInAPoolTask", "CPlantedTask::run"},
    };
    for (const auto& race : planted) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kPlant, "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=QueuedSlotRaceTest.") + race.test});
        ASSERT_TRUE(child.waitForFinished(60000)) << race.test;
        const QString report = QString::fromLocal8Bit(child.readAllStandardError());
        EXPECT_TRUE(report.contains("ThreadSanitizer: data race")) << race.test << "\n" << report.toStdString();
        EXPECT_TRUE(report.contains(race.ours)) << race.test << "\n" << report.toStdString();
    }
}

} // namespace racetest

#include "QueuedSlotRaceTest.moc"
