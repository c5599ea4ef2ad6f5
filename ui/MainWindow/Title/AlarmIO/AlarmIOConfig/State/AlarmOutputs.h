#pragma once

// The alarm output listing of the "I/O Control" dialog as plain values.
// Output indexes run from 0 to 95: 0 to 31 are a device's own outputs, 32 to
// 95 the outputs of its IP channels (entry index - 32 of the IP alarm output
// table).

#include <cstddef>
#include <functional>
#include <vector>

#include <QString>

constexpr int kAlarmOutputCount = 96;
constexpr int kFirstIpAlarmOutput = 32;
// The IP alarm output table (command 1052): a 4-byte size, then 64 entries
// of 20 bytes whose first byte is the IP device number (0: not in use).
constexpr std::size_t kIpAlarmOutTableSize = 1284;

// One row handed from the loader to the model.
struct AlarmOutRowInfo
{
    QString name;
    QString address;
    int index = -1;
    int deviceID = -1;
    int offFlag = 1; // 1 off, 0 on, -1 unknown (the device answered another byte)
};

namespace Orka6300 {

// Whether the output exists: one of the `ownOutputs` own outputs, or an IP
// output whose table entry is in use. Out of 0 to 95, or an IP output
// without a table: false.
bool IsAlarmOutputPresent(int index, int ownOutputs, const unsigned char* ipTable);
// "A->n" with n = index + 1.
QString AlarmOutputLabel(int index);
// The off flag of a state byte: 0 gives 1 (off), 1 gives 0 (on), anything
// else -1 (unknown).
int OffFlagOfState(unsigned char state);
// What a click on the state cell asks: on for an output that is off; off for
// one that is on and for one whose state is unknown (off is the harmless way
// to learn its state).
bool SwitchesOn(int offFlag);

// A device's listed outputs, in index order.
struct DeviceAlarmOutputs
{
    int deviceID = -1;
    QString address;
    std::vector<int> outputs;
};
// The rows of the devices in order, each output's state read through
// `stateOf` (device position in `devices`, output index). A state byte
// other than 0 or 1 marks only that output unknown.
std::vector<AlarmOutRowInfo> ListAlarmOutRows(const std::vector<DeviceAlarmOutputs>& devices,
                                              const std::function<unsigned char(std::size_t, int)>& stateOf);

// The filter pattern on the device ID role that lets exactly that device's
// rows through; the empty pattern (every row) for a negative ID.
QString DeviceFilterPattern(int deviceID);

} // namespace Orka6300
