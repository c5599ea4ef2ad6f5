// The alarm log on a volume that refuses its writes (planned faults, on any
// machine): the refused alarm rows are kept, the operator is told once with
// the true cause (a full volume and its free bytes, a read-only folder) and
// what to do, and once the volume takes writes again every kept row is
// stored, once, and he is told so; at the exit he may give the volume room
// before the kept rows wait for the next start, and is told how many alarms
// and notations wait. A process of its own: the Local connection is opened
// once per process.

#include <gtest/gtest.h>

#include "UiDataController/AlarmStoreNotice.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Local/LocalLog.h"
#include "tests/platform/UiDataController/AlarmStoreSupport.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/MediaWait.h"
#include "tests/support/Slowdown.h"
#include "tests/support/TestFolder.h"

using namespace orka6300;
using UiDataController::CAlarmStoreNotice;

namespace {

using namespace alarmstoretest;

QStringList Texts(const CSink& sink)
{
    QStringList texts;
    for (const Notice& notice : sink.notices)
        texts << notice.text;
    return texts;
}

// The exit counts notations apart from alarms, each as English counts.
TEST(AlarmStoreRefusedTest, KeptAlarmsAndNotationsAreCountedApart)
{
    const struct
    {
        int alarms, notations;
        const char* says;
    } cases[] = {
        {1, 0, "1 alarm"},
        {2, 0, "2 alarms"},
        {0, 1, "1 alarm notation"},
        {0, 3, "3 alarm notations"},
        {2, 1, "2 alarms and 1 alarm notation"},
        {1, 2, "1 alarm and 2 alarm notations"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAlarmStoreNotice::KeptText(c.alarms, c.notations), QString(c.says));
}

TEST(AlarmStoreRefusedTest, KeptAlarmsAreToldWithTheCauseAndStoredOnceTheVolumeTakesThem)
{
    testsupport::InstallFaultVfs();
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string local = folder.Path("Local");
    const QString head =
        QString::fromStdString("Alarms are not being stored: the local log cannot be written: " + local);
    GetLocalDataHolder()->Init();
    CLocalLog* store = GetLocalDataHolder()->GetLocalLog();
    CSink sink;
    UiDataController::InstallInformationSink(&sink);
    CLocal localData;
    CPublicClientController controller;
    controller.InitController(nullptr, &localData, nullptr, nullptr);

    struct Case
    {
        const char* label;
        ZUT_Fault fault;
        QString says;
    } const cases[] = {
        {"full volume", ZUT_FAULT_FULL,
         head + ". The volume holding it is full (0 bytes free). Free space on it, then the kept alarms are stored (a "
                "stop keeps them for the next start)."},
        {"read-only volume", ZUT_FAULT_READ_ONLY,
         head + ". Its folder is on a read-only volume. Make the folder writable, then the kept alarms are stored (a "
                "stop keeps them for the next start)."},
    };
    int element = 0;
    for (const Case& c : cases) {
        sink.notices.clear();
        {
            testsupport::CRefusingVolume volume(folder.Path(), c.fault, 0);
            for (int wake = 0; wake < 3; ++wake) {
                ASSERT_TRUE(store->InsertAlarmLog(AlarmRow(element++)));
                store->Flush();
            }
            ASSERT_TRUE(TestSupport::WaitFor([&] { return !sink.notices.empty(); })) << c.label;
            EXPECT_EQ(QStringList{c.says}, Texts(sink)) << c.label;
        }
        ASSERT_TRUE(TestSupport::WaitFor([&] { return sink.notices.size() == 2; }, 30000)) << c.label;
        EXPECT_EQ(sink.notices[1].text, CAlarmStoreNotice::StoredAgainText()) << c.label;
        store->Flush();
        // Every row once.
        const std::string mine = " FROM AlarmLog WHERE UserName = 'operator' AND DeviceName = 'Recorder'";
        EXPECT_EQ(localdata_test::Scalar(local, "SELECT count(*)" + mine), element) << c.label;
        EXPECT_EQ(localdata_test::Scalar(local, "SELECT count(DISTINCT ElementID)" + mine), element) << c.label;
    }

    // At the exit the operator is asked to give the log room, told how many
    // alarms and notations wait and why: Cancel leaves them to the next
    // start, OK after freeing space stores them.
    const QString exit = "The local log could not store 2 alarms and 1 alarm notation. They are kept for the next "
                         "start if the program exits now. The local log cannot be written: " +
                         QString::fromStdString(local) +
                         ". The volume holding it is full (0 bytes free). Free space on it, then choose OK to store "
                         "them now, or Cancel to exit and store them at the next start.";
    QStringList asked;
    {
        testsupport::CRefusingVolume volume(folder.Path(), ZUT_FAULT_FULL, 0);
        CAlarmLogRecord last;
        for (int wake = 0; wake < 2; ++wake) {
            last = AlarmRow(element++);
            ASSERT_TRUE(store->InsertAlarmLog(last));
            store->Flush();
        }
        ASSERT_TRUE(store->UpdateAlarmLogComment("seen", last.LogType, last.OccurTime, last.DeviceID,
                                                 last.DeviceCategory, last.ElementType, last.ElementID));
        store->Flush();
        EXPECT_FALSE(CAlarmStoreNotice::StoreKeptAtExit(store, [&](const QString& text) {
            asked << text;
            return false;
        }));
        EXPECT_EQ(QStringList{exit}, asked);
        EXPECT_TRUE(CAlarmStoreNotice::StoreKeptAtExit(store, [&](const QString& text) {
            asked << text;
            ZUT_ClearFaults();
            return true;
        }));
    }
    EXPECT_EQ((QStringList{exit, exit}), asked);
    EXPECT_EQ(localdata_test::Scalar(local, "SELECT count(*) FROM AlarmLog WHERE DeviceName = 'Recorder'"), element);
    EXPECT_EQ(localdata_test::Scalar(local, "SELECT count(*) FROM AlarmLog WHERE Comment = 'seen'"), 1);
    // Nothing kept: nothing asked.
    EXPECT_TRUE(CAlarmStoreNotice::StoreKeptAtExit(store, [](const QString&) { return false; }));

    controller.UninitController();
    UiDataController::InstallInformationSink(nullptr);
    GetLocalDataHolder()->Uninit();
}

} // namespace
