// The plug-in manager's load and unload rules, with copies of a fake plug-in
// that plays a different part under each file name.

#include <mutex>

#include <QFile>
#include <gtest/gtest.h>

#include "tests/support/AssemblyEnvironment.h"
#include "Base/Log.h"
#include "controller/plugin/PluginManager.h"
#include "controller/plugin/PluginStoreChecks.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

namespace {

std::mutex g_eventMutex;
std::vector<std::string> g_events;

std::vector<std::string> EventsOf(const std::string& plugin)
{
    std::lock_guard<std::mutex> lock(g_eventMutex);
    std::vector<std::string> events;
    for (const std::string& event : g_events)
        if (event.compare(0, plugin.size() + 1, plugin + ":") == 0)
            events.push_back(event.substr(plugin.size() + 1));
    return events;
}

std::vector<std::string> AllEvents()
{
    std::lock_guard<std::mutex> lock(g_eventMutex);
    return g_events;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void AssemblyPluginEvent(const char* plugin, const char* event)
{
    std::lock_guard<std::mutex> lock(g_eventMutex);
    g_events.push_back(std::string(plugin) + ":" + event);
}

namespace {

using orka6300::CPluginManager;

void CopyFake(const char* name)
{
    const QString target = QString::fromStdString(assembly::ProgramDir() + "plugins/" + name + ".so");
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_PLUGIN_FILE), target)) << name;
}

TEST(PluginManagerRulesTest, LoadsKeepsAndReleasesPluginsInOrder)
{
    // The demo groups, imported by the demo plug-in's first start.
    assembly::RestorePluginList();
    {
        Orka6300::CInitLogicalObject demo;
        ASSERT_TRUE(demo.InitLogical());
        demo.LoadPlugins();
        ASSERT_TRUE(assembly::WaitFor([] { return orka6300::GetGroupManager()->GetCameraCount() == 11; }));
    }

    for (const char* name : {"kind0_a", "kind0_b_files", "kind2", "refuse", "app_files", "app_plain"})
        CopyFake(name);
    assembly::WritePluginList(R"(<PluginList>
  <Plugin id="1" type="application" drag="1">plugins/app_files.so</Plugin>
  <Plugin id="2" type="manager">plugins/kind0_a.so</Plugin>
  <Plugin id="3" type="manager">plugins/kind0_b_files.so</Plugin>
  <Plugin id="4" type="manager">plugins/kind2.so</Plugin>
  <Plugin id="5" type="manager">plugins/refuse.so</Plugin>
  <Plugin id="6" type="application">plugins/app_plain.so</Plugin>
  <Plugin id="7" type="manager">plugins/broken.so</Plugin>
  <Plugin id="8" type="application">plugins/missing.so</Plugin>
</PluginList>)");
    {
        QFile broken(QString::fromStdString(assembly::ProgramDir() + "plugins/broken.so"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(QByteArray(4096, '\x5a'));
    }

    Base::details::CLogCapture log;
    Orka6300::CInitLogicalObject init;
    ASSERT_TRUE(init.InitLogical());
    init.LoadPlugins();
    CPluginManager& plugins = Base::CSingleton<CPluginManager>::Instance();

    // Managers first, in list order; the refusing one is left out.
    std::vector<IClientManagerPluginAPI*> managers;
    plugins.GetManagerPlugins(managers);
    std::vector<std::string> ids;
    for (IClientManagerPluginAPI* plugin : managers)
        ids.push_back(plugin->GetPluginID());
    EXPECT_EQ(ids, (std::vector<std::string>{"kind0_a", "kind0_b_files", "kind2"}));
    const std::vector<std::string> managerEvents = {
        "SetSystemManager", "SetLocalDataManager", "SetAlarmCenter", "SetImportGroup", "Prepare", "Start"};
    EXPECT_EQ(EventsOf("kind0_a"), managerEvents);
    EXPECT_EQ(EventsOf("kind2"), managerEvents); // kept and started, though its kind is not published
    EXPECT_EQ(EventsOf("refuse"), (std::vector<std::string>{"SetSystemManager", "SetLocalDataManager", "SetAlarmCenter",
                                                            "SetImportGroup", "Prepare"}));
    // Each plug-in left out is kept with its reason, in load order, for the
    // start-up to tell, and logged: the refusing one, a file that is no
    // library and a file that is missing.
    EXPECT_TRUE(plugins.GetPluginListError().empty());
    const std::vector<std::string> failures = plugins.GetPluginFailures();
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0], "plugins/refuse.so: its store is damaged");
    const std::string loaderFailures[] = {"plugins/broken.so: ", "plugins/missing.so: "};
    for (int i = 0; i < 2; ++i) {
        const std::string& prefix = loaderFailures[i];
        EXPECT_EQ(failures[i + 1].compare(0, prefix.size(), prefix), 0) << failures[i + 1];
        EXPECT_GT(failures[i + 1].size(), prefix.size() + 4) << "a reason follows: " << failures[i + 1];
    }
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error,
                             "The plug-in plugins/refuse.so was left out: its store is damaged", "jw"));
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, "The plug-in plugins/missing.so was left out: ", "jw"));
    // The later manager of a kind replaces the earlier one.
    ASSERT_NE(plugins.GetEncodeDeviceManager(), nullptr);
    EXPECT_EQ(plugins.GetEncodeDeviceManager(), dynamic_cast<orka6300::IAbstractEncodeDeviceManager*>(
                                                    plugins.FindManagerPlugin("kind0_b_files")->GetDeviceManager()));
    EXPECT_EQ(orka6300::GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager(), plugins.GetEncodeDeviceManager());
    EXPECT_EQ(plugins.GetDecodeDeviceManager(), nullptr);

    // Applications after the managers, with their drag flags and the managers.
    std::vector<IClientAppPluginAPI*> apps;
    std::vector<int> drags;
    plugins.GetAppPlugins(apps, drags);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0]->GetPluginID(), "app_files");
    EXPECT_EQ(drags, (std::vector<int>{1, 0}));
    EXPECT_EQ(plugins.FindAppPlugin("app_plain"), apps[1]);
    EXPECT_EQ(EventsOf("app_plain"),
              (std::vector<std::string>{"SetSystemManager", "SetLocalDataManager", "SetGroupManager",
                                        "SetStorageServerManager", "SetViewManager", "SetAlarmCenter",
                                        "SetEncodeDeviceManager", "SetDecodeDeviceManager(null)",
                                        "SetCascadingServerManager(null)", "Prepare", "Start"}));

    // A file name keeps the provider that reported it first.
    orka6300::ManagerPluginFileMap files;
    plugins.GetManagerPluginFileMap(files);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files["Shared.db"], plugins.FindManagerPlugin("kind0_b_files")->GetFileProvider());
    EXPECT_EQ(files["app_files.db"], apps[0]->GetFileProvider());

    // The demo cameras name a PID the impostor manager owns, but it knows no device.
    EXPECT_EQ(log.Count("Failed to find IAbstractChannel from plugin, IAbstractChannel id: "), 11);
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error,
                             "Failed to find IAbstractChannel from plugin, IAbstractChannel id: 1, plugin id: "
                             "EncodeDeviceManager",
                             "jw"));
    EXPECT_EQ(log.Count("Failed to find IAbstractAlarmInput from plugin"), 5);
    for (const auto& camera : orka6300::GetGroupManager()->GetAllCameras())
        EXPECT_EQ(camera->GetLoginID(), -1);

    // Unload: applications, then managers, each stopped then released, in load order.
    const size_t before = AllEvents().size();
    init.UnloadPlugins();
    std::vector<std::string> unloadEvents = AllEvents();
    unloadEvents.erase(unloadEvents.begin(), unloadEvents.begin() + static_cast<long>(before));
    EXPECT_EQ(unloadEvents,
              (std::vector<std::string>{"app_files:Stop", "app_files:Release", "app_plain:Stop", "app_plain:Release",
                                        "kind0_a:Stop", "kind0_a:Release", "kind0_b_files:Stop",
                                        "kind0_b_files:Release", "kind2:Stop", "kind2:Release"}));
    EXPECT_EQ(plugins.GetEncodeDeviceManager(), nullptr);
    plugins.GetManagerPluginFileMap(files);
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(init.UninitLogical());
    assembly::RestorePluginList();
}

// Before the plug-ins start, the shipped encoding-device plug-in's own check
// of its store is offered for what an import left waiting: it takes its
// store and refuses random bytes with its own reason; none is offered after.
TEST(PluginManagerRulesTest, StoreChecksBeforeTheStartAreThePluginsOwn)
{
    assembly::RestorePluginList();
    const std::string noise = assembly::ProgramDir() + "maintain/EncodeDevice.noise";
    {
        QFile file(QString::fromStdString(noise));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(40960, '\x5a'));
    }
    orka6300::ManagerPluginFileMap files;
    {
        orka6300::CPluginStoreChecks checks;
        orka6300::GetManagerPluginFileMap(files);
        ASSERT_EQ(files.count("EncodeDevice"), 1u);
        std::string why;
        EXPECT_TRUE(files["EncodeDevice"]->IsStoreFile(
            QString::fromStdString(assembly::ProgramDir() + "maintain/EncodeDevice.benchmark"), why))
            << why;
        EXPECT_FALSE(files["EncodeDevice"]->IsStoreFile(QString::fromStdString(noise), why));
        EXPECT_EQ(why, "Cannot read the device store " + noise + ": file is not a database");
    }
    QFile::remove(QString::fromStdString(noise));
    orka6300::GetManagerPluginFileMap(files);
    EXPECT_TRUE(files.empty());
}

} // namespace
