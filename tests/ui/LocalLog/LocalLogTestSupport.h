#pragma once

// The log module's tests over the demo installation: the logic layer with
// the encoding-device plug-in (the demo recorder logged in on the simulated
// network), the client controller with a cascading server "Matrix" (ID 3)
// logged in to a simulated matrix that answers matrix logs (at most 1,000
// a find), its encoding
// board "Board A" (30) and decoding board "Board B" (31), and the user
// interface started as the program starts it (the module store with the
// log search page, the File menu's viewer and the log table's player). Made
// once for the test program; each test starts with the super user "root".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLog.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "tests/support/WhenShown.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/MatrixClientSession.h"
#include "tests/support/Slowdown.h"
#include "ui/LocalLog/LocalLogWidget.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/OrkaApplication/InitGuiObject.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

namespace locallogtest {

const char kRootPassword[] = "Root.Pass1";
const char kMatrixAddress[] = "127.0.0.90";
const char kRecorderAddress[] = "127.0.0.11";

struct Session : assembly::MatrixClientSession
{
    std::unique_ptr<Orka6300::CInitGuiObject> gui;
    int matrixLogin = -1;
};

inline Session*& TheSession()
{
    static Session* session = nullptr;
    return session;
}

// The page as the module store made it.
inline CLocalLogWidget* ThePage()
{
    return dynamic_cast<CLocalLogWidget*>(
        Orka6300::CViewStoregeManager::Instance()->FindModule(QStringLiteral("LocalLog"), QString()));
}

class LocalLogFixture : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        TheSession() = new Session;
        Session& s = *TheSession();
        ASSERT_NO_FATAL_FAILURE(s.StartLogic());
        VexSim::Device matrix;
        matrix.name = "Matrix";
        matrix.address = kMatrixAddress;
        matrix.password = "Sim.Pass1";
        matrix.channels = 4;
        matrix.matrix = true;
        // It hands out at most 1,000 records a find.
        matrix.logsFindLimit = 1000;
        ASSERT_TRUE(VexSim::AddDevice(matrix));
        VEX_DEVICEINFO_V30 info{};
        s.matrixLogin = VEX_Login_V30(kMatrixAddress, 8000, "admin", "Sim.Pass1", &info);
        ASSERT_GE(s.matrixLogin, 0);
        // The device list's matrix rows come from the registry's cascading manager.
        orka6300::GetDeviceManagerPluginRegistry()->SetCascadingServerManager(&s.matrix);
        ASSERT_NO_FATAL_FAILURE(s.StartController(s.matrixLogin));
        EnsureRoot();
        s.gui.reset(new Orka6300::CInitGuiObject);
        ASSERT_TRUE(s.gui->Init());
    }

    static void TearDownTestSuite()
    {
        Session* s = TheSession();
        if (s == nullptr)
            return;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                widget->close();
        s->gui.reset();
        s->StopController();
        orka6300::GetDeviceManagerPluginRegistry()->SetCascadingServerManager(nullptr);
        VEX_Logout_V30(s->matrixLogin);
        s->StopLogic();
        delete s;
        TheSession() = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(TheSession(), nullptr);
        EnsureRoot();
        ASSERT_NE(Page(), nullptr);
        Page()->OnUserLogin();
        Page()->resize(1107, 648);
        Page()->show();
        Drain();
    }

    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget) != nullptr && widget->isVisible())
                widget->close();
        Drain();
    }

    static void EnsureRoot()
    {
        if (Users()->GetUserByName("root") == nullptr) {
            ASSERT_NE(Users()->AddUser("root", kRootPassword, 0).User(), nullptr);
        }
        orka6300::CUser* current = Users()->GetCurrentUser();
        if (current == nullptr || current->GetName() != "root") {
            ASSERT_TRUE(Users()->Login("root", kRootPassword));
        }
    }

    static orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }
    static CPublicClientController* Controller() { return TheSession()->controller; }
    static orka6300::CLocalLog* Store() { return orka6300::GetLocalDataHolder()->GetLocalLog(); }

    static CLocalLogWidget* Page() { return ThePage(); }

    static void Drain()
    {
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000));
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

} // namespace locallogtest
