/*
 * Holds a camera's stored settings together with the enabled and online state that its bound
 * channel reports. The setters for name, stream type, protocol type and SMS ID all lead to
 * SetSettings, which checks the changes, stores them, updates memory and only then informs
 * observers and the network. Channel events take a separate path through OnChannelChanged and
 * touch only the two flags. The subsystem camera reuses the binding, unbinding and info steps of
 * the plain one by handing them to its own helpers as callbacks.
 */
#include "logical/Entity/Camera.h"

#include "logical/Entity/DatabaseSession/CameraSession.h"
#include "logical/Entity/EntityServices.h"

namespace orka6300 {

// Stream and protocol type start at 0 and m_smsID at -1, the value that ForgetSMS also goes back
// to.
CCamera::CCamera(int id, const std::string& name, CGroup* group, IAbstractChannel* channel, int sequence)
    : CEntity(id), CGroupElement(group), CDeviceElement<IAbstractChannel>(channel, -1), m_name(name),
      m_channelID(channel->GetChannelID()), m_pid(channel->GetPID()), m_streamType(0), m_protocolType(0), m_smsID(-1),
      m_sequence(sequence), m_enabled(false), m_online(false), m_factory(this)
{
    channel->AddObserver(this);
    m_enabled = channel->IsEnabled();
    m_online = channel->IsOnline();
}

CCamera::CCamera(int id, const std::string& name, CGroup* group, int channelID, const std::string& pid, int streamType,
                 int protocolType, int smsID, int sequence)
    : CEntity(id), CGroupElement(group), CDeviceElement<IAbstractChannel>(nullptr, -1), m_name(name),
      m_channelID(channelID), m_pid(pid), m_streamType(streamType), m_protocolType(protocolType), m_smsID(smsID),
      m_sequence(sequence), m_enabled(false), m_online(false), m_factory(this)
{}

void CCamera::BindLocked(IAbstractChannel* channel)
{
    m_device = channel;
    // Comes before the two reads, so a change that falls between them arrives as an event and is
    // not lost.
    channel->AddObserver(this);
    m_enabled = channel->IsEnabled();
    m_online = channel->IsOnline();
}

void CCamera::UnbindLocked() { ReleaseDeviceLocked(this, &IEntityDeviceRegistry::ReleaseChannel); }

bool CCamera::AttachDevice(IAbstractChannel* channel)
{
    return AttachUnbound(channel, [this](IAbstractChannel* bound) { BindLocked(bound); });
}

void CCamera::DetachDevice()
{
    ClearGroup();
    // Readers such as GetChannelParam keep the read guard during their device call, so the channel
    // is released only after they have finished.
    CEntityWriteGuard guard(m_lock);
    UnbindLocked();
}

bool CCamera::IsBoundTo(IAbstractChannel* channel) const
{
    return IsBoundToDevice(channel, &IAbstractChannel::GetChannelID);
}

// Takes no lock itself; the caller must hold m_lock, as GetCameraInfo does, because m_device is
// used over several lines. If FillDevicePart answers false, the fields after it keep their initial
// values.
void CCamera::FillInfoLocked(CameraStruct& info) const
{
    info.group = GetGroupIdName();
    info.cameraID = GetID();
    if (!FillDevicePart(info, m_pid, m_name))
        return;
    info.cameraName = m_name.Get();
    info.channelID = m_device->GetChannelID();
    info.channelType = m_device->GetChannelType();
    info.channelNo = m_device->GetChannelNo();
    info.streamType = m_streamType;
    info.protocolType = m_protocolType;
    info.enabled = m_enabled;
    info.online = m_online;
}

CameraStruct CCamera::GetCameraInfo() const
{
    CameraStruct info;
    CEntityReadGuard guard(m_lock);
    FillInfoLocked(info);
    return info;
}

int CCamera::GetSMSID() const { return IsValid() ? m_smsID.load() : -1; }

int CCamera::GetSequence() const { return IsValid() ? m_sequence.load() : -1; }

WriteAnswer CCamera::SetStorageServerID(int storageServerID)
{
    if (!IsValid())
        return WriteAnswer::Code(2);
    // A valid camera can still be unbound, as one built from a channel ID is at first, so m_device
    // needs its own test under the guard.
    CEntityReadGuard guard(m_lock);
    return m_device ? m_device->SetStorageServerID(storageServerID) : WriteAnswer::Code(2);
}

bool CCamera::GetChannelParam(void* buffer, int kind)
{
    CEntityReadGuard guard(m_lock);
    return m_device ? m_device->GetParam(buffer, kind) : false;
}

WriteAnswer CCamera::SetChannelParam(void* buffer, int kind)
{
    if (!IsValid())
        return WriteAnswer::Code(2);
    CEntityReadGuard guard(m_lock);
    return m_device ? m_device->SetParam(buffer, kind) : WriteAnswer::Code(2);
}

std::string CCamera::GetDeviceDefinedName() const
{
    CEntityReadGuard guard(m_lock);
    if (!m_device || !m_device->HasChannelName())
        return std::string();
    // A device named "Gate" with a channel named "East" gives "Gate_East".
    return m_device->GetDeviceName() + "_" + m_device->GetChannelName();
}

CameraSettings CCamera::GetSettings() const
{
    CameraSettings settings;
    settings.name = GetName();
    settings.streamType = GetStreamType();
    settings.protocolType = GetProtocolType();
    settings.smsID = m_smsID.load();
    return settings;
}

// Only what differs from the current settings is checked and stored. If just streamType differs,
// one UpdateStreamType runs, EntityChanged is called and the network is updated, but no rename is
// posted.
WriteAnswer CCamera::SetSettings(const CameraSettings& settings)
{
    const CameraSettings old = GetSettings();
    const bool renamed = settings.name != old.name;
    const bool streamChanged = settings.streamType != old.streamType;
    const bool protocolChanged = settings.protocolType != old.protocolType;
    const bool serverChanged = settings.smsID != old.smsID;
    // A type that stays the same is not checked, so an out-of-range value that is already there
    // does not block a change to another setting.
    if ((streamChanged && !IsStreamType(settings.streamType)) ||
        (protocolChanged && !IsProtocolType(settings.protocolType)))
        return EntityCode(3);
    // A deleted camera keeps its name.
    if (renamed && !IsValid())
        return WriteAnswer::Code(2);
    if (!renamed && !streamChanged && !protocolChanged && !serverChanged)
        return WriteAnswer();
    const int id = GetID();
    // Up to four updates run within one InOneWrite call. Each step tests the answer before it, so
    // the first refusal skips the rest and is what the caller gets back.
    const StoreResult stored = CameraSession::InOneWrite([&] {
        StoreResult answer;
        if (renamed)
            answer = CameraSession::UpdateName(settings.name, id);
        if (answer && streamChanged)
            answer = CameraSession::UpdateStreamType(settings.streamType, id);
        if (answer && protocolChanged)
            answer = CameraSession::UpdateProtocolType(settings.protocolType, id);
        if (answer && serverChanged)
            answer = CameraSession::UpdateSMSID(settings.smsID, id);
        return answer;
    });
    // Memory is touched only after this point, so a refused write leaves the camera with its old
    // settings.
    if (!stored)
        return stored;
    m_streamType = settings.streamType;
    m_protocolType = settings.protocolType;
    m_smsID = settings.smsID;
    if (streamChanged || protocolChanged || serverChanged)
        EntityChanged();
    if (renamed) {
        m_name.Set(settings.name);
        // Kind 4 tells observers of a rename; OnChannelChanged passes on only kinds 0 to 3, so the
        // two cannot be confused.
        PostNotification(ICameraObserver::Param(id, 4, settings.name));
    }
    SyncToNetwork();
    return WriteAnswer();
}

WriteAnswer CCamera::SetName(const std::string& name)
{
    if (!IsValid())
        return WriteAnswer::Code(2);
    // Starting from the current settings makes the other three fields compare equal in
    // SetSettings, so they are left out of the write.
    CameraSettings settings = GetSettings();
    settings.name = name;
    return SetSettings(settings);
}

WriteAnswer CCamera::UpdateNameFromDevice()
{
    const std::string name = GetDeviceDefinedName();
    if (name.empty())
        return WriteAnswer::Code(3);
    return SetName(name);
}

WriteAnswer CCamera::SetStreamType(int streamType)
{
    // Stricter than SetSettings: an invalid type gets code 3 here even if it is the current one.
    if (!IsStreamType(streamType))
        return EntityCode(3);
    CameraSettings settings = GetSettings();
    settings.streamType = streamType;
    return SetSettings(settings);
}

WriteAnswer CCamera::SetProtocolType(int protocolType)
{
    if (!IsProtocolType(protocolType))
        return EntityCode(3);
    CameraSettings settings = GetSettings();
    settings.protocolType = protocolType;
    return SetSettings(settings);
}

WriteAnswer CCamera::SetSMSID(int smsID)
{
    CameraSettings settings = GetSettings();
    settings.smsID = smsID;
    return SetSettings(settings);
}

void CCamera::ForgetSMS(int smsID)
{
    int expected = smsID;
    // Compares and resets in one atomic step, so an ID set meanwhile by another thread is not
    // wiped. With m_smsID at 7, ForgetSMS(7) sets -1 and updates the network, while ForgetSMS(5)
    // does nothing.
    if (m_smsID.compare_exchange_strong(expected, -1)) {
        EntityChanged();
        SyncToNetwork();
    }
}

bool CCamera::SetSequence(int sequence)
{
    if (!IsValid())
        return false;
    // The exchange returns the old value, so setting the same sequence again succeeds without an
    // update. Only the index is sent, not the whole camera.
    if (m_sequence.exchange(sequence) != sequence) {
        EntityChanged();
        SyncPutCameraIndex(GetGroupID(), GetID(), sequence);
    }
    return true;
}

void CCamera::PostNotification(const ICameraObserver::Param& param)
{
    PostNotifyTask(m_factory, &CCamera::NotifyObservers, param);
}

void CCamera::NotifyObservers(const ICameraObserver::Param& param)
{
    const ICameraObserver::Param copy(param);
    m_observers.Notify(&ICameraObserver::UpdateCameraState, copy);
}

void CCamera::OnChannelChanged(const AbstractChannelEvent& event)
{
    switch (event.kind) {
    case 0:
        m_enabled = true;
        break;
    // Disabling also takes the camera offline, whereas enabling in case 0 leaves m_online alone
    // until kind 2 arrives.
    case 1:
        m_enabled = false;
        m_online = false;
        break;
    case 2:
        m_online = true;
        break;
    case 3:
        m_online = false;
        break;
    // Leaves by return and not by break, so the observers get no call for this kind; the hub, if
    // there is one, is asked to delete the camera.
    case 6:
        m_enabled = false;
        m_online = false;
        if (IEntityNetworkHub* hub = GetEntityNetworkHub())
            hub->DeleteCamera(GetGroupID(), GetID());
        return;
    default:
        return;
    }
    // The flags are already set here, so an observer that reads the camera back sees the new
    // state.
    m_observers.Notify(&ICameraObserver::UpdateCameraState, ICameraObserver::Param(GetID(), event.kind));
}

void CCamera::SyncToNetwork()
{
    // Holds a reference during the call, so the camera cannot be destroyed while it is being
    // handed over.
    Base::CScopedRefptr<CCamera> self(this);
    SyncPutCamera(&self);
}

// Both bases get the same channel, and CSubsystemElement is also given m_lock, so the two halves
// share one lock.
CSubsystemCamera::CSubsystemCamera(int id, const std::string& name, CGroup* group, IAbstractSubsystemChannel* channel,
                                   int sequence)
    : CCamera(id, name, group, channel, sequence), CSubsystemElement<IAbstractSubsystemChannel>(channel, m_lock)
{}

CSubsystemCamera::CSubsystemCamera(int id, const std::string& name, CGroup* group, int channelID,
                                   const std::string& pid, int streamType, int protocolType, int smsID, int sequence)
    : CCamera(id, name, group, channelID, pid, streamType, protocolType, smsID, sequence),
      CSubsystemElement<IAbstractSubsystemChannel>(nullptr, m_lock)
{}

bool CSubsystemCamera::AttachDevice(IAbstractChannel* channel)
{
    return AttachSubsystem(channel, m_device, [this](IAbstractChannel* bound) { BindLocked(bound); });
}

void CSubsystemCamera::DetachDevice()
{
    // Clears the group first, as the plain camera does, and then leaves the release to
    // UnbindLocked through the helper.
    ClearGroup();
    DetachSubsystem([this] { UnbindLocked(); });
}

SubsystemCameraStruct CSubsystemCamera::GetSubsystemCameraInfo() const
{
    return SubsystemInfo<SubsystemCameraStruct>([this](CameraStruct& info) { FillInfoLocked(info); });
}

// The result is returned as a plain CameraStruct, so a caller that needs the subsystem fields has
// to use GetSubsystemCameraInfo.
CameraStruct CSubsystemCamera::GetCameraInfo() const { return GetSubsystemCameraInfo(); }

} // namespace orka6300
