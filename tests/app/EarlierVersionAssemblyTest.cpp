// An installation of the earlier version upgraded on the program folder as
// the build lays it out: its "NetSys.db" and "ResourceSys.db" go through the
// start's database check, and the logic layer with the encoding-device
// plug-in then logs the converted devices in and binds the converted cameras.

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/AssemblyEnvironment.h"
#include "Base/Log.h"
#include "UiDataController/DBOperation.h"
#include "VexNetSDK/VexSim.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/plugin/PluginManager.h"
#include "logical/Common/SecretStore.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Entity/GroupManager.h"

using namespace orka6300;

namespace {

// A database made from a shipped reference copy, then filled.
void MakeFromReference(const std::string& file, const std::string& reference, const std::string& sql)
{
    const std::string dir = assembly::ProgramDir();
    QFile::remove(QString::fromStdString(dir + file));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(dir + reference), QString::fromStdString(dir + file)));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir + file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

TEST(EarlierVersionAssemblyTest, UpgradedInstallationLogsInItsDevicesAndBindsItsCameras)
{
    // The demo's devices as the earlier version kept them (passwords in
    // Base64, channels as counts), two cameras on the recorder's second and
    // the yard camera's only channel, and a TV wall in the resource database.
    MakeFromReference("NetSys.db", "maintain/NetSys.db.benchmark",
                      "UPDATE DBVersion SET Version = '1.0.3.0';"
                      "INSERT INTO EncodeDeviceInfo VALUES"
                      " (1, 'Recorder-8CH', 1, '127.0.0.11', 8000, 'admin', 'RGVtby5SZWM4', 8),"
                      " (2, 'IPCam-Entrance', 2, '127.0.0.21', 8000, 'admin', 'RGVtby5DYW0x', 1),"
                      " (3, 'IPCam-Yard', 2, '127.0.0.22', 8000, 'admin', 'RGVtby5DYW0y', 1);"
                      "INSERT INTO GroupInfo VALUES (1, 'Site', 0);"
                      "INSERT INTO CameraInfo VALUES (1, 1, 'Hall', 2, 'EncodeDeviceManager', 0, 0, 0),"
                      " (2, 1, 'Yard', 10, 'EncodeDeviceManager', 0, 0, 1);"
                      "INSERT INTO UserInfo VALUES (1, 'YWRtaW4=', 'cGFzcw==', 1, 3);");
    MakeFromReference("ResourceSys.db", "maintain/ResourceSys.db.benchmark",
                      "INSERT INTO TVWallInfo (WallID, WallName) VALUES (1, 'Main wall');");

    UiDataController::CDBCheckOperation check(new CDBCheckImpl);
    ASSERT_EQ(check.Exec(), 0) << check.GetLastErrorMsg().toStdString();

    assembly::RestorePluginList();
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical());
    init.LoadPlugins();
    // The plug-in took its converted store: the converted groups stand as
    // they were (no import of the devices as new groups).
    EXPECT_FALSE(QFile::exists(QString::fromStdString(assembly::ProgramDir() + "maintain/EncodeDevice.pending")));
    // Taken, the converted store goes: it held the passwords unsealed.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(assembly::ProgramDir() + "maintain/EncodeDevice")));
    EXPECT_EQ(VexSim::OpenLoginCount(), 3);
    ASSERT_TRUE(assembly::WaitFor([] {
        int bound = 0;
        for (const auto& camera : GetGroupManager()->GetAllCameras())
            bound += camera->GetLoginID() != -1 && camera->IsChannelOnline();
        return bound == 2;
    }));
    EXPECT_EQ(GetGroupManager()->GetGroupCount(), 1u);
    std::vector<std::string> cameras;
    for (const auto& camera : GetGroupManager()->GetAllCameras()) {
        const CameraStruct info = camera->GetCameraInfo();
        cameras.push_back(info.cameraName + " " + std::to_string(info.channelNo) + " " + info.deviceName);
    }
    EXPECT_EQ(cameras, (std::vector<std::string>{"Hall 2 Recorder-8CH", "Yard 1 IPCam-Yard"}));
    // The earlier passwords are sealed at rest now.
    EXPECT_EQ(assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Device WHERE Password LIKE '$sb1$%'"), "3");
    // What no shipped plug-in takes waits under maintain/ for one.
    EXPECT_EQ(assembly::QueryText("maintain/TVWall", "SELECT WallName FROM TVWallInfo"), "Main wall");
    // The earlier user's password arrived as a hash, and still lets it in.
    const std::string stored = assembly::QueryText("System", "SELECT Password FROM User");
    EXPECT_TRUE(SecretStore::IsPasswordHash(stored)) << stored;
    EXPECT_TRUE(GetConfigManager()->GetUserConfig()->Login("admin", "pass"));

    init.UnloadPlugins();
    ASSERT_TRUE(init.UninitLogical());
}

// A waiting store the plug-in cannot read stays waiting; the plug-in starts
// on its current store and says so.
TEST(EarlierVersionAssemblyTest, UnreadableWaitingStoreLeavesTheCurrentOne)
{
    const std::string dir = assembly::ProgramDir();
    {
        QFile waiting(QString::fromStdString(dir + "maintain/EncodeDevice"));
        ASSERT_TRUE(waiting.open(QIODevice::WriteOnly | QIODevice::Truncate));
        waiting.write("not a store");
    }
    {
        QFile mark(QString::fromStdString(dir + "maintain/EncodeDevice.pending"));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    const std::string devices = assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Device");

    Base::details::CLogCapture log;
    assembly::RestorePluginList();
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical());
    init.LoadPlugins();
    EXPECT_EQ(std::to_string(VexSim::OpenLoginCount()), devices);
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, dir + "maintain/EncodeDevice", "EncodeDeviceManager"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir + "maintain/EncodeDevice.pending")));
    init.UnloadPlugins();
    ASSERT_TRUE(init.UninitLogical());
}

} // namespace
