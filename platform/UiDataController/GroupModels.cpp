#include "GroupModels.h"
#include "Base/QtMetaType.h"

#include <algorithm>

#include <QMetaObject>

#include "ItemRoles.h"
#include "logical/Delegate/GroupInterfaces.h"

namespace UiDataController {

namespace {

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
    m_group = m_manager == nullptr ? nullptr : m_manager->GetGroup(groupID);
    if (m_group != nullptr)
        m_group->AddObserver(&m_observer);
}

CAbstractGroupModel::~CAbstractGroupModel()
{
    if (m_group == nullptr)
        return;
    m_group->RemoveObserverAndWait(&m_observer);
    m_manager->ReleaseGroup(m_group);
}

std::string CAbstractGroupModel::GroupName() const { return m_group == nullptr ? std::string() : m_group->GetName(); }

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

void CAbstractGroupModel::SetGroupRow(QStandardItem* item)
{
    if (rowCount() == 0)
        appendRow(item);
    else
        delete item;
}

void CAbstractGroupModel::UpdateGroupState(const orka6300::IGroupObserver::Param& param)
{
    QMetaObject::invokeMethod(this, "TakeGroupEvent", Qt::QueuedConnection,
                              Q_ARG(UiDataController::CGroupEvent, CGroupEvent(param)));
}

void CAbstractGroupModel::TakeGroupEvent(const CGroupEvent& event)
{
    if (event.GetStateType() == orka6300::IGroupObserver::NameChanged && rowCount() > 0) {
        const QString name = QString::fromLocal8Bit(event.GetName().c_str());
        setData(index(0, 0), name, GroupNameRole);
        setData(index(0, 0), name, Qt::DisplayRole);
    }
    OnGroupEvent(event);
    emit SignalGroupEvent(event);
}

// The groups

CAbstractGroupManagerModel::CAbstractGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent)
    : CCombinationModel(parent), m_manager(manager)
{
    RegisterMetaTypes();
    if (m_manager != nullptr)
        m_manager->AddObserver(&m_observer);
}

CAbstractGroupManagerModel::~CAbstractGroupManagerModel()
{
    if (m_manager != nullptr)
        m_manager->RemoveObserverAndWait(&m_observer);
}

void CAbstractGroupManagerModel::LoadGroups()
{
    std::vector<GroupIdName> groups;
    if (m_manager == nullptr || !m_manager->GetGroupInfoList(groups))
        return;
    // Every group's row in one insertion, in the manager's order: a row at a
    // time costs a notice each, and each notice walked every group's block.
    QList<QAbstractItemModel*> models;
    for (const GroupIdName& group : groups) {
        if (GetGroupModel(group.groupID) != nullptr)
            continue;
        CAbstractGroupModel* model = CreateGroupModel(group.groupID);
        if (model == nullptr)
            continue;
        m_groups.push_back(model);
        m_byID[group.groupID] = model;
        models.append(model);
    }
    AddModels(models);
}

bool CAbstractGroupManagerModel::AddGroupModel(int groupID, int position)
{
    if (GetGroupModel(groupID) != nullptr)
        return false;
    CAbstractGroupModel* model = CreateGroupModel(groupID);
    if (model == nullptr)
        return false;
    const int count = static_cast<int>(m_groups.size());
    const int at = position < 0 || position > count ? count : position;
    m_groups.insert(m_groups.begin() + at, model);
    m_byID[groupID] = model;
    // The group models are the only blocks, in row order: the block goes in
    // before the one now at that place.
    InsertModel(at, model);
    return true;
}

bool CAbstractGroupManagerModel::RemoveGroupModel(int groupID)
{
    auto it = std::find_if(m_groups.begin(), m_groups.end(),
                           [groupID](CAbstractGroupModel* m) { return m->GroupID() == groupID; });
    if (it == m_groups.end())
        return false;
    CAbstractGroupModel* model = *it;
    m_groups.erase(it);
    m_byID.erase(groupID);
    RemoveModel(model);
    delete model;
    return true;
}

QList<CAbstractGroupModel*> CAbstractGroupManagerModel::GetAllGroupModels() const
{
    return QList<CAbstractGroupModel*>(m_groups.begin(), m_groups.end());
}

CAbstractGroupModel* CAbstractGroupManagerModel::GetGroupModel(int groupID) const
{
    auto it = m_byID.find(groupID);
    return it == m_byID.end() ? nullptr : it->second;
}

QModelIndex CAbstractGroupManagerModel::GetGroupIndexByGroupID(int groupID) const
{
    // The group's row stands first in its model's block.
    CAbstractGroupModel* model = GetGroupModel(groupID);
    return model == nullptr ? QModelIndex() : MapFromSource(model->index(0, 0));
}

int CAbstractGroupManagerModel::RowInManagerOrder(int groupID) const
{
    std::vector<GroupIdName> groups;
    if (m_manager == nullptr || !m_manager->GetGroupInfoList(groups))
        return -1;
    int row = 0;
    for (const GroupIdName& group : groups) {
        if (group.groupID == groupID)
            return row;
        if (GetGroupModel(group.groupID) != nullptr)
            ++row;
    }
    return -1;
}

void CAbstractGroupManagerModel::GroupManagerStateChanged(const orka6300::IGroupManagerObserver::Param& param)
{
    QMetaObject::invokeMethod(this, "Apply", Qt::QueuedConnection,
                              Q_ARG(UiDataController::CGroupMgrEvent, CGroupMgrEvent(param)));
}

void CAbstractGroupManagerModel::Apply(const CGroupMgrEvent& event)
{
    switch (event.GetStateType()) {
    case CGroupMgrEvent::GroupAdded:
        AddGroupModel(event.GetGroupID(), RowInManagerOrder(event.GetGroupID()));
        break;
    case CGroupMgrEvent::GroupDeleted:
        RemoveGroupModel(event.GetGroupID());
        break;
    case CGroupMgrEvent::GroupMoved:
        // The row goes to its new place with a fresh model.
        if (RemoveGroupModel(event.GetGroupID()))
            AddGroupModel(event.GetGroupID(), RowInManagerOrder(event.GetGroupID()));
        break;
    default:
        break;
    }
    emit SignalGroupMgrEvent(event);
}

// The cameras of every group

namespace {

class CCameraGroupModel : public CAbstractGroupModel
{
public:
    CCameraGroupModel(orka6300::IGroupManager* manager, int groupID, QObject* parent)
        : CAbstractGroupModel(manager, groupID, parent)
    {
        SetGroupRow(NewGroupItem(groupID, GroupName()));
    }
};

} // namespace

CIGroupManagerModel::CIGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent)
    : CAbstractGroupManagerModel(manager, parent)
{
    LoadGroups();
}

CIGroupManagerModel::CIGroupManagerModel(orka6300::IGroupManager* manager, QObject* parent, NoGroups)
    : CAbstractGroupManagerModel(manager, parent)
{}

CIGroupManagerModel::~CIGroupManagerModel()
{
    for (auto& entry : m_cameras)
        GroupManager()->ReleaseCamera(entry.second);
}

CAbstractGroupModel* CIGroupManagerModel::CreateGroupModel(int groupID)
{
    CAbstractGroupModel* model = new CCameraGroupModel(GroupManager(), groupID, this);
    if (!model->IsValid()) {
        delete model;
        return nullptr;
    }
    return model;
}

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
    CAbstractGroupModel* group = GetGroupModel(id.toInt());
    return group == nullptr ? nullptr : group->GetGroup();
}

bool CIGroupManagerModel::GetCameras(const QModelIndex& groupIndex, std::vector<orka6300::ICamera*>& cameras)
{
    cameras.clear();
    if (!groupIndex.isValid() || GroupManager() == nullptr)
        return false;
    std::vector<orka6300::CameraStruct> infos;
    if (!GroupManager()->GetCameraInfoList(infos, groupIndex.data(GroupIDRole).toInt()))
        return false;
    for (const orka6300::CameraStruct& info : infos)
        if (orka6300::ICamera* camera = GetCamera(info.cameraID))
            cameras.push_back(camera);
    return true;
}

// Element lists

CAbstractElementListModel::CAbstractElementListModel(CAbstractGroupModel* group, QObject* parent)
    : QStandardItemModel(parent), m_group(group)
{
    if (m_group != nullptr)
        connect(m_group, &CAbstractGroupModel::SignalGroupEvent, this,
                [this](const CGroupEvent& event) { OnGroupEvent(event); });
}

} // namespace UiDataController
