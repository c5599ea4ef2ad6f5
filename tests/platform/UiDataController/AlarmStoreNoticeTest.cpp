// The operator is told when alarms stop being stored (the local log on a
// full volume: a size-limited folder, tmpfs, which needs root to mount) and
// when storing resumes, once each way, on the GUI thread, while the client
// controller watches the store. A process of its own: the Local connection
// is opened once per process.

#include <gtest/gtest.h>

#include "UiDataController/AlarmStoreNotice.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Local/LocalLog.h"
#include "tests/platform/UiDataController/AlarmStoreSupport.h"
#include "tests/support/MediaWait.h"
#include "tests/support/TestFolder.h"

using namespace orka6300;
using UiDataController::CAlarmStoreNotice;

namespace {

using namespace alarmstoretest;

TEST(AlarmStoreNoticeTest, TheOperatorIsToldOnceEachWayWhileTheControllerWatches)
{
    localdata_test::CSmallVolume volume("8m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "no size-limited folder: mounting a tmpfs needs root";
    }
    ASSERT_TRUE(volume.HoldProgramDatabases());
    const std::string dir = volume.Path() + "/";
    GetLocalDataHolder()->Init();
    CLocalLog* store = GetLocalDataHolder()->GetLocalLog();
    CSink sink;
    UiDataController::InstallInformationSink(&sink);
    CLocal local;
    CPublicClientController controller;
    controller.InitController(nullptr, &local, nullptr, nullptr);

    int element = 0;
    {
        localdata_test::CVolumeFiller filler(dir + "filler");
        for (int wake = 0; wake < 3; ++wake) {
            ASSERT_TRUE(store->InsertAlarmLog(AlarmRow(element++)));
            store->Flush();
        }
        ASSERT_TRUE(TestSupport::WaitFor([&] { return !sink.notices.empty(); }));
        TestSupport::RunEventsFor(200);
        ASSERT_EQ(sink.notices.size(), 1u);
        EXPECT_TRUE(sink.notices[0].text.startsWith(
            QString::fromStdString("Alarms are not being stored: the local log cannot be written: " + dir +
                                   "Local. The volume holding it is full (")))
            << sink.notices[0].text.toStdString();
    }
    ASSERT_TRUE(TestSupport::WaitFor([&] { return sink.notices.size() == 2; }, 30000));
    EXPECT_EQ(sink.notices[1].text, CAlarmStoreNotice::StoredAgainText());
    for (const Notice& notice : sink.notices) {
        EXPECT_TRUE(notice.event) << "the notice is also a client event";
        EXPECT_TRUE(notice.guiThread);
    }

    // Once the controller stops watching, the store tells nobody (and calls
    // no object that has gone).
    controller.UninitController();
    {
        localdata_test::CVolumeFiller filler(dir + "filler");
        ASSERT_TRUE(store->InsertAlarmLog(AlarmRow(element++)));
        store->Flush();
    }
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] { return localdata_test::Scalar(dir + "Local", "SELECT count(*) FROM AlarmLog") == element; }, 30000));
    TestSupport::RunEventsFor(100);
    EXPECT_EQ(sink.notices.size(), 2u);

    UiDataController::InstallInformationSink(nullptr);
    GetLocalDataHolder()->Uninit();
}

} // namespace
