/*
 * Forwards adding and removing an alarm listener to the process-wide CAlarmCenter singleton and
 * returns its answer unchanged, keeping no listener list itself.
 */
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Delegate/ServerDelegates.h"

namespace orka6300 {

bool CAlarmCenterDelegate::AddAlarmListener(IAlarmListener* listener)
{
    return Base::CSingleton<CAlarmCenter>::Instance().AddListener(listener);
}

bool CAlarmCenterDelegate::RemoveAlarmListener(IAlarmListener* listener)
{
    return Base::CSingleton<CAlarmCenter>::Instance().RemoveListener(listener);
}

} // namespace orka6300
