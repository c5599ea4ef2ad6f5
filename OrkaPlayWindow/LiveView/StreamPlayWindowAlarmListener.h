#pragma once

// The process-wide listener of the client's alarms for the play windows: it
// keeps which channels have which alarm active (motion, PIR, video lost and
// tampering by their own channel; sensor, wireless and help alarms by their
// linked camera's channel) and announces each start and stop of those as
// SignalUpdateAlarmState. Made on the GUI thread by the first play window,
// after the client controller exists, and kept to the end of the process;
// an alarm active before it was made shows only once it starts again.

#include <QObject>

#include "Base/QtMetaType.h"
#include "Base/Singleton.h"
#include "OrkaPlayWindow/State/AlarmStates.h"
#include "UiDataController/ClientAlarmEvent.h"
#include "logical/Alarm/AlarmType.h"

namespace orka6300 {
class ICamera;
}

ORKA_DECLARE_METATYPE(orka6300::Alarm::AlarmType)

namespace OrkaPlayWindow {

class CStreamPlayWindowAlarmListener : public QObject, public Base::CSingleton<CStreamPlayWindowAlarmListener>
{
    Q_OBJECT

public:
    // Whether the alarm is active on the camera's channel; false for no
    // camera, a camera of id -1 and a type not followed.
    bool IsAlarmActive(orka6300::ICamera* camera, orka6300::Alarm::AlarmType type) const;

signals:
    // On the GUI thread; a stop is announced even when nothing was active.
    void SignalUpdateAlarmState(int channelID, orka6300::Alarm::AlarmType type, bool start);

public slots:
    // A client alarm; one of a type not followed changes nothing.
    void OnClientAlarmEvent(const UiDataController::ClientAlarmValues& alarm);

private:
    friend class Base::CSingleton<CStreamPlayWindowAlarmListener>;
    CStreamPlayWindowAlarmListener();

    bool IsAlarmTypeIgnored(int type) const { return !CAlarmStates::IsHandled(type); }

    CAlarmStates m_states;
};

} // namespace OrkaPlayWindow
