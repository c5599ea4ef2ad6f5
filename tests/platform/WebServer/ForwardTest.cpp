#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Curl.h"
#include "WebServer/Server.h"

using namespace WebServerTests;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Far longer than what the web server holds back before it writes.
std::string LargeBody()
{
    std::string body;
    for (int i = 0; body.size() < 1500 * 1024; ++i)
        body += "<Camera><id>" + std::to_string(i) + "</id></Camera>\n";
    return body;
}

// A protocol service on loopback: answers each request by its path and
// keeps what it was sent.
class TestBackend
{
public:
    struct Seen
    {
        std::string method, target, host, session, dropped, body, ifNoneMatch, forwardedFor, forwardKey;
        int status = 0; // what the backend answered
    };

    // closeEach: drops the connection after every answer, as a service
    // closing idle connections would.
    explicit TestBackend(bool closeEach = false) : m_closeEach(closeEach)
    {
        m_acceptor.open(tcp::v4());
        m_acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        m_acceptor.listen();
        m_port = m_acceptor.local_endpoint().port();
        m_thread = std::thread([this] { Serve(); });
    }
    ~TestBackend() { Stop(); }

    void Stop()
    {
        if (!m_thread.joinable())
            return;
        // Wakes the blocked accept; a kept connection ends with its client.
        ::shutdown(m_acceptor.native_handle(), SHUT_RDWR);
        m_thread.join();
        for (std::thread& connection : m_connectionThreads)
            connection.join();
        beast::error_code ignored;
        m_acceptor.close(ignored);
    }

    unsigned short Port() const { return m_port; }
    std::vector<Seen> SeenRequests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    int Connections() const { return m_connections; }
    // The version of the tagged documents (their entity tag is "v<version>").
    void SetVersion(int version) { m_version = version; }

private:
    void Serve()
    {
        for (;;) {
            beast::error_code ec;
            tcp::socket socket(m_io);
            m_acceptor.accept(socket, ec);
            if (ec)
                return;
            ++m_connections;
            // Each connection is served on its own: the web server may still
            // hold an earlier client's connection when the next one comes.
            m_connectionThreads.emplace_back([this, s = std::move(socket)]() mutable { ServeConnection(s); });
        }
    }

    void ServeConnection(tcp::socket& socket)
    {
        beast::error_code ec;
        beast::flat_buffer buffer;
        for (;;) {
            http::request<http::string_body> request;
            http::read(socket, buffer, request, ec);
            if (ec)
                break;
            const http::response<http::string_body> response = Answer(request);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_seen.push_back({std::string(request.method_string()), std::string(request.target()),
                                  std::string(request[http::field::host]), std::string(request["X-Session"]),
                                  std::string(request["X-Drop"]), request.body(),
                                  std::string(request[http::field::if_none_match]),
                                  std::string(request["X-Forwarded-For"]), std::string(request["X-Forward-Key"]),
                                  static_cast<int>(response.result_int())});
            }
            http::write(socket, response, ec);
            if (ec || m_closeEach)
                break;
        }
        socket.close(ec);
    }

    // Tagged documents ("/PSIA/Custom/Tagged...") carry an entity tag and are
    // confirmed with 304 to it, unless the session is "refused" (401).
    // "/PSIA/Custom/Odd" confirms any tag with another one.
    http::response<http::string_body> Answer(const http::request<http::string_body>& request)
    {
        const beast::string_view target = request.target();
        http::response<http::string_body> response{http::status::ok, 11};
        response.set(http::field::content_type, "application/xml");
        response.keep_alive(true);
        const std::string tag = "\"v" + std::to_string(m_version.load()) + "\"";
        const beast::string_view asked = request[http::field::if_none_match];
        if (target == "/PSIA/Custom/Denied" || request["X-Session"] == "refused") {
            response.result(target == "/PSIA/Custom/Denied" ? http::status::forbidden : http::status::unauthorized);
            response.body() = "<Status><Code>" + std::to_string(response.result_int()) + "</Code></Status>";
        } else if (target == "/PSIA/Custom/Odd") {
            response.set(http::field::etag, asked.empty() ? std::string("\"v1\"") : std::string("\"other\""));
            if (!asked.empty()) {
                response.result(http::status::not_modified);
                return response;
            }
            response.body() = "<Odd/>";
        } else if (target.starts_with("/PSIA/Custom/Tagged")) {
            response.set(http::field::etag, tag);
            if (asked == tag) {
                // A confirmation need not repeat the type.
                response.result(http::status::not_modified);
                response.erase(http::field::content_type);
                return response;
            }
            response.body() = (target == "/PSIA/Custom/TaggedLarge" ? LargeBody() : std::string("<Doc/>")) + tag;
        } else {
            response.body() = target == "/PSIA/Custom/Large" ? LargeBody() : "<Groups><Group/></Groups>";
        }
        response.prepare_payload();
        return response;
    }

    bool m_closeEach;
    std::atomic<int> m_version{1};
    asio::io_context m_io;
    tcp::acceptor m_acceptor{m_io};
    unsigned short m_port = 0;
    std::thread m_thread;
    std::vector<std::thread> m_connectionThreads;
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::atomic<int> m_connections{0};
};

std::unique_ptr<WebServer::CServer> StartServer(int protocolPort, const std::string& forwardKey = std::string())
{
    WebServer::Options options;
    options.address = "127.0.0.1";
    options.protocolPort = protocolPort;
    options.forwardKey = forwardKey;
    options.certificateFile = TestCertificate();
    options.keyFile = TestKey();
    auto server = std::make_unique<WebServer::CServer>(options);
    std::string error;
    EXPECT_TRUE(server->Start(error)) << error;
    return server;
}

// Arguments starting with "/" are paths on the web server.
CurlResult Request(unsigned short port, std::vector<std::string> args)
{
    for (std::string& a : args)
        if (a.rfind("/", 0) == 0)
            a = Url(port, a);
    args.insert(args.begin(), {"--cacert", TestCertificate()});
    return Curl(args);
}

} // namespace

TEST(WebServerForwardTest, PassesProtocolPathsToTheServiceAndItsAnswersBack)
{
    TestBackend backend;
    auto server = StartServer(backend.Port());
    const unsigned short port = server->Port();

    CurlResult read = Request(port, {"-H", "X-Session: 0123abcd", "-H", "Connection: X-Drop", "-H", "X-Drop: 1",
                                     "/PSIA/Custom/Groups?start=0"});
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "<Groups><Group/></Groups>");
    CurlResult create = Request(port, {"--data-binary", "<Group><Name>Hall</Name></Group>", "/PSIA/Custom/Groups"});
    EXPECT_EQ(create.status, 200);
    CurlResult denied = Request(port, {"-X", "DELETE", "/PSIA/Custom/Denied"});
    EXPECT_EQ(denied.status, 403);
    EXPECT_EQ(denied.body, "<Status><Code>403</Code></Status>");
    // Not protocol paths: answered here.
    EXPECT_EQ(Request(port, {"/PSIAX"}).status, 404);
    EXPECT_EQ(Request(port, {"/psia/Custom/Groups"}).status, 404);

    const std::vector<TestBackend::Seen> seen = backend.SeenRequests();
    ASSERT_EQ(seen.size(), 3u);
    const std::string host = "127.0.0.1:" + std::to_string(backend.Port());
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/PSIA/Custom/Groups?start=0");
    EXPECT_EQ(seen[0].host, host);
    EXPECT_EQ(seen[0].session, "0123abcd");
    EXPECT_EQ(seen[0].dropped, ""); // named in Connection: this hop's only
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].body, "<Group><Name>Hall</Name></Group>");
    EXPECT_EQ(seen[2].method, "DELETE");
    EXPECT_EQ(server->GetCounters().backendFailed.load(), 0u);
}

// The service learns the client's address from the web server alone: what a
// client claims is replaced, and the web server's key goes with each request
// (none when it was given none, whatever the client sent).
TEST(WebServerForwardTest, NamesItsClientWithItsKeyInPlaceOfWhatTheClientClaims)
{
    for (const std::string key : {"0f1e2d3c", ""}) {
        SCOPED_TRACE("key \"" + key + "\"");
        TestBackend backend;
        auto server = StartServer(backend.Port(), key);
        EXPECT_EQ(Request(server->Port(),
                          {"-H", "X-Forwarded-For: 10.1.1.1", "-H", "X-Forward-Key: guessed", "/PSIA/Custom/Groups"})
                      .status,
                  200);
        const std::vector<TestBackend::Seen> seen = backend.SeenRequests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].forwardedFor, "127.0.0.1");
        EXPECT_EQ(seen[0].forwardKey, key);
    }
}

TEST(WebServerForwardTest, LongAnswersArriveWholeAndTheConnectionStaysInStep)
{
    TestBackend backend;
    auto server = StartServer(backend.Port());
    const CurlResult large = Request(server->Port(), {"/PSIA/Custom/Large"});
    EXPECT_EQ(large.status, 200);
    EXPECT_TRUE(large.body == LargeBody()) << large.body.size() << " bytes";
    // Two long answers, then a short one, on one connection: curl writes the
    // bodies one after the other, with each status between them.
    const CurlResult three =
        Request(server->Port(), {"/PSIA/Custom/Large", "/PSIA/Custom/Large", "/PSIA/Custom/Groups"});
    EXPECT_EQ(three.exitCode, 0);
    EXPECT_EQ(three.status, 200);
    const std::string mark = "\n@@status:200";
    EXPECT_TRUE(three.body == LargeBody() + mark + LargeBody() + mark + "<Groups><Group/></Groups>")
        << three.body.size() << " bytes";
    EXPECT_EQ(backend.Connections(), 2);
}

TEST(WebServerForwardTest, KeepsItsServiceConnectionAndReplacesOneTheServiceClosed)
{
    for (const bool closeEach : {false, true}) {
        TestBackend backend(closeEach);
        auto server = StartServer(backend.Port());
        // Three requests on one client connection.
        const CurlResult result =
            Request(server->Port(), {"/PSIA/Custom/Groups", "/PSIA/Custom/Groups/1", "/PSIA/Custom/Groups/2"});
        EXPECT_EQ(result.exitCode, 0) << closeEach;
        EXPECT_EQ(result.status, 200) << closeEach;
        EXPECT_EQ(backend.SeenRequests().size(), 3u) << closeEach;
        EXPECT_EQ(backend.Connections(), closeEach ? 3 : 1);
        server.reset();
    }
}

TEST(WebServerForwardTest, AnswersForAServiceThatIsNotThere)
{
    unsigned short gone;
    {
        TestBackend backend;
        gone = backend.Port();
    }
    for (const int port : {int(gone), -1}) {
        auto server = StartServer(port);
        const CurlResult result = Request(server->Port(), {"/PSIA/Custom/Groups"});
        EXPECT_EQ(result.status, port == -1 ? 503 : 502) << port;
        EXPECT_EQ(server->GetCounters().backendFailed.load(), 1u) << port;
        // The status page is still there.
        EXPECT_EQ(Request(server->Port(), {"/"}).status, 200) << port;
    }
}

TEST(WebServerForwardTest, KeepsATaggedAnswerAndSendsItWholeWhileTheServiceConfirmsIt)
{
    TestBackend backend;
    auto server = StartServer(backend.Port());
    const unsigned short port = server->Port();
    const std::string mark = "\n@@status:200";
    const std::string large = LargeBody() + "\"v1\"";

    // Three reads on one connection, and one on another: every client gets the whole answer.
    const CurlResult three =
        Request(port, {"/PSIA/Custom/TaggedLarge", "/PSIA/Custom/TaggedLarge", "/PSIA/Custom/Tagged"});
    EXPECT_EQ(three.status, 200);
    EXPECT_TRUE(three.body == large + mark + large + mark + "<Doc/>\"v1\"") << three.body.size() << " bytes";
    const CurlResult again = Request(port, {"-i", "/PSIA/Custom/TaggedLarge"});
    EXPECT_EQ(again.status, 200);
    const std::size_t headerEnd = again.body.find("\r\n\r\n");
    ASSERT_NE(headerEnd, std::string::npos);
    EXPECT_NE(again.body.substr(0, headerEnd).find("Content-Type: application/xml"), std::string::npos)
        << again.body.substr(0, headerEnd);
    EXPECT_TRUE(again.body.substr(headerEnd + 4) == large) << again.body.size() << " bytes";
    std::vector<TestBackend::Seen> seen = backend.SeenRequests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].ifNoneMatch, "");
    EXPECT_EQ(seen[0].status, 200);
    EXPECT_EQ(seen[1].ifNoneMatch, "\"v1\"");
    EXPECT_EQ(seen[1].status, 304);
    EXPECT_EQ(seen[2].ifNoneMatch, ""); // another target, not kept yet
    EXPECT_EQ(seen[3].ifNoneMatch, "\"v1\"");
    EXPECT_EQ(seen[3].status, 304);

    // A changed document comes whole and is kept in place of the old one.
    backend.SetVersion(2);
    EXPECT_EQ(Request(port, {"/PSIA/Custom/Tagged"}).body, "<Doc/>\"v2\"");
    EXPECT_EQ(Request(port, {"/PSIA/Custom/Tagged"}).body, "<Doc/>\"v2\"");
    seen = backend.SeenRequests();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[4].status, 200);
    EXPECT_EQ(seen[5].ifNoneMatch, "\"v2\"");
    EXPECT_EQ(seen[5].status, 304);

    // A client's own tag goes to the service, and its confirmation back.
    const CurlResult own = Request(port, {"-H", "If-None-Match: \"v2\"", "/PSIA/Custom/Tagged"});
    EXPECT_EQ(own.status, 304);
    EXPECT_EQ(own.body, "");
    // The service still decides each read: a refused session gets its refusal, not the kept answer.
    const CurlResult refused = Request(port, {"-H", "X-Session: refused", "/PSIA/Custom/Tagged"});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body, "<Status><Code>401</Code></Status>");
    // A head read is passed on as it is.
    const CurlResult head = Request(port, {"-I", "/PSIA/Custom/Tagged"});
    EXPECT_EQ(head.status, 200);
    seen = backend.SeenRequests();
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[6].ifNoneMatch, "\"v2\"");
    EXPECT_EQ(seen[8].method, "HEAD");
    EXPECT_EQ(seen[8].ifNoneMatch, "");
    EXPECT_EQ(server->GetCounters().backendFailed.load(), 0u);
}

TEST(WebServerForwardTest, AsksAgainWhenTheServiceConfirmsAnotherAnswer)
{
    TestBackend backend;
    auto server = StartServer(backend.Port());
    const CurlResult two = Request(server->Port(), {"/PSIA/Custom/Odd", "/PSIA/Custom/Odd"});
    EXPECT_EQ(two.status, 200);
    EXPECT_EQ(two.body, "<Odd/>\n@@status:200<Odd/>");
    const std::vector<TestBackend::Seen> seen = backend.SeenRequests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].ifNoneMatch, "\"v1\"");
    EXPECT_EQ(seen[1].status, 304);
    EXPECT_EQ(seen[2].ifNoneMatch, "");
    EXPECT_EQ(seen[2].status, 200);
}
