#include "tests/support/AutoLogin.h"

#include <QCoreApplication>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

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
            users->AddUser(user, password, 0);
            orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
            system->SetEnableAutoLogin(true);
            if (users->Login(user, password) && system->Save())
                rc = 0;
        }
    }
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Stop();
    return rc;
}

} // namespace testsupport
