// The time synchronisation over the device manager on the demo installation:
// the clocks are set from the thread, the notices come on the GUI thread, and
// a stop while a pass waits for the GUI thread does not hang.

#include <atomic>

#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "tests/support/ClientControllerFixture.h"
#include "UiDataController/Models/DeviceManager.h"
#include "ui/MainWindow/Common/SyncTimeMgr.h"

class SyncTimeDevicesTest : public ClientControllerFixture
{};

TEST_F(SyncTimeDevicesTest, SetsTheDemoDevicesClocksAtTheConfiguredTime)
{
    CDeviceManager manager(m_controller);
    std::vector<int> all;
    ASSERT_TRUE(assembly::WaitFor([&] {
        std::vector<IAbstractDevice*> devices;
        manager.GetEncodeDevices(devices);
        for (IAbstractDevice* device : devices)
            if (device->GetLoginID() < 0)
                return false;
        return !devices.empty();
    }));
    manager.GetAllDeviceIds(all);

    std::atomic<bool> entered{false};
    CSyncTimeMgr sync;
    sync.SetCheckIntervalMs(20);
    // The configured time is the second in which the thread looks: due at
    // its first look (or the first of the next second), however late a busy
    // machine lets the thread start.
    sync.SetSyncTimeSource([] { return QString::fromStdString(Base::TimeUtil::TimeT2StrTime(Base::TimeUtil::Now())); });
    sync.SetSyncPass([&](std::vector<std::string>& succeeded, std::vector<std::string>& failed) {
        entered = true;
        manager.SyncAllDeviceTime(succeeded, failed);
    });
    ASSERT_TRUE(sync.StartSync());
    // Stopped as soon as the pass begins: the pass still gets its device
    // list from the GUI thread, which is waiting for the thread to end.
    ASSERT_TRUE(assembly::WaitFor([&] { return entered.load(); }, 5000));
    sync.StopSync();
    EXPECT_FALSE(sync.isRunning());

    std::vector<std::string> succeeded, failed;
    sync.GetSucceededDevices(succeeded);
    sync.GetFailedDevices(failed);
    EXPECT_EQ(succeeded.size() + failed.size(), all.size());
    EXPECT_GE(succeeded.size(), 3u);
    ASSERT_TRUE(assembly::WaitFor([&] { return m_sink.notices.size() >= static_cast<int>(succeeded.size()); }));
    EXPECT_TRUE(m_sink.onGuiThread);
    EXPECT_TRUE(m_sink.notices.front().endsWith(" set time success."));
}
