#pragma once

// Small device model families: the remote device tree (one heading per kind
// of server with its devices under it), the checkable device list with a
// device-type column, the three-column device row list, and the device tree
// with alarm inputs that the import page takes alarm inputs from.

#include <memory>

#include "DeviceCombinationModels.h"

namespace orka6300 {
class IStorageServerManager;
}

namespace UiDataController {
class CIEncodeDeviceModel;
class CDeviceModel;
} // namespace UiDataController

// One heading row (role 1131 = 100) with the devices of one kind under it.
class CServerHeadingModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

protected:
    CServerHeadingModel(const QString& heading, QObject* parent);
};

class CEncodeServerModel : public CServerHeadingModel
{
    Q_OBJECT

public:
    explicit CEncodeServerModel(QObject* parent);
};

class CDecodeServerModel : public CServerHeadingModel
{
    Q_OBJECT

public:
    explicit CDecodeServerModel(QObject* parent);
};

class CCascadeServerModel : public CServerHeadingModel
{
    Q_OBJECT

public:
    explicit CCascadeServerModel(QObject* parent);
};

class CStorageServerModel : public CServerHeadingModel
{
    Q_OBJECT

public:
    explicit CStorageServerModel(QObject* parent);
    ~CStorageServerModel() override;

private:
    // Freed after the model that uses it.
    std::unique_ptr<orka6300::IStorageServerManager> m_manager;
};

// A heading per kind the client supports, in the order encode, decode,
// cascade, storage.
class CRemoteDeviceModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    explicit CRemoteDeviceModel(QObject* parent = nullptr);
};

class CDeviceListModel : public CCheckedDeviceModel
{
    Q_OBJECT

public:
    explicit CDeviceListModel(QObject* parent = nullptr);
};

// "Nick Name", "IP", "Serial No."; the device management page fills the
// rows. No cell shows an icon.
class CGroupListModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    explicit CGroupListModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class CDeviceAlarmInputMgrModel : public OrkaGUIToolkit::CCombinationModel
{
    Q_OBJECT

public:
    explicit CDeviceAlarmInputMgrModel(QObject* parent = nullptr);

    // Buttons on every top-level row present now.
    void DecorateDeviceRows();
    // The data controller's device behind a device row, or null.
    UiDataController::CDeviceModel* GetEncodeDeviceModel(const QModelIndex& index) const;
    UiDataController::CDeviceModel* GetDecodeDeviceModel(const QModelIndex& index) const;

public slots:
    void OnModelRowsInserted(const QModelIndex& parent, int first, int last);
};
