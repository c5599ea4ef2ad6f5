/*
 * Assembles device trees and lists by stacking the data controller's device models inside
 * combination models. The remote device tree adds one sub-tree for each kind of server the
 * controller reports as supported; a sub-tree sets up its heading row first, then adds the device
 * model under it if a manager is available. The alarm input tree has no headings: it adds its
 * device models directly, decorates the rows already there and handles later ones through
 * rowsInserted.
 */
#include "DeviceListModels.h"

#include <QIcon>

#include "GroupIcon.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

using namespace UiDataController;

namespace {

const int kLeftCentred = Qt::AlignLeft | Qt::AlignVCenter;

CPublicClientController* Controller() { return CPublicClientController::Instance(); }

} // namespace

// Remote device tree

CServerHeadingModel::CServerHeadingModel(const QString& heading, QObject* parent) : CCombinationModel(parent)
{
    // The order matters: an item has no valid index until it sits in a model, so appendRow comes
    // before SetRootIndex. Subclasses call AddModel after this constructor, when the root is
    // already set.
    auto* item = new QStandardItem(CGroupIcon::GetGroupIcon(), heading);
    item->setEditable(false);
    item->setData(kHeadingRow, HeadingRole);
    appendRow(item);
    SetRootIndex(item->index());
}

CEncodeServerModel::CEncodeServerModel(QObject* parent) : CServerHeadingModel(tr("EncodeServers"), parent)
{
    if (auto* manager = orka6300::GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager())
        AddModel(new CIEncodeDeviceMgrModel(EncodeDeviceParam{true, false, false}, manager, this));
}

CDecodeServerModel::CDecodeServerModel(QObject* parent) : CServerHeadingModel(tr("DecodeServers"), parent)
{
    if (auto* manager = orka6300::GetDeviceManagerPluginRegistry()->GetDecodeDeviceManager())
        AddModel(new CIDecodeDeviceMgrModel(DecodeDeviceParam{true, false, false}, manager, this));
}

CCascadeServerModel::CCascadeServerModel(QObject* parent) : CServerHeadingModel(tr("CascadeServers"), parent)
{
    if (auto* manager = orka6300::GetDeviceManagerPluginRegistry()->GetCascadingServerManager())
        AddModel(
            new CICascadeServerManagerModel(CascadeServerParam{true, true, false, true, false, true}, manager, this));
}

CStorageServerModel::CStorageServerModel(QObject* parent)
    : CServerHeadingModel(tr("StorageServers"), parent),
      m_manager(new (std::nothrow) orka6300::CStorageServerManagerDeletage)
{
    // A failed nothrow allocation gives null and leaves a bare heading. The model gets a plain
    // pointer; ownership stays with m_manager.
    if (m_manager)
        AddModel(new CIStorageServerManagerModel(StorageServerParam{true}, m_manager.get(), this));
}

CStorageServerModel::~CStorageServerModel()
{
    // The model observes the manager: it goes first.
    for (QAbstractItemModel* model : GetAllModels()) {
        // Qt would delete child models only in the QObject base destructor, which runs after
        // m_manager has been freed. Deleting them here, in the destructor body, happens while the
        // manager still exists.
        RemoveModel(model);
        delete model;
    }
}

CRemoteDeviceModel::CRemoteDeviceModel(QObject* parent) : CCombinationModel(parent)
{
    CPublicClientController* controller = Controller();
    if (controller == nullptr)
        return;
    // This test decides whether the heading appears; the sub-model's own constructor decides
    // whether a device model is added under it.
    if (controller->IsSupportEncodeDevice())
        AddModel(new CEncodeServerModel(this));
    if (controller->IsSupportDecodeDevice())
        AddModel(new CDecodeServerModel(this));
    if (controller->IsSupportCascadeDevice())
        AddModel(new CCascadeServerModel(this));
    if (controller->IsSupportStorageServer())
        AddModel(new CStorageServerModel(this));
}

// Checkable device list

CDeviceListModel::CDeviceListModel(QObject* parent) : CCheckedDeviceModel(parent)
{
    setHorizontalHeaderItem(0, new QStandardItem(tr("Nick Name")));
    setHeaderData(0, Qt::Horizontal, kLeftCentred, Qt::TextAlignmentRole);
    setHeaderData(0, Qt::Horizontal, Qt::Unchecked, Qt::CheckStateRole);
    setHeaderData(0, Qt::Horizontal, 1u, HeaderCheckableRole);
    // Qt's standard item model inserts a column at most at the current column count, so column 0
    // must exist before this call.
    insertColumn(1);
    setHorizontalHeaderItem(1, new QStandardItem(tr("Device Type")));
    setHeaderData(1, Qt::Horizontal, kLeftCentred, Qt::TextAlignmentRole);
}

// Device row list

CGroupListModel::CGroupListModel(QObject* parent) : CCombinationModel(parent)
{
    setHorizontalHeaderLabels({tr("Nick Name"), tr("IP"), tr("Serial No.")});
    // The labels have already grown the model to three columns; header data cannot be set for a
    // column that does not exist. Keep this bound equal to the number of labels.
    for (int column = 0; column < 3; ++column)
        setHeaderData(column, Qt::Horizontal, kLeftCentred, Qt::TextAlignmentRole);
}

QVariant CGroupListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole)
        return QVariant();
    return CCombinationModel::data(index, role);
}

// Devices with their alarm inputs

CDeviceAlarmInputMgrModel::CDeviceAlarmInputMgrModel(QObject* parent) : CCombinationModel(parent)
{
    orka6300::CDeviceManagerPluginRegistry* registry = orka6300::GetDeviceManagerPluginRegistry();
    if (auto* manager = registry->GetEncodeDeviceManager())
        AddModel(new CIEncodeDeviceMgrModel(EncodeDeviceParam{true, false, true}, manager, this));
    if (auto* manager = registry->GetDecodeDeviceManager())
        AddModel(new CIDecodeDeviceMgrModel(DecodeDeviceParam{true, false, true}, manager, this));
    connect(this, &QAbstractItemModel::rowsInserted, this, &CDeviceAlarmInputMgrModel::OnModelRowsInserted);
    // Rows brought in by AddModel came before the signal was connected, so they are decorated here
    // in one pass.
    DecorateDeviceRows();
}

// The leading :: is needed because the bare name would find this member, which takes no arguments.
// On an empty model the range is 0 to -1 and holds no row.
void CDeviceAlarmInputMgrModel::DecorateDeviceRows()
{
    ::DecorateDeviceRows(this, QModelIndex(), 0, rowCount() - 1, false, "CDeviceAlarmInputMgrModel");
}

void CDeviceAlarmInputMgrModel::OnModelRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Every device row of the insertion gets its buttons.
    ::DecorateDeviceRows(this, parent, first, last, false, "CDeviceAlarmInputMgrModel");
}

CDeviceModel* CDeviceAlarmInputMgrModel::GetEncodeDeviceModel(const QModelIndex& index) const
{
    auto* model = qobject_cast<CIEncodeDeviceMgrModel*>(GetModel(0));
    if (model == nullptr || !index.isValid())
        return nullptr;
    const QModelIndex row = model->GetDeviceIndex(index.data(DeviceIDRole).toInt());
    return row.isValid() ? model->GetEncodeDeviceModel(row) : nullptr;
}

CDeviceModel* CDeviceAlarmInputMgrModel::GetDecodeDeviceModel(const QModelIndex& index) const
{
    auto* model = qobject_cast<CIDecodeDeviceMgrModel*>(GetModel(1));
    if (model == nullptr || GetSourceModel(index) != model)
        return nullptr;
    return model->GetDecodeDeviceModel(MapToSource(index));
}
