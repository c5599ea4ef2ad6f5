// The device-manager plug-in registry: look-up order, copying of the leading
// record parts, storage servers, hand-back and logout rules.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <gtest/gtest.h>

#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "tests/support/AlarmTestSupport.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/Slowdown.h"

using namespace alarm_test;

namespace {

// Whether thread `tid` of this process sleeps (here: waits for a lock).
bool Sleeping(pid_t tid)
{
    // The file is one line such as `12 (name) S 1 ...`. If the thread has already ended, nothing
    // can be opened, `stat` stays empty and the answer is false.
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Searched from the end, because a thread's name may itself contain a ')'. The state letter
    // stands two places further on, after a blank, and the size check below keeps a cut-off line
    // from being read past its end.
    const auto name = stat.rfind(')'); // the state follows the thread's name
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

// A cascading server manager with look-ups by login ID: every look-up
// answers for login `login`, the kinds switched on by the flags.
class CLookupCascadingManager : public entitytest::FakeCascadingManager, public ICascadingServerLookups
{
public:
    CLookupCascadingManager() : FakeCascadingManager("{cascading}") {}

    // The category passed here also fixes the device ID: `Fill` reports 70 + category and `Hand`
    // accepts only that ID. So the server is device 74, the encode sub-system 75 and the decode
    // sub-system 76.
    bool GetServerByLoginID(AbstractDeviceStruct& d, int loginID) override { return Fill(d, loginID, server, 4); }
    IAbstractLoginDevice* GetServer(int id) override { return Hand(id, 4); }
    void ReleaseServer(IAbstractLoginDevice* d) override { Back(d); }
    bool GetEncodeSubsystemByLoginID(AbstractEncodeSubsystemStruct& d, int loginID) override
    {
        return Fill(d, loginID, encoder, 5);
    }
    IAbstractLoginDevice* GetEncodeSubsystem(int id) override { return Hand(id, 5); }
    void ReleaseEncodeSubsystem(IAbstractLoginDevice* d) override { Back(d); }
    bool GetDecodeSubsystemByLoginID(AbstractDecodeSubsystemStruct& d, int loginID) override
    {
        return Fill(d, loginID, decoder, 6);
    }
    IAbstractLoginDevice* GetDecodeSubsystem(int id) override { return Hand(id, 6); }
    void ReleaseDecodeSubsystem(IAbstractLoginDevice* d) override { Back(d); }
    bool GetChannelByLoginID(AbstractSubsystemChannelStruct& c, int number, int loginID) override
    {
        // Only the login is checked, so whatever number is asked for comes back as a channel. The
        // three kind flags play no part in the channel look-ups.
        if (loginID != login)
            return false;
        c = Channel(number);
        return true;
    }
    bool GetChannelsByDeviceID(std::vector<AbstractSubsystemChannelStruct>& out, int) override
    {
        // The device ID is ignored. Two channels here against three by login ID let a test tell
        // from the count which look-up answered.
        out = {Channel(1), Channel(2)};
        return true;
    }
    bool GetChannelsByLoginID(std::vector<AbstractSubsystemChannelStruct>& out, int loginID) override
    {
        if (loginID != login)
            return false;
        out = {Channel(1), Channel(2), Channel(3)};
        return true;
    }

    int login = 9;
    // All off at first, so a manager that is set still finds no device until a test switches a
    // kind on.
    bool server = false, encoder = false, decoder = false;
    std::vector<int> loggedOut; // categories

private:
    // Serves all three kinds through the record part they share. On a refusal `d` is left
    // untouched, so the caller must go by the return value.
    bool Fill(AbstractDeviceStruct& d, int loginID, bool on, int category)
    {
        if (!on || loginID != login)
            return false;
        d.pid = GetPID();
        d.deviceID = 70 + category;
        d.deviceCategory = category;
        d.deviceName = "Matrix";
        return true;
    }
    AbstractSubsystemChannelStruct Channel(int number)
    {
        AbstractSubsystemChannelStruct c;
        c.pid = GetPID();
        // Number 2 becomes ID 902, which lets a test recognise a channel by its ID alone.
        c.channelID = 900 + number;
        c.channelNo = number;
        c.location.value[0] = 1;
        return c;
    }
    // Allocates a device whose logout is noted in `loggedOut`; the caller owes it back through the
    // matching Release method, which deletes it. The device keeps a reference to the list, so it
    // must not outlive this manager. An ID of another kind, such as 75 asked as category 4, gives
    // null.
    IAbstractLoginDevice* Hand(int id, int category)
    {
        struct CDevice : IAbstractLoginDevice
        {
            CDevice(std::vector<int>& log, int category) : log(log), category(category) {}
            bool Logout() override
            {
                log.push_back(category);
                return true;
            }
            std::vector<int>& log;
            int category;
        };
        return id == 70 + category ? new CDevice(loggedOut, category) : nullptr;
    }
    void Back(IAbstractLoginDevice* d) { delete d; }
};

// Knows a single server: login 31 belongs to server 3. It leaves the record's `pid` alone, since
// no plug-in manager stands behind a storage server.
class CTestStorageServers : public IStorageServerDirectory
{
public:
    bool FindDeviceByLoginID(AbstractDeviceStruct& d, int loginID) override
    {
        if (loginID != 31)
            return false;
        d.deviceID = 3;
        d.deviceCategory = Device::StorageServer;
        d.deviceName = "Storage";
        return true;
    }
    bool LogoutServer(int serverID) override
    {
        // Noted before the ID is judged, so the list shows refused calls too and a test can tell
        // whether the registry passed a logout on at all.
        loggedOut.push_back(serverID);
        return serverID == 3;
    }
    std::vector<int> loggedOut;
};

class RegistryTest : public ::testing::Test
{
protected:
    // The registry is not owned by the fixture, while the managers are members of it. Taking them
    // out here, before the members are destroyed, keeps the registry from holding pointers to dead
    // objects in the next test.
    void TearDown() override
    {
        registry->SetEncodeDeviceManager(nullptr);
        registry->SetDecodeDeviceManager(nullptr);
        registry->SetCascadingServerManager(nullptr);
        registry->SetStorageServerDirectory(nullptr);
        registry->SetPluginObjects({});
    }

    CDeviceManagerPluginRegistry* registry = GetDeviceManagerPluginRegistry();
    FakeEncodeManager encode{kPID};
    CLookupCascadingManager cascading;
    CTestStorageServers storage;
};

TEST_F(RegistryTest, EncodeDeviceWinsOverTheCascadingServer)
{
    // Device 4 on login 9 with two channels and no alarm inputs. The cascading manager answers for
    // login 9 as well, so only the look-up order decides who wins.
    encode.AddDevice(MakeDevice(4, "NVR", 9, 2, 0));
    cascading.server = true;
    registry->SetEncodeDeviceManager(&encode);
    registry->SetCascadingServerManager(&cascading);
    AbstractDeviceStruct d;
    ASSERT_TRUE(registry->GetDeviceByLoginID(d, 9));
    EXPECT_EQ(d.deviceName, "NVR");
    std::vector<AbstractChannelStruct> channels;
    ASSERT_TRUE(registry->GetChannelsByLoginID(channels, 9));
    // The cascading manager would have given three.
    EXPECT_EQ(channels.size(), 2u);
}

// Look-ups call the plug-in side by side; taking the manager away waits until
// none is inside it any more (the plug-in is unloaded right after).
TEST_F(RegistryTest, LookUpsRunSideBySideAndTheManagerIsTakenAwayOnlyOnceNoneIsInside)
{
    encode.AddDevice(MakeDevice(4, "NVR", 9, 2, 0));
    registry->SetEncodeDeviceManager(&encode);
    // From here on a look-up stays inside the plug-in until `Open`, which makes the overlap
    // certain instead of a matter of timing.
    encode.Close();
    std::atomic<int> found{0};
    auto lookUp = [&] {
        std::vector<AbstractChannelStruct> channels;
        if (registry->GetChannelsByLoginID(channels, 9))
            ++found;
    };
    std::thread first(lookUp), second(lookUp);
    // The poll gives up after five seconds without failing; the check below reports it. A registry
    // that let in one look-up at a time would leave the count at 1.
    TestSupport::PollUntil([&] { return encode.WaitingCount() >= 2; }, std::chrono::seconds(5));
    EXPECT_EQ(encode.WaitingCount(), 2) << "both look-ups are inside the plug-in at once";
    std::atomic<bool> removed{false};
    std::atomic<pid_t> removerThread{0};
    std::thread remover([&] {
        // The kernel's thread ID, since that is what /proc lists; a `std::thread::id` would not
        // do. Zero means the remover has not started yet, so the poll below does not ask for its
        // state too early.
        removerThread = static_cast<pid_t>(syscall(SYS_gettid));
        registry->SetEncodeDeviceManager(nullptr);
        removed = true;
    });
    // Until the removal is through, or waits (for the look-ups to leave).
    TestSupport::PollUntil([&] { return removed || (removerThread != 0 && Sleeping(removerThread)); });
    EXPECT_FALSE(removed.load());
    // Must come before the joins: the look-ups leave only now, and the remover waits for them.
    encode.Open();
    first.join();
    second.join();
    remover.join();
    // Both look-ups still succeed, although the removal was already under way when they finished.
    EXPECT_EQ(found.load(), 2);
    EXPECT_TRUE(removed.load());
    EXPECT_EQ(registry->GetEncodeDeviceManager(), nullptr);
}

// The kinds are switched on in the reverse of the order in which they are asked. Each newly
// enabled kind must then displace the one that answered before: 6, then 5, then 4. This proves the
// order server, encode sub-system, decode sub-system without a case for each pair.
TEST_F(RegistryTest, CascadingKindsAreAskedInOrderAndCopiedByTheirCommonPart)
{
    registry->SetCascadingServerManager(&cascading);
    AbstractDeviceStruct d;
    EXPECT_FALSE(registry->GetDeviceByLoginID(d, 9));
    cascading.decoder = true;
    ASSERT_TRUE(registry->GetDeviceByLoginID(d, 9));
    EXPECT_EQ(d.deviceCategory, 6);
    cascading.encoder = true;
    ASSERT_TRUE(registry->GetDeviceByLoginID(d, 9));
    EXPECT_EQ(d.deviceCategory, 5);
    cascading.server = true;
    ASSERT_TRUE(registry->GetDeviceByLoginID(d, 9));
    EXPECT_EQ(d.deviceCategory, 4);

    AbstractChannelStruct c;
    // The manager fills a sub-system channel and the caller passes the plain channel record, so
    // only the part common to both can arrive.
    ASSERT_TRUE(registry->GetChannelByLoginID(c, 2, 9));
    EXPECT_EQ(c.channelID, 902);
    std::vector<AbstractChannelStruct> channels;
    ASSERT_TRUE(registry->GetChannelsByLoginID(channels, 9));
    ASSERT_EQ(channels.size(), 3u);
    // The last element is checked because a copy that mistook the size of a source record could
    // still get the first one right.
    EXPECT_EQ(channels[2].channelID, 903);
    channels.clear();
    // The fake ignores the device ID, so this refusal can come only from the PID that matches no
    // manager.
    EXPECT_FALSE(registry->GetChannelsByDeviceID(channels, 75, "{other}"));
    ASSERT_TRUE(registry->GetChannelsByDeviceID(channels, 75, "{cascading}"));
    EXPECT_EQ(channels.size(), 2u);
}

TEST_F(RegistryTest, StorageServersAnswerWithoutAnyManager)
{
    AbstractDeviceStruct d;
    EXPECT_FALSE(registry->GetDeviceByLoginID(d, 31));
    registry->SetStorageServerDirectory(&storage);
    ASSERT_TRUE(registry->GetDeviceByLoginID(d, 31));
    EXPECT_EQ(d.deviceCategory, Device::StorageServer);
    EXPECT_FALSE(registry->GetDeviceByLoginID(d, 32));
    // Logout of category 2 with the PID of no manager reaches the server.
    EXPECT_TRUE(registry->LogoutDevice(3, Device::StorageServer, ""));
    // The directory would accept server 3, so the refusal must come from the category. The single
    // entry in the list below confirms that this call never reached the directory.
    EXPECT_FALSE(registry->LogoutDevice(3, Device::EncodeDevice, ""));
    EXPECT_EQ(storage.loggedOut, std::vector<int>{3});
}

TEST_F(RegistryTest, LogoutGoesToTheOwningManagerAndHandsTheDeviceBack)
{
    encode.AddDevice(MakeDevice(4, "NVR", 9, 2, 0));
    registry->SetEncodeDeviceManager(&encode);
    registry->SetCascadingServerManager(&cascading);
    EXPECT_TRUE(registry->LogoutDevice(4, Device::EncodeDevice, kPID));
    EXPECT_EQ(encode.loggedOut[4], 1);
    EXPECT_FALSE(registry->LogoutDevice(5, Device::EncodeDevice, kPID)); // no such device
    // 74 is 70 + 4, the ID under which the fake hands out its server; 76 below is the decode
    // sub-system in the same way.
    EXPECT_TRUE(registry->LogoutDevice(74, Device::CascadingServer, "{cascading}"));
    EXPECT_TRUE(registry->LogoutDevice(76, Device::DecodeSubsystem, "{cascading}"));
    EXPECT_FALSE(registry->LogoutDevice(74, Device::EncodeDevice, "{cascading}")); // not a cascading kind
    // Two entries in call order: the refused logout of 74 as an encode device left no trace.
    EXPECT_EQ(cascading.loggedOut, (std::vector<int>{4, 6}));
}

TEST_F(RegistryTest, AlarmInputLookups)
{
    // No channels and three alarm inputs this time.
    TestDevice device = MakeDevice(4, "NVR", 9, 0, 3);
    encode.AddDevice(device);
    AbstractAlarmInputStruct input;
    EXPECT_FALSE(registry->GetAlarmInputByLoginID(input, 1, 9));
    registry->SetEncodeDeviceManager(&encode);
    ASSERT_TRUE(registry->GetAlarmInputByLoginID(input, 1, 9));
    EXPECT_EQ(input.absAlarmInputID, 451);
    std::vector<AbstractAlarmInputStruct> inputs;
    ASSERT_TRUE(registry->GetAlarmInputsByLoginID(inputs, 9));
    EXPECT_EQ(inputs.size(), 3u);
    // The login's own alarm input is taken from a separate list, so the three inputs found above
    // do not help.
    EXPECT_FALSE(registry->GetLoginAlarmInput(input, 9)); // the second list is empty
    // Deliberately out of order: the answer must be the head of this list, 452, and not the input
    // with the lowest ID. The device is added again because the manager got it before the list was
    // filled.
    device.loginAlarmInputs = {device.alarmInputs[2], device.alarmInputs[0]};
    encode.AddDevice(device);
    ASSERT_TRUE(registry->GetLoginAlarmInput(input, 9));
    EXPECT_EQ(input.absAlarmInputID, 452);
}

TEST_F(RegistryTest, FindManagerAndReleaseRules)
{
    entitytest::FakeEncodeManager fakeEncode("{enc}");
    entitytest::FakeDecodeManager fakeDecode("{dec}");
    registry->SetEncodeDeviceManager(&fakeEncode);
    registry->SetDecodeDeviceManager(&fakeDecode);
    registry->SetCascadingServerManager(&cascading);
    EXPECT_EQ(registry->FindDeviceManager("{enc}"), &fakeEncode);
    EXPECT_EQ(registry->FindDeviceManager("{dec}"), &fakeDecode);
    EXPECT_EQ(registry->FindDeviceManager("{cascading}"), &cascading);
    // PIDs are compared exactly, upper and lower case included.
    EXPECT_EQ(registry->FindDeviceManager("{ENC}"), nullptr);

    entitytest::FakeDeviceData cascadingDevice;
    cascadingDevice.pid = "{cascading}";
    entitytest::FakeChannel plain(cascadingDevice, 1, 1); // cascading PID, no sub-system
    entitytest::FakeSubsystemChannel subsystem(cascadingDevice, 2, 2);
    // A refused channel must stay untouched, as the zero releases show; the caller still has it.
    // Both channels carry the same PID, so the sub-system type alone makes the next call succeed.
    EXPECT_FALSE(registry->ReleaseChannel(&plain));
    EXPECT_EQ(plain.releases, 0);
    EXPECT_TRUE(registry->ReleaseChannel(&subsystem));
    EXPECT_EQ(subsystem.releases, 1);

    entitytest::FakeDeviceData decodeDevice;
    decodeDevice.pid = "{dec}";
    entitytest::FakeAlarmInput decodeInput(decodeDevice, 5, 1);
    EXPECT_TRUE(registry->ReleaseAlarmInput(&decodeInput));
    EXPECT_EQ(decodeInput.releases, 1);
    entitytest::FakeAlarmInput cascadingInput(cascadingDevice, 6, 1);
    // The PID belongs to a registered manager, yet the cascading one takes no alarm inputs back.
    EXPECT_FALSE(registry->ReleaseAlarmInput(&cascadingInput));
}

TEST_F(RegistryTest, CameraDeletionReachesEveryPluginObserverInOrder)
{
    struct CObserver : IPluginCameraObserver
    {
        CObserver(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
        void OnCameraDeleted(int id) override { log.push_back(name + std::to_string(id)); }
        std::vector<std::string>& log;
        std::string name;
    };
    std::vector<std::string> log;
    CObserver a(log, "a"), b(log, "b");
    registry->SetPluginObjects({&a, &b});
    registry->NotifyPluginObjects(12);
    // Comparing the whole list checks the order and also that each observer was told exactly once.
    EXPECT_EQ(log, (std::vector<std::string>{"a12", "b12"}));
}

} // namespace
