// The time synchronisation thread on the test clock: one pass for each date,
// also when a slow pass jumps over the configured second, failures reported
// on the GUI thread.

#include <atomic>
#include <mutex>

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "ui/MainWindow/Common/SyncTimeMgr.h"
#include "tests/support/Slowdown.h"

namespace {

std::int64_t At(int day, const char* time)
{
    return QDateTime(QDate(2026, 3, day), QTime::fromString(QString::fromLatin1(time), "hh:mm:ss")).toSecsSinceEpoch();
}

struct Recorder
{
    std::atomic<int> passes{0};
    std::atomic<bool> onGuiThread{true};
    QStringList events;
};

} // namespace

TEST(SyncTimeMgrTest, OnePassEachDateAndFailuresOnTheGuiThread)
{
    Base::TimeUtil::CTestClock clock(At(1, "01:59:58"));
    Recorder record;
    std::mutex syncTimeMutex;
    QString syncTime = "02:00:00";

    CSyncTimeMgr sync;
    sync.SetCheckIntervalMs(2);
    std::atomic<int> checks{0};
    sync.SetSyncTimeSource([&] {
        std::lock_guard<std::mutex> lock(syncTimeMutex);
        ++checks;
        return syncTime;
    });
    sync.SetSyncPass([&](std::vector<std::string>& succeeded, std::vector<std::string>& failed) {
        succeeded = {"Recorder-8CH"};
        failed = {"Gate", "Lobby Cam"};
        ++record.passes;
    });
    UiDataController::CInformationMgr* info = UiDataController::CInformationMgr::Instance();
    QObject::connect(info, &UiDataController::CInformationMgr::SignalShowEventInfo, info, [&](const QString& text) {
        record.events << text;
        record.onGuiThread = record.onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });

    EXPECT_TRUE(sync.StartSync());
    EXPECT_FALSE(sync.StartSync()); // running: no second thread
    // Its first check sets where the next one counts from; a slow start must
    // not see the clock already moved on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return checks > 0; }, TestSupport::ScaledMs(5000)));
    QTest::qWait(30);
    EXPECT_EQ(record.passes, 0);

    // A slow pass: the next check comes 5 s later, past 02:00:00.
    clock.AdvanceSeconds(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !record.events.isEmpty(); }, TestSupport::ScaledMs(5000)));
    EXPECT_EQ(record.passes, 1);
    EXPECT_EQ(record.events, QStringList{"Gate Lobby Cam  device synchronization failed."});
    EXPECT_TRUE(record.onGuiThread);
    std::vector<std::string> names;
    sync.GetSucceededDevices(names);
    EXPECT_EQ(names, std::vector<std::string>{"Recorder-8CH"});

    // The same date again, after the clock was set back: nothing.
    clock.SetNow(At(1, "01:00:00"));
    QTest::qWait(20);
    clock.SetNow(At(1, "02:00:01"));
    QTest::qWait(30);
    EXPECT_EQ(record.passes, 1);

    // The next day, at a time changed meanwhile.
    {
        std::lock_guard<std::mutex> lock(syncTimeMutex);
        syncTime = "03:30:00";
    }
    clock.SetNow(At(2, "03:29:59"));
    QTest::qWait(20);
    clock.SetNow(At(2, "03:30:00"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.events.size() == 2; }, TestSupport::ScaledMs(5000)));
    EXPECT_EQ(record.passes, 2);

    sync.StopSync();
    EXPECT_FALSE(sync.isRunning());
    sync.StopSync(); // stopped: returns at once

    // No failed device: no notice.
    sync.SetSyncPass([&](std::vector<std::string>& succeeded, std::vector<std::string>& failed) {
        succeeded = {"Recorder-8CH"};
        failed.clear();
        ++record.passes;
    });
    clock.SetNow(At(3, "03:29:59"));
    EXPECT_TRUE(sync.StartSync());
    QTest::qWait(20);
    clock.SetNow(At(3, "03:30:00"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.passes == 3; }, TestSupport::ScaledMs(5000)));
    QTest::qWait(30);
    EXPECT_EQ(record.events.size(), 2);
    sync.StopSync();
}
