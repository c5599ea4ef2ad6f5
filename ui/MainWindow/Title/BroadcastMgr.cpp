/*
 * Keeps the members of the broadcast and the additions under way, and deletes the handles of
 * devices let go. The list rules are plain functions elsewhere; this class adds the device lookup
 * and the calls to the broadcast control.
 */
#include "ui/MainWindow/Title/BroadcastMgr.h"

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Remote/BroadcastCtrl.h"

namespace {

// The device's login now, looked up again: an entry's device may be gone.
int LoginOf(const BroadcastDeviceInfo& entry)
{
    CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance();
    if (controller == nullptr || entry.device == nullptr)
        return -1;
    orka6300::IAbstractDevice* device = controller->GetIDeviceByID(entry.deviceID, entry.deviceType);
    return device == nullptr ? -1 : device->GetLoginID();
}

} // namespace

void CBroadcastMgr::SetDeviceState(orka6300::IAbstractDevice* device, bool broadcasting, int handle)
{
    Orka6300::SetBroadcastEntry(m_list, device, broadcasting, handle);
}

void CBroadcastMgr::Remove(const orka6300::IAbstractDevice* device)
{
    // Without the mark a success that is still on its way counts as not asked for, and the dialog
    // deletes its handle.
    if (device != nullptr)
        m_pending.remove(device->GetLoginID());
    DeleteHandles(Orka6300::TakeBroadcastEntries(m_list, device));
}

bool CBroadcastMgr::Contains(const orka6300::IAbstractDevice* device) const
{
    return Orka6300::ContainsBroadcastDevice(m_list, device);
}

void CBroadcastMgr::StopAll()
{
    BroadcastList entries;
    // Emptied before the handles are deleted, so a query made meanwhile finds no member.
    entries.swap(m_list);
    m_pending.clear();
    DeleteHandles(entries);
}

void CBroadcastMgr::DeleteHandles(const BroadcastList& entries)
{
    for (const BroadcastDeviceInfo& entry : entries)
        if (Orka6300::HoldsBroadcastHandle(entry, LoginOf(entry)))
            GetBroadcastCtrl()->DelBroadcastDevice(entry.handle);
}
