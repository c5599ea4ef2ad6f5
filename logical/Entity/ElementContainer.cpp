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
// Adds of one kind run one at a time across all groups (callers may be the GUI
// thread and a plug-in's import): the limit check, the new ID (largest + 1)
// and the row belong together. Recursive for the sub-system branch of an add.
template <class Traits>
std::recursive_mutex& AddMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// A position counts from 0; -1 and every value beyond the end mean the end.
unsigned ClampPosition(int position, std::size_t count)
{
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

std::recursive_mutex& CameraChangeMutex() { return AddMutex<CameraContainerTraits>(); }

StoreResult WriteCameraOrder(const std::vector<int>& order)
{
    return CameraSession::InOneWrite([&order] {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (StoreResult stored = CameraSession::UpdateSequence(static_cast<int>(i), order[i]); !stored)
                return stored;
        return StoreResult();
    });
}

bool CameraContainerTraits::IsTotalFull() { return GetGroupManager()->IsCameraCountFull(); }
int CameraContainerTraits::AbsID(const Element& element) { return element.GetChannelID(); }
// The camera's row went before it left the container; its rights go now.
StoreResult CameraContainerTraits::DeleteRow(int id)
{
    ForgetRights(id);
    return StoreResult();
}
int CameraContainerTraits::MaxRowID() { return CameraSession::GetMaxID(); }
unsigned CameraContainerTraits::TotalCount() { return GetGroupManager()->GetCameraCount(); }
AbstractChannelStruct CameraContainerTraits::Describe(Device* device) { return device->GetChannelInfo(); }
void CameraContainerTraits::ForgetRights(int id)
{
    // Left behind, they are cleared at the next add with this ID.
    if (!UserPermissionSession::DeleteChannelPermissions(id))
        ORKA_LOG_WARN("jw", "The rights left for camera ID %d could not be cleared", id);
}
void CameraContainerTraits::AfterDestroy(int groupID, int id)
{
    if (IEntityDeviceRegistry* registry = GetEntityDeviceRegistry())
        registry->NotifyPluginObjects(id);
    SyncDeleteCamera(groupID, id);
}

bool AlarmInputContainerTraits::IsTotalFull() { return GetGroupManager()->IsAlarmInputCountFull(); }
int AlarmInputContainerTraits::AbsID(const Element& element) { return element.GetAbsAlarmInputID(); }
StoreResult AlarmInputContainerTraits::DeleteRow(int id) { return AlarmInputNodeSession::Delete(id); }
int AlarmInputContainerTraits::MaxRowID() { return AlarmInputNodeSession::GetMaxID(); }
unsigned AlarmInputContainerTraits::TotalCount() { return GetGroupManager()->GetAlarmInputCount(); }
AbstractAlarmInputStruct AlarmInputContainerTraits::Describe(Device* device) { return device->GetAlarmInputInfo(); }

bool DecodeOutputContainerTraits::IsTotalFull() { return GetGroupManager()->IsDecodeOutputCountFull(); }
int DecodeOutputContainerTraits::AbsID(const Element& element) { return element.GetAbsDecodeOutputID(); }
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

template <class Traits>
void CElementContainer<Traits>::RenumberLocked()
{
    int n = 0;
    for (const ElementRef& element : m_inOrder)
        element->SetSequence(n++);
}

template <class Traits>
void CElementContainer<Traits>::AppendLoaded(Element* element)
{
    ElementRef ref(element);
    ref->SetSequence(static_cast<int>(m_inOrder.size()));
    m_byID[ref->GetID()] = ref;
    m_inOrder.push_back(ref);
}

template <class Traits>
WriteAnswer CElementContainer<Traits>::CanAdd() const
{
    if (GetCount() >= kMaxPerGroup)
        return EntityCode(Traits::kGroupFullCode);
    if (Traits::IsTotalFull())
        return EntityCode(Traits::kTotalFullCode);
    return WriteAnswer();
}

template <class Traits>
template <class Make, class Store>
typename CElementContainer<Traits>::ElementRef CElementContainer<Traits>::InsertNew(Device* device, int position,
                                                                                    int& newPosition, Make make,
                                                                                    Store store, WriteAnswer& answer)
{
    CEntityWriteGuard guard(m_lock);
    for (const auto& entry : m_byID) {
        if (entry.second->IsBoundTo(device)) {
            answer = EntityCode(Traits::kDuplicateCode);
            return ElementRef();
        }
    }
    const int maxID = Traits::MaxRowID();
    if (maxID < 0) {
        answer = EntityCode(1);
        return ElementRef();
    }
    int id;
    if (!SessionUtil::NextID(maxID, id)) {
        answer = EntityCode(Traits::kTotalFullCode);
        return ElementRef();
    }
    // Rights left behind for this ID (by an earlier version or a crash) are not the new element's.
    Traits::ForgetRights(id);
    const unsigned pos = ClampPosition(position, m_inOrder.size());
    ElementRef element(make(id, pos));
    if (StoreResult stored = store(*element); !stored) {
        element->DetachDevice();
        CDestroyEntityTask::Post(element);
        answer = std::move(stored);
        return ElementRef();
    }
    m_byID[element->GetID()] = element;
    auto at = m_inOrder.begin();
    std::advance(at, pos);
    at = m_inOrder.insert(at, element);
    int n = static_cast<int>(pos);
    for (++at; at != m_inOrder.end(); ++at)
        (*at)->SetSequence(++n);
    newPosition = static_cast<int>(pos);
    return element;
}

template <class Traits>
void CElementContainer<Traits>::Destroy(const ElementRef& element, bool rowDeleted)
{
    const int id = element->GetID();
    element->DetachDevice();
    CDestroyEntityTask::Post(element);
    // What the element keeps in other stores (a camera's rights) goes too;
    // a refusal is logged.
    if (!rowDeleted && !Traits::DeleteRow(id))
        ORKA_LOG_WARN("jw", "The row of element %d was left after its group", id);
    PostChange(Traits::kRemoved, id, -1);
    Traits::AfterDestroy(m_group->GetID(), id);
}

template <class Traits>
WriteAnswer CElementContainer<Traits>::Delete(int id)
{
    ElementRef element;
    {
        CEntityWriteGuard guard(m_lock);
        auto found = m_byID.find(id);
        if (found == m_byID.end())
            return EntityCode(Traits::kNotFoundCode);
        element = found->second;
        // Gone from the store first: an element the store keeps stays listed.
        if (StoreResult stored = Traits::DeleteRow(id); !stored)
            return stored;
        m_byID.erase(found);
        m_inOrder.remove(element);
    }
    Destroy(element, true);
    CEntityReadGuard guard(m_lock);
    RenumberLocked();
    return WriteAnswer();
}

template <class Traits>
bool CElementContainer<Traits>::DeleteAll()
{
    CEntityWriteGuard guard(m_lock);
    for (const auto& entry : m_byID)
        Destroy(entry.second, false);
    m_byID.clear();
    m_inOrder.clear();
    return true;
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

template <class Traits>
bool CElementContainer<Traits>::GetList(std::vector<ElementRef>& list) const
{
    list.clear();
    CEntityReadGuard guard(m_lock);
    list.assign(m_inOrder.begin(), m_inOrder.end());
    return true;
}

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
    }
    {
        CEntityReadGuard guard(m_lock);
        RenumberLocked();
    }
    PostChange(Traits::kRemoved, id, -1);
    return element;
}

template <class Traits>
WriteAnswer CElementContainer<Traits>::Put(const ElementRef& element, int position)
{
    if (!element)
        return WriteAnswer::Code(Traits::kNotFoundCode);
    int reported = position;
    {
        CEntityWriteGuard guard(m_lock);
        if (m_byID.count(element->GetID()))
            return EntityCode(Traits::kDuplicateCode);
        // The row first: an element whose move the store refuses is not put.
        if (WriteAnswer moved = element->SetGroup(m_group); !moved)
            return moved;
        m_byID.emplace(element->GetID(), element);
        if (position == -1) {
            const int end = static_cast<int>(m_inOrder.size());
            element->SetSequence(end);
            m_inOrder.push_back(element);
            if (Traits::kPutReportsAppended)
                reported = end;
        } else {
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
    return WriteAnswer();
}

template <class Traits>
WriteAnswer CElementContainer<Traits>::MoveTo(int id, int position)
{
    CEntityWriteGuard guard(m_lock);
    auto it = m_inOrder.begin();
    while (it != m_inOrder.end() && (*it)->GetID() != id)
        ++it;
    if (it == m_inOrder.end())
        return EntityCode(Traits::kNotFoundCode);
    if ((*it)->GetSequence() == position)
        return WriteAnswer();
    ElementRef element = *it;
    m_inOrder.erase(it);
    const unsigned pos = ClampPosition(position, m_inOrder.size());
    auto at = m_inOrder.begin();
    std::advance(at, pos);
    m_inOrder.insert(at, element);
    PostChange(Traits::kMoved, id, static_cast<int>(pos));
    RenumberLocked();
    return WriteAnswer();
}

template <class Traits>
void CElementContainer<Traits>::SaveSequences() const
{
    CEntityReadGuard guard(m_lock);
    for (const ElementRef& element : m_inOrder)
        if (!element->SaveSequence())
            ORKA_LOG_WARN("jw", "The position of element %d could not be stored", element->GetID());
}

template <class Traits>
void CElementContainer<Traits>::ReleaseAll()
{
    CEntityWriteGuard guard(m_lock);
    for (const auto& entry : m_byID)
        entry.second->DetachDevice();
    m_byID.clear();
    m_inOrder.clear();
}

// The cameras' order in one write (it was stored with each change; this
// writes the order the load gave).
template <>
void CElementContainer<CameraContainerTraits>::SaveSequences() const
{
    std::vector<int> order;
    {
        CEntityReadGuard guard(m_lock);
        for (const ElementRef& element : m_inOrder)
            order.push_back(element->GetID());
    }
    if (!WriteCameraOrder(order))
        ORKA_LOG_WARN("Entity", "The order of the cameras of group %d stays as last stored", m_group->GetID());
}

template class CElementContainer<CameraContainerTraits>;
template class CElementContainer<AlarmInputContainerTraits>;
template class CElementContainer<DecodeOutputContainerTraits>;

// Cameras

void CCameraContainer::Load(const std::vector<CameraInfo>& rows)
{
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

std::vector<int> CCameraContainer::Order() const
{
    std::vector<int> order;
    CEntityReadGuard guard(m_lock);
    for (const ElementRef& camera : m_inOrder)
        order.push_back(camera->GetID());
    return order;
}

// A channel an add lets in: its row, and the channel seen as a sub-system
// channel for a sub-system camera.
struct CameraPlacement
{
    std::size_t index;
    IAbstractChannel* channel;
    IAbstractSubsystemChannel* subsystem;
    CameraInfo row;
};

namespace {
using Placement = CameraPlacement;

bool SameChannel(const IAbstractChannel* a, const IAbstractChannel* b)
{
    return a->GetChannelID() == b->GetChannelID() && a->GetPID() == b->GetPID();
}

// The channels the limits and the duplicate rule let in, in their order;
// each one turned away gets its code in results.
std::vector<Placement> AdmitChannels(const std::vector<std::pair<IAbstractChannel*, bool>>& channels,
                                     const std::vector<CCameraContainer::ElementRef>& present,
                                     std::vector<CameraAdd>& results)
{
    unsigned count = static_cast<unsigned>(present.size());
    unsigned total = GetGroupManager()->GetCameraCount();
    std::vector<Placement> placed;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        IAbstractChannel* channel = channels[i].first;
        IAbstractSubsystemChannel* subsystem =
            channels[i].second ? dynamic_cast<IAbstractSubsystemChannel*>(channel) : nullptr;
        int code = 0;
        if (channel == nullptr || (channels[i].second && subsystem == nullptr))
            code = 3;
        else if (count >= CCameraContainer::kMaxPerGroup)
            code = CameraContainerTraits::kGroupFullCode;
        else if (total >= CGroupManager::kMaxElementCount)
            code = CameraContainerTraits::kTotalFullCode;
        else if (std::any_of(
                     present.begin(), present.end(),
                     [channel](const CCameraContainer::ElementRef& camera) { return camera->IsBoundTo(channel); }) ||
                 std::any_of(placed.begin(), placed.end(),
                             [channel](const Placement& p) { return SameChannel(p.channel, channel); }))
            code = CameraContainerTraits::kDuplicateCode;
        if (code != 0) {
            results[i].answer = WriteAnswer::Code(code);
            continue;
        }
        placed.push_back({i, channel, subsystem, CameraInfo()});
        ++count;
        ++total;
    }
    return placed;
}

// Gives each placed channel its row: a new ID past the table's largest, its
// name, channel and place from pos on. Those left without an ID are turned
// away with their code and dropped.
void MakeRows(std::vector<Placement>& placed, int groupID, unsigned pos, std::vector<CameraAdd>& results)
{
    if (placed.empty())
        return;
    int id = CameraContainerTraits::MaxRowID();
    if (id < 0) {
        for (const Placement& p : placed)
            results[p.index].answer = WriteAnswer::Code(1);
        placed.clear();
        return;
    }
    for (std::size_t k = 0; k < placed.size(); ++k) {
        if (!SessionUtil::NextID(id, id)) {
            for (std::size_t rest = k; rest < placed.size(); ++rest)
                results[placed[rest].index].answer = WriteAnswer::Code(CameraContainerTraits::kTotalFullCode);
            placed.resize(k);
            return;
        }
        CameraInfo& row = placed[k].row;
        row.ID = id;
        row.GroupID = groupID;
        CopyToFixed129(row.Name, placed[k].channel->GetDeviceName() + "_" + placed[k].channel->GetChannelName());
        row.ChannelID = placed[k].channel->GetChannelID();
        CopyToFixed513(row.PID, placed[k].channel->GetPID());
        row.IsSubsystem = placed[k].subsystem != nullptr;
        row.Sequence = static_cast<int>(pos + k);
    }
}

// The new rows and the places of the cameras after them: all of them, or none.
StoreResult StoreRows(const std::vector<Placement>& placed, const std::vector<CCameraContainer::ElementRef>& present,
                      unsigned pos)
{
    // Rights left behind for these IDs (by an earlier version or a crash) are not the new cameras'.
    for (const Placement& p : placed)
        CameraContainerTraits::ForgetRights(p.row.ID);
    return CameraSession::InOneWrite([&] {
        StoreResult answer;
        for (auto p = placed.begin(); answer && p != placed.end(); ++p)
            answer = CameraSession::Insert(p->row);
        for (std::size_t j = pos; answer && j < present.size(); ++j)
            answer = CameraSession::UpdateSequence(static_cast<int>(j + placed.size()), present[j]->GetID());
        return answer;
    });
}
} // namespace

void CCameraContainer::InsertStored(const std::vector<CameraPlacement>& placed, unsigned pos,
                                    std::vector<CameraAdd>& results)
{
    CEntityWriteGuard guard(m_lock);
    auto at = m_inOrder.begin();
    std::advance(at, pos);
    for (const Placement& p : placed) {
        const std::string name = FieldText(p.row.Name);
        ElementRef camera(p.subsystem ? new CSubsystemCamera(p.row.ID, name, m_group, p.subsystem, p.row.Sequence)
                                      : new CCamera(p.row.ID, name, m_group, p.channel, p.row.Sequence));
        m_byID[p.row.ID] = camera;
        m_inOrder.insert(at, camera);
        results[p.index].camera = camera;
    }
    int n = static_cast<int>(pos + placed.size());
    for (; at != m_inOrder.end(); ++at)
        (*at)->SetSequence(n++);
}

std::vector<CameraAdd> CCameraContainer::AddChannels(const std::vector<std::pair<IAbstractChannel*, bool>>& channels,
                                                     int position)
{
    std::lock_guard<std::recursive_mutex> serialise(CameraChangeMutex());
    std::vector<CameraAdd> results(channels.size());
    std::vector<ElementRef> present;
    GetList(present);
    std::vector<Placement> placed = AdmitChannels(channels, present, results);
    const unsigned pos = ClampPosition(position, present.size());
    MakeRows(placed, m_group->GetID(), pos, results);
    if (!placed.empty()) {
        const StoreResult stored = StoreRows(placed, present, pos);
        if (!stored) {
            for (const Placement& p : placed)
                results[p.index].answer = stored;
            placed.clear();
        }
    }
    if (!placed.empty())
        InsertStored(placed, pos, results);
    for (const Placement& p : placed) {
        SyncPostCamera(&results[p.index].camera);
        PostChange(CameraContainerTraits::kAdded, p.row.ID, p.row.Sequence);
    }
    // The last code turned away is the last error, for the readers of codes.
    for (auto it = results.rbegin(); it != results.rend(); ++it) {
        if (it->answer.Code() != 0) {
            SetEntityError(it->answer.Code());
            break;
        }
    }
    return results;
}

std::vector<CameraAdd> CCameraContainer::AddCameras(const std::vector<IAbstractChannel*>& channels, int position)
{
    std::vector<std::pair<IAbstractChannel*, bool>> entries;
    for (IAbstractChannel* channel : channels)
        entries.emplace_back(channel, channel != nullptr && channel->IsSubsystemElement());
    return AddChannels(entries, position);
}

Base::CScopedRefptr<CCamera> CCameraContainer::AddCamera(IAbstractChannel* channel, int position, WriteAnswer* answer)
{
    CameraAdd added = AddCameras(std::vector<IAbstractChannel*>{channel}, position).front();
    if (answer != nullptr)
        *answer = std::move(added.answer);
    return added.camera;
}

Base::CScopedRefptr<CSubsystemCamera> CCameraContainer::AddSubsystemCamera(IAbstractSubsystemChannel* channel,
                                                                           int position, WriteAnswer* answer)
{
    CameraAdd added = AddChannels({{channel, true}}, position).front();
    if (answer != nullptr)
        *answer = std::move(added.answer);
    return Base::CScopedRefptr<CSubsystemCamera>(static_cast<CSubsystemCamera*>(added.camera.get()));
}

bool CCameraContainer::AddCameras(std::vector<int>& newIDs, const std::vector<IAbstractChannel*>& channels)
{
    newIDs.assign(channels.size(), -1);
    const std::vector<CameraAdd> added = AddCameras(channels, -1);
    for (std::size_t i = 0; i < added.size(); ++i)
        if (added[i].camera)
            newIDs[i] = added[i].camera->GetID();
    return true;
}

namespace {
// The camera's place in the order; -1 when it has none.
int PlaceIn(const std::vector<int>& order, int id)
{
    const auto found = std::find(order.begin(), order.end(), id);
    return found != order.end() ? static_cast<int>(found - order.begin()) : -1;
}
} // namespace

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
        return deleted ? WriteCameraOrder(order) : deleted;
    });
    if (!stored)
        return stored;
    return Delete(id);
}

WriteAnswer CCameraContainer::DeleteAllCameras()
{
    std::lock_guard<std::recursive_mutex> serialise(CameraChangeMutex());
    const std::vector<int> order = Order();
    StoreResult stored = CameraSession::InOneWrite([&order] {
        StoreResult answer;
        for (auto id = order.begin(); answer && id != order.end(); ++id)
            answer = CameraSession::Delete(*id);
        return answer;
    });
    if (!stored)
        return stored;
    DeleteAll();
    return WriteAnswer();
}

WriteAnswer CCameraContainer::MoveCameraTo(int id, int position)
{
    std::lock_guard<std::recursive_mutex> serialise(CameraChangeMutex());
    std::vector<int> order = Order();
    const int at = PlaceIn(order, id);
    if (at < 0)
        return EntityCode(CameraContainerTraits::kNotFoundCode);
    if (at == position)
        return WriteAnswer();
    order.erase(order.begin() + at);
    order.insert(order.begin() + ClampPosition(position, order.size()), id);
    if (StoreResult stored = WriteCameraOrder(order); !stored)
        return stored;
    return MoveTo(id, position);
}

void CCameraContainer::ClearSMS(int smsID)
{
    CEntityReadGuard guard(m_lock);
    for (const auto& entry : m_byID)
        entry.second->ForgetSMS(smsID);
}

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

Base::CScopedRefptr<CAlarmInputNode> CAlarmInputNodeContainer::AddAlarmInput(IAbstractAlarmInput* device, int position,
                                                                             WriteAnswer* told)
{
    std::lock_guard<std::recursive_mutex> serialise(AddMutex<AlarmInputContainerTraits>());
    WriteAnswer ignored;
    WriteAnswer& answer = told != nullptr ? *told : ignored;
    answer = device == nullptr ? WriteAnswer::Code(3) : CanAdd();
    if (!answer)
        return nullptr;
    int pos = -1;
    Base::CScopedRefptr<CAlarmInputNode> element = InsertNew(
        device, position, pos,
        [&](int id, unsigned at) {
            const std::string name = device->GetDeviceName() + "_" + device->GetAlarmInputName();
            return new CAlarmInputNode(id, name, m_group, device, static_cast<int>(at));
        },
        [&](const CAlarmInputNode& made) {
            return AlarmInputNodeSession::Insert(AlarmInputNodeInfo(made.GetID(), m_group->GetID(), made.GetName(),
                                                                    device->GetAlarmInputID(), device->GetPID()));
        },
        answer);
    if (!element)
        return nullptr;
    PostChange(AlarmInputContainerTraits::kAdded, element->GetID(), pos);
    return element;
}

bool CAlarmInputNodeContainer::AddAlarmInputs(std::vector<int>& newIDs,
                                              const std::vector<IAbstractAlarmInput*>& devices)
{
    return AddEach(newIDs, devices, [this](IAbstractAlarmInput* device) { return AddAlarmInput(device, -1); });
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
                                                                                   int position, WriteAnswer* told)
{
    std::lock_guard<std::recursive_mutex> serialise(AddMutex<DecodeOutputContainerTraits>());
    if (device != nullptr && device->IsSubsystemElement())
        return AddSubsystemDecodeOutput(dynamic_cast<IAbstractSubsystemDecodeOutput*>(device), position, told);
    WriteAnswer ignored;
    WriteAnswer& answer = told != nullptr ? *told : ignored;
    answer = device == nullptr ? WriteAnswer::Code(3) : CanAdd();
    if (!answer)
        return nullptr;
    int pos = -1;
    Base::CScopedRefptr<CDecodeOutputNode> element = InsertNew(
        device, position, pos,
        [&](int id, unsigned at) {
            const std::string name = device->GetDeviceName() + "_" + device->GetDecodeOutputName();
            return new CDecodeOutputNode(id, name, m_group, device, static_cast<int>(at));
        },
        [&](const CDecodeOutputNode& made) {
            return DecodeOutputNodeSession::Insert(DecodeOutputNodeInfo(made.GetID(), m_group->GetID(), made.GetName(),
                                                                        device->GetDecodeOutputID(), device->GetPID()));
        },
        answer);
    if (!element)
        return nullptr;
    PostChange(DecodeOutputContainerTraits::kAdded, element->GetID(), pos);
    return element;
}

Base::CScopedRefptr<CSubsystemDecodeOutputNode>
CDecodeOutputNodeContainer::AddSubsystemDecodeOutput(IAbstractSubsystemDecodeOutput* device, int position,
                                                     WriteAnswer* told)
{
    std::lock_guard<std::recursive_mutex> serialise(AddMutex<DecodeOutputContainerTraits>());
    WriteAnswer ignored;
    WriteAnswer& answer = told != nullptr ? *told : ignored;
    answer = device == nullptr ? WriteAnswer::Code(3) : CanAdd();
    if (!answer)
        return nullptr;
    int pos = -1;
    Base::CScopedRefptr<CSubsystemDecodeOutputNode> element;
    Base::CScopedRefptr<CDecodeOutputNode> added = InsertNew(
        device, position, pos,
        [&](int id, unsigned at) {
            element = new CSubsystemDecodeOutputNode(id, device->GetDecodeOutputName(), m_group, device,
                                                     static_cast<int>(at));
            return element.get();
        },
        [&](const CDecodeOutputNode& made) {
            DecodeOutputNodeInfo row(made.GetID(), m_group->GetID(), made.GetName(), device->GetDecodeOutputID(),
                                     device->GetPID());
            row.IsSubsystem = true;
            return DecodeOutputNodeSession::Insert(row);
        },
        answer);
    if (!added)
        return nullptr;
    PostChange(DecodeOutputContainerTraits::kAdded, element->GetID(), pos);
    return element;
}

bool CDecodeOutputNodeContainer::AddDecodeOutputs(std::vector<int>& newIDs,
                                                  const std::vector<IAbstractDecodeOutput*>& devices)
{
    return AddEach(newIDs, devices, [this](IAbstractDecodeOutput* device) { return AddDecodeOutput(device, -1); });
}

} // namespace orka6300
