#pragma once

// The elements of one group, one row each (name, address, serial number of
// the device), in the group's order; they follow the group's element
// notifications as its group model hands them over on the GUI thread.

#include <map>
#include <vector>

#include "ElementItems.h"
#include "logical/Entity/GroupManager.h"

// The rows of one kind of element of a group.
class CGroupElementListModel : public UiDataController::CAbstractElementListModel
{
    Q_OBJECT

public:
    // The row of the element, or -1.
    int RowOf(int elementID) const;
    // Adds the element's row at the row (-1 or beyond the end: last) when
    // the group holds it and no row shows it yet.
    void Insert(int elementID, int row);
    // Removes the upper row of the element.
    void Remove(int elementID);

protected:
    struct Kinds
    {
        int idRole;
        int added;
        int removed;
        int moved;
    };
    CGroupElementListModel(UiDataController::CAbstractGroupModel* group, const Kinds& kinds, QObject* parent);
    // Fills the rows; called once by the derived constructor.
    void Load();
    virtual std::vector<int> ElementIDs() const = 0;
    // The row's items, or none when the group holds no such element.
    virtual QList<QStandardItem*> MakeRow(int elementID) = 0;
    virtual int EventElementID(const UiDataController::CGroupEvent& event) const = 0;
    void OnGroupEvent(const UiDataController::CGroupEvent& event) override;

    orka6300::CGroupManager::GroupRef m_group;

private:
    // Forgets the rows about to go, whoever removes them.
    void ForgetRows(const QModelIndex& parent, int first, int last);

    const Kinds m_kinds;
    std::map<int, QStandardItem*> m_rows; // each element's first cell
};

class CEncodeCameraListModel : public CGroupElementListModel
{
    Q_OBJECT

public:
    CEncodeCameraListModel(UiDataController::CAbstractGroupModel* group, QObject* parent = nullptr);
    void InsertCamera(int cameraID, int row) { Insert(cameraID, row); }
    void RemoveCamera(int cameraID) { Remove(cameraID); }

protected:
    std::vector<int> ElementIDs() const override;
    QList<QStandardItem*> MakeRow(int cameraID) override;
    int EventElementID(const UiDataController::CGroupEvent& event) const override { return event.GetCameraID(); }
};

class CAlarmInputModel : public CGroupElementListModel
{
    Q_OBJECT

public:
    CAlarmInputModel(UiDataController::CAbstractGroupModel* group, QObject* parent = nullptr);
    void InsertAlarmInput(int alarmInputID, int row) { Insert(alarmInputID, row); }
    void RemoveAlarmInput(int alarmInputID) { Remove(alarmInputID); }
    bool IsExistAlarmInput(int alarmInputID) const { return RowOf(alarmInputID) >= 0; }
    orka6300::CGroup::AlarmInputRef GetAlarmInput(int alarmInputID) const;

protected:
    std::vector<int> ElementIDs() const override;
    QList<QStandardItem*> MakeRow(int alarmInputID) override;
    int EventElementID(const UiDataController::CGroupEvent& event) const override { return event.GetAlarmInputID(); }
};

class CDecodeOutputListModel : public CGroupElementListModel
{
    Q_OBJECT

public:
    CDecodeOutputListModel(UiDataController::CAbstractGroupModel* group, QObject* parent = nullptr);
    void InsertDecodeOutput(int decodeOutputID, int row) { Insert(decodeOutputID, row); }
    void RemoveDecodeOutput(int decodeOutputID) { Remove(decodeOutputID); }
    orka6300::CGroup::DecodeOutputRef GetDecodeOutput(int decodeOutputID) const;

protected:
    std::vector<int> ElementIDs() const override;
    QList<QStandardItem*> MakeRow(int decodeOutputID) override;
    int EventElementID(const UiDataController::CGroupEvent& event) const override { return event.GetDecodeOutputID(); }
};
