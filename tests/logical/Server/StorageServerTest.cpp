#include <cerrno>
#include <random>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "ServerTestSupport.h"
#include "tests/support/FaultVfs.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Server/GlobalTimer.h"
#include "logical/Server/StorageServerDevice.h"
#include "logical/Server/StorageServerManager.h"

using namespace orka6300;
using namespace servertest;

namespace {

const char* const kPassword = "Nvr#pass1";

class ServerRecorder : public IStorageServerObserver, public Recorder<IStorageServerObserver::Param>
{
public:
    void OnStorageServerChanged(const Param& param) override { Record(param); }
};

class ManagerRecorder : public IStorageServerManagerObserver, public Recorder<IStorageServerManagerObserver::Param>
{
public:
    void OnStorageServerManagerChanged(const Param& param) override { Record(param); }
};

DeviceLoginInfo Direct(const std::string& address, std::uint16_t port = 8000)
{
    DeviceLoginInfo info;
    info.loginMode = 0;
    info.address = address;
    info.port = port;
    info.userName = "admin";
    info.password = kPassword;
    return info;
}

VexSim::Device Nvr(const std::string& address, int typeCode = 202, const std::string& serial = "NVR-0001")
{
    VexSim::Device device;
    device.address = address;
    device.port = 8000;
    device.password = kPassword;
    device.serial = serial;
    device.typeCode = typeCode;
    device.channels = 4;
    device.startChannel = 33;
    device.disks = {{1000, 400, 0}, {2000, 600, 0}};
    return device;
}

class StorageServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(VexSim::AddDevice(Nvr("10.0.0." + std::to_string(i))));
        dbtest::ClearTables(EntityDB(), {"StorageServer", "StorageServerEvent", "StorageServerGuard"});
        SetStorageServerResultSink(&sink);
        Manager()->Load();
        Manager()->AddObserver(&managerRecorder);
    }

    void TearDown() override
    {
        // Whatever a test did, deleting every server leaves nothing open.
        {
            std::vector<CStorageServerManager::ServerRef> servers;
            Manager()->GetStorageServerList(servers);
            for (const auto& server : servers)
                static_cast<void>(Manager()->DeleteStorageServer(server->GetID()));
        }
        Settle();
        EXPECT_EQ(0, VexSim::OpenLoginCount());
        EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
        Manager()->RemoveObserverAndWait(&managerRecorder);
        Manager()->Unload();
        SetStorageServerResultSink(nullptr);
        EXPECT_TRUE(DrainNotifications());
    }

    static CStorageServerManager* Manager() { return GetStorageServerManager(); }

    CStorageServerManager::ServerRef Add(const std::string& address)
    {
        CStorageServerManager::ServerRef server = Manager()->AddStorageServer("nvr " + address, Direct(address));
        EXPECT_TRUE(server);
        return server;
    }

    // Adds a server and logs it in.
    CStorageServerManager::ServerRef AddLoggedIn(const std::string& address)
    {
        CStorageServerManager::ServerRef server = Add(address);
        if (server) {
            EXPECT_TRUE(server->Login(true));
            Settle();
            EXPECT_TRUE(server->IsLogin());
        }
        return server;
    }

    void Reload()
    {
        Manager()->Unload();
        Manager()->Load();
    }

    QueuedSink sink;
    ManagerRecorder managerRecorder;
};

TEST_F(StorageServerTest, AddWritesTheServerWithTenEventRowsAndAGuardRow)
{
    CStorageServerManager::ServerRef server = Add("10.0.0.1");
    ASSERT_TRUE(server);
    EXPECT_EQ(1, server->GetID());
    EXPECT_EQ("nvr 10.0.0.1", RowText("SELECT Name FROM StorageServer WHERE ID = 1"));
    EXPECT_EQ("10.0.0.1", RowText("SELECT LoginAddress FROM StorageServer WHERE ID = 1"));
    EXPECT_EQ(8000, RowInt("SELECT LoginPort FROM StorageServer WHERE ID = 1"));
    EXPECT_EQ("", RowText("SELECT SN FROM StorageServer WHERE ID = 1"));
    // Credentials are never stored in clear.
    EXPECT_NE(kPassword, RowText("SELECT UserPwd FROM StorageServer WHERE ID = 1"));
    EXPECT_NE("admin", RowText("SELECT UserName FROM StorageServer WHERE ID = 1"));

    EXPECT_EQ(10, RowCount("StorageServerEvent", "StorageServerID = 1 AND TriggerAlarmSound = 1 AND "
                                                 "TriggerSendEmail = 1 AND TriggerEMap = 0"));
    for (int type = 20; type <= 29; ++type)
        EXPECT_EQ(type - 19, RowInt("SELECT ID FROM StorageServerEvent WHERE EventType = " + std::to_string(type)));
    EXPECT_EQ(0, RowInt("SELECT AutoGuard FROM StorageServerGuard WHERE StorageServerID = 1"));

    CameraConfigFlags flags;
    ASSERT_TRUE(server->GetEventSetting(flags, 25));
    EXPECT_TRUE(flags.AudioWarning);
    EXPECT_TRUE(flags.EmailLinkage);
    EXPECT_EQ(-1, flags.LinkCameraID);

    Reload();
    CStorageServerManager::ServerRef loaded = Manager()->GetStorageServer(1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Direct("10.0.0.1"), loaded->GetLoginInfo());
    ASSERT_TRUE(DrainNotifications());
    EXPECT_EQ(std::vector<int>{0}, managerRecorder.Kinds());
}

// A server the store refuses to add, change, arm or delete (a full volume, a
// read-only folder, an I/O error) is none of them: the caller is told by
// the store's refusal as the answer, no row of it is half written or half
// gone, and the list is as the store keeps it.
TEST_F(StorageServerTest, AnAddChangeOrDeleteTheStoreRefusesChangesNothing)
{
    const std::string folder = Base::FileUtil::GetCurExeDirUtf8();
    CStorageServerManager::ServerRef kept = Add("10.0.0.1");
    ASSERT_TRUE(kept);
    const int events = RowCount("StorageServerEvent");
    for (const testsupport::Refusal& c : testsupport::StoreWriteRefusals()) {
        {
            testsupport::CRefusingVolume volume(folder, c.fault, c.value);
            WriteAnswer answer;
            EXPECT_FALSE(Manager()->AddStorageServer("nvr 10.0.0.2", Direct("10.0.0.2"), &answer)) << c.label;
            EXPECT_EQ(c.systemErrno, answer.Stored().Failure().systemErrno) << c.label;
        }
        EXPECT_EQ(1, RowCount("StorageServer")) << c.label;
        EXPECT_EQ(events, RowCount("StorageServerEvent")) << c.label;
        EXPECT_EQ(1u, Manager()->GetStorageServerCount()) << c.label;
        {
            testsupport::CRefusingVolume volume(folder, c.fault, c.value);
            const WriteAnswer answer = kept->Modify("renamed", Direct("10.0.0.9"));
            EXPECT_FALSE(answer) << c.label;
            EXPECT_EQ(c.systemErrno, answer.Stored().Failure().systemErrno) << c.label;
            EXPECT_EQ("nvr 10.0.0.1", kept->GetName()) << c.label;
            EXPECT_EQ(Direct("10.0.0.1"), kept->GetLoginInfo()) << c.label;
        }
        {
            testsupport::CRefusingVolume volume(folder, c.fault, c.value);
            const WriteAnswer answer = kept->SetAutoGuard(true);
            EXPECT_FALSE(answer) << c.label;
            EXPECT_EQ(c.systemErrno, answer.Stored().Failure().systemErrno) << c.label;
            EXPECT_FALSE(kept->IsAutoGuard()) << c.label;
        }
        EXPECT_EQ(0, RowInt("SELECT AutoGuard FROM StorageServerGuard WHERE StorageServerID = " +
                            std::to_string(kept->GetID())))
            << c.label;
        {
            testsupport::CRefusingVolume volume(folder, c.fault, c.value);
            const WriteAnswer answer = Manager()->DeleteStorageServer(kept->GetID());
            EXPECT_FALSE(answer) << c.label;
            EXPECT_EQ(c.systemErrno, answer.Stored().Failure().systemErrno) << c.label;
        }
        EXPECT_EQ(1, RowCount("StorageServer")) << c.label;
        EXPECT_EQ(events, RowCount("StorageServerEvent")) << c.label;
        EXPECT_EQ("nvr 10.0.0.1", RowText("SELECT Name FROM StorageServer")) << c.label;
        EXPECT_TRUE(Manager()->GetStorageServer(kept->GetID())) << c.label;
    }
    // The store sound again: both go through, and a reload finds what was done.
    ASSERT_TRUE(Add("10.0.0.2"));
    ASSERT_TRUE(Manager()->DeleteStorageServer(kept->GetID()));
    Reload();
    EXPECT_FALSE(Manager()->GetStorageServer(kept->GetID()));
    EXPECT_EQ(1u, Manager()->GetStorageServerCount());
}

TEST_F(StorageServerTest, LimitAndDuplicateLoginData)
{
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(Manager()->AddStorageServer("s", Direct("10.9.0.1", static_cast<std::uint16_t>(9000 + i))));
    EXPECT_FALSE(Manager()->AddStorageServer("new", Direct("10.9.9.9")));
    EXPECT_EQ(118, LastCode());
    ASSERT_TRUE(Manager()->DeleteStorageServer(16));
    EXPECT_TRUE(Manager()->AddStorageServer("new", Direct("10.9.9.9")));

    DeviceLoginInfo other = Direct("10.9.0.1", 9000);
    other.userName = "operator";
    other.password = "different";
    EXPECT_TRUE(Manager()->IsLoginInfoUsed(other, -1));
    EXPECT_FALSE(Manager()->IsLoginInfoUsed(other, 1)); // the server itself is left out

    struct Case
    {
        int mode;
        std::string resolveID;
        bool used;
    } cases[] = {{1, "", false}, {2, "a", false}, {3, "", false}};
    for (const Case& c : cases) {
        DeviceLoginInfo info = Direct("10.9.0.1", 9000);
        info.loginMode = c.mode;
        info.resolveID = c.resolveID;
        EXPECT_EQ(c.used, Manager()->IsLoginInfoUsed(info, -1)) << c.mode;
    }
}

TEST_F(StorageServerTest, AddFailsWhenAnIDItNeedsWouldPassTheLargestInt)
{
    // The server's own ID, and the IDs of its ten event rows.
    const char* const rows[] = {
        "INSERT INTO StorageServer (ID, Name) VALUES (2147483647, 'last')",
        "INSERT INTO StorageServerEvent (ID, StorageServerID) VALUES (2147483640, 2147483647)",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        dbtest::ClearTables(EntityDB(), {"StorageServer", "StorageServerEvent"});
        ASSERT_TRUE(EntityDB()->Execute(row));
        EXPECT_FALSE(Manager()->AddStorageServer("next", Direct("10.0.0.1")));
        EXPECT_EQ(118, LastCode());
        EXPECT_EQ(0, RowCount("StorageServer", "ID < 0") + RowCount("StorageServerEvent", "ID < 0"));
        EXPECT_EQ(1, RowCount("StorageServer") + RowCount("StorageServerEvent"));
    }
}

TEST_F(StorageServerTest, DuplicateRulesPerLoginMode)
{
    DeviceLoginInfo resolve = Direct("10.8.0.1", 7071);
    resolve.loginMode = 2;
    resolve.resolveID = "east";
    ASSERT_TRUE(Manager()->AddStorageServer("r", resolve));
    DeviceLoginInfo otherID = resolve;
    otherID.resolveID = "west";
    EXPECT_TRUE(Manager()->AddStorageServer("r2", otherID));
    EXPECT_FALSE(Manager()->AddStorageServer("r3", resolve));
    EXPECT_EQ(108, LastCode());

    DeviceLoginInfo unused = Direct("10.8.0.2");
    unused.loginMode = 1;
    EXPECT_TRUE(Manager()->AddStorageServer("m1", unused));
    EXPECT_TRUE(Manager()->AddStorageServer("m1 again", unused));
}

TEST_F(StorageServerTest, FirstCycleLogsInAndStoresTheDeviceValues)
{
    CStorageServerManager::ServerRef server = Add("10.0.0.1");
    ServerRecorder recorder;
    server->AddObserver(&recorder);
    CGlobalTimer timer;
    timer.Start();
    Settle();
    ASSERT_TRUE(server->IsLogin());
    EXPECT_TRUE(server->CheckLogin(false));
    EXPECT_EQ("NVR-0001", server->GetSerialNo());
    EXPECT_EQ(202, server->GetDeviceTypeCode());
    EXPECT_EQ(33, server->GetStartChannel());
    EXPECT_EQ("10.0.0.1", server->GetDeviceIP());
    EXPECT_EQ("NVR-0001", RowText("SELECT SN FROM StorageServer WHERE ID = 1"));
    EXPECT_EQ(server, Manager()->FindByLoginID(server->GetLoginID()));
    AbstractDeviceStruct info = server->GetDeviceInfo();
    EXPECT_EQ(2, info.deviceCategory);
    EXPECT_EQ(server->GetLoginID(), info.loginID);
    EXPECT_EQ("NVR-0001", info.serialNumber);
    EXPECT_EQ(1, VexSim::OpenLoginCount());

    server->Logout(true);
    Settle();
    EXPECT_EQ(0, VexSim::OpenLoginCount());
    EXPECT_FALSE(server->CheckLogin(false));
    EXPECT_EQ(113, LastCode());
    ASSERT_TRUE(DrainNotifications());
    EXPECT_EQ((std::vector<int>{0, 2}), recorder.Kinds());
    server->RemoveObserverAndWait(&recorder);
}

TEST_F(StorageServerTest, FailedLoginsReportTheirCodes)
{
    ASSERT_TRUE(VexSim::AddDevice(Nvr("10.0.0.7", 101)));
    struct Case
    {
        DeviceLoginInfo info;
        int code1;
        int code2;
    } cases[] = {
        {Direct("10.0.0.7"), 0, 100}, // not a storage server
        {Direct(""), 0, 119},         // nothing to resolve
        {Direct("10.0.0.99"), 1, (int)VEX_NETWORK_FAIL_CONNECT},
    };
    for (const Case& c : cases) {
        CStorageServerManager::ServerRef server = Manager()->AddStorageServer("x", c.info);
        ASSERT_TRUE(server);
        ServerRecorder recorder;
        server->AddObserver(&recorder);
        ASSERT_TRUE(server->Login(false));
        Settle();
        EXPECT_FALSE(server->IsLogin());
        EXPECT_EQ(0u, server->GetQueuedLoginCount());
        ASSERT_TRUE(DrainNotifications());
        std::vector<IStorageServerObserver::Param> params = recorder.Params();
        ASSERT_EQ(1u, params.size()) << c.info.address;
        EXPECT_EQ(1, params[0].kind);
        EXPECT_EQ(c.code1, params[0].code1) << c.info.address;
        EXPECT_EQ(c.code2, params[0].code2) << c.info.address;
        server->RemoveObserverAndWait(&recorder);
        EXPECT_EQ(0, VexSim::OpenLoginCount()) << c.info.address;
        static_cast<void>(Manager()->DeleteStorageServer(server->GetID()));
    }
    EXPECT_EQ(1, VexSim::CallCount("VEX_Logout_V30"));
}

// The device operations report only through their records: a refused or
// failed call writes no log line.
TEST_F(StorageServerTest, DeviceOperationsLogNothing)
{
    ASSERT_TRUE(VexSim::AddDevice(Nvr("10.0.0.7", 101)));
    DeviceLoginInfo modeOne = Direct("10.0.0.1");
    modeOne.loginMode = 1;
    Base::details::CLogCapture capture;
    for (const DeviceLoginInfo& info : {Direct("10.0.0.7"), Direct(""), Direct("10.0.0.99"), modeOne}) {
        StorageServerLoginData result;
        EXPECT_FALSE(StorageServerSDKLogin(result, info)) << info.address;
    }
    StorageServerStateData state;
    EXPECT_FALSE(StorageServerGetWorkState(state, 4242));
    StorageServerGuard guard;
    EXPECT_FALSE(StorageServerSetupAlarmChan(guard, 4242));
    for (const Base::details::CLogLine& line : capture.Lines())
        ADD_FAILURE() << line.logger << ": " << line.message;
    EXPECT_EQ(0, VexSim::OpenLoginCount());
}

TEST_F(StorageServerTest, LoginThroughTheResolveServer)
{
    ASSERT_TRUE(VexSim::AddResolveEntry("10.5.0.1", 7071, "nvr-east", "SN-EAST", "10.0.0.2", 8000));
    struct Case
    {
        int mode;
        std::string resolveID;
        bool ok;
        int resolveCalls;
    } cases[] = {{2, "SN-EAST", true, 1}, {2, "nvr-east", true, 2}, {3, "nvr-east", true, 1}, {3, "SN-EAST", false, 1}};
    for (const Case& c : cases) {
        VexSim::ClearCallLog();
        DeviceLoginInfo info = Direct("10.5.0.1", 7071);
        info.loginMode = c.mode;
        info.resolveID = c.resolveID;
        StorageServerLoginData result;
        EXPECT_EQ(c.ok, StorageServerSDKLogin(result, info)) << c.mode << " " << c.resolveID;
        EXPECT_EQ(c.resolveCalls, VexSim::CallCount("VEX_GetDVRIPByResolveSvr_EX")) << c.mode << " " << c.resolveID;
        if (c.ok) {
            EXPECT_EQ("10.0.0.2", result.deviceIP);
            EXPECT_EQ(8000, result.port);
            VEX_Logout_V30(result.loginID);
        } else {
            EXPECT_EQ(-1, result.loginID);
            EXPECT_EQ(1, result.code1);
            EXPECT_NE(0, result.code2);
            EXPECT_EQ(0, VexSim::CallCount("VEX_Login_V30"));
        }
    }

    // Mode 1 never logs in.
    DeviceLoginInfo none = Direct("10.0.0.1");
    none.loginMode = 1;
    StorageServerLoginData result;
    EXPECT_FALSE(StorageServerSDKLogin(result, none));
    EXPECT_EQ(1, result.code1);
}

TEST_F(StorageServerTest, HostNamesAreResolvedBeforeTheLogin)
{
    VexSim::Device local = Nvr("127.0.0.1");
    ASSERT_TRUE(VexSim::AddDevice(local));
    StorageServerLoginData result;
    ASSERT_TRUE(StorageServerSDKLogin(result, Direct("localhost")));
    EXPECT_EQ("127.0.0.1", result.deviceIP);
    VEX_Logout_V30(result.loginID);
    EXPECT_TRUE(LookupHostAddresses("").empty());
}

TEST_F(StorageServerTest, WorkStateSumsTheDisks)
{
    CStorageServerManager::ServerRef server = AddLoggedIn("10.0.0.1");
    StorageServerStateData state;
    ASSERT_TRUE(StorageServerGetWorkState(state, server->GetLoginID()));
    EXPECT_EQ(3000u, state.totalCapacity);
    EXPECT_EQ(1000u, state.totalFree);
    EXPECT_EQ(0, state.code2);

    ASSERT_TRUE(DrainNotifications()); // the login's own notification
    ServerRecorder recorder;
    server->AddObserver(&recorder);
    server->OnStateData(state, false);
    EXPECT_EQ(3000u, server->GetWorkState().totalCapacity);
    StorageServerStateData failed;
    EXPECT_FALSE(StorageServerGetWorkState(failed, 4242));
    EXPECT_EQ(1, failed.code1);
    server->OnStateData(failed, false);
    EXPECT_EQ(3000u, server->GetWorkState().totalCapacity);
    ASSERT_TRUE(DrainNotifications());
    EXPECT_EQ((std::vector<int>{4, 5}), recorder.Kinds());
    server->RemoveObserverAndWait(&recorder);
}

TEST_F(StorageServerTest, AutoGuardOpensOneChannelAndClosesItWhenSwitchedOff)
{
    CStorageServerManager::ServerRef server = AddLoggedIn("10.0.0.1");
    EXPECT_FALSE(server->Guard()); // auto-guard off
    EXPECT_TRUE(server->SetAutoGuard(true));
    EXPECT_TRUE(server->SetAutoGuard(true));
    Settle();
    EXPECT_TRUE(server->IsGuarded());
    EXPECT_EQ(1, VexSim::OpenAlarmChannelCount());
    EXPECT_EQ(1, VexSim::CallCount("VEX_SetupAlarmChan_V41"));
    EXPECT_EQ(1, RowInt("SELECT AutoGuard FROM StorageServerGuard WHERE StorageServerID = 1"));
    EXPECT_FALSE(server->Guard()); // guarded already

    EXPECT_TRUE(server->SetAutoGuard(false));
    EXPECT_FALSE(server->IsGuarded());
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());

    // Deleting a guarded server closes its channel and login.
    EXPECT_TRUE(server->SetAutoGuard(true));
    Settle();
    EXPECT_EQ(1, VexSim::OpenAlarmChannelCount());
    EXPECT_TRUE(Manager()->DeleteStorageServer(server->GetID()));
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
    EXPECT_EQ(0, VexSim::OpenLoginCount());
}

TEST_F(StorageServerTest, GuardTasksQueueAtMostThree)
{
    CStorageServerManager::ServerRef server = AddLoggedIn("10.0.0.1");
    {
        WorkLoopBlocker blocker;
        EXPECT_TRUE(server->SetAutoGuard(true));
        EXPECT_TRUE(server->Guard());
        EXPECT_TRUE(server->Guard());
        EXPECT_TRUE(server->Guard()); // three queued: nothing more posted
        EXPECT_EQ(3, server->GetQueuedGuardCount());
    }
    Settle();
    EXPECT_EQ(0, server->GetQueuedGuardCount());
    EXPECT_TRUE(server->IsGuarded());
    EXPECT_EQ(1, VexSim::OpenAlarmChannelCount());
}

TEST_F(StorageServerTest, UnforcedLoginsQueueAtMostTwo)
{
    CStorageServerManager::ServerRef server = Add("10.0.0.1");
    {
        WorkLoopBlocker blocker;
        EXPECT_TRUE(server->Login(false));
        EXPECT_TRUE(server->Login(false));
        EXPECT_FALSE(server->Login(false));
        EXPECT_EQ(114, LastCode());
        EXPECT_TRUE(server->Login(true)); // forced: ahead of the queue, not counted
        EXPECT_EQ(2u, server->GetQueuedLoginCount());
    }
    Settle();
    EXPECT_TRUE(server->IsLogin());
    // The two unforced tasks found the server logged in and still answered.
    EXPECT_EQ(0u, server->GetQueuedLoginCount());
    EXPECT_EQ(1, VexSim::OpenLoginCount());
    EXPECT_FALSE(server->Login(false));
    EXPECT_EQ(112, LastCode());

    server->Logout(false);
    EXPECT_TRUE(server->Login(false));
    Settle();
    EXPECT_TRUE(server->IsLogin());
}

TEST_F(StorageServerTest, SecondLoginBeforeTheFirstResultIsClosed)
{
    CStorageServerManager::ServerRef server = Add("10.0.0.1");
    EXPECT_TRUE(server->Login(false));
    EXPECT_TRUE(server->Login(false));
    RunTasksOnly(); // both tasks logged in before either result arrived
    EXPECT_EQ(2, VexSim::OpenLoginCount());
    Settle();
    EXPECT_TRUE(server->IsLogin());
    EXPECT_EQ(1, VexSim::OpenLoginCount());
    EXPECT_EQ(0u, server->GetQueuedLoginCount());
}

TEST_F(StorageServerTest, ResultsForADeletedServerCloseWhatTheyOpened)
{
    CStorageServerManager::ServerRef loggingIn = Add("10.0.0.1");
    CStorageServerManager::ServerRef guarding = AddLoggedIn("10.0.0.2");
    EXPECT_TRUE(loggingIn->Login(false));
    EXPECT_TRUE(guarding->SetAutoGuard(true));
    RunTasksOnly();
    EXPECT_EQ(2, VexSim::OpenLoginCount());
    EXPECT_EQ(1, VexSim::OpenAlarmChannelCount());
    EXPECT_TRUE(Manager()->DeleteStorageServer(loggingIn->GetID()));
    EXPECT_TRUE(Manager()->DeleteStorageServer(guarding->GetID()));
    Settle();
    EXPECT_EQ(0, VexSim::OpenLoginCount());
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
}

TEST_F(StorageServerTest, AGuardResultAfterLogoutOrAutoGuardOffIsClosed)
{
    CStorageServerManager::ServerRef server = AddLoggedIn("10.0.0.1");
    EXPECT_TRUE(server->SetAutoGuard(true));
    RunTasksOnly();
    EXPECT_TRUE(server->SetAutoGuard(false));
    Settle();
    EXPECT_FALSE(server->IsGuarded());
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());

    EXPECT_TRUE(server->SetAutoGuard(true));
    RunTasksOnly();
    server->Logout(true);
    Settle();
    EXPECT_FALSE(server->IsGuarded());
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
    EXPECT_EQ(0, VexSim::OpenLoginCount());
}

TEST_F(StorageServerTest, AReplacedAlarmChannelIsClosed)
{
    CStorageServerManager::ServerRef server = AddLoggedIn("10.0.0.1");
    EXPECT_TRUE(server->SetAutoGuard(true));
    Settle();
    ASSERT_EQ(1, VexSim::OpenAlarmChannelCount());

    // A later channel (here one of a second login) takes the place of the first.
    StorageServerLoginData second;
    ASSERT_TRUE(StorageServerSDKLogin(second, Direct("10.0.0.1")));
    StorageServerGuard channel;
    ASSERT_TRUE(StorageServerSetupAlarmChan(channel, second.loginID));
    ASSERT_EQ(2, VexSim::OpenAlarmChannelCount());
    server->OnGuardResult(channel.handle);
    EXPECT_EQ(1, VexSim::OpenAlarmChannelCount());
    server->Logout(false);
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
    VEX_Logout_V30(second.loginID);
}

TEST_F(StorageServerTest, WithoutASinkTasksCloseWhatTheyOpened)
{
    CStorageServerManager::ServerRef server = AddLoggedIn("10.0.0.1");
    SetStorageServerResultSink(nullptr);
    EXPECT_TRUE(server->SetAutoGuard(true));
    server->Logout(false);
    EXPECT_TRUE(server->Login(true));
    Settle();
    EXPECT_EQ(0, VexSim::OpenLoginCount());
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
    SetStorageServerResultSink(&sink);
}

TEST_F(StorageServerTest, DeleteRemovesEveryRowOfTheServer)
{
    CStorageServerManager::ServerRef first = Add("10.0.0.1");
    CStorageServerManager::ServerRef second = Add("10.0.0.2");
    EXPECT_TRUE(second->SetAutoGuard(true));
    EXPECT_FALSE(Manager()->DeleteStorageServer(99));
    EXPECT_TRUE(Manager()->DeleteStorageServer(2));
    EXPECT_FALSE(second->IsValid());
    EXPECT_FALSE(second->Login(true));
    EXPECT_EQ(2, LastCode());
    EXPECT_EQ(second->SetEventSetting(20, CameraConfigFlags()).Code(), 2);
    EXPECT_EQ(2, LastCode());
    EXPECT_EQ(0, RowCount("StorageServer", "ID = 2"));
    EXPECT_EQ(0, RowCount("StorageServerEvent", "StorageServerID = 2"));
    EXPECT_EQ(0, RowCount("StorageServerGuard", "StorageServerID = 2"));
    EXPECT_EQ(10, RowCount("StorageServerEvent", "StorageServerID = 1"));

    // The ID is used again, with fresh settings.
    CStorageServerManager::ServerRef again = Add("10.0.0.3");
    EXPECT_EQ(2, again->GetID());
    EXPECT_FALSE(again->IsAutoGuard());
    Reload();
    EXPECT_EQ(10, RowCount("StorageServerEvent", "StorageServerID = 2"));
    second = nullptr; // the destroy task waits for the last holder
    ASSERT_TRUE(DrainNotifications());
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0}), managerRecorder.Kinds());
}

// A holder of a deleted server must not change the rows of the server that
// takes its ID next.
TEST_F(StorageServerTest, ADeletedServerLeavesTheRowsOfItsIDAlone)
{
    Add("10.0.0.1");
    CStorageServerManager::ServerRef deleted = Add("10.0.0.2");
    ASSERT_TRUE(Manager()->DeleteStorageServer(2));
    CStorageServerManager::ServerRef again = Add("10.0.0.3");
    ASSERT_EQ(2, again->GetID());

    EXPECT_TRUE(deleted->Modify("stale", Direct("10.0.0.4")));
    EXPECT_TRUE(deleted->SetAutoGuard(true));
    Settle();
    EXPECT_EQ("nvr 10.0.0.3", RowText("SELECT Name FROM StorageServer WHERE ID = 2"));
    EXPECT_EQ("10.0.0.3", RowText("SELECT LoginAddress FROM StorageServer WHERE ID = 2"));
    EXPECT_EQ(0, RowInt("SELECT AutoGuard FROM StorageServerGuard WHERE StorageServerID = 2"));
    EXPECT_EQ(0, again->GetQueuedGuardCount());
    Reload();
    CStorageServerManager::ServerRef loaded = Manager()->GetStorageServer(2);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Direct("10.0.0.3"), loaded->GetLoginInfo());
    EXPECT_FALSE(loaded->IsAutoGuard());
}

TEST_F(StorageServerTest, FindByLoginIDOfNoLoginFindsNothing)
{
    Add("10.0.0.1");
    CStorageServerManager::ServerRef loggedIn = AddLoggedIn("10.0.0.2");
    EXPECT_FALSE(Manager()->FindByLoginID(-1));
    EXPECT_EQ(loggedIn, Manager()->FindByLoginID(loggedIn->GetLoginID()));
}

TEST_F(StorageServerTest, EventSettings)
{
    CStorageServerManager::ServerRef server = Add("10.0.0.1");
    CameraConfigFlags flags;
    for (int type : {19, 30}) {
        EXPECT_FALSE(server->GetEventSetting(flags, type));
        EXPECT_EQ(3, LastCode());
        EXPECT_EQ(server->SetEventSetting(type, flags).Code(), 3);
        EXPECT_EQ(3, LastCode());
    }
    // Only the sound and e-mail flags are taken.
    EXPECT_TRUE(server->SetEventSetting(21, CameraConfigFlags(false, true, true, true, true, 9)));
    EXPECT_EQ(0, RowInt("SELECT TriggerAlarmSound FROM StorageServerEvent WHERE EventType = 21"));
    EXPECT_EQ(1, RowInt("SELECT TriggerSendEmail FROM StorageServerEvent WHERE EventType = 21"));
    ASSERT_TRUE(server->GetEventSetting(flags, 21));
    EXPECT_FALSE(flags.AudioWarning);
    EXPECT_FALSE(flags.EMapAlarm);
    EXPECT_EQ(-1, flags.LinkCameraID);

    // A type whose row is missing gets one.
    ASSERT_TRUE(EntityDB()->Execute("DELETE FROM StorageServerEvent WHERE EventType = 25"));
    Reload();
    server = Manager()->GetStorageServer(1);
    ASSERT_TRUE(server->GetEventSetting(flags, 25));
    EXPECT_FALSE(flags.AudioWarning);
    EXPECT_TRUE(server->SetEventSetting(25, CameraConfigFlags(true, false, false, false, false, -1)));
    EXPECT_EQ(1, RowCount("StorageServerEvent", "StorageServerID = 1 AND EventType = 25 AND TriggerAlarmSound = 1"));
    Reload();
    ASSERT_TRUE(Manager()->GetStorageServer(1)->GetEventSetting(flags, 25));
    EXPECT_TRUE(flags.AudioWarning);
    EXPECT_FALSE(flags.EmailLinkage);
}

// The settings of several types are one write: with the store failing each
// of its writes in turn (an I/O error at the first, the second, ... the
// last), a refused save answers with that write's own error and leaves
// every row and every setting as it was, the missing row of one type still
// missing. Once the error lies past its last write, every type is stored
// (the missing row made) and read back after a reload. A type outside
// 20..29 among them writes none.
TEST_F(StorageServerTest, SeveralEventSettingsAreStoredWholeOrNotAtAll)
{
    const std::string folder = Base::FileUtil::GetCurExeDirUtf8();
    ASSERT_TRUE(Add("10.0.0.1"));
    ASSERT_TRUE(EntityDB()->Execute("DELETE FROM StorageServerEvent WHERE EventType = 25"));
    Reload();
    CStorageServerManager::ServerRef server = Manager()->GetStorageServer(1);
    ASSERT_TRUE(server);
    const auto settings = [&] {
        std::string text =
            RowText("SELECT group_concat(EventType || ':' || TriggerAlarmSound || TriggerSendEmail, ' ') "
                    "FROM (SELECT * FROM StorageServerEvent WHERE StorageServerID = 1 ORDER BY EventType)");
        for (int type = 20; type <= 29; ++type) {
            CameraConfigFlags flags;
            EXPECT_TRUE(server->GetEventSetting(flags, type));
            text += std::string(" ") + (flags.AudioWarning ? "1" : "0") + (flags.EmailLinkage ? "1" : "0");
        }
        return text;
    };
    const std::string before = settings();
    ASSERT_EQ(before, "20:11 21:11 22:11 23:11 24:11 26:11 27:11 28:11 29:11 11 11 11 11 11 00 11 11 11 11");

    std::vector<std::pair<int, CameraConfigFlags>> changed;
    for (int type = 20; type <= 29; ++type)
        changed.emplace_back(type, CameraConfigFlags(type % 2 == 0, false, false, false, false, -1));
    EXPECT_EQ(server->SetEventSettings({changed.front(), {30, CameraConfigFlags()}}).Code(), 3);
    EXPECT_EQ(settings(), before);

    bool stored = false;
    unsigned long long refused = 0;
    for (unsigned long long write = 1; write <= 100 && !stored; ++write) {
        WriteAnswer answer;
        {
            testsupport::CRefusingStore volume(folder, "Entity", {"I/O error", ZUT_FAULT_IO_ERROR, write, EIO});
            answer = server->SetEventSettings(changed);
        }
        stored = static_cast<bool>(answer);
        if (stored)
            break;
        ++refused;
        EXPECT_EQ(answer.Code(), 0) << write;
        EXPECT_EQ(answer.Store(), "Entity");
        EXPECT_EQ(answer.Stored().Failure().systemErrno, EIO) << write;
        ASSERT_EQ(settings(), before) << "I/O error at write " << write;
    }
    EXPECT_TRUE(stored);
    EXPECT_GE(refused, 2u) << "the error met the write at its first write and at a later one";
    const std::string after =
        "20:10 21:00 22:10 23:00 24:10 25:00 26:10 27:00 28:10 29:00 10 00 10 00 10 00 10 00 10 00";
    EXPECT_EQ(settings(), after);
    Reload();
    server = Manager()->GetStorageServer(1);
    ASSERT_TRUE(server);
    EXPECT_EQ(settings(), after);
}

TEST_F(StorageServerTest, ModifyChangesOnlyWhatDiffers)
{
    CStorageServerManager::ServerRef first = Add("10.0.0.1");
    CStorageServerManager::ServerRef second = Add("10.0.0.2");
    ServerRecorder recorder;
    first->AddObserver(&recorder);
    EXPECT_TRUE(first->Modify(first->GetName(), first->GetLoginInfo()));
    EXPECT_FALSE(first->Modify("taken", Direct("10.0.0.2")));
    EXPECT_EQ(108, LastCode());
    EXPECT_EQ(Direct("10.0.0.1"), first->GetLoginInfo());

    DeviceLoginInfo moved = Direct("10.0.0.3");
    moved.password = "other secret";
    EXPECT_TRUE(first->Modify("moved", moved));
    EXPECT_EQ("moved", RowText("SELECT Name FROM StorageServer WHERE ID = 1"));
    EXPECT_EQ("10.0.0.3", RowText("SELECT LoginAddress FROM StorageServer WHERE ID = 1"));
    ASSERT_TRUE(DrainNotifications());
    std::vector<IStorageServerObserver::Param> params = recorder.Params();
    ASSERT_EQ(1u, params.size());
    EXPECT_EQ(3, params[0].kind);
    EXPECT_EQ("moved", params[0].name);
    EXPECT_EQ(moved, params[0].loginInfo);
    first->RemoveObserverAndWait(&recorder);
    Reload();
    EXPECT_EQ(moved, Manager()->GetStorageServer(1)->GetLoginInfo());
}

TEST_F(StorageServerTest, CyclePostsOnlyWhatIsMissing)
{
    CGlobalTimer timer;
    timer.Start(); // nothing to do without servers
    Settle();
    EXPECT_EQ(0, VexSim::CallCount("VEX_Login_V30"));

    CStorageServerManager::ServerRef loggedOut = Add("10.0.0.1");
    CStorageServerManager::ServerRef guarded = Add("10.0.0.2");
    EXPECT_TRUE(guarded->SetAutoGuard(true)); // not logged in: the set-up fails
    Settle();
    EXPECT_TRUE(guarded->Login(true));
    CStorageServerManager::ServerRef plain = AddLoggedIn("10.0.0.3");
    ASSERT_TRUE(guarded->IsLogin());
    ASSERT_FALSE(guarded->IsGuarded());
    VexSim::ClearCallLog();
    {
        WorkLoopBlocker blocker;
        timer.Start();
        EXPECT_EQ(1u, loggedOut->GetQueuedLoginCount());
        EXPECT_EQ(1, guarded->GetQueuedGuardCount());
        EXPECT_EQ(0, plain->GetQueuedGuardCount());
    }
    Settle();
    EXPECT_EQ(1, VexSim::CallCount("VEX_Login_V30"));
    EXPECT_EQ(1, VexSim::CallCount("VEX_SetupAlarmChan_V41"));
    EXPECT_TRUE(loggedOut->IsLogin());
    EXPECT_TRUE(guarded->IsGuarded());
    EXPECT_FALSE(plain->IsGuarded());
    EXPECT_EQ(1, VexSim::OpenAlarmChannelCount());

    VexSim::ClearCallLog();
    timer.Start();
    Settle();
    EXPECT_EQ(0, VexSim::CallCount("VEX_Login_V30"));
    EXPECT_EQ(0, VexSim::CallCount("VEX_SetupAlarmChan_V41"));
}

// Any mix of additions, logins, guards, logouts and deletions leaves no login
// or alarm channel open once every server is deleted.
TEST_F(StorageServerTest, RandomSequencesLeaveNothingOpen)
{
    std::mt19937 random(20261212);
    CGlobalTimer timer;
    for (int step = 0; step < 400; ++step) {
        std::vector<CStorageServerManager::ServerRef> servers;
        Manager()->GetStorageServerList(servers);
        CStorageServerManager::ServerRef server = servers.empty() ? nullptr : servers[random() % servers.size()];
        switch (random() % 10) {
        case 0:
            Manager()->AddStorageServer("r", Direct("10.0.0." + std::to_string(1 + random() % 4)));
            break;
        case 1:
            if (server)
                server->Login(random() % 2 == 0);
            break;
        case 2:
            if (server) {
                EXPECT_TRUE(server->SetAutoGuard(random() % 3 != 0));
            }
            break;
        case 3:
            if (server)
                server->Guard();
            break;
        case 4:
            if (server)
                server->Logout(random() % 2 == 0);
            break;
        case 5:
            if (server)
                static_cast<void>(Manager()->DeleteStorageServer(server->GetID()));
            break;
        case 6:
            timer.Start();
            break;
        case 7:
            RunTasksOnly();
            break;
        case 8:
            QCoreApplication::processEvents();
            break;
        default:
            Settle();
            break;
        }
    }
    std::vector<CStorageServerManager::ServerRef> servers;
    Manager()->GetStorageServerList(servers);
    for (const auto& server : servers)
        static_cast<void>(Manager()->DeleteStorageServer(server->GetID()));
    Settle();
    EXPECT_EQ(0, VexSim::OpenLoginCount());
    EXPECT_EQ(0, VexSim::OpenAlarmChannelCount());
}

} // namespace
