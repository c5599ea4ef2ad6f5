/*
 * Shows log rows in a tree view that does the paging, sorting and filtering, while this code holds
 * the page state and acts on clicks. When the view reports a changed model, OnDispChanged updates
 * the state, then the labels and the pager; a pager step runs the other way, through OnGotoPage to
 * the view. A click on a cell is turned into a clip, a picture or nothing from the ids in its
 * data. The id is then looked up in the local file index, and the file must exist on disk before
 * anything opens.
 */
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"
#include "ui_LogDisplayCtrl.h"

#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QPixmap>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Local/LocalFile.h"
#include "pictures/Menu.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"

using namespace LocalLogState;

namespace {

// Compared as the item roles they both are (two enums; gcc warns at comparing them as such).
static_assert(int(ActionPixmapRole) == OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::FirstButtonRole &&
                  int(ActionTipRole) == OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::FirstTipRole,
              "the action cells are the row buttons the table draws");
enum
{
    PictureOpenedLog = 900
};

// One player shared by all tables, created at the first call, so SetClipPlayer can run before a
// table exists. The reference lets the setter assign into the same object that OpenClip calls.
CLogDisplayCtrl::ClipPlayer& ClipPlayerSlot()
{
    static CLogDisplayCtrl::ClipPlayer player;
    return player;
}

// Null without a controller, and otherwise whatever the controller returns, so callers test the
// result before a lookup.
orka6300::ILocalFile* LocalFiles()
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller == nullptr ? nullptr : controller->GetLocalFile();
}

// The stored path as text; empty when the index has no such row.
QString FilePathText(const std::string& path) { return OrkaGUIToolkit::ConvertToUnicode(path.c_str()); }

} // namespace

CLogDisplayCtrl::CLogDisplayCtrl(QWidget* parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CLogDisplayCtrl"));
    m_ui.reset(new Ui::CLogDisplayCtrl);
    m_ui->setupUi(this);
    // Qt can pass a signal argument through a queued connection only if its type is registered.
    qRegisterMetaType<OrkaGUIToolkit::CItemDataRole>("OrkaGUIToolkit::CItemDataRole");
    OrkaGUIToolkit::CFilterTreeView* view = m_ui->m_pTreeView;
    view->SetRowButtonsShown(true);
    // A page request takes two routes: SignalShowPage is checked against m_pages in OnGotoPage and
    // reaches the view through SignalCurrentPageChanged, while SignalForceChangePage goes straight
    // to the view and leaves m_pages alone.
    connect(m_ui->m_pPageCtrl, &OrkaGUIToolkit::CPagerCtrl::SignalShowPage, this, &CLogDisplayCtrl::OnGotoPage);
    connect(m_ui->m_pPageCtrl, &OrkaGUIToolkit::CPagerCtrl::SignalForceChangePage, view,
            &OrkaGUIToolkit::CFilterTreeView::OnCurrentPageChanged);
    connect(view, &OrkaGUIToolkit::CFilterTreeView::SignalModelChanged, this, &CLogDisplayCtrl::OnDispChanged);
    connect(view, &OrkaGUIToolkit::CTreeView::SignalClicked, this,
            [this](const QModelIndex& index, OrkaGUIToolkit::CItemDataRole) { OnClickAction(index); });
    connect(this, &CLogDisplayCtrl::SignalCurrentPageChanged, view,
            &OrkaGUIToolkit::CFilterTreeView::OnCurrentPageChanged);
    view->SetOpenMouseState(true);
    view->setSortingEnabled(true);
    // Set before the connection below, so this first indicator does not run OnSortTable.
    view->header()->setSortIndicator(0, Qt::AscendingOrder);
    connect(view->header(), &QHeaderView::sortIndicatorChanged, this, &CLogDisplayCtrl::OnSortTable);
    // Gives the labels and the pager a defined state, one page and no rows, before the view has
    // reported anything.
    OnDispChanged(1, 0, true);
}

// Defined here because the header only forward-declares Ui::CLogDisplayCtrl, and unique_ptr needs
// the complete type to delete it.
CLogDisplayCtrl::~CLogDisplayCtrl() = default;

void CLogDisplayCtrl::SetClipPlayer(ClipPlayer player) { ClipPlayerSlot() = std::move(player); }

void CLogDisplayCtrl::StartSearch() { m_ui->m_pTreeView->StartSearch(); }

// The action data is written before the view takes the rows over. Rows without a picture role are
// skipped by the loop but still handed on with the rest.
void CLogDisplayCtrl::AddItems(const QList<OrkaGUIToolkit::CTreeViewItem*>& items)
{
    for (OrkaGUIToolkit::CTreeViewItem* item : items) {
        if (item == nullptr || !item->HasRole(PixmapRole))
            continue;
        for (int column = 0; column < item->ColumnCount(); ++column) {
            const QString image = item->data(column, PixmapRole).toString();
            if (image.isEmpty())
                continue;
            // Both values derive from the same image name and go into the same column, so a row
            // with an image only in column 3 gets an action cell only there.
            for (const int role : {int(ActionPixmapRole), int(ActionTipRole)})
                item->SetData(column, role, LogActionData(image, role));
        }
    }
    m_ui->m_pTreeView->AddTopLevelItems(items);
}

void CLogDisplayCtrl::Clear()
{
    m_ui->m_pTreeView->Clear();
    m_ui->m_pTreeView->ResetFilterModel();
}

int CLogDisplayCtrl::TopLevelItemCount() const { return m_ui->m_pTreeView->TopLevelItemCount(); }

OrkaGUIToolkit::CFilterTreeView* CLogDisplayCtrl::GetTreeView() const { return m_ui->m_pTreeView; }

void CLogDisplayCtrl::StartFilterByTextgroup(const QVector<QStringList>& groups, const QVector<bool>& unrestricted)
{
    // Only the texts are expanded; the flags pass unchanged, so both lists must keep the same
    // column order.
    m_ui->m_pTreeView->StartFilterByTextgroup(ExpandTimeCondition(groups), unrestricted);
}

void CLogDisplayCtrl::StartFilterByCustomStr(const QString& keyword)
{
    m_ui->m_pTreeView->StartFilterByCustomStr(keyword);
}

void CLogDisplayCtrl::OnGotoPage(unsigned int page)
{
    // A refused page leaves the view and the label as they were. An accepted one is already in
    // m_pages when the label is built from it.
    if (!GoToPage(m_pages, page))
        return;
    emit SignalCurrentPageChanged(static_cast<int>(page));
    m_ui->m_pLabelCurPage->setText(PageLabel(m_pages));
}

void CLogDisplayCtrl::OnSortTable(int column, Qt::SortOrder order)
{
    m_ui->m_pTreeView->header()->setSortIndicatorShown(true);
    if (order == Qt::AscendingOrder)
        m_ui->m_pTreeView->SetAscendingOrder(column);
    else
        m_ui->m_pTreeView->SetDescendingOrder(column);
}

// The pager takes its count and page from m_pages, not from the arguments, so it agrees with the
// label. The count is set before the page, so that the page is selected within the new range. The
// total is only displayed.
void CLogDisplayCtrl::OnDispChanged(int pageCount, int total, bool reset)
{
    ApplyPagesChanged(m_pages, pageCount, reset);
    m_ui->m_pLabelCurPage->setText(PageLabel(m_pages));
    m_ui->m_pLabelTotalItem->setText(QString::number(total));
    m_ui->m_pPageCtrl->SetPageCount(m_pages.count);
    m_ui->m_pPageCtrl->ShowSelectedPage(static_cast<int>(m_pages.current), true);
}

void CLogDisplayCtrl::OnClickAction(const QModelIndex& index)
{
    const LogAction action = DecideLogAction(index.data(ClipFileIdRole), index.data(CaptureIdRole));
    if (action.kind == LogActionKind::Clip) {
        const QVariant camera = index.data(ObjectIdRole);
        // A row without an object id passes -1 as the camera, while an id of 7 passes 7.
        OpenClip(action.id, camera.isValid() ? static_cast<int>(camera.toUInt()) : -1);
    } else if (action.kind == LogActionKind::Picture) {
        OpenPicture(action.id);
    }
}

// Checks the disk at the moment of the click, since a file can vanish while its index row stays.
// It shows the notice itself, so the callers simply return on false.
bool CLogDisplayCtrl::FileIsThere(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return true;
    // An empty path: the index row is gone.
    UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(path + tr(" is not exist."), this,
                                                                                      false);
    return false;
}

void CLogDisplayCtrl::OpenClip(int id, int cameraId)
{
    orka6300::VideoFileInfo video;
    orka6300::ILocalFile* files = LocalFiles();
    // Stays empty when there is no file service or the lookup fails, so both cases end in the same
    // notice as a missing file.
    QString path;
    if (files != nullptr && files->GetVideoFile(video, id))
        path = FilePathText(video.FilePath);
    if (!FileIsThere(path))
        return;
    // Calling an empty std::function throws, hence the test. The player gets the path as stored in
    // the index, not the converted text used for the check.
    if (ClipPlayerSlot())
        ClipPlayerSlot()(OrkaGUIToolkit::GetIndependentWindow(this), cameraId, video.FilePath);
}

void CLogDisplayCtrl::OpenPicture(int id)
{
    orka6300::PictureFileStruct picture;
    orka6300::ILocalFile* files = LocalFiles();
    QString path;
    if (files != nullptr && files->GetPictureFile(picture, id))
        path = FilePathText(picture.FilePath);
    if (!FileIsThere(path))
        return;
    // The viewer is a child of this table, so findChild finds the one made by an earlier click and
    // a second picture replaces the first. Qt deletes it along with the table.
    OrkaGUIToolkit::CSnapShotDialog* viewer = findChild<OrkaGUIToolkit::CSnapShotDialog*>();
    if (viewer == nullptr)
        viewer = new OrkaGUIToolkit::CSnapShotDialog(this);
    viewer->SetSnapFile(path);
    viewer->show();
    // Reached only once the viewer is shown, so a picture whose file is missing leaves no such log
    // entry.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->WriteOtherLog(PictureOpenedLog);
}
