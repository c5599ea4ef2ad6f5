// Playback: instant playback of a demo camera with its right-click menu and
// the precise-position date picker open, and the tag editor listing the
// demo recorder's tags.
#include "ScreenRegistry.h"
#include "ScreenSessions.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <memory>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaPlayWindow/Playback/PlaybackEditTag.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/GroupManager.h"

using OrkaScreens::CControllerSession;
using OrkaScreens::WaitUntil;

namespace {

// Looks the channel up in the recorder's group, then fetches the camera by its ID from the client
// controller, which gives the ICamera that playback and search take. The result is null if the
// group or the channel is not found.
orka6300::ICamera* RecorderCamera(int channelNo)
{
    orka6300::CGroupManager::GroupRef group = orka6300::GetGroupManager()->FindGroupByName("Recorder-8CH");
    std::vector<orka6300::CGroup::CameraRef> cameras;
    if (group && group->GetCameraList(cameras))
        for (const auto& camera : cameras)
            if (camera->GetChannelNo() == channelNo)
                return CPublicClientController::Instance()->GetICameraByID(camera->GetID());
    return nullptr;
}

} // namespace

// The menu is a pop-up of its own: the screen is photographed with the
// window, the menu and the picker open.
ORKA_SCREEN("playback-menu")
{
    auto* shot = new QLabel;
    CControllerSession session(nullptr);
    // A short recording a few minutes ago (the demo's files are ten minutes long).
    const long long begin = Base::TimeUtil::Now() - 300;
    // Two recordings follow each other without a gap, 20 seconds timed and 20 seconds on motion.
    // They are set on channel 3, the one played below.
    VexSim::SetTimeline("127.0.0.11", 8000, 3,
                        {{begin, begin + 20, VEX_RECORD_TIMED, -1}, {begin + 20, begin + 40, VEX_RECORD_MOTION, -1}});
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(60, 120, 528, 324);
    window.show();
    auto* menu = new OrkaPlayWindow::CPlaybackMenuManager(&window);
    QList<int> all;
    for (int type = 1; type <= 32; ++type)
        if (type != OrkaPlayWindow::PLAYBACK_MENU_SWITCH_CHANNEL && type != OrkaPlayWindow::PLAYBACK_MENU_FISHEYE)
            all << type;
    menu->BuildMenu(all);
    // Held by pointer so that it can be destroyed by hand below, while the menu and the window it
    // was given still exist.
    auto controller = std::make_unique<OrkaPlayWindow::CInstantPlaybackController>(menu, &window);
    controller->StartInstantPlayback(&window, RecorderCamera(3), begin - 10, begin + 60);
    WaitUntil([&] { return PlaybackSim::PicturesPainted(*controller->GetPlayback()) > 5; }, 15000);
    // Holds the picture still while the menu and the picker open over it.
    controller->Pause(true);
    OrkaGUIToolkit::qWait(300);
    // popup() returns at once, where exec() would block here until the menu closed.
    menu->popup(window.mapToGlobal(QPoint(150, 10)));
    OrkaGUIToolkit::qWait(300);
    QAction* precise = menu->GetAction(OrkaPlayWindow::PLAYBACK_MENU_PRECISE_POSITION);
    // Making the action current opens its submenu without a mouse; the wait after it lets the
    // picker appear.
    menu->setActiveAction(precise);
    OrkaGUIToolkit::qWait(600);
    // The area grows to cover every open pop-up, since the menu and the picker may reach beyond
    // the window. The picker counts only while visible, as a hidden one's geometry would stretch
    // the picture for nothing.
    QRect area = window.frameGeometry().united(menu->frameGeometry());
    if (precise != nullptr && precise->menu() != nullptr && precise->menu()->isVisible())
        area = area.united(precise->menu()->frameGeometry());
    area.adjust(-8, -8, 8, 8);
    shot->setPixmap(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()));
    menu->hide();
    controller.reset();
    return shot;
}

ORKA_SCREEN("playback-edit-tag")
{
    CControllerSession session(nullptr);
    auto* labels = new OrkaPlayWindow::CSearchPlaybackLabelFileController(nullptr);
    const long long now = Base::TimeUtil::Now();
    // Searches the last two days, 172800 seconds, up to now.
    labels->SearchLabelFiles(RecorderCamera(1), now - 2 * 24 * 3600, now, std::string());
    WaitUntil([&] { return !labels->IsSearching(); }, 15000);
    auto* editor = new OrkaPlayWindow::CPlaybackEditTag(labels, nullptr);
    // The search controller starts without a parent because the editor needs it in its
    // constructor; from here the editor deletes it.
    labels->setParent(editor);
    return editor;
}
