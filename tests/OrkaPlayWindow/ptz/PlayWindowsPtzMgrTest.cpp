// The play-window PTZ manager on the demo installation (the logic layer with
// the encoding-device plug-in, the data controller and the preview engine on
// the simulated devices, offscreen): the panel follows the selected window's
// camera, is enabled only with a healthy stream and the PTZ right, shows the
// window's 3D positioning, and ignores the windows it does not hold.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/ptz/OnScreenPtzController.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "OrkaPlayWindow/ptz/PlayWindowsPtzMgr.h"
#include "logical/Config/Permission.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/ClientControllerFixture.h"

using namespace orka6300;
using namespace PlayWindowTest;
using OrkaPlayWindow::CLiveViewEvent;

namespace {

class PlayWindowsPtzMgrTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "pm-super"));
    }
    static void TearDownTestSuite() { PlayWindowTest::StopDemoSession(s_session); }

    void SetUp() override
    {
        ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("pm-super", "Super.Pass1"));
        PreviewSim::Reset();
        OnlyInjectedStreamLosses();
        m_panel = std::make_unique<CPTZControlWnd>();
        m_manager = std::make_unique<CPlayWindowsPtzMgr>();
        m_manager->SetPTZControlWnd(m_panel.get());
        for (auto& window : m_windows) {
            window = std::make_unique<CStreamPlayWindow>(QList<int>{2, 5, 6, 7, 8, 13}, QList<int>{2, 32}, &m_source,
                                                         nullptr, nullptr, 1);
            window->resize(320, 240);
            window->show();
        }
        m_manager->SetPlayWindows({m_windows[0].get(), m_windows[1].get()});
    }
    void TearDown() override
    {
        m_manager->ClearPlayWindows();
        for (auto& window : m_windows)
            window.reset();
        m_manager.reset();
        m_panel.reset();
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
        PreviewSim::Reset();
    }

    // Starts the camera and lets its started notice reach the window and the manager.
    bool Preview(CStreamPlayWindow* window, int cameraID)
    {
        QSignalSpy notices(window, &CStreamPlayWindow::SignalUpdateLiveViewState);
        return window->StartPreview(cameraID, 1) && assembly::WaitFor([&] { return notices.count() > 0; });
    }
    void Inject(CStreamPlayWindow* window, int state)
    {
        QSignalSpy notices(window, &CStreamPlayWindow::SignalUpdateLiveViewState);
        PreviewLogical::PreviewStateInfo info;
        info.state = state;
        info.cameraID = static_cast<unsigned>(window->GetPreviewCamera()->GetID());
        info.value1 = 2;
        info.value2 = 1005;
        PreviewSim::InjectNotice(*window->GetLiveViewController()->GetPreviewEngine(), info);
        PreviewSim::WaitNotices();
        ASSERT_TRUE(assembly::WaitFor([&] { return notices.count() > 0; }));
    }
    static void Click(CStreamPlayWindow* window) { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(30, 30)); }

    static CClientControllerSession* s_session;
    CCameraSource m_source;
    std::unique_ptr<CPTZControlWnd> m_panel;
    std::unique_ptr<CPlayWindowsPtzMgr> m_manager;
    std::unique_ptr<CStreamPlayWindow> m_windows[3];
};

CClientControllerSession* PlayWindowsPtzMgrTest::s_session = nullptr;

// The panel goes to every held window, and leaves those replaced.
TEST_F(PlayWindowsPtzMgrTest, PanelHandedToTheHeldWindows)
{
    EXPECT_EQ(m_windows[0]->GetPTZControlWnd(), m_panel.get());
    EXPECT_EQ(m_windows[1]->GetPTZControlWnd(), m_panel.get());
    EXPECT_EQ(m_windows[2]->GetPTZControlWnd(), nullptr);
    Click(m_windows[0].get());
    m_manager->SetPlayWindows({m_windows[2].get()});
    EXPECT_EQ(m_windows[0]->GetPTZControlWnd(), nullptr);
    EXPECT_EQ(m_windows[2]->GetPTZControlWnd(), m_panel.get());
    EXPECT_EQ(m_manager->GetSelectedWindow(), m_windows[0].get()) << "the selection is kept";

    // A replaced window's selection no longer reaches the manager.
    m_panel->SetCamera(Camera(RecorderCamera(1)));
    Click(m_windows[1].get());
    EXPECT_EQ(m_manager->GetSelectedWindow(), m_windows[0].get());
    EXPECT_NE(m_panel->GetCamera(), nullptr);
}

// Selection: a window without camera unbinds; a healthy one binds and
// enables, with its 3D mode; a lost stream binds but disables; a window
// not held is remembered but leaves the panel alone.
TEST_F(PlayWindowsPtzMgrTest, PanelFollowsTheSelectedWindow)
{
    CStreamPlayWindow* a = m_windows[0].get();
    CStreamPlayWindow* b = m_windows[1].get();
    const int first = RecorderCamera(1);
    const int second = RecorderCamera(2);
    m_panel->SetCamera(Camera(first));
    m_panel->Set3DMode(true);
    Click(a);
    EXPECT_EQ(m_panel->GetCamera(), nullptr) << "no camera in the window";
    EXPECT_FALSE(m_panel->Is3DMode());

    ASSERT_TRUE(Preview(a, first));
    EXPECT_EQ(m_panel->GetCamera(), Camera(first)) << "the selected window's start refreshes the panel";
    EXPECT_TRUE(m_panel->IsControlEnabled());
    EXPECT_FALSE(m_panel->Is3DMode());

    // 3D positioning in the window presses the panel's button at selection.
    a->GetOnScreenPtzController()->SetMode(COnScreenPtzController::OnScreenMode3D, true);
    Click(a);
    EXPECT_TRUE(m_panel->Is3DMode());
    a->GetOnScreenPtzController()->SetMode(COnScreenPtzController::OnScreenMode3D, false);

    // Another window's notices leave the panel alone.
    ASSERT_TRUE(Preview(b, second));
    EXPECT_EQ(m_panel->GetCamera(), Camera(first));
    Inject(b, 7);
    EXPECT_TRUE(m_panel->IsControlEnabled());

    // The lost stream of the selected window disables the panel, camera bound.
    Click(b);
    EXPECT_EQ(m_panel->GetCamera(), Camera(second));
    EXPECT_FALSE(m_panel->IsControlEnabled());
    EXPECT_FALSE(m_panel->Is3DMode());
    // A reconnect does not refresh the panel; the next selection does.
    Inject(b, 6);
    EXPECT_FALSE(m_panel->IsControlEnabled());
    Click(b);
    EXPECT_TRUE(m_panel->IsControlEnabled());
    Inject(b, 8);
    EXPECT_FALSE(m_panel->IsControlEnabled()) << "stream lost again";

    // A window outside the manager: remembered as selected, panel untouched;
    // its notices and those of the former selection change nothing.
    CStreamPlayWindow* outside = m_windows[2].get();
    QObject::connect(outside, &CStreamPlayWindow::SignalPlayWindowSelected, m_manager.get(),
                     &CPlayWindowsPtzMgr::OnUpdateActiveState);
    Click(outside);
    EXPECT_EQ(m_manager->GetSelectedWindow(), outside);
    EXPECT_EQ(m_panel->GetCamera(), Camera(second));
    b->StopPreview(true);
    RunEvents(200);
    EXPECT_EQ(m_panel->GetCamera(), Camera(second));

    // The selected window's stop unbinds.
    Click(a);
    EXPECT_EQ(m_panel->GetCamera(), Camera(first));
    a->StopPreview(true);
    ASSERT_TRUE(assembly::WaitFor([&] { return m_panel->GetCamera() == nullptr; }));
}

// Without the PTZ right the panel is bound but disabled, and silently.
TEST_F(PlayWindowsPtzMgrTest, WithoutThePtzRightThePanelIsDisabledSilently)
{
    const int camera = RecorderCamera(1);
    CUser* viewer = EnsureClientUser("pm-viewer", "Viewer.Pass1", 2);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, camera, -1, ""}}));
    ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("pm-viewer", "Viewer.Pass1"));
    ASSERT_TRUE(Preview(m_windows[0].get(), camera));
    MarkNotice();
    Click(m_windows[0].get());
    EXPECT_EQ(m_panel->GetCamera(), Camera(camera));
    EXPECT_FALSE(m_panel->IsControlEnabled());
    EXPECT_EQ(Notice(), "marker");
}

// The PTZ right taken away while its camera's window is selected disables
// the panel at once, and given back enables it.
TEST_F(PlayWindowsPtzMgrTest, ThePanelFollowsThePtzRightTakenAwayAndGivenBack)
{
    const int camera = RecorderCamera(1);
    CUser* viewer = EnsureClientUser("pm-steerer", "Steerer.Pass1", 2);
    ASSERT_NE(viewer, nullptr);
    const std::vector<UserPermissionInfo> both = {{Permission::Preview, camera, -1, ""},
                                                  {Permission::PTZControl, camera, -1, ""}};
    ASSERT_TRUE(viewer->SetPermissions(both));
    ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("pm-steerer", "Steerer.Pass1"));
    ASSERT_TRUE(Preview(m_windows[0].get(), camera));
    Click(m_windows[0].get());
    ASSERT_TRUE(m_panel->IsControlEnabled());
    ASSERT_TRUE(viewer->SetPermissions({both[0]}));
    EXPECT_TRUE(assembly::WaitFor([&] { return !m_panel->IsControlEnabled(); }));
    ASSERT_TRUE(viewer->SetPermissions(both));
    EXPECT_TRUE(assembly::WaitFor([&] { return m_panel->IsControlEnabled(); }));
}

} // namespace
