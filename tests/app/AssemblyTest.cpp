// The logic layer started on a copy of the demo program folder with the
// encoding-device plug-in: cameras bound to live simulated channels, an
// alarm of a simulated device in the AlarmLog table, and the stop in order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QFile>
#include <gtest/gtest.h>

#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/Slowdown.h"
#include "Base/Log.h"
#include "PlaybackLogical/PlaybackLogical.h"
#include "PreviewLogical/PreviewLogical.h"
#include "VexNetSDK/VexSim.h"
#include "client/StreamClient.h"
#include "controller/plugin/PluginManager.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/CustomConfig.h"
#include "logical/Remote/SDKLocalKey.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/InitLogical/InitLogical.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"

using namespace orka6300;

namespace {

const char kRecorderAddress[] = "127.0.0.11";

CPluginManager& Plugins() { return Base::CSingleton<CPluginManager>::Instance(); }

std::vector<CGroup::CameraRef> AllCameras() { return GetGroupManager()->GetAllCameras(); }

int BoundOnlineCameras()
{
    int count = 0;
    for (const auto& camera : AllCameras())
        if (camera->GetLoginID() != -1 && camera->IsChannelOnline())
            ++count;
    return count;
}

void FireMotion(int channelIndex)
{
    VEX_ALARMINFO_V30 record;
    std::memset(&record, 0, sizeof record);
    record.dwAlarmType = Alarm::MotionDetection;
    record.byChannel[channelIndex] = 1;
    EXPECT_EQ(VexSim::FireAlarm(kRecorderAddress, 8000, VEX_COMM_ALARM_V30, &record, sizeof record), 1);
}

int AlarmLogRows(const std::string& where)
{
    return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM AlarmLog WHERE " + where).c_str());
}

// The demo installation, end to end. The plug-in's first start imports its
// devices as groups; later starts bind the stored cameras.
TEST(LogicAssemblyTest, DemoInstallationStartsBindsRaisesAlarmsAndStops)
{
    assembly::RestorePluginList();
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical());
    EXPECT_TRUE(init.InitLogical());       // through the object: already started
    EXPECT_FALSE(orka6300::InitLogical()); // the layer itself refuses a second start
    EXPECT_TRUE(StreamClient::IsRunning());
    EXPECT_NE(PreviewLogical::GetSMSManager(), nullptr);
    EXPECT_EQ(PreviewLogical::GetSystemManager(), PlaybackLogical::GetSystemManager());
    EXPECT_NE(PlaybackLogical::GetStorageServerManager(), nullptr);

    init.LoadPlugins();
    std::vector<IClientManagerPluginAPI*> managers;
    Plugins().GetManagerPlugins(managers);
    ASSERT_EQ(managers.size(), 1u);
    ASSERT_NE(Plugins().GetEncodeDeviceManager(), nullptr);
    EXPECT_EQ(GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager(), Plugins().GetEncodeDeviceManager());
    // The plug-in logged its three devices in through this process's device SDK layer.
    EXPECT_EQ(VexSim::OpenLoginCount(), 3);
    std::vector<std::string> files;
    Plugins().GetManagerPluginFileList(files);
    EXPECT_EQ(files, std::vector<std::string>{"EncodeDevice"});
    orka6300::GetManagerPluginFileList(files); // what the database check and export see
    EXPECT_EQ(files, std::vector<std::string>{"EncodeDevice"});

    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetGroupCount() == 3 && BoundOnlineCameras() == 11; }))
        << "groups " << GetGroupManager()->GetGroupCount() << ", bound cameras " << BoundOnlineCameras();
    EXPECT_EQ(GetGroupManager()->GetAlarmInputCount(), 5u);
    // The plug-in's password column went from the earlier form to the sealed one.
    EXPECT_EQ(assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Device WHERE Password LIKE '$sb1$%'"), "3");

    FireMotion(0);
    const std::string motionRow = "ElementName = 'Recorder-8CH_Camera 01' AND GroupName = 'Recorder-8CH' "
                                  "AND LogType = " +
                                  std::to_string(Alarm::MotionDetection);
    EXPECT_TRUE(assembly::WaitFor([&] { return AlarmLogRows(motionRow) == 1; }, 8000));

    VexSim::ClearCallLog();
    init.UnloadPlugins();
    EXPECT_EQ(VexSim::OpenLoginCount(), 0);
    EXPECT_EQ(GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager(), nullptr);
    orka6300::GetManagerPluginFileList(files);
    EXPECT_TRUE(files.empty());
    for (const auto& camera : AllCameras())
        EXPECT_EQ(camera->GetLoginID(), -1) << camera->GetName();
    ASSERT_TRUE(init.UninitLogical());
    EXPECT_FALSE(orka6300::UninitLogical());
    // The stop order as the device SDK saw it: the alarm callback goes first
    // (the plug-in still answers the look-ups of what the intake has taken),
    // then the plug-in's devices, the exception callback and last the SDK itself.
    std::vector<std::string> calls;
    for (const VexSim::Call& call : VexSim::CallLog())
        calls.push_back(call.function);
    auto last = [&calls](const char* name) {
        return std::find(calls.rbegin(), calls.rend(), name).base() - calls.begin() - 1;
    };
    EXPECT_LT(last("VEX_SetDVRMessageCallBack_V30"), last("VEX_CloseAlarmChan_V30"));
    EXPECT_LT(last("VEX_CloseAlarmChan_V30"), last("VEX_Logout_V30"));
    EXPECT_LT(last("VEX_Logout_V30"), last("VEX_SetExceptionCallBack_V30"));
    EXPECT_LT(last("VEX_SetExceptionCallBack_V30"), last("VEX_Cleanup"));
    EXPECT_EQ(last("VEX_Cleanup"), static_cast<long>(calls.size()) - 1);
    EXPECT_FALSE(StreamClient::IsRunning());
    EXPECT_EQ(PreviewLogical::GetSMSManager(), nullptr);
    EXPECT_EQ(PlaybackLogical::GetSystemManager(), nullptr);

    // Second start: the stored cameras are bound while the plug-ins load.
    ASSERT_TRUE(init.InitLogical());
    init.LoadPlugins();
    EXPECT_EQ(GetGroupManager()->GetCameraCount(), 11u);
    EXPECT_EQ(BoundOnlineCameras(), 11);
    init.UnloadPlugins();
    ASSERT_TRUE(init.UninitLogical());
}

// Unusable plug-in files are left out and the start goes on; a file that is
// a manager plug-in but listed as an application is not taken as one.
TEST(LogicAssemblyTest, UnloadablePluginFilesAreSkipped)
{
    {
        QFile garbage(QString::fromStdString(assembly::ProgramDir() + "plugins/garbage.so"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not a shared library");
    }
    assembly::WritePluginList(R"(<?xml version="1.0"?>
<PluginList>
  <Plugin id="1" type="manager">plugins/missing.so</Plugin>
  <Plugin id="2" type="manager">plugins/garbage.so</Plugin>
  <Plugin id="3" type="manager">../program/plugins/libEncodeDeviceManager.so</Plugin>
  <Plugin id="4" type="manager">plugins/libEncodeDeviceManager.so</Plugin>
  <Plugin id="5" type="application" drag="1">plugins/libEncodeDeviceManager.so</Plugin>
</PluginList>
)");
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical());
    init.LoadPlugins();

    std::vector<IClientManagerPluginAPI*> managers;
    Plugins().GetManagerPlugins(managers);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0]->GetPluginID(), "EncodeDeviceManager");
    EXPECT_EQ(Plugins().FindManagerPlugin("EncodeDeviceManager"), managers[0]);
    EXPECT_EQ(Plugins().FindManagerPlugin("nothing"), nullptr);
    std::vector<IClientAppPluginAPI*> apps{nullptr};
    std::vector<int> drags{5};
    Plugins().GetAppPlugins(apps, drags);
    EXPECT_TRUE(apps.empty());
    EXPECT_TRUE(drags.empty());
    // The kept manager plug-in survived the refused application entry.
    EXPECT_EQ(VexSim::OpenLoginCount(), 3);
    EXPECT_TRUE(assembly::WaitFor([] { return BoundOnlineCameras() == 11; }));

    init.UnloadPlugins();
    init.UnloadPlugins(); // a second unload does nothing
    EXPECT_TRUE(init.UninitLogical());
    assembly::RestorePluginList();
}

// Destroying the object unloads the plug-ins before the layer stops.
TEST(LogicAssemblyTest, ObjectUndoesWhatItStartedInOrder)
{
    assembly::RestorePluginList();
    {
        Orka6300::CInitLogicalObject unused;
        unused.UnloadPlugins(); // before any load: nothing
        EXPECT_TRUE(unused.UninitLogical());
    }
    {
        Orka6300::CInitLogicalObject init;
        ASSERT_TRUE(init.InitLogical());
        init.LoadPlugins();
        init.LoadPlugins(); // once only
        std::vector<IClientManagerPluginAPI*> managers;
        Plugins().GetManagerPlugins(managers);
        EXPECT_EQ(managers.size(), 1u);
        EXPECT_EQ(VexSim::OpenLoginCount(), 3);
    }
    EXPECT_FALSE(Plugins().IsLoaded());
    EXPECT_EQ(VexSim::OpenLoginCount(), 0);
    EXPECT_FALSE(orka6300::UninitLogical()); // already stopped by the object
    EXPECT_TRUE(orka6300::InitLogical());
    EXPECT_TRUE(orka6300::UninitLogical());
}

// The client closed during an alarm burst, right after the device layer
// handed the records over: each alarm is an AlarmLog row all the same.
TEST(LogicAssemblyTest, ClosingDuringAnAlarmBurstLogsEveryAlarmHandedOver)
{
    assembly::RestorePluginList();
    std::string lastRow;
    {
        Orka6300::CInitLogicalObject init;
        ASSERT_TRUE(init.InitLogical());
        init.LoadPlugins();
        ASSERT_TRUE(assembly::WaitFor([] { return BoundOnlineCameras() == 11; }));
        // An alarm of an earlier test still active would take a repeat in.
        Base::CSingleton<CAlarmCenter>::Instance().ClearActiveAlarms();
        lastRow = assembly::QueryLocal("SELECT ifnull(max(ID), 0) FROM AlarmLog");
        for (int type : {Alarm::VideoLost, Alarm::MotionDetection, Alarm::VideoTampering})
            for (int channel = 0; channel < 8; ++channel) {
                VEX_ALARMINFO_V30 record;
                std::memset(&record, 0, sizeof record);
                record.dwAlarmType = type;
                record.byChannel[channel] = 1;
                ASSERT_EQ(VexSim::FireAlarm(kRecorderAddress, 8000, VEX_COMM_ALARM_V30, &record, sizeof record), 1);
            }
        ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    }
    EXPECT_EQ(
        assembly::QueryText("Local", "SELECT count(DISTINCT LogType || '/' || ElementID) FROM AlarmLog WHERE ID > " +
                                         lastRow + " AND GroupName = 'Recorder-8CH' AND LogType IN (2, 3, 6)"),
        "24");

    // The unload stops the alarm center; loading again while the layer runs
    // starts it again.
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical());
    init.LoadPlugins();
    init.UnloadPlugins();
    EXPECT_FALSE(Base::CSingleton<CAlarmCenter>::Instance().IsInited());
    init.LoadPlugins();
    EXPECT_TRUE(Base::CSingleton<CAlarmCenter>::Instance().IsInited());
}

// A stream client that does not start ends the start cleanly: the device SDK
// is cleaned up, the failure is logged and a later start succeeds.
TEST(LogicAssemblyTest, StreamClientFailureCleansUpAndReportsFailure)
{
    Base::details::CLogCapture log;
    StreamClient::FailNextInit(1);
    Orka6300::CInitLogicalObject init;
    EXPECT_FALSE(init.InitLogical());
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, "InitLogical Failed.", "jw"));
    EXPECT_FALSE(StreamClient::IsRunning());
    VEX_LOCAL_CONFIG config;
    EXPECT_FALSE(VEX_GetSDKLocalConfig(&config)); // the SDK is no longer initialised
    EXPECT_EQ(VEX_GetLastError(), VEX_NOINIT);
    EXPECT_FALSE(orka6300::UninitLogical());

    EXPECT_TRUE(init.InitLogical());
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Info, "finish InitLogical", "jw"));
    EXPECT_TRUE(init.UninitLogical());
}

} // namespace

namespace {

// Two derived key blocks carry the same text: each 8-byte group is a random
// salt followed by the salted text word.
bool SameKeyText(const unsigned char* a, const unsigned char* b)
{
    for (int offset = 0; offset < kSdkLocalKeySize; offset += 8) {
        std::uint32_t saltA, mixedA, saltB, mixedB;
        std::memcpy(&saltA, a + offset, 4);
        std::memcpy(&mixedA, a + offset + 4, 4);
        std::memcpy(&saltB, b + offset, 4);
        std::memcpy(&mixedB, b + offset + 4, 4);
        if (mixedA - saltA != mixedB - saltB)
            return false;
    }
    return true;
}

// The "appkey" customisation item becomes the SDK's local key: each part of
// the comma list is a hexadecimal byte (0 when empty or not a number), and a
// zero byte closes the key.
TEST(LogicAssemblyTest, AppKeyBecomesTheSdkLocalKey)
{
    VEX_LOCAL_CONFIG before;
    ASSERT_TRUE(orka6300::InitLogical());
    ASSERT_TRUE(VEX_GetSDKLocalConfig(&before));
    ASSERT_TRUE(orka6300::UninitLogical());

    std::vector<std::string> parts = {"0a", "", "zz", "1F2", "7f"};
    for (int i = 0; parts.size() < 24; ++i)
        parts.push_back(std::to_string(10 + i));
    std::string list;
    std::vector<unsigned char> key;
    for (const std::string& part : parts) {
        list += (list.empty() ? "" : ",") + part;
        key.push_back(static_cast<unsigned char>(QString::fromStdString(part).toInt(nullptr, 16) & 0xff));
    }
    key.push_back(0);
    ASSERT_EQ(key[0], 0x0a);
    ASSERT_EQ(key[1], 0);
    ASSERT_EQ(key[2], 0);
    ASSERT_EQ(key[3], 0xf2);
    const std::string path = assembly::ProgramDir() + "Config.xml";
    {
        QFile config(QString::fromStdString(path));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("<Config><appkey>" + QByteArray::fromStdString(list).toBase64() + "</appkey></Config>");
    }
    ASSERT_TRUE(GetCustomConfigManager()->Load(QString::fromStdString(path)));

    // The derivation stamps the second it runs in: derive around the start.
    unsigned char early[kSdkLocalKeySize] = {};
    unsigned char late[kSdkLocalKeySize] = {};
    ASSERT_EQ(DeriveSdkLocalKey(key.data(), static_cast<int>(key.size()), early, kSdkLocalKeySize), 0);
    ASSERT_TRUE(orka6300::InitLogical());
    ASSERT_EQ(DeriveSdkLocalKey(key.data(), static_cast<int>(key.size()), late, kSdkLocalKeySize), 0);
    VEX_LOCAL_CONFIG after;
    ASSERT_TRUE(VEX_GetSDKLocalConfig(&after));
    EXPECT_TRUE(SameKeyText(after.byLocalKey, early) || SameKeyText(after.byLocalKey, late));
    EXPECT_NE(std::memcmp(after.byLocalKey, before.byLocalKey, kSdkLocalKeySize), 0);
    EXPECT_EQ(std::memcmp(&after, &before, offsetof(VEX_LOCAL_CONFIG, byLocalKey)), 0); // the rest as read
    ASSERT_TRUE(orka6300::UninitLogical());
}

} // namespace

namespace {

// The plug-in's database object takes an exported copy of its store back and
// refuses a file that is not one.
TEST(LogicAssemblyTest, PluginStoreImportTakesOnlyAStore)
{
    assembly::RestorePluginList();
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical());
    init.LoadPlugins();
    IClientManagerPluginAPI* plugin = Plugins().FindManagerPlugin("EncodeDeviceManager");
    ASSERT_NE(plugin, nullptr);
    IManagerPluginDatabase* store = plugin->GetFileProvider();
    ASSERT_NE(store, nullptr);

    const QString dir = QString::fromStdString(assembly::ProgramDir());
    QFile::remove(dir + "export.db");
    ASSERT_TRUE(QFile::copy(dir + "EncodeDevice", dir + "export.db"));
    {
        QFile text(dir + "not-a-store.db");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("Device,Channel\n1,2\n");
    }
    EXPECT_FALSE(store->ImportFile(dir + "not-a-store.db"));
    EXPECT_FALSE(store->ImportFile(dir + "missing.db"));
    EXPECT_EQ(assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Channel"), "11");
    EXPECT_TRUE(store->ImportFile(dir + "export.db"));
    EXPECT_EQ(assembly::QueryText("EncodeDevice", "SELECT COUNT(*) FROM Channel"), "11");

    init.UnloadPlugins();
    EXPECT_TRUE(init.UninitLogical());
}

} // namespace

namespace {

// A device that drops off raises the SDK's exchange exception; the network
// data hub has the plug-in log it out on the GUI thread and its cameras go
// offline.
TEST(LogicAssemblyTest, DeviceThatDropsOffGoesOffline)
{
    assembly::RestorePluginList();
    CNetworkDataHub hub;
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical(&hub));
    init.LoadPlugins();
    ASSERT_TRUE(assembly::WaitFor([] { return BoundOnlineCameras() == 11; }));
    CGroupManager::GroupRef entrance = GetGroupManager()->FindGroupByName("IPCam-Entrance");
    ASSERT_TRUE(entrance);
    std::vector<CGroup::CameraRef> cameras;
    ASSERT_TRUE(entrance->GetCameraList(cameras));
    ASSERT_EQ(cameras.size(), 1u);

    ASSERT_TRUE(VexSim::SetOnline("127.0.0.21", 8000, false));
    EXPECT_TRUE(assembly::WaitFor([&] { return !cameras[0]->IsChannelOnline(); }));
    EXPECT_EQ(cameras[0]->GetLoginID(), -1);
    EXPECT_EQ(BoundOnlineCameras(), 10);
    EXPECT_EQ(VexSim::OpenLoginCount(), 2);

    ASSERT_TRUE(VexSim::SetOnline("127.0.0.21", 8000, true));
    init.UnloadPlugins();
    EXPECT_TRUE(init.UninitLogical());
}

} // namespace
