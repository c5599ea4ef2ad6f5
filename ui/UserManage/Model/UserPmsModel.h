#pragma once

// The two permission trees of the user dialog.
//
// CUserPmsModel lists the permission types of the edited user's role, one
// check box each, and owns the edited permission list that a save stores.
// CUserPmsDestModel shows, for one type, the objects it is held on: the
// cameras of every group for a channel right, the devices (and the
// sub-system elements of cascading servers) for a device right, nothing for
// a global right. An object or type the logged-in user does not hold is shown
// but cannot be changed: checking a type grants it on every object the
// logged-in user may grant, checking an object on that object alone.

#include <string>
#include <vector>

#include "Base/QtMetaType.h"

#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "UiDataController/UserCom.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "ui/UserManage/State/PermissionRules.h"

namespace orka6300 {
class CUser;
class ICamera;
class IAbstractDevice;
} // namespace orka6300

ORKA_DECLARE_METATYPE(orka6300::Permission::Type)

// Registers the permission type for queued signals, also as "Permission::Type".
void RegisterPermissionMetaType();

// Item data roles of the trees' rows.
enum UserPmsRole
{
    PmsObjectIDRole = Qt::UserRole + 1, // camera, device or element ID
    PmsCategoryRole = 485,              // device category or element type (device rows)
    PmsHeaderCheckableRole = 162,
};

// Every permission that can be held in this installation: the types of the
// super user, each on every object it is held on.
void BuildAllPermissions(std::vector<orka6300::UserPermissionInfo>& list);
// The cameras of the groups and the devices with their sub-system elements, now.
Orka6300::PermissionObjects CollectPermissionObjects();
// The device families the data controller supports now.
DeviceSupport CurrentDeviceSupport();

class CUserPmsModel : public OrkaGUIToolkit::CStandardItemModel
{
    Q_OBJECT

public:
    CUserPmsModel(QObject* parent, bool editable);
    ~CUserPmsModel() override;

    // The logged-in user and what it may grant (everything for the super user).
    void InitCurrentUser();
    // Rows and edited list for an existing user.
    void LoadUserPermissions(orka6300::CUser* user);
    // Rows and edited list for a new user of the role.
    void SetDefaultPermissions(int role);
    // Replaces the user's stored permissions by the edited list; refused, the
    // stored ones stay. The user is not null.
    orka6300::UserWrite SavePermissions(orka6300::CUser* user);

    bool IsEditable() const { return m_editable; }
    const Orka6300::PermissionList& GetEditedPermissions() const { return m_edited.List(); }
    bool HasPermission(int type, int iParam, int iParam2, const std::string& sParam) const;
    bool CanGrant(int type, int iParam, int iParam2, const std::string& sParam) const;
    Orka6300::PermissionList GetPermissionsOfType(int type) const { return m_edited.OfType(type); }
    void AddPermission(const orka6300::UserPermissionInfo& record);
    void RemovePermission(const orka6300::UserPermissionInfo& record);
    void AddPermissions(int type, const Orka6300::PermissionList& records);
    void RemovePermissions(int type, const Orka6300::PermissionList& records);

    static bool IsPermissionTypeVisible(int type);
    static void GetAllCameras(std::vector<orka6300::ICamera*>& cameras);
    static void GetAllDevices(std::vector<orka6300::IAbstractDevice*>& devices);

signals:
    void SignalDestSelectChanged(orka6300::Permission::Type type);
    void SignalSelectChanged(const QModelIndex& index);

private slots:
    void OnDataChanged(const QModelIndex& index);

private:
    // Appends the rows of the types this installation lists; checked rows as `checked` says.
    QList<int> AppendTypeRows(int role, const std::function<bool(int type)>& checked);
    QStandardItem* TypeRow(int type) const;
    void SetTypeRowState(int type, Qt::CheckState state);

    Orka6300::CPermissionSet m_edited;
    Orka6300::CPermissionSet m_grantable;
    orka6300::CUser* m_editedUser = nullptr;
    orka6300::CUser* m_currentUser = nullptr;
    const bool m_editable;
    bool m_applying = false; // the model's own changes reach no OnDataChanged
};

class CUserPmsDestModel : public OrkaGUIToolkit::CStandardItemModel
{
    Q_OBJECT

public:
    CUserPmsDestModel(QObject* parent, bool editable);
    ~CUserPmsDestModel() override;

    void SetSourceModel(CUserPmsModel* source) { m_source = source; }
    // The groups with their cameras.
    void BuildChannelTree(int type);
    // The devices, each cascading server followed by its sub-system elements.
    void BuildDeviceTree(int type);
    void Clear();

public slots:
    void OnUiSelectChanged(orka6300::Permission::Type type);
    void OnDestPerChanged(const QModelIndex& index);

private:
    QStandardItem* ObjectItem(const QString& text, int type, int id, int category, const std::string& pid) const;

    const bool m_editable;
    CUserPmsModel* m_source = nullptr;
    bool m_applying = false;
};
