#pragma once

// The encoding-device manager plug-in: its devices live in its own database
// file in the program folder ("EncodeDevice"); at its start it logs them in
// through the device SDK and offers their channels and alarm inputs to the
// client. The devices of a fresh database are imported as groups once the
// client has published the manager.

#include <memory>

#include <QObject>

#include "controller/DBOperation/PluginFiles.h"
#include "controller/plugin/PluginAPI.h"

namespace orka6300 {
namespace EncodeDevice {

class CManager;
class CEncodeDevicePage;

class CDatabaseFiles : public IManagerPluginDatabase
{
public:
    bool ImportFile(const QString& path) override;
    bool IsStoreFile(const QString& path, std::string& why) override;
    void GetFileNames(std::vector<std::string>& names) override;
};

class CEncodeDevicePlugin : public QObject, public IClientManagerPluginAPI
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IClientManagerPluginAPI_iid)
    Q_INTERFACES(IClientManagerPluginAPI)

public:
    CEncodeDevicePlugin();
    ~CEncodeDevicePlugin() override;

    std::string GetPluginID() override;
    void SetAlarmCenter(IAlarmCenter* alarmCenter) override;
    void SetSystemManager(ISystemManager* systemManager) override;
    void SetLocalDataManager(ILocalDataManager* localDataManager) override;
    void SetImportGroup(IImportGroup* importGroup) override;
    bool Prepare() override;
    void Release() override;
    IBaseAbstractDeviceManager* GetDeviceManager() override;
    IPluginCameraObserver* GetCameraObserver() override { return nullptr; }
    IManagerPluginDatabase* GetFileProvider() override { return &m_files; }
    void Start() override;
    void Stop() override;
    IManagerResourcePage* GetResourcePage() override;
    std::string GetPrepareError() override { return m_prepareError; }

private slots:
    void ImportGroupsOnce();

private:
    IImportGroup* m_importGroup = nullptr;
    ISystemManager* m_systemManager = nullptr;
    std::unique_ptr<CManager> m_manager;
    // Made when the user interface asks; goes before the manager.
    std::unique_ptr<CEncodeDevicePage> m_page;
    bool m_groupsImported = true;
    std::string m_prepareError;
    CDatabaseFiles m_files;
};

} // namespace EncodeDevice
} // namespace orka6300
