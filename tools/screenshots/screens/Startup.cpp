// The start-up: the splash, the login dialog's pages over the demo
// installation's user store, the two start-up warning boxes and the web
// port dialog.

#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "ui/OrkaApplication/ClientPropertyMgr.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "ui/OrkaApplication/WebServerConfigureDialog.h"
#include "ui/UserManage/UserLoginDialog.h"

namespace {

// The dialog in that mode; with users, a super user and an operator exist
// and the super user is logged in.
QWidget* LoginDialog(int mode, bool withUsers)
{
    auto* holder = new QObject;
    auto* session = new OrkaScreens::CLogicSession(holder, false);
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    if (withUsers) {
        if (users->GetUserByName("admin") == nullptr)
            users->AddUser("admin", "Admin.Pass1", 0);
        if (users->GetUserByName("operator") == nullptr)
            users->AddUser("operator", "Oper.Pass1", 2);
        users->Login("admin", "Admin.Pass1");
    }
    auto* dialog = new CUserLoginDialog(mode, nullptr);
    // The session ends after the dialog.
    session->setParent(nullptr);
    delete holder;
    QObject::connect(dialog, &QObject::destroyed, [session]() { delete session; });
    return dialog;
}

} // namespace

ORKA_SCREEN("startup-splash")
{
    auto* splash = new OrkaGUIToolkit::CSplashScreen(Orka6300::CClientPropertyMgr::Instance()->GetStartupPicture());
    splash->SetMessageInfo(QStringLiteral("Initializing parameters,Please wait...(37%)"), Qt::AlignCenter, Qt::black);
    return splash;
}

ORKA_SCREEN("startup-warning-running")
{
    return new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Information, QStringLiteral("Orka-6300"),
                                           QStringLiteral("Client is already running."));
}

ORKA_SCREEN("startup-warning-resolution")
{
    return new OrkaGUIToolkit::CWarningDlg(
        OrkaGUIToolkit::CWarningDlg::Question, QStringLiteral("Orka-6300"),
        QStringLiteral("Display resolution less than 1024*768,are you sure to start the program?"));
}

ORKA_SCREEN("startup-warning-plugin-list")
{
    return new OrkaGUIToolkit::CWarningDlg(
        OrkaGUIToolkit::CWarningDlg::Information, QStringLiteral("Orka-6300"),
        QStringLiteral("The plug-in list cannot be read: /opt/orka6300/Plugin.xml, line 3: Premature end of data in "
                       "tag Plugin line 3\nThe client starts without its plug-ins (no devices, no Main View). Restore "
                       "the file from a backup or from the installation and start the client again."));
}

ORKA_SCREEN("startup-warning-plugins")
{
    return new OrkaGUIToolkit::CWarningDlg(
        OrkaGUIToolkit::CWarningDlg::Information, QStringLiteral("Orka-6300"),
        QStringLiteral("These plug-ins could not be loaded and are left out:\nplugins/libTVWall.so: The shared "
                       "library was not found.\nplugins/libEncodeDeviceManager.so: its store is damaged"));
}

ORKA_SCREEN("startup-warning-database")
{
    return new OrkaGUIToolkit::CWarningDlg(
        OrkaGUIToolkit::CWarningDlg::Information, QStringLiteral("Orka-6300"),
        QStringLiteral("The database file is damaged or is not a database: /opt/orka6300/Entity (not a database: "
                       "/opt/orka6300/Entity: file is not a database). Restore it from a backup, or remove it to "
                       "start with an empty database."));
}

// Names in this order: the registration needs the store still empty.
ORKA_SCREEN("userlogin-1-register") { return LoginDialog(0, false); }

ORKA_SCREEN("userlogin-2-login") { return LoginDialog(0, true); }

ORKA_SCREEN("userlogin-3-switch") { return LoginDialog(1, true); }

ORKA_SCREEN("userlogin-4-unlock") { return LoginDialog(2, true); }

// The web port taken at start-up: the operator is asked for another one.
ORKA_SCREEN("web-server-port-dialog")
{
    return new Orka6300::CWebServerConfigureDialog(QStringLiteral("8080"), QStringLiteral("httpd"));
}
