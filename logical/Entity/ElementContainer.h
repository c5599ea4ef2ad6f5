#pragma once

// The element containers of a group: the only place where elements are made
// from rows or device objects, where their rows are inserted and deleted, and
// where the order of a group's elements lives. One design, three element
// kinds; the kinds differ only in what their traits say.
//
// Invariants while no operation runs: the map and the list hold the same
// elements; the element at list position i has Sequence i in memory; each
// element's group is the container's group. The cameras' rows are changed
// first: an add, delete or move of cameras (with the renumbering it brings)
// is written in one write, and memory follows only when the store took it;
// the other kinds' Sequence columns are written only by SaveSequences.

#include <list>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Base/RefCounted.h"
#include "logical/Common/EntityDBStruct.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Entity/Entity.h"
#include "logical/Entity/EntityObservers.h"

namespace orka6300 {

class CGroup;
class CCamera;
class CSubsystemCamera;
class CAlarmInputNode;
class CDecodeOutputNode;
class CSubsystemDecodeOutputNode;
class IAbstractChannel;
class IAbstractSubsystemChannel;
class IAbstractAlarmInput;
class IAbstractDecodeOutput;
class IAbstractSubsystemDecodeOutput;

// Deletes a camera's row, then the users' rights on it; refused (rights
// kept) when the store refused the row's delete.
StoreResult DeleteCameraRow(int id);

// The cameras' adds, deletes and moves run one at a time across all groups:
// each reads the order it writes, and the new ID (largest + 1), with no other
// change in between. Taken before the group manager's and the containers'
// locks.
std::recursive_mutex& CameraChangeMutex();

// What sets the three element kinds apart.
struct CameraContainerTraits
{
    typedef CCamera Element;
    typedef IAbstractChannel Device;
    enum
    {
        kAdded = 1,
        kRemoved = 2,
        kMoved = 3,
        kTotalFullCode = 201,
        kDuplicateCode = 204,
        kNotFoundCode = 207,
        kGroupFullCode = 212,
        kParamSlot = 0,          // the notification field that carries the ID
        kPutReportsAppended = 0, // a put at -1 is reported with position -1
    };
    static bool IsTotalFull();
    static int AbsID(const Element& element);
    static StoreResult DeleteRow(int id);
    static int MaxRowID();
    static void ForgetRights(int id);
    static void AfterDestroy(int groupID, int id);
    // What an import of this kind counts over the installation and records.
    typedef AbstractChannelStruct Info;
    static unsigned TotalCount();
    static Info Describe(Device* device);
    static std::vector<int>& Imported(IGroupManagerObserver::Param& record) { return record.importedCameras; }
    static std::vector<Info>& Failed(IGroupManagerObserver::Param& record) { return record.failedCameras; }
};

struct AlarmInputContainerTraits
{
    typedef CAlarmInputNode Element;
    typedef IAbstractAlarmInput Device;
    enum
    {
        kAdded = 4,
        kRemoved = 5,
        kMoved = 6,
        kTotalFullCode = 202,
        kDuplicateCode = 205,
        kNotFoundCode = 208,
        kGroupFullCode = 213,
        kParamSlot = 1,
        kPutReportsAppended = 1,
    };
    static bool IsTotalFull();
    static int AbsID(const Element& element);
    static StoreResult DeleteRow(int id);
    static int MaxRowID();
    static void ForgetRights(int) {}
    static void AfterDestroy(int, int) {}
    // What an import of this kind counts over the installation and records.
    typedef AbstractAlarmInputStruct Info;
    static unsigned TotalCount();
    static Info Describe(Device* device);
    static std::vector<int>& Imported(IGroupManagerObserver::Param& record) { return record.importedAlarmInputs; }
    static std::vector<Info>& Failed(IGroupManagerObserver::Param& record) { return record.failedAlarmInputs; }
};

struct DecodeOutputContainerTraits
{
    typedef CDecodeOutputNode Element;
    typedef IAbstractDecodeOutput Device;
    enum
    {
        kAdded = 7,
        kRemoved = 8,
        kMoved = 9,
        kTotalFullCode = 203,
        kDuplicateCode = 206,
        kNotFoundCode = 209,
        kGroupFullCode = 214,
        kParamSlot = 2,
        kPutReportsAppended = 1,
    };
    static bool IsTotalFull();
    static int AbsID(const Element& element);
    static StoreResult DeleteRow(int id);
    static int MaxRowID();
    static void ForgetRights(int) {}
    static void AfterDestroy(int, int) {}
    // What an import of this kind counts over the installation and records.
    typedef AbstractDecodeOutputStruct Info;
    static unsigned TotalCount();
    static Info Describe(Device* device);
    static std::vector<int>& Imported(IGroupManagerObserver::Param& record) { return record.importedDecodeOutputs; }
    static std::vector<Info>& Failed(IGroupManagerObserver::Param& record) { return record.failedDecodeOutputs; }
};

template <class Traits>
class CElementContainer
{
public:
    typedef typename Traits::Element Element;
    typedef typename Traits::Device Device;
    typedef Base::CScopedRefptr<Element> ElementRef;

    // Every limit of a kind: in one group, and in all groups together.
    static const unsigned kMaxPerGroup = 64;

    explicit CElementContainer(CGroup* group);
    ~CElementContainer();

    WriteAnswer CanAdd() const;
    WriteAnswer Delete(int id);
    bool DeleteAll();
    ElementRef Get(int id) const;
    // First element (in map order) with this device-side ID, whatever its PID.
    ElementRef FindByAbsID(int absID) const;
    // First element (in list order) with this device-side ID and PID.
    ElementRef FindByAbsIDAndPID(int absID, const std::string& pid) const;
    unsigned GetCount() const;
    bool GetList(std::vector<ElementRef>& list) const;
    ElementRef Take(int id);
    WriteAnswer Put(const ElementRef& element, int position);
    WriteAnswer MoveTo(int id, int position);
    void SaveSequences() const;
    void ReleaseAll();

    CElementContainer(const CElementContainer&) = delete;
    CElementContainer& operator=(const CElementContainer&) = delete;

protected:
    // Appends an element read from a row; before the container is shared.
    void AppendLoaded(Element* element);
    // The shared steps of an add: under the write lock, refuse a device object
    // already bound to an element of this container, clamp the position, draw
    // the new ID, make the element with make(id, position), insert it and
    // renumber, with the element's row stored by store(element) before it is
    // inserted. Empty when refused, with answer: the duplicate code, 1 when
    // the table's largest ID cannot be read (a new ID could then collide with
    // a row), or the store's refusal (the container as it was).
    template <class Make, class Store>
    ElementRef InsertNew(Device* device, int position, int& newPosition, Make make, Store store, WriteAnswer& answer);
    // Adds each non-null device with add(device); newIDs gets the new IDs in
    // the devices' order, -1 where nothing was added.
    template <class Add>
    bool AddEach(std::vector<int>& newIDs, const std::vector<Device*>& devices, Add add)
    {
        newIDs.assign(devices.size(), -1);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (devices[i] == nullptr)
                continue;
            ElementRef element = add(devices[i]);
            if (element)
                newIDs[i] = element->GetID();
        }
        return true;
    }
    // Takes a deleted element's binding, validity and row, and notifies.
    // rowDeleted: the store has let the row go already.
    void Destroy(const ElementRef& element, bool rowDeleted);
    void PostChange(int kind, int id, int position) const;
    // Renumbers the list from 0; the caller holds the lock.
    void RenumberLocked();

    CGroup* const m_group;
    std::map<int, ElementRef> m_byID;
    std::list<ElementRef> m_inOrder;
    CEntityLock m_lock;
};

// What became of one channel of an add: its new camera, or the answer that
// refused it (the entity model's code, or the store's refusal).
struct CameraPlacement;

struct CameraAdd
{
    Base::CScopedRefptr<CCamera> camera;
    WriteAnswer answer;
};

class CCameraContainer : public CElementContainer<CameraContainerTraits>
{
public:
    using CElementContainer::CElementContainer;

    // The group's rows as the database holds them, in their order.
    void Load(const std::vector<CameraInfo>& rows);
    Base::CScopedRefptr<CCamera> AddCamera(IAbstractChannel* channel, int position, WriteAnswer* answer = nullptr);
    Base::CScopedRefptr<CSubsystemCamera> AddSubsystemCamera(IAbstractSubsystemChannel* channel, int position,
                                                             WriteAnswer* answer = nullptr);
    bool AddCameras(std::vector<int>& newIDs, const std::vector<IAbstractChannel*>& channels);
    // Adds the channels in their order from the position on (-1: at the
    // end), each as the limits and the duplicate rule allow, in one write:
    // all of them are stored and added, or, when the store refuses, none
    // (each with the store's refusal). A sub-system channel becomes a
    // sub-system camera. The last refusal's code is left as the last error.
    std::vector<CameraAdd> AddCameras(const std::vector<IAbstractChannel*>& channels, int position);
    WriteAnswer DeleteCamera(int id);
    WriteAnswer DeleteAllCameras();
    Base::CScopedRefptr<CCamera> GetCamera(int id) const { return Get(id); }
    Base::CScopedRefptr<CCamera> FindCamera(int channelID, const std::string& pid) const
    {
        return FindByAbsIDAndPID(channelID, pid);
    }
    Base::CScopedRefptr<CCamera> FindCameraByChannelID(int channelID) const { return FindByAbsID(channelID); }
    bool GetCameraList(std::vector<Base::CScopedRefptr<CCamera>>& list) const { return GetList(list); }
    // The cameras forget a deleted stream media server (memory only: its
    // delete cleared them in the store).
    void ClearSMS(int smsID);
    void RefreshStorageServer(int storageServerID);
    // In memory only: a move between groups stores the camera's group and
    // both orders first (CGroupManager).
    Base::CScopedRefptr<CCamera> TakeCamera(int id) { return Take(id); }
    WriteAnswer PutCamera(const Base::CScopedRefptr<CCamera>& camera, int position) { return Put(camera, position); }
    WriteAnswer MoveCameraTo(int id, int position);
    // The cameras' IDs in their order.
    std::vector<int> Order() const;

private:
    // Each channel with whether it becomes a sub-system camera.
    std::vector<CameraAdd> AddChannels(const std::vector<std::pair<IAbstractChannel*, bool>>& channels, int position);
    // Puts the cameras of the stored rows into the list from pos on.
    void InsertStored(const std::vector<CameraPlacement>& placed, unsigned pos, std::vector<CameraAdd>& results);
};

// Writes the order of a group's cameras: each ID's row gets its place.
StoreResult WriteCameraOrder(const std::vector<int>& order);

class CAlarmInputNodeContainer : public CElementContainer<AlarmInputContainerTraits>
{
public:
    using CElementContainer::CElementContainer;

    // The group's rows as the database holds them, in their order.
    void Load(const std::vector<AlarmInputNodeInfo>& rows);
    Base::CScopedRefptr<CAlarmInputNode> AddAlarmInput(IAbstractAlarmInput* device, int position,
                                                       WriteAnswer* answer = nullptr);
    bool AddAlarmInputs(std::vector<int>& newIDs, const std::vector<IAbstractAlarmInput*>& devices);
    WriteAnswer DeleteAlarmInput(int id) { return Delete(id); }
    Base::CScopedRefptr<CAlarmInputNode> GetAlarmInput(int id) const { return Get(id); }
    Base::CScopedRefptr<CAlarmInputNode> FindAlarmInput(int absID, const std::string& pid) const
    {
        return FindByAbsIDAndPID(absID, pid);
    }
    Base::CScopedRefptr<CAlarmInputNode> FindAlarmInputByAbsID(int absID) const { return FindByAbsID(absID); }
    bool GetAlarmInputList(std::vector<Base::CScopedRefptr<CAlarmInputNode>>& list) const { return GetList(list); }
    Base::CScopedRefptr<CAlarmInputNode> TakeAlarmInput(int id) { return Take(id); }
    WriteAnswer PutAlarmInput(const Base::CScopedRefptr<CAlarmInputNode>& element, int position)
    {
        return Put(element, position);
    }
    WriteAnswer MoveAlarmInputTo(int id, int position) { return MoveTo(id, position); }
};

class CDecodeOutputNodeContainer : public CElementContainer<DecodeOutputContainerTraits>
{
public:
    using CElementContainer::CElementContainer;

    // The group's rows as the database holds them, in their order.
    void Load(const std::vector<DecodeOutputNodeInfo>& rows);
    Base::CScopedRefptr<CDecodeOutputNode> AddDecodeOutput(IAbstractDecodeOutput* device, int position,
                                                           WriteAnswer* answer = nullptr);
    Base::CScopedRefptr<CSubsystemDecodeOutputNode>
    AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device, int position, WriteAnswer* answer = nullptr);
    bool AddDecodeOutputs(std::vector<int>& newIDs, const std::vector<IAbstractDecodeOutput*>& devices);
    WriteAnswer DeleteDecodeOutput(int id) { return Delete(id); }
    Base::CScopedRefptr<CDecodeOutputNode> GetDecodeOutput(int id) const { return Get(id); }
    Base::CScopedRefptr<CDecodeOutputNode> FindDecodeOutputByAbsID(int absID) const { return FindByAbsID(absID); }
    bool GetDecodeOutputList(std::vector<Base::CScopedRefptr<CDecodeOutputNode>>& list) const { return GetList(list); }
    Base::CScopedRefptr<CDecodeOutputNode> TakeDecodeOutput(int id) { return Take(id); }
    WriteAnswer PutDecodeOutput(const Base::CScopedRefptr<CDecodeOutputNode>& element, int position)
    {
        return Put(element, position);
    }
    WriteAnswer MoveDecodeOutputTo(int id, int position) { return MoveTo(id, position); }
};

} // namespace orka6300
