#pragma once

// What the entity model and the device-manager registry need of the rest of
// the logic layer, installed while the layer runs: the registry as the
// entity model sees it, and the storage servers as the registry sees them.

namespace orka6300 {

void InstallLogicalServices();
void UninstallLogicalServices();

} // namespace orka6300
