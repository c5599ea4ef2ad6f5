#pragma once

// The client linkage an element starts with once imported into a group: every
// action on and no linked camera, for each event of a camera's channel and for
// an alarm input's own, each under the kind its alarm type is read by.

#include "logical/Alarm/AlarmType.h"
#include "logical/Server/LinkageFlags.h"

namespace DeviceManagement {

// camera: an entity camera or a camera element (SetChannelParam).
template <class Camera>
void SwitchOnImportedLinkage(Camera& camera)
{
    using namespace orka6300::Alarm;
    for (int type : {VideoTampering, MotionDetection, AuxPir, VideoLost}) {
        ClientLinkageFlags flags(true, true, true, true, true, -1);
        camera.SetChannelParam(&flags, LinkageKind(type));
    }
}

// alarmInput: an entity alarm input or an alarm input element (SetAlarmInputParam).
template <class AlarmInput>
void SwitchOnImportedAlarmInputLinkage(AlarmInput& alarmInput)
{
    ClientLinkageFlags flags(true, true, true, true, true, -1);
    alarmInput.SetAlarmInputParam(&flags, orka6300::Alarm::LinkageKind(orka6300::Alarm::SensorAlarm));
}

} // namespace DeviceManagement
