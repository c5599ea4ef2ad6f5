// The device SDK layer, exercised through its VEX_ functions against the
// simulated device network.
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "VexNetSDK/VexMedia.h"
#include "Base/TimeUtil.h"
#include "tests/support/Slowdown.h"
#include "tests/support/TestFolder.h"
#include "zut/zut.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iterator>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Drives a network of simulated devices through logins, configuration blocks, ability queries,
// alarm records, log finds, broadcasts, voice talks and a devices file, checking return values,
// the last error and the counts of open handles. The fixture resets the network, initialises the
// SDK and registers one recorder before a test body runs, so handles and blocks from one test
// don't reach the next. A test that needs another kind of device adds a changed copy of the
// recorder and logs in to it afterwards. Records and exceptions come back on another thread into a
// collector guarded by a mutex, so tests wait for the network to go idle, or poll, before they
// judge what arrived.
const char* const kAddr = "127.0.0.50";
const unsigned short kPort = 8000;
const char* const kPass = "Sim.Pass1";

// Builds the description that the fixture registers. Tests change single fields of a copy and add
// it again: the address and port stay the same, so the later description is the one a following
// login sees.
VexSim::Device Recorder()
{
    VexSim::Device d;
    d.name = "Rec";
    d.address = kAddr;
    d.port = kPort;
    d.password = kPass;
    d.serial = "SER-0001";
    d.typeCode = 96;
    d.channels = 8;
    d.startChannel = 1;
    // Inputs and outputs are numbered from 0, so these counts set the edges that the tests probe:
    // input 4 and output 2 are the first ones this recorder doesn't have.
    d.alarmInputs = 4;
    d.alarmOutputs = 2;
    // The first two numbers of a disk come back in the work state as dwVolume and dwFreeSpace,
    // 1000 and 400 for the first disk. The number of entries is what a login reports as byDiskNum,
    // here 2.
    d.disks = {{1000, 400, 0}, {2000, 2000, 0}};
    return d;
}

// The casts are needed because brace initialisation refuses to narrow a variable int to uint32_t.
// The parts aren't checked, which lets a test build month 13 on purpose.
VEX_TIME Time(int y, int mo, int d, int h, int mi, int s)
{
    return VEX_TIME{uint32_t(y), uint32_t(mo), uint32_t(d), uint32_t(h), uint32_t(mi), uint32_t(s)};
}

class VexNetSDKTest : public ::testing::Test
{
protected:
    // The order matters: the reset clears what an earlier test left in the process-wide network,
    // and without the initialisation a login fails with VEX_NOINIT. A failed ASSERT here keeps
    // GoogleTest from running the test body.
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        ASSERT_TRUE(VexSim::AddDevice(Recorder()));
    }
    void TearDown() override { VexSim::Reset(); }

    // Opens a further login to the fixture's recorder with the right credentials and returns its
    // handle, or -1 on failure with the reason in the last error. The device information is
    // dropped; tests that look at it call VEX_Login_V30 themselves.
    int Login()
    {
        VEX_DEVICEINFO_V30 info{};
        return VEX_Login_V30(kAddr, kPort, "admin", kPass, &info);
    }
};

TEST_F(VexNetSDKTest, LoginFillsDeviceInformationAndLogoutReleasesIt)
{
    VexSim::Device d = Recorder();
    d.serial = std::string(48, 'S'); // a serial that fills the whole field
    d.startChannel = 3;
    ASSERT_TRUE(VexSim::AddDevice(d));

    VEX_DEVICEINFO_V30 info{};
    const int id = VEX_Login_V30(kAddr, kPort, "admin", kPass, &info);
    ASSERT_GE(id, 0);
    EXPECT_EQ(VEX_NOERROR, VEX_GetLastError());
    // With 48 characters the field has no room for a terminating zero, so a string comparison
    // would run on into the fields behind it. memcmp stops at the field's end.
    EXPECT_EQ(0, std::memcmp(info.sSerialNumber, d.serial.data(), 48));
    // Reading by byte offset pins the layout of the structure as well as the values. Byte 54 is
    // the start channel, 3 here; bytes 62 and 63 are the type code with the low byte first, so 96
    // | 0 << 8 gives 96.
    const auto* raw = reinterpret_cast<const unsigned char*>(&info);
    EXPECT_EQ(3, raw[54]);
    EXPECT_EQ(96, raw[62] | raw[63] << 8);
    EXPECT_EQ(8, info.byChanNum);
    EXPECT_EQ(4, info.byAlarmInPortNum);
    EXPECT_EQ(2, info.byAlarmOutPortNum);
    EXPECT_EQ(2, info.byDiskNum);

    // Two logins to one device with the same user are separate: each has its own handle, counts on
    // its own and has to be logged out on its own.
    const int second = Login();
    EXPECT_NE(id, second);
    EXPECT_EQ(2, VexSim::OpenLoginCount());
    EXPECT_TRUE(VEX_Logout_V30(id));
    EXPECT_TRUE(VEX_Logout_V30(second));
    EXPECT_EQ(0, VexSim::OpenLoginCount());
    // The first logout released this handle, so using it again must be refused as an unknown login
    // instead of succeeding twice.
    EXPECT_FALSE(VEX_Logout_V30(id));
    EXPECT_EQ(VEX_USERNOTEXIST, VEX_GetLastError());
}

TEST_F(VexNetSDKTest, LoginFailuresGiveDeviceErrorCodes)
{
    VexSim::Device offline = Recorder();
    offline.address = "127.0.0.51";
    offline.online = false;
    ASSERT_TRUE(VexSim::AddDevice(offline));

    // A row departs from a working login in one respect, so a failure can be put down to that
    // respect. The text in what is printed with a failed check to tell the rows apart.
    struct Case
    {
        const char* what;
        const char* address;
        unsigned short port;
        const char* user;
        const char* password;
        bool info;
        unsigned int error;
    };
    // Several causes share a code: a wrong user looks like a wrong password, and an unknown
    // address, a wrong port and an offline device all look like a failed connection. Code that
    // shows these errors can't tell such causes apart.
    const Case cases[] = {
        {"wrong password", kAddr, kPort, "admin", "nope", true, VEX_PASSWORD_ERROR},
        {"wrong user", kAddr, kPort, "guest", kPass, true, VEX_PASSWORD_ERROR},
        {"unknown address", "127.0.0.99", kPort, "admin", kPass, true, VEX_NETWORK_FAIL_CONNECT},
        {"wrong port", kAddr, 8001, "admin", kPass, true, VEX_NETWORK_FAIL_CONNECT},
        {"offline device", "127.0.0.51", kPort, "admin", kPass, true, VEX_NETWORK_FAIL_CONNECT},
        {"null address", nullptr, kPort, "admin", kPass, true, VEX_PARAMETER_ERROR},
        {"null password", kAddr, kPort, "admin", nullptr, true, VEX_PARAMETER_ERROR},
        {"null information", kAddr, kPort, "admin", kPass, false, VEX_PARAMETER_ERROR},
    };
    for (const Case& c : cases) {
        VEX_DEVICEINFO_V30 info{};
        EXPECT_EQ(-1, VEX_Login_V30(c.address, c.port, c.user, c.password, c.info ? &info : nullptr)) << c.what;
        EXPECT_EQ(c.error, VEX_GetLastError()) << c.what;
    }
    // None of the refused logins may leave a handle behind, or a client that retries would pile up
    // logins on the device.
    EXPECT_EQ(0, VexSim::OpenLoginCount());
}

TEST_F(VexNetSDKTest, CallsBeforeInitFail)
{
    // Takes back the initialisation done by the fixture. Devices can still be registered in this
    // state, so the login below fails for want of VEX_Init and not for want of a device.
    VexSim::Reset();
    VexSim::AddDevice(Recorder());
    VEX_DEVICEINFO_V30 info{};
    EXPECT_EQ(-1, VEX_Login_V30(kAddr, kPort, "admin", kPass, &info));
    EXPECT_EQ(VEX_NOINIT, VEX_GetLastError());
    // There is nothing to clean up before VEX_Init, and the call says so by failing. After the
    // initialisation below the same call succeeds.
    EXPECT_FALSE(VEX_Cleanup());
    ASSERT_TRUE(VEX_Init());
    const int id = Login();
    EXPECT_GE(id, 0);
    // Cleanup drops every login.
    EXPECT_TRUE(VEX_Cleanup());
    EXPECT_EQ(0, VexSim::OpenLoginCount());
}

TEST_F(VexNetSDKTest, BlocksRoundTripPerChannel)
{
    const int id = Login();
    ASSERT_GE(id, 0);
    // Different patterns for the two channels show whether blocks are kept by channel as well as
    // by command. With one shared block, reading channel 1 after both writes would give 0x22.
    std::vector<unsigned char> one(7752, 0x11), two(7752, 0x22);
    // The pattern also covers the size word at the front, which then holds 0x11111111 and not
    // 7752. The block is still taken and comes back byte for byte, so a write of this block is
    // judged by the size argument.
    ASSERT_TRUE(VEX_SetDVRConfig(id, VEX_SET_PICCFG_V30, 1, one.data(), 7752));
    ASSERT_TRUE(VEX_SetDVRConfig(id, VEX_SET_PICCFG_V30, 2, two.data(), 7752));

    std::vector<unsigned char> out(7752);
    unsigned int returned = 0;
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_PICCFG_V30, 1, out.data(), 7752, &returned));
    EXPECT_EQ(one, out);
    EXPECT_EQ(7752u, returned);
    // The pointer for the returned size may be null when the caller has no use for it.
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_PICCFG_V30, 2, out.data(), 7752, nullptr));
    EXPECT_EQ(two, out);
    // A channel never written reads zero-filled apart from the size word.
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_PICCFG_V30, 3, out.data(), 7752, nullptr));
    uint32_t size = 0;
    // The word is copied out because a byte buffer may not be read through a uint32_t pointer
    // under the aliasing rules.
    std::memcpy(&size, out.data(), 4);
    EXPECT_EQ(7752u, size);
    EXPECT_TRUE(std::all_of(out.begin() + 4, out.end(), [](unsigned char b) { return b == 0; }));
}

TEST_F(VexNetSDKTest, DeviceDefaultsDescribeTheDevice)
{
    // Nothing is written to this device, so the blocks read below are made from this description.
    // A field added here has to show up at the byte offsets checked further down.
    VexSim::Device d = Recorder();
    d.ipChannels = 2;
    d.ipAlarmOutputs = 1;
    d.auxAlarmEntries = {1, 2};
    ASSERT_TRUE(VexSim::AddDevice(d));
    const int id = Login();

    unsigned char cfg[132] = {};
    // Blocks that belong to the device as a whole are read with channel -1 here, while the IP
    // parameter block below is read with 0.
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_DEVICECFG, -1, cfg, sizeof(cfg), nullptr));
    EXPECT_EQ(4, cfg[116]);
    EXPECT_EQ(2, cfg[117]);
    EXPECT_EQ(2, cfg[131]);

    unsigned char v40[180] = {};
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_DEVICECFG_V40, -1, v40, sizeof(v40), nullptr));
    EXPECT_STREQ("Rec", reinterpret_cast<const char*>(v40 + 4));
    EXPECT_EQ(8, v40[124]);
    // The type code lies in two bytes, low byte first: 96 in byte 138 and 0 in byte 139.
    EXPECT_EQ(96, v40[138] | v40[139] << 8);

    std::vector<unsigned char> ip(50792);
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_IPPARACFG, 0, ip.data(), 50792, nullptr));
    EXPECT_EQ(1, ip[4]);  // one page
    EXPECT_EQ(2, ip[12]); // IP channels
    EXPECT_EQ(33, ip[16]);

    std::vector<unsigned char> hd(4760);
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_HDCFG, -1, hd.data(), 4760, nullptr));
    // Byte 4 is the number of disks. The disk entries start at byte 8 and take 144 bytes each, so
    // the second starts at 152; they begin with the disk numbers 1 and 2.
    EXPECT_EQ(2, hd[4]);
    EXPECT_EQ(1, hd[8]);
    EXPECT_EQ(2, hd[8 + 144]);

    std::vector<unsigned char> aux(15332);
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_IPC_GET_AUX_ALARMCFG, 1, aux.data(), 15332, nullptr));
    // Entries start at byte 4 and take 1908 bytes each. The description lists two, so the first
    // bytes are 1 and 2, and the third entry, at 4 + 3816 = 3820, stays zero.
    EXPECT_EQ(1, aux[4]);
    EXPECT_EQ(2, aux[4 + 1908]);
    // The second entry starts at 1912 and its records, 232 bytes each, start 4 bytes further in.
    // Record 7 is therefore at 1916 + 1624 = 3540, and the number checked is in byte 3573.
    EXPECT_EQ(7, aux[4 + 1908 + 4 + 7 * 232 + 33]); // wireless alarm numbers
    EXPECT_EQ(0, aux[4 + 2 * 1908]);

    // Outputs 0 and 1 are the device's own, 32 the first IP output; the
    // existing ones answer a non-zero size word.
    for (int output : {0, 1, 32}) {
        VEX_ALARMOUTCFG_V30 out{};
        EXPECT_TRUE(VEX_GetDVRConfig(id, VEX_GET_ALARMOUTCFG_V30, output, &out, sizeof(out), nullptr)) << output;
        EXPECT_EQ(sizeof(out), out.dwSize) << output;
    }
    // These sit around the valid numbers: 2 follows the device's own outputs 0 and 1, 31 and 33
    // lie on either side of the one IP output, and 96 and -1 are further out.
    for (int output : {2, 31, 33, 96, -1}) {
        VEX_ALARMOUTCFG_V30 out{};
        EXPECT_FALSE(VEX_GetDVRConfig(id, VEX_GET_ALARMOUTCFG_V30, output, &out, sizeof(out), nullptr)) << output;
        EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError()) << output;
    }
}

TEST_F(VexNetSDKTest, BlockCallsRefuseBadInputWithoutWriting)
{
    const int id = Login();
    // The buffer is filled with 0xAB and the returned size set to 99 so that any write by a
    // refused call shows. A zeroed buffer would hide a call that clears its output before it
    // fails.
    std::vector<unsigned char> buffer(200, 0xAB);
    unsigned int returned = 99;
    struct Case
    {
        const char* what;
        int login;
        unsigned int command;
        int channel;
        bool null;
        unsigned int size;
        unsigned int error;
    };
    // Command 1100 reads a block of 180 bytes and 1101 writes it, so 179 is the largest size that
    // is too small. Reading with the write command counts as unsupported, the same as a number the
    // device doesn't know.
    const Case gets[] = {
        {"unknown login", 12345, 1100, -1, false, 180, VEX_USERNOTEXIST},
        {"negative login", -1, 1100, -1, false, 180, VEX_USERNOTEXIST},
        {"unknown command", id, 4242, -1, false, 180, VEX_NOSUPPORT},
        {"write command read", id, 1101, -1, false, 180, VEX_NOSUPPORT},
        {"null buffer", id, 1100, -1, true, 180, VEX_PARAMETER_ERROR},
        {"small buffer", id, 1100, -1, false, 179, VEX_NOENOUGH_BUF},
    };
    for (const Case& c : gets) {
        EXPECT_FALSE(
            VEX_GetDVRConfig(c.login, c.command, c.channel, c.null ? nullptr : buffer.data(), c.size, &returned))
            << c.what;
        EXPECT_EQ(c.error, VEX_GetLastError()) << c.what;
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == 0xAB; })) << c.what;
        // A refused read leaves the returned size alone too, so a caller must look at the result
        // of the call before it uses the size.
        EXPECT_EQ(99u, returned) << c.what;
    }
    std::vector<unsigned char> alarmIn(1020);
    // The recorder has four alarm inputs, numbered 0 to 3. The buffer is large enough, so the
    // channel is the one thing wrong.
    EXPECT_FALSE(VEX_GetDVRConfig(id, 1024, 4, alarmIn.data(), 1020, nullptr));
    EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());

    // A size that is too small has a different code in each direction: a write gives
    // VEX_PARAMETER_ERROR, whereas the read above gives VEX_NOENOUGH_BUF.
    const Case sets[] = {
        {"unknown command", id, 4243, -1, false, 180, VEX_NOSUPPORT},
        {"read command written", id, 1100, -1, false, 180, VEX_NOSUPPORT},
        {"null block", id, 1101, -1, true, 180, VEX_PARAMETER_ERROR},
        {"short block", id, 1101, -1, false, 100, VEX_PARAMETER_ERROR},
    };
    for (const Case& c : sets) {
        EXPECT_FALSE(VEX_SetDVRConfig(c.login, c.command, c.channel, c.null ? nullptr : buffer.data(), c.size))
            << c.what;
        EXPECT_EQ(c.error, VEX_GetLastError()) << c.what;
    }
    // An impossible clock is refused.
    VEX_TIME bad = Time(2026, 13, 1, 0, 0, 0);
    EXPECT_FALSE(VEX_SetDVRConfig(id, VEX_SET_TIMECFG, 0, &bad, sizeof(bad)));
    // The last second of a year has its month, day, hour, minute and second at their upper limits,
    // so this shows that the check on the clock refuses month 13 without cutting off valid ends.
    VEX_TIME good = Time(2026, 12, 31, 23, 59, 59);
    EXPECT_TRUE(VEX_SetDVRConfig(id, VEX_SET_TIMECFG, 0, &good, sizeof(good)));
}

TEST_F(VexNetSDKTest, AbilityAnswersByKindAndChannel)
{
    const std::string basic = "<BasicCapability><HardwareCapability/></BasicCapability>";
    const std::string event = "<EventAbility><channelNO>1</channelNO></EventAbility>";
    const std::string event2 = "<EventAbility><channelNO>2</channelNO></EventAbility>";
    const std::string record = "<RecordAbility><Label>true</Label></RecordAbility>";
    ASSERT_TRUE(VexSim::SetAbility(kAddr, kPort, VexSim::kAbilityBasic, basic));
    ASSERT_TRUE(VexSim::SetAbility(kAddr, kPort, VexSim::kAbilityEvent, event));
    // The answer for channel 2 is kept beside the one set without a channel and doesn't replace
    // it. The request for channel 1 below gets the earlier text, the one for channel 2 gets this.
    ASSERT_TRUE(VexSim::SetAbility(kAddr, kPort, VexSim::kAbilityEvent, event2, 2));
    ASSERT_TRUE(VexSim::SetAbility(kAddr, kPort, VexSim::kAbilityRecord, record));
    const int id = Login();

    struct Case
    {
        unsigned int type;
        const char* request;
        std::string answer;
    };
    // The first type needs no request. For VEX_DEVICE_ABILITY_INFO the root element of the request
    // picks the kind of answer, and channelNO picks the channel, so one type number leads to three
    // different answers here.
    const Case cases[] = {
        {VEX_DEVICE_SOFTHARDWARE_ABILITY, nullptr, basic},
        {VEX_DEVICE_ABILITY_INFO, "<EventAbility version=\"2.0\"><channelNO>1</channelNO></EventAbility>", event},
        {VEX_DEVICE_ABILITY_INFO, "<EventAbility version=\"2.0\"><channelNO>2</channelNO></EventAbility>", event2},
        {VEX_DEVICE_ABILITY_INFO, "<RecordAbility version=\"2.0\"></RecordAbility>", record},
    };
    for (const Case& c : cases) {
        // With the buffer full of x, the zero that ends the answer must come from the call. A
        // buffer of zeros would let a missing terminator go unnoticed in the string comparison.
        std::vector<char> out(8192, 'x');
        const unsigned int length = c.request ? unsigned(std::strlen(c.request)) : 0;
        ASSERT_TRUE(VEX_GetDeviceAbility(id, c.type, c.request, length, out.data(), 8192)) << c.answer;
        EXPECT_EQ(c.answer, std::string(out.data())) << c.answer;
    }

    // A buffer one byte short of the answer and its zero: refused, untouched.
    std::vector<char> small(basic.size(), 'x');
    EXPECT_FALSE(VEX_GetDeviceAbility(id, 1, nullptr, 0, small.data(), unsigned(small.size())));
    EXPECT_EQ(VEX_NOENOUGH_BUF, VEX_GetLastError());
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](char ch) { return ch == 'x'; }));
    // One byte more than the text is the smallest buffer that works, as the terminating zero has
    // to fit as well.
    std::vector<char> exact(basic.size() + 1);
    EXPECT_TRUE(VEX_GetDeviceAbility(id, 1, nullptr, 0, exact.data(), unsigned(exact.size())));
    EXPECT_EQ(basic, exact.data());

    const char* alarm = "<AlarmAbility version=\"2.0\"><channelID>1</channelID></AlarmAbility>";
    const char* wrongRoot = "<Something/>";
    struct Bad
    {
        unsigned int type;
        const char* request;
        bool out;
        unsigned int error;
    };
    // The codes separate what the device lacks from what the caller got wrong. An ability without
    // an answer and an unknown type give VEX_NOSUPPORT; a missing request, a root element that
    // isn't known and a null buffer give VEX_PARAMETER_ERROR.
    const Bad bad[] = {
        {VEX_DEVICE_ALARM_ABILITY, alarm, true, VEX_NOSUPPORT}, // no answer set
        {VEX_DEVICE_ABILITY_INFO, wrongRoot, true, VEX_PARAMETER_ERROR},
        {VEX_DEVICE_ABILITY_INFO, nullptr, true, VEX_PARAMETER_ERROR},
        {9999, alarm, true, VEX_NOSUPPORT},
        {VEX_DEVICE_SOFTHARDWARE_ABILITY, nullptr, false, VEX_PARAMETER_ERROR},
    };
    for (const Bad& b : bad) {
        char out[64];
        EXPECT_FALSE(VEX_GetDeviceAbility(id, b.type, b.request, b.request ? unsigned(std::strlen(b.request)) : 0,
                                          b.out ? out : nullptr, sizeof(out)))
            << b.type;
        EXPECT_EQ(b.error, VEX_GetLastError()) << b.type;
    }
}

TEST_F(VexNetSDKTest, CaptureResolutionAbilityIsBinary)
{
    VexSim::Device d = Recorder();
    // The entries keep this order in the answer, each with its value and its name. CIF has the
    // value 0, so a reader must go by dwNodeNum and not take a zero value for an unused node.
    d.captureResolutions = {{1, "QCIF"}, {0, "CIF"}};
    ASSERT_TRUE(VexSim::AddDevice(d));
    const int id = Login();
    const int channel = 1;
    auto answer = std::make_unique<VEX_COMPRESSION_ABILITY>();
    // This ability takes the channel as the four raw bytes of an int, not as XML, and fills a
    // structure, hence the casts on both pointers. The size passed must cover the whole structure;
    // 1000 bytes are refused below.
    ASSERT_TRUE(VEX_GetDeviceAbility(id, VEX_PIC_CAPTURE_ABILITY, reinterpret_cast<const char*>(&channel), 4,
                                     reinterpret_cast<char*>(answer.get()), sizeof(*answer)));
    ASSERT_EQ(1u, answer->dwAbilityNum);
    EXPECT_EQ(1u, answer->struAbilityNode[0].dwAbilityType);
    ASSERT_EQ(2u, answer->struAbilityNode[0].dwNodeNum);
    EXPECT_EQ(0, answer->struAbilityNode[0].struDescNode[1].iValue);
    EXPECT_STREQ("CIF", reinterpret_cast<const char*>(answer->struAbilityNode[0].struDescNode[1].byDescribe));
    EXPECT_FALSE(VEX_GetDeviceAbility(id, VEX_PIC_CAPTURE_ABILITY, reinterpret_cast<const char*>(&channel), 4,
                                      reinterpret_cast<char*>(answer.get()), 1000));
    EXPECT_EQ(VEX_NOENOUGH_BUF, VEX_GetLastError());
}

// Collects callback calls with the thread they arrived on.
struct Received
{
    // Guards the vectors below, which the callbacks extend while the test may be reading. Don't
    // hold it across WaitIdle: a callback would block on it and the network couldn't become idle.
    std::mutex mutex;
    std::vector<int> commands;
    std::vector<unsigned int> lengths;
    std::vector<int> logins;
    std::vector<std::vector<char>> records;
    // Both callbacks add to this one, so with a collector registered for messages and exceptions
    // at once its indexes would match neither of the other groups.
    std::vector<std::thread::id> threads;
    std::vector<unsigned long> exceptions;
    std::vector<long> exceptionLogins;
};

// Entries are appended to five vectors under one lock, so index i means the same record in all of
// them. The user pointer must be the Received given at registration.
void OnMessage(int command, VEX_ALARMER* alarmer, char* record, unsigned int length, void* user)
{
    auto* r = static_cast<Received*>(user);
    std::lock_guard<std::mutex> lock(r->mutex);
    r->commands.push_back(command);
    r->lengths.push_back(length);
    r->logins.push_back(alarmer->lUserID);
    // Copies exactly length bytes, so a test can compare a record after the callback has returned
    // and can see when a record was cut short.
    r->records.emplace_back(record, record + length);
    r->threads.push_back(std::this_thread::get_id());
}

// Keeps the kind of exception and the login. The third argument, a handle such as that of a voice
// talk, isn't recorded, so tests can't check it through this collector.
void OnException(unsigned long type, long loginID, long, void* user)
{
    auto* r = static_cast<Received*>(user);
    std::lock_guard<std::mutex> lock(r->mutex);
    r->exceptions.push_back(type);
    r->exceptionLogins.push_back(loginID);
    r->threads.push_back(std::this_thread::get_id());
}

TEST_F(VexNetSDKTest, AlarmRecordsArriveOnTheLayersThreadForArmedLogins)
{
    Received received;
    ASSERT_TRUE(VEX_SetDVRMessageCallBack_V30(OnMessage, &received));
    const int id = Login();
    const int unarmed = Login();
    VEX_ALARMINFO_V30 info{};
    // A type and a marked channel that aren't zero make the record differ from an empty structure,
    // so the memcmp further down can tell real content from a cleared buffer.
    info.dwAlarmType = 3;
    info.byChannel[5] = 1;
    // Neither login has an alarm channel yet, so the record goes to nobody and the returned number
    // of receivers is 0.
    EXPECT_EQ(0, VexSim::FireAlarm(kAddr, kPort, VEX_COMM_ALARM_V30, &info, sizeof(info)));

    VEX_SETUPALARM_PARAM setup{};
    setup.byLevel = 3;
    const int handle = VEX_SetupAlarmChan_V41(id, &setup);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(-1, VEX_SetupAlarmChan_V41(id, &setup)); // armed already
    EXPECT_EQ(1, VexSim::OpenAlarmChannelCount());
    // Both logins belong to the same device, but one of them is armed, so the number of receivers
    // is 1 and not 2.
    EXPECT_EQ(1, VexSim::FireAlarm(kAddr, kPort, VEX_COMM_ALARM_V30, &info, sizeof(info)));
    // A short record keeps its short length.
    EXPECT_TRUE(VexSim::FireAlarmToLogin(unarmed, VEX_COMM_ALARM, &info, 10));
    // FireAlarmToLogin addresses a login directly, so the record above goes out although that
    // login isn't armed. Delivery happens on another thread, and without this wait the checks
    // below could run before the records are in.
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));

    {
        std::lock_guard<std::mutex> lock(received.mutex);
        // Must stop the test if it fails, since the checks below index both entries. Two is also
        // the proof that the record fired before arming wasn't kept back and delivered later.
        ASSERT_EQ(2u, received.commands.size());
        EXPECT_EQ(VEX_COMM_ALARM_V30, received.commands[0]);
        EXPECT_EQ(sizeof(info), received.lengths[0]);
        EXPECT_EQ(id, received.logins[0]);
        EXPECT_EQ(0, std::memcmp(received.records[0].data(), &info, sizeof(info)));
        EXPECT_EQ(10u, received.lengths[1]);
        EXPECT_EQ(unarmed, received.logins[1]);
        for (const auto& thread : received.threads)
            EXPECT_NE(std::this_thread::get_id(), thread);
    }

    EXPECT_TRUE(VEX_CloseAlarmChan_V30(handle));
    EXPECT_FALSE(VEX_CloseAlarmChan_V30(handle));
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
    // After the callback is taken away nothing more is delivered.
    ASSERT_TRUE(VEX_SetDVRMessageCallBack_V30(nullptr, nullptr));
    // The result is left unchecked; what counts is that the number of collected records below is
    // still 2 after the network has gone idle.
    VexSim::FireAlarmToLogin(id, VEX_COMM_ALARM_V30, &info, sizeof(info));
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    std::lock_guard<std::mutex> lock(received.mutex);
    EXPECT_EQ(2u, received.commands.size());
}

// Records fired together arrive as the same records fired one by one: in
// order, each with its login, command, length and bytes; one for an unknown
// login or without its bytes is left out.
TEST_F(VexNetSDKTest, RecordsFiredTogetherArriveAsFiredOneByOne)
{
    Received received;
    ASSERT_TRUE(VEX_SetDVRMessageCallBack_V30(OnMessage, &received));
    const int first = Login();
    const int second = Login();
    // Each record gets its own type and its own marked channel, so records that were swapped or
    // mixed up would fail the byte comparison.
    VEX_ALARMINFO_V30 infos[3] = {};
    for (int i = 0; i < 3; ++i) {
        infos[i].dwAlarmType = i + 1;
        infos[i].byChannel[i] = 1;
    }
    // Two of the five rows must be left out: the second, whose login number is above both handles,
    // and the fourth, which has a length but no bytes. They stand between good rows to show that
    // the rest still goes out, in order.
    const VexSim::LoginRecord records[] = {
        {first, VEX_COMM_ALARM_V30, &infos[0], sizeof infos[0]},
        {first + second + 1000, VEX_COMM_ALARM_V30, &infos[1], sizeof infos[1]},
        {second, VEX_COMM_ALARM, &infos[1], 10},
        {first, VEX_COMM_ALARM_V30, nullptr, 8},
        {first, VEX_COMM_ALARM_V30, &infos[2], sizeof infos[2]},
    };
    EXPECT_EQ(VexSim::FireAlarmsToLogins(records, std::size(records)), 3u);
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));

    std::lock_guard<std::mutex> lock(received.mutex);
    // The three rows that remain. The middle one is 10 bytes long, so the comparison covers just
    // the start of infos[1].
    const struct
    {
        int login;
        int command;
        unsigned int length;
        const VEX_ALARMINFO_V30* info;
    } expected[] = {{first, VEX_COMM_ALARM_V30, sizeof infos[0], &infos[0]},
                    {second, VEX_COMM_ALARM, 10, &infos[1]},
                    {first, VEX_COMM_ALARM_V30, sizeof infos[2], &infos[2]}};
    ASSERT_EQ(received.commands.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received.logins[i], expected[i].login);
        EXPECT_EQ(received.commands[i], expected[i].command);
        // An ASSERT, because the memcmp below reads this many bytes from the collected record and
        // would run past a shorter one.
        ASSERT_EQ(received.lengths[i], expected[i].length);
        EXPECT_EQ(0, std::memcmp(received.records[i].data(), expected[i].info, expected[i].length));
    }
}

// A callback that holds the layer's thread up: records wait up to the
// bound (the one being delivered counts), the rest are dropped and counted;
// the default bound and one a benchmark sets, the records fired one by one
// and together.
TEST_F(VexNetSDKTest, RecordsBeyondTheCallbackBufferAreDroppedAndCounted)
{
    // Holds the delivering thread inside the callback. entered tells the test that the first
    // record has been picked up, and open lets the thread go on; both are read and written under
    // the mutex. delivered is atomic because the test reads it without the lock.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool open = false;
        std::atomic<unsigned> delivered{0};
    };
    // Captures nothing, so it converts to the plain function pointer that the SDK takes, and the
    // gate comes in through user. Once open is set the wait returns at once, so the records after
    // the first pass straight through.
    auto onMessage = [](int, VEX_ALARMER*, char*, unsigned int, void* user) {
        Gate& g = *static_cast<Gate*>(user);
        std::unique_lock<std::mutex> lock(g.mutex);
        g.entered = true;
        g.changed.notify_all();
        g.changed.wait(lock, [&g] { return g.open; });
        ++g.delivered;
    };
    const int id = Login();
    VEX_ALARMINFO_V30 info{};
    const struct
    {
        std::size_t set; // 0: the default
        unsigned bound;
        bool together;
    } cases[] = {{0, 131072, false}, {1000, 1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        VexSim::SetRecordBuffer(c.set);
        EXPECT_EQ(VexSim::RecordBuffer(), c.bound);
        Gate gate;
        ASSERT_TRUE(VEX_SetDVRMessageCallBack_V30(onMessage, &gate));
        // The checks use the difference from this value, so they don't depend on what the counter
        // held when the case began.
        const unsigned long long droppedBefore = VexSim::DroppedRecords();
        ASSERT_TRUE(VexSim::FireAlarmToLogin(id, VEX_COMM_ALARM_V30, &info, sizeof(info)));
        {
            std::unique_lock<std::mutex> lock(gate.mutex);
            // The thread has to be inside the callback before more records are fired. Otherwise it
            // could take records out while the buffer is being filled, and the number dropped
            // would vary from run to run.
            ASSERT_TRUE(
                TestSupport::WaitOn(gate.changed, lock, std::chrono::seconds(10), [&gate] { return gate.entered; }));
        }
        // One record is held in the callback and bound + 99 follow. With a bound of 1000 that
        // makes 1 + 1099 = 1100 fired, of which 1000 are kept and 100 dropped; the default bound
        // gives 100 as well.
        if (c.together) {
            const std::vector<VexSim::LoginRecord> records(
                c.bound + 99, VexSim::LoginRecord{id, VEX_COMM_ALARM_V30, &info, sizeof info});
            // The return value counts the records that were good to send, including those then
            // dropped for lack of room. Just the dropped counter shows the loss.
            EXPECT_EQ(VexSim::FireAlarmsToLogins(records.data(), records.size()), records.size());
        } else {
            for (unsigned i = 0; i < c.bound + 99; ++i)
                VexSim::FireAlarmToLogin(id, VEX_COMM_ALARM_V30, &info, sizeof(info));
        }
        EXPECT_EQ(VexSim::DroppedRecords() - droppedBefore, 100u);
        {
            // Setting open under the mutex closes the gap between the callback's look at it and
            // its going to sleep, in which the notification could otherwise be lost.
            std::lock_guard<std::mutex> lock(gate.mutex);
            gate.open = true;
        }
        gate.changed.notify_all();
        ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(30000)));
        // Equals the bound and not bound + 1, as the record that was held in the callback took up
        // one of the places.
        EXPECT_EQ(gate.delivered.load(), c.bound);
        // Room again once delivered.
        ASSERT_TRUE(VexSim::FireAlarmToLogin(id, VEX_COMM_ALARM_V30, &info, sizeof(info)));
        ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
        EXPECT_EQ(gate.delivered.load(), c.bound + 1);
        EXPECT_EQ(VexSim::DroppedRecords() - droppedBefore, 100u);
        // Done in each round because the gate is a local of the loop body. A record delivered
        // after this point would otherwise reach a gate that no longer exists.
        ASSERT_TRUE(VEX_SetDVRMessageCallBack_V30(nullptr, nullptr));
    }
    // A reset brings the default back.
    VexSim::Reset();
    EXPECT_EQ(VexSim::RecordBuffer(), 131072u);
}

// The blocks of delivered records are used again for the next ones: each
// record still arrives with its own length and bytes, and after a burst the
// kept blocks go back.
TEST_F(VexNetSDKTest, RecordBlocksAreReusedAndGivenBackAfterABurst)
{
    Received received;
    ASSERT_TRUE(VEX_SetDVRMessageCallBack_V30(OnMessage, &received));
    const int id = Login();
    VEX_ALARMINFO_V30 infos[3] = {};
    for (int i = 0; i < 3; ++i) {
        infos[i].dwAlarmType = i + 1;
        infos[i].byChannel[i] = 1;
    }
    // The middle record has 10 bytes and its neighbours the full size, so a reused block has to
    // take on both a shorter and a longer record. A length left over from the previous use would
    // show up below.
    auto length = [](int i) { return i == 1 ? 10u : static_cast<unsigned>(sizeof(VEX_ALARMINFO_V30)); };
    // Waiting for idle after each record means that the earlier one has been delivered before the
    // next is fired, which gives its block a chance to be used again. The second round repeats the
    // three lengths with blocks already around.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(VexSim::FireAlarmToLogin(id, VEX_COMM_ALARM_V30, &infos[i], length(i)));
            ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
        }
    }
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        ASSERT_EQ(received.records.size(), 6u);
        for (std::size_t r = 0; r < 6; ++r) {
            // The records came in rounds of three, so record 4 is infos[1] from the second round
            // and has 10 bytes.
            const int i = static_cast<int>(r % 3);
            ASSERT_EQ(received.lengths[r], length(i)) << r;
            EXPECT_EQ(0, std::memcmp(received.records[r].data(), &infos[i], length(i))) << r;
        }
    }

    // Fired without waiting in between, so that many records are under way at once and blocks pile
    // up. With the six records above, 5006 have been delivered in all, which is the upper limit
    // checked below.
    for (int i = 0; i < 5000; ++i)
        VexSim::FireAlarmToLogin(id, VEX_COMM_ALARM_V30, &infos[0], sizeof infos[0]);
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(30000)));
    EXPECT_GT(VexSim::KeptRecordBlocks(), 0u);
    EXPECT_LE(VexSim::KeptRecordBlocks(), 5006u); // at most one for each record delivered
    // The kept blocks shrink some time after the burst, hence up to 30 seconds of polling. The
    // outcome of the poll is ignored because the check behind it fails with the actual number.
    TestSupport::PollUntil([] { return VexSim::KeptRecordBlocks() <= 16; }, std::chrono::seconds(30),
                           std::chrono::milliseconds(50));
    EXPECT_LE(VexSim::KeptRecordBlocks(), 16u);
    ASSERT_TRUE(VEX_SetDVRMessageCallBack_V30(nullptr, nullptr));
}

TEST_F(VexNetSDKTest, OfflineDeviceRaisesExchangeExceptionForEachLogin)
{
    Received received;
    ASSERT_TRUE(VEX_SetExceptionCallBack_V30(0, nullptr, OnException, &received));
    const int a = Login();
    const int b = Login();
    ASSERT_TRUE(VexSim::SetOnline(kAddr, kPort, false));
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        // Going offline raises one exception for each login, and they arrive in the order in which
        // the logins were made, as the comparison with a and b shows.
        ASSERT_EQ(2u, received.exceptions.size());
        EXPECT_EQ(VEX_EXCEPTION_EXCHANGE, received.exceptions[0]);
        EXPECT_EQ((std::vector<long>{a, b}), received.exceptionLogins);
        EXPECT_NE(std::this_thread::get_id(), received.threads[0]);
    }
    unsigned char cfg[132];
    // The login handle is still known while the device is away, so the read fails on the
    // connection and not as an unknown login.
    EXPECT_FALSE(VEX_GetDVRConfig(a, VEX_GET_DEVICECFG, -1, cfg, sizeof(cfg), nullptr));
    EXPECT_EQ(VEX_NETWORK_FAIL_CONNECT, VEX_GetLastError());
    EXPECT_TRUE(VEX_Logout_V30(a)); // released locally all the same

    // Login a is gone by now, so the exception is fired for b. It becomes the third entry, after
    // the two raised by the device going offline.
    EXPECT_TRUE(VexSim::FireException(b, VEX_EXCEPTION_AUDIOEXCHANGE, 7));
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    std::lock_guard<std::mutex> lock(received.mutex);
    ASSERT_EQ(3u, received.exceptions.size());
    EXPECT_EQ(VEX_EXCEPTION_AUDIOEXCHANGE, received.exceptions[2]);
}

TEST_F(VexNetSDKTest, DemoAlarmRepeatsWhileArmed)
{
    VexSim::Device d = Recorder();
    // The device now raises a record by itself every second while a login is armed. No test code
    // fires an alarm here.
    d.alarmEverySeconds = 1;
    ASSERT_TRUE(VexSim::AddDevice(d));
    Received received;
    ASSERT_TRUE(VEX_SetDVRMessageCallBack_V30(OnMessage, &received));
    const int id = Login();
    VEX_SETUPALARM_PARAM setup{};
    ASSERT_GE(VEX_SetupAlarmChan_V41(id, &setup), 0);
    // Waits for two records at most 5 seconds and looks every 50 ms. The predicate takes the lock
    // for each look and lets go in between, so the callback can add records.
    TestSupport::PollUntil(
        [&] {
            std::lock_guard<std::mutex> lock(received.mutex);
            return received.commands.size() >= 2;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(received.mutex);
    // Checked again with ASSERT because the poll may have run out of time, and the copies below
    // need both records.
    ASSERT_GE(received.commands.size(), 2u);
    EXPECT_EQ(VEX_COMM_ALARM_V30, received.commands[0]);
    VEX_ALARMINFO_V30 first{}, second{};
    std::memcpy(&first, received.records[0].data(), sizeof(first));
    std::memcpy(&second, received.records[1].data(), sizeof(second));
    // Successive records differ: the first has type 3 with the first channel marked, and the one
    // after it has type 0.
    EXPECT_EQ(3, first.dwAlarmType);
    EXPECT_EQ(1, first.byChannel[0]);
    EXPECT_EQ(0, second.dwAlarmType);
}

// Gives the recorder 25 log records and reads them back through finds. Since record i lies at
// minute i, a test can tell from the minute which records came back and in what order.
class LogSearchTest : public VexNetSDKTest
{
protected:
    void SetUp() override
    {
        // The base class must go first: it resets the network, which would drop the device and the
        // logs added below. The logs in turn need the device, as they are added by its address and
        // port.
        VexNetSDKTest::SetUp();
        VexSim::Device d = Recorder();
        // One find gives at most 10 records and answers once that it is still busy, so the callers
        // have to page and to ask again, which a device that answers in one go wouldn't require.
        d.logsFindLimit = 10;
        d.busyPollsPerFind = 1;
        d.matrix = true;
        ASSERT_TRUE(VexSim::AddDevice(d));
        // 25 records a minute apart, added newest first.
        for (int i = 24; i >= 0; --i) {
            VexSim::LogEntry e;
            // The index is the minute. Added from 24 down to 0, the records come in the wrong
            // order on purpose, so an ascending result shows that the find sorts them.
            e.time = Time(2026, 12, 1, 10, i, 0);
            e.major = 3;
            e.minor = 0x70 + unsigned(i);
            // Sixteen letters fill the field for the local user to its end, leaving no terminating
            // zero.
            e.localUser = std::string(16, 'L');
            e.remoteUser = "admin";
            e.remoteHost = "127.0.0.1";
            e.channel = unsigned(i % 8 + 1);
            e.info = "record " + std::to_string(i);
            ASSERT_TRUE(VexSim::AddLog(kAddr, kPort, e));
            // The same record also goes to the matrix log, the odd minutes to board 1 and the even
            // ones to board 2. That makes 12 records for board 1 and 13 for board 2.
            e.board = i % 2 ? 1 : 2;
            ASSERT_TRUE(VexSim::AddMatrixLog(kAddr, kPort, e));
        }
        id = Login();
    }

    // Statuses and records of one find, read to its end.
    std::vector<int> ReadAll(int handle, std::vector<VEX_LOG_V30>& records)
    {
        // A busy answer is noted and the find is asked again. Any status other than success or
        // busy ends the loop, so the last entry tells how the find ended. Records are appended, so
        // the caller can gather several finds in one vector.
        std::vector<int> statuses;
        auto record = std::make_unique<VEX_LOG_V30>();
        // The limit ends the loop for a find that keeps answering busy. The last status is then
        // not an end status, and the caller's check fails instead of the test hanging.
        for (int guard = 0; guard < 100; ++guard) {
            const int status = VEX_FindNextLog_V30(handle, record.get());
            statuses.push_back(status);
            if (status == VEX_FILE_SUCCESS)
                records.push_back(*record);
            else if (status != VEX_ISFINDING)
                break;
        }
        return statuses;
    }

    int id = -1;
};

TEST_F(LogSearchTest, PagesByTimeInAscendingOrder)
{
    VEX_TIME start = Time(2026, 12, 1, 0, 0, 0), end = Time(2026, 12, 1, 23, 59, 59);
    std::vector<VEX_LOG_V30> records;
    int finds = 0;
    // Pages as a client does: each round opens a find, reads it out, closes it and starts the next
    // just after the last record. A round that adds nothing ends the loop.
    while (true) {
        const int handle = VEX_FindDVRLog_V30(id, 2, 0, 0, &start, &end, false);
        ASSERT_GE(handle, 0);
        ++finds;
        const size_t before = records.size();
        const std::vector<int> statuses = ReadAll(handle, records);
        EXPECT_EQ(VEX_ISFINDING, statuses.front());
        EXPECT_TRUE(VEX_FindLogClose_V30(handle));
        // The two end codes differ: VEX_FILE_NOFIND means that the find had no records at all, and
        // VEX_NOMOREFILE that it gave some and is through.
        if (records.size() == before) {
            EXPECT_EQ(VEX_FILE_NOFIND, statuses.back());
            break;
        }
        EXPECT_EQ(VEX_NOMOREFILE, statuses.back());
        // Both ends of a range are included, so starting at the last record's own time would
        // return it again. After the first page the next find starts at 10:09:01 and the first
        // record is that of 10:10:00. The second isn't carried over, which works because the
        // records lie on second 0.
        start = records.back().strLogTime;
        start.dwSecond += 1;
    }
    EXPECT_EQ(4, finds); // 10 + 10 + 5, then an empty find
    ASSERT_EQ(25u, records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(i, records[i].strLogTime.dwMinute);
    // The local user fills its 16 bytes without a terminator and is compared by length. The remote
    // user, admin, has five letters, so byte 5 of its field must be the terminating zero.
    EXPECT_EQ(0, std::memcmp(records[3].sPanelUser, std::string(16, 'L').data(), 16));
    EXPECT_EQ(0, records[3].sNetUser[5]);
    EXPECT_STREQ("127.0.0.1", records[3].sRemoteHostAddr);
    // Record 3 was given the channel 3 % 8 + 1 = 4.
    EXPECT_EQ(4u, records[3].dwChannel);
    EXPECT_STREQ("record 3", records[3].sInfo);
    EXPECT_EQ(0, VexSim::OpenLogFindCount());

    // The second pass (smart records only) finds nothing here.
    start = Time(2026, 12, 1, 0, 0, 0);
    const int smart = VEX_FindDVRLog_V30(id, 2, 0, 0, &start, &end, true);
    std::vector<VEX_LOG_V30> none;
    EXPECT_EQ(VEX_FILE_NOFIND, ReadAll(smart, none).back());
    VEX_FindLogClose_V30(smart);
}

TEST_F(LogSearchTest, TimeRangeTypeAndBadHandles)
{
    VEX_TIME start = Time(2026, 12, 1, 10, 5, 0), end = Time(2026, 12, 1, 10, 7, 0);
    std::vector<VEX_LOG_V30> records;
    int handle = VEX_FindDVRLog_V30(id, 2, 0, 0, &start, &end, false);
    ReadAll(handle, records);
    VEX_FindLogClose_V30(handle);
    // Minutes 5, 6 and 7.
    ASSERT_EQ(3u, records.size()); // both ends included
    EXPECT_EQ(5u, records.front().strLogTime.dwMinute);

    // By time and type: minor 0x76 lies at minute 6, 0x71 at minute 1 (outside).
    for (unsigned int minor : {0x76u, 0x71u}) {
        records.clear();
        // The second argument chooses the search: 3 also filters by major and minor type, while
        // the finds with 2 go by time alone. Type 0x71 exists, but its record lies before the
        // range, so both conditions have to hold.
        handle = VEX_FindDVRLog_V30(id, 3, 3, minor, &start, &end, false);
        ReadAll(handle, records);
        VEX_FindLogClose_V30(handle);
        EXPECT_EQ(minor == 0x76u ? 1u : 0u, records.size()) << minor;
    }

    EXPECT_EQ(-1, VEX_FindDVRLog_V30(id, 2, 0, 0, nullptr, &end, false));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
    // A search kind that the call doesn't know is refused, with the other arguments the same as in
    // a find that works.
    EXPECT_EQ(-1, VEX_FindDVRLog_V30(id, 7, 0, 0, &start, &end, false));
    EXPECT_EQ(-1, VEX_FindDVRLog_V30(999, 2, 0, 0, &start, &end, false));
    EXPECT_EQ(VEX_USERNOTEXIST, VEX_GetLastError());

    auto record = std::make_unique<VEX_LOG_V30>();
    EXPECT_EQ(-1, VEX_FindNextLog_V30(4242, record.get()));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
    // The refused read with a null record doesn't end the find. The handle stays open and is used
    // again below.
    handle = VEX_FindDVRLog_V30(id, 2, 0, 0, &start, &end, false);
    EXPECT_EQ(-1, VEX_FindNextLog_V30(handle, nullptr));
    // A device that goes away in the middle of a find breaks it.
    VexSim::SetOnline(kAddr, kPort, false);
    EXPECT_EQ(VEX_FILE_EXCEPTION, VEX_FindNextLog_V30(handle, record.get()));
    // The broken find still counts as open and can be closed while the device is away, so a client
    // has to close it after VEX_FILE_EXCEPTION too.
    EXPECT_TRUE(VEX_FindLogClose_V30(handle));
    EXPECT_FALSE(VEX_FindLogClose_V30(handle));
    EXPECT_EQ(0, VexSim::OpenLogFindCount());
}

TEST_F(LogSearchTest, MatrixLogsByBoard)
{
    VEX_TIME start = Time(2026, 12, 1, 0, 0, 0), end = Time(2026, 12, 2, 0, 0, 0);
    VEX_MATRIX_LOG_COND cond{};
    // Board 1 holds the odd minutes.
    cond.bySlotNum = 1;
    const int handle = VEX_FindDVRLog_Matrix(id, 2, 0, 0, &cond, &start, &end);
    ASSERT_GE(handle, 0);
    auto record = std::make_unique<VEX_LOG_MATRIX>();
    std::vector<unsigned int> minutes;
    // A busy answer falls through and the loop asks again. The ASSERT in the body stops it should
    // more than 29 records come back, since the loop itself ends at VEX_NOMOREFILE alone.
    for (int status; (status = VEX_FindNextLog_MATRIX(handle, record.get())) != VEX_NOMOREFILE;) {
        if (status == VEX_FILE_SUCCESS) {
            minutes.push_back(record->strLogTime.dwMinute);
            EXPECT_EQ(0, std::strncmp(record->sInfo, "record ", 7));
        }
        ASSERT_LT(minutes.size(), 30u);
    }
    // Board 1 has 12 records, but the limit of 10 for a find applies to matrix logs as well, so
    // minutes 21 and 23 are left for another find.
    EXPECT_EQ((std::vector<unsigned int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}), minutes);
    // A matrix find is not read with the device log call.
    auto plain = std::make_unique<VEX_LOG_V30>();
    EXPECT_EQ(-1, VEX_FindNextLog_V30(handle, plain.get()));
    EXPECT_TRUE(VEX_FindLogClose_V30(handle));

    EXPECT_EQ(-1, VEX_FindDVRLog_Matrix(id, 2, 0, 0, nullptr, &start, &end));
    // Recorder() doesn't set matrix, so this second device refuses matrix finds as unsupported
    // although its login works.
    VexSim::Device plainDevice = Recorder();
    plainDevice.address = "127.0.0.52";
    VexSim::AddDevice(plainDevice);
    VEX_DEVICEINFO_V30 info{};
    const int other = VEX_Login_V30("127.0.0.52", kPort, "admin", kPass, &info);
    EXPECT_EQ(-1, VEX_FindDVRLog_Matrix(other, 2, 0, 0, &cond, &start, &end));
    EXPECT_EQ(VEX_NOSUPPORT, VEX_GetLastError());
}

// A login holds one alarm channel, broadcast membership and voice talk at a
// time: a second is refused, another login's is not, and closing it or a
// reset of the network frees the login.
TEST_F(VexNetSDKTest, ALoginHoldsOneHandleOfEachKindUntilItIsClosed)
{
    // Wraps opening, closing and counting for one kind of handle, so the same steps run for all
    // three. open returns a handle or -1, as the SDK calls do.
    struct Kind
    {
        const char* name;
        std::function<int(int)> open;
        std::function<bool(int)> close;
        std::function<int()> count;
    };
    const Kind kinds[] = {
        {"alarm channel",
         [](int login) {
             VEX_SETUPALARM_PARAM setup{};
             return VEX_SetupAlarmChan_V41(login, &setup);
         },
         VEX_CloseAlarmChan_V30, VexSim::OpenAlarmChannelCount},
        {"broadcast", [](int login) { return VEX_AddDVR_V30(login, 1); }, VEX_DelDVR_V30, VexSim::OpenBroadcastCount},
        {"voice talk",
         [](int login) {
             return VEX_StartVoiceTalk(
                 login, 1, [](char*, unsigned int, uint8_t, void*) {}, nullptr);
         },
         VEX_StopVoiceTalk, VexSim::OpenVoiceTalkCount}};
    // Starts a kind from a clean network, so open handles of the previous kind can't affect the
    // counts. The audio has to be running before a login can join the broadcast; without it the
    // join fails with VEX_ORDER_ERROR.
    const auto fresh = [] {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        ASSERT_TRUE(VexSim::AddDevice(Recorder()));
        ASSERT_TRUE(VEX_ClientAudioStart_V30(nullptr, nullptr)); // for the broadcast
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        fresh();
        const int a = Login();
        const int b = Login();
        const int first = kind.open(a);
        ASSERT_GE(first, 0);
        EXPECT_EQ(-1, kind.open(a));
        EXPECT_EQ(VEX_ORDER_ERROR, VEX_GetLastError());
        EXPECT_GE(kind.open(b), 0) << "another login's is not refused";
        EXPECT_TRUE(kind.close(first));
        EXPECT_GE(kind.open(a), 0) << "closing frees the login";
        EXPECT_EQ(-1, kind.open(a));
        // One for a, opened again after the close, and one for b. The refused attempts haven't
        // added to the count.
        EXPECT_EQ(2, kind.count());
        // After a reset the logins count from the first again.
        fresh();
        // The same login number comes back after the reset. A note of the earlier handle kept
        // under that number would make the next open fail, which is what this checks.
        ASSERT_EQ(a, Login());
        EXPECT_GE(kind.open(a), 0) << "a reset frees the login";
        EXPECT_EQ(1, kind.count());
    }
}

TEST_F(VexNetSDKTest, BroadcastHandles)
{
    const int id = Login();
    EXPECT_EQ(-1, VEX_AddDVR_V30(id, 1));
    EXPECT_EQ(VEX_ORDER_ERROR, VEX_GetLastError()); // audio not started
    // Stopping audio that isn't running fails, and so does the second start below: the two calls
    // have to alternate.
    EXPECT_FALSE(VEX_ClientAudioStop());
    ASSERT_TRUE(VEX_ClientAudioStart_V30(nullptr, nullptr));
    EXPECT_FALSE(VEX_ClientAudioStart_V30(nullptr, nullptr));

    const int handle = VEX_AddDVR_V30(id, 1);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(-1, VEX_AddDVR_V30(id, 1)); // already in the broadcast
    // The login is in the broadcast already, yet the error is the one for the channel, so the
    // channel is checked before the membership.
    EXPECT_EQ(-1, VEX_AddDVR_V30(id, 5));
    EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());
    EXPECT_EQ(-1, VEX_AddDVR_V30(-1, 1));
    EXPECT_EQ(VEX_USERNOTEXIST, VEX_GetLastError());
    EXPECT_EQ(1, VexSim::OpenBroadcastCount());

    EXPECT_TRUE(VEX_DelDVR_V30(handle));
    EXPECT_FALSE(VEX_DelDVR_V30(handle));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
    EXPECT_EQ(0, VexSim::OpenBroadcastCount());
    // Stopped after the member has been taken out, the reverse of the order in which they were set
    // up.
    EXPECT_TRUE(VEX_ClientAudioStop());
}

// A voice talk per login, on a talk channel of the device; the device
// dropping it (or going offline) raises VEX_EXCEPTION_AUDIOEXCHANGE with the
// login and the talk's handle.
TEST_F(VexNetSDKTest, VoiceTalksOnePerLoginDroppedByTheDevice)
{
    Received received;
    ASSERT_TRUE(VEX_SetExceptionCallBack_V30(0, nullptr, OnException, &received));
    // Takes the audio and does nothing with it. A callback must be given, since a null one is
    // refused as a bad parameter.
    const auto ignore = [](char*, unsigned int, uint8_t, void*) {};
    const int a = Login();
    const int b = Login();
    EXPECT_EQ(-1, VEX_StartVoiceTalk(a, 1, nullptr, nullptr));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
    // The recorder has one talk channel and counts it from 1, so 0 and 2 are its nearest
    // neighbours on either side.
    for (unsigned int channel : {0u, 2u}) {
        EXPECT_EQ(-1, VEX_StartVoiceTalk(a, channel, ignore, nullptr)) << channel;
        EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());
    }
    const int talk = VEX_StartVoiceTalk(a, 1, ignore, nullptr);
    ASSERT_GE(talk, 0);
    EXPECT_EQ(-1, VEX_StartVoiceTalk(a, 1, ignore, nullptr));
    EXPECT_EQ(VEX_ORDER_ERROR, VEX_GetLastError()) << "one talk per login";
    const int other = VEX_StartVoiceTalk(b, 1, ignore, nullptr);
    ASSERT_GE(other, 0);
    EXPECT_EQ(2, VexSim::OpenVoiceTalkCount());

    // Returns how many talks were dropped, one for each of the two logins. The exceptions follow
    // on the other thread, hence the wait.
    EXPECT_EQ(2, VexSim::DropVoiceTalks(kAddr, kPort));
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        EXPECT_EQ((std::vector<unsigned long>{VEX_EXCEPTION_AUDIOEXCHANGE, VEX_EXCEPTION_AUDIOEXCHANGE}),
                  received.exceptions);
        EXPECT_EQ((std::vector<long>{a, b}), received.exceptionLogins);
    }
    EXPECT_EQ(2, VexSim::OpenVoiceTalkCount()) << "open until stopped";
    EXPECT_TRUE(VEX_StopVoiceTalk(talk));
    EXPECT_FALSE(VEX_StopVoiceTalk(talk));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());

    // Offline: the talk breaks before the exchange.
    ASSERT_TRUE(VexSim::SetOnline(kAddr, kPort, false));
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        // Two from the drop above and three from going offline: one for the talk of b and one
        // exchange exception for each login. The talk of a was stopped before, so it adds none.
        // That b's talk is reported a second time shows that a dropped talk still counts until it
        // is stopped.
        ASSERT_EQ(5u, received.exceptions.size());
        EXPECT_EQ(VEX_EXCEPTION_AUDIOEXCHANGE, received.exceptions[2]);
        EXPECT_EQ(b, received.exceptionLogins[2]);
        EXPECT_EQ(VEX_EXCEPTION_EXCHANGE, received.exceptions[3]);
    }
    EXPECT_EQ(-1, VEX_StartVoiceTalk(a, 1, ignore, nullptr));
    EXPECT_EQ(VEX_NETWORK_FAIL_CONNECT, VEX_GetLastError());
    // Stopping is allowed while the device is offline, so the handle can be given back although
    // the connection is gone.
    EXPECT_TRUE(VEX_StopVoiceTalk(other));
    EXPECT_EQ(0, VexSim::OpenVoiceTalkCount());
}

// A recorder with a zero channel reports it at login; its zoom record is a
// block of the zero channel only, with the device's defaults.
TEST_F(VexNetSDKTest, ZeroChannelIsReportedAndOwnsTheZoomRecord)
{
    // The fixture's plain recorder has no zero channel, which gives the value to compare with. The
    // device is then replaced and a new login made, as the information is filled in at login.
    VEX_DEVICEINFO_V30 info{};
    ASSERT_GE(VEX_Login_V30(kAddr, kPort, "admin", kPass, &info), 0);
    EXPECT_EQ(0, info.byZeroChanNum);
    VexSim::Device withZero = Recorder();
    withZero.zeroChannels = 1;
    ASSERT_TRUE(VexSim::AddDevice(withZero));
    const int id = VEX_Login_V30(kAddr, kPort, "admin", kPass, &info);
    ASSERT_GE(id, 0);
    EXPECT_EQ(1, info.byZeroChanNum);

    unsigned char zoom[76] = {};
    unsigned int returned = 0;
    // The block is addressed with VEX_START_ZERO_CHAN as its channel, not with 1.
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_ZEROCHAN_ZOOM, VEX_START_ZERO_CHAN, zoom, sizeof zoom, &returned));
    EXPECT_EQ(76u, returned);
    uint32_t size = 0;
    float x = 0;
    std::memcpy(&size, zoom, 4);
    std::memcpy(&x, zoom + 4, 4);
    EXPECT_EQ(76u, size);
    EXPECT_FLOAT_EQ(0.5f, x);
    EXPECT_EQ(0, zoom[12]) << "not zoomed";
    EXPECT_EQ(1, zoom[13]) << "a mode in which the state counts";
    // A write-only number that does not follow its read number (1106, 1107):
    // every byte written reads back.
    std::vector<unsigned char> written(76, 7);
    // All 76 bytes are 7, the size word included, so this also shows that the device stores the
    // block as given.
    ASSERT_TRUE(VEX_SetDVRConfig(id, VEX_SET_ZEROCHAN_ZOOM, VEX_START_ZERO_CHAN, written.data(), 76));
    std::vector<unsigned char> read(76);
    ASSERT_TRUE(VEX_GetDVRConfig(id, VEX_GET_ZEROCHAN_ZOOM, VEX_START_ZERO_CHAN, read.data(), 76, nullptr));
    EXPECT_EQ(written, read);
    // The simulation's own view is asked with the read command. It must hold the same bytes, which
    // shows that the write went to the block that the read command returns.
    EXPECT_EQ(written, VexSim::GetBlock(kAddr, kPort, VEX_GET_ZEROCHAN_ZOOM, VEX_START_ZERO_CHAN));
    // Channel 1 is an ordinary channel, and VEX_START_ZERO_CHAN + 1 would be a second zero
    // channel, which a recorder with one doesn't have. Reads and writes are refused alike.
    for (int channel : {1, VEX_START_ZERO_CHAN + 1}) {
        EXPECT_FALSE(VEX_GetDVRConfig(id, VEX_GET_ZEROCHAN_ZOOM, channel, zoom, sizeof zoom, &returned)) << channel;
        EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());
        EXPECT_FALSE(VEX_SetDVRConfig(id, VEX_SET_ZEROCHAN_ZOOM, channel, zoom, sizeof zoom)) << channel;
        EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());
    }
}

TEST_F(VexNetSDKTest, AlarmOutputsSwitchAndReport)
{
    const int id = Login();
    // Outputs count from 0, so this switches the second one. Output 0 must stay off, which rules
    // out a number taken as counting from 1.
    ASSERT_TRUE(VEX_SetAlarmOut(id, 1, 1));
    VEX_ALARMOUTSTATUS_V30 states{};
    ASSERT_TRUE(VEX_GetAlarmOut_V30(id, &states));
    EXPECT_EQ(0, states.Output[0]);
    EXPECT_EQ(1, states.Output[1]);
    EXPECT_EQ(1, VexSim::GetAlarmOutState(kAddr, kPort, 1));
    ASSERT_TRUE(VEX_SetAlarmOut(id, 1, 0));
    EXPECT_EQ(0, VexSim::GetAlarmOutState(kAddr, kPort, 1));

    struct Case
    {
        int port;
        int state;
        unsigned int error;
    };
    // Output 2 is the first past the recorder's own two. Output 0 exists, so in the last row the
    // state is at fault: just 0 and 1 are used as states, and 2 is a bad parameter.
    for (const Case& c : {Case{2, 1, VEX_CHANNEL_ERROR}, Case{-1, 1, VEX_CHANNEL_ERROR}, Case{96, 1, VEX_CHANNEL_ERROR},
                          Case{0, 2, VEX_PARAMETER_ERROR}}) {
        EXPECT_FALSE(VEX_SetAlarmOut(id, c.port, c.state)) << c.port;
        EXPECT_EQ(c.error, VEX_GetLastError()) << c.port;
    }
    EXPECT_FALSE(VEX_GetAlarmOut_V30(id, nullptr));

    // An IP output exists once the IP alarm output table lists it.
    std::vector<unsigned char> table(1284, 0);
    // Entries of 20 bytes follow the 4 bytes at the front, so this sets the first byte of entry 3,
    // at 64. IP outputs are numbered from 32, which makes entry 3 output 35; output 34 belongs to
    // entry 2, which stays empty and is refused.
    table[4 + 3 * 20] = 1;
    ASSERT_TRUE(VexSim::SetBlock(kAddr, kPort, VEX_GET_IPALARMOUTCFG, 0, table));
    EXPECT_TRUE(VEX_SetAlarmOut(id, 35, 1));
    EXPECT_FALSE(VEX_SetAlarmOut(id, 34, 1));
}

TEST_F(VexNetSDKTest, ResolveServerAnswersBySerialOrName)
{
    ASSERT_TRUE(VexSim::AddResolveEntry("127.0.0.60", 7071, "cam", "SER-9", "127.0.0.61", 8001));
    char ip[VEX_RESOLVE_IP_LEN] = {};
    unsigned int port = 0;
    const auto* serial = reinterpret_cast<const unsigned char*>("SER-9");
    const auto* name = reinterpret_cast<const unsigned char*>("cam");
    // Names and serials are passed with their length, 5 for SER-9 and 3 for cam. The one not used
    // for the search is null with length 0.
    EXPECT_TRUE(VEX_GetDVRIPByResolveSvr_EX("127.0.0.60", 7071, nullptr, 0, serial, 5, ip, &port));
    EXPECT_STREQ("127.0.0.61", ip);
    EXPECT_EQ(8001u, port);
    // Cleared so that the address checked next comes from the search by name and isn't left over
    // from the search by serial.
    std::memset(ip, 0, sizeof(ip));
    EXPECT_TRUE(VEX_GetDVRIPByResolveSvr_EX("127.0.0.60", 7071, name, 3, nullptr, 0, ip, &port));
    EXPECT_STREQ("127.0.0.61", ip);

    EXPECT_FALSE(VEX_GetDVRIPByResolveSvr_EX("127.0.0.60", 7071, nullptr, 0, name, 3, ip, &port));
    EXPECT_EQ(VEX_RESOLVE_NOTFOUND, VEX_GetLastError()); // the name is no serial
    // No server is registered at this address. That is a failed connection, while a server that is
    // there but lacks the entry gives VEX_RESOLVE_NOTFOUND.
    EXPECT_FALSE(VEX_GetDVRIPByResolveSvr_EX("127.0.0.62", 7071, name, 3, nullptr, 0, ip, &port));
    EXPECT_EQ(VEX_NETWORK_FAIL_CONNECT, VEX_GetLastError());
    EXPECT_FALSE(VEX_GetDVRIPByResolveSvr_EX("127.0.0.60", 7071, name, 3, nullptr, 0, nullptr, &port));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
}

TEST_F(VexNetSDKTest, InjectedFailuresAndCallLog)
{
    const int id = Login();
    // Drops the login from the log, so the counts and indexes below start with the first read.
    VexSim::ClearCallLog();
    // The next two calls of this function fail with error 1001 and the third works again. The
    // success also sets the last error back to VEX_NOERROR.
    VexSim::FailNext("VEX_GetDVRConfig", 2, 1001);
    unsigned char cfg[180];
    EXPECT_FALSE(VEX_GetDVRConfig(id, 1100, -1, cfg, sizeof(cfg), nullptr));
    EXPECT_EQ(1001u, VEX_GetLastError());
    EXPECT_FALSE(VEX_GetDVRConfig(id, 1100, -1, cfg, sizeof(cfg), nullptr));
    EXPECT_TRUE(VEX_GetDVRConfig(id, 1100, -1, cfg, sizeof(cfg), nullptr));
    EXPECT_EQ(VEX_NOERROR, VEX_GetLastError());

    // The two calls made to fail are logged as well, so the log counts attempts and not successes.
    EXPECT_EQ(3, VexSim::CallCount("VEX_GetDVRConfig"));
    const std::vector<VexSim::Call> calls = VexSim::CallLog();
    ASSERT_EQ(3u, calls.size());
    // For this function arg1 holds the command and arg2 the channel, next to the login it was
    // called with.
    EXPECT_EQ(id, calls[2].loginID);
    EXPECT_EQ(1100, calls[2].arg1);
    EXPECT_EQ(-1, calls[2].arg2);
}

TEST_F(VexNetSDKTest, LastErrorIsPerThread)
{
    const int id = Login();
    unsigned char cfg[180];
    // Leaves VEX_PARAMETER_ERROR behind on this thread, for the other thread's successful call to
    // overwrite if the value were shared.
    EXPECT_FALSE(VEX_GetDVRConfig(id, 1100, -1, nullptr, sizeof(cfg), nullptr));
    unsigned int other = 12345;
    // The thread is joined before other is read, so the main thread sees its final value without a
    // lock. The start value 12345 shows whether the thread stored anything.
    std::thread([&] {
        VEX_GetDVRConfig(id, 1100, -1, cfg, sizeof(cfg), nullptr);
        other = VEX_GetLastError();
    }).join();
    EXPECT_EQ(VEX_NOERROR, other);
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
}

TEST_F(VexNetSDKTest, WorkStateDiskListsAndDeviceControl)
{
    const int id = Login();
    auto state = std::make_unique<VEX_WORKSTATE_V30>();
    ASSERT_TRUE(VEX_GetDVRWorkState_V30(id, state.get()));
    EXPECT_EQ(1000u, state->struHardDiskStatic[0].dwVolume);
    EXPECT_EQ(400u, state->struHardDiskStatic[0].dwFreeSpace);
    EXPECT_EQ(2000u, state->struHardDiskStatic[1].dwVolume);
    // The recorder has two disks, so the third slot is empty.
    EXPECT_EQ(0u, state->struHardDiskStatic[2].dwVolume);
    // Index 7 is the last of the recorder's eight channels.
    EXPECT_EQ(1u, state->struChanStatic[7].dwLinkNum);
    EXPECT_FALSE(VEX_GetDVRWorkState_V30(id, nullptr));

    VEX_PHY_DISK_LIST disks{};
    // The size word is still zero here. The same structure is accepted once dwSize is set, so it
    // is the size that is checked and not the pointer.
    EXPECT_FALSE(VEX_GetPDList(id, &disks)); // the caller must state the size
    disks.dwSize = sizeof(disks);
    ASSERT_TRUE(VEX_GetPDList(id, &disks));
    EXPECT_EQ(2, disks.byRes[0]);

    VEX_RTSPCFG rtsp{};
    rtsp.dwSize = sizeof(rtsp);
    rtsp.byRes[0] = 42;
    ASSERT_TRUE(VEX_SetRtspConfig(id, 0, &rtsp, sizeof(rtsp)));
    VEX_RTSPCFG rtspOut{};
    ASSERT_TRUE(VEX_GetRtspConfig(id, 0, &rtspOut, sizeof(rtspOut)));
    EXPECT_EQ(42, rtspOut.byRes[0]);
    EXPECT_FALSE(VEX_GetRtspConfig(id, 0, &rtspOut, 10));

    // The first byte is 24 and the rest zero, which read as a little-endian word is the length of
    // the block.
    unsigned char block[24] = {24};
    EXPECT_TRUE(VEX_RemoteControl(id, 3223, nullptr, 0));
    EXPECT_TRUE(VEX_RemoteControl(id, 7, block, sizeof(block)));
    // A command that came with a block above is refused when the length is 24 but the pointer is
    // null.
    EXPECT_FALSE(VEX_RemoteControl(id, 7, nullptr, 24));

    EXPECT_TRUE(VEX_RebootDVR(id));
    EXPECT_EQ(1, VexSim::RebootCount(kAddr, kPort));
    EXPECT_FALSE(VEX_RebootDVR(-5));

    std::vector<unsigned char> written(180, 9);
    ASSERT_TRUE(VEX_SetDVRConfig(id, VEX_SET_DEVICECFG_V40, -1, written.data(), 180));
    EXPECT_TRUE(VEX_RestoreConfig(id));
    // Byte 124 is the number of channels. It was overwritten with 9 above, so reading 8 shows that
    // the restore took the written block away.
    EXPECT_EQ(8, VexSim::GetBlock(kAddr, kPort, 1100, -1)[124]); // back to the default
}

TEST_F(VexNetSDKTest, LocalSettings)
{
    VEX_LOCAL_CONFIG config{};
    ASSERT_TRUE(VEX_GetSDKLocalConfig(&config));
    // Marks the first and the last byte of the key, so a copy that stops short or starts late
    // would fail the comparison.
    config.byLocalKey[0] = 0x5a;
    config.byLocalKey[127] = 0xa5;
    ASSERT_TRUE(VEX_SetSDKLocalConfig(&config));
    VEX_LOCAL_CONFIG back{};
    ASSERT_TRUE(VEX_GetSDKLocalConfig(&back));
    EXPECT_EQ(0, std::memcmp(&config, &back, sizeof(config)));
    EXPECT_FALSE(VEX_SetSDKLocalConfig(nullptr));
    EXPECT_FALSE(VEX_GetSDKLocalConfig(nullptr));

    EXPECT_TRUE(VEX_SetConnectTime(15000, 0));
    // The call log is read at its end, so no other SDK call may come between the two lines.
    EXPECT_EQ(15000, VexSim::CallLog().back().arg1);

    QTemporaryDir dir;
    const std::string logDir = dir.path().toStdString() + "/log/vexnetsdk/";
    EXPECT_FALSE(VEX_SetLogToFile(3, nullptr, true));
    ASSERT_TRUE(VEX_SetLogToFile(3, logDir.c_str(), true));
    Login();
    // Logging goes off before the file is read, so the text ends with the login made above. Level
    // 0 is accepted without a folder, while level 3 without one is refused.
    ASSERT_TRUE(VEX_SetLogToFile(0, nullptr, true));
    std::ifstream log(logDir + "vexnetsdk.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("VEX_Login_V30"));
    EXPECT_EQ(std::string::npos, text.find(kPass)); // no password in the SDK log
}

// Creates the parent folders first, because ofstream makes the file but not the folders. The
// stream is a temporary, so the file is written out and closed when the statement ends and can be
// loaded straight away.
void WriteFile(const QString& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::ofstream(path.toStdString()) << text;
}

TEST_F(VexNetSDKTest, DevicesFileGivesDevicesAbilitiesAndLogs)
{
    QTemporaryDir dir;
    // The folder under abilities/ is the one a device names in its abilities entry. The file name
    // gives the kind of ability, and a number behind the dash gives the channel.
    WriteFile(dir.filePath("abilities/cam/basic.xml"), "<BasicCapability/>");
    WriteFile(dir.filePath("abilities/cam/event-2.xml"), "<EventAbility>2</EventAbility>");
    WriteFile(dir.filePath("outside/basic.xml"), "<BasicCapability>outside</BasicCapability>");
    // Neither device states a port and neither does the resolve server; the calls below reach them
    // at 8000 and 7071. The second log entry has a time that can't be read, and it must be left
    // out without making the whole file fail.
    WriteFile(dir.filePath("devices.json"), R"({"devices": [
        {"name": "A", "address": "127.0.0.70", "password": "p", "channels": 2, "abilities": "cam",
         "logs": [{"time": "2026-12-01 10:00:00", "major": 1, "minor": 3, "info": "x"},
                  {"time": "yesterday", "major": 1}]},
        {"name": "B", "address": "127.0.0.71", "password": "p", "abilities": "../outside"}],
      "resolveServers": [{"address": "127.0.0.72", "entries": [{"name": "a", "deviceAddress": "127.0.0.70"}]}]})");
    ASSERT_TRUE(VexSim::LoadDevicesFile(dir.filePath("devices.json").toStdString()));

    VEX_DEVICEINFO_V30 info{};
    const int a = VEX_Login_V30("127.0.0.70", 8000, "admin", "p", &info);
    ASSERT_GE(a, 0);
    char out[256];
    ASSERT_TRUE(VEX_GetDeviceAbility(a, 1, nullptr, 0, out, sizeof(out)));
    EXPECT_STREQ("<BasicCapability/>", out);
    const char* request = "<EventAbility version=\"2.0\"><channelNO>2</channelNO></EventAbility>";
    ASSERT_TRUE(VEX_GetDeviceAbility(a, 17, request, unsigned(std::strlen(request)), out, sizeof(out)));
    EXPECT_STREQ("<EventAbility>2</EventAbility>", out);

    VEX_TIME start = Time(2026, 1, 1, 0, 0, 0), end = Time(2027, 1, 1, 0, 0, 0);
    const int find = VEX_FindDVRLog_V30(a, 2, 0, 0, &start, &end, false);
    auto record = std::make_unique<VEX_LOG_V30>();
    EXPECT_EQ(VEX_FILE_SUCCESS, VEX_FindNextLog_V30(find, record.get()));
    EXPECT_EQ(VEX_NOMOREFILE, VEX_FindNextLog_V30(find, record.get())); // the bad time is skipped
    VEX_FindLogClose_V30(find);

    // An ability folder outside abilities/ is not read.
    const int b = VEX_Login_V30("127.0.0.71", 8000, "admin", "p", &info);
    ASSERT_GE(b, 0);
    // The file outside/basic.xml does exist, so the refusal comes from where it lies and not from
    // a missing file. The device itself is still usable and accepts the login.
    EXPECT_FALSE(VEX_GetDeviceAbility(b, 1, nullptr, 0, out, sizeof(out)));
    EXPECT_EQ(VEX_NOSUPPORT, VEX_GetLastError());

    char ip[VEX_RESOLVE_IP_LEN] = {};
    unsigned int port = 0;
    EXPECT_TRUE(VEX_GetDVRIPByResolveSvr_EX("127.0.0.72", 7071, reinterpret_cast<const unsigned char*>("a"), 1, nullptr,
                                            0, ip, &port));
    EXPECT_STREQ("127.0.0.70", ip);

    // Text that breaks off in the middle and a file that isn't there both make the load return
    // false.
    WriteFile(dir.filePath("broken.json"), "{\"devices\": [");
    EXPECT_FALSE(VexSim::LoadDevicesFile(dir.filePath("broken.json").toStdString()));
    EXPECT_FALSE(VexSim::LoadDevicesFile(dir.filePath("missing.json").toStdString()));
}

// What the client writes to a device of the devices file is there again after
// the program restarts, and the device's defaults are back once its settings
// file is deleted.
TEST_F(VexNetSDKTest, DeviceSettingsSurviveARestart)
{
    // The head's movement depends on how long it runs. This clock is moved by hand, so the test
    // gets exact durations without sleeping.
    Base::TimeUtil::CTestClock clock;
    QTemporaryDir dir;
    WriteFile(dir.filePath("devices.json"), R"({"devices": [
        {"name": "A", "address": "127.0.0.74", "password": "p", "channels": 2, "ptzChannels": [1],
         "alarmInputs": 1, "alarmOutputs": 2}]})");
    const std::string devices = dir.filePath("devices.json").toStdString();
    // Throws away the network held in memory and loads the devices file again, so a value that
    // differs from the default afterwards must have come from the disk. Handles from before are
    // void, which is why the caller takes the new one.
    const auto login = [&] {
        VexSim::Reset(); // the program's restart
        EXPECT_TRUE(VEX_Init());
        EXPECT_TRUE(VexSim::LoadDevicesFile(devices));
        VEX_DEVICEINFO_V30 info{};
        return VEX_Login_V30("127.0.0.74", 8000, "admin", "p", &info);
    };
    // Reads with a buffer of 64 KiB and then cuts it to the returned size, so one helper serves
    // blocks of different lengths and the comparison covers the real bytes alone.
    const auto block = [](int id, unsigned int command, int channel) {
        std::vector<unsigned char> out(64 * 1024);
        unsigned int size = 0;
        EXPECT_TRUE(VEX_GetDVRConfig(id, command, channel, out.data(), unsigned(out.size()), &size));
        out.resize(size);
        return out;
    };
    const struct
    {
        unsigned int get, set;
        int channel;
    } blocks[] = {{1034, 1035, 2}, {VEX_GET_ALARMINCFG_V30, VEX_SET_ALARMINCFG_V30, 0}, {1012, 1013, 1}};

    int id = login();
    ASSERT_GE(id, 0);
    std::vector<std::vector<unsigned char>> defaults, written;
    for (const auto& b : blocks) {
        defaults.push_back(block(id, b.get, b.channel));
        std::vector<unsigned char> changed = defaults.back();
        // Leaves the first 8 bytes, with the size word, as they are and flips bits in every
        // seventh byte from there on. XOR with a value other than zero changes each byte touched,
        // whatever the default was.
        for (size_t i = 8; i < changed.size(); i += 7)
            changed[i] ^= 0x5a;
        ASSERT_TRUE(VEX_SetDVRConfig(id, b.set, b.channel, changed.data(), unsigned(changed.size())));
        written.push_back(changed);
    }
    ASSERT_TRUE(VEX_SetAlarmOut(id, 1, 1));
    // The call with 0 starts the movement and the one with 1 stops it; 1.5 seconds of clock time
    // in between take the head away from its starting place.
    ASSERT_TRUE(VEX_PtzControl(id, 1, VEX_PTZ_PAN_RIGHT, 0, 4));
    clock.AdvanceMs(1500);
    ASSERT_TRUE(VEX_PtzControl(id, 1, VEX_PTZ_PAN_RIGHT, 1, 4));
    // Stored after the movement has stopped, so preset 7 keeps the moved position. The patrol then
    // refers to this preset at its first point, which reads back as struCruisePoint[0].
    ASSERT_TRUE(VEX_PtzPreset(id, 1, VEX_PTZ_SET_PRESET, 7));
    ASSERT_TRUE(VEX_PtzPatrol(id, 1, VEX_PTZ_PATROL_PRESET, 2, 1, 7));
    ASSERT_TRUE(VEX_PtzPattern(id, 1, VEX_PTZ_PATTERN_RECORD));
    clock.AdvanceMs(2000);
    ASSERT_TRUE(VEX_PtzPattern(id, 1, VEX_PTZ_PATTERN_STOP));
    // The position that preset 7 stands for, kept to compare with after the restart.
    VexSim::PtzView moved{};
    ASSERT_TRUE(VexSim::GetPtzView("127.0.0.74", 8000, 1, moved));

    id = login();
    ASSERT_GE(id, 0);
    for (size_t i = 0; i < std::size(blocks); ++i)
        EXPECT_EQ(written[i], block(id, blocks[i].get, blocks[i].channel)) << blocks[i].get;
    VEX_ALARMOUTSTATUS_V30 outputs{};
    ASSERT_TRUE(VEX_GetAlarmOut_V30(id, &outputs));
    EXPECT_EQ(0, outputs.Output[0]);
    EXPECT_EQ(1, outputs.Output[1]);
    VEX_CRUISE_RET patrol{};
    ASSERT_TRUE(VEX_PtzGetPatrol(id, 1, 2, &patrol));
    EXPECT_EQ(7, patrol.struCruisePoint[0].PresetNum);
    // The head is sent to the preset before the view is read, so the comparison is about the
    // stored preset.
    ASSERT_TRUE(VEX_PtzPreset(id, 1, VEX_PTZ_GOTO_PRESET, 7));
    VexSim::PtzView view{};
    ASSERT_TRUE(VexSim::GetPtzView("127.0.0.74", 8000, 1, view));
    EXPECT_DOUBLE_EQ(moved.pan, view.pan);
    // Without this check the comparison above would also pass if the head hadn't moved at all and
    // both positions were 0.
    EXPECT_NE(0.0, view.pan);
    EXPECT_TRUE(VEX_PtzPattern(id, 1, VEX_PTZ_PATTERN_RUN)); // the recorded pattern is there

    // Deleting the file brings the defaults back.
    ASSERT_TRUE(QFile::remove(dir.filePath("settings-127.0.0.74-8000.json")));
    // The settings file has been removed from the folder of the devices file; its name is made of
    // the device's address and port. The login that follows starts from the devices file alone.
    id = login();
    ASSERT_GE(id, 0);
    for (size_t i = 0; i < std::size(blocks); ++i)
        EXPECT_EQ(defaults[i], block(id, blocks[i].get, blocks[i].channel)) << blocks[i].get;
    ASSERT_TRUE(VEX_GetAlarmOut_V30(id, &outputs));
    EXPECT_EQ(0, outputs.Output[1]);
    // The preset and the pattern are gone too, so going to one and running the other fail, where
    // both worked after the first restart.
    EXPECT_FALSE(VEX_PtzPreset(id, 1, VEX_PTZ_GOTO_PRESET, 7));
    EXPECT_FALSE(VEX_PtzPattern(id, 1, VEX_PTZ_PATTERN_RUN));
}

// A settings write the volume refuses (planned in the file layer, and on a
// real full tmpfs where one can be mounted) keeps the file written before
// byte for byte, with nothing beside it; the call that changed the setting
// fails as a device answers one it could not keep, and the device goes on
// answering what it held. Each call of the table changes its setting when
// the volume takes it.
TEST_F(VexNetSDKTest, DeviceSettingsTheVolumeRefusesKeepTheEarlierFile)
{
    Base::TimeUtil::CTestClock clock;
    // Writes a devices file into the folder and logs in to a fresh network loaded from it.
    // Switching output 0 on at the end is a change that is kept, so a settings file exists before
    // any write is made to fail.
    const auto settingsIn = [](const QString& folder) {
        WriteFile(folder + "/devices.json", R"({"devices": [
            {"name": "A", "address": "127.0.0.74", "password": "p", "channels": 2, "alarmOutputs": 2,
             "ptzChannels": [1]}]})");
        VexSim::Reset();
        EXPECT_TRUE(VEX_Init());
        EXPECT_TRUE(VexSim::LoadDevicesFile((folder + "/devices.json").toStdString()));
        VEX_DEVICEINFO_V30 info{};
        const int id = VEX_Login_V30("127.0.0.74", 8000, "admin", "p", &info);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(VEX_SetAlarmOut(id, 0, 1));
        return id;
    };
    // Returns a marker text for a file that can't be opened, so a settings file that disappeared
    // differs from one that is there but empty.
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const auto block = [](int id) {
        std::vector<unsigned char> out(64 * 1024);
        unsigned int size = 0;
        EXPECT_TRUE(VEX_GetDVRConfig(id, 1034, 2, out.data(), unsigned(out.size()), &size));
        out.resize(size);
        return out;
    };
    // Flips the same bytes each time, so applying it twice gives the first block back. The result
    // therefore differs from whatever the device holds at the moment.
    const auto flipped = [](std::vector<unsigned char> b) {
        for (size_t i = 8; i < b.size(); i += 7)
            b[i] ^= 0x5a;
        return b;
    };
    const auto rtsp = [](int id) {
        VEX_RTSPCFG cfg{};
        EXPECT_TRUE(VEX_GetRtspConfig(id, 0, &cfg, sizeof cfg));
        return std::vector<unsigned char>(cfg.byRes, cfg.byRes + sizeof cfg.byRes);
    };
    // change tries one setting and returns what the SDK call returned; held reads that setting
    // back as bytes. The changes are worked out from the present state, so each attempt asks for
    // something new. The rows run in order and the third depends on it: it restores what the first
    // one set.
    const struct
    {
        const char* what;
        std::function<bool(int)> change;
        std::function<std::vector<unsigned char>(int)> held; // as the device answers it
    } calls[] = {
        {"configuration block",
         [&](int id) {
             const std::vector<unsigned char> b = flipped(block(id));
             return VEX_SetDVRConfig(id, 1035, 2, b.data(), unsigned(b.size()));
         },
         block},
        {"fixed block",
         [&](int id) {
             VEX_RTSPCFG cfg{};
             cfg.dwSize = sizeof cfg;
             const std::vector<unsigned char> was = rtsp(id);
             std::copy(was.begin(), was.end(), cfg.byRes);
             cfg.byRes[3] ^= 0x5a;
             return VEX_SetRtspConfig(id, 0, &cfg, sizeof cfg);
         },
         rtsp},
        {"defaults restored", [](int id) { return VEX_RestoreConfig(id); }, block}, // the block set above
        {"alarm output",
         [](int id) {
             VEX_ALARMOUTSTATUS_V30 out{};
             EXPECT_TRUE(VEX_GetAlarmOut_V30(id, &out));
             // Switches to the opposite of the present state, so there is a real change to store
             // each time.
             return VEX_SetAlarmOut(id, 1, out.Output[1] ? 0 : 1);
         },
         [](int id) {
             VEX_ALARMOUTSTATUS_V30 out{};
             EXPECT_TRUE(VEX_GetAlarmOut_V30(id, &out));
             return std::vector<unsigned char>(out.Output, out.Output + 2);
         }},
        {"PTZ preset",
         [](int id) {
             // Whether going to preset 7 works tells whether it is set. The change then clears it
             // or sets it, and held uses the same call as its answer.
             const bool set = VEX_PtzPreset(id, 1, VEX_PTZ_GOTO_PRESET, 7);
             return VEX_PtzPreset(id, 1, set ? VEX_PTZ_CLEAR_PRESET : VEX_PTZ_SET_PRESET, 7);
         },
         [](int id) { return std::vector<unsigned char>{VEX_PtzPreset(id, 1, VEX_PTZ_GOTO_PRESET, 7)}; }},
        {"PTZ patrol point",
         [](int id) {
             VEX_CRUISE_RET patrol{};
             EXPECT_TRUE(VEX_PtzGetPatrol(id, 1, 2, &patrol));
             // Alternates between presets 7 and 9, so the point gets a different value from the
             // one it holds.
             const uint16_t preset = patrol.struCruisePoint[0].PresetNum == 7 ? 9 : 7;
             return VEX_PtzPatrol(id, 1, VEX_PTZ_PATROL_PRESET, 2, 1, preset);
         },
         [](int id) {
             VEX_CRUISE_RET patrol{};
             EXPECT_TRUE(VEX_PtzGetPatrol(id, 1, 2, &patrol));
             return std::vector<unsigned char>{patrol.struCruisePoint[0].PresetNum};
         }},
        {"PTZ pattern",
         [&](int id) {
             // Starting the recording must work even with a fault planned; the refusal is expected
             // from the stop, whose result is returned. held then tells by running the pattern
             // whether there is one.
             EXPECT_TRUE(VEX_PtzPattern(id, 1, VEX_PTZ_PATTERN_RECORD));
             clock.AdvanceMs(2000);
             return VEX_PtzPattern(id, 1, VEX_PTZ_PATTERN_STOP);
         },
         [](int id) { return std::vector<unsigned char>{VEX_PtzPattern(id, 1, VEX_PTZ_PATTERN_RUN)}; }},
    };
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings-127.0.0.74-8000.json");
    const int id = settingsIn(dir.path());
    for (const auto& call : calls) {
        for (ZUT_Fault fault : {ZUT_FAULT_FULL, ZUT_FAULT_READ_ONLY, ZUT_FAULT_IO_ERROR}) {
            SCOPED_TRACE(std::string(call.what) + " " + std::to_string(fault));
            // The file and the device's answer are noted before the fault is planned, so both are
            // the state that the refused change must leave behind.
            const QByteArray earlier = bytes(settings);
            const std::vector<unsigned char> held = call.held(id);
            ZUT_PlanFault(dir.path().toUtf8().constData(), fault, 1);
            ::testing::internal::CaptureStderr();
            EXPECT_FALSE(call.change(id));
            EXPECT_EQ(VEX_GetLastError(), VEX_OPERATE_FAILED);
            const std::string told = ::testing::internal::GetCapturedStderr();
            // The faults are cleared before the file and the device are looked at again, so those
            // checks run on a folder that works normally.
            ZUT_ClearFaults();
            EXPECT_NE(told.find("cannot write the settings file"), std::string::npos);
            EXPECT_EQ(bytes(settings), earlier);
            EXPECT_EQ(call.held(id), held) << "the device answers a setting it did not keep";
            // Any further file here would be a leftover of the failed write.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                      (QStringList{"devices.json", QFileInfo(settings).fileName()}));
        }
        // The same change without a fault must go through. This shows that the fault caused the
        // refusals above, and it leaves the state that the next row builds on.
        const QByteArray earlier = bytes(settings);
        const std::vector<unsigned char> held = call.held(id);
        EXPECT_TRUE(call.change(id)) << call.what;
        EXPECT_NE(call.held(id), held) << call.what;
        EXPECT_NE(bytes(settings), earlier) << call.what;
    }

    localdata_test::CSmallVolume volume("1m");
    if (!volume.Mounted()) {
        // Where no volume can be mounted the test is reported as skipped, but the table of planned
        // faults above has already run and its failures still count.
        GTEST_SKIP() << "not tried on a real full volume: " << volume.Why();
    }
    const QString folder = QString::fromStdString(volume.Path());
    const QString real = folder + "/settings-127.0.0.74-8000.json";
    const int onVolume = settingsIn(folder);
    const QByteArray before = bytes(real);
    {
        // Takes up the free space of the volume for as long as the block lasts, so the write below
        // meets a disk that is really full. Output 1 is off at this point, so switching it on is a
        // change that has to be stored.
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(VEX_SetAlarmOut(onVolume, 1, 1));
        EXPECT_EQ(VEX_GetLastError(), VEX_OPERATE_FAILED);
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(bytes(real), before);
    // Lets go of the device that was loaded from the volume before the volume object is destroyed
    // at the end of the test.
    VexSim::Reset();
}

// Counts that size what the simulation holds are cut to their bounds: a
// hostile file neither aborts nor exhausts memory.
TEST_F(VexNetSDKTest, DevicesFileCountsAreBounded)
{
    QTemporaryDir dir;
    // 2000000000 still fits a signed 32-bit int, whose largest value is 2147483647, so the numbers
    // can be read as they stand and it is the bounds that cut them down.
    WriteFile(dir.filePath("devices.json"), R"({"devices": [
        {"name": "A", "address": "127.0.0.80", "password": "p", "channels": 2000000000,
         "alarmInputs": 2000000000, "logsPerFind": 2000000000, "generatedLogs": {"count": 2000000000}}]})");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(VexSim::LoadDevicesFile(dir.filePath("devices.json").toStdString()));
    const std::string notes = ::testing::internal::GetCapturedStderr();
    // Cutting a count isn't silent: the notes name the field, the number asked for and the bound
    // used. The load still succeeds and the device can be logged in to.
    EXPECT_NE(std::string::npos, notes.find("count 2000000000 is cut to 100000")) << notes;
    EXPECT_NE(std::string::npos, notes.find("channels 2000000000 is cut to 512")) << notes;
    VEX_DEVICEINFO_V30 info{};
    ASSERT_GE(VEX_Login_V30("127.0.0.80", 8000, "admin", "p", &info), 0);
}

TEST_F(VexNetSDKTest, ResetReleasesEverything)
{
    const int id = Login();
    VEX_SETUPALARM_PARAM setup{};
    VEX_SetupAlarmChan_V41(id, &setup);
    VEX_ClientAudioStart_V30(nullptr, nullptr);
    VEX_AddDVR_V30(id, 1);
    VEX_TIME start = Time(2026, 1, 1, 0, 0, 0), end = Time(2026, 12, 31, 0, 0, 0);
    VEX_FindDVRLog_V30(id, 2, 0, 0, &start, &end, false);
    // The results of the calls above aren't checked one by one. These counts show that each of
    // them opened its handle, without which the zeros after the reset would prove nothing.
    EXPECT_EQ(1, VexSim::OpenLoginCount());
    EXPECT_EQ(1, VexSim::OpenAlarmChannelCount());
    EXPECT_EQ(1, VexSim::OpenBroadcastCount());
    EXPECT_EQ(1, VexSim::OpenLogFindCount());
    // None of the handles has been closed, so the reset alone has to release them. The fixture
    // relies on this to keep tests apart.
    VexSim::Reset();
    EXPECT_EQ(0, VexSim::OpenLoginCount());
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
    EXPECT_EQ(0, VexSim::OpenBroadcastCount());
    EXPECT_EQ(0, VexSim::OpenLogFindCount());
}

} // namespace
