// The plug-in's device look-ups as the alarm intake uses them: per device and
// per login, only the flagged channels, and nothing once the device is gone.

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "logical/Alarm/AlarmType.h"
#include "tests/support/AlarmTestSupport.h"
#include "tests/support/Slowdown.h"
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
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(TestSupport::ScaledMs(5000)));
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

    // The IDs alone, for the intake's repeat test: the same channels, from
    // the plug-in's index and from the interface's walk over every channel.
    const std::vector<std::pair<unsigned, int>> expected = {{0, channels[0].channelID}, {15, 131}};
    int deviceID = -1;
    std::vector<std::pair<unsigned, int>> ids;
    ASSERT_TRUE(manager->GetFlaggedChannelIDsByLoginID(deviceID, ids, flags, 64, second));
    EXPECT_EQ(deviceID, 2);
    EXPECT_EQ(ids, expected);
    ASSERT_TRUE(manager->IEncodeDeviceLookups::GetFlaggedChannelIDsByLoginID(deviceID, ids, flags, 64, second));
    EXPECT_EQ(deviceID, 2);
    EXPECT_EQ(ids, expected);

    // A table shorter than the device's channels ends the walk there.
    ASSERT_TRUE(manager->GetFlaggedChannelsByLoginID(channels, flags, 15, second));
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].channelNo, 33);
    ASSERT_TRUE(manager->GetFlaggedChannelIDsByLoginID(deviceID, ids, flags, 15, second));
    EXPECT_EQ(ids, (std::vector<std::pair<unsigned, int>>{{0, channels[0].channelID}}));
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
    int deviceID = -1;
    std::vector<std::pair<unsigned, int>> ids;
    EXPECT_FALSE(manager->GetFlaggedChannelIDsByLoginID(deviceID, ids, flags, 16, first));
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
        ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
        ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(TestSupport::ScaledMs(5000)));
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
    auto motionOnChannelOne = [] {
        VEX_ALARMINFO_V30 record = {};
        record.dwAlarmType = 3;
        record.byChannel[0] = 1;
        return VexSim::FireAlarm("10.1.0.1", 8000, VEX_COMM_ALARM_V30, &record, sizeof record);
    };
    manager->StartRelogin(std::chrono::milliseconds(20));

    // Offline: the logic layer logs it out, and the retries fail while it stays away.
    ASSERT_TRUE(VexSim::SetOnline("10.1.0.1", 8000, false));
    ASSERT_TRUE(manager->LogoutDevice(1));
    const int logins = VexSim::CallCount("VEX_Login_V30");
    ASSERT_TRUE(TestSupport::PollUntil([&] { return VexSim::CallCount("VEX_Login_V30") >= logins + 2; },
                                       std::chrono::seconds(10), std::chrono::milliseconds(5)))
        << "no retries while the device stays away";
    EXPECT_EQ(-1, LoginOf(1));

    ASSERT_TRUE(VexSim::SetOnline("10.1.0.1", 8000, true));
    TestSupport::PollUntil([&] { return LoginOf(1) != -1; }, std::chrono::seconds(10), std::chrono::milliseconds(10));
    ASSERT_NE(-1, LoginOf(1));
    manager->StopRelogin();

    // Its alarm channel is armed again: an alarm reaches the listeners.
    EXPECT_EQ(1, motionOnChannelOne());
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    ASSERT_TRUE(GetAlarmWorkThread()->WaitForIdle(TestSupport::ScaledMs(5000)));
    Center().Run();
    bool heard = false;
    for (const alarm_test::Heard& h : listener.Events())
        heard = heard || (h.start && h.objectID == 100);
    EXPECT_TRUE(heard);
}

namespace {

// Hears the PicturesTaken notices of the device list.
class CPictureNotices : public IDeviceListObserver
{
public:
    void OnDeviceListChanged(const Param& param) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (param.kind == PicturesTaken)
            m_devices.push_back(param.deviceID);
    }
    int Count(int deviceID)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(std::count(m_devices.begin(), m_devices.end(), deviceID));
    }
    bool WaitFor(int deviceID, int count)
    {
        return TestSupport::PollUntil([&] { return Count(deviceID) >= count; }, std::chrono::seconds(5),
                                      std::chrono::milliseconds(10));
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_devices;
};

// The picture path and flag of a channel object, given back at once. The flag
// is read before the path is asked for: asking starts a picture, whose
// failure may come back before a flag read after the path.
std::pair<std::string, bool> PictureOf(EncodeDevice::CManager& manager, int channelID)
{
    IAbstractChannel* channel = manager.GetChannel(channelID);
    if (channel == nullptr)
        return {"<none>", false};
    const bool taken = channel->IsPictureTaken();
    std::pair<std::string, bool> result(channel->GetPicturePath(), taken);
    manager.ReleaseChannel(channel);
    return result;
}

} // namespace

// A channel's picture is taken into the picture folder the first time its
// path is asked for; a refresh takes it again, a failed one stops the flag
// until the next refresh, and without a folder none is taken.
TEST_F(EncodeDeviceManagerTest, ChannelPicturesAreTakenIntoThePictureFolderOnDemand)
{
    CPictureNotices notices;
    ASSERT_TRUE(manager->AddDeviceListObserver(&notices));
    EXPECT_EQ(PictureOf(*manager, 100), std::make_pair(std::string(), false)) << "no folder: no pictures";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/pictures"; // made on the first picture
    manager->SetPictureFolder([folder] { return folder; });
    EXPECT_EQ(PictureOf(*manager, 100), std::make_pair(std::string(), true)) << "a folder: taken when asked for";
    ASSERT_TRUE(notices.WaitFor(1, 1));
    const auto taken = PictureOf(*manager, 100);
    EXPECT_EQ(taken.first, folder + "/ChannelCapture_100.png");
    EXPECT_TRUE(taken.second);
    EXPECT_FALSE(QImage(QString::fromStdString(taken.first)).isNull());
    EXPECT_EQ(PictureOf(*manager, 101).first, "") << "only the channel asked for";

    // Deleted meanwhile: asking again takes a new one.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(taken.first)));
    EXPECT_EQ(PictureOf(*manager, 100).first, "");
    ASSERT_TRUE(notices.WaitFor(1, 2));
    EXPECT_EQ(PictureOf(*manager, 100).first, taken.first);

    // A refresh takes every channel of the device again.
    ASSERT_TRUE(manager->RefreshDevice(3));
    ASSERT_TRUE(notices.WaitFor(3, 1));
    EXPECT_EQ(PictureOf(*manager, 132).first, folder + "/ChannelCapture_132.png");

    // A device gone offline: the picture fails and the flag drops until a refresh.
    ASSERT_TRUE(VexSim::SetOnline("10.1.0.2", 8000, false));
    EXPECT_EQ(PictureOf(*manager, 116), std::make_pair(std::string(), true));
    ASSERT_TRUE(notices.WaitFor(2, 1));
    EXPECT_EQ(PictureOf(*manager, 116), std::make_pair(std::string(), false));
    ASSERT_TRUE(VexSim::SetOnline("10.1.0.2", 8000, true));
    ASSERT_TRUE(manager->RefreshDevice(2));
    EXPECT_TRUE(PictureOf(*manager, 116).second);
    ASSERT_TRUE(notices.WaitFor(2, 2));
    EXPECT_EQ(PictureOf(*manager, 116).first, folder + "/ChannelCapture_116.png");
    EXPECT_EQ(manager->GetOutstandingCount(), 0);
    manager->StopPictures();
    EXPECT_TRUE(manager->RemoveDeviceListObserver(&notices));
}

namespace {

// Every device list notice, in order.
class CListNotices : public IDeviceListObserver
{
public:
    void OnDeviceListChanged(const Param& param) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heard.emplace_back(param.kind, param.deviceID);
    }
    std::vector<std::pair<int, int>> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::pair<int, int>> heard;
        heard.swap(m_heard);
        return heard;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_heard;
};

} // namespace

// A device added at run time reports its channels and alarm inputs at its
// first login (after the IDs there are); removed, it leaves with them, and
// an object still out goes on naming it, offline and without its password.
TEST_F(EncodeDeviceManagerTest, DevicesAddedAndRemovedAtRunTime)
{
    VexSim::Device sim;
    sim.name = "Added";
    sim.address = "10.1.0.9";
    sim.password = "pw9";
    sim.channels = 2;
    sim.ipChannels = 1;
    sim.startIpChannel = 33;
    sim.alarmInputs = 1;
    ASSERT_TRUE(VexSim::AddDevice(sim));
    CListNotices notices;
    ASSERT_TRUE(manager->AddDeviceListObserver(&notices));

    EncodeDevice::DeviceRow row;
    row.id = 9;
    row.name = "Added";
    row.loginInfo.address = "10.1.0.9";
    row.loginInfo.port = 8000;
    row.loginInfo.userName = "admin";
    row.loginInfo.password = "pw9";
    manager->AddDevice(row);
    EXPECT_EQ(manager->GetChannelCount(9), 0);
    manager->ReloginNow(); // no relogin thread: at once
    using Kind = IDeviceListObserver;
    EXPECT_EQ(notices.Take(), (std::vector<std::pair<int, int>>{
                                  {Kind::DeviceAdded, 9}, {Kind::DeviceStateChanged, 9}, {Kind::ChannelsChanged, 9}}));
    std::vector<AbstractChannelStruct> channels;
    ASSERT_TRUE(manager->GetChannelsByDeviceID(channels, 9));
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0].channelID, 133) << "after the largest channel ID";
    EXPECT_EQ(channels[0].channelNo, 1);
    EXPECT_EQ(channels[2].channelNo, 33);
    EXPECT_EQ(channels[2].channelName, "Camera 03");
    std::vector<IAbstractAlarmInput*> inputs;
    ASSERT_TRUE(manager->GetAlarmInputs(inputs, 9));
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0]->GetAlarmInputName(), "Alarm In 1");
    manager->ReleaseAlarmInput(inputs[0]);

    // A second login finds them there and reports nothing new.
    ASSERT_TRUE(manager->LogoutDevice(9));
    ASSERT_TRUE(manager->LoginDevice(9));
    EXPECT_EQ(manager->GetChannelCount(9), 3);
    notices.Take();

    // Renamed: the same login stays; a new address logs it out.
    row.name = "Renamed";
    ASSERT_TRUE(manager->UpdateDevice(row));
    EXPECT_NE(manager->GetDeviceState(9).loginID, -1);
    row.loginInfo.address = "10.1.0.10";
    ASSERT_TRUE(manager->UpdateDevice(row));
    EXPECT_EQ(manager->GetDeviceState(9).loginID, -1);
    EXPECT_EQ(notices.Take(),
              (std::vector<std::pair<int, int>>{{Kind::DeviceStateChanged, 9}, {Kind::DeviceStateChanged, 9}}));

    IAbstractChannel* kept = manager->GetChannel(133);
    ASSERT_NE(kept, nullptr);
    // One PTZ state per channel, whichever object asks, kept past the removal.
    IAbstractChannel* again = manager->GetChannel(133);
    IChannelPtzState* ptz = kept->GetPtzState();
    ASSERT_NE(ptz, nullptr);
    EXPECT_EQ(again->GetPtzState(), ptz);
    ASSERT_TRUE(ptz->SetPresetName(4, "Gate"));
    EXPECT_TRUE(manager->ReleaseChannel(again));
    ASSERT_TRUE(manager->RemoveDevice(9));
    EXPECT_EQ(notices.Take(), (std::vector<std::pair<int, int>>{{Kind::DeviceRemoved, 9}}));
    EXPECT_EQ(manager->GetDeviceIDs(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(manager->GetChannel(133), nullptr);
    EXPECT_FALSE(manager->GetChannelsByDeviceID(channels, 9));
    EXPECT_EQ(kept->GetDeviceName(), "Renamed");
    EXPECT_FALSE(kept->IsOnline());
    EXPECT_TRUE(kept->GetChannelInfo().loginInfo.password.empty());
    EXPECT_EQ(kept->GetPtzState(), ptz);
    EXPECT_EQ(ptz->GetPresetName(4), "Gate");
    EXPECT_EQ(ptz->SetPresetName(4, "Gone").Code(), 2) << "the channel is gone";
    EXPECT_EQ(ptz->GetPresetName(4), "Gate");
    EXPECT_TRUE(manager->ReleaseChannel(kept));
    EXPECT_FALSE(manager->RemoveDevice(9));

    // A device added next gets the channel IDs again, each channel with a
    // state of its own; the one left stays for the views that hold it.
    row.id = 10;
    row.loginInfo.address = "10.1.0.9";
    manager->AddDevice(row);
    manager->ReloginNow();
    IAbstractChannel* reused = manager->GetChannel(133);
    ASSERT_NE(reused, nullptr);
    ASSERT_NE(reused->GetPtzState(), nullptr);
    EXPECT_NE(reused->GetPtzState(), ptz);
    EXPECT_EQ(reused->GetPtzState()->GetPresetName(4), "");
    EXPECT_EQ(ptz->GetPresetName(4), "Gate");
    EXPECT_TRUE(manager->ReleaseChannel(reused));
    EXPECT_TRUE(manager->RemoveDevice(10));
    manager->RemoveDeviceListObserver(&notices);
}
