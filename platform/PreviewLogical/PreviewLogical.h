#pragma once

// Start-up entry points of the live preview engine. The engine reaches the
// logic layer only through the delegates it is given here; they stay owned
// by the caller, who uninitialises the engine before deleting them.

namespace orka6300 {
class ISMSManager;
class ISystemManager;
class ILocalDataManager;
} // namespace orka6300

namespace PreviewLogical {

void InitPreviewLogical(orka6300::ISMSManager* smsManager, orka6300::ISystemManager* systemManager,
                        orka6300::ILocalDataManager* localDataManager);
void UninitPreviewLogical();

// What the engine was given; null before the start and after the stop.
orka6300::ISMSManager* GetSMSManager();
orka6300::ISystemManager* GetSystemManager();
orka6300::ILocalDataManager* GetLocalDataManager();

} // namespace PreviewLogical
