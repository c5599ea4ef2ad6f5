#pragma once

// One group as a small tree: its own row (with the Delete button) on top and
// under it the group's elements of one kind, or for the whole-group model
// the "Encode Channel" and "Alarm Input" categories with theirs.

#include "ElementListModels.h"

class CGroupModel : public UiDataController::CAbstractGroupModel, public CGroupIcon
{
    Q_OBJECT

public:
    CGroupModel(int groupID, QObject* parent = nullptr);
    orka6300::CGroupManager::GroupRef GetGroup() const { return m_group; }

protected:
    // Sets the category roles on the group row and shows the list under it.
    void ShowElements(const QString& category, int kind, bool modifyButton, QAbstractItemModel* list);

private:
    orka6300::CGroupManager::GroupRef m_group;
};

// The group row with its "Encode Channel" and "Alarm Input" category rows, each list shown under its
// category row.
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
};

class CAlarmInputGroupModel : public CGroupModel
{
    Q_OBJECT

public:
    CAlarmInputGroupModel(int groupID, QObject* parent = nullptr);
    orka6300::CGroup::AlarmInputRef GetAlarmInput(int alarmInputID) const;
};

class CDecodeOutputGroupModel : public CGroupModel
{
    Q_OBJECT

public:
    CDecodeOutputGroupModel(int groupID, QObject* parent = nullptr);
    orka6300::CGroup::DecodeOutputRef GetDecodeOutput(int decodeOutputID) const;
};

// The logic-interface face of the entity model the data controller's group bases work on.
orka6300::IGroupManager* GroupManagerFacade();
