/*
 * Ties the shared tree of groups and cameras to the users' stored rights: rows entering or leaving
 * the tree are walked down to their cameras, and each camera row found there grants or revokes.
 * The constructor must have found or made the model before it connects the two row signals that
 * start these walks. Deleting a device's elements starts at the entity model instead, through
 * CGroupMgrInterface, while the listings read the tree's top rows.
 */
#include "GroupMgr.h"

#include "GroupMgrModels.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "RightsRefusal.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Entity/GroupManager.h"

CGroupMgr* GetGroupMgr() { return CGroupMgr::Instance(); }

CGroupMgr::CGroupMgr() : CGroupMgr(CPublicClientController::Instance()) {}

CGroupMgr::CGroupMgr(CPublicClientController* controller) : m_controller(controller)
{
    // Without a controller m_model stays null and no signal is connected; GetAllCameras then gives
    // an empty list.
    if (m_controller == nullptr)
        return;
    // The shared model of the groups with their cameras is built here, once.
    m_model = m_controller->GetEncodeGroupMgrModel();
    if (m_model == nullptr) {
        m_model = new CEncodeGroupMgrModel(m_controller);
        m_controller->SetEncodeGroupMgrModel(m_model);
    }
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CGroupMgr::OnGroupInsert);
    // The signal before the removal is needed: ChangeRights still reads the ID, the name and the
    // child rows, which are gone once rowsRemoved is sent.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CGroupMgr::OnGroupRemove);
}

void CGroupMgr::GetAllCameras(std::vector<orka6300::ICamera*>& cameras) const
{
    cameras.clear();
    if (m_model == nullptr)
        return;
    // By the group rows alone: the rows under them are not needed for that.
    std::vector<orka6300::ICamera*> groupCameras;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        m_model->GetCameras(m_model->index(row, 0), groupCameras);
        cameras.insert(cameras.end(), groupCameras.begin(), groupCameras.end());
    }
}

void CGroupMgr::GetAllCameraIds(std::vector<int>& ids) const
{
    ids.clear();
    std::vector<orka6300::ICamera*> cameras;
    GetAllCameras(cameras);
    // Null entries are skipped, so the IDs need not match the camera list position by position.
    for (orka6300::ICamera* camera : cameras)
        if (camera != nullptr)
            ids.push_back(camera->GetID());
}

void CGroupMgr::RemoveDeviceElements(int deviceID, const std::string& pid)
{
    orka6300::CGroupManager* manager = orka6300::GetGroupManager();
    if (manager == nullptr)
        return;
    // The IDs are gathered before the first delete, so that no list is walked while a deletion
    // changes it. A device is told by its ID and pid together.
    std::vector<int> cameras;
    for (const CGroupMgrInterface::CameraRef& camera : manager->GetAllCameras())
        if (camera->GetDeviceID() == deviceID && camera->GetPID() == pid)
            cameras.push_back(camera->GetID());
    std::vector<int> alarmInputs;
    std::vector<CGroupMgrInterface::GroupRef> groups;
    manager->GetGroupList(groups);
    for (const CGroupMgrInterface::GroupRef& group : groups) {
        std::vector<CGroupMgrInterface::AlarmInputRef> inputs;
        group->GetAlarmInputList(inputs);
        for (const CGroupMgrInterface::AlarmInputRef& input : inputs)
            if (input->GetDeviceID() == deviceID && input->GetPID() == pid)
                alarmInputs.push_back(input->GetID());
    }
    // Each refusal is told by the model and leaves that element as stored;
    // the others still go (one already gone answers false too).
    CGroupMgrInterface operations;
    for (int id : cameras)
        static_cast<void>(operations.DeleteCamera(id));
    for (int id : alarmInputs)
        static_cast<void>(operations.DeleteAlarmInput(id));
}

void CGroupMgr::OnGroupInsert(const QModelIndex& parent, int first, int last)
{
    UiDataController::CRightsRefusal refused(true);
    // The slot hands one collector down the whole recursion and tells it once at the end: a group
    // arriving with 30 cameras leads to one Tell(), not 30.
    ChangeRights(parent, first, last, refused);
    refused.Tell();
}

void CGroupMgr::OnGroupRemove(const QModelIndex& parent, int first, int last)
{
    UiDataController::CRightsRefusal refused(false);
    ChangeRights(parent, first, last, refused);
    refused.Tell();
}

void CGroupMgr::ChangeRights(const QModelIndex& parent, int first, int last, UiDataController::CRightsRefusal& refused)
{
    orka6300::CUserConfig* users = GetConfigManager() == nullptr ? nullptr : GetConfigManager()->GetUserConfig();
    if (users == nullptr || m_controller == nullptr)
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        // A row without a camera ID, such as a group's, changes no rights itself and is just
        // searched for children.
        const QVariant id = index.data(UiDataController::CameraIDRole);
        if (id.isValid()) {
            const QString camera = tr("camera %1").arg(index.data(Qt::DisplayRole).toString());
            // A deleted camera is gone from the entity model before its row
            // leaves: its rights go by the row's ID.
            if (!refused.Granting())
                refused.Note(users->RevokeCameraPermissions(id.toInt()), camera);
            else if (m_controller->GetICameraByID(id.toInt()) != nullptr)
                refused.Note(users->GrantCameraToAdministrators(id.toInt()), camera);
        }
        const int children = m_model->rowCount(index);
        // The recursion covers the children as a full range: group row 2 arriving with three
        // cameras comes in as 2 to 2 and goes on below as 0 to 2.
        if (children > 0)
            ChangeRights(index, 0, children - 1, refused);
    }
}
