/*
 * Implements a decode output's node, which exists with or without its device object. A node made
 * from a device observes it at once; one made from a row waits for AttachDevice. Device events
 * enter through OnDecodeOutputChanged, which updates the online state and tells the node's
 * observers directly, while a rename is stored first and announced by a posted task. The
 * sub-system class reuses the same binding and info steps, passing them as callbacks to its second
 * base.
 */
#include "logical/Entity/DecodeOutputNode.h"

#include "logical/Entity/DatabaseSession/DecodeOutputNodeSession.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/Group.h"

namespace orka6300 {

// The device must not be null, as the initialisers already read its ID and PID.
CDecodeOutputNode::CDecodeOutputNode(int id, const std::string& name, CGroup* group, IAbstractDecodeOutput* device,
                                     int sequence)
    : CEntity(id), CGroupElement(group), CDeviceElement<IAbstractDecodeOutput>(device, 0), m_name(name),
      m_absDecodeOutputID(device->GetDecodeOutputID()), m_pid(device->GetPID()), m_sequence(sequence), m_online(false),
      m_factory(this)
{
    // Observing starts before the state is read: a change between the two calls is then seen by
    // the read, where the opposite order could miss it.
    device->AddObserver(this);
    m_online = device->IsOnline();
}

// With no device to ask, the ID and PID come from the row, and the node counts as offline until a
// device is bound.
CDecodeOutputNode::CDecodeOutputNode(int id, const std::string& name, CGroup* group, int absDecodeOutputID,
                                     const std::string& pid, int sequence)
    : CEntity(id), CGroupElement(group), CDeviceElement<IAbstractDecodeOutput>(nullptr, 0), m_name(name),
      m_absDecodeOutputID(absDecodeOutputID), m_pid(pid), m_sequence(sequence), m_online(false), m_factory(this)
{}

// The group and the ID are filled in either way. When FillDevicePart answers false the method
// stops there, because the lines after it dereference m_device.
void CDecodeOutputNode::FillInfoLocked(DecodeOutputStruct& info) const
{
    info.group = GetGroupIdName();
    info.decodeOutputID = GetID();
    if (!FillDevicePart(info, m_pid, m_name))
        return;
    info.name = m_name.Get();
    info.decodeOutputNo = m_device->GetDecodeOutputNo();
    info.decodeOutputType = m_device->GetDecodeOutputType();
    info.decodeChannelNo = m_device->GetDecodeChannelNo();
    info.decodeOutputState = m_device->GetDecodeOutputState();
    info.online = m_online;
}

DecodeOutputStruct CDecodeOutputNode::GetDecodeOutputInfo() const
{
    DecodeOutputStruct info;
    CEntityReadGuard guard(m_lock);
    FillInfoLocked(info);
    return info;
}

void CDecodeOutputNode::BindLocked(IAbstractDecodeOutput* device)
{
    m_device = device;
    device->AddObserver(this);
    m_online = device->IsOnline();
}

void CDecodeOutputNode::UnbindLocked() { ReleaseDeviceLocked(this, &IEntityDeviceRegistry::ReleaseDecodeOutput); }

bool CDecodeOutputNode::AttachDevice(IAbstractDecodeOutput* device)
{
    // BindLocked goes in as a callback because it may run only under the write lock, which this
    // method does not take itself.
    return AttachUnbound(device, [this](IAbstractDecodeOutput* bound) { BindLocked(bound); });
}

void CDecodeOutputNode::DetachDevice()
{
    ClearGroup();
    CEntityWriteGuard guard(m_lock);
    UnbindLocked();
}

bool CDecodeOutputNode::IsBoundTo(IAbstractDecodeOutput* device) const
{
    return IsBoundToDevice(device, &IAbstractDecodeOutput::GetDecodeOutputID);
}

bool CDecodeOutputNode::SetDecodeOutputParam(int value)
{
    if (!IsValid())
        return false;
    // Unbinding needs the write lock, so holding the read lock keeps m_device from being released
    // during the call.
    CEntityReadGuard guard(m_lock);
    return m_device ? m_device->SetParam(value) : false;
}

// An invalid node answers code 2. An unchanged name succeeds without a write and without a
// notification.
WriteAnswer CDecodeOutputNode::SetName(const std::string& name)
{
    if (!IsValid())
        return WriteAnswer::Code(2);
    if (m_name.Get() == name)
        return WriteAnswer();
    // Stored first: a name the store refuses is not taken.
    if (StoreResult stored = DecodeOutputNodeSession::UpdateName(name, GetID()); !stored)
        return stored;
    m_name.Set(name);
    // Posted only once both the store and m_name hold the new name, so an observer that reads the
    // name back gets the one it was told.
    PostNotification(IDecodeOutputObserver::Param(GetID(), 2, name));
    return WriteAnswer();
}

bool CDecodeOutputNode::SetSequence(int sequence)
{
    if (!IsValid())
        return false;
    m_sequence = sequence;
    return true;
}

// The answer -1 marks a node that is no longer valid.
int CDecodeOutputNode::GetSequence() const { return IsValid() ? m_sequence.load() : -1; }

void CDecodeOutputNode::PostNotification(const IDecodeOutputObserver::Param& param)
{
    // The task is made through m_factory, which ties it to the node's lifetime.
    PostNotifyTask(m_factory, &CDecodeOutputNode::NotifyObservers, param);
}

void CDecodeOutputNode::NotifyObservers(const IDecodeOutputObserver::Param& param)
{
    // The copy lasts for the whole round of callbacks, whatever becomes of the caller's object
    // meanwhile.
    const IDecodeOutputObserver::Param copy(param);
    m_observers.Notify(&IDecodeOutputObserver::UpdateDecodeOutputState, copy);
}

// Kinds 0 and 1 set the state before notifying, so an observer that calls IsOnline from its
// callback gets the new value. Kind 2 notifies no observer here; it goes offline and asks the
// network hub, if there is one, to delete this node. Other kinds change nothing.
void CDecodeOutputNode::OnDecodeOutputChanged(const AbstractDecodeOutputEvent& event)
{
    switch (event.kind) {
    case 0:
        m_online = true;
        m_observers.Notify(&IDecodeOutputObserver::UpdateDecodeOutputState, IDecodeOutputObserver::Param(GetID(), 0));
        break;
    case 1:
        m_online = false;
        m_observers.Notify(&IDecodeOutputObserver::UpdateDecodeOutputState, IDecodeOutputObserver::Param(GetID(), 1));
        break;
    case 2:
        m_online = false;
        if (IEntityNetworkHub* hub = GetEntityNetworkHub())
            hub->DeleteDecodeOutput(GetGroupID(), GetID());
        break;
    default:
        break;
    }
}

// The node base is constructed first, so m_lock already exists when the sub-system base is given
// it. Both bases share that one lock.
CSubsystemDecodeOutputNode::CSubsystemDecodeOutputNode(int id, const std::string& name, CGroup* group,
                                                       IAbstractSubsystemDecodeOutput* device, int sequence)
    : CDecodeOutputNode(id, name, group, device, sequence), CSubsystemElement<IAbstractSubsystemDecodeOutput>(device,
                                                                                                              m_lock)
{}

CSubsystemDecodeOutputNode::CSubsystemDecodeOutputNode(int id, const std::string& name, CGroup* group,
                                                       int absDecodeOutputID, const std::string& pid, int sequence)
    : CDecodeOutputNode(id, name, group, absDecodeOutputID, pid, sequence),
      CSubsystemElement<IAbstractSubsystemDecodeOutput>(nullptr, m_lock)
{}

bool CSubsystemDecodeOutputNode::AttachDevice(IAbstractDecodeOutput* device)
{
    return AttachSubsystem(device, m_device, [this](IAbstractDecodeOutput* bound) { BindLocked(bound); });
}

// Replaces the base form instead of calling it: the group link goes first here too, but the
// unbinding runs as a step of DetachSubsystem.
void CSubsystemDecodeOutputNode::DetachDevice()
{
    ClearGroup();
    DetachSubsystem([this] { UnbindLocked(); });
}

SubsystemDecodeOutputInfo CSubsystemDecodeOutputNode::GetSubsystemDecodeOutputInfo() const
{
    return SubsystemInfo<SubsystemDecodeOutputInfo>([this](DecodeOutputStruct& info) { FillInfoLocked(info); });
}

// The return type keeps only the plain part; callers that need the sub-system fields use
// GetSubsystemDecodeOutputInfo.
DecodeOutputStruct CSubsystemDecodeOutputNode::GetDecodeOutputInfo() const { return GetSubsystemDecodeOutputInfo(); }

} // namespace orka6300
