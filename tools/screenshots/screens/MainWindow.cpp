// The main window frame on the demo installation: the main window with its
// title, menus, control panel and status area, the user card, an auxiliary
// frame, the quit dialog, the about box of both version types, the lock
// dialog and the unlock form.

#include <QAction>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTranslator>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/ClientConfigManager.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/ControlPanel.h"
#include "ui/MainWindow/CustomEvent.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/LayoutManager.h"
#include "ui/MainWindow/LockDlg.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/QuitDialog.h"
#include "ui/MainWindow/StatusBar.h"
#include "ui/MainWindow/Title/ResolutionMenu.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/DeviceManagement/ResourceMgr.h"
#include "ui/MainWindow/ViewStoregeManager.h"

using namespace Orka6300;

namespace {

// The user interface started as the program starts it, with the demo
// folder's first user registered and logged in.
void StartUi(bool withModules = false)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    if (withModules) {
        // The device management module, as the program registers it.
        CViewStoregeManager::Instance()->RegisterOwnModule(QString::fromLatin1(kResourceManagementId),
                                                           [] { return new CResourceMgr; });
    }
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
    UiDataController::CClientConfigManager::Instance().LoadConfigXml(
        OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Setup.xml")));
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    users->Load();
    const std::string password = QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
    users->AddUser("admin", password, orka6300::UserRole::SuperUser);
    users->Login("admin", password);

    CControlPanelManager* panel = OrkaGUIToolkit::CObjectSingleton<CControlPanelManager>::CreateInstance(qApp);
    CLayoutManager::Instance()->LoadLayoutPlugin();
    CViewStoregeManager::Instance()->CreateModules();
    CViewElementManager::Instance()->Init();
    CViewStoregeManager::Instance()->NotifyCreated();
    CLayoutManager::Instance()->GetControlPanelAPI()->SetControlPanelManager(panel);
    CClientRestoreMgr::Instance()->Load(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("ClientRestore.xml")));
}

} // namespace

ORKA_SCREEN("main-window")
{
    StartUi();
    return new CMainWindow;
}

// The main window as the program shows it: English texts, the device
// management module in the control panel.
ORKA_SCREEN("main-window-control-panel")
{
    auto* translator = new QTranslator(qApp);
    if (translator->load(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("translations/English/Orka6300.qm"))))
        QCoreApplication::installTranslator(translator);
    auto* session = new OrkaScreens::CControllerSession(nullptr);
    StartUi(true);
    auto* window = new CMainWindow;
    QObject::connect(window, &QObject::destroyed, [session] { delete session; });
    return window;
}

ORKA_SCREEN("main-window-user-card")
{
    StartUi();
    auto* card = new CUserInfoFrame;
    CMainWindow::ApplyStyleSheet(card);
    card->UpdateUserInfo();
    return card;
}

ORKA_SCREEN("auxiliary-frame")
{
    StartUi();
    auto* frame = new CAuxiliaryDragFrame(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    CMainWindow::ApplyStyleSheet(frame);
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

ORKA_SCREEN("lock-dialog")
{
    return new CLockDlg;
}

ORKA_SCREEN("unlock-form")
{
    StartUi();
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
    CMainWindow::ApplyStyleSheet(menu);
    resolution->GetAction(0)->setChecked(true);
    return menu;
}
