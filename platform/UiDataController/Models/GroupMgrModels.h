#pragma once

// Every group of the entity model, each as its group model, in one tree that
// follows the group manager; one kind per page need. Through CGroupMgrInterface
// all of them carry the group manage operations: each calls the entity model,
// writes its operation log row when it succeeds and shows the failure notice
// when it fails.

#include <string>
#include <vector>

#include "Base/QtMetaType.h"

#include "CheckableModel.h"
#include "ElementGroupModels.h"
#include "logical/Common/WriteAnswer.h"

namespace orka6300 {
class IAbstractChannel;
class IAbstractAlarmInput;
class IAbstractDecodeOutput;
} // namespace orka6300

class CGroupMgrInterface
{
public:
    using GroupRef = orka6300::CGroupManager::GroupRef;
    using CameraRef = orka6300::CGroup::CameraRef;
    using AlarmInputRef = orka6300::CGroup::AlarmInputRef;
    using DecodeOutputRef = orka6300::CGroup::DecodeOutputRef;

    // Operation log types.
    enum LogType
    {
        GroupCreated = 100,
        GroupRenamed = 101,
        GroupDeleted = 102,
        ElementAdded = 103,
        ElementRenamed = 104,
        ElementDeleted = 105,
    };

    GroupRef CreateGroup(const QString& name, int position);
    // The writes below tell the operator themselves why the entity model or
    // its store turned them down; false: not made, the views as they were.
    [[nodiscard]] bool DeleteGroup(int groupID);
    [[nodiscard]] bool ModifyGroup(int groupID, const QString& name);
    [[nodiscard]] bool SetGroupSequence(int groupID, int position);
    bool FindGroupByName(const QString& name, int& groupID);
    orka6300::WriteAnswer ImportGroup(int deviceID, const std::string& devicePID, int deviceCategory, bool flag);

    CameraRef AddCamera(orka6300::IAbstractChannel* channel, int groupID, int position);
    // The channels into the group from the position on, in one write: all
    // the limits let in, or none when the store refuses (CGroup::AddCameras).
    // No group of the ID: nothing added, no code.
    std::vector<orka6300::CameraAdd> AddCameras(const std::vector<orka6300::IAbstractChannel*>& channels, int groupID,
                                                int position);
    // The channels at the end of the group of that name, made when none has
    // it, in one write with its row: the group and all the limits let in, or,
    // refused, none of it (each with the refusal). groupID gets the group's
    // ID; -1 when none was there or could be made, which is told as
    // CreateGroup tells it.
    std::vector<orka6300::CameraAdd> AddCamerasToNamedGroup(const std::vector<orka6300::IAbstractChannel*>& channels,
                                                            const QString& name, int& groupID);
    [[nodiscard]] bool DeleteCamera(int cameraID);
    [[nodiscard]] bool DeleteCameraFromGroup(int groupID, int cameraID);
    [[nodiscard]] bool ModifyCamera(int cameraID, const QString& name);
    orka6300::WriteAnswer MoveCamera(int cameraID, int sourceGroupID, int targetGroupID, int position);

    // The alarm inputs into the group from the position on, in one write:
    // all the limits let in, or none when the store refuses
    // (CGroup::AddAlarmInputs). No group of the ID: each gets code 211.
    std::vector<orka6300::AlarmInputAdd> AddAlarmInputs(const std::vector<orka6300::IAbstractAlarmInput*>& alarmInputs,
                                                        int groupID, int position);
    // The alarm inputs as AddCamerasToNamedGroup adds channels.
    std::vector<orka6300::AlarmInputAdd>
    AddAlarmInputsToNamedGroup(const std::vector<orka6300::IAbstractAlarmInput*>& alarmInputs, const QString& name,
                               int& groupID);
    [[nodiscard]] bool DeleteAlarmInputFromGroup(int groupID, int alarmInputID);
    [[nodiscard]] bool DeleteAlarmInput(int alarmInputID);
    [[nodiscard]] bool ModifyAlarmInput(int alarmInputID, const QString& name);
    orka6300::WriteAnswer MoveAlarmInput(int alarmInputID, int sourceGroupID, int targetGroupID, int position);

    DecodeOutputRef AddDecodeOutput(orka6300::IAbstractDecodeOutput* decodeOutput, int groupID, int position);
    [[nodiscard]] bool DeleteDecodeOutputFromGroup(int groupID, int decodeOutputID);
    [[nodiscard]] bool DeleteDecodeOutput(int decodeOutputID);
    [[nodiscard]] bool ModifyDecodeOutput(int decodeOutputID, const QString& name);
    orka6300::WriteAnswer MoveDecodeOutput(int decodeOutputID, int sourceGroupID, int targetGroupID, int position);
};

class CBaseGroupMgrModel : public UiDataController::CIGroupManagerModel, public CGroupMgrInterface
{
    Q_OBJECT

public:
    struct DeviceImportGroupResult
    {
        unsigned int deviceID = ~0u;
        std::string devicePID;
        std::string createdGroupName;
        std::vector<unsigned int> importedCameras;
        std::vector<orka6300::AbstractChannelStruct> failedCameras;
        std::vector<unsigned int> importedAlarmInputs;
        std::vector<orka6300::AbstractAlarmInputStruct> failedAlarmInputs;
        std::vector<unsigned int> importedDecodeOutputs;
        std::vector<orka6300::AbstractDecodeOutputStruct> failedDecodeOutputs;
        int errorKind = 0;
        int errorCode = 0;
    };

signals:
    void SignalDeviceImportGroupSucceed(CBaseGroupMgrModel::DeviceImportGroupResult result);
    void SignalDeviceImportGroupFailed(CBaseGroupMgrModel::DeviceImportGroupResult result);

public slots:
    void OnDeviceImportGroupEvent(UiDataController::CGroupMgrEvent event);

protected:
    explicit CBaseGroupMgrModel(QObject* parent);
    // The element of the kind behind the index (role 433), by its ID role.
    static int ElementIDAt(const QModelIndex& index, int kind, int idRole);
};

ORKA_DECLARE_METATYPE(CBaseGroupMgrModel::DeviceImportGroupResult)

// Groups with their "Encode Channel" and "Alarm Input" categories.
class CGroupMgrModel : public CBaseGroupMgrModel
{
    Q_OBJECT

public:
    explicit CGroupMgrModel(QObject* parent = nullptr);
    CameraRef GetCameraByIndex(const QModelIndex& index) const;
    AlarmInputRef GetAlarmInputByIndex(const QModelIndex& index) const;
    DecodeOutputRef GetDecodeOutputByIndex(const QModelIndex& index) const;
    // The camera or alarm input list under the category row at the index.
    CGroupElementListModel* GetElementListModel(const QModelIndex& index) const;

protected:
    UiDataController::CAbstractGroupModel* CreateGroupModel(int groupID) override;
    QStandardItem* NewGroupRow(int groupID, const std::string& name) override;
    bool HoldsElements(int groupID) const override;
    // The two category rows stand under every group's row.
    bool RowsBeforeElements() const override { return true; }
};

class CEncodeGroupMgrModel : public CBaseGroupMgrModel
{
    Q_OBJECT

public:
    explicit CEncodeGroupMgrModel(QObject* parent = nullptr);
    CameraRef GetCameraByIndex(const QModelIndex& index) const;
    CameraRef GetCamera(int cameraID) const;

protected:
    UiDataController::CAbstractGroupModel* CreateGroupModel(int groupID) override;
    QStandardItem* NewGroupRow(int groupID, const std::string& name) override;
    bool HoldsElements(int groupID) const override;
};

// For a page that only shows the groups with their cameras and reads them:
// the model the group manager built for the whole client (held by the data
// controller) when there is one, else a new one owned by owner. Each full
// model holds an item per camera, so a thousand cameras cost every page that
// builds its own a thousand more.
CEncodeGroupMgrModel* SharedCameraGroupModel(QObject* owner);

class CAlarmInputGroupMgrModel : public CBaseGroupMgrModel
{
    Q_OBJECT

public:
    explicit CAlarmInputGroupMgrModel(QObject* parent = nullptr);
    AlarmInputRef GetAlarmInputByIndex(const QModelIndex& index) const;
    AlarmInputRef GetAlarmInput(int alarmInputID) const;

protected:
    UiDataController::CAbstractGroupModel* CreateGroupModel(int groupID) override;
    QStandardItem* NewGroupRow(int groupID, const std::string& name) override;
    bool HoldsElements(int groupID) const override;
};

class CDecodeGroupMgrModel : public CBaseGroupMgrModel
{
    Q_OBJECT

public:
    explicit CDecodeGroupMgrModel(QObject* parent = nullptr);
    DecodeOutputRef GetDecodeOutputByIndex(const QModelIndex& index) const;

protected:
    UiDataController::CAbstractGroupModel* CreateGroupModel(int groupID) override;
    QStandardItem* NewGroupRow(int groupID, const std::string& name) override;
    bool HoldsElements(int groupID) const override;
};

// Groups with their cameras, every row checkable; header "All".
class CCheckedEncodeGroupModel : public DeviceManagement::CCheckableModel<CEncodeGroupMgrModel>
{
    Q_OBJECT

public:
    explicit CCheckedEncodeGroupModel(QObject* parent = nullptr);
    // The checked camera rows, groups in order (a checked group row alone adds nothing).
    void GetCheckedCameras(std::vector<CameraRef>& cameras) const;
};

// Groups with their alarm inputs, checkable, each alarm input row with its state (role 474).
class CCheckedAlarmInModel : public DeviceManagement::CCheckableModel<CAlarmInputGroupMgrModel>
{
    Q_OBJECT

public:
    explicit CCheckedAlarmInModel(QObject* parent = nullptr);
    void GetCheckedAlarmInputs(std::vector<AlarmInputRef>& alarmInputs) const;

public slots:
    void OnModelRowsInserted(const QModelIndex& parent, int first, int last);

private:
    void SetStates(const QModelIndex& group, int first, int last);
};
