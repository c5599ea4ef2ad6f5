#include "logical/Entity/Group.h"

#include "logical/Common/RowField.h"
#include "logical/Entity/DatabaseSession/GroupingSession.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Entity/GroupingTransactionScope.h"

namespace orka6300 {

CGroup::CGroup(int id, const std::string& name, int sequence, const ElementRows* rows)
    : CEntity(id), m_name(name), m_sequence(sequence), m_cameras(this), m_alarmInputs(this), m_decodeOutputs(this),
      m_factory(this)
{
    if (rows != nullptr) {
        m_cameras.Load(rows->cameras);
        m_alarmInputs.Load(rows->alarmInputs);
        m_decodeOutputs.Load(rows->decodeOutputs);
    }
}

CGroup::~CGroup() = default;

bool CGroup::CheckValid() const
{
    if (IsValid())
        return true;
    SetEntityError(2);
    return false;
}

bool CGroup::SetName(const std::string& text)
{
    const std::string name = StoredText(text, CGroupManager::kMaxNameBytes);
    if (!CheckValid())
        return false;
    if (GetGroupManager()->IsGroupNameUsed(name, GetID())) {
        SetEntityError(210);
        return false;
    }
    if (GetName() == name)
        return true;
    // Stored first: a name the store refuses leaves the group as it was.
    if (const StoreResult refused = GroupingSession::UpdateName(name, GetID()); !refused) {
        SetEntityRefused(refused);
        return false;
    }
    m_name.Set(name);
    PostNotification(IGroupObserver::Param(GetID(), IGroupObserver::NameChanged, name));
    SyncToNetwork();
    return true;
}

int CGroup::GetSequence() const { return IsValid() ? m_sequence.load() : -1; }

bool CGroup::SetSequence(int sequence)
{
    if (!CheckValid())
        return false;
    if (m_sequence.exchange(sequence) != sequence) {
        EntityChanged();
        SyncPutGroupIndex(GetID(), sequence);
    }
    return true;
}

StoreResult CGroup::SaveSequence() { return GroupingSession::UpdateSequence(m_sequence.load(), GetID()); }

bool CGroup::SaveElementSequences()
{
    if (!CheckValid())
        return false;
    m_cameras.SaveSequences();
    m_alarmInputs.SaveSequences();
    m_decodeOutputs.SaveSequences();
    return true;
}

void CGroup::ReleaseAllElements()
{
    m_cameras.ReleaseAll();
    m_alarmInputs.ReleaseAll();
    m_decodeOutputs.ReleaseAll();
}

void CGroup::PostNotification(const IGroupObserver::Param& param)
{
    PostNotifyTask(m_factory, &CGroup::NotifyObservers, param);
}

void CGroup::NotifyObservers(const IGroupObserver::Param& param)
{
    const IGroupObserver::Param copy(param);
    m_observers.Notify(&IGroupObserver::UpdateGroupState, copy);
}

void CGroup::SyncToNetwork()
{
    Base::CScopedRefptr<CGroup> self(this);
    SyncPutGroup(&self);
}

// Cameras

CGroup::CameraRef CGroup::AddCamera(IAbstractChannel* channel, int position)
{
    return CheckValid() ? m_cameras.AddCamera(channel, position) : nullptr;
}

CGroup::SubsystemCameraRef CGroup::AddSubsystemCamera(IAbstractSubsystemChannel* channel, int position)
{
    return CheckValid() ? m_cameras.AddSubsystemCamera(channel, position) : nullptr;
}

bool CGroup::AddCameras(std::vector<int>& newIDs, const std::vector<IAbstractChannel*>& channels)
{
    return CheckValid() && m_cameras.AddCameras(newIDs, channels);
}

std::vector<CameraAdd> CGroup::AddCameras(const std::vector<IAbstractChannel*>& channels, int position)
{
    if (CheckValid())
        return m_cameras.AddCameras(channels, position);
    return std::vector<CameraAdd>(channels.size(), CameraAdd{nullptr, 2});
}

bool CGroup::DeleteCamera(int cameraID) { return CheckValid() && m_cameras.DeleteCamera(cameraID); }

// No transaction around them: memory follows their write, which a later
// commit could still undo.
bool CGroup::DeleteAllCameras(bool /*inOneTransaction*/) { return CheckValid() && m_cameras.DeleteAllCameras(); }

bool CGroup::GetCameraList(std::vector<CameraRef>& list) const { return CheckValid() && m_cameras.GetCameraList(list); }

void CGroup::ClearCamerasSMS(int smsID)
{
    if (IsValid())
        m_cameras.ClearSMS(smsID);
}

void CGroup::RefreshCamerasStorageServer(int storageServerID)
{
    if (IsValid())
        m_cameras.RefreshStorageServer(storageServerID);
}

CGroup::CameraRef CGroup::TakeCamera(int cameraID) { return CheckValid() ? m_cameras.TakeCamera(cameraID) : nullptr; }

bool CGroup::PutCamera(const CameraRef& camera, int position)
{
    return CheckValid() && m_cameras.PutCamera(camera, position);
}

bool CGroup::MoveCameraTo(int cameraID, int position)
{
    return CheckValid() && m_cameras.MoveCameraTo(cameraID, position);
}

// Alarm inputs

CGroup::AlarmInputRef CGroup::AddAlarmInput(IAbstractAlarmInput* device, int position)
{
    return CheckValid() ? m_alarmInputs.AddAlarmInput(device, position) : nullptr;
}

bool CGroup::AddAlarmInputs(std::vector<int>& newIDs, const std::vector<IAbstractAlarmInput*>& devices)
{
    return CheckValid() && m_alarmInputs.AddAlarmInputs(newIDs, devices);
}

bool CGroup::DeleteAlarmInput(int alarmInputID) { return CheckValid() && m_alarmInputs.DeleteAlarmInput(alarmInputID); }

bool CGroup::DeleteAllAlarmInputs(bool inOneTransaction)
{
    if (!CheckValid())
        return false;
    GroupingTransactionScope transaction(inOneTransaction);
    return m_alarmInputs.DeleteAll();
}

bool CGroup::GetAlarmInputList(std::vector<AlarmInputRef>& list) const
{
    return CheckValid() && m_alarmInputs.GetAlarmInputList(list);
}

CGroup::AlarmInputRef CGroup::TakeAlarmInput(int alarmInputID)
{
    return CheckValid() ? m_alarmInputs.TakeAlarmInput(alarmInputID) : nullptr;
}

bool CGroup::PutAlarmInput(const AlarmInputRef& element, int position)
{
    return CheckValid() && m_alarmInputs.PutAlarmInput(element, position);
}

bool CGroup::MoveAlarmInputTo(int alarmInputID, int position)
{
    return CheckValid() && m_alarmInputs.MoveAlarmInputTo(alarmInputID, position);
}

// Decode outputs

CGroup::DecodeOutputRef CGroup::AddDecodeOutput(IAbstractDecodeOutput* device, int position)
{
    return CheckValid() ? m_decodeOutputs.AddDecodeOutput(device, position) : nullptr;
}

CGroup::SubsystemDecodeOutputRef CGroup::AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device, int position)
{
    return CheckValid() ? m_decodeOutputs.AddSubsystemDecodeOutput(device, position) : nullptr;
}

bool CGroup::AddDecodeOutputs(std::vector<int>& newIDs, const std::vector<IAbstractDecodeOutput*>& devices)
{
    return CheckValid() && m_decodeOutputs.AddDecodeOutputs(newIDs, devices);
}

bool CGroup::DeleteDecodeOutput(int decodeOutputID)
{
    return CheckValid() && m_decodeOutputs.DeleteDecodeOutput(decodeOutputID);
}

bool CGroup::DeleteAllDecodeOutputs(bool inOneTransaction)
{
    if (!CheckValid())
        return false;
    GroupingTransactionScope transaction(inOneTransaction);
    return m_decodeOutputs.DeleteAll();
}

bool CGroup::GetDecodeOutputList(std::vector<DecodeOutputRef>& list) const
{
    return CheckValid() && m_decodeOutputs.GetDecodeOutputList(list);
}

CGroup::DecodeOutputRef CGroup::TakeDecodeOutput(int decodeOutputID)
{
    return CheckValid() ? m_decodeOutputs.TakeDecodeOutput(decodeOutputID) : nullptr;
}

bool CGroup::PutDecodeOutput(const DecodeOutputRef& element, int position)
{
    return CheckValid() && m_decodeOutputs.PutDecodeOutput(element, position);
}

bool CGroup::MoveDecodeOutputTo(int decodeOutputID, int position)
{
    return CheckValid() && m_decodeOutputs.MoveDecodeOutputTo(decodeOutputID, position);
}

} // namespace orka6300
