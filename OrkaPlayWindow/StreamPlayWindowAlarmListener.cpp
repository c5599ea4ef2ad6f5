/*
 * Keeps the alarm states behind the windows' alarm icons: each client alarm event is filtered,
 * given the channel it is linked to and applied to m_states. A signal goes out when Apply reports
 * a change, and a window that starts later asks IsAlarmActive for what is already running.
 */
#include "OrkaPlayWindow/StreamPlayWindowAlarmListener.h"
#include "Base/QtMetaType.h"

#include "UiDataController/ClientAlarmEvent.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace OrkaPlayWindow {

CStreamPlayWindowAlarmListener::CStreamPlayWindowAlarmListener()
{
    // Qt finds a queued signal's argument types by name, so the name is registered before events
    // can arrive.
    Base::RegisterMetaType<orka6300::Alarm::AlarmType>("Alarm::AlarmType");
    if (CPublicClientController* controller = CPublicClientController::Instance())
        connect(controller, &CPublicClientController::SignalClientAlarmEvent, this,
                &CStreamPlayWindowAlarmListener::OnClientAlarmEvent);
}

void CStreamPlayWindowAlarmListener::OnClientAlarmEvent(QObject* alarm)
{
    auto* event = dynamic_cast<UiDataController::CClientAlarmEventPool*>(alarm);
    if (event == nullptr || IsAlarmTypeIgnored(event->GetAlarmType()))
        return;
    // Stays -1 when the type is not keyed by a linked channel, no camera is linked, or the linked
    // camera cannot be found.
    int linkedChannel = -1;
    if (CAlarmStates::IsKeyedByLinkedChannel(event->GetAlarmType()) && event->GetLinkCameraID() != -1) {
        CPublicClientController* controller = CPublicClientController::Instance();
        orka6300::ICamera* camera =
            controller == nullptr ? nullptr : controller->GetICameraByID(event->GetLinkCameraID());
        if (camera != nullptr)
            linkedChannel = camera->GetChannelID();
    }
    AlarmStateChange change;
    if (m_states.Apply(event->GetAlarmType(), event->GetChannelID(), linkedChannel, event->IsAlarmStart(), change))
        emit SignalUpdateAlarmState(change.channelID, change.type, change.start);
}

bool CStreamPlayWindowAlarmListener::IsAlarmActive(orka6300::ICamera* camera, orka6300::Alarm::AlarmType type) const
{
    if (camera == nullptr || camera->GetID() == -1)
        return false;
    return m_states.IsActive(camera->GetChannelID(), type);
}

} // namespace OrkaPlayWindow
