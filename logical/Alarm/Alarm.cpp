/*
 * Sets up the state that the concrete alarm classes share.
 */
#include "logical/Alarm/Alarm.h"

namespace orka6300 {

// Related channels, names and extra text start empty; only derived classes' setters fill them, so
// set them before the push.
CBaseAlarm::CBaseAlarm(int alarmType, int sourceID, const std::string& sourceName, int sourceCategory,
                       const std::string& sourceKey, std::int64_t alarmTime)
    : m_alarmID(-1), m_alarmType(alarmType), m_sourceID(sourceID), m_sourceName(sourceName),
      m_sourceCategory(sourceCategory), m_sourceKey(sourceKey), m_alarmTime(alarmTime)
{}

} // namespace orka6300
