#pragma once

// The paged log table: CFilterTreeView shows one page of its rows, filtered
// and sorted across all pages; CPagerCtrl is the page bar beside it.

#include <QFrame>
#include <QList>
#include <QStringList>
#include <QVector>

#include "OrkaGUIToolkit/Models/PagedModels.h"
#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "OrkaGUIToolkit/Views.h"

class QToolButton;
class QHBoxLayout;

namespace OrkaGUIToolkit {

class CFilterTreeView : public CTreeView
{
    Q_OBJECT

public:
    enum
    {
        DefaultPageSize = 100
    };

    explicit CFilterTreeView(QWidget* parent = nullptr);

    // The model of all rows (not taken over); its sort role orders them.
    // Until one is set the view keeps its own list of items.
    void SetSourceModel(CRowsModel* model);
    CRowsModel* GetSourceModel() const { return m_pSource; }
    // The filtered and sorted rows of all pages.
    QSortFilterProxyModel* GetModelNoPageInfo() const { return m_pFilter; }
    void SetPageSize(int rows);
    int GetPageSize() const { return m_pPage->GetPageSize(); }
    int GetCurrentPage() const { return m_pPage->GetPage(); }
    int GetPageCount() const { return m_pPage->PageCount(); }
    // The rows that pass the filter.
    int GetFilteredCount() const { return m_pFilter->rowCount(); }

    // Rows are about to come in batches: sorting waits for EndSearch.
    void StartSearch();
    // Appends the rows, which the source model takes over when it is a
    // list of items; another model's owner appends its rows itself, and
    // items given then are deleted.
    void AddTopLevelItems(const QList<CTreeViewItem*>& items);
    // The owner appended rows to the source model itself: the pages are reported.
    void SourceRowsAdded() { Report(false); }
    // Deletes every row.
    void Clear();
    // Drops the filter.
    void ResetFilterModel();
    // All rows, filtered or not.
    int TopLevelItemCount() const { return m_pSource->rowCount(); }

    // The filters of CTextGroupFilterModel; the first page is shown.
    void StartFilterByTextgroup(const QVector<QStringList>& groups, const QVector<bool>& unrestricted);
    void StartFilterByCustomStr(const QString& keyword);
    void SetAscendingOrder(int column);
    void SetDescendingOrder(int column);
    // Follows the mouse over the rows (row button tips).
    void SetOpenMouseState(bool open) { setMouseTracking(open); }

public slots:
    // All rows are in: they are sorted, and the pages reported.
    void EndSearch();
    // Shows the page (from 1).
    void OnCurrentPageChanged(int page);

signals:
    // The pages or the rows that pass the filter changed; reset: the first
    // page is shown again.
    void SignalModelChanged(int pageCount, int total, bool reset);
    // A new source model or a finished search: the owner sets its column widths.
    void SignalReSetColumnWidth();

private:
    void Report(bool reset);
    // Widens the columns narrower than their titles.
    void FitColumnsToTitles();

    CRowsModel* m_pSource = nullptr;
    CTreeViewModel* m_pOwnModel = nullptr;
    CTextGroupFilterModel* m_pFilter = nullptr;
    CPageProxyModel* m_pPage = nullptr;
};

// Page buttons: first, previous, a window of numbered pages around the
// current one, next and last.
class CPagerCtrl : public QFrame
{
    Q_OBJECT

public:
    enum
    {
        NumberButtons = 7
    };

    explicit CPagerCtrl(QWidget* parent = nullptr);

    // At least one page; the current page stays when it still exists.
    void SetPageCount(int count);
    int GetPageCount() const { return m_count; }
    // Marks the page as current; force: also asks the view to show it
    // (SignalForceChangePage).
    void ShowSelectedPage(int page, bool force);
    int GetCurrentPage() const { return m_current; }
    // The page numbers on the numbered buttons, left to right.
    QList<int> GetShownPages() const;

signals:
    // The operator chose a page.
    void SignalShowPage(unsigned int page);
    void SignalForceChangePage(int page);

private:
    void Choose(int page);
    void Refresh();

    int m_count = 1;
    int m_current = 1;
    QToolButton* m_pFirst = nullptr;
    QToolButton* m_pPrevious = nullptr;
    QList<QToolButton*> m_numbers;
    QToolButton* m_pNext = nullptr;
    QToolButton* m_pLast = nullptr;
};

} // namespace OrkaGUIToolkit
