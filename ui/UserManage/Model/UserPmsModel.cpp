/*
 * Fills and edits the two check-box trees of a user's rights. CUserPmsModel keeps two sets, what
 * the logged-in user may grant and what the edited user holds. A click on a type row adds or
 * removes that type's grantable records in the second set, and a signal then tells which type was
 * touched. CUserPmsDestModel keeps no records: it asks its source model whether each object is
 * held and may be changed, so the source must be set before a tree is built. Both models raise
 * m_applying while they change rows themselves, and their handlers ignore those changes.
 */
#include "ui/UserManage/Model/UserPmsModel.h"
#include "Base/QtMetaType.h"

#include <QCoreApplication>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Plugin/AbstractDeviceManager.h"

using Orka6300::CPermissionSet;
using Orka6300::PermissionList;
using Orka6300::PermissionObject;
using Orka6300::PermissionObjects;
using orka6300::UserPermissionInfo;

namespace {

// Sets a flag for a scope: the models' own changes do not count as the operator's.
class CApplying
{
public:
    explicit CApplying(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    // Puts back the value found at construction rather than false, so that an inner scope that
    // ends leaves an outer one in force.
    ~CApplying() { m_flag = m_before; }

private:
    bool& m_flag;
    const bool m_before;
};

QString Text(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); }

// The sub-system boards of a cascading server, once each: its channels and
// outputs carry the board's key.
std::vector<orka6300::AbstractDeviceStruct> SubsystemBoards(const orka6300::IAbstractDevice* server)
{
    std::vector<SubsystemChannelStruct> channels;
    std::vector<SubsystemDecodeOutputStruct> outputs;
    CDeviceManager::Instance()->GetSubsystemElements(server, channels, outputs);
    std::vector<orka6300::AbstractDeviceStruct> boards;
    // Two entries mean the same board when ID, category and pid all agree. A board with four
    // channels and two outputs is met six times and kept once, as its first entry describes it.
    auto add = [&boards](const orka6300::AbstractDeviceStruct& board) {
        for (const orka6300::AbstractDeviceStruct& known : boards)
            if (known.deviceID == board.deviceID && known.deviceCategory == board.deviceCategory &&
                known.pid == board.pid)
                return;
        boards.push_back(board);
    };
    for (const SubsystemChannelStruct& entry : channels)
        add(entry.device);
    for (const SubsystemDecodeOutputStruct& entry : outputs)
        add(entry.device);
    return boards;
}

// Sums up a group from its cameras: 3 checked and 0 unchecked give Checked, 0 and 3 give
// Unchecked, 2 and 1 give PartiallyChecked. The unchecked count is tested first, so 0 and 0 give
// Checked.
Qt::CheckState StateOf(int checked, int unchecked)
{
    if (unchecked == 0)
        return Qt::Checked;
    return checked == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
}

} // namespace

void RegisterPermissionMetaType()
{
    // Qt looks up the argument types of queued signals by name, so the type is registered under
    // both spellings that a signature may use.
    Base::RegisterMetaType<orka6300::Permission::Type>("orka6300::Permission::Type");
    Base::RegisterMetaType<orka6300::Permission::Type>("Permission::Type");
}

PermissionObjects CollectPermissionObjects()
{
    PermissionObjects objects;
    GetGroupMgr()->GetAllCameraIds(objects.cameraIds);
    std::vector<orka6300::IAbstractDevice*> devices;
    CDeviceManager::Instance()->GetAllDevices(devices);
    for (orka6300::IAbstractDevice* device : devices) {
        if (device == nullptr)
            continue;
        // The last field tells a device from a sub-system element. RecordsOfType reads it to leave
        // the elements out of rights that are not held on them.
        objects.devices.push_back({device->GetID(), device->GetDeviceType(), device->GetPID(), false});
        if (device->GetDeviceType() != orka6300::Device::CascadingServer)
            continue;
        for (const orka6300::AbstractDeviceStruct& board : SubsystemBoards(device))
            objects.devices.push_back({board.deviceID, board.deviceCategory, board.pid, true});
    }
    return objects;
}

DeviceSupport CurrentDeviceSupport()
{
    DeviceSupport support;
    // Without a controller the result keeps the values that DeviceSupport starts with.
    if (CPublicClientController* controller = CPublicClientController::Instance()) {
        support.encode = controller->IsSupportEncodeDevice();
        support.decode = controller->IsSupportDecodeDevice();
        support.cascade = controller->IsSupportCascadeDevice();
        support.streamMedia = controller->IsSupportStreamMediaServer();
        support.storage = controller->IsSupportStorageServer();
    }
    return support;
}

void BuildAllPermissions(std::vector<UserPermissionInfo>& list)
{
    list = Orka6300::AllPermissions(GetRolePermissionTypes(orka6300::UserRole::SuperUser), CollectPermissionObjects());
}

// ---- CUserPmsModel ----

CUserPmsModel::CUserPmsModel(QObject* parent, bool editable) : CStandardItemModel(parent), m_editable(editable)
{
    RegisterPermissionMetaType();
    setColumnCount(1);
    auto* header = new QStandardItem(tr("All"));
    header->setData(Qt::Unchecked, Qt::CheckStateRole);
    header->setData(int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    header->setData(m_editable, PmsHeaderCheckableRole);
    setHorizontalHeaderItem(0, header);
    // Qt sends an empty role list when any role may have changed, so that case is handled like a
    // changed check box. Changes of other roles alone, such as a new text, are passed over.
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&, const QVector<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    OnDataChanged(topLeft);
            });
    // Loads the grantable set before any row is built, because AppendTypeRows reads it to decide
    // which rows can be changed. After another login InitCurrentUser has to be called again.
    InitCurrentUser();
}

CUserPmsModel::~CUserPmsModel() = default;

void CUserPmsModel::InitCurrentUser()
{
    m_currentUser = GetConfigManager()->GetUserConfig()->GetCurrentUser();
    if (m_currentUser == nullptr)
        return;
    PermissionList grantable;
    // The super user's rights are worked out from the cameras and devices present now, not read
    // from the account. An object added later becomes grantable at the next call.
    if (m_currentUser->GetRole() == orka6300::UserRole::SuperUser)
        BuildAllPermissions(grantable);
    else
        m_currentUser->GetPermissions(grantable);
    m_grantable.Assign(grantable);
}

// Builds one row for each type of the role that passes the installation's filter, and returns
// those types so that SetDefaultPermissions can make records for exactly the rows shown. A row
// stores no type number: TypeRow and OnDataChanged get back to the type through the row's text, so
// a changed text here would break both.
QList<int> CUserPmsModel::AppendTypeRows(int role, const std::function<bool(int type)>& checked)
{
    const DeviceSupport support = CurrentDeviceSupport();
    QList<int> listed;
    for (int type : GetRolePermissionTypes(role)) {
        if (!IsPermissionTypeListed(type, support))
            continue;
        listed << type;
        auto* row = new QStandardItem(GetPermissionText(type));
        row->setEditable(false);
        // One grantable record of the type is enough to unlock the row. A user who holds a camera
        // right on one camera of ten can click it, and the click then changes that one camera's
        // record only.
        const bool changeable = m_editable && m_grantable.HoldsType(type);
        row->setCheckable(changeable);
        row->setEnabled(changeable);
        row->setCheckState(checked(type) ? Qt::Checked : Qt::Unchecked);
        appendRow(row);
    }
    return listed;
}

void CUserPmsModel::LoadUserPermissions(orka6300::CUser* user)
{
    CApplying applying(m_applying);
    m_editedUser = user;
    removeRows(0, rowCount());
    // No user means no rows and an empty edited list, so nothing of the user shown before remains.
    if (user == nullptr) {
        m_edited.Assign(PermissionList());
        return;
    }
    PermissionList edited;
    if (user->GetRole() == orka6300::UserRole::SuperUser)
        BuildAllPermissions(edited);
    else
        user->GetPermissions(edited);
    // The edited set has to be filled before the rows are added, since the callback below reads it
    // for each check box.
    m_edited.Assign(edited);
    AppendTypeRows(user->GetRole(), [this](int type) { return m_edited.HoldsType(type); });
}

// Works in the opposite order to LoadUserPermissions: the rows come first, because the types they
// list decide which default records are made. The check boxes follow the role alone, all checked
// for an administrator and all unchecked for other roles, whose edited list starts empty.
void CUserPmsModel::SetDefaultPermissions(int role)
{
    CApplying applying(m_applying);
    m_editedUser = nullptr;
    removeRows(0, rowCount());
    const QList<int> listed = AppendTypeRows(role, [role](int) { return role == orka6300::UserRole::Administrator; });
    m_edited.Assign(Orka6300::DefaultPermissions(role, listed, CollectPermissionObjects()));
}

orka6300::UserWrite CUserPmsModel::SavePermissions(orka6300::CUser* user)
{
    return user->SetPermissions(m_edited.List());
}

// An iParam of -1 asks whether the type is held on any object at all; other values ask for that
// exact object. CanGrant follows the same rule on the grantable set.
bool CUserPmsModel::HasPermission(int type, int iParam, int iParam2, const std::string& sParam) const
{
    return m_edited.Matches(type, iParam, iParam2, sParam);
}

bool CUserPmsModel::CanGrant(int type, int iParam, int iParam2, const std::string& sParam) const
{
    return m_grantable.Matches(type, iParam, iParam2, sParam);
}

// Compares display texts, so it relies on each listed type having a text of its own. Null means
// that the type has no row here, which SetTypeRowState accepts.
QStandardItem* CUserPmsModel::TypeRow(int type) const
{
    const QString text = GetPermissionText(type);
    for (int row = 0; row < rowCount(); ++row)
        if (item(row)->text() == text)
            return item(row);
    return nullptr;
}

void CUserPmsModel::SetTypeRowState(int type, Qt::CheckState state)
{
    // Without the flag, the new check state would reach OnDataChanged and count as a click on the
    // type. Adding a right on one camera would then grant it on every camera the logged-in user
    // may grant.
    CApplying applying(m_applying);
    if (QStandardItem* row = TypeRow(type))
        row->setCheckState(state);
}

void CUserPmsModel::AddPermission(const UserPermissionInfo& record)
{
    // A record that is already held changes neither the list nor the row.
    if (m_edited.Add(record))
        SetTypeRowState(record.PermissionType, Qt::Checked);
}

void CUserPmsModel::RemovePermission(const UserPermissionInfo& record)
{
    m_edited.Remove(record);
    // The row is unchecked only when the last record of the type is gone. With a right held on
    // cameras 4 and 7, removing 4 leaves it checked and removing 7 unchecks it.
    if (!m_edited.HoldsType(record.PermissionType))
        SetTypeRowState(record.PermissionType, Qt::Unchecked);
}

void CUserPmsModel::AddPermissions(int type, const PermissionList& records)
{
    bool added = false;
    // Add stands to the left of || so that it runs for each record. With the operands swapped, the
    // first success would stop all later records from being added.
    for (const UserPermissionInfo& record : records)
        added = m_edited.Add(record) || added;
    if (added)
        SetTypeRowState(type, Qt::Checked);
}

void CUserPmsModel::RemovePermissions(int type, const PermissionList& records)
{
    // Takes the records out in one pass over the list, which matters when a type covers many
    // cameras.
    m_edited.RemoveEach(records);
    if (!m_edited.HoldsType(type))
        SetTypeRowState(type, Qt::Unchecked);
}

bool CUserPmsModel::IsPermissionTypeVisible(int type) { return IsPermissionTypeListed(type, CurrentDeviceSupport()); }

void CUserPmsModel::GetAllCameras(std::vector<orka6300::ICamera*>& cameras) { GetGroupMgr()->GetAllCameras(cameras); }

void CUserPmsModel::GetAllDevices(std::vector<orka6300::IAbstractDevice*>& devices)
{
    CDeviceManager::Instance()->GetAllDevices(devices);
}

void CUserPmsModel::OnDataChanged(const QModelIndex& index)
{
    // Ignores the model's own changes, invalid indexes and child rows, as only top-level rows
    // stand for types.
    if (m_applying || !index.isValid() || index.parent().isValid())
        return;
    // A partly checked box counts as checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() != Qt::Unchecked;
    const int type = GetPermissionTypeByText(index.data(Qt::DisplayRole).toString());
    // A negative number means that the text belongs to no known type, so there is nothing to
    // change.
    if (type < 0)
        return;
    // Only what the logged-in user may grant changes; the user's other records stay.
    const PermissionList records = Orka6300::GrantableRecords(type, CollectPermissionObjects(), m_grantable);
    if (checked)
        AddPermissions(type, records);
    else
        RemovePermissions(type, records);
    // Sent after the edited set has changed, so that a receiver that rebuilds the object tree for
    // this type reads the new records.
    emit SignalDestSelectChanged(static_cast<orka6300::Permission::Type>(type));
    emit SignalSelectChanged(index);
}

// ---- CUserPmsDestModel ----

CUserPmsDestModel::CUserPmsDestModel(QObject* parent, bool editable) : CStandardItemModel(parent), m_editable(editable)
{
    setColumnCount(1);
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&, const QVector<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    OnDestPerChanged(topLeft);
            });
}

CUserPmsDestModel::~CUserPmsDestModel() = default;

void CUserPmsDestModel::Clear()
{
    CApplying applying(m_applying);
    removeRows(0, rowCount());
}

// Makes one row for a camera, device or sub-system element. The caller must have made sure that
// m_source is not null, as both builders do before their loops. Held and changeable are separate
// questions: an object can be shown checked and still be locked, when the edited user holds it and
// the logged-in user may not grant it.
QStandardItem* CUserPmsDestModel::ObjectItem(const QString& text, int type, int id, int category,
                                             const std::string& pid) const
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    const bool changeable = m_editable && m_source->CanGrant(type, id, category, pid);
    item->setCheckable(changeable);
    item->setEnabled(changeable);
    item->setCheckState(m_source->HasPermission(type, id, category, pid) ? Qt::Checked : Qt::Unchecked);
    item->setData(id, PmsObjectIDRole);
    return item;
}

void CUserPmsDestModel::BuildChannelTree(int type)
{
    // Clearing comes before the checks, so a missing group model or source leaves an empty tree
    // rather than the rows of the type shown before.
    Clear();
    UiDataController::CIGroupManagerModel* groups = GetGroupMgr()->GetEncodeGroupMgrModel();
    if (groups == nullptr || m_source == nullptr)
        return;
    CApplying applying(m_applying);
    for (int row = 0; row < groups->rowCount(); ++row) {
        const QModelIndex index = groups->index(row, 0);
        orka6300::IGroup* group = groups->GetGroup(index);
        if (group == nullptr)
            continue;
        std::vector<orka6300::ICamera*> cameras;
        groups->GetCameras(index, cameras);
        auto* groupItem = new QStandardItem(Text(group->GetName()));
        groupItem->setEditable(false);
        bool anyCheckable = false;
        int checked = 0;
        int unchecked = 0;
        for (orka6300::ICamera* camera : cameras) {
            // The cameras whose recordings cannot be played remotely get no playback right.
            if (camera == nullptr || (type == orka6300::Permission::RemotePlayback && camera->GetChannelType() == 2))
                continue;
            // Camera records carry -1 as category and an empty text, just as RecordsOfType writes
            // them. Any other value here would match no record, and the camera would show as not
            // held.
            QStandardItem* item = ObjectItem(Text(camera->GetName()), type, camera->GetID(), -1, std::string());
            anyCheckable = anyCheckable || item->isCheckable();
            item->checkState() == Qt::Checked ? ++checked : ++unchecked;
            groupItem->appendRow(item);
        }
        // A group can be changed as soon as one of its cameras can.
        const bool changeable = m_editable && anyCheckable;
        groupItem->setEnabled(changeable);
        // A group without cameras gets no check box, as there is nothing it could sum up or pass
        // on.
        groupItem->setCheckable(!cameras.empty() && changeable);
        if (!cameras.empty())
            groupItem->setCheckState(StateOf(checked, unchecked));
        appendRow(groupItem);
    }
}

void CUserPmsDestModel::BuildDeviceTree(int type)
{
    Clear();
    if (m_source == nullptr)
        return;
    CApplying applying(m_applying);
    std::vector<orka6300::IAbstractDevice*> devices;
    CUserPmsModel::GetAllDevices(devices);
    for (orka6300::IAbstractDevice* device : devices) {
        if (device == nullptr)
            continue;
        const int category = device->GetDeviceType();
        // Broadcast reaches only encoding and decoding devices.
        if (type == orka6300::Permission::Broadcast && category != orka6300::Device::EncodeDevice &&
            category != orka6300::Device::DecodeDevice)
            continue;
        QStandardItem* item = ObjectItem(Text(device->GetName()), type, device->GetID(), category, device->GetPID());
        item->setData(category, PmsCategoryRole);
        appendRow(item);
        // Elements are added as top-level rows right after their server, not as its children, so a
        // click on the server does not pass its state on to them. For Broadcast this point is not
        // reached with a server, because the filter above has already skipped it.
        if (category != orka6300::Device::CascadingServer)
            continue;
        for (const orka6300::AbstractDeviceStruct& board : SubsystemBoards(device)) {
            QStandardItem* element =
                ObjectItem(Text(board.deviceName), type, board.deviceID, board.deviceCategory, board.pid);
            element->setData(board.deviceCategory, PmsCategoryRole);
            appendRow(element);
        }
    }
}

// Picks the tree by the kind of right. A right that is held on no object leaves the tree empty.
void CUserPmsDestModel::OnUiSelectChanged(orka6300::Permission::Type type)
{
    if (Orka6300::IsChannelRight(type))
        BuildChannelTree(type);
    else if (Orka6300::IsDeviceRight(type))
        BuildDeviceTree(type);
    else
        Clear();
}

void CUserPmsDestModel::OnDestPerChanged(const QModelIndex& index)
{
    if (m_applying || !index.isValid())
        return;
    // The check states set below come back through dataChanged. Without the flag a camera's click
    // would update its group, and the group's change would then be copied onto all its cameras.
    // Other receivers of dataChanged are still told of each change.
    CApplying applying(m_applying);
    QStandardItem* item = itemFromIndex(index);
    // A click on a camera only recounts its group: with one of three cameras now unchecked, the
    // group becomes partly checked. Check boxes alone change here; the records belong to the
    // source model.
    if (QStandardItem* parent = item->parent()) {
        int checked = 0;
        int unchecked = 0;
        for (int row = 0; row < parent->rowCount(); ++row) {
            const Qt::CheckState state = parent->child(row)->checkState();
            if (state == Qt::Checked)
                ++checked;
            else if (state == Qt::Unchecked)
                ++unchecked;
        }
        parent->setCheckState(StateOf(checked, unchecked));
        return;
    }
    // A click on a group passes its state down to the cameras that can be changed, and locked ones
    // keep theirs. Device rows have no children, so the loop does nothing for them.
    const Qt::CheckState state = item->checkState();
    for (int row = 0; row < item->rowCount(); ++row)
        if (item->child(row)->isCheckable())
            item->child(row)->setCheckState(state);
}
