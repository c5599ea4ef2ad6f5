#pragma once

// What a save that writes a device and this client's store left in force,
// in the operator's words. This client's part is written first, as it can
// be taken back when the device refuses its own; what stands after a
// failure is told part by part.

#include <QString>

namespace UiDataController {

// One element's save: the device's writes asked and taken, and this
// client's record.
struct SaveOutcome
{
    int deviceAsked = 0;
    int deviceTaken = 0;
    bool clientAsked = false;
    bool clientStands = false; // the new record is in force (written and not taken back)

    bool DeviceAsked() const { return deviceAsked > 0; }
    // Something of the save is in force.
    bool AnyInForce() const { return deviceTaken > 0 || clientStands; }
};

// For a failed save of `name` that wrote (or would have written) both parts,
// or whose device took only some of its writes: what of it is in force, as
// "<name>: the device's new settings are in force; the new <clientPart> is
// not in force (this client keeps its earlier one)." or "<name>: nothing was
// changed; ...". Empty when one part alone was asked and refused whole (the
// failure says it all).
QString WhatStandsText(const QString& name, const SaveOutcome& outcome, const QString& clientPart);

} // namespace UiDataController
