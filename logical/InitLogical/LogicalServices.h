#pragma once

// What the entity model and the device-manager registry need of the rest of
// the logic layer, installed while the layer runs: the registry as the
// entity model sees it, the storage servers as the registry sees them, and
// the network data hub for every part that hands it work (the registry, the
// entity model, the storage servers and the SDK's exception callback). The
// hub is installed here only; null leaves the layer without one.

namespace orka6300 {

class INetworkDataHub;

void InstallLogicalServices(INetworkDataHub* hub);
void UninstallLogicalServices();

} // namespace orka6300
