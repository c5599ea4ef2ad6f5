/*
 * Records on which channels each followed alarm type is active. IndexOf selects the map for a
 * type; Apply also selects the key, updates the map and fills in the change to announce. Nothing
 * here locks.
 */
#include "OrkaPlayWindow/State/AlarmStates.h"

namespace OrkaPlayWindow {

using namespace orka6300::Alarm;

// The results index m_maps, so they must stay below kTypeCount; -1 makes the callers refuse the
// type.
int CAlarmStates::IndexOf(int alarmType)
{
    switch (alarmType) {
    case MotionDetection:
        return 0;
    case AuxPir:
        return 1;
    case VideoLost:
        return 2;
    case VideoTampering:
        return 3;
    case SensorAlarm:
        return 4;
    case AuxWireless:
        return 5;
    case AuxHelp:
        return 6;
    default:
        return -1;
    }
}

bool CAlarmStates::IsHandled(int alarmType) { return IndexOf(alarmType) >= 0; }

bool CAlarmStates::IsKeyedByLinkedChannel(int alarmType)
{
    return alarmType == SensorAlarm || alarmType == AuxWireless || alarmType == AuxHelp;
}

bool CAlarmStates::Apply(int alarmType, int channelID, int linkedChannelID, bool start, AlarmStateChange& change)
{
    const int index = IndexOf(alarmType);
    if (index < 0)
        return false;
    // A sensor alarm on channel 3 linked to channel 7 is stored under 7; a motion alarm on channel
    // 3 is stored under 3.
    const int key = IsKeyedByLinkedChannel(alarmType) ? linkedChannelID : channelID;
    if (IsKeyedByLinkedChannel(alarmType) && key == -1)
        return false;
    const AlarmType type = static_cast<AlarmType>(alarmType);
    // Starts are not counted: a repeated one overwrites its entry, and a single stop removes it.
    if (start)
        m_maps[index].insert(key, type);
    else
        m_maps[index].remove(key);
    change.channelID = key;
    change.type = type;
    change.start = start;
    return true;
}

bool CAlarmStates::IsActive(int channelID, int alarmType) const
{
    const int index = IndexOf(alarmType);
    return index >= 0 && m_maps[index].contains(channelID);
}

QMap<int, AlarmType> CAlarmStates::Entries(int alarmType) const
{
    const int index = IndexOf(alarmType);
    return index >= 0 ? m_maps[index] : QMap<int, AlarmType>();
}

} // namespace OrkaPlayWindow
