// The repository's earlier-version fixture imported (System, "Import Client
// Config File") into the program folder the build lays out, by the super
// user the first start registered, whose name differs from the fixture's
// administrator only in case; then the next start's check, and the logic
// layer on its first open of the databases (a process of its own: its
// connections stay on the files they opened).

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Base/Encrypt.h"
#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/DBOperation/DBImportImpl.h"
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

// The fixture brings an administrator "admin" and no super user, beside a
// super user "Admin", who imports it: the names are one as Add User compares
// them, so the fixture's "admin" is that super user and is left out with
// its rights. The super user stays the one super user of that name, logs in
// with his password, may add users and may close the client; the fixture's
// other users keep their passwords and rights.
TEST(EarlierImportAssemblyTest, ImportingSuperUserStaysAndMayAddUsersAndExit)
{
    const std::string dir = assembly::ProgramDir();
    std::string hash, name;
    ASSERT_TRUE(SecretStore::HashPassword("Boss.Pass1", hash));
    ASSERT_TRUE(Base::Encrypt::Base64Encode(name, "Admin"));
    Exec(dir + "System", "DELETE FROM User; DELETE FROM UserPermission; INSERT INTO User (ID, Name, Password, Role) "
                         "VALUES (1, '" +
                             name + "', '" + hash + "', 0)");

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string earlier = out.path().toStdString() + "/NetSys.db";
    WriteFile(earlier, ReadFile(dir + "maintain/NetSys.db.benchmark"));
    Exec(earlier, ReadFile(EARLIER_FIXTURE));
    // An operator "op" (password "op.pass") with the right to manage users,
    // and the right to import for "admin".
    Exec(earlier, "INSERT INTO UserInfo VALUES (2, 'b3A=', 'b3AucGFzcw==', 2, 0);"
                  "INSERT INTO UserRight VALUES (1, 404, -1, -1, ''), (2, 406, -1, -1, '');");
    {
        // While the client runs, with its encoding-device plug-in loaded.
        testsupport::CPluginStoreSource plugin;
        auto* impl = new CDBImportImpl;
        UiDataController::CDBImportOperation import(impl);
        import.SetImportedFile(QString::fromStdString(earlier));
        ASSERT_EQ(import.Exec(), 0) << import.GetLastErrorMsg().toStdString();
        EXPECT_EQ(impl->LeftOutUsers().join(',').toStdString(), "admin");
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
    EXPECT_EQ(roles, (std::vector<std::string>{"Admin:0", "op:2"}));
    EXPECT_FALSE(users->Login("admin", "pass"));
    EXPECT_FALSE(users->Login("Admin", "pass"));
    ASSERT_TRUE(users->Login("Admin", "Boss.Pass1"));
    EXPECT_TRUE(users->HasPermission(Permission::UserManagement, -1, -1, ""));
    EXPECT_TRUE(users->HasPermission(Permission::CloseSoftware, -1, -1, ""));
    EXPECT_NE(users->AddUser("operator", "Oper.Pass1", UserRole::Operator).User(), nullptr);
    // The fixture's operator arrived with a hash of its password, which lets it in, and its right.
    const std::string stored = assembly::QueryText("System", "SELECT Password FROM User WHERE Name = 'b3A='");
    EXPECT_TRUE(SecretStore::IsPasswordHash(stored)) << stored;
    ASSERT_TRUE(users->Login("op", "op.pass"));
    EXPECT_TRUE(users->HasPermission(Permission::UserManagement, -1, -1, ""));
    EXPECT_FALSE(users->HasPermission(Permission::ImportExportConfig, -1, -1, ""));
    // The fixture's devices came with it.
    EXPECT_EQ(assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Device"), "3");
    ASSERT_TRUE(init.UninitLogical());
}
