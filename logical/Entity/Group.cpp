/*
 * Implements a group as a thin front over three element lists, for cameras, alarm inputs and
 * decode outputs, each built with a pointer back to its group. Most calls first test whether the
 * group is still valid and then go straight to the matching list, which does the real work. A
 * group already handed over for destruction refuses with code 2, in the form the caller expects:
 * an answer, false, null or one refusal per item. The group itself handles its name and sequence,
 * and posts its notifications to the observers.
 */
#include "logical/Entity/Group.h"

#include "logical/Common/RowField.h"
#include "logical/Entity/DatabaseSession/GroupingSession.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/GroupManager.h"

namespace orka6300 {

// With rows, the lists are filled from them during construction; a null pointer leaves all three
// empty.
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

// The test for methods that return a bool or a list. On an invalid group it sets the last error to
// 2; on a valid one it leaves the last error alone.
bool CGroup::CheckValid() const
{
    if (IsValid())
        return true;
    SetEntityError(2);
    return false;
}

// The counterpart of CheckValid for methods that return an answer: it carries code 2 and also sets
// it as the last error.
WriteAnswer CGroup::Gone() const { return EntityCode(2); }

WriteAnswer CGroup::SetName(const std::string& text)
{
    // Converted first, so that the duplicate check, the comparison, the store and the notification
    // all work with the same text, not the raw input.
    const std::string name = StoredText(text, CGroupManager::kMaxNameBytes);
    if (!IsValid())
        return Gone();
    if (GetGroupManager()->IsGroupNameUsed(name, GetID()))
        return EntityCode(210);
    // An unchanged name counts as success, with no store write and no notification.
    if (GetName() == name)
        return WriteAnswer();
    // Stored first: a name the store refuses leaves the group as it was.
    if (StoreResult stored = GroupingSession::UpdateName(name, GetID()); !stored)
        return stored;
    // Set also raises the entity revision, so no separate EntityChanged call is needed here.
    m_name.Set(name);
    PostNotification(IGroupObserver::Param(GetID(), IGroupObserver::NameChanged, name));
    SyncToNetwork();
    return WriteAnswer();
}

// An invalid group reads as -1, without setting the last error.
int CGroup::GetSequence() const { return IsValid() ? m_sequence.load() : -1; }

bool CGroup::SetSequence(int sequence)
{
    if (!CheckValid())
        return false;
    // exchange returns the old value, so the swap and the comparison are one atomic step. With 3
    // stored, setting 5 returns 3 and raises the revision; setting 5 again returns 5 and does
    // nothing more. This changes the value in memory and posts no notification.
    if (m_sequence.exchange(sequence) != sequence) {
        EntityChanged();
        SyncPutGroupIndex(GetID(), sequence);
    }
    return true;
}

// Runs without a validity test, so it also works on a group that has already been invalidated; the
// same goes for DropAllElements.
void CGroup::ReleaseAllElements()
{
    m_cameras.ReleaseAll();
    m_alarmInputs.ReleaseAll();
    m_decodeOutputs.ReleaseAll();
}

void CGroup::DropAllElements()
{
    m_cameras.DropAll();
    m_alarmInputs.DropAll();
    m_decodeOutputs.DropAll();
}

// Hands the record to a task bound to NotifyObservers through the factory, instead of calling the
// observers from the changing method itself.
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
    // The hook takes a pointer to a counted reference, so one is made here; it holds the group for
    // the length of the call.
    Base::CScopedRefptr<CGroup> self(this);
    SyncPutGroup(&self);
}

// Cameras

CGroup::CameraRef CGroup::AddCamera(IAbstractChannel* channel, int position, WriteAnswer* answer)
{
    if (IsValid())
        return m_cameras.AddCamera(channel, position, answer);
    // The answer is optional. Gone runs only when one was passed, so with a null pointer the
    // caller learns of the refusal from the null result alone.
    if (answer != nullptr)
        *answer = Gone();
    return nullptr;
}

CGroup::SubsystemCameraRef CGroup::AddSubsystemCamera(IAbstractSubsystemChannel* channel, int position,
                                                      WriteAnswer* answer)
{
    if (IsValid())
        return m_cameras.AddSubsystemCamera(channel, position, answer);
    if (answer != nullptr)
        *answer = Gone();
    return nullptr;
}

bool CGroup::AddCameras(std::vector<int>& newIDs, const std::vector<IAbstractChannel*>& channels)
{
    // The list is not touched when the validity test fails, so newIDs stays as the caller passed
    // it.
    return CheckValid() && m_cameras.AddCameras(newIDs, channels);
}

std::vector<CameraAdd> CGroup::AddCameras(const std::vector<IAbstractChannel*>& channels, int position)
{
    if (CheckValid())
        return m_cameras.AddCameras(channels, position);
    // Keeps one result per channel, in step with the input: three channels give three entries,
    // each with a null camera and code 2. No channels give an empty vector, though the last error
    // is still set.
    return std::vector<CameraAdd>(channels.size(), CameraAdd{nullptr, Gone()});
}

WriteAnswer CGroup::DeleteCamera(int cameraID) { return IsValid() ? m_cameras.DeleteCamera(cameraID) : Gone(); }

WriteAnswer CGroup::DeleteAllCameras() { return IsValid() ? m_cameras.DeleteAll() : Gone(); }

bool CGroup::GetCameraList(std::vector<CameraRef>& list) const { return CheckValid() && m_cameras.GetCameraList(list); }

// Returns nothing, so an invalid group is skipped silently and the last error is not set;
// RefreshCamerasStorageServer does the same.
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

WriteAnswer CGroup::MoveCameraTo(int cameraID, int position)
{
    return IsValid() ? m_cameras.MoveCameraTo(cameraID, position) : Gone();
}

// Called on the group that gives the camera up; its list is passed the target's list directly, so
// the move runs between the two lists.
WriteAnswer CGroup::MoveCameraInto(CGroup& target, int cameraID, int position)
{
    return IsValid() ? m_cameras.MoveInto(target.m_cameras, cameraID, position) : Gone();
}

// Alarm inputs

CGroup::AlarmInputRef CGroup::AddAlarmInput(IAbstractAlarmInput* device, int position, WriteAnswer* answer)
{
    if (IsValid())
        return m_alarmInputs.AddAlarmInput(device, position, answer);
    if (answer != nullptr)
        *answer = Gone();
    return nullptr;
}

bool CGroup::AddAlarmInputs(std::vector<int>& newIDs, const std::vector<IAbstractAlarmInput*>& devices)
{
    return CheckValid() && m_alarmInputs.AddAlarmInputs(newIDs, devices);
}

WriteAnswer CGroup::DeleteAlarmInput(int alarmInputID)
{
    return IsValid() ? m_alarmInputs.DeleteAlarmInput(alarmInputID) : Gone();
}

std::vector<AlarmInputAdd> CGroup::AddAlarmInputs(const std::vector<IAbstractAlarmInput*>& devices, int position)
{
    // Works as the camera version does: a refused call still returns one entry per device.
    if (CheckValid())
        return m_alarmInputs.AddAlarmInputs(devices, position);
    return std::vector<AlarmInputAdd>(devices.size(), AlarmInputAdd{nullptr, Gone()});
}

WriteAnswer CGroup::DeleteAllAlarmInputs() { return IsValid() ? m_alarmInputs.DeleteAll() : Gone(); }

bool CGroup::GetAlarmInputList(std::vector<AlarmInputRef>& list) const
{
    return CheckValid() && m_alarmInputs.GetAlarmInputList(list);
}

WriteAnswer CGroup::MoveAlarmInputTo(int alarmInputID, int position)
{
    return IsValid() ? m_alarmInputs.MoveAlarmInputTo(alarmInputID, position) : Gone();
}

// As with cameras, this group is the source, and position is passed on for the target list.
WriteAnswer CGroup::MoveAlarmInputInto(CGroup& target, int alarmInputID, int position)
{
    return IsValid() ? m_alarmInputs.MoveInto(target.m_alarmInputs, alarmInputID, position) : Gone();
}

// Decode outputs

CGroup::DecodeOutputRef CGroup::AddDecodeOutput(IAbstractDecodeOutput* device, int position, WriteAnswer* answer)
{
    if (IsValid())
        return m_decodeOutputs.AddDecodeOutput(device, position, answer);
    if (answer != nullptr)
        *answer = Gone();
    return nullptr;
}

CGroup::SubsystemDecodeOutputRef CGroup::AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device, int position,
                                                                  WriteAnswer* answer)
{
    if (IsValid())
        return m_decodeOutputs.AddSubsystemDecodeOutput(device, position, answer);
    if (answer != nullptr)
        *answer = Gone();
    return nullptr;
}

bool CGroup::AddDecodeOutputs(std::vector<int>& newIDs, const std::vector<IAbstractDecodeOutput*>& devices)
{
    // The bool form reports refusal through false and the last error, whereas the single add
    // reports it through answer.
    return CheckValid() && m_decodeOutputs.AddDecodeOutputs(newIDs, devices);
}

WriteAnswer CGroup::DeleteDecodeOutput(int decodeOutputID)
{
    return IsValid() ? m_decodeOutputs.DeleteDecodeOutput(decodeOutputID) : Gone();
}

WriteAnswer CGroup::DeleteAllDecodeOutputs() { return IsValid() ? m_decodeOutputs.DeleteAll() : Gone(); }

bool CGroup::GetDecodeOutputList(std::vector<DecodeOutputRef>& list) const
{
    // On an invalid group the caller's list is left unchanged, neither filled nor cleared.
    return CheckValid() && m_decodeOutputs.GetDecodeOutputList(list);
}

WriteAnswer CGroup::MoveDecodeOutputTo(int decodeOutputID, int position)
{
    return IsValid() ? m_decodeOutputs.MoveDecodeOutputTo(decodeOutputID, position) : Gone();
}

WriteAnswer CGroup::MoveDecodeOutputInto(CGroup& target, int decodeOutputID, int position)
{
    return IsValid() ? m_decodeOutputs.MoveInto(target.m_decodeOutputs, decodeOutputID, position) : Gone();
}

} // namespace orka6300
