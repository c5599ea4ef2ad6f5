#pragma once

// The three device calls of the alarm output control, straight to the device
// SDK with the device's login: which outputs exist, an output's state, and
// switching it. Failures are logged under "kelm".

#include "VexNetSDK/VexNetSDK.h"
#include "logical/Delegate/ServerInterfaces.h"

class CAlarmOutControllor
{
public:
    // Fills the table of 96 blocks: the block of each existing output, zero
    // for the others (a non-zero size word marks an output). False, and the
    // table untouched, when the device is not logged in or a read fails.
    static bool GetDeviceAlarmOutInfo(orka6300::IAbstractDevice* device, VEX_ALARMOUTCFG_V30* table);
    // The output's state byte; 0 also for an index outside 0 to 95, a
    // device not logged in and a failed read.
    static unsigned char GetDeviceAlarmOutState(orka6300::IAbstractDevice* device, int index);
    // Switches the output on or off; false without a call for an index
    // outside 0 to 95 or a device not logged in, and when the device refuses.
    static bool SetDeviceAlarmOutState(orka6300::IAbstractDevice* device, int index, bool on);
};
