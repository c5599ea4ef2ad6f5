/*
 * Does the page arithmetic, filters and sorts rows, and cuts a flat model down to one page. The
 * page model asks its source for the row count on each call and keeps just the page number and
 * size, so a change of rows, page or size comes down to bounding the page inside a model reset and
 * emitting SignalPageChanged. The filter model leaves sorting to Qt and steers it with one flag
 * that makes rows compare by source position. Around a bulk load, PauseDynamicSort comes before
 * the rows and ResumeDynamicSort after them.
 */
#include "OrkaGUIToolkit/Models/PagedModels.h"

#include <QCoreApplication>

namespace OrkaGUIToolkit {

namespace Paging {

int PageCount(int total, int pageSize)
{
    pageSize = qMax(1, pageSize);
    // Rounds up without adding the page size to the total, which could overflow: 101 rows at 50
    // give 100 / 50 + 1 = 3, while 100 rows give 99 / 50 + 1 = 2.
    return total <= 0 ? 0 : (total - 1) / pageSize + 1;
}

int FirstRow(int page, int pageSize) { return (qMax(1, page) - 1) * qMax(1, pageSize); }

int RowsOnPage(int page, int pageSize, int total)
{
    if (page < 1 || page > PageCount(total, pageSize))
        return 0;
    // The last page may be short: page 3 of 101 rows at 50 starts at row 100 and holds min(50, 1)
    // = 1 row.
    return qMin(qMax(1, pageSize), total - FirstRow(page, pageSize));
}

int WindowStart(int current, int pageCount, int buttons)
{
    if (pageCount <= 0 || buttons <= 0)
        return 1;
    current = qBound(1, current, pageCount);
    // With 5 buttons and 10 pages, page 6 starts the window at 4. Page 10 would start it at 8,
    // which the bound pulls back to 6 so that all 5 buttons are used. With an even count the extra
    // button falls to the right.
    const int start = current - (buttons - 1) / 2;
    return qBound(1, start, qMax(1, pageCount - buttons + 1));
}

} // namespace Paging

// CTextGroupFilterModel

CTextGroupFilterModel::CTextGroupFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseSensitive);
}

void CTextGroupFilterModel::setSourceModel(QAbstractItemModel* source)
{
    // Left connected, the former source would go on switching m_sourceOrder while another source's
    // rows are sorted.
    for (const QMetaObject::Connection& c : qAsConst(m_insertConnections))
        disconnect(c);
    m_insertConnections.clear();
    // Connected after the base class, so that rowsInserted reaches this
    // model once the base class has placed the rows.
    QSortFilterProxyModel::setSourceModel(source);
    if (source == nullptr)
        return;
    // Without dynamic sorting the base class still sorts each inserted batch
    // by the sort column before it appends it, comparing cells. Rows come in
    // batches with it off (a search) and are sorted when it is turned back
    // on, so a batch keeps its arrival order without reading a cell.
    m_insertConnections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                   [this] { m_sourceOrder = !dynamicSortFilter(); });
    m_insertConnections << connect(source, &QAbstractItemModel::rowsInserted, this, [this] { m_sourceOrder = false; });
}

void CTextGroupFilterModel::SetTextGroups(const QVector<QStringList>& groups, const QVector<bool>& unrestricted)
{
    m_groups.clear();
    m_groups.reserve(groups.size());
    for (const QStringList& group : groups)
        m_groups << QSet<QString>(group.begin(), group.end());
    m_unrestricted = unrestricted;
    // filterAcceptsRow tries the keyword first, so one left over would hide the groups.
    m_keyword.clear();
    // Read when filtering starts, so that it follows the language loaded.
    m_blankText = QCoreApplication::translate("CFilterFrame", "(Blank)");
    invalidateFilter();
}

void CTextGroupFilterModel::SetKeyword(const QString& keyword)
{
    m_groups.clear();
    m_unrestricted.clear();
    m_keyword = keyword;
    invalidateFilter();
}

void CTextGroupFilterModel::ResetFilter()
{
    m_groups.clear();
    m_unrestricted.clear();
    m_keyword.clear();
    invalidateFilter();
}

void CTextGroupFilterModel::PauseDynamicSort()
{
    setDynamicSortFilter(false);
    // With rows shown, taking the column away would put them back in source order.
    if (rowCount() != 0 || sortColumn() < 0)
        return;
    // A second pause in a row finds no sort column and returns above, which keeps the column set
    // aside here.
    m_pausedColumn = sortColumn();
    m_pausedOrder = sortOrder();
    // Ascending: a column of -1 sorted descending reverses the source order.
    sort(-1, Qt::AscendingOrder);
}

void CTextGroupFilterModel::ResumeDynamicSort()
{
    // A sort asked for since the pause stands; else the one set aside.
    const bool paused = sortColumn() < 0 && m_pausedColumn >= 0;
    const int column = paused ? m_pausedColumn : sortColumn();
    const Qt::SortOrder order = paused ? m_pausedOrder : sortOrder();
    m_pausedColumn = -1;
    // A stable sort of rows already in order keeps them as they stand, which
    // comparing by source row gives too, without reading a cell.
    m_sourceOrder = RowsInSortOrder(column, order);
    // The flag is decided by now, since turning dynamic sorting on may sort at once.
    // RowsInSortOrder had to run with the flag down, as its lessThan calls must compare cells.
    setDynamicSortFilter(true);
    if (column >= 0)
        sort(column, order);
    m_sourceOrder = false;
}

// Needs one comparison per neighbouring pair and stops at the first break. Source rows must rise
// strictly, and equal cells pass: ascending, 10, 10, 12 holds, while 10, 12, 11 fails at the
// third. No rows with a valid column count as sorted.
bool CTextGroupFilterModel::RowsInSortOrder(int column, Qt::SortOrder order) const
{
    if (column < 0 || column >= columnCount())
        return false;
    const bool ascending = order == Qt::AscendingOrder;
    QModelIndex previous;
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex cell = mapToSource(index(row, column));
        if (previous.isValid() &&
            (cell.row() <= previous.row() || (ascending ? lessThan(cell, previous) : lessThan(previous, cell))))
            return false;
        previous = cell;
    }
    return true;
}

bool CTextGroupFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // For a descending sort Qt calls this with the two cells swapped, so the test is swapped back.
    // With source rows 3 and 7 it asks lessThan(7, 3), gets 3 < 7 and puts row 3 first, as an
    // ascending sort does.
    if (m_sourceOrder)
        return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : right.row() < left.row();
    // Texts compare as the base class compares them, without its copies.
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    if (!isSortLocaleAware() && a.userType() == QMetaType::QString && b.userType() == QMetaType::QString)
        return QString::compare(*static_cast<const QString*>(a.constData()),
                                *static_cast<const QString*>(b.constData()), sortCaseSensitivity()) < 0;
    return QSortFilterProxyModel::lessThan(left, right);
}

bool CTextGroupFilterModel::CellMatches(const QModelIndex& cell, const QSet<QString>& accepted) const
{
    const QString text = cell.data(Qt::DisplayRole).toString();
    const QString tip = cell.data(Qt::ToolTipRole).toString();
    // A cell with a tip but no text is not blank: it matches by its tip or by an accepted empty
    // text.
    if (text.isEmpty() && tip.isEmpty())
        return accepted.contains(QString()) || accepted.contains(m_blankText);
    return accepted.contains(text) || (!tip.isEmpty() && accepted.contains(tip));
}

// The keyword needs one matching column, while the groups need every restricted column to match. A
// restricted column with an empty group therefore rejects each row.
bool CTextGroupFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    const int columns = source->columnCount(sourceParent);
    if (!m_keyword.isEmpty()) {
        for (int column = 0; column < columns; ++column)
            if (source->index(sourceRow, column, sourceParent)
                    .data(Qt::DisplayRole)
                    .toString()
                    .contains(m_keyword, Qt::CaseInsensitive))
                return true;
        return false;
    }
    const int restricted = qMin(qMin(m_groups.size(), m_unrestricted.size()), columns);
    for (int column = 0; column < restricted; ++column)
        if (!m_unrestricted.at(column) &&
            !CellMatches(source->index(sourceRow, column, sourceParent), m_groups.at(column)))
            return false;
    return true;
}

// CPageProxyModel

CPageProxyModel::CPageProxyModel(int pageSize, QObject* parent)
    : QAbstractProxyModel(parent), m_pageSize(qMax(1, pageSize))
{}

void CPageProxyModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    for (const QMetaObject::Connection& c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source != nullptr) {
        // Any change of the rows moves the page's window: show it anew.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                            &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            m_connections << connect(source, signal, this, &CPageProxyModel::Rebuild);
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, &CPageProxyModel::Rebuild);
        m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, &CPageProxyModel::Rebuild);
        m_connections << connect(source, &QAbstractItemModel::rowsMoved, this, &CPageProxyModel::Rebuild);
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this, &CPageProxyModel::OnDataChanged);
        m_connections << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                 &QAbstractItemModel::headerDataChanged);
    }
    m_page = 1;
    endResetModel();
    emit SignalPageChanged();
}

void CPageProxyModel::SetPageSize(int pageSize)
{
    beginResetModel();
    // The size goes first because PageCount divides by it. The page number is kept, not the rows:
    // with 250 rows, page 3 at 50 starts at row 100, and at 100 it starts at row 200.
    m_pageSize = qMax(1, pageSize);
    m_page = qBound(1, m_page, qMax(1, PageCount()));
    endResetModel();
    emit SignalPageChanged();
}

void CPageProxyModel::SetPage(int page)
{
    page = qBound(1, page, qMax(1, PageCount()));
    // A reset makes views drop their selection, so the same page causes none. It also lets a
    // listener of SignalPageChanged set the page again without a loop.
    if (page == m_page)
        return;
    beginResetModel();
    m_page = page;
    endResetModel();
    emit SignalPageChanged();
}

int CPageProxyModel::Total() const { return sourceModel() != nullptr ? sourceModel()->rowCount() : 0; }

int CPageProxyModel::PageCount() const { return Paging::PageCount(Total(), m_pageSize); }

// Runs after the source has changed, so PageCount sees the new rows. Page 5 at 50 becomes page 3
// when 120 rows remain, and page 1 when none do.
void CPageProxyModel::Rebuild()
{
    beginResetModel();
    m_page = qBound(1, m_page, qMax(1, PageCount()));
    endResetModel();
    emit SignalPageChanged();
}

// Cuts the changed range down to the page. On page 2 at 50, a change of source rows 40 to 60 is
// clipped to 50 to 60 and sent on as rows 0 to 10. An empty page gives last = First() - 1 and
// sends nothing.
void CPageProxyModel::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QVector<int>& roles)
{
    const int first = qMax(topLeft.row(), First());
    const int last = qMin(bottomRight.row(), First() + rowCount() - 1);
    if (first > last)
        return;
    emit dataChanged(index(first - First(), topLeft.column()), index(last - First(), bottomRight.column()), roles);
}

QModelIndex CPageProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || sourceModel() == nullptr)
        return QModelIndex();
    return sourceModel()->index(First() + proxyIndex.row(), proxyIndex.column());
}

QModelIndex CPageProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid())
        return QModelIndex();
    const int row = sourceIndex.row() - First();
    return row >= 0 && row < rowCount() ? index(row, sourceIndex.column()) : QModelIndex();
}

QModelIndex CPageProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    // The index holds just row and column, so the same one means another source row once the page
    // turns; this is why a page change resets the model.
    return createIndex(row, column);
}

QModelIndex CPageProxyModel::parent(const QModelIndex&) const { return QModelIndex(); }

int CPageProxyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Paging::RowsOnPage(m_page, m_pageSize, Total());
}

int CPageProxyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || sourceModel() == nullptr ? 0 : sourceModel()->columnCount();
}

bool CPageProxyModel::hasChildren(const QModelIndex& parent) const { return !parent.isValid() && rowCount() > 0; }

// On page 2 at 50, vertical section 0 asks the source for section 50.
QVariant CPageProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (sourceModel() == nullptr)
        return QVariant();
    // Columns are the source's; rows are numbered across all pages.
    return sourceModel()->headerData(orientation == Qt::Horizontal ? section : First() + section, orientation, role);
}

} // namespace OrkaGUIToolkit
