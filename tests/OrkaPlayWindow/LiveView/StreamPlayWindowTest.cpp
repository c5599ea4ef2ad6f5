// The stream play window on the demo installation (the logic layer with the
// encoding-device plug-in, the data controller, the preview and playback
// engines on the simulated devices, offscreen): its layout, its reactions to
// each live view notice and to alarms, the switch to instant playback and
// back, the actions and menus per play state, wheel and PTZ routing under the
// PTZ right, drag groups and drops, the context menu, and the device clock.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

#include "Base/TimeUtil.h"
#include "OrkaPlayWindow/Playback/InstantPlaybackDisplayWnd.h"
#include "OrkaPlayWindow/Playback/PrecisePositionMenuWidget.h"
#include "OrkaGUIToolkit/CalendarTimeWidget.h"
#include "OrkaPlayWindow/LiveView/LiveViewEventTip.h"
#include "OrkaPlayWindow/LiveView/StreamPlayStateBar.h"
#include "OrkaPlayWindow/LiveView/StreamPlayToolBar.h"
#include "OrkaPlayWindow/State/PlayWindowRules.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindowAlarmListener.h"
#include "OrkaPlayWindow/ptz/OnScreenPtzController.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/Permission.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/Plugin/ChannelPtzState.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/ClientControllerFixture.h"

using namespace orka6300;
using namespace PlayWindowTest;
using OrkaPlayWindow::CLiveViewEvent;
using UiDataController::CInformationMgr;
using Type = CLiveViewMenuMgr::LiveViewActionType;

namespace {

// The lists the alarm preview host offers.
const QList<int> kHostLive = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13};
const QList<int> kHostPlayback = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 24, 25, 26, 27, 29, 32};

// Exposes the drop handling: offscreen there is no drag session to drop from.
class CDropWindow : public CStreamPlayWindow
{
public:
    using CStreamPlayWindow::CStreamPlayWindow;
    using CStreamPlayWindow::Drop;
    using CStreamPlayWindow::MakeDragData;
};

// A host span of instant playback.
class CSpan : public CLiveViewPlaybackPlugin
{
public:
    std::int64_t GetBeginTime() override { return begin; }
    std::int64_t GetEndTime() override { return end; }
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

class StreamPlayWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "spw-super"));
        ASSERT_TRUE(assembly::WaitFor([] { return Camera(RecorderCamera(1))->GetLoginID() != -1; }, 10000));
        s_session->m_controller->StartListenAlarm();
        // Short recordings up to now on channel 1, for instant playback (each
        // file is encoded when it is opened).
        ASSERT_TRUE(VexSim::SetContinuousRecording(kRecorder, kPort, 1, Base::TimeUtil::Now() - 1200, 10));
    }
    static void TearDownTestSuite() { PlayWindowTest::StopDemoSession(s_session); }

    void SetUp() override
    {
        ASSERT_TRUE(Users()->Login("spw-super", "Super.Pass1"));
        PreviewSim::Reset();
        OnlyInjectedStreamLosses();
        m_window.reset(NewWindow(kHostLive, kHostPlayback));
        m_camera = RecorderCamera(1);
        m_eventsSeen = CInformationMgr::Instance()->GetEvents().size();
    }
    void TearDown() override
    {
        m_window.reset();
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
        PreviewSim::Reset();
    }

    CDropWindow* NewWindow(const QList<int>& live, const QList<int>& playback, CLiveViewPlaybackPlugin* span = nullptr)
    {
        auto* window = new CDropWindow(live, playback, &m_source, span, nullptr, 1);
        window->resize(402, 302);
        window->show();
        return window;
    }
    static CUserConfig* Users() { return ::GetConfigManager()->GetUserConfig(); }
    QStringList NewEvents() const { return CInformationMgr::Instance()->GetEvents().mid(m_eventsSeen); }

    // Starts the camera and waits for its started notice to reach the window.
    bool Preview(CStreamPlayWindow* window, int cameraID)
    {
        QSignalSpy notices(window, &CStreamPlayWindow::SignalUpdateLiveViewState);
        if (!window->StartPreview(cameraID, 1))
            return false;
        return assembly::WaitFor([&] {
            for (const QList<QVariant>& args : notices)
                if (args.at(0).value<CLiveViewEvent>().GetType() == 0)
                    return true;
            return false;
        });
    }
    // Hands a notice to the window's controller as the engine would and
    // lets it reach the window; the notices the window re-emitted.
    std::vector<int> Inject(int state, int value1 = 0, int value2 = 0, int cameraID = -2)
    {
        QSignalSpy notices(m_window.get(), &CStreamPlayWindow::SignalUpdateLiveViewState);
        PreviewLogical::PreviewStateInfo info;
        info.state = state;
        info.cameraID = static_cast<unsigned>(cameraID == -2 ? m_camera : cameraID);
        info.value1 = value1;
        info.value2 = value2;
        PreviewSim::InjectNotice(*m_window->GetLiveViewController()->GetPreviewEngine(), info);
        PreviewSim::WaitNotices();
        RunEvents(50);
        std::vector<int> emitted;
        for (const QList<QVariant>& args : notices)
            emitted.push_back(args.at(0).value<CLiveViewEvent>().GetType());
        return emitted;
    }
    QLabel* Label(const char* name) { return m_window->GetStateBar()->findChild<QLabel*>(name); }
    bool Shown(const char* name) { return !Label(name)->isHidden(); }
    OrkaGUIToolkit::CAction* Action(Type type) { return m_window->GetLiveViewMenuMgr()->GetAction(type); }
    QString Name(int id) { return QString::fromStdString(Camera(id)->GetName()); }
    static int Logs(int type, int elementID)
    {
        GetLocalDataHolder()->GetLocalLog()->Flush();
        return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = " +
                                              std::to_string(type) + " AND ElementID = " + std::to_string(elementID))
                             .c_str());
    }
    // Triggers the playback time of that many seconds, as the relay menu does.
    void PlaybackAction(int seconds)
    {
        const QList<QAction*> actions = m_window->GetLiveViewMenuMgr()->GetPlaybackRelayMenu()->actions();
        for (size_t i = 0; i < OrkaPlayWindow::RelayTimes().size(); ++i)
            if (OrkaPlayWindow::RelayTimes()[i].seconds == seconds && int(i) < actions.size()) {
                actions[int(i)]->trigger();
                return;
            }
        ADD_FAILURE() << "no relay time " << seconds;
    }
    static CClientControllerSession* s_session;
    CCameraSource m_source;
    std::unique_ptr<CDropWindow> m_window;
    int m_camera = -1;
    int m_eventsSeen = 0;
};

CClientControllerSession* StreamPlayWindowTest::s_session = nullptr;

// Construction, selection and the close button, and the layout cases.
TEST_F(StreamPlayWindowTest, ConstructionSelectionAndLayout)
{
    CStreamPlayWindow& w = *m_window;
    EXPECT_EQ(w.objectName(), "m_pStreamPlayWindow_NotSelected");
    EXPECT_EQ(w.GetStateBar()->objectName(), "Windows_m_pStateBar");
    EXPECT_EQ(w.GetEventTip()->objectName(), "m_pLiveViewEventTip");
    EXPECT_EQ(w.GetLiveViewWidget()->objectName(), "m_pLiveViewWindow");
    EXPECT_TRUE(w.GetCloseButton()->isHidden());
    EXPECT_TRUE(w.GetToolBar()->isHidden());
    EXPECT_TRUE(w.GetStateBar()->isHidden());
    ASSERT_NE(w.GetInstantPlaybackWnd(), nullptr);
    EXPECT_TRUE(w.GetInstantPlaybackWnd()->isHidden());
    EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE), nullptr);
    EXPECT_EQ(w.GetPictureRect(), QRect(1, 1, 400, 300)) << "fills the window at first";
    EXPECT_FALSE(w.IsPreview());
    EXPECT_EQ(w.GetPreviewCamera(), nullptr);

    // Without "Playback" there is no display, and stopping never reaches one.
    std::unique_ptr<CStreamPlayWindow> plain(NewWindow({2, 5}, kHostPlayback));
    EXPECT_EQ(plain->GetInstantPlaybackWnd(), nullptr);
    EXPECT_EQ(plain->GetLiveViewMenuMgr()->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK), nullptr);
    plain->StopPreview(true);
    plain->resize(300, 200);

    // Selection: the look and the signal; the alarm host switches the look off.
    QSignalSpy selected(&w, &CStreamPlayWindow::SignalPlayWindowSelected);
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(w.objectName(), "m_pStreamPlayWindow_Selected");
    EXPECT_TRUE(w.IsSelected());
    w.Select(false);
    EXPECT_EQ(w.objectName(), "m_pStreamPlayWindow_NotSelected");
    w.SetSelectedFrameEnabled(false);
    w.Select(true);
    EXPECT_EQ(w.objectName(), "m_pStreamPlayWindow_NotSelected");
    EXPECT_TRUE(w.IsSelected());
    EXPECT_EQ(selected.count(), 2);

    // Layout while previewing: the scale types.
    ASSERT_TRUE(Preview(&w, m_camera));
    struct Case
    {
        int scale;
        QRect picture;
    };
    for (const Case& c : {Case{1, {1, 1, 400, 300}}, Case{2, {1, 38, 400, 225}}, Case{0, {1, 1, 400, 300}},
                          Case{9, {1, 1, 400, 300}}}) {
        w.SetScaleType(c.scale);
        EXPECT_EQ(w.GetPictureRect(), c.picture) << c.scale;
        EXPECT_EQ(w.GetLiveViewWidget()->geometry(), c.picture) << c.scale;
    }
    // The stream's own size (the recorder's sub stream).
    w.SetScaleType(3);
    unsigned int pw = 0, ph = 0;
    if (w.GetLiveViewController()->GetPictureSize(pw, ph)) {
        const QRect r = w.GetPictureRect();
        EXPECT_LE(std::abs(r.width() * int(ph) - r.height() * int(pw)), int(std::max(pw, ph))) << "keeps the aspect";
    } else {
        EXPECT_EQ(w.GetPictureRect(), QRect(1, 1, 400, 300));
    }
    w.SetScaleType(2);
    w.resize(202, 402);
    EXPECT_EQ(w.GetPictureRect(), QRect(1, 145, 200, 112));
    EXPECT_EQ(w.GetCloseButton()->pos(), QPoint(202 - 16 - 1, 1));

    // The close button shows with the pointer over a previewing window, and
    // never when the host switched it off.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&w, &enter);
    EXPECT_FALSE(w.GetCloseButton()->isHidden());
    EXPECT_FALSE(w.GetToolBar()->isHidden()) << "the tool bar option is on by default";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
    EXPECT_TRUE(w.GetCloseButton()->isHidden());
    EXPECT_TRUE(w.GetToolBar()->isHidden());
    w.SetCloseBtnEnabled(false);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(w.GetCloseButton()->isHidden());
    w.SetCloseBtnEnabled(true);
    QApplication::sendEvent(&w, &enter);

    // The close button stops the preview, remembering the camera, and selects.
    w.Select(false);
    QSignalSpy needChange(&w, &CStreamPlayWindow::SignalPlayWindowEnableUpdateNeedChange);
    QTest::mouseClick(w.GetCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(w.IsPreview());
    EXPECT_TRUE(w.IsSelected());
    ASSERT_TRUE(assembly::WaitFor([&] { return w.LiveViewShowsBackground() && w.GetCloseButton()->isHidden(); }));
    EXPECT_EQ(needChange.count(), 0);
}

// Each live view notice: the bars, the tip, the picture's look and the
// re-emission; a camera that no longer resolves; a cleared host.
TEST_F(StreamPlayWindowTest, ReactionsToEachLiveViewNotice)
{
    CStreamPlayWindow& w = *m_window;
    ASSERT_TRUE(Preview(&w, m_camera));
    EXPECT_FALSE(w.LiveViewShowsBackground()) << "the engine draws from the started notice on";
    EXPECT_FALSE(w.GetEventTip()->HasText());
    EXPECT_TRUE(w.IsPTZAvailable());
    const QString name = Name(m_camera);

    struct Row
    {
        int state, value1, value2;
        std::function<void()> check;
    };
    const std::vector<Row> rows = {
        {9, 0, 0, [&] { EXPECT_TRUE(Shown("m_pLabVoiceState")); }},
        {10, 0, 0, [&] { EXPECT_FALSE(Shown("m_pLabVoiceState")); }},
        {2, 0, 0, [&] { EXPECT_FALSE(Shown("m_pLabRecordState")) << "the icon follows the engine, not the notice"; }},
        {7, 2, 1005,
         [&] {
             ASSERT_TRUE(w.GetEventTip()->HasText());
             const QString tip = w.GetEventTip()->toolTip();
             EXPECT_TRUE(tip.startsWith(name + " Get stream failed, begin reconnect. ")) << tip.toStdString();
             EXPECT_GT(tip.size(), (name + " Get stream failed, begin reconnect. ").size()) << "the error text";
             EXPECT_FALSE(w.GetEventTip()->isHidden());
             EXPECT_TRUE(w.LiveViewShowsBackground());
             EXPECT_FALSE(w.IsPTZAvailable());
         }},
        {6, 0, 0,
         [&] {
             EXPECT_FALSE(w.GetEventTip()->HasText());
             EXPECT_TRUE(w.GetEventTip()->isHidden());
             EXPECT_FALSE(w.LiveViewShowsBackground());
         }},
        {8, 1, 7, [&] { EXPECT_TRUE(w.GetEventTip()->HasText()); }},
        {6, 0, 0, [&] { EXPECT_FALSE(w.GetEventTip()->HasText()); }},
        {4, 0, 0, [&] {}},
        {5, 0, 0, [&] {}},
        {11, 0, 0, [&] {}},
        {12, 0, 0, [&] {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        EXPECT_EQ(Inject(row.state, row.value1, row.value2), std::vector<int>{row.state}) << "re-emitted";
        row.check();
    }

    // Real recording: notices 2 and 3 bring the icon and take it away.
    ASSERT_TRUE(assembly::WaitFor(
        [&] { return PreviewSim::FramesDecoded(*w.GetLiveViewController()->GetPreviewEngine()) > 3; }, 10000));
    ASSERT_TRUE(w.GetLiveViewController()->StartRecord());
    ASSERT_TRUE(assembly::WaitFor([&] { return Shown("m_pLabRecordState"); }));
    w.GetLiveViewController()->StopRecord();
    ASSERT_TRUE(assembly::WaitFor([&] { return !Shown("m_pLabRecordState"); }));

    // A notice whose camera does not resolve: the stop reaction, no re-emission.
    Inject(9);
    EXPECT_FALSE(w.GetStateBar()->isHidden());
    EXPECT_TRUE(Inject(0, 0, 0, 987654).empty());
    EXPECT_TRUE(w.GetStateBar()->isHidden());
    EXPECT_TRUE(w.LiveViewShowsBackground());

    // After the host cleared its interfaces nothing reacts.
    w.ClearHostPlugins();
    EXPECT_TRUE(Inject(9).empty());
    EXPECT_TRUE(w.GetStateBar()->isHidden());
}

// The stop notice of the remembered camera shows the background; that of a
// camera replaced by another asks the host to change the updates instead.
TEST_F(StreamPlayWindowTest, StopNoticesOfTheRememberedAndOfAReplacedCamera)
{
    CStreamPlayWindow& w = *m_window;
    QSignalSpy needChange(&w, &CStreamPlayWindow::SignalPlayWindowEnableUpdateNeedChange);
    ASSERT_TRUE(Preview(&w, m_camera));
    // Another camera at once: the first one's stop notice comes while the second runs.
    ASSERT_TRUE(Preview(&w, RecorderCamera(2)));
    ASSERT_TRUE(assembly::WaitFor([&] { return needChange.count() == 1; }));
    EXPECT_TRUE(needChange.at(0).at(0).toBool());

    w.StopPreview(true);
    ASSERT_TRUE(assembly::WaitFor([&] { return w.LiveViewShowsBackground(); }));
    EXPECT_EQ(needChange.count(), 1);
    EXPECT_EQ(w.GetOnScreenMode(), COnScreenPtzController::OnScreenModeNone);
}

// Alarm icons: those active at the start, then starts and stops by channel.
TEST_F(StreamPlayWindowTest, AlarmIconsAtStartAndByChannel)
{
    CStreamPlayWindow& w = *m_window;
    Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now());
    auto fire = [](int type, int channelIndex, int relatedIndex) {
        VEX_ALARMINFO_V30 record;
        std::memset(&record, 0, sizeof record);
        record.dwAlarmType = type;
        if (channelIndex >= 0)
            record.byChannel[channelIndex] = 1;
        if (relatedIndex >= 0)
            record.byAlarmRelateChannel[relatedIndex] = 1;
        return VexSim::FireAlarm(kRecorder, kPort, VEX_COMM_ALARM_V30, &record, sizeof record);
    };
    auto& listener = OrkaPlayWindow::CStreamPlayWindowAlarmListener::Instance();
    ICamera* camera = Camera(m_camera);
    ASSERT_EQ(fire(Alarm::MotionDetection, 0, -1), 1);
    ASSERT_EQ(fire(Alarm::VideoLost, 0, -1), 1);
    ASSERT_EQ(fire(Alarm::VideoTampering, 0, -1), 1);
    ASSERT_TRUE(assembly::WaitFor(
        [&] {
            return listener.IsAlarmActive(camera, Alarm::MotionDetection) &&
                   listener.IsAlarmActive(camera, Alarm::VideoLost) &&
                   listener.IsAlarmActive(camera, Alarm::VideoTampering);
        },
        8000));
    EXPECT_TRUE(w.GetStateBar()->isHidden()) << "not previewing: no icon";

    ASSERT_TRUE(Preview(&w, m_camera));
    EXPECT_EQ(Label("m_pLabAlarmState")->toolTip(), "Motion Alarm\nSignal Loss Alarm") << "tampering comes after";

    // Another channel's alarm changes nothing; a sensor alarm linked to this
    // camera shows.
    ASSERT_EQ(fire(Alarm::MotionDetection, 3, -1), 1);
    ASSERT_EQ(fire(Alarm::SensorAlarm, -1, 0), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return listener.IsAlarmActive(camera, Alarm::SensorAlarm); }, 8000));
    EXPECT_TRUE(assembly::WaitFor([&] {
        return Label("m_pLabAlarmState")->toolTip() == "Motion Alarm\nSignal Loss Alarm\nSemaphore Alarm";
    })) << Label("m_pLabAlarmState")->toolTip().toStdString();

    // Past their life the alarms stop, and the icon goes.
    clock.AdvanceMs(11000);
    ASSERT_TRUE(assembly::WaitFor([&] { return !Shown("m_pLabAlarmState"); }, 8000));
    EXPECT_EQ(Label("m_pLabAlarmState")->toolTip(), "");
}

// The switch to instant playback and back: through the relay time, the
// playback menu's "Preview", a refused start, and the preview stopping.
TEST_F(StreamPlayWindowTest, InstantPlaybackAndBack)
{
    CStreamPlayWindow& w = *m_window;
    ASSERT_TRUE(Preview(&w, m_camera));
    QSignalSpy types(&w, &CStreamPlayWindow::SignalPlayTypeChanged);
    OrkaPlayWindow::CInstantPlaybackDisplayWnd* display = w.GetInstantPlaybackWnd();

    // A record search the device refuses: the window stays live.
    MediaCore::Control::FailNext(PlaybackSim::kEngine, "SearchRecordFiles", 1, 2, 4);
    PlaybackAction(30);
    EXPECT_FALSE(w.IsInstantPlayback());
    EXPECT_EQ(types.count(), 0);
    EXPECT_FALSE(w.GetLiveViewWidget()->isHidden());
    EXPECT_TRUE(display->isHidden());

    PlaybackAction(30);
    ASSERT_TRUE(w.IsInstantPlayback());
    ASSERT_EQ(types.count(), 1);
    EXPECT_TRUE(types.at(0).at(0).toBool());
    EXPECT_TRUE(w.GetLiveViewWidget()->isHidden());
    EXPECT_FALSE(display->isHidden());
    EXPECT_TRUE(Shown("m_pLabPlaybackState"));
    EXPECT_TRUE(w.IsPreview()) << "the live stream keeps running";
    EXPECT_FALSE(w.IsPTZAvailable() && w.SendPtzCommand(CPTZControlWnd::PtzUp, false, -1, -1))
        << "no PTZ in instant playback";
    ASSERT_TRUE(assembly::WaitFor([&] { return display->IsSequencePlayback(); }, 15000));

    // While the stream fails in playback, the tip waits for the return.
    Inject(7, 2, 1005);
    EXPECT_TRUE(w.GetEventTip()->HasText());
    EXPECT_TRUE(w.GetEventTip()->isHidden());

    // "Preview" of the playback menu returns to live video, tip and all.
    w.GetPlaybackMenuMgr()->GetAction(OrkaPlayWindow::PLAYBACK_MENU_PREVIEW)->trigger();
    EXPECT_FALSE(w.IsInstantPlayback());
    ASSERT_EQ(types.count(), 2);
    EXPECT_FALSE(types.at(1).at(0).toBool());
    EXPECT_FALSE(w.GetLiveViewWidget()->isHidden());
    EXPECT_TRUE(display->isHidden());
    EXPECT_FALSE(Shown("m_pLabPlaybackState"));
    EXPECT_FALSE(w.GetEventTip()->isHidden());
    Inject(6);

    // A host span: from its begin back by the relay time.
    CSpan span;
    span.end = Base::TimeUtil::Now();
    span.begin = span.end - 60;
    std::unique_ptr<CDropWindow> hosted(NewWindow(kHostLive, kHostPlayback, &span));
    ASSERT_TRUE(Preview(hosted.get(), m_camera));
    QSignalSpy hostedTypes(hosted.get(), &CStreamPlayWindow::SignalPlayTypeChanged);
    hosted->OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK, 180);
    EXPECT_TRUE(hosted->IsInstantPlayback());

    // The preview stopping ends playback too.
    hosted->StopPreview(true);
    ASSERT_TRUE(assembly::WaitFor([&] { return !hosted->IsInstantPlayback() && hosted->LiveViewShowsBackground(); }));
    EXPECT_EQ(hostedTypes.count(), 2);
    EXPECT_FALSE(hostedTypes.last().at(0).toBool());
}

// Every stop of instant playback writes one "Stop Playback" row, naming the
// camera: the playback menu's Stop and Preview, the end of the recordings
// (after which the return to live stops the engine once more), and the
// window's close button, which also empties the window: no playback
// picture, bar or icon.
TEST_F(StreamPlayWindowTest, EveryPlaybackStopWritesOneStopRowForTheCamera)
{
    CStreamPlayWindow& w = *m_window;
    const std::string camera = Camera(m_camera)->GetName();
    const auto stopRows = [](const std::string& after) {
        GetLocalDataHolder()->GetLocalLog()->Flush();
        return assembly::QueryLocal("SELECT group_concat(ElementID || ' ' || ElementName, ', ') FROM OperationLog "
                                    "WHERE LogType = 803 AND ID > " +
                                    after);
    };
    for (const char* how : {"Stop", "Preview", "end", "close"}) {
        SCOPED_TRACE(how);
        if (!w.IsPreview()) {
            ASSERT_TRUE(Preview(&w, m_camera));
        }
        GetLocalDataHolder()->GetLocalLog()->Flush();
        const std::string before = assembly::QueryLocal("SELECT IFNULL(MAX(ID), 0) FROM OperationLog");
        const int stops = MediaCore::Control::CallCount(PlaybackSim::kEngine, "StopPlayback");
        PlaybackAction(30);
        ASSERT_TRUE(w.IsInstantPlayback());
        OrkaPlayWindow::CInstantPlaybackDisplayWnd* display = w.GetInstantPlaybackWnd();
        ASSERT_TRUE(assembly::WaitFor([&] { return display->IsSequencePlayback(); }, 15000));
        if (std::string(how) == "end") {
            auto* controller = qobject_cast<OrkaPlayWindow::CInstantPlaybackController*>(display->GetController());
            ASSERT_NE(controller, nullptr);
            PlaybackLogical::PlaybackNotice complete;
            complete.type = 8;
            complete.camera = controller->GetCameraInfo();
            PlaybackSim::InjectNotice(*controller->GetPlayback(), complete);
        } else if (std::string(how) == "close") {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&w, &enter);
            ASSERT_FALSE(w.GetCloseButton()->isHidden());
            QTest::mouseClick(w.GetCloseButton(), Qt::LeftButton);
        } else {
            const auto type =
                std::string(how) == "Stop" ? OrkaPlayWindow::PLAYBACK_MENU_STOP : OrkaPlayWindow::PLAYBACK_MENU_PREVIEW;
            w.GetPlaybackMenuMgr()->GetAction(type)->trigger();
        }
        ASSERT_TRUE(assembly::WaitFor([&] { return !w.IsInstantPlayback() && !display->IsSequencePlayback(); }));
        if (std::string(how) == "end") {
            ASSERT_TRUE(assembly::WaitFor(
                [&] { return MediaCore::Control::CallCount(PlaybackSim::kEngine, "StopPlayback") >= stops + 2; }));
        }
        // Every stop's notices handled, so none reaches the next playback.
        PlaybackSim::WaitNotices();
        QCoreApplication::processEvents();
        ASSERT_TRUE(assembly::WaitFor([&] { return !stopRows(before).empty(); }));
        EXPECT_EQ(stopRows(before), std::to_string(m_camera) + " " + camera);
        if (std::string(how) == "close") {
            ASSERT_TRUE(assembly::WaitFor([&] { return w.LiveViewShowsBackground(); }));
            EXPECT_TRUE(display->isHidden());
            EXPECT_FALSE(w.GetLiveViewWidget()->isHidden());
            EXPECT_EQ(w.GetToolBar()->GetPlaybackMode(), 0);
            EXPECT_FALSE(Shown("m_pLabPlaybackState"));
            EXPECT_FALSE(w.IsPreview());
        }
    }
}

// "Playback" > "1min" shows the recorder's picture of a minute ago, not the
// start of its 10-minute record file; the window shows its wait state until
// the file is open.
TEST_F(StreamPlayWindowTest, InstantPlaybackOfOneMinuteShowsAMinuteAgo)
{
    CStreamPlayWindow& w = *m_window;
    ASSERT_TRUE(Preview(&w, m_camera));
    const std::int64_t asked = Base::TimeUtil::Now() - 60;
    PlaybackAction(60);
    ASSERT_TRUE(w.IsInstantPlayback());
    OrkaPlayWindow::CInstantPlaybackDisplayWnd* display = w.GetInstantPlaybackWnd();
    EXPECT_EQ(Qt::BusyCursor, display->cursor().shape());
    auto* controller = qobject_cast<OrkaPlayWindow::CInstantPlaybackController*>(display->GetController());
    ASSERT_NE(nullptr, controller);
    ASSERT_TRUE(assembly::WaitFor([&] { return controller->GetOSDTime() >= 0; }, 15000));
    EXPECT_LE(std::llabs(controller->GetOSDTime() - asked), 2);
    ASSERT_TRUE(assembly::WaitFor([&] { return display->cursor().shape() != Qt::BusyCursor; }, 5000));
}

// "Precise Position" opens at the moment the playback shows, a minute ago,
// not at the wall clock, which lies past the recordings played.
TEST_F(StreamPlayWindowTest, PrecisePositionOpensAtTheShownTime)
{
    std::unique_ptr<CDropWindow> window(NewWindow(kHostLive, kHostPlayback + QList<int>{23}));
    CStreamPlayWindow& w = *window;
    ASSERT_TRUE(Preview(&w, m_camera));
    w.OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK, 60);
    ASSERT_TRUE(w.IsInstantPlayback());
    auto* controller =
        qobject_cast<OrkaPlayWindow::CInstantPlaybackController*>(w.GetInstantPlaybackWnd()->GetController());
    ASSERT_NE(nullptr, controller);
    QAction* precise = w.GetPlaybackMenuMgr()->GetAction(OrkaPlayWindow::PLAYBACK_MENU_PRECISE_POSITION);
    ASSERT_NE(nullptr, precise);
    // Offered once the playback shows its first picture.
    ASSERT_TRUE(assembly::WaitFor([&] { return precise->isEnabled() && controller->GetOSDTime() >= 0; }, 15000));
    auto* picker = qobject_cast<OrkaPlayWindow::CPrecisePositionMenuWidget*>(precise->menu());
    ASSERT_NE(nullptr, picker);
    picker->popup(w.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    const std::int64_t shown = controller->GetOSDTime();
    const std::int64_t offered = picker->GetCalendarTimeWidget()->GetDateTime().toSecsSinceEpoch();
    picker->hide();
    EXPECT_LE(std::llabs(offered - shown), 2);
    EXPECT_GE(Base::TimeUtil::Now() - offered, 50) << "not the wall clock";
}

// The live view actions per play state; an action the host did not offer,
// and playback menu types other than "Preview", do nothing here.
TEST_F(StreamPlayWindowTest, ActionsAndPlaybackMenuPerPlayState)
{
    QList<int> all;
    for (int type = 1; type <= 13; ++type)
        all << type;
    std::unique_ptr<CDropWindow> full(NewWindow(all, kHostPlayback));
    CStreamPlayWindow& w = *m_window;
    ASSERT_TRUE(Preview(&w, m_camera));
    ASSERT_TRUE(Preview(full.get(), RecorderCamera(2)));

    QSignalSpy state(&w, &CStreamPlayWindow::SignalShowStreamState);
    w.OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE, -1);
    w.OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_CONFIGURE, -1);
    w.OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_NONE, -1);
    EXPECT_EQ(state.count(), 0) << "not offered by this host";
    QSignalSpy fullState(full.get(), &CStreamPlayWindow::SignalShowStreamState);
    QSignalSpy fullConfig(full.get(), &CStreamPlayWindow::SignalShowStreamConfig);
    full->GetLiveViewMenuMgr()->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE)->trigger();
    full->GetLiveViewMenuMgr()->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_CONFIGURE)->trigger();
    ASSERT_EQ(fullState.count(), 1);
    EXPECT_EQ(fullState.at(0).at(0).toInt(), RecorderCamera(2));
    ASSERT_EQ(fullConfig.count(), 1);
    EXPECT_EQ(fullConfig.at(0).at(0).toInt(), RecorderCamera(2));

    // On-screen modes toggle from their actions.
    Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ)->trigger();
    EXPECT_EQ(w.GetOnScreenMode(), COnScreenPtzController::OnScreenModePtz);
    Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ)->trigger();
    EXPECT_EQ(w.GetOnScreenMode(), COnScreenPtzController::OnScreenModeNone);
    Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM)->trigger();
    EXPECT_EQ(w.GetOnScreenMode(), COnScreenPtzController::OnScreenModeEZoom);

    // A press in electronic zoom registers the rubber band, the release drops it.
    const int registered = MediaCore::Control::CallCount(PreviewSim::kEngine, "RegisterDrawFun");
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(MediaCore::Control::CallCount(PreviewSim::kEngine, "RegisterDrawFun"), registered + 1);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(200, 180));
    EXPECT_EQ(MediaCore::Control::CallCount(PreviewSim::kEngine, "RegisterDrawFun"), registered + 2);
    Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM)->trigger();
    EXPECT_EQ(w.GetOnScreenMode(), COnScreenPtzController::OnScreenModeNone);

    // Playback menu types: only "Preview" concerns the window, and only in playback.
    QSignalSpy types(&w, &CStreamPlayWindow::SignalPlayTypeChanged);
    OrkaPlayWindow::PlaybackMenuParam preview;
    preview.enumMenuType = OrkaPlayWindow::PLAYBACK_MENU_PREVIEW;
    w.OnPlaybackMenu(preview);
    EXPECT_EQ(types.count(), 0);
    PlaybackAction(60);
    ASSERT_TRUE(w.IsInstantPlayback());
    OrkaPlayWindow::PlaybackMenuParam other;
    other.enumMenuType = OrkaPlayWindow::PLAYBACK_MENU_REVERSE_PLAY; // not offered
    w.OnPlaybackMenu(other);
    other.enumMenuType = OrkaPlayWindow::PLAYBACK_MENU_STOP;
    EXPECT_TRUE(w.IsInstantPlayback());
    w.OnPlaybackMenu(preview);
    EXPECT_FALSE(w.IsInstantPlayback());

    // "Stop Preview" is not offered by this host; the full window's stops, remembering.
    w.OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW, -1);
    EXPECT_TRUE(w.IsPreview());
    full->GetLiveViewMenuMgr()->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW)->trigger();
    EXPECT_FALSE(full->IsPreview());
}

// Wheel and PTZ routing: the wheel zooms while live only; without the PTZ
// right the start is refused with a notice and the stop silently.
TEST_F(StreamPlayWindowTest, WheelAndPtzRoutingUnderTheRight)
{
    CStreamPlayWindow& w = *m_window;
    CPTZControlWnd panel;
    w.SetPTZControlWnd(&panel);
    ASSERT_TRUE(Preview(&w, m_camera));
    panel.SetCamera(Camera(m_camera));
    panel.SetControlEnabled(true);
    MediaCore::Control::Reset();

    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(100, 100), w.mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &event);
    };
    wheel(120);
    EXPECT_EQ(PtzCommands(), (std::vector<std::pair<long long, long long>>{{12, 0}, {12, 1}})) << "zoom out";
    MediaCore::Control::Reset();
    wheel(-120);
    EXPECT_EQ(PtzCommands(), (std::vector<std::pair<long long, long long>>{{11, 0}, {11, 1}})) << "zoom in";
    MediaCore::Control::Reset();
    QWheelEvent horizontal(QPointF(100, 100), w.mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(120, 0), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &horizontal);
    EXPECT_TRUE(PtzCommands().empty());

    // Auto pan from the on-screen controller follows the channel's state.
    IChannelPtzState* ptzState = Camera(m_camera)->GetChannelPtzState();
    ASSERT_NE(ptzState, nullptr);
    ptzState->SetAutoPan(false);
    w.OnPtzControl(CPTZControlWnd::PtzAutoPan, true);
    EXPECT_EQ(PtzCommands(), (std::vector<std::pair<long long, long long>>{{29, 0}})) << "started, whatever the flag";
    MediaCore::Control::Reset();
    w.OnPtzControl(CPTZControlWnd::PtzAutoPan, false);
    EXPECT_EQ(PtzCommands(), (std::vector<std::pair<long long, long long>>{{29, 1}})) << "running: stopped";
    ptzState->SetAutoPan(false);
    MediaCore::Control::Reset();

    // In instant playback the wheel sends nothing.
    PlaybackAction(30);
    ASSERT_TRUE(w.IsInstantPlayback());
    wheel(120);
    EXPECT_TRUE(PtzCommands().empty());
    w.GetPlaybackMenuMgr()->GetAction(OrkaPlayWindow::PLAYBACK_MENU_PREVIEW)->trigger();

    // Without the PTZ right: the start is refused with the notice, the stop silently.
    CUser* viewer = EnsureClientUser("spw-viewer", "Viewer.Pass1", 2);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, m_camera, -1, ""}}));
    ASSERT_TRUE(Users()->Login("spw-viewer", "Viewer.Pass1"));
    MarkNotice();
    EXPECT_FALSE(w.SendPtzCommand(CPTZControlWnd::PtzUpRight, false, -1, -1));
    EXPECT_EQ(Notice(), "No permission to operate the camera " + Name(m_camera) + ".");
    MarkNotice();
    EXPECT_FALSE(w.SendPtzCommand(CPTZControlWnd::PtzUpRight, true, -1, -1));
    wheel(120);
    EXPECT_EQ(Notice(), "No permission to operate the camera " + Name(m_camera) + ".") << "the wheel's start";
    MarkNotice();
    w.SendPtzCommand(CPTZControlWnd::PtzZoomIn, true, -1, -1);
    EXPECT_EQ(Notice(), "marker") << "a stop is refused silently";
    EXPECT_FALSE(w.SendPtzCommand(CPTZControlWnd::PtzLight, true, -1, -1));
    EXPECT_NE(Notice(), "marker") << "a one-shot command tells even with the stop flag";
    EXPECT_TRUE(PtzCommands().empty());
    w.SetPTZControlWnd(nullptr);
}

// Drags between windows of the same group exchange them; other groups and
// outside widgets not listed are refused; a listed widget's drop selects.
TEST_F(StreamPlayWindowTest, DragGroupsAndDrops)
{
    CDropWindow& w = *m_window;
    std::unique_ptr<CDropWindow> same(NewWindow(kHostLive, kHostPlayback));
    std::unique_ptr<CDropWindow> other(NewWindow(kHostLive, kHostPlayback));
    EXPECT_EQ(w.GetDragGroup(), 0);
    EXPECT_EQ(w.GetWindowIndex(), -1);
    w.SetWindowIndex(5);
    same->SetWindowIndex(3);
    other->SetDragGroup(1);
    QTreeView tree;
    QTreeView stranger;
    w.SetDragSources({&tree});

    EXPECT_TRUE(w.IsAcceptedDragSource(same.get()));
    EXPECT_FALSE(w.IsAcceptedDragSource(other.get()));
    EXPECT_FALSE(w.IsAcceptedDragSource(&w));
    EXPECT_FALSE(w.IsAcceptedDragSource(nullptr)) << "another application";
    EXPECT_TRUE(w.IsAcceptedDragSource(&tree));
    EXPECT_FALSE(w.IsAcceptedDragSource(&stranger));

    QSignalSpy exchange(&w, &CStreamPlayWindow::SignalExchangePlayWindow);
    QSignalSpy dropped(&w, &CStreamPlayWindow::SignalDropEvent);
    std::unique_ptr<QMimeData> fromWindow(same->MakeDragData());
    EXPECT_EQ(fromWindow->property("CStreamPlayWindowDragFrom").toInt(), 3);
    EXPECT_TRUE(fromWindow->formats().isEmpty());
    EXPECT_TRUE(w.Drop(same.get(), fromWindow.get(), nullptr));
    ASSERT_EQ(exchange.count(), 1);
    EXPECT_EQ(exchange.at(0).at(0).toInt(), 3);
    EXPECT_EQ(exchange.at(0).at(1).toInt(), 5);
    EXPECT_FALSE(w.IsSelected()) << "an exchange does not select";

    QMimeData fromTree;
    EXPECT_TRUE(w.Drop(&tree, &fromTree, nullptr));
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_TRUE(w.IsSelected());
    EXPECT_FALSE(w.Drop(nullptr, &fromTree, nullptr));
    EXPECT_FALSE(w.Drop(&w, fromWindow.get(), nullptr));
    EXPECT_EQ(exchange.count(), 1);
    EXPECT_EQ(dropped.count(), 1);
}

// The context menu: the playback menu in playback, the live menu only
// while the stream is healthy.
TEST_F(StreamPlayWindowTest, ContextMenuRules)
{
    CStreamPlayWindow& w = *m_window;
    // The menu opened by a request, closed at once: null when none opened.
    auto requestMenu = [&]() -> QMenu* {
        QMenu* opened = nullptr;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = menu;
                menu->close();
            }
        });
        timer.start();
        // A last resort for a menu the poll missed (a loaded machine); tied to
        // the poll's timer, so it never fires after this returns.
        QTimer::singleShot(5000, &timer, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = menu;
                menu->close();
            }
        });
        emit w.customContextMenuRequested(QPoint(40, 40));
        return opened;
    };
    EXPECT_EQ(requestMenu(), nullptr) << "nothing previews";
    ASSERT_TRUE(Preview(&w, m_camera));
    EXPECT_EQ(requestMenu(), w.GetLiveViewMenuMgr()->GetMenu());
    Inject(7, 2, 1005);
    EXPECT_EQ(requestMenu(), nullptr) << "the stream failed";
    Inject(6);
    PlaybackAction(30);
    ASSERT_TRUE(w.IsInstantPlayback());
    ASSERT_TRUE(assembly::WaitFor([&] { return w.GetInstantPlaybackWnd()->IsSequencePlayback(); }, 15000));
    QMenu* menu = requestMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu, w.GetLiveViewMenuMgr()->GetMenu()) << "the playback menu";
}

// "Synchronize Time" sets the recorder's clock to the local time (log 500
// and a notice), reports the device's refusal, and asks the right first.
TEST_F(StreamPlayWindowTest, SynchronizeTimeAgainstTheSimulatedDevice)
{
    CStreamPlayWindow& w = *m_window;
    ASSERT_TRUE(Preview(&w, m_camera));
    std::tm t = {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 17;
    t.tm_hour = 8;
    t.tm_min = 9;
    t.tm_sec = 10;
    t.tm_isdst = -1;
    Base::TimeUtil::CTestClock clock(std::mktime(&t));
    const int logs = Logs(500, m_camera);

    MarkNotice();
    Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME)->trigger();
    EXPECT_EQ(Notice(), "Synchronize time successful.");
    EXPECT_EQ(Logs(500, m_camera), logs + 1);
    const std::vector<unsigned char> block = VexSim::GetBlock(kRecorder, kPort, 119, 0);
    ASSERT_EQ(block.size(), sizeof(VEX_TIME));
    VEX_TIME sent;
    std::memcpy(&sent, block.data(), sizeof sent);
    EXPECT_EQ(sent.dwYear, 2026u);
    EXPECT_EQ(sent.dwMonth, 5u);
    EXPECT_EQ(sent.dwDay, 17u);
    EXPECT_EQ(sent.dwHour, 8u);
    EXPECT_EQ(sent.dwMinute, 9u);
    EXPECT_EQ(sent.dwSecond, 10u);

    VexSim::FailNext("VEX_SetDVRConfig", 1, VEX_NOSUPPORT);
    Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME)->trigger();
    ASSERT_FALSE(NewEvents().isEmpty());
    EXPECT_TRUE(NewEvents().last().startsWith(Name(m_camera) + " Synchronize time failed.\n"))
        << NewEvents().last().toStdString();
    EXPECT_EQ(Logs(500, m_camera), logs + 1) << "no log for a refusal";

    // Without the right nothing reaches the device.
    CUser* viewer = EnsureClientUser("spw-clockless", "Viewer.Pass1", 2);
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, m_camera, -1, ""}}));
    ASSERT_TRUE(Users()->Login("spw-clockless", "Viewer.Pass1"));
    VexSim::ClearCallLog();
    Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME)->trigger();
    EXPECT_EQ(VexSim::CallCount("VEX_SetDVRConfig"), 0);
    EXPECT_EQ(Notice(), "No permission to operate the camera " + Name(m_camera) + ".");
}

} // namespace
