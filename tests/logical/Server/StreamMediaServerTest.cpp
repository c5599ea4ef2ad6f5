/*
 * Runs the stream media server list of CSMSManager against the SMS table and checks return values,
 * error codes, stored rows and notifications side by side. Tests share the one manager behind
 * GetSMSManager, so the fixture empties the table before loading and unloads again afterwards.
 * Changes go in through the manager or a ServerRef, and the results are read back from the object,
 * from SQL, or from the observers' recorded parameters. Notifications are delivered later than the
 * change that posts them, so a test drains them before it reads a recorder.
 */
#include <future>
#include <thread>

#include "tests/support/FakeEncodeGroups.h"
#include "tests/support/Slowdown.h"
#include "ServerTestSupport.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/SMSManager.h"

using namespace orka6300;
using namespace servertest;

namespace {

class ManagerRecorder : public ISMSManagerObserver, public Recorder<ISMSManagerObserver::Param>
{
public:
    void OnSMSManagerChanged(const Param& param) override { Record(param); }
};

class ServerRecorder : public IStreamMediaServerObserver, public Recorder<IStreamMediaServerObserver::Param>
{
public:
    void OnStreamMediaServerChanged(const Param& param) override { Record(param); }
};

class StreamMediaServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table must be emptied before Load, which would otherwise bring an earlier test's
        // rows into the list and shift the IDs the tests expect.
        dbtest::ClearTables(EntityDB(), {"SMS"});
        Manager()->Load();
        Manager()->AddObserver(&managerRecorder);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and is destroyed after TearDown, so the manager
        // must have let go of it by then.
        Manager()->RemoveObserverAndWait(&managerRecorder);
        Manager()->Unload();
        EXPECT_TRUE(DrainNotifications());
    }
    static CSMSManager* Manager() { return GetSMSManager(); }
    static CSMSManager::ServerRef Add(const std::string& name, const std::string& address, std::uint16_t port)
    {
        return Manager()->AddStreamMediaServer(name, address, port);
    }
    // Stands in for a restart. Load on a loaded manager reads nothing, so without the Unload the
    // rows would not be read again.
    void Reload()
    {
        Manager()->Unload();
        Manager()->Load();
    }

    ManagerRecorder managerRecorder;
};

TEST_F(StreamMediaServerTest, SixteenServersAtMostAndTheCountIsTestedFirst)
{
    // All sixteen share an address, so the ports 554 to 569 keep the address and port pairs
    // distinct.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(Add("sms" + std::to_string(i), "10.1.0.1", static_cast<std::uint16_t>(554 + i))) << i;
    EXPECT_EQ(16, RowCount("SMS"));

    // Invalid and duplicate arguments still get the limit's code.
    for (auto args :
         {std::make_tuple("x", "10.1.0.2", 554), std::make_tuple("", "", 0), std::make_tuple("dup", "10.1.0.1", 554)}) {
        // Below the limit these three would give success, code 3 and code 108 in turn. Getting 118
        // for each shows that the count is tested before the arguments and the pairs.
        EXPECT_FALSE(Add(std::get<0>(args), std::get<1>(args), static_cast<std::uint16_t>(std::get<2>(args))));
        EXPECT_EQ(118, LastCode());
    }

    // The limit is on the number of servers, not on the ID: deleting from the middle leaves 15, so
    // one more fits although the highest ID stays at 16.
    ASSERT_TRUE(Manager()->DeleteStreamMediaServer(3));
    EXPECT_TRUE(Add("again", "10.1.0.2", 554));
    EXPECT_EQ(16u, Manager()->GetStreamMediaServerCount());
}

TEST_F(StreamMediaServerTest, AddFailsWhenTheNextIDWouldPassTheLargestInt)
{
    // The row is written behind the loaded manager, whose list stays empty. Add still fails, so
    // the next ID comes from the table's highest ID, and 2147483647 + 1 does not fit an int. The
    // code is the same 118 as for a full list.
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO SMS (ID, Name, Address, Port) VALUES (2147483647, 'last', 'x', 1)"));
    EXPECT_FALSE(Add("next", "10.1.0.9", 554));
    EXPECT_EQ(118, LastCode());
    EXPECT_EQ(1, RowCount("SMS"));
}

TEST_F(StreamMediaServerTest, AdditionChecksArgumentsAndAddressPortPairs)
{
    ASSERT_TRUE(Add("main", "10.1.0.1", 554));
    struct Case
    {
        const char* name;
        const char* address;
        std::uint16_t port;
        int code; // 0: accepted
    } cases[] = {
        {"", "10.1.0.9", 554, 3},     {"n", "", 554, 3},
        {"n", "10.1.0.9", 0, 3},      {"other", "10.1.0.1", 554, 108},
        {"main", "10.1.0.1", 555, 0}, {"main", "10.1.0.2", 554, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a code left by the case before cannot satisfy the check.
        Base::Error::ClearLastError();
        CSMSManager::ServerRef server = Add(c.name, c.address, c.port);
        EXPECT_EQ(c.code == 0, server != nullptr) << c.name << " " << c.address << ":" << c.port;
        if (c.code != 0) {
            EXPECT_EQ(c.code, LastCode()) << c.name << " " << c.address << ":" << c.port;
        }
    }
    // The first server plus the two accepted cases; a refused Add leaves no row.
    EXPECT_EQ(3, RowCount("SMS"));
}

TEST_F(StreamMediaServerTest, RowsMatchAndHighestIDIsUsedAgain)
{
    CSMSManager::ServerRef first = Add("first", "media.example", 554);
    ASSERT_TRUE(first);
    EXPECT_EQ(1, first->GetID());
    CSMSManager::ServerRef second = Add("second", "10.1.0.2", 8554);
    ASSERT_TRUE(second);
    EXPECT_EQ(2, second->GetID());
    EXPECT_EQ("first", RowText("SELECT Name FROM SMS WHERE ID = 1"));
    EXPECT_EQ("media.example", RowText("SELECT Address FROM SMS WHERE ID = 1"));
    EXPECT_EQ(554, RowInt("SELECT Port FROM SMS WHERE ID = 1"));
    // Add takes no protocol, so a new row starts at 0.
    EXPECT_EQ(0, RowInt("SELECT Protocol FROM SMS WHERE ID = 1"));

    ASSERT_TRUE(Manager()->DeleteStreamMediaServer(2));
    EXPECT_EQ(0, RowCount("SMS", "ID = 2"));
    CSMSManager::ServerRef third = Add("third", "10.1.0.3", 554);
    ASSERT_TRUE(third);
    // The next ID is the highest in the table plus one. With 2 deleted the highest is 1, so 2 is
    // given out again.
    EXPECT_EQ(2, third->GetID());
}

TEST_F(StreamMediaServerTest, LongTextsAreCutAsTheRowStoresThem)
{
    // The server holds what a restart reads back, so checks never see a longer text.
    const std::string name(80, 'n');
    CSMSManager::ServerRef server = Add(name, "10.1.0.1", 554);
    ASSERT_TRUE(server);
    EXPECT_EQ(std::string(64, 'n'), server->GetName());
    EXPECT_EQ(std::string(64, 'n'), RowText("SELECT Name FROM SMS WHERE ID = 1"));
    // Before this the name comes from the object that Add built; afterwards it comes from the row.
    // Both must be the same 64 characters of the 80 passed in.
    Reload();
    EXPECT_EQ(std::string(64, 'n'), Manager()->GetStreamMediaServer(1)->GetName());
}

TEST_F(StreamMediaServerTest, ModifyChecksOnlyChangesAndPostsWhatChanged)
{
    CSMSManager::ServerRef a = Add("a", "10.1.0.1", 554);
    CSMSManager::ServerRef b = Add("b", "10.1.0.2", 554);
    ASSERT_TRUE(a && b);
    ServerRecorder recorder;
    a->AddObserver(&recorder);

    // Unchanged values succeed and post nothing, and the server's own pair does not count as a
    // duplicate.
    EXPECT_TRUE(a->Modify("a", "10.1.0.1", 554));
    EXPECT_FALSE(a->Modify("a", "10.1.0.2", 554));
    EXPECT_EQ(108, LastCode());
    EXPECT_FALSE(a->Modify("a", "10.1.0.1", 0));
    EXPECT_EQ(3, LastCode());
    EXPECT_EQ("10.1.0.1", a->GetAddress());
    ASSERT_TRUE(DrainNotifications());
    // Draining first makes an empty recorder mean that nothing was posted, not that delivery is
    // still pending. Neither the unchanged call nor the two refused ones may post.
    EXPECT_TRUE(recorder.Params().empty());

    EXPECT_TRUE(a->Modify("renamed", "10.1.0.1", 554));
    // Takes b's address but port 555, so the pair is still free.
    EXPECT_TRUE(a->Modify("renamed", "10.1.0.2", 555));
    EXPECT_TRUE(a->SetProtocol(1));
    EXPECT_TRUE(a->SetProtocol(1));
    ASSERT_TRUE(DrainNotifications());
    std::vector<IStreamMediaServerObserver::Param> params = recorder.Params();
    // Two Modify calls post kind 0 and the first SetProtocol posts kind 1. The second
    // SetProtocol(1) changes nothing, so it succeeds without a fourth entry.
    ASSERT_EQ(3u, params.size());
    EXPECT_EQ(a->GetID(), params[0].serverID);
    EXPECT_EQ(0, params[0].kind);
    EXPECT_EQ(1, params[2].kind);
    EXPECT_EQ("renamed", RowText("SELECT Name FROM SMS WHERE ID = 1"));
    EXPECT_EQ(555, RowInt("SELECT Port FROM SMS WHERE ID = 1"));
    EXPECT_EQ(1, RowInt("SELECT Protocol FROM SMS WHERE ID = 1"));
    // The recorder is local while the server can outlive this scope, so it must be unregistered
    // here.
    a->RemoveObserverAndWait(&recorder);
}

// Each change holds its server's change lock while it looks at every other
// server; two servers changed at once on two threads must both finish.
TEST_F(StreamMediaServerTest, ConcurrentModifyOfTwoServersDoesNotDeadlock)
{
    CSMSManager::ServerRef a = Add("a", "10.1.0.1", 1000);
    CSMSManager::ServerRef b = Add("b", "10.1.0.2", 1000);
    ASSERT_TRUE(a && b);
    // The port runs through 2000 to 2049 six times, so every call is a real change and goes
    // through the checks against the other server. The addresses differ, so equal ports on the two
    // threads never collide. Results are dropped because only finishing matters.
    auto churn = [](CSMSManager::ServerRef server, std::string address) {
        for (int i = 0; i < 300; ++i)
            static_cast<void>(server->Modify("s", address, static_cast<std::uint16_t>(2000 + i % 50)));
    };
    auto first = std::async(std::launch::async, churn, a, "10.1.0.1");
    auto second = std::async(std::launch::async, churn, b, "10.1.0.2");
    ASSERT_EQ(std::future_status::ready, first.wait_for(TestSupport::Scaled(std::chrono::seconds(60))));
    ASSERT_EQ(std::future_status::ready, second.wait_for(TestSupport::Scaled(std::chrono::seconds(60))));
}

TEST_F(StreamMediaServerTest, DeletionInvalidatesAndNotifies)
{
    CSMSManager::ServerRef server = Add("a", "10.1.0.1", 554);
    ASSERT_TRUE(server);
    // An unknown ID is refused and posts nothing, as the count of two below confirms.
    EXPECT_FALSE(Manager()->DeleteStreamMediaServer(42));
    EXPECT_TRUE(Manager()->DeleteStreamMediaServer(server->GetID()));
    EXPECT_FALSE(server->IsValid());
    // The reference keeps the object alive after deletion: it turns invalid, but its name and ID
    // can still be read.
    EXPECT_EQ("a", server->GetName());
    // Copied because the reference is released before the recorded parameters are compared.
    const int id = server->GetID();
    EXPECT_FALSE(Manager()->GetStreamMediaServer(id));
    server = nullptr; // the destroy task waits for the last holder
    ASSERT_TRUE(DrainNotifications());
    std::vector<ISMSManagerObserver::Param> params = managerRecorder.Params();
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ(0, params[0].kind);
    EXPECT_EQ(1, params[1].kind);
    EXPECT_EQ(id, params[1].serverID);
}

// A holder of a deleted server must not change the row of the server that
// takes its ID next.
TEST_F(StreamMediaServerTest, ADeletedServerLeavesTheRowOfItsIDAlone)
{
    ASSERT_TRUE(Add("a", "10.1.0.1", 554));
    CSMSManager::ServerRef deleted = Add("b", "10.1.0.2", 554);
    ASSERT_TRUE(deleted);
    ASSERT_TRUE(Manager()->DeleteStreamMediaServer(2));
    CSMSManager::ServerRef again = Add("c", "10.1.0.3", 554);
    ASSERT_TRUE(again);
    // The test depends on this: unless the new server really takes ID 2, the row checks below
    // would prove nothing about the stale holder.
    ASSERT_EQ(2, again->GetID());

    // The return values are ignored on purpose; what counts is that the row with ID 2 keeps the
    // values of "c".
    static_cast<void>(deleted->Modify("stale", "10.1.0.4", 555));
    static_cast<void>(deleted->SetProtocol(3));
    EXPECT_EQ("c", RowText("SELECT Name FROM SMS WHERE ID = 2"));
    EXPECT_EQ("10.1.0.3", RowText("SELECT Address FROM SMS WHERE ID = 2"));
    EXPECT_EQ(554, RowInt("SELECT Port FROM SMS WHERE ID = 2"));
    EXPECT_EQ(0, RowInt("SELECT Protocol FROM SMS WHERE ID = 2"));
}

TEST_F(StreamMediaServerTest, LoadKeepsAscendingIDOrderAndLoadsOnce)
{
    // Inserted with 5 before 2, so the ascending order checked below cannot come from the order of
    // insertion.
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO SMS (ID, Name, Address, Port, Protocol) VALUES "
                                    "(5, 'e', '10.0.0.5', 554, 2), (2, 'b', '10.0.0.2', 554, 0)"));
    Manager()->Load(); // loaded already: nothing read
    EXPECT_EQ(0u, Manager()->GetStreamMediaServerCount());
    Reload();
    std::vector<CSMSManager::ServerRef> servers;
    EXPECT_TRUE(Manager()->GetStreamMediaServerList(servers));
    ASSERT_EQ(2u, servers.size());
    EXPECT_EQ(2, servers[0]->GetID());
    EXPECT_EQ(5, servers[1]->GetID());
    EXPECT_EQ(2, servers[1]->GetProtocol());
    StreamMediaServerStruct info = servers[1]->GetServerInfo();
    EXPECT_EQ("e", info.name);
    EXPECT_EQ("10.0.0.5", info.address);
}

// The callers clear a deleted server from every camera.
TEST_F(StreamMediaServerTest, NoCameraKeepsADeletedServer)
{
    entitytest::FakeEncodeGroups fake;
    CGroupManager* groups = fake.groups;
    auto& device = fake.encode.AddDevice(1, "dvr", 3, 0);
    CGroupManager::GroupRef group = groups->AddGroup("g", -1);
    ASSERT_TRUE(group);
    CSMSManager::ServerRef kept = Add("kept", "10.1.0.1", 554);
    CSMSManager::ServerRef gone = Add("gone", "10.1.0.2", 554);
    std::vector<CGroup::CameraRef> cameras;
    for (int i = 0; i < 3; ++i) {
        cameras.push_back(group->AddCamera(device.channels[i].get(), -1));
        ASSERT_TRUE(cameras.back());
        // Camera 0 gets the server that stays, cameras 1 and 2 the one to be deleted, so clearing
        // too much shows up as well as clearing too little.
        ASSERT_TRUE(cameras.back()->SetSMSID(i == 0 ? kept->GetID() : gone->GetID()));
    }

    const int goneID = gone->GetID();
    gone = nullptr;
    ASSERT_TRUE(Manager()->DeleteStreamMediaServer(goneID));
    // Clearing works by ID, so it can follow the deletion when the server is no longer in the
    // list. It must reset both the camera objects, to -1, and their rows.
    groups->ClearCamerasSMS(goneID);
    EXPECT_EQ(kept->GetID(), cameras[0]->GetSMSID());
    EXPECT_EQ(-1, cameras[1]->GetSMSID());
    EXPECT_EQ(-1, cameras[2]->GetSMSID());
    EXPECT_EQ(0, RowCount("Camera", "SMSID = " + std::to_string(goneID)));
    EXPECT_EQ(1, RowCount("Camera", "SMSID = " + std::to_string(kept->GetID())));

    // Camera references go first, then the group, both before the fake that supplies their manager
    // and channels is destroyed.
    cameras.clear();
    group = nullptr;
}

} // namespace
