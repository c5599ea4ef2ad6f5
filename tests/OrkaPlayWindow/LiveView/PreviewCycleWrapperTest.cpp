// Cycle preview on the test clock over the preview engine and a simulated
// recorder: the first cameras at once, one step a period, manual steps that
// restart the period, and the pause.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "Base/TimeUtil.h"
#include "MediaCore/EngineControl.h"
#include "OrkaPlayWindow/LiveView/PreviewCycleWrapper.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/MediaWait.h"
#include "tests/support/SimDeviceSupport.h"

using OrkaPlayWindow::CPreviewCycleWrapper;
using TestSupport::CFakeCamera;
using TestSupport::RunEventsFor;

namespace {

// Runs a camera cycle on one preview window, with three fake cameras whose IDs are 31 to 33, and
// reads back which of them is showing. Time moves only when a test advances its clock, but the
// wrapper notices this from a timer, so events must run before a result is checked: Tick() where
// nothing may change, Shows() where a step is due. Manual steps are checked at once. The
// simulators are shared by the whole process, so they are reset both before and after each test.
class PreviewCycleWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        PreviewSim::Reset();
        ASSERT_TRUE(TestSupport::ResetMediaSim(m_folder.path()));
        const int login = TestSupport::AddAndLogin(TestSupport::SimDevice("Cycle", "127.0.0.73", 3));
        ASSERT_GE(login, 0);
        for (int i = 0; i < 3; ++i)
            m_cameras.push_back(std::make_unique<CFakeCamera>(31 + i, login, 1 + i));
    }
    // The cycle is stopped and the wrapper cleared while the preview and cameras still exist, as
    // members are destroyed only after TearDown. Pending notices are awaited before the simulators
    // are reset, so none arrives afterwards.
    void TearDown() override
    {
        m_wrapper.StopCycle();
        m_wrapper.Clear();
        PreviewSim::WaitNotices();
        VexSim::Reset();
        PreviewSim::Reset();
    }

    // The pointers are borrowed: m_cameras keeps ownership, so it must not shrink while the
    // wrapper has them queued.
    std::vector<orka6300::ICamera*> Cameras() const
    {
        std::vector<orka6300::ICamera*> cameras;
        for (const auto& c : m_cameras)
            cameras.push_back(c.get());
        return cameras;
    }
    // Gives -1 both when nothing previews and when no camera is set, so a comparison with a real
    // ID fails in either case.
    int Shown() const
    {
        orka6300::ICamera* camera = m_preview.GetPreviewCamera();
        return m_preview.IsPreview() && camera != nullptr ? camera->GetID() : -1;
    }
    // Lets the wrapper's timer look at the clock a few times (where nothing
    // is to change).
    static void Tick() { RunEventsFor(350); }
    // Until the wrapper's timer has seen the clock and shows the camera.
    bool Shows(int camera) const
    {
        return TestSupport::WaitFor([&] { return Shown() == camera; });
    }

    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<CFakeCamera>> m_cameras;
    PreviewLogical::CPreviewICamera m_preview;
    // Declared last and so destroyed first, before the preview and the cameras it was given
    // pointers to.
    CPreviewCycleWrapper m_wrapper;
};

TEST_F(PreviewCycleWrapperTest, StepsEveryPeriodAndAManualStepRestartsIt)
{
    // The test clock has to exist before StartCycle, so that the period is measured on it from the
    // beginning.
    Base::TimeUtil::CTestClock clock;
    ASSERT_TRUE(m_wrapper.SetParams({0}, {1}, {&m_preview}, Cameras(), 10));
    ASSERT_TRUE(m_wrapper.StartCycle());
    EXPECT_TRUE(m_wrapper.IsCycle());
    EXPECT_EQ(m_wrapper.GetPeriodMs(), 10000);
    EXPECT_EQ(Shown(), 31) << "the first camera at once, before any tick";
    EXPECT_EQ(MediaCore::Control::CallCount(PreviewSim::kEngine, "NextCycle"), 1);

    // The edge of the 10-second period: 9999 ms must not step, one more must.
    clock.AdvanceMs(9999);
    Tick();
    EXPECT_EQ(Shown(), 31);
    clock.AdvanceMs(1);
    EXPECT_TRUE(Shows(32)) << Shown();

    // By hand 3 s after that tick: the next tick a whole period later.
    clock.AdvanceMs(3000);
    // Counted from the start, this step falls at 13 s. The old tick would come at 20 s, which the
    // next advance reaches without a change; the new one comes at 23 s and wraps from 33 to 31.
    ASSERT_TRUE(m_wrapper.NextCycle());
    EXPECT_EQ(Shown(), 33);
    clock.AdvanceMs(7000);
    Tick();
    EXPECT_EQ(Shown(), 33) << "the old period's tick does not come";
    clock.AdvanceMs(3000);
    EXPECT_TRUE(Shows(31)) << Shown();
    ASSERT_TRUE(m_wrapper.PrevCycle());
    EXPECT_EQ(Shown(), 33);

    // A new cycle time waits for the next start.
    m_wrapper.SetCycleTime(2);
    EXPECT_EQ(m_wrapper.GetCycleTime(), 2u);
    EXPECT_EQ(m_wrapper.GetPeriodMs(), 10000);

    // A clock that jumps many periods steps once, not once per period missed.
    const int before = MediaCore::Control::CallCount(PreviewSim::kEngine, "NextCycle");
    // 100 s is ten periods of 10 s. The wait catches the first step, and the Tick() after it gives
    // any surplus step time to appear before the count is compared.
    clock.AdvanceSeconds(100);
    EXPECT_TRUE(
        TestSupport::WaitFor([&] { return MediaCore::Control::CallCount(PreviewSim::kEngine, "NextCycle") > before; }));
    Tick();
    EXPECT_EQ(MediaCore::Control::CallCount(PreviewSim::kEngine, "NextCycle"), before + 1);

    m_wrapper.StopCycle();
    EXPECT_FALSE(m_wrapper.IsCycle());
    EXPECT_FALSE(m_preview.IsPreview());
    EXPECT_FALSE(m_wrapper.NextCycle());
}

TEST_F(PreviewCycleWrapperTest, PauseHoldsTheStepsAndResumesWithAFullPeriod)
{
    Base::TimeUtil::CTestClock clock;
    EXPECT_FALSE(m_wrapper.SetPaused(true)) << "not cycling";
    ASSERT_TRUE(m_wrapper.SetParams({0}, {1}, {&m_preview}, Cameras(), 10));
    ASSERT_TRUE(m_wrapper.StartCycle());
    clock.AdvanceMs(6000);
    ASSERT_TRUE(m_wrapper.SetPaused(true));
    EXPECT_TRUE(m_wrapper.SetPaused(true)) << "twice: true, and nothing changes";
    EXPECT_TRUE(m_wrapper.IsPaused());
    EXPECT_FALSE(m_wrapper.IsStepping());
    clock.AdvanceSeconds(60);
    Tick();
    EXPECT_EQ(Shown(), 31);
    // A manual step while paused does not resume the steps.
    ASSERT_TRUE(m_wrapper.NextCycle());
    EXPECT_EQ(Shown(), 32);
    clock.AdvanceSeconds(60);
    Tick();
    EXPECT_EQ(Shown(), 32);

    ASSERT_TRUE(m_wrapper.SetPaused(false));
    // The pause began 6 s into a period of 10 s. Had the remaining 4 s been carried over, 9 s
    // would already have shown 33.
    clock.AdvanceMs(9000);
    Tick();
    EXPECT_EQ(Shown(), 32) << "a full period from the resume";
    clock.AdvanceMs(1000);
    EXPECT_TRUE(Shows(33)) << Shown();

    m_wrapper.SetPaused(true);
    m_wrapper.StopCycle();
    EXPECT_TRUE(m_wrapper.IsPaused()) << "not cleared by the stop";
    ASSERT_TRUE(m_wrapper.StartCycle());
    EXPECT_FALSE(m_wrapper.IsPaused()) << "cleared by the next start";
}

// No test clock is used here, so the 5-second period runs on real time; the checks use direct
// calls and do not wait for a tick.
TEST_F(PreviewCycleWrapperTest, QueueChangesAndEngineRefusals)
{
    ASSERT_TRUE(m_wrapper.SetParams({0}, {1}, {&m_preview}, {m_cameras[0].get(), nullptr, m_cameras[1].get()}, 5));
    std::vector<orka6300::ICamera*> queue;
    ASSERT_TRUE(m_wrapper.GetCameraQueue(queue));
    EXPECT_EQ(queue.size(), 2u) << "unknown cameras are left out";
    ASSERT_TRUE(m_wrapper.StartCycle());
    EXPECT_TRUE(m_wrapper.InsertCamera(m_cameras[2].get(), 0));
    EXPECT_TRUE(m_wrapper.IsInCameraQueue(m_cameras[2].get()));
    EXPECT_FALSE(m_wrapper.InsertCamera(m_cameras[2].get(), 1)) << "already queued";
    // A temporary preview shows the chosen camera right away, without waiting for its turn in the
    // queue.
    ASSERT_TRUE(m_wrapper.TemporaryPreview(m_cameras[2].get(), 0, 1));
    EXPECT_EQ(Shown(), 33);
    for (const auto& camera : m_cameras)
        EXPECT_TRUE(m_wrapper.RemoveCamera(camera.get()));
    EXPECT_FALSE(m_wrapper.NextCycle()) << "an empty queue shows nothing";
    m_wrapper.StopCycle();

    // The failure is armed ahead of time and hits the engine's next StartCycle. The wrapper must
    // pass the refusal on and leave no stepping behind.
    MediaCore::Control::FailNext(PreviewSim::kEngine, "StartCycle", 1, 2, 1);
    ASSERT_TRUE(m_wrapper.SetParams({0}, {1}, {&m_preview}, Cameras(), 5));
    EXPECT_FALSE(m_wrapper.StartCycle());
    EXPECT_FALSE(m_wrapper.IsStepping());
}

} // namespace
