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
void StartUi()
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
    users->AddUser("admin", password, orka6300::UserRole::SuperUser);
    users->Login("admin", password);

    OrkaGUIToolkit::CObjectSingleton<CControlPanelManager>::CreateInstance(qApp);
    CLayoutManager::Instance()->LoadLayoutPlugin();
    CClientRestoreMgr::Instance()->Load(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("ClientRestore.xml")));
}

// The module pages as the program makes them at start, before its windows.
void MakePages(bool withResourceManagement = false)
{
    StartUi();
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    if (withResourceManagement) {
        // The device management module, as the program registers it.
        store->RegisterOwnModule(QString::fromLatin1(kResourceManagementId), [] { return new CResourceMgr; });
    }
    store->CreateModules();
    CViewElementManager::Instance()->Init();
    store->NotifyCreated();
    CLayoutManager::Instance()->GetControlPanelAPI()->SetControlPanelManager(
        OrkaGUIToolkit::CObjectSingleton<CControlPanelManager>::Instance());
}

// The pages live as long as `window`: released before it is deleted, as the
// client releases them before its windows.
QWidget* ReleasePagesWith(QWidget* window)
{
    OrkaScreens::BeforeDelete(window, [] { CViewStoregeManager::Instance()->ReleaseOwnModules(); });
    return window;
}

CMainWindow* NewMainWindow(bool withResourceManagement = false)
{
    MakePages(withResourceManagement);
    auto* window = new CMainWindow;
    ReleasePagesWith(window);
    return window;
}

} // namespace

ORKA_SCREEN("main-window") { return NewMainWindow(); }

// The main window as the program shows it: English texts, the device
// management module in the control panel.
ORKA_SCREEN("main-window-control-panel")
{
    auto* translator = new QTranslator(qApp);
    if (translator->load(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("translations/English/Orka6300.qm"))))
        QCoreApplication::installTranslator(translator);
    auto* session = new OrkaScreens::CControllerSession(nullptr);
    CMainWindow* window = NewMainWindow(true);
    QObject::connect(window, &QObject::destroyed, [session] { delete session; });
    return window;
}

ORKA_SCREEN("main-window-user-card")
{
    StartUi();
    auto* card = new CUserInfoFrame;
    card->UpdateUserInfo();
    return card;
}

ORKA_SCREEN("auxiliary-frame")
{
    MakePages();
    auto* frame = new CAuxiliaryDragFrame(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    ReleasePagesWith(frame);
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
    resolution->GetAction(0)->setChecked(true);
    return menu;
}
