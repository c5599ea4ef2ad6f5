#pragma once

// The device tools' rules as plain values. The voice broadcast list keeps,
// for the program's life, the devices that belong to the broadcast and
// whether each really receives it; a retry tick decides what to start again;
// the arm and disarm dialog changes only the devices whose tick differs from
// their guard state at opening.

#include <functional>
#include <string>
#include <vector>

#include <QVector>

#include "logical/Delegate/ServerInterfaces.h"

// One entry of the broadcast list. The identity (login address and device
// type) is taken when the entry is made, so that an entry can be matched
// without asking a device object that may be gone.
struct BroadcastDeviceInfo
{
    orka6300::IAbstractDevice* device = nullptr; // not owned
    bool broadcasting = false;                   // false: meant to receive, not receiving yet
    int handle = -1;                             // -1 whenever the device is not receiving
    int deviceID = -1;
    std::string address;
    int deviceType = -1;
};
typedef QVector<BroadcastDeviceInfo> BroadcastList;

namespace Orka6300 {

// Two device objects are one device for the broadcast when the addresses of
// their login records and their device types are equal. Null is no device.
bool IsSameBroadcastDevice(const orka6300::IAbstractDevice* a, const orka6300::IAbstractDevice* b);
bool IsSameBroadcastDevice(const BroadcastDeviceInfo& entry, const orka6300::IAbstractDevice* device);

// Removes every entry of the device, then appends {device, broadcasting, handle}.
void SetBroadcastEntry(BroadcastList& list, orka6300::IAbstractDevice* device, bool broadcasting, int handle);
// Takes every entry of the device out of the list and returns them, in list order.
BroadcastList TakeBroadcastEntries(BroadcastList& list, const orka6300::IAbstractDevice* device);
bool ContainsBroadcastDevice(const BroadcastList& list, const orka6300::IAbstractDevice* device);
// Whether a taken entry's device still receives through its handle: the
// device (looked up again by the caller) logged in and the handle open.
bool HoldsBroadcastHandle(const BroadcastDeviceInfo& entry, int loginID);

// What one retry tick does: with an empty list and no addition under way
// (an addition is listed only once reported: stopping then would leave the
// devices it adds without audio), or once the data controller is gone, stop
// the client audio and nothing else; otherwise start again
// each listed device that is not receiving, that is still available (the
// available device of the same identity is the one started) and that the
// operator may broadcast to. In list order.
struct BroadcastTick
{
    bool stopAudio = false;
    std::vector<orka6300::IAbstractDevice*> retry;
};
BroadcastTick PlanBroadcastTick(const BroadcastList& list, bool additionsPending, bool controllerAlive,
                                const std::vector<orka6300::IAbstractDevice*>& available,
                                const std::function<bool(orka6300::IAbstractDevice*)>& mayBroadcast);

// What a broadcast notification for a known device does.
enum class BroadcastOutcome
{
    None,        // removals (5, 6) and unknown states change nothing
    Succeeded,   // "Broadcast succeed.", a log row, listed as receiving
    FailedFirst, // "Broadcast failed." with the error, listed as not receiving
    FailedAgain  // a retry failed: silently listed as not receiving
};
// `listed`: the device was in the broadcast list before the notification.
BroadcastOutcome BroadcastOutcomeOf(int state, bool listed);

// The arm and disarm dialog: a row's tick against the guard state at opening.
enum class GuardChange
{
    None,
    Arm,
    Disarm
};
// Only a full tick (Qt::Checked) arms; any other state, partly ticked too, disarms.
GuardChange GuardChangeOf(bool armedAtOpening, int checkState);
// The check state that undoes an operator's click the right refused.
int RevertedCheckState(bool ticked);

// The device kinds of the arm and disarm dialog's tabs, in tab order:
// encoding devices, decoding devices, cascading servers, storage servers.
std::vector<int> GuardTabCategories();

} // namespace Orka6300
