// A race planted in a member slot reached through a queued connection, the
// network data hub's pattern, must be reported by ThreadSanitizer under the
// suppressions the suite runs with: they may hide Qt's own hand-overs, never
// a slot of ours. The planted race runs in a child process of this program,
// whose report is read here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QThread>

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
        GTEST_SKIP() << "run by RaceInAQueuedSlotIsReported";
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

TEST(QueuedSlotRaceTest, RaceInAQueuedSlotIsReported)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer builds only";
#endif
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPlant, "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=QueuedSlotRaceTest.PlantedRace"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString report = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_TRUE(report.contains("ThreadSanitizer: data race")) << report.toStdString();
    EXPECT_TRUE(report.contains("OnPoke")) << report.toStdString();
}

} // namespace racetest

#include "QueuedSlotRaceTest.moc"
