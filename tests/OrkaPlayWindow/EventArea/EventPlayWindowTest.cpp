// The event pages' live view window on the demo installation (the logic
// layer, the data controller and the preview engine on the simulated
// devices, offscreen): stream type 2 falls back to the main stream, whose
// large picture is shown in the 352 x 288 window with the area drawn where
// the mouse chose; a cut stream shows the tip while the area stays
// editable; a stop writes one live view log row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <vector>

#include "OrkaPlayWindow/EventArea/EventAreaController.h"
#include "OrkaPlayWindow/EventArea/EventLiveViewControllerPlugin.h"
#include "OrkaPlayWindow/EventArea/EventPlayWindow.h"
#include "OrkaPlayWindow/LiveView/LiveViewEventTip.h"
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "UiDataController/Models/GroupMgr.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/MediaWait.h"

using namespace PlayWindowTest;
using OrkaPlayWindow::CLiveViewEvent;

namespace {

const QColor kRed(255, 0, 0);

class EventPlayWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "epw-super"));
        // The shared encode group model the window's plugin resolves cameras in.
        s_groups = new CGroupMgr(s_session->m_controller);
        ASSERT_TRUE(assembly::WaitFor([] { return Camera(RecorderCamera(1))->GetLoginID() != -1; }, 10000));
    }
    static void TearDownTestSuite()
    {
        delete s_groups;
        s_groups = nullptr;
        PlayWindowTest::StopDemoSession(s_session);
    }

    void SetUp() override
    {
        ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("epw-super", "Super.Pass1"));
        PreviewSim::Reset();
        m_window = std::make_unique<CEventPlayWindow>(&m_plugin);
        m_window->resize(352, 288);
        m_window->show();
        m_camera = RecorderCamera(3);
    }
    void TearDown() override
    {
        m_window.reset();
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
        PreviewSim::Reset();
    }

    // Starts the camera on stream type 2 and waits for its pictures.
    bool Start()
    {
        if (!m_window->StartPreview(m_camera, 2))
            return false;
        CLiveViewController* controller = m_window->GetLiveViewController();
        return assembly::WaitFor([&] { return PreviewSim::FramesPainted(*controller->GetPreviewEngine()) > 2; }, 10000);
    }
    void Click(const QPoint& at) { QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, at); }
    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, from);
        // A move with the button held, wherever the pointer goes.
        QMouseEvent move(QEvent::MouseMove, to, m_window->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &move);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, to);
    }
    std::vector<bool> Cells() const
    {
        std::vector<bool> cells;
        m_window->GetMotionCells(cells);
        return cells;
    }
    CLiveViewEventTip* Tip() const { return m_window->findChild<CLiveViewEventTip*>("m_pLiveViewEventTip"); }
    static int Logs(int type, int elementID)
    {
        orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
        return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = " +
                                              std::to_string(type) + " AND ElementID = " + std::to_string(elementID))
                             .c_str());
    }

    static CClientControllerSession* s_session;
    static CGroupMgr* s_groups;
    CEventLiveViewControllerPlugin m_plugin;
    std::unique_ptr<CEventPlayWindow> m_window;
    int m_camera = -1;
};

CClientControllerSession* EventPlayWindowTest::s_session = nullptr;
CGroupMgr* EventPlayWindowTest::s_groups = nullptr;

TEST_F(EventPlayWindowTest, ThePluginResolvesTheEncodeGroupModelsCameras)
{
    ASSERT_NE(m_plugin.GetCamera(m_camera), nullptr);
    EXPECT_EQ(m_plugin.GetCamera(m_camera)->GetID(), m_camera);
    EXPECT_EQ(m_plugin.GetCamera(987654), nullptr);
}

// A new window: the label fills it, the tip hides, mode 0 takes no mouse,
// and stopping a window that does not preview does nothing.
TEST_F(EventPlayWindowTest, ConstructionAndIdleWindow)
{
    auto* label = m_window->findChild<QLabel*>("m_pLiveViewWindow");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 352, 288));
    EXPECT_TRUE(Tip()->isHidden());
    EXPECT_TRUE(m_window->hasMouseTracking());
    EXPECT_EQ(m_window->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(m_window->IsPreviewing());
    m_window->StopPreview();
    EXPECT_FALSE(m_window->IsPreviewing());
    Click({20, 20});
    EXPECT_TRUE(Cells().empty());
    EXPECT_TRUE(m_window->GetCoverRect().isNull());
    m_window->resize(400, 300);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 400, 300));
}

// Stream type 2 shows the main stream (a picture larger than the window);
// the cells the mouse arms are outlined exactly under it.
TEST_F(EventPlayWindowTest, TheAreaLandsUnderTheMouseOverTheMainStream)
{
    ASSERT_TRUE(Start());
    unsigned int width = 0, height = 0;
    ASSERT_TRUE(m_window->GetLiveViewController()->GetPictureSize(width, height));
    EXPECT_GE(width, 1280u) << "the main stream";
    EXPECT_GE(height, 720u);

    m_window->SetAreaReference(true);
    m_window->SetAreaMode(CEventAreaController::ModeMotion);
    std::vector<bool> cells(396, false);
    cells[0] = true;
    m_window->SetMotionCells(cells);
    m_window->InstallDrawCallback();
    Click({170, 130});            // row 8, column 10
    Drag({300, 250}, {400, 400}); // rows 15 to 17, columns 18 to 21, released beyond the frame
    const std::vector<bool> armed = Cells();
    ASSERT_EQ(armed.size(), 396u);
    EXPECT_EQ(std::count(armed.begin(), armed.end(), true), 1 + 1 + 12);
    EXPECT_TRUE(armed[8 * 22 + 10] && armed[15 * 22 + 18] && armed[395]);

    const QImage frame = m_window->grab().toImage();
    for (const QPoint& p :
         {QPoint(0, 0), QPoint(15, 15), QPoint(160, 128), QPoint(175, 143), QPoint(288, 240), QPoint(351, 287)})
        EXPECT_EQ(frame.pixelColor(p), kRed) << p.x() << "," << p.y();
    EXPECT_NE(frame.pixelColor(168, 135), kRed) << "inside a cell the picture shows";

    // Removed, the callback draws nothing more.
    m_window->RemoveDrawCallback();
    EXPECT_NE(m_window->grab().toImage().pixelColor(160, 128), kRed);

    // The cover rectangle at the frame's edge, drawn with the mouse.
    m_window->SetAreaMode(CEventAreaController::ModeCover);
    m_window->InstallDrawCallback();
    Drag({300, 200}, {500, 500});
    EXPECT_EQ(m_window->GetCoverRect(), QRect(QPoint(300, 200), QPoint(351, 287)));
    EXPECT_EQ(m_window->grab().toImage().pixelColor(300, 250), kRed);
}

// A cut stream: the tip names the camera and the error, and the area can
// still be edited; the reconnect clears the tip.
TEST_F(EventPlayWindowTest, AStreamCutShowsTheTipAndTheAreaStaysEditable)
{
    ASSERT_TRUE(Start());
    // Short, but long enough for an instrumented build's or a busy machine's
    // new stream to bring its first picture before the next retry.
    PreviewSim::SetReconnectTiming(TestSupport::ScaledMs(300), TestSupport::ScaledMs(400));
    m_window->SetAreaReference(false);
    m_window->SetAreaMode(CEventAreaController::ModeMotion);
    m_window->InstallDrawCallback();
    const int channel = Camera(m_camera)->GetChannelNo();
    ASSERT_TRUE(VexSim::CutStream(kRecorder, kPort, channel, 0, 0));
    const QString prefix =
        QString::fromStdString(Camera(m_camera)->GetName()) + " Get stream failed, begin reconnect. ";
    ASSERT_TRUE(assembly::WaitFor([&] { return Tip()->toolTip().startsWith(prefix); }, 10000))
        << Tip()->toolTip().toStdString();
    EXPECT_GT(Tip()->toolTip().size(), prefix.size()) << "the error text follows";
    EXPECT_FALSE(Tip()->isHidden());
    Click({340, 230});
    const std::vector<bool> cells = Cells();
    ASSERT_EQ(cells.size(), 330u);
    EXPECT_TRUE(cells[329]);
    ASSERT_TRUE(assembly::WaitFor([&] { return !Tip()->HasText(); }, 10000)) << "cleared by the reconnect";
}

// A notice for a camera the plugin does not know shows no tip.
TEST_F(EventPlayWindowTest, NoticesOfUnknownCamerasShowNoTip)
{
    PreviewLogical::PreviewStateInfo info;
    info.state = 7;
    info.cameraID = 987654;
    info.value1 = 2;
    info.value2 = 1005;
    m_window->OnUpdateLiveViewState(CLiveViewEvent(info));
    EXPECT_FALSE(Tip()->HasText());
    EXPECT_TRUE(Tip()->isHidden());
}

// One live view log row 201 for a stop, written by the controller's stop;
// the stopped notice reaching the window adds none.
TEST_F(EventPlayWindowTest, AStopWritesOneLiveViewLogRow)
{
    ASSERT_TRUE(Start());
    const int before = Logs(CLiveViewController::LogPreviewStopped, m_camera);
    m_window->StopPreview();
    EXPECT_FALSE(m_window->IsPreviewing());
    PreviewSim::WaitNotices();
    RunEvents(100);
    EXPECT_EQ(Logs(CLiveViewController::LogPreviewStopped, m_camera), before + 1);
}

} // namespace
