// Races planted in our code beside Qt's hand-overs that the suite's
// suppressions name must be reported by ThreadSanitizer under them: a member
// slot reached through a queued connection (the network data hub's pattern),
// a copy of our record made by a queued signal, a list of ours written by
// two threads, a thread of ours that owns a wait condition destroyed after
// its join, a task of ours on Qt's global thread pool. The suppressions may
// hide Qt's own hand-overs, never code of ours; and a queued signal's copies
// of our records and lists, handed over as they are made, are not taken for
// races. Each plant runs in a child process of this program, whose report is
// read here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <QList>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "Base/HandOver.h"
#include "Base/QtMetaType.h"
#include "Base/RefCounted.h"
#include "tests/support/Slowdown.h"

namespace racetest {

const char kPlant[] = "ORKA6300_PLANT_RACE";

class CRequest : public Base::CRefCountedThreadSafe<CRequest>
{
public:
    int value = 0;
};
typedef Base::CScopedRefptr<CRequest> RequestRef;

// A record of ours whose copies are counted where the test can race on it.
int g_copies = 0;

class CRecord
{
public:
    CRecord() = default;
    CRecord(std::string text, int value) : text(std::move(text)), value(value) {}
    CRecord(const CRecord& other);
    CRecord& operator=(const CRecord&) = default;

    std::string text;
    int value = 0;
};

__attribute__((noinline)) CRecord::CRecord(const CRecord& other) : text(other.text), value(other.value) { ++g_copies; }

} // namespace racetest

ORKA_DECLARE_METATYPE(racetest::RequestRef)
ORKA_DECLARE_METATYPE(racetest::CRecord)

namespace racetest {

class CPlantedHub : public QObject
{
    Q_OBJECT
public:
    CPlantedHub()
    {
        Base::RegisterMetaType<RequestRef>("RequestRef");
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
    if (std::getenv(kPlant) == nullptr) {
        GTEST_SKIP() << "run by RacesOfOursAreReported";
    }
    CPlantedHub hub;
    RequestRef request(new CRequest);
    std::thread sender([&] {
        hub.Poke(request);
        request->value = 1;
    });
    while (!hub.taken)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sender.join();
}

// Receives records and lists of them from other threads.
class CRecordHub : public QObject
{
    Q_OBJECT
public:
    CRecordHub()
    {
        Base::RegisterMetaType<CRecord>("racetest::CRecord");
        Base::RegisterMetaType<QList<CRecord>>("QList<racetest::CRecord>");
        connect(this, &CRecordHub::SignalRecord, this, &CRecordHub::OnRecord);
        connect(this, &CRecordHub::SignalRecords, this, &CRecordHub::OnRecords);
    }
    void WaitFor(int calls)
    {
        while (taken < calls)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::atomic<int> taken{0};
    std::string seen;
    int sum = 0;

signals:
    void SignalRecord(const racetest::CRecord& record);
    void SignalRecords(const QList<racetest::CRecord>& records);

private slots:
    void OnRecord(const CRecord& record)
    {
        seen += record.text;
        sum += record.value;
        ++taken;
    }
    void OnRecords(const QList<CRecord>& records)
    {
        for (const CRecord& record : records) {
            seen += record.text;
            sum += record.value;
        }
        ++taken;
    }
};

// The queued signal's copy of the record races with this thread's write.
TEST(QueuedSlotRaceTest, PlantedRaceInACopy)
{
    if (std::getenv(kPlant) == nullptr) {
        GTEST_SKIP() << "run by RacesOfOursAreReported";
    }
    CRecordHub hub;
    const CRecord record("copied", 1);
    std::thread sender([&] { emit hub.SignalRecord(record); });
    g_copies = 10; // races with the copy constructor's count
    hub.WaitFor(1);
    sender.join();
}

// Another thread writes an element of a list of ours (its block grown by
// Qt) that this thread reads.
TEST(QueuedSlotRaceTest, PlantedRaceOnAList)
{
    if (std::getenv(kPlant) == nullptr) {
        GTEST_SKIP() << "run by RacesOfOursAreReported";
    }
    QList<int> shared;
    for (int i = 0; i < 100; ++i)
        shared.append(i);
    std::thread other([&] {
        shared[50] = 1; // races with the read below
    });
    volatile int seen = shared.at(50);
    (void)seen;
    other.join();
}

// Records and a list filled on another thread and handed through queued
// signals, read and destroyed here: a legitimate hand-over.
TEST(QueuedSlotRaceTest, HandOverOfOurRecords)
{
    if (std::getenv(kPlant) == nullptr) {
        GTEST_SKIP() << "run by QueuedHandOverIsNotARace";
    }
    CRecordHub hub;
    std::thread sender([&] {
        const CRecord record("a record longer than a short string's room", 1);
        QList<CRecord> records;
        for (int i = 0; i < 50; ++i)
            records.append(CRecord("a listed record longer than a short string's room", 2));
        emit hub.SignalRecord(record);
        emit hub.SignalRecords(records);
    });
    hub.WaitFor(2);
    sender.join();
    EXPECT_EQ(hub.sum, 1 + 50 * 2);
    EXPECT_EQ(hub.seen.size(), 42u + 50u * 49u);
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
        value = 1; // races with Peek
        QMutexLocker lock(&mutex);
        done.wakeAll();
    }
};

TEST(QueuedSlotRaceTest, PlantedRaceBesideAWaitCondition)
{
    if (std::getenv(kPlant) == nullptr) {
        GTEST_SKIP() << "run by RacesOfOursAreReported";
    }
    auto* worker = new CPlantedWorker;
    worker->start();
    while (!worker->started)
        std::this_thread::yield();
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
    if (std::getenv(kPlant) == nullptr) {
        GTEST_SKIP() << "run by RacesOfOursAreReported";
    }
    static int shared = 0;
    QThreadPool::globalInstance()->start(new CPlantedTask(shared));
    shared = 1;
    QThreadPool::globalInstance()->waitForDone();
}

// Runs one plant in a child process; returns what it printed on stderr.
QString RunPlant(const char* test, int* exitCode = nullptr)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPlant, "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QueuedSlotRaceTest.") + test});
    EXPECT_TRUE(child.waitForFinished(TestSupport::ScaledMs(60000))) << test;
    if (exitCode != nullptr)
        *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return QString::fromLocal8Bit(child.readAllStandardError());
}

TEST(QueuedSlotRaceTest, RacesOfOursAreReported)
{
#if !defined(ORKA_TSAN)
    GTEST_SKIP() << "ThreadSanitizer builds only";
#endif
    const struct
    {
        const char* test;
        const char* ours; // a frame of ours the report names
    } planted[] = {
        {"PlantedRace", "OnPoke"},
        {"PlantedRaceInACopy", "CRecord::CRecord"},
        {"PlantedRaceOnAList", "PlantedRaceOnAList"},
        {"PlantedRaceBesideAWaitCondition", "CPlantedWorker::run"},
        {"PlantedRaceInAPoolTask", "CPlantedTask::run"},
    };
    for (const auto& race : planted) {
        const QString report = RunPlant(race.test);
        EXPECT_TRUE(report.contains("ThreadSanitizer: data race")) << race.test << "\n" << report.toStdString();
        EXPECT_TRUE(report.contains(race.ours)) << race.test << "\n" << report.toStdString();
    }
}

TEST(QueuedSlotRaceTest, QueuedHandOverIsNotARace)
{
    int exitCode = -1;
    const QString report = RunPlant("HandOverOfOurRecords", &exitCode);
    EXPECT_EQ(exitCode, 0) << report.toStdString();
    EXPECT_FALSE(report.contains("ThreadSanitizer")) << report.toStdString();
}

} // namespace racetest

#include "QueuedSlotRaceTest.moc"
