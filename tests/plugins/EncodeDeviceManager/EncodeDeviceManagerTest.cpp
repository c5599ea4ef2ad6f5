// The plug-in's device look-ups as the alarm intake uses them: per device and
// per login, only the flagged channels, and nothing once the device is gone.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "logical/Alarm/AlarmType.h"
#include "tests/support/AlarmTestSupport.h"
#include "EncodeDeviceManager.h"

namespace {

using namespace orka6300;
using alarm_test::Center;
using alarm_test::CRecordingListener;

constexpr char kPID[] = "EncodeDeviceManager";
constexpr int kChannels = 16;

// Two 16-channel recorders (the second starting at channel 33) and a camera.
struct Rows
{
    std::vector<EncodeDevice::DeviceRow> devices;
    std::vector<EncodeDevice::ChannelRow> channels;
    std::vector<EncodeDevice::AlarmInputRow> alarmInputs;
};

Rows MakeRows()
{
    Rows rows;
    const struct
    {
        int id;
        const char* address;
        int channels;
        int start;
    } devices[] = {{1, "10.1.0.1", kChannels, 1}, {2, "10.1.0.2", kChannels, 33}, {3, "10.1.0.3", 1, 1}};
    int channelID = 100;
    for (const auto& d : devices) {
        EncodeDevice::DeviceRow row;
        row.id = d.id;
        row.name = std::string("Device ") + std::to_string(d.id);
        row.loginInfo.address = d.address;
        row.loginInfo.port = 8000;
        row.loginInfo.userName = "admin";
        row.loginInfo.password = "pw";
        rows.devices.push_back(row);
        for (int c = 0; c < d.channels; ++c)
            rows.channels.push_back({channelID++, d.id, d.start + c, "Cam " + std::to_string(c + 1)});
        rows.alarmInputs.push_back({d.id * 10, d.id, 0, "In"});

        VexSim::Device sim;
        sim.name = row.name;
        sim.address = d.address;
        sim.password = "pw";
        sim.channels = d.channels;
        sim.startChannel = d.start;
        EXPECT_TRUE(VexSim::AddDevice(sim));
    }
    return rows;
}

class EncodeDeviceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        const Rows rows = MakeRows();
        manager.reset(new EncodeDevice::CManager(kPID, rows.devices, rows.channels, rows.alarmInputs));
        manager->LoginAll();
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(manager.get());
        Center().AddListener(&listener);
        Center().InitCenter();
    }

    void TearDown() override
    {
        alarm_test::ResetCenter({&listener});
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(nullptr);
        manager.reset();
        VexSim::Reset();
    }

    int LoginOf(int deviceID)
    {
        std::vector<AbstractChannelStruct> channels;
        EXPECT_TRUE(manager->GetChannelsByDeviceID(channels, deviceID));
        return channels.empty() ? -1 : channels.front().loginID;
    }

    std::unique_ptr<EncodeDevice::CManager> manager;
    CRecordingListener listener;
};

TEST_F(EncodeDeviceManagerTest, RecordFlaggingChannelsOneAndSixRaisesExactlyThoseTwoAlarms)
{
    VEX_ALARMINFO_V30 record = {};
    record.dwAlarmType = 3; // motion
    record.byChannel[0] = 1;
    record.byChannel[5] = 1;
    ASSERT_TRUE(VexSim::FireAlarmToLogin(LoginOf(1), VEX_COMM_ALARM_V30, &record, sizeof record));
    ASSERT_TRUE(VexSim::WaitIdle(5000));
    ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(5000));
    Center().Run();

    std::vector<int> started;
    for (const alarm_test::Heard& heard : listener.Events())
        if (heard.start)
            started.push_back(heard.objectID);
    EXPECT_EQ(started, (std::vector<int>{100, 105}));
}

TEST_F(EncodeDeviceManagerTest, FlaggedChannelsFollowTheStartChannelAndEndAtTheTable)
{
    const int second = LoginOf(2);
    int flags[64] = {};
    flags[0] = flags[15] = flags[16] = 1; // channels 33 and 48; the recorder has no 49th
    std::vector<AbstractChannelStruct> channels;
    ASSERT_TRUE(manager->GetFlaggedChannelsByLoginID(channels, flags, 64, second));
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].channelNo, 33);
    EXPECT_EQ(channels[1].channelNo, 48);
    EXPECT_EQ(channels[1].channelID, 131);
    EXPECT_EQ(channels[1].deviceName, "Device 2");
    EXPECT_EQ(channels[1].deviceOption, 33);
    EXPECT_TRUE(channels[1].loginInfo.password.empty()) << "the intake gets no password";

    // A table shorter than the device's channels ends the walk there.
    ASSERT_TRUE(manager->GetFlaggedChannelsByLoginID(channels, flags, 15, second));
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].channelNo, 33);
}

TEST_F(EncodeDeviceManagerTest, LookUpsByLoginAnswerOnlyThatDeviceAndNothingOnceLoggedOut)
{
    const int first = LoginOf(1);
    const int camera = LoginOf(3);
    ASSERT_NE(first, camera);

    std::vector<AbstractChannelStruct> channels;
    ASSERT_TRUE(manager->GetChannelsByLoginID(channels, camera));
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].deviceID, 3);
    EXPECT_EQ(channels[0].loginInfo.password, "pw");

    AbstractChannelStruct channel;
    ASSERT_TRUE(manager->GetChannelByLoginID(channel, 6, first));
    EXPECT_EQ(channel.channelID, 105);
    EXPECT_FALSE(manager->GetChannelByLoginID(channel, 17, first));
    AbstractAlarmInputStruct input;
    ASSERT_TRUE(manager->GetAlarmInputByLoginID(input, 0, camera));
    EXPECT_EQ(input.absAlarmInputID, 30);

    ASSERT_TRUE(manager->LogoutDevice(1));
    int flags[16] = {1};
    EXPECT_FALSE(manager->GetChannelsByLoginID(channels, first));
    EXPECT_FALSE(manager->GetFlaggedChannelsByLoginID(channels, flags, 16, first));
    EXPECT_FALSE(manager->GetAlarmInputByLoginID(input, 0, first));
    EXPECT_TRUE(manager->GetChannelsByLoginID(channels, camera)) << "the other devices stay";
}

// A sensor alarm names the device's alarm input by its number and carries the
// channels the record relates to it, counted from the device's start channel.
TEST_F(EncodeDeviceManagerTest, SensorAlarmNamesTheInputAndItsRelatedChannels)
{
    struct Case
    {
        const char* what;
        int device;
        int input;
        std::vector<int> relatedFlags; // indexes into the record's table
        bool raised;
        int inputID;
        std::vector<int> relatedIDs;
        std::string relatedNames;
    };
    const std::vector<Case> cases = {
        {"recorder, two related channels", 1, 0, {0, 2}, true, 10, {100, 102}, "Cam 1 Cam 3"},
        {"recorder from channel 33", 2, 0, {0, 15}, true, 20, {116, 131}, "Cam 1 Cam 16"},
        {"camera, nothing related", 3, 0, {}, true, 30, {}, ""},
        {"an input the device has not", 1, 5, {0}, false, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VEX_ALARMINFO_V30 record = {};
        record.dwAlarmType = Alarm::SensorAlarm;
        record.dwAlarmInputNumber = c.input;
        for (int index : c.relatedFlags)
            record.byAlarmRelateChannel[index] = 1;
        ASSERT_TRUE(VexSim::FireAlarmToLogin(LoginOf(c.device), VEX_COMM_ALARM_V30, &record, sizeof record));
        ASSERT_TRUE(VexSim::WaitIdle(5000));
        ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(5000));
        Center().Run();

        std::vector<alarm_test::Heard> started;
        for (const alarm_test::Heard& heard : listener.Events())
            if (heard.start)
                started.push_back(heard);
        listener.Clear();
        ASSERT_EQ(started.size(), c.raised ? 1u : 0u);
        if (!c.raised)
            continue;
        EXPECT_EQ(started[0].alarmType, Alarm::SensorAlarm);
        EXPECT_EQ(started[0].objectID, c.inputID);
        EXPECT_EQ(started[0].objectName, "In");
        EXPECT_EQ(started[0].sourceID, c.device);
        EXPECT_EQ(started[0].relatedChannels, c.relatedIDs);
        EXPECT_EQ(started[0].relatedNames, c.relatedNames);
    }
}

} // namespace

TEST_F(EncodeDeviceManagerTest, DeviceThatComesBackIsLoggedInAndRaisesAlarmsAgain)
{
    auto motionOnChannelOne = [this] {
        VEX_ALARMINFO_V30 record = {};
        record.dwAlarmType = 3;
        record.byChannel[0] = 1;
        return VexSim::FireAlarm("10.1.0.1", 8000, VEX_COMM_ALARM_V30, &record, sizeof record);
    };
    manager->StartRelogin(std::chrono::milliseconds(20));

    // Offline: the logic layer logs it out, and the retries fail while it stays away.
    ASSERT_TRUE(VexSim::SetOnline("10.1.0.1", 8000, false));
    ASSERT_TRUE(manager->LogoutDevice(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(-1, LoginOf(1));

    ASSERT_TRUE(VexSim::SetOnline("10.1.0.1", 8000, true));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (LoginOf(1) == -1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(-1, LoginOf(1));
    manager->StopRelogin();

    // Its alarm channel is armed again: an alarm reaches the listeners.
    EXPECT_EQ(1, motionOnChannelOne());
    ASSERT_TRUE(VexSim::WaitIdle(5000));
    ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(5000));
    Center().Run();
    bool heard = false;
    for (const alarm_test::Heard& h : listener.Events())
        heard = heard || (h.start && h.objectID == 100);
    EXPECT_TRUE(heard);
}
