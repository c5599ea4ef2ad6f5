/*
 * Joins separate lists of encoders, decoders, cascading servers and storage servers into
 * combination models that show them as one. Constructors get their sub-models from the small
 * helpers, which give null when a manager is not there, and Add then leaves that sub-model out.
 * The order of the Add calls matters, since some getters find a sub-model by its position and
 * others by its type. Where rows need buttons, icons or a check state, the rows already there are
 * decorated in the constructor and later ones through rowsInserted. The checkable models select
 * rows by item kind and by the check state kept in its own role.
 */
#include "DeviceCombinationModels.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>

#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

using namespace UiDataController;

namespace {

const char kStorageIcon[] = ":/Orka6300/Tree/Images/Public/Control/Tree/ServerSave.png";

// Null without a registered manager. The model made is a QObject child of the given parent, which
// deletes it.
CIEncodeDeviceMgrModel* NewEncodeModel(bool a, bool b, bool c, QObject* parent)
{
    orka6300::IAbstractEncodeDeviceManager* manager =
        orka6300::GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager();
    return manager == nullptr ? nullptr : new CIEncodeDeviceMgrModel(EncodeDeviceParam{a, b, c}, manager, parent);
}

CIDecodeDeviceMgrModel* NewDecodeModel(bool a, bool b, bool c, QObject* parent)
{
    orka6300::IAbstractDecodeDeviceManager* manager =
        orka6300::GetDeviceManagerPluginRegistry()->GetDecodeDeviceManager();
    return manager == nullptr ? nullptr : new CIDecodeDeviceMgrModel(DecodeDeviceParam{a, b, c}, manager, parent);
}

CICascadeServerManagerModel* NewCascadeModel(const CascadeServerParam& param, QObject* parent)
{
    orka6300::IAbstractCascadingServerManager* manager =
        orka6300::GetDeviceManagerPluginRegistry()->GetCascadingServerManager();
    return manager == nullptr ? nullptr : new CICascadeServerManagerModel(param, manager, parent);
}

// This model comes from the controller and is not created with the combination as its parent,
// unlike the other sub-models.
CIStorageServerManagerModel* SharedStorageModel()
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller == nullptr ? nullptr : controller->GetStorageServerMgrModel();
}

// A missing sub-model takes no position, so those added after it move up by one.
void Add(OrkaGUIToolkit::CCombinationModel* combination, QAbstractItemModel* model)
{
    if (model != nullptr)
        combination->AddModel(model);
}

// The cast gives null when another type has moved up to position 0, as when the encode model could
// not be made.
template <class T>
T* First(const OrkaGUIToolkit::CCombinationModel* model)
{
    return qobject_cast<T*>(model->GetModel(0));
}

// The count is tested so that an empty combination never asks for position -1. If the wanted model
// was not added, the last one is of another type and the cast gives null.
template <class T>
T* Last(const OrkaGUIToolkit::CCombinationModel* model)
{
    const int count = model->GetAllModels().size();
    return count == 0 ? nullptr : qobject_cast<T*>(model->GetModel(count - 1));
}

template <class T>
T* FirstOfKind(const OrkaGUIToolkit::CCombinationModel* model)
{
    for (QAbstractItemModel* sub : model->GetAllModels())
        if (T* typed = qobject_cast<T*>(sub))
            return typed;
    return nullptr;
}

} // namespace

// With block set, the model emits no dataChanged for these writes. The context is the caller's
// class name, as a free function has no tr() of its own.
void DecorateDeviceRows(QStandardItemModel* model, const QModelIndex& parent, int first, int last, bool block,
                        const char* context)
{
    // Only top-level rows carry the buttons; rows below a device are left alone.
    if (parent.isValid())
        return;
    // The blocker starts by blocking; unblock() puts back the state found before, so signals the
    // caller had already blocked stay blocked.
    QSignalBlocker blocker(model);
    if (!block)
        blocker.unblock();
    // Read once for all the rows, written in one change a row.
    static const QPixmap refresh(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Fresh.png"));
    static const QPixmap import(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/AddGroup.png"));
    QMap<int, QVariant> buttons;
    buttons.insert(FirstButtonPixmapRole, refresh);
    buttons.insert(SecondButtonPixmapRole, import);
    buttons.insert(FirstButtonToolTipRole, QCoreApplication::translate(context, "Refresh"));
    buttons.insert(SecondButtonToolTipRole, QCoreApplication::translate(context, "Import to Group"));
    // An empty model is called with first 0 and last -1, so the loop does not run. The rowCount()
    // test stops a range that reaches past the end.
    for (int row = first; row <= last && row < model->rowCount(); ++row)
        model->setItemData(model->index(row, 0), buttons);
}

// Encoding devices with their channels

CEncodeDeviceCombinationModel::CEncodeDeviceCombinationModel(QObject* parent) : CCombinationModel(parent)
{
    Add(this, NewEncodeModel(true, true, false, this));
    Add(this, NewCascadeModel(CascadeServerParam{false, true, true, false, false}, this));
    // Covers the rows the sub-models brought along; the connection below is made afterwards and
    // sees only later insertions.
    DecorateDeviceRows(this, QModelIndex(), 0, rowCount() - 1, true, "CEncodeDeviceCombinationModel");
    connect(this, &QAbstractItemModel::rowsInserted, this, &CEncodeDeviceCombinationModel::OnModelRowsInserted);
}

CIEncodeDeviceMgrModel* CEncodeDeviceCombinationModel::GetEncodeDeviceMgrModel() const
{
    return First<CIEncodeDeviceMgrModel>(this);
}

CICascadeServerManagerModel* CEncodeDeviceCombinationModel::GetCascadeServerMgrModel() const
{
    return Last<CICascadeServerManagerModel>(this);
}

void CEncodeDeviceCombinationModel::OnModelRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Every row of the insertion gets its buttons.
    DecorateDeviceRows(this, parent, first, last, true, "CEncodeDeviceCombinationModel");
}

// Decoding devices with their outputs

CDecodeDeviceCombinationModel::CDecodeDeviceCombinationModel(QObject* parent) : CCombinationModel(parent)
{
    Add(this, NewDecodeModel(true, true, false, this));
    Add(this, NewCascadeModel(CascadeServerParam{false, false, false, true, true}, this));
}

CIDecodeDeviceMgrModel* CDecodeDeviceCombinationModel::GetDecodeDeviceMgrModel() const
{
    return First<CIDecodeDeviceMgrModel>(this);
}

CICascadeServerManagerModel* CDecodeDeviceCombinationModel::GetCascadeServerMgrModel() const
{
    return Last<CICascadeServerManagerModel>(this);
}

// Every kind of device

CDeviceCombinationModel::CDeviceCombinationModel(QObject* parent) : CDeviceCombinationModel(parent, false, true) {}

// Both switches come from the derived classes: cascadeServers sets two of the cascade flags,
// uncheckStorage decides whether storage rows get a written check state.
CDeviceCombinationModel::CDeviceCombinationModel(QObject* parent, bool cascadeServers, bool uncheckStorage)
    : CCombinationModel(parent), m_uncheckStorage(uncheckStorage)
{
    Add(this, NewEncodeModel(true, false, false, this));
    Add(this, NewDecodeModel(true, false, false, this));
    Add(this, NewCascadeModel(CascadeServerParam{cascadeServers, true, false, true, false, cascadeServers}, this));
    // Without a storage model there is nothing to decorate, so the slot is not connected either.
    if (CIStorageServerManagerModel* storage = SharedStorageModel()) {
        AddModel(storage);
        DecorateStorageRows(0, rowCount() - 1);
        connect(this, &QAbstractItemModel::rowsInserted, this, &CDeviceCombinationModel::OnModelRowsInserted);
    }
}

CIEncodeDeviceMgrModel* CDeviceCombinationModel::GetEncodeDeviceMgrModel() const
{
    return First<CIEncodeDeviceMgrModel>(this);
}

// Looked up by type because the position varies: 1 after an encode model, 0 when that one is
// missing.
CIDecodeDeviceMgrModel* CDeviceCombinationModel::GetDecodeDeviceMgrModel() const
{
    return FirstOfKind<CIDecodeDeviceMgrModel>(this);
}

CICascadeServerManagerModel* CDeviceCombinationModel::GetCascadeServerMgrModel() const
{
    return FirstOfKind<CICascadeServerManagerModel>(this);
}

CIStorageServerManagerModel* CDeviceCombinationModel::GetStorageServerMgrModel() const
{
    return FirstOfKind<CIStorageServerManagerModel>(this);
}

// Replaces what the vector held: encoders first, then decoders, each in row order. The casts give
// both pointers the one type the list needs, and a null pointer stays null through them.
void CDeviceCombinationModel::GetDevices(std::vector<orka6300::IAbstractDevice*>& devices) const
{
    devices.clear();
    for (CIDeviceListModel* model : {static_cast<CIDeviceListModel*>(GetEncodeDeviceMgrModel()),
                                     static_cast<CIDeviceListModel*>(GetDecodeDeviceMgrModel())}) {
        if (model == nullptr)
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            if (CDeviceModel* device = model->GetDeviceModel(model->index(row, 0)))
                devices.push_back(device->GetDevice());
    }
}

void CDeviceCombinationModel::OnModelRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (!parent.isValid())
        DecorateStorageRows(first, last);
}

// Goes over rows of every kind in the range and changes only storage servers, so the constructor
// can pass the whole model.
void CDeviceCombinationModel::DecorateStorageRows(int first, int last)
{
    const QSignalBlocker blocker(this);
    for (int row = first; row <= last && row < rowCount(); ++row) {
        const QModelIndex index = this->index(row, 0);
        if (index.data(ItemKindRole).toInt() != StorageServerKind)
            continue;
        setData(index, QIcon(kStorageIcon), Qt::DecorationRole);
        // Written straight to the store role, because during construction the setData override of
        // CCheckableModel, which maps the check role to it, is not yet in effect.
        if (m_uncheckStorage)
            setData(index, Qt::Unchecked, CheckStateStoreRole);
    }
}

// Storage rows get their icon here, but their check state is left unwritten.
CDeviceCombinationModelEx::CDeviceCombinationModelEx(QObject* parent) : CDeviceCombinationModel(parent, true, false) {}

// Checkable models

CCheckedDeviceModel::CCheckedDeviceModel(QObject* parent) : CCheckableModel(parent, false, true) {}

// Like the getters below, it looks at top-level rows only. The results are plain indexes, so use
// them before rows are added or removed.
QList<QModelIndex> CCheckedDeviceModel::GetCheckedEncodeDeviceIndexes() const
{
    return GetCheckedItemsOfKind(EncodeDeviceKind);
}
QList<QModelIndex> CCheckedDeviceModel::GetCheckedDecodeDeviceIndexes() const
{
    return GetCheckedItemsOfKind(DecodeDeviceKind);
}
QList<QModelIndex> CCheckedDeviceModel::GetCheckedEncodeSubsystemIndexes() const
{
    return GetCheckedItemsOfKind(EncodeSubsystemKind);
}
QList<QModelIndex> CCheckedDeviceModel::GetCheckedDecodeSubsystemIndexes() const
{
    return GetCheckedItemsOfKind(DecodeSubsystemKind);
}
// Storage rows start with a stored Unchecked, so they appear here only once Checked has been
// written.
QList<QModelIndex> CCheckedDeviceModel::GetCheckedStorageServerIndexes() const
{
    return GetCheckedItemsOfKind(StorageServerKind);
}
QList<QModelIndex> CCheckedDeviceModel::GetCheckedCascadeServerIndexes() const
{
    return GetCheckedItemsOfKind(CascadeServerKind);
}

CCheckedMatrixModel::CCheckedMatrixModel(QObject* parent) : CCheckableModel(parent)
{
    Add(this, NewCascadeModel(CascadeServerParam{true, false, false, false, false}, this));
    // Must follow Add, as it writes only to rows that exist now. A row inserted later has no
    // stored state and shows the base model's answer until one is written.
    SetAllCheckState(Qt::Unchecked);
}

QList<QModelIndex> CCheckedMatrixModel::GetCheckedCascadeServerIndexes() const
{
    return GetCheckedItemsOfKind(CascadeServerKind);
}

// The "Clear" row

CCombinationModelWithClearItem::CCombinationModelWithClearItem(QObject* parent) : CCombinationModel(parent)
{
    auto* clear = new QStandardItemModel(this);
    auto* item = new QStandardItem(tr("Clear"));
    item->setEditable(false);
    // The displayed text is translated but this value is not, so the row can be recognised by its
    // role in any language.
    item->setData(QStringLiteral("Clear"), ClearItemRole);
    clear->appendRow(item);
    AddModel(clear);
}
