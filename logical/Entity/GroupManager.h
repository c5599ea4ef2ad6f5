#pragma once

// The group manager: the single owner of every group. Loads the groups from
// the Entity database, adds, deletes and reorders them, finds groups and
// elements, moves elements between groups, imports a device's resources as a
// group, keeps the installation-wide limits and tells its observers.
//
// Locks, outermost first (docs/architecture.md): the add lock of the groups,
// the kinds' locks (cameras, alarm inputs, decode outputs), the manager's
// lock, a group container's lock, an element's lock, and last the
// connection. A write of several rows is one savepoint taken inside the locks
// that guard what it changes; memory and the observers follow once the store
// took it.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Entity/DatabaseSession/GroupingSession.h"
#include "logical/Entity/EntityObservers.h"
#include "logical/Entity/Group.h"
#include "logical/Entity/ObserverList.h"
#include "logical/Plugin/AbstractDeviceManager.h"

namespace orka6300 {

// What the element operations need to know of one element kind.
template <class Element>
struct ElementKind;

class CGroupManager : private Base::CNoncopyable, private Base::CNonThreadSafe
{
public:
    typedef Base::CScopedRefptr<CGroup> GroupRef;
    typedef Base::CScopedRefptr<CCamera> CameraRef;
    typedef Base::CScopedRefptr<CAlarmInputNode> AlarmInputRef;
    typedef Base::CScopedRefptr<CDecodeOutputNode> DecodeOutputRef;

    static const unsigned kMaxGroupCount = 256;
    static const unsigned kMaxElementCount = 1024;
    // Group names are stored in this many bytes; longer ones are cut.
    static const std::size_t kMaxNameBytes = 64;

    CGroupManager();
    ~CGroupManager();

    void Load();
    // Both write every group's place and its elements' places first, in one
    // write (a refusal is logged: the places stay as last stored), then let
    // the elements' device objects go.
    void Unload();
    void DetachAllDevices();

    // Null when not made; answer, when given, gets why.
    GroupRef AddGroup(const std::string& name, int position, WriteAnswer* answer = nullptr);
    WriteAnswer DeleteGroup(int groupID);
    WriteAnswer SetGroupSequence(int groupID, int position);
    bool GetGroupList(std::vector<GroupRef>& groups) const;
    // Every camera of every group, groups in their order.
    std::vector<CGroup::CameraRef> GetAllCameras() const;
    GroupRef GetGroup(int groupID) const;
    GroupRef FindGroupByName(const std::string& name) const;
    bool IsGroupNameUsed(const std::string& name, int skipGroupID) const;
    unsigned GetGroupCount() const;
    unsigned GetMaxGroupCount() const { return kMaxGroupCount; }

    unsigned GetCameraCount() const;
    unsigned GetAlarmInputCount() const;
    unsigned GetDecodeOutputCount() const;
    unsigned GetMaxCameraCount() const { return kMaxElementCount; }
    unsigned GetMaxAlarmInputCount() const { return kMaxElementCount; }
    unsigned GetMaxDecodeOutputCount() const { return kMaxElementCount; }
    bool IsCameraCountFull() const { return GetCameraCount() >= kMaxElementCount; }
    bool IsAlarmInputCountFull() const { return GetAlarmInputCount() >= kMaxElementCount; }
    bool IsDecodeOutputCountFull() const { return GetDecodeOutputCount() >= kMaxElementCount; }

    bool AddObserver(IGroupManagerObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IGroupManagerObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IGroupManagerObserver* observer) { return m_observers.RemoveAndWait(observer); }
    void PostNotification(const IGroupManagerObserver::Param& param);
    void NotifyObservers(const IGroupManagerObserver::Param& param);

    // Elements, by the group that holds them
    CameraRef AddCamera(IAbstractChannel* channel, int groupID, int position);
    CGroup::SubsystemCameraRef AddSubsystemCamera(IAbstractSubsystemChannel* channel, int groupID, int position);
    AlarmInputRef AddAlarmInput(IAbstractAlarmInput* device, int groupID, int position);
    DecodeOutputRef AddDecodeOutput(IAbstractDecodeOutput* device, int groupID, int position);
    CGroup::SubsystemDecodeOutputRef AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device, int groupID,
                                                              int position);

    WriteAnswer DeleteCamera(int cameraID);
    WriteAnswer DeleteAlarmInput(int alarmInputID);
    WriteAnswer DeleteDecodeOutput(int decodeOutputID);
    WriteAnswer DeleteCameraFromGroup(int groupID, int cameraID);
    WriteAnswer DeleteAlarmInputFromGroup(int groupID, int alarmInputID);
    WriteAnswer DeleteDecodeOutputFromGroup(int groupID, int decodeOutputID);

    CameraRef GetCamera(int cameraID) const;
    AlarmInputRef GetAlarmInput(int alarmInputID) const;
    DecodeOutputRef GetDecodeOutput(int decodeOutputID) const;
    bool FindCameraGroup(GroupRef& group, CameraRef& camera, int cameraID) const;
    bool FindAlarmInputGroup(GroupRef& group, AlarmInputRef& alarmInput, int alarmInputID) const;
    bool FindDecodeOutputGroup(GroupRef& group, DecodeOutputRef& decodeOutput, int decodeOutputID) const;
    bool GetGroupCamera(GroupRef& group, CameraRef& camera, int groupID, int cameraID) const;
    bool GetGroupAlarmInput(GroupRef& group, AlarmInputRef& alarmInput, int groupID, int alarmInputID) const;
    bool GetGroupDecodeOutput(GroupRef& group, DecodeOutputRef& decodeOutput, int groupID, int decodeOutputID) const;
    bool GetGroupCameraList(std::vector<CameraRef>& list, int groupID) const;
    bool GetGroupAlarmInputList(std::vector<AlarmInputRef>& list, int groupID) const;
    bool GetGroupDecodeOutputList(std::vector<DecodeOutputRef>& list, int groupID) const;
    // The first camera (alarm input) of the device-side ID and PID: groups
    // in ID order, each group's elements in their order. Answered from an
    // index the manager rebuilds after the grouping has changed.
    bool FindCameraByDevice(GroupRef& group, CameraRef& camera, int channelID, const std::string& pid) const;
    bool FindAlarmInputByDevice(GroupRef& group, AlarmInputRef& alarmInput, int absAlarmInputID,
                                const std::string& pid) const;

    WriteAnswer MoveCamera(int cameraID, int sourceGroupID, int targetGroupID, int position);
    WriteAnswer MoveAlarmInput(int alarmInputID, int sourceGroupID, int targetGroupID, int position);
    WriteAnswer MoveDecodeOutput(int decodeOutputID, int sourceGroupID, int targetGroupID, int position);

    bool AttachCameraDevice(int cameraID, IAbstractChannel* channel);
    bool AttachAlarmInputDevice(int alarmInputID, IAbstractAlarmInput* device);
    bool AttachDecodeOutputDevice(int decodeOutputID, IAbstractDecodeOutput* device);

    // The cameras forget a deleted stream media server; the store forgot it
    // with the server's row.
    void ClearCamerasSMS(int smsID);
    void RefreshCamerasStorageServer(int storageServerID);

    // Imports a device's channels, alarm inputs or decode outputs as a group
    // named after the device; the outcome reaches the observers as one
    // record. The answer: made when the import ran, or what turned it down
    // (a store's refusal is told by the answer alone, not by the record).
    WriteAnswer ImportGroup(int deviceID, const std::string& pid, Device::DeviceCategory category, bool importFlag);

    // What an add into the group of a name made: the group (null when none
    // was found, or one to be made was not), whether the group was to be
    // made, and for each device its element or what turned it away.
    struct NamedGroupAdd
    {
        GroupRef group;
        bool made = false;
        // What turned the whole add down: a code when no group could be
        // made for it (nothing was tried), or the store's refusal.
        WriteAnswer answer;
        std::vector<CameraAdd> cameras;
        std::vector<AlarmInputAdd> alarmInputs;
        std::vector<DecodeOutputAdd> decodeOutputs;
    };
    // The devices (each with whether it becomes a sub-system element) at the
    // end of the group of that name, made at the end of the groups when none
    // has it, each kind as the limits and the duplicate rule let in: the new
    // group's row and every element in one write. All of it is stored and
    // then in memory and told, or, refused, nothing (each device let in
    // gets the refusal).
    NamedGroupAdd AddToNamedGroup(const std::string& name,
                                  const std::vector<std::pair<IAbstractChannel*, bool>>& channels,
                                  const std::vector<std::pair<IAbstractDecodeOutput*, bool>>& decodeOutputs,
                                  const std::vector<std::pair<IAbstractAlarmInput*, bool>>& alarmInputs);

private:
    template <class Element>
    Base::CScopedRefptr<Element> FindElement(const ElementKind<Element>& kind, GroupRef* group, int elementID) const;
    template <class Element>
    bool GetGroupElement(const ElementKind<Element>& kind, GroupRef& group, Base::CScopedRefptr<Element>& element,
                         int groupID, int elementID) const;
    template <class Element>
    WriteAnswer MoveElement(const ElementKind<Element>& kind, int elementID, int sourceGroupID, int targetGroupID,
                            int position);
    template <class Element>
    WriteAnswer DeleteElement(const ElementKind<Element>& kind, int elementID);
    template <class Element>
    WriteAnswer DeleteElementFromGroup(const ElementKind<Element>& kind, int groupID, int elementID);
    template <class Count>
    unsigned SumOverGroups(Count count) const;

    // Each import below gets the store's refusal it met in refused.
    bool ImportDevice(int deviceID, const std::string& pid, Device::DeviceCategory category, bool importFlag,
                      StoreResult& refused);
    bool ImportEncodeDevice(IAbstractEncodeDeviceManager* manager, int deviceID, const std::string& pid, bool flag,
                            StoreResult& refused);
    bool ImportDecodeDevice(IAbstractDecodeDeviceManager* manager, int deviceID, const std::string& pid,
                            StoreResult& refused);
    bool ImportCascadingServer(IAbstractCascadingServerManager* manager, int serverID, StoreResult& refused);
    bool ImportSubsystemChannels(IAbstractCascadingServerManager* manager, int subsystemID, const std::string& pid,
                                 StoreResult& refused);
    bool ImportSubsystemDecodeOutputs(IAbstractCascadingServerManager* manager, int subsystemID, const std::string& pid,
                                      StoreResult& refused);
    // One device's resources, fetched from its manager, and its record.
    struct DeviceImport;
    // Puts the device's resources into the group named after the device
    // (AddToNamedGroup): all of it is stored, or nothing (the import's
    // failure, with the store's refusal in refused). Every resource no
    // element keeps is handed back; the record is posted. False when the
    // store refused it or no group could be made for it.
    bool Import(DeviceImport& import, StoreResult& refused);

    // The row of a new group of that name: its ID past the table's largest.
    // The caller holds m_addMutex until the group is in the list.
    WriteAnswer NewGroupRow(const std::string& name, GroupingInfo& row) const;
    // Under the write lock: the groups' IDs in their order with a new one at pos.
    std::vector<int> OrderWithLocked(int id, unsigned pos) const;
    // Under the write lock: the stored group joins the list at pos.
    void InsertLocked(const GroupRef& group, unsigned pos);
    void PostGroupAdded(int groupID);
    // Under the lock: every group's place and its elements' places.
    std::vector<GroupingSession::GroupOrder> OrdersLocked() const;

    // The elements by device-side ID and PID, as of one EntityRevision.
    struct DeviceIndex;
    std::shared_ptr<const DeviceIndex> CurrentDeviceIndex() const;

    std::map<int, GroupRef> m_byID;
    std::list<GroupRef> m_inOrder;
    CEntityLock m_lock;
    mutable std::mutex m_deviceIndexMutex;
    mutable std::shared_ptr<const DeviceIndex> m_deviceIndex;
    bool m_loaded;
    // Keeps two adds from passing the name and count checks or drawing the same ID together.
    std::mutex m_addMutex;
    CObserverList<IGroupManagerObserver> m_observers;
    // Declared last, so that it goes first: its destruction waits for a
    // notification that is running on another thread before the list goes.
    Base::CScopedRunnableMethodFactory<CGroupManager> m_factory;
};

// The one group manager, created on first use; never null.
CGroupManager* GetGroupManager();

} // namespace orka6300
