/*
 * Reads and switches a device's alarm outputs through the SDK. Each call first gets the login and
 * gives up without touching the device if there is none. The configuration read goes in steps,
 * since the device's own answer decides which outputs are asked for one by one.
 */
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmOutControllor.h"

#include <cstring>
#include <vector>

#include "Base/Log.h"
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/State/AlarmOutputs.h"

namespace {

const char kLogger[] = "kelm";
const std::size_t kDeviceConfigSize = 132;
const int kOwnOutputCountAt = 117;
const int kIpChannelCountAt = 131;

// A null device gives -1, so one test for a negative login covers it too.
int LoginOf(orka6300::IAbstractDevice* device) { return device == nullptr ? -1 : device->GetLoginID(); }

bool IsOutputIndex(int index) { return index >= 0 && index < kAlarmOutputCount; }

} // namespace

// All or nothing: the entries are gathered in a local table and copied out only after every read
// has succeeded. The caller's table must have room for kAlarmOutputCount entries.
bool CAlarmOutControllor::GetDeviceAlarmOutInfo(orka6300::IAbstractDevice* device, VEX_ALARMOUTCFG_V30* table)
{
    const int login = LoginOf(device);
    if (login < 0 || table == nullptr)
        return false;
    std::vector<VEX_ALARMOUTCFG_V30> local(kAlarmOutputCount);
    std::memset(local.data(), 0, local.size() * sizeof(VEX_ALARMOUTCFG_V30));

    unsigned char config[kDeviceConfigSize] = {};
    unsigned int returned = 0;
    if (!VEX_GetDVRConfig(login, VEX_GET_DEVICECFG, -1, config, sizeof config, &returned)) {
        ORKA_LOG_ERROR(kLogger, "VexNetSDK: Get Device Configuration Failed.");
        return false;
    }
    // With an IP channel count of 0 the second read is skipped, and the presence test below then
    // sees an all-zero table.
    std::vector<unsigned char> ipTable(kIpAlarmOutTableSize, 0);
    if (config[kIpChannelCountAt] >= 1 && !VEX_GetDVRConfig(login, VEX_GET_IPALARMOUTCFG, 0, ipTable.data(),
                                                            static_cast<unsigned int>(ipTable.size()), &returned)) {
        ORKA_LOG_ERROR(kLogger, "VexNetSDK: Get Device IP Alarmout Configuration Failed.");
        return false;
    }
    for (int i = 0; i < kAlarmOutputCount; ++i) {
        // A skipped output keeps its zeroed entry, which the dialog recognises by dwSize being 0.
        if (!Orka6300::IsAlarmOutputPresent(i, config[kOwnOutputCountAt], ipTable.data()))
            continue;
        if (!VEX_GetDVRConfig(login, VEX_GET_ALARMOUTCFG_V30, i, &local[i], sizeof(VEX_ALARMOUTCFG_V30), &returned)) {
            ORKA_LOG_ERROR(kLogger, "VexNetSDK: Get Device Alarmout Configuration Failed.");
            return false;
        }
    }
    std::memcpy(table, local.data(), local.size() * sizeof(VEX_ALARMOUTCFG_V30));
    return true;
}

// A bad index, a missing login and a failed read all return 0.
unsigned char CAlarmOutControllor::GetDeviceAlarmOutState(orka6300::IAbstractDevice* device, int index)
{
    const int login = LoginOf(device);
    if (!IsOutputIndex(index) || login < 0)
        return 0;
    // The caller's own table: reads from two windows never share a buffer.
    VEX_ALARMOUTSTATUS_V30 states;
    std::memset(&states, 0, sizeof states);
    if (!VEX_GetAlarmOut_V30(login, &states)) {
        ORKA_LOG_ERROR(kLogger, "Get Device Alarmout State Failed.");
        return 0;
    }
    return states.Output[index];
}

bool CAlarmOutControllor::SetDeviceAlarmOutState(orka6300::IAbstractDevice* device, int index, bool on)
{
    const int login = LoginOf(device);
    if (!IsOutputIndex(index) || login < 0)
        return false;
    // Here 1 means on, the reverse of the off flag kept in the dialog's state cell.
    if (!VEX_SetAlarmOut(login, index, on ? 1 : 0)) {
        ORKA_LOG_ERROR(kLogger, "Set Device Alarmout State Failed.");
        return false;
    }
    return true;
}
