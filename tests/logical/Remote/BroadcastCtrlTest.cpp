/*
 * Checks the broadcast controller against a simulated device: audio start and stop, adding and
 * removing devices, and the notices sent to observers. Requests are queued, so a test posts work,
 * drains the SDK loop and then the notification loop, and only then reads what its recorder
 * collected. The controller is shared between tests, so the fixture has to detach its recorder and
 * stop the audio before it goes away. The last tests block a callback or a whole loop to pin down
 * what removal and destruction wait for.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/Error.h"
#include "Base/MessageLoop.h"
#include "logical/Remote/BroadcastCtrl.h"
#include "tests/logical/Remote/SimDevice.h"
#include "tests/support/Slowdown.h"

namespace orka6300 {

// Found by argument-dependent lookup from the matchers.
bool operator==(const orka6300::BroadcastStateParam& a, const orka6300::BroadcastStateParam& b)
{
    return a.state == b.state && a.loginID == b.loginID && a.broadcastHandle == b.broadcastHandle &&
           a.failed == b.failed && a.errorCode == b.errorCode;
}

// Prints the fields in the order the tests' brace initialisers use; without it gtest would show a
// mismatch as raw bytes.
void PrintTo(const orka6300::BroadcastStateParam& p, std::ostream* os)
{
    *os << "{" << p.state << ", " << p.loginID << ", " << p.broadcastHandle << ", " << p.failed << ", " << p.errorCode
        << "}";
}

} // namespace orka6300

namespace {

using orka6300::BroadcastStateParam;
using orka6300::CBroadcastCtrl;
using orka6300::CBroadcastObserver;

Base::CMessageLoopForNetSDK& SdkLoop() { return Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance(); }
Base::CMessageLoopForNotify& NotifyLoop() { return Base::CSingleton<Base::CMessageLoopForNotify>::Instance(); }

// The SDK loop goes first because its work can post notifications, which the second wait then
// covers. A timeout ends only this helper: the test is marked failed but carries on.
void Drain()
{
    ASSERT_TRUE(SdkLoop().WaitForIdle(TestSupport::ScaledMs(5000)));
    ASSERT_TRUE(NotifyLoop().WaitForIdle(TestSupport::ScaledMs(5000)));
}

class Recorder : public CBroadcastObserver
{
public:
    void OnBroadcastState(const BroadcastStateParam& param) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_states.push_back(param);
        }
        // Called after the lock is released, so a callback may block or call States() without
        // deadlocking. It is read without the lock, so set it before adding the observer.
        if (onState)
            onState(param);
    }

    std::vector<BroadcastStateParam> States() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states;
    }

    std::function<void(const BroadcastStateParam&)> onState;

private:
    mutable std::mutex m_mutex;
    std::vector<BroadcastStateParam> m_states;
};

class BroadcastCtrlTest : public SimDeviceTest
{
protected:
    void SetUp() override
    {
        SimDeviceTest::SetUp();
        ASSERT_TRUE(SdkLoop().Start());
        ASSERT_TRUE(NotifyLoop().Start());
        // Added before a test can add its own observers, so this recorder is notified ahead of
        // them.
        ASSERT_TRUE(m_ctrl->AddObserver(&m_recorder));
    }

    void TearDown() override
    {
        // The order matters: deliver what is queued, then wait out a running notification, since
        // m_recorder dies with the fixture while the controller lives on. Stopping the audio lets
        // the next test begin in the stopped state.
        Drain();
        m_ctrl->RemoveObserverAndWait(&m_recorder);
        m_ctrl->StopBroadcast();
        SimDeviceTest::TearDown();
    }

    CBroadcastCtrl* m_ctrl = GetBroadcastCtrl();
    Recorder m_recorder;
};

TEST_F(BroadcastCtrlTest, AccessorGivesOneController)
{
    EXPECT_NE(nullptr, GetBroadcastCtrl());
    EXPECT_EQ(m_ctrl, GetBroadcastCtrl());
}

TEST_F(BroadcastCtrlTest, AudioStartsOnceAndStopsOnlyWhenStarted)
{
    EXPECT_EQ(0, m_ctrl->StopBroadcast());
    EXPECT_EQ(0, VexSim::CallCount("VEX_ClientAudioStop"));

    EXPECT_TRUE(m_ctrl->StartBroadcast());
    // A repeated start succeeds without a second SDK call, so one stop is enough to balance both.
    EXPECT_TRUE(m_ctrl->StartBroadcast());
    EXPECT_TRUE(m_ctrl->IsStarted());
    EXPECT_EQ(1, VexSim::CallCount("VEX_ClientAudioStart_V30"));

    EXPECT_EQ(1, m_ctrl->StopBroadcast());
    EXPECT_FALSE(m_ctrl->IsStarted());
    EXPECT_EQ(0, m_ctrl->StopBroadcast());
    EXPECT_EQ(1, VexSim::CallCount("VEX_ClientAudioStop"));
}

TEST_F(BroadcastCtrlTest, FailedAudioStartSetsTheSdkError)
{
    VexSim::FailNext("VEX_ClientAudioStart_V30", 1, VEX_NOSUPPORT);
    EXPECT_FALSE(m_ctrl->StartBroadcast());
    EXPECT_FALSE(m_ctrl->IsStarted());
    // SDK failures are stored with 1 as the first part and the SDK code as the second; the refusal
    // of login -1 further down uses 0 and 113.
    EXPECT_EQ(Base::Error::ErrorCode(1, int(VEX_NOSUPPORT)), Base::Error::GetLastError());
}

TEST_F(BroadcastCtrlTest, AddedDeviceGetsAHandleAndRemovalClosesIt)
{
    ASSERT_TRUE(m_ctrl->StartBroadcast());
    ASSERT_TRUE(m_ctrl->AddBroadcastDevice(m_login, 1));
    Drain();
    ASSERT_EQ(1u, m_recorder.States().size());
    const BroadcastStateParam added = m_recorder.States()[0];
    // The handle is copied from the received notice, so this line really checks the other four
    // fields; the next one checks the handle.
    EXPECT_EQ((BroadcastStateParam{3, m_login, added.broadcastHandle, 0, 0}), added);
    EXPECT_GE(added.broadcastHandle, 0);
    EXPECT_EQ(1, VexSim::OpenBroadcastCount());

    ASSERT_TRUE(m_ctrl->DelBroadcastDevice(added.broadcastHandle));
    Drain();
    m_ctrl->StopBroadcast();
    ASSERT_EQ(2u, m_recorder.States().size());
    EXPECT_EQ((BroadcastStateParam{5, -1, added.broadcastHandle, 0, 0}), m_recorder.States()[1]);
    EXPECT_EQ(0, VexSim::OpenBroadcastCount());
}

TEST_F(BroadcastCtrlTest, RefusedAddAndRemoveAreNotifiedWithTheSdkCode)
{
    ASSERT_TRUE(m_ctrl->StartBroadcast());
    VexSim::FailNext("VEX_AddDVR_V30", 1, VEX_CHANNEL_ERROR);
    // True means only that the request was queued. The refusal arrives later as state 4 with the
    // login and handle -1, or as state 6 with the handle and login -1.
    EXPECT_TRUE(m_ctrl->AddBroadcastDevice(m_login, 1));
    EXPECT_TRUE(m_ctrl->DelBroadcastDevice(77));
    Drain();
    EXPECT_EQ((std::vector<BroadcastStateParam>{{4, m_login, -1, 1, int(VEX_CHANNEL_ERROR)},
                                                {6, -1, 77, 1, int(VEX_PARAMETER_ERROR)}}),
              m_recorder.States());
    EXPECT_EQ(0, VexSim::OpenBroadcastCount());
}

TEST_F(BroadcastCtrlTest, DeviceNotLoggedInIsRefusedAtOnce)
{
    EXPECT_FALSE(m_ctrl->AddBroadcastDevice(-1, 1));
    EXPECT_EQ(Base::Error::ErrorCode(0, 113), Base::Error::GetLastError());
    // Drained first, so a call or notice still in a queue could not slip past the checks for none.
    Drain();
    EXPECT_EQ(0, VexSim::CallCount("VEX_AddDVR_V30"));
    EXPECT_TRUE(m_recorder.States().empty());
}

TEST_F(BroadcastCtrlTest, ObserverRemovedInsideANotificationIsNotCalledAgain)
{
    Recorder self;
    Recorder other;
    // `self` comes after m_recorder and before `other`: it removes itself and `other`.
    self.onState = [&](const BroadcastStateParam&) {
        // The plain removal is used because this runs inside the very notification that the
        // waiting form would wait for.
        m_ctrl->RemoveObserver(&self);
        m_ctrl->RemoveObserver(&other);
    };
    ASSERT_TRUE(m_ctrl->AddObserver(&self));
    ASSERT_TRUE(m_ctrl->AddObserver(&other));

    const BroadcastStateParam param{5, -1, 1, 0, 0};
    m_ctrl->PostBroadcastState(param);
    m_ctrl->PostBroadcastState(param);
    Drain();
    // The first post reaches m_recorder and self, which drops other before its turn in the same
    // round; the second reaches m_recorder alone. That gives 1, 0 and 2.
    EXPECT_EQ(1u, self.States().size());
    EXPECT_TRUE(other.States().empty());
    EXPECT_EQ(2u, m_recorder.States().size());
}

TEST_F(BroadcastCtrlTest, RemoveAndWaitReturnsOnlyAfterTheRunningNotification)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool release = false;
    std::atomic<bool> inside{false};
    Recorder slow;
    slow.onState = [&](const BroadcastStateParam&) {
        inside = true;
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        inside = false;
    };
    ASSERT_TRUE(m_ctrl->AddObserver(&slow));
    m_ctrl->PostBroadcastState(BroadcastStateParam{3, m_login, 1, 0, 0});
    {
        // Removal must begin while the callback is running, otherwise it could return at once and
        // prove nothing.
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(TestSupport::WaitOn(cv, lock, std::chrono::seconds(5), [&] { return entered; }));
    }
    // Another thread has to release the callback, as this one blocks in the removal below. The 50
    // ms give that removal time to start waiting.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        cv.notify_all();
    });
    m_ctrl->RemoveObserverAndWait(&slow);
    EXPECT_FALSE(inside);
    releaser.join();
    m_ctrl->PostBroadcastState(BroadcastStateParam{3, m_login, 2, 0, 0});
    Drain();
    EXPECT_EQ(1u, slow.States().size());
}

TEST_F(BroadcastCtrlTest, DestructionWaitsForAQueuedNotification)
{
    // Hold the notification loop so the controller's notification stays queued.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    struct Blocker : Base::CTask
    {
        std::function<void()> run;
        void Run() override { run(); }
    };
    auto* blocker = new Blocker;
    blocker->run = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return release; });
    };
    ASSERT_TRUE(NotifyLoop().PostTask(blocker));

    // A separate controller, because this test destroys it and the shared one must survive.
    auto ctrl = std::make_unique<CBroadcastCtrl>();
    Recorder local;
    ctrl->AddObserver(&local);
    ASSERT_TRUE(ctrl->PostBroadcastState(BroadcastStateParam{5, -1, 9, 0, 0}));

    std::atomic<bool> destroyed{false};
    // The destructor is expected to block until the loop is released, so it runs on its own
    // thread.
    std::thread destroyer([&] {
        ctrl.reset();
        destroyed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(destroyed);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    destroyer.join();
    EXPECT_TRUE(destroyed);
    // The queued notice was delivered before destruction finished, not dropped.
    EXPECT_EQ(1u, local.States().size());
}

} // namespace
