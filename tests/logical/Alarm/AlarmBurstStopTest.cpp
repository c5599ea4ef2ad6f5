// An operator closes the client during an alarm storm: a recorder with 64
// cameras in a group raises 192 alarms and the logic layer stops at once.
// Every alarm the device layer handed over is an AlarmLog row afterwards.

#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "bench/common/Installation.h"
#include "logical/Alarm/AlarmLogsSave.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/InitLogical/InitLogical.h"
#include "tests/support/AlarmTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Slowdown.h"

using namespace alarm_test;

namespace {

namespace Installation = orka6300::Installation;

// With the three types below this makes the 192 alarms that ExpectEveryAlarmLogged counts as a
// literal; change them together.
const int kChannels = 64;
const int kAlarmTypes[] = {Alarm::VideoLost, Alarm::MotionDetection, Alarm::VideoTampering};

class AlarmBurstStopTest : public ::testing::Test
{
protected:
    // Used both to generate the installation and to work out channel IDs, so the fake recorder
    // matches the generated data.
    static Installation::Shape Shape()
    {
        Installation::Shape shape;
        shape.recorders = 1;
        shape.channelsPerRecorder = kChannels;
        shape.groups = 1;
        return shape;
    }

    // Generates the installation once for the suite. The tests share its database, which is why
    // SetUp empties AlarmLog.
    static void SetUpTestSuite()
    {
        // The platform loops the application starts before the logic layer.
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
        Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Start();
        Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Start();
        s_folder = new localdata_test::CProgramFolder;
        ASSERT_TRUE(s_folder->IsValid());
        std::string error;
        ASSERT_TRUE(Installation::Generate(s_folder->Path(), Shape(), error)) << error;
    }

    static void TearDownTestSuite()
    {
        delete s_folder;
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
        Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Stop();
        Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Stop();
    }

    // The log is emptied before the logic layer starts, so the absolute row counts hold for each
    // test. The saver is listening before the recorder is added and any alarm is fired.
    void SetUp() override
    {
        VexSim::Reset();
        localdata_test::Exec(s_folder->Path("Local"), "DELETE FROM AlarmLog;");
        ASSERT_TRUE(orka6300::InitLogical());
        m_started = true;
        // The plug-in's part is played by the test manager, under the
        // plug-in's identifier the group's cameras name.
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(&m_manager);
        ASSERT_TRUE(Center().AddListener(&m_saver));

        VEX_DEVICEINFO_V30 info = {};
        m_login = VEX_Login_V30(Installation::RecorderAddress(0).c_str(), 8000, "admin", "Rec.1", &info);
        ASSERT_GE(m_login, 0);
        TestDevice recorder = MakeDevice(Installation::DeviceID(0), "Recorder 1", m_login, kChannels, 0);
        // Device and channels carry the identifier m_manager was built with.
        recorder.device.pid = Installation::kEncodePluginID;
        for (int c = 0; c < kChannels; ++c) {
            recorder.channels[c].pid = Installation::kEncodePluginID;
            recorder.channels[c].channelID = Installation::ChannelID(Shape(), 0, c);
        }
        m_manager.AddDevice(recorder);
    }

    void TearDown() override
    {
        // Still set only when a test ended before its own Stop, so the logic layer isn't shut down
        // twice.
        if (m_started)
            orka6300::UninitLogical();
        // The center and the registry hold pointers to members of this fixture, so both let go
        // before it is destroyed.
        ResetCenter({&m_saver});
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(nullptr);
        VexSim::Reset();
    }

    // Sends one record per type and channel with a single channel flag set: 3 x 64 = 192 records,
    // each standing for one alarm.
    void FireBurst()
    {
        for (int type : kAlarmTypes)
            for (int channel = 0; channel < kChannels; ++channel) {
                VEX_ALARMINFO_V30 record = {};
                record.dwAlarmType = type;
                record.byChannel[channel] = 1;
                ASSERT_TRUE(VexSim::FireAlarmToLogin(m_login, VEX_COMM_ALARM_V30, &record, sizeof record));
            }
    }

    void Stop()
    {
        // Cleared before the call, so a failed shutdown isn't tried again in TearDown.
        m_started = false;
        ASSERT_TRUE(orka6300::UninitLogical());
    }

    // The default condition "1" is true for every row, so Rows() counts the whole table.
    static std::int64_t Rows(const std::string& where = "1")
    {
        return localdata_test::Scalar(s_folder->Path("Local"), "SELECT count(*) FROM AlarmLog WHERE " + where);
    }

    void ExpectEveryAlarmLogged()
    {
        EXPECT_EQ(Rows(), 192);
        for (int type : kAlarmTypes)
            EXPECT_EQ(Rows("LogType = " + std::to_string(type) + " AND GroupName = 'Group 1' AND ElementType = 0"),
                      kChannels)
                << "type " << type;
        // The totals alone could hide one lost alarm behind one logged twice; 192 distinct pairs
        // rule that out. The slash keeps pairs apart that would otherwise join alike, such as 1
        // and 12 against 11 and 2.
        EXPECT_EQ(localdata_test::Scalar(s_folder->Path("Local"),
                                         "SELECT count(DISTINCT LogType || '/' || ElementID) FROM AlarmLog"),
                  192);
    }

    static localdata_test::CProgramFolder* s_folder;
    FakeEncodeManager m_manager{Installation::kEncodePluginID};
    orka6300::CAlarmLogsSave m_saver;
    int m_login = -1;
    bool m_started = false;
};

localdata_test::CProgramFolder* AlarmBurstStopTest::s_folder = nullptr;

// Waits for the device layer only, so records may still be unparsed when the stop begins, and the
// stop has to see them through to the log.
TEST_F(AlarmBurstStopTest, StopRightAfterTheDeviceLayerIsIdleLogsTheWholeBurst)
{
    FireBurst();
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    Stop();
    ExpectEveryAlarmLogged();
}

TEST_F(AlarmBurstStopTest, StopRightAfterParsingLogsTheWholeBurst)
{
    FireBurst();
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    // Comes after the device layer's wait, because the work thread could look idle while records
    // are still on their way to it. With parsing done, what is left for the stop is announcing and
    // saving.
    ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(TestSupport::ScaledMs(5000)));
    Stop();
    ExpectEveryAlarmLogged();
}

} // namespace
