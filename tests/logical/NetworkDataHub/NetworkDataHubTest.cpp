// The hub's own paths on the GUI thread: an element whose device went away
// is deleted wherever it now is, and a create that fails hands the plug-in's
// object back.

#include <gtest/gtest.h>

#include <functional>

#include "Base/MessageLoop.h"
#include "logical/Config/ConfigManager.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/InitLogical/LogicalServices.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "logical/Server/LogicalWorkThread.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/Slowdown.h"

using namespace orka6300;

namespace {

// The fake encode manager is built with this ID and the create requests carry the same one, so the
// two must stay equal for a request to name that plug-in.
const char kPid[] = "EncodeDevicePlugin";

// The suite shares one program directory and database, while devices, hub and groups are new for
// each test. Rows a test leaves behind would reach the next one, so tests delete what they add.
// The fake managers are declared before the hub and the group references, so they are destroyed
// after them.
class NetworkDataHubTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The directory comes first and is deleted last, so it is there for as long as the threads
        // and managers below run.
        s_dir = new dbtest::ProgramDirEnvironment;
        s_dir->SetUp();
        ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start());
        GetLogicalWorkThread()->Start();
        GetConfigManager()->Init();
        GetGroupManager()->Load();
    }
    static void TearDownTestSuite()
    {
        // Undoes the start in reverse: the managers are shut down while the work thread and the
        // notify loop still run.
        GetGroupManager()->Unload();
        GetConfigManager()->UnInit();
        GetLogicalWorkThread()->Stop();
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        encoder = &encode.AddDevice(1, "Gate", 4, 2);
        decoder = &decode.AddDevice(2, "Wall", 2, 0);
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(&encode);
        GetDeviceManagerPluginRegistry()->SetDecodeDeviceManager(&decode);
        InstallLogicalServices(&hub);
        north = GetGroupManager()->AddGroup("North", -1);
        south = GetGroupManager()->AddGroup("South", -1);
        ASSERT_TRUE(north && south);
    }
    void TearDown() override
    {
        // The IDs are copied first because the references are dropped before the deletions, and a
        // null reference could no longer give its ID.
        const int ids[] = {north->GetID(), south->GetID()};
        north = nullptr;
        south = nullptr;
        for (int id : ids)
            static_cast<void>(GetGroupManager()->DeleteGroup(id));
        // Work the deletions posted to the notify loop has to finish while the hub and the fake
        // managers are still installed.
        ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000)));
        UninstallLogicalServices();
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(nullptr);
        GetDeviceManagerPluginRegistry()->SetDecodeDeviceManager(nullptr);
    }

    // Each element kind: its table, an add into North (the new element's ID)
    // and the plug-in's word that its device went away.
    struct Kind
    {
        // Used as the SQL table name in counts and in the trigger, and as the label in failure
        // traces.
        const char* table;
        // Gives -1 when the group returns no element, which the tests check before they use the
        // ID.
        std::function<int()> add;
        // Takes the group ID the plug-in names, then the element ID; that group need not be the
        // one that holds the element.
        std::function<void(int, int)> gone;
    };
    // The lambdas capture the fixture, not copies, so they read north and the devices when called
    // and must not outlive the test.
    std::vector<Kind> Kinds()
    {
        return {
            {"Camera",
             [&] {
                 auto camera = north->AddCamera(encode.GetChannel(1000), -1);
                 return camera ? camera->GetID() : -1;
             },
             [&](int group, int id) { hub.DeleteCamera(group, id); }},
            {"AlarmInputNode",
             [&] {
                 auto input = north->AddAlarmInput(encode.GetAlarmInput(1000), -1);
                 return input ? input->GetID() : -1;
             },
             [&](int group, int id) { hub.DeleteAlarmInput(group, id); }},
            {"DecodeOutputNode",
             [&] {
                 // The output is taken straight from the device's list, not through a manager call
                 // as the channel and the alarm input are, so the test counts this hand-out
                 // itself.
                 ++decoder->outputs[0]->handOuts;
                 auto output = north->AddDecodeOutput(decoder->outputs[0].get(), -1);
                 return output ? output->GetID() : -1;
             },
             [&](int group, int id) { hub.DeleteDecodeOutput(group, id); }},
        };
    }
    // Waits first, since an object may be handed back by work still queued on the loop. It looks
    // at the first channel, alarm input and output. A failed wait leaves just this helper, not the
    // calling test.
    void ExpectBalanced()
    {
        ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000)));
        EXPECT_TRUE(encoder->channels[0]->Balanced());
        EXPECT_TRUE(encoder->alarmInputs[0]->Balanced());
        EXPECT_TRUE(decoder->outputs[0]->Balanced());
    }

    // Counts rows across the whole table, whatever their group. The name is pasted into the SQL
    // unescaped, so pass a plain table name.
    static int Count(const std::string& table)
    {
        return dbtest::ScalarInt(GetEntityDBConn(), "SELECT COUNT(*) FROM " + table);
    }

    static dbtest::ProgramDirEnvironment* s_dir;
    entitytest::FakeEncodeManager encode{kPid};
    entitytest::FakeDecodeManager decode;
    entitytest::FakeEncodeManager::Device* encoder = nullptr;
    entitytest::FakeDecodeManager::Device* decoder = nullptr;
    CNetworkDataHub hub;
    CGroupManager::GroupRef north;
    CGroupManager::GroupRef south;
};

dbtest::ProgramDirEnvironment* NetworkDataHubTest::s_dir = nullptr;

// A device that went away names the group the element was in when it was
// bound; the element may have moved since, or be gone already.
TEST_F(NetworkDataHubTest, GoneDeviceDeletesItsElementWhereverItIs)
{
    struct Case
    {
        const char* what;
        // The element is added to North either way; true makes the call name South, which stands
        // for an element that has moved since it was bound.
        bool southNamed;
    };
    for (const Kind& kind : Kinds()) {
        // Three kinds times two cases give six passes, each with a fresh element.
        for (const Case& c : {Case{"in the group named", false}, Case{"in another group", true}}) {
            SCOPED_TRACE(std::string(kind.table) + " " + c.what);
            const int id = kind.add();
            ASSERT_NE(id, -1);
            // Exactly one row also shows that the pass before left nothing behind.
            ASSERT_EQ(Count(kind.table), 1);
            kind.gone(c.southNamed ? south->GetID() : north->GetID(), id);
            EXPECT_EQ(Count(kind.table), 0);
            kind.gone(north->GetID(), id); // already gone: nothing happens
            EXPECT_EQ(Count(kind.table), 0);
        }
    }
    ExpectBalanced();
}

// A deletion the store refuses keeps the element, and the log names it with
// the store's cause: from the group named and from the one it moved to.
TEST_F(NetworkDataHubTest, AGoneDeviceDeletionTheStoreRefusesIsLogged)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.table);
        const int id = kind.add();
        ASSERT_NE(id, -1);
        const std::string table = kind.table;
        // ABORT undoes the DELETE and passes the quoted text on as the SQL error, which is the
        // cause looked for in the log below.
        ASSERT_TRUE(GetEntityDBConn()->Execute("CREATE TRIGGER Refuse BEFORE DELETE ON " + table +
                                               " BEGIN SELECT RAISE(ABORT, 'the volume said no'); END"));
        // The element stays in North, so the first pass names its own group and the second makes
        // the hub find it elsewhere.
        for (int group : {north->GetID(), south->GetID()}) {
            // A new capture for each group keeps the first refusal's line out of the second count.
            Base::details::CLogCapture log;
            kind.gone(group, id);
            EXPECT_EQ(Count(kind.table), 1);
            // A line counts when it comes from the hub's source, carries the trigger's text and
            // contains the ID. One is expected, so both silence and a double report fail.
            int told = 0;
            for (const auto& line : log.Lines())
                if (line.file.find("NetworkDataHub") != std::string::npos &&
                    line.message.find("the volume said no") != std::string::npos &&
                    line.message.find(std::to_string(id)) != std::string::npos)
                    ++told;
            EXPECT_EQ(told, 1) << "the hub's line names the element and the store's cause";
        }
        // The trigger must go before the next kind creates one of the same name, and before the
        // deletion below, which shows that a refused element can still be deleted.
        ASSERT_TRUE(GetEntityDBConn()->Execute("DROP TRIGGER Refuse"));
        kind.gone(north->GetID(), id);
        EXPECT_EQ(Count(kind.table), 0);
    }
    ExpectBalanced();
}

// Each failing request names why, and a camera that could not be added
// hands its channel back to the plug-in.
TEST_F(NetworkDataHubTest, FailedRequestsNameTheCauseAndHandTheChannelBack)
{
    typedef Base::CScopedRefptr<CCreateCameraInterrupted> Create;
    Create made(new CCreateCameraInterrupted(north->GetID(), 1001, kPid, -1));
    hub.CreateCamera(made);
    // The hub is called directly and the request is read right after it returns, so the result
    // must be in it by then. This camera is also the duplicate that the next request runs into.
    ASSERT_NE(made->GetNewID(), -1);

    // Returns the request so that its error can be read later, together with the others.
    auto create = [&](int group, int channel) {
        Create r(new CCreateCameraInterrupted(group, channel, kPid, -1));
        hub.CreateCamera(r);
        EXPECT_EQ(r->GetNewID(), -1);
        return r;
    };
    // Each request has one thing wrong: channel 1001 is already in North, group 9999 does not
    // exist, and channel 77 is unknown.
    Create twice = create(north->GetID(), 1001);
    Create noGroup = create(9999, 1002);
    Create noChannel = create(north->GetID(), 77);
    // The camera ID is a real one, so the missing group is the reason left for the failure.
    Base::CScopedRefptr<CDeleteCameraInterrupted> deleteNoGroup(new CDeleteCameraInterrupted(9999, made->GetNewID()));
    hub.DeleteCamera(deleteNoGroup);
    Base::CScopedRefptr<CDeleteCameraListInterrupted> listNoGroup(new CDeleteCameraListInterrupted(9999));
    hub.DeleteCameraList(listNoGroup);
    Base::CScopedRefptr<CModifyGroupInterrupted> renameNoGroup(new CModifyGroupInterrupted(9999, "X"));
    hub.ModifyGroup(renameNoGroup);
    Base::CScopedRefptr<CCreateGroupInterrupted> sameName(new CCreateGroupInterrupted("North", -1));
    hub.CreateGroup(sameName);

    // The pointers are borrowed; the references above keep the requests alive until the loop is
    // done.
    const std::vector<std::pair<const char*, CRequestInterrupted*>> failed = {
        {"the channel is in the group already", twice.get()},
        {"no such group", noGroup.get()},
        {"no such channel", noChannel.get()},
        {"delete from no group", deleteNoGroup.get()},
        {"empty no group", listNoGroup.get()},
        {"rename no group", renameNoGroup.get()},
        {"a group of that name", sameName.get()},
    };
    // Matched to the list above by position, so both must be changed together: 204 belongs to the
    // channel already in the group, 115 to the unknown channel, and 211 to the four requests that
    // name group 9999.
    const std::vector<int> codes = {204, 211, 115, 211, 211, 211, 210};
    for (std::size_t i = 0; i < failed.size(); ++i) {
        // Starting at -1 makes the test fail if GetError leaves the values unset, since category 0
        // is expected.
        int category = -1, code = -1;
        failed[i].second->GetError(category, code);
        EXPECT_EQ(category, 0) << failed[i].first;
        EXPECT_EQ(code, codes[i]) << failed[i].first;
    }
    // The one camera is the first request's, and the two groups are North and South, so the failed
    // requests added no rows.
    EXPECT_EQ(Count("Camera"), 1);
    EXPECT_EQ(Count("Grouping"), 2);

    // The successful camera still holds its channel; it must be deleted and the loop drained
    // before the hand-outs can balance.
    EXPECT_TRUE(north->DeleteAllCameras());
    ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000)));
    // Checks the whole device, because the requests used different channels.
    for (const auto& channel : encoder->channels)
        EXPECT_TRUE(channel->Balanced()) << channel->channelID;
}

} // namespace
