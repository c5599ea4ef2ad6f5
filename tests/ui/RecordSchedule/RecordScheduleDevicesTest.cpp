// The record schedule's device work without the page: a camera's load and
// save on a simulated recorder and NVR storage server, a device that fails
// (login or write), and a copy to other cameras of which some fail.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiDataController/PublicClientController.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "ui/RecordSchedule/RecordScheduleDevices.h"
#include "ui/RecordSchedule/State/AdvancedSettings.h"

namespace {

const char* const kRecorder = "10.30.0.11";
const char* const kNvr = "10.30.0.31";
const unsigned short kPort = 8000;
const unsigned int kRefused = VEX_NOSUPPORT;

int SetCalls(unsigned int command)
{
    int calls = 0;
    for (const VexSim::Call& call : VexSim::CallLog())
        calls += call.function == "VEX_SetDVRConfig" && call.arg1 == command ? 1 : 0;
    return calls;
}

std::uint32_t U32(const std::vector<unsigned char>& block, size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, block.data() + at, 4);
    return v;
}

RecordParamBlock Block(const std::vector<unsigned char>& bytes)
{
    RecordParamBlock block;
    std::memcpy(&block, bytes.data(), sizeof block);
    return block;
}

class RecordScheduleDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        VexSim::Device recorder;
        recorder.name = "Recorder";
        recorder.address = kRecorder;
        recorder.password = "Rec.Pass1";
        recorder.channels = 4;
        ASSERT_TRUE(VexSim::AddDevice(recorder));
        ASSERT_TRUE(VexSim::AddDevice(Nvr("NVR", kNvr)));
        VEX_DEVICEINFO_V30 info = {};
        m_recorder = VEX_Login_V30(kRecorder, kPort, "admin", "Rec.Pass1", &info);
        m_nvr = VEX_Login_V30(kNvr, kPort, "admin", "Store.Pass1", &info);
        ASSERT_GE(m_recorder, 0);
        ASSERT_GE(m_nvr, 0);

        m_state = RecordScheduleState();
        m_state.supportStorageServer = true;
        m_state.deviceLoginID = m_recorder;
        m_state.channel = 1;
        m_state.cameraRecord.cameraName = "Gate";
        m_state.cameraRecord.channelNo = 1;
        m_state.cameraRecord.deviceWord = kPort;
        m_state.identity.login = Login(kRecorder);
        m_state.identity.devicePort = kPort;
        m_state.identity.channelNo = 1;
    }

    void TearDown() override { VexSim::Reset(); }

    // An NVR storage server of 64 IP channels from channel 1.
    static VexSim::Device Nvr(const char* name, const char* address)
    {
        VexSim::Device nvr;
        nvr.name = name;
        nvr.address = address;
        nvr.password = "Store.Pass1";
        nvr.typeCode = 202;
        nvr.ipChannels = 64;
        nvr.startIpChannel = 1;
        return nvr;
    }

    static DeviceLoginInfo Login(const char* address)
    {
        DeviceLoginInfo login;
        login.address = address;
        login.port = kPort;
        login.userName = "admin";
        login.password = "Rec.Pass1";
        return login;
    }

    // The camera read as the page reads it, its blocks taken as the reference.
    void Load()
    {
        m_devices.Load(false);
        CommitBlocks(m_state);
        VexSim::ClearCallLog();
    }

    // The camera moves from no storage server onto the NVR.
    void ChooseNvr()
    {
        m_state.storageServerID = 5;
        m_state.newSSLoginID = m_nvr;
        m_state.chosenServerKnown = true;
    }

    CopyTargetRecord Target(const std::string& name, int loginID, int channel)
    {
        CopyTargetRecord target;
        target.loginID = loginID;
        target.channel = channel;
        target.camera.cameraName = name;
        target.camera.channelNo = channel;
        target.camera.deviceWord = kPort;
        target.login = Login(kRecorder);
        return target;
    }

    std::vector<unsigned char> NvrPage() const { return VexSim::GetBlock(kNvr, kPort, 1062, 0); }

    RecordScheduleState m_state;
    CRecordScheduleDevices m_devices{m_state};
    int m_recorder = -1;
    int m_nvr = -1;
};

// The load takes the device's blocks; the save writes only the block that
// changed, puts the camera on the chosen storage server's first free channel
// and writes its record schedule there.
TEST_F(RecordScheduleDevicesTest, LoadThenSaveWritesWhatChanged)
{
    RecordParamBlock stored;
    stored.size = sizeof stored;
    stored.record = 1;
    stored.segments[2][0].time = {8, 0, 18, 0};
    stored.segments[2][0].type = 3;
    std::vector<unsigned char> bytes(sizeof stored);
    std::memcpy(bytes.data(), &stored, sizeof stored);
    ASSERT_TRUE(VexSim::SetBlock(kRecorder, kPort, 1004, 1, bytes));

    Load();
    EXPECT_EQ(m_state.loginID, m_recorder);
    EXPECT_TRUE(m_state.read.record);
    EXPECT_EQ(m_state.working.record.segments[2][0].time.stopHour, 18);

    m_state.working.record.record = 0;
    m_state.working.serverRecord.record = 1;
    ChooseNvr();
    m_devices.Save();

    EXPECT_TRUE(m_state.failedNames.isEmpty()) << m_state.failedMessages.join(' ').toStdString();
    EXPECT_EQ(Block(VexSim::GetBlock(kRecorder, kPort, 1004, 1)).record, 0u);
    EXPECT_EQ(Block(VexSim::GetBlock(kRecorder, kPort, 1004, 1)).segments[2][0].time.stopHour, 18);
    EXPECT_EQ(SetCalls(1253), 0); // the holiday did not change
    EXPECT_EQ(m_state.nvrChannel, 1);
    EXPECT_EQ(m_state.ssLoginID, m_nvr);
    EXPECT_EQ(NvrPage()[ChannelTable::kEntriesOffset + 5], 1); // its device record
    EXPECT_EQ(Block(VexSim::GetBlock(kNvr, kPort, 1004, 1)).record, 1u);
}

// A camera whose device cannot be logged in to, or refuses the write, is
// listed with the reason; its storage server part is saved all the same.
TEST_F(RecordScheduleDevicesTest, AFailingDeviceIsListedAndTheServerPartStillSaved)
{
    const struct
    {
        const char* what;
        bool loginFails;
        std::string message;
    } cases[] = {
        {"login", true, "Login failed!"},
        {"write", false,
         "Save DVR record parameters failed! " +
             CPublicClientController::GetErrorInfoByCode(1, static_cast<int>(kRefused)).toStdString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp(); // a fresh network and page state for each
        Load();
        m_state.working.record.record = 1;
        m_state.working.serverRecord.record = 1;
        ChooseNvr();
        if (c.loginFails)
            m_devices.WaitForDeviceLogin([] { return -1; });
        else
            VexSim::FailNextCall("VEX_SetDVRConfig", 1005, 1, 1, kRefused);
        m_devices.Save();

        EXPECT_EQ(m_state.failedNames, QStringList{"Gate"});
        EXPECT_EQ(m_state.failedMessages, QStringList{QString::fromStdString(c.message)});
        EXPECT_EQ(Block(VexSim::GetBlock(kRecorder, kPort, 1004, 1)).record, 0u);
        EXPECT_EQ(m_state.nvrChannel, 1);
        EXPECT_EQ(Block(VexSim::GetBlock(kNvr, kPort, 1004, 1)).record, 1u);
    }
}

// A move to another storage server that cannot take the camera (not
// reached, or its table full) is refused before the old server lets the
// camera go: its entry stays in the old server's table.
TEST_F(RecordScheduleDevicesTest, ARefusedMoveLeavesTheCameraOnItsServer)
{
    const char* const kFullNvr = "10.30.0.32";
    const struct
    {
        const char* what;
        bool reachable;
        const char* message;
    } cases[] = {
        {"not reached", false, "Login failed!"},
        {"table full", true, "Set storage server channel failed! Channels reach max."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_TRUE(VexSim::AddDevice(Nvr("NVR full", kFullNvr)));
        std::vector<unsigned char> page = VexSim::GetBlock(kFullNvr, kPort, 1062, 0);
        for (int e = 0; e < 64; ++e)
            page[ChannelTable::kEntriesOffset + e * ChannelTable::kEntrySize] = 2;
        ASSERT_TRUE(VexSim::SetBlock(kFullNvr, kPort, 1062, 0, page));
        VEX_DEVICEINFO_V30 info = {};
        const int fullLogin = VEX_Login_V30(kFullNvr, kPort, "admin", "Store.Pass1", &info);
        ASSERT_GE(fullLogin, 0);
        Load();
        m_state.working.serverRecord.record = 1;
        ChooseNvr();
        m_devices.Save();
        ASSERT_TRUE(m_state.failedNames.isEmpty()) << m_state.failedMessages.join(' ').toStdString();
        ASSERT_EQ(NvrPage()[ChannelTable::kEntriesOffset + 5], 1);

        CommitBlocks(m_state);
        VexSim::ClearCallLog();
        m_state.oldStorageServerID = 5;
        m_state.storageServerID = 6;
        m_state.newSSLoginID = c.reachable ? fullLogin : -1;
        m_devices.Save();

        EXPECT_EQ(m_state.failedMessages, QStringList{QString::fromLatin1(c.message)});
        const std::vector<unsigned char> kept = NvrPage();
        EXPECT_EQ(int(kept[ChannelTable::kEntriesOffset + 5]), 1) << "its device record";
        EXPECT_EQ(int(kept[ChannelTable::kEntriesOffset + 6]), 1) << "its channel";
        EXPECT_EQ(SetCalls(1063), 0);
    }
}

// A copy to three cameras: one whose device is offline, one whose device
// refuses the write, one that takes it. Each failure is listed with its
// reason, the good target gets the schedule with the record duration
// limited to 60 days, every target lands on the chosen storage server (the
// offline one too), and the page's own camera is as it was.
TEST_F(RecordScheduleDevicesTest, ACopyThatPartlyFails)
{
    Load();
    std::uint32_t days = 90;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&m_state.working.record) + AdvancedSettings::kDurationOffset, &days, 4);
    m_state.working.record.record = 1;
    m_state.working.serverRecord.record = 1;
    CommitBlocks(m_state); // the camera itself has nothing to save
    m_state.storageServerID = 5;
    m_state.oldStorageServerID = 5;
    m_state.ssLoginID = m_nvr;
    m_state.chosenServerKnown = true;
    m_state.copyItems.encoderRecord = true;
    m_state.copyItems.serverRecord = true;
    m_state.copyTargetRecords << Target("Offline", -1, 2) << Target("Refusing", m_recorder, 3)
                              << Target("Yard", m_recorder, 4);
    VexSim::FailNextCall("VEX_SetDVRConfig", 1005, 3, 1, kRefused);
    const RecordParamBlock source = m_state.working.record;

    m_devices.Save();

    EXPECT_EQ(m_state.failedNames, (QStringList{"Offline", "Refusing"}));
    ASSERT_EQ(m_state.failedMessages.size(), 2);
    EXPECT_EQ(m_state.failedMessages[0], "Login failed!");
    EXPECT_TRUE(m_state.failedMessages[1].startsWith("Save DVR record parameters failed! "));
    const std::vector<unsigned char> yard = VexSim::GetBlock(kRecorder, kPort, 1004, 4);
    EXPECT_EQ(Block(yard).record, 1u);
    EXPECT_EQ(U32(yard, AdvancedSettings::kDurationOffset), 60u);
    EXPECT_EQ(Block(VexSim::GetBlock(kRecorder, kPort, 1004, 3)).record, 0u);
    // Channels 2, 3 and 4 of the recorder share its device record on the NVR.
    const std::vector<unsigned char> page = NvrPage();
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_EQ(page[ChannelTable::kEntriesOffset + entry * ChannelTable::kEntrySize + 5], 1) << entry;
        EXPECT_EQ(page[ChannelTable::kEntriesOffset + entry * ChannelTable::kEntrySize + 6], entry + 2) << entry;
        EXPECT_EQ(Block(VexSim::GetBlock(kNvr, kPort, 1004, entry + 1)).record, 1u) << entry;
    }
    EXPECT_EQ(std::memcmp(&m_state.working.record, &source, sizeof source), 0);
    EXPECT_EQ(m_state.loginID, m_recorder);
    EXPECT_EQ(m_state.channel, 1);
    EXPECT_EQ(m_state.identity.channelNo, 1);
    EXPECT_EQ(m_state.cameraRecord.cameraName, "Gate");
}

} // namespace
