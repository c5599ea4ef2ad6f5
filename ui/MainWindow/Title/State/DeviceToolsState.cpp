/*
 * Computes the decisions behind voice broadcasting and arming from plain values, without starting
 * or stopping anything itself. SetBroadcastEntry and TakeBroadcastEntries change the broadcast
 * list, PlanBroadcastTick reads it to choose the retries, and one identity test, address plus
 * device type, ties them together. The guard functions share no state with the list.
 */
#include "ui/MainWindow/Title/State/DeviceToolsState.h"

#include <algorithm>
#include <utility>

namespace Orka6300 {

namespace {

// Equals Qt::Checked; a partial tick, 1, therefore counts as not ticked.
const int kChecked = 2;

enum BroadcastState
{
    kDeviceAdded = 3,
    kAddFailed = 4
};

bool SameIdentity(const std::string& addressA, int typeA, const std::string& addressB, int typeB)
{
    return addressA == addressB && typeA == typeB;
}

} // namespace

bool IsSameBroadcastDevice(const orka6300::IAbstractDevice* a, const orka6300::IAbstractDevice* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    return SameIdentity(a->GetLoginInfo().address, a->GetDeviceType(), b->GetLoginInfo().address, b->GetDeviceType());
}

bool IsSameBroadcastDevice(const BroadcastDeviceInfo& entry, const orka6300::IAbstractDevice* device)
{
    return device != nullptr &&
           SameIdentity(entry.address, entry.deviceType, device->GetLoginInfo().address, device->GetDeviceType());
}

void SetBroadcastEntry(BroadcastList& list, orka6300::IAbstractDevice* device, bool broadcasting, int handle)
{
    if (device == nullptr)
        return;
    // Removing first keeps one entry per device, so an update also moves the device to the end of
    // the list.
    TakeBroadcastEntries(list, device);
    BroadcastDeviceInfo entry;
    entry.device = device;
    entry.broadcasting = broadcasting;
    entry.handle = handle;
    entry.deviceID = device->GetID();
    entry.address = device->GetLoginInfo().address;
    entry.deviceType = device->GetDeviceType();
    list.append(std::move(entry));
}

BroadcastList TakeBroadcastEntries(BroadcastList& list, const orka6300::IAbstractDevice* device)
{
    // With entries A, B, A and device A, both A entries are returned and the list keeps B. A null
    // device matches nothing and leaves the list's content as it was.
    BroadcastList taken;
    BroadcastList kept;
    // Moved, not copied: the list is replaced below, and gcc takes a copy
    // into a QVector's new element for an overflow.
    for (BroadcastDeviceInfo& entry : list)
        (IsSameBroadcastDevice(entry, device) ? taken : kept).append(std::move(entry));
    list = std::move(kept);
    return taken;
}

bool ContainsBroadcastDevice(const BroadcastList& list, const orka6300::IAbstractDevice* device)
{
    return std::any_of(list.begin(), list.end(),
                       [device](const BroadcastDeviceInfo& entry) { return IsSameBroadcastDevice(entry, device); });
}

// Zero is valid for both numbers; a negative login or a handle of -1 rules the device out.
bool HoldsBroadcastHandle(const BroadcastDeviceInfo& entry, int loginID) { return loginID >= 0 && entry.handle != -1; }

BroadcastTick PlanBroadcastTick(const BroadcastList& list, bool additionsPending, bool controllerAlive,
                                const std::vector<orka6300::IAbstractDevice*>& available,
                                const std::function<bool(orka6300::IAbstractDevice*)>& mayBroadcast)
{
    BroadcastTick tick;
    if ((list.isEmpty() && !additionsPending) || !controllerAlive) {
        tick.stopAudio = true;
        return tick;
    }
    for (const BroadcastDeviceInfo& entry : list) {
        if (entry.broadcasting)
            continue;
        // Compared by stored identity, not through entry.device, which may point to an object that
        // is gone. If A receives, B and C do not, and only A and B are available, retry holds just
        // the available B.
        auto found = std::find_if(available.begin(), available.end(), [&entry](orka6300::IAbstractDevice* device) {
            return IsSameBroadcastDevice(entry, device);
        });
        // An empty mayBroadcast allows every device.
        if (found != available.end() && (!mayBroadcast || mayBroadcast(*found)))
            tick.retry.push_back(*found);
    }
    return tick;
}

BroadcastOutcome BroadcastOutcomeOf(int state, bool listed)
{
    if (state == kDeviceAdded)
        return BroadcastOutcome::Succeeded;
    if (state == kAddFailed)
        return listed ? BroadcastOutcome::FailedAgain : BroadcastOutcome::FailedFirst;
    return BroadcastOutcome::None;
}

GuardChange GuardChangeOf(bool armedAtOpening, int checkState)
{
    // Armed at opening with state 1 gives Disarm; not armed with state 1 gives None.
    const bool ticked = checkState == kChecked;
    if (ticked && !armedAtOpening)
        return GuardChange::Arm;
    if (!ticked && armedAtOpening)
        return GuardChange::Disarm;
    return GuardChange::None;
}

// ticked is the state after the click, so the result is the state before it.
int RevertedCheckState(bool ticked) { return ticked ? 0 : kChecked; }

std::vector<int> GuardTabCategories() { return {0, 1, 4, 2}; }

} // namespace Orka6300
