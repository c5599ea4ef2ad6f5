// The parts of a stream play window over a demo camera: the tool bar with
// its live buttons and the state bar's icons over live video, the tool bar
// with its playback buttons and the speed over instant playback in a play
// display window with a digital zoom drag under way, and the event tip of
// a stream failure.
#include "ScreenRegistry.h"
#include "ScreenSessions.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>

#include "Base/TimeUtil.h"
#include "OrkaPlayWindow/Playback/InstantPlaybackDisplayWnd.h"
#include "OrkaPlayWindow/LiveView/LiveViewEventTip.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "OrkaPlayWindow/LiveView/StreamPlayStateBar.h"
#include "OrkaPlayWindow/LiveView/StreamPlayToolBar.h"
#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"
#include "screens/LiveWindow.h"

using OrkaScreens::CControllerSession;
using OrkaScreens::CLiveWindow;

namespace {

// Copies the screen's pixels instead of rendering the widget, so video and floating windows over
// it are included. The window must therefore be visible and already painted when this is called.
// The label has no parent and passes to the caller.
QLabel* Shot(QWidget& window)
{
    auto* shot = new QLabel;
    // Eight pixels of surroundings on each side: a frameless 528 x 324 window at (120, 120) gives
    // an area of 544 x 340 at (112, 112).
    const QRect area = window.frameGeometry().adjusted(-8, -8, 8, 8);
    shot->setPixmap(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()));
    return shot;
}

// Sends one left-button event straight to the widget, without moving the real pointer. The buttons
// argument is the state after the event: the left button for a press or a drag, none for a
// release.
void Mouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

ORKA_SCREEN("playwindow-live-bars")
{
    // Declared first so that it is destroyed last, after the live window that works on its
    // cameras.
    CControllerSession session(nullptr);
    CLiveWindow live;
    auto* toolBar = new CStreamPlayToolBar(live.menu, nullptr, &live.window);
    toolBar->SetPlaybackMode(0);
    // The bar is 26 pixels high and stays one pixel off the left, right and bottom edges: in a
    // window 324 high it fills rows 297 to 322.
    toolBar->setGeometry(1, live.window.height() - 27, live.window.width() - 2, 26);
    toolBar->show();
    auto* stateBar = new CStreamPlayStateBar(1, &live.window, 0);
    stateBar->setObjectName(QStringLiteral("Windows_m_pStateBar"));
    for (int item : {0, 2, 10, 8, 9})
        stateBar->ShowItem(item);
    OrkaGUIToolkit::qWait(500);
    return Shot(live.window);
}

ORKA_SCREEN("playwindow-playback-bars")
{
    CControllerSession session(nullptr);
    // The recording starts five minutes ago and lasts 40 seconds, so it lies wholly in the past
    // when playback asks for it.
    const long long begin = Base::TimeUtil::Now() - 300;
    VexSim::SetTimeline("127.0.0.11", 8000, 3, {{begin, begin + 40, VEX_RECORD_TIMED, -1}});
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(120, 120, 528, 324);
    window.show();
    auto* menu = new OrkaPlayWindow::CPlaybackMenuManager(&window);
    QList<int> all;
    for (int type = 1; type <= 32; ++type)
        all << type;
    menu->BuildMenu(all);
    auto* display = new OrkaPlayWindow::CInstantPlaybackDisplayWnd(menu, &window);
    display->setGeometry(1, 1, window.width() - 2, window.height() - 2);
    display->show();
    auto* toolBar = new CStreamPlayToolBar(nullptr, menu, &window);
    toolBar->SetPlaybackMode(1);
    toolBar->setGeometry(1, window.height() - 27, window.width() - 2, 26);
    toolBar->show();
    auto* stateBar = new CStreamPlayStateBar(1, &window, 0);
    stateBar->setObjectName(QStringLiteral("Windows_m_pStateBar"));
    stateBar->ShowItem(7);
    stateBar->SetPlaybackSpeed(1);

    // The range asked for is wider than the recording, from 10 seconds before it to 20 seconds
    // after its end.
    display->StartPlayback(OrkaScreens::CDemoCameras().GetCamera(OrkaScreens::DemoCamera(3)), begin - 10, begin + 60);
    auto* controller = qobject_cast<OrkaPlayWindow::CInstantPlaybackController*>(display->GetController());
    // Waits at most 300 x 50 ms, or 15 seconds. The null checks come before the picture count
    // because the playback may not exist yet on the first rounds.
    for (int i = 0; i < 300 && (controller == nullptr || controller->GetPlayback() == nullptr ||
                                PlaybackSim::PicturesPainted(*controller->GetPlayback()) < 5);
         ++i)
        OrkaGUIToolkit::qWait(50);
    // A digital zoom drag under way: its rubber band over the picture.
    display->OpenDigitalZoom();
    // Press and move come without a release, which keeps the drag open and its band of 220 x 140
    // pixels on screen while the picture is taken.
    Mouse(display, QEvent::MouseButtonPress, {140, 80}, Qt::LeftButton);
    Mouse(display, QEvent::MouseMove, {360, 220}, Qt::LeftButton);
    OrkaGUIToolkit::qWait(500);
    QLabel* shot = Shot(window);
    // The drag is ended and playback stopped only after the shot, and before the window and the
    // session are destroyed on return.
    Mouse(display, QEvent::MouseButtonRelease, {360, 220}, Qt::NoButton);
    display->StopPlayback();
    return shot;
}

ORKA_SCREEN("playwindow-event-tip")
{
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(120, 120, 352, 288);
    // Named as the main view's grid, whose dark background it takes.
    window.setObjectName(QStringLiteral("m_pPlayWindowGrid"));
    window.show();
    auto* tip = new CLiveViewEventTip(1, &window);
    tip->setObjectName(QStringLiteral("m_pLiveViewEventTip"));
    tip->SetTipText(QStringLiteral("Recorder-8CH_Camera <01> The stream of the device was lost: "
                                   "Network exception, the device is offline."));
    tip->show();
    // Gives the window and the tip time to reach the screen, from which Shot() copies.
    OrkaGUIToolkit::qWait(300);
    return Shot(window);
}
