/*
 * Keeps a row for each group in step with the group manager. Notifications arrive on another
 * thread, are copied into events and queued by name to Apply and TakeGroupEvent, which change rows
 * on the GUI thread and then pass the event on. Two containers describe the same rows: m_byID owns
 * them by group ID and m_groups holds plain pointers in row order, so both must change together.
 * The model under a group's row is often made late, by MakeChildren. Groups and cameras fetched
 * from the manager are each released once.
 */
#include "GroupModels.h"
#include "Base/QtMetaType.h"

#include <algorithm>
#include <set>

#include <QMetaObject>

#include "ItemRoles.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace UiDataController {

namespace {

// Import results get the fixed states 4 and 5; every other kind passes through unchanged. Apply
// therefore relies on the observer's values for added, deleted and moved being 0, 1 and 2.
int StateTypeOf(int kind)
{
    switch (kind) {
    case orka6300::IGroupManagerObserver::ImportFinished:
        return CGroupMgrEvent::DeviceImported;
    case orka6300::IGroupManagerObserver::ImportFailed:
        return CGroupMgrEvent::DeviceImportFailed;
    default:
        return kind;
    }
}

// A queued call by name can only copy argument types Qt knows, under the names spelled in Q_ARG.
// Without this the events would not be delivered.
void RegisterMetaTypes()
{
    Base::RegisterMetaType<CGroupMgrEvent>("UiDataController::CGroupMgrEvent");
    Base::RegisterMetaType<CGroupEvent>("UiDataController::CGroupEvent");
}

} // namespace

CGroupMgrEvent::CGroupMgrEvent(const orka6300::IGroupManagerObserver::Param& param)
    : m_stateType(StateTypeOf(param.kind)), m_param(param)
{}

// One group

CAbstractGroupModel::CAbstractGroupModel(orka6300::IGroupManager* manager, int groupID, QObject* parent)
    : CCombinationModel(parent), m_manager(manager), m_groupID(groupID)
{
    RegisterMetaTypes();
    // May be null when the manager has no such group; IsValid reports it, and GroupName and the
    // destructor check for it.
    m_group = m_manager == nullptr ? nullptr : m_manager->GetGroup(groupID);
}

CAbstractGroupModel::~CAbstractGroupModel()
{
    if (m_group != nullptr)
        m_manager->ReleaseGroup(m_group);
}

std::string CAbstractGroupModel::GroupName() const { return m_group == nullptr ? std::string() : m_group->GetName(); }

// The name is read in the local 8-bit encoding and kept twice, as the shown text and under
// GroupNameRole, so a rename must update both. The caller owns the item until a model takes it.
QStandardItem* CAbstractGroupModel::NewGroupItem(int groupID, const std::string& name)
{
    auto* item = new QStandardItem(QString::fromLocal8Bit(name.c_str()));
    item->setEditable(false);
    item->setData(GroupKind, ItemKindRole);
    item->setData(groupID, GroupIDRole);
    item->setData(item->text(), GroupNameRole);
    item->setData(Qt::Unchecked, CheckStateStoreRole);
    return item;
}

void CAbstractGroupModel::TakeGroupEvent(const CGroupEvent& event)
{
    // The model updates itself first, so that slots of the signal find its rows already changed.
    OnGroupEvent(event);
    emit SignalGroupEvent(event);
}

// The groups

// A group's light row: the row's item, the group observed for its events,
// and the model of the rows under it once made.
struct CAbstractGroupManagerModel::GroupRow
{
    // The handler captures the owner and not this row, because a queued event can outlive the row.
    // TakeGroupEvent looks the row up again by group ID.
    GroupRow(orka6300::IGroupManager* manager, orka6300::IGroup* group, int id, CAbstractGroupManagerModel* owner)
        : manager(manager), group(group), id(id), observer([owner](const orka6300::IGroupObserver::Param& param) {
              QMetaObject::invokeMethod(owner, "TakeGroupEvent", Qt::QueuedConnection,
                                        Q_ARG(UiDataController::CGroupEvent, CGroupEvent(param)));
          })
    {
        group->AddObserver(&observer);
    }
    ~GroupRow()
    {
        // Waiting for a running notification must come first: after it nothing uses the observer
        // or the group, and the group can be given back.
        group->RemoveObserverAndWait(&observer);
        manager->ReleaseGroup(group);
    }
    GroupRow(const GroupRow&) = delete;
    GroupRow& operator=(const GroupRow&) = delete;

    orka6300::IGroupManager* const manager;
    orka6300::IGroup* const group;
    const int id;
    QStandardItem* item = nullptr; // the model's once inserted
    // Null until the rows under the group are made. The manager model is its parent, and
    // RemoveGroupModel deletes it earlier when the row goes.
    CAbstractGroupModel* model = nullptr;
    CObserverRelay<orka6300::IGroupObserver> observer;
};

CAbstractGroupManagerModel::CAbstractGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent)
    : CCombinationModel(parent), m_manager(manager)
{
    RegisterMetaTypes();
    if (m_manager != nullptr)
        m_manager->AddObserver(&m_observer);
}

CAbstractGroupManagerModel::~CAbstractGroupManagerModel()
{
    // Done first, so that no manager notification can reach this object while its rows are being
    // taken down.
    if (m_manager != nullptr)
        m_manager->RemoveObserverAndWait(&m_observer);
    // Each row stops observing its group; the group models, children of
    // this object, go after.
    m_groups.clear();
    m_byID.clear();
}

std::unique_ptr<CAbstractGroupManagerModel::GroupRow>
CAbstractGroupManagerModel::NewRow(int groupID, const std::string& name, bool withName)
{
    // The fetched group passes to the GroupRow, whose destructor releases it. A null group leaves
    // nothing to release.
    orka6300::IGroup* group = m_manager == nullptr ? nullptr : m_manager->GetGroup(groupID);
    if (group == nullptr)
        return nullptr;
    auto row = std::make_unique<GroupRow>(m_manager, group, groupID, this);
    row->item = NewGroupRow(groupID, withName ? name : group->GetName());
    return row;
}

QStandardItem* CAbstractGroupManagerModel::NewGroupRow(int groupID, const std::string& name)
{
    return CAbstractGroupModel::NewGroupItem(groupID, name);
}

// Items and models are parallel lists; a group without elements puts a null model in its place to
// keep them aligned. Moving an entry into m_byID leaves the GroupRow at the same address, so the
// pointers in inOrder stay valid.
void CAbstractGroupManagerModel::InsertRows(int row, std::vector<std::unique_ptr<GroupRow>> rows)
{
    QList<QStandardItem*> items;
    QList<QAbstractItemModel*> models;
    std::vector<GroupRow*> inOrder;
    for (std::unique_ptr<GroupRow>& entry : rows) {
        if (HoldsElements(entry->id))
            entry->model = CreateGroupModel(entry->id);
        items.append(entry->item);
        models.append(entry->model);
        inOrder.push_back(entry.get());
        m_byID[entry->id] = std::move(entry);
    }
    // Both containers are complete before the rows are inserted, so whoever reacts to the
    // insertion can already look the groups up. With rows A, B, C, inserting D at 1 gives A, D, B,
    // C in both places.
    m_groups.insert(m_groups.begin() + row, inOrder.begin(), inOrder.end());
    InsertRowsWithModels(row, items, models);
}

void CAbstractGroupManagerModel::LoadGroups()
{
    std::vector<GroupIdName> groups;
    if (m_manager == nullptr || !m_manager->GetGroupInfoList(groups))
        return;
    // Every group's row in one insertion, in the manager's order: a row at a
    // time costs a notice each, and each notice walked every group's block.
    std::vector<std::unique_ptr<GroupRow>> rows;
    // New rows enter m_byID only in InsertRows, so an ID listed twice by the manager has to be
    // caught here.
    std::set<int> taken;
    for (const GroupIdName& group : groups) {
        if (m_byID.count(group.groupID) != 0 || !taken.insert(group.groupID).second)
            continue;
        if (std::unique_ptr<GroupRow> row = NewRow(group.groupID, group.groupName, true))
            rows.push_back(std::move(row));
    }
    InsertRows(static_cast<int>(m_groups.size()), std::move(rows));
}

bool CAbstractGroupManagerModel::AddGroupModel(int groupID, int position)
{
    if (m_byID.count(groupID) != 0)
        return false;
    std::unique_ptr<GroupRow> row = NewRow(groupID, std::string(), false);
    if (row == nullptr)
        return false;
    // A position outside 0 to count means last: with three groups, both -1 and 7 insert at row 3.
    const int count = static_cast<int>(m_groups.size());
    std::vector<std::unique_ptr<GroupRow>> rows;
    rows.push_back(std::move(row));
    InsertRows(position < 0 || position > count ? count : position, std::move(rows));
    return true;
}

bool CAbstractGroupManagerModel::RemoveGroupModel(int groupID)
{
    auto it = m_byID.find(groupID);
    if (it == m_byID.end())
        return false;
    // The local keeps the row alive until return, when its destructor stops observing the group.
    // Lookups during the removal no longer find it. Its item is deleted by removeRow and must not
    // be used after that.
    const std::unique_ptr<GroupRow> row = std::move(it->second);
    m_byID.erase(it);
    m_groups.erase(std::find(m_groups.begin(), m_groups.end(), row.get()));
    // The row goes with the rows under it in one notice; its model's block,
    // left without a place, then goes without a second one.
    removeRow(row->item->row());
    if (row->model != nullptr) {
        RemoveModel(row->model);
        delete row->model;
    }
    return true;
}

CAbstractGroupModel* CAbstractGroupManagerModel::MakeChildren(GroupRow& row, bool quietly) const
{
    if (row.model != nullptr)
        return row.model;
    // The const queries of the item model interface lead here, yet making the children changes the
    // model. row.model is set before the model is added, so a query arriving meanwhile returns at
    // the top instead of making a second one.
    auto* self = const_cast<CAbstractGroupManagerModel*>(this);
    row.model = self->CreateGroupModel(row.id);
    if (row.model == nullptr)
        return nullptr;
    const QModelIndex at = indexFromItem(row.item);
    // A view that is just asking for a row count must not be told of inserted rows in the middle
    // of its question. Otherwise the root index points at the group's row only while the model is
    // added, and is then put back.
    if (quietly) {
        self->AddModelQuietly(at, row.model);
    } else {
        const QModelIndex root = GetRootIndex();
        self->SetRootIndex(at);
        self->AddModel(row.model);
        self->SetRootIndex(root);
    }
    return row.model;
}

void CAbstractGroupManagerModel::MakeAskedFor(const QModelIndex& index) const
{
    // The rows under a group whose model has no rows of its own there are
    // its elements, which none of its notices told yet while it is not made.
    if (!RowsBeforeElements() || !index.isValid() || index.model() != this)
        return;
    const QStandardItem* item = itemFromIndex(index);
    // Only top-level items can be group rows; an item with a parent lies under one.
    if (item == nullptr || item->parent() != nullptr)
        return;
    const QVariant id = item->data(GroupIDRole);
    auto it = id.isValid() ? m_byID.find(id.toInt()) : m_byID.end();
    // Comparing the item as well as the ID makes sure the index really is that group's row.
    if (it != m_byID.end() && it->second->item == item)
        MakeChildren(*it->second, true);
}

// Here and in rowCount and columnCount the children are made before the base class answers, so
// that the answer already includes them.
QModelIndex CAbstractGroupManagerModel::index(int row, int column, const QModelIndex& parent) const
{
    MakeAskedFor(parent);
    return CCombinationModel::index(row, column, parent);
}

int CAbstractGroupManagerModel::rowCount(const QModelIndex& parent) const
{
    MakeAskedFor(parent);
    return CCombinationModel::rowCount(parent);
}

int CAbstractGroupManagerModel::columnCount(const QModelIndex& parent) const
{
    MakeAskedFor(parent);
    return CCombinationModel::columnCount(parent);
}

bool CAbstractGroupManagerModel::hasChildren(const QModelIndex& parent) const
{
    // Every group row has the model's own rows under it, made or not: told
    // without making them, as a view asks it of every row it paints.
    if (RowsBeforeElements() && parent.isValid() && parent.model() == this && !parent.parent().isValid())
        return true;
    return CCombinationModel::hasChildren(parent);
}

// Groups whose model cannot be created are left out, so the list can be shorter than the rows and
// its positions are not row numbers.
QList<CAbstractGroupModel*> CAbstractGroupManagerModel::GetAllGroupModels() const
{
    QList<CAbstractGroupModel*> models;
    for (GroupRow* row : m_groups)
        if (CAbstractGroupModel* model = MakeChildren(*row, false))
            models.append(model);
    return models;
}

CAbstractGroupModel* CAbstractGroupManagerModel::GetGroupModel(int groupID) const
{
    auto it = m_byID.find(groupID);
    return it == m_byID.end() ? nullptr : MakeChildren(*it->second, false);
}

QModelIndex CAbstractGroupManagerModel::GetGroupIndexByGroupID(int groupID) const
{
    auto it = m_byID.find(groupID);
    return it == m_byID.end() ? QModelIndex() : indexFromItem(it->second->item);
}

// The pointer belongs to the row and is valid only while the row exists; a moved group's row is
// replaced by a new one.
orka6300::IGroup* CAbstractGroupManagerModel::GroupOf(int groupID) const
{
    auto it = m_byID.find(groupID);
    return it == m_byID.end() ? nullptr : it->second->group;
}

int CAbstractGroupManagerModel::RowInManagerOrder(int groupID) const
{
    std::vector<GroupIdName> groups;
    if (m_manager == nullptr || !m_manager->GetGroupInfoList(groups))
        return -1;
    // Right after the row of the nearest shown group the manager puts before
    // it: while notices wait, rows of groups the manager no longer holds or
    // holds elsewhere may still stand between, so a count of the shown groups
    // before it would miss the place.
    int row = 0;
    // Suppose the manager lists 5, 8, 9 while the rows are 7 (already deleted there), 5, 9. For 8
    // the nearest shown group before it is 5 at row 1, giving row 2, where counting would give 1.
    // A group the manager does not list gives -1, which AddGroupModel takes as last.
    for (const GroupIdName& group : groups) {
        if (group.groupID == groupID)
            return row;
        auto shown = m_byID.find(group.groupID);
        if (shown != m_byID.end())
            row = shown->second->item->row() + 1;
    }
    return -1;
}

// Runs on the notifying thread, so it only copies the record and queues it, touching no rows.
void CAbstractGroupManagerModel::GroupManagerStateChanged(const orka6300::IGroupManagerObserver::Param& param)
{
    QMetaObject::invokeMethod(this, "Apply", Qt::QueuedConnection,
                              Q_ARG(UiDataController::CGroupMgrEvent, CGroupMgrEvent(param)));
}

void CAbstractGroupManagerModel::Apply(const CGroupMgrEvent& event)
{
    switch (event.GetStateType()) {
    // The manager is observed before LoadGroups runs, so a group can be both loaded and announced.
    // AddGroupModel refuses the second one.
    case CGroupMgrEvent::GroupAdded:
        AddGroupModel(event.GetGroupID(), RowInManagerOrder(event.GetGroupID()));
        break;
    case CGroupMgrEvent::GroupDeleted:
        RemoveGroupModel(event.GetGroupID());
        break;
    // The place is worked out after the removal, so it counts only the remaining rows. Moving A to
    // the end of A, B, C leaves B at 0 and C at 1, and A goes in at 2.
    case CGroupMgrEvent::GroupMoved:
        // The row goes to its new place, fresh.
        if (RemoveGroupModel(event.GetGroupID()))
            AddGroupModel(event.GetGroupID(), RowInManagerOrder(event.GetGroupID()));
        break;
    default:
        break;
    }
    // Emitted for every event after the rows have changed, including import results, which change
    // no rows here.
    emit SignalGroupMgrEvent(event);
}

void CAbstractGroupManagerModel::TakeGroupEvent(const CGroupEvent& event)
{
    auto it = m_byID.find(event.GetGroupID());
    // The event may have been queued before its group's row was removed; it is then dropped.
    if (it == m_byID.end())
        return;
    GroupRow& row = *it->second;
    if (event.GetStateType() == orka6300::IGroupObserver::NameChanged) {
        const QString name = QString::fromLocal8Bit(event.GetName().c_str());
        row.item->setData(name, GroupNameRole);
        row.item->setData(name, Qt::DisplayRole);
    }
    // An existing model receives the event and updates its own rows. Without one, a rename needs
    // only the group's row, changed above.
    if (row.model != nullptr) {
        row.model->TakeGroupEvent(event);
        return;
    }
    // Elements arriving in a group whose rows were never asked for: its
    // rows are made now, and told, for whoever follows the rows.
    if (event.GetStateType() != orka6300::IGroupObserver::NameChanged && HoldsElements(row.id))
        MakeChildren(row, false);
}

// The cameras of every group

namespace {

// Nothing under the group's row.
class CCameraGroupModel : public CAbstractGroupModel
{
public:
    using CAbstractGroupModel::CAbstractGroupModel;
};

} // namespace

CIGroupManagerModel::CIGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent)
    : CAbstractGroupManagerModel(manager, parent)
{
    // The virtual calls made while loading resolve to this class during its constructor. A derived
    // class with its own CreateGroupModel must use the NoGroups constructor and load the groups
    // itself.
    LoadGroups();
}

CIGroupManagerModel::CIGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent, NoGroups)
    : CAbstractGroupManagerModel(manager, parent)
{}

CIGroupManagerModel::~CIGroupManagerModel()
{
    // The cache holds cameras only if a manager supplied them, so the manager is not null inside
    // this loop.
    for (auto& entry : m_cameras)
        GroupManager()->ReleaseCamera(entry.second);
}

CAbstractGroupModel* CIGroupManagerModel::CreateGroupModel(int groupID)
{
    CAbstractGroupModel* model = new CCameraGroupModel(GroupManager(), groupID, this);
    // A model without its group is discarded, and the null result tells the caller there are no
    // rows to show.
    if (!model->IsValid()) {
        delete model;
        return nullptr;
    }
    return model;
}

// Each camera is fetched once and kept until this model is destroyed, however many callers ask. A
// failed fetch is not remembered, so the next call asks the manager again.
orka6300::ICamera* CIGroupManagerModel::GetCamera(int cameraID)
{
    auto it = m_cameras.find(cameraID);
    if (it != m_cameras.end())
        return it->second;
    orka6300::ICamera* camera = GroupManager() == nullptr ? nullptr : GroupManager()->GetCamera(cameraID);
    if (camera != nullptr)
        m_cameras[cameraID] = camera;
    return camera;
}

orka6300::IGroup* CIGroupManagerModel::GetGroup(const QModelIndex& groupIndex) const
{
    const QVariant id = groupIndex.data(GroupIDRole);
    if (!groupIndex.isValid() || !id.isValid())
        return nullptr;
    return GroupOf(id.toInt());
}

bool CIGroupManagerModel::GetCameras(const QModelIndex& groupIndex, std::vector<orka6300::ICamera*>& cameras)
{
    cameras.clear();
    if (!groupIndex.isValid() || GroupManager() == nullptr)
        return false;
    std::vector<orka6300::CameraStruct> infos;
    if (!GroupManager()->GetCameraInfoList(infos, groupIndex.data(GroupIDRole).toInt()))
        return false;
    // A listed camera that the manager can no longer supply is skipped, so the result can be
    // shorter than the manager's list.
    for (const orka6300::CameraStruct& info : infos)
        if (orka6300::ICamera* camera = GetCamera(info.cameraID))
            cameras.push_back(camera);
    return true;
}

// Element lists

CAbstractElementListModel::CAbstractElementListModel(CAbstractGroupModel* group, QObject* parent)
    : QStandardItemModel(parent), m_group(group)
{
    // With this list as the context object, the connection ends when the list is destroyed. The
    // lambda reaches the derived class's OnGroupEvent, which does not exist yet during this
    // constructor but does once events arrive.
    if (m_group != nullptr)
        connect(m_group, &CAbstractGroupModel::SignalGroupEvent, this,
                [this](const CGroupEvent& event) { OnGroupEvent(event); });
}

} // namespace UiDataController
