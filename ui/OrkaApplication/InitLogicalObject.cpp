#include "ui/OrkaApplication/InitLogicalObject.h"

#include "controller/plugin/PluginManager.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Alarm/AlarmLogsSave.h"
#include "logical/InitLogical/InitLogical.h"

namespace Orka6300 {

namespace {

// Deleted through its own type.
class CAlarmLogListener final : public orka6300::CAlarmLogsSave
{};

} // namespace

CInitLogicalObject::CInitLogicalObject(QObject* parent) : QObject(parent) {}

CInitLogicalObject::~CInitLogicalObject()
{
    UnloadPlugins();
    UninitLogical();
}

bool CInitLogicalObject::InitLogical(orka6300::INetworkDataHub* hub)
{
    if (m_logicStarted)
        return true;
    m_logicStarted = orka6300::InitLogical(hub);
    return m_logicStarted;
}

bool CInitLogicalObject::UninitLogical()
{
    if (m_logicStarted) {
        if (!orka6300::UninitLogical())
            return false;
        m_logicStarted = false;
    }
    return true;
}

void CInitLogicalObject::LoadPlugins()
{
    if (m_pluginsLoaded)
        return;
    orka6300::CAlarmCenter& center = Base::CSingleton<orka6300::CAlarmCenter>::Instance();
    // Back after an unload that stopped it.
    if (m_logicStarted)
        center.InitCenter();
    Base::CSingleton<orka6300::CPluginManager>::Instance().Load();
    m_pluginsLoaded = true;
    m_alarmLogsSave = new CAlarmLogListener;
    center.AddListener(m_alarmLogsSave);
}

void CInitLogicalObject::UnloadPlugins()
{
    if (!m_pluginsLoaded)
        return;
    orka6300::CAlarmCenter& center = Base::CSingleton<orka6300::CAlarmCenter>::Instance();
    // The alarm intake stops first, while the plug-ins still answer its
    // look-ups and the alarm log still listens: the alarms the devices
    // handed over are logged, not dropped with the plug-ins.
    center.UnInitCenter();
    center.RemoveListener(m_alarmLogsSave);
    delete static_cast<CAlarmLogListener*>(m_alarmLogsSave);
    m_alarmLogsSave = nullptr;
    Base::CSingleton<orka6300::CPluginManager>::Instance().Unload();
    m_pluginsLoaded = false;
}

} // namespace Orka6300
