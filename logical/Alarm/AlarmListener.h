#pragma once

#include <string>

namespace orka6300 {

class IAlarm;

// A receiver of the alarm center's alarm starts and stops. The four filters
// are asked before every call; a true answer skips this listener for the
// alarm. Every call comes on the center's thread (or the thread that clears
// the active alarms), with the center's listener lock held: return promptly
// and do not add or remove listeners from inside a call. The alarm pointer
// is valid only during the call.
class IAlarmListener
{
public:
    virtual bool IsAlarmTypeFiltered(int alarmType) = 0;
    virtual bool IsDeviceFiltered(int sourceID, const std::string& sourceKey) = 0;
    // Asked only for channel alarms.
    virtual bool IsChannelFiltered(int objectID) = 0;
    // Asked only for alarm-input alarms.
    virtual bool IsAlarmInputFiltered(int objectID) = 0;
    virtual void OnAlarmStart(IAlarm* alarm) = 0;
    virtual void OnAlarmStop(IAlarm* alarm) = 0;

protected:
    ~IAlarmListener() = default;
};

} // namespace orka6300
