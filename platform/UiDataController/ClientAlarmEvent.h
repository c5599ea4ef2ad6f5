#pragma once

// One start or stop of a device alarm as the user interface receives it: a
// plain value that SignalClientAlarmEvent carries on the GUI thread and that
// a queued connection copies. The controller fills the alarm center's values
// with the entities the alarm's channel, alarm input and linked channel
// belong to, and with what that element or device says of the alarm (its
// source name and client linkage), each looked up once.

#include <cstdint>
#include <string>

#include <QString>

#include "Base/QtMetaType.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Server/LinkageFlags.h"

namespace UiDataController {

struct ClientAlarmValues
{
    int alarmID = -1;
    std::string pluginID;
    int deviceID = -1;
    int deviceCategory = -1;
    int alarmType = -1;
    int objectType = orka6300::AlarmObjectTypes::NoObject;
    int objectID = -1;      // the plug-in's channel or alarm input ID, or a board number
    int cameraID = -1;      // the camera entity of a channel alarm
    int alarmInputID = -1;  // the alarm input entity of an alarm-input alarm
    int linkCameraID = -1;  // the camera entity of the first linked channel
    int linkChannelID = -1; // that camera's channel (the plug-in's ID); -1 without such a camera
    bool start = true;
    std::string detail;
    std::int64_t time = 0;

    // The element's or device's name and its client linkage of the alarm's
    // event; empty and cleared when it is not found.
    QString sourceName;
    ClientLinkageFlags linkage;

    // The plug-in's channel ID of a channel alarm, else -1.
    int ChannelID() const { return objectType == orka6300::AlarmObjectTypes::ChannelObject ? objectID : -1; }
    // The entity the alarm is about: the camera of a channel alarm, the alarm
    // input of an alarm-input alarm, else the plug-in's object ID.
    int ElementID() const
    {
        switch (objectType) {
        case orka6300::AlarmObjectTypes::ChannelObject:
            return cameraID;
        case orka6300::AlarmObjectTypes::AlarmInputObject:
            return alarmInputID;
        default:
            return objectID;
        }
    }
};

// The camera an alarm links to for preview: the event's own linked camera
// (an alarm input's related channel), else the one stored with the element's
// client linkage, else, for a camera's own alarm (motion, tampering, video
// loss...), that camera (`ownCamera`, -1 for any other alarm). -1 for none.
inline int LinkedCamera(int eventLink, int storedLink, int ownCamera)
{
    if (eventLink != -1)
        return eventLink;
    return storedLink != -1 ? storedLink : ownCamera;
}

} // namespace UiDataController

ORKA_DECLARE_METATYPE(UiDataController::ClientAlarmValues)
