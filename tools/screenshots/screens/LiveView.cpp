// Live view: the play window's menu with its playback time sub-menu over a
// demo camera's live picture, and the snapshot's notice, mail and print
// dialogs with a picture the live view controller took.
#include "ScreenNotices.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "screens/LiveWindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include <memory>

#include "Base/FileUtil.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/PrintCaptureDialog.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/LiveViewPlugin.h"
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Widgets/SendEmailDlg.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Entity/GroupManager.h"

using OrkaScreens::CControllerSession;
using OrkaScreens::CLiveWindow;

namespace {

// A snapshot of the demo camera as the live view controller takes it.
QString DemoSnapshot()
{
    CControllerSession session(nullptr);
    // Into the program folder copy, not the user's pictures.
    ::GetConfigManager()->GetSystemConfig()->SetPictureSavedPath(Base::FileUtil::GetCurExeDirUtf8() + "capture/");
    CLiveWindow live;
    live.controller->Snapshot();
    UiDataController::CInformationMgr::Instance()->GetNoticeWidget()->hide();
    return QString::fromStdString(live.controller->GetPreviewEngine()->GetLastSnapshotPath());
}

const char kTime[] = "yyyy-MM-dd hh:mm:ss";

} // namespace

// The menu is a pop-up of its own: the screen is photographed with the
// window, the menu and the time sub-menu open.
ORKA_SCREEN("live-view-menu")
{
    auto* shot = new QLabel;
    CControllerSession session(nullptr);
    CLiveWindow live;
    QMenu* menu = live.menu->GetMenu();
    menu->popup(live.window.mapToGlobal(QPoint(150, 24)));
    OrkaGUIToolkit::qWait(300);
    menu->setActiveAction(live.menu->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK));
    OrkaGUIToolkit::qWait(500);
    QRect area = live.window.frameGeometry().united(menu->frameGeometry());
    if (QMenu* relay = live.menu->GetPlaybackRelayMenu(); relay != nullptr && relay->isVisible())
        area = area.united(relay->frameGeometry());
    area.adjust(-8, -8, 8, 8);
    shot->setPixmap(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()));
    menu->hide();
    return shot;
}

ORKA_SCREEN("snapshot-notice")
{
    const QString path = DemoSnapshot();
    auto* notice = new UiDataController::CNoticeWidget;
    notice->ShowPicture(QStringLiteral("Snapshot"), path, QPixmap(path), nullptr);
    notice->hide();
    return notice;
}

// A recording the volume ended early, told once naming the clip: the whole
// text inside the notice.
ORKA_SCREEN("record-cut-short-notice")
{
    CControllerSession session(nullptr);
    CLiveWindow live;
    PreviewLogical::PreviewStateInfo info;
    info.state = PreviewLogical::RecordFileFinished;
    info.text = Base::FileUtil::GetCurExeDirUtf8() + "video/Recorder-8CH_Camera01_20261217_194512_20261217_194812.mp4";
    info.value1 = 1; // the room ran out
    PreviewSim::InjectNotice(*live.controller->GetPreviewEngine(), info);
    PreviewSim::WaitNotices();
    QCoreApplication::processEvents();
    return OrkaScreens::CopyOfShownNotice();
}

ORKA_SCREEN("send-email-dialog")
{
    const QString path = DemoSnapshot();
    const QString body =
        QStringLiteral("Camera Name: Camera 01\nCreate Time: ") + QDateTime::currentDateTime().toString(kTime);
    return new UiDataController::CSendEmailDlg(nullptr, {path}, QStringLiteral("Email Snapshot"), body);
}

ORKA_SCREEN("print-capture-dialog")
{
    const QString path = DemoSnapshot();
    auto* dialog = new OrkaGUIToolkit::CPrintCaptureDialog;
    dialog->SetName(QStringLiteral("Camera 01"));
    dialog->SetTime(QDateTime::currentDateTime().toString(kTime));
    dialog->SetPixmapPath(path);
    dialog->LoadPrint();
    return dialog;
}
