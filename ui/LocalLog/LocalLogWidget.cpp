/*
 * Runs the log search page with its client tab and its server tab. A click on Search checks the
 * time range and starts one of three search threads, which share one page state, and RunSearch
 * stays behind a modal wait dialog until that thread has ended. Batches of rows arrive as signals,
 * are posted to the page as events and are added to the tables by customEvent, which then wakes
 * the thread. The end of a search starts the filter bar's analysis of the rows found. A backup has
 * a writer thread read the source model of the current tab while a wait dialog is up.
 */
#include "ui/LocalLog/LocalLogWidget.h"
#include "ui_LocalLogWidget.h"

#include "ui/LocalLog/Widgets/MoreConditionDlg.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QResizeEvent>
#include <QSortFilterProxyModel>
#include <QTableWidgetItem>

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "UiDataController/Models/DeviceListModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/DeviceRecord.h"
#include "pictures/ControlPanel.h"
#include "pictures/Dialog.h"
#include "pictures/Icon.h"
#include "pictures/Menu.h"
#include "pictures/Navigate.h"
#include "pictures/Tree.h"
#include "ui/LocalLog/LogEvents.h"
#include "ui/LocalLog/LogTableSetup.h"
#include "ui/LocalLog/LogWriteThread.h"
#include "ui/LocalLog/Search/ClientLogModel.h"
#include "ui/LocalLog/Search/DeviceLogSearch.h"
#include "ui/MainWindow/Common/LogBackup.h"

using namespace LocalLogState;
using OrkaGUIToolkit::CTreeViewItem;

namespace {

const char kLoadingPicture[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";
const char kMessageIcon[] = ":/Orka6300/Icon/Images/Public/Icon/Message.png";
// Codes passed to WriteOtherLog: the first once a search has been run, the second once a backup
// has been written.
enum
{
    LogSearchLog = 1300,
    LogBackupLog = 1400
};

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

// The board number of a matrix sub-system board, as its cascading server lists it.
int BoardNumber(const orka6300::IAbstractDevice* device)
{
    // A null device and one of another class both fail the cast and give -1.
    const auto* record = dynamic_cast<const orka6300::CDeviceRecord*>(device);
    return record != nullptr ? record->Record().boardNumber : -1;
}

} // namespace

CLocalLogWidget::CLocalLogWidget(QWidget* parent)
    : Orka6300::CLookFrame(&Look, parent), m_ui(new Ui::CLocalLogWidgetClass)
{
    // Set to true so that the toggle at the end of the constructor turns it to false: the page
    // opens with the filter frame hidden.
    m_state.filterShown = true;
    // setupUi connects the on_..._clicked slots by their names, so a slot and its button have to
    // be renamed together.
    m_ui->setupUi(this);
    InitFrame();
    layout()->setContentsMargins(0, 0, 0, 0);
    m_pClientView = m_ui->m_pClientDispArea->GetTreeView();
    m_pServerView = m_ui->m_pServerDispArea->GetTreeView();
    connect(m_pClientView, &OrkaGUIToolkit::CFilterTreeView::SignalReSetColumnWidth, this,
            &CLocalLogWidget::OnReSetClientColumnWidth);
    // InitFrame has already connected this signal to OnProcessClientLog. Slots run in the order of
    // connection, so the analysis starts before the view's EndSearch.
    connect(this, &CLocalLogWidget::SignalClientOver, m_pClientView, &OrkaGUIToolkit::CFilterTreeView::EndSearch);
    connect(m_pServerView, &OrkaGUIToolkit::CFilterTreeView::SignalReSetColumnWidth, this,
            &CLocalLogWidget::OnReSetServerColumnWidth);
    connect(this, &CLocalLogWidget::SignalServerOver, m_pServerView, &OrkaGUIToolkit::CFilterTreeView::EndSearch);
    // The device tree is built once in InitFrame and again whenever the supported device types
    // change.
    if (CPublicClientController* controller = Controller())
        connect(controller, &CPublicClientController::SignalSupportDeviceTypeUpdated, this,
                &CLocalLogWidget::OnLoadDeviceModel);
    InitModels();
    on_pShowHideBtn_clicked();
}

// Defined here because the unique_ptr to the form class needs the complete type, which the header
// merely declares.
CLocalLogWidget::~CLocalLogWidget() = default;

// Needs the form set up, and runs before the models exist, so nothing called from here may use
// m_pClientModel or m_pServerModel.
void CLocalLogWidget::InitFrame()
{
    m_ui->pEndTime->setTime(QTime(23, 59, 59));
    m_pClientView = m_ui->m_pClientDispArea->GetTreeView();
    // The toggled signal is not connected yet, so OnStateChanged is called by hand below to bring
    // state and widgets in line.
    m_ui->m_pClient->setChecked(true);
    m_ui->m_pLblInfo->setText(tr("Client Log Lists"));
    m_ui->m_pLblIncomplete->hide();
    OnStateChanged(true);
    OnLoadDeviceModel();
    m_ui->m_pLocationViewWidget->SetView(m_ui->m_pServerView);
    // Signals that cross threads are queued, and Qt can queue just those argument types it knows.
    RegisterLogSearchMetaTypes();

    connect(&m_clientThread, &CLogSearchThread::SignalSetInfoToView, this, &CLocalLogWidget::OnSetClientRecords);
    connect(&m_clientThread, &CLogSearchThread::SignalSetErrorMsgToView, this, &CLocalLogWidget::OnSetErrorMsgToView);
    // The thread's end is passed on as the page's own signal, which both the analysis and the view
    // listen to. The device and matrix threads share one such signal, as they share the server
    // table.
    connect(&m_clientThread, &CLogSearchThread::SignalOver, this, &CLocalLogWidget::SignalClientOver);
    connect(&m_deviceThread, &CRemoteLogSearchThread::SignalSetLogInfoToView, this, &CLocalLogWidget::OnSetInfoToView);
    connect(&m_deviceThread, &CRemoteLogSearchThread::SignalSetErrorInfoToView, this,
            &CLocalLogWidget::OnSetErrorMsgToView);
    connect(&m_deviceThread, &CRemoteLogSearchThread::SignalIncompleteSeconds, this,
            &CLocalLogWidget::OnIncompleteSeconds);
    connect(&m_deviceThread, &CRemoteLogSearchThread::SignalOver, this, &CLocalLogWidget::SignalServerOver);
    connect(&m_matrixThread, &CMatrixLogSearchThread::SignalSetLogInfoToView, this, &CLocalLogWidget::OnSetInfoToView);
    connect(&m_matrixThread, &CMatrixLogSearchThread::SignalSetErrorInfoToView, this,
            &CLocalLogWidget::OnSetErrorMsgToView);
    connect(&m_matrixThread, &CMatrixLogSearchThread::SignalIncompleteSeconds, this,
            &CLocalLogWidget::OnIncompleteSeconds);
    connect(&m_matrixThread, &CMatrixLogSearchThread::SignalOver, this, &CLocalLogWidget::SignalServerOver);
    connect(m_ui->m_pClient, &QRadioButton::toggled, this, &CLocalLogWidget::OnStateChanged);
    connect(this, &CLocalLogWidget::SignalClientOver, this, &CLocalLogWidget::OnProcessClientLog);
    connect(this, &CLocalLogWidget::SignalServerOver, this, &CLocalLogWidget::OnProcessServerLog);
    connect(this, &CLocalLogWidget::SignalMemError, this, &CLocalLogWidget::OnMemError);
    connect(this, &CLocalLogWidget::SignalInitClientPageCtrl, m_ui->m_pClientDispArea, &CLogDisplayCtrl::OnDispChanged);
    connect(this, &CLocalLogWidget::SignalInitServerPageCtrl, m_ui->m_pServerDispArea, &CLogDisplayCtrl::OnDispChanged);
    connect(m_ui->pFilterFrame, &CFilterFrame::SignalFilterClient, this, &CLocalLogWidget::OnFilterClient);
    connect(m_ui->pFilterFrame, &CFilterFrame::SignalFilterServer, this, &CLocalLogWidget::OnFilterServer);
}

void CLocalLogWidget::InitModels()
{
    m_pClientModel = new CClientLogModel(this);
    // The order of the headers is the order of the widths in OnReSetClientColumnWidth: 11 of each
    // here, 8 of each for the server table. A new column needs an entry in both.
    SetLogHeaders(m_pClientModel, {tr("Operation time"), tr("User Name"), tr("Log Type"), tr("Log Description"),
                                   tr("Server Name"), tr("Server Type"), tr("Group Name"), tr("Object Name"),
                                   tr("Object Type"), tr("Operation"), tr("Comment")});
    m_pClientView->SetSourceModel(m_pClientModel);
    // The widths come after SetSourceModel, since the view has columns to size once it has the
    // model.
    OnReSetClientColumnWidth();
    m_pServerModel = new OrkaGUIToolkit::CTreeViewModel(this);
    SetLogHeaders(m_pServerModel,
                  {tr("Operation time"), tr("Major Type"), tr("Minor Type"), tr("Remote Operator"),
                   tr("Local Operator"), tr("Remote Host Address"), tr("Channel Name"), tr("Description")});
    m_pServerView->SetSourceModel(m_pServerModel);
    OnReSetServerColumnWidth();
    // A single stretched column without headers makes the table look like a plain message line;
    // OnSetErrorMsgToView fills its one row.
    m_ui->m_pMsgView->setColumnCount(1);
    m_ui->m_pMsgView->setHorizontalHeaderLabels({QString()});
    m_ui->m_pMsgView->horizontalHeader()->hide();
    m_ui->m_pMsgView->horizontalHeader()->setStretchLastSection(true);
    m_ui->m_pMsgView->verticalHeader()->hide();
    m_ui->m_pMsgView->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString CLocalLogWidget::GetID() { return QStringLiteral("LocalLog"); }
Orka6300::ViewElement CLocalLogWidget::Look()
{
    return PageLook(tr("Log Search"), tr("Search, view and backup of local and remote logs."),
                    QStringLiteral("LocalLogSearch"), QStringLiteral("LocalLogSearch"));
}

// Can run while a backup's wait dialog is up, as that dialog keeps events flowing. The writer is
// therefore waited for before the tables are cleared.
void CLocalLogWidget::ResetPage()
{
    // A backup being written reads the tables' rows.
    if (m_pWriter != nullptr)
        m_pWriter->wait();
    // The date is read once for both ends, so that they fall on the same day even when midnight
    // passes in between.
    const QDate today = QDate::currentDate();
    m_ui->pStartTime->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_ui->pEndTime->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    // Coming from the server tab, this checks the client button and so runs OnStateChanged as
    // well.
    SetCurrentPage(ClientTablePage);
    m_ui->m_pClientDispArea->Clear();
    emit SignalInitClientPageCtrl(1, 0, true);
    m_ui->m_pServerDispArea->Clear();
    emit SignalInitServerPageCtrl(1, 0, true);
    ShowSearchNote(QString());
    m_ui->m_pMsgView->setRowCount(0);
}

// Checking the client button may emit toggled, which leads through OnStateChanged and
// ShowResultPage back into this method. The nested call finds the button checked, no signal
// follows, and the recursion ends there.
void CLocalLogWidget::SetCurrentPage(int page)
{
    m_state.resultPage = page;
    m_ui->stackedWidget->setCurrentIndex(page);
    if (page == ClientTablePage)
        m_ui->m_pClient->setChecked(true);
}

void CLocalLogWidget::ShowResultPage() { SetCurrentPage(m_state.resultPage); }

bool CLocalLogWidget::IsLogListShown() const { return m_ui->stackedWidget->currentIndex() != MessagePage; }

void CLocalLogWidget::OnStateChanged(bool client)
{
    // The state goes first, because ShowResultPage reads the page to show from it.
    SelectTab(m_state, client);
    m_ui->m_pLblInfo->setText(client ? tr("Client Log Lists") : tr("Server Log Lists"));
    m_ui->pServerWidget->setVisible(!client);
    ShowResultPage();
    m_ui->pFilterFrame->SetFilterMode(client ? 0 : 1);
}

void CLocalLogWidget::Notice(const QString& text)
{
    UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(text, this, false);
}

// Appends to ids and leaves them as they are when there is no user configuration or no current
// user. The users are reduced to ID and role, which is what ValidUserIDs decides on.
void CLocalLogWidget::GetValidUserID(std::vector<int>& ids)
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    orka6300::CUser* current = users != nullptr ? users->GetCurrentUser() : nullptr;
    if (current == nullptr)
        return;
    std::vector<orka6300::CUser*> list;
    users->GetUserList(list);
    std::vector<LogUser> plain;
    for (orka6300::CUser* user : list)
        if (user != nullptr)
            plain.push_back({user->GetID(), user->GetRole()});
    const LogUser me{current->GetID(), current->GetRole()};
    const std::vector<int> valid = ValidUserIDs(plain, &me);
    ids.insert(ids.end(), valid.begin(), valid.end());
}

void CLocalLogWidget::GetDeviceIDAndCategory(int kind, int& id, int& category)
{
    // Both are reset first, so each early return leaves -1 in them.
    id = category = -1;
    const QModelIndex index = m_ui->m_pServerView->currentIndex();
    const DeviceKind device = DeviceKindOf(kind);
    if (!index.isValid() || device.searcher == LogSearcher::None)
        return;
    // The kind decides which role holds the ID. A row without a value in that role yields 0, not
    // -1.
    id = static_cast<int>(index.data(device.idRole).toUInt());
    category = device.category;
}

void CLocalLogWidget::on_pSearchBtn_clicked()
{
    const QDateTime start = m_ui->pStartTime->dateTime();
    const QDateTime end = m_ui->pEndTime->dateTime();
    const std::int64_t s = start.toSecsSinceEpoch();
    const std::int64_t e = end.toSecsSinceEpoch();
    // The range is checked in whole seconds before anything is cleared, so a refused one leaves
    // the shown rows alone. For the day set by ResetPage, 00:00:00 to 23:59:59, the two ends lie
    // 86399 seconds apart if the clocks do not change.
    const RangeCheck check = CheckLogRange(s, e);
    if (check != RangeCheck::Accepted) {
        Notice(RangeRefusalText(check));
        return;
    }
    if (m_state.clientTab) {
        SearchClientLogs(s, e);
        return;
    }
    // The client branch writes its own operation log row. Here true means that the search was run,
    // also if it was cancelled on the way.
    if (SearchDeviceLogs(s, e))
        if (CPublicClientController* controller = Controller())
            controller->WriteOtherLog(LogSearchLog);
}

void CLocalLogWidget::SearchClientLogs(std::int64_t start, std::int64_t end)
{
    m_ui->pFilterFrame->ClearClientAnalysis();
    m_ui->m_pClientDispArea->Clear();
    m_ui->m_pClientDispArea->StartSearch();
    emit SignalInitClientPageCtrl(1, 0, true);
    // The same thread object serves each client search, so its condition must not be replaced
    // while a run may still read it.
    if (m_clientThread.isRunning())
        return;
    std::vector<int> ids;
    GetValidUserID(ids);
    m_clientThread.SetSearchCondition(start, end, ids);
    RunSearch(LogSearcher::Client);
    if (CPublicClientController* controller = Controller())
        controller->WriteOtherLog(LogSearchLog);
}

bool CLocalLogWidget::SearchDeviceLogs(std::int64_t start, std::int64_t end)
{
    // The two refusals below come before any clearing: without a device selected, the last result
    // stays on the page.
    const QModelIndex index = m_ui->m_pServerView->currentIndex();
    if (!index.isValid()) {
        Notice(tr("Please select a device."));
        return false;
    }
    if (index.data(kGroupNodeRole).toInt() == kGroupNodeValue) {
        Notice(tr("Do not support group search."));
        return false;
    }
    m_ui->pFilterFrame->ClearDeviceAnalysis();
    m_ui->m_pServerDispArea->Clear();
    m_ui->m_pServerDispArea->StartSearch();
    emit SignalInitServerPageCtrl(1, 0, true);
    // Kept for OnIncompleteSeconds, which names the device when the thread reports back.
    m_searchedDevice = index.data().toString();
    // A note left from the last search would otherwise be joined to this search's outcome in
    // OnSetErrorMsgToView.
    ShowSearchNote(QString());
    const SdkTime from = TimeTToSdkTime(start);
    const SdkTime to = TimeTToSdkTime(end);
    const int kind = index.data(kDeviceKindRole).toInt();
    int id = -1, category = -1;
    GetDeviceIDAndCategory(kind, id, category);
    CPublicClientController* controller = Controller();
    // No controller and no such device end the same way: a null device, and no search.
    orka6300::IAbstractDevice* device = controller != nullptr ? controller->GetIDeviceByID(id, category) : nullptr;
    if (device == nullptr)
        return false;
    const int loginID = device->GetLoginID();
    // What a device's finds have shown is kept while the client runs, also
    // across its logins; a device replaced under the same entry starts afresh.
    const QString key =
        QStringLiteral("%1/%2/%3").arg(category).arg(id).arg(QString::fromStdString(device->GetSerialNo()));
    if (DeviceKindOf(kind).searcher == LogSearcher::Matrix) {
        MatrixLogSelector selector{};
        selector.bySearchCondition = 0;
        // BoardNumber gives -1 for a device that has no device record.
        selector.bySlotNum = MatrixSlot(category, BoardNumber(device));
        if (m_matrixThread.isRunning())
            return false;
        // The selector and the times are locals passed by address. They outlive the search,
        // because RunSearch returns only after the thread has ended. For category 2, ID 7 and
        // serial number S1 the key reads 2/7/S1.
        m_matrixThread.SetSearchCondition(loginID, &selector, &from, &to, key);
        RunSearch(LogSearcher::Matrix);
        return true;
    }
    if (m_deviceThread.isRunning())
        return false;
    m_deviceThread.SetSearchCondition(loginID, &from, &to, key);
    RunSearch(LogSearcher::Device);
    return true;
}

// Gives null for None, so a caller that may hold None has to check. The switch has no default,
// which lets the compiler warn about a searcher added later.
CLogSearchThreadBase* CLocalLogWidget::ThreadOf(LogSearcher searcher)
{
    switch (searcher) {
    case LogSearcher::Client:
        return &m_clientThread;
    case LogSearcher::Device:
        return &m_deviceThread;
    case LogSearcher::Matrix:
        return &m_matrixThread;
    case LogSearcher::None:
        break;
    }
    return nullptr;
}

// Blocks its caller until the search is over, but the dialog's event loop goes on delivering the
// posted batches to customEvent. Without that loop no rows would be added and the thread would not
// be woken.
void CLocalLogWidget::RunSearch(LogSearcher searcher)
{
    CLogSearchThreadBase* thread = ThreadOf(searcher);
    OrkaGUIToolkit::ChaseDialog dialog(this, QString::fromLatin1(kLoadingPicture), tr("Processing..."), false);
    dialog.SetCancleBtnBehavior(false);
    connect(&dialog, &OrkaGUIToolkit::CBaseDialog::SignalClickedCancleBtn, this, &CLocalLogWidget::OnCancelFindLog);
    // The memory warning stops this search only: connected for its time.
    QList<QMetaObject::Connection> during;
    if (UiDataController::CSystemStatusMonitor* monitor = UiDataController::CSystemStatusMonitor::Instance()) {
        // Connected ahead of the dialog's slot, so that the thread is stopped and waited for
        // before the dialog closes.
        during << connect(monitor, &UiDataController::CSystemStatusMonitor::SignalMemoryNotEnough, this,
                          &CLocalLogWidget::OnAutoClose);
        during << connect(monitor, &UiDataController::CSystemStatusMonitor::SignalMemoryNotEnough, &dialog,
                          &OrkaGUIToolkit::ChaseDialog::OnImmediatelyStopChase);
    }
    // Given as a string, the signal is looked up at run time in the class of the actual thread
    // object, whichever of the three it is. A misspelt name would show up just as a run-time
    // warning.
    const char* over = SIGNAL(SignalOver());
    // At the normal end this waits for the thread to leave its run function before the dialog
    // closes.
    during << connect(thread, over, this, SLOT(OnCancelFindLog()));
    during << connect(thread, over, &dialog, SLOT(OnImmediatelyStopChase()));
    // Before the start, so that the first batch already finds its search in the state; TakeBatch
    // would otherwise give None and the rows would be dropped.
    SearchStarted(m_state, searcher);
    if (thread->StartSearch())
        dialog.exec();
    // The page and the threads outlive this call. Connections left in place would pile up with
    // each search, and a later memory warning would reach OnAutoClose with no search running.
    for (const QMetaObject::Connection& connection : during)
        disconnect(connection);
    // A search ended early (a memory warning, Cancel) is stopped and waited for.
    if (thread->isRunning()) {
        thread->StopSearch();
        thread->wait();
    }
    // Comes after the wait, as OnCancelFindLog finds the thread through the state. Batches still
    // in the event queue are dropped from here on.
    SearchEnded(m_state);
}

// Reached from the Cancel button, from the thread's end and from OnAutoClose. A repeated call does
// little, since wait returns at once for a finished thread. The GUI thread handles no events
// during the wait, so StopSearch has to release a thread that is waiting for WakeUp.
void CLocalLogWidget::OnCancelFindLog()
{
    CLogSearchThreadBase* thread = ThreadOf(m_state.running);
    if (thread == nullptr)
        return;
    thread->StopSearch();
    thread->wait();
}

void CLocalLogWidget::OnAutoClose()
{
    // Marked before the stop, because ShowOutcome judges whatever is reported afterwards by this
    // state.
    SearchStoppedForMemory(m_state);
    OnCancelFindLog();
    emit SignalMemError();
}

void CLocalLogWidget::OnMemError() { OnSetErrorMsgToView(ErrorMsg::MemoryShort); }

// The event carries bare pointers and does not free them: customEvent either hands them to the
// table or deletes them. The two counts are not used.
void CLocalLogWidget::OnSetInfoToView(QList<CTreeViewItem*> rows, int, int)
{
    // Added from the event loop, not inside this slot.
    QCoreApplication::postEvent(this, new RemoteLogEvent(rows));
}

void CLocalLogWidget::OnSetClientRecords(ClientLogBatchPtr rows, int, int)
{
    // postEvent takes over the event and deletes it after delivery, so it has to come from the
    // heap.
    QCoreApplication::postEvent(this, new ClientRecordsEvent(std::move(rows)));
}

// Adds one batch to its table and wakes the thread that sent it. Client records, item rows and
// foreign events are told apart by class; the last go on to the base class.
void CLocalLogWidget::customEvent(QEvent* event)
{
    if (auto* records = dynamic_cast<ClientRecordsEvent*>(event)) {
        TakeLogRows(records->Batch());
        // A batch not of the search this page runs (or late after its end) goes with its event.
        const LogSearcher wake = TakeBatch(m_state, true);
        if (wake == LogSearcher::None || records->Batch() == nullptr)
            return;
        ShowResultPage();
        m_ui->pFilterFrame->SetFilterMode(0);
        m_pClientModel->Append(std::move(*records->Batch()));
        // The records went straight into the source model, so the view is told of them separately.
        // The device rows go through AddItems instead.
        m_pClientView->SourceRowsAdded();
        // Last, so that the thread goes on once its rows are in the table and does not run ahead
        // of the page.
        ThreadOf(wake)->WakeUp();
        return;
    }
    QList<CTreeViewItem*> rows;
    bool client = false;
    if (!LogEventRows(event, rows, client)) {
        Orka6300::CBaseFrame::customEvent(event);
        return;
    }
    TakeLogRows(rows);
    // Client rows come as records: item rows of that kind are nobody's.
    const LogSearcher wake = client ? LogSearcher::None : TakeBatch(m_state, false);
    if (wake == LogSearcher::None) {
        // Not of the search this page runs (or late after its end): nobody owns the rows.
        qDeleteAll(rows);
        return;
    }
    ShowResultPage();
    m_ui->pFilterFrame->SetFilterMode(1);
    // The table takes the items over here, which is why this path does not delete them.
    m_ui->m_pServerDispArea->AddItems(rows);
    ThreadOf(wake)->WakeUp();
}

void CLocalLogWidget::OnIncompleteSeconds(const QStringList& seconds)
{
    ShowSearchNote(IncompleteSecondsText(m_searchedDevice, seconds));
    // Read back from the label, so that the notice and the note above the rows have the same
    // wording.
    Notice(m_ui->m_pLblIncomplete->text());
}

// Above the rows it concerns, whole, until the next device search; not an
// event, which would outlive the search in the event strip.
void CLocalLogWidget::ShowSearchNote(const QString& text)
{
    // The label is also the store of the note: OnSetErrorMsgToView takes an empty text to mean
    // that there is none.
    m_ui->m_pLblIncomplete->setText(text);
    m_ui->m_pLblIncomplete->setVisible(!text.isEmpty());
}

// ShowOutcome picks one of four ways: nothing, a corner notice, a notice that also stays above the
// device rows, or the message table in place of the rows.
void CLocalLogWidget::OnSetErrorMsgToView(ErrorMsg::Type type)
{
    const OutcomeShow show = ShowOutcome(m_state, type);
    if (show == OutcomeShow::Nothing)
        return;
    if (show == OutcomeShow::Notice || show == OutcomeShow::AboveRows) {
        // Before what the device search noted of its seconds, if anything.
        const QString note = m_ui->m_pLblIncomplete->text();
        // On the server tab an outcome A with a note B becomes A, a line break, then B. On the
        // client tab the note is left out, as it belongs to a device search.
        const bool server = !m_state.clientTab;
        const QString text =
            server && !note.isEmpty() ? SearchOutcomeText(type) + QLatin1Char('\n') + note : SearchOutcomeText(type);
        if (show == OutcomeShow::AboveRows && server)
            ShowSearchNote(text);
        Notice(text);
        return;
    }
    ShowResultPage();
    // Going through zero rows removes the old item, so the message starts on a fresh row. The
    // table owns the item set below.
    m_ui->m_pMsgView->setRowCount(0);
    m_ui->m_pMsgView->setRowCount(1);
    m_ui->m_pMsgView->setItem(0, 0,
                              new QTableWidgetItem(QIcon(QString::fromLatin1(kMessageIcon)), SearchOutcomeText(type)));
    // The message replaces the rows, so the analysis of the current tab goes as well.
    if (m_state.clientTab)
        m_ui->pFilterFrame->ClearClientAnalysis();
    else
        m_ui->pFilterFrame->ClearDeviceAnalysis();
}

// Works on the source model, so it covers the rows of all batches and not just the page in view.
void CLocalLogWidget::OnProcessClientLog() { m_ui->pFilterFrame->StartClientAnalysis(*m_pClientModel); }

void CLocalLogWidget::OnProcessServerLog() { m_ui->pFilterFrame->StartDeviceAnalysis(*m_pServerModel); }

void CLocalLogWidget::OnFilterClient(bool keyword)
{
    ApplyLogFilter(*m_ui->pFilterFrame, *m_ui->m_pClientDispArea, true, keyword);
}

void CLocalLogWidget::OnFilterServer(bool keyword)
{
    ApplyLogFilter(*m_ui->pFilterFrame, *m_ui->m_pServerDispArea, false, keyword);
}

void CLocalLogWidget::on_pFilterBtn_clicked()
{
    // Shows the frame whatever its state, unlike the toggle below; the flag is set too, so that
    // the next toggle hides it.
    m_ui->pFilterFrame->show();
    m_state.filterShown = true;
    SetShowHideBtnStyle(true);
}

void CLocalLogWidget::on_pShowHideBtn_clicked()
{
    m_state.filterShown = !m_state.filterShown;
    m_ui->pFilterFrame->setVisible(m_state.filterShown);
    SetShowHideBtnStyle(m_state.filterShown);
}

void CLocalLogWidget::SetShowHideBtnStyle(bool shown) { SetShowHideStyle(m_ui->pCtrlWidget, shown); }

void CLocalLogWidget::on_pBackupBtn_clicked()
{
    CLogDisplayCtrl* table = m_state.clientTab ? m_ui->m_pClientDispArea : m_ui->m_pServerDispArea;
    // Rows may still be in the table while the message page covers it; they are not offered for
    // backup then.
    if (!IsLogListShown() || !CanBackup(m_state, table->TopLevelItemCount())) {
        TellBackup(tr("No log to backup."));
        return;
    }
    CLogBackup dialog(this);
    connect(&dialog, &CLogBackup::SignalAccepted, this, &CLocalLogWidget::OnBackUp);
    dialog.exec();
}

// Runs the writer thread behind a wait dialog and reports its result once it has ended. An empty
// path ends it without a message.
void CLocalLogWidget::OnBackUp(const QString& chosen)
{
    if (chosen.isEmpty())
        return;
    const QString path = LogBackupPath(chosen);
    const bool client = m_state.clientTab;
    // The writer reads the rows of the source model in the view's order (the
    // view's own mapping is the GUI thread's); the wait dialog keeps them.
    OrkaGUIToolkit::CFilterTreeView* view = client ? m_pClientView : m_pServerView;
    OrkaGUIToolkit::ChaseDialog dialog(this, QString::fromLatin1(kLoadingPicture), tr("Writing..."), false);
    dialog.SetCancleBtnBehavior(false);
    std::unique_ptr<CLogWriteThread> writer(client ? new CLogWriteThread : new CRemoteLogWriteThread);
    writer->SetWriteParam(path, view->GetSourceModel(), ViewOrder(*view->GetModelNoPageInfo()));
    // The end only closes the wait dialog: a writer done before the dialog
    // would show leaves its signal for a dialog that is gone.
    connect(writer.get(), &CLogWriteThread::SignalSendWriteOver, &dialog,
            &OrkaGUIToolkit::ChaseDialog::OnImmediatelyStopChase);
    // Set before the start, so that a ResetPage coming in through the dialog's event loop finds
    // the writer and waits for it.
    m_pWriter = writer.get();
    writer->start(QThread::InheritPriority);
    if (writer->isRunning())
        dialog.exec();
    // Needed however the dialog closed: the result is final once the thread has ended, and
    // destroying a running QThread aborts the program.
    writer->wait();
    // Cleared before the unique_ptr deletes the writer, or ResetPage would wait on a dangling
    // pointer.
    m_pWriter = nullptr;
    const int result = writer->Result();
    TellBackupResult(result, writer->Path(), writer->Error());
    // Only a backup made is an operation done.
    if (result != LogBackupWritten)
        return;
    if (CPublicClientController* controller = Controller())
        controller->WriteOtherLog(LogBackupLog);
}

void CLocalLogWidget::TellBackupResult(int result, const QString& path, int error)
{
    // A written backup is told with this text alone; for another result the cause is added. With
    // an error number of 0 the cause reads as the system's text for EIO, while the number passed
    // along stays 0.
    QString text = BackupResultText(result);
    if (result != LogBackupWritten) {
        // Why, and what to do: the cause the write met.
        text += QLatin1Char(' ') + UiDataController::StorageFailureText(
                                       tr("File:"), QFile::encodeName(path).toStdString(),
                                       orka6300::StoreFailure{0, error, std::strerror(error != 0 ? error : EIO)},
                                       tr("back up again"));
    }
    TellBackup(text);
}

void CLocalLogWidget::TellBackup(const QString& text)
{
    // An event too: the next notice soon replaces the corner's.
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(text, this);
}

void CLocalLogWidget::OnClickAction(const QModelIndex&) {}

// Wide enough for the headers and the usual texts ("Motion Detection Alarm",
// "Information") at the default window size; longer ones are cut with a tool tip.
void CLocalLogWidget::OnReSetClientColumnWidth()
{
    // One width for each header, in the same order; together they come to 1560, with the last and
    // widest for the comment.
    SetLogColumnWidths(m_pClientView, {150, 80, 120, 170, 120, 120, 120, 120, 80, 80, 400});
}

void CLocalLogWidget::OnReSetServerColumnWidth()
{
    SetLogColumnWidths(m_pServerView, {150, 100, 160, 120, 120, 150, 120, 480});
}

// Builds a new device tree and swaps it in. The view then has no current row, so a device has to
// be selected again before the next search.
void CLocalLogWidget::OnLoadDeviceModel()
{
    auto* model = new CRemoteDeviceModel(this);
    QAbstractItemModel* old = m_ui->m_pServerView->model();
    m_ui->m_pServerView->setModel(model);
    // setModel does not delete the model it replaces. One made here has the page as parent and
    // would stay until the page goes; a model with another parent is left to its owner.
    if (old != nullptr && old->parent() == this)
        old->deleteLater();
    m_ui->m_pServerView->setHeaderHidden(true);
    // With an empty model the index is invalid and expand does nothing.
    m_ui->m_pServerView->expand(model->index(0, 0));
}

void CLocalLogWidget::resizeEvent(QResizeEvent* event)
{
    Orka6300::CBaseFrame::resizeEvent(event);
    // The rest of the page takes 342 of the height: at 900 the device list gets 558, and at 300 it
    // gets 0 instead of a negative height.
    m_ui->pServerWidget->setFixedHeight(qMax(0, event->size().height() - 342));
}
