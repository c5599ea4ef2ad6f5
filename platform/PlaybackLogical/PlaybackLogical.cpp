#include "PlaybackLogical/PlaybackLogical.h"

#include <atomic>

namespace PlaybackLogical {

namespace {

// The engine's threads read these while the GUI thread starts and stops it.
std::atomic<orka6300::IStorageServerManager*> g_storageServerManager{nullptr};
std::atomic<orka6300::ISystemManager*> g_systemManager{nullptr};

} // namespace

void InitPlaybackLogical(orka6300::IStorageServerManager* storageServerManager, orka6300::ISystemManager* systemManager)
{
    g_storageServerManager = storageServerManager;
    g_systemManager = systemManager;
}

void UninitPlaybackLogical()
{
    g_storageServerManager = nullptr;
    g_systemManager = nullptr;
}

orka6300::IStorageServerManager* GetStorageServerManager() { return g_storageServerManager; }
orka6300::ISystemManager* GetSystemManager() { return g_systemManager; }

} // namespace PlaybackLogical
