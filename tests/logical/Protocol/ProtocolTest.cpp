/*
 * Sends requests from client sessions to the handlers for groups, cameras, users, stream media
 * servers and storage servers, then checks the answer together with the database rows or model
 * objects left behind. A request goes out on a peer thread while the test thread acts as the GUI
 * thread that carries it out, so a test that blocks this thread without running events makes the
 * request time out. An answer is a return code plus a category and code pair, and the helpers at
 * the top send one request and compare all three numbers. Many tests walk through a table of
 * cases, and in the long request tables the order matters, because later rows use IDs that earlier
 * rows filled in. The tests share the global managers, the two databases and the communication
 * server, so they delete what they add and put changed global settings back. Two plain tests at
 * the end cover the text form of identifiers and the XML form of permissions without a session.
 */
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "Base/Task.h"
#include "Base/TimeUtil.h"
#include "tests/support/DBTestSupport.h"
#include "NetworkComm/NetworkCommSvr.h"
#include "NetworkComm/PsiaID.h"
#include "NetworkComm/XmlBody.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/InitLogical/LogicalServices.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "logical/Protocol/PSIACommSet.h"
#include "logical/Protocol/ProtocolCommon.h"
#include "logical/Server/LogicalWorkThread.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "tests/support/FakeDevices.h"
#include "tests/logical/Protocol/ProtocolEnvironment.h"
#include "tests/support/Slowdown.h"

using namespace orka6300;
using namespace networkcomm;
using namespace protocoltest;
using groups::GroupsInter;
using security::SecurityInter;
using Storage = devices::ServerInter<devices::storage::XmlStorage>;
using StreamMedia = devices::ServerInter<devices::streammedia::XmlStreamMedia>;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new ProtocolEnvironment);

// The table and the condition are pasted into the SQL text as they are, so a caller quotes string
// values itself, as in "Name = 'Hall'". The default condition "1" is true for every row and so
// counts the whole table.
int EntityCount(const std::string& table, const std::string& where = "1")
{
    return dbtest::ScalarInt(GetEntityDBConn(), "SELECT COUNT(*) FROM " + table + " WHERE " + where);
}

// Same counting on the system database, where the tests look for the rows of User and
// UserPermission. The entity database holds the groups, cameras and servers.
int SystemCount(const std::string& table, const std::string& where = "1")
{
    return dbtest::ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM " + table + " WHERE " + where);
}

// What one request gave back. The tests expect 0 for a request that was carried out and -1 for one
// that was refused.
struct Answer
{
    // The return value of the call itself. The pair is compared only when the expected value is
    // not 0.
    int rc;
    // Category first, code second. For example {0, 210} answers a group name that exists, and
    // {-400, -403} a caller without the right.
    int pair[2];
};

::testing::AssertionResult Is(const Answer& a, int rc, int category = 0, int code = 0)
{
    // A successful answer matches whatever the pair holds. A refusal must match in all three
    // numbers, so Is(a, -1, 0, 210) fails for {-1, {0, 211}} and the message then prints both
    // sides.
    if (a.rc == rc && (rc == 0 || (a.pair[0] == category && a.pair[1] == code)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answer " << a.rc << " (" << a.pair[0] << ", " << a.pair[1]
                                         << "), expected " << rc << " (" << category << ", " << code << ")";
}

// Logs in from a peer thread and returns the session. Some tests call it without keeping the
// result, just to prove that a name and password are accepted.
CClientSession LoggedIn(const std::string& name, const std::string& password)
{
    CClientSession session;
    security::XmlLoginResult result;
    int pair[2] = {0, 0};
    // This has to be EXPECT, since the ASSERT macros return without a value and cannot be used in
    // a function that returns a session. After a failed login the test goes on, and its later
    // requests show refusals too.
    EXPECT_EQ(0, FromPeerThread([&] { return session.Login(name, password, &result, pair); }));
    return session;
}

// Installs the logical services around each test. The hub is a member, so it exists before SetUp
// hands out its address and is destroyed only after TearDown has uninstalled the services that
// were given it.
class ProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallLogicalServices(&m_hub);
        // Set again for each test because TimedOutRequestIsNeverApplied lowers the time-out and
        // leaves it low. The value is scaled so that slow machines do not turn a good request into
        // a time-out.
        SetRequestTimeout(TestSupport::ScaledMs(30000));
    }

    void TearDown() override { UninstallLogicalServices(); }

    // One request from a peer thread of the session.
    template <class Fn>
    Answer Send(CClientSession& session, Fn fn)
    {
        // The pair starts as zeros, so a request that never writes it compares as (0, 0) and not
        // as leftover memory.
        Answer a{0, {0, 0}};
        // The lambda refers to locals of this function from another thread. That works because the
        // call's return value is needed here, so the request has ended before `a` is returned.
        a.rc = FromPeerThread([&] { return fn(session, a.pair); });
        return a;
    }

    CNetworkDataHub m_hub;
};

// ---- a table of requests from the super user ------------------------------------------------

struct Step
{
    // Put into the failure output through SCOPED_TRACE, since the steps of a table share the same
    // source lines.
    const char* what;
    // Receives the session and the pair to fill. The lambdas capture the ID strings by reference,
    // so they read the values at the time the step runs, not when the table is built.
    std::function<int(CClientSession&, int*)> request;
    // 0 or -1 in these tables. With 0 the next two fields are not compared.
    int rc;
    int category;
    int code;
    // Runs after the answer has come back. It may be null when a step has nothing to look up, and
    // the loops test for that before calling it.
    std::function<bool()> check; // the rows afterwards
};

// The index is the position wanted in the list. Requests that only move a group pass an empty name
// here, and the group keeps the name it has.
groups::XmlGroup Group(const std::string& name, int index)
{
    groups::XmlGroup g;
    g.name.SetData(name);
    g.index.SetData(index);
    return g;
}

// The channel is the text form of a PsiaID, that is the number, a colon and the plug-in ID. Moves
// pass an empty channel, as only the position is to change.
groups::XmlCamera Camera(const std::string& channel, int index)
{
    groups::XmlCamera c;
    c.channel.SetData(channel);
    c.index.SetData(index);
    return c;
}

// The port is a long long so that the tests can send values that do not fit a 16-bit port, such as
// 70000.
devices::streammedia::XmlStreamMedia Sms(const std::string& name, const std::string& address, long long port)
{
    devices::streammedia::XmlStreamMedia s;
    s.name.SetData(name);
    s.address.SetData(address);
    s.port.SetData(port);
    return s;
}

// A storage server at port 8000 with the user "admin" and the password "nvr-pass".
devices::storage::XmlStorage Nvr(const std::string& name, const std::string& address)
{
    devices::storage::XmlStorage nvr;
    nvr.name.SetData(name);
    nvr.address.SetData(address);
    nvr.port.SetData(8000);
    nvr.userName.SetData("admin");
    nvr.password.SetData("nvr-pass");
    return nvr;
}

// Walks one group, one camera and one stream media server from creation to deletion, with refused
// requests in between. The steps depend on each other, so a new one has to fit the row counts
// expected around it.
TEST_F(ProtocolTest, RequestTableChangesTheRows)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    // Filled by the create steps and read by the steps after them. `otherID` is passed only where
    // the request must be refused, so it should stay empty.
    std::string groupID, cameraID, smsID, otherID;
    // Number 1000 is a channel that the test plug-in has. The refused step further down uses
    // number 77 of the same plug-in instead.
    const std::string channel = PsiaID(1000, kPid).ToString();

    // The lambdas hold references to the locals above, so the table must not outlive them.
    const std::vector<Step> steps = {
        {"create a group",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("Lobby", 0), &groupID); }, 0,
         0, 0, [] { return EntityCount("Grouping") == 1; }},
        {"create a group whose name exists",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("Lobby", 0), &otherID); }, -1,
         0, 210, [&] { return EntityCount("Grouping") == 1 && otherID.empty(); }},
        {"rename the group",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PutGroup, p, groupID, Group("Hall", 0)); }, 0, 0,
         0, [] { return EntityCount("Grouping", "Name = 'Hall'") == 1; }},
        {"group id in device form",
         [&](CClientSession& s, int* p) {
             // A group ID is a bare number. Adding ":" and the plug-in ID gives the form used for
             // channels, which is answered (-500, -501), and the check shows that the name is
             // still Hall.
             return s.Call(&GroupsInter::PutGroup, p, groupID + ":" + kPid, Group("X", 0));
         },
         -1, -500, -501, [] { return EntityCount("Grouping", "Name = 'Hall'") == 1; }},
        {"cameras of a missing group",
         [&](CClientSession& s, int* p) {
             // A list request for a group that does not exist answers 211 and not an empty list,
             // so a client can tell the two cases apart.
             groups::XmlCameraList list;
             return s.Call(&GroupsInter::GetCameraList, p, std::string("999"), &list);
         },
         -1, 0, 211, nullptr},
        {"create a camera on a plug-in channel",
         [&](CClientSession& s, int* p) {
             // The row keeps the number part of the channel, so "1000:" plus the plug-in ID is
             // found as ChannelID = 1000.
             return s.Call(&GroupsInter::PostCamera, p, groupID, Camera(channel, 0), &cameraID);
         },
         0, 0, 0, [] { return EntityCount("Camera", "ChannelID = 1000") == 1; }},
        {"create a camera on a channel nobody has",
         [&](CClientSession& s, int* p) {
             // The plug-in ID is a known one but the channel number is not, so this reaches the
             // lookup of the channel and is answered 115. The camera made before stays the only
             // row.
             return s.Call(&GroupsInter::PostCamera, p, groupID, Camera(PsiaID(77, kPid).ToString(), 0), &otherID);
         },
         -1, 0, 115, [] { return EntityCount("Camera") == 1; }},
        {"a camera asked for in the wrong group",
         [&](CClientSession& s, int* p) {
             // The camera exists, but not in group 999. The answer is 207, as for a missing
             // camera, and not the 211 that a missing group gets from the other requests.
             groups::XmlCamera c;
             return s.Call(&GroupsInter::GetCamera, p, std::string("999"), cameraID, &c);
         },
         -1, 0, 207, nullptr},
        {"create a stream media server",
         [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Post, p, Sms("sms", "10.0.0.5", 554), &smsID); },
         0, 0, 0, [] { return EntityCount("SMS", "Port = 554") == 1; }},
        {"a port above 65535 is refused",
         [&](CClientSession& s, int* p) {
             // 65536 + 554 is 66090, which would become the valid port 554 if it were cut to 16
             // bits. The refusal with code 3 shows that the full value is checked before any cut.
             return s.Call(&StreamMedia::Post, p, Sms("wide", "10.0.0.6", 65536 + 554), &otherID);
         },
         -1, 0, 3, [] { return EntityCount("SMS") == 1; }},
        {"change the camera",
         [&](CClientSession& s, int* p) {
             // Holds only the settings to change; the channel and the index are left unset.
             groups::XmlCamera c;
             c.name.SetData("Door");
             c.streamType.SetData(1);
             c.protocolType.SetData(1);
             // Links the camera to the server created above, which is what the next step needs to
             // show that deleting the server resets SMSID to -1.
             c.streamMediaServer.SetData(smsID);
             return s.Call(&GroupsInter::PutCamera, p, groupID, cameraID, c);
         },
         0, 0, 0, [&] { return EntityCount("Camera", "Name = 'Door' AND SMSID = " + smsID) == 1; }},
        {"deleting the server clears it from the camera",
         [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Delete, p, smsID); }, 0, 0, 0,
         [] { return EntityCount("SMS") == 0 && EntityCount("Camera", "SMSID = -1") == 1; }},
        {"a missing stream media server",
         [&](CClientSession& s, int* p) {
             // `smsID` still holds the ID of the server deleted one step earlier. Reading a
             // missing server answers 103, while changing or deleting one answers 104 in the next
             // test.
             devices::streammedia::XmlStreamMedia m;
             return s.Call(&StreamMedia::Get, p, smsID, &m);
         },
         -1, 0, 103, nullptr},
        {"delete all cameras of the group",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteCameraList, p, groupID); }, 0, 0, 0,
         [] { return EntityCount("Camera") == 0; }},
        {"delete the group", [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteGroup, p, groupID); },
         0, 0, 0, [] { return EntityCount("Grouping") == 0; }},
        {"unsupported", [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteGroupList, p); }, -1, -300,
         -301, nullptr},
        {"unsupported with arguments",
         [&](CClientSession& s, int* p) {
             // "junk" is no valid group ID, yet the answer is (-300, -301) and not (-500, -501),
             // so an unsupported request is refused as such whatever its arguments are.
             return s.Call(&GroupsInter::PutCameraList, p, std::string("junk"), groups::XmlCameraList());
         },
         -1, -300, -301, nullptr},
    };

    // Uses EXPECT throughout, so one failed step does not hide the results of the later ones. When
    // an early create fails, the steps that use its ID fail after it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The answer is checked before the rows, since a request may be answered correctly and
        // still leave the wrong rows, or the other way round.
        EXPECT_TRUE(Is(Send(admin, step.request), step.rc, step.category, step.code));
        if (step.check) {
            EXPECT_TRUE(step.check());
        }
    }
}

// Reads, order changes and stream media server changes through the
// handlers, each with the answer a missing or clashing target gets.
TEST_F(ProtocolTest, ReadsOrderAndServerChangesThroughTheHandlers)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    // `unused` takes the ID of a request that must be refused; the others are filled as the steps
    // run.
    std::string north, south, first, second, one, two, unused;
    // Reads the list through the protocol and joins the names in list order, for example
    // "North;South;". Order and content are then checked with one comparison. A failed read gives
    // "failed", which equals none of the expected strings.
    auto groupNames = [&] {
        groups::XmlGroupList list;
        std::string names;
        int pair[2] = {0, 0};
        if (FromPeerThread([&] { return admin.Call(&GroupsInter::GetGroupList, pair, &list); }) != 0)
            return std::string("failed");
        for (const groups::XmlGroup& g : list.Items())
            names += g.name.Data() + ";";
        return names;
    };
    // Lists the cameras of North by ID in their order. `north` is captured by reference, so this
    // works only after the step that creates the group.
    auto cameraIDs = [&] {
        groups::XmlCameraList list;
        std::string ids;
        int pair[2] = {0, 0};
        if (FromPeerThread([&] { return admin.Call(&GroupsInter::GetCameraList, pair, north, &list); }) != 0)
            return std::string("failed");
        for (const groups::XmlCamera& c : list.Items())
            ids += c.cameraID.Data() + ";";
        return ids;
    };
    // Joins the server names in list order, so a rename shows in place: "one;two;" becomes
    // "one;deux;".
    auto smsNames = [&] {
        StreamMedia::ItemList list;
        std::string names;
        int pair[2] = {0, 0};
        if (FromPeerThread([&] { return admin.Call(&StreamMedia::GetList, pair, &list); }) != 0)
            return std::string("failed");
        for (const devices::streammedia::XmlStreamMedia& m : list.Items())
            names += m.name.Data() + ";";
        return names;
    };
    // Filled by the step that reads a group and looked at in that step's check, so it has to live
    // outside the table.
    groups::XmlGroup read;

    const std::vector<Step> steps = {
        {"create North",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("North", 0), &north); }, 0, 0,
         0, nullptr},
        {"create South",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("South", 1), &south); }, 0, 0,
         0, [&] { return groupNames() == "North;South;"; }},
        {"move South first",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PutGroupIndex, p, south, Group("", 0)); }, 0, 0,
         0, [&] { return groupNames() == "South;North;"; }},
        {"move a missing group",
         [&](CClientSession& s, int* p) {
             // No group has this ID. The check repeats the expected order to show that a refused
             // move does not shift the others.
             return s.Call(&GroupsInter::PutGroupIndex, p, std::string("999"), Group("", 0));
         },
         -1, 0, 211, [&] { return groupNames() == "South;North;"; }},
        {"read a group", [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::GetGroup, p, north, &read); }, 0,
         0, 0, [&] { return read.name.Data() == "North" && read.groupID.Data() == north; }},
        {"read a missing group",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::GetGroup, p, std::string("999"), &read); }, -1, 0,
         211, nullptr},
        {"first camera",
         [&](CClientSession& s, int* p) {
             // Channels 1000 and 1001 are used for the two cameras, and each camera is given its
             // own ID string so the order can be compared by ID.
             return s.Call(&GroupsInter::PostCamera, p, north, Camera(PsiaID(1000, kPid).ToString(), 0), &first);
         },
         0, 0, 0, nullptr},
        {"second camera",
         [&](CClientSession& s, int* p) {
             return s.Call(&GroupsInter::PostCamera, p, north, Camera(PsiaID(1001, kPid).ToString(), 1), &second);
         },
         0, 0, 0, [&] { return cameraIDs() == first + ";" + second + ";"; }},
        {"move the second camera first",
         [&](CClientSession& s, int* p) {
             // The second camera goes from position 1 to position 0, which pushes the first one
             // down: first;second becomes second;first.
             return s.Call(&GroupsInter::PutCameraIndex, p, north, second, Camera("", 0));
         },
         0, 0, 0, [&] { return cameraIDs() == second + ";" + first + ";"; }},
        {"move a camera of another group",
         [&](CClientSession& s, int* p) {
             // `second` belongs to North, so naming South with it is answered 207 and the order in
             // North stays as it was.
             return s.Call(&GroupsInter::PutCameraIndex, p, south, second, Camera("", 0));
         },
         -1, 0, 207, [&] { return cameraIDs() == second + ";" + first + ";"; }},
        {"delete the first camera",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteCamera, p, north, first); }, 0, 0, 0,
         [&] { return cameraIDs() == second + ";" && EntityCount("Camera") == 1; }},
        {"delete it again",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteCamera, p, north, first); }, -1, 0, 207,
         [] { return EntityCount("Camera") == 1; }},
        {"whole group list",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PutGroupList, p, groups::XmlGroupList()); }, -1,
         -300, -301, nullptr},
        {"server one",
         [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Post, p, Sms("one", "10.0.0.7", 554), &one); }, 0,
         0, 0, nullptr},
        {"server two",
         [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Post, p, Sms("two", "10.0.0.8", 554), &two); }, 0,
         0, 0, [&] { return smsNames() == "one;two;"; }},
        {"a third at the address and port of one",
         [&](CClientSession& s, int* p) {
             return s.Call(&StreamMedia::Post, p, Sms("three", "10.0.0.7", 554), &unused);
         },
         -1, 0, 108, [] { return EntityCount("SMS") == 2; }},
        {"two moved onto one's address and port",
         [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Put, p, two, Sms("two", "10.0.0.7", 554)); }, -1,
         0, 108, [] { return EntityCount("SMS", "Address = '10.0.0.8'") == 1; }},
        {"two renamed on another port",
         [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Put, p, two, Sms("deux", "10.0.0.8", 8554)); }, 0,
         0, 0, [&] { return smsNames() == "one;deux;" && EntityCount("SMS", "Port = 8554") == 1; }},
        {"a port above 65535",
         [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Put, p, two, Sms("deux", "10.0.0.8", 70000)); },
         -1, 0, 3, [] { return EntityCount("SMS", "Port = 8554") == 1; }},
        {"change a missing server",
         [&](CClientSession& s, int* p) {
             // Changing a server that does not exist answers 104 and does not create it, hence the
             // count of two.
             return s.Call(&StreamMedia::Put, p, std::string("999"), Sms("x", "10.0.0.9", 554));
         },
         -1, 0, 104, [] { return EntityCount("SMS") == 2; }},
        {"whole server list",
         [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::PutList, p, StreamMedia::ItemList()); }, -1, -300,
         -301, nullptr},
        {"every server at once", [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::DeleteList, p); }, -1,
         -300, -301, [] { return EntityCount("SMS") == 2; }},
        {"delete one", [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Delete, p, one); }, 0, 0, 0,
         [&] { return smsNames() == "deux;"; }},
        {"delete one again", [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Delete, p, one); }, -1, 0,
         104, nullptr},
        {"delete a missing storage server",
         [&](CClientSession& s, int* p) { return s.Call(&Storage::Delete, p, std::string("999")); }, -1, 0, 105,
         nullptr},
        {"delete two", [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Delete, p, two); }, 0, 0, 0,
         [] { return EntityCount("SMS") == 0; }},
        {"delete North", [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteGroup, p, north); }, 0, 0,
         0, nullptr},
        {"delete South", [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteGroup, p, south); }, 0, 0,
         0, [] { return EntityCount("Grouping") == 0 && EntityCount("Camera") == 0; }},
    };

    // The checks here may send requests of their own. They run after Send has returned, so two
    // requests are never under way in this session at once.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(Is(Send(admin, step.request), step.rc, step.category, step.code));
        if (step.check) {
            EXPECT_TRUE(step.check());
        }
    }
}

// ---- users ---------------------------------------------------------------------------------------

// The group list is kept between reads; every kind of change of the model,
// made past the protocol, must show in the list within moments (its builder
// looks for changes while the list is read).
TEST_F(ProtocolTest, GroupListFollowsEveryChangeOfTheModel)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    std::string north, south, camera;
    // Starts from two groups and one camera made through the protocol. The changes further down
    // are made on the model directly. ASSERT is used because the IDs are converted to numbers
    // later, and std::stoi throws on an empty string.
    ASSERT_EQ(0, Send(admin, [&](CClientSession& s, int* p) {
                     return s.Call(&GroupsInter::PostGroup, p, Group("North", 0), &north);
                 }).rc);
    ASSERT_EQ(0, Send(admin, [&](CClientSession& s, int* p) {
                     return s.Call(&GroupsInter::PostGroup, p, Group("South", 1), &south);
                 }).rc);
    ASSERT_EQ(0, Send(admin, [&](CClientSession& s, int* p) {
                     return s.Call(&GroupsInter::PostCamera, p, north, Camera(PsiaID(1000, kPid).ToString(), 0),
                                   &camera);
                 }).rc);
    // Gives the whole list as XML text, so a change anywhere in it, including the cameras inside
    // the groups, can be found by a text search.
    auto listXml = [&] {
        groups::XmlGroupList list;
        int pair[2] = {0, 0};
        if (FromPeerThread([&] { return admin.Call(&GroupsInter::GetGroupList, pair, &list); }) != 0)
            return std::string("failed");
        return xmlbody::Write(list);
    };
    // The list once it shows `shows` without `gone` (a read may still meet
    // a list built while the change was half made); the last read after 60 s
    // (on a quiet machine), far past what a busy one needs.
    auto listXmlShowing = [&](const char* shows, const char* gone) {
        // Only the last resort for a list that never catches up. The loop normally ends as soon as
        // the wanted text appears.
        TestSupport::CDeadline deadline(std::chrono::seconds(60));
        std::string now = listXml();
        // Both conditions must hold in the same read: the new text is there and the old text is
        // gone. Otherwise a list that shows the new name next to the old one could be taken as
        // finished.
        while ((now.find(shows) == std::string::npos || (gone != nullptr && now.find(gone) != std::string::npos)) &&
               !deadline.Passed()) {
            // A short pause between reads, so that this loop does not keep the machine busy while
            // the list is rebuilt.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            now = listXml();
        }
        return now;
    };
    // Changes go straight to the manager and not through a handler, so the list has to notice them
    // by itself.
    CGroupManager* manager = GetGroupManager();
    const int northID = std::stoi(north), southID = std::stoi(south), cameraID = std::stoi(camera);
    // Looks the camera up anew for each change, so no pointer is kept while the model changes.
    auto cam = [&] { return manager->GetCamera(cameraID); };

    struct Change
    {
        const char* what;
        // Makes one change and reports whether it was stored. The answer is tested as a condition
        // in the loop below.
        std::function<WriteAnswer()> apply;
        const char* shows; // in the list afterwards
        const char* gone;  // no longer in it
    };
    // The order matters. Harbour is moved to index 0, so North has index 1 when the camera is
    // taken out, and the text looked for there says <index>1</index>. Deleting Harbour last leaves
    // North and East.
    const std::vector<Change> changes = {
        {"camera renamed", [&] { return cam()->SetName("Gate"); }, "<name>Gate</name>", nullptr},
        {"stream type", [&] { return cam()->SetStreamType(1); }, "<streamType>1</streamType>", nullptr},
        {"protocol type", [&] { return cam()->SetProtocolType(2); }, "<protocolType>2</protocolType>", nullptr},
        {"stream media server", [&] { return cam()->SetSMSID(7); }, "<streamMediaServer>7</streamMediaServer>",
         nullptr},
        {"group renamed", [&] { return manager->GetGroup(southID)->SetName("Harbour"); }, "<name>Harbour</name>",
         "<name>South</name>"},
        {"groups reordered", [&] { return manager->SetGroupSequence(southID, 0); },
         "<name>Harbour</name><index>0</index>", nullptr},
        {"group added",
         [&] {
             // AddGroup reports its result through a pointer, unlike the other changes, so this
             // lambda hands the answer back to fit the common type.
             WriteAnswer answer;
             manager->AddGroup("East", 2, &answer);
             return answer;
         },
         "<name>East</name>", nullptr},
        {"camera taken out", [&] { return manager->DeleteCameraFromGroup(northID, cameraID); },
         "<name>North</name><index>1</index><CameraList></CameraList>", "<name>Gate</name>"},
        {"group deleted", [&] { return manager->DeleteGroup(southID); }, "<name>East</name>", "Harbour"},
    };
    // The first read makes sure that a list exists before the first change. Each comparison below
    // is then against a list that has already been handed out.
    std::string before = listXml();
    ASSERT_NE(before.find("<name>North</name>"), std::string::npos) << before;
    for (const Change& change : changes) {
        // A change that was not stored could never show up, and waiting for it would use up the
        // whole deadline, so the test stops here.
        ASSERT_TRUE(change.apply()) << change.what;
        const std::string after = listXmlShowing(change.shows, change.gone);
        // Guards against text that was in the list already. <name>East</name> is there before
        // "group deleted" runs, so that step is proved by this comparison and by the missing
        // Harbour.
        EXPECT_NE(after, before) << change.what;
        EXPECT_NE(after.find(change.shows), std::string::npos) << change.what << ": " << after;
        if (change.gone != nullptr) {
            EXPECT_EQ(after.find(change.gone), std::string::npos) << change.what << ": " << after;
        }
        // The next change is compared with the list as this one left it, not with the list at the
        // start.
        before = after;
    }
    // The references are collected first and the groups deleted afterwards, so the loop does not
    // run over a list that shrinks under it.
    std::vector<CGroupManager::GroupRef> left;
    manager->GetGroupList(left);
    for (const CGroupManager::GroupRef& group : left)
        EXPECT_TRUE(manager->DeleteGroup(group->GetID()));
    // Waits for the empty list element and for the last <Group> to vanish, then checks once more
    // on the text that came back.
    EXPECT_EQ(listXmlShowing("<GroupList></GroupList>", "<Group>").find("<Group>"), std::string::npos);
    EXPECT_EQ(0, EntityCount("Grouping"));
    EXPECT_EQ(0, EntityCount("Camera"));
}

// Follows one account through create, list, rename and delete. The passwords must not come back in
// the list, and an empty password in a change must not erase the stored one.
TEST_F(ProtocolTest, UsersAreManagedWithoutHandingOutPasswords)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    // Accounts such as admin and viewer exist already, so the counts are compared with this number
    // and not with fixed ones.
    const int usersBefore = SystemCount("User");

    security::XmlUser user;
    user.name.SetData("remote");
    user.password.SetData("R3mote-pass");
    user.role.SetData(UserRole::Operator);
    // One preview entry and the group management right make two rights, which is why two rows are
    // expected in UserPermission below.
    user.permission.preview.Add("5");
    user.permission.groupManagement.SetData(1);
    std::string userID;
    EXPECT_TRUE(Is(
        Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PostUser, p, user, &userID); }), 0));
    EXPECT_EQ(usersBefore + 1, SystemCount("User"));
    EXPECT_EQ(2, SystemCount("UserPermission", "UserID = " + userID));

    // The same user is posted a second time. The name is taken, so the answer is 528 and the
    // number of users stays the same.
    std::string again;
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PostUser, p, user, &again); }),
           -1, 0, 528));
    EXPECT_EQ(usersBefore + 1, SystemCount("User"));

    security::XmlUserList list;
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::GetUserList, p, &list); }), 0));
    // ASSERT, because the loop below would prove nothing about the passwords if the list came back
    // empty.
    ASSERT_EQ(static_cast<std::size_t>(usersBefore + 1), list.Size());
    for (const security::XmlUser& u : list.Items())
        EXPECT_EQ("", u.password.Data()) << u.name.Data();

    // An empty password on change keeps the stored one; the name changes.
    security::XmlUser changed = user;
    changed.name.SetData("remote2");
    changed.password.SetData("");
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PutUser, p, userID, changed); }),
           0));
    // Logging in with the new name and the first password proves both halves of the change. The
    // check itself is inside LoggedIn.
    LoggedIn("remote2", "R3mote-pass");

    // Another user's name is refused.
    changed.name.SetData("viewer");
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PutUser, p, userID, changed); }),
           -1, 0, 528));

    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::DeleteUser, p, userID); }), 0));
    EXPECT_EQ(usersBefore, SystemCount("User"));
    // Target for reading the deleted user. The request must answer 525, so its content is not
    // looked at.
    security::XmlUser gone;
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::GetUser, p, userID, &gone); }),
           -1, 0, 525));
}

// ---- storage servers ------------------------------------------------------------------------------

TEST_F(ProtocolTest, StorageServerPasswordStaysInside)
{
    // Covers a server's password as seen from outside and from inside: a read returns it empty,
    // while the server object still holds it.
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    devices::storage::XmlStorage nvr = Nvr("nvr", "10.9.9.9");
    std::string id;
    // ASSERT, since `id` is converted with std::stoi below, which throws when the ID was never
    // filled in.
    ASSERT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Post, p, nvr, &id); }), 0));
    EXPECT_EQ(1, EntityCount("StorageServer"));

    devices::storage::XmlStorage read;
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Get, p, id, &read); }), 0));
    EXPECT_EQ("nvr", read.name.Data());
    EXPECT_EQ("", read.password.Data());

    // Writing back what was read keeps the stored password.
    read.name.SetData("nvr2");
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Put, p, id, read); }), 0));
    // Taken from the manager and kept for the rest of the test. The later checks read this same
    // object, so they also show that a change reaches a server object someone already holds.
    auto server = GetStorageServerManager()->GetStorageServer(std::stoi(id));
    ASSERT_TRUE(server);
    EXPECT_EQ("nvr2", server->GetName());
    // `read` came back with an empty password and was sent in that form, so the stored one must
    // have been kept.
    EXPECT_EQ("nvr-pass", server->GetLoginInfo().password);

    // Above 65535 and therefore refused with code 3. The server must still report port 8000
    // afterwards.
    read.port.SetData(70000);
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Put, p, id, read); }), -1, 0, 3));
    EXPECT_EQ(8000, server->GetLoginInfo().port);

    // The extra ":x" turns the numeric ID into number and text, which is answered (-500, -501),
    // although the number alone names an existing server.
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Get, p, id + ":x", &read); }),
                   -1, -500, -501));
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Delete, p, id); }), 0));
    EXPECT_EQ(0, EntityCount("StorageServer"));
}

// A stored password may be reused only while the login data stays the same. Changing where or how
// the server logs in requires the password to be sent again.
TEST_F(ProtocolTest, StoredPasswordGoesOnlyToItsDestination)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    devices::storage::XmlStorage nvr = Nvr("nvr-dest", "10.9.9.7");
    std::string id;
    ASSERT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Post, p, nvr, &id); }), 0));
    auto server = GetStorageServerManager()->GetStorageServer(std::stoi(id));
    ASSERT_TRUE(server);
    // A copy of the login data before the changes, so that the comparison in the loop is against
    // the original state and not against the object itself.
    const DeviceLoginInfo stored = server->GetLoginInfo();

    struct Case
    {
        const char* what;
        // Alters exactly one field of the login data, so a failure names the field that was let
        // through.
        std::function<void(devices::storage::XmlStorage&)> change;
    };
    const Case cases[] = {
        {"address", [](devices::storage::XmlStorage& x) { x.address.SetData("10.66.66.66"); }},
        {"port", [](devices::storage::XmlStorage& x) { x.port.SetData(8100); }},
        {"user name", [](devices::storage::XmlStorage& x) { x.userName.SetData("other"); }},
        {"login mode", [](devices::storage::XmlStorage& x) { x.loginMode.SetData(2); }},
        {"resolve name", [](devices::storage::XmlStorage& x) { x.resolveName.SetData("elsewhere"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the original server each time, so the changes do not add up. The empty
        // password set next means "keep the stored one", and that is what has to be refused with
        // code 3.
        devices::storage::XmlStorage changed = nvr;
        changed.password.SetData("");
        c.change(changed);
        EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Put, p, id, changed); }),
                       -1, 0, 3));
        // Compares all the login data, not just the changed field, so a partly applied change is
        // caught as well.
        EXPECT_TRUE(stored == server->GetLoginInfo());
    }
    // With the password given again, the change is made.
    devices::storage::XmlStorage moved = nvr;
    // The copy still carries the password of `nvr`, so the same move to another address that was
    // refused above now goes through.
    moved.address.SetData("10.66.66.66");
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Put, p, id, moved); }), 0));
    EXPECT_EQ("10.66.66.66", server->GetLoginInfo().address);
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Delete, p, id); }), 0));
}

// A user manager may work on roles below its own, may not hand out rights it does not have, and
// may not raise its own rights. Refusals answer (-400, -403), which also shows that the session is
// still logged in.
TEST_F(ProtocolTest, UserManagersOnlyManageLowerRoles)
{
    CUserConfig* users = GetConfigManager()->GetUserConfig();
    // Created on the configuration directly, because this test needs an administrator with a
    // chosen, small set of rights. User() is null when the user was not added, hence the ASSERT
    // that follows.
    CUser* boss = users->AddUser("boss", kAdminPassword, UserRole::Administrator).User();
    ASSERT_NE(nullptr, boss);
    // User management is the only right given, so any other right in the requests below is one
    // that boss lacks.
    ASSERT_TRUE(boss->SetPermissions({UserPermissionInfo(Permission::UserManagement, -1, -1, "")}));
    const std::string bossID = std::to_string(boss->GetID());
    int adminID = -1;
    // Used here to learn the ID of admin, which CheckPassword writes into its first argument.
    ASSERT_TRUE(users->CheckPassword(adminID, "admin", kAdminPassword));
    CClientSession session = LoggedIn("boss", kAdminPassword);

    // Builds a user with a role and no rights, so the first requests are decided by the role
    // alone.
    auto userXml = [](const std::string& name, int role) {
        security::XmlUser u;
        u.name.SetData(name);
        u.password.SetData("Pass-123456");
        u.role.SetData(role);
        return u;
    };
    std::string id;
    EXPECT_TRUE(Is(Send(session,
                        [&](CClientSession& s, int* p) {
                            // Peer would have the same role as boss. Equal is not lower, so the
                            // request is refused.
                            return s.Call(&SecurityInter::PostUser, p, userXml("peer", UserRole::Administrator), &id);
                        }),
                   -1, -400, -403));
    EXPECT_TRUE(Is(Send(session,
                        [&](CClientSession& s, int* p) {
                            // Tries to turn admin into an operator. The role that the target has
                            // now counts, not only the lower role asked for.
                            return s.Call(&SecurityInter::PutUser, p, std::to_string(adminID),
                                          userXml("admin", UserRole::Operator));
                        }),
                   -1, -400, -403));
    EXPECT_TRUE(
        Is(Send(session, [&](CClientSession& s,
                             int* p) { return s.Call(&SecurityInter::DeleteUser, p, std::to_string(adminID)); }),
           -1, -400, -403));

    // No rights by proxy: an operator with rights the manager lacks is refused.
    security::XmlUser proxy = userXml("proxy", UserRole::Operator);
    // The role is low enough this time, so the rights decide. Boss has user management but neither
    // group nor stream media management, and one right it lacks is enough for a refusal.
    proxy.permission.groupManagement.SetData(1);
    proxy.permission.streamMediaManagement.SetData(1);
    proxy.permission.userManagement.SetData(1);
    EXPECT_TRUE(
        Is(Send(session, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PostUser, p, proxy, &id); }),
           -1, -400, -403));
    EXPECT_EQ(0, SystemCount("User", "Name = 'proxy'"));

    // On its own account: a new name, yes; more rights, no.
    security::XmlUser self = userXml("boss2", UserRole::Administrator);
    // Empty keeps the stored password, so this request changes the name and nothing else.
    self.password.SetData("");
    // The rights in a change replace the stored ones, so the right that boss already has must be
    // sent along to be kept.
    self.permission.userManagement.SetData(1);
    EXPECT_TRUE(Is(
        Send(session, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PutUser, p, bossID, self); }), 0));
    // The same request with one more right. It is refused with -403 and not -401, so the rename
    // just before did not end the session.
    self.permission.groupManagement.SetData(1);
    EXPECT_TRUE(
        Is(Send(session, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PutUser, p, bossID, self); }),
           -1, -400, -403));
    EXPECT_EQ(0, SystemCount("UserPermission", "UserID = " + bossID + " AND PermissionType = 301"));

    // Operators are its to manage.
    EXPECT_TRUE(Is(Send(session,
                        [&](CClientSession& s, int* p) {
                            return s.Call(&SecurityInter::PostUser, p, userXml("helper", UserRole::Operator), &id);
                        }),
                   0));
    EXPECT_TRUE(
        Is(Send(session, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::DeleteUser, p, id); }), 0));
    // The account is removed through the configuration, because its own session could not do this
    // for an administrator.
    EXPECT_TRUE(users->DeleteUser(boss->GetID()));
}

// Logs in, changes the account behind the session's back and sends one more request. A session
// survives a new name but no change of password, role or rights, nor the deletion of its user.
TEST_F(ProtocolTest, SessionEndsWhenWhatItAuthenticatedChanges)
{
    CUserConfig* users = GetConfigManager()->GetUserConfig();
    // PostGroup needs this right. With it, a session that is still valid gets 0, and a session
    // that ended gets -401, so a missing right cannot blur the result.
    const std::vector<UserPermissionInfo> groupRight = {UserPermissionInfo(Permission::GroupManagement, -1, -1, "")};
    struct Case
    {
        const char* what;
        // Gets the ID of the user made for the case. An ASSERT in these lambdas leaves only the
        // lambda; the failure is recorded and the rest of the case still runs.
        std::function<void(int id)> change;
        // True when the request after the change must still be carried out.
        bool sessionHolds;
    };
    const Case cases[] = {
        {"renamed, same password and rights",
         [&](int id) {
             // The empty password keeps the old one, and the next line sets the same right again,
             // so only the name differs in the end.
             ASSERT_TRUE(users->GetUserByID(id)->ModifyBasicInfo("session-renamed", "", UserRole::Operator));
             ASSERT_TRUE(users->GetUserByID(id)->SetPermissions(groupRight));
         },
         true},
        {"password changed",
         [&](int id) {
             // The name and role stay the same, so the password is the only difference.
             ASSERT_TRUE(users->GetUserByID(id)->ModifyBasicInfo("session", "N3w-pass", UserRole::Operator));
         },
         false},
        {"role changed",
         [&](int id) { ASSERT_TRUE(users->GetUserByID(id)->ModifyBasicInfo("session", "", UserRole::Administrator)); },
         false},
        {"rights changed",
         [&](int id) {
             // Adds a right and takes none away. PostGroup would still be allowed by the rights,
             // but the session ends all the same.
             ASSERT_TRUE(users->GetUserByID(id)->SetPermissions(
                 {groupRight[0], UserPermissionInfo(Permission::Preview, 5, -1, "")}));
         },
         false},
        {"deleted", [&](int id) { ASSERT_TRUE(users->DeleteUser(id)); }, false},
        {"deleted, and a new user of the same name (with an ID of its own)",
         [&](int id) {
             // The old user goes first, since the name has to be free before it can be used again.
             ASSERT_TRUE(users->DeleteUser(id));
             CUser* again = users->AddUser("session", "0ther-pass", UserRole::Operator).User();
             ASSERT_NE(nullptr, again);
             // A different ID is what tells the new user from the old one. The name and the group
             // right are the same, so a session matched by name alone would pass as this user.
             ASSERT_NE(id, again->GetID());
             ASSERT_TRUE(again->SetPermissions(groupRight));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a user of its own, with the rights set before the login, so that setting
        // them does not count as a change to the session.
        CUser* user = users->AddUser("session", kOperatorPassword, UserRole::Operator).User();
        ASSERT_NE(nullptr, user);
        const int id = user->GetID();
        ASSERT_TRUE(user->SetPermissions(groupRight));
        CClientSession session = LoggedIn("session", kOperatorPassword);
        std::string groupID;
        // Proves that the session works before the change. Without it a refusal afterwards could
        // have some other cause.
        ASSERT_TRUE(
            Is(Send(session, [&](CClientSession& s,
                                 int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("Before", 0), &groupID); }),
               0));

        // Made on the configuration while the session is open; the session itself is not told.
        c.change(id);
        std::string afterID;
        const Answer after = Send(session, [&](CClientSession& s, int* p) {
            return s.Call(&GroupsInter::PostGroup, p, Group("After", 0), &afterID);
        });
        if (c.sessionHolds) {
            EXPECT_TRUE(Is(after, 0));
        } else {
            EXPECT_TRUE(Is(after, -1, -400, -401));
        }
        // The row must agree with the answer: a group named After exists only if the session held.
        EXPECT_EQ(c.sessionHolds ? 1 : 0, EntityCount("Grouping", "Name = 'After'"));

        // `afterID` stays empty when the request was refused, and std::stoi would throw on it, so
        // empty IDs are passed over.
        for (const std::string& g : {groupID, afterID}) {
            if (!g.empty()) {
                EXPECT_TRUE(GetGroupManager()->DeleteGroup(std::stoi(g)));
            }
        }
        // The two deleting cases have already removed this ID, so it is looked up before it is
        // deleted.
        if (users->GetUserByID(id) != nullptr) {
            EXPECT_TRUE(users->DeleteUser(id));
        }
    }
}

// Lets queued login tasks run and their results reach this thread.
void SettleLogins()
{
    // Each round waits for the work thread to run out of tasks and then handles the events that
    // came back to this thread. Several rounds also cover work that is queued while the events are
    // handled.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(GetLogicalWorkThread()->WaitForIdle(TestSupport::ScaledMs(10000)));
        QCoreApplication::processEvents();
    }
}

// Holds the logic work loop, so that login tasks stay queued until Release.
class WorkLoopHold
{
public:
    // Posts a task that waits on a future and so occupies the loop. The constructor does not wait
    // for the task to start; tasks posted later simply queue up behind it.
    WorkLoopHold()
    {
        struct Hold : Base::CTask
        {
            // A shared_future is copied into the task, so the task keeps the shared state alive by
            // itself and does not depend on this object's memory.
            explicit Hold(std::shared_future<void> f) : released(f) {}
            void Run() override { released.wait(); }
            std::shared_future<void> released;
        };
        GetLogicalWorkThread()->PostTask(new Hold(m_release.get_future().share()));
    }
    // Releases on every way out, including a failed ASSERT, because otherwise the loop would stay
    // blocked for the tests that follow.
    ~WorkLoopHold() { Release(); }
    void Release()
    {
        // A promise can be set only once, and a second set_value throws. The flag lets a test call
        // Release and still run the destructor afterwards.
        if (!m_done) {
            m_done = true;
            m_release.set_value();
        }
    }

private:
    // The constructor takes its future, which is possible only once for a promise.
    std::promise<void> m_release;
    bool m_done = false;
};

// Counts the login tasks that are queued for a server. The work loop is held while counting, since
// a task that has already run would no longer be in the count.
TEST_F(ProtocolTest, StorageServerLogsInAgainOnlyWhenItsLoginChanges)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    WorkLoopHold hold;
    devices::storage::XmlStorage nvr = Nvr("nvr-login", "10.9.9.8");
    std::string id;
    ASSERT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Post, p, nvr, &id); }), 0));
    auto server = GetStorageServerManager()->GetStorageServer(std::stoi(id));
    ASSERT_TRUE(server);
    EXPECT_EQ(1u, server->GetQueuedLoginCount()); // the new server's login
    // Must come before SettleLogins, which waits for the work loop to be idle and would run into
    // its time limit while the loop is held.
    hold.Release();
    SettleLogins();
    ASSERT_EQ(0u, server->GetQueuedLoginCount());
    // Holds the loop a second time, with an empty queue, so that the counts below come only from
    // the two changes.
    WorkLoopHold again;

    nvr.name.SetData("renamed"); // login data as before
    // The empty password keeps the stored one, so the login data is the same as before and no
    // login is queued.
    nvr.password.SetData("");
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Put, p, id, nvr); }), 0));
    EXPECT_EQ(0u, server->GetQueuedLoginCount());

    nvr.port.SetData(8001);
    // A new port is a change of login data, and such a change is accepted only with the password,
    // so it has to be sent again here.
    nvr.password.SetData("nvr-pass");
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Put, p, id, nvr); }), 0));
    EXPECT_EQ(1u, server->GetQueuedLoginCount());
    EXPECT_EQ("nvr-pass", server->GetLoginInfo().password);
    // The queued login must be able to run before the server is deleted; SettleLogins then brings
    // its result back to this thread.
    again.Release();
    SettleLogins();
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&Storage::Delete, p, id); }), 0));
}

// ---- callers ----------------------------------------------------------------------------------------

TEST_F(ProtocolTest, CallersWithoutLoginOrRightChangeNothing)
{
    // Never logged in. Together with the failed login below it must get -401, while a logged-in
    // user without the right gets -403.
    CClientSession anonymous;
    CClientSession failed;
    security::XmlLoginResult result;
    int pair[2] = {0, 0};
    // The login fails, but the session object stays usable and must behave like one that never
    // tried.
    EXPECT_EQ(-1, FromPeerThread([&] { return failed.Login("admin", "wrong", &result, pair); }));
    CClientSession viewer = LoggedIn("viewer", kOperatorPassword);
    CClientSession grouper = LoggedIn("grouper", kOperatorPassword);

    // Taken after the logins and before the refused requests, so that the count at the end shows
    // whether a user slipped in.
    const int users = SystemCount("User");
    struct Case
    {
        const char* what;
        CClientSession* session;
        int category;
        int code;
    };
    const Case cases[] = {
        {"no login", &anonymous, -400, -401},
        {"failed login", &failed, -400, -401},
        {"no right", &viewer, -400, -403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string id;
        EXPECT_TRUE(
            Is(Send(*c.session, [&](CClientSession& s,
                                    int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("Intruder", 0), &id); }),
               -1, c.category, c.code));
        // Reading is refused as well, so these callers do not learn the names of the groups.
        groups::XmlGroupList groupsRead;
        EXPECT_TRUE(Is(Send(*c.session, [&](CClientSession& s,
                                            int* p) { return s.Call(&GroupsInter::GetGroupList, p, &groupsRead); }),
                       -1, c.category, c.code));
        security::XmlUser user;
        user.name.SetData("intruder");
        user.password.SetData("x");
        user.role.SetData(UserRole::Administrator);
        EXPECT_TRUE(Is(
            Send(*c.session, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PostUser, p, user, &id); }),
            -1, c.category, c.code));
        EXPECT_TRUE(
            Is(Send(*c.session, [&](CClientSession& s,
                                    int* p) { return s.Call(&StreamMedia::Post, p, Sms("s", "10.1.1.1", 554), &id); }),
               -1, c.category, c.code));
        // Three create requests shared this string. Empty at the end means that none of them
        // handed out an ID.
        EXPECT_TRUE(id.empty());
    }
    EXPECT_EQ(0, EntityCount("Grouping"));
    EXPECT_EQ(0, EntityCount("SMS"));
    EXPECT_EQ(users, SystemCount("User"));

    // The group right opens the groups only.
    std::string id;
    EXPECT_TRUE(
        Is(Send(grouper, [&](CClientSession& s,
                             int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("Permitted", 0), &id); }),
           0));
    // The right to manage groups does not extend to users, so the request is refused with -403 and
    // user 1 is left alone.
    EXPECT_TRUE(Is(Send(grouper, [&](CClientSession& s,
                                     int* p) { return s.Call(&SecurityInter::DeleteUser, p, std::string("1")); }),
                   -1, -400, -403));
    EXPECT_TRUE(
        Is(Send(grouper, [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteGroup, p, id); }), 0));
}

// Follows the throttle through its whole course: a wrong password starts a delay, attempts within
// it are turned away, a further failure lengthens it, and a correct login clears it.
TEST_F(ProtocolTest, FailedLoginsAreThrottledAndAnswer526)
{
    // Delays long enough to be seen on a loaded machine; the short ones of the other tests afterwards.
    const std::chrono::milliseconds firstDelay = TestSupport::Scaled(std::chrono::milliseconds(1000));
    // The second value is the cap, four times the first delay, which leaves room for the second
    // delay to grow visibly.
    GetLoginThrottle().SetDelays(firstDelay, 4 * firstDelay);
    struct Restore
    {
        // In a destructor so that the short delays return even when an ASSERT leaves the test
        // early. Other tests would otherwise run with the long ones.
        ~Restore() { GetLoginThrottle().SetDelays(std::chrono::milliseconds(20), std::chrono::milliseconds(80)); }
    } restore;
    CClientSession session;
    security::XmlLoginResult result;
    int pair[2] = {0, 0};
    EXPECT_EQ(-1, FromPeerThread([&] { return session.Login("viewer", "bad", &result, pair); }));
    // A wrong password is reported twice: the login result carries 401 with its text, and the pair
    // carries (0, 526).
    EXPECT_EQ(401, result.statusCode.Data());
    EXPECT_EQ("Unauthorized", result.statusText.Data());
    EXPECT_EQ(0, pair[0]);
    EXPECT_EQ(526, pair[1]);
    EXPECT_FALSE(session.Caller().loggedIn);

    // Within the delay an attempt is answered at once and no password is
    // checked, not even the right one.
    CLoginThrottle& throttle = GetLoginThrottle();
    // What is left of the delay now, so a little less than the full first delay. It is the value
    // that the second delay must exceed.
    const auto first = throttle.PendingDelay("viewer", "");
    EXPECT_GT(first.count(), 0);
    security::XmlLoginResult early;
    EXPECT_EQ(-1, FromPeerThread([&] { return session.Login("viewer", kOperatorPassword, &early, pair); }));
    // 429 and not 401 shows that the attempt was turned away by the delay. The password is right
    // this time, so a check of it would have let the user in.
    EXPECT_EQ(429, early.statusCode.Data());
    EXPECT_EQ("too many wrong passwords for this name from this address: try again in " +
                  std::to_string(early.retryAfterSeconds.Data()) + " s",
              early.statusText.Data());
    EXPECT_GE(early.retryAfterSeconds.Data(), 1);
    // The remaining time is rounded up to whole seconds. With a first delay of 1000 ms the limit
    // is (1000 + 999) / 1000 = 1, and with 1500 ms it is 2.
    EXPECT_LE(early.retryAfterSeconds.Data(), (firstDelay.count() + 999) / 1000);
    EXPECT_EQ(networkcomm::kTooManyRequestsCategory, pair[0]);
    EXPECT_EQ(networkcomm::kTooManyRequestsCode, pair[1]);
    EXPECT_FALSE(session.Caller().loggedIn);
    // The delay belongs to the name that failed, so another name has none.
    EXPECT_EQ(0, throttle.PendingDelay("nobody", "").count());

    // Each failure after a delay makes the next one longer, up to the cap.
    const auto delayOver = [&] {
        // Polls until nothing is left of the delay, for at most ten seconds. An attempt made
        // earlier would be answered 429 and would not test the password.
        return TestSupport::PollUntil([&] { return throttle.PendingDelay("viewer", "").count() == 0; },
                                      std::chrono::seconds(10), std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(delayOver());
    // The return value is not needed, since the 401 checked next shows that the password was
    // tested and found wrong.
    FromPeerThread([&] { return session.Login("viewer", "bad", &result, pair); });
    EXPECT_EQ(401, result.statusCode.Data());
    EXPECT_GT(throttle.PendingDelay("viewer", ""), first);

    // Once it has run out, the right password gets in and clears the count.
    ASSERT_TRUE(delayOver());
    EXPECT_EQ(0, FromPeerThread([&] { return session.Login("viewer", kOperatorPassword, &result, pair); }));
    EXPECT_EQ(200, result.statusCode.Data());
    EXPECT_EQ("OK", result.statusText.Data());
    EXPECT_TRUE(session.Caller().loggedIn);
    // No delay remains after the correct login, although the two failures before it had built one
    // up.
    EXPECT_EQ(0, throttle.PendingDelay("viewer", "").count());
}

// ---- time-out ------------------------------------------------------------------------------------------

TEST_F(ProtocolTest, TimedOutRequestIsNeverApplied)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    // Lowered after the login, so that only the request under test has the short limit.
    SetRequestTimeout(100);
    Answer a{0, {0, 0}};
    std::string id;
    // The GUI thread is busy (not running its event loop) past the time-out.
    std::thread peer([&] { a.rc = admin.Call(&GroupsInter::PostGroup, a.pair, Group("Late", 0), &id); });
    // Joining directly, and not through FromPeerThread, keeps this thread away from its event loop
    // until the peer has given up. The answer is then (-100, -104).
    peer.join();
    EXPECT_TRUE(Is(a, -1, -100, -104));
    EXPECT_TRUE(id.empty());

    // The queued request reaches the GUI thread now and changes nothing.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Both the table and the model are checked, because the client was told that the request
    // failed and must be able to send it again without creating the group twice.
    EXPECT_EQ(0, EntityCount("Grouping"));
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("Late"));
}

TEST_F(ProtocolTest, RequestTakenByTheGuiThreadIsAnsweredInFull)
{
    // A request the GUI thread has begun cannot be abandoned any more.
    Base::CScopedRefptr<CCreateGroupInterrupted> request(new CCreateGroupInterrupted("x", 0));
    // Beginning and abandoning exclude each other, and the first one wins. Here the request has
    // begun, so Abandon returns false and the waiting side has to take the real answer.
    EXPECT_TRUE(request->BeginPerform());
    EXPECT_FALSE(request->Abandon());
    Base::CScopedRefptr<CCreateGroupInterrupted> abandoned(new CCreateGroupInterrupted("y", 0));
    // The other order: once the request is given up, BeginPerform returns false and the work is
    // not done.
    EXPECT_TRUE(abandoned->Abandon());
    EXPECT_FALSE(abandoned->BeginPerform());
}

// ---- hub slots -----------------------------------------------------------------------------------------

TEST_F(ProtocolTest, CameraChangeAppliesEverySettingAndReportsTheFailure)
{
    // Checks two things on one camera: a change with one bad setting, and a deletion asked for by
    // a plug-in thread through the hub.
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    std::string groupID, cameraID;
    ASSERT_TRUE(Is(Send(admin, [&](CClientSession& s,
                                   int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("Yard", 0), &groupID); }),
                   0));
    ASSERT_TRUE(Is(Send(admin,
                        [&](CClientSession& s, int* p) {
                            return s.Call(&GroupsInter::PostCamera, p, groupID,
                                          Camera(PsiaID(1001, kPid).ToString(), 0), &cameraID);
                        }),
                   0));

    // Four settings, with the bad one second in line, so that the row shows whether the ones after
    // it were still applied.
    groups::XmlCamera change;
    change.name.SetData("Fence");
    change.streamType.SetData(7); // no such stream type
    change.protocolType.SetData(1);
    change.streamMediaServer.SetData("42");
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s,
                                   int* p) { return s.Call(&GroupsInter::PutCamera, p, groupID, cameraID, change); }),
                   -1, 0, 3));
    // The name, the protocol type and the server are stored although the answer is an error. Only
    // the stream type keeps its old value 0.
    EXPECT_EQ(1, EntityCount("Camera", "Name = 'Fence' AND StreamType = 0 AND ProtocolType = 1 AND SMSID = 42"));

    groups::XmlCamera read;
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s,
                                   int* p) { return s.Call(&GroupsInter::GetCamera, p, groupID, cameraID, &read); }),
                   0));
    EXPECT_EQ("Fence", read.name.Data());
    EXPECT_EQ(PsiaID(1001, kPid).ToString(), read.channel.Data());
    // The device is worked out from the channel: channel 1001 of the plug-in belongs to its device
    // 1.
    EXPECT_EQ(PsiaID(1, kPid).ToString(), read.device.Data());
    EXPECT_EQ("42", read.streamMediaServer.Data());

    // A plug-in thread asks for the camera to go (group and camera IDs).
    std::thread([&] { m_hub.DeleteCamera(std::stoi(groupID), std::stoi(cameraID)); }).join();
    // The call from the other thread has returned, but it only queued the deletion. The row is
    // still there until this thread handles its events.
    EXPECT_EQ(1, EntityCount("Camera"));
    QCoreApplication::processEvents();
    EXPECT_EQ(0, EntityCount("Camera"));
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteGroup, p, groupID); }), 0));
}

// When the database refuses to remove a right, the client must get an error and the right must
// still be stored. The same request then succeeds once the table accepts it.
TEST_F(ProtocolTest, RightsChangeTheStoreRefusesIsAnsweredAnErrorAndTheRightStays)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    security::XmlUser user;
    user.name.SetData("grouped");
    user.password.SetData("Gr0uped-pass");
    user.role.SetData(UserRole::Operator);
    user.permission.groupManagement.SetData(1);
    std::string userID;
    ASSERT_TRUE(Is(
        Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PostUser, p, user, &userID); }), 0));
    // Picks out the group management row of this one user and is used before, during and after the
    // refusal.
    const std::string groupRight =
        "UserID = " + userID + " AND PermissionType = " + std::to_string(Permission::GroupManagement);
    ASSERT_EQ(1, SystemCount("UserPermission", groupRight));

    // The table refuses the change, as a full disk would.
    ASSERT_TRUE(GetSystemDBConn()->Execute("CREATE TEMP TRIGGER RefuseRights BEFORE DELETE ON UserPermission "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Differs from the stored user only in the right that is taken away, so removing that row is
    // what runs into the trigger.
    security::XmlUser without = user;
    without.password.SetData("");
    without.permission.groupManagement.SetData(0);
    // Kept in a variable so that the trigger is dropped before anything is asserted. The trigger
    // sits on the shared connection and would disturb later changes if the test ended first.
    const bool refused =
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PutUser, p, userID, without); }),
           -1, 0, 1);
    ASSERT_TRUE(GetSystemDBConn()->Execute("DROP TRIGGER RefuseRights"));
    EXPECT_TRUE(refused);
    EXPECT_EQ(1, SystemCount("UserPermission", groupRight));

    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PutUser, p, userID, without); }),
           0));
    // The same request works now, which shows that the earlier error came from the table and not
    // from the request.
    EXPECT_EQ(0, SystemCount("UserPermission", groupRight));
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::DeleteUser, p, userID); }), 0));
}

// A change that sends the user's present name must not count as a clash with that very user.
TEST_F(ProtocolTest, UserKeepsItsOwnNameOnChange)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    int viewerID = -1;
    // Also yields the ID of viewer, which the request needs as text.
    ASSERT_TRUE(GetConfigManager()->GetUserConfig()->CheckPassword(viewerID, "viewer", kOperatorPassword));
    security::XmlUser same;
    same.name.SetData("viewer");
    // No password is set in this request, so the stored one must be kept; the login below proves
    // it.
    same.role.SetData(UserRole::Operator);
    same.permission.preview.Add("3");
    EXPECT_TRUE(
        Is(Send(admin, [&](CClientSession& s,
                           int* p) { return s.Call(&SecurityInter::PutUser, p, std::to_string(viewerID), same); }),
           0));
    EXPECT_EQ(1, SystemCount("UserPermission", "UserID = " + std::to_string(viewerID) + " AND PermissionType = 1"));
    LoggedIn("viewer", kOperatorPassword); // the password was kept

    // The name in the request is a valid one, but no user has this ID, so the answer is 525.
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s,
                                   int* p) { return s.Call(&SecurityInter::PutUser, p, std::string("9999"), same); }),
                   -1, 0, 525));
}

// A text is compared with the existing ones in the form it would be stored in. Without that, two
// names that look different in the request could end up as the same stored name.
TEST_F(ProtocolTest, IncomingTextsAreCheckedAsTheyWillBeStored)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    // As long as the name field allows. With "tail" added, the part that fits is this same text,
    // so the longer name clashes with the group created here.
    const std::string long64(64, 'g');
    std::vector<std::string> groupIDs(2);
    std::string smsID;
    ASSERT_TRUE(
        Is(Send(admin, [&](CClientSession& s,
                           int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("Dup", 0), &groupIDs[0]); }),
           0));
    ASSERT_TRUE(
        Is(Send(admin, [&](CClientSession& s,
                           int* p) { return s.Call(&GroupsInter::PostGroup, p, Group(long64, 0), &groupIDs[1]); }),
           0));
    ASSERT_TRUE(
        Is(Send(admin, [&](CClientSession& s,
                           int* p) { return s.Call(&StreamMedia::Post, p, Sms("main", "10.0.0.5", 554), &smsID); }),
           0));
    const int users = SystemCount("User");

    // Each text stores as one that exists: a C-string field ends at the NUL, a long one is cut.
    const std::string nul("\0x", 2);
    security::XmlUser user;
    // Gives "viewer", a NUL and "x". The string above is built with an explicit length of 2,
    // because a plain literal would end at the NUL and leave nothing to test. The answer is 529,
    // for a name that is not allowed, and not 528 for a name in use.
    user.name.SetData("viewer" + nul);
    user.password.SetData("An0ther-pass");
    user.role.SetData(UserRole::Operator);
    std::string id;
    struct Case
    {
        const char* what;
        std::function<int(CClientSession&, int*)> request;
        // Only the code varies; the return value is -1 and the category 0 in all of these cases.
        int code;
    };
    const Case cases[] = {
        {"group name with a NUL",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PostGroup, p, Group("Dup" + nul, 0), &id); },
         210},
        {"group name past its field",
         [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::PostGroup, p, Group(long64 + "tail", 0), &id); },
         210},
        {"group renamed to a name with a NUL",
         [&](CClientSession& s, int* p) {
             // Renames the long-named group to a text that ends as "Dup", which the first group
             // holds already.
             return s.Call(&GroupsInter::PutGroup, p, groupIDs[1], Group("Dup" + nul, 0));
         },
         210},
        {"stream media server address with a NUL",
         [&](CClientSession& s, int* p) {
             return s.Call(&StreamMedia::Post, p, Sms("other", "10.0.0.5" + nul, 554), &id);
         },
         108},
        {"user name with a NUL",
         [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PostUser, p, user, &id); }, 529},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Is(Send(admin, c.request), -1, 0, c.code));
        // The four create cases share this string, and a refused request must not put an ID in it.
        EXPECT_TRUE(id.empty());
    }
    EXPECT_EQ(2, EntityCount("Grouping"));
    EXPECT_EQ(1, EntityCount("SMS"));
    EXPECT_EQ(users, SystemCount("User"));

    for (const std::string& g : groupIDs)
        EXPECT_TRUE(
            Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::DeleteGroup, p, g); }), 0));
    EXPECT_TRUE(Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&StreamMedia::Delete, p, smsID); }), 0));
}

// Tries each name both for a new user and as the new name of viewer. Control characters, invisible
// characters and empty names are refused, and so are names that differ from another user's only by
// case or a trailing blank.
TEST_F(ProtocolTest, UserNamesFollowTheRuleOfTheAccountDialog)
{
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    const int users = SystemCount("User");
    const struct
    {
        const char* what;
        std::string name;
        // 529 means that the name itself is not allowed, 528 that it counts as the name of another
        // user.
        int code;
    } cases[] = {
        {"a line break, which would forge a log line", "eve\nadmin", 529},
        {"a carriage return", "\r", 529},
        {"a right-to-left override", "ad\xE2\x80\xAEmin", 529},
        {"a zero width space", "ad\xE2\x80\x8Bmin", 529},
        {"empty", "", 529},
        {"another user's name with a blank", "admin ", 528},
        {"another user's name in capitals", "VIEWER", 528},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        security::XmlUser user;
        user.name.SetData(c.name);
        user.password.SetData("An0ther-pass");
        user.role.SetData(UserRole::Operator);
        std::string id;
        EXPECT_TRUE(
            Is(Send(admin, [&](CClientSession& s, int* p) { return s.Call(&SecurityInter::PostUser, p, user, &id); }),
               -1, 0, c.code));
        // Nor may a user be renamed so.
        int viewerID = -1;
        // Runs in every round, so it also shows that the refused rename of the round before
        // changed neither the name nor the password of viewer.
        ASSERT_TRUE(GetConfigManager()->GetUserConfig()->CheckPassword(viewerID, "viewer", kOperatorPassword));
        // For viewer itself this is its own name in capitals and no clash with another user, so
        // that rename is left out.
        if (c.name != "VIEWER") {
            EXPECT_TRUE(Is(
                Send(admin, [&](CClientSession& s,
                                int* p) { return s.Call(&SecurityInter::PutUser, p, std::to_string(viewerID), user); }),
                -1, 0, c.code));
        }
    }
    EXPECT_EQ(users, SystemCount("User"));
    LoggedIn("viewer", kOperatorPassword);
}

// A name past the byte limit is cut before it is compared. It is refused if the cut form belongs
// to someone else, and accepted if it is free or already the user's own.
TEST_F(ProtocolTest, UserNameIsCheckedAsItWouldBeStored)
{
    // Names are stored cut to their byte limit; a longer one that cuts to
    // another user's name is that name.
    CUserConfig* users = GetConfigManager()->GetUserConfig();
    // Fills the limit exactly, so longName + "tail" is cut back to this same text.
    const std::string longName(CUserConfig::kMaxNameBytes, 'n');
    CUser* holder = users->AddUser(longName, kOperatorPassword, UserRole::Operator).User();
    CUser* target = users->AddUser("renamed-target", kOperatorPassword, UserRole::Operator).User();
    ASSERT_NE(nullptr, holder);
    ASSERT_NE(nullptr, target);
    // The IDs are taken once here, for the requests and for the deletion at the end.
    const int holderID = holder->GetID();
    const int targetID = target->GetID();
    CClientSession admin = LoggedIn("admin", kAdminPassword);

    struct Case
    {
        const char* what;
        std::string name;
        int rc;
        int code;
        // The name expected in the configuration after the request: the old one after a refusal,
        // the cut one after a success.
        std::string storedAfter;
    };
    // The second case stores the letter m repeated up to the limit and drops the "x". The third
    // sends the same letters with "y", which cuts to the name the user now has and must not be
    // refused as taken.
    const Case cases[] = {
        {"another user's name past the limit", longName + "tail", -1, 528, "renamed-target"},
        {"its own name past the limit", std::string(CUserConfig::kMaxNameBytes, 'm') + "x", 0, 0,
         std::string(CUserConfig::kMaxNameBytes, 'm')},
        {"the same again", std::string(CUserConfig::kMaxNameBytes, 'm') + "y", 0, 0,
         std::string(CUserConfig::kMaxNameBytes, 'm')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        security::XmlUser change;
        change.name.SetData(c.name);
        change.role.SetData(UserRole::Operator);
        EXPECT_TRUE(Is(
            Send(admin, [&](CClientSession& s,
                            int* p) { return s.Call(&SecurityInter::PutUser, p, std::to_string(targetID), change); }),
            c.rc, 0, c.code));
        UserInfo info;
        ASSERT_TRUE(users->GetUserInfo(info, targetID));
        EXPECT_EQ(c.storedAfter, info.Name);
    }
    EXPECT_TRUE(users->DeleteUser(targetID));
    EXPECT_TRUE(users->DeleteUser(holderID));
}

// ---- the library's own answers ------------------------------------------------------------------------

TEST_F(ProtocolTest, StoppedServerOrMissingHandlerAnswersAtOnce)
{
    // The answers checked here come when the server is stopped, after it is started again, and
    // when no handler is registered. The server and the handlers are shared, so the test must
    // leave both in place.
    CClientSession admin = LoggedIn("admin", kAdminPassword);
    groups::XmlGroupList list;
    auto listGroups = [&](CClientSession& s, int* p) { return s.Call(&GroupsInter::GetGroupList, p, &list); };

    // The session is still held by the client, but the request is answered as not running and does
    // not wait for the time-out.
    NetworkCommSvr::Stop();
    EXPECT_TRUE(Is(Send(admin, listGroups), -1, kNotRunningCategory, kNotRunningCode));
    int port = -1;
    ASSERT_TRUE(NetworkCommSvr::Start(port));
    // A restart ends every session.
    EXPECT_TRUE(Is(Send(admin, listGroups), -1, kNotLoggedInCategory, kNotLoggedInCode));
    // The old session is of no use after the restart, so a new login replaces it before the next
    // part.
    admin = LoggedIn("admin", kAdminPassword);

    // A null handler removes the group handlers. The request then gets the same (-300, -301) as
    // one that is not supported.
    groups::RegisterGroupsInter(nullptr);
    EXPECT_TRUE(Is(Send(admin, listGroups), -1, -300, -301));
    // Puts the handlers back, for the request below and for the tests that run afterwards.
    GetPSIACommSet().Register();
    EXPECT_TRUE(Is(Send(admin, listGroups), 0));
}

// ---- identifiers and permission XML -------------------------------------------------------------------

TEST(PsiaIDTest, StringFormRoundTrips)
{
    EXPECT_EQ("12", PsiaID(12).ToString());
    EXPECT_EQ("12:Enc", PsiaID(12, "Enc").ToString());
    // Only the first colon separates number and text, so "34:Enc:x" gives 34 and "Enc:x", and the
    // text may contain colons itself.
    const PsiaID parsed("34:Enc:x");
    EXPECT_EQ(34u, parsed.Number());
    EXPECT_EQ("Enc:x", parsed.Text());
    // Refused are an empty text, one that does not start with a digit, a colon with no text after
    // it, a sign, a number too large for the field, and a trailing blank.
    for (const char* bad : {"", "x1", "1:", "-1", "99999999999", "1 "})
        EXPECT_FALSE(PsiaID(std::string(bad)).IsValid()) << bad;
    // -1 becomes the largest unsigned value, is written as digits without a sign, and comes back
    // as -1, although the text "-1" itself is not valid.
    EXPECT_EQ(-1, static_cast<int>(PsiaID(PsiaID(static_cast<unsigned>(-1)).ToString()).Number()));
}

TEST(PermissionXmlTest, RoundTripDropsUnplacedTypesInFixedOrder)
{
    // Ten entries in mixed order. Types 6, 11 and 999 have no place in the XML, so seven are left
    // after the round trip.
    const std::vector<UserPermissionInfo> written = {
        {Permission::UserManagement, -1, -1, ""},
        {Permission::Broadcast, 3, 0, "Enc"},
        {6, 9, -1, ""},
        {Permission::BackupLocalRecord, 8, 5, "ignored"},
        {11, 9, -1, ""},
        {Permission::Preview, 7, -1, ""},
        {Permission::DeviceParamConfig, 4, 1, "Dec"},
        {Permission::SendEmail, -1, -1, ""},
        {Permission::Preview, 2, -1, ""},
        {999, 1, 1, ""},
    };
    security::XmlUser xml;
    PermissionsToXml(written, xml.permission);
    std::vector<UserPermissionInfo> read;
    PermissionsFromXml(xml.permission, read);
    // The order follows the types in the XML and not the input, but within one type the input
    // order is kept: Preview 7 stays before Preview 2. The entry {8, 5, "ignored"} comes back as
    // {8, -1, ""}, since only its first number is carried for that type.
    const std::vector<UserPermissionInfo> expected = {
        {Permission::Preview, 7, -1, ""},           {Permission::Preview, 2, -1, ""},
        {Permission::BackupLocalRecord, 8, -1, ""}, {Permission::DeviceParamConfig, 4, 1, "Dec"},
        {Permission::Broadcast, 3, 0, "Enc"},       {Permission::SendEmail, -1, -1, ""},
        {Permission::UserManagement, -1, -1, ""},
    };
    EXPECT_EQ(expected, read);

    // Malformed identifiers are dropped.
    security::XmlUser odd;
    // "abc" has no number to read. The broadcast entry below it has a number but an empty text,
    // and it is dropped too.
    odd.permission.preview.Add("abc");
    odd.permission.broadcast.Add(1, "");
    // `read` still holds the seven entries from above, so the empty result also shows that the
    // function replaces the content and does not append to it.
    PermissionsFromXml(odd.permission, read);
    EXPECT_TRUE(read.empty());
}

} // namespace
