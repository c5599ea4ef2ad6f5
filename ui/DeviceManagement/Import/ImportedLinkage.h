#pragma once

// The client linkage an element starts with once imported into a group: every
// action on and no linked camera, for each event of a camera's channel and for
// an alarm input's own, each under the kind its alarm type is read by.

#include <QCoreApplication>
#include <QString>

#include "UiDataController/StorageProblem.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Server/LinkageFlags.h"

namespace DeviceManagement {

// cameras: entity cameras or camera elements (SetChannelParam), by pointer.
// The first write a store refused, else made; the others are still written.
template <class Cameras>
orka6300::WriteAnswer SwitchOnImportedLinkage(const Cameras& cameras)
{
    using namespace orka6300::Alarm;
    orka6300::WriteAnswer first;
    for (const auto& camera : cameras) {
        for (int type : {VideoTampering, MotionDetection, AuxPir, VideoLost}) {
            ClientLinkageFlags flags(true, true, true, true, true, -1);
            orka6300::WriteAnswer answer = camera->SetChannelParam(&flags, LinkageKind(type));
            if (first && !answer && answer.Code() == 0)
                first = std::move(answer);
        }
    }
    return first;
}

// alarmInputs: entity alarm inputs or alarm input elements (SetAlarmInputParam), by pointer.
template <class AlarmInputs>
orka6300::WriteAnswer SwitchOnImportedAlarmInputLinkage(const AlarmInputs& alarmInputs)
{
    orka6300::WriteAnswer first;
    for (const auto& alarmInput : alarmInputs) {
        ClientLinkageFlags flags(true, true, true, true, true, -1);
        orka6300::WriteAnswer answer =
            alarmInput->SetAlarmInputParam(&flags, orka6300::Alarm::LinkageKind(orka6300::Alarm::SensorAlarm));
        if (first && !answer && answer.Code() == 0)
            first = std::move(answer);
    }
    return first;
}

// The operator's words for a refusal of those writes; empty for none. The
// elements are imported either way: only their alarm actions are off.
inline QString ImportedLinkageText(const orka6300::WriteAnswer& answer)
{
    return UiDataController::StoreAnswerText(
        QCoreApplication::translate("DeviceManagement", "The imported elements' alarm actions could not be stored in"),
        answer.Store(), answer.Stored(),
        QCoreApplication::translate("DeviceManagement", "switch them on in the event configuration"));
}

} // namespace DeviceManagement
