/*
 * Holds the three logic-layer managers the preview engine works with, as process-wide pointers set
 * at start and nulled at stop. The getters hand out the bare pointer, so a caller may hold it
 * after the stop.
 */
#include "PreviewLogical/PreviewLogical.h"

#include <atomic>

namespace PreviewLogical {

namespace {

// The engine's threads read these while the GUI thread starts and stops it.
std::atomic<orka6300::ISMSManager*> g_smsManager{nullptr};
std::atomic<orka6300::ISystemManager*> g_systemManager{nullptr};
std::atomic<orka6300::ILocalDataManager*> g_localDataManager{nullptr};

} // namespace

void InitPreviewLogical(orka6300::ISMSManager* smsManager, orka6300::ISystemManager* systemManager,
                        orka6300::ILocalDataManager* localDataManager)
{
    // The stores are separate: a thread reading in between can find one manager set and the next
    // still null.
    g_smsManager = smsManager;
    g_systemManager = systemManager;
    g_localDataManager = localDataManager;
}

void UninitPreviewLogical()
{
    g_smsManager = nullptr;
    g_systemManager = nullptr;
    g_localDataManager = nullptr;
}

orka6300::ISMSManager* GetSMSManager() { return g_smsManager; }
orka6300::ISystemManager* GetSystemManager() { return g_systemManager; }
orka6300::ILocalDataManager* GetLocalDataManager() { return g_localDataManager; }

} // namespace PreviewLogical
