/*
 * Searches the local file index for a time span and a group or camera, and saves, deletes or mails
 * the selected thumbnails. RunSearch reads the span and the tree's choice, lets the given query
 * fill the records and empties the list; AddLabels then puts up the new thumbnails. Each operation
 * on a selection first calls SelectedIDs, which fills m_pSelectedModel, and then reads paths,
 * camera IDs and index rows through SelectedValue. Saving copies on a thread while a wait dialog
 * runs its own event loop; OnSaveAsFinished is delivered inside that loop and ends it.
 */
#include "ui/MainWindow/Title/DisplayWnd/BaseDisplayCtrl.h"
#include "ui_Explorer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>

#include "Base/DiskDriveUtil.h"
#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/PicDataModel.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/PicLabelList.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Widgets/SendEmailDlg.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Local/LocalFile.h"
#include "pictures/Dialog.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/State/LocalFileRules.h"
#include "ui/MainWindow/Title/DisplayWnd/CopyFileThread.h"

namespace {
const QSize kLabelSize(172, 120);
const char kWaitPicture[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";
} // namespace

// The Ui struct is copied, but it holds plain widget pointers, so this control and its creator
// work on the same widgets. Those must live as long as this control uses them.
CBaseDisplayCtrl::CBaseDisplayCtrl(const Ui::CExplorerUi& ui, QWidget* parent)
    : QFrame(parent), m_pPicModel(std::make_unique<OrkaGUIToolkit::CPicDataModel>()),
      m_pSelectedModel(std::make_unique<OrkaGUIToolkit::CPicDataModel>()), m_ui(std::make_unique<Ui::CExplorerUi>(ui))
{
    m_pPicList = new OrkaGUIToolkit::CPicLabelList(kLabelSize, this);
    m_pPicList->setObjectName(QStringLiteral("m_pPicList"));
    m_pPicList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_pPicList, 2, 0);
    m_pPicList->SetModel(m_pPicModel.get());
    connect(m_pPicList, &OrkaGUIToolkit::CPicLabelList::SignalSetPageInfo, this, &CBaseDisplayCtrl::OnSetPageInfo);
    connect(m_pPicList, &OrkaGUIToolkit::CPicLabelList::SignalLabelClicked, this, &CBaseDisplayCtrl::OnLabelClicked);
    connect(m_ui->pPageInfo, &OrkaGUIToolkit::CPageInfo::SignalShowPage, m_pPicList,
            &OrkaGUIToolkit::CPicLabelList::OnShowPage);
}

// Defined here because the unique_ptr members point to types the header only forward declares;
// deleting them needs the full definitions included above.
CBaseDisplayCtrl::~CBaseDisplayCtrl() = default;

// Null when there is no controller, so callers must test the result. The method shares its name
// with the namespace LocalFiles; before a :: the compiler ignores functions, so
// LocalFiles::CheckSearchSpan still finds the namespace.
orka6300::ILocalFile* CBaseDisplayCtrl::LocalFiles()
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller == nullptr ? nullptr : controller->GetLocalFile();
}

void CBaseDisplayCtrl::ShowNotice(const QString& text)
{
    UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(text, this, false);
}

void CBaseDisplayCtrl::ShowSaveNotice(const QString& text)
{
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(text, this);
}

void CBaseDisplayCtrl::OnSetPageInfo(unsigned int pageCount, unsigned int currentPage)
{
    m_ui->pPageInfo->SetPageInfo(pageCount);
    m_ui->pPageInfo->ShowSelectedPage(currentPage);
}

void CBaseDisplayCtrl::OnLabelClicked()
{
    // The comparison is exact: Ctrl alone keeps the selection, while no key, Shift, or Ctrl
    // together with Shift clears it.
    if (QApplication::keyboardModifiers() != Qt::ControlModifier)
        m_pPicList->SetNoSelectedPic();
}

void CBaseDisplayCtrl::OnSearch()
{
    m_pPicList->SetNoSelectedPic();
    SearchByTime();
}

void CBaseDisplayCtrl::ClearList()
{
    // The labels are deleted by the IDs that AddLabels kept, so the ID list may be cleared only
    // after this call.
    m_pPicList->DelPics(m_listPicIDs);
    m_listPicIDs.clear();
    m_ui->pPageInfo->HideAllPage();
}

QList<unsigned> CBaseDisplayCtrl::SelectedIDs() { return m_pPicList->GetSelectedPics(m_pSelectedModel.get()); }

QVariant CBaseDisplayCtrl::SelectedValue(unsigned id, int role) const
{
    return m_pSelectedModel->GetItem(id).GetData(role);
}

void CBaseDisplayCtrl::ResetDisplay(const QString& title)
{
    m_ui->m_plabelName->setText(title);
    ClearList();
    // The last day: a first search is inside the one-month limit.
    const QDate today = QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now()).date();
    m_ui->m_pEditStartDateTime->setDateTime(QDateTime(today, QTime(0, 0)));
    m_ui->m_pEditStopDateTime->setDateTime(LocalFiles::DayEnd(today));
    m_nFileCount = 0;
}

bool CBaseDisplayCtrl::RunSearch(const IndexQuery& query)
{
    std::int64_t begin = 0;
    std::int64_t end = 0;
    bool isGroup = false;
    int id = -1;
    if (!SearchTarget(begin, end, isGroup, id))
        return false;
    orka6300::ILocalFile* files = LocalFiles();
    // A missing index counts as zero files, yet the search still succeeds and empties the list. A
    // refused search has returned earlier, so the labels of the previous one stay.
    m_nFileCount = files != nullptr ? query(files, isGroup, id, begin, end) : 0;
    ClearList();
    return true;
}

bool CBaseDisplayCtrl::SearchTarget(std::int64_t& begin, std::int64_t& end, bool& isGroup, int& id)
{
    const QDateTime start = m_ui->m_pEditStartDateTime->dateTime();
    const QDateTime stop = m_ui->m_pEditStopDateTime->dateTime();
    switch (LocalFiles::CheckSearchSpan(start, stop)) {
    case LocalFiles::SpanCheck::StartAfterStop:
        ShowNotice(tr("The start time should be earlier than  end time."));
        return false;
    case LocalFiles::SpanCheck::LongerThanMonth:
        ShowNotice(tr("Only support the snapshot query within one month period."));
        return false;
    case LocalFiles::SpanCheck::Ok:
        break;
    }
    begin = start.toSecsSinceEpoch();
    end = stop.toSecsSinceEpoch();
    const QModelIndex index = m_ui->m_pGroupTreeViewWidget->CurrentIndex();
    auto* model = qobject_cast<UiDataController::CIGroupManagerModel*>(m_ui->m_pGroupTreeViewWidget->GetModel());
    if (!index.isValid() || model == nullptr) {
        ShowNotice(GetKind().noGroup);
        return false;
    }
    // The tree has groups at the top level and cameras below them, so a row without a parent is a
    // group. When the group or camera cannot be found, the ID is -1 and the search still goes on
    // with it.
    isGroup = !index.parent().isValid();
    if (isGroup) {
        orka6300::IGroup* group = model->GetGroup(index);
        id = group != nullptr ? group->GetID() : -1;
    } else {
        orka6300::ICamera* camera = model->GetCamera(index.data(UiDataController::CameraIDRole).toInt());
        id = camera != nullptr ? camera->GetID() : -1;
    }
    return true;
}

// Expects a list already emptied by ClearList: m_listPicIDs is overwritten, and the IDs of labels
// still shown would be lost for a later ClearList. With no paths nothing is touched.
int CBaseDisplayCtrl::AddLabels(const QStringList& paths, const QStringList& tips)
{
    if (paths.isEmpty())
        return -1;
    m_listPicIDs = m_pPicList->AddPics(paths);
    m_pPicList->SetLabelTips(tips);
    m_pPicList->ShowPage(1);
    return 0;
}

// ---- save as ----

bool CBaseDisplayCtrl::SaveSelected()
{
    const Kind& kind = GetKind();
    const QList<unsigned> ids = SelectedIDs();
    if (m_pSelectedModel->GetItemNum() < 1) {
        ShowNotice(kind.noSelection);
        return false;
    }
    CPublicClientController* controller = CPublicClientController::Instance();
    QList<LocalFiles::SelectedFile> files;
    for (unsigned id : ids)
        files << LocalFiles::SelectedFile{SelectedValue(id, CameraIDRole).toInt(),
                                          SelectedValue(id, FilePathRole).toString()};
    // Every camera of the selection is asked; a deleted camera has no right.
    auto hasRight = [this, controller, &kind](int cameraID) {
        orka6300::ICamera* camera = controller != nullptr ? controller->GetICameraByID(cameraID) : nullptr;
        return camera != nullptr &&
               controller->CheckCameraOperRight(kind.backupRight, cameraID, camera->GetName(), this, 1);
    };
    bool refused = false;
    const QStringList sources = LocalFiles::FilesWithRight(files, hasRight, refused);
    // A refusal does not end the save: the notice tells of the files left out, and the sources
    // that remain are still copied.
    if (refused)
        ShowNotice(kind.noRight);
    if (sources.isEmpty())
        return false;
    // The operation log is written when the copy reports files copied.
    return SaveFilesAs(sources, kind.isPicture, true);
}

// The space is checked before the overwrite question, so the operator is not asked about files the
// disk cannot take anyway. True means that the copy was run, not that it succeeded;
// OnSaveAsFinished reports that.
bool CBaseDisplayCtrl::SaveFilesAs(const QStringList& sources, bool isPicture, bool overwrite)
{
    QStringList destinations;
    if (!ChooseDestinations(sources, destinations, isPicture))
        return false;
    const std::uint64_t total = GetTotalSize(sources);
    // The space asked for is the full size of the sources, even where existing files will be
    // replaced. Any answer but 0 stops the save, so a failed query (3) is treated like too little
    // space (2). The first destination stands for the rest, since several files go into one
    // folder.
    if (CheckDiskSpace(QFileInfo(destinations.first()).dir().path(), total) != 0) {
        ShowSaveNotice(tr("Hard disk space is not enough."));
        return false;
    }
    QStringList existing;
    if (FindExistingFiles(destinations, existing) &&
        OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
            tr("Information"), tr("Some files are already exist, do you want overwrite them?"), this) != 1)
        return false;

    // The operator may cancel between files; the thread then reports the rest.
    OrkaGUIToolkit::ChaseDialog wait(this, QString::fromLatin1(kWaitPicture), tr("Writing..."), false);
    wait.SetCancleBtnBehavior(false);
    connect(this, &CBaseDisplayCtrl::StopSaveChase, &wait, &OrkaGUIToolkit::ChaseDialog::OnImmediatelyStopChase);
    CCopyFileThread thread;
    thread.SetCopyFiles(sources, destinations, overwrite);
    // Set before the thread starts, because OnSaveAsFinished works out the number of copied files
    // from it.
    m_nCopying = sources.size();
    // Queued, so the slot runs in this object's thread and not in the copying one; wait.exec()
    // below supplies the event loop that delivers it.
    connect(&thread, &CCopyFileThread::SendSaveFinish, this, &CBaseDisplayCtrl::OnSaveAsFinished, Qt::QueuedConnection);
    connect(&wait, &OrkaGUIToolkit::CBaseDialog::SignalClickedCancleBtn, &thread,
            &CCopyFileThread::OnStopCopyFileThread);
    thread.start();
    wait.exec();
    return true;
}

// On false, destinations is left empty. One source gets a file dialog and may be renamed, several
// get a folder dialog. Both dialogs skip their own overwrite question because SaveFilesAs asks it
// once for all files.
bool CBaseDisplayCtrl::ChooseDestinations(const QStringList& sources, QStringList& destinations, bool isPicture)
{
    destinations.clear();
    if (sources.isEmpty())
        return false;
    if (sources.size() == 1) {
        const QString filter = isPicture ? tr("Image Files") + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp)")
                                         : tr("Video Files") + QStringLiteral(" (*.mp4)");
        const QString chosen = OrkaGUIToolkit::GetSaveFileName(
            this, tr("Save as"), QFileInfo(sources.first()).filePath(), filter, QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return false;
        destinations << LocalFiles::WithDefaultSuffix(chosen, isPicture);
        return true;
    }
    const QString folder =
        OrkaGUIToolkit::GetExistingDirectory(this, tr("Save as"), QFileInfo(sources.first()).filePath(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontConfirmOverwrite);
    if (folder.isEmpty())
        return false;
    destinations = LocalFiles::FolderDestinations(folder, sources);
    return true;
}

std::uint64_t CBaseDisplayCtrl::GetTotalSize(const QStringList& paths) { return LocalFiles::TotalFileSize(paths); }

int CBaseDisplayCtrl::CheckDiskSpace(const QString& folder, std::uint64_t size)
{
    // The folder itself names its file system (no drive letters here).
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    const int query = Base::DiskDriveUtil::GetLocalDriveSpace(OrkaGUIToolkit::ConvertFromUnicode(folder).toStdString(),
                                                              totalBytes, freeBytes);
    return LocalFiles::DiskSpaceAnswer(query, freeBytes, size);
}

bool CBaseDisplayCtrl::FindExistingFiles(const QStringList& paths, QStringList& existing)
{
    for (const QString& path : paths)
        if (QFileInfo::exists(path))
            existing << path;
    return !existing.isEmpty();
}

QString CBaseDisplayCtrl::JoinFileNames(const QStringList& paths) { return LocalFiles::JoinFileNames(paths); }

// Runs inside wait.exec() of SaveFilesAs, so the wait dialog is told to stop before the notices
// come. One log entry covers the whole save when at least one file arrived: with 5 sources and 2
// failures, 5 - 2 = 3 and it is logged; with 5 failures it is not.
void CBaseDisplayCtrl::OnSaveAsFinished(bool result, const QStringList& failed)
{
    emit StopSaveChase();
    const int copied = m_nCopying - failed.size();
    m_nCopying = 0;
    CPublicClientController* controller = CPublicClientController::Instance();
    if (copied > 0 && controller != nullptr)
        controller->WriteOtherLog(GetKind().saveLog);
    if (result)
        ShowSaveNotice(tr("Save as successed."));
    else
        ShowSaveNotice(tr("Files:") + JoinFileNames(failed) + QLatin1Char('\n') + tr("Save as failed!"));
}

// ---- remove ----

bool CBaseDisplayCtrl::RemoveSelected()
{
    const Kind& kind = GetKind();
    const QList<unsigned> ids = SelectedIDs();
    if (m_pSelectedModel->GetItemNum() == 0) {
        ShowNotice(kind.noSelection);
        return false;
    }
    // Declining still returns true; false is kept for an empty selection. True is therefore no
    // proof that a file was deleted.
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Delete File"),
                                                      tr("Are you sure you want to delete selected files?"), this) != 1)
        return true;
    orka6300::ILocalFile* files = LocalFiles();
    // Only what left the index leaves the list: a refused delete stays listed and is told.
    QList<unsigned> removed;
    // The first refusal's own error names the cause.
    orka6300::StoreResult refused;
    for (unsigned id : ids) {
        const int row = SelectedValue(id, FileIDRole).toInt();
        const orka6300::StoreResult deleted =
            files == nullptr ? orka6300::StoreResult::Refused({orka6300::kNotTheLibrary, 0, "no index"})
            : kind.isPicture ? files->DeletePictureFile(row)
                             : files->DeleteVideoFile(row);
        if (deleted) {
            removed << id;
            continue;
        }
        if (refused)
            refused = deleted;
        ORKA_LOG_ERROR("Kelm", "[KELM]%s", QString::fromLatin1(kind.removeError).arg(id).toUtf8().constData());
    }
    // The neighbour is looked up before DelPics, while the last removed label still has a place in
    // the list. If nothing follows it, the first remaining label is selected, and an emptied list
    // selects nothing. With labels 1 to 5, deleting 2 and 3 selects 4; deleting 4 and 5 selects 1.
    if (!removed.isEmpty()) {
        unsigned next = m_pPicList->GetNextPicLsh(removed.last());
        m_pPicList->DelPics(removed);
        if (next == OrkaGUIToolkit::CPicLabelList::kNoPic)
            next = m_pPicList->GetFirstPicLsh();
        if (next != OrkaGUIToolkit::CPicLabelList::kNoPic)
            m_pPicList->SetPicSelected(next);
    }
    if (removed.size() != ids.size())
        ShowSaveNotice(UiDataController::StoreAnswerText(tr("Files could not be deleted: the index cannot be written:"),
                                                         "Local", refused, tr("delete them again")));
    return true;
}

// ---- e-mail ----

bool CBaseDisplayCtrl::EmailSelected()
{
    const Kind& kind = GetKind();
    const QList<unsigned> ids = SelectedIDs();
    if (m_pSelectedModel->GetItemNum() < 1) {
        ShowNotice(kind.noSelection);
        return false;
    }
    QStringList paths;
    for (unsigned id : ids)
        paths << SelectedValue(id, FilePathRole).toString();
    // The size is tested before the configuration question, so nobody sets up e-mail for files
    // that are then refused.
    if (!LocalFiles::MailSizeAllowed(GetTotalSize(paths))) {
        ShowNotice(kind.tooLarge);
        return false;
    }
    CPublicClientController* controller = CPublicClientController::Instance();
    if (controller != nullptr && controller->CheckEmailConfigEmpty()) {
        if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                tr("Email configuration"), tr("The email configuration is empty, do you want to config it?"), this) !=
            1)
            return false;
        controller->ShowEMailConfigWindow();
    }
    UiDataController::CSendEmailDlg dialog(this, paths, kind.mailSubject, kind.mailBody);
    dialog.exec();
    return true;
}
