// The protocol server over real loopback connections, with recording handlers
// in place of the logic layer's.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "NetworkComm/NetworkCommSvr.h"
#include "NetworkComm/Sessions.h"
#include "NetworkComm/XmlBody.h"
#include "tests/support/Slowdown.h"

using namespace networkcomm;
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// The one password the fake login accepts. It is unusual enough that finding it in a log line
// cannot be chance, which the log test below relies on.
const char kPassword[] = "Pa55-word-xyz";

// Every call, as one line, and the answer the next call gets.
class Recorder
{
public:
    // Notes the call, then answers 0 and leaves the pair alone, or, after FailNext(), fills the
    // pair and answers -1. The handlers return this as their own result, so a test decides from
    // outside how the next one ends.
    int Answer(const std::string& call, int* pair)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        if (!m_fail)
            return 0;
        // A failure is used up by one call, so a second request in the same test meets a handler
        // that succeeds again.
        m_fail = false;
        pair[0] = m_pair[0];
        pair[1] = m_pair[1];
        return -1;
    }
    void FailNext(int category, int code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fail = true;
        m_pair[0] = category;
        m_pair[1] = code;
    }
    // Hands over the calls since the last Take() and empties the list, so each check sees only its
    // own requests. It also drops a failure that no call used up.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> calls;
        calls.swap(m_calls);
        m_fail = false;
        return calls;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    bool m_fail = false;
    // Category and code, in the order in which the handlers fill their int pair.
    int m_pair[2] = {0, 0};
};

Recorder g_rec;

// Holds the "block" group's creation until released, or until the server
// stops, as the logic layer's wait does.
class Gate
{
public:
    void Enter()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_inside;
        // Wakes WaitInside(), which watches the count just raised. Set() uses the same condition,
        // so every waiter checks its own predicate again.
        m_cond.notify_all();
        // The wait goes in 10 ms slices because a stopping server does not signal this condition:
        // IsStopping() has to be polled, or a stop would hang on a closed gate.
        while (!m_open && !NetworkCommSvr::IsStopping())
            m_cond.wait_for(lock, std::chrono::milliseconds(10));
        --m_inside;
    }
    // True once at least this many calls are held at the same time. Tests use it to be sure that
    // the workers are really busy before they go on.
    bool WaitInside(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return TestSupport::WaitOn(m_cond, lock, std::chrono::seconds(10), [&] { return m_inside >= count; });
    }
    void Set(bool open)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = open;
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_inside = 0;
    // Open at first, so a gate holds up only the tests that close it.
    bool m_open = true;
};

Gate g_gate;
// Holds the logins of the name "held" the same way.
Gate g_loginGate;
// The names whose password the login handler checked.
Recorder g_logins;

// Shows in the recorded text which user the server took from the session, so that a test can tell
// that the caller reached the handler.
std::string Who(const RequestContext& c) { return c.caller.loggedIn ? c.caller.userName : "nobody"; }

// Each handler notes its name, the identifiers it got and usually one value from the body. One
// line of text therefore proves the route, the decoding of the path and the reading of the XML
// together.
class FakeGroups : public groups::GroupsInter
{
public:
    int PutCameraIndex(Ctx c, Path, const std::string& g, const std::string& id, const groups::XmlCamera& x,
                       int* p) override
    {
        return g_rec.Answer("PutCameraIndex " + g + " " + id + " " + std::to_string(x.index.Data()), p);
    }
    int GetCamera(Ctx c, Path, const std::string& g, const std::string& id, groups::XmlCamera* x, int* p) override
    {
        x->cameraID.SetData(id);
        // Holds every kind of character that XML writing must escape in a text, for the round trip
        // at the end of the resource test.
        x->name.SetData("Door <1> & \"A\"");
        return g_rec.Answer("GetCamera " + g + " " + id + " " + Who(c), p);
    }
    int PutCamera(Ctx, Path, const std::string& g, const std::string& id, const groups::XmlCamera& x, int* p) override
    {
        return g_rec.Answer("PutCamera " + g + " " + id + " " + x.name.Data(), p);
    }
    int DeleteCamera(Ctx, Path, const std::string& g, const std::string& id, int* p) override
    {
        return g_rec.Answer("DeleteCamera " + g + " " + id, p);
    }
    int GetCameraList(Ctx, Path, const std::string& g, groups::XmlCameraList* x, int* p) override
    {
        x->Add(groups::XmlCamera());
        return g_rec.Answer("GetCameraList " + g, p);
    }
    int PutCameraList(Ctx, Path, const std::string& g, const groups::XmlCameraList& x, int* p) override
    {
        return g_rec.Answer("PutCameraList " + g + " " + std::to_string(x.Size()), p);
    }
    int PostCamera(Ctx, Path, const std::string& g, const groups::XmlCamera& x, std::string* id, int* p) override
    {
        *id = "31";
        return g_rec.Answer("PostCamera " + g + " " + x.channel.Data(), p);
    }
    int DeleteCameraList(Ctx, Path, const std::string& g, int* p) override
    {
        return g_rec.Answer("DeleteCameraList " + g, p);
    }
    int PutGroupIndex(Ctx, Path, const std::string& g, const groups::XmlGroup& x, int* p) override
    {
        return g_rec.Answer("PutGroupIndex " + g + " " + std::to_string(x.index.Data()), p);
    }
    int GetGroup(Ctx, Path, const std::string& g, groups::XmlGroup* x, int* p) override
    {
        x->groupID.SetData(g);
        return g_rec.Answer("GetGroup " + g, p);
    }
    int PutGroup(Ctx, Path, const std::string& g, const groups::XmlGroup& x, int* p) override
    {
        return g_rec.Answer("PutGroup " + g + " " + x.name.Data(), p);
    }
    int DeleteGroup(Ctx, Path, const std::string& g, int* p) override { return g_rec.Answer("DeleteGroup " + g, p); }
    int GetGroupList(Ctx c, Path, groups::XmlGroupList* x, int* p) override
    {
        groups::XmlGroup group;
        group.name.SetData("Lobby");
        x->Add(group);
        return g_rec.Answer("GetGroupList " + Who(c), p);
    }
    int PutGroupList(Ctx, Path, const groups::XmlGroupList& x, int* p) override
    {
        return g_rec.Answer("PutGroupList " + std::to_string(x.Size()), p);
    }
    int PostGroup(Ctx, Path, const groups::XmlGroup& x, std::string* id, int* p) override
    {
        // Only a group of this name waits at the gate, so other requests, reads among them, go on
        // while it is held. The wait comes before the call is noted.
        if (x.name.Data() == "block")
            g_gate.Enter();
        *id = "7";
        return g_rec.Answer("PostGroup " + x.name.Data() + " " + std::to_string(x.index.Data()), p);
    }
    int DeleteGroupList(Ctx, Path, int* p) override { return g_rec.Answer("DeleteGroupList", p); }
};

class FakeSecurity : public security::SecurityInter
{
public:
    // Three outcomes: 429 with a delay for "toosoon", 200 for admin or other with the right
    // password, 401 for anyone else. The status goes into the result document, and the int pair is
    // filled only on a refusal.
    int Login(const std::string& name, const std::string& password, const std::string&, security::XmlLoginResult* r,
              int* p) override
    {
        if (name == "toosoon") { // a name still waiting out its delay
            r->statusCode.SetData(429);
            r->retryAfterSeconds.SetData(7);
            p[0] = kTooManyRequestsCategory;
            p[1] = kTooManyRequestsCode;
            return -1;
        }
        if (name == "held")
            g_loginGate.Enter();
        // Nothing sets up a failure in g_logins, so Answer() only notes the name and never touches
        // this array. The name is noted after the gate, so a held login appears only once it is
        // let go.
        int unused[2];
        g_logins.Answer(name, unused);
        if ((name == "admin" || name == "other") && password == kPassword) {
            r->statusCode.SetData(200);
            // Two users need different identifiers, because the limit on sessions per user is
            // checked with both of them.
            r->userID.SetData(name == "admin" ? 1 : 2);
            r->sessionStamp.SetData(77);
            return 0;
        }
        r->statusCode.SetData(401);
        p[0] = 0;
        p[1] = 526;
        return -1;
    }
    int GetUserList(Ctx, Path, security::XmlUserList* x, int* p) override
    {
        x->Add(security::XmlUser());
        return g_rec.Answer("GetUserList", p);
    }
    int PutUserList(Ctx, Path, const security::XmlUserList& x, int* p) override
    {
        return g_rec.Answer("PutUserList " + std::to_string(x.Size()), p);
    }
    int PostUser(Ctx, Path, const security::XmlUser& x, std::string* id, int* p) override
    {
        *id = "4";
        return g_rec.Answer("PostUser " + x.name.Data() + " " + std::to_string(x.permission.groupManagement.Data()), p);
    }
    int DeleteUserList(Ctx, Path, int* p) override { return g_rec.Answer("DeleteUserList", p); }
    int GetUser(Ctx, Path, const std::string& id, security::XmlUser* x, int* p) override
    {
        x->userID.SetData(id);
        return g_rec.Answer("GetUser " + id, p);
    }
    int PutUser(Ctx, Path, const std::string& id, const security::XmlUser& x, int* p) override
    {
        return g_rec.Answer("PutUser " + id + " " + std::to_string(x.role.Data()), p);
    }
    int DeleteUser(Ctx, Path, const std::string& id, int* p) override { return g_rec.Answer("DeleteUser " + id, p); }
};

// One fake for both kinds of server, whose interfaces have the same shape. kName goes in front of
// every recorded call to tell them apart: "Storage" and "Get 2" give "StorageGet 2".
template <class Base, const char* kName>
class FakeServers : public Base
{
public:
    typedef typename Base::Ctx Ctx;
    typedef typename Base::Path Path;
    typedef typename Base::ItemList ItemList;
    // The interface names only its list type, so the item type is taken from what Items()[0]
    // returns, with reference and const removed.
    typedef typename std::remove_const<
        typename std::remove_reference<decltype(std::declval<ItemList>().Items()[0])>::type>::type Item;

    int Get(Ctx, Path, const std::string& id, Item*, int* p) override { return Rec("Get " + id, p); }
    int Put(Ctx, Path, const std::string& id, const Item& x, int* p) override
    {
        return Rec("Put " + id + " " + x.name.Data(), p);
    }
    int Delete(Ctx, Path, const std::string& id, int* p) override { return Rec("Delete " + id, p); }
    int GetList(Ctx, Path, ItemList*, int* p) override { return Rec("GetList", p); }
    int PutList(Ctx, Path, const ItemList& x, int* p) override { return Rec("PutList " + std::to_string(x.Size()), p); }
    int Post(Ctx, Path, const Item& x, std::string* id, int* p) override
    {
        *id = "9";
        return Rec("Post " + x.name.Data(), p);
    }
    int DeleteList(Ctx, Path, int* p) override { return Rec("DeleteList", p); }

private:
    int Rec(const std::string& what, int* p) { return g_rec.Answer(std::string(kName) + what, p); }
};

// Named arrays, because a string literal cannot be a template argument.
const char kStorageName[] = "Storage";
const char kSmsName[] = "Sms";
FakeGroups g_groups;
FakeSecurity g_security;
class FakeStorage : public FakeServers<devices::storage::StorageInter, kStorageName>
{};
class FakeSms : public FakeServers<devices::streammedia::StreamMediaInter, kSmsName>
{};
FakeStorage g_storage;
FakeSms g_sms;

// ---- a plain client ------------------------------------------------------------------------

struct Reply
{
    int status = 0; // 0: no answer (the connection closed)
    std::string body;
    xmlbody::Status doc;
};

// Sends one request on a connection of its own, so requests share nothing but the token. An empty
// token sends no Authorization header at all. Any exception, a refused connection included,
// becomes status 0, so callers in threads and loops need no handling of their own.
Reply Send(int port, const std::string& method, const std::string& target, const std::string& body = std::string(),
           const std::string& token = std::string())
{
    Reply reply;
    try {
        net::io_context io;
        beast::tcp_stream stream(io);
        stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        stream.expires_after(std::chrono::seconds(30));
        http::request<http::string_body> request(http::string_to_verb(method), target, 11);
        request.set(http::field::host, "127.0.0.1");
        if (!token.empty())
            request.set(http::field::authorization, "Bearer " + token);
        request.body() = body;
        // Sets the Content-Length from the body, so it has to come after the body is filled in.
        request.prepare_payload();
        http::write(stream, request);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(stream, buffer, response);
        reply.status = static_cast<int>(response.result_int());
        reply.body = response.body();
        std::string reason;
        // The result is not checked: a successful GET answers with the object itself and not with
        // a status document, so doc means something only for the other replies.
        xmlbody::ReadStatus(reply.body, reply.doc, reason);
    } catch (const std::exception&) {
        reply.status = 0;
    }
    return reply;
}

// Writes raw bytes and reads whatever comes back until the peer closes.
std::string Raw(int port, const std::string& bytes)
{
    net::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    net::write(socket, net::buffer(bytes));
    std::string answer;
    beast::error_code ec;
    char chunk[4096];
    // Ends with the error that the peer's close brings. A connection the server keeps open holds
    // this call until the server gives it up, so the requests sent this way ask for a close or are
    // ones that get refused.
    for (;;) {
        const std::size_t n = socket.read_some(net::buffer(chunk), ec);
        if (ec)
            break;
        answer.append(chunk, n);
    }
    return answer;
}

// The process's CPU time (the server's threads and this client): what a
// request costs, not how long a loaded machine kept it waiting for a core.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds: 1 s and 250,000,000 ns give 1000 + 250 =
    // 1250.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::string LoginBody(const std::string& name, const std::string& password)
{
    XmlLogin login;
    login.userName.SetData(name);
    login.password.SetData(password);
    return xmlbody::Write(login);
}

// Eight answers, each on a connection of its own: under a second on a loaded
// machine; answers 400 ms late each take 3.2 s.
constexpr long long kEightAnswersMs = TestSupport::PromptMs(2000);

class NetworkCommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handlers are registered before the server starts, because Limits() below logs in at
        // once and that login already goes through g_security.
        groups::RegisterGroupsInter(&g_groups);
        security::RegisterSecurityInter(&g_security);
        devices::storage::RegisterStorageInter(&g_storage);
        devices::streammedia::RegisterStreamMediaInter(&g_sms);
        // A test that failed half-way can leave the gate closed, which would hold up later ones.
        g_gate.Set(true);
        // Limits small enough for the tests to pass cheaply: a 4096-byte header field against
        // 2048, a 70 KiB body against 64 KiB, and sixteen connections that a test can fill by
        // itself.
        NetworkCommLimits limits;
        limits.maxHeaderBytes = 2048;
        limits.maxBodyBytes = 64 * 1024;
        limits.maxConnections = 16;
        // Short, for the tests of slow and idle peers; as long as a busy
        // machine's client threads need.
        limits.readTimeoutMs = TestSupport::ScaledMs(2000);
        limits.firstRequestTimeoutMs = TestSupport::ScaledMs(2000);
        limits.idleTimeoutMs = TestSupport::ScaledMs(2000);
        limits.sessionIdleMs = TestSupport::ScaledMs(60 * 1000);
        Limits(limits);
    }

    void TearDown() override
    {
        // First of all, since the server's threads call the handlers: they may be unregistered
        // only when no request can reach them any more.
        NetworkCommSvr::Stop();
        g_rec.Take();
        NetworkCommSvr::SetLimits(NetworkCommLimits());
        groups::RegisterGroupsInter(nullptr);
        security::RegisterSecurityInter(nullptr);
        devices::storage::RegisterStorageInter(nullptr);
        devices::streammedia::RegisterStreamMediaInter(nullptr);
    }

    // (Re)starts the server with these limits.
    void Limits(const NetworkCommLimits& limits)
    {
        NetworkCommSvr::Stop();
        NetworkCommSvr::SetLimits(limits);
        // Reset so that the check after the start proves that Start() stored the port it listens
        // on. The tests connect to that port.
        m_port = -1;
        ASSERT_TRUE(NetworkCommSvr::Start(m_port));
        ASSERT_GT(m_port, 0);
        // A restart ends all sessions, so a fresh token is needed for Do(). A token is 64
        // characters long, and an empty one from a refused login fails the check below.
        m_token = Login();
        ASSERT_EQ(64u, m_token.size());
    }

    // Returns an empty string for any refusal, so a test can check a failed login by comparing
    // with "".
    std::string Login(const std::string& password = kPassword, const std::string& name = "admin")
    {
        const Reply r = Send(m_port, "POST", "/PSIA/Security/AAA/sessions", LoginBody(name, password));
        std::string token, reason;
        if (r.status == 200)
            xmlbody::ReadSessionToken(r.body, token, reason);
        return token;
    }

    Reply Do(const std::string& method, const std::string& target, const std::string& body = std::string())
    {
        return Send(m_port, method, target, body, m_token);
    }

    int m_port = -1;
    std::string m_token;
};

groups::XmlGroup Group(const std::string& name, int index)
{
    groups::XmlGroup g;
    g.name.SetData(name);
    g.index.SetData(index);
    return g;
}

// ---- resources ------------------------------------------------------------------------------

TEST_F(NetworkCommTest, EachResourceReachesItsOperation)
{
    groups::XmlCamera camera;
    camera.name.SetData("Door");
    camera.channel.SetData("3:Enc");
    camera.index.SetData(2);
    groups::XmlCameraList cameras;
    cameras.Add(camera);
    groups::XmlGroupList groupList;
    groupList.Add(Group("A", 0));
    security::XmlUser user;
    user.name.SetData("eve");
    user.role.SetData(2);
    user.permission.groupManagement.SetData(1);
    security::XmlUserList users;
    devices::storage::XmlStorage nvr;
    nvr.name.SetData("nvr");
    devices::streammedia::XmlStreamMedia sms;
    sms.name.SetData("sms");
    devices::streammedia::XmlStreamMediaList smsList;

    // One request and what must come of it. The field call is the exact line the recorder must
    // hold, and an empty one means that no handler may run; newID is the identifier a creation
    // reports.
    struct Case
    {
        const char* method;
        std::string target;
        std::string body;
        const char* call;
        int status;
        const char* newID;
    };
    // The table below goes through every handler of the four interfaces. In its first row, index 2
    // in the body, group 4 and camera 5 in the path must arrive as "PutCameraIndex 4 5 2".
    const std::string g = "/PSIA/Custom/Groups";
    const std::string u = "/PSIA/Security/AAA/users";
    const std::string s = "/PSIA/Custom/StorageServers";
    const std::string m = "/PSIA/Custom/StreamMediaServers";
    const Case cases[] = {
        {"PUT", g + "/4/Cameras/5/index", xmlbody::Write(camera), "PutCameraIndex 4 5 2", 200, ""},
        {"GET", g + "/4/Cameras/5", "", "GetCamera 4 5 admin", 200, ""},
        {"PUT", g + "/4/Cameras/5", xmlbody::Write(camera), "PutCamera 4 5 Door", 200, ""},
        {"DELETE", g + "/4/Cameras/5", "", "DeleteCamera 4 5", 200, ""},
        {"GET", g + "/4/Cameras", "", "GetCameraList 4", 200, ""},
        {"PUT", g + "/4/Cameras", xmlbody::Write(cameras), "PutCameraList 4 1", 200, ""},
        {"POST", g + "/4/Cameras", xmlbody::Write(camera), "PostCamera 4 3:Enc", 200, "31"},
        {"DELETE", g + "/4/Cameras", "", "DeleteCameraList 4", 200, ""},
        {"PUT", g + "/4/index", xmlbody::Write(Group("", 6)), "PutGroupIndex 4 6", 200, ""},
        {"GET", g + "/4", "", "GetGroup 4", 200, ""},
        {"PUT", g + "/4", xmlbody::Write(Group("Hall", 0)), "PutGroup 4 Hall", 200, ""},
        {"DELETE", g + "/4", "", "DeleteGroup 4", 200, ""},
        {"GET", g, "", "GetGroupList admin", 200, ""},
        {"PUT", g, xmlbody::Write(groupList), "PutGroupList 1", 200, ""},
        {"POST", g, xmlbody::Write(Group("Lobby", 1)), "PostGroup Lobby 1", 200, "7"},
        {"DELETE", g, "", "DeleteGroupList", 200, ""},
        {"GET", u, "", "GetUserList", 200, ""},
        {"PUT", u, xmlbody::Write(users), "PutUserList 0", 200, ""},
        {"POST", u, xmlbody::Write(user), "PostUser eve 1", 200, "4"},
        {"DELETE", u, "", "DeleteUserList", 200, ""},
        {"GET", u + "/3", "", "GetUser 3", 200, ""},
        {"PUT", u + "/3", xmlbody::Write(user), "PutUser 3 2", 200, ""},
        {"DELETE", u + "/3", "", "DeleteUser 3", 200, ""},
        {"GET", s + "/2", "", "StorageGet 2", 200, ""},
        {"PUT", s + "/2", xmlbody::Write(nvr), "StoragePut 2 nvr", 200, ""},
        {"DELETE", s + "/2", "", "StorageDelete 2", 200, ""},
        {"GET", s, "", "StorageGetList", 200, ""},
        {"PUT", s, xmlbody::Write(devices::storage::XmlStorageList()), "StoragePutList 0", 200, ""},
        {"POST", s, xmlbody::Write(nvr), "StoragePost nvr", 200, "9"},
        {"DELETE", s, "", "StorageDeleteList", 200, ""},
        {"GET", m + "/2", "", "SmsGet 2", 200, ""},
        {"PUT", m + "/2", xmlbody::Write(sms), "SmsPut 2 sms", 200, ""},
        {"DELETE", m + "/2", "", "SmsDelete 2", 200, ""},
        {"GET", m, "", "SmsGetList", 200, ""},
        {"PUT", m, xmlbody::Write(smsList), "SmsPutList 0", 200, ""},
        {"POST", m, xmlbody::Write(sms), "SmsPost sms", 200, "9"},
        {"DELETE", m, "", "SmsDeleteList", 200, ""},
        // Identifiers are decoded; the query is not part of the path.
        {"GET", g + "/12%3AEnc/Cameras?x=1", "", "GetCameraList 12:Enc", 200, ""},
        // Neither a resource nor a method of one: nothing is called.
        {"GET", "/PSIA/Custom/Nothing", "", "", 404, ""},
        {"GET", "/other", "", "", 404, ""},
        {"PATCH", g, "", "", 405, ""},
        {"GET", g + "/4/Cameras/5/index", "", "", 405, ""},
        {"GET", g + "/%zz", "", "", 400, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        const Reply r = Do(c.method, c.target, c.body);
        EXPECT_EQ(c.status, r.status);
        // Taken after each request, so a call can only belong to the case at hand. Logins are
        // noted in g_logins and do not disturb this list.
        const std::vector<std::string> calls = g_rec.Take();
        if (*c.call == 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(c.call, calls[0]);
        // A GET answers with the object it read; only the other methods answer with a status
        // document that repeats the status and names a new identifier.
        if (std::string(c.method) != "GET") {
            EXPECT_EQ(200, r.doc.httpStatus);
            EXPECT_EQ(c.newID, r.doc.newID);
        }
    }
    // A read answers the object itself, escaped where XML needs it.
    const Reply camera5 = Do("GET", g + "/4/Cameras/5");
    groups::XmlCamera read;
    std::string reason;
    ASSERT_TRUE(xmlbody::Read(camera5.body, read, reason)) << reason;
    EXPECT_EQ("Door <1> & \"A\"", read.name.Data());
    EXPECT_EQ("5", read.cameraID.Data());
}

TEST_F(NetworkCommTest, HttpStatusFollowsThePair)
{
    struct Case
    {
        int category, code, status;
    };
    const Case cases[] = {
        {-500, -501, 400}, {0, 3, 400},   {-400, -403, 403}, {0, 211, 404},     {0, 207, 404},
        {0, 525, 404},     {0, 103, 404}, {0, 115, 404},     {-100, -104, 503}, {-300, -301, 501},
        {0, 210, 409},     {0, 528, 409}, {1, 7, 409},       {-400, -429, 429},
    };
    // The counters go on across tests and restarts, so they are compared as differences. The
    // fourteen cases split into 2 + 1 + 5 + 1 + 1 + 3 + 1, one group for each counter checked
    // below.
    const RefusalCounts before = NetworkCommSvr::Refusals();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + ", " + std::to_string(c.code));
        // Makes the group creation below fail with this pair. The handler itself knows no HTTP
        // status: the server has to work it out from the pair.
        g_rec.FailNext(c.category, c.code);
        const Reply r = Do("POST", "/PSIA/Custom/Groups", xmlbody::Write(Group("Dup", 0)));
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.status, r.doc.httpStatus);
        EXPECT_EQ(c.category, r.doc.category);
        EXPECT_EQ(c.code, r.doc.code);
        // The fake handler fills in an identifier even when it fails, so this also proves that the
        // server leaves it out of a refusal.
        EXPECT_EQ("", r.doc.newID);
    }
    const RefusalCounts after = NetworkCommSvr::Refusals();
    EXPECT_EQ(before.badRequest + 2, after.badRequest);
    EXPECT_EQ(before.noRight + 1, after.noRight);
    EXPECT_EQ(before.notFound + 5, after.notFound);
    EXPECT_EQ(before.abandoned + 1, after.abandoned);
    EXPECT_EQ(before.notSupported + 1, after.notSupported);
    EXPECT_EQ(before.conflict + 3, after.conflict);
    EXPECT_EQ(before.tooManyRequests + 1, after.tooManyRequests);
}

// ---- sessions -------------------------------------------------------------------------------

TEST_F(NetworkCommTest, RequestsNeedALiveSession)
{
    const std::string g = "/PSIA/Custom/Groups";
    EXPECT_EQ(200, Do("GET", g).status);
    EXPECT_EQ(std::vector<std::string>{"GetGroupList admin"}, g_rec.Take());

    // Without a token, with one never given out, or with a bad password.
    const RefusalCounts before = NetworkCommSvr::Refusals();
    EXPECT_EQ(401, Send(m_port, "POST", g, xmlbody::Write(Group("x", 0))).status);
    // As long as a real token but never given out; the next request has one of the wrong length.
    // Both must end in the same 401.
    EXPECT_EQ(401, Send(m_port, "GET", g, "", std::string(64, 'a')).status);
    EXPECT_EQ(401, Send(m_port, "DELETE", g + "/1", "", "short").status);
    EXPECT_EQ("", Login("wrong"));
    EXPECT_TRUE(g_rec.Take().empty());
    // Three refused requests and one failed login make four: a wrong password counts under the
    // same heading as a missing session.
    EXPECT_EQ(before.notLoggedIn + 4, NetworkCommSvr::Refusals().notLoggedIn);

    // Two sessions of one user are apart: a logout ends only its own.
    const std::string second = Login();
    ASSERT_EQ(64u, second.size());
    EXPECT_NE(second, m_token);
    EXPECT_EQ(200, Send(m_port, "DELETE", "/PSIA/Security/AAA/sessions", "", second).status);
    EXPECT_EQ(401, Send(m_port, "GET", g, "", second).status);
    EXPECT_EQ(200, Do("GET", g).status);
    g_rec.Take();

    // The handlers no longer accept the caller (user deleted, password,
    // role or rights changed): the session ends for good.
    g_rec.FailNext(kNotLoggedInCategory, kNotLoggedInCode);
    EXPECT_EQ(401, Do("GET", g).status);
    EXPECT_EQ(401, Do("GET", g).status);
    // The first request reached the handler, which turned the caller away. The second was answered
    // 401 without a call, because the first had ended the session; hence one call and not two.
    EXPECT_EQ(1u, g_rec.Take().size());

    // A restart ends every session.
    m_token = Login();
    EXPECT_EQ(200, Do("GET", g).status);
    NetworkCommSvr::Stop();
    ASSERT_TRUE(NetworkCommSvr::Start(m_port));
    EXPECT_EQ(401, Do("GET", g).status);
}

TEST_F(NetworkCommTest, IdleSessionsExpireOnTheSteadyClock)
{
    // Set up before the login, so that the session's times are taken from this clock and can be
    // moved on without waiting.
    Base::TimeUtil::CTestClock clock;
    m_token = Login();
    const std::string g = "/PSIA/Custom/Groups";
    const std::int64_t idle = NetworkCommSvr::Limits().sessionIdleMs;
    // At an idle limit of 60 s: 59 s pass, a request, 59 s more, another request. That is 118 s
    // since the login and still answered, so the limit counts from the last use. After 61 s
    // without use the session is gone.
    clock.AdvanceMs(idle - 1000);
    EXPECT_EQ(200, Do("GET", g).status); // use keeps it alive
    clock.AdvanceMs(idle - 1000);
    EXPECT_EQ(200, Do("GET", g).status);
    clock.AdvanceMs(idle + 1000);
    EXPECT_EQ(401, Do("GET", g).status);
    // Asked again, because a refused request must not count as a use that brings the session back.
    EXPECT_EQ(401, Do("GET", g).status);
}

TEST_F(NetworkCommTest, SessionTableStaysBounded)
{
    CSessionTable& table = CSessionTable::Instance();
    // Removes the session made in SetUp, which would otherwise take one of the three places.
    table.EndAll();
    table.SetMaxSessions(3);
    std::vector<std::string> tokens;
    for (int i = 0; i < 5; ++i)
        tokens.push_back(Login());
    EXPECT_EQ(3u, table.Count());
    // Five logins in a table for three: the first two are pushed out and answer 401, the third to
    // fifth still work.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i < 2 ? 401 : 200, Send(m_port, "GET", "/PSIA/Custom/Groups", "", tokens[i]).status) << i;
    // The table is a single instance that outlives this test, so the small limit must not stay for
    // the tests that follow. The same goes for the limit per user at the end.
    table.SetMaxSessions(4096);

    // One user's many logins push out that user's oldest, not another's.
    table.EndAll();
    table.SetMaxSessionsPerUser(2);
    // Logged in before the others, so it is the oldest session of all. If the table simply dropped
    // its oldest, this one would go first.
    const std::string other = Login(kPassword, "other");
    tokens.clear();
    for (int i = 0; i < 4; ++i)
        tokens.push_back(Login());
    // With two places per user, the first two of admin's four sessions make room for the last two.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i < 2 ? 401 : 200, Send(m_port, "GET", "/PSIA/Custom/Groups", "", tokens[i]).status) << i;
    EXPECT_EQ(200, Send(m_port, "GET", "/PSIA/Custom/Groups", "", other).status);
    table.SetMaxSessionsPerUser(64);
}

// ---- bad input and limits -------------------------------------------------------------------

// 6,000 attributes: within the test's body cap, and many times the CPU time
// of a plain body of that size in the parser's check of attributes against
// each other.
const std::string s_attributeFlood = [] {
    // The names a0 to a5999 differ, so the body is well-formed XML. It comes to 52,919 bytes,
    // below the cap of 65,536, so the size limit cannot be what refuses it.
    std::string body = "<Group";
    for (int i = 0; i < 6000; ++i)
        body += " a" + std::to_string(i) + "=\"\"";
    return body + "><name>A</name></Group>";
}();

TEST_F(NetworkCommTest, MalformedBodiesAnswer400AndCallNothing)
{
    const char* cases[] = {
        "",
        "not xml",
        "<Group><name>A</name>",                              // not well-formed
        "<Camera><name>A</name></Camera>",                    // another root
        "<Group><name>A</name><colour>red</colour></Group>",  // unknown element
        "<Group><index>1</index><name>A</name></Group>",      // out of order
        "<Group><name>A</name><name>B</name></Group>",        // twice
        "<Group><index>one</index></Group>",                  // not a number
        "<Group><index>99999999999999999999</index></Group>", // out of range
        "<Group><name><b>A</b></name></Group>",               // element in a text
        "<Group>A<name>B</name></Group>",                     // stray text
        "<!DOCTYPE Group [<!ENTITY a \"aaaa\">]><Group><name>&a;</name></Group>",
        "<Group><CameraList><Group/></CameraList></Group>", // wrong item
        "<Group><CameraList><Camera><index>x</index></Camera></CameraList></Group>",
        // A place in the order is plain digits.
        "<Group><index>-1</index></Group>",
        "<Group><index> 1 </index></Group>",
        "<Group><index>+1</index></Group>",
        "<Group><index></index></Group>",
        "<Group><CameraList><Camera><index>-2</index></Camera></CameraList></Group>",
        // No element has attributes; a flood of them is refused before the parser sees it.
        "<Group id=\"1\"><name>A</name></Group>",
        "<Group><name xml:lang='en'>A</name></Group>",
        s_attributeFlood.c_str(),
    };
    const RefusalCounts before = NetworkCommSvr::Refusals();
    for (const char* body : cases) {
        // Cut to 100 characters, since the flood of attributes would otherwise fill the test's
        // output.
        SCOPED_TRACE(std::string(body).substr(0, 100));
        const Reply r = Do("POST", "/PSIA/Custom/Groups", body);
        EXPECT_EQ(400, r.status);
        EXPECT_EQ(kBadRequestCategory, r.doc.category);
        EXPECT_FALSE(r.doc.text.empty());
        // The answer gives a short reason. The bound keeps it from quoting a body back at the
        // sender.
        EXPECT_LT(r.doc.text.size(), 80u);
    }
    EXPECT_TRUE(g_rec.Take().empty());
    // Each body counts exactly once, so the difference is the number of entries in the table.
    EXPECT_EQ(before.badRequest + sizeof cases / sizeof cases[0], NetworkCommSvr::Refusals().badRequest);
    // Elements left out keep their initial values.
    EXPECT_EQ(200, Do("POST", "/PSIA/Custom/Groups", "<Group><name>A</name></Group>").status);
    EXPECT_EQ(std::vector<std::string>{"PostGroup A 0"}, g_rec.Take());

    // The flood is refused before the parser reads it: it costs no more than a
    // plain body of its size (the least of three, other threads' work left out).
    const auto cost = [&](const std::string& body) {
        // Starts above any real measurement, so the first one replaces it. Taking the least drops
        // the runs in which other threads of the process used CPU time.
        double least = 1e12;
        for (int i = 0; i < 3; ++i) {
            const double cpu = CpuMs();
            EXPECT_EQ(400, Do("POST", "/PSIA/Custom/Groups", body).status);
            least = std::min(least, CpuMs() - cpu);
        }
        return least;
    };
    const double flood = cost(s_attributeFlood);
    // As long as the flood, and with an unknown element at the very end, so the parser has to read
    // all of it before the same 400 comes out.
    const double plain =
        cost("<Group><name>" + std::string(s_attributeFlood.size(), 'n') + "</name><colour>red</colour></Group>");
    // Twice the plain cost allows for spread, and the 5 ms keep the check meaningful when both
    // costs are close to zero.
    EXPECT_LT(flood, 2 * plain + 5) << "ms of CPU time; a plain body " << plain << " ms";
    EXPECT_TRUE(g_rec.Take().empty());
}

TEST_F(NetworkCommTest, OversizedRequestsAreRefused)
{
    const RefusalCounts before = NetworkCommSvr::Refusals();
    const std::string bigHeader =
        "GET /PSIA/Custom/Groups HTTP/1.1\r\nHost: x\r\nX-Fill: " + std::string(4096, 'a') + "\r\n\r\n";
    // Sent raw, because the refusal comes before the request is complete. The server closes after
    // it, which ends Raw().
    EXPECT_NE(std::string::npos, Raw(m_port, bigHeader).find("HTTP/1.1 431"));
    const Reply big =
        Do("POST", "/PSIA/Custom/Groups", "<Group><name>" + std::string(70 * 1024, 'n') + "</name></Group>");
    EXPECT_EQ(413, big.status);
    // A header too long (431) and a body too long (413, at 71,680 bytes against 65,536) have
    // different statuses but share one counter.
    EXPECT_EQ(before.tooLarge + 2, NetworkCommSvr::Refusals().tooLarge);
    EXPECT_TRUE(g_rec.Take().empty());
}

// A program the client starts (the web server, the stream server) holds none
// of the server's connections: each is close-on-exec as it is accepted.
TEST_F(NetworkCommTest, AcceptedConnectionsAreCloseOnExec)
{
    net::io_context io;
    tcp::socket client(io);
    client.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_port)));
    const unsigned short clientPort = client.local_endpoint().port();
    // The server's side of it, among this process's descriptors.
    const auto serverSide = [&] {
        // Tries the descriptor numbers one by one. The accepted socket has the server's port on
        // its own side and the client's port on the other. The client's socket has them the other
        // way round, and the listening one has no peer, so neither can match.
        for (int fd = 0; fd < 4096; ++fd) {
            sockaddr_in local{}, peer{};
            socklen_t localSize = sizeof local, peerSize = sizeof peer;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
                ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 && local.sin_family == AF_INET &&
                ntohs(local.sin_port) == m_port && ntohs(peer.sin_port) == clientPort)
                return fd;
        }
        return -1;
    };
    int fd = -1;
    // A connect succeeds as soon as the kernel has queued the connection, which can be before the
    // server accepts it, so the descriptor may not exist yet.
    ASSERT_TRUE(TestSupport::PollUntil([&] { return (fd = serverSide()) >= 0; }, std::chrono::seconds(5)));
    const int flags = ::fcntl(fd, F_GETFD);
    ASSERT_GE(flags, 0);
    EXPECT_NE(0, flags & FD_CLOEXEC);
}

TEST_F(NetworkCommTest, SlowAndSurplusClientsDoNotHoldTheServer)
{
    const RefusalCounts before = NetworkCommSvr::Refusals();
    net::io_context io;
    // Slow clients: half a request each, then nothing.
    std::vector<tcp::socket> slow;
    for (int i = 0; i < 4; ++i) {
        slow.emplace_back(io);
        slow.back().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_port)));
        // The empty line that ends the header is missing, so the server has to go on waiting for
        // the rest of the request.
        net::write(slow.back(),
                   net::buffer(std::string("POST /PSIA/Custom/Groups HTTP/1.1\r\nContent-Length: 50\r\n")));
    }
    // Others are answered meanwhile: before a slow one's deadline has closed
    // it, and at once.
    const auto asking = std::chrono::steady_clock::now();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(200, Do("GET", "/PSIA/Custom/Groups").status);
    const long long answeredMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asking).count();
    EXPECT_LT(answeredMs, kEightAnswersMs) << "slow to answer";
    // If no deadline has passed yet, the eight answers cannot owe their speed to a slow client
    // having been closed first.
    ASSERT_EQ(before.timedOut, NetworkCommSvr::Refusals().timedOut)
        << "the answers waited for a slow client's deadline";

    // At the cap, the connection that has waited longest for its request
    // (the first slow one) makes room for a new one.
    std::vector<tcp::socket> idle;
    while (NetworkCommSvr::OpenConnections() < 16) {
        // Read before connecting, so that the poll below notices the rise even when the server
        // accepts at once.
        const auto open = NetworkCommSvr::OpenConnections();
        idle.emplace_back(io);
        idle.back().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_port)));
        // Until the server has taken it: on a loaded machine its accept lags,
        // and a connection made meanwhile would be one past the cap.
        TestSupport::PollUntil([&] { return NetworkCommSvr::OpenConnections() > open; }, std::chrono::seconds(5),
                               std::chrono::milliseconds(1));
    }
    // The seventeenth connection is served and not refused, and exactly one waiting connection
    // pays for it.
    EXPECT_EQ(200, Do("GET", "/PSIA/Custom/Groups").status);
    EXPECT_EQ(before.evicted + 1, NetworkCommSvr::Refusals().evicted);
    // A blocking read ends with an error once the peer has closed. A byte received would mean that
    // the server had answered.
    const auto closed = [](tcp::socket& s) {
        char c;
        beast::error_code ec;
        s.read_some(net::buffer(&c, 1), ec);
        return bool(ec);
    };
    EXPECT_TRUE(closed(slow[0]));

    // The first-request deadline closes the others that said too little.
    for (std::size_t i = 1; i < slow.size(); ++i)
        EXPECT_TRUE(closed(slow[i]));
    idle.clear();
    // Waits for an empty server, so that the sixteen requests below get all the places and none of
    // them pushes out a leftover.
    TestSupport::PollUntil([] { return NetworkCommSvr::OpenConnections() == 0; }, std::chrono::seconds(5),
                           std::chrono::milliseconds(50));
    // At least three, not exactly: the idle connections that sent nothing are under the same
    // deadline and may have run into it too.
    EXPECT_GE(NetworkCommSvr::Refusals().timedOut, before.timedOut + 3);

    // Only when every connection is at work is a new one refused.
    g_gate.Set(false);
    std::vector<std::future<int>> held;
    for (int i = 0; i < 16; ++i)
        held.push_back(std::async(std::launch::async, [&] {
            return Do("POST", "/PSIA/Custom/Groups", xmlbody::Write(Group("block", 0))).status;
        }));
    // Eight in the handler are not enough to go on: the others may still be unread and could then
    // be pushed out. The next wait therefore asks for all sixteen to count as at work.
    ASSERT_TRUE(g_gate.WaitInside(8));
    ASSERT_TRUE(
        TestSupport::PollUntil([] { return NetworkCommSvr::ConnectionsAtWork() == 16; }, std::chrono::minutes(1)))
        << NetworkCommSvr::ConnectionsAtWork() << " of 16 requests read";
    // Pushing out works only on connections that wait for a request. Here there are none, so the
    // new one gets 503 and the held ones lose nothing.
    EXPECT_EQ(503, Do("GET", "/PSIA/Custom/Groups").status);
    EXPECT_EQ(before.tooManyConnections + 1, NetworkCommSvr::Refusals().tooManyConnections);
    // Must come before the results are collected, since the requests end only when the gate opens.
    g_gate.Set(true);
    for (auto& h : held)
        EXPECT_EQ(200, h.get());
    EXPECT_EQ(200, Do("GET", "/PSIA/Custom/Groups").status);
}

TEST_F(NetworkCommTest, SlowLoginsHoldNoOtherWork)
{
    // Logins held until the change and the read below are answered.
    g_loginGate.Set(false);
    std::vector<std::future<Reply>> logins;
    for (int i = 0; i < 12; ++i)
        logins.push_back(std::async(std::launch::async, [&] {
            return Send(m_port, "POST", "/PSIA/Security/AAA/sessions", LoginBody("held", "x"));
        }));
    // All login workers are now held at the gate, and the rest of the twelve logins wait behind
    // them. Any work that needed a login worker would be stuck.
    ASSERT_TRUE(g_loginGate.WaitInside(static_cast<int>(NetworkCommSvr::Limits().loginWorkers)));
    // Start at 0, which is no HTTP status, so a request that did not finish fails the checks
    // below.
    int change = 0, read = 0;
    EXPECT_TRUE(TestSupport::ReturnsWhileHeld(
        [&] {
            change = Do("POST", "/PSIA/Custom/Groups", xmlbody::Write(Group("Meanwhile", 0))).status;
            read = Do("GET", "/PSIA/Custom/Groups").status;
        },
        [] { g_loginGate.Set(true); }))
        << "the change or the read waited for the logins";
    EXPECT_EQ(200, change);
    EXPECT_EQ(200, read);
    // Opened here in any case, because the logins collected next cannot end while it is closed.
    // They then fail with 401, as "held" is no known user.
    g_loginGate.Set(true);
    for (auto& login : logins)
        EXPECT_EQ(401, login.get().status);
}

TEST_F(NetworkCommTest, ThrottledLoginsAreAnswered429WithTheirRetryAfter)
{
    const RefusalCounts before = NetworkCommSvr::Refusals();
    // Sent raw because Reply keeps no headers. "Connection: close" makes the server end the
    // connection, which lets Raw() return.
    const std::string answer =
        Raw(m_port, "POST /PSIA/Security/AAA/sessions HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(LoginBody("toosoon", "x").size()) + "\r\n\r\n" + LoginBody("toosoon", "x"));
    EXPECT_EQ(0u, answer.find("HTTP/1.1 429 Too Many Requests\r\n")) << answer;
    // The 7 is the retryAfterSeconds that the fake login put in its result; the server turns it
    // into the header.
    EXPECT_NE(std::string::npos, answer.find("\r\nRetry-After: 7\r\n")) << answer;
    EXPECT_EQ(before.tooManyRequests + 1, NetworkCommSvr::Refusals().tooManyRequests);
}

TEST_F(NetworkCommTest, LoginsWaitInAShortQueueAndThoseOfClientsGoneAreDropped)
{
    // Starts from the limits in force and changes only two. With one worker and two places in the
    // queue, a fourth login is the first that has no place.
    NetworkCommLimits limits = NetworkCommSvr::Limits();
    limits.loginWorkers = 1;
    limits.loginQueue = 2;
    Limits(limits);
    // The restart just now logged in as admin and that name was noted. It is dropped so that the
    // list at the end holds only this test's logins.
    g_logins.Take();
    const RefusalCounts before = NetworkCommSvr::Refusals();
    g_loginGate.Set(false);
    // One login holds the only worker; two wait behind it.
    auto held = std::async(std::launch::async, [&] {
        return Send(m_port, "POST", "/PSIA/Security/AAA/sessions", LoginBody("held", "x")).status;
    });
    // The order matters: only when this login holds the worker are the next two sure to end up in
    // the queue.
    ASSERT_TRUE(g_loginGate.WaitInside(1));
    net::io_context io;
    // Kept as open sockets and not sent through Send(), so that the test can close one of them
    // while its login still waits.
    std::vector<tcp::socket> waiting;
    for (const char* name : {"gone", "stays"}) {
        waiting.emplace_back(io);
        waiting.back().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_port)));
        const std::string body = LoginBody(name, "x");
        net::write(waiting.back(), net::buffer("POST /PSIA/Security/AAA/sessions HTTP/1.1\r\nHost: x\r\n"
                                               "Content-Length: " +
                                               std::to_string(body.size()) + "\r\n\r\n" + body));
    }
    ASSERT_TRUE(TestSupport::PollUntil([] { return NetworkCommSvr::QueuedLogins() == 2; }, std::chrono::minutes(1)))
        << NetworkCommSvr::QueuedLogins() << " of 2 logins queued";
    // The queue is full: the next is answered at once, while the first still
    // holds the worker.
    std::string over;
    EXPECT_TRUE(TestSupport::ReturnsWhileHeld(
        [&] {
            over = Raw(m_port, "POST /PSIA/Security/AAA/sessions HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                   std::to_string(LoginBody("over", "x").size()) + "\r\n\r\n" + LoginBody("over", "x"));
        },
        [] { g_loginGate.Set(true); }))
        << "the login past the queue waited for a worker";
    EXPECT_EQ(0u, over.find("HTTP/1.1 503")) << over;
    EXPECT_NE(std::string::npos, over.find("\r\nRetry-After: 1\r\n")) << over;
    // The answer is 503 and not 429, yet it counts among the requests that came too often.
    EXPECT_EQ(before.tooManyRequests + 1, NetworkCommSvr::Refusals().tooManyRequests);

    // A client that gave up is not worked on once the worker is free.
    waiting[0].close();
    g_loginGate.Set(true);
    EXPECT_EQ(401, held.get());
    std::string answer(4096, '\0');
    beast::error_code ec;
    // Cut to the bytes received. A failed read gives 0 bytes, so the text is empty and the check
    // below fails.
    answer.resize(waiting[1].read_some(net::buffer(answer), ec));
    EXPECT_EQ(0u, answer.find("HTTP/1.1 401")) << answer;
    // "gone" is missing because its client left before its turn, and "over" because it never got
    // into the queue. The name "held" was noted when the gate opened, ahead of "stays".
    EXPECT_EQ((std::vector<std::string>{"held", "stays"}), g_logins.Take());
}

TEST_F(NetworkCommTest, StopUnderLoadReturnsAndLeavesNoConnection)
{
    g_gate.Set(false);
    std::atomic<bool> stop(false);
    std::vector<std::future<int>> clients;
    // Changes held as if the GUI thread were busy, reads that go on meanwhile.
    for (int i = 0; i < 4; ++i)
        clients.push_back(std::async(std::launch::async, [&] {
            return Do("POST", "/PSIA/Custom/Groups", xmlbody::Write(Group("block", 0))).status;
        }));
    ASSERT_TRUE(g_gate.WaitInside(4));
    std::atomic<int> reads(0);
    for (int i = 0; i < 8; ++i)
        clients.push_back(std::async(std::launch::async, [&] {
            // Once the server has stopped, Send() gives status 0 without throwing, so the loop
            // simply goes on until the flag is set. Reads never touch the gate.
            while (!stop) {
                if (Do("GET", "/PSIA/Custom/Groups").status == 200)
                    ++reads;
            }
            return 0;
        }));
    // Makes sure that the readers are in full swing, so the stop below really meets running
    // requests.
    while (reads < 50)
        std::this_thread::yield();

    // It returns while the changes are held and the reads go on.
    EXPECT_TRUE(TestSupport::ReturnsWhileHeld([] { NetworkCommSvr::Stop(); },
                                              [&] {
                                                  stop = true;
                                                  g_gate.Set(true);
                                              }))
        << "the stop waited for the held changes or the readers";
    // Stop() has to have closed every connection by the time it returns; there is no waiting here.
    EXPECT_EQ(0u, NetworkCommSvr::OpenConnections());
    EXPECT_FALSE(NetworkCommSvr::IsRunning());
    // Nothing listens on the port any more.
    net::io_context io;
    tcp::socket socket(io);
    beast::error_code ec;
    // The form with an error code does not throw, so the refusal can be checked as a value.
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_port)), ec);
    EXPECT_TRUE(ec);
    stop = true;
    for (auto& client : clients)
        client.get();
}

TEST_F(NetworkCommTest, ListensOnLoopbackOnly)
{
    // Every address of this host but loopback is refused.
    net::io_context io;
    ifaddrs* list = nullptr;
    ASSERT_EQ(0, getifaddrs(&list));
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface may have no address, and the list also holds other families, so both are
        // skipped before the cast to an IPv4 address below.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        const net::ip::address_v4 address(ntohl(in->sin_addr.s_addr));
        if (address.is_loopback())
            continue;
        tcp::socket socket(io);
        beast::error_code ec;
        socket.connect(tcp::endpoint(address, static_cast<unsigned short>(m_port)), ec);
        // Not a fatal check, so every address is tried and the list is still freed afterwards. A
        // host with loopback alone has nothing to try.
        EXPECT_TRUE(ec) << address.to_string();
    }
    freeifaddrs(list);
    // Shows that the server was up all the while, so the refusals were not those of a dead port.
    EXPECT_EQ(200, Do("GET", "/PSIA/Custom/Groups").status);
}

// The inodes of the sockets whose local port is this one (a listening socket
// and the connections it took), from the kernel's table.
std::vector<std::string> SocketsOnPort(int port)
{
    std::vector<std::string> inodes;
    // The "e" opens the file close-on-exec. If the table cannot be opened the result is empty,
    // which the caller's check for at least two sockets reports.
    FILE* table = std::fopen("/proc/net/tcp", "re");
    if (table == nullptr)
        return inodes;
    char line[512];
    while (std::fgets(line, sizeof(line), table) != nullptr) {
        // The table gives ports in hexadecimal: 9C41 is read as 40001. Only the first port, the
        // local one, is stored, so the client's end of a connection does not count. The heading
        // line gives fewer than two values and is skipped, as is inode 0, which stands for no open
        // socket.
        unsigned int local = 0;
        char inode[32] = {};
        // "  1: 0100007F:9C41 0100007F:D9A2 01 ... uid timeout inode"
        if (std::sscanf(line, " %*u: %*x:%x %*x:%*x %*x %*x:%*x %*x:%*x %*x %*u %*u %31s", &local, inode) == 2 &&
            int(local) == port && std::string(inode) != "0")
            inodes.push_back(inode);
    }
    std::fclose(table);
    return inodes;
}

// A program the client starts (the web server, the stream server) holds none
// of the protocol service's sockets: killed, the client leaves its port free.
TEST_F(NetworkCommTest, AChildProcessHoldsNoneOfTheServiceSockets)
{
    // A connection the service took and keeps open.
    net::io_context io;
    tcp::socket held(io);
    held.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_port)));
    // No "Connection: close", so after the answer the server keeps the connection open, and its
    // socket is still there when the child is started.
    const std::string request =
        "GET /PSIA/Custom/Groups HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_token + "\r\n\r\n";
    net::write(held, net::buffer(request));
    net::streambuf answer;
    // The header block is enough to know that the request was served, and so that the connection
    // was accepted.
    net::read_until(held, answer, "\r\n\r\n");
    const std::string head(net::buffers_begin(answer.data()), net::buffers_end(answer.data()));
    ASSERT_EQ(0u, head.rfind("HTTP/1.1 200", 0)) << head;
    const std::vector<std::string> sockets = SocketsOnPort(m_port);
    ASSERT_GE(sockets.size(), 2u) << "the listening socket and the connection";

    // In the child, /proc/self is the child itself, so the listing shows exactly the descriptors
    // that it inherited or opened. A socket appears there as "socket:[inode]", which can be
    // compared with the inodes from the kernel's table.
    FILE* child = ::popen("ls -l /proc/self/fd", "re");
    ASSERT_NE(nullptr, child);
    std::string listing;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), child)) > 0;)
        listing.append(chunk, n);
    EXPECT_EQ(0, ::pclose(child));
    // An empty listing would pass the checks below without proving anything, so at least one
    // descriptor has to show up.
    ASSERT_NE(std::string::npos, listing.find(" -> ")) << listing;
    for (const std::string& inode : sockets)
        EXPECT_EQ(std::string::npos, listing.find("socket:[" + inode + "]")) << listing;
}

TEST_F(NetworkCommTest, NoTokenOrPasswordInTheLog)
{
    // Begins before the restart, so the messages of the start, of every request and of the stop
    // are all caught.
    Base::details::CLogCapture capture;
    NetworkCommSvr::Stop();
    ASSERT_TRUE(NetworkCommSvr::Start(m_port));
    m_token = Login();
    // The wrong password contains the right one, so one search finds either of them in a line.
    Login("Wr0ng-" + std::string(kPassword));
    Do("GET", "/PSIA/Custom/Groups");
    // The name element is not closed, so the body is refused. The password in it would show if the
    // reason logged quoted the body.
    Do("POST", "/PSIA/Custom/Groups", "<Group><name>" + std::string(kPassword) + "</Group>");
    // An unknown token that contains the real one: logging the refused token would be found by the
    // same search.
    Send(m_port, "GET", "/PSIA/Custom/Groups", "", m_token + "x");
    Do("DELETE", "/PSIA/Security/AAA/sessions");
    NetworkCommSvr::Stop();
    // Proves that the server's own lines were caught; without it the search below could pass on a
    // log that says nothing about the requests.
    EXPECT_TRUE(capture.Contains("127.0.0.1"));
    EXPECT_FALSE(capture.Lines().empty());
    for (const Base::details::CLogLine& line : capture.Lines()) {
        EXPECT_EQ(std::string::npos, line.message.find(kPassword)) << line.message;
        EXPECT_EQ(std::string::npos, line.message.find(m_token)) << line.message;
    }
}

// ---- XML bodies -----------------------------------------------------------------------------

TEST(XmlBodyTest, EveryFamilyReadsBackWhatItWrote)
{
    // Markup characters, quotes and a tab in the name: all must survive writing and reading.
    groups::XmlGroup group = Group("Hall & <Co>\t\"x\"", 3);
    group.groupID.SetData("12");
    groups::XmlCamera camera;
    camera.cameraID.SetData("3");
    camera.deviceCategory.SetData(-1);
    camera.device.SetData("8:EncodeDevicePlugin");
    camera.name.SetData("Gate ü");
    camera.channel.SetData("9:EncodeDevicePlugin");
    camera.streamType.SetData(1);
    camera.protocolType.SetData(2);
    camera.streamMediaServer.SetData("4294967295");
    camera.index.SetData(5);
    group.cameras.Add(camera);
    // The same camera twice: a list keeps duplicates and their number, and the checks below look
    // at the second one, which a reader that stopped after one item would lose.
    group.cameras.Add(camera);
    groups::XmlGroupList list;
    list.Add(group);
    list.Add(Group("Second", 1));
    groups::XmlGroupList readList;
    std::string reason;
    ASSERT_TRUE(xmlbody::Read(xmlbody::Write(list), readList, reason)) << reason;
    ASSERT_EQ(2u, readList.Size());
    const groups::XmlGroup& g = readList.Items()[0];
    EXPECT_EQ("12", g.groupID.Data());
    EXPECT_EQ("Hall & <Co>\t\"x\"", g.name.Data());
    EXPECT_EQ(3, g.index.Data());
    ASSERT_EQ(2u, g.cameras.Size());
    const groups::XmlCamera& c = g.cameras.Items()[1];
    EXPECT_EQ("3", c.cameraID.Data());
    EXPECT_EQ(-1, c.deviceCategory.Data());
    EXPECT_EQ("8:EncodeDevicePlugin", c.device.Data());
    EXPECT_EQ("Gate ü", c.name.Data());
    EXPECT_EQ("9:EncodeDevicePlugin", c.channel.Data());
    EXPECT_EQ(1, c.streamType.Data());
    EXPECT_EQ(2, c.protocolType.Data());
    EXPECT_EQ("4294967295", c.streamMediaServer.Data());
    EXPECT_EQ(5, c.index.Data());
    EXPECT_EQ("Second", readList.Items()[1].name.Data());
    // A carriage return survives; a control character XML cannot carry becomes U+FFFD.
    groups::XmlGroup odd;
    // The literal is split because "c" is a hexadecimal digit: written together, the escape would
    // run on into it. The expected text below is split for the same reason; its three bytes EF BF
    // BD are U+FFFD in UTF-8.
    ASSERT_TRUE(xmlbody::Read(xmlbody::Write(Group("a\rb\x01"
                                                   "c",
                                                   0)),
                              odd, reason))
        << reason;
    EXPECT_EQ("a\rb\xEF\xBF\xBD"
              "c",
              odd.name.Data());

    security::XmlUser user;
    user.userID.SetData("2");
    user.name.SetData("eve");
    user.password.SetData("S3cret");
    user.role.SetData(1);
    user.permission.sendEmail.SetData(1);
    user.permission.reserved501.SetData(1);
    // Rights on devices carry a number together with the device, while those on channels below are
    // bare identifiers, so the two kinds are written and read in different ways. The -3 checks
    // that a negative number survives.
    user.permission.deviceParamConfig.Add(7, "5:EncodeDevicePlugin");
    user.permission.broadcast.Add(-3, "6:EncodeDevicePlugin");
    user.permission.preview.Add("11");
    user.permission.backupLocalRecord.Add("12");
    user.permission.backupLocalRecord.Add("13");
    security::XmlUser readUser;
    ASSERT_TRUE(xmlbody::Read(xmlbody::Write(user), readUser, reason)) << reason;
    EXPECT_EQ("2", readUser.userID.Data());
    EXPECT_EQ("eve", readUser.name.Data());
    EXPECT_EQ("S3cret", readUser.password.Data());
    EXPECT_EQ(1, readUser.role.Data());
    EXPECT_EQ(1, readUser.permission.sendEmail.Data());
    // Never set above, so it has to read back as 0 and must not pick up a neighbour's value.
    EXPECT_EQ(0, readUser.permission.operateTVWall.Data());
    EXPECT_EQ(1, readUser.permission.reserved501.Data());
    std::vector<const userpermission::XmlDevice*> devices;
    readUser.permission.deviceParamConfig.Get(devices);
    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ(7, devices[0]->value.Data());
    EXPECT_EQ("5:EncodeDevicePlugin", devices[0]->device.Data());
    // The vector still holds the device read before, and the size must again be 1: Get() replaces
    // the contents and does not append.
    readUser.permission.broadcast.Get(devices);
    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ(-3, devices[0]->value.Data());
    std::vector<std::string> ids;
    readUser.permission.preview.Get(ids);
    EXPECT_EQ(std::vector<std::string>{"11"}, ids);
    readUser.permission.backupLocalRecord.Get(ids);
    EXPECT_EQ((std::vector<std::string>{"12", "13"}), ids);
    // A right with no entries leaves an empty list, although ids held two from the call before.
    readUser.permission.ptzControl.Get(ids);
    EXPECT_TRUE(ids.empty());

    devices::storage::XmlStorage nvr;
    nvr.storageID.SetData("5");
    nvr.loginMode.SetData(2);
    nvr.name.SetData("NVR");
    nvr.resolveName.SetData("nvr-one");
    nvr.address.SetData("10.0.0.2");
    nvr.port.SetData(8000);
    nvr.userName.SetData("admin");
    nvr.password.SetData("pw");
    nvr.serialNo.SetData("SN1");
    devices::storage::XmlStorageList nvrs;
    nvrs.Add(nvr);
    devices::storage::XmlStorageList readNvrs;
    ASSERT_TRUE(xmlbody::Read(xmlbody::Write(nvrs), readNvrs, reason)) << reason;
    ASSERT_EQ(1u, readNvrs.Size());
    const devices::storage::XmlStorage& n = readNvrs.Items()[0];
    EXPECT_EQ("5", n.storageID.Data());
    EXPECT_EQ(2, n.loginMode.Data());
    EXPECT_EQ("NVR", n.name.Data());
    EXPECT_EQ("nvr-one", n.resolveName.Data());
    EXPECT_EQ("10.0.0.2", n.address.Data());
    EXPECT_EQ(8000, n.port.Data());
    EXPECT_EQ("admin", n.userName.Data());
    EXPECT_EQ("pw", n.password.Data());
    EXPECT_EQ("SN1", n.serialNo.Data());

    devices::streammedia::XmlStreamMedia sms;
    sms.streamMediaID.SetData("3");
    sms.name.SetData("SMS");
    sms.address.SetData("10.0.0.3");
    // More than 65535, and it reads back as it is: the body carries the number without checking it
    // as a port.
    sms.port.SetData(70000);
    devices::streammedia::XmlStreamMedia readSms;
    ASSERT_TRUE(xmlbody::Read(xmlbody::Write(sms), readSms, reason)) << reason;
    EXPECT_EQ("3", readSms.streamMediaID.Data());
    EXPECT_EQ("SMS", readSms.name.Data());
    EXPECT_EQ("10.0.0.3", readSms.address.Data());
    EXPECT_EQ(70000, readSms.port.Data());

    // The members come in their fixed order.
    const std::string written = xmlbody::Write(camera);
    std::size_t at = 0;
    for (const char* name : {"<id>", "<deviceCategory>", "<device>", "<name>", "<channel>", "<streamType>",
                             "<protocolType>", "<streamMediaServer>", "<index>"}) {
        // Each search starts where the last name was found, so a member written too early is not
        // found any more. The closing bracket in "<device>" keeps it from matching
        // "<deviceCategory>".
        const std::size_t next = written.find(name, at);
        ASSERT_NE(std::string::npos, next) << name;
        at = next;
    }
}

} // namespace
