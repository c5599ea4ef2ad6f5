/*
 * Runs a page with two tables: managed storage servers and devices found on the network. A
 * discovery report is copied into the mutex-guarded m_reports, a posted CFenxEvent wakes the GUI
 * thread, and customEvent applies the queue in batches, first to m_devices and then, by its
 * verdict, to m_pOnlineModel. m_rowOfSerial ties a serial number to its table item and must lose
 * the entry before the item is deleted. Showing the page starts discovery; hiding it stops
 * discovery and empties the online list. Chosen online devices become login records for the
 * managed model, whose row changes refresh the "Be Added" marks.
 */
#include "ui/ServerManagement/NVRManage.h"

#include <chrono>

#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "Fenx/Fenx.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/Permission.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "pictures/Alarm.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/FenxDialogs.h"
#include "ui/ServerManagement/FenxEvent.h"
#include "ui/ServerManagement/Model/NVRDeviceMgrModel.h"
#include "ui/ServerManagement/State/ServerPageRules.h"
#include "ui_TOLVAManageClass.h"

namespace {

const int kSortRole = 172;
// Stored on column 0 beside the address, so one index of that column is enough to build a login
// record.
const int kPortRole = 1032;
// Stored on column 3: the raw serial bytes that m_devices and m_rowOfSerial use as their key,
// apart from the text shown.
const int kSerialRole = 1033;
const int kAddedRole = 32;
const char* const kHideStyle =
    "QPushButton{border: none;margin:0;border-image:url(:/Orka6300/Alarm/Images/Alarm/Hide.png); }";
const char* const kShowStyle =
    "QPushButton{border: none;margin:0;border-image:url(:/Orka6300/Alarm/Images/Alarm/Show.png); }";

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

std::string Local8(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

} // namespace

CNVRManage::CNVRManage(QWidget* parent) : CServerManagePage(parent)
{
    m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_2, 2);
    m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_3, 1);

    m_ui->m_pBtnModify->setEnabled(false);
    m_ui->m_pBtnDel->setEnabled(false);
    m_ui->m_pBtnRemoteCfg->setEnabled(false);
    m_ui->m_pBtnRemoteCfg->setText(tr("remote config"));
    connect(m_ui->m_pBtnAdd, &QPushButton::clicked, this, &CNVRManage::OnBtnAddClicked);
    connect(m_ui->m_pBtnDel, &QPushButton::clicked, this, &CNVRManage::OnRemoveBtn);
    connect(m_ui->m_pBtnModify, &QPushButton::clicked, this, &CNVRManage::OnModifyBtn);
    connect(m_ui->m_pBtnRemoteCfg, &QPushButton::clicked, this, &CNVRManage::OnConfigBtn);
    connect(m_ui->m_pBtnShowHideContent, &QPushButton::clicked, this, &CNVRManage::OnShowHideBtnClicked);

    // Has to exist before BuildOnlineHalf: selecting an online row there runs UpdateButtonState,
    // which reads this model.
    m_pModel = new orka6300::CNVRDeviceMgrModel(m_ui->m_pTableViewNVR);
    SetUpManagedTable(m_pModel);
    // The "Be Added" marks follow the managed list, whoever changes it.
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, [this] { RefreshAddedState(); });
    connect(m_pModel, &QAbstractItemModel::rowsRemoved, this, [this] { RefreshAddedState(); });
    CTableViewWithStatus* table = m_ui->m_pTableViewNVR;
    connect(table, &CTableViewWithStatus::SignalModelIndexMouseOn, this, &CNVRManage::OnSignalMouseOn);
    connect(table, &CTableViewWithStatus::SignalModelIndexMouseLeave, this, &CNVRManage::OnSignalMouseLeave);
    connect(table, &OrkaGUIToolkit::CTableView::SignalClicked, this,
            [this](const QModelIndex& index, OrkaGUIToolkit::CItemDataRole) { OnSignalRefresh(index); });
    connect(table, &CTableViewWithStatus::SignalOnlineDeviceDrop, this, &CNVRManage::OnSignalOnlineDeviceDrop);
    // Room for the demo's names and a whole serial number at the default window width.
    table->setColumnWidth(0, 160);
    table->setColumnWidth(1, 110);
    table->setColumnWidth(2, 240);

    m_ui->m_pBtnShowHideContent->setStyleSheet(QLatin1String(kHideStyle));
    m_ui->m_pBtnShowHideContent->setToolTip(tr("Hide"));

    BuildOnlineHalf();

    ConnectModelCounts();
    MakeProxyRowCurrent(0);
    UpdateButtonState();
}

CNVRManage::~CNVRManage()
{
    // No callback may post to this page once it is gone.
    if (m_bFenxStarted)
        FENX_Stop();
}

int CNVRManage::ManageRight() const { return orka6300::Permission::NVRManagement; }

void CNVRManage::ReloadDeviceList() { m_pModel->Reload(); }

void CNVRManage::OnRereshAllBtnClicked() { m_pModel->Reload(); }

// False as well when there is no controller. The button update passes 0 as way, the click on
// remote config passes 1.
bool CNVRManage::HasConfigRight(const DEVICE_LOGIN_INFO& record, int way)
{
    CPublicClientController* controller = Controller();
    return controller != nullptr &&
           controller->CheckServerOperRight(orka6300::Permission::DeviceParamConfig, std::string(), record.serverID,
                                            orka6300::Device::StorageServer, Local8(record.nickName), this, way);
}

// Depends on the selections of both tables, so a selection change in either one has to lead here.
void CNVRManage::UpdateButtonState()
{
    ServerManagement::StorageSelection selection;
    selection.managed = SelectedRowCount();
    selection.online = SelectedOnlineRows().size();
    selection.onlineListed = true;
    selection.manageRight = HasManageRight(0);
    // The right belongs to one particular server, so it is asked for only when exactly one is
    // selected; otherwise configRight keeps its default.
    if (selection.managed == 1) {
        DEVICE_LOGIN_INFO record;
        if (m_pModel->GetLoginInfo(CurrentSourceIndex(), &record))
            selection.configRight = HasConfigRight(record, 0);
    }
    const ServerManagement::StorageButtons buttons = ServerManagement::StorageButtonStates(selection);
    m_ui->m_pBtnAdd->setEnabled(buttons.add);
    m_ui->m_pBtnDel->setEnabled(buttons.remove);
    m_ui->m_pBtnModify->setEnabled(buttons.modify);
    m_ui->m_pBtnRemoteCfg->setEnabled(buttons.remoteConfig);
    m_ui->m_pBtnAddAll->setEnabled(buttons.addAll);
    m_ui->m_pBtnAddToClient->setEnabled(buttons.addToClient);
    m_ui->m_pBtnModifyNet->setEnabled(buttons.modifyNet);
    m_ui->m_pBtnComeback->setEnabled(buttons.comeback);
}

// The storage server is added after its dialog closed (by the page).
bool CNVRManage::RunAddDialog(DEVICE_LOGIN_INFO* record, const std::function<bool()>&)
{
    CAddNvrServerDialog dialog(this, false, ServerManagement::AddModeAddress, record);
    return RunServerDialog(dialog, "Add");
}

orka6300::WriteAnswer CNVRManage::AddServer(DEVICE_LOGIN_INFO* record, bool single)
{
    // The page's single flag becomes the model's force argument.
    return m_pModel->AddServer(record, single);
}

bool CNVRManage::ReadServer(unsigned int serverID, DEVICE_LOGIN_INFO* record)
{
    return m_pModel->GetLoginInfoById(serverID, record);
}

orka6300::WriteAnswer CNVRManage::DeleteServer(unsigned int serverID) { return m_pModel->DeleteServer(serverID); }

void CNVRManage::WriteManageLog(LogAction action, const QString& nickName)
{
    // Indexed by the action, so the LogAction values have to stay within 0 to 2 and in the order
    // of this table.
    static const int types[] = {4, 5, 6};
    if (CPublicClientController* controller = Controller())
        controller->WriteStorageServerManageLog(types[action], Local8(nickName));
}

QString CNVRManage::FailureText(const char* source) const { return tr(source); }

// Address and status sort by a key stored beside their text; the other columns sort by the text
// shown.
int CNVRManage::SortRole(int column) const { return column == 1 || column == 3 ? kSortRole : Qt::DisplayRole; }

// The stored data fill the dialog, which edits the same record; nothing reaches the server until
// the dialog is accepted and the right is confirmed again.
void CNVRManage::OnModifyBtn()
{
    const QModelIndex index = CurrentSourceIndex();
    if (!index.isValid())
        return;
    DEVICE_LOGIN_INFO record;
    if (!m_pModel->GetLoginInfo(index, &record))
        return;
    if (!HasManageRight(1))
        return;
    CAddNvrServerDialog dialog(this, true, ServerManagement::AddModeAddress, &record);
    // The dialog may stay open for long, so the right is checked a second time before the change
    // is made.
    if (RunServerDialog(dialog, "Modify") && HasManageRight(1)) {
        if (const orka6300::WriteAnswer modified = m_pModel->ModifyServer(index, &record); modified)
            WriteManageLog(LogModified, record.nickName);
        else
            ShowFailure(modified, "Modify device failed!");
    }
    // A modified server inserts and removes no row, so the row signals do not refresh the marks; a
    // new address or port can still change them.
    RefreshAddedState();
}

void CNVRManage::OnConfigBtn()
{
    if (SelectedRowCount() != 1)
        return;
    DEVICE_LOGIN_INFO record;
    if (!m_pModel->GetLoginInfo(CurrentSourceIndex(), &record))
        return;
    // The right check has already failed if there is no controller, so the pointer can be used in
    // the next line without another test.
    if (HasConfigRight(record, 1))
        Controller()->ShowRemoteConfig(record.serverID, orka6300::Device::StorageServer, this);
}

void CNVRManage::OnSignalMouseOn(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The view hands out proxy indexes, while the model's methods expect source indexes; with
    // sorting on, the row numbers differ.
    const QModelIndex source = Proxy()->mapToSource(index);
    // The mouse is still on the same cell and its tip is up: leaving it alone avoids hiding and
    // showing it again at every move.
    if (source == m_tipIndex && OrkaGUIToolkit::CToolTipForStatus::IsVisible())
        return;
    OrkaGUIToolkit::CToolTipForStatus::HideTipImmediately();
    m_tipIndex = source;
    if (!m_pModel->IsServerOnline(source, nullptr)) {
        OrkaGUIToolkit::CToolTipForStatus::ShowText(QCursor::pos(), tr("Device is offline"), this);
        return;
    }
    QStringList tips;
    m_pModel->GetStatusTips(source, tips);
    // Tips are counted from column 4 on. The status column 3 gives -1, which the range check below
    // turns into no tip.
    const int position = source.column() - 4;
    if (position >= 0 && position < tips.size())
        OrkaGUIToolkit::CToolTipForStatus::ShowText(QCursor::pos(), tips[position], this);
}

void CNVRManage::OnSignalMouseLeave() { OrkaGUIToolkit::CToolTipForStatus::HideTipImmediately(); }

void CNVRManage::OnSignalRefresh(const QModelIndex& index)
{
    if (index.isValid())
        m_pModel->OnStatusClicked(Proxy()->mapToSource(index));
}

void CNVRManage::OnShowHideBtnClicked()
{
    // Asks whether the frame would show inside this page, so the answer holds even while the page
    // itself is hidden.
    if (m_ui->frame_2->isVisibleTo(this)) {
        // With factors 1 and 0 the managed half takes the spare height; the other branch restores
        // the 2 to 1 split set in the constructor.
        m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_2, 1);
        m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_3, 0);
        m_ui->frame_2->hide();
        m_ui->m_pTableViewFenx->hide();
        m_ui->m_pBtnShowHideContent->setStyleSheet(QLatin1String(kShowStyle));
        m_ui->m_pBtnShowHideContent->setToolTip(tr("Show"));
    } else {
        m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_2, 2);
        m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_3, 1);
        m_ui->frame_2->show();
        m_ui->m_pTableViewFenx->show();
        m_ui->m_pBtnShowHideContent->setStyleSheet(QLatin1String(kHideStyle));
        m_ui->m_pBtnShowHideContent->setToolTip(tr("Hide"));
    }
}

// The online devices.

QEvent::Type CFenxEvent::FenxEventType()
{
    // Registered once, on first use. The discovery thread creates events and the GUI thread
    // compares types, and C++ makes the initialisation of a local static safe between threads.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CFenxEvent::CFenxEvent() : QEvent(FenxEventType()) {}

void OnFenxDeviceFound(const FenxDeviceReport* report, void* userData)
{
    // The discovery layer's thread: the report is valid during this call only.
    if (report == nullptr || userData == nullptr)
        return;
    // The report is read as raw bytes below, so a struct of another size must stop the build
    // instead of being read at wrong offsets.
    static_assert(sizeof(FenxDeviceReport) == ServerManagement::kFenxReportSize, "report size");
    FenxDeviceRecord record;
    int kind = 0;
    if (!ServerManagement::ReadFenxReport(reinterpret_cast<const char*>(report), record, kind))
        return;
    // The pointer is the page that showEvent passed to FENX_Start_V30. Only the copied record goes
    // on, never the report itself.
    static_cast<CNVRManage*>(userData)->QueueReport(kind, record);
}

// Called on the discovery thread, so it touches nothing but the queue and the wake flag, both
// under the mutex, and leaves models and widgets to customEvent.
void CNVRManage::QueueReport(int kind, const FenxDeviceRecord& record)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        // A flood keeps its latest reports: the list would drop the older ones anyway.
        if (m_reports.size() >= kMaxWaitingReports)
            m_reports.pop_front();
        m_reports.emplace_back(kind, record);
        // Three reports that arrive before the page wakes cause one event: the first finds the
        // flag down and posts, the other two find it up and only queue.
        wake = !m_wakePosted;
        m_wakePosted = true;
    }
    // One wake at a time for the reports waiting; the page takes them in batches.
    if (wake)
        QCoreApplication::postEvent(this, new CFenxEvent);
}

// The order matters in places: the proxy needs its source before the view shows it, and the row
// signals are connected after the table is set up.
void CNVRManage::BuildOnlineHalf()
{
    m_pOnlineModel = new QStandardItemModel(0, 5);
    m_pOnlineModel->setParent(this); // freed with the page; no Qt parent in the view's sense
    const char* const headers[] = {"IP", "Device Type", "Port", "Serial No.", "Be Added"};
    for (int column = 0; column < 5; ++column) {
        auto* item = new QStandardItem(tr(headers[column]));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_pOnlineModel->setHorizontalHeaderItem(column, item);
    }
    m_pOnlineProxy = new OrkaGUIToolkit::CMutilColumnFilterProxyModel(this);
    m_pOnlineProxy->setSourceModel(m_pOnlineModel);
    m_pOnlineProxy->setFilterKeyColumn(0);
    QTableView* table = m_ui->m_pTableViewFenx;
    table->setModel(m_pOnlineProxy);
    table->setSortingEnabled(true);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    const int widths[] = {100, 150, 60, 300, 80};
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(column, widths[column]);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, &CNVRManage::OnSortFenxTable);
    // The view gets its selection model from setModel, so this connection cannot be made any
    // earlier, and setting another model would lose it.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CNVRManage::OnSelectionChangedFenx);
    connect(table, &QAbstractItemView::doubleClicked, this, &CNVRManage::OnDoubleClickedFenx);

    m_ui->label_2->setText(tr("Online device (%1)").arg(0));

    connect(m_pOnlineModel, &QAbstractItemModel::dataChanged, this, &CNVRManage::OnSlotDataChangedOnline);
    connect(m_pOnlineModel, &QAbstractItemModel::rowsInserted, this, &CNVRManage::OnRowInsertedFenx);
    connect(m_pOnlineModel, &QAbstractItemModel::rowsRemoved, this, &CNVRManage::OnRowRemovedFenx);
    connect(m_ui->m_pBtnAddToClient, &QPushButton::clicked, this, &CNVRManage::OnAddToClient);
    connect(m_ui->m_pBtnAddAll, &QPushButton::clicked, this, &CNVRManage::OnAddToClientAll);
    connect(m_ui->m_pBtnModifyNet, &QPushButton::clicked, this, &CNVRManage::OnModifyNetInfo);
    connect(m_ui->m_pBtnComeback, &QPushButton::clicked, this, &CNVRManage::OnComeback);
    connect(m_ui->m_pBtnRefreshFENX, &QPushButton::clicked, this, &CNVRManage::OnManualUpdate);
    m_ui->m_pBtnModifyNet->setEnabled(false);
    m_ui->m_pBtnComeback->setEnabled(false);
    m_ui->m_pBtnAddToClient->setEnabled(false);

    m_ui->m_pLineEditSearch_2->setValidator(new OrkaGUIToolkit::CRegExpValidator(32, this));
    connect(m_ui->m_pLineEditSearch_2, &OrkaGUIToolkit::CFilterLineEdit::SignalFilterChanged, this,
            &CNVRManage::OnSearchDevOnline);

    // No packet-capture library to load here: that step counts as done.
    MakeOnlineRowCurrent(0);
}

// Discovery runs only for a visible page. The page passes itself as user data, which the callback
// turns back into a CNVRManage.
void CNVRManage::showEvent(QShowEvent* event)
{
    CServerManagePage::showEvent(event);
    if (FENX_Start_V30(&OnFenxDeviceFound, 0, this) == FENX_OK)
        m_bFenxStarted = true;
}

void CNVRManage::hideEvent(QHideEvent* event)
{
    CServerManagePage::hideEvent(event);
    if (!m_bFenxStarted)
        return;
    // Stopped before the list is emptied, because a report taken in after the clearing would put a
    // row back.
    FENX_Stop();
    ClearOnlineDevices();
}

// Empties the four places that hold devices: the waiting reports, the serial map, the table and
// the device list.
void CNVRManage::ClearOnlineDevices()
{
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        // The wake flag is left as it is: an event already posted finds the queue empty and lowers
        // the flag itself.
        m_reports.clear();
    }
    // The map holds plain pointers to items that removeRows deletes, so it goes first and no stale
    // pointer can be looked up.
    m_rowOfSerial.clear();
    m_pOnlineModel->removeRows(0, m_pOnlineModel->rowCount());
    m_devices.Clear();
    // The row signals have updated the label already, but before m_devices was cleared; it is
    // written again so that a full list is no longer announced.
    ShowOnlineCount();
}

void CNVRManage::customEvent(QEvent* event)
{
    if (event->type() != CFenxEvent::FenxEventType()) {
        CServerManagePage::customEvent(event);
        return;
    }
    // A batch ends at its count or its time, whichever comes first (a slow or
    // busy machine takes fewer reports at a time); the view follows the list
    // once a batch, not once a row.
    const auto end = std::chrono::steady_clock::now() + kBatchTime;
    // While this is set, the row and data handlers only note the change or return, so that
    // selection and label are updated once at the end.
    m_applyingReports = true;
    for (std::size_t applied = 0; applied < kReportBatch && std::chrono::steady_clock::now() < end; ++applied) {
        std::pair<int, FenxDeviceRecord> report;
        {
            // The lock covers only the taking of one report. Changing the table happens outside
            // it, so the discovery thread does not wait for the view.
            std::lock_guard<std::mutex> lock(m_reportMutex);
            if (m_reports.empty())
                break;
            report = std::move(m_reports.front());
            m_reports.pop_front();
        }
        ApplyFenxEvent(report.first, report.second);
    }
    m_applyingReports = false;
    {
        // Testing the queue and setting the flag must be one locked step. Otherwise a report
        // queued in between would see the flag still up, post no event and wait until the next
        // report came.
        std::lock_guard<std::mutex> lock(m_reportMutex);
        // The rest after whatever else waits: a flood never holds the window.
        m_wakePosted = !m_reports.empty();
        if (m_wakePosted)
            QCoreApplication::postEvent(this, new CFenxEvent);
    }
    // The handlers skipped this during the batch. With no rows left the index is -1, which is
    // invalid and leaves no row current.
    if (m_rowsChanged)
        MakeOnlineRowCurrent(m_pOnlineProxy->rowCount() - 1);
    m_rowsChanged = false;
    ShowOnlineCount();
}

// The map stores items instead of row numbers because rows shift: when row 2 is removed, the item
// in row 5 answers 4 by itself. An unknown serial gives -1.
int CNVRManage::OnlineRowOfSerial(const QByteArray& serial) const
{
    const QStandardItem* item = m_rowOfSerial.value(serial);
    return item != nullptr ? item->row() : -1;
}

// m_devices decides what a report means and the table only repeats it, so list and rows stay
// matched by serial number.
void CNVRManage::ApplyFenxEvent(int kind, const FenxDeviceRecord& record)
{
    const ServerManagement::FenxApplied applied = m_devices.Apply(kind, record);
    const QByteArray serial(record.serialNo);
    switch (applied.change) {
    case ServerManagement::FenxApplied::Added: {
        // The device list may give up an old entry to take this one; the row of that entry goes
        // before the new one is appended.
        if (!applied.dropped.isEmpty()) {
            // The row number is read first, then the map entry goes, then the row: removing the
            // row deletes the item the map points to.
            const int row = OnlineRowOfSerial(applied.dropped);
            m_rowOfSerial.remove(applied.dropped);
            if (row >= 0)
                m_pOnlineModel->removeRow(row);
        }
        QList<QStandardItem*> items;
        for (int column = 0; column < 5; ++column)
            items << new QStandardItem;
        items[3]->setData(serial, kSerialRole); // found by its key while the row is filled
        // Entered before appendRow, because that call emits rowsInserted and a handler may already
        // look for the serial.
        m_rowOfSerial.insert(serial, items[3]);
        m_pOnlineModel->appendRow(items);
        FillOnlineRow(m_pOnlineModel->rowCount() - 1, record);
        break;
    }
    case ServerManagement::FenxApplied::Updated: {
        const int row = OnlineRowOfSerial(serial);
        if (row >= 0)
            FillOnlineRow(row, record);
        break;
    }
    case ServerManagement::FenxApplied::Removed: {
        const int row = OnlineRowOfSerial(serial);
        // Same order as for a dropped device: the pointer leaves the map before its item is
        // deleted.
        m_rowOfSerial.remove(serial);
        if (row >= 0)
            m_pOnlineModel->removeRow(row);
        break;
    }
    case ServerManagement::FenxApplied::None:
        break;
    }
}

// Fills a new row and refreshes an old one in the same way. Column 0 also carries the sort key and
// the port, column 3 the serial key and the added mark.
void CNVRManage::FillOnlineRow(int row, const FenxDeviceRecord& record)
{
    const ServerManagement::OnlineRow values = ServerManagement::OnlineRowFromRecord(record);
    QStandardItemModel* model = m_pOnlineModel;
    model->setData(model->index(row, 1), values.description);
    model->setData(model->index(row, 0), values.address);
    model->setData(model->index(row, 0), values.sortKey, kSortRole);
    model->setData(model->index(row, 2), values.port);
    model->setData(model->index(row, 0), values.port, kPortRole);
    model->setData(model->index(row, 3), values.serial);
    model->setData(model->index(row, 3), values.serialKey, kSerialRole);
    const bool added = IsDeviceAdded(values.address, record.port, values.serial);
    model->setData(model->index(row, 4), added ? tr("Yes") : tr("No"));
    model->setData(model->index(row, 3), added ? 1u : 0u, kAddedRole);
    // New items are editable by default, and a double click in this table is meant to open the
    // network dialog, not a cell editor.
    for (int column = 0; column < 5; ++column)
        if (QStandardItem* item = model->item(row, column))
            item->setEditable(false);
}

// Fetches the managed list for a single device; RefreshAddedState fetches it once and tests each
// row against it.
bool CNVRManage::IsDeviceAdded(const QString& address, int port, const QString& serial) const
{
    QList<DEVICE_LOGIN_INFO> managed;
    m_pModel->GetAllLoginInfo(managed);
    return ServerManagement::IsDeviceAdded(managed, address, port, serial);
}

void CNVRManage::RefreshAddedState()
{
    // The managed model's row signals are connected before the online table is built, so a call
    // can come while there is nothing to mark.
    if (m_pOnlineModel == nullptr)
        return;
    QList<DEVICE_LOGIN_INFO> managed;
    m_pModel->GetAllLoginInfo(managed);
    // Goes over the source rows, so rows hidden by the search are marked correctly when they show
    // again.
    for (int row = 0; row < m_pOnlineModel->rowCount(); ++row) {
        const QString address = m_pOnlineModel->index(row, 0).data().toString();
        const int port = m_pOnlineModel->index(row, 0).data(kPortRole).toString().toInt();
        const QString serial = QString::fromLatin1(m_pOnlineModel->index(row, 3).data(kSerialRole).toByteArray());
        const bool added = ServerManagement::IsDeviceAdded(managed, address, port, serial);
        m_pOnlineModel->setData(m_pOnlineModel->index(row, 4), added ? tr("Yes") : tr("No"));
        m_pOnlineModel->setData(m_pOnlineModel->index(row, 3), added ? 1u : 0u, kAddedRole);
    }
}

// Takes a proxy row. A row out of range gives an invalid index, so an empty table needs no test by
// the callers.
void CNVRManage::MakeOnlineRowCurrent(int proxyRow)
{
    m_ui->m_pTableViewFenx->setCurrentIndex(m_pOnlineProxy->index(proxyRow, 0));
}

QModelIndexList CNVRManage::SelectedOnlineRows() const
{
    // The view has no selection model until setModel has run; the buttons are then updated as if
    // nothing were selected.
    if (m_ui->m_pTableViewFenx->selectionModel() == nullptr)
        return {};
    // One index per selected row, in proxy terms: callers map it to the source before they read
    // other columns.
    return m_ui->m_pTableViewFenx->selectionModel()->selectedRows(0);
}

void CNVRManage::OnRowInsertedFenx(const QModelIndex&, int, int)
{
    // In a batch, moving the selection for each new row would also run UpdateButtonState each
    // time; customEvent does it once instead.
    if (m_applyingReports) {
        m_rowsChanged = true;
        return;
    }
    MakeOnlineRowCurrent(m_pOnlineProxy->rowCount() - 1);
    ShowOnlineCount();
}

void CNVRManage::OnRowRemovedFenx(const QModelIndex&, int, int)
{
    if (m_applyingReports) {
        m_rowsChanged = true;
        return;
    }
    MakeOnlineRowCurrent(m_pOnlineProxy->rowCount() - 1);
    ShowOnlineCount();
}

void CNVRManage::OnSlotDataChangedOnline(const QModelIndex&, const QModelIndex&)
{
    // Filling one row sets several cells and roles, and each change can arrive here.
    if (!m_applyingReports)
        ShowOnlineCount();
}

void CNVRManage::ShowOnlineCount()
{
    // Counts the rows that pass the search, not the devices known: with 40 devices and 3 matches
    // the label says 3.
    const int shown = m_pOnlineProxy->rowCount();
    m_ui->label_2->setText(m_devices.Full()
                               ? tr("Online device (%1) - the list is full: the devices heard from longest ago "
                                    "make room for new ones")
                                     .arg(shown)
                               : tr("Online device (%1)").arg(shown));
}

void CNVRManage::OnSelectionChangedFenx(const QItemSelection&, const QItemSelection&) { UpdateButtonState(); }

void CNVRManage::OnDoubleClickedFenx(const QModelIndex&) { OnModifyNetInfo(); }

void CNVRManage::OnSearchDevOnline(const QString& text)
{
    // A fixed string takes the dot literally: searching 1.1 does not find 101, as a pattern would.
    m_pOnlineProxy->SetCoustomFilter(QRegExp(text.trimmed(), Qt::CaseInsensitive, QRegExp::FixedString));
    // Setting Qt's own filter makes the proxy test its rows again, so it comes after the custom
    // filter is in place.
    m_pOnlineProxy->setFilterRegExp(QRegExp());
    MakeOnlineRowCurrent(0);
}

void CNVRManage::OnSortFenxTable(int column)
{
    // The role is chosen before sorting: addresses go by their key, the other columns by their
    // text. It stays in force for rows that arrive later.
    m_pOnlineProxy->setSortRole(column == 0 ? kSortRole : Qt::DisplayRole);
    const QHeaderView* header = m_ui->m_pTableViewFenx->horizontalHeader();
    m_pOnlineProxy->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void CNVRManage::OnManualUpdate() { FENX_SendInquiry(); }

// The button and a drop on the managed table take the same path.
void CNVRManage::OnAddToClient() { OnSignalOnlineDeviceDrop(); }

void CNVRManage::OnSignalOnlineDeviceDrop()
{
    if (!HasManageRight(1))
        return;
    // Copied out before any dialog opens: reports go on arriving meanwhile, and they can remove
    // the selected rows or move the selection.
    QList<DEVICE_LOGIN_INFO> records;
    for (const QModelIndex& index : SelectedOnlineRows()) {
        const QModelIndex row = m_pOnlineProxy->mapToSource(index);
        records << ServerManagement::LoginRecordFromRow(row.data().toString(), row.data(kPortRole).toString());
    }
    if (records.isEmpty())
        return;
    AddOnlineDevices(records);
}

void CNVRManage::OnAddToClientAll()
{
    if (!HasManageRight(1))
        return;
    if (m_pOnlineModel->rowCount() == 0)
        return;
    // An answer of 0 ends it here, before any record is built.
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
            tr("Information"), tr("Are you sure you want to add all online devices?"), this) == 0)
        return;
    QList<DEVICE_LOGIN_INFO> records;
    // Reads the source model, so devices hidden by the search are added too: with 40 listed and 3
    // shown, 40 records are made.
    for (int row = 0; row < m_pOnlineModel->rowCount(); ++row) {
        const QModelIndex index = m_pOnlineModel->index(row, 0);
        records << ServerManagement::LoginRecordFromRow(index.data().toString(), index.data(kPortRole).toString());
    }
    AddOnlineDevices(records);
}

void CNVRManage::AddOnlineDevices(const QList<DEVICE_LOGIN_INFO>& records)
{
    if (!ServerManagement::MayAddServer(m_pModel->rowCount())) {
        ShowNotice(tr("Devices number already achieved maximum."));
        return;
    }
    // One device gets a dialog with its address and port filled in; several share one set of
    // credentials and are added by the worker.
    if (records.size() == 1) {
        AddDeviceWithAddress(records.first().address, QString::number(records.first().port));
    } else {
        // The credentials are asked for every batch: any peer on the network
        // can answer as a storage server, so nothing remembered goes out unasked.
        DEVICE_LOGIN_INFO credentials;
        CAddNvrServerDialog dialog(this, false, ServerManagement::AddModeNone, &credentials);
        dialog.SetBatchAddMode();
        if (RunServerDialog(dialog, "Add") && HasManageRight(1)) {
            // Points to a local variable, so it is valid for this run only and is reset below. The
            // run must not return while the worker still uses it or m_batch.
            m_pBatchRecord = &credentials;
            m_batch = records;
            // Taken on the GUI thread so that the worker can test the limit without touching the
            // model.
            m_batchRowCount = m_pModel->rowCount();
            m_batchFull = false;
            ErrorLines().clear();
            RunWorkerInWaitDialog([this] { AddDeviceList(); });
            m_pBatchRecord = nullptr;
            m_batch.clear();
            // The worker only records what happened; the notices are shown here, after it has
            // ended, on the GUI thread.
            if (m_batchFull)
                ShowNotice(tr("Devices number already achieved maximum."));
            if (!ErrorLines().isEmpty())
                ShowNotice(ServerManagement::RefusalNotice(ErrorLines()));
            MakeProxyRowCurrent(Proxy()->rowCount() - 1);
        }
        credentials.password.fill(QLatin1Char('\0'));
    }
    RefreshAddedState();
}

void CNVRManage::AddDeviceList()
{
    // Worker thread: it reads what the GUI thread set before the run and
    // hands each record over through the blocking signal.
    const QString userName = m_pBatchRecord->userName;
    const QString password = m_pBatchRecord->password;
    for (DEVICE_LOGIN_INFO& record : m_batch) {
        if (m_batchRowCount >= ServerManagement::kMaxServers) {
            // Ends the whole batch: this record and those after it are not handed over, and the
            // GUI thread gives the notice later.
            m_batchFull = true;
            return;
        }
        // Each record brings its own address and port from its row and takes the user name and
        // password entered for the batch.
        record.userName = userName;
        record.password = password;
        // A pointer into m_batch can be passed because the call returns only after the GUI thread
        // has dealt with the record.
        EmitAddDevice(&record);
        record.password.fill(QLatin1Char('\0'));
    }
}

// Unlike the batch, this runs wholly on the GUI thread and shows a failure at once instead of
// collecting it.
void CNVRManage::AddDeviceWithAddress(const QString& address, const QString& port)
{
    if (!ServerManagement::MayAddServer(m_pModel->rowCount()))
        return;
    DEVICE_LOGIN_INFO record;
    CAddNvrServerDialog dialog(this, false, ServerManagement::AddModeNone, &record);
    dialog.SetAddressAndPort(address, port);
    if (!RunServerDialog(dialog, "Add"))
        return;
    if (HasManageRight(1)) {
        // The dialog was opened without an add mode; the address mode is set here, before the
        // record goes to the model.
        record.addMode = ServerManagement::AddModeAddress;
        if (const orka6300::WriteAnswer added = m_pModel->AddServer(&record, true); added)
            WriteManageLog(LogAdded, record.nickName);
        else
            ShowFailure(added, "create device failed!");
    }
    MakeProxyRowCurrent(Proxy()->rowCount() - 1);
}

// Succeeds only for exactly one selected row and with the manage right. On false the caller's
// record is left untouched.
bool CNVRManage::SelectedRecordForAction(FenxDeviceRecord& copy)
{
    const QModelIndexList rows = SelectedOnlineRows();
    if (rows.size() != 1 || !HasManageRight(1))
        return false;
    const QModelIndex row = m_pOnlineProxy->mapToSource(rows.first());
    // The record is found by serial number and not by row, because table rows and m_devices need
    // not share an order.
    const QByteArray serial = m_pOnlineModel->index(row.row(), 3).data(kSerialRole).toByteArray();
    const FenxDeviceRecord* record = m_devices.Find(serial);
    // No record with the row's serial: nothing (never another device's record).
    if (record == nullptr)
        return false;
    copy = *record;
    return true;
}

void CNVRManage::OnModifyNetInfo()
{
    // A copy: reports change the list while the dialog runs.
    FenxDeviceRecord copy;
    if (!SelectedRecordForAction(copy))
        return;
    // Kept from before the dialog, which works on the copy, so the search afterwards still uses
    // the key of the chosen device.
    const QByteArray serial(copy.serialNo);
    CFenxNetinfoDlg dialog(this, &copy);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Looked up again because the device may have been removed, or its row moved, while the dialog
    // was open; if it is gone, the result is dropped.
    FenxDeviceRecord* record = m_devices.Find(serial);
    const int row = OnlineRowOfSerial(serial);
    if (record == nullptr || row < 0)
        return;
    *record = copy;
    const ServerManagement::OnlineRow values = ServerManagement::OnlineRowFromRecord(copy);
    // Address and sort key are set together, or the row would show the new address but keep the
    // old one's place in the order.
    m_pOnlineModel->setData(m_pOnlineModel->index(row, 0), values.address);
    m_pOnlineModel->setData(m_pOnlineModel->index(row, 0), values.sortKey, kSortRole);
    m_pOnlineModel->setData(m_pOnlineModel->index(row, 2), values.port);
}

void CNVRManage::OnComeback()
{
    FenxDeviceRecord copy;
    if (!SelectedRecordForAction(copy))
        return;
    // The dialog gets a copy that lives as long as it does, so reports that change m_devices
    // meanwhile cannot affect it. Its result changes nothing in the list.
    CFenxComebackDlg dialog(this, &copy);
    dialog.exec();
}
