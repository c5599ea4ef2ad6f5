// The logic layer's handlers reached through the protocol server by a real
// HTTP client, while this thread plays the GUI thread.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include "NetworkComm/XmlBody.h"
#include "logical/InitLogical/LogicalServices.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "tests/logical/Protocol/ProtocolEnvironment.h"
#include "tests/support/ProtocolClient.h"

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

class ProtocolHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallLogicalServices(&m_hub);
        SetRequestTimeout(30000);
    }

    void TearDown() override
    {
        SetRequestTimeout(30000);
        UninstallLogicalServices();
    }

    static std::string Base() { return "http://127.0.0.1:" + std::to_string(g_port); }

    // One request from a client thread while this thread runs the GUI loop.
    static Reply Send(CProtocolClient& client, const std::string& method, const std::string& target,
                      const std::string& body, const std::string& token)
    {
        return FromPeerThread([&] { return client.Send(method, target, body, token); });
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    CNetworkDataHub m_hub;
};

TEST_F(ProtocolHttpTest, RequestsAnswerAsTheirUserAndRightsAllow)
{
    CProtocolClient client(Base());
    const std::string admin = client.Login("admin", kAdminPassword);
    ASSERT_EQ(64u, admin.size());
    EXPECT_EQ("", client.Login("admin", "wrong"));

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

TEST_F(ProtocolHttpTest, ChangeAbandonedWhileTheGuiThreadIsBusyIsNeverApplied)
{
    CProtocolClient client(Base());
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

TEST_F(ProtocolHttpTest, StopUnderLoadReturnsAndAppliesNothingItAbandoned)
{
    std::atomic<bool> done(false);
    std::atomic<int> reads(0);
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&, i] {
            CProtocolClient client(Base());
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
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(0u, NetworkCommSvr::OpenConnections());
    done = true;
    for (std::thread& t : clients)
        t.join();
    Settle();
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("Load6"));
    EXPECT_FALSE(GetGroupManager()->FindGroupByName("Load7"));
    ASSERT_TRUE(NetworkCommSvr::Start(g_port));
}

} // namespace
