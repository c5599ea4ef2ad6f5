#pragma once

// Loads the plug-ins named in "Plugin.xml" from the program folder: manager
// plug-ins first (their device managers are published in the device-manager
// registry and every group element is bound to its device object), then
// application plug-ins. A list that is there but cannot be read loads
// nothing; a plug-in that does not load, is of neither kind or refuses to
// prepare is left out. Both are logged and kept, with their reason, for the
// start-up to tell. GUI thread only.

#include <map>
#include <string>
#include <vector>

#include "Base/Singleton.h"
#include "controller/DBOperation/PluginFiles.h"
#include "controller/plugin/BaseManager.h"
#include "controller/plugin/PluginAPI.h"

namespace orka6300 {

class CAlarmCenterDelegate;

class CPluginManager final : public CBaseManager, public Base::CSingleton<CPluginManager>, private Base::CNonThreadSafe
{
public:
    void GetAppPlugins(std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& dragFlags) const;
    void GetManagerPlugins(std::vector<IClientManagerPluginAPI*>& plugins) const;
    IClientAppPluginAPI* FindAppPlugin(const std::string& id) const;
    IClientManagerPluginAPI* FindManagerPlugin(const std::string& id) const;

    IAbstractEncodeDeviceManager* GetEncodeDeviceManager() const { return m_encodeManager; }
    IAbstractDecodeDeviceManager* GetDecodeDeviceManager() const { return m_decodeManager; }
    IAbstractCascadingServerManager* GetCascadingServerManager() const { return m_cascadingManager; }

    // Why the last load found no readable plug-in list ("<path>, line <n>:
    // <reason>"); empty when it read one or there was none.
    const std::string& GetPluginListError() const { return m_listError; }
    // The plug-ins of the last load that were left out, each as
    // "<file>: <reason>".
    const std::vector<std::string>& GetPluginFailures() const { return m_failures; }

    // Every file name the loaded plug-ins reported, once, in ascending order.
    void GetManagerPluginFileList(std::vector<std::string>& files) const;
    void GetManagerPluginFileMap(ManagerPluginFileMap& files) const;

private:
    friend class Base::CSingleton<CPluginManager>;

    CPluginManager();
    ~CPluginManager();

    void OnLoad() override;
    void OnUnload() override;

    void LoadManagerPlugins(const std::vector<std::string>& files);
    void LoadAppPlugins(const std::vector<std::string>& files, const std::vector<int>& dragFlags);
    void BindGroupElements();
    void AddFiles(IManagerPluginDatabase* provider);
    void LeaveOut(const std::string& file, const std::string& reason);

    std::vector<IClientAppPluginAPI*> m_appPlugins;
    std::vector<int> m_dragFlags;
    std::vector<IClientManagerPluginAPI*> m_managerPlugins;

    ISystemManager* m_systemManager;
    ILocalDataManager* m_localDataManager;
    IGroupManager* m_groupManager;
    IImportGroup* m_importGroup;
    IStorageServerManager* m_storageServerManager;
    IViewManager* m_viewManager;
    // Deleted through its own type: the interface has no virtual destructor.
    CAlarmCenterDelegate* m_alarmCenter;

    IAbstractEncodeDeviceManager* m_encodeManager;
    IAbstractDecodeDeviceManager* m_decodeManager;
    IAbstractCascadingServerManager* m_cascadingManager;
    std::vector<IPluginCameraObserver*> m_cameraObservers;
    ManagerPluginFileMap m_files;
    std::string m_listError;
    std::vector<std::string> m_failures;
};

} // namespace orka6300
