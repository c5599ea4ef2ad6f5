/*
 * Keeps the name, sequence and online state of an alarm input in a group and passes parameter
 * reads and writes on to the device object while one is bound. The device reports changes through
 * OnAlarmInputChanged, which updates the online flag and calls the observers directly, whereas a
 * rename is stored first and then announced by a posted task. A node built without a device gets
 * one through AttachDevice, and DetachDevice clears the group and hands the device back.
 */
#include "logical/Entity/AlarmInputNode.h"

#include "logical/Entity/DatabaseSession/AlarmInputNodeSession.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/Group.h"

namespace orka6300 {

CAlarmInputNode::CAlarmInputNode(int id, const std::string& name, CGroup* group, IAbstractAlarmInput* device,
                                 int sequence)
    : CEntity(id), CGroupElement(group), CDeviceElement<IAbstractAlarmInput>(device, 0), m_name(name),
      m_absAlarmInputID(device->GetAlarmInputID()), m_pid(device->GetPID()), m_sequence(sequence), m_online(false),
      m_factory(this)
{
    // Observing starts before the state is read. The other way round, a change between the two
    // calls would reach nobody and m_online would stay out of date.
    device->AddObserver(this);
    m_online = device->IsOnline();
}

CAlarmInputNode::CAlarmInputNode(int id, const std::string& name, CGroup* group, int absAlarmInputID,
                                 const std::string& pid, int sequence)
    : CEntity(id), CGroupElement(group), CDeviceElement<IAbstractAlarmInput>(nullptr, 0), m_name(name),
      m_absAlarmInputID(absAlarmInputID), m_pid(pid), m_sequence(sequence), m_online(false), m_factory(this)
{}

bool CAlarmInputNode::GetAlarmInputParam(void* buffer, int kind)
{
    CEntityReadGuard guard(m_lock);
    return m_device ? m_device->GetParam(buffer, kind) : false;
}

WriteAnswer CAlarmInputNode::SetAlarmInputParam(void* buffer, int kind)
{
    // Held across the call into the device, so that DetachDevice, which needs the write guard,
    // cannot give the device back in the middle of it.
    CEntityReadGuard guard(m_lock);
    return m_device ? m_device->SetParam(buffer, kind) : WriteAnswer::Code(2);
}

AlarmInputStruct CAlarmInputNode::GetAlarmInputInfo() const
{
    AlarmInputStruct info;
    CEntityReadGuard guard(m_lock);
    info.group = GetGroupIdName();
    info.alarmInputID = GetID();
    // The lines below use m_device without a test of their own, so they may run only after this
    // answered true.
    if (!FillDevicePart(info, m_pid, m_name))
        return info;
    info.name = m_name.Get();
    info.absAlarmInputID = m_device->GetAlarmInputID();
    info.alarmInputType = m_device->GetAlarmInputType();
    info.alarmInputNo = m_device->GetAlarmInputNo();
    info.online = m_online;
    info.alarmInputStatus = m_device->GetAlarmInputStatus();
    return info;
}

std::string CAlarmInputNode::GetDeviceDefinedName() const
{
    CEntityReadGuard guard(m_lock);
    if (!m_device || !m_device->HasAlarmInputName())
        return std::string();
    return m_device->GetDeviceName() + "_" + m_device->GetAlarmInputName();
}

WriteAnswer CAlarmInputNode::UpdateNameFromDevice()
{
    const std::string name = GetDeviceDefinedName();
    if (name.empty())
        return WriteAnswer::Code(3);
    return SetName(name);
}

WriteAnswer CAlarmInputNode::SetName(const std::string& name)
{
    if (!IsValid())
        return WriteAnswer::Code(2);
    // An unchanged name counts as success, without a store write or a notification.
    if (m_name.Get() == name)
        return WriteAnswer();
    // Stored first: a name the store refuses is not taken.
    if (StoreResult stored = AlarmInputNodeSession::UpdateName(name, GetID()); !stored)
        return stored;
    m_name.Set(name);
    PostNotification(IAlarmInputObserver::Param(GetID(), 2, name, 0, -1, -1));
    return WriteAnswer();
}

// Changes the value in memory only; nothing is stored or announced from here.
bool CAlarmInputNode::SetSequence(int sequence)
{
    if (!IsValid())
        return false;
    m_sequence = sequence;
    return true;
}

int CAlarmInputNode::GetSequence() const { return IsValid() ? m_sequence.load() : -1; }

bool CAlarmInputNode::AttachDevice(IAbstractAlarmInput* device)
{
    return AttachUnbound(device, [this](IAbstractAlarmInput* bound) {
        m_device = bound;
        bound->AddObserver(this);
        m_online = bound->IsOnline();
    });
}

void CAlarmInputNode::DetachDevice()
{
    ClearGroup();
    // Waits for readers that are still inside a device call, so the device is not released under
    // them.
    CEntityWriteGuard guard(m_lock);
    ReleaseDeviceLocked(this, &IEntityDeviceRegistry::ReleaseAlarmInput);
}

bool CAlarmInputNode::IsBoundTo(IAbstractAlarmInput* device) const
{
    return IsBoundToDevice(device, &IAbstractAlarmInput::GetAlarmInputID);
}

void CAlarmInputNode::PostNotification(const IAlarmInputObserver::Param& param)
{
    PostNotifyTask(m_factory, &CAlarmInputNode::NotifyObservers, param);
}

void CAlarmInputNode::NotifyObservers(const IAlarmInputObserver::Param& param)
{
    const IAlarmInputObserver::Param copy(param);
    m_observers.Notify(&IAlarmInputObserver::UpdateAlarmInputState, copy);
}

void CAlarmInputNode::OnAlarmInputChanged(const AbstractAlarmInputEvent& event)
{
    switch (event.kind) {
    case 0:
        m_online = true;
        m_observers.Notify(&IAlarmInputObserver::UpdateAlarmInputState, IAlarmInputObserver::Param(GetID(), 0));
        break;
    case 1:
        m_online = false;
        m_observers.Notify(&IAlarmInputObserver::UpdateAlarmInputState, IAlarmInputObserver::Param(GetID(), 1));
        break;
    // Goes out to the observers as kind 3, because kind 2 is what SetName posts for a rename.
    case 2:
        m_observers.Notify(
            &IAlarmInputObserver::UpdateAlarmInputState,
            IAlarmInputObserver::Param(GetID(), 3, std::string(), event.value1, event.value2, event.value3));
        break;
    // Observers are not called here; the hub is asked to delete the alarm input, and without a hub
    // only the online flag changes.
    case 3:
        m_online = false;
        if (IEntityNetworkHub* hub = GetEntityNetworkHub())
            hub->DeleteAlarmInput(GetGroupID(), GetID());
        break;
    default:
        break;
    }
}

} // namespace orka6300
