#pragma once

// The interfaces the client's plug-ins implement. Manager plug-ins supply
// the device managers; application plug-ins supply modules of the main
// window. Both are QObject plug-ins found through qobject_cast with the
// interface IDs below. The order of the operations is the contract with
// plug-ins built outside this program: append, never reorder.

#include <string>

#include <QtPlugin>

class IClientWidgetFactory;
class QModelIndex;
class QStandardItemModel;
class QWidget;

namespace orka6300 {
class IAlarmCenter;
class ISystemManager;
class ILocalDataManager;
class IImportGroup;
class IGroupManager;
class IViewManager;
class IStorageServerManager;
class IBaseAbstractDeviceManager;
class IAbstractEncodeDeviceManager;
class IAbstractDecodeDeviceManager;
class IAbstractCascadingServerManager;
class IPluginCameraObserver;
class IManagerPluginDatabase;
} // namespace orka6300

// A manager plug-in's device page in the device management module. The
// plug-in owns the page object, its widget and its type model; it deletes
// them in Release. Nothing here is called before a user interface exists.
class IManagerResourcePage
{
public:
    virtual ~IManagerResourcePage() = default;
    // The page widget, made on the first call.
    virtual QWidget* GetWidget() = 0;
    // The plug-in's device types, shown as they are in the device-type tree.
    virtual QStandardItemModel* GetTypeModel() = 0;
    // The device-type tree row the operator chose.
    virtual void ShowItem(const QModelIndex* index) = 0;
    // A user logged in or the user was switched.
    virtual void OnUserLogin() = 0;
};

class IClientManagerPluginAPI
{
public:
    virtual ~IClientManagerPluginAPI() = default;
    virtual std::string GetPluginID() = 0;
    virtual void SetAlarmCenter(orka6300::IAlarmCenter* alarmCenter) = 0;
    virtual void SetSystemManager(orka6300::ISystemManager* systemManager) = 0;
    virtual void SetLocalDataManager(orka6300::ILocalDataManager* localDataManager) = 0;
    virtual void SetImportGroup(orka6300::IImportGroup* importGroup) = 0;
    // False: the plug-in cannot run and is unloaded.
    virtual bool Prepare() = 0;
    virtual void Release() = 0;
    virtual orka6300::IBaseAbstractDeviceManager* GetDeviceManager() = 0;
    // Told of every deleted camera; null when the plug-in does not care.
    virtual orka6300::IPluginCameraObserver* GetCameraObserver() = 0;
    // The plug-in's own database files; null when it keeps none.
    virtual orka6300::IManagerPluginDatabase* GetFileProvider() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The plug-in's device page, or null when it has none.
    virtual IManagerResourcePage* GetResourcePage() = 0;
    // Why Prepare returned false, for the operator; empty when it gives no reason.
    virtual std::string GetPrepareError() { return std::string(); }
};

class IClientAppPluginAPI
{
public:
    virtual ~IClientAppPluginAPI() = default;
    virtual std::string GetPluginID() = 0;
    virtual void SetGroupManager(orka6300::IGroupManager* groupManager) = 0;
    virtual void SetAlarmCenter(orka6300::IAlarmCenter* alarmCenter) = 0;
    virtual void SetSystemManager(orka6300::ISystemManager* systemManager) = 0;
    virtual void SetLocalDataManager(orka6300::ILocalDataManager* localDataManager) = 0;
    virtual void SetViewManager(orka6300::IViewManager* viewManager) = 0;
    // Not called by the client; keeps the later operations in their places.
    virtual void Reserved() {}
    virtual void SetStorageServerManager(orka6300::IStorageServerManager* storageServerManager) = 0;
    virtual void SetEncodeDeviceManager(orka6300::IAbstractEncodeDeviceManager* manager) = 0;
    virtual void SetDecodeDeviceManager(orka6300::IAbstractDecodeDeviceManager* manager) = 0;
    virtual void SetCascadingServerManager(orka6300::IAbstractCascadingServerManager* manager) = 0;
    virtual orka6300::IManagerPluginDatabase* GetFileProvider() = 0;
    virtual bool Prepare() = 0;
    virtual void Release() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The plug-in's page factory, or null.
    virtual IClientWidgetFactory* GetWidgetFactory() = 0;
};

#define IClientManagerPluginAPI_iid "com.orka6300.IClientManagerPluginAPI/1.1"
#define IClientAppPluginAPI_iid "com.orka6300.IClientAppPluginAPI/1.1"

Q_DECLARE_INTERFACE(IClientManagerPluginAPI, IClientManagerPluginAPI_iid)
Q_DECLARE_INTERFACE(IClientAppPluginAPI, IClientAppPluginAPI_iid)
