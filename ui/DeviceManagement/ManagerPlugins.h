#pragma once

// The loaded manager plug-ins as the device management pages see them, and
// the device types the operator enabled.

#include <functional>
#include <vector>

#include <QVector>

#include "controller/plugin/PluginAPI.h"
#include "ui/DeviceManagement/State/ResourceMgrState.h"

namespace DeviceManagement {

using ManagerPluginSource = std::function<void(std::vector<IClientManagerPluginAPI*>&)>;

// The plug-in manager's list by default; tests set their own (empty: back to the default).
void SetManagerPluginSource(ManagerPluginSource source);
void GetManagerPlugins(std::vector<IClientManagerPluginAPI*>& plugins);
ManagerPluginKind KindOf(IClientManagerPluginAPI* plugin);
QVector<ManagerPluginKind> ManagerPluginKinds();
DeviceTypeSupport CurrentDeviceTypeSupport();

} // namespace DeviceManagement
