/*
 * Shows four lists of devices with their guard state and arms or disarms those whose tick the
 * operator changed. The constructor reads the devices and fills each model: column 0 holds name
 * and tick, column 1 the device's ID, its category and the guard wish at that time. A changed tick
 * goes through the right check in CheckTicks and may be turned back; no guard setting is sent
 * before OnClickOk, which compares tick and stored wish row by row. The order of Tabs() is shared:
 * the view array, the slot numbers and GuardTabCategories have to follow it.
 */
#include "ui/MainWindow/Title/DeviceSetalarm.h"

#include <QStandardItemModel>
#include <QStringList>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/Permission.h"
#include "pictures/Alarm.h"
#include "ui/MainWindow/Title/State/DeviceToolsState.h"
#include "ui_AlramSetDlg.h"

namespace {

const int kArmLog = 2100;
const int kDisarmLog = 2101;
const int kSilent = 0;
const int kShowRefusal = 1;
const int kHeaderAlignment = 0x81;

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

} // namespace

CDeviceSetalarm::CDeviceSetalarm(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true), m_pUi(new Ui::AlramSetDlg)
{
    QWidget* content = GetSetUpUiWidget();
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("AlramSetDlg"));
    m_pUi->setupUi(content);
    content->resize(400, 300);
    m_pUi->m_pTabWidget->setCurrentIndex(0);

    setFixedSize(500, 400);
    SetTitle(tr("Device Setalarm"));
    if (GetCloseBtn() != nullptr)
        GetCloseBtn()->setVisible(true);
    SetConfirmBtnText(tr("OK"));
    SetConfirmBtnVisible(true);
    SetCancelBtnText(tr("Cancel"));
    SetCancelBtnVisible(true);
    SetConfirmBtnBehavior(false);

    m_vecEncodeDevices.clear();
    m_vecDecodeDevices.clear();
    m_vecCascadeDevices.clear();
    m_vecStorageDevices.clear();
    InitModels();

    // In the order of Tabs(): views[i] takes the model of tabs[i], which InitModels must have made
    // before.
    OrkaGUIToolkit::CTableView* views[] = {m_pUi->m_pViewEncoderSetalarm, m_pUi->m_pViewDecoderSetalarm,
                                           m_pUi->m_pViewCascadeServerSetalarm, m_pUi->m_pViewStorageServerSetalarm};
    const std::vector<Tab> tabs = Tabs();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        views[i]->setModel(*tabs[i].model);
        views[i]->setColumnWidth(0, 300);
        views[i]->horizontalHeader()->setStretchLastSection(true);
        views[i]->verticalHeader()->setVisible(false);
        views[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ConnectTab(tabs[i], true);
    }
    connect(this, &CDeviceSetalarm::SignalClickedOKBtn, this, &CDeviceSetalarm::OnClickOk);

    InitGuardStatus();
    // Only takes pages out of the tab widget. The models of hidden tabs stay and OnClickOk still
    // walks them, finding the ticks as InitGuardStatus set them.
    HideUnsupportedTabs();
}

CDeviceSetalarm::~CDeviceSetalarm() { delete m_pUi; }

// Describes the tabs by the addresses of the model and vector members, not by their values, so
// that InitModels can store a new model through the entry and a list taken earlier still sees it.
// The order is encoding, decoding, cascade, storage.
std::vector<CDeviceSetalarm::Tab> CDeviceSetalarm::Tabs()
{
    return {
        {&m_pEncodeModel, &m_vecEncodeDevices, m_pUi->pEncodeFrame, &CDeviceSetalarm::OnEncodedataChanged},
        {&m_pDecodeModel, &m_vecDecodeDevices, m_pUi->pDecodeFrame, &CDeviceSetalarm::OnDecodedataChanged},
        {&m_pCascadeModel, &m_vecCascadeDevices, m_pUi->pCascadFrame, &CDeviceSetalarm::OnCascadServerdataChanged},
        {&m_pStorageModel, &m_vecStorageDevices, m_pUi->pStorageFrame, &CDeviceSetalarm::OnStorageServerdataChanged}};
}

// Takes the position in Tabs(), 0 to 3, and gives null for any other number.
QStandardItemModel* CDeviceSetalarm::GetModel(int tab) const
{
    const QStandardItemModel* const models[] = {m_pEncodeModel, m_pDecodeModel, m_pCascadeModel, m_pStorageModel};
    return tab >= 0 && tab < 4 ? const_cast<QStandardItemModel*>(models[tab]) : nullptr;
}

// A tab without a model is passed over. The unique connection keeps a repeated connect from
// running the slot twice per change.
void CDeviceSetalarm::ConnectTab(const Tab& tab, bool connected)
{
    if (*tab.model == nullptr)
        return;
    if (connected)
        connect(*tab.model, &QStandardItemModel::dataChanged, this, tab.slot, Qt::UniqueConnection);
    else
        disconnect(*tab.model, &QStandardItemModel::dataChanged, this, tab.slot);
}

// Asks for the devices and builds one model per tab with a checkable name for each device. The
// guard column gets only its header here; InitGuardStatus fills its cells and sets the ticks.
void CDeviceSetalarm::InitModels()
{
    CDeviceManager* manager = CDeviceManager::Instance();
    manager->GetEncodeDevices(m_vecEncodeDevices);
    manager->GetDecodeDevices(m_vecDecodeDevices);
    manager->GetCascadeDevices(m_vecCascadeDevices);
    manager->GetStorageDevices(m_vecStorageDevices);
    for (const Tab& tab : Tabs()) {
        auto* model = new QStandardItemModel(this);
        model->insertColumn(0);
        model->setHeaderData(0, Qt::Horizontal, tr("All"));
        model->setHeaderData(0, Qt::Horizontal, 0, Qt::CheckStateRole);
        model->setHeaderData(0, Qt::Horizontal, true, OrkaGUIToolkit::CCheckHeaderView::HeaderCheckableRole);
        model->setHeaderData(0, Qt::Horizontal, kHeaderAlignment, Qt::TextAlignmentRole);
        model->insertColumn(1);
        model->setHeaderData(1, Qt::Horizontal, tr("Status of Guard"));
        model->setHeaderData(1, Qt::Horizontal, kHeaderAlignment, Qt::TextAlignmentRole);
        const std::vector<orka6300::IAbstractDevice*>& devices = *tab.devices;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (devices[i] == nullptr)
                continue;
            auto* name = new QStandardItem(OrkaGUIToolkit::ConvertToUnicode(devices[i]->GetName().c_str(), nullptr));
            name->setCheckable(true);
            name->setEditable(false);
            // The row equals the position in the device vector, which InitGuardStatus relies on to
            // find it again. A null entry is left out and does not move the rows after it.
            model->setItem(static_cast<int>(i), 0, name);
        }
        *tab.model = model;
    }
}

// Writes each device's guard state into its row. setItem takes ownership and deletes the item that
// was there, so a further call replaces the cells instead of adding to them.
void CDeviceSetalarm::InitGuardStatus()
{
    for (const Tab& tab : Tabs()) {
        QStandardItemModel* model = *tab.model;
        if (model == nullptr)
            continue;
        // Setting a tick is reported like a click; with the slot on, filling the list would ask
        // the right for the devices and could turn their ticks back.
        ConnectTab(tab, false);
        const std::vector<orka6300::IAbstractDevice*>& devices = *tab.devices;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            orka6300::IAbstractDevice* device = devices[i];
            if (device == nullptr)
                continue;
            const int row = static_cast<int>(i);
            auto* status = new QStandardItem;
            status->setEditable(false);
            status->setData(device->GetID(), ObjectIdRole);
            status->setData(device->GetDeviceType(), DeviceCategoryRole);
            // The tick and the state OK compares with are the device's wish; the
            // shield is what guards now, which an offline device does not.
            const bool armed = device->IsAutoGuard();
            const bool guarded = armed && device->IsLogin();
            status->setIcon(QIcon(guarded ? QStringLiteral(":/Orka6300/Alarm/Images/Alarm/Alarm.png")
                                          : QStringLiteral(":/Orka6300/Alarm/Images/Alarm/AlarmClear.png")));
            status->setToolTip(guarded ? tr("On Guard")
                               : armed ? tr("Off Guard (offline: armed when it logs in again)")
                                       : tr("Off Guard"));
            // The state before the operator's changes, which OnClickOk compares with the tick.
            status->setData(armed, Qt::UserRole);
            model->setItem(row, 1, status);
            if (QStandardItem* name = model->item(row, 0))
                name->setCheckState(armed ? Qt::Checked : Qt::Unchecked);
        }
        ConnectTab(tab, true);
    }
}

void CDeviceSetalarm::HideUnsupportedTabs()
{
    CPublicClientController* controller = Controller();
    if (controller == nullptr || !controller->IsSupportEncodeDevice())
        RemoveEncodeTab();
    if (controller == nullptr || !controller->IsSupportDecodeDevice())
        RemoveDecodeTab();
    if (controller == nullptr || !controller->IsSupportCascadeDevice())
        RemoveCascadeTab();
    if (controller == nullptr || !controller->IsSupportStorageServer())
        RemoveStorageTab();
}

void CDeviceSetalarm::RemoveTab(QWidget* page)
{
    const int index = m_pUi->m_pTabWidget->indexOf(page);
    if (index != -1)
        m_pUi->m_pTabWidget->removeTab(index);
}

void CDeviceSetalarm::RemoveEncodeTab() { RemoveTab(m_pUi->pEncodeFrame); }
void CDeviceSetalarm::RemoveDecodeTab() { RemoveTab(m_pUi->pDecodeFrame); }
void CDeviceSetalarm::RemoveCascadeTab() { RemoveTab(m_pUi->pCascadFrame); }
void CDeviceSetalarm::RemoveStorageTab() { RemoveTab(m_pUi->pStorageFrame); }

// Looks the device up anew from the ID and category in column 1 rather than from the vectors,
// whose pointers date from the filling of the lists. The check for a valid ID matters: an empty
// cell would read as 0 and ask for a device with that ID.
orka6300::IAbstractDevice* CDeviceSetalarm::DeviceOfRow(QStandardItemModel* model, int row) const
{
    const QModelIndex status = model->index(row, 1);
    CPublicClientController* controller = Controller();
    if (!status.isValid() || controller == nullptr || !status.data(ObjectIdRole).isValid())
        return nullptr;
    return controller->GetIDeviceByID(status.data(ObjectIdRole).toInt(), status.data(DeviceCategoryRole).toInt());
}

// The device must not be null; CheckTicks and OnClickOk test it first. Without a controller
// nothing may be configured.
bool CDeviceSetalarm::MayConfigure(orka6300::IAbstractDevice* device, int way)
{
    CPublicClientController* controller = Controller();
    return controller != nullptr &&
           controller->CheckServerOperRight(orka6300::Permission::DeviceParamConfig, device->GetPID(), device->GetID(),
                                            device->GetDeviceType(), device->GetName(), this, way);
}

// Asks the right for each row whose tick changed, in either direction, and turns a refused change
// back at once. Changes that start in the status column are ignored.
void CDeviceSetalarm::CheckTicks(int tabIndex, const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    const Tab tab = Tabs().at(static_cast<std::size_t>(tabIndex));
    QStandardItemModel* model = *tab.model;
    if (model == nullptr || !topLeft.isValid() || topLeft.column() != 0)
        return;
    // Every row of the change: the header's box ticks many rows at once.
    const int last = bottomRight.isValid() ? bottomRight.row() : topLeft.row();
    for (int row = topLeft.row(); row <= last; ++row) {
        orka6300::IAbstractDevice* device = DeviceOfRow(model, row);
        if (device == nullptr || MayConfigure(device, kShowRefusal))
            continue;
        // Turning a tick back is itself a change of column 0; with the slot on, it would ask the
        // right again and flip the tick once more.
        ConnectTab(tab, false);
        const QModelIndex name = model->index(row, 0);
        model->setData(name, Orka6300::RevertedCheckState(name.data(Qt::CheckStateRole).toBool()), Qt::CheckStateRole);
        ConnectTab(tab, true);
    }
}

// The four slots differ only in the tab number, which must match the tab's position in Tabs().
void CDeviceSetalarm::OnEncodedataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    CheckTicks(0, topLeft, bottomRight);
}

void CDeviceSetalarm::OnDecodedataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    CheckTicks(1, topLeft, bottomRight);
}

void CDeviceSetalarm::OnCascadServerdataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    CheckTicks(2, topLeft, bottomRight);
}

void CDeviceSetalarm::OnStorageServerdataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    CheckTicks(3, topLeft, bottomRight);
}

// Sends only the differences between tick and stored wish. Each row stands alone: a refusal is
// collected and the loop goes on, and changes already taken are not undone.
void CDeviceSetalarm::OnClickOk()
{
    QStringList failures;
    QStringList files; // of the stores that refused, kept whole in the box
    CPublicClientController* controller = Controller();
    // One category for each entry of Tabs(), in the same order; it goes into the operation log.
    const std::vector<int> categories = Orka6300::GuardTabCategories();
    const std::vector<Tab> tabs = Tabs();
    for (std::size_t t = 0; t < tabs.size(); ++t) {
        QStandardItemModel* model = *tabs[t].model;
        if (model == nullptr)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            orka6300::IAbstractDevice* device = DeviceOfRow(model, row);
            if (device == nullptr)
                continue;
            // A row stored as false whose box is now ticked gives Arm, which leads to
            // SetAutoGuard(true) and log entry 2100; an untouched row gives None.
            const Orka6300::GuardChange change =
                Orka6300::GuardChangeOf(model->index(row, 1).data(Qt::UserRole).toBool(),
                                        model->index(row, 0).data(Qt::CheckStateRole).toInt());
            if (change == Orka6300::GuardChange::None)
                continue;
            // The right again: a tick may have come another way than a click.
            if (!MayConfigure(device, kSilent))
                continue;
            const bool arm = change == Orka6300::GuardChange::Arm;
            const QString failure = OrkaGUIToolkit::ConvertToUnicode(device->GetName().c_str(), nullptr) +
                                    QLatin1Char(' ') + (arm ? tr("set armed failed.") : tr("set unarmed failed."));
            if (const orka6300::WriteAnswer answer = device->SetAutoGuard(arm); !answer) {
                // Not taken: told with its store's cause, or the device's code.
                failures << failure + QLatin1Char(' ') + CPublicClientController::AnswerText(answer);
                // A zero code means that the cause lies with a store, so its file goes into the
                // box too.
                if (answer.Code() == 0)
                    files << QString::fromStdString(UiDataController::StoreFile(answer.Store()));
                // A refused change gets no log entry.
                continue;
            }
            if (controller != nullptr)
                controller->WriteServerOperLog(arm ? kArmLog : kDisarmLog, device->GetName(), categories[t]);
        }
    }
    UiDataController::CInformationMgr* notices = UiDataController::CInformationMgr::Instance();
    for (const QString& failure : failures)
        notices->ShowEventInformation(failure);
    // A guard not set must not be missed: the next alarm soon replaces the
    // event strip's line, so the refusals are told in a box as well.
    if (!failures.isEmpty())
        OrkaGUIToolkit::CWarningDlg::ShowErrorInfo(tr("Device Setalarm"), failures.join(QLatin1Char('\n')), this,
                                                   files);
    // Closes after refusals as well, once they have been told.
    accept();
}
