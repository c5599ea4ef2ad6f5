#pragma once

// The account pages' tests over the real System database of a copy of the
// demo program folder: the logic layer with the encoding-device plug-in (ten
// cameras in groups), the client controller with a simulated cascading
// server ("Matrix", ID 3) whose encoding board "Board A" (30) and decoding
// board "Board B" (31) are its sub-system elements, and the device and group
// managers of the user interface. All of it is made once for the test program:
// the pages reach the managers as singletons that keep the controller's
// models. Each test starts with the super user "root" alone, logged in.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/FakeDevices.h"
#include "tests/support/MatrixClientSession.h"
#include "tests/support/Slowdown.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

namespace usertest {

using orka6300::CUser;
using orka6300::UserPermissionInfo;

const char kRootPassword[] = "Root.Pass1";
const char kMatrixPID[] = "CascadingServerPlugin";

typedef assembly::MatrixClientSession Session;

class UserManageFixture : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Before the stores are opened: their files then meet the planned faults.
        testsupport::InstallFaultVfs();
        s_session = new Session;
        ASSERT_NO_FATAL_FAILURE(s_session->StartLogic());
        ASSERT_NO_FATAL_FAILURE(s_session->StartController());
        ASSERT_TRUE(assembly::WaitFor([] { return orka6300::GetGroupManager()->GetCameraCount() >= 10; }, 20000));
        ASSERT_TRUE(assembly::WaitFor([] { return AllCameraIds().size() >= 10; }, 20000));
    }

    static void TearDownTestSuite()
    {
        if (s_session == nullptr)
            return;
        s_session->StopController();
        s_session->StopLogic();
        delete s_session;
        s_session = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(s_session, nullptr);
        std::vector<CUser*> users;
        Users()->GetUserList(users);
        for (CUser* user : users)
            if (user->GetRole() != orka6300::UserRole::SuperUser) {
                ASSERT_TRUE(Users()->DeleteUser(user->GetID()));
            }
        if (Users()->GetUserByName("root") == nullptr) {
            ASSERT_NE(Users()->AddUser("root", kRootPassword, 0).User(), nullptr)
                << "the super user \"root\" cannot be added; the program folder copy holds " << ClientUserList();
        }
        ASSERT_TRUE(Users()->Login("root", kRootPassword));
        Drain();
    }

    void TearDown() override
    {
        // Windows a failed test left open go with it.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget) != nullptr && widget->isVisible())
                widget->close();
        Drain();
    }

    static orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }
    static CPublicClientController* Controller() { return s_session->controller; }
    static entitytest::FakeCascadingManager& Matrix() { return s_session->matrix; }

    // Lets the notification loop's notices reach the GUI thread.
    static void Drain()
    {
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    static std::vector<int> AllCameraIds()
    {
        std::vector<int> ids;
        GetGroupMgr()->GetAllCameraIds(ids);
        return ids;
    }

    static CUser* MakeUser(const std::string& name, const std::string& password, int role,
                           const std::vector<UserPermissionInfo>& rights = {})
    {
        CUser* user = Users()->AddUser(name, password, role).User();
        EXPECT_NE(user, nullptr) << name;
        if (user != nullptr && !rights.empty()) {
            EXPECT_TRUE(user->SetPermissions(rights)) << name;
        }
        return user;
    }

    static UserPermissionInfo Right(int type, int iParam = -1, int iParam2 = -1, const std::string& sParam = "")
    {
        return UserPermissionInfo(type, iParam, iParam2, sParam);
    }

    static void LoginAs(const std::string& name, const std::string& password)
    {
        ASSERT_TRUE(Users()->Login(name, password)) << name;
    }

    static std::string System(const std::string& sql) { return assembly::QueryText("System", sql); }

    // The stored rights of the user, sorted, one "type:i:i2:s" each.
    static std::string RightsOf(int userID)
    {
        return System(
            "SELECT group_concat(r, ' ') FROM (SELECT PermissionType || ':' || IParam || ':' || IParam2 || ':' "
            "|| SParam AS r FROM UserPermission WHERE UserID = " +
            std::to_string(userID) + " ORDER BY PermissionType, IParam, IParam2, SParam)");
    }

    // Both tables, every row but those of the users left out.
    static std::string Tables(const std::vector<int>& except = {})
    {
        std::string skip = "-1";
        for (int id : except)
            skip += "," + std::to_string(id);
        return System(
                   "SELECT group_concat(ID || ':' || Name || ':' || Role || ':' || Password, ' ') FROM (SELECT * FROM "
                   "User WHERE ID NOT IN (" +
                   skip + ") ORDER BY ID)") +
               " | " +
               System(
                   "SELECT group_concat(r, ' ') FROM (SELECT UserID || ':' || PermissionType || ':' || IParam || ':' "
                   "|| IParam2 || ':' || SParam AS r FROM UserPermission WHERE UserID NOT IN (" +
                   skip + ") ORDER BY UserID, PermissionType, IParam, IParam2, SParam)");
    }

    // Runs `drive` on the modal dialog of that class once it is shown by `open`.
    template <class Dialog>
    static bool WithModal(const std::function<void()>& open, const std::function<void(Dialog*)>& drive)
    {
        bool seen = false;
        // The timer goes with this guard when no modal loop ran it.
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            seen = dialog != nullptr;
            if (dialog == nullptr)
                return;
            drive(dialog);
            // A drive that left it open closes it.
            if (dialog->isVisible())
                dialog->reject();
        });
        open();
        return seen;
    }

    // The text of the last notice at the screen's bottom right.
    static QString LastNotice()
    {
        UiDataController::CNoticeWidget* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
        return notice == nullptr ? QString() : notice->GetText();
    }
    static void ClearNotice()
    {
        if (UiDataController::CNoticeWidget* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget())
            notice->ShowText(QString(), QString(), nullptr);
    }

    static std::string OperationLogs(int type)
    {
        orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
        return assembly::QueryLocal("SELECT group_concat(ElementName, ',') FROM (SELECT ElementName FROM OperationLog "
                                    "WHERE LogType = " +
                                    std::to_string(type) + " ORDER BY rowid)");
    }

    static Session* s_session;
};

inline Session* UserManageFixture::s_session = nullptr;

} // namespace usertest
