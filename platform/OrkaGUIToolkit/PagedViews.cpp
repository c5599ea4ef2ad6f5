/*
 * Shows a long table one page at a time and offers the button bar that picks the page. Rows pass
 * from the source model through the filter, which also sorts, to the page proxy, which the view
 * shows; filtering and sorting thus work on all rows before they are cut into pages. Methods that
 * change the rows or the filter go on to call Report, which sends the page count and the filtered
 * total to the owner. The bar knows nothing of the view: the owner has to join the two through
 * their signals.
 */
#include "OrkaGUIToolkit/PagedViews.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

namespace OrkaGUIToolkit {

// CFilterTreeView

CFilterTreeView::CFilterTreeView(QWidget* parent) : CTreeView(parent)
{
    m_pOwnModel = new CTreeViewModel(this);
    m_pSource = m_pOwnModel;
    m_pFilter = new CTextGroupFilterModel(this);
    m_pFilter->setSourceModel(m_pSource);
    m_pPage = new CPageProxyModel(DefaultPageSize, this);
    m_pPage->setSourceModel(m_pFilter);
    setModel(m_pPage);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Titles that change later may need more room than the columns have.
    connect(m_pPage, &QAbstractItemModel::headerDataChanged, this, &CFilterTreeView::FitColumnsToTitles);
}

// A null model brings back the view's own list. The sort role is set before the rows arrive, so
// they are not first sorted by the role of the former model.
void CFilterTreeView::SetSourceModel(CRowsModel* model)
{
    m_pSource = model != nullptr ? model : m_pOwnModel;
    m_pFilter->setSortRole(m_pSource->SortRole());
    m_pFilter->setSourceModel(m_pSource);
    FitColumnsToTitles();
    Report(true);
    emit SignalReSetColumnWidth();
}

void CFilterTreeView::FitColumnsToTitles()
{
    QHeaderView* titles = header();
    // Columns are only ever widened here: one of 80 whose title needs 95 becomes 95, one of 120
    // stays.
    for (int column = 0; column < titles->count(); ++column) {
        const int fit = titles->sectionSizeHint(column);
        if (titles->sectionSize(column) < fit)
            titles->resizeSection(column, fit);
    }
}

void CFilterTreeView::SetPageSize(int rows)
{
    m_pPage->SetPageSize(rows);
    m_pPage->SetPage(1);
    Report(true);
}

void CFilterTreeView::StartSearch() { m_pFilter->PauseDynamicSort(); }

void CFilterTreeView::EndSearch()
{
    // Sorts again by the column chosen, with every row in.
    m_pFilter->ResumeDynamicSort();
    Report(false);
    emit SignalReSetColumnWidth();
}

void CFilterTreeView::AddTopLevelItems(const QList<CTreeViewItem*>& items)
{
    if (auto* list = qobject_cast<CTreeViewModel*>(m_pSource))
        list->AddTopLevelItems(items);
    else
        qDeleteAll(items); // the owner's model has its own rows: these have no owner but us
    // The rows only grew, so the operator may stay on the page shown while the totals are updated.
    Report(false);
}

void CFilterTreeView::Clear()
{
    m_pSource->Clear();
    m_pPage->SetPage(1);
    Report(true);
}

void CFilterTreeView::ResetFilterModel()
{
    m_pFilter->ResetFilter();
    m_pPage->SetPage(1);
    Report(true);
}

// The filter is set before the report, so the page count sent is already that of the rows that
// pass.
void CFilterTreeView::StartFilterByTextgroup(const QVector<QStringList>& groups, const QVector<bool>& unrestricted)
{
    m_pFilter->SetTextGroups(groups, unrestricted);
    m_pPage->SetPage(1);
    Report(true);
}

void CFilterTreeView::StartFilterByCustomStr(const QString& keyword)
{
    m_pFilter->SetKeyword(keyword);
    m_pPage->SetPage(1);
    Report(true);
}

// Sorting happens in the filter, below the paging, so the order runs over all pages. The number of
// rows stays the same, and nothing is reported.
void CFilterTreeView::SetAscendingOrder(int column) { m_pFilter->sort(column, Qt::AscendingOrder); }

void CFilterTreeView::SetDescendingOrder(int column) { m_pFilter->sort(column, Qt::DescendingOrder); }

void CFilterTreeView::OnCurrentPageChanged(int page) { m_pPage->SetPage(page); }

void CFilterTreeView::Report(bool reset)
{
    emit SignalModelChanged(m_pPage->PageCount(), m_pFilter->rowCount(), reset);
}

// CPagerCtrl

namespace {

QToolButton* PagerButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setMinimumWidth(28);
    return button;
}

} // namespace

CPagerCtrl::CPagerCtrl(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    m_pFirst = PagerButton(QStringLiteral("|<"), QStringLiteral("m_pFirst"), this);
    m_pFirst->setToolTip(tr("First Page"));
    m_pPrevious = PagerButton(QStringLiteral("<"), QStringLiteral("m_pPrevious"), this);
    m_pPrevious->setToolTip(tr("Previous Page"));
    layout->addWidget(m_pFirst);
    layout->addWidget(m_pPrevious);
    for (int i = 0; i < NumberButtons; ++i) {
        QToolButton* number = PagerButton(QString(), QStringLiteral("m_pPage%1").arg(i), this);
        number->setCheckable(true);
        // The number is read at the click, not when connecting: Refresh gives the same button
        // other pages as the window moves.
        connect(number, &QToolButton::clicked, this, [this, number] { Choose(number->text().toInt()); });
        m_numbers << number;
        layout->addWidget(number);
    }
    m_pNext = PagerButton(QStringLiteral(">"), QStringLiteral("m_pNext"), this);
    m_pNext->setToolTip(tr("Next Page"));
    m_pLast = PagerButton(QStringLiteral(">|"), QStringLiteral("m_pLast"), this);
    m_pLast->setToolTip(tr("Last Page"));
    layout->addWidget(m_pNext);
    layout->addWidget(m_pLast);
    connect(m_pFirst, &QToolButton::clicked, this, [this] { Choose(1); });
    connect(m_pPrevious, &QToolButton::clicked, this, [this] { Choose(m_current - 1); });
    connect(m_pNext, &QToolButton::clicked, this, [this] { Choose(m_current + 1); });
    connect(m_pLast, &QToolButton::clicked, this, [this] { Choose(m_count); });
    Refresh();
}

// A count of 0 is taken as 1. Page 9 of 10 becomes page 4 when only 4 remain, and no signal tells
// the owner of the move.
void CPagerCtrl::SetPageCount(int count)
{
    m_count = qMax(1, count);
    m_current = qBound(1, m_current, m_count);
    Refresh();
}

void CPagerCtrl::ShowSelectedPage(int page, bool force)
{
    m_current = qBound(1, page, m_count);
    Refresh();
    if (force)
        emit SignalForceChangePage(m_current);
}

// Goes by the texts rather than by visibility, so the answer also holds while the bar itself is
// hidden.
QList<int> CPagerCtrl::GetShownPages() const
{
    QList<int> pages;
    for (QToolButton* number : m_numbers)
        if (!number->text().isEmpty())
            pages << number->text().toInt();
    return pages;
}

// Out of range requests are clamped: Previous on page 1 asks for 0, gets 1 and ends as no change.
// State and buttons are updated before the signal, so a slot that calls back finds the new page.
void CPagerCtrl::Choose(int page)
{
    page = qBound(1, page, m_count);
    if (page == m_current) {
        Refresh(); // a click on the current page keeps it checked
        return;
    }
    m_current = page;
    Refresh();
    emit SignalShowPage(static_cast<unsigned int>(page));
}

void CPagerCtrl::Refresh()
{
    // Buttons past the last page are hidden and their text emptied, which GetShownPages relies on.
    // With a start of 1 and 3 pages, the first three buttons show 1 to 3 and the other four are
    // hidden.
    const int start = Paging::WindowStart(m_current, m_count, m_numbers.size());
    for (int i = 0; i < m_numbers.size(); ++i) {
        QToolButton* number = m_numbers.at(i);
        const int page = start + i;
        const bool shown = page <= m_count;
        number->setText(shown ? QString::number(page) : QString());
        number->setVisible(shown);
        number->setChecked(page == m_current);
    }
    m_pFirst->setEnabled(m_current > 1);
    m_pPrevious->setEnabled(m_current > 1);
    m_pNext->setEnabled(m_current < m_count);
    m_pLast->setEnabled(m_current < m_count);
}

} // namespace OrkaGUIToolkit
