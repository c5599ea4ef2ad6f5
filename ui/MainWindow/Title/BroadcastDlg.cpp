/*
 * Lists the encoding and decoding devices with tick boxes and turns the confirmed ticks into
 * members of the voice broadcast. Membership lives in CBroadcastMgr, not in the dialog, so the
 * ticks are rebuilt from it whenever the dialog is shown. An addition runs asynchronously:
 * StartDeviceBroadcast marks the login as pending, the answer arrives through OnBroadcastState on
 * the notification loop, and a queued signal brings it to OnUpdateBroadcastState on the GUI
 * thread, which takes the mark back and records the outcome. The timer works on the same list,
 * also while the dialog is hidden.
 */
#include "ui/MainWindow/Title/BroadcastDlg.h"
#include "Base/QtMetaType.h"

#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/Permission.h"
#include "ui/MainWindow/Title/BroadcastMgr.h"
#include "ui/MainWindow/Title/State/DeviceToolsState.h"
#include "ui_BroadcastDlg.h"

namespace {

const int kBroadcastLog = 2000;
const int kVoiceChannel = 1;
const int kRetryMs = 10000;
// Values for the `way` argument of the right check: kShowRefusal goes with a tick the operator has
// just made, kSilent with the checks on filling the lists, on OK and on the timer.
const int kSilent = 0;
const int kShowRefusal = 1;
const int kEncodeDevice = 0;
const int kDecodeDevice = 1;

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

QString DeviceText(const orka6300::IAbstractDevice* device)
{
    return OrkaGUIToolkit::ConvertToUnicode(device->GetName().c_str(), nullptr);
}

void Notice(const QString& text) { UiDataController::CInformationMgr::Instance()->ShowEventInformation(text); }

} // namespace

CBroadcastDlg::CBroadcastDlg(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, false, false, false, true), m_pUi(new Ui::CBroadcastDlg)
{
    m_pUi->setupUi(GetSetUpUiWidget());
    if (GetCloseBtn() != nullptr)
        GetCloseBtn()->setVisible(true);
    SetTitle(tr("Broadcast"));
    SetConfirmBtnVisible(true);
    SetConfirmBtnText(tr("Ok"));
    SetConfirmBtnBehavior(false);
    SetCancelBtnVisible(true);
    SetCancelBtnText(tr("Cancel"));
    setFixedSize(500, 400);
    connect(this, &CBroadcastDlg::SignalClickedOKBtn, this, &CBroadcastDlg::OnClickOk);

    m_vecEncodeDevices.clear();
    m_vecDecodeDevices.clear();
    InitModels();
    // Parallel arrays: views[i] shows models[i], so InitModels must have run.
    OrkaGUIToolkit::CTableView* views[] = {m_pUi->pEncodeView, m_pUi->pDecodeView};
    QStandardItemModel* models[] = {m_pEncodeModel, m_pDecodeModel};
    for (int i = 0; i < 2; ++i) {
        views[i]->style()->unpolish(views[i]);
        views[i]->style()->polish(views[i]);
        views[i]->setModel(models[i]);
        views[i]->horizontalHeader()->setStretchLastSection(true);
        views[i]->verticalHeader()->setVisible(false);
        views[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    Base::RegisterMetaType<const orka6300::IAbstractDevice*>("IAbstractDevice*");
    ConnectModels(true);
    CDeviceManager* manager = CDeviceManager::Instance();
    connect(manager, &CDeviceManager::SignalRemoveEncode, this, &CBroadcastDlg::OnRemoveDevice);
    connect(manager, &CDeviceManager::SignalRemoveDecode, this, &CBroadcastDlg::OnRemoveDevice);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kRetryMs);
    connect(m_pTimer, &QTimer::timeout, this, &CBroadcastDlg::OnProcess);
    // Runs from construction on, so devices are retried while the dialog is hidden as well.
    m_pTimer->start();

    // A queued connection stores a copy of its argument, so Qt has to know the type before the
    // first emit.
    Base::RegisterMetaType<orka6300::BroadcastStateParam>("BroadcastStateParam");
    // Notifications come on the notification loop; they are handled here.
    connect(this, &CBroadcastDlg::SignalUpdateBroadcastState, this, &CBroadcastDlg::OnUpdateBroadcastState,
            Qt::QueuedConnection);
    GetBroadcastCtrl()->AddObserver(this);
}

CBroadcastDlg::~CBroadcastDlg()
{
    // Goes before the rest is torn down: a notification that came in later would emit a signal
    // from an object being destroyed.
    GetBroadcastCtrl()->RemoveObserverAndWait(this);
    delete m_pUi;
}

// Runs on the notification loop, so it touches no widget, model or list and only passes the
// outcome on to the GUI thread.
void CBroadcastDlg::OnBroadcastState(const orka6300::BroadcastStateParam& param)
{
    emit SignalUpdateBroadcastState(param);
}

void CBroadcastDlg::InitModels()
{
    m_pEncodeModel = new QStandardItemModel(0, 1, this);
    m_pDecodeModel = new QStandardItemModel(0, 1, this);
    for (QStandardItemModel* model : {m_pEncodeModel, m_pDecodeModel}) {
        model->setHeaderData(0, Qt::Horizontal, tr("All"));
        model->setHeaderData(0, Qt::Horizontal, 0, Qt::CheckStateRole);
        model->setHeaderData(0, Qt::Horizontal, true, OrkaGUIToolkit::CCheckHeaderView::HeaderCheckableRole);
        model->setHeaderData(0, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
}

// Switches the right check in OnDataChanged off while the code itself changes items. The unique
// connection keeps a second switching on from running the slot twice per change.
void CBroadcastDlg::ConnectModels(bool connected)
{
    for (QStandardItemModel* model : {m_pEncodeModel, m_pDecodeModel}) {
        if (connected)
            connect(model, &QStandardItemModel::dataChanged, this, &CBroadcastDlg::OnDataChanged, Qt::UniqueConnection);
        else
            disconnect(model, &QStandardItemModel::dataChanged, this, &CBroadcastDlg::OnDataChanged);
    }
}

void CBroadcastDlg::showEvent(QShowEvent* event)
{
    // Ticks left from an earlier, cancelled use must give way to the real membership.
    RefreshDeviceLists();
    OnSetUiStatus();
    OrkaGUIToolkit::CBaseDialog::showEvent(event);
}

void CBroadcastDlg::OnSetUiStatus()
{
    CPublicClientController* controller = Controller();
    if (controller == nullptr || !controller->IsSupportEncodeDevice())
        RemoveEncodeTab();
    if (controller == nullptr || !controller->IsSupportDecodeDevice())
        RemoveDecodeTab();
}

// indexOf gives -1 once the page is out, so the repeat on each show does nothing. removeTab does
// not delete the page, so its view and model stay usable.
void CBroadcastDlg::RemoveEncodeTab()
{
    const int index = m_pUi->tabWidget->indexOf(m_pUi->pEncodeFrame);
    if (index != -1)
        m_pUi->tabWidget->removeTab(index);
}

void CBroadcastDlg::RemoveDecodeTab()
{
    const int index = m_pUi->tabWidget->indexOf(m_pUi->pDecodeFrame);
    if (index != -1)
        m_pUi->tabWidget->removeTab(index);
}

bool CBroadcastDlg::MayBroadcast(orka6300::IAbstractDevice* device, int way)
{
    CPublicClientController* controller = Controller();
    return controller != nullptr && device != nullptr &&
           controller->CheckServerOperRight(orka6300::Permission::Broadcast, device->GetPID(), device->GetID(),
                                            device->GetDeviceType(), device->GetName(), this, way);
}

// Rebuilds both models from the current devices. The change slot is off meanwhile: setting items
// would otherwise run the right check with a shown refusal for devices nobody has clicked.
void CBroadcastDlg::RefreshDeviceLists()
{
    ConnectModels(false);
    m_pEncodeModel->removeRows(0, m_pEncodeModel->rowCount());
    m_pDecodeModel->removeRows(0, m_pDecodeModel->rowCount());
    CDeviceManager* manager = CDeviceManager::Instance();
    manager->GetEncodeDevices(m_vecEncodeDevices);
    manager->GetDecodeDevices(m_vecDecodeDevices);
    const struct
    {
        QStandardItemModel* model;
        const std::vector<orka6300::IAbstractDevice*>& devices;
        int category;
    } kinds[] = {{m_pEncodeModel, m_vecEncodeDevices, kEncodeDevice},
                 {m_pDecodeModel, m_vecDecodeDevices, kDecodeDevice}};
    for (const auto& kind : kinds) {
        for (std::size_t i = 0; i < kind.devices.size(); ++i) {
            orka6300::IAbstractDevice* device = kind.devices[i];
            if (device == nullptr)
                continue;
            // A device whose addition is still under way shows ticked too.
            CBroadcastMgr* list = CBroadcastMgr::Instance();
            // The right comes first: a device the operator may not broadcast to shows unticked
            // even while it is in the list, and OnClickOk then skips it and leaves its membership
            // alone.
            const bool ticked =
                MayBroadcast(device, kSilent) && (list->Contains(device) || list->IsPending(device->GetLoginID()));
            auto* item = new QStandardItem(DeviceText(device));
            // The row keeps the ID and category instead of the pointer, and the slots look the
            // device up again when they need it.
            item->setData(static_cast<unsigned>(device->GetID()), DeviceIdRole);
            item->setData(static_cast<unsigned>(kind.category), DeviceCategoryRole);
            item->setEditable(false);
            item->setCheckable(true);
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            kind.model->setItem(static_cast<int>(i), 0, item);
        }
    }
    ConnectModels(true);
}

// Takes back ticks on devices the operator has no right to broadcast to; unticking needs no right
// here.
void CBroadcastDlg::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid())
        return;
    // Taking a tick back is a change of the model too and would call this slot again.
    ConnectModels(false);
    auto* model = qobject_cast<QStandardItemModel*>(const_cast<QAbstractItemModel*>(topLeft.model()));
    CPublicClientController* controller = Controller();
    // Every row of the change: the header's box ticks many rows at once.
    const int last = bottomRight.isValid() ? bottomRight.row() : topLeft.row();
    for (int row = topLeft.row(); model != nullptr && controller != nullptr && row <= last; ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Unchecked)
            continue;
        orka6300::IAbstractDevice* device =
            controller->GetIDeviceByID(index.data(DeviceIdRole).toInt(), index.data(DeviceCategoryRole).toInt());
        if (device != nullptr && !MayBroadcast(device, kShowRefusal))
            model->setData(index, Qt::Unchecked, Qt::CheckStateRole);
    }
    ConnectModels(true);
}

// Starts the client audio if need be, then asks for the device. True means only that the addition
// was accepted; whether the device receives is reported later. The mark can follow the call
// because the outcome comes through a queued signal, handled after this method has returned to the
// event loop.
bool CBroadcastDlg::StartDeviceBroadcast(orka6300::IAbstractDevice* device)
{
    orka6300::CBroadcastCtrl* broadcast = GetBroadcastCtrl();
    if (!broadcast->IsStarted() && !broadcast->StartBroadcast())
        return false;
    const int loginID = device->GetLoginID();
    if (!broadcast->AddBroadcastDevice(loginID, kVoiceChannel))
        return false;
    CBroadcastMgr::Instance()->MarkPending(loginID);
    return true;
}

bool CBroadcastDlg::IsInBroadcastList(const orka6300::IAbstractDevice* device) const
{
    return CBroadcastMgr::Instance()->Contains(device);
}

void CBroadcastDlg::GetAllDevices(std::vector<orka6300::IAbstractDevice*>& devices) const
{
    // Asked anew: a device removed since the dialog was shown is no candidate.
    CDeviceManager* manager = CDeviceManager::Instance();
    std::vector<orka6300::IAbstractDevice*> decode;
    manager->GetEncodeDevices(devices);
    manager->GetDecodeDevices(decode);
    devices.insert(devices.end(), decode.begin(), decode.end());
}

bool CBroadcastDlg::IsDeviceAvailable(const orka6300::IAbstractDevice* device) const
{
    std::vector<orka6300::IAbstractDevice*> devices;
    GetAllDevices(devices);
    for (orka6300::IAbstractDevice* candidate : devices)
        if (Orka6300::IsSameBroadcastDevice(candidate, device))
            return true;
    return false;
}

// Null when no current device holds that login, as after a removal or a new login under another
// ID.
orka6300::IAbstractDevice* CBroadcastDlg::FindDeviceByLoginId(int loginID) const
{
    std::vector<orka6300::IAbstractDevice*> devices;
    GetAllDevices(devices);
    for (orka6300::IAbstractDevice* device : devices)
        if (device != nullptr && device->GetLoginID() == loginID)
            return device;
    return nullptr;
}

// Brings the membership in line with the ticks, row by row: unticked devices are let go, and
// ticked ones that are neither in the list nor pending are added. A device that belongs already
// but does not receive is not asked again here; the timer retries it.
void CBroadcastDlg::OnClickOk()
{
    CPublicClientController* controller = Controller();
    CBroadcastMgr* list = CBroadcastMgr::Instance();
    bool anyTicked = false;
    for (QStandardItemModel* model : {m_pEncodeModel, m_pDecodeModel}) {
        for (int row = 0; controller != nullptr && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            orka6300::IAbstractDevice* device =
                controller->GetIDeviceByID(index.data(DeviceIdRole).toInt(), index.data(DeviceCategoryRole).toInt());
            if (device == nullptr)
                continue;
            // The right again: a tick may have come another way than a click.
            if (!MayBroadcast(device, kSilent))
                continue;
            if (!index.data(Qt::CheckStateRole).toBool()) {
                list->Remove(device);
                continue;
            }
            anyTicked = true;
            if (IsInBroadcastList(device) || list->IsPending(device->GetLoginID()))
                continue;
            if (!StartDeviceBroadcast(device)) {
                Notice(DeviceText(device) + QLatin1Char(' ') + tr("Broadcast failed.") + controller->GetErrorInfo());
                // Entered as not receiving and without a handle, so the device belongs to the
                // broadcast and OnProcess can try again.
                list->SetDeviceState(device, false, -1);
            }
        }
    }
    // Ticked devices that were in the list already did not pass through StartDeviceBroadcast, so
    // the audio is started for them here.
    if (anyTicked && !list->IsEmpty())
        GetBroadcastCtrl()->StartBroadcast();
    // Closes without waiting for the answers; they arrive later and are shown as notices.
    accept();
}

// Records the outcome of one addition. The login must still be pending: Remove and StopAll drop
// the mark, which is how a late success is recognised as no longer wanted.
void CBroadcastDlg::OnUpdateBroadcastState(orka6300::BroadcastStateParam param)
{
    CBroadcastMgr* list = CBroadcastMgr::Instance();
    orka6300::IAbstractDevice* device = FindDeviceByLoginId(param.loginID);
    // Taken before any return, so the mark does not outlive its report and keep OnProcess from
    // retrying the device.
    const bool asked = list->TakePending(param.loginID);
    const Orka6300::BroadcastOutcome outcome = Orka6300::BroadcastOutcomeOf(param.state, list->Contains(device));
    if (outcome == Orka6300::BroadcastOutcome::None)
        return;
    if (device == nullptr || !asked) {
        // The device was let go (or is gone) while its addition ran: it must
        // not go on receiving.
        if (outcome == Orka6300::BroadcastOutcome::Succeeded)
            GetBroadcastCtrl()->DelBroadcastDevice(param.broadcastHandle);
        return;
    }
    switch (outcome) {
    case Orka6300::BroadcastOutcome::Succeeded:
        Notice(DeviceText(device) + QLatin1Char(' ') + tr("Broadcast succeed."));
        list->SetDeviceState(device, true, param.broadcastHandle);
        if (CPublicClientController* controller = Controller())
            controller->WriteServerOperLog(kBroadcastLog, device->GetName(), device->GetDeviceType());
        break;
    case Orka6300::BroadcastOutcome::FailedFirst:
        Notice(DeviceText(device) + QLatin1Char(' ') + tr("Broadcast failed.") +
               CPublicClientController::GetErrorInfoByCode(param.failed, param.errorCode));
        list->SetDeviceState(device, false, -1);
        break;
    // Any other outcome renews the entry without a notice, so a device that keeps failing does not
    // bring one every 10 seconds.
    default:
        list->SetDeviceState(device, false, -1);
        break;
    }
}

// Works on copies of the list and of the current devices and leaves the decision to
// PlanBroadcastTick, which is also told whether additions are pending. The result is either to
// stop the audio or a set of devices to try again.
void CBroadcastDlg::OnProcess()
{
    CBroadcastMgr* list = CBroadcastMgr::Instance();
    BroadcastList entries;
    list->GetDevices(entries);
    std::vector<orka6300::IAbstractDevice*> available;
    GetAllDevices(available);
    const Orka6300::BroadcastTick tick = Orka6300::PlanBroadcastTick(
        entries, list->HasPending(), Controller() != nullptr, available,
        [this](orka6300::IAbstractDevice* device) { return MayBroadcast(device, kSilent); });
    if (tick.stopAudio) {
        GetBroadcastCtrl()->StopBroadcast();
        return;
    }
    // A pending device has an answer on its way and must not be added twice. A refused attempt is
    // not reported; its entry stays for the next tick.
    for (orka6300::IAbstractDevice* device : tick.retry)
        if (!list->IsPending(device->GetLoginID()))
            StartDeviceBroadcast(device);
}

void CBroadcastDlg::OnRemoveDevice(const orka6300::IAbstractDevice* device)
{
    // Remove reads the device's login ID, so the device must still exist when this slot runs.
    CBroadcastMgr::Instance()->Remove(device);
}

void CBroadcastDlg::OnCloseApp() { m_pTimer->stop(); }
