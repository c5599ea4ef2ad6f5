#pragma once

// One start or stop of a device alarm as the user interface receives it:
// the alarm center's values, with the camera and alarm input entities the
// alarm's channel and input belong to. Emitted on the GUI thread and
// deleted by the controller after the emission; receivers copy what they keep.

#include <cstdint>
#include <string>

#include <QObject>
#include <QString>

namespace UiDataController {

struct ClientAlarmValues
{
    int alarmID = -1;
    std::string pluginID;
    int deviceID = -1;
    int deviceCategory = -1;
    int alarmType = -1;
    int objectType = 0;
    int objectID = -1;     // the plug-in's channel or alarm input ID, or a board number
    int cameraID = -1;     // the camera entity of a channel alarm
    int alarmInputID = -1; // the alarm input entity of an alarm-input alarm
    int linkCameraID = -1; // the camera entity of the first linked channel
    bool start = true;
    std::string detail;
    std::int64_t time = 0;
};

class CClientAlarmEventPool : public QObject
{
    Q_OBJECT

public:
    explicit CClientAlarmEventPool(const ClientAlarmValues& values, QObject* parent = nullptr)
        : QObject(parent), m_values(values)
    {}

    int GetAlarmID() const { return m_values.alarmID; }
    std::string GetPluginID() const { return m_values.pluginID; }
    int GetAbstractDeviceID() const { return m_values.deviceID; }
    int GetDeviceCategory() const { return m_values.deviceCategory; }
    int GetAlarmType() const { return m_values.alarmType; }
    int GetObjectType() const { return m_values.objectType; }
    int GetObjectID() const { return m_values.objectID; }
    // The plug-in's channel ID of a channel alarm, else -1.
    int GetChannelID() const { return m_values.objectType == 1 ? m_values.objectID : -1; }
    int GetCameraID() const { return m_values.cameraID; }
    int GetAlarmInputID() const { return m_values.alarmInputID; }
    int GetLinkCameraID() const { return m_values.linkCameraID; }
    bool IsAlarmStart() const { return m_values.start; }
    QString GetAlarmDetail() const { return QString::fromStdString(m_values.detail); }
    std::int64_t GetAlarmTime() const { return m_values.time; }
    const ClientAlarmValues& Values() const { return m_values; }

private:
    const ClientAlarmValues m_values;
};

} // namespace UiDataController
