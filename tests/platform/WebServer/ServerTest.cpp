#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "RawClient.h"
#include "WebServer/Server.h"

using namespace WebServerTests;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<WebServer::CServer> StartServer(WebServer::Limits limits = WebServer::Limits())
{
    WebServer::Options options;
    options.limits = limits;
    auto server = std::make_unique<WebServer::CServer>(options);
    std::string error;
    EXPECT_TRUE(server->Start(error)) << error;
    return server;
}

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Waits until the server has let go of closed connections.
bool ActiveFallsTo(const WebServer::CServer& server, int count)
{
    for (int i = 0; i < 300 && server.ActiveConnections() > count; ++i)
        std::this_thread::sleep_for(10ms);
    return server.ActiveConnections() == count;
}

} // namespace

TEST(WebServerTest, AnswersItsStatusPage)
{
    auto server = StartServer();
    const struct
    {
        const char* request;
        const char* status;
        const char* body;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", "Orka-6300 Web"},
        {"GET /status?x=1 HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK", "Running."},
        {"HEAD / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", ""},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed", ""},
        {"GET /elsewhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
    };
    for (const auto& c : cases) {
        const std::string answer = Exchange(server->Port(), c.request);
        EXPECT_EQ(StatusLine(answer), c.status) << c.request;
        EXPECT_NE(answer.find(c.body), std::string::npos) << c.request;
    }
    // HEAD has no body.
    const std::string head = Exchange(server->Port(), cases[2].request);
    EXPECT_EQ(head.substr(head.find("\r\n\r\n") + 4), "");
}

TEST(WebServerTest, KeepsAConnectionForSeveralRequests)
{
    auto server = StartServer();
    CRawClient client;
    ASSERT_TRUE(client.Connect(server->Port()));
    ASSERT_TRUE(
        client.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\nGET /status HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string answers = client.ReadAll(5000);
    EXPECT_EQ(StatusLine(answers), "HTTP/1.1 200 OK");
    EXPECT_NE(answers.find("HTTP/1.1 200 OK", 10), std::string::npos);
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
        std::string request;
        const char* status;
        const std::atomic<std::uint64_t>* counter;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\nX-Fill: " + std::string(2000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large", &counters.headerTooLarge},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 101\r\n\r\n" + std::string(101, 'b'),
         "HTTP/1.1 413 Payload Too Large", &counters.bodyTooLarge},
        {"this is no request\r\n\r\n", "HTTP/1.1 400 Bad Request", &counters.badRequest},
        {"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400 Bad Request", &counters.badRequest},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = c.counter->load();
        EXPECT_EQ(StatusLine(Exchange(server->Port(), c.request)), c.status) << c.request.substr(0, 40);
        EXPECT_EQ(c.counter->load(), before + 1) << c.request.substr(0, 40);
    }
    // A body at the cap is fine.
    EXPECT_EQ(StatusLine(Exchange(server->Port(), "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n"
                                                  "Connection: close\r\n\r\n" +
                                                      std::string(100, 'b'))),
              "HTTP/1.1 405 Method Not Allowed");
}

TEST(WebServerTest, ASlowClientHoldsNoWorkerAndIsCutAtTheDeadline)
{
    WebServer::Limits limits;
    limits.threads = 1;
    limits.readTimeout = 1500ms;
    limits.idleTimeout = 1500ms;
    auto server = StartServer(limits);

    CRawClient slow;
    ASSERT_TRUE(slow.Connect(server->Port()));
    ASSERT_TRUE(slow.Send("GET / HTTP/1.1\r\nHost: x\r\n"));
    CRawClient silent; // connects and sends nothing
    ASSERT_TRUE(silent.Connect(server->Port()));

    // The only worker thread serves others meanwhile.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(slow.Send("X"));
        EXPECT_EQ(StatusLine(Exchange(server->Port(), "GET / HTTP/1.0\r\n\r\n")), "HTTP/1.0 200 OK");
    }
    // Trickling does not extend the deadline; both are cut and counted.
    bool cut = false;
    for (int i = 0; i < 100 && !cut; ++i) {
        cut = !slow.Send("X") || slow.ClosedWithin(50);
    }
    EXPECT_TRUE(cut);
    EXPECT_TRUE(silent.ClosedWithin(5000));
    EXPECT_EQ(server->GetCounters().timedOut.load(), 2u);
}

TEST(WebServerTest, ConnectionsOverTheCapAreRefusedUntilOneCloses)
{
    WebServer::Limits limits;
    limits.connections = 2;
    auto server = StartServer(limits);
    CRawClient first;
    CRawClient second;
    ASSERT_TRUE(first.Connect(server->Port()));
    ASSERT_TRUE(second.Connect(server->Port()));
    ASSERT_TRUE(first.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n")); // both surely accepted
    ASSERT_TRUE(second.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_FALSE(first.ReadAll(300).empty());
    EXPECT_FALSE(second.ReadAll(300).empty());

    CRawClient third;
    ASSERT_TRUE(third.Connect(server->Port()));
    EXPECT_TRUE(third.ClosedWithin(5000));
    EXPECT_EQ(server->GetCounters().connectionCap.load(), 1u);

    first.Close();
    ASSERT_TRUE(ActiveFallsTo(*server, 1));
    EXPECT_EQ(StatusLine(Exchange(server->Port(), "GET / HTTP/1.0\r\n\r\n")), "HTTP/1.0 200 OK");
}

TEST(WebServerTest, StopClosesThePortAndEveryConnection)
{
    auto server = StartServer();
    const unsigned short port = server->Port();
    CRawClient idle;
    ASSERT_TRUE(idle.Connect(port));
    ASSERT_TRUE(idle.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_FALSE(idle.ReadAll(300).empty());
    server->Stop();
    EXPECT_TRUE(idle.ClosedWithin(1000));
    CRawClient late;
    EXPECT_FALSE(late.Connect(port));
}
