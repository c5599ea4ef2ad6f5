#pragma once

// The element containers of a group: the only place where elements are made
// from rows or device objects, where their rows are inserted and deleted, and
// where the order of a group's elements lives. One design, three element
// kinds; the kinds differ only in what their traits say.
//
// Invariants while no operation runs: the map and the list hold the same
// elements; the element at list position i has Sequence i in memory; each
// element's group is the container's group. An add or a delete of several
// elements, and a move within a group or into another, is one write, taken
// under the kind's lock (Traits::Mutex) and stored before memory changes;
// memory follows only when the store took it.
//
// Locks, outermost first: the group manager's add lock, the kinds' locks
// (cameras, alarm inputs, decode outputs), the group manager's lock, a
// container's lock, an element's lock, and last the connection: nothing
// takes an entity lock or a kind's lock while it holds the connection.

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
// change in between (CameraContainerTraits::Mutex).
std::recursive_mutex& CameraChangeMutex();

// What became of one device of an add: its new element, or the answer that
// refused it (the entity model's code, or the store's refusal).
struct CameraAdd
{
    Base::CScopedRefptr<CCamera> camera;
    WriteAnswer answer;
};
struct AlarmInputAdd
{
    Base::CScopedRefptr<CAlarmInputNode> alarmInput;
    WriteAnswer answer;
};
struct DecodeOutputAdd
{
    Base::CScopedRefptr<CDecodeOutputNode> decodeOutput;
    WriteAnswer answer;
};

// The devices of an add with whether each becomes a sub-system element:
// one that says it is one.
template <class Device>
std::vector<std::pair<Device*, bool>> AsTheySay(const std::vector<Device*>& devices)
{
    std::vector<std::pair<Device*, bool>> entries;
    for (Device* device : devices)
        entries.emplace_back(device, device != nullptr && device->IsSubsystemElement());
    return entries;
}

// What sets the three element kinds apart.
struct CameraContainerTraits
{
    typedef CCamera Element;
    typedef IAbstractChannel Device;
    typedef CameraInfo Row;
    typedef CameraAdd Added;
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
    static std::recursive_mutex& Mutex() { return CameraChangeMutex(); }
    static Base::CScopedRefptr<CCamera>& Made(Added& added) { return added.camera; }
    static int AbsID(const Element& element);
    static int DeviceID(const Device& device);
    // Whether the device can be a sub-system element (its sub-system face).
    static bool HasSubsystemFace(Device* device);
    // The row's name, device-side ID and PID (its other columns are set).
    static void FillRow(Row& row, Device* device);
    static Element* Make(const Row& row, Device* device, CGroup* group);
    static StoreResult InsertRow(const Row& row);
    static StoreResult UpdateSequence(int sequence, int id);
    static StoreResult UpdateGroupID(int groupID, int id);
    static StoreResult DeleteRow(int id);
    static int MaxRowID();
    static void ForgetRights(int id);
    static void AfterAdd(Base::CScopedRefptr<CCamera>& camera);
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
    typedef AlarmInputNodeInfo Row;
    typedef AlarmInputAdd Added;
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
    static std::recursive_mutex& Mutex();
    static Base::CScopedRefptr<CAlarmInputNode>& Made(Added& added) { return added.alarmInput; }
    static int AbsID(const Element& element);
    static int DeviceID(const Device& device);
    static bool HasSubsystemFace(Device*) { return false; }
    static void FillRow(Row& row, Device* device);
    static Element* Make(const Row& row, Device* device, CGroup* group);
    static StoreResult InsertRow(const Row& row);
    static StoreResult UpdateSequence(int sequence, int id);
    static StoreResult UpdateGroupID(int groupID, int id);
    static StoreResult DeleteRow(int id);
    static int MaxRowID();
    static void ForgetRights(int) {}
    static void AfterAdd(Base::CScopedRefptr<CAlarmInputNode>&) {}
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
    typedef DecodeOutputNodeInfo Row;
    typedef DecodeOutputAdd Added;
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
    static std::recursive_mutex& Mutex();
    static Base::CScopedRefptr<CDecodeOutputNode>& Made(Added& added) { return added.decodeOutput; }
    static int AbsID(const Element& element);
    static int DeviceID(const Device& device);
    static bool HasSubsystemFace(Device* device);
    static void FillRow(Row& row, Device* device);
    static Element* Make(const Row& row, Device* device, CGroup* group);
    static StoreResult InsertRow(const Row& row);
    static StoreResult UpdateSequence(int sequence, int id);
    static StoreResult UpdateGroupID(int groupID, int id);
    static StoreResult DeleteRow(int id);
    static int MaxRowID();
    static void ForgetRights(int) {}
    static void AfterAdd(Base::CScopedRefptr<CDecodeOutputNode>&) {}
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
    typedef typename Traits::Added Added;
    typedef Base::CScopedRefptr<Element> ElementRef;

    // Every limit of a kind: in one group, and in all groups together.
    static const unsigned kMaxPerGroup = 64;

    explicit CElementContainer(CGroup* group);
    ~CElementContainer();

    // One element: its row first, then memory (an element the store keeps stays).
    WriteAnswer Delete(int id);
    // Every element's row in one write, then memory.
    WriteAnswer DeleteAll();
    // Memory only, once the store let the rows go (with their group's).
    void DropAll();
    ElementRef Get(int id) const;
    // First element (in map order) with this device-side ID, whatever its PID.
    ElementRef FindByAbsID(int absID) const;
    // First element (in list order) with this device-side ID and PID.
    ElementRef FindByAbsIDAndPID(int absID, const std::string& pid) const;
    unsigned GetCount() const;
    bool GetList(std::vector<ElementRef>& list) const;
    // The elements' IDs in their order.
    std::vector<int> Order() const;
    // A move within the group: the new order is stored first, in one write;
    // refused, the order stays as it was.
    WriteAnswer MoveTo(int id, int position);
    // A move into the target's group at the position (-1: the end): the
    // element's group and both orders are stored first, in one write, then
    // memory follows; refused, the element stays where it was. The caller
    // checked the target's limits and the duplicate rule.
    WriteAnswer MoveInto(CElementContainer& target, int id, int position);
    void ReleaseAll();

    // An add of several devices, in steps that an import joins with the
    // other kinds' and its group's row in one savepoint. The caller holds
    // the kind's lock (Traits::Mutex) from the plan until the place.
    struct AddPlan
    {
        // A device the add lets in: where it is in the caller's list, and its row.
        struct Placed
        {
            std::size_t index;
            Device* device;
            typename Traits::Row row;
        };
        // One a device: what turned it down, and its element once placed.
        std::vector<Added> results;
        std::vector<Placed> placed;
        // The elements when planned, and where the new ones go among them.
        std::vector<ElementRef> present;
        unsigned pos = 0;
    };
    // Lets each device in as the limits and the duplicate rule allow and
    // gives it its row, from the position on (-1: at the end); each device
    // given with true becomes a sub-system element. Those turned away get
    // their answer (1 when the table's largest ID cannot be read).
    AddPlan PlanAdd(const std::vector<std::pair<Device*, bool>>& devices, int position) const;
    // The plan's rows and the places of the elements after them, run inside
    // the caller's savepoint.
    static StoreResult StoreAdd(const AddPlan& plan);
    // After the store took StoreAdd: the elements in memory, bound to their
    // devices, and told.
    void PlaceAdd(AddPlan& plan);
    // The store refused StoreAdd: each device let in gets its refusal.
    static void RefuseAdd(AddPlan& plan, const StoreResult& refused);
    // The whole add in one write: all the limits let in, or none when the
    // store refuses it. The last code turned away is left as the last error.
    std::vector<Added> Add(const std::vector<std::pair<Device*, bool>>& devices, int position);

    CElementContainer(const CElementContainer&) = delete;
    CElementContainer& operator=(const CElementContainer&) = delete;

protected:
    // Appends an element read from a row; before the container is shared.
    void AppendLoaded(Element* element);
    // Takes the element out of memory and destroys it; deleteRow: its row
    // goes first (a row the store keeps keeps the element).
    WriteAnswer Remove(int id, bool deleteRow);
    // Takes a deleted element's binding, validity and what other stores keep
    // of it, and notifies; its row is gone.
    void Destroy(const ElementRef& element);
    void PostChange(int kind, int id, int position) const;
    // Renumbers the list from 0; the caller holds the lock.
    void RenumberLocked();
    // Each ID's row gets its place in the order; run inside the caller's savepoint.
    static StoreResult WriteOrder(const std::vector<int>& order);
    // Memory only, under the kind's lock, once the store took the move: the
    // element out of the list, and into it at the position (-1: the end).
    ElementRef Take(int id);
    void Put(const ElementRef& element, int position);

    CGroup* const m_group;
    std::map<int, ElementRef> m_byID;
    std::list<ElementRef> m_inOrder;
    CEntityLock m_lock;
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
    WriteAnswer MoveCameraTo(int id, int position) { return MoveTo(id, position); }
};

// Every kind's lock, in the kinds' order: for a write that changes a whole
// group (its delete, an import, the orders at unload), so that no element is
// added to it, moved or deleted meanwhile.
struct CElementKindsLock
{
    std::lock_guard<std::recursive_mutex> cameras{CameraContainerTraits::Mutex()};
    std::lock_guard<std::recursive_mutex> alarmInputs{AlarmInputContainerTraits::Mutex()};
    std::lock_guard<std::recursive_mutex> decodeOutputs{DecodeOutputContainerTraits::Mutex()};
};

class CAlarmInputNodeContainer : public CElementContainer<AlarmInputContainerTraits>
{
public:
    using CElementContainer::CElementContainer;

    // The group's rows as the database holds them, in their order.
    void Load(const std::vector<AlarmInputNodeInfo>& rows);
    Base::CScopedRefptr<CAlarmInputNode> AddAlarmInput(IAbstractAlarmInput* device, int position,
                                                       WriteAnswer* answer = nullptr);
    // The devices from the position on, in one write (as AddCameras).
    std::vector<AlarmInputAdd> AddAlarmInputs(const std::vector<IAbstractAlarmInput*>& devices, int position);
    bool AddAlarmInputs(std::vector<int>& newIDs, const std::vector<IAbstractAlarmInput*>& devices);
    WriteAnswer DeleteAlarmInput(int id) { return Delete(id); }
    Base::CScopedRefptr<CAlarmInputNode> GetAlarmInput(int id) const { return Get(id); }
    Base::CScopedRefptr<CAlarmInputNode> FindAlarmInput(int absID, const std::string& pid) const
    {
        return FindByAbsIDAndPID(absID, pid);
    }
    Base::CScopedRefptr<CAlarmInputNode> FindAlarmInputByAbsID(int absID) const { return FindByAbsID(absID); }
    bool GetAlarmInputList(std::vector<Base::CScopedRefptr<CAlarmInputNode>>& list) const { return GetList(list); }
    WriteAnswer MoveAlarmInputTo(int id, int position) { return MoveTo(id, position); }
};

class CDecodeOutputNodeContainer : public CElementContainer<DecodeOutputContainerTraits>
{
public:
    using CElementContainer::CElementContainer;

    // The group's rows as the database holds them, in their order.
    void Load(const std::vector<DecodeOutputNodeInfo>& rows);
    // An output of a matrix decoding sub-system becomes a sub-system element.
    Base::CScopedRefptr<CDecodeOutputNode> AddDecodeOutput(IAbstractDecodeOutput* device, int position,
                                                           WriteAnswer* answer = nullptr);
    Base::CScopedRefptr<CSubsystemDecodeOutputNode>
    AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device, int position, WriteAnswer* answer = nullptr);
    bool AddDecodeOutputs(std::vector<int>& newIDs, const std::vector<IAbstractDecodeOutput*>& devices);
    WriteAnswer DeleteDecodeOutput(int id) { return Delete(id); }
    Base::CScopedRefptr<CDecodeOutputNode> GetDecodeOutput(int id) const { return Get(id); }
    Base::CScopedRefptr<CDecodeOutputNode> FindDecodeOutputByAbsID(int absID) const { return FindByAbsID(absID); }
    bool GetDecodeOutputList(std::vector<Base::CScopedRefptr<CDecodeOutputNode>>& list) const { return GetList(list); }
    WriteAnswer MoveDecodeOutputTo(int id, int position) { return MoveTo(id, position); }
};

} // namespace orka6300
