#pragma once

// Trees of everything of some kinds, stacked from the data controller's
// device models in one combination model: encoding devices with their
// channels, decoding devices with their outputs, matrix servers with their
// sub-systems, storage servers; checkable variants; and the model that puts a
// "Clear" row in front of others. Each model owns the sub-models it creates;
// a sub-model exists only when its device manager plug-in is loaded.

#include <vector>

#include "CheckableModel.h"
#include "OrkaGUIToolkit/Models/CombinationModel.h"

namespace orka6300 {
class IAbstractDevice;
}

namespace UiDataController {
class CIEncodeDeviceMgrModel;
class CIDecodeDeviceMgrModel;
class CICascadeServerManagerModel;
class CIStorageServerManagerModel;
} // namespace UiDataController

// The "Refresh" and "Import to Group" buttons of every device row of the
// range (top-level rows only), written with the model's signals blocked.
void DecorateDeviceRows(QStandardItemModel* model, const QModelIndex& parent, int first, int last, bool blockSignals,
                        const char* context);

class CEncodeDeviceCombinationModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    explicit CEncodeDeviceCombinationModel(QObject* parent = nullptr);
    UiDataController::CIEncodeDeviceMgrModel* GetEncodeDeviceMgrModel() const;
    UiDataController::CICascadeServerManagerModel* GetCascadeServerMgrModel() const;

public slots:
    void OnModelRowsInserted(const QModelIndex& parent, int first, int last);
};

class CDecodeDeviceCombinationModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    explicit CDecodeDeviceCombinationModel(QObject* parent = nullptr);
    UiDataController::CIDecodeDeviceMgrModel* GetDecodeDeviceMgrModel() const;
    UiDataController::CICascadeServerManagerModel* GetCascadeServerMgrModel() const;
};

class CDeviceCombinationModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    explicit CDeviceCombinationModel(QObject* parent = nullptr);
    UiDataController::CIEncodeDeviceMgrModel* GetEncodeDeviceMgrModel() const;
    UiDataController::CIDecodeDeviceMgrModel* GetDecodeDeviceMgrModel() const;
    UiDataController::CICascadeServerManagerModel* GetCascadeServerMgrModel() const;
    UiDataController::CIStorageServerManagerModel* GetStorageServerMgrModel() const;
    // The devices of the encode and decode sub-models, in row order.
    void GetDevices(std::vector<orka6300::IAbstractDevice*>& devices) const;

public slots:
    void OnModelRowsInserted(const QModelIndex& parent, int first, int last);

protected:
    // With role 136 = 0 on storage rows (the checkable subclass) or without;
    // cascadeServers: the servers with their sub-system boards as child rows.
    CDeviceCombinationModel(QObject* parent, bool cascadeServers, bool uncheckStorage);

private:
    void DecorateStorageRows(int first, int last);
    const bool m_uncheckStorage;
};

class CDeviceCombinationModelEx : public CDeviceCombinationModel
{
    Q_OBJECT

public:
    explicit CDeviceCombinationModelEx(QObject* parent = nullptr);
};

class CCheckedDeviceModel : public DeviceManagement::CCheckableModel<CDeviceCombinationModel>
{
    Q_OBJECT

public:
    explicit CCheckedDeviceModel(QObject* parent = nullptr);

    QList<QModelIndex> GetCheckedEncodeDeviceIndexes() const;
    QList<QModelIndex> GetCheckedDecodeDeviceIndexes() const;
    QList<QModelIndex> GetCheckedEncodeSubsystemIndexes() const;
    QList<QModelIndex> GetCheckedDecodeSubsystemIndexes() const;
    QList<QModelIndex> GetCheckedStorageServerIndexes() const;
    QList<QModelIndex> GetCheckedCascadeServerIndexes() const;
};

class CCheckedMatrixModel : public DeviceManagement::CCheckableModel<OrkaGUIToolkit::CCombinationModel>
{
    Q_OBJECT

public:
    explicit CCheckedMatrixModel(QObject* parent = nullptr);
    QList<QModelIndex> GetCheckedCascadeServerIndexes() const;
};

// Row 0 is "Clear" (role 33 the untranslated text); the creator adds its
// own models after it.
class CCombinationModelWithClearItem : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    explicit CCombinationModelWithClearItem(QObject* parent = nullptr);
};
