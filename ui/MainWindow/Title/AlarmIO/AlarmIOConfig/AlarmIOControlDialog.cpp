/*
 * Fills a table with one row per alarm output when the dialog is built, then lets the operator
 * filter and switch them. The view shows a proxy over the source model, so view indexes must be
 * mapped before source items are touched. A click takes the output, the device ID and the last
 * shown state from the cell, checks the operator's right, switches the output and updates the cell
 * only on success. Devices are looked up again by ID at each click or filter change, not kept as
 * pointers.
 */
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmIOControlDialog.h"

#include <vector>

#include <QSortFilterProxyModel>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/ComboBoxModel.h"
#include "UiDataController/DeviceModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/Permission.h"
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmControlModel.h"
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmOutControllor.h"
#include "ui_AlarmIOControlDialog.h"

namespace {

const int kEncodeDevice = 0;
const int kShowRefusal = 1;

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

} // namespace

CAlarmIOControlDialog::CAlarmIOControlDialog(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, false, false, true), m_pUi(new Ui::AlarmIOControlDialog)
{
    m_pUi->setupUi(GetSetUpUiWidget());
    SetTitle(tr("I/O Control"));
    SetConfirmBtnText(tr("Close"));
    // Nothing to confirm: the one button closes, as the title bar's does.
    SetCancelBtnVisible(false);
    if (GetCloseBtn() != nullptr)
        GetCloseBtn()->setVisible(true);
    setFixedSize(437, 327);

    // Both models are children of the dialog and go with it, so the destructor has only the Ui
    // object to delete.
    m_pModel = new CAlarmControlModel(this);
    m_pProxyModel = new QSortFilterProxyModel(this);
    m_pProxyModel->setSourceModel(m_pModel);
    // The rows of one device by its ID: an address filter would also keep
    // the rows of every address it is a part of.
    m_pProxyModel->setFilterKeyColumn(CAlarmControlModel::StateColumn);
    // The device ID is stored only in the state cell, so filter column and filter role must be set
    // together.
    m_pProxyModel->setFilterRole(CAlarmControlModel::DeviceIdRole);
    m_pUi->m_pTreeView->setModel(m_pProxyModel);
    m_pUi->m_pTreeView->setColumnWidth(0, 50);
    m_pUi->m_pTreeView->setColumnWidth(1, 120);
    m_pUi->m_pTreeView->setColumnWidth(2, 120);
    m_pUi->m_pTreeView->horizontalHeader()->setStretchLastSection(true);
    m_pUi->m_pTreeView->verticalHeader()->setVisible(false);
    m_pUi->m_pTreeView->setSelectionMode(QAbstractItemView::NoSelection);
    m_pUi->m_pTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Loading comes before the connections, so filling the combo box doesn't yet run the filter
    // slot.
    LoadAlarmOutputs();

    connect(m_pUi->m_pTreeView, &OrkaGUIToolkit::CTableView::SignalClickRelease, this,
            &CAlarmIOControlDialog::OnClickAction);
    connect(m_pUi->pComboDevice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CAlarmIOControlDialog::OnFilterChanged);
    m_pUi->pComboDevice->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when the index is already 0; otherwise
    // the first filtering and numbering could be left out.
    OnFilterChanged(0);
}

CAlarmIOControlDialog::~CAlarmIOControlDialog() { delete m_pUi; }

// An early return leaves the combo box without these entries and m_pEncodeDeviceModel null, which
// OnFilterChanged checks for.
void CAlarmIOControlDialog::LoadAlarmOutputs()
{
    CPublicClientController* controller = Controller();
    if (controller == nullptr || !controller->IsSupportEncodeDevice())
        return;
    CDeviceManager* manager = CDeviceManager::Instance();
    std::vector<IAbstractDevice*> devices;
    manager->GetEncodeDevices(devices);
    m_pComboModel = new OrkaGUIToolkit::CComboBoxModel(this);
    m_pEncodeDeviceModel = manager->GetEncodeDeviceMgrModel();
    m_pComboModel->AddComboBoxModel(m_pEncodeDeviceModel);
    m_pUi->pComboDevice->setModel(m_pComboModel);

    std::vector<IAbstractDevice*> listed;
    std::vector<Orka6300::DeviceAlarmOutputs> outputs;
    // One buffer serves all devices: a successful read overwrites the whole table, and a failed
    // one skips the device, so no entry of the device before is taken over.
    std::vector<VEX_ALARMOUTCFG_V30> table(kAlarmOutputCount);
    for (IAbstractDevice* device : devices) {
        if (device == nullptr || !CAlarmOutControllor::GetDeviceAlarmOutInfo(device, table.data()))
            continue;
        Orka6300::DeviceAlarmOutputs entry;
        entry.deviceID = device->GetID();
        entry.address = QString::fromStdString(device->GetLoginInfo().address);
        // Entries of outputs the device lacks come back zeroed, so a size of 0 means there is
        // nothing to list at that index.
        for (int j = 0; j < kAlarmOutputCount; ++j)
            if (table[j].dwSize != 0)
                entry.outputs.push_back(j);
        // Both vectors must grow together: the state callback below uses a position in outputs as
        // the position in listed.
        listed.push_back(device);
        outputs.push_back(entry);
    }
    const std::vector<AlarmOutRowInfo> rows =
        Orka6300::ListAlarmOutRows(outputs, [&listed](std::size_t device, int index) {
            return CAlarmOutControllor::GetDeviceAlarmOutState(listed[device], index);
        });
    for (const AlarmOutRowInfo& row : rows)
        m_pModel->AddAlarmOutRow(row);
}

void CAlarmIOControlDialog::OnFilterChanged(int comboIndex)
{
    if (comboIndex <= 0) {
        // An empty pattern lets every row through.
        m_pProxyModel->setFilterRegExp(QString());
    } else {
        if (m_pEncodeDeviceModel == nullptr)
            return;
        // Entry 0 of the combo box stands for all devices, so the device entries are shifted by
        // one: combo index 3 is row 2 of the device model. The early returns around this leave the
        // previous filter and numbering in place.
        const QModelIndex row = m_pEncodeDeviceModel->index(comboIndex - 1, 0);
        if (!row.isValid())
            return;
        const int deviceID = row.data(UiDataController::DeviceIDRole).toInt();
        CPublicClientController* controller = Controller();
        IAbstractDevice* device = controller == nullptr ? nullptr : controller->GetIDeviceByID(deviceID, kEncodeDevice);
        if (device == nullptr)
            return;
        m_pProxyModel->setFilterRegExp(Orka6300::DeviceFilterPattern(device->GetID()));
    }
    RenumberRows();
}

// Numbers the rows as they are shown, writing through the proxy into the source: if a filter
// leaves source rows 5 to 8, they become 1 to 4. It must therefore run after each filter change.
// Writing column 0 doesn't disturb the filter, which looks at the state column.
void CAlarmIOControlDialog::RenumberRows()
{
    for (int row = 0; row < m_pProxyModel->rowCount(); ++row)
        m_pProxyModel->setData(m_pProxyModel->index(row, 0), QString::number(row + 1));
}

void CAlarmIOControlDialog::OnClickAction(const QModelIndex& index)
{
    if (!index.isValid() || index.column() != CAlarmControlModel::StateColumn)
        return;
    const QVariant offFlag = index.data(Qt::UserRole);
    const int output = index.data(CAlarmControlModel::OutputIndexRole).toInt();
    const int deviceID = index.data(CAlarmControlModel::DeviceIdRole).toInt();
    CPublicClientController* controller = Controller();
    IAbstractDevice* device = controller == nullptr ? nullptr : controller->GetIDeviceByID(deviceID, kEncodeDevice);
    // The flag's validity is tested because toInt() on an invalid value gives 0, which is the flag
    // for on.
    if (!offFlag.isValid() || device == nullptr)
        return;
    // The right is checked before anything is sent; without it the device and the cell stay as
    // they are.
    if (!controller->CheckServerOperRight(orka6300::Permission::DeviceParamConfig, device->GetPID(), device->GetID(),
                                          device->GetDeviceType(), device->GetName(), this, kShowRefusal))
        return;
    // itemFromIndex knows only the source model's indexes, so the clicked proxy index is mapped
    // first.
    QStandardItem* cell = m_pModel->itemFromIndex(m_pProxyModel->mapToSource(index));
    // The direction follows from the state last shown in the cell, not from a fresh read of the
    // device.
    const bool switchOn = Orka6300::SwitchesOn(offFlag.toInt());
    if (CAlarmOutControllor::SetDeviceAlarmOutState(device, output, switchOn)) {
        CAlarmControlModel::ShowSwitchedState(cell, output, switchOn);
        return;
    }
    // The cell keeps the state it showed: the device did not switch.
    const QString object = OrkaGUIToolkit::ConvertToUnicode(device->GetName().c_str(), nullptr) + QLatin1Char(' ') +
                           Orka6300::AlarmOutputLabel(output);
    // The error code is fetched only here, so another SDK call placed between the failed switch
    // and this line could change what is reported.
    UiDataController::CInformationMgr::Instance()->ShowLastErrorInfo(
        CPublicClientController::GetErrorInfoByCode(1, static_cast<int>(VEX_GetLastError())), object,
        switchOn ? tr("switch on failed!") : tr("switch off failed!"), this);
}
