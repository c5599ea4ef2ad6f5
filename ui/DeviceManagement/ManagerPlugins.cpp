/*
 * Lists the manager plug-ins, sorts them into kinds for the pages and reports which device types
 * are enabled. A source that has been set replaces the plug-in manager for later listings, and
 * ManagerPluginKinds takes its list the same way, so its kinds come in plug-in order.
 */
#include "ui/DeviceManagement/ManagerPlugins.h"

#include "UiDataController/PublicClientController.h"
#include "controller/plugin/PluginManager.h"
#include "logical/Plugin/AbstractDeviceManager.h"

namespace DeviceManagement {

namespace {

ManagerPluginSource& Source()
{
    static ManagerPluginSource source;
    return source;
}

} // namespace

void SetManagerPluginSource(ManagerPluginSource source) { Source() = std::move(source); }

void GetManagerPlugins(std::vector<IClientManagerPluginAPI*>& plugins)
{
    // Cleared here, so a source may simply append and the caller does not see its old entries.
    plugins.clear();
    if (Source())
        Source()(plugins);
    else
        orka6300::CPluginManager::Instance().GetManagerPlugins(plugins);
}

ManagerPluginKind KindOf(IClientManagerPluginAPI* plugin)
{
    // A plug-in without a device manager is classified by its ID with kind -1.
    orka6300::IBaseAbstractDeviceManager* manager = plugin->GetDeviceManager();
    return ClassifyManagerPlugin(plugin->GetPluginID(), manager != nullptr ? manager->GetManagerKind() : -1);
}

QVector<ManagerPluginKind> ManagerPluginKinds()
{
    std::vector<IClientManagerPluginAPI*> plugins;
    GetManagerPlugins(plugins);
    QVector<ManagerPluginKind> kinds;
    for (IClientManagerPluginAPI* plugin : plugins)
        kinds.append(KindOf(plugin));
    return kinds;
}

DeviceTypeSupport CurrentDeviceTypeSupport()
{
    DeviceTypeSupport support;
    CPublicClientController* controller = CPublicClientController::Instance();
    if (controller == nullptr)
        return support;
    support.decode = controller->IsSupportDecodeDevice();
    support.cascade = controller->IsSupportCascadeDevice();
    support.storage = controller->IsSupportStorageServer();
    support.streamMedia = controller->IsSupportStreamMediaServer();
    return support;
}

} // namespace DeviceManagement
