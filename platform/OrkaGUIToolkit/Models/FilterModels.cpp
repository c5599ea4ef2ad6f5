#include "OrkaGUIToolkit/Models/FilterModels.h"

namespace OrkaGUIToolkit {

CSortFilterModel::CSortFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void CSortFilterModel::SetFilterMode(int mode)
{
    m_mode = mode;
    invalidateFilter();
}

bool CSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const bool matches = QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    if (m_mode != 1)
        return matches;
    // Hiding: an empty pattern hides nothing.
    if (filterRegularExpression().pattern().isEmpty())
        return true;
    return !matches;
}

CMutilColumnFilterProxyModel::CMutilColumnFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void CMutilColumnFilterProxyModel::SetCoustomFilter(const QRegExp& filter)
{
    m_filter = filter;
    invalidateFilter();
}

bool CMutilColumnFilterProxyModel::RowMatches(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* model = sourceModel();
    for (int column = 0; column < model->columnCount(sourceParent); ++column) {
        const QString text = model->index(sourceRow, column, sourceParent).data(filterRole()).toString();
        if (m_filter.indexIn(text) >= 0)
            return true;
    }
    return false;
}

bool CMutilColumnFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_filter.pattern().isEmpty() || RowMatches(sourceRow, sourceParent))
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    for (int child = 0; child < sourceModel()->rowCount(row); ++child)
        if (filterAcceptsRow(child, row))
            return true;
    return false;
}

} // namespace OrkaGUIToolkit
