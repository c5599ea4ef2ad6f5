// The start-up: the splash, the login dialog's pages over the demo
// installation's user store, the start-up's warning boxes (each fault made
// in the program folder and read by the client's own code) and the web port
// dialog.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

#include <functional>

#include "Base/FileUtil.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/DBOperation.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/plugin/PluginManager.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "ui/OrkaApplication/ClientPropertyMgr.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "ui/OrkaApplication/InitWebServerObject.h"
#include "ui/OrkaApplication/State/StartupRules.h"
#include "ui/OrkaApplication/State/WebServerRules.h"
#include "ui/OrkaApplication/WebServerConfigureDialog.h"
#include "ui/UserManage/UserLoginDialog.h"
#include "zut/zut.h"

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
            OrkaScreens::Staged(users->AddUser("admin", "Admin.Pass1", 0), "the super user");
        if (users->GetUserByName("operator") == nullptr)
            OrkaScreens::Staged(users->AddUser("operator", "Oper.Pass1", 2), "the operator");
        users->Login("admin", "Admin.Pass1");
    }
    auto* dialog = new CUserLoginDialog(mode, nullptr);
    // The session ends after the dialog.
    session->setParent(nullptr);
    delete holder;
    QObject::connect(dialog, &QObject::destroyed, [session]() { delete session; });
    return dialog;
}

// The box the start shows once `damage` changed the program folder's plug-in
// list: the plug-in manager's own reason, worded by the start.
QWidget* PluginBox(const std::function<void(QByteArray&)>& damage)
{
    QFile file(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Plugin.xml")));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray list = file.readAll();
    file.close();
    const QByteArray before = list;
    damage(list);
    // A damage that changed nothing, or did not reach the file, would show a box the start never shows.
    if (list == before || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(list) != list.size())
        return nullptr;
    file.close();
    QString text;
    {
        OrkaScreens::CLogicSession session(nullptr);
        const orka6300::CPluginManager& plugins = Base::CSingleton<orka6300::CPluginManager>::Instance();
        QStringList failures;
        for (const std::string& failure : plugins.GetPluginFailures())
            failures << QString::fromStdString(failure);
        text = plugins.GetPluginListError().empty()
                   ? Orka6300::PluginsLeftOutText(failures)
                   : Orka6300::PluginListUnreadableText(QString::fromStdString(plugins.GetPluginListError()));
    }
    return new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Information, Orka6300::StartupTitle(), text);
}

} // namespace

ORKA_SCREEN("startup-splash")
{
    auto* splash = new OrkaGUIToolkit::CSplashScreen(Orka6300::CClientPropertyMgr::Instance()->GetStartupPicture());
    splash->SetMessageInfo(Orka6300::WithProgress(Orka6300::StartupText(), 37), Qt::AlignCenter, Qt::black);
    return splash;
}

ORKA_SCREEN("startup-warning-running")
{
    return new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Information, Orka6300::StartupTitle(),
                                           Orka6300::AlreadyRunningText());
}

ORKA_SCREEN("startup-warning-resolution")
{
    return new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Question, Orka6300::StartupTitle(),
                                           Orka6300::SmallScreenText());
}

ORKA_SCREEN("startup-warning-plugin-list")
{
    // Cut short as a full disk leaves it.
    return PluginBox([](QByteArray& list) { list.truncate(list.size() / 2); });
}

ORKA_SCREEN("startup-warning-plugins")
{
    return PluginBox([](QByteArray& list) {
        list.replace("</PluginList>",
                     "<Plugin id=\"9\" type=\"application\">plugins/libTVWall.so</Plugin></PluginList>");
    });
}

namespace {

// The box the check at start shows, the store's path whole; null when the
// check passed (it would have shown nothing).
QWidget* DatabaseBox()
{
    auto* impl = new orka6300::CDBCheckImpl;
    UiDataController::CDBCheckOperation check(impl);
    if (check.Exec() == 0 || check.GetLastErrorMsg().isEmpty())
        return nullptr;
    // The start ends here: the client tells it as an error.
    auto* box = new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Critical, Orka6300::StartupTitle(),
                                                check.GetLastErrorMsg());
    box->KeepWhole({impl->GetErrorFile()});
    return box;
}

// The box of what the check at start told and went on from, paths whole;
// null when it told nothing (the client would have shown nothing).
QWidget* NoticeBox()
{
    auto* impl = new orka6300::CDBCheckImpl;
    UiDataController::CDBCheckOperation check(impl);
    if (check.Exec() != 0 || impl->GetNotices().isEmpty())
        return nullptr;
    auto* box = new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Information, Orka6300::StartupTitle(),
                                                impl->GetNotices().join(QLatin1Char('\n')));
    box->KeepWhole(impl->GetNoticeFiles());
    return box;
}

} // namespace

ORKA_SCREEN("startup-warning-database")
{
    // The Entity database overwritten, as the check at start meets it.
    QFile entity(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Entity")));
    if (entity.open(QIODevice::WriteOnly | QIODevice::Truncate))
        entity.write(QByteArray(4096, 'x'));
    entity.close();
    return DatabaseBox();
}

ORKA_SCREEN("startup-warning-database-full")
{
    // The program folder's volume full, as the file layer's plan of faults makes it.
    ZUT_PlanFault(Base::FileUtil::GetCurExeDirUtf8().c_str(), ZUT_FAULT_FULL, 0);
    QWidget* box = DatabaseBox();
    ZUT_ClearFaults();
    return box;
}

ORKA_SCREEN("startup-notice-conversion")
{
    // An earlier installation's database in the program folder, as the check at start meets it.
    const QString earlier = OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("NetSys.db"));
    QFile::remove(earlier);
    if (!QFile::copy(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("maintain/NetSys.db.benchmark")), earlier))
        return nullptr;
    return NoticeBox();
}

ORKA_SCREEN("startup-notice-import-set-aside")
{
    // An import left waiting whose "System" was cut short since: the start sets it aside and goes on.
    const QString folder = OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("maintain/import.1"));
    QFile live(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("System")));
    QFile waiting(folder + QStringLiteral("/System"));
    QFile list(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("maintain/import.pending")));
    if (!QDir().mkpath(folder) || !live.open(QIODevice::ReadOnly) || !waiting.open(QIODevice::WriteOnly) ||
        !list.open(QIODevice::WriteOnly))
        return nullptr;
    const QByteArray whole = live.readAll();
    waiting.write(whole.left(whole.size() / 2));
    waiting.close();
    list.write("import.1/System\n");
    list.close();
    return NoticeBox();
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

// The notice the start-up shows when the web server did not start: the
// configured port taken, another entered in the dialog on a volume that
// refuses to save it (the file layer's plan of faults), and a stand-in
// program that stops at once saying why, as the web server does.
ORKA_SCREEN("web-server-start-notice")
{
    const QString program = Orka6300::WebServerProgramPath(OrkaGUIToolkit::GetTargetPath());
    QFile::remove(program);
    QFile script(program);
    if (!QDir().mkpath(QFileInfo(program).path()) || !script.open(QIODevice::WriteOnly))
        return nullptr;
    script.write("#!/bin/sh\necho \"WebServer: using the certificate ${6%/}/WebServer/server.crt\" >&2\n"
                 "echo \"WebServer: cannot start: cannot write ${6%/}/WebServer/server.key: No space left on device\""
                 " >&2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UiDataController::CClientConfigManager& config = UiDataController::CClientConfigManager::Instance();
    config.LoadConfigXml(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Setup.xml")));
    // Held here, or by another program already.
    QTcpServer held;
    held.listen(QHostAddress::Any, quint16(config.GetWebServerPort()));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<Orka6300::CWebServerConfigureDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        for (;;) {
            const int port = 20000 + int(QRandomGenerator::global()->bounded(12000));
            QTcpServer probe;
            if (probe.listen(QHostAddress::Any, quint16(port))) {
                dialog->GetEdit()->setText(QString::number(port));
                break;
            }
        }
        dialog->GetConfirmBtn()->click();
    });
    ZUT_PlanFault(Base::FileUtil::GetCurExeDirUtf8().c_str(), ZUT_FAULT_FULL, 0);
    Orka6300::CInitWebServerObject launcher;
    QString info;
    launcher.Start(-1, info);
    ZUT_ClearFaults();
    if (info.isEmpty())
        return nullptr;
    auto* notice = new UiDataController::CNoticeWidget;
    notice->ShowText(QStringLiteral("Information"), info, nullptr);
    notice->hide();
    return notice;
}
