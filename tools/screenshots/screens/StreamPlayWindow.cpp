// The stream play window: a grid of four demo cameras live with the tool bar,
// close button and state icons of the selected one, a window in instant
// playback with its playback tool bar, and the stream-failure tip after the
// recorder went offline.
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "screens/LiveWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaPlayWindow/Playback/InstantPlaybackDisplayWnd.h"
#include "OrkaPlayWindow/LiveView/StreamPlayStateBar.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "UiDataController/PublicClientController.h"

using OrkaScreens::CControllerSession;
using OrkaScreens::DemoCamera;

namespace {

// Alarms and the offline switch address the recorder by this pair, while the streams are opened
// through DemoCamera; both must mean the same recorder, or the windows would not react to what the
// screens do to it.
const char kRecorder[] = "127.0.0.11";
const unsigned short kPort = 8000;
const QList<int> kLive = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13};
const QList<int> kPlayback = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 24, 25, 26, 27, 29, 32};

// Asks the condition before each 50 ms step, so a condition already met costs no wait. A timeout
// is not reported: with 10000 ms it gives up after 200 steps and the caller goes on with whatever
// state is there. The time counted is that of the steps, not of a clock.
void WaitUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms && !done(); waited += 50)
        OrkaGUIToolkit::qWait(50);
}

// True from the sixth painted frame on, so a stream that has merely delivered its first picture
// does not count yet.
bool Painting(CStreamPlayWindow* window)
{
    return PreviewSim::FramesPainted(*window->GetLiveViewController()->GetPreviewEngine()) > 5;
}

// A grid of play windows over the demo recorder's channels, shot as a picture.
struct CGrid
{
    CGrid(int columns, int rows, int width, int height)
    {
        frame.setWindowFlags(Qt::FramelessWindowHint);
        // Named as the main view's grid, whose rules it takes.
        frame.setObjectName("m_pPlayWindowGrid");
        auto* layout = new QGridLayout(&frame);
        layout->setSpacing(2);
        layout->setContentsMargins(2, 2, 2, 2);
        for (int i = 0; i < columns * rows; ++i) {
            auto* window = new CStreamPlayWindow(kLive, kPlayback, &cameras, nullptr, &frame, 1);
            window->SetWindowIndex(i);
            // Fills row by row: with two columns, window 2 lands in row 1, column 0. The same
            // index addresses the window in Start, Hover and the vector.
            layout->addWidget(window, i / columns, i % columns);
            windows.push_back(window);
        }
        frame.setGeometry(80, 80, width, height);
        frame.show();
        OrkaGUIToolkit::qWait(100);
    }
    ~CGrid()
    {
        // Runs before the members are destroyed, so the previews stop while the windows and the
        // cameras they point to still exist; the wait after it gives the stop time to settle.
        for (CStreamPlayWindow* window : windows)
            window->StopPreview(false);
        OrkaGUIToolkit::qWait(100);
    }
    // Windows count from 0, while the screens pass channels from 1. Blocks until the window paints
    // or ten seconds have passed.
    void Start(int window, int channel)
    {
        windows[window]->StartPreview(DemoCamera(channel), 1);
        WaitUntil([&] { return Painting(windows[window]); }, 10000);
    }
    // The pointer over a window: its tool bar and close button show.
    void Hover(int window)
    {
        // Moving the pointer alone leaves the Enter event to the platform; sending it directly has
        // the window handle it before this call returns.
        QCursor::setPos(windows[window]->mapToGlobal(windows[window]->rect().center()));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(windows[window], &enter);
    }
    // Returns a parentless label holding its own picture of the frame, so it outlives the grid,
    // which goes when the screen function returns.
    QLabel* Shot()
    {
        OrkaGUIToolkit::qWait(400);
        auto* shot = new QLabel;
        shot->setPixmap(frame.grab());
        return shot;
    }

    // Must stay declared before the frame: members are destroyed in reverse order, and the
    // windows, children of the frame, hold a pointer to it.
    OrkaScreens::CDemoCameras cameras;
    QWidget frame;
    // Does not own the windows; the frame deletes them as its children.
    std::vector<CStreamPlayWindow*> windows;
};

} // namespace

ORKA_SCREEN("stream-play-window-grid")
{
    // Declared before the grid, so the session ends only after the grid has stopped its previews.
    CControllerSession session(nullptr);
    UiDataController::CInformationMgr::Instance();
    CPublicClientController::Instance()->StartListenAlarm();
    // Recordings into the program folder copy.
    ::GetConfigManager()->GetSystemConfig()->SetVideoSavedPath(Base::FileUtil::GetCurExeDirUtf8() + "video/");
    CGrid grid(2, 2, 840, 520);
    for (int i = 0; i < 4; ++i)
        grid.Start(i, i + 1);
    // Motion and video-lost alarms on the first channel, the second recording
    // with a motion alarm, a sensor alarm linked to the third.
    auto fire = [](int type, int channelIndex, int relatedIndex) {
        VEX_ALARMINFO_V30 record;
        // Cleared so that only the fields set below carry anything. Channel indices count from 0,
        // and -1 leaves that array untouched: (SensorAlarm, -1, 2) marks only the third related
        // channel.
        std::memset(&record, 0, sizeof record);
        record.dwAlarmType = type;
        if (channelIndex >= 0)
            record.byChannel[channelIndex] = 1;
        if (relatedIndex >= 0)
            record.byAlarmRelateChannel[relatedIndex] = 1;
        VexSim::FireAlarm(kRecorder, kPort, VEX_COMM_ALARM_V30, &record, sizeof record);
    };
    fire(orka6300::Alarm::MotionDetection, 0, -1);
    fire(orka6300::Alarm::VideoLost, 0, -1);
    fire(orka6300::Alarm::MotionDetection, 1, -1);
    fire(orka6300::Alarm::SensorAlarm, -1, 2);
    grid.windows[1]->GetLiveViewController()->StartRecord();
    grid.windows[0]->Select(true);
    grid.Hover(0);
    WaitUntil(
        [&] {
            // Looked up by object name on each try; until the label exists and is no longer
            // hidden, the wait goes on.
            auto* record = grid.windows[1]->GetStateBar()->findChild<QLabel*>("m_pLabRecordState");
            return record != nullptr && !record->isHidden();
        },
        10000);
    OrkaGUIToolkit::qWait(500);
    QLabel* shot = grid.Shot();
    // Stopped only after the shot, so the picture still shows the recording state.
    grid.windows[1]->GetLiveViewController()->StopRecord();
    return shot;
}

ORKA_SCREEN("stream-play-window-playback")
{
    CControllerSession session(nullptr);
    CGrid grid(1, 1, 560, 340);
    grid.Start(0, 1);
    CStreamPlayWindow* window = grid.windows[0];
    window->OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK, 180);
    // The mode is tested first, so the playback window is not touched before playback has begun.
    WaitUntil([&] { return window->IsInstantPlayback() && window->GetInstantPlaybackWnd()->isVisible(); }, 5000);
    OrkaGUIToolkit::qWait(2500);
    window->Select(true);
    grid.Hover(0);
    return grid.Shot();
}

ORKA_SCREEN("stream-play-window-failure")
{
    CControllerSession session(nullptr);
    UiDataController::CInformationMgr::Instance();
    PreviewSim::SetReconnectTiming(1500, 60000);
    CGrid grid(2, 1, 840, 280);
    grid.Start(0, 1);
    grid.Start(1, 2);
    // Taken offline only after both Start calls have waited for a picture, so the windows lose a
    // running stream rather than fail to open one.
    VexSim::SetOnline(kRecorder, kPort, false);
    WaitUntil([&] { return grid.windows[0]->LiveViewShowsBackground() && grid.windows[1]->LiveViewShowsBackground(); },
              15000);
    if (auto* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget())
        notice->hide();
    QLabel* shot = grid.Shot();
    // Put back before the return, as the simulator is addressed by recorder and not tied to this
    // grid.
    VexSim::SetOnline(kRecorder, kPort, true);
    return shot;
}
