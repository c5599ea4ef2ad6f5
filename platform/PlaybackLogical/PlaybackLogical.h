#pragma once

// Start-up entry points of the playback engine. The engine reaches the logic
// layer only through the delegates it is given here; they stay owned by the
// caller, who uninitialises the engine before deleting them.

namespace orka6300 {
class IStorageServerManager;
class ISystemManager;
} // namespace orka6300

namespace PlaybackLogical {

void InitPlaybackLogical(orka6300::IStorageServerManager* storageServerManager,
                         orka6300::ISystemManager* systemManager);
void UninitPlaybackLogical();

// What the engine was given; null before the start and after the stop.
orka6300::IStorageServerManager* GetStorageServerManager();
orka6300::ISystemManager* GetSystemManager();

} // namespace PlaybackLogical
