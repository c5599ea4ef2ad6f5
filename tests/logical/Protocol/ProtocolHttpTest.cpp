// The logic layer's handlers reached by a real HTTP client (libcurl), while
// this thread plays the GUI thread: straight to the protocol server on
// loopback, and through the web server over TLS with its certificate pinned.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include "Base/ForwardHeaders.h"
#include "NetworkComm/XmlBody.h"
#include "logical/Common/SecretStore.h"
#include "logical/Config/UserConfig.h"
#include "logical/InitLogical/LogicalServices.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "tests/logical/Protocol/ProtocolEnvironment.h"
#include "tests/support/MediaWait.h"
#include "tests/support/PasswordChecks.h"
#include "tests/support/ProtocolClient.h"
#ifdef ORKA_WITH_WEBSERVER
#include "WebServer/Certificate.h"
#include "WebServer/Server.h"
#endif

using namespace orka6300;
using namespace protocoltest;
namespace xmlbody = networkcomm::xmlbody;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new ProtocolEnvironment);

const char kGroups[] = "/PSIA/Custom/Groups";

// The servers' time-outs for idle and slow peers: longer than any test waits
// for an answer, so that an answer held until such a time-out never comes in
// time, at any load.
constexpr int kPeerTimeoutMs = 10 * 60 * 1000;

// How long a test waits for an answer it needs before it gives up.
long AnswerWaitMs() { return TestSupport::ScaledMs(15000); }

std::string GroupBody(const std::string& name)
{
    networkcomm::groups::XmlGroup group;
    group.name.SetData(name);
    return xmlbody::Write(group);
}

enum class Transport
{
    Loopback, // plain HTTP to the protocol server
    Tls,      // HTTPS to the web server, which passes the request on
};

std::string Name(const ::testing::TestParamInfo<Transport>& info)
{
    return info.param == Transport::Loopback ? "Loopback" : "ThroughTheWebServer";
}

#ifdef ORKA_WITH_WEBSERVER
// The web server in front of the protocol server, on a free port, with a
// certificate made for the run.
class CWebFront
{
public:
    bool Start(int protocolPort)
    {
        const std::string key = networkcomm::NetworkCommSvr::ForwardKey();
        if (m_server && m_protocolPort == protocolPort && m_forwardKey == key)
            return true;
        Stop();
        m_files = WebServer::CertificateFilesIn(m_dir.path().toStdString());
        WebServer::CertificateSource source;
        std::string error;
        if (!WebServer::EnsureCertificate(m_files, source, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        WebServer::Options options;
        options.address = "127.0.0.1";
        options.protocolPort = protocolPort;
        options.forwardKey = key;
        options.certificateFile = m_files.certificate;
        options.keyFile = m_files.key;
        const std::chrono::milliseconds peerTimeout(kPeerTimeoutMs);
        options.limits.handshakeTimeout = peerTimeout;
        options.limits.firstRequestTimeout = peerTimeout;
        options.limits.readTimeout = peerTimeout;
        options.limits.idleTimeout = peerTimeout;
        m_server.reset(new WebServer::CServer(options));
        if (!m_server->Start(error)) {
            ADD_FAILURE() << error;
            m_server.reset();
            return false;
        }
        m_protocolPort = protocolPort;
        m_forwardKey = key;
        return true;
    }
    void Stop() { m_server.reset(); }
    int Port() const { return m_server ? m_server->Port() : -1; }
    int Connections() const { return m_server ? m_server->ActiveConnections() : 0; }
    const std::string& Certificate() const { return m_files.certificate; }

private:
    QTemporaryDir m_dir;
    WebServer::CertificateFiles m_files;
    std::unique_ptr<WebServer::CServer> m_server;
    int m_protocolPort = -1;
    std::string m_forwardKey;
};

CWebFront& WebFront()
{
    static CWebFront front;
    return front;
}
#endif

class ProtocolHttpTest : public ::testing::TestWithParam<Transport>
{
protected:
    static void SetUpTestSuite()
    {
        networkcomm::NetworkCommLimits limits = NetworkCommSvr::Limits();
        limits.readTimeoutMs = kPeerTimeoutMs;
        limits.firstRequestTimeoutMs = kPeerTimeoutMs;
        limits.idleTimeoutMs = kPeerTimeoutMs;
        NetworkCommSvr::Stop();
        NetworkCommSvr::SetLimits(limits);
        ASSERT_TRUE(NetworkCommSvr::Start(g_port));
    }

    void SetUp() override
    {
        InstallLogicalServices(&m_hub);
        SetRequestTimeout(TestSupport::ScaledMs(30000));
#ifdef ORKA_WITH_WEBSERVER
        if (GetParam() == Transport::Tls) {
            ASSERT_TRUE(WebFront().Start(g_port));
        }
#endif
    }

    void TearDown() override
    {
        SetRequestTimeout(TestSupport::ScaledMs(30000));
        UninstallLogicalServices();
    }

    // Where the client connects, and the certificate it pins.
    static int FrontPort()
    {
#ifdef ORKA_WITH_WEBSERVER
        if (GetParam() == Transport::Tls)
            return WebFront().Port();
#endif
        return g_port;
    }
    // The connections the front holds, and the most one peer address may hold there.
    static std::size_t FrontConnections()
    {
#ifdef ORKA_WITH_WEBSERVER
        if (GetParam() == Transport::Tls)
            return std::size_t(WebFront().Connections());
#endif
        return NetworkCommSvr::OpenConnections();
    }
    static std::size_t FrontCapForOnePeer()
    {
#ifdef ORKA_WITH_WEBSERVER
        if (GetParam() == Transport::Tls)
            return std::size_t(WebServer::Limits().connectionsPerAddress);
#endif
        return NetworkCommSvr::Limits().maxConnections;
    }
    static std::string Base()
    {
        const std::string scheme = GetParam() == Transport::Tls ? "https" : "http";
        return scheme + "://127.0.0.1:" + std::to_string(FrontPort());
    }
    static std::string Pinned()
    {
#ifdef ORKA_WITH_WEBSERVER
        if (GetParam() == Transport::Tls)
            return WebFront().Certificate();
#endif
        return std::string();
    }

    // One request from a client thread while this thread runs the GUI loop.
    static Reply Send(CProtocolClient& client, const std::string& method, const std::string& target,
                      const std::string& body, const std::string& token, const std::vector<std::string>& headers = {})
    {
        return FromPeerThread([&] { return client.Send(method, target, body, token, headers); });
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    CNetworkDataHub m_hub;
};

TEST_P(ProtocolHttpTest, RequestsAnswerAsTheirUserAndRightsAllow)
{
    CProtocolClient client(Base(), Pinned());
    const std::string admin = client.Login("admin", kAdminPassword);
    ASSERT_EQ(64u, admin.size());
    EXPECT_EQ("", client.Login("admin", "wrong"));
#ifdef ORKA_WITH_WEBSERVER
    if (GetParam() == Transport::Tls) {
        // A peer with any other certificate gets no password.
        QTemporaryDir other;
        const WebServer::CertificateFiles stranger = WebServer::CertificateFilesIn(other.path().toStdString());
        WebServer::CertificateSource source;
        std::string error;
        ASSERT_TRUE(WebServer::EnsureCertificate(stranger, source, error)) << error;
        CProtocolClient misled(Base(), stranger.certificate);
        EXPECT_EQ(0, misled.Send("POST", "/PSIA/Security/AAA/sessions", "").status);
    }
#endif

    // A group created twice: the second answers the duplicate's pair.
    const Reply first = Send(client, "POST", kGroups, GroupBody("Atrium"), admin);
    EXPECT_EQ(200, first.status);
    EXPECT_EQ(0, first.doc.code);
    ASSERT_FALSE(first.doc.newID.empty());
    EXPECT_TRUE(GetGroupManager()->FindGroupByName("Atrium"));
    const Reply second = Send(client, "POST", kGroups, GroupBody("Atrium"), admin);
    EXPECT_EQ(409, second.status);
    EXPECT_EQ(0, second.doc.category);
    EXPECT_EQ(210, second.doc.code);

    // The list answers the group with its name.
    const Reply list = Send(client, "GET", kGroups, "", admin);
    ASSERT_EQ(200, list.status);
    networkcomm::groups::XmlGroupList groups;
    std::string reason;
    ASSERT_TRUE(xmlbody::Read(list.body, groups, reason)) << reason;
    ASSERT_EQ(1u, groups.Size());
    EXPECT_EQ("Atrium", groups.Items()[0].name.Data());
    EXPECT_EQ(first.doc.newID, groups.Items()[0].groupID.Data());

    // No token; a user without the right; bad input, which changes nothing.
    EXPECT_EQ(401, Send(client, "POST", kGroups, GroupBody("NoToken"), "").status);
    const std::string viewer = client.Login("viewer", kOperatorPassword);
    ASSERT_FALSE(viewer.empty());
    EXPECT_EQ(403, Send(client, "POST", kGroups, GroupBody("NoRight"), viewer).status);
    EXPECT_EQ(403, Send(client, "GET", kGroups, "", viewer).status);
    EXPECT_EQ(400, Send(client, "POST", kGroups, "<Group><name>Bad</name><index>x</index></Group>", admin).status);
    EXPECT_EQ(400, Send(client, "DELETE", std::string(kGroups) + "/1:EncodeDevicePlugin", "", admin).status);
    EXPECT_EQ(404, Send(client, "GET", std::string(kGroups) + "/999", "", admin).status);
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("NoToken"));
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("NoRight"));
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("Bad"));

    // A user deleted while logged in: the session ends.
    CUserConfig* users = GetConfigManager()->GetUserConfig();
    CUser* temp = users->AddUser("temp", kOperatorPassword, UserRole::Operator).User();
    ASSERT_NE(nullptr, temp);
    const int tempID = temp->GetID();
    ASSERT_TRUE(temp->SetPermissions({UserPermissionInfo(Permission::GroupManagement, -1, -1, "")}));
    const std::string tempToken = client.Login("temp", kOperatorPassword);
    EXPECT_EQ(200, Send(client, "GET", kGroups, "", tempToken).status);
    ASSERT_TRUE(users->DeleteUser(tempID));
    EXPECT_EQ(401, Send(client, "GET", kGroups, "", tempToken).status);

    // A logout ends the session.
    EXPECT_EQ(200, Send(client, "DELETE", "/PSIA/Security/AAA/sessions", "", admin).status);
    EXPECT_EQ(401, Send(client, "GET", kGroups, "", admin).status);

    EXPECT_TRUE(GetGroupManager()->DeleteGroup(std::stoi(first.doc.newID)));
}

TEST_P(ProtocolHttpTest, ChangeAbandonedWhileTheGuiThreadIsBusyIsNeverApplied)
{
    CProtocolClient client(Base(), Pinned());
    const std::string admin = client.Login("admin", kAdminPassword);
    SetRequestTimeout(300);
    // This (the GUI) thread does not run its loop while the request waits.
    Reply late;
    std::thread peer([&] { late = client.Send("POST", kGroups, GroupBody("Late"), admin); });
    peer.join();
    EXPECT_EQ(503, late.status);
    EXPECT_EQ(-100, late.doc.category);
    EXPECT_EQ(-104, late.doc.code);
    EXPECT_TRUE(late.doc.newID.empty());
    Settle();
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("Late"));
}

TEST_P(ProtocolHttpTest, StopUnderLoadReturnsAndAppliesNothingItAbandoned)
{
    // The changes would wait for this thread longer than the test waits for the stop.
    SetRequestTimeout(kPeerTimeoutMs);
    std::atomic<bool> done(false);
    std::atomic<int> reads(0);
    std::atomic<int> loggedIn(0);
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&, i] {
            CProtocolClient client(Base(), Pinned());
            const std::string token = client.Login("admin", kAdminPassword);
            ++loggedIn;
            while (!done) {
                if (i < 6) {
                    if (client.Send("GET", kGroups, "", token).status == 200)
                        ++reads;
                } else {
                    // Changes that wait for this thread, which does not run its loop.
                    client.Send("POST", kGroups, GroupBody("Load" + std::to_string(i)), token);
                }
            }
        });
    }
    // The load is reads and changes: every login is through first (a hash
    // still being checked on a starved processor would hold the stop).
    TestSupport::PollUntil([&] { return loggedIn == 8 && reads >= 100; }, std::chrono::minutes(2));
    EXPECT_EQ(8, loggedIn.load());
    EXPECT_GE(reads.load(), 100);

    // It returns instead of waiting out the clients or the changes' wait for
    // this thread, which does not run its loop meanwhile.
    EXPECT_TRUE(TestSupport::ReturnsWhileHeld([] { NetworkCommSvr::Stop(); },
                                              [&] {
                                                  done = true;
                                                  QCoreApplication::processEvents();
                                              }))
        << "the stop waited for the clients or the changes";
    EXPECT_EQ(0u, NetworkCommSvr::OpenConnections());
    done = true;
    for (std::thread& t : clients)
        t.join();
    Settle();
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("Load6"));
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("Load7"));
    ASSERT_TRUE(NetworkCommSvr::Start(g_port));
}

TEST_P(ProtocolHttpTest, SlowClientsDoNotHoldOthers)
{
    namespace net = boost::asio;
    net::io_context io;
    std::vector<net::ip::tcp::socket> slow;
    for (int i = 0; i < 8; ++i) {
        slow.emplace_back(io);
        slow.back().connect(
            net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(FrontPort())));
        // Half a TLS record, or half a request.
        net::write(slow.back(),
                   net::buffer(GetParam() == Transport::Tls
                                   ? std::string("\x16\x03\x01\x02")
                                   : std::string("POST /PSIA/Custom/Groups HTTP/1.1\r\nContent-Length: 50\r\n")));
    }
    // Held behind the slow ones, the reads would wait out their time-outs,
    // longer than the client waits.
    CProtocolClient client(Base(), Pinned());
    client.SetTimeoutMs(AnswerWaitMs());
    const std::string admin = client.Login("admin", kAdminPassword);
    ASSERT_FALSE(admin.empty());
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(200, Send(client, "GET", kGroups, "", admin).status) << i;
    for (auto& socket : slow)
        socket.close();
}

// Stops the threads and waits for them when the test ends, however it ends.
struct StopAndJoin
{
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~StopAndJoin()
    {
        stop = true;
        for (std::thread& t : threads)
            t.join();
    }
};

// Guesses made only as the test lets them: the guessers go on no faster
// than it needs (a flood would only starve the machine), until it stops.
class CGuessQuota
{
public:
    explicit CGuessQuota(const std::atomic<bool>& stop) : m_stop(stop) {}

    // The number of the next guess to make; -1 once the test stops.
    int Next()
    {
        while (!m_stop) {
            int n = m_taken;
            if (n >= m_allowed) {
                TestSupport::PollUntil([&] { return m_stop || m_taken < m_allowed; }, std::chrono::minutes(1),
                                       std::chrono::milliseconds(1));
                continue;
            }
            if (m_taken.compare_exchange_weak(n, n + 1))
                return n;
        }
        return -1;
    }
    // A guess was answered.
    void Made() { ++m_made; }
    int MadeSoFar() const { return m_made; }
    // Lets n guesses follow those answered so far.
    void Allow(int n)
    {
        const int wanted = m_made + n;
        for (int now = m_allowed; now < wanted && !m_allowed.compare_exchange_weak(now, wanted);) {
        }
    }
    void AllowAll() { m_allowed = std::numeric_limits<int>::max(); }
    // Until n more guesses are answered, `ahead` more let go on meanwhile.
    bool AwaitMore(int n, int ahead = 0)
    {
        const int seen = m_made;
        Allow(n + ahead);
        return TestSupport::PollUntil([&] { return m_made >= seen + n; }, std::chrono::minutes(1));
    }

private:
    const std::atomic<bool>& m_stop;
    std::atomic<int> m_taken{0}, m_allowed{0}, m_made{0};
};

// The throttle's delays of a real installation for one test; the short ones
// of the others again afterwards (which also forgets the names it tracked).
struct RealThrottle
{
    RealThrottle(std::chrono::milliseconds first = std::chrono::milliseconds(500),
                 std::chrono::milliseconds max = std::chrono::seconds(30))
    {
        GetLoginThrottle().SetDelays(first, max);
    }
    ~RealThrottle() { GetLoginThrottle().SetDelays(std::chrono::milliseconds(20), std::chrono::milliseconds(80)); }
};

TEST_P(ProtocolHttpTest, WrongLoginsForOneNameLeaveOtherUsersLoginsAnswered)
{
    // A guess's delay outlasts the viewer's wait for its answer: a login held
    // behind the guesses, or throttled with them, is not answered 200 in time.
    const long wait = AnswerWaitMs();
    RealThrottle longDelays(std::chrono::milliseconds(2 * wait), std::chrono::milliseconds(2 * wait));
    const auto viewerLogsIn = [wait] {
        CProtocolClient viewer(Base(), Pinned());
        viewer.SetTimeoutMs(wait);
        networkcomm::XmlLogin login;
        login.userName.SetData("viewer");
        login.password.SetData(kOperatorPassword);
        return viewer.Send("POST", "/PSIA/Security/AAA/sessions", xmlbody::Write(login)).status;
    };
    ASSERT_EQ(200, viewerLogsIn()) << "alone";
    ASSERT_EQ(200, viewerLogsIn()) << "alone";
    std::atomic<bool> stop(false);
    CGuessQuota quota(stop);
    std::vector<std::thread> guessers;
    const StopAndJoin join{stop, guessers};
    for (int i = 0; i < 16; ++i) {
        guessers.emplace_back([&] {
            CProtocolClient client(Base(), Pinned());
            client.SetTimeoutMs(wait);
            for (int n; (n = quota.Next()) >= 0;) {
                networkcomm::XmlLogin guess;
                guess.userName.SetData("admin");
                guess.password.SetData("guess-" + std::to_string(n));
                client.Send("POST", "/PSIA/Security/AAA/sessions", xmlbody::Write(guess));
                quota.Made();
            }
        });
    }
    // Each login during the guessing, once as many guesses as guessers have
    // been answered, while as many more are made.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(quota.AwaitMore(16, 16));
        ASSERT_EQ(200, viewerLogsIn()) << "during the guessing";
    }
    stop = true;
    for (std::thread& t : guessers)
        t.join();
    guessers.clear();
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(200, viewerLogsIn()) << "right after it";
}

// A client at 127.0.0.2 guesses admin's password while the owner at
// 127.0.0.3, where it has logged in before, logs in between its guesses. The guesser claims
// another address by header: the owner's, to have the owner locked out, or a
// new one for each guess, to escape its own delays. The protocol service
// takes a forwarded address only from the web server (which replaces the
// header with its own view of the client), so on either port the guesser is
// slowed and locked by its own address.
TEST_P(ProtocolHttpTest, GuessingClientKeepsTheOwnerOfTheNameFromElsewhereLoggingIn)
{
    const std::vector<std::pair<const char*, std::function<std::string(int)>>> claims = {
        {"claims the owner's address", [](int) { return std::string("X-Forwarded-For: 127.0.0.3"); }},
        {"claims a new address each guess",
         [](int n) { return "X-Forwarded-For: 10.9." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1); }},
    };
    for (const auto& [name, claim] : claims) {
        SCOPED_TRACE(name);
        // Each round from no failed logins on.
        RealThrottle real;
        networkcomm::XmlLogin login;
        login.userName.SetData("admin");
        login.password.SetData(kAdminPassword);
        CProtocolClient owner(Base(), Pinned());
        owner.SetSourceAddress("127.0.0.3");
        ASSERT_EQ(200, owner.Send("POST", "/PSIA/Security/AAA/sessions", xmlbody::Write(login)).status);
        using Clock = std::chrono::steady_clock;
        std::atomic<bool> stop(false);
        CGuessQuota quota(stop);
        std::atomic<int> refused(0), checks(0);
        // When each guess answered 401 (checked) was sent and answered; read
        // after the guesser has ended.
        std::vector<std::pair<Clock::time_point, Clock::time_point>> checked;
        Clock::time_point firstSent, lastAnswered;
        std::thread guesser([&, claim = claim] {
            CProtocolClient client(Base(), Pinned());
            client.SetSourceAddress("127.0.0.2");
            for (int n; (n = quota.Next()) >= 0;) {
                networkcomm::XmlLogin guess;
                guess.userName.SetData("admin");
                guess.password.SetData("guess-" + std::to_string(n));
                const Clock::time_point sent = Clock::now();
                const int status =
                    client.Send("POST", "/PSIA/Security/AAA/sessions", xmlbody::Write(guess), "", {claim(n)}).status;
                lastAnswered = Clock::now();
                if (n == 0)
                    firstSent = sent;
                if (status == 401) {
                    checked.emplace_back(sent, lastAnswered);
                    ++checks;
                } else if (status == 429)
                    ++refused;
                quota.Made();
            }
        });
        ASSERT_TRUE(quota.AwaitMore(3));
        // The owner logs in, each time after a few more guesses, until the
        // guessing has been checked three times (its delays growing) and
        // refused: at least three logins, at most 40.
        int logins = 0;
        int admitted = 0;
        for (; logins < 40 && (logins < 3 || checks < 3 || refused == 0); ++logins) {
            ASSERT_TRUE(quota.AwaitMore(3, 3));
            const int status = owner.Send("POST", "/PSIA/Security/AAA/sessions", xmlbody::Write(login)).status;
            EXPECT_EQ(200, status) << "owner's login " << logins;
            admitted += status == 200;
        }
        stop = true;
        guesser.join();
        std::printf("%s: owner: %d of %d logins answered 200; guesser: %d guesses, %zu checked, %d answered 429\n",
                    name, admitted, logins, quota.MadeSoFar(), checked.size(), refused.load());
        // The delay after the k-th wrong guess checked: 500 ms doubled, up to 30 s.
        const auto delay = [](std::size_t k) {
            return std::min<Clock::duration>(std::chrono::milliseconds(500) * (1LL << std::min<std::size_t>(k - 1, 16)),
                                             std::chrono::seconds(30));
        };
        // The wrong guesses checked make the next one wait ever longer: no
        // check comes sooner after the one before than its delay (a loaded
        // machine only makes them later).
        ASSERT_GE(checked.size(), 3u);
        for (std::size_t k = 1; k < checked.size(); ++k)
            EXPECT_GE(checked[k].second - checked[k - 1].first, delay(k)) << "check " << k + 1;
        // Guessing stays slowed: no more checks than those delays leave room
        // for in the time it went on; the guesses between are answered 429.
        Clock::duration room = lastAnswered - firstSent;
        std::size_t allowed = 1;
        while (room >= delay(allowed)) {
            room -= delay(allowed);
            ++allowed;
        }
        EXPECT_LE(checked.size(), allowed);
        EXPECT_GT(refused.load(), 0);
    }
}

// A guesser that makes each guess for admin from a new address: a new
// loopback source (straight or through the web server, which forwards it), or
// a new IPv6 address of one /64 as the web server forwards it. After the first
// few failures of the name its guesses wait ever longer whatever their
// address, while the owner, at an address it has logged in from, gets in at
// once.
TEST_P(ProtocolHttpTest, GuessesFromEverNewAddressesAreSlowedWhileTheOwnerGetsIn)
{
    const bool forwarding = GetParam() == Transport::Loopback;
    const std::string key = std::string(Base::kForwardKeyHeader) + ": " + NetworkCommSvr::ForwardKey();
    const struct
    {
        const char* what;
        bool onlyStraight; // the web server puts its own view of the client in its place
        // The source address to connect from and the headers, for guess n (-1: the owner).
        std::function<std::pair<std::string, std::vector<std::string>>(int)> from;
    } cases[] = {
        {"a new loopback source each guess", false,
         [](int n) {
             return std::make_pair(n < 0 ? std::string("127.0.0.3")
                                         : "127.0." + std::to_string(n / 250 + 1) + "." + std::to_string(n % 250 + 1),
                                   std::vector<std::string>());
         }},
        {"a new IPv6 address of one /64 each guess, forwarded", true,
         [&key](int n) {
             return std::make_pair(std::string(), std::vector<std::string>{n < 0 ? "X-Forwarded-For: 2001:db8:7:a::1"
                                                                                 : "X-Forwarded-For: 2001:db8:7:9::" +
                                                                                       std::to_string(n + 1),
                                                                           key});
         }},
    };
    for (const auto& c : cases) {
        if (c.onlyStraight && !forwarding)
            continue;
        SCOPED_TRACE(c.what);
        RealThrottle real;
        const auto attempt = [&c](int n, const std::string& password) {
            networkcomm::XmlLogin login;
            login.userName.SetData("admin");
            login.password.SetData(password);
            const auto [source, headers] = c.from(n);
            CProtocolClient client(Base(), Pinned());
            if (!source.empty())
                client.SetSourceAddress(source);
            return client.Send("POST", "/PSIA/Security/AAA/sessions", xmlbody::Write(login), "", headers).status;
        };
        ASSERT_EQ(200, attempt(-1, kAdminPassword)) << "the owner's first login";

        using Clock = std::chrono::steady_clock;
        // When each guess answered 401 (checked) was sent and answered.
        std::vector<std::pair<Clock::time_point, Clock::time_point>> checked;
        int refused = 0;
        const Clock::time_point firstSent = Clock::now();
        Clock::time_point lastAnswered;
        const int kGuesses = 40;
        for (int n = 0; n < kGuesses; ++n) {
            const Clock::time_point sent = Clock::now();
            const int status = attempt(n, "guess-" + std::to_string(n));
            lastAnswered = Clock::now();
            if (status == 401)
                checked.emplace_back(sent, lastAnswered);
            else if (status == 429)
                ++refused;
            else
                ADD_FAILURE() << "guess " << n << " answered " << status;
            // The guessing rate, not a wait for anything: spread out, the
            // guesses outlast a few of the growing delays.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Under way, the owner is answered at once: the first try gets in.
        EXPECT_EQ(200, attempt(-1, kAdminPassword)) << "the owner's login while the guesses wait";
        std::printf("%s: %zu of %d guesses checked, %d answered 429\n", c.what, checked.size(), kGuesses, refused);

        // Three failures of the name from anywhere are checked freely; after
        // that each waits 500 ms, doubled for each further failure, up to 30 s.
        const std::size_t kFree = 3;
        const auto delay = [](std::size_t k) {
            return std::min<Clock::duration>(std::chrono::milliseconds(500) * (1LL << std::min<std::size_t>(k, 16)),
                                             std::chrono::seconds(30));
        };
        const auto ms = [](Clock::duration d) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
        };
        for (std::size_t k = kFree; k < checked.size(); ++k) {
            const Clock::duration gap = checked[k].second - checked[k - 1].first;
            if (gap < delay(k - kFree)) {
                ADD_FAILURE() << "check " << k + 1 << " came within " << ms(gap) << " ms of the one before, not after "
                              << ms(delay(k - kFree)) << " ms";
                break;
            }
        }
        Clock::duration room = lastAnswered - firstSent;
        std::size_t allowed = kFree;
        while (room >= delay(allowed - kFree)) {
            room -= delay(allowed - kFree);
            ++allowed;
        }
        EXPECT_LE(checked.size(), allowed);
        EXPECT_GT(refused, kGuesses / 2);
    }
}

TEST_P(ProtocolHttpTest, IdleConnectionsFromOneAddressLeaveOthersAnswered)
{
    // The requests below come from 127.0.0.1.
    const std::string token = CProtocolClient(Base(), Pinned()).Login("grouper", kOperatorPassword);
    ASSERT_FALSE(token.empty());
    namespace net = boost::asio;
    const net::ip::tcp::endpoint front(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(FrontPort()));
    // A peer (at 127.0.0.2) that holds 300 connections without a word, and
    // opens another for each one the server closes.
    std::atomic<bool> stop(false);
    std::atomic<int> opened(0);
    std::thread flood([&] {
        net::io_context io;
        const auto connect = [&](net::ip::tcp::socket& socket) {
            boost::system::error_code ec;
            socket.open(net::ip::tcp::v4(), ec);
            socket.bind(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.2"), 0), ec);
            socket.connect(front, ec);
            ++opened;
        };
        std::vector<net::ip::tcp::socket> idle;
        for (int i = 0; i < 300; ++i) {
            idle.emplace_back(io);
            connect(idle.back());
        }
        // Until the test is done: a newcomer held until a slot frees is not
        // answered. Woken by a close of the server's (now and then to see
        // whether the test is done).
        std::vector<pollfd> watched;
        while (!stop) {
            watched.clear();
            for (net::ip::tcp::socket& socket : idle)
                watched.push_back({socket.native_handle(), POLLIN | POLLRDHUP, 0});
            if (::poll(watched.data(), watched.size(), 100) <= 0)
                continue;
            for (net::ip::tcp::socket& socket : idle) {
                char byte;
                const ssize_t n = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    boost::system::error_code ec;
                    socket.close(ec);
                    connect(socket);
                }
            }
        }
    });
    // Until the front holds as many of them as it lets one peer hold.
    const std::size_t held = std::min<std::size_t>(300, FrontCapForOnePeer());
    ASSERT_TRUE(
        TestSupport::PollUntil([&] { return opened >= 300 && FrontConnections() >= held; }, std::chrono::minutes(1)))
        << FrontConnections() << " of " << held << " held";
    for (int i = 0; i < 10; ++i) {
        // A new connection each time, as a new client would; held until idle
        // connections time out, it would not be answered in time.
        CProtocolClient client(Base(), Pinned());
        client.SetTimeoutMs(AnswerWaitMs());
        const int status = Send(client, "GET", kGroups, "", token).status;
        EXPECT_EQ(200, status) << i;
        if (status != 200)
            break;
    }
    CProtocolClient late(Base(), Pinned());
    EXPECT_FALSE(late.Login("viewer", kOperatorPassword).empty());
    stop = true;
    flood.join();
}

TEST_P(ProtocolHttpTest, AttributeFloodIsRefusedInMilliseconds)
{
    std::string body = "<Login";
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 90000; ++i) {
        body += " a";
        int n = i;
        do {
            body += kDigits[n % 36];
            n /= 36;
        } while (n > 0);
        body += "=\"\"";
    }
    body += "><userName>admin</userName><password>x</password></Login>";
    ASSERT_LT(body.size(), 1024u * 1024u); // under the web server's body cap
    CProtocolClient client(Base(), Pinned());
    // The process's CPU time (server and client both run here): what reading
    // the body costs, not how long a loaded machine kept it waiting for a core.
    const auto timed = [&client](const std::string& sent, int& status) {
        const auto cpuMs = [] {
            timespec t{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
        };
        const long long start = cpuMs();
        status = client.Send("POST", "/PSIA/Security/AAA/sessions", sent).status;
        return std::chrono::milliseconds(cpuMs() - start);
    };
    int status = 0;
    const auto took = timed(body, status);
    EXPECT_EQ(400, status);
    // A body of the same size in one attribute: what reading and parsing it
    // costs here (for a name no account has, so no real user's failed logins
    // grow). Attributes checked against each other would take many
    // times longer; a sanitizer slows both alike.
    int plainStatus = 0;
    const auto plain = timed("<Login a=\"" + std::string(body.size() - 64, 'a') +
                                 "\"><userName>no-such-user</userName><password>x</password></Login>",
                             plainStatus);
    EXPECT_LT(took.count(), std::max<long long>(1000, 4 * plain.count())) << "plain body: " << plain.count() << " ms";
}

// A refusal costs the same check whether the name has an account or not:
// each verifies one Argon2id hash, with the cost settings of the stored ones
// (a hash of other settings would be refused unchecked: no check at all).
// What the two cost is the same work, so no clock is compared.
TEST_P(ProtocolHttpTest, UnknownAndKnownNamesTakeTheSameTimeToRefuse)
{
    // No delays: every attempt checks its password.
    RealThrottle none(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    const auto settings = SecretStore::HashSettings;
    const std::string stored =
        dbtest::Scalar(GetSystemDBConn(), "SELECT Password FROM User WHERE Name = 'dmlld2Vy'"); // "viewer"
    std::string fresh;
    ASSERT_TRUE(SecretStore::HashPassword("a password", fresh));
    ASSERT_EQ(settings(fresh), settings(stored));
    ASSERT_NE(std::string::npos, settings(stored).find("m=")) << stored;

    testsupport::CPasswordChecks checks;
    CProtocolClient client(Base(), Pinned());
    for (const char* name : {"viewer", "nobody", "grouper", "nobody-else"}) {
        checks.Clear();
        EXPECT_EQ("", client.Login(name, "not-the-password"));
        EXPECT_EQ(std::vector<std::string>{settings(stored)}, checks.Settings()) << name;
    }
}

// The client restarts; guessers then try the owner's name, each guess from a
// new address, and hold every address the name does not know. The owner gets
// in at once from the address it logged in from before the restart; from
// one it never used it is told why it waits and what to do.
TEST_P(ProtocolHttpTest, TheOwnersKnownAddressGetsInAtOnceAfterARestartWhileGuessersRotate)
{
    RealThrottle real;
    const auto attempt = [](const std::string& source, const std::string& password) {
        networkcomm::XmlLogin login;
        login.userName.SetData("admin");
        login.password.SetData(password);
        CProtocolClient client(Base(), Pinned());
        client.SetSourceAddress(source);
        return client.Send("POST", "/PSIA/Security/AAA/sessions", xmlbody::Write(login));
    };
    ASSERT_EQ(200, attempt("127.0.0.3", kAdminPassword).status);
    // What the users and the throttle know is read again from the System store.
    CUserConfig* users = GetConfigManager()->GetUserConfig();
    users->UnLoad();
    users->Load();

    std::atomic<bool> stop(false);
    CGuessQuota quota(stop);
    std::atomic<int> held(0);
    std::vector<std::thread> guessers;
    const StopAndJoin join{stop, guessers};
    for (int g = 0; g < 8; ++g) {
        guessers.emplace_back([&] {
            for (int n; (n = quota.Next()) >= 0;) {
                const std::string source = "127.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
                held += attempt(source, "guess-" + std::to_string(n)).status == 429;
                quota.Made();
            }
        });
    }
    // Until the guessers are held back.
    for (TestSupport::CDeadline deadline(std::chrono::minutes(1)); held < 8;) {
        ASSERT_FALSE(deadline.Passed()) << held << " of 8 guesses held";
        ASSERT_TRUE(quota.AwaitMore(8));
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(quota.AwaitMore(8));
        EXPECT_EQ(200, attempt("127.0.0.3", kAdminPassword).status) << "the owner's login " << i;
    }
    // From a new address while the guessers go on, as many as they can.
    quota.AllowAll();
    ASSERT_TRUE(quota.AwaitMore(8));
    const Reply elsewhere = attempt("127.0.0.44", kAdminPassword);
    EXPECT_EQ(429, elsewhere.status);
    EXPECT_GE(elsewhere.retryAfter, 1);
    EXPECT_EQ("this name is receiving many wrong passwords: log in from an address used before, or at the client",
              elsewhere.doc.text);
}

// A peer polling an unchanged list gets only its tag, and only once the
// right to read it is checked; a change answers the new list to the old tag.
TEST_P(ProtocolHttpTest, UnchangedListAnswers304ToItsTagWithTheRightStillChecked)
{
    CProtocolClient client(Base(), Pinned());
    const std::string admin = client.Login("admin", kAdminPassword);
    const std::string grouper = client.Login("grouper", kOperatorPassword);
    const std::string viewer = client.Login("viewer", kOperatorPassword);
    ASSERT_FALSE(admin.empty() || grouper.empty() || viewer.empty());

    // The list as it settled after the earlier tests' changes.
    Reply full = Send(client, "GET", kGroups, "", admin);
    for (TestSupport::CDeadline settled(std::chrono::seconds(5)); !settled.Passed();) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const Reply again = Send(client, "GET", kGroups, "", admin);
        if (again.etag == full.etag)
            break;
        full = again;
    }
    ASSERT_EQ(200, full.status);
    ASSERT_FALSE(full.etag.empty());
    const std::string held = "If-None-Match: " + full.etag;
    struct Case
    {
        const char* what;
        std::string token;
        std::string header;
        int status;
    };
    const Case cases[] = {
        {"the tag held", admin, held, 304},
        {"another user with the right", grouper, held, 304},
        {"among others, weak", admin, "If-None-Match: \"other\", W/" + full.etag, 304},
        {"any", admin, "If-None-Match: *", 304},
        {"another tag", admin, "If-None-Match: \"other\"", 200},
        {"no right", viewer, held, 403},
        {"no session", "", held, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = Send(client, "GET", kGroups, "", c.token, {c.header});
        EXPECT_EQ(c.status, reply.status);
        if (reply.status == 304) {
            EXPECT_TRUE(reply.body.empty());
            EXPECT_EQ(full.etag, reply.etag);
        } else if (reply.status == 200) {
            EXPECT_EQ(full.body, reply.body);
        } else {
            EXPECT_EQ(std::string::npos, reply.body.find("<GroupList>"));
        }
    }

    // The change's caller reads it next, under a new tag.
    const Reply created = Send(client, "POST", kGroups, GroupBody("Tagged"), admin);
    ASSERT_EQ(200, created.status);
    const Reply changed = Send(client, "GET", kGroups, "", admin, {held});
    EXPECT_EQ(200, changed.status);
    EXPECT_NE(std::string::npos, changed.body.find("<name>Tagged</name>"));
    ASSERT_FALSE(changed.etag.empty());
    EXPECT_NE(full.etag, changed.etag);
    EXPECT_EQ(304, Send(client, "GET", kGroups, "", grouper, {"If-None-Match: " + changed.etag}).status);
    EXPECT_TRUE(GetGroupManager()->DeleteGroup(std::stoi(created.doc.newID)));
}

std::vector<Transport> Transports()
{
#ifdef ORKA_WITH_WEBSERVER
    return {Transport::Loopback, Transport::Tls};
#else
    return {Transport::Loopback};
#endif
}

INSTANTIATE_TEST_SUITE_P(Protocol, ProtocolHttpTest, ::testing::ValuesIn(Transports()), Name);

} // namespace
