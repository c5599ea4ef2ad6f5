// The main window frame on the demo installation as the client sets it up:
// the main window with its title, menus, control panel and alarm bar, the
// user card, an auxiliary frame, the quit dialog, the about box of both
// version types, the lock dialog and the unlock form.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTranslator>

#include <cstring>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/ClientConfigManager.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/ControlPanel.h"
#include "ui/MainWindow/CustomEvent.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/LockDlg.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/QuitDialog.h"
#include "ui/MainWindow/StatusBar.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"
#include "ui/MainWindow/Title/ResolutionMenu.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"

using namespace Orka6300;

namespace {

// The demo folder's first user registered and logged in, without the logic layer.
void StartUser()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
    UiDataController::CClientConfigManager::Instance().LoadConfigXml(
        OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Setup.xml")));
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    users->Load();
    const std::string password = QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
    OrkaScreens::Staged(users->AddUser("admin", password, orka6300::UserRole::SuperUser), "the super user");
    users->Login("admin", password);
}

// A window of the client's user interface as the client sets it up on the
// demo installation: its module pages are released before the window goes,
// the rest after it.
QWidget* WithClient(QWidget* window, OrkaScreens::CClientSession* session)
{
    OrkaScreens::BeforeDelete(window, [session] { session->ReleasePages(); });
    QObject::connect(window, &QObject::destroyed, [session] { delete session; });
    return window;
}

// The main window in the program's English texts.
QWidget* NewMainWindow()
{
    auto* translator = new QTranslator(qApp);
    if (translator->load(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("translations/English/Orka6300.qm"))))
        QCoreApplication::installTranslator(translator);
    auto* session = new OrkaScreens::CClientSession(nullptr);
    return WithClient(new CMainWindow, session);
}

} // namespace

// The main window as the program shows it on the demo installation: the
// control panel with every module's entry, the alarm bar below with a motion
// alarm of the recorder's first camera (the demo raises one every 45 s).
ORKA_SCREEN("main-window-control-panel")
{
    QWidget* window = NewMainWindow();
    VEX_ALARMINFO_V30 record;
    std::memset(&record, 0, sizeof record);
    record.dwAlarmType = orka6300::Alarm::MotionDetection;
    record.byChannel[0] = 1;
    // Once the client has armed the recorder, which the alarm then reaches.
    OrkaScreens::WaitUntil(
        [&] { return VexSim::FireAlarm("127.0.0.11", 8000, VEX_COMM_ALARM_V30, &record, sizeof record) > 0; });
    OrkaScreens::ShootWhen(window, [window] {
        auto* alarms = window->findChild<QAbstractItemView*>(QStringLiteral("m_pAlarmView"));
        return alarms != nullptr && alarms->model() != nullptr && alarms->model()->rowCount() > 0;
    });
    return window;
}

// The alarm panel as a tab page of the main window, its event list holding
// lines far longer than the screen is wide: the window keeps its width, the
// clock, lock and exit buttons in sight, the newest line cut in the bar.
ORKA_SCREEN("main-window-alarm-tab-long-events")
{
    auto* window = static_cast<CMainWindow*>(NewMainWindow());
    OrkaScreens::ShootAfter(window, 500, [window] {
        auto* panel = qobject_cast<CAlarmEvent*>(window->GetAlarmPanel());
        if (panel == nullptr)
            return;
        for (const char* name : {"m_pBtnShowHideContent", "m_pBtnMaxsize", "m_pBtnEventsUnSel"})
            if (auto* button = panel->findChild<QAbstractButton*>(QLatin1String(name)))
                button->click();
        QString line = QStringLiteral("IPCam-Yard: the settings could not be saved:");
        while (line.size() < 300)
            line += QStringLiteral(" the volume holding /home/operator/Orka-6300/Entity is full (0 bytes free),");
        const QDateTime at(QDate(2026, 12, 13), QTime(18, 20, 5));
        for (int i = 0; i < 3; ++i)
            panel->GetEventModel()->PostEvent(line + QStringLiteral(" free space on it, then save again (%1).").arg(i),
                                              at.addSecs(41 * i));
    });
    return window;
}

ORKA_SCREEN("main-window-user-card")
{
    StartUser();
    auto* card = new CUserInfoFrame;
    card->UpdateUserInfo();
    return card;
}

ORKA_SCREEN("auxiliary-frame")
{
    auto* session = new OrkaScreens::CClientSession(nullptr);
    auto* frame = new CAuxiliaryDragFrame(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    WithClient(frame, session);
    CCustomEvent open(OpenPageEvent);
    open.SetData(QStringLiteral("ControlPanel"), FrameIDRole);
    QCoreApplication::sendEvent(frame, &open);
    frame->resize(1024, 600);
    return frame;
}

ORKA_SCREEN("quit-dialog")
{
    auto* quit = new orka6300::CQuitDialog;
    quit->setFixedSize(270, 183);
    return quit;
}

ORKA_SCREEN("about-dialog")
{
    UiDataController::CClientConfigManager::Instance().SetClientConfig(
        UiDataController::CClientConfigManager::VersionType, QStringLiteral("0"));
    return new CAboutDialog;
}

ORKA_SCREEN("about-dialog-version-1")
{
    UiDataController::CClientConfigManager::Instance().SetClientConfig(
        UiDataController::CClientConfigManager::VersionType, QStringLiteral("1"));
    return new CAboutDialog;
}

ORKA_SCREEN("lock-dialog") { return new CLockDlg; }

ORKA_SCREEN("unlock-form")
{
    StartUser();
    auto* form = new CLockWnd;
    form->SetUser(GetConfigManager()->GetUserConfig()->GetCurrentUser());
    return form;
}

ORKA_SCREEN("main-window-view-menu")
{
    // The View menu as the main title builds it: the resolution sizes first.
    auto* resolution = new CResolutionMenu;
    auto* menu = new CViewMenu(resolution);
    resolution->setParent(menu, resolution->windowFlags());
    resolution->GetAction(0)->setChecked(true);
    return menu;
}
