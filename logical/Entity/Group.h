#pragma once

// A group: a named folder of the installation holding ordered lists of
// cameras, alarm inputs and decode outputs. Created only by the group manager.

#include <atomic>
#include <string>
#include <vector>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/DecodeOutputNode.h"
#include "logical/Entity/ElementContainer.h"
#include "logical/Entity/EntityObservers.h"
#include "logical/Entity/ObserverList.h"

namespace orka6300 {

class CGroup : public CEntity, private Base::CNonThreadSafe
{
public:
    typedef Base::CScopedRefptr<CCamera> CameraRef;
    typedef Base::CScopedRefptr<CSubsystemCamera> SubsystemCameraRef;
    typedef Base::CScopedRefptr<CAlarmInputNode> AlarmInputRef;
    typedef Base::CScopedRefptr<CDecodeOutputNode> DecodeOutputRef;
    typedef Base::CScopedRefptr<CSubsystemDecodeOutputNode> SubsystemDecodeOutputRef;

    // The group's elements as the database holds them.
    struct ElementRows
    {
        std::vector<CameraInfo> cameras;
        std::vector<AlarmInputNodeInfo> alarmInputs;
        std::vector<DecodeOutputNodeInfo> decodeOutputs;
    };

    // Without rows, a group with no elements yet.
    CGroup(int id, const std::string& name, int sequence, const ElementRows* rows = nullptr);

    std::string GetName() const { return m_name.Get(); }
    GroupIdName GetIDAndName() const { return GroupIdName(GetID(), GetName()); }
    WriteAnswer SetName(const std::string& name);
    int GetSequence() const;
    bool SetSequence(int sequence);
    // Memory only: every element gives its device object back (the rows stay).
    void ReleaseAllElements();
    // Memory only, once the store let the group's rows go: every element is
    // destroyed and told.
    void DropAllElements();

    bool AddObserver(IGroupObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IGroupObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IGroupObserver* observer) { return m_observers.RemoveAndWait(observer); }
    void PostNotification(const IGroupObserver::Param& param);
    void NotifyObservers(const IGroupObserver::Param& param);
    void SyncToNetwork();

    // Cameras
    // answer, when given, gets what turned the add down.
    CameraRef AddCamera(IAbstractChannel* channel, int position, WriteAnswer* answer = nullptr);
    SubsystemCameraRef AddSubsystemCamera(IAbstractSubsystemChannel* channel, int position,
                                          WriteAnswer* answer = nullptr);
    bool AddCameras(std::vector<int>& newIDs, const std::vector<IAbstractChannel*>& channels);
    // The channels from the position on, in one write (CCameraContainer::AddCameras).
    std::vector<CameraAdd> AddCameras(const std::vector<IAbstractChannel*>& channels, int position);
    WriteAnswer DeleteCamera(int cameraID);
    // Every element of the kind in one write: all of them go, or none.
    WriteAnswer DeleteAllCameras();
    // Deletes every camera of the group (the protocol handlers' name for it),
    // in one write whatever the caller asks.
    WriteAnswer SetCamerasFlag(bool /*inOneTransaction*/) { return DeleteAllCameras(); }
    CameraRef GetCamera(int cameraID) const { return m_cameras.GetCamera(cameraID); }
    CameraRef FindCamera(int channelID, const std::string& pid) const { return m_cameras.FindCamera(channelID, pid); }
    CameraRef FindCameraByChannelID(int channelID) const { return m_cameras.FindCameraByChannelID(channelID); }
    unsigned GetCameraCount() const { return m_cameras.GetCount(); }
    bool GetCameraList(std::vector<CameraRef>& list) const;
    void ClearCamerasSMS(int smsID);
    void RefreshCamerasStorageServer(int storageServerID);
    // Moves within the group and into another: stored first, in one write
    // (CElementContainer::MoveTo, MoveInto).
    WriteAnswer MoveCameraTo(int cameraID, int position);
    WriteAnswer MoveCameraInto(CGroup& target, int cameraID, int position);

    // Alarm inputs
    AlarmInputRef AddAlarmInput(IAbstractAlarmInput* device, int position, WriteAnswer* answer = nullptr);
    bool AddAlarmInputs(std::vector<int>& newIDs, const std::vector<IAbstractAlarmInput*>& devices);
    // The devices from the position on, in one write (CAlarmInputNodeContainer::AddAlarmInputs).
    std::vector<AlarmInputAdd> AddAlarmInputs(const std::vector<IAbstractAlarmInput*>& devices, int position);
    WriteAnswer DeleteAlarmInput(int alarmInputID);
    WriteAnswer DeleteAllAlarmInputs();
    AlarmInputRef GetAlarmInput(int alarmInputID) const { return m_alarmInputs.GetAlarmInput(alarmInputID); }
    AlarmInputRef FindAlarmInput(int absID, const std::string& pid) const
    {
        return m_alarmInputs.FindAlarmInput(absID, pid);
    }
    AlarmInputRef FindAlarmInputByAbsID(int absID) const { return m_alarmInputs.FindAlarmInputByAbsID(absID); }
    unsigned GetAlarmInputCount() const { return m_alarmInputs.GetCount(); }
    bool GetAlarmInputList(std::vector<AlarmInputRef>& list) const;
    WriteAnswer MoveAlarmInputTo(int alarmInputID, int position);
    WriteAnswer MoveAlarmInputInto(CGroup& target, int alarmInputID, int position);

    // Decode outputs
    DecodeOutputRef AddDecodeOutput(IAbstractDecodeOutput* device, int position, WriteAnswer* answer = nullptr);
    SubsystemDecodeOutputRef AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device, int position,
                                                      WriteAnswer* answer = nullptr);
    bool AddDecodeOutputs(std::vector<int>& newIDs, const std::vector<IAbstractDecodeOutput*>& devices);
    WriteAnswer DeleteDecodeOutput(int decodeOutputID);
    WriteAnswer DeleteAllDecodeOutputs();
    DecodeOutputRef GetDecodeOutput(int decodeOutputID) const
    {
        return m_decodeOutputs.GetDecodeOutput(decodeOutputID);
    }
    DecodeOutputRef FindDecodeOutputByAbsID(int absID) const { return m_decodeOutputs.FindDecodeOutputByAbsID(absID); }
    unsigned GetDecodeOutputCount() const { return m_decodeOutputs.GetCount(); }
    bool GetDecodeOutputList(std::vector<DecodeOutputRef>& list) const;
    WriteAnswer MoveDecodeOutputTo(int decodeOutputID, int position);
    WriteAnswer MoveDecodeOutputInto(CGroup& target, int decodeOutputID, int position);

protected:
    ~CGroup() override;

private:
    // The group manager's import joins the kinds' adds with the group's row
    // in one write; its unload writes their orders.
    friend class CGroupManager;

    // False (with code 2) once the group has been deleted.
    bool CheckValid() const;
    // Code 2 for a write to a group that is gone.
    WriteAnswer Gone() const;

    CGuardedText m_name;
    std::atomic<int> m_sequence;
    CCameraContainer m_cameras;
    CAlarmInputNodeContainer m_alarmInputs;
    CDecodeOutputNodeContainer m_decodeOutputs;
    CObserverList<IGroupObserver> m_observers;
    // Declared last, so that it goes first: its destruction waits for a
    // notification that is running on another thread before the list goes.
    Base::CScopedRunnableMethodFactory<CGroup> m_factory;
};

} // namespace orka6300
