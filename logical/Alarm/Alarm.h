#pragma once

// Alarm objects: built by the factories' parse tasks, owned by the alarm
// center from the push on, read by the listeners, never changed after the
// push but for the number the center gives. Each concrete class takes its
// objects from a pool of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Alarm/AlarmType.h"
#include "logical/Alarm/ObjectPool.h"

namespace orka6300 {

class IAlarm : public AlarmObjectTypes
{
public:
    virtual ~IAlarm() = default;
    virtual int GetObjectType() const = 0;
    // The channel or alarm input ID the manager plug-in gives, or the board,
    // fan or sub-system number; -1 for a device-level alarm.
    virtual int GetObjectID() const = 0;
    virtual std::string GetObjectName() const = 0;
    // The center's number; -1 until the center accepts the alarm.
    virtual int GetAlarmID() const = 0;
    virtual int GetAlarmType() const = 0;
    virtual int GetSourceID() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual int GetSourceCategory() const = 0;
    // PID of the manager plug-in that holds the device.
    virtual std::string GetSourceKey() const = 0;
    // Wall-clock seconds since 1970 at creation.
    virtual std::int64_t GetAlarmTime() const = 0;
    virtual std::vector<int> GetRelatedChannels() const = 0;
    virtual std::string GetRelatedNames() const = 0;
    virtual std::string GetExtraText() const = 0;
};

class CBaseAlarm : public IAlarm
{
public:
    CBaseAlarm(int alarmType, int sourceID, const std::string& sourceName, int sourceCategory,
               const std::string& sourceKey, std::int64_t alarmTime);

    void SetAlarmID(int alarmID) { m_alarmID = alarmID; }
    // An ended alarm that arrived again: unnumbered, with the new arrival's time.
    void Renew(std::int64_t alarmTime)
    {
        m_alarmID = -1;
        m_alarmTime = alarmTime;
    }

    int GetAlarmID() const override { return m_alarmID; }
    int GetAlarmType() const override { return m_alarmType; }
    int GetSourceID() const override { return m_sourceID; }
    std::string GetSourceName() const override { return m_sourceName; }
    int GetSourceCategory() const override { return m_sourceCategory; }
    std::string GetSourceKey() const override { return m_sourceKey; }
    std::int64_t GetAlarmTime() const override { return m_alarmTime; }
    std::vector<int> GetRelatedChannels() const override { return m_relatedChannels; }
    std::string GetRelatedNames() const override { return m_relatedNames; }
    std::string GetExtraText() const override { return m_extraText; }

    // The key without a copy, for the center's equality test.
    const std::string& SourceKeyRef() const { return m_sourceKey; }

protected:
    int m_alarmID;
    int m_alarmType;
    int m_sourceID;
    std::string m_sourceName;
    int m_sourceCategory;
    std::string m_sourceKey;
    std::int64_t m_alarmTime;
    std::vector<int> m_relatedChannels;
    std::string m_relatedNames;
    std::string m_extraText;
};

class CNoneObjectAlarm : public CBaseAlarm
{
    ORKA_POOLED_ALLOCATION(CNoneObjectAlarm)

public:
    using CBaseAlarm::CBaseAlarm;

    int GetObjectType() const override { return NoObject; }
    int GetObjectID() const override { return -1; }
    std::string GetObjectName() const override { return std::string(); }

    // The device-level disk alarms name their disks here.
    void SetExtraText(const std::string& text) { m_extraText = text; }
};

// The common shape of the alarms about one object of the device.
template <int Type>
class CObjectAlarm : public CBaseAlarm
{
public:
    CObjectAlarm(int alarmType, int sourceID, const std::string& sourceName, int sourceCategory,
                 const std::string& sourceKey, std::int64_t alarmTime, int objectID, const std::string& objectName)
        : CBaseAlarm(alarmType, sourceID, sourceName, sourceCategory, sourceKey, alarmTime), m_objectID(objectID),
          m_objectName(objectName)
    {}

    int GetObjectType() const override { return Type; }
    int GetObjectID() const override { return m_objectID; }
    std::string GetObjectName() const override { return m_objectName; }

protected:
    int m_objectID;
    std::string m_objectName;
};

class CChannelAlarm : public CObjectAlarm<IAlarm::ChannelObject>
{
    ORKA_POOLED_ALLOCATION(CChannelAlarm)

public:
    using CObjectAlarm::CObjectAlarm;
};

class CAlarmInputAlarm : public CObjectAlarm<IAlarm::AlarmInputObject>
{
    ORKA_POOLED_ALLOCATION(CAlarmInputAlarm)

public:
    using CObjectAlarm::CObjectAlarm;

    // The channels the alarm input is linked to, and their blank-separated names.
    void SetRelatedChannels(const std::vector<int>& channels, const std::string& names)
    {
        m_relatedChannels = channels;
        m_relatedNames = names;
    }
};

class CSubBoardAlarm : public CObjectAlarm<IAlarm::SubBoardObject>
{
    ORKA_POOLED_ALLOCATION(CSubBoardAlarm)

public:
    using CObjectAlarm::CObjectAlarm;
};

class CFanAlarm : public CObjectAlarm<IAlarm::FanObject>
{
    ORKA_POOLED_ALLOCATION(CFanAlarm)

public:
    using CObjectAlarm::CObjectAlarm;
};

class CSubSystemAlarm : public CObjectAlarm<IAlarm::SubSystemObject>
{
    ORKA_POOLED_ALLOCATION(CSubSystemAlarm)

public:
    using CObjectAlarm::CObjectAlarm;
};

} // namespace orka6300
