// The logic layer's handlers reached by a real HTTP client (libcurl), while
// this thread plays the GUI thread: straight to the protocol server on
// loopback, and through the web server over TLS with its certificate pinned.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "NetworkComm/XmlBody.h"
#include "logical/InitLogical/LogicalServices.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "tests/logical/Protocol/ProtocolEnvironment.h"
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
        if (m_server && m_protocolPort == protocolPort)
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
        options.certificateFile = m_files.certificate;
        options.keyFile = m_files.key;
        options.limits.readTimeout = std::chrono::milliseconds(2000);
        options.limits.idleTimeout = std::chrono::milliseconds(2000);
        m_server.reset(new WebServer::CServer(options));
        if (!m_server->Start(error)) {
            ADD_FAILURE() << error;
            m_server.reset();
            return false;
        }
        m_protocolPort = protocolPort;
        return true;
    }
    void Stop() { m_server.reset(); }
    int Port() const { return m_server ? m_server->Port() : -1; }
    const std::string& Certificate() const { return m_files.certificate; }

private:
    QTemporaryDir m_dir;
    WebServer::CertificateFiles m_files;
    std::unique_ptr<WebServer::CServer> m_server;
    int m_protocolPort = -1;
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
    void SetUp() override
    {
        InstallLogicalServices(&m_hub);
        SetRequestTimeout(30000);
#ifdef ORKA_WITH_WEBSERVER
        if (GetParam() == Transport::Tls)
            ASSERT_TRUE(WebFront().Start(g_port));
#endif
    }

    void TearDown() override
    {
        SetRequestTimeout(30000);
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
                      const std::string& body, const std::string& token,
                      const std::vector<std::string>& headers = {})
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
    CUser* temp = users->AddUser("temp", kOperatorPassword, UserRole::Operator);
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
    std::atomic<bool> done(false);
    std::atomic<int> reads(0);
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&, i] {
            CProtocolClient client(Base(), Pinned());
            const std::string token = client.Login("admin", kAdminPassword);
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
    while (reads < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const auto start = std::chrono::steady_clock::now();
    NetworkCommSvr::Stop();
    // It returns instead of waiting out the clients; generous, for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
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
    CProtocolClient client(Base(), Pinned());
    const std::string admin = client.Login("admin", kAdminPassword);
    ASSERT_FALSE(admin.empty());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(200, Send(client, "GET", kGroups, "", admin).status);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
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
    for (int i = 0; i < 100; ++i) {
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
