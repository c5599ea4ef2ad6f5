/*
 * Holds the two process-wide service pointers as atomics, so they can be installed and read from
 * different threads, and reports refusals as error codes.
 */
#include "logical/Entity/EntityServices.h"

#include <atomic>

#include "Base/Error.h"

namespace orka6300 {

namespace {
// Borrowed: installing another object, or null, does not delete the previous one.
std::atomic<IEntityDeviceRegistry*> g_registry{nullptr};
std::atomic<IEntityNetworkHub*> g_hub{nullptr};
} // namespace

void SetEntityDeviceRegistry(IEntityDeviceRegistry* registry) { g_registry.store(registry); }
IEntityDeviceRegistry* GetEntityDeviceRegistry() { return g_registry.load(); }
void SetEntityNetworkHub(IEntityNetworkHub* hub) { g_hub.store(hub); }
IEntityNetworkHub* GetEntityNetworkHub() { return g_hub.load(); }

void SetEntityError(int code) { Base::Error::SetLastError(Base::Error::ErrorCode(0, code)); }

WriteAnswer EntityCode(int code)
{
    SetEntityError(code);
    return WriteAnswer::Code(code);
}

} // namespace orka6300
