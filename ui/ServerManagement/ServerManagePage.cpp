/*
 * Runs the table of managed servers: a button press is checked for rights, turned into records or
 * IDs on the GUI thread, and either done at once or given to a worker. The worker sends its
 * records back through two signals, whose slots call the derived page's AddServer and DeleteServer
 * and gather refusals in m_errors for one notice at the end. The batch members carry no lock,
 * because the worker stands still while a slot runs. SetUpManagedTable must come before any table,
 * search or batch call, as it sets the model and the proxy these use.
 */
#include "ui/ServerManagement/ServerManagePage.h"
#include "Base/QtMetaType.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "Base/HandOver.h"
#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "pictures/Alarm.h"
#include "pictures/Dialog.h"
#include "pictures/Icon.h"
#include "pictures/Tree.h"
#include "ui/ServerManagement/State/ServerPageRules.h"
#include "ui_TOLVAManageClass.h"

namespace {

// The source model must keep the server's ID under this role: OnRemoveBtn reads it with toUInt,
// which turns a missing value into 0.
const int kServerIDRole = 33;
const char* const kLoading = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

} // namespace

CServerManagePage::CServerManagePage(QWidget* parent) : QFrame(parent), m_ui(new Ui::CTOLVAManageClass)
{
    // The static runs the registration for the first page only; later pages reuse its result.
    static const int recordType = Base::RegisterMetaType<LDEVICE_LOGIN_INFO>("LDEVICE_LOGIN_INFO");
    Q_UNUSED(recordType);
    m_ui->setupUi(this);
}

// Defaulted here because the header only declares Ui::CTOLVAManageClass, and the unique_ptr needs
// the complete type to delete it.
CServerManagePage::~CServerManagePage() = default;

// A derived page calls this once. A second call would connect the page's slots again, so that one
// click or search ran them twice.
void CServerManagePage::SetUpManagedTable(QStandardItemModel* model)
{
    m_pSourceModel = model;
    m_pProxy = new OrkaGUIToolkit::CMutilColumnFilterProxyModel(this);
    m_pProxy->setSourceModel(model);
    m_pProxy->setFilterKeyColumn(0);
    QTableView* table = m_ui->m_pTableViewNVR;
    table->setModel(m_pProxy);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSortingEnabled(true);
    // Sorting is already on, so setting the indicator also sorts by column 0. The proxy keeps its
    // initial sort role until a header click lets OnSortTable choose one.
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // Row numbers would be the model's, not the sorted order's.
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);

    m_ui->m_pLineEditSearch->setValidator(new OrkaGUIToolkit::CRegExpValidator(32, this));
    connect(m_ui->m_pLineEditSearch, &OrkaGUIToolkit::CFilterLineEdit::SignalFilterChanged, this,
            &CServerManagePage::OnSearchDev);
    // setModel gives the view a new selection model, so this has to follow it; an earlier
    // connection would listen to one the view no longer uses.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CServerManagePage::OnSelectionChanged);
    connect(table, &QAbstractItemView::doubleClicked, this, &CServerManagePage::OnDoubleClicked);
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, &CServerManagePage::OnSortTable);
    // The proxy connected itself to the model in setSourceModel, and slots run in connection
    // order. It has therefore mapped a change before the page's slots ask for its row count.
    connect(model, &QAbstractItemModel::rowsInserted, this, &CServerManagePage::OnRowInserted);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CServerManagePage::OnRowRemoved);

    // Debian's Qt hands a blocking queued call over under a lock the thread
    // sanitizer cannot see, and the signal puts its argument on the worker's
    // stack after the worker's last line of ours. A direct connection made
    // before the blocking one runs inside the emit, after that: it hands the
    // page over, and event() takes it before the slot's call reads the argument.
    for (auto signal : {&CServerManagePage::SignalAddDevice, &CServerManagePage::SignalDeleteDevice})
        connect(
            this, signal, this, [this] { Base::HandOver(this); }, Qt::DirectConnection);
    // The worker waits until the GUI thread has handled its record.
    connect(this, &CServerManagePage::SignalAddDevice, this, &CServerManagePage::OnSignalAddDevice,
            Qt::BlockingQueuedConnection);
    // Neither signal may be emitted on the GUI thread: a blocking queued call would then wait for
    // the very thread that has to serve it.
    connect(this, &CServerManagePage::SignalDeleteDevice, this, &CServerManagePage::OnSignalDeleteDevice,
            Qt::BlockingQueuedConnection);
}

// Needs the model from SetUpManagedTable. Inserted and removed rows update the count through their
// own slots; this adds changes to existing rows, which also call ServersChanged.
void CServerManagePage::ConnectModelCounts()
{
    ShowCount(m_pSourceModel->rowCount());
    connect(m_pSourceModel, &QAbstractItemModel::dataChanged, this, &CServerManagePage::OnSlotDataChanged);
}

bool CServerManagePage::event(QEvent* event)
{
    // Other queued calls to the page arrive as MetaCall too, so this runs for them as well.
    if (event->type() == QEvent::MetaCall)
        Base::TakeOver(this); // a batch record's call, handed over in SetUpManagedTable
    return QFrame::event(event);
}

// Without a controller the right counts as missing. The button handlers and AddSingle pass 1; the
// batch slots pass 0 and put the refusal into m_errors themselves.
bool CServerManagePage::HasManageRight(int way)
{
    CPublicClientController* controller = Controller();
    return controller != nullptr && controller->CheckOtherOperRight(ManageRight(), this, way);
}

QModelIndex CServerManagePage::CurrentSourceIndex() const
{
    return m_pProxy->mapToSource(m_ui->m_pTableViewNVR->currentIndex());
}

int CServerManagePage::SelectedRowCount() const
{
    return m_ui->m_pTableViewNVR->selectionModel()->selectedRows().size();
}

// A row outside the proxy, such as rowCount() - 1 = -1 in an empty table, gives an invalid index
// and leaves the table without a current row.
void CServerManagePage::MakeProxyRowCurrent(int row)
{
    m_ui->m_pTableViewNVR->setCurrentIndex(m_pProxy->index(row, 0));
}

// metaObject() is virtual, so a CSMSManage looks its texts up under "CSMSManage". A derived page
// without Q_OBJECT would use its base class's name instead.
QString CServerManagePage::PageText(const char* source) const
{
    // Each page's texts stand in its own translation context.
    return QCoreApplication::translate(metaObject()->className(), source);
}

bool CServerManagePage::RunServerDialog(OrkaGUIToolkit::CBaseDialog& dialog, const char* text)
{
    dialog.SetTitle(PageText(text));
    dialog.SetConfirmBtnText(PageText(text));
    return dialog.exec() == QDialog::Accepted;
}

void CServerManagePage::ShowCount(int count) { m_ui->label->setText(PageText("Management device (%1)").arg(count)); }

void CServerManagePage::ShowNotice(const QString& text)
{
    // An add's answer: an event too, as the next notice soon replaces the corner's.
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(text, this);
}

void CServerManagePage::ShowFailure(const orka6300::WriteAnswer& answer, const char* failure)
{
    UiDataController::CInformationMgr::Instance()->ShowLastErrorInfo(CPublicClientController::AnswerText(answer),
                                                                     QString(), FailureText(failure), nullptr);
}

// Callers read m_errors and drop the worker's input right after this returns, so it must last
// until the worker has ended. The GUI thread has to keep handling events meanwhile, or the
// worker's blocking signals would go unanswered.
void CServerManagePage::RunInWaitDialog(void (CServerManagePage::*worker)())
{
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(this, worker, this, QLatin1String(kLoading),
                                                                        PageText("Processing..."), false);
}

// The wait dialog takes a member function, so the callable is parked in m_pageWorker and called by
// RunPageWorker. It is cleared afterwards to release what it captured. Calls must not nest, as the
// inner one would replace the outer's callable.
void CServerManagePage::RunWorkerInWaitDialog(const std::function<void()>& worker)
{
    m_pageWorker = worker;
    RunInWaitDialog(&CServerManagePage::RunPageWorker);
    m_pageWorker = nullptr;
}

// When this returns the GUI thread is done with the record, so the caller may refill the same one
// for the next server.
void CServerManagePage::EmitAddDevice(DEVICE_LOGIN_INFO* record)
{
    Base::LendWhile(record, [&] { emit SignalAddDevice(record); });
}

// An accepted dialog leads to one of three ends: it stored the server itself through addSingle,
// its range goes to a worker, or the page adds the single server. The record belongs to this
// method throughout.
void CServerManagePage::OnBtnAddClicked()
{
    if (!HasManageRight(1))
        return;
    if (!ServerManagement::MayAddServer(m_pSourceModel->rowCount())) {
        ShowNotice(PageText("Devices number already achieved maximum."));
        return;
    }
    auto* record = new DEVICE_LOGIN_INFO;
    bool addedInDialog = false;
    const auto addSingle = [&] {
        // Marks the attempt, not its success: once the dialog has tried to store the server, the
        // page does not try again after acceptance.
        addedInDialog = true;
        return AddSingle(record);
    };
    // AddSingle has already checked the right if the dialog did the add. Otherwise it is checked
    // again, as it may have changed while the dialog was open.
    if (RunAddDialog(record, addSingle) && (addedInDialog || HasManageRight(1))) {
        if (record->addMode == ServerManagement::AddModeRange) {
            m_pPendingRecord = record;
            m_errors.clear();
            // Counted here because the worker must not read the model, and fixed for the whole run
            // although its own records add rows.
            m_rangeRowCount = m_pSourceModel->rowCount();
            m_rangeRefused = false;
            RunInWaitDialog(&CServerManagePage::AddDeviceRange);
            // Cleared while the record still exists, so the member does not keep pointing to it
            // after the delete below.
            m_pPendingRecord = nullptr;
            // A refused range ends before its first emit, so nothing was added and there are no
            // lines to show.
            if (m_rangeRefused)
                ShowNotice(PageText("Devices number will achieve maximum."));
            else if (!m_errors.isEmpty())
                ShowNotice(ServerManagement::RefusalNotice(m_errors));
        } else if (!addedInDialog && (record->addMode == ServerManagement::AddModeAddress ||
                                      record->addMode == ServerManagement::AddModeIPServer)) {
            AddSingle(record);
        }
    }
    // Reached after a cancelled dialog too; only the two early returns skip it.
    ServersChanged();
    delete record;
}

bool CServerManagePage::AddSingle(DEVICE_LOGIN_INFO* record)
{
    if (!HasManageRight(1))
        return true;
    if (const orka6300::WriteAnswer added = AddServer(record, true); !added) {
        ShowFailure(added, "create device failed!");
        return false;
    }
    WriteManageLog(LogAdded, record->nickName);
    return true;
}

void CServerManagePage::AddDeviceRange()
{
    // Worker thread: it reads only what the GUI thread set before the run.
    DEVICE_LOGIN_INFO* record = m_pPendingRecord;
    // The range is expanded in full first, because the loop below reuses the record and overwrites
    // its address, the start of the range.
    const ServerManagement::RangeAdd add =
        ServerManagement::ExpandAddressRange(record->address, record->endAddress, m_rangeRowCount);
    if (add.refused) {
        m_rangeRefused = true;
        return;
    }
    for (const QString& address : add.addresses) {
        record->nickName = address;
        record->address = address;
        // AddServer then sees a plain single address instead of the range. Fields not set in this
        // loop keep what the dialog entered, so all servers of the range share them.
        record->addMode = ServerManagement::AddModeAddress;
        EmitAddDevice(record);
    }
}

void CServerManagePage::OnSignalAddDevice(LDEVICE_LOGIN_INFO pDeviceLoginInfo)
{
    if (pDeviceLoginInfo == nullptr)
        return;
    const Base::CBorrowed borrowed(pDeviceLoginInfo);
    // Checked for each record, and a refusal does not stop the batch. If the right is lost after
    // four of ten servers, those four stay and the other six each get a line.
    if (!HasManageRight(0)) {
        m_errors << ServerManagement::RefusalLine(
            pDeviceLoginInfo->nickName,
            QCoreApplication::translate("CPublicClientController", "No permission for this operation."));
        return;
    }
    if (const orka6300::WriteAnswer added = AddServer(pDeviceLoginInfo, false); added)
        WriteManageLog(LogAdded, pDeviceLoginInfo->nickName);
    else
        m_errors << ServerManagement::RefusalLine(pDeviceLoginInfo->nickName,
                                                  CPublicClientController::AnswerText(added));
}

void CServerManagePage::OnRemoveBtn()
{
    if (!HasManageRight(1))
        return;
    // The selection is turned into IDs before the question is asked and before any row goes. IDs
    // stay true while rows move, and a selection changed in the meantime has no effect on what is
    // deleted.
    m_selectedRows = m_ui->m_pTableViewNVR->selectionModel()->selectedRows(0);
    m_deleteIDs.clear();
    for (int i = m_selectedRows.size() - 1; i >= 0; --i)
        m_deleteIDs.push_back(m_pProxy->mapToSource(m_selectedRows[i]).data(kServerIDRole).toUInt());
    if (m_deleteIDs.empty())
        return;
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
            PageText("Information"), PageText("Are you sure you want to delete selected device?"), this) == 0)
        return;
    m_errors.clear();
    RunInWaitDialog(&CServerManagePage::DeleteSelectedDevices);
    ServersChanged();
    if (!m_errors.isEmpty())
        ShowNotice(ServerManagement::RefusalNotice(m_errors));
    // A plain QModelIndex keeps the row number it was taken with, so these are the positions from
    // before the removal. The indexes must no longer be used to read data.
    QList<int> rows;
    for (const QModelIndex& index : qAsConst(m_selectedRows))
        rows << index.row();
    // The rows go with the model's queued notices, during the wait or after
    // it: the row is made current once the last of them has gone.
    m_currentAfterRemoval = ServerManagement::CurrentRowAfterRemoval(rows);
    // With three servers deleted and two rows gone by now, the count is 1 and OnRowRemoved sets
    // the current row later. If all rows have gone, or no server was deleted, it is set here.
    if (m_pendingRemovals <= 0) {
        MakeProxyRowCurrent(m_currentAfterRemoval);
        m_currentAfterRemoval = -1;
        m_pendingRemovals = 0;
    }
    m_selectedRows.clear();
}

void CServerManagePage::DeleteSelectedDevices()
{
    // Worker thread: the record names the server; the GUI thread reads and deletes it.
    DEVICE_LOGIN_INFO record;
    for (unsigned int serverID : m_deleteIDs) {
        // Starts each server from an empty record, so nothing that ReadServer filled in for the
        // previous one is carried over.
        record = DEVICE_LOGIN_INFO();
        record.serverID = static_cast<int>(serverID);
        Base::LendWhile(&record, [&] { emit SignalDeleteDevice(&record); });
    }
}

void CServerManagePage::OnSignalDeleteDevice(LDEVICE_LOGIN_INFO pDeviceLoginInfo)
{
    if (pDeviceLoginInfo == nullptr)
        return;
    const Base::CBorrowed borrowed(pDeviceLoginInfo);
    // Kept apart because ReadServer fills the same record. It has to run before the right check
    // and the deletion: the refusal line and the log need the nickname, which cannot be read once
    // the server is gone.
    const auto serverID = static_cast<unsigned int>(pDeviceLoginInfo->serverID);
    if (!ReadServer(serverID, pDeviceLoginInfo))
        return; // gone already
    if (!HasManageRight(0)) {
        m_errors << ServerManagement::RefusalLine(
            pDeviceLoginInfo->nickName,
            QCoreApplication::translate("CPublicClientController", "No permission for this operation."));
        return;
    }
    if (const orka6300::WriteAnswer deleted = DeleteServer(serverID); deleted) {
        // Counts on the row notice coming later. If OnRowRemoved ran inside DeleteServer, it would
        // subtract first and stop at 0, and this would leave the count one too high.
        ++m_pendingRemovals;
        WriteManageLog(LogDeleted, pDeviceLoginInfo->nickName);
    } else
        m_errors << ServerManagement::RefusalLine(pDeviceLoginInfo->nickName,
                                                  CPublicClientController::AnswerText(deleted));
}

void CServerManagePage::OnSelectionChanged(const QItemSelection&, const QItemSelection&) { UpdateButtonState(); }

void CServerManagePage::OnDoubleClicked(const QModelIndex&) { OnModifyBtn(); }

void CServerManagePage::OnSlotDataChanged(const QModelIndex&, const QModelIndex&)
{
    ShowCount(m_pSourceModel->rowCount());
    ServersChanged();
}

void CServerManagePage::OnSearchDev(const QString& text)
{
    // FixedString takes the text literally, so a dot in a typed address matches only a dot.
    m_pProxy->SetCoustomFilter(QRegExp(text.trimmed(), Qt::CaseInsensitive, QRegExp::FixedString));
    // Setting the empty expression makes the proxy filter its rows anew.
    m_pProxy->setFilterRegExp(QRegExp());
    MakeProxyRowCurrent(0);
}

void CServerManagePage::OnSortTable(int column)
{
    // The role comes first because sort() compares by it: as text "10" stands before "9". The
    // header has already moved its indicator when the click arrives, so the order read below is
    // the new one.
    m_pProxy->setSortRole(SortRole(column));
    const QHeaderView* header = m_ui->m_pTableViewNVR->horizontalHeader();
    m_pProxy->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void CServerManagePage::OnRowInserted(const QModelIndex&, int, int)
{
    MakeProxyRowCurrent(m_pProxy->rowCount() - 1);
    ShowCount(m_pProxy->rowCount());
}

void CServerManagePage::OnRowRemoved(const QModelIndex&, int first, int last)
{
    // One notice may cover several rows: first 2 and last 4 take off 3.
    m_pendingRemovals -= last - first + 1;
    if (m_pendingRemovals <= 0 && m_currentAfterRemoval >= 0) {
        MakeProxyRowCurrent(m_currentAfterRemoval);
        m_currentAfterRemoval = -1;
    } else {
        // Also taken while the wait dialog is still open, as OnRemoveBtn sets
        // m_currentAfterRemoval only after it.
        MakeProxyRowCurrent(m_pProxy->rowCount() - 1);
    }
    // Rows that go without a removal by this page push the count below 0. Left there, it would
    // make the next batch look finished too early.
    if (m_pendingRemovals < 0)
        m_pendingRemovals = 0;
    ShowCount(m_pProxy->rowCount());
}
