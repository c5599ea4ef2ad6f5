#pragma once

// The models behind the paged, filtered and sorted tree view: a filter over
// all rows (by accepted texts per column, or by a keyword), and a page of
// the filtered rows. Pages count from 1.

#include <QAbstractProxyModel>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVector>

namespace OrkaGUIToolkit {

namespace Paging {

// The pages that hold the rows (0 for no rows); a page size below 1 counts as 1.
int PageCount(int total, int pageSize);
// The first row of the page and the number of its rows; a page outside
// 1 .. PageCount holds no rows.
int FirstRow(int page, int pageSize);
int RowsOnPage(int page, int pageSize, int total);
// The first page of a window of at most `buttons` consecutive page
// buttons that holds the current page, which stands as near the middle as
// the ends allow.
int WindowStart(int current, int pageCount, int buttons);

} // namespace Paging

// Sorts all rows and keeps those that pass the filter. Two filters, one at
// a time: accepted texts per column, or a keyword in any column.
class CTextGroupFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CTextGroupFilterModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    // groups[c] holds the texts accepted in column c unless unrestricted[c]
    // is true; columns without both entries do not restrict. A cell matches
    // by its display text or its tool tip; an empty cell matches an empty
    // text or the filter bar's "(Blank)".
    void SetTextGroups(const QVector<QStringList>& groups, const QVector<bool>& unrestricted);
    // Keeps the rows with the keyword (case-insensitive) in any column's
    // display text; an empty keyword keeps all.
    void SetKeyword(const QString& keyword);
    // Drops both filters.
    void ResetFilter();
    // Rows are about to come in batches in source order (a search): dynamic
    // sorting goes off, and with no rows yet the sort column is set aside too,
    // so that Qt does not sort each batch by it (two indexes made for each of
    // its n log n comparisons) only to keep the batch as it came.
    void PauseDynamicSort();
    // Turns dynamic sorting back on after rows came in with it off, which
    // sorts them by the sort column. Rows that are already in that order (a
    // search hands them over in time order) keep it after one pass over them
    // instead of a full sort.
    void ResumeDynamicSort();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool CellMatches(const QModelIndex& cell, const QSet<QString>& accepted) const;
    // The rows shown stand in source order, and that order is the sort order.
    bool RowsInSortOrder(int column, Qt::SortOrder order) const;

    // Looked up once per cell: a group may hold every row's time.
    QVector<QSet<QString>> m_groups;
    QVector<bool> m_unrestricted;
    QString m_keyword;
    QString m_blankText;
    // While set, rows compare by their source row (see ResumeDynamicSort).
    bool m_sourceOrder = false;
    // The sort column and order set aside by PauseDynamicSort (-1: none).
    int m_pausedColumn = -1;
    Qt::SortOrder m_pausedOrder = Qt::AscendingOrder;
    QList<QMetaObject::Connection> m_insertConnections;
};

// One page of a flat source model's rows.
class CPageProxyModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit CPageProxyModel(int pageSize, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    void SetPageSize(int pageSize);
    int GetPageSize() const { return m_pageSize; }
    // Shows the page, bounded to 1 .. PageCount.
    void SetPage(int page);
    int GetPage() const { return m_page; }
    int PageCount() const;
    int Total() const;

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Rows, their order or the page changed.
    void SignalPageChanged();

private:
    void Rebuild();
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    int First() const { return Paging::FirstRow(m_page, m_pageSize); }

    int m_pageSize;
    int m_page = 1;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace OrkaGUIToolkit
