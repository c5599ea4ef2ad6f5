// The "Account Management" module on the demo installation: the user list as
// the super user, an administrator and an operator see it; the add dialog;
// the modify dialog on one's own account, on an operator (with the cameras
// of "Preview"), and the super user's own.

#include <QModelIndex>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "ui/UserManage/Model/UserPmsModel.h"
#include "ui/UserManage/UserConfigDialog.h"
#include "ui/UserManage/UserManagement.h"

namespace {

using OrkaScreens::CControllerSession;
namespace Permission = orka6300::Permission;

orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

// The session with a few users besides its super user "admin".
CControllerSession* NewSession()
{
    auto* session = new CControllerSession(nullptr);
    CDeviceManager::Instance();
    GetGroupMgr();
    std::vector<int> cameras;
    GetGroupMgr()->GetAllCameraIds(cameras);
    std::vector<orka6300::UserPermissionInfo> alice = {{Permission::UserManagement, -1, -1, ""},
                                                       {Permission::SendEmail, -1, -1, ""}};
    for (int camera : cameras)
        alice.emplace_back(Permission::Preview, camera, -1, "");
    using OrkaScreens::Staged;
    Staged(Users()->AddUser("Alice", "Alice.Pass1", orka6300::UserRole::Administrator, alice), "Alice");
    Staged(Users()->AddUser("Bob", "Bob.Pass1", orka6300::UserRole::Operator), "Bob");
    Staged(Users()->AddUser("Carol", "Carol.Pass1", orka6300::UserRole::Operator,
                            {{Permission::Preview, cameras.empty() ? -1 : cameras.front(), -1, ""}}),
           "Carol");
    Staged(Users()->AddUser("Dave", "Dave.Pass1", orka6300::UserRole::Administrator), "Dave");
    return session;
}

// The page over a session that goes after it.
class CPageScreen : public QWidget
{
public:
    explicit CPageScreen(const char* login)
    {
        m_session = NewSession();
        if (login != nullptr)
            Users()->Login(login, std::string(login) + ".Pass1");
        m_page = new CUserManagement(this);
        resize(900, 480);
        m_page->resize(size());
    }
    ~CPageScreen() override
    {
        delete m_page;
        delete m_session;
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_page->resize(size()); }

private:
    CControllerSession* m_session;
    CUserManagement* m_page;
};

// A dialog over a session that goes with it.
CUserConfigDlg* Dialog(const char* login, const char* edited)
{
    CControllerSession* session = NewSession();
    if (login != nullptr)
        Users()->Login(login, std::string(login) + ".Pass1");
    orka6300::CUser* user = edited != nullptr ? Users()->GetUserByName(edited) : nullptr;
    auto* dialog = new CUserConfigDlg(user != nullptr ? 1 : 0, user, nullptr);
    session->setParent(dialog);
    return dialog;
}

} // namespace

ORKA_SCREEN("account-management-super-user") { return new CPageScreen(nullptr); }

ORKA_SCREEN("account-management-administrator") { return new CPageScreen("Alice"); }

ORKA_SCREEN("account-management-operator") { return new CPageScreen("Bob"); }

ORKA_SCREEN("user-add-dialog") { return Dialog(nullptr, nullptr); }

ORKA_SCREEN("user-modify-own-dialog") { return Dialog("Alice", "Alice"); }

ORKA_SCREEN("user-modify-operator-dialog")
{
    // The super user on an operator, with the cameras of "Preview" open.
    CUserConfigDlg* dialog = Dialog(nullptr, "Carol");
    dialog->OnPerItemChanged(dialog->SourceModel()->index(0, 0));
    return dialog;
}

ORKA_SCREEN("user-modify-super-user-dialog") { return Dialog(nullptr, "admin"); }
