#pragma once

// The listener that writes one AlarmLog row for every alarm start: the device,
// the group element that stands for the alarm's object, the logged-in user
// and the related channels and disks. A channel or alarm-input alarm whose
// object is in no group writes none. The local log thread does the insert.

#include "logical/Alarm/AlarmListener.h"

namespace orka6300 {

class CAlarmLogsSave : public IAlarmListener
{
public:
    // The user ID a row carries when nobody is logged in.
    static constexpr int kNoUserID = -1;

    bool IsAlarmTypeFiltered(int) override { return false; }
    bool IsDeviceFiltered(int, const std::string&) override { return false; }
    bool IsChannelFiltered(int) override { return false; }
    bool IsAlarmInputFiltered(int) override { return false; }
    void OnAlarmStart(IAlarm* alarm) override;
    void OnAlarmStop(IAlarm*) override {}
};

} // namespace orka6300
