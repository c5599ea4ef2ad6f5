/*
 * Shows saved log files: a chosen or dropped path reaches OnComboBoxChanged, which has
 * ReadChosenFile parse it on a worker thread and then has LoadRows feed the rows to the client or
 * device table. The worker leaves its findings in members that the window's thread reads once the
 * wait is over. Rows are raw pointers owned by m_rows, then by LoadRows, then by the table that
 * takes them. Events keep running between slices, so a second file can be chosen during a
 * hand-over; comparing m_load with a saved copy is how the older one notices and stops.
 */
#include "ui/LocalLog/LoadLogFile.h"
#include "ui_LoadLogFile.h"

#include "ui/LocalLog/Widgets/MoreConditionDlg.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QPointer>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "pictures/Dialog.h"
#include "pictures/Icon.h"
#include "ui/LocalLog/LogEvents.h"
#include "ui/LocalLog/LogTableSetup.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"
#include "ui/LocalLog/State/LogBackupFormat.h"
#include "ui/LocalLog/State/LogSearchPageState.h"

using namespace LocalLogState;
using OrkaGUIToolkit::CTreeViewItem;

namespace {

const char kLoadingPicture[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

// Returned by reference so that SetSlicePause can change it for later slices. The pause also
// follows the last slice: three slices at 500 ms add 1.5 seconds.
int& SlicePause()
{
    static int ms = 500;
    return ms;
}

// A QPointer turns null when the dialog is destroyed, for instance along with its parent, so
// ShowViewer then makes a new one instead of using a dangling pointer.
QPointer<LoadLogFile>& TheViewer()
{
    static QPointer<LoadLogFile> viewer;
    return viewer;
}

// Builds one row on the heap; the caller owns it. Texts are placed by index, so their order must
// match the headers set in InitModels. Column 9 is the client table's "Operation" column, which
// also carries the picture and the ids for finding it; an id that is not a number becomes 0.
CTreeViewItem* RowItem(const LogBackupRow& row, bool client)
{
    auto* item = new CTreeViewItem;
    for (int column = 0; column < row.texts.size(); ++column)
        item->SetData(column, Qt::DisplayRole, row.texts.at(column));
    if (client && row.pixmap.isValid()) {
        item->SetData(9, PixmapRole, row.pixmap);
        item->SetData(9, ClipFileIdRole, row.clipFileId.toUInt());
        item->SetData(9, CaptureIdRole, row.captureId.toUInt());
    }
    return item;
}

} // namespace

// The two views must be fetched after setupUi and before InitModels, which attaches the models to
// them. The local log table is the one left visible, in line with m_client starting as true.
LoadLogFile::LoadLogFile(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, false, true, true, false, true), m_ui(new Ui::CLoadLogFileUi)
{
    setAcceptDrops(true);
    resize(800, 600);
    GetCloseBtn()->show();
    SetCancelBtnVisible(false);
    SetTitle(tr("Log File"));
    setModal(false);
    m_ui->setupUi(GetSetUpUiWidget());
    m_ui->pCBox->SetFileMode(QFileDialog::ExistingFile);
    m_ui->pCBox->SetTitle(tr("Open Log File"));
    m_ui->pCBox->SetFilter(QStringLiteral("Log Files (*.xml)"));
    m_pClientView = m_ui->pViewLog->GetTreeView();
    m_pServerView = m_ui->m_pViewRemoteLog->GetTreeView();
    m_ui->pViewLog->setAcceptDrops(true);
    m_ui->m_pViewRemoteLog->setAcceptDrops(true);
    m_ui->widget->setAcceptDrops(true);
    m_ui->m_pViewRemoteLog->hide();
    InitModels();
    m_ui->m_plabelLogType->clear();
    // m_filterShown starts as true, so this toggle hides the filter bar and sets the button's
    // style to match. The button stays disabled until LoadRows has a file to show.
    OnBtnClicked();
    m_ui->pShowHideBtn->setEnabled(false);
    connect(m_ui->pShowHideBtn, &QPushButton::clicked, this, &LoadLogFile::OnBtnClicked);
    connect(m_ui->pFilterFrame, &CFilterFrame::SignalFilterClient, this, &LoadLogFile::OnFilterClient);
    connect(m_ui->pFilterFrame, &CFilterFrame::SignalFilterServer, this, &LoadLogFile::OnFilterServer);
}

LoadLogFile::~LoadLogFile() { m_rows.clear(); }

// The parent matters just when a viewer is made; later calls raise the existing one under its
// first parent.
void LoadLogFile::ShowViewer(QWidget* parent)
{
    if (TheViewer().isNull())
        TheViewer() = new LoadLogFile(parent);
    OrkaGUIToolkit::ShowActivated(TheViewer());
}

LoadLogFile* LoadLogFile::Viewer() { return TheViewer().data(); }

void LoadLogFile::SetSlicePause(int ms) { SlicePause() = ms; }

// Each header list and its width list must stay equally long and in the same order: 11 columns for
// client logs, 8 for device logs.
void LoadLogFile::InitModels()
{
    m_pClientModel = new OrkaGUIToolkit::CTreeViewModel(this);
    SetLogHeaders(m_pClientModel, {tr("Operation time"), tr("User Name"), tr("Log Type"), tr("Log Description"),
                                   tr("Server Name"), tr("Server Type"), tr("Group Name"), tr("Object Name"),
                                   tr("Object Type"), tr("Operation"), tr("Comment")});
    m_pClientView->SetSourceModel(m_pClientModel);
    SetLogColumnWidths(m_pClientView, {150, 120, 100, 120, 120, 120, 120, 120, 80, 80, 400});
    // Every choice loads, the same path again too (its file may have changed).
    connect(m_ui->pCBox, &OrkaGUIToolkit::CPathComboBox::SignalPathChanged, this, &LoadLogFile::OnComboBoxChanged);
    m_pServerModel = new OrkaGUIToolkit::CTreeViewModel(this);
    SetLogHeaders(m_pServerModel,
                  {tr("Operation time"), tr("Major Type"), tr("Minor Type"), tr("Remote Operator"),
                   tr("Local Operator"), tr("Remote Host Address"), tr("Channel Name"), tr("Description")});
    m_pServerView->SetSourceModel(m_pServerModel);
    SetLogColumnWidths(m_pServerView, {150, 80, 120, 120, 120, 150, 150, 100});
}

void LoadLogFile::OnComboBoxChanged(const QString& path)
{
    // A hand-over of the previous file still running gives up from here on.
    ++m_load;
    m_ui->pViewLog->Clear();
    m_ui->m_pViewRemoteLog->Clear();
    if (path.isEmpty())
        return;
    // Stored in a member because the worker method takes no arguments and reads the path from
    // there.
    m_path = path;
    // The file is checked, its kind found and its rows read on a worker
    // thread: a file of any size or shape leaves the window responsive, and
    // Cancel ends the reading.
    m_cancel = false;
    // The watcher is shared, so the cancel connection lasts for this one wait; left in place, a
    // later wait's Cancel would set this viewer's flag too.
    OrkaGUIToolkit::CWaitWatcher* watcher = OrkaGUIToolkit::CWaitWatcher::Instance();
    const QMetaObject::Connection cancel =
        connect(watcher, &OrkaGUIToolkit::CWaitWatcher::SignalCancelRequested, this, [this] { m_cancel = true; });
    watcher->RunPageWorkerInWaitDialog(this, &LoadLogFile::ReadChosenFile, this, QString::fromLatin1(kLoadingPicture),
                                       tr("Processing..."), false);
    disconnect(cancel);
    // A cancelled read ends without a message, and the tables stay empty as cleared above.
    if (m_fault == LogFileRead::Cancelled)
        return;
    const QString refusal = FileRefusal();
    if (!refusal.isEmpty()) {
        // No table will take these rows, so they are freed here.
        qDeleteAll(m_rows);
        m_rows.clear();
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(tr("Error"), refusal, this);
        return;
    }
    const bool client = m_kind == LogFileKind::Client;
    m_ui->m_plabelLogType->setText(client ? tr("Local Log") : tr("Remote Log"));
    m_ui->pViewLog->setVisible(client);
    m_ui->m_pViewRemoteLog->setVisible(!client);
    // Taken before LoadRows because a file chosen during its pauses replaces m_damage. Without the
    // comparison below, this call could report the newer file's damage as its own.
    const std::uint64_t load = m_load;
    LoadRows(client);
    if (load == m_load && m_damage.damaged)
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(tr("Error"), DamageText(), this);
}

// Faults in opening or decoding come first, then a file of no known kind, reported as damaged or
// as not a log. A damaged file whose kind was found is not refused: its rows are loaded, and
// OnComboBoxChanged reports the damage afterwards.
QString LoadLogFile::FileRefusal() const
{
    switch (m_fault) {
    case LogFileRead::Missing:
        return tr("The file does not exist.");
    case LogFileRead::NotRegular:
        return tr("The file is not a regular file.");
    case LogFileRead::Unreadable:
        return tr("The file cannot be read: %1").arg(m_reason);
    case LogFileRead::ForeignEncoding:
        return tr("The file is in the encoding %1: log files are read in UTF-8 or UTF-16 only.").arg(m_reason);
    case LogFileRead::MismatchedEncoding:
        return tr("The file declares the encoding %1, which it is not written in.").arg(m_reason);
    case LogFileRead::UnreadableDeclaration:
        return tr("The file's XML declaration does not end within its first %1 bytes.").arg(kLogFileDeclarationWindow);
    default:
        break;
    }
    if (m_kind != LogFileKind::None)
        return QString();
    return m_damage.damaged ? DamageText() : tr("Log File is not match!");
}

QString LoadLogFile::DamageText() const
{
    // Too many attributes is a limit of this reader, so it gets its own wording in place of the
    // parser's reason.
    const QString what =
        m_damage.crowded ? tr("an element with more than %1 attributes").arg(kMaxLogFileAttributes) : m_damage.reason;
    const QString where = m_damage.column > 0 ? tr("line %1, column %2").arg(m_damage.line).arg(m_damage.column)
                                              : tr("line %1").arg(m_damage.line);
    if (m_kind == LogFileKind::None)
        return tr("The file is damaged at %1 (%2).").arg(where, what);
    // The count comes from m_readRows because LoadRows has emptied m_rows by the time this is
    // shown. Passing both texts to one arg call replaces them in a single pass, so a percent sign
    // in the reason is not taken for a placeholder.
    return tr("The file is damaged at %1 (%2): the %n rows before it are shown.", nullptr, m_readRows).arg(where, what);
}

void LoadLogFile::LoadRows(bool client)
{
    const std::uint64_t load = m_load;
    m_ui->pShowHideBtn->setEnabled(true);
    if (client)
        m_ui->pFilterFrame->ClearClientAnalysis();
    else
        m_ui->pFilterFrame->ClearDeviceAnalysis();
    m_ui->pFilterFrame->SetFilterMode(client ? 0 : 1);
    CLogDisplayCtrl* table = client ? m_ui->pViewLog : m_ui->m_pViewRemoteLog;
    table->Clear();
    table->StartSearch();
    // Set before the first slice, so that rows arriving through customEvent during the pauses are
    // already matched against the new kind.
    m_client = client;
    // The pointers move to a local list because a file chosen during a pause refills m_rows; this
    // hand-over must neither lose its own rows nor touch the newer ones.
    const QList<CTreeViewItem*> rows = m_rows;
    m_rows.clear();
    for (const RowSlice& slice : ViewerSlices(rows.size())) {
        if (load != m_load) {
            // Another file was chosen meanwhile and cleared the tables: the
            // rows not yet handed over are nobody's.
            qDeleteAll(rows.mid(slice.begin));
            return;
        }
        // The table owns the items from here on, which is why giving up frees only those from the
        // current slice onward. A slice from 100 to 200 passes rows 100 to 199.
        table->AddItems(rows.mid(slice.begin, slice.end - slice.begin));
        OrkaGUIToolkit::qWait(SlicePause());
    }
    // The check in the loop comes before each slice, so a choice made during the last pause is
    // caught here. Going on would start the analysis on a table that now belongs to the newer
    // file.
    if (load != m_load)
        return;
    const QAbstractItemModel& shown = *table->GetTreeView()->GetSourceModel();
    if (client)
        m_ui->pFilterFrame->StartClientAnalysis(shown);
    else
        m_ui->pFilterFrame->StartDeviceAnalysis(shown);
    (client ? m_pClientView : m_pServerView)->EndSearch();
}

// Works on members and new items and touches no widget, since widgets belong to the window's
// thread. The address of m_cancel goes to the reader, so Cancel takes effect while it runs.
void LoadLogFile::ReadChosenFile()
{
    LogFileRead read = ReadLogFile(m_path, &m_cancel);
    m_fault = read.fault;
    m_reason = read.reason;
    m_kind = read.kind;
    m_damage = read.damage;
    // Kept apart from m_rows, whose pointers are soon handed over, so that DamageText can still
    // give the number.
    m_readRows = read.rows.size();
    m_rows.clear();
    m_rows.reserve(read.rows.size());
    const bool client = read.kind == LogFileKind::Client;
    for (const LogBackupRow& row : read.rows)
        m_rows << RowItem(row, client);
}

// Also called once by the constructor, so the initial value of m_filterShown is the opposite of
// what the user first sees.
void LoadLogFile::OnBtnClicked()
{
    m_filterShown = !m_filterShown;
    m_ui->pFilterFrame->setVisible(m_filterShown);
    SetShowHideBtnStyle(m_filterShown);
}

void LoadLogFile::SetShowHideBtnStyle(bool shown) { SetShowHideStyle(m_ui->pCtrlWidget, shown); }

void LoadLogFile::OnFilterClient(bool keyword) { ApplyLogFilter(*m_ui->pFilterFrame, *m_ui->pViewLog, true, keyword); }

void LoadLogFile::OnFilterServer(bool keyword)
{
    ApplyLogFilter(*m_ui->pFilterFrame, *m_ui->m_pViewRemoteLog, false, keyword);
}

// Qt delivers a drop only where the drag was accepted, so both steps test for files in the same
// way. Drags without files go on to the base dialog.
bool LoadLogFile::event(QEvent* event)
{
    if (event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (OrkaGUIToolkit::GetDragFiles(drag->mimeData()).isEmpty())
            return OrkaGUIToolkit::CBaseDialog::event(event);
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = OrkaGUIToolkit::GetDragFiles(drop->mimeData());
        if (files.isEmpty())
            return OrkaGUIToolkit::CBaseDialog::event(event);
        drop->acceptProposedAction();
        // Each file opens in turn; the last stays open.
        for (const QString& file : files) {
            m_ui->pCBox->clear();
            m_ui->pCBox->SetPath(file);
        }
        return true;
    }
    return OrkaGUIToolkit::CBaseDialog::event(event);
}

// Rows taken out of an event belong to this method, so each path must hand them over or free them.
// Device rows arriving while a client log is open, for example, are deleted.
void LoadLogFile::customEvent(QEvent* event)
{
    QList<CTreeViewItem*> rows;
    bool client = false;
    if (!LogEventRows(event, rows, client)) {
        OrkaGUIToolkit::CBaseDialog::customEvent(event);
        return;
    }
    // Only rows of the kind the open file holds join its table.
    if (client != m_client) {
        qDeleteAll(rows);
        return;
    }
    (m_client ? m_ui->pViewLog : m_ui->m_pViewRemoteLog)->AddItems(rows);
}
