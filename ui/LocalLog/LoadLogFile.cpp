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

int& SlicePause()
{
    static int ms = 500;
    return ms;
}

QPointer<LoadLogFile>& TheViewer()
{
    static QPointer<LoadLogFile> viewer;
    return viewer;
}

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
    OnBtnClicked();
    m_ui->pShowHideBtn->setEnabled(false);
    connect(m_ui->pShowHideBtn, &QPushButton::clicked, this, &LoadLogFile::OnBtnClicked);
    connect(m_ui->pFilterFrame, &CFilterFrame::SignalFilterClient, this, &LoadLogFile::OnFilterClient);
    connect(m_ui->pFilterFrame, &CFilterFrame::SignalFilterServer, this, &LoadLogFile::OnFilterServer);
}

LoadLogFile::~LoadLogFile() { m_rows.clear(); }

void LoadLogFile::ShowViewer(QWidget* parent)
{
    if (TheViewer().isNull())
        TheViewer() = new LoadLogFile(parent);
    TheViewer()->show();
    TheViewer()->raise();
    TheViewer()->activateWindow();
}

LoadLogFile* LoadLogFile::Viewer() { return TheViewer().data(); }

void LoadLogFile::SetSlicePause(int ms) { SlicePause() = ms; }

void LoadLogFile::InitModels()
{
    m_pClientModel = new OrkaGUIToolkit::CTreeViewModel(this);
    SetLogHeaders(m_pClientModel, {tr("Operation time"), tr("User Name"), tr("Log Type"), tr("Log Description"),
                                tr("Server Name"), tr("Server Type"), tr("Group Name"), tr("Object Name"),
                                tr("Object Type"), tr("Operation"), tr("Comment")});
    m_pClientView->SetSourceModel(m_pClientModel);
    SetLogColumnWidths(m_pClientView, {150, 120, 100, 120, 120, 120, 120, 120, 80, 80, 400});
    connect(m_ui->pCBox, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
            &LoadLogFile::OnComboBoxChanged);
    m_pServerModel = new OrkaGUIToolkit::CTreeViewModel(this);
    SetLogHeaders(m_pServerModel, {tr("Operation time"), tr("Major Type"), tr("Minor Type"), tr("Remote Operator"),
                                tr("Local Operator"), tr("Remote Host Address"), tr("Channel Name"),
                                tr("Description")});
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug("No file to read...");
        return;
    }
    const LogFileKind kind = DetectLogFileKind(file);
    file.close();
    if (kind == LogFileKind::None) {
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(tr("Error"), tr("Log File is not match!"), this);
        return;
    }
    const bool client = kind == LogFileKind::Client;
    m_ui->m_plabelLogType->setText(client ? tr("Local Log") : tr("Remote Log"));
    m_ui->pViewLog->setVisible(client);
    m_ui->m_pViewRemoteLog->setVisible(!client);
    m_path = path;
    LoadRows(client);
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
    m_client = client;
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, client ? &LoadLogFile::ReadLocalLogs : &LoadLogFile::ReadRemoteLogs, this,
        QString::fromLatin1(kLoadingPicture), tr("Processing..."), false);
    const QList<CTreeViewItem*> rows = m_rows;
    for (const RowSlice& slice : ViewerSlices(rows.size())) {
        if (load != m_load) {
            // Another file was chosen meanwhile and cleared the tables: the
            // rows not yet handed over are nobody's.
            qDeleteAll(rows.mid(slice.begin));
            return;
        }
        table->AddItems(rows.mid(slice.begin, slice.end - slice.begin));
        OrkaGUIToolkit::qWait(SlicePause());
    }
    if (load != m_load)
        return;
    if (client)
        m_ui->pFilterFrame->StartClientAnalysis(rows);
    else
        m_ui->pFilterFrame->StartDeviceAnalysis(rows);
    (client ? m_pClientView : m_pServerView)->EndSearch();
}

void LoadLogFile::ReadLocalLogs() { ReadRows(true); }

void LoadLogFile::ReadRemoteLogs() { ReadRows(false); }

void LoadLogFile::ReadRows(bool client)
{
    m_rows.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug("No file to read...");
        return;
    }
    const LogBackupRows rows = ReadLogBackup(file, client ? LogFileKind::Client : LogFileKind::Device);
    m_rows.reserve(rows.size());
    for (const LogBackupRow& row : rows)
        m_rows << RowItem(row, client);
}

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
            m_ui->pCBox->addItem(file);
        }
        return true;
    }
    return OrkaGUIToolkit::CBaseDialog::event(event);
}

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
