#include "OrkaPlayWindow/LiveView/StreamPlayWindowAlarmListener.h"
#include "Base/QtMetaType.h"

#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace OrkaPlayWindow {

CStreamPlayWindowAlarmListener::CStreamPlayWindowAlarmListener()
{
    // Under the name its signal gives it, for the windows it may reach queued.
    Base::RegisterMetaType<orka6300::Alarm::AlarmType>("orka6300::Alarm::AlarmType");
    if (CPublicClientController* controller = CPublicClientController::Instance())
        connect(controller, &CPublicClientController::SignalClientAlarmEvent, this,
                &CStreamPlayWindowAlarmListener::OnClientAlarmEvent);
}

void CStreamPlayWindowAlarmListener::OnClientAlarmEvent(const UiDataController::ClientAlarmValues& alarm)
{
    if (IsAlarmTypeIgnored(alarm.alarmType))
        return;
    // The controller found the linked channel's camera, or left the channel -1.
    AlarmStateChange change;
    if (m_states.Apply(alarm.alarmType, alarm.ChannelID(), alarm.linkChannelID, alarm.start, change))
        emit SignalUpdateAlarmState(change.channelID, change.type, change.start);
}

bool CStreamPlayWindowAlarmListener::IsAlarmActive(orka6300::ICamera* camera, orka6300::Alarm::AlarmType type) const
{
    if (camera == nullptr || camera->GetID() == -1)
        return false;
    return m_states.IsActive(camera->GetChannelID(), type);
}

} // namespace OrkaPlayWindow
