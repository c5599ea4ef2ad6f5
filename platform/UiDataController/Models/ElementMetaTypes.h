#pragma once

// The element records as Qt meta types, for item data and queued signals.

#include "Base/QtMetaType.h"

#include "logical/Common/ElementStruct.h"

ORKA_DECLARE_METATYPE(orka6300::CameraStruct)
ORKA_DECLARE_METATYPE(orka6300::AbstractDeviceStruct)

namespace DeviceManagement {

// Registers "orka6300::CameraStruct" and "orka6300::AbstractDeviceStruct";
// any thread, any number of times.
void RegisterElementMetaTypes();

// The camera record as items carry it: the device password never goes into a model.
orka6300::CameraStruct WithoutPassword(orka6300::CameraStruct camera);

} // namespace DeviceManagement
