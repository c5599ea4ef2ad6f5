/*
 * Shows the encoding devices in a list and lets the operator add, change and delete them. Each
 * command checks the user's right, writes the change to the store and tells the manager only once
 * the store has accepted it, so a refused write leaves the running devices as they were. The list
 * is not edited by the commands: the manager's notifications are queued to the page's thread,
 * where Reload rebuilds the rows. Widgets exist only after GetWidget was called and may be
 * destroyed before the page, so code that uses the list tests its pointer first.
 */
#include "EncodeDevicePage.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Base/Log.h"
#include "DeviceEditRules.h"
#include "EncodeDeviceDialog.h"
#include "EncodeDeviceManager.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/ServerInterfaces.h"

namespace orka6300 {
namespace EncodeDevice {

namespace {

const char kLogger[] = "EncodeDeviceManager";

QPushButton* CommandButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(100, 24);
    return button;
}

} // namespace

CEncodeDevicePage::CEncodeDevicePage(CManager* manager, const CDeviceStore& store, ISystemManager* system)
    : m_manager(manager), m_store(store), m_system(system)
{}

CEncodeDevicePage::~CEncodeDevicePage()
{
    // Waits for a notification that is running; none comes afterwards.
    if (m_observing)
        m_manager->RemoveDeviceListObserver(this);
    // The widget may already have been destroyed by a Qt parent; the QPointer is null then and the
    // delete does nothing. The buttons, list and label go with it as its children.
    delete m_widget.data();
    // The model has no QObject parent, so the page has to delete it; it is null if GetTypeModel
    // was never called.
    delete m_typeModel;
}

// Builds the widgets at the first call and returns the same ones afterwards. If they were
// destroyed in between, the QPointer is null and they are built again, without registering the
// observer twice.
QWidget* CEncodeDevicePage::GetWidget()
{
    if (m_widget)
        return m_widget;
    m_widget = new QWidget;
    m_widget->setObjectName(QStringLiteral("EncodeDevicePage"));
    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* commands = new QHBoxLayout;
    commands->setSpacing(6);
    m_add = CommandButton("m_pBtnAdd", tr("Add"), m_widget);
    m_modify = CommandButton("m_pBtnModify", tr("Modify"), m_widget);
    m_delete = CommandButton("m_pBtnDelete", tr("Delete"), m_widget);
    commands->addWidget(m_add);
    commands->addWidget(m_modify);
    commands->addWidget(m_delete);
    commands->addStretch(1);
    m_summary = new QLabel(m_widget);
    m_summary->setObjectName(QStringLiteral("m_pLabelSummary"));
    commands->addWidget(m_summary);
    layout->addLayout(commands);
    m_list = new QTreeWidget(m_widget);
    m_list->setObjectName(QStringLiteral("m_pDeviceList"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(ColumnCount);
    // The labels stand in the order of the Column enum; a new column needs its enum value before
    // ColumnCount and its label at the same position.
    m_list->setHeaderLabels({tr("Device Name"), tr("Address"), tr("Port"), tr("Channels"), tr("State")});
    m_list->header()->resizeSection(NameColumn, 200);
    m_list->header()->resizeSection(AddressColumn, 160);
    layout->addWidget(m_list);
    connect(m_add, &QPushButton::clicked, this, &CEncodeDevicePage::OnAddClicked);
    connect(m_modify, &QPushButton::clicked, this, &CEncodeDevicePage::OnModifyClicked);
    connect(m_delete, &QPushButton::clicked, this, &CEncodeDevicePage::OnDeleteClicked);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CEncodeDevicePage::UpdateButtons);
    // A double click reaches the slot even while the Modify button is disabled, so OnModifyClicked
    // has to check the selection and the right itself.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CEncodeDevicePage::OnModifyClicked);
    // Registered before the first Reload: a change that comes in between queues another Reload and
    // is not lost. The result is kept because the destructor removes the observer only if it was
    // added.
    if (!m_observing)
        m_observing = m_manager->AddDeviceListObserver(this);
    Reload();
    return m_widget;
}

QStandardItemModel* CEncodeDevicePage::GetTypeModel()
{
    if (m_typeModel == nullptr) {
        m_typeModel = new QStandardItemModel;
        auto* item = new QStandardItem(tr("Encoding Devices"));
        item->setEditable(false);
        m_typeModel->appendRow(item);
    }
    return m_typeModel;
}

void CEncodeDevicePage::ShowItem(const QModelIndex*) {}

void CEncodeDevicePage::OnUserLogin()
{
    // Also after a right given or taken away elsewhere: the buttons follow at once.
    UpdateButtons();
}

void CEncodeDevicePage::Reload()
{
    // A queued Reload can arrive when the widgets are gone; the device to select then stays
    // remembered for the next one.
    if (!m_list)
        return;
    // Must be read before clear(), which drops the selection. With device 7 selected, a reload
    // selects 7 again; if a command has just added device 9, 9 is selected instead. The reset to
    // -1 makes that happen once, so later reloads keep what the operator picked.
    const int keep = m_selectAfterReload != -1 ? m_selectAfterReload : SelectedDevice();
    m_selectAfterReload = -1;
    m_list->clear();
    const std::vector<int> ids = m_manager->GetDeviceIDs();
    int online = 0;
    for (int id : ids) {
        const DeviceState state = m_manager->GetDeviceState(id);
        const bool isOnline = state.loginID != -1;
        online += isOnline ? 1 : 0;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(NameColumn, QString::fromStdString(state.row.name));
        item->setText(AddressColumn, QString::fromStdString(state.row.loginInfo.address));
        item->setText(PortColumn, QString::number(state.row.loginInfo.port));
        item->setText(ChannelsColumn, QString::number(m_manager->GetChannelCount(id)));
        item->setText(StateColumn, isOnline ? tr("Online") : tr("Offline"));
        // The first column carries the device's ID, which SelectedDevice reads back; the visible
        // texts are never used to find a device.
        item->setData(NameColumn, Qt::UserRole, id);
        // If the remembered device is no longer listed, no row matches, and UpdateButtons then
        // finds nothing selected.
        if (id == keep)
            m_list->setCurrentItem(item);
    }
    m_summary->setText(tr("Encoding devices: %1, online: %2").arg(ids.size()).arg(online));
    UpdateButtons();
}

// Adding needs only the right, the other two also a selected device. This only guides the
// operator: the right can change later, so the commands check it again.
void CEncodeDevicePage::UpdateButtons()
{
    if (!m_list)
        return;
    const bool right = HasManageRight();
    const bool selected = SelectedDevice() != -1;
    m_add->setEnabled(right);
    m_modify->setEnabled(right && selected);
    m_delete->setEnabled(right && selected);
}

// The slots are found by name at run time, so renaming one or changing its parameter types breaks
// the call without a compile error. The arguments are copied into the queued event.
void CEncodeDevicePage::OnDeviceListChanged(const Param& param)
{
    // Any thread: the page acts on its own thread.
    if (param.kind == FirstLoginFailed)
        QMetaObject::invokeMethod(this, "OnFirstLoginFailed", Qt::QueuedConnection, Q_ARG(int, param.deviceID),
                                  Q_ARG(uint, param.code));
    else
        QMetaObject::invokeMethod(this, "Reload", Qt::QueuedConnection);
}

void CEncodeDevicePage::OnFirstLoginFailed(int deviceID, uint error)
{
    const QString reason = CPublicClientController::GetErrorInfoForOffLineByCode(1, static_cast<int>(error));
    const QString name = QString::fromStdString(m_manager->GetDeviceState(deviceID).row.name);
    UiDataController::ShowInformation(UiDataController::LastErrorText(reason, name, tr("login failed.")), m_widget,
                                      true);
}

// Without a system manager or a user configuration the answer is no, so nothing can be changed.
bool CEncodeDevicePage::HasManageRight() const
{
    IUserConfig* users = m_system != nullptr ? m_system->GetUserConfig() : nullptr;
    return users != nullptr && users->HasPermission(Permission::DeviceManagement, -1, -1, std::string());
}

bool CEncodeDevicePage::MayManageDevices()
{
    if (HasManageRight())
        return true;
    UiDataController::ShowInformation(tr("No permission for this operation."), m_widget, false);
    return false;
}

// Gives -1 when nothing is selected. A row can be current without being selected in Qt; such a row
// does not count.
int CEncodeDevicePage::SelectedDevice() const
{
    if (!m_list)
        return -1;
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    QTreeWidgetItem* item = items.isEmpty() ? m_list->currentItem() : items.first();
    return item != nullptr && item->isSelected() ? item->data(NameColumn, Qt::UserRole).toInt() : -1;
}

// Copies the rows the manager holds now; the edit checks compare the entered values with this
// snapshot.
std::vector<DeviceRow> CEncodeDevicePage::Rows() const
{
    std::vector<DeviceRow> rows;
    for (int id : m_manager->GetDeviceIDs())
        rows.push_back(m_manager->GetDeviceState(id).row);
    return rows;
}

QString CEncodeDevicePage::StateText(int deviceID) const
{
    const bool online = m_manager->GetDeviceState(deviceID).loginID != -1;
    return tr("%1, channels: %2").arg(online ? tr("Online") : tr("Offline")).arg(m_manager->GetChannelCount(deviceID));
}

QString CEncodeDevicePage::StoreRefusalText(const QString& what, const StoreResult& refused, const QString& then) const
{
    return UiDataController::StoreAnswerText(what, m_store.Path(), refused, then);
}

// An empty text means success to the callers of AddDevice and ModifyDevice, so a new EditCheck
// value needs its own case here, or its refusal would look like a success.
QString CEncodeDevicePage::CheckText(int check)
{
    switch (static_cast<EditCheck>(check)) {
    case EditCheck::Passed:
        return QString();
    case EditCheck::EmptyName:
        return tr("Device name cannot be empty.");
    case EditCheck::NameTooLong:
        return tr("The device name is too long.");
    case EditCheck::DuplicateName:
        return tr("A device with this name already exists.");
    case EditCheck::BadAddress:
        return tr("The address must be an IPv4 or IPv6 address or a host name.");
    case EditCheck::BadPort:
        return tr("The port must be between 1 and 65535.");
    case EditCheck::EmptyUserName:
        return tr("User name cannot be empty.");
    case EditCheck::EmptyPassword:
        return tr("Password cannot be empty.");
    case EditCheck::PasswordNeeded:
        return tr("The address, port or user name changed: enter the device's password again.");
    case EditCheck::DuplicateAddress:
        return tr("A device at this address and port is already registered.");
    }
    return QString();
}

QString CEncodeDevicePage::AddDevice(const DeviceEdit& edit)
{
    if (!MayManageDevices())
        return tr("No permission for this operation.");
    DeviceRow row;
    // The -1 stands for no existing device, where ModifyDevice passes the ID of the one being
    // edited. The row to store is filled by this check.
    const EditCheck check = CheckDeviceEdit(edit, Rows(), -1, row);
    if (check != EditCheck::Passed)
        return CheckText(static_cast<int>(check));
    const StoreResult stored = m_store.InsertDevice(row);
    if (!stored)
        return StoreRefusalText(tr("The device could not be stored in"), stored, tr("save again"));
    ORKA_LOG_INFO(kLogger, "Device %d (%s) added", row.id, row.name.c_str());
    // Set before the manager is told, so that the reload its notification queues finds the new
    // device to select.
    m_selectAfterReload = row.id;
    m_manager->AddDevice(row);
    m_manager->ReloginNow();
    return QString();
}

QString CEncodeDevicePage::ModifyDevice(int deviceID, const DeviceEdit& edit)
{
    // Checked again although the form was opened with the right, which may have been taken away
    // while it was open.
    if (!MayManageDevices())
        return tr("No permission for this operation.");
    const std::vector<DeviceRow> rows = Rows();
    // The device may have been deleted while the form was open. The iterator points into rows,
    // which must stay unchanged until the login data is compared below.
    auto stored = std::find_if(rows.begin(), rows.end(), [deviceID](const DeviceRow& r) { return r.id == deviceID; });
    if (stored == rows.end())
        return tr("The device no longer exists.");
    DeviceRow row;
    const EditCheck check = CheckDeviceEdit(edit, rows, deviceID, row);
    if (check != EditCheck::Passed)
        return CheckText(static_cast<int>(check));
    // The flag is true only if a password was typed. The form opens with it cleared, so an empty
    // one means the operator left it alone.
    const StoreResult updated = m_store.UpdateDevice(row, !edit.password.empty());
    if (!updated)
        return StoreRefusalText(tr("The device could not be stored in"), updated, tr("save again"));
    ORKA_LOG_INFO(kLogger, "Device %d (%s) changed", row.id, row.name.c_str());
    // Compares with the snapshot from before the update. A port changed from 8000 to 8001 asks for
    // a new login; a new name alone is no reason for one.
    const bool relogin = row.loginInfo != stored->loginInfo;
    m_selectAfterReload = deviceID;
    m_manager->UpdateDevice(row);
    if (relogin)
        m_manager->ReloginNow();
    return QString();
}

void CEncodeDevicePage::OnAddClicked()
{
    if (!MayManageDevices())
        return;
    // The null row opens the form without a device. The form applies its input through the
    // callback, which returns the reason for a refusal or an empty text.
    CEncodeDeviceDialog dialog(
        nullptr, QString(), [this](const DeviceEdit& edit) { return AddDevice(edit); }, m_widget);
    dialog.exec();
}

void CEncodeDevicePage::OnModifyClicked()
{
    // The ID is taken once and captured by value: a reload while the form is open may move the
    // selection, but the edit still goes to this device.
    const int deviceID = SelectedDevice();
    if (deviceID == -1 || !MayManageDevices())
        return;
    // This is a copy, so clearing the password does not touch the manager's own.
    DeviceRow row = m_manager->GetDeviceState(deviceID).row;
    row.loginInfo.password.clear(); // never shown, never pre-filled
    CEncodeDeviceDialog dialog(
        &row, StateText(deviceID), [this, deviceID](const DeviceEdit& edit) { return ModifyDevice(deviceID, edit); },
        m_widget);
    dialog.exec();
}

void CEncodeDevicePage::OnDeleteClicked()
{
    const int deviceID = SelectedDevice();
    if (deviceID == -1 || !MayManageDevices())
        return;
    // Read while the manager still has the device; both the question and a refusal use it.
    const QString name = QString::fromStdString(m_manager->GetDeviceState(deviceID).row.name);
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
            tr("Delete Device"),
            tr("Delete the device %1? Its channels and alarm inputs are removed from every group.").arg(name),
            m_widget) != 1)
        return;
    // The right may have gone while the question was open.
    if (!MayManageDevices())
        return;
    // The store goes first: if it refuses, the manager keeps the device and the list still shows
    // it.
    const StoreResult deleted = m_store.DeleteDevice(deviceID);
    if (!deleted) {
        UiDataController::ShowInformation(
            StoreRefusalText(tr("The device %1 could not be deleted from").arg(name), deleted, tr("delete it again")),
            m_widget, true);
        return;
    }
    ORKA_LOG_INFO(kLogger, "Device %d deleted", deviceID);
    m_manager->RemoveDevice(deviceID);
}

} // namespace EncodeDevice
} // namespace orka6300
