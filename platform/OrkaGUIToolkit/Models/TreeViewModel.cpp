#include "OrkaGUIToolkit/Models/TreeViewModel.h"

#include <algorithm>

namespace OrkaGUIToolkit {

namespace {
int StoredRole(int role) { return role == Qt::EditRole ? Qt::DisplayRole : role; }
} // namespace

QVariant CTreeViewItem::data(int column, int role) const
{
    role = StoredRole(role);
    for (const Entry& entry : m_entries)
        if (entry.column == column && entry.role == role)
            return entry.value;
    return QVariant();
}

bool CTreeViewItem::HasRole(int role) const
{
    role = StoredRole(role);
    return std::any_of(m_entries.begin(), m_entries.end(), [role](const Entry& entry) { return entry.role == role; });
}

void CTreeViewItem::SetData(int column, int role, const QVariant& value)
{
    if (column < 0)
        return;
    role = StoredRole(role);
    m_columns = qMax(m_columns, column + 1);
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry& entry) { return entry.column == column && entry.role == role; });
    if (found != m_entries.end()) {
        found->value = value;
    } else {
        // A log row holds 12 values, or 16 with its action: grown in small steps, since
        // the memory of tens of thousands of rows is what building them costs.
        if (m_entries.size() == m_entries.capacity())
            m_entries.reserve(m_entries.size() < 12 ? 12 : m_entries.size() + 4);
        m_entries.push_back(Entry{column, role, value});
    }
    if (m_model != nullptr)
        m_model->ItemChanged(this, column);
}

CTreeViewModel::CTreeViewModel(QObject* parent) : QAbstractItemModel(parent) {}

CTreeViewModel::~CTreeViewModel() { qDeleteAll(m_items); }

void CTreeViewModel::AddTopLevelItems(const QList<CTreeViewItem*>& items)
{
    QList<CTreeViewItem*> added;
    added.reserve(items.size());
    int columns = 0;
    for (CTreeViewItem* item : items) {
        // Taken at once, so that a row listed twice is skipped the second time.
        if (item == nullptr || item->m_model != nullptr)
            continue;
        item->m_model = this;
        added << item;
        columns = qMax(columns, item->ColumnCount());
    }
    if (added.isEmpty())
        return;
    GrowColumns(columns);
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size() + added.size() - 1);
    m_items << added;
    endInsertRows();
}

void CTreeViewModel::Clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
}

CTreeViewItem* CTreeViewModel::ItemFromIndex(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this ? static_cast<CTreeViewItem*>(index.internalPointer()) : nullptr;
}

QModelIndex CTreeViewModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || column < 0 || column >= m_columns)
        return QModelIndex();
    return createIndex(row, column, m_items.at(row));
}

QModelIndex CTreeViewModel::parent(const QModelIndex&) const { return QModelIndex(); }

int CTreeViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_items.size(); }

int CTreeViewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant CTreeViewModel::data(const QModelIndex& index, int role) const
{
    const CTreeViewItem* item = ItemFromIndex(index);
    return item != nullptr ? item->data(index.column(), role) : QVariant();
}

bool CTreeViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CTreeViewItem* item = ItemFromIndex(index);
    if (item == nullptr)
        return false;
    item->SetData(index.column(), role, value);
    return true;
}

Qt::ItemFlags CTreeViewModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant CTreeViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return QAbstractItemModel::headerData(section, orientation, role);
    return m_headers.at(section).value(StoredRole(role));
}

bool CTreeViewModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0)
        return false;
    if (section >= m_headers.size())
        m_headers.resize(section + 1);
    m_headers[section].insert(StoredRole(role), value);
    GrowColumns(section + 1);
    emit headerDataChanged(orientation, section, section);
    return true;
}

void CTreeViewModel::ItemChanged(const CTreeViewItem* item, int column)
{
    const int row = m_items.indexOf(const_cast<CTreeViewItem*>(item));
    if (row < 0)
        return;
    GrowColumns(column + 1);
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

void CTreeViewModel::GrowColumns(int columns)
{
    if (columns <= m_columns)
        return;
    beginInsertColumns(QModelIndex(), m_columns, columns - 1);
    m_columns = columns;
    endInsertColumns();
}

} // namespace OrkaGUIToolkit
