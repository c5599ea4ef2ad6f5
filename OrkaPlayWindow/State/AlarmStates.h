#pragma once

// Which channels have which alarm active, for the play windows. Seven alarm
// types are followed, one map each, keyed by channel id: motion detection,
// PIR, video lost and video tampering by the alarm's own channel; sensor,
// wireless and help alarms by the channel of their linked camera.

#include <QMap>

#include "logical/Alarm/AlarmType.h"

namespace OrkaPlayWindow {

struct AlarmStateChange
{
    int channelID = -1;
    orka6300::Alarm::AlarmType type = orka6300::Alarm::SensorAlarm;
    bool start = false;
};

class CAlarmStates
{
public:
    static constexpr int kTypeCount = 7;

    // Whether the type is one of the seven, and whether it is keyed by its
    // linked camera's channel.
    static bool IsHandled(int alarmType);
    static bool IsKeyedByLinkedChannel(int alarmType);

    // Applies one alarm start or stop. `channelID` is the alarm's own channel,
    // `linkedChannelID` its linked camera's (-1: none). False, changing
    // nothing, for a type not followed and for a linked-channel type without
    // a linked channel; otherwise the change to announce (also for a stop
    // that found nothing to remove).
    bool Apply(int alarmType, int channelID, int linkedChannelID, bool start, AlarmStateChange& change);
    bool IsActive(int channelID, int alarmType) const;
    // The active entries of a type (tests and tools).
    QMap<int, orka6300::Alarm::AlarmType> Entries(int alarmType) const;

private:
    static int IndexOf(int alarmType);

    QMap<int, orka6300::Alarm::AlarmType> m_maps[kTypeCount];
};

} // namespace OrkaPlayWindow
