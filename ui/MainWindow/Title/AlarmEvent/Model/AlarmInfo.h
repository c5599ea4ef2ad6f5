#pragma once

// One alarm start or stop as the alarm panel keeps it: the alarm's values
// copied out of the data controller's event, the element's client linkage
// and the source's name. The objects come from one process-wide pool of
// 128-byte blocks; the listener makes them, the model deletes them.

#include <cstdint>
#include <string>

#include <QObject>
#include <QString>

#include "logical/Server/LinkageFlags.h"

struct AlarmInfo
{
    int ObjectType = 0;
    unsigned ObjectID = unsigned(-1);
    unsigned AlarmID = unsigned(-1);
    int AlarmType = 0;
    unsigned DeviceID = unsigned(-1);
    int DeviceCategory = -1;
    std::string PluginID;
    QString AlarmDetail;
    std::int64_t AlarmTime = 0;
};

class CAlarmInfoEvent : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t kBlockSize = 128;

    CAlarmInfoEvent(const AlarmInfo& info, const ClientLinkageFlags& linkage, const QString& sourceName, bool stop)
        : m_info(info), m_linkage(linkage), m_sourceName(sourceName), m_stop(stop ? 1 : 0)
    {}

    AlarmInfo GetAlarmInfo() const { return m_info; }
    ClientLinkageFlags GetLinkage() const { return m_linkage; }
    QString GetSourceName() const { return m_sourceName; }
    bool IsStop() const { return m_stop != 0; }

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

private:
    AlarmInfo m_info;
    ClientLinkageFlags m_linkage;
    QString m_sourceName;
    int m_stop;
};
