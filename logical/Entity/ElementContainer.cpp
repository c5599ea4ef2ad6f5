/*
 * Keeps a group's cameras, alarm inputs and decode outputs through one template, with a traits
 * class for each kind supplying its rows, database calls and error codes. Adds, deletes and moves
 * take the kind's mutex, write the database, then change memory under m_lock and announce the
 * change once that lock is free. An add runs through PlanAdd and StoreAdd, then PlaceAdd on
 * success or RefuseAdd on failure. An element is listed both in m_byID, for lookup, and in
 * m_inOrder, whose order gives the sequence numbers, so the two must change together.
 */
#include "logical/Entity/ElementContainer.h"

#include <algorithm>
#include <mutex>

#include "Base/Log.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/DatabaseSession/AlarmInputNodeSession.h"
#include "logical/Entity/DatabaseSession/CameraSession.h"
#include "logical/Entity/DatabaseSession/DecodeOutputNodeSession.h"
#include "logical/Entity/DecodeOutputNode.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/Group.h"
#include "logical/Entity/GroupManager.h"
#include "logical/System/DatabaseSession/UserSession.h"

namespace orka6300 {

namespace {
// A kind's changes run one at a time across all groups (callers may be the
// GUI thread and a plug-in's import): the limit check, the new ID (largest +
// 1), the rows and the order belong together. Recursive: a kind's write may
// call another of its own.
template <class Traits>
std::recursive_mutex& KindMutex()
{
    // Each instantiation has its own static, so a change to cameras does not wait for one to alarm
    // inputs.
    static std::recursive_mutex mutex;
    return mutex;
}

// A position counts from 0; -1 and every value beyond the end mean the end.
unsigned ClampPosition(int position, std::size_t count)
{
    // The cast turns a negative position into a very large number, so one comparison catches both
    // cases. With a count of 5, position 3 stays 3, while -1 and 9 both give 5.
    return static_cast<unsigned>(position) < count ? static_cast<unsigned>(position) : static_cast<unsigned>(count);
}
} // namespace

StoreResult DeleteCameraRow(int id)
{
    // The row first: a delete the store refuses keeps the camera and its
    // rights. The rights live in another database; an add clears what is
    // left of them for its ID (the next camera may get it).
    if (StoreResult stored = CameraSession::Delete(id); !stored)
        return stored;
    CameraContainerTraits::ForgetRights(id);
    return StoreResult();
}

// Gives code outside the template the cameras' mutex; DeleteCamera holds it from reading the order
// until memory has followed the store.
std::recursive_mutex& CameraChangeMutex() { return KindMutex<CameraContainerTraits>(); }

// Cameras

int CameraContainerTraits::AbsID(const Element& element) { return element.GetChannelID(); }
int CameraContainerTraits::DeviceID(const Device& device) { return device.GetChannelID(); }
// Asked by PlanAdd before a device is accepted as a sub-system one, so that the same cast in Make
// does not yield null.
bool CameraContainerTraits::HasSubsystemFace(Device* device)
{
    return dynamic_cast<IAbstractSubsystemChannel*>(device) != nullptr;
}
// Sets only what the device knows: the name as 'device_channel', the channel ID and the PID. The
// ID, group, sequence and sub-system flag are PlanAdd's part.
void CameraContainerTraits::FillRow(Row& row, Device* device)
{
    CopyToFixed129(row.Name, device->GetDeviceName() + "_" + device->GetChannelName());
    row.ChannelID = device->GetChannelID();
    CopyToFixed513(row.PID, device->GetPID());
}
// The row's flag picks the class, not the type of the device. The caller has to put the new object
// into a reference at once, as PlaceAdd does.
CCamera* CameraContainerTraits::Make(const Row& row, Device* device, CGroup* group)
{
    const std::string name = FieldText(row.Name);
    if (row.IsSubsystem)
        return new CSubsystemCamera(row.ID, name, group, dynamic_cast<IAbstractSubsystemChannel*>(device),
                                    row.Sequence);
    return new CCamera(row.ID, name, group, device, row.Sequence);
}
StoreResult CameraContainerTraits::InsertRow(const Row& row) { return CameraSession::Insert(row); }
StoreResult CameraContainerTraits::UpdateSequence(int sequence, int id)
{
    return CameraSession::UpdateSequence(sequence, id);
}
StoreResult CameraContainerTraits::UpdateGroupID(int groupID, int id)
{
    return CameraSession::UpdateGroupID(groupID, id);
}
StoreResult CameraContainerTraits::DeleteRow(int id) { return CameraSession::Delete(id); }
int CameraContainerTraits::MaxRowID() { return CameraSession::GetMaxID(); }
unsigned CameraContainerTraits::TotalCount() { return GetGroupManager()->GetCameraCount(); }
AbstractChannelStruct CameraContainerTraits::Describe(Device* device) { return device->GetChannelInfo(); }
// A failure is only logged; it stops neither the add nor the removal that called.
void CameraContainerTraits::ForgetRights(int id)
{
    // Left behind, they are cleared at the next add with this ID.
    if (!UserPermissionSession::DeleteChannelPermissions(id))
        ORKA_LOG_WARN("jw", "The rights left for camera ID %d could not be cleared", id);
}
void CameraContainerTraits::AfterAdd(Base::CScopedRefptr<CCamera>& camera) { SyncPostCamera(&camera); }
// Works from the two IDs alone, since the element has been detached and handed over for
// destruction by the time this is called.
void CameraContainerTraits::AfterDestroy(int groupID, int id)
{
    if (IEntityDeviceRegistry* registry = GetEntityDeviceRegistry())
        registry->NotifyPluginObjects(id);
    SyncDeleteCamera(groupID, id);
}

// Alarm inputs

std::recursive_mutex& AlarmInputContainerTraits::Mutex() { return KindMutex<AlarmInputContainerTraits>(); }
int AlarmInputContainerTraits::AbsID(const Element& element) { return element.GetAbsAlarmInputID(); }
int AlarmInputContainerTraits::DeviceID(const Device& device) { return device.GetAlarmInputID(); }
void AlarmInputContainerTraits::FillRow(Row& row, Device* device)
{
    CopyToFixed129(row.Name, device->GetDeviceName() + "_" + device->GetAlarmInputName());
    row.AbsAlarmInputID = device->GetAlarmInputID();
    CopyToFixed513(row.PID, device->GetPID());
}
CAlarmInputNode* AlarmInputContainerTraits::Make(const Row& row, Device* device, CGroup* group)
{
    return new CAlarmInputNode(row.ID, FieldText(row.Name), group, device, row.Sequence);
}
StoreResult AlarmInputContainerTraits::InsertRow(const Row& row) { return AlarmInputNodeSession::Insert(row); }
StoreResult AlarmInputContainerTraits::UpdateSequence(int sequence, int id)
{
    return AlarmInputNodeSession::UpdateSequence(sequence, id);
}
StoreResult AlarmInputContainerTraits::UpdateGroupID(int groupID, int id)
{
    return AlarmInputNodeSession::UpdateGroupID(groupID, id);
}
StoreResult AlarmInputContainerTraits::DeleteRow(int id) { return AlarmInputNodeSession::Delete(id); }
int AlarmInputContainerTraits::MaxRowID() { return AlarmInputNodeSession::GetMaxID(); }
unsigned AlarmInputContainerTraits::TotalCount() { return GetGroupManager()->GetAlarmInputCount(); }
AbstractAlarmInputStruct AlarmInputContainerTraits::Describe(Device* device) { return device->GetAlarmInputInfo(); }

// Decode outputs

std::recursive_mutex& DecodeOutputContainerTraits::Mutex() { return KindMutex<DecodeOutputContainerTraits>(); }
int DecodeOutputContainerTraits::AbsID(const Element& element) { return element.GetAbsDecodeOutputID(); }
int DecodeOutputContainerTraits::DeviceID(const Device& device) { return device.GetDecodeOutputID(); }
bool DecodeOutputContainerTraits::HasSubsystemFace(Device* device)
{
    return dynamic_cast<IAbstractSubsystemDecodeOutput*>(device) != nullptr;
}
// Reads row.IsSubsystem, so that flag must be set before this is called, as PlanAdd does.
void DecodeOutputContainerTraits::FillRow(Row& row, Device* device)
{
    // A matrix output is named without its device.
    CopyToFixed129(row.Name, row.IsSubsystem ? device->GetDecodeOutputName()
                                             : device->GetDeviceName() + "_" + device->GetDecodeOutputName());
    row.AbsDecodeOutputID = device->GetDecodeOutputID();
    CopyToFixed513(row.PID, device->GetPID());
}
CDecodeOutputNode* DecodeOutputContainerTraits::Make(const Row& row, Device* device, CGroup* group)
{
    const std::string name = FieldText(row.Name);
    if (row.IsSubsystem)
        return new CSubsystemDecodeOutputNode(row.ID, name, group,
                                              dynamic_cast<IAbstractSubsystemDecodeOutput*>(device), row.Sequence);
    return new CDecodeOutputNode(row.ID, name, group, device, row.Sequence);
}
StoreResult DecodeOutputContainerTraits::InsertRow(const Row& row) { return DecodeOutputNodeSession::Insert(row); }
StoreResult DecodeOutputContainerTraits::UpdateSequence(int sequence, int id)
{
    return DecodeOutputNodeSession::UpdateSequence(sequence, id);
}
StoreResult DecodeOutputContainerTraits::UpdateGroupID(int groupID, int id)
{
    return DecodeOutputNodeSession::UpdateGroupID(groupID, id);
}
StoreResult DecodeOutputContainerTraits::DeleteRow(int id) { return DecodeOutputNodeSession::Delete(id); }
int DecodeOutputContainerTraits::MaxRowID() { return DecodeOutputNodeSession::GetMaxID(); }
unsigned DecodeOutputContainerTraits::TotalCount() { return GetGroupManager()->GetDecodeOutputCount(); }
AbstractDecodeOutputStruct DecodeOutputContainerTraits::Describe(Device* device)
{
    return device->GetDecodeOutputInfo();
}

template <class Traits>
CElementContainer<Traits>::CElementContainer(CGroup* group) : m_group(group)
{}

template <class Traits>
CElementContainer<Traits>::~CElementContainer()
{
    // Elements still held elsewhere must not point at the group that goes.
    for (const ElementRef& element : m_inOrder)
        element->ClearGroup();
}

// Fills only the ID field that belongs to the kind, chosen by kParamSlot. The position is the
// element's new place, or -1 for a removal. Callers release m_lock first.
template <class Traits>
void CElementContainer<Traits>::PostChange(int kind, int id, int position) const
{
    IGroupObserver::Param param(m_group->GetID(), kind);
    param.position = position;
    switch (static_cast<int>(Traits::kParamSlot)) {
    case 0:
        param.cameraID = id;
        break;
    case 1:
        param.alarmInputID = id;
        break;
    default:
        param.decodeOutputID = id;
        break;
    }
    m_group->PostNotification(param);
}

// Needs the write lock held by the caller. It changes the numbers in memory only; the stored ones
// are written by StoreAdd and WriteOrder.
template <class Traits>
void CElementContainer<Traits>::RenumberLocked()
{
    int n = 0;
    for (const ElementRef& element : m_inOrder)
        element->SetSequence(n++);
}

// Takes no lock and posts nothing, so loading has to be over before other threads use the
// container. The sequence is the place of arrival, not the row's own number: rows numbered 0, 2
// and 5 become 0, 1 and 2, so they must arrive in order.
template <class Traits>
void CElementContainer<Traits>::AppendLoaded(Element* element)
{
    ElementRef ref(element);
    ref->SetSequence(static_cast<int>(m_inOrder.size()));
    m_byID[ref->GetID()] = ref;
    m_inOrder.push_back(ref);
}

// Decides about each device without touching the list or the kind's table: it gets either a code
// in results or an entry in placed. Devices accepted earlier in the call count towards the limits,
// so with two places left in the group, a call with three valid devices gets two in and the third
// turned away.
template <class Traits>
typename CElementContainer<Traits>::AddPlan
CElementContainer<Traits>::PlanAdd(const std::vector<std::pair<Device*, bool>>& devices, int position) const
{
    AddPlan plan;
    // One result for each device, in the caller's order. The index kept in each placed entry leads
    // back to it, as placed has gaps where devices were turned away.
    plan.results.resize(devices.size());
    GetList(plan.present);
    plan.pos = ClampPosition(position, plan.present.size());
    if (!m_group->IsValid()) {
        for (Added& result : plan.results)
            result.answer = EntityCode(2);
        return plan;
    }
    unsigned count = static_cast<unsigned>(plan.present.size());
    unsigned total = Traits::TotalCount();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        Device* device = devices[i].first;
        const bool subsystem = devices[i].second;
        int code = 0;
        // The null test comes first because the later ones use the device. The order also decides
        // which code is given when several apply: a full group is reported before a duplicate.
        if (device == nullptr || (subsystem && !Traits::HasSubsystemFace(device)))
            code = 3;
        else if (count >= kMaxPerGroup)
            code = Traits::kGroupFullCode;
        else if (total >= CGroupManager::kMaxElementCount)
            code = Traits::kTotalFullCode;
        else if (std::any_of(plan.present.begin(), plan.present.end(),
                             [device](const ElementRef& element) { return element->IsBoundTo(device); }) ||
                 std::any_of(plan.placed.begin(), plan.placed.end(), [device](const typename AddPlan::Placed& p) {
                     // A device accepted a moment ago has no element yet that could answer
                     // IsBoundTo, so it is compared by device ID and PID. This turns away the
                     // second of two equal devices in one call.
                     return Traits::DeviceID(*p.device) == Traits::DeviceID(*device) &&
                            p.device->GetPID() == device->GetPID();
                 }))
            code = Traits::kDuplicateCode;
        if (code != 0) {
            plan.results[i].answer = WriteAnswer::Code(code);
            continue;
        }
        typename AddPlan::Placed placed{i, device, typename Traits::Row()};
        placed.row.IsSubsystem = subsystem;
        plan.placed.push_back(placed);
        ++count;
        ++total;
    }
    if (plan.placed.empty())
        return plan;

    // Each new row gets an ID past the table's largest, its group and its
    // place from pos on; those left without an ID are turned away.
    int id = Traits::MaxRowID();
    // Without the table's largest ID no free one can be chosen, so each device placed so far is
    // turned away with code 1.
    if (id < 0) {
        for (const auto& p : plan.placed)
            plan.results[p.index].answer = WriteAnswer::Code(1);
        plan.placed.clear();
        return plan;
    }
    for (std::size_t k = 0; k < plan.placed.size(); ++k) {
        // NextID advances id in place. When it refuses, this device and those behind it are turned
        // away while the earlier ones keep their IDs: with four placed and a refusal at k = 2, two
        // remain.
        if (!SessionUtil::NextID(id, id)) {
            for (std::size_t rest = k; rest < plan.placed.size(); ++rest)
                plan.results[plan.placed[rest].index].answer = WriteAnswer::Code(Traits::kTotalFullCode);
            plan.placed.resize(k);
            break;
        }
        typename Traits::Row& row = plan.placed[k].row;
        row.ID = id;
        row.GroupID = m_group->GetID();
        // With pos 2 and three placed devices the new rows get 2, 3 and 4; StoreAdd moves the
        // present elements out of the way.
        row.Sequence = static_cast<int>(plan.pos + k);
        Traits::FillRow(row, plan.placed[k].device);
        // Rights left behind for this ID (by an earlier version or a crash) are not the new element's.
        Traits::ForgetRights(id);
    }
    return plan;
}

// Stops at the first refusal and leaves the undoing to the savepoint that Add runs it in; on its
// own it could leave part of the rows behind.
template <class Traits>
StoreResult CElementContainer<Traits>::StoreAdd(const AddPlan& plan)
{
    StoreResult answer;
    for (auto p = plan.placed.begin(); answer && p != plan.placed.end(); ++p)
        answer = Traits::InsertRow(p->row);
    if (plan.placed.empty())
        return answer;
    // Elements from pos on make room, and those before it keep their numbers. With five present,
    // pos 2 and three placed, the stored sequences 2, 3 and 4 become 5, 6 and 7.
    for (std::size_t j = plan.pos; answer && j < plan.present.size(); ++j)
        answer = Traits::UpdateSequence(static_cast<int>(j + plan.placed.size()), plan.present[j]->GetID());
    return answer;
}

// Makes the elements once their rows are stored, so a refused write leaves no element to take
// back.
template <class Traits>
void CElementContainer<Traits>::PlaceAdd(AddPlan& plan)
{
    {
        CEntityWriteGuard guard(m_lock);
        auto at = m_inOrder.begin();
        // The position was worked out from an earlier copy of the list, so it is limited again to
        // the list as it is under the lock; advancing past the end would be undefined.
        std::advance(at, std::min<std::size_t>(plan.pos, m_inOrder.size()));
        for (const auto& p : plan.placed) {
            ElementRef element(Traits::Make(p.row, p.device, m_group));
            m_byID[p.row.ID] = element;
            // A list insert puts the element before at and leaves at valid, so the new elements
            // end up in the order of the plan.
            m_inOrder.insert(at, element);
            Traits::Made(plan.results[p.index]) = element;
        }
        RenumberLocked();
    }
    // The follow-up work and the notifications run after the write lock is released, so code they
    // reach can read this container without meeting it.
    for (const auto& p : plan.placed) {
        Traits::AfterAdd(Traits::Made(plan.results[p.index]));
        PostChange(Traits::kAdded, p.row.ID, p.row.Sequence);
    }
}

// Gives the store's error to each device the plan had accepted; those turned away earlier keep
// their own code. No element has been made yet, so memory needs no undoing.
template <class Traits>
void CElementContainer<Traits>::RefuseAdd(AddPlan& plan, const StoreResult& refused)
{
    for (const auto& p : plan.placed)
        plan.results[p.index].answer = refused;
    plan.placed.clear();
}

// Returns one result for each device in the caller's order, holding the element or the reason for
// its refusal. Devices turned away by the plan do not hinder the others, but the accepted rows
// share one savepoint and are stored together or not at all.
template <class Traits>
std::vector<typename Traits::Added> CElementContainer<Traits>::Add(const std::vector<std::pair<Device*, bool>>& devices,
                                                                   int position)
{
    std::lock_guard<std::recursive_mutex> serialise(Traits::Mutex());
    AddPlan plan = PlanAdd(devices, position);
    if (!plan.placed.empty()) {
        if (StoreResult stored =
                SessionUtil::InSavepoint(GetEntityDBConn(), "AddElements", [&plan] { return StoreAdd(plan); });
            !stored)
            RefuseAdd(plan, stored);
        else
            PlaceAdd(plan);
    }
    // The last code turned away is the last error, for the readers of codes.
    for (auto it = plan.results.rbegin(); it != plan.results.rend(); ++it) {
        if (it->answer.Code() != 0) {
            SetEntityError(it->answer.Code());
            break;
        }
    }
    // A member of a local is not moved by a plain return, so without the explicit move the results
    // would be copied.
    return std::move(plan.results);
}

// Expects an element that is already out of both lists, and a caller that no longer holds m_lock.
// The device is let go first, then the element is handed to the destroy task with a reference of
// its own.
template <class Traits>
void CElementContainer<Traits>::Destroy(const ElementRef& element)
{
    const int id = element->GetID();
    element->DetachDevice();
    CDestroyEntityTask::Post(element);
    // What the element keeps in other stores (a camera's rights) goes too.
    Traits::ForgetRights(id);
    PostChange(Traits::kRemoved, id, -1);
    // The group's ID comes from the container, because DetachDevice can have cleared the element's
    // own link to the group.
    Traits::AfterDestroy(m_group->GetID(), id);
}

// Needs the kind's mutex held by the caller. With deleteRow false the row must already be gone, as
// in DeleteCamera, and only memory follows.
template <class Traits>
WriteAnswer CElementContainer<Traits>::Remove(int id, bool deleteRow)
{
    ElementRef element;
    {
        CEntityWriteGuard guard(m_lock);
        auto found = m_byID.find(id);
        if (found == m_byID.end())
            return EntityCode(Traits::kNotFoundCode);
        // This reference keeps the element alive when both lists drop theirs, so that Destroy can
        // still work on it after the lock is released.
        element = found->second;
        // Gone from the store first: an element the store keeps stays listed.
        if (deleteRow) {
            if (StoreResult stored = Traits::DeleteRow(id); !stored)
                return stored;
        }
        m_byID.erase(found);
        m_inOrder.remove(element);
        // Closes the gap in memory only; DeleteCamera stores the new places itself before it
        // calls.
        RenumberLocked();
    }
    Destroy(element);
    return WriteAnswer();
}

template <class Traits>
WriteAnswer CElementContainer<Traits>::Delete(int id)
{
    std::lock_guard<std::recursive_mutex> serialise(Traits::Mutex());
    return Remove(id, true);
}

template <class Traits>
WriteAnswer CElementContainer<Traits>::DeleteAll()
{
    std::lock_guard<std::recursive_mutex> serialise(Traits::Mutex());
    // The IDs are copied first, so no container lock is held during the deletes. A refused delete
    // undoes the ones before it, and DropAll is then not reached, so the list stays whole.
    const std::vector<int> ids = Order();
    if (StoreResult stored = SessionUtil::InSavepoint(GetEntityDBConn(), "DeleteElements",
                                                      [&ids] {
                                                          StoreResult answer;
                                                          for (auto id = ids.begin(); answer && id != ids.end(); ++id)
                                                              answer = Traits::DeleteRow(*id);
                                                          return answer;
                                                      });
        !stored)
        return stored;
    DropAll();
    return WriteAnswer();
}

// Empties the container without touching the rows, which DeleteAll has removed beforehand. The
// elements are swapped out under the lock and destroyed after it, since destroying detaches
// devices and posts notifications.
template <class Traits>
void CElementContainer<Traits>::DropAll()
{
    std::list<ElementRef> gone;
    {
        CEntityWriteGuard guard(m_lock);
        gone.swap(m_inOrder);
        m_byID.clear();
    }
    for (const ElementRef& element : gone)
        Destroy(element);
}

template <class Traits>
typename CElementContainer<Traits>::ElementRef CElementContainer<Traits>::Get(int id) const
{
    CEntityReadGuard guard(m_lock);
    auto found = m_byID.find(id);
    return found == m_byID.end() ? ElementRef() : found->second;
}

template <class Traits>
typename CElementContainer<Traits>::ElementRef CElementContainer<Traits>::FindByAbsID(int absID) const
{
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID) {
        if (Traits::AbsID(*entry.second) == absID)
            return entry.second;
    }
    return ElementRef();
}

// Matches the same pair, device ID and PID, by which PlanAdd tells new devices apart. The first
// match in the group's order is returned, or a null reference.
template <class Traits>
typename CElementContainer<Traits>::ElementRef
CElementContainer<Traits>::FindByAbsIDAndPID(int absID, const std::string& pid) const
{
    CEntityReadGuard guard(m_lock);
    for (const ElementRef& element : m_inOrder) {
        if (Traits::AbsID(*element) == absID && element->GetPID() == pid)
            return element;
    }
    return ElementRef();
}

template <class Traits>
unsigned CElementContainer<Traits>::GetCount() const
{
    CEntityReadGuard guard(m_lock);
    return static_cast<unsigned>(m_byID.size());
}

// Gives a snapshot. The references keep the elements alive for the caller even when they are
// removed from the group meanwhile.
template <class Traits>
bool CElementContainer<Traits>::GetList(std::vector<ElementRef>& list) const
{
    list.clear();
    CEntityReadGuard guard(m_lock);
    list.assign(m_inOrder.begin(), m_inOrder.end());
    return true;
}

template <class Traits>
std::vector<int> CElementContainer<Traits>::Order() const
{
    std::vector<int> order;
    CEntityReadGuard guard(m_lock);
    for (const ElementRef& element : m_inOrder)
        order.push_back(element->GetID());
    return order;
}

// Unlists an element without detaching its device, deleting its row or destroying it, so that Put
// can list it in another container. An unknown ID gives a null reference and no notification. The
// caller has to keep the result, as it may be the last reference.
template <class Traits>
typename CElementContainer<Traits>::ElementRef CElementContainer<Traits>::Take(int id)
{
    ElementRef element;
    {
        CEntityWriteGuard guard(m_lock);
        auto found = m_byID.find(id);
        if (found == m_byID.end())
            return ElementRef();
        element = found->second;
        m_byID.erase(found);
        m_inOrder.remove(element);
        RenumberLocked();
    }
    PostChange(Traits::kRemoved, id, -1);
    return element;
}

// Counterpart of Take: changes memory only, after the caller has stored the new group and order.
// Only -1 takes the append branch; a position past the end is clamped and also lands at the end.
template <class Traits>
void CElementContainer<Traits>::Put(const ElementRef& element, int position)
{
    int reported = position;
    {
        CEntityWriteGuard guard(m_lock);
        element->SetGroup(m_group);
        m_byID.emplace(element->GetID(), element);
        if (position == -1) {
            const int end = static_cast<int>(m_inOrder.size());
            element->SetSequence(end);
            m_inOrder.push_back(element);
            // Kinds without this setting report the -1 they were given, not the place the element
            // got.
            if (Traits::kPutReportsAppended)
                reported = end;
        } else {
            // Only the element and those behind it are renumbered. Putting x at 1 into a, b, c
            // gives x 1, b 2 and c 3, while a keeps 0.
            const unsigned pos = ClampPosition(position, m_inOrder.size());
            auto at = m_inOrder.begin();
            std::advance(at, pos);
            at = m_inOrder.insert(at, element);
            int n = static_cast<int>(pos);
            element->SetSequence(n);
            for (++at; at != m_inOrder.end(); ++at)
                (*at)->SetSequence(++n);
            reported = static_cast<int>(pos);
        }
    }
    PostChange(Traits::kAdded, element->GetID(), reported);
}

namespace {
// The element's place in the order; -1 when it has none.
int PlaceIn(const std::vector<int>& order, int id)
{
    const auto found = std::find(order.begin(), order.end(), id);
    return found != order.end() ? static_cast<int>(found - order.begin()) : -1;
}
} // namespace

// Stores each ID's index as its sequence: the order 7, 4, 9 gives 0 to 7, 1 to 4 and 2 to 9. It
// stops at the first refusal, so callers run it inside a savepoint.
template <class Traits>
StoreResult CElementContainer<Traits>::WriteOrder(const std::vector<int>& order)
{
    StoreResult answer;
    for (std::size_t i = 0; answer && i < order.size(); ++i)
        answer = Traits::UpdateSequence(static_cast<int>(i), order[i]);
    return answer;
}

template <class Traits>
WriteAnswer CElementContainer<Traits>::MoveTo(int id, int position)
{
    // The order read here is the one written: no change of the kind comes between.
    std::lock_guard<std::recursive_mutex> serialise(Traits::Mutex());
    std::vector<int> order = Order();
    const int at = PlaceIn(order, id);
    if (at < 0)
        return EntityCode(Traits::kNotFoundCode);
    // The position counts in the list without the element. From 5, 6, 7, 8, moving 5 to position 2
    // first leaves 6, 7, 8 and then gives 6, 7, 5, 8.
    order.erase(order.begin() + at);
    const unsigned pos = ClampPosition(position, order.size());
    // The old index is also the place that would put the element back where it was, so equal
    // values mean no move: nothing is written or announced.
    if (static_cast<int>(pos) == at)
        return WriteAnswer();
    order.insert(order.begin() + pos, id);
    if (StoreResult stored =
            SessionUtil::InSavepoint(GetEntityDBConn(), "MoveElement", [&order] { return WriteOrder(order); });
        !stored)
        return stored;
    {
        CEntityWriteGuard guard(m_lock);
        const auto it = std::find_if(m_inOrder.begin(), m_inOrder.end(),
                                     [id](const ElementRef& element) { return element->GetID() == id; });
        // Relies on the ID still being listed, as it was when Order was read. The copy keeps the
        // element alive between the erase and the insert.
        const ElementRef element = *it;
        m_inOrder.erase(it);
        auto place = m_inOrder.begin();
        std::advance(place, pos);
        m_inOrder.insert(place, element);
        RenumberLocked();
    }
    PostChange(Traits::kMoved, id, static_cast<int>(pos));
    return WriteAnswer();
}

// Moves the element to another group's container as the same object, with its ID and device
// binding kept. The whole move is stored before either container changes, so a refusal leaves both
// as they were.
template <class Traits>
WriteAnswer CElementContainer<Traits>::MoveInto(CElementContainer& target, int id, int position)
{
    std::lock_guard<std::recursive_mutex> serialise(Traits::Mutex());
    std::vector<int> from = Order();
    std::vector<int> to = target.Order();
    const int at = PlaceIn(from, id);
    if (at < 0)
        return EntityCode(Traits::kNotFoundCode);
    // Under the kind's lock neither group nor element goes before memory follows the store.
    if (!target.m_group->IsValid() || !Get(id)->IsValid())
        return EntityCode(2);
    // A move into the element's own group ends here as well, because its ID is already in the
    // target's order; MoveTo is the call for that.
    if (PlaceIn(to, id) >= 0)
        return EntityCode(Traits::kDuplicateCode);
    // Both orders are worked out on copies. Moving 2 from 1, 2, 3 to position 0 of 8, 9 leaves 1,
    // 3 and gives 2, 8, 9.
    from.erase(from.begin() + at);
    to.insert(to.begin() + ClampPosition(position, to.size()), id);
    // The element's group and both orders in one write.
    if (StoreResult stored = SessionUtil::InSavepoint(GetEntityDBConn(), "MoveElement",
                                                      [&] {
                                                          // Each step runs only when the one before was
                                                          // accepted, and a refusal in the last one takes back
                                                          // the group change too.
                                                          StoreResult answer =
                                                              Traits::UpdateGroupID(target.m_group->GetID(), id);
                                                          if (answer)
                                                              answer = WriteOrder(to);
                                                          if (answer)
                                                              answer = WriteOrder(from);
                                                          return answer;
                                                      });
        !stored)
        return stored;
    // Take runs before Put, so the removal from this group is posted before the addition to the
    // target.
    target.Put(Take(id), position);
    return WriteAnswer();
}

// Lets the devices go and empties the lists, but deletes no rows, posts no notifications and
// starts no destroy task. The elements go with their last reference.
template <class Traits>
void CElementContainer<Traits>::ReleaseAll()
{
    CEntityWriteGuard guard(m_lock);
    for (const auto& entry : m_byID)
        entry.second->DetachDevice();
    m_byID.clear();
    m_inOrder.clear();
}

// The template's members are defined in this source file, so other files can link only against the
// kinds instantiated here. A new kind needs its own line.
template class CElementContainer<CameraContainerTraits>;
template class CElementContainer<AlarmInputContainerTraits>;
template class CElementContainer<DecodeOutputContainerTraits>;

namespace {
// The new elements' IDs in the devices' order, -1 where nothing was added.
template <class Traits>
bool NewIDs(std::vector<int>& newIDs, std::vector<typename Traits::Added> added)
{
    // Three devices with the second turned away may give 12, -1, 13. The return value is true in
    // any case, so callers find a failed add by its -1.
    newIDs.assign(added.size(), -1);
    for (std::size_t i = 0; i < added.size(); ++i)
        if (Traits::Made(added[i]))
            newIDs[i] = Traits::Made(added[i])->GetID();
    return true;
}

// One device's add: its element, or null with answer (when given) saying why.
template <class Traits>
Base::CScopedRefptr<typename Traits::Element> OneAdded(std::vector<typename Traits::Added> added, WriteAnswer* answer)
{
    // Expects at least one result, which holds because Add returns one for each device it was
    // given. Only the answer is moved out, so the element can still be returned afterwards.
    if (answer != nullptr)
        *answer = std::move(added.front().answer);
    return Traits::Made(added.front());
}
} // namespace

// Cameras

void CCameraContainer::Load(const std::vector<CameraInfo>& rows)
{
    // Makes unbound cameras from their rows, with the stored flag choosing the class. AppendLoaded
    // numbers them by arrival, so the rows have to come in the group's order.
    for (const CameraInfo& row : rows) {
        const std::string name = FieldText(row.Name);
        const std::string pid = FieldText(row.PID);
        if (row.IsSubsystem)
            AppendLoaded(new CSubsystemCamera(row.ID, name, m_group, row.ChannelID, pid, row.StreamType,
                                              row.ProtocolType, row.SMSID, row.Sequence));
        else
            AppendLoaded(new CCamera(row.ID, name, m_group, row.ChannelID, pid, row.StreamType, row.ProtocolType,
                                     row.SMSID, row.Sequence));
    }
}

std::vector<CameraAdd> CCameraContainer::AddCameras(const std::vector<IAbstractChannel*>& channels, int position)
{
    return Add(AsTheySay(channels), position);
}

Base::CScopedRefptr<CCamera> CCameraContainer::AddCamera(IAbstractChannel* channel, int position, WriteAnswer* answer)
{
    return OneAdded<CameraContainerTraits>(AddCameras(std::vector<IAbstractChannel*>{channel}, position), answer);
}

Base::CScopedRefptr<CSubsystemCamera> CCameraContainer::AddSubsystemCamera(IAbstractSubsystemChannel* channel,
                                                                           int position, WriteAnswer* answer)
{
    Base::CScopedRefptr<CCamera> added = OneAdded<CameraContainerTraits>(Add({{channel, true}}, position), answer);
    // With the flag set to true Make creates a CSubsystemCamera, so the downcast matches the real
    // type. After a refused add the pointer is null and stays null.
    return Base::CScopedRefptr<CSubsystemCamera>(static_cast<CSubsystemCamera*>(added.get()));
}

bool CCameraContainer::AddCameras(std::vector<int>& newIDs, const std::vector<IAbstractChannel*>& channels)
{
    // The position -1 appends the cameras at the end of the group.
    return NewIDs<CameraContainerTraits>(newIDs, AddCameras(channels, -1));
}

// Differs from the template's Delete in storing the places of the remaining cameras along with the
// deletion: taking 5 out of 4, 5, 6 stores 0 for 4 and 1 for 6.
WriteAnswer CCameraContainer::DeleteCamera(int id)
{
    std::lock_guard<std::recursive_mutex> serialise(CameraChangeMutex());
    std::vector<int> order = Order();
    const int at = PlaceIn(order, id);
    if (at < 0)
        return EntityCode(CameraContainerTraits::kNotFoundCode);
    order.erase(order.begin() + at);
    // The row with the places of the cameras after it.
    StoreResult stored = CameraSession::InOneWrite([&] {
        StoreResult deleted = CameraSession::Delete(id);
        // The new places are written only when the row went, and either refusal is handed on as
        // the result of the whole write.
        return deleted ? WriteOrder(order) : deleted;
    });
    if (!stored)
        return stored;
    // The row is already gone, so only memory and the follow-up work are left to do.
    return Remove(id, false);
}

void CCameraContainer::ClearSMS(int smsID)
{
    // The read lock is enough, since the cameras change but the lists do not. Each camera is given
    // the ID, and ForgetSMS deals with it.
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID)
        entry.second->ForgetSMS(smsID);
}

// Sets the storage server again on those cameras that already use it. A camera that refuses is
// logged and does not stop the others.
void CCameraContainer::RefreshStorageServer(int storageServerID)
{
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID) {
        // The same choice again: the channel has nothing to store.
        if (entry.second->GetStorageServerID() == storageServerID)
            if (const WriteAnswer told = entry.second->SetStorageServerID(storageServerID); !told)
                ORKA_LOG_WARN("jw", "Camera %d was not told its storage server again", entry.first);
    }
}

// Alarm inputs

void CAlarmInputNodeContainer::Load(const std::vector<AlarmInputNodeInfo>& rows)
{
    for (const AlarmInputNodeInfo& row : rows)
        AppendLoaded(new CAlarmInputNode(row.ID, FieldText(row.Name), m_group, row.AbsAlarmInputID, FieldText(row.PID),
                                         row.Sequence));
}

std::vector<AlarmInputAdd> CAlarmInputNodeContainer::AddAlarmInputs(const std::vector<IAbstractAlarmInput*>& devices,
                                                                    int position)
{
    return Add(AsTheySay(devices), position);
}

Base::CScopedRefptr<CAlarmInputNode> CAlarmInputNodeContainer::AddAlarmInput(IAbstractAlarmInput* device, int position,
                                                                             WriteAnswer* answer)
{
    // No device is no add, and no error of the entity model's.
    if (device == nullptr)
        return NotMade(answer, WriteAnswer::Code(3));
    return OneAdded<AlarmInputContainerTraits>(AddAlarmInputs({device}, position), answer);
}

bool CAlarmInputNodeContainer::AddAlarmInputs(std::vector<int>& newIDs,
                                              const std::vector<IAbstractAlarmInput*>& devices)
{
    return NewIDs<AlarmInputContainerTraits>(newIDs, AddAlarmInputs(devices, -1));
}

// Decode outputs

void CDecodeOutputNodeContainer::Load(const std::vector<DecodeOutputNodeInfo>& rows)
{
    for (const DecodeOutputNodeInfo& row : rows) {
        const std::string name = FieldText(row.Name);
        const std::string pid = FieldText(row.PID);
        if (row.IsSubsystem)
            AppendLoaded(
                new CSubsystemDecodeOutputNode(row.ID, name, m_group, row.AbsDecodeOutputID, pid, row.Sequence));
        else
            AppendLoaded(new CDecodeOutputNode(row.ID, name, m_group, row.AbsDecodeOutputID, pid, row.Sequence));
    }
}

Base::CScopedRefptr<CDecodeOutputNode> CDecodeOutputNodeContainer::AddDecodeOutput(IAbstractDecodeOutput* device,
                                                                                   int position, WriteAnswer* answer)
{
    // Turned away before Add, which would otherwise record code 3 as the entity model's last
    // error.
    if (device == nullptr)
        return NotMade(answer, WriteAnswer::Code(3));
    return OneAdded<DecodeOutputContainerTraits>(Add(AsTheySay(std::vector<IAbstractDecodeOutput*>{device}), position),
                                                 answer);
}

Base::CScopedRefptr<CSubsystemDecodeOutputNode>
CDecodeOutputNodeContainer::AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device, int position,
                                                     WriteAnswer* answer)
{
    if (device == nullptr)
        return NotMade(answer, WriteAnswer::Code(3));
    Base::CScopedRefptr<CDecodeOutputNode> added =
        OneAdded<DecodeOutputContainerTraits>(Add({{device, true}}, position), answer);
    // The flag passed to Add makes Make create this very class, so the downcast matches; a refused
    // add gives null here too.
    return Base::CScopedRefptr<CSubsystemDecodeOutputNode>(static_cast<CSubsystemDecodeOutputNode*>(added.get()));
}

bool CDecodeOutputNodeContainer::AddDecodeOutputs(std::vector<int>& newIDs,
                                                  const std::vector<IAbstractDecodeOutput*>& devices)
{
    return NewIDs<DecodeOutputContainerTraits>(newIDs, Add(AsTheySay(devices), -1));
}

} // namespace orka6300
