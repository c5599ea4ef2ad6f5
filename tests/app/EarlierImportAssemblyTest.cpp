// The repository's earlier-version fixture imported (System, "Import Client
// Config File") into the program folder the build lays out, by the super
// user the first start registered; then the next start's check, and the
// logic layer on its first open of the databases (a process of its own: its
// connections stay on the files they opened).

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Base/Encrypt.h"
#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/DBOperation/DBExportImpl.h"
#include "logical/Common/SecretStore.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/PluginStoreFake.h"
#include "tests/support/TestFolder.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

using namespace orka6300;

using localdata_test::Exec;
using localdata_test::ReadFile;
using localdata_test::WriteFile;

// The fixture brings an administrator and no super user: the super user who
// imported stays the one super user, logs in with the password, may add
// users and may close the client; the fixture's administrator is beside it.
TEST(EarlierImportAssemblyTest, ImportingSuperUserStaysAndMayAddUsersAndExit)
{
    const std::string dir = assembly::ProgramDir();
    std::string hash, name;
    ASSERT_TRUE(SecretStore::HashPassword("Boss.Pass1", hash));
    ASSERT_TRUE(Base::Encrypt::Base64Encode(name, "boss"));
    Exec(dir + "System", "DELETE FROM User; DELETE FROM UserPermission; INSERT INTO User (ID, Name, Password, Role) "
                         "VALUES (1, '" +
                             name + "', '" + hash + "', 0)");

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string earlier = out.path().toStdString() + "/NetSys.db";
    WriteFile(earlier, ReadFile(dir + "maintain/NetSys.db.benchmark"));
    Exec(earlier, ReadFile(EARLIER_FIXTURE));
    {
        // While the client runs, with its encoding-device plug-in loaded.
        testsupport::CPluginStoreSource plugin;
        UiDataController::CDBImportOperation import(new CDBImportImpl);
        import.SetImportedFile(QString::fromStdString(earlier));
        ASSERT_EQ(import.Exec(), 0) << import.GetLastErrorMsg().toStdString();
    }
    // The next start.
    UiDataController::CDBCheckOperation check(new CDBCheckImpl);
    ASSERT_EQ(check.Exec(), 0) << check.GetLastErrorMsg().toStdString();
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical());

    CUserConfig* users = GetConfigManager()->GetUserConfig();
    std::vector<UserInfo> list;
    users->GetUserInfoList(list);
    std::vector<std::string> roles;
    for (const UserInfo& user : list)
        roles.push_back(std::string(user.Name) + ":" + std::to_string(user.Role));
    EXPECT_EQ(roles, (std::vector<std::string>{"boss:0", "admin:1"}));
    ASSERT_TRUE(users->Login("boss", "Boss.Pass1"));
    EXPECT_TRUE(users->HasPermission(Permission::UserManagement, -1, -1, ""));
    EXPECT_TRUE(users->HasPermission(Permission::CloseSoftware, -1, -1, ""));
    EXPECT_NE(users->AddUser("operator", "Oper.Pass1", UserRole::Operator), nullptr);
    // The fixture's administrator arrived with a hash of its password, which lets it in.
    const std::string stored = assembly::QueryText("System", "SELECT Password FROM User WHERE Name = 'YWRtaW4='");
    EXPECT_TRUE(SecretStore::IsPasswordHash(stored)) << stored;
    EXPECT_TRUE(users->Login("admin", "pass"));
    // The fixture's devices came with it.
    EXPECT_EQ(assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Device"), "3");
    ASSERT_TRUE(init.UninitLogical());
}
