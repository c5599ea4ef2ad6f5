// The SDK exception callback: a broken exchange logs the device out on the
// GUI thread through the hub, one task per callback, without holding up the
// SDK's threads; a broken voice talk stops the talk at once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "logical/NetworkDataHub/INetworkDataHub.h"
#include "logical/Remote/SDKException.h"
#include "tests/support/AlarmTestSupport.h"
#include "tests/support/Slowdown.h"

using namespace alarm_test;

namespace {

// Stands in for the network data hub: LogoutDevice only queues the record
// and returns; the GUI thread (the test's main thread) takes the queue and
// logs each device out through the registry.
class CGuiHub : public IDeviceLogoutHub
{
public:
    void LogoutDevice(const AbstractDeviceStruct& device) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(device);
        m_fromGuiThread = m_fromGuiThread || std::this_thread::get_id() == m_guiThread;
    }

    // On the GUI thread.
    void Deliver()
    {
        std::vector<AbstractDeviceStruct> queue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            queue.swap(m_queue);
        }
        for (const AbstractDeviceStruct& device : queue) {
            deviceIDs.push_back(device.deviceID);
            GetDeviceManagerPluginRegistry()->LogoutDevice(device.deviceID, device.deviceCategory, device.pid);
        }
    }

    bool CalledFromGuiThread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fromGuiThread;
    }

    std::vector<int> deviceIDs; // GUI thread only

private:
    std::mutex m_mutex;
    std::vector<AbstractDeviceStruct> m_queue;
    const std::thread::id m_guiThread = std::this_thread::get_id();
    bool m_fromGuiThread = false;
};

// The network data hub as the registry holds it; only its logout is used.
class CRegistryHub : public INetworkDataHub
{
public:
    void LogoutDevice(const AbstractDeviceStruct& device) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        deviceIDs.push_back(device.deviceID);
    }
    void DeliverStorageServerLogin(const Base::CScopedRefptr<CStorageServer>&, const StorageServerLoginData&,
                                   bool) override
    {}
    void DeliverStorageServerStateData(int, const StorageServerStateData&, bool) override {}
    void DeliverStorageServerGuard(int, const StorageServerGuard&) override {}
    void DeleteCamera(int, int) override {}
    void DeleteAlarmInput(int, int) override {}
    void DeleteDecodeOutput(int, int) override {}
    void DeleteCamera(const Base::CScopedRefptr<CDeleteCameraInterrupted>&) override {}
    void DeleteCameraList(const Base::CScopedRefptr<CDeleteCameraListInterrupted>&) override {}
    void CreateCamera(const Base::CScopedRefptr<CCreateCameraInterrupted>&) override {}
    void ModifyCamera(const Base::CScopedRefptr<CModifyCameraInterrupted>&) override {}
    void ModifyCameraIndex(const Base::CScopedRefptr<CModifyCameraIndexInterrupted>&) override {}
    void DeleteGroup(const Base::CScopedRefptr<CDeleteGroupInterrupted>&) override {}
    void CreateGroup(const Base::CScopedRefptr<CCreateGroupInterrupted>&) override {}
    void ModifyGroup(const Base::CScopedRefptr<CModifyGroupInterrupted>&) override {}
    void ModifyGroupIndex(const Base::CScopedRefptr<CModifyGroupIndexInterrupted>&) override {}
    void CreateStorageServer(const Base::CScopedRefptr<CCreateStorageServerInterrupted>&) override {}
    void ModifyStorageServer(const Base::CScopedRefptr<CModifyStorageServerInterrupted>&) override {}
    void DeleteStorageServer(const Base::CScopedRefptr<CDeleteStorageServerInterrupted>&) override {}
    void CreateSMS(const Base::CScopedRefptr<CCreateSMSInterrupted>&) override {}
    void ModifySMS(const Base::CScopedRefptr<CModifySMSInterrupted>&) override {}
    void DeleteSMS(const Base::CScopedRefptr<CDeleteSMSInterrupted>&) override {}
    void CreateUser(const Base::CScopedRefptr<CCreateUserInterrupted>&) override {}
    void DeleteUser(const Base::CScopedRefptr<CDeleteUserInterrupted>&) override {}
    void ModifyUser(const Base::CScopedRefptr<CModifyUserInterrupted>&) override {}

    std::mutex mutex;
    std::vector<int> deviceIDs;
};

class CVoiceTalk : public IVoiceTalkStopper
{
public:
    void StopVoiceTalkByUserID(int loginID, bool stop) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        stops.push_back(loginID);
        stopFlags.push_back(stop);
        onCallbackThread = onCallbackThread && std::this_thread::get_id() != mainThread;
    }
    std::mutex mutex;
    std::vector<int> stops;
    std::vector<bool> stopFlags;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onCallbackThread = true;
};

class SDKExceptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        ASSERT_TRUE(NetSdkLoop().Start());
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(&manager);
        CSDKException::SetLogoutHub(&hub);
        CSDKException::SetVoiceTalkStopper(&voice);
        ASSERT_TRUE(exception.RegisterCallBack());
    }

    void TearDown() override
    {
        manager.Open();
        exception.UnregisterCallBack();
        VexSim::WaitIdle(TestSupport::ScaledMs(5000));
        NetSdkLoop().WaitForIdle(TestSupport::ScaledMs(5000));
        hub.Deliver();
        CSDKException::SetLogoutHub(nullptr);
        CSDKException::SetVoiceTalkStopper(nullptr);
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(nullptr);
        VexSim::Reset();
    }

    static Base::CMessageLoopForNetSDK& NetSdkLoop()
    {
        return Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance();
    }

    int Login(int deviceID)
    {
        VexSim::Device sim;
        sim.name = "Dev" + std::to_string(deviceID);
        sim.address = "10.1.0." + std::to_string(deviceID);
        sim.password = "pw";
        EXPECT_TRUE(VexSim::AddDevice(sim));
        VEX_DEVICEINFO_V30 info = {};
        const int login = VEX_Login_V30(sim.address.c_str(), sim.port, "admin", "pw", &info);
        EXPECT_GE(login, 0);
        manager.AddDevice(MakeDevice(deviceID, sim.name, login, 1, 0));
        return login;
    }

    // Runs the GUI side until `count` logouts arrived.
    bool WaitForLogouts(std::size_t count, int timeoutMs = 5000)
    {
        return TestSupport::PollUntil(
            [&] {
                hub.Deliver();
                return hub.deviceIDs.size() >= count;
            },
            std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(2));
    }

    FakeEncodeManager manager{kPID};
    CGuiHub hub;
    CVoiceTalk voice;
    CSDKException exception;
};

TEST_F(SDKExceptionTest, BrokenExchangeLogsTheDeviceOutOnTheGuiThread)
{
    const int login = Login(5);
    Base::details::CLogCapture capture;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(VexSim::FireException(login, VEX_EXCEPTION_EXCHANGE, 0));
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    const std::string debug = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(WaitForLogouts(1));
    EXPECT_EQ(hub.deviceIDs, std::vector<int>{5});
    EXPECT_FALSE(hub.CalledFromGuiThread());
    EXPECT_EQ(manager.loggedOut[5], 1);
    const std::string line = "SDKExceptionCallBack EXCEPTION_EXCHANGE, use id: " + std::to_string(login);
    EXPECT_TRUE(capture.Contains(Base::details::LogLevel::Info, line, "jw"));
    EXPECT_NE(debug.find("[jw]" + line), std::string::npos);
    EXPECT_TRUE(voice.stops.empty());
}

TEST_F(SDKExceptionTest, BrokenVoiceTalkStopsTheTalkAtOnceAndNothingElse)
{
    const int login = Login(6);
    Base::details::CLogCapture capture;
    ASSERT_TRUE(VexSim::FireException(login, VEX_EXCEPTION_AUDIOEXCHANGE, 0));
    ASSERT_TRUE(VexSim::FireException(login, 0x8005, 0)); // not handled
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    ASSERT_TRUE(NetSdkLoop().WaitForIdle(TestSupport::ScaledMs(5000)));
    hub.Deliver();
    EXPECT_EQ(voice.stops, std::vector<int>{login});
    EXPECT_EQ(voice.stopFlags, std::vector<bool>{true});
    EXPECT_TRUE(voice.onCallbackThread);
    EXPECT_TRUE(hub.deviceIDs.empty());
    EXPECT_FALSE(capture.Contains("SDKExceptionCallBack"));
}

// The logout goes to the one installed hub, whatever else the registry holds.
TEST_F(SDKExceptionTest, BrokenExchangeReachesOnlyTheInstalledHub)
{
    CRegistryHub registryHub;
    GetDeviceManagerPluginRegistry()->SetNetworkDataHub(&registryHub);
    const int login = Login(7);
    CSDKException::SDKExceptionCallBack(VEX_EXCEPTION_EXCHANGE, login, 0, &exception);
    const bool idle = NetSdkLoop().WaitForIdle(TestSupport::ScaledMs(5000));
    GetDeviceManagerPluginRegistry()->SetNetworkDataHub(nullptr);
    ASSERT_TRUE(idle);
    EXPECT_TRUE(registryHub.deviceIDs.empty());
    hub.Deliver();
    EXPECT_EQ(hub.deviceIDs, std::vector<int>{7});
}

TEST_F(SDKExceptionTest, UnknownLoginEndsTheTaskWithoutEffect)
{
    CSDKException::SDKExceptionCallBack(VEX_EXCEPTION_EXCHANGE, 4242, 0, &exception);
    ASSERT_TRUE(NetSdkLoop().WaitForIdle(TestSupport::ScaledMs(5000)));
    hub.Deliver();
    EXPECT_TRUE(hub.deviceIDs.empty());
}

// Callbacks from many SDK threads at once, while the plug-in's look-up is
// slow: every callback returns at once, and each becomes one logout.
TEST_F(SDKExceptionTest, ConcurrentCallbacksNeverBlockAndEachReachesTheGuiThreadOnce)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 25;
    std::vector<int> logins;
    for (int i = 0; i < kThreads; ++i)
        logins.push_back(Login(10 + i));

    manager.Close();
    std::atomic<int> returned{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                CSDKException::SDKExceptionCallBack(VEX_EXCEPTION_EXCHANGE, logins[t], 0, &exception);
                ++returned;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(returned.load(), kThreads * kPerThread);
    EXPECT_LE(manager.LookupCount(), 0); // the slow look-up has not even finished once
    EXPECT_TRUE(hub.deviceIDs.empty());

    manager.Open();
    ASSERT_TRUE(WaitForLogouts(kThreads * kPerThread));
    ASSERT_TRUE(NetSdkLoop().WaitForIdle(TestSupport::ScaledMs(5000)));
    hub.Deliver();
    EXPECT_EQ(hub.deviceIDs.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_FALSE(hub.CalledFromGuiThread());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(manager.loggedOut[10 + t], kPerThread);
}

} // namespace
