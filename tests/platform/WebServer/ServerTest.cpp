#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>

#include <chrono>
#include <memory>
#include <thread>

#include "Curl.h"
#include "RawClient.h"
#include "WebServer/Server.h"
#include "tests/support/Slowdown.h"

using namespace WebServerTests;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<WebServer::CServer> StartServer(WebServer::Limits limits = WebServer::Limits())
{
    WebServer::Options options;
    options.address = "127.0.0.1";
    options.certificateFile = TestCertificate();
    options.keyFile = TestKey();
    options.limits = limits;
    auto server = std::make_unique<WebServer::CServer>(options);
    std::string error;
    EXPECT_TRUE(server->Start(error)) << error;
    return server;
}

// curl trusting only the test certificate.
CurlResult Get(unsigned short port, const std::string& path, std::vector<std::string> more = {})
{
    std::vector<std::string> args{"--cacert", TestCertificate()};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(Url(port, path));
    return Curl(args);
}

bool ActiveReaches(const WebServer::CServer& server, int count)
{
    return TestSupport::PollUntil([&] { return server.ActiveConnections() == count; }, 5s, 10ms);
}

// A time of a quiet machine, as long as this one needs now: the server's
// deadlines and the test's waits on them grow alike.
std::chrono::milliseconds Busy(std::chrono::milliseconds quiet, double slowdown)
{
    return TestSupport::Scaled(quiet, slowdown);
}

} // namespace

TEST(WebServerTest, SpeaksOnlyTlsWithItsOwnCertificate)
{
    auto server = StartServer();
    const unsigned short port = server->Port();
    const struct
    {
        std::vector<std::string> args;
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        {{}, "/", 200, "Orka-6300 Web"},
        {{}, "/status?x=1", 200, "Running."},
        {{"-I"}, "/", 200, ""},
        {{"-X", "POST", "-d", ""}, "/", 405, ""},
        {{}, "/elsewhere", 404, ""},
        {{"--pinnedpubkey", PublicKeyPin(TestCertificate())}, "/", 200, "Orka-6300 Web"},
    };
    for (const auto& c : cases) {
        const CurlResult result = Get(port, c.path, c.args);
        EXPECT_EQ(result.exitCode, 0) << c.path;
        EXPECT_EQ(result.status, c.status) << c.path;
        EXPECT_NE(result.body.find(c.body), std::string::npos) << c.path;
    }
    // A client that does not trust the certificate, or pins another key, gets nothing.
    EXPECT_EQ(Curl({Url(port, "/")}).exitCode, 60);
    EXPECT_EQ(Get(port, "/", {"--pinnedpubkey", "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}).exitCode, 90);

    // TLS 1.2 only with forward secrecy and authenticated encryption; TLS 1.3 as it comes.
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
    } suites[] = {
        {{"--tlsv1.2", "--tls-max", "1.2", "--ciphers", "ECDHE-ECDSA-AES128-GCM-SHA256"}, 0},
        {{"--tlsv1.2", "--tls-max", "1.2", "--ciphers", "ECDHE-ECDSA-CHACHA20-POLY1305"}, 0},
        {{"--tlsv1.2", "--tls-max", "1.2", "--ciphers", "ECDHE-ECDSA-AES128-SHA"}, 35},
        {{"--tlsv1.2", "--tls-max", "1.2", "--ciphers", "ECDHE-ECDSA-AES256-SHA384"}, 35},
        {{"--tlsv1.3"}, 0},
    };
    for (const auto& suite : suites)
        EXPECT_EQ(Get(port, "/", suite.args).exitCode, suite.exitCode) << suite.args.back();

    // Plain HTTP is not answered, and counted.
    const std::uint64_t failed = server->GetCounters().handshakeFailed.load();
    CRawClient plain;
    ASSERT_TRUE(plain.Connect(port));
    ASSERT_TRUE(plain.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(plain.ReadAll(5000).find("HTTP/"), std::string::npos);
    EXPECT_EQ(server->GetCounters().handshakeFailed.load(), failed + 1);
    EXPECT_EQ(Curl({"http://127.0.0.1:" + std::to_string(port) + "/"}).status, 0);
}

TEST(WebServerTest, KeepsAConnectionForSeveralRequests)
{
    auto server = StartServer();
    const CurlResult result =
        Curl({"--cacert", TestCertificate(), Url(server->Port(), "/"), Url(server->Port(), "/status")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.status, 200);
    EXPECT_NE(result.body.find("@@status:200"), std::string::npos); // the first one's
    EXPECT_EQ(server->GetCounters().Refused(), 0u);
}

TEST(WebServerTest, RefusesOversizedAndMalformedRequestsAndCountsThem)
{
    WebServer::Limits limits;
    limits.headerBytes = 1024;
    limits.bodyBytes = 100;
    auto server = StartServer(limits);
    const auto& counters = server->GetCounters();
    const struct
    {
        std::vector<std::string> args;
        int status;
        const std::atomic<std::uint64_t>* counter;
    } cases[] = {
        {{"-H", "X-Fill: " + std::string(2000, 'a')}, 431, &counters.headerTooLarge},
        {{"--data-binary", std::string(101, 'b')}, 413, &counters.bodyTooLarge},
        {{"-X", "GE T"}, 400, &counters.badRequest},
        {{"--data-binary", std::string(100, 'b')}, 405, nullptr}, // at the cap: taken
    };
    for (const auto& c : cases) {
        const std::uint64_t before = c.counter != nullptr ? c.counter->load() : 0;
        EXPECT_EQ(Get(server->Port(), "/", c.args).status, c.status) << c.status;
        if (c.counter != nullptr) {
            EXPECT_EQ(c.counter->load(), before + 1) << c.status;
        }
    }
    EXPECT_EQ(counters.Refused(), 3u);
}

TEST(WebServerTest, SlowClientsHoldNoWorkerAndAreCutAtTheDeadline)
{
    const double slowdown = TestSupport::Slowdown();
    WebServer::Limits limits;
    limits.threads = 1;
    limits.handshakeTimeout = Busy(1500ms, slowdown);
    limits.firstRequestTimeout = Busy(1500ms, slowdown);
    limits.readTimeout = Busy(1500ms, slowdown);
    limits.idleTimeout = Busy(1500ms, slowdown);
    auto server = StartServer(limits);
    const unsigned short port = server->Port();

    // One that starts its handshake and stalls, one that sends nothing, and
    // one that sends its request body at 100 bytes a second.
    CRawClient stalled;
    ASSERT_TRUE(stalled.Connect(port));
    ASSERT_TRUE(stalled.Send(std::string("\x16\x03\x01\x02\x00\x01", 6)));
    CRawClient silent;
    ASSERT_TRUE(silent.Connect(port));
    QTemporaryFile body;
    ASSERT_TRUE(body.open());
    body.write(QByteArray(5000, 'x'));
    body.flush();
    QProcess trickle;
    trickle.start("curl", {"-sS", "--max-time", QString::number(Busy(30000ms, slowdown).count() / 1000), "--cacert",
                           QString::fromStdString(TestCertificate()), "--limit-rate", "100", "--data-binary",
                           "@" + body.fileName(), QString::fromStdString(Url(port, "/"))});
    ASSERT_TRUE(trickle.waitForStarted());

    // The only worker serves others meanwhile.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Get(port, "/").status, 200);

    EXPECT_TRUE(stalled.ClosedWithin(Busy(10000ms, slowdown).count()));
    EXPECT_TRUE(silent.ClosedWithin(Busy(10000ms, slowdown).count()));
    ASSERT_TRUE(trickle.waitForFinished(Busy(20000ms, slowdown).count()));
    EXPECT_NE(trickle.exitCode(), 0); // cut before its body was through
    // The socket closes at the deadline; the count follows on the server's thread.
    const auto& counters = server->GetCounters();
    TestSupport::PollUntil([&] { return counters.timedOut.load() >= 3u; }, 5s, 10ms);
    EXPECT_EQ(counters.timedOut.load(), 3u);
}

TEST(WebServerTest, NewConnectionsPushOutTheLongestIdleOfTheirAddressOrOfAll)
{
    const double slowdown = TestSupport::Slowdown();
    WebServer::Limits limits;
    limits.connections = 4;
    limits.connectionsPerAddress = 2;
    // Even a tenth of it outlasts the test: no one here leaves by its deadline.
    limits.handshakeTimeout = Busy(60000ms, slowdown);
    auto server = StartServer(limits);
    const auto& counters = server->GetCounters();
    // Two idle ones from one address: its share.
    CRawClient first, second;
    ASSERT_TRUE(first.Connect(server->Port(), "127.0.0.2"));
    ASSERT_TRUE(second.Connect(server->Port(), "127.0.0.2"));
    ASSERT_TRUE(ActiveReaches(*server, 2));
    // A third from there takes the place of its first.
    CRawClient third;
    ASSERT_TRUE(third.Connect(server->Port(), "127.0.0.2"));
    EXPECT_TRUE(first.ClosedWithin(Busy(5000ms, slowdown).count()));
    EXPECT_FALSE(second.ClosedWithin(200));
    EXPECT_EQ(counters.evicted.load(), 1u);
    // Others fill the cap; a request still gets through, in place of the longest idle.
    CRawClient fourth;
    ASSERT_TRUE(fourth.Connect(server->Port(), "127.0.0.3"));
    CRawClient fifth;
    ASSERT_TRUE(fifth.Connect(server->Port(), "127.0.0.4"));
    ASSERT_TRUE(ActiveReaches(*server, 4));
    EXPECT_EQ(Get(server->Port(), "/").status, 200);
    EXPECT_TRUE(second.ClosedWithin(Busy(5000ms, slowdown).count()));
    EXPECT_EQ(counters.connectionCap.load(), 0u);
    EXPECT_EQ(counters.Refused(), 2u);
}

TEST(WebServerTest, AFullServerGivesSilentConnectionsLessTime)
{
    const double slowdown = TestSupport::Slowdown();
    WebServer::Limits limits;
    limits.connections = 10;
    // Fixed, never scaled with the load: a tenth of it (2 s) and a fixed
    // margin stay below three tenths (6 s) on a machine of any load, so a
    // full server that gives more than a tenth fails here.
    limits.handshakeTimeout = 20000ms;
    auto server = StartServer(limits);
    std::vector<std::unique_ptr<CRawClient>> silent;
    for (int i = 0; i < 9; ++i) {
        silent.push_back(std::make_unique<CRawClient>());
        ASSERT_TRUE(silent.back()->Connect(server->Port()));
    }
    ASSERT_TRUE(ActiveReaches(*server, 9));
    // With all 10 taken, the handshake has a tenth of its time: closed well
    // before the whole, and soon after the tenth (a fixed margin: a loaded
    // machine delays the close by scheduling rounds, not by seconds).
    CRawClient late;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(late.Connect(server->Port()));
    EXPECT_TRUE(late.ClosedWithin(Busy(8000ms, slowdown).count()));
    const auto closedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(closedMs, limits.handshakeTimeout.count() / 10 + TestSupport::PromptMs(1500));
}

TEST(WebServerTest, StopClosesThePortAndEveryConnection)
{
    auto server = StartServer();
    const unsigned short port = server->Port();
    CRawClient idle;
    ASSERT_TRUE(idle.Connect(port));
    ASSERT_TRUE(ActiveReaches(*server, 1));
    server->Stop();
    EXPECT_TRUE(idle.ClosedWithin(1000));
    CRawClient late;
    EXPECT_FALSE(late.Connect(port));
}
