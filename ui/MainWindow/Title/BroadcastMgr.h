#pragma once

// CBroadcastMgr: for the program's life, which devices belong to the voice
// broadcast and which of them really receive it. GUI thread only. A device
// let go (Remove) stops receiving at once: its broadcast handle is deleted.

#include <QObject>
#include <QSet>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "ui/MainWindow/Title/BroadcastDeviceInfo.h"

class CBroadcastMgr : public QObject, public OrkaGUIToolkit::CUiSingleton<CBroadcastMgr>
{
    Q_OBJECT

public:
    CBroadcastMgr() = default;

    // Replaces the device's entries by {device, broadcasting, handle} at the end.
    void SetDeviceState(orka6300::IAbstractDevice* device, bool broadcasting, int handle);
    // Drops the device, and its addition still under way; a handle it still
    // receives through is deleted first.
    void Remove(const orka6300::IAbstractDevice* device);
    bool Contains(const orka6300::IAbstractDevice* device) const;
    bool IsEmpty() const { return m_list.isEmpty(); }
    void GetDevices(BroadcastList& devices) const { devices = m_list; }
    // Deletes the handle of every device that receives, then empties the
    // list and forgets the additions under way. The client audio is its
    // caller's to stop.
    void StopAll();

    // Additions asked for and not yet reported, by login ID: an outcome
    // that was not asked for (the device was let go meanwhile) is undone.
    void MarkPending(int loginID) { m_pending.insert(loginID); }
    bool IsPending(int loginID) const { return m_pending.contains(loginID); }
    bool HasPending() const { return !m_pending.isEmpty(); }
    bool TakePending(int loginID) { return m_pending.remove(loginID); }

private:
    // Deletes the handles of the taken entries whose device is still logged in.
    static void DeleteHandles(const BroadcastList& entries);

    BroadcastList m_list;
    QSet<int> m_pending;
};
