#include "tests/support/AutoLogin.h"

#include <QApplication>
#include <QCoreApplication>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "ui/OrkaApplication/OrkaApplication.h"

namespace testsupport {

int PrepareAutomaticLogin(int argc, char** argv, const std::string& dir, const std::string& user,
                          const std::string& password)
{
    Base::FileUtil::InitCurExeDirUtf8(dir);
    Base::details::CLog::InitLog();
    QCoreApplication app(argc, argv);
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Start();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Start();
    int rc = 1;
    {
        Orka6300::CInitLogicalObject logic;
        if (logic.InitLogical()) {
            orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
            // A folder already set up keeps its super user.
            const bool added = users->AddUser(user, password, 0) || users->GetUserByName(user) != nullptr;
            orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
            system->SetEnableAutoLogin(true);
            if (added && users->Login(user, password) && system->Save())
                rc = 0;
        }
    }
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Stop();
    return rc;
}

int RunClient(int argc, char** argv, const std::string& dir,
              const std::function<void(Orka6300::COrkaApplication&, Orka6300::CMainWindow&)>& made,
              const std::function<void(Orka6300::COrkaApplication&)>& starting)
{
    Base::FileUtil::InitCurExeDirUtf8(dir);
    Base::details::CLog::InitLog();
    Orka6300::COrkaApplication app(QStringLiteral("Orka-6300 Application"), argc, argv);
    if (starting)
        starting(app);
    if (!app.Init()) {
        app.UnInit();
        return 1;
    }
    {
        Orka6300::CMainWindow window(nullptr);
        made(app, window);
        QApplication::exec();
    }
    Base::details::CLog::UninitLog();
    return 0;
}

} // namespace testsupport
