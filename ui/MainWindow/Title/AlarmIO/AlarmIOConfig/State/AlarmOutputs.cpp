/*
 * Works on plain values and never calls a device itself: the caller hands in the output indexes
 * and a function that reads a state, and each state byte becomes an off flag, which in turn
 * decides what a click asks for.
 */
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/State/AlarmOutputs.h"

#include "logical/Common/AlarmOutputName.h"

namespace Orka6300 {

bool IsAlarmOutputPresent(int index, int ownOutputs, const unsigned char* ipTable)
{
    if (index < 0 || index >= kAlarmOutputCount)
        return false;
    if (index < kFirstIpAlarmOutput)
        return index < ownOutputs;
    // Index 33 reads byte 4 + 1 * 20 = 24; the last index, 95, reads byte 1264 of the 1284.
    return ipTable != nullptr && ipTable[4 + (index - kFirstIpAlarmOutput) * 20] != 0;
}

QString AlarmOutputLabel(int index) { return QString::fromStdString(MakeAlarmOutputName(index + 1)); }

int OffFlagOfState(unsigned char state)
{
    if (state == 0)
        return 1;
    if (state == 1)
        return 0;
    return -1;
}

bool SwitchesOn(int offFlag) { return offFlag == 1; }

std::vector<AlarmOutRowInfo> ListAlarmOutRows(const std::vector<DeviceAlarmOutputs>& devices,
                                              const std::function<unsigned char(std::size_t, int)>& stateOf)
{
    std::vector<AlarmOutRowInfo> rows;
    for (std::size_t d = 0; d < devices.size(); ++d) {
        for (int index : devices[d].outputs) {
            AlarmOutRowInfo row;
            row.name = AlarmOutputLabel(index);
            row.address = devices[d].address;
            row.index = index;
            row.deviceID = devices[d].deviceID;
            row.offFlag = OffFlagOfState(stateOf(d, index));
            rows.push_back(row);
        }
    }
    return rows;
}

QString DeviceFilterPattern(int deviceID)
{
    if (deviceID < 0)
        return QString();
    // The anchors make it an exact match: "^1$" lets 1 through but not 12.
    return QStringLiteral("^%1$").arg(deviceID);
}

} // namespace Orka6300
