#pragma once

// What one group shows under its row in a group tree: its elements of one
// kind, or for the whole-group model the "Encode Channel" and "Alarm Input"
// categories with theirs. Each kind also makes the group's row (with the
// Delete button) for the tree.

#include "ElementListModels.h"

class CGroupModel : public UiDataController::CAbstractGroupModel, public CGroupIcon
{
    Q_OBJECT

public:
    CGroupModel(int groupID, QObject* parent = nullptr);
    orka6300::CGroupManager::GroupRef GetGroup() const { return m_group; }
    // The group's row: its name, icon and Delete button.
    static QStandardItem* NewRow(int groupID, const std::string& name);

protected:
    // The row with the roles of the category the model shows under it (and
    // its Modify button, in the context's words).
    static QStandardItem* NewCategoryRow(int groupID, const std::string& name, const QString& category, int kind,
                                         const char* modifyContext);

private:
    orka6300::CGroupManager::GroupRef m_group;
};

// The "Encode Channel" and "Alarm Input" category rows, each list shown under its category row.
class CGroupWholeModel : public CGroupModel
{
    Q_OBJECT

public:
    CGroupWholeModel(int groupID, QObject* parent = nullptr);
    // The list under the category row at the index; null for any other row.
    CGroupElementListModel* GetListModel(const QModelIndex& index) const;

private:
    CEncodeCameraListModel* m_cameras = nullptr;
    CAlarmInputModel* m_alarmInputs = nullptr;
};

class CEncodeGroupModel : public CGroupModel
{
    Q_OBJECT

public:
    CEncodeGroupModel(int groupID, QObject* parent = nullptr);
    CEncodeCameraListModel* GetListModel() const;
    static QStandardItem* NewRow(int groupID, const std::string& name);
};

class CAlarmInputGroupModel : public CGroupModel
{
    Q_OBJECT

public:
    CAlarmInputGroupModel(int groupID, QObject* parent = nullptr);
    orka6300::CGroup::AlarmInputRef GetAlarmInput(int alarmInputID) const;
    static QStandardItem* NewRow(int groupID, const std::string& name);
};

class CDecodeOutputGroupModel : public CGroupModel
{
    Q_OBJECT

public:
    CDecodeOutputGroupModel(int groupID, QObject* parent = nullptr);
    orka6300::CGroup::DecodeOutputRef GetDecodeOutput(int decodeOutputID) const;
    static QStandardItem* NewRow(int groupID, const std::string& name);
};

// The logic-interface face of the entity model the data controller's group bases work on.
orka6300::IGroupManager* GroupManagerFacade();
