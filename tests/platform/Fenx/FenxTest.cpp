// LAN discovery over real UDP on loopback: the layer against the simulated
// devices, and against a hand-made peer that sends what a device must not.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QHostAddress>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "Fenx/Fenx.h"
#include "Fenx/FenxWire.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/Slowdown.h"

namespace {

using namespace std::chrono_literals;
namespace Wire = Fenx::Wire;

// Binding to port 0 lets the system pick an unused UDP port. The probe closes when it goes out of
// scope, so the number returned can be bound again by the simulated devices, the layer or a
// FakePeer.
unsigned short FreePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// The reports the callback was handed, as raw bytes.
struct Reports
{
    // Guards list only. The two counters below are atomic, so a test can read or set them without
    // taking the lock.
    std::mutex mutex;
    std::condition_variable changed;
    // Only ever grows during a test, so the counts tests wait for are totals since the test began,
    // not the number of new reports.
    std::vector<FenxDeviceReport> list;
    // How many calls are inside Callback now. It goes up before the sleep and down after the
    // notify, so zero means that no recorded call is still in progress.
    std::atomic<int> inCallback{0};
    std::atomic<int> sleepMs{0};

    // Static so that it can be passed as a plain function pointer; the user argument carries the
    // Reports object, which must therefore outlive the running layer.
    static void Callback(const FenxDeviceReport* report, void* user)
    {
        auto* self = static_cast<Reports*>(user);
        ++self->inCallback;
        // The sleep comes before the lock is taken, so a slowed callback does not hold up Size,
        // Take or WaitFor.
        if (self->sleepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(self->sleepMs.load()));
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            // Stores a copy, so later checks do not depend on how long the layer keeps the report
            // behind the pointer.
            self->list.push_back(*report);
        }
        self->changed.notify_all();
        --self->inCallback;
    }

    // Waits for at least count reports in total. A surplus also satisfies it, which is why tests
    // that need an exact number pause and then compare Size.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = 15000ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return TestSupport::WaitOn(changed, lock, timeout, [&] { return list.size() >= count; });
    }
    std::size_t Size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list.size();
    }
    std::vector<FenxDeviceReport> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
};

// Reads the text at a raw byte offset up to its first zero. Going by offset rather than by member
// name makes a moved field fail the test.
std::string At(const FenxDeviceReport& report, std::size_t offset)
{
    return std::string(reinterpret_cast<const char*>(&report) + offset);
}
// Copies the four bytes out with memcpy, so the offset needs no particular alignment and no
// pointer is cast to another type.
std::int32_t IntAt(const FenxDeviceReport& report, std::size_t offset)
{
    std::int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(&report) + offset, sizeof v);
    return v;
}

VexSim::Device Storage(const std::string& address, const std::string& serial, const std::string& mac)
{
    VexSim::Device d;
    d.name = serial;
    d.address = address;
    d.password = "Store.Pass1";
    d.serial = serial;
    d.discovery.deviceType = 0x9F00;
    d.discovery.mac = mac;
    d.discovery.mask = "255.0.0.0";
    d.discovery.gateway = "127.0.0.1";
    d.discovery.hasGateway = true;
    d.discovery.softwareVersion = "V2.3.1 build 260920";
    // Takes the last character of the serial: "SS-A1" gives "Store 1". The serial must not be
    // empty, because size() - 1 would then wrap round and substr would throw.
    d.discovery.description = "Store " + serial.substr(serial.size() - 1);
    d.discovery.restoreCode = "Restore.Code7";
    d.discovery.defaultPassword = "Default.Pass9";
    return d;
}

class FenxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The simulator's state outlives a single test, so it is cleared both here and in
        // TearDown.
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        m_port = FreePort();
        FenxSettings settings = FENX_DefaultSettings();
        settings.port = m_port;
        settings.inquiryPeriodMs = 0; // inquiries only when the test asks
        // The simulated device derives its key on this machine's processors.
        settings.requestTimeoutMs = TestSupport::ScaledMs(8000);
        // Handed over before any test starts the layer, so the port and the timeouts are already
        // in place when it does.
        FENX_SetSettings(settings);
    }

    // Runs even after a failed ASSERT in the test body. The layer is stopped first because it
    // holds a pointer to m_reports, which is destroyed along with the fixture.
    void TearDown() override
    {
        FENX_Stop();
        VexSim::StopDiscovery();
        VEX_Cleanup();
        VexSim::Reset();
    }

    // Brings up three devices that answer and one that does not, then waits for the first three
    // reports. Tests that call this therefore start counting from 3.
    void StartDevices()
    {
        ASSERT_TRUE(VexSim::AddDevice(Storage("127.0.0.31", "SS-A1", "02:00:00:00:00:a1")));
        ASSERT_TRUE(VexSim::AddDevice(Storage("127.0.0.32", "SS-A2", "02:00:00:00:00:a2")));
        VexSim::Device recorder = Storage("127.0.0.33", "RC-B3", "02:00:00:00:00:b3");
        recorder.discovery.deviceType = 0x9001;
        recorder.discovery.hasGateway = false;
        recorder.discovery.gateway.clear();
        ASSERT_TRUE(VexSim::AddDevice(recorder));
        VexSim::Device silent = Storage("127.0.0.34", "XX-C4", "02:00:00:00:00:c4");
        silent.discovery.deviceType = 0; // does not answer discovery
        ASSERT_TRUE(VexSim::AddDevice(silent));
        // The devices must be listening before the layer starts. Periodic inquiries are off, so
        // the three reports awaited below come from the inquiry the layer sends on starting.
        ASSERT_TRUE(VexSim::StartDiscovery(m_port));
        ASSERT_EQ(FENX_Start_V30(&Reports::Callback, 0, &m_reports), 1);
        ASSERT_TRUE(m_reports.WaitFor(3));
    }

    // Searches from the newest report back, so a device that reported the same result twice gives
    // its latest state. The returned pointer is to m_found, which the next successful Find
    // overwrites: finish with one result before asking for another.
    const FenxDeviceReport* Find(const std::string& serial, int result)
    {
        // Held for the whole walk, since a callback adding a report could reallocate the list
        // under the iterator.
        std::lock_guard<std::mutex> lock(m_reports.mutex);
        for (auto it = m_reports.list.rbegin(); it != m_reports.list.rend(); ++it)
            if (At(*it, 12) == serial && it->result == result) {
                m_found = *it;
                return &m_found;
            }
        return nullptr;
    }

    // Looks for the secret as plain consecutive bytes inside a single captured datagram. An
    // encoded or split secret would not be found.
    bool TrafficHolds(const std::string& secret)
    {
        for (const auto& datagram : VexSim::DiscoveryTraffic())
            if (std::search(datagram.begin(), datagram.end(), secret.begin(), secret.end()) != datagram.end())
                return true;
        return false;
    }

    // A negative ID means that the login failed. A successful one is logged out at once, so the
    // check leaves no session behind.
    static bool LoginWorks(const std::string& address, unsigned short port, const std::string& password)
    {
        VEX_DEVICEINFO_V30 info{};
        const int id = VEX_Login_V30(address.c_str(), port, "admin", password.c_str(), &info);
        if (id >= 0)
            VEX_Logout_V30(id);
        return id >= 0;
    }

    static DeviceNetParamBlock Block(const char* address, const char* mask, const char* gateway, std::uint16_t port)
    {
        DeviceNetParamBlock block;
        // Zeroing first matters: each strncpy below copies at most one byte less than the field
        // holds, so the last byte stays zero and the text is terminated even when it is cut.
        std::memset(&block, 0, sizeof block);
        std::strncpy(block.ipv4Address, address, sizeof block.ipv4Address - 1);
        std::strncpy(block.subnetMask, mask, sizeof block.subnetMask - 1);
        std::strncpy(block.gateway, gateway, sizeof block.gateway - 1);
        block.port = port;
        return block;
    }

    unsigned short m_port = 0;
    Reports m_reports;
    FenxDeviceReport m_found{};
};

// Each answering device reports once an inquiry, though the inquiry reaches
// it by broadcast and by multicast; the fields stand at their offsets.
TEST_F(FenxTest, OneReportPerDeviceWithFieldsAtTheirOffsets)
{
    StartDevices();
    // Three reports have arrived, but a duplicate caused by the second delivery path could still
    // be on its way. The pause gives it time to show before the exact count is checked.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(m_reports.Size(), 3u);
    ASSERT_EQ(FENX_SendInquiry(), 1);
    ASSERT_TRUE(m_reports.WaitFor(6));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(m_reports.Size(), 6u);

    const FenxDeviceReport* a = Find("SS-A1", 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(At(*a, 60), "02:00:00:00:00:a1");
    EXPECT_EQ(At(*a, 80), "127.0.0.31");
    EXPECT_EQ(At(*a, 96), "255.0.0.0");
    // The offsets follow from the fields before them: the serial at 12 has 48 bytes up to the MAC
    // at 60, then 20 to the address at 80, 16 to the mask at 96 and 16 to this integer at 112.
    EXPECT_EQ(IntAt(*a, 112), 0x9F00);
    EXPECT_EQ(IntAt(*a, 116), 8000);
    EXPECT_EQ(At(*a, 128), "V2.3.1 build 260920");
    EXPECT_EQ(IntAt(*a, 272), 1);
    EXPECT_EQ(At(*a, 276), "Store 1");
    EXPECT_EQ(At(*a, 324), "127.0.0.1");
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(a)[435], 1);
    // Reuses the storage that a points to, so the checks on the first device have to be finished
    // by here.
    const FenxDeviceReport* b = Find("RC-B3", 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(IntAt(*b, 112), 0x9001);
    EXPECT_EQ(b->hasGateway, 0);
    EXPECT_EQ(Find("XX-C4", 1), nullptr);
}

// Offline is reported as gone (3), back online as found (1).
TEST_F(FenxTest, OfflineAndBack)
{
    StartDevices();
    ASSERT_TRUE(VexSim::SetOnline("127.0.0.32", 8000, false));
    // Running totals: 3 from the start, 4 with the offline report, 6 once the two remaining
    // devices answer the inquiry, and 7 when the third comes back.
    ASSERT_TRUE(m_reports.WaitFor(4));
    ASSERT_NE(Find("SS-A2", 3), nullptr);
    EXPECT_EQ(m_found.result, 3);
    ASSERT_EQ(FENX_SendInquiry(), 1);
    ASSERT_TRUE(m_reports.WaitFor(6));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(m_reports.Size(), 6u) << "the offline device does not answer";
    ASSERT_TRUE(VexSim::SetOnline("127.0.0.32", 8000, true));
    ASSERT_TRUE(m_reports.WaitFor(7));
    EXPECT_EQ(m_reports.Take().back().result, 1);
}

// A change with a wrong password is refused and changes nothing; with the
// right one the device reports 2 from its new address, where the SDK logs
// in. Neither password travels.
TEST_F(FenxTest, NetworkParametersNeedThePassword)
{
    StartDevices();
    const DeviceNetParamBlock block = Block("127.0.0.41", "255.255.0.0", "127.0.0.1", 8100);
    EXPECT_NE(FENX_ModifyDeviceNetParam("02:00:00:00:00:a1", "Wrong.Pass", &block), 1);
    EXPECT_EQ(VexSim::DiscoveryRefusals(), 1);
    EXPECT_TRUE(LoginWorks("127.0.0.31", 8000, "Store.Pass1"));
    EXPECT_FALSE(LoginWorks("127.0.0.41", 8100, "Store.Pass1"));

    // Counted before the change, so the wait below can only be met by a report that arrives after
    // it.
    const std::size_t before = m_reports.Size();
    ASSERT_EQ(FENX_ModifyDeviceNetParam("02:00:00:00:00:a1", "Store.Pass1", &block), 1);
    ASSERT_TRUE(m_reports.WaitFor(before + 1));
    const FenxDeviceReport* moved = Find("SS-A1", 2);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(At(*moved, 80), "127.0.0.41");
    EXPECT_EQ(At(*moved, 96), "255.255.0.0");
    EXPECT_EQ(IntAt(*moved, 116), 8100);
    EXPECT_TRUE(LoginWorks("127.0.0.41", 8100, "Store.Pass1"));
    EXPECT_FALSE(LoginWorks("127.0.0.31", 8000, "Store.Pass1"));

    // A replayed request is refused: each tag is good once.
    Wire::Bytes granted;
    // Each match overwrites the one before, so the last modify request in the traffic is kept.
    // This has to happen before the further requests below add their own datagrams.
    for (const auto& datagram : VexSim::DiscoveryTraffic())
        if (Wire::PeekType(datagram.data(), datagram.size()) == Wire::TypeModifyRequest)
            granted = datagram;
    ASSERT_EQ(granted.size(), Wire::kModifyRequestSize);
    QUdpSocket replay;
    replay.writeDatagram(reinterpret_cast<const char*>(granted.data()), static_cast<qint64>(granted.size()),
                         QHostAddress(QHostAddress::LocalHost), m_port);
    // The replay is a bare datagram with no reply to wait for, so the refusal count is polled. It
    // stood at 1 after the wrong password; the exact check that follows catches a replay counted
    // more than once.
    EXPECT_TRUE(TestSupport::PollUntil([] { return VexSim::DiscoveryRefusals() >= 2; }));
    EXPECT_EQ(VexSim::DiscoveryRefusals(), 2);

    EXPECT_NE(FENX_ModifyDeviceNetParam("02:00:00:00:00:ff", "Store.Pass1", &block), 1) << "unknown MAC";
    const DeviceNetParamBlock bad = Block("10.1.2.3", "255.0.0.0", "", 8000);
    EXPECT_NE(FENX_ModifyDeviceNetParam("02:00:00:00:00:a2", "Store.Pass1", &bad), 1)
        << "the simulated devices stay on loopback";
    // The device still logs in at its old address, so the refused block was not applied even in
    // part.
    EXPECT_TRUE(LoginWorks("127.0.0.32", 8000, "Store.Pass1"));

    EXPECT_FALSE(TrafficHolds("Store.Pass1"));
    EXPECT_FALSE(TrafficHolds("Wrong.Pass"));
    // Guards the two checks above: with an empty capture they would pass without proving anything.
    // The new address is sent as readable text, so it must be found.
    EXPECT_TRUE(TrafficHolds("127.0.0.41")) << "the traffic is captured";
}

// The device is named by serial here, not by MAC. A wrong code must leave the password as it was,
// an unknown serial must fail even with a valid code, and only the right pair puts the default
// password in force. Neither code may appear in the traffic.
TEST_F(FenxTest, DefaultPasswordNeedsTheRestoreCode)
{
    StartDevices();
    EXPECT_NE(FENX_ResetDefaultPasswd("SS-A2", "Restore.Code8"), 1);
    EXPECT_EQ(VexSim::DevicePassword("127.0.0.32", 8000), "Store.Pass1");
    EXPECT_NE(FENX_ResetDefaultPasswd("SS-NONE", "Restore.Code7"), 1);
    EXPECT_EQ(FENX_ResetDefaultPasswd("SS-A2", "Restore.Code7"), 1);
    EXPECT_EQ(VexSim::DevicePassword("127.0.0.32", 8000), "Default.Pass9");
    EXPECT_TRUE(LoginWorks("127.0.0.32", 8000, "Default.Pass9"));
    EXPECT_FALSE(TrafficHolds("Restore.Code7"));
    EXPECT_FALSE(TrafficHolds("Restore.Code8"));
}

// A peer of our own on the discovery port: it takes the layer's inquiry and
// answers with datagrams of its choosing from an address of its choosing.
class FakePeer
{
public:
    explicit FakePeer(unsigned short port)
    {
        m_listen = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        // Has to be set before bind to take effect; it lets this socket share the port with others
        // that set it too.
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        // A failed bind is remembered, so TakeInquiry returns false at once instead of waiting on
        // a socket that cannot receive the inquiry.
        m_bound = bind(m_listen, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        // Ten seconds for each receive, so a missing inquiry ends as a failed assertion rather
        // than a hung test.
        timeval wait{10, 0};
        setsockopt(m_listen, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~FakePeer() { close(m_listen); }

    // Waits for an inquiry: its ID and where it came from.
    bool TakeInquiry()
    {
        std::uint8_t buffer[600];
        socklen_t length = sizeof m_client;
        // Datagrams that do not decode as an inquiry are skipped. Each receive overwrites
        // m_client, so on success it holds the address of the one who sent the inquiry.
        while (m_bound) {
            const ssize_t size =
                recvfrom(m_listen, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&m_client), &length);
            if (size < 0)
                return false;
            if (Wire::DecodeInquiry(buffer, static_cast<std::size_t>(size), m_inquiry))
                return true;
        }
        return false;
    }

    // Binds a new socket to the chosen source address, with port 0 so that the system picks the
    // port, and sends to the inquirer. TakeInquiry must have succeeded first, as it fills
    // m_client. Members are only read here, so the burst test can call it from its own thread.
    void Send(const std::string& from, const Wire::Bytes& datagram)
    {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&m_client), sizeof m_client);
        close(s);
    }

    // Builds a report meant to be accepted, carrying the ID of the inquiry last taken. Tests
    // change one thing in it, so that a rejection points to that change.
    Wire::Report Sound(const std::string& serial, const std::string& address) const
    {
        Wire::Report r;
        r.inquiry = m_inquiry;
        r.result = 1;
        r.device.serial = serial;
        r.device.mac = "02:00:00:00:00:01";
        r.device.ipv4 = address;
        r.device.mask = "255.0.0.0";
        r.device.deviceType = 0x9F00;
        r.device.port = 8000;
        return r;
    }

private:
    int m_listen = -1;
    bool m_bound = false;
    sockaddr_in m_client{};
    Wire::RequestId m_inquiry{};
};

TEST_F(FenxTest, MalformedDatagramsNeverReachTheCallback)
{
    // Created before the layer starts, so it is already listening when the first inquiry goes out.
    FakePeer peer(m_port);
    ASSERT_EQ(FENX_Start_V30(&Reports::Callback, 0, &m_reports), 1);
    ASSERT_TRUE(peer.TakeInquiry());
    const Wire::Bytes sound = Wire::EncodeReport(peer.Sound("SOUND-1", "127.0.0.51"));
    ASSERT_EQ(sound.size(), Wire::kReportSize);

    struct Case
    {
        // Names the case in failure messages; from is the source address the datagram is sent
        // from.
        const char* what;
        std::string from;
        Wire::Bytes datagram;
    };
    std::vector<Case> cases;
    cases.push_back({"short", "127.0.0.51", Wire::Bytes(sound.begin(), sound.end() - 1)});
    Wire::Bytes oversized = sound;
    // The valid report stays at the front and only filler follows, so the length is what is wrong.
    oversized.resize(4096, 'x');
    cases.push_back({"oversized", "127.0.0.51", oversized});
    Wire::Bytes version = sound;
    version[4] = 2;
    cases.push_back({"unknown version", "127.0.0.51", version});
    Wire::Bytes unterminated = sound;
    // The field covers bytes 28 to 75. Filling all 48 leaves no zero inside it, so a reader that
    // trusted the terminator would run on into the MAC.
    std::memset(unterminated.data() + 28, 'A', 48); // the serial field without its zero
    cases.push_back({"unterminated serial", "127.0.0.51", unterminated});
    Wire::Bytes control = sound;
    // The sum is 128: the serial starts at 28, and the serial, MAC, address and mask take 48, 20,
    // 16 and 16 bytes.
    control[28 + 48 + 20 + 16 + 16] = '\n'; // the software version's first character
    cases.push_back({"control character", "127.0.0.51", control});
    Wire::Report other = peer.Sound("SOUND-1", "127.0.0.51");
    other.result = 9;
    cases.push_back({"result out of range", "127.0.0.51", Wire::EncodeReport(other)});
    other = peer.Sound("", "127.0.0.51");
    cases.push_back({"empty serial", "127.0.0.51", Wire::EncodeReport(other)});
    other = peer.Sound("BAD-IP", "127.0.0.999");
    cases.push_back({"malformed address", "127.0.0.51", Wire::EncodeReport(other)});
    // Read as octal by some, as decimal 127.0.0.10 by others: the sender
    // must not pass for the device it names.
    other = peer.Sound("OCTAL", "127.0.0.010");
    cases.push_back({"address with a leading zero", "127.0.0.8", Wire::EncodeReport(other)});
    cases.push_back({"sender is not the address reported", "127.0.0.52", sound});
    other = peer.Sound("SOUND-1", "127.0.0.51");
    // A new ID in place of the one the peer took, so the report is well formed but belongs to no
    // inquiry of the layer.
    other.inquiry = Wire::NewRequestId();
    cases.push_back({"answers no inquiry", "127.0.0.51", Wire::EncodeReport(other)});
    for (const Case& c : cases) {
        ASSERT_FALSE(c.datagram.empty()) << c.what;
        peer.Send(c.from, c.datagram);
        // Gives the layer time to handle the datagram, so an accepted one is blamed on its own
        // case. One that came through later would still show in the final count of 1.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(m_reports.Size(), 0u) << c.what;
    }
    peer.Send("127.0.0.51", sound); // the one sound datagram, sent last
    ASSERT_TRUE(m_reports.WaitFor(1));
    std::this_thread::sleep_for(300ms);
    const std::vector<FenxDeviceReport> got = m_reports.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(At(got[0], 12), "SOUND-1");
}

// FENX_Stop during a burst returns after the last callback: none runs then
// and none follows.
TEST_F(FenxTest, StopDuringABurstWaitsForTheLastCallback)
{
    FakePeer peer(m_port);
    // Slows each callback, so reports are still being handled when the stop comes.
    m_reports.sleepMs = 2;
    ASSERT_EQ(FENX_Start_V30(&Reports::Callback, 0, &m_reports), 1);
    ASSERT_TRUE(peer.TakeInquiry());
    const Wire::Bytes sound = Wire::EncodeReport(peer.Sound("BURST", "127.0.0.61"));
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        for (int i = 0; i < 2000 && sending; ++i)
            peer.Send("127.0.0.61", sound);
    });
    ASSERT_TRUE(m_reports.WaitFor(5));
    // Called while the sender thread is still running, so datagrams keep arriving during the stop
    // and just after it.
    EXPECT_EQ(FENX_Stop(), 1);
    EXPECT_EQ(m_reports.inCallback.load(), 0);
    // Taken before the sender is told to finish. A callback that ran after the stop would raise
    // the count above this value by the last comparison.
    const std::size_t atStop = m_reports.Size();
    sending = false;
    sender.join();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_reports.Size(), atStop);
    EXPECT_NE(FENX_SendInquiry(), 1) << "stopped";
}

} // namespace
