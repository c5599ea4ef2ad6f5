/*
 * Decides which rows a view shows and how ticks spread through a tree, and searches a tree for
 * text. The two filters answer row by row from filterAcceptsRow, and a setter that changes their
 * rule must invalidate the filter so rows are judged again. The tick proxy computes a parent's
 * state from its children at each read, while a write goes down to the children and a change is
 * announced upwards. The search is a free function that walks any model depth first, in column 0.
 */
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
    // The base class applies the regular expression; mode 1 only inverts its answer, and any other
    // mode passes it on.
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
    // A row that matches must still pass the base class's own filter. With an empty pattern that
    // filter alone decides.
    if (m_filter.pattern().isEmpty() || RowMatches(sourceRow, sourceParent))
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    // Children hang under column 0. The recursion runs this same test on them, so a row with no
    // match stays if a descendant at any depth is accepted.
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    for (int child = 0; child < sourceModel()->rowCount(row); ++child)
        if (filterAcceptsRow(child, row))
            return true;
    return false;
}

CCheckTreeModel::CCheckTreeModel(QObject* parent) : QIdentityProxyModel(parent) {}

void CCheckTreeModel::setSourceModel(QAbstractItemModel* source)
{
    // Only the connections made here are dropped; the base class looks after its own when the
    // source changes.
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    QIdentityProxyModel::setSourceModel(source);
    if (source == nullptr)
        return;
    // A child's state may be written below this proxy, or the children change.
    m_connections << connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        if (!m_writing)
            TellAncestors(mapFromSource(topLeft));
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        m_connections << connect(source, signal, this, [this](const QModelIndex& parent) {
            const QModelIndex row = mapFromSource(parent);
            if (!row.isValid())
                return;
            // Rows coming or going can change the state computed for their parent, though nobody
            // wrote to that parent. At the top level there is no parent to tell.
            emit dataChanged(row, row, {Qt::CheckStateRole});
            TellAncestors(row);
        });
}

int CCheckTreeModel::ChildrenState(const QModelIndex& index) const
{
    bool checked = false;
    bool unchecked = false;
    const int rows = rowCount(index);
    // Stops once both kinds are seen, since the answer is then partly ticked whatever follows.
    for (int row = 0; row < rows && !(checked && unchecked); ++row) {
        const QModelIndex child = this->index(row, 0, index);
        if (!QIdentityProxyModel::flags(child).testFlag(Qt::ItemIsUserCheckable))
            continue;
        // Each level read once: the child's own children decide its state.
        int state = ChildrenState(child);
        if (state < 0) {
            if (IsGroup(child))
                continue; // an empty group has no tick box
            state = QIdentityProxyModel::data(child, Qt::CheckStateRole).toInt();
        }
        // A partly ticked child sets both flags, so it makes its parent partly ticked as well. For
        // example, children ticked and unticked give partly ticked; two ticked ones give ticked.
        checked = checked || state != Qt::Unchecked;
        unchecked = unchecked || state != Qt::Checked;
    }
    if (!checked && !unchecked)
        return -1;
    return checked && unchecked ? Qt::PartiallyChecked : (checked ? Qt::Checked : Qt::Unchecked);
}

bool CCheckTreeModel::IsGroup(const QModelIndex& index) const
{
    return m_isGroup && index.isValid() && index.column() == 0 && m_isGroup(index);
}

bool CCheckTreeModel::IsEmptyGroup(const QModelIndex& index) const
{
    // The group test comes first, so the walk through the children is made only for groups.
    return IsGroup(index) && ChildrenState(index) < 0;
}

QVariant CCheckTreeModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole && index.isValid() && index.column() == 0) {
        // A state computed from the children hides the value stored in the row itself; -1 means
        // there is nothing to compute from.
        const int state = ChildrenState(index);
        if (state >= 0)
            return state;
        if (IsGroup(index))
            return QVariant();
    }
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags CCheckTreeModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    return IsEmptyGroup(index) ? flags & ~Qt::ItemIsUserCheckable : flags;
}

bool CCheckTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole && IsEmptyGroup(index))
        return false;
    // Rows without checkable children are written directly. The source's dataChanged then reaches
    // the handler set up in setSourceModel, which tells the ancestors.
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || ChildrenState(index) < 0)
        return QIdentityProxyModel::setData(index, value, role);
    const int state = value.toInt();
    if (state == Qt::PartiallyChecked)
        return false; // the children decide that
    // Only the call that starts the cascade clears the flag and tells the ancestors. The nested
    // calls for children find it set and leave both to that call.
    const bool outermost = !m_writing;
    m_writing = true;
    // The row keeps the state too, for the time its children are gone.
    bool written = QIdentityProxyModel::setData(index, state, role);
    for (int row = 0; row < rowCount(index); ++row) {
        const QModelIndex child = this->index(row, 0, index);
        // Children already in the wanted state are skipped. setData stands before written in the
        // expression, so a failure at one child doesn't keep the later ones from being written.
        if (flags(child).testFlag(Qt::ItemIsUserCheckable) && data(child, role).toInt() != state)
            written = setData(child, state, role) && written;
    }
    if (outermost) {
        m_writing = false;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        TellAncestors(index);
    }
    return written;
}

void CCheckTreeModel::TellAncestors(const QModelIndex& index)
{
    for (QModelIndex at = index.parent(); at.isValid(); at = at.parent())
        emit dataChanged(at, at, {Qt::CheckStateRole});
}

namespace {

// The index after `index` in depth-first order, or invalid after the last.
QModelIndex NextInTree(const QAbstractItemModel* model, const QModelIndex& index)
{
    if (!index.isValid())
        return model->index(0, 0);
    if (model->rowCount(index) > 0)
        return model->index(0, 0, index);
    // With no children, climbs until some level has a following row. From the last child of row 0
    // this gives row 1; from the last row of all it gives an invalid index.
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
    // The walk visits column 0 only, so the start is moved there; otherwise the comparison that
    // ends the search would never meet it.
    const QModelIndex start = from.isValid() ? from.sibling(from.row(), 0) : QModelIndex();
    QModelIndex at = NextInTree(model, start);
    // Starting from the first row already covers the whole tree, so no second pass is allowed
    // then.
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
        // Checked after the text, so the start row is itself tested before the search gives up.
        if (at == start)
            return QModelIndex();
        at = NextInTree(model, at);
    }
}

} // namespace OrkaGUIToolkit
