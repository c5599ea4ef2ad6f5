/*
 * Holds the groups in a map by ID and in a list by place, and keeps the two in step under one
 * read-write lock. Adding, deleting or reordering a group writes to the store first, then changes
 * memory, then queues a notice for the observers. Look-ups hand out counted references, so a
 * caller can go on using a group or element after the lock is gone. Element operations share a few
 * templates, steered by one table of member pointers for each kind, and end in a method of the
 * group concerned. Device-side look-ups use a cached index that is rebuilt when the entity
 * revision has moved on. Load fills the containers from the store, and Unload stores the order and
 * empties them, after which Load can run again.
 */
#include "logical/Entity/GroupManager.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>

#include "Base/Log.h"
#include "logical/Common/RowField.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Entity/DatabaseSession/AlarmInputNodeSession.h"
#include "logical/Entity/DatabaseSession/CameraSession.h"
#include "logical/Entity/DatabaseSession/DecodeOutputNodeSession.h"
#include "logical/Entity/DatabaseSession/GroupingSession.h"
#include "logical/Entity/EntityServices.h"

namespace orka6300 {

// Lets one template body serve cameras, alarm inputs and decode outputs: the CGroup methods and
// answer codes that differ between the kinds are data here, and the templates call through the
// member pointers.
template <class Element>
struct ElementKind
{
    typedef Base::CScopedRefptr<Element> Ref;

    Ref (CGroup::*get)(int) const;
    // Takes the device-side number that key returns, not the element's own ID that get takes.
    // MoveElement pairs the two to detect duplicates.
    Ref (CGroup::*findByKey)(int) const;
    int (Element::*key)() const;
    unsigned (CGroup::*count)() const;
    // moveTo changes the place inside one group; moveInto hands the element over to another group.
    WriteAnswer (CGroup::*moveTo)(int, int);
    WriteAnswer (CGroup::*moveInto)(CGroup&, int, int);
    WriteAnswer (CGroup::*remove)(int);
    // The kind's lock: a move runs alone among the kind's changes.
    std::recursive_mutex& (*mutex)();
    // These three codes are what the templates answer for this kind, so a caller can tell from the
    // code which kind failed.
    int notFoundCode;
    int duplicateCode;
    int groupFullCode;
};

namespace {

// The values are matched to the fields of ElementKind by position, so a field added or reordered
// there has to be changed in all three tables. The three codes at the end are all ints, and
// swapping them would compile without complaint. For cameras 207 is not found, 204 duplicate and
// 212 group full.
const ElementKind<CCamera> kCameraKind = {&CGroup::GetCamera,
                                          &CGroup::FindCameraByChannelID,
                                          &CCamera::GetChannelID,
                                          &CGroup::GetCameraCount,
                                          &CGroup::MoveCameraTo,
                                          &CGroup::MoveCameraInto,
                                          &CGroup::DeleteCamera,
                                          &CameraContainerTraits::Mutex,
                                          207,
                                          204,
                                          212};

const ElementKind<CAlarmInputNode> kAlarmInputKind = {&CGroup::GetAlarmInput,
                                                      &CGroup::FindAlarmInputByAbsID,
                                                      &CAlarmInputNode::GetAbsAlarmInputID,
                                                      &CGroup::GetAlarmInputCount,
                                                      &CGroup::MoveAlarmInputTo,
                                                      &CGroup::MoveAlarmInputInto,
                                                      &CGroup::DeleteAlarmInput,
                                                      &AlarmInputContainerTraits::Mutex,
                                                      208,
                                                      205,
                                                      213};

const ElementKind<CDecodeOutputNode> kDecodeOutputKind = {&CGroup::GetDecodeOutput,
                                                          &CGroup::FindDecodeOutputByAbsID,
                                                          &CDecodeOutputNode::GetAbsDecodeOutputID,
                                                          &CGroup::GetDecodeOutputCount,
                                                          &CGroup::MoveDecodeOutputTo,
                                                          &CGroup::MoveDecodeOutputInto,
                                                          &CGroup::DeleteDecodeOutput,
                                                          &DecodeOutputContainerTraits::Mutex,
                                                          209,
                                                          206,
                                                          214};

// Turns a requested place into a valid insertion point from 0 to count. A negative position
// becomes a huge unsigned number and so lands at the end: with count 5, position 2 gives 2, while
// 5, 9 and -1 all give 5.
unsigned ClampPosition(int position, std::size_t count)
{
    return static_cast<unsigned>(position) < count ? static_cast<unsigned>(position) : static_cast<unsigned>(count);
}

// Gives the groups the places 0, 1, 2 and so on in list order. Both callers hold the manager's
// write lock, since the list and the sequences have to change together.
void RenumberGroups(const std::list<CGroupManager::GroupRef>& groups)
{
    int n = 0;
    for (const CGroupManager::GroupRef& group : groups)
        group->SetSequence(n++);
}

} // namespace

// The fast path is a single acquire load, which pairs with the release store below, so a thread
// that sees the pointer also sees the finished object. The mutex is needed only until the instance
// has been published.
CGroupManager* GetGroupManager()
{
    static std::unique_ptr<CGroupManager> manager;
    static std::mutex mutex;
    static std::atomic<CGroupManager*> instance{nullptr};
    CGroupManager* p = instance.load(std::memory_order_acquire);
    if (p == nullptr) {
        std::lock_guard<std::mutex> lock(mutex);
        // Checked again under the mutex: two threads may both have loaded null, and the second
        // must take the first one's manager instead of making another.
        if (!manager) {
            manager.reset(new CGroupManager());
            instance.store(manager.get(), std::memory_order_release);
        }
        p = manager.get();
    }
    return p;
}

CGroupManager::CGroupManager() : m_loaded(false), m_factory(this) {}

CGroupManager::~CGroupManager() = default;

// Loads once until Unload. The database is queried without the manager's lock, so readers are not
// held up meanwhile; the price is that two threads can both query, which the second check of
// m_loaded settles.
void CGroupManager::Load()
{
    {
        CEntityReadGuard guard(m_lock);
        if (m_loaded)
            return;
    }
    std::vector<GroupingInfo> rows;
    GroupingSession::Query(rows);
    // Every group's elements in one query a kind, not three queries a group.
    std::unordered_map<int, CGroup::ElementRows> elements;
    {
        std::vector<CameraInfo> cameras;
        CameraSession::QueryAll(cameras);
        // Rows are sorted by their GroupID, whether or not such a group exists. Elements whose
        // GroupID matches no group row are never picked up below.
        for (CameraInfo& row : cameras)
            elements[row.GroupID].cameras.push_back(std::move(row));
        std::vector<AlarmInputNodeInfo> alarmInputs;
        AlarmInputNodeSession::QueryAll(alarmInputs);
        for (AlarmInputNodeInfo& row : alarmInputs)
            elements[row.GroupID].alarmInputs.push_back(std::move(row));
        std::vector<DecodeOutputNodeInfo> decodeOutputs;
        DecodeOutputNodeSession::QueryAll(decodeOutputs);
        for (DecodeOutputNodeInfo& row : decodeOutputs)
            elements[row.GroupID].decodeOutputs.push_back(std::move(row));
    }

    CEntityWriteGuard guard(m_lock);
    // Another thread may have finished loading while this one was querying. Its groups stand and
    // the rows read here are dropped.
    if (m_loaded)
        return;
    int n = 0;
    for (const GroupingInfo& row : rows) {
        const auto found = elements.find(row.ID);
        // A group without element rows has no entry in the map and gets a null pointer instead of
        // an empty set. The rows are owned by the local map, which outlives the constructor call.
        GroupRef group(
            new CGroup(row.ID, FieldText(row.Name), row.Sequence, found == elements.end() ? nullptr : &found->second));
        if (m_byID.emplace(row.ID, group).second)
            m_inOrder.push_back(group);
        // Replaces the stored sequence by the running number, so gaps close: rows that arrive with
        // sequences 3, 7 and 9 get 0, 1 and 2. The order itself is the one in which the query
        // returned the rows.
        group->SetSequence(n++);
    }
    m_loaded = true;
}

// Snapshots the places for one write to the store. The caller holds the manager's lock and, in
// both uses here, the kinds' locks too, so no element changes group or place between reading one
// group and the next.
std::vector<GroupingSession::GroupOrder> CGroupManager::OrdersLocked() const
{
    std::vector<GroupingSession::GroupOrder> orders;
    for (const GroupRef& group : m_inOrder) {
        GroupingSession::GroupOrder order;
        order.id = group->GetID();
        // The place is the index in the list, taken before the push: 0 for the first group, 1 for
        // the second. The group's own sequence value is not consulted.
        order.sequence = static_cast<int>(orders.size());
        order.cameras = group->m_cameras.Order();
        order.alarmInputs = group->m_alarmInputs.Order();
        order.decodeOutputs = group->m_decodeOutputs.Order();
        orders.push_back(std::move(order));
    }
    return orders;
}

namespace {
// A refused write ends in a warning and nothing more, so that unloading and detaching go on
// regardless.
void LogOrdersKept(const StoreResult& stored)
{
    if (!stored)
        ORKA_LOG_WARN("Entity", "The order of the groups and their elements stays as last stored: %s",
                      stored.Failure().message.c_str());
}
} // namespace

// The kinds' locks come before the manager's lock, as everywhere in the lock order; taking them
// the other way round could deadlock with a move or a delete.
void CGroupManager::Unload()
{
    CElementKindsLock kinds;
    CEntityWriteGuard guard(m_lock);
    if (!m_loaded)
        return;
    // Has to come before the list is cleared and the elements are released, because the orders are
    // read from both.
    LogOrdersKept(GroupingSession::UpdateOrders(OrdersLocked()));
    m_inOrder.clear();
    for (auto& entry : m_byID) {
        GroupRef group;
        // The swap leaves the map entry null and makes this local the manager's last reference, as
        // the list is already empty. The group is therefore destroyed at the end of this pass
        // unless someone outside still holds it.
        group.swap(entry.second);
        group->ReleaseAllElements();
    }
    m_byID.clear();
    m_loaded = false;
}

// Unlike Unload, this leaves the groups in memory and m_loaded set; only their elements are
// released. A read lock is enough because neither container changes.
void CGroupManager::DetachAllDevices()
{
    CElementKindsLock kinds;
    CEntityReadGuard guard(m_lock);
    LogOrdersKept(GroupingSession::UpdateOrders(OrdersLocked()));
    for (const auto& entry : m_byID)
        entry.second->ReleaseAllElements();
}

// Runs the checks for a new group and fills in the row's ID and name; nothing is stored yet. It
// takes the manager's read lock inside the calls it makes, so the caller must not hold the write
// lock. The checks hold until the insert only because m_addMutex keeps other adds out.
WriteAnswer CGroupManager::NewGroupRow(const std::string& name, GroupingInfo& row) const
{
    if (FindGroupByName(name))
        return EntityCode(210);
    // With 255 groups one more is let in; with 256 the answer is code 200.
    if (GetGroupCount() >= kMaxGroupCount)
        return EntityCode(200);
    const int maxID = GroupingSession::GetMaxID();
    // A negative number stands for a failed query here, and no ID may be derived from it.
    if (maxID < 0)
        return EntityCode(1);
    // When no further ID can be drawn, the answer is the same code as for a full table.
    if (!SessionUtil::NextID(maxID, row.ID))
        return EntityCode(200);
    CopyToRowField(row.Name, name);
    return WriteAnswer();
}

// Builds the order to be stored while the list itself stays untouched. With groups 4, 9, 7 and a
// new ID 12 at pos 1 it returns 4, 12, 9, 7. The pos must not exceed the list's size, which
// ClampPosition ensures for AddGroup.
std::vector<int> CGroupManager::OrderWithLocked(int id, unsigned pos) const
{
    std::vector<int> order;
    for (const GroupRef& group : m_inOrder)
        order.push_back(group->GetID());
    order.insert(order.begin() + pos, id);
    return order;
}

void CGroupManager::InsertLocked(const GroupRef& group, unsigned pos)
{
    // The map decides: if the ID is already there, the list is left alone as well, so the two
    // containers never disagree.
    if (!m_byID.emplace(group->GetID(), group).second)
        return;
    SyncPostGroup(group);
    auto at = m_inOrder.begin();
    std::advance(at, pos);
    at = m_inOrder.insert(at, group);
    // Only the new group and those behind it need a new number. Inserting at pos 1 into three
    // groups gives the new one 1 and turns the old 1 and 2 into 2 and 3.
    int n = static_cast<int>(pos);
    group->SetSequence(n);
    for (++at; at != m_inOrder.end(); ++at)
        (*at)->SetSequence(++n);
}

void CGroupManager::PostGroupAdded(int groupID)
{
    IGroupManagerObserver::Param param(IGroupManagerObserver::GroupAdded);
    param.groupID = groupID;
    PostNotification(param);
}

CGroupManager::GroupRef CGroupManager::AddGroup(const std::string& text, int position, WriteAnswer* answer)
{
    // Cut to its stored form first, so that the duplicate check, the row and the group in memory
    // all use the same text.
    const std::string name = StoredText(text, kMaxNameBytes);
    // Held to the end of the add. The manager's lock alone would not do, as it is free between the
    // checks in NewGroupRow and the write lock below.
    std::lock_guard<std::mutex> serialise(m_addMutex);
    GroupingInfo row;
    if (WriteAnswer planned = NewGroupRow(name, row); !planned)
        return NotMade(answer, std::move(planned));

    CEntityWriteGuard guard(m_lock);
    // Worked out under the write lock, because the list's length must not change between clamping
    // and inserting.
    const unsigned pos = ClampPosition(position, m_inOrder.size());
    // A group the store does not keep is not added: it would be gone at the
    // next start. Its place in the order is stored with it.
    if (StoreResult stored = GroupingSession::Insert(row, OrderWithLocked(row.ID, pos)); !stored)
        return NotMade(answer, std::move(stored));
    GroupRef group(new CGroup(row.ID, name, static_cast<int>(pos)));
    InsertLocked(group, pos);
    guard.Release();
    PostGroupAdded(row.ID);
    return group;
}

WriteAnswer CGroupManager::DeleteGroup(int groupID)
{
    // No element is added to the group, moved or deleted while it goes.
    CElementKindsLock kinds;
    // Declared outside the inner block so that the group outlives its removal from both containers
    // and can still drop its elements after the manager's lock is released.
    GroupRef group;
    {
        CEntityWriteGuard guard(m_lock);
        auto found = m_byID.find(groupID);
        if (found == m_byID.end())
            return EntityCode(211);
        // Its row and its elements' rows in one write, first: a delete the
        // store refuses leaves the group and its elements as they were.
        if (StoreResult stored = GroupingSession::Delete(groupID); !stored)
            return stored;
        group = found->second;
        m_byID.erase(found);
        // Taken out of the list in the same locked section as the map, then the gap is closed:
        // deleting place 1 of 0, 1, 2 leaves 0 and 1.
        m_inOrder.remove(group);
        RenumberGroups(m_inOrder);
    }
    // Runs without the manager's lock but still under the kinds' locks, so no add, move or delete
    // of an element can slip in between.
    group->DropAllElements();
    SyncDeleteGroup(groupID);
    CDestroyEntityTask::Post(group);
    // Gives up this call's own reference before the observers are told, leaving the group's end to
    // the posted task and to whoever else still holds it.
    group = nullptr;
    IGroupManagerObserver::Param param(IGroupManagerObserver::GroupDeleted);
    param.groupID = groupID;
    PostNotification(param);
    return WriteAnswer();
}

WriteAnswer CGroupManager::SetGroupSequence(int groupID, int position)
{
    CEntityWriteGuard guard(m_lock);
    auto it = m_inOrder.begin();
    while (it != m_inOrder.end() && (*it)->GetID() != groupID)
        ++it;
    if (it == m_inOrder.end())
        return EntityCode(211);
    GroupRef group = *it;
    // Compares the position as requested, before clamping. Asking for place 9 for the last of five
    // groups is not caught here and is stored again with the order unchanged.
    if (group->GetSequence() == position)
        return WriteAnswer();
    // The new order is stored first: a move the store refuses leaves the order as it was.
    std::list<GroupRef> moved(m_inOrder);
    moved.remove(group);
    auto at = moved.begin();
    // Clamped against the list without the group, so position is the final place. Moving A to 2 in
    // A, B, C, D gives B, C, D and then B, C, A, D; position -1 gives 3, the end.
    std::advance(at, ClampPosition(position, moved.size()));
    moved.insert(at, group);
    std::vector<int> order;
    for (const GroupRef& each : moved)
        order.push_back(each->GetID());
    if (StoreResult stored = GroupingSession::UpdateOrder(order); !stored)
        return stored;
    m_inOrder.swap(moved);
    // The whole list is renumbered because a move shifts each group between the old and the new
    // place.
    RenumberGroups(m_inOrder);
    IGroupManagerObserver::Param param(IGroupManagerObserver::GroupMoved);
    param.groupID = groupID;
    // Observers get the place the group ended up at, which differs from the requested one when
    // that was out of range.
    param.sequence = group->GetSequence();
    PostNotification(param);
    return WriteAnswer();
}

// Copies references in list order, replacing what the vector held. The result is a snapshot:
// groups added or deleted later do not show in it. The answer is true even when there are no
// groups.
bool CGroupManager::GetGroupList(std::vector<GroupRef>& groups) const
{
    CEntityReadGuard guard(m_lock);
    groups.assign(m_inOrder.begin(), m_inOrder.end());
    return true;
}

// The manager's lock is held only while the groups are copied, not while their cameras are read.
// The result is therefore not one moment's state: a camera moved meanwhile can be missing or
// appear twice.
std::vector<CGroup::CameraRef> CGroupManager::GetAllCameras() const
{
    std::vector<GroupRef> groups;
    GetGroupList(groups);
    std::vector<CGroup::CameraRef> all;
    for (const GroupRef& group : groups) {
        std::vector<CGroup::CameraRef> cameras;
        group->GetCameraList(cameras);
        all.insert(all.end(), cameras.begin(), cameras.end());
    }
    return all;
}

CGroupManager::GroupRef CGroupManager::GetGroup(int groupID) const
{
    CEntityReadGuard guard(m_lock);
    auto found = m_byID.find(groupID);
    return found == m_byID.end() ? GroupRef() : found->second;
}

// Compares with the stored form of the name, so a text that is too long finds the group that was
// saved under its cut name. Walks the groups in ID order.
CGroupManager::GroupRef CGroupManager::FindGroupByName(const std::string& text) const
{
    const std::string name = StoredText(text, kMaxNameBytes);
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID) {
        if (entry.second->GetName() == name)
            return entry.second;
    }
    return nullptr;
}

// Passing a group's own ID as skipGroupID lets it keep its name, for example when a rename ends in
// the same stored text.
bool CGroupManager::IsGroupNameUsed(const std::string& text, int skipGroupID) const
{
    const std::string name = StoredText(text, kMaxNameBytes);
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID) {
        if (entry.first != skipGroupID && entry.second->GetName() == name)
            return true;
    }
    return false;
}

unsigned CGroupManager::GetGroupCount() const
{
    CEntityReadGuard guard(m_lock);
    return static_cast<unsigned>(m_byID.size());
}

// Count is a pointer to one of CGroup's count methods. The read lock spans the whole sum, so no
// group joins or leaves halfway.
template <class Count>
unsigned CGroupManager::SumOverGroups(Count count) const
{
    CEntityReadGuard guard(m_lock);
    unsigned sum = 0;
    for (const auto& entry : m_byID)
        sum += ((*entry.second).*count)();
    return sum;
}

unsigned CGroupManager::GetCameraCount() const { return SumOverGroups(&CGroup::GetCameraCount); }
unsigned CGroupManager::GetAlarmInputCount() const { return SumOverGroups(&CGroup::GetAlarmInputCount); }
unsigned CGroupManager::GetDecodeOutputCount() const { return SumOverGroups(&CGroup::GetDecodeOutputCount); }

// Goes through m_factory, which binds the queued call to this manager's lifetime.
void CGroupManager::PostNotification(const IGroupManagerObserver::Param& param)
{
    PostNotifyTask(m_factory, &CGroupManager::NotifyObservers, param);
}

void CGroupManager::NotifyObservers(const IGroupManagerObserver::Param& param)
{
    // The observers work from a local constant copy, independent of the caller's record while they
    // run.
    const IGroupManagerObserver::Param copy(param);
    m_observers.Notify(&IGroupManagerObserver::GroupManagerStateChanged, copy);
}

// Elements

CGroupManager::CameraRef CGroupManager::AddCamera(IAbstractChannel* channel, int groupID, int position)
{
    // An unknown group gives null without the channel being used. GetGroup has released the
    // manager's lock by the time it returns, so the add runs without it and can take a kind's lock
    // in the right order. The other adds below work the same way.
    GroupRef group = GetGroup(groupID);
    return group ? group->AddCamera(channel, position) : nullptr;
}

CGroup::SubsystemCameraRef CGroupManager::AddSubsystemCamera(IAbstractSubsystemChannel* channel, int groupID,
                                                             int position)
{
    GroupRef group = GetGroup(groupID);
    return group ? group->AddSubsystemCamera(channel, position) : nullptr;
}

CGroupManager::AlarmInputRef CGroupManager::AddAlarmInput(IAbstractAlarmInput* device, int groupID, int position)
{
    GroupRef group = GetGroup(groupID);
    return group ? group->AddAlarmInput(device, position) : nullptr;
}

CGroupManager::DecodeOutputRef CGroupManager::AddDecodeOutput(IAbstractDecodeOutput* device, int groupID, int position)
{
    GroupRef group = GetGroup(groupID);
    return group ? group->AddDecodeOutput(device, position) : nullptr;
}

CGroup::SubsystemDecodeOutputRef CGroupManager::AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device,
                                                                         int groupID, int position)
{
    GroupRef group = GetGroup(groupID);
    return group ? group->AddSubsystemDecodeOutput(device, position) : nullptr;
}

// Finds an element when its group is not known, by asking the groups in ID order until one has it.
// The optional group is written only on a hit, together with the element, so the pair belongs
// together under the one lock.
template <class Element>
Base::CScopedRefptr<Element> CGroupManager::FindElement(const ElementKind<Element>& kind, GroupRef* group,
                                                        int elementID) const
{
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID) {
        Base::CScopedRefptr<Element> element = ((*entry.second).*kind.get)(elementID);
        if (element) {
            if (group)
                *group = entry.second;
            return element;
        }
    }
    return nullptr;
}

// Looks in one given group only. When the group is unknown, neither output is touched; when the
// group exists but lacks the element, group is set and element becomes null although the answer is
// false.
template <class Element>
bool CGroupManager::GetGroupElement(const ElementKind<Element>& kind, GroupRef& group,
                                    Base::CScopedRefptr<Element>& element, int groupID, int elementID) const
{
    CEntityReadGuard guard(m_lock);
    auto found = m_byID.find(groupID);
    if (found == m_byID.end())
        return false;
    group = found->second;
    element = ((*group).*kind.get)(elementID);
    return element != nullptr;
}

// The search and the removal are two steps with the lock released in between. If the element has
// left the group by then, the answer is whatever the group's own remove gives.
template <class Element>
WriteAnswer CGroupManager::DeleteElement(const ElementKind<Element>& kind, int elementID)
{
    GroupRef group;
    if (!FindElement(kind, &group, elementID))
        return EntityCode(kind.notFoundCode);
    return ((*group).*kind.remove)(elementID);
}

// Code 211 covers a missing group only; whether the element is in the group is left to the group's
// remove.
template <class Element>
WriteAnswer CGroupManager::DeleteElementFromGroup(const ElementKind<Element>& kind, int groupID, int elementID)
{
    GroupRef group = GetGroup(groupID);
    if (!group)
        return EntityCode(211);
    return ((*group).*kind.remove)(elementID);
}

WriteAnswer CGroupManager::DeleteCamera(int cameraID) { return DeleteElement(kCameraKind, cameraID); }
WriteAnswer CGroupManager::DeleteAlarmInput(int alarmInputID) { return DeleteElement(kAlarmInputKind, alarmInputID); }
WriteAnswer CGroupManager::DeleteDecodeOutput(int decodeOutputID)
{
    return DeleteElement(kDecodeOutputKind, decodeOutputID);
}

WriteAnswer CGroupManager::DeleteCameraFromGroup(int groupID, int cameraID)
{
    return DeleteElementFromGroup(kCameraKind, groupID, cameraID);
}

WriteAnswer CGroupManager::DeleteAlarmInputFromGroup(int groupID, int alarmInputID)
{
    return DeleteElementFromGroup(kAlarmInputKind, groupID, alarmInputID);
}

WriteAnswer CGroupManager::DeleteDecodeOutputFromGroup(int groupID, int decodeOutputID)
{
    return DeleteElementFromGroup(kDecodeOutputKind, groupID, decodeOutputID);
}

CGroupManager::CameraRef CGroupManager::GetCamera(int cameraID) const
{
    return FindElement(kCameraKind, nullptr, cameraID);
}

CGroupManager::AlarmInputRef CGroupManager::GetAlarmInput(int alarmInputID) const
{
    return FindElement(kAlarmInputKind, nullptr, alarmInputID);
}

CGroupManager::DecodeOutputRef CGroupManager::GetDecodeOutput(int decodeOutputID) const
{
    return FindElement(kDecodeOutputKind, nullptr, decodeOutputID);
}

bool CGroupManager::FindCameraGroup(GroupRef& group, CameraRef& camera, int cameraID) const
{
    // Found through locals, so both outputs stay as they were when there is no such camera. The
    // alarm input and decode output versions below do the same.
    GroupRef found;
    CameraRef element = FindElement(kCameraKind, &found, cameraID);
    if (!element)
        return false;
    group = found;
    camera = element;
    return true;
}

bool CGroupManager::FindAlarmInputGroup(GroupRef& group, AlarmInputRef& alarmInput, int alarmInputID) const
{
    GroupRef found;
    AlarmInputRef element = FindElement(kAlarmInputKind, &found, alarmInputID);
    if (!element)
        return false;
    group = found;
    alarmInput = element;
    return true;
}

bool CGroupManager::FindDecodeOutputGroup(GroupRef& group, DecodeOutputRef& decodeOutput, int decodeOutputID) const
{
    GroupRef found;
    DecodeOutputRef element = FindElement(kDecodeOutputKind, &found, decodeOutputID);
    if (!element)
        return false;
    group = found;
    decodeOutput = element;
    return true;
}

bool CGroupManager::GetGroupCamera(GroupRef& group, CameraRef& camera, int groupID, int cameraID) const
{
    return GetGroupElement(kCameraKind, group, camera, groupID, cameraID);
}

bool CGroupManager::GetGroupAlarmInput(GroupRef& group, AlarmInputRef& alarmInput, int groupID, int alarmInputID) const
{
    return GetGroupElement(kAlarmInputKind, group, alarmInput, groupID, alarmInputID);
}

bool CGroupManager::GetGroupDecodeOutput(GroupRef& group, DecodeOutputRef& decodeOutput, int groupID,
                                         int decodeOutputID) const
{
    return GetGroupElement(kDecodeOutputKind, group, decodeOutput, groupID, decodeOutputID);
}

bool CGroupManager::GetGroupCameraList(std::vector<CameraRef>& list, int groupID) const
{
    // An unknown group gives false and leaves the list untouched, so a caller reusing a vector
    // must check the answer.
    GroupRef group = GetGroup(groupID);
    return group && group->GetCameraList(list);
}

bool CGroupManager::GetGroupAlarmInputList(std::vector<AlarmInputRef>& list, int groupID) const
{
    GroupRef group = GetGroup(groupID);
    return group && group->GetAlarmInputList(list);
}

bool CGroupManager::GetGroupDecodeOutputList(std::vector<DecodeOutputRef>& list, int groupID) const
{
    GroupRef group = GetGroup(groupID);
    return group && group->GetDecodeOutputList(list);
}

// Group and element IDs, not references: a deleted element is not held
// back from its destruction by the index.
struct CGroupManager::DeviceIndex
{
    using ByID = std::unordered_map<int, std::pair<int, int>>; // device-side ID -> group ID, element ID
    using ByPID = std::map<std::string, ByID>;                 // a few PIDs, many IDs each

    // The entity revision the contents were read at; the index counts as current only while it
    // equals EntityRevision.
    std::uint64_t revision = 0;
    ByPID cameras;
    ByPID alarmInputs;

    // The result points into the index, so it is valid only as long as the caller holds the index.
    // Null means that the PID or the ID under it is unknown.
    static const std::pair<int, int>* Find(const ByPID& index, int id, const std::string& pid)
    {
        const auto byPID = index.find(pid);
        if (byPID == index.end())
            return nullptr;
        const auto found = byPID->second.find(id);
        return found == byPID->second.end() ? nullptr : &found->second;
    }
};

// Returns the cached index or builds a new one. A published index is never changed, only replaced,
// so callers read it without a lock and an old one lives on until its last user lets go. If
// revision 41 is read and a change during the walk makes it 42, the index carries 41 and the next
// call rebuilds it.
std::shared_ptr<const CGroupManager::DeviceIndex> CGroupManager::CurrentDeviceIndex() const
{
    // Read before the walk: a change during it leaves the index behind the
    // number, so the next look-up walks again.
    const std::uint64_t revision = EntityRevision();
    {
        // Held for the comparison and the copy, not for the walk. Two threads may thus build at
        // the same time; the later store wins, and if that index is the older one it merely costs
        // another rebuild.
        std::lock_guard<std::mutex> lock(m_deviceIndexMutex);
        if (m_deviceIndex && m_deviceIndex->revision == revision)
            return m_deviceIndex;
    }
    auto index = std::make_shared<DeviceIndex>();
    index->revision = revision;
    {
        CEntityReadGuard guard(m_lock);
        std::vector<CameraRef> cameras;
        std::vector<AlarmInputRef> alarmInputs;
        for (const auto& entry : m_byID) {
            // emplace keeps the first of an ID: the earlier group, the earlier place.
            entry.second->GetCameraList(cameras);
            for (const CameraRef& camera : cameras)
                index->cameras[camera->GetPID()].emplace(camera->GetChannelID(),
                                                         std::make_pair(entry.first, camera->GetID()));
            entry.second->GetAlarmInputList(alarmInputs);
            for (const AlarmInputRef& input : alarmInputs)
                index->alarmInputs[input->GetPID()].emplace(input->GetAbsAlarmInputID(),
                                                            std::make_pair(entry.first, input->GetID()));
        }
    }
    std::lock_guard<std::mutex> lock(m_deviceIndexMutex);
    m_deviceIndex = index;
    return index;
}

bool CGroupManager::FindCameraByDevice(GroupRef& group, CameraRef& camera, int channelID, const std::string& pid) const
{
    // This local keeps the index alive while ids points into it, even if another thread replaces
    // the cached one.
    const std::shared_ptr<const DeviceIndex> index = CurrentDeviceIndex();
    const std::pair<int, int>* ids = DeviceIndex::Find(index->cameras, channelID, pid);
    // The index supplies IDs only, and the live group is asked again. A camera deleted or moved to
    // another group since the index was built gives false, not a stale reference.
    return ids != nullptr && GetGroupCamera(group, camera, ids->first, ids->second);
}

bool CGroupManager::FindAlarmInputByDevice(GroupRef& group, AlarmInputRef& alarmInput, int absAlarmInputID,
                                           const std::string& pid) const
{
    const std::shared_ptr<const DeviceIndex> index = CurrentDeviceIndex();
    const std::pair<int, int>* ids = DeviceIndex::Find(index->alarmInputs, absAlarmInputID, pid);
    return ids != nullptr && GetGroupAlarmInput(group, alarmInput, ids->first, ids->second);
}

// Makes the checks for a move and leaves the move itself to the source group. All answers before
// that leave both groups unchanged.
template <class Element>
WriteAnswer CGroupManager::MoveElement(const ElementKind<Element>& kind, int elementID, int sourceGroupID,
                                       int targetGroupID, int position)
{
    // Held until the move is done, so that the duplicate and capacity checks below are still true
    // when the element arrives. Being recursive, it can be taken again on this thread by the
    // methods called from here.
    std::lock_guard<std::recursive_mutex> serialise(kind.mutex());
    GroupRef source;
    Base::CScopedRefptr<Element> element;
    // An unknown source group and an element that is not in it give the same not-found code.
    if (!GetGroupElement(kind, source, element, sourceGroupID, elementID))
        return EntityCode(kind.notFoundCode);
    // Has to come before the duplicate check: within its own group the element would find itself
    // and be refused.
    if (sourceGroupID == targetGroupID)
        return ((*source).*kind.moveTo)(elementID, position);
    GroupRef target = GetGroup(targetGroupID);
    if (!target)
        return EntityCode(211);
    // Compares device-side numbers, not element IDs: a camera of channel 12 may not enter a group
    // that already has a camera of channel 12, and gets 204.
    if (((*target).*kind.findByKey)(((*element).*kind.key)()))
        return EntityCode(kind.duplicateCode);
    // A group holds at most 64 elements of a kind, counted for each kind on its own: with 63 the
    // move goes through, with 64 it is refused.
    if (((*target).*kind.count)() == 64)
        return EntityCode(kind.groupFullCode);
    return ((*source).*kind.moveInto)(*target, elementID, position);
}

WriteAnswer CGroupManager::MoveCamera(int cameraID, int sourceGroupID, int targetGroupID, int position)
{
    return MoveElement(kCameraKind, cameraID, sourceGroupID, targetGroupID, position);
}

WriteAnswer CGroupManager::MoveAlarmInput(int alarmInputID, int sourceGroupID, int targetGroupID, int position)
{
    return MoveElement(kAlarmInputKind, alarmInputID, sourceGroupID, targetGroupID, position);
}

WriteAnswer CGroupManager::MoveDecodeOutput(int decodeOutputID, int sourceGroupID, int targetGroupID, int position)
{
    return MoveElement(kDecodeOutputKind, decodeOutputID, sourceGroupID, targetGroupID, position);
}

bool CGroupManager::AttachCameraDevice(int cameraID, IAbstractChannel* channel)
{
    // The bool can't carry a reason, so a missing camera is reported through SetEntityError. The
    // reference keeps the camera alive while the device is attached without the manager's lock;
    // the two methods below follow the same pattern with their own codes.
    CameraRef camera = GetCamera(cameraID);
    if (!camera) {
        SetEntityError(207);
        return false;
    }
    return camera->AttachDevice(channel);
}

bool CGroupManager::AttachAlarmInputDevice(int alarmInputID, IAbstractAlarmInput* device)
{
    AlarmInputRef element = GetAlarmInput(alarmInputID);
    if (!element) {
        SetEntityError(208);
        return false;
    }
    return element->AttachDevice(device);
}

bool CGroupManager::AttachDecodeOutputDevice(int decodeOutputID, IAbstractDecodeOutput* device)
{
    DecodeOutputRef element = GetDecodeOutput(decodeOutputID);
    if (!element) {
        SetEntityError(209);
        return false;
    }
    return element->AttachDevice(device);
}

void CGroupManager::ClearCamerasSMS(int smsID)
{
    // A read lock is enough, as the cameras change but the set of groups does not. It is held
    // while each group does its work, so nothing called from there may ask for the manager's write
    // lock.
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID)
        entry.second->ClearCamerasSMS(smsID);
}

void CGroupManager::RefreshCamerasStorageServer(int storageServerID)
{
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID)
        entry.second->RefreshCamerasStorageServer(storageServerID);
}

} // namespace orka6300
