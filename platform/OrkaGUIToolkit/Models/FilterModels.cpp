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

namespace {

// The index after `index` in depth-first order, or invalid after the last.
QModelIndex NextInTree(const QAbstractItemModel* model, const QModelIndex& index)
{
    if (!index.isValid())
        return model->index(0, 0);
    if (model->rowCount(index) > 0)
        return model->index(0, 0, index);
    for (QModelIndex at = index; at.isValid(); at = at.parent()) {
        const QModelIndex parent = at.parent();
        if (at.row() + 1 < model->rowCount(parent))
            return model->index(at.row() + 1, 0, parent);
    }
    return QModelIndex();
}

} // namespace

QModelIndex FindNextMatch(const QAbstractItemModel* model, const QModelIndex& from, const QString& text)
{
    if (model == nullptr || text.isEmpty())
        return QModelIndex();
    const QModelIndex start = from.isValid() ? from.sibling(from.row(), 0) : QModelIndex();
    QModelIndex at = NextInTree(model, start);
    bool wrapped = !start.isValid();
    while (true) {
        if (!at.isValid()) {
            if (wrapped)
                return QModelIndex();
            wrapped = true;
            at = model->index(0, 0);
            if (!at.isValid())
                return QModelIndex();
        }
        if (at.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive))
            return at;
        if (at == start)
            return QModelIndex();
        at = NextInTree(model, at);
    }
}

} // namespace OrkaGUIToolkit
