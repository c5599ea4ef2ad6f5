/*
 * Keeps table rows as compact items and shows them as a flat Qt model. A write goes through
 * SetText or SetData into the item's storage, then through Changed to the owning model, which
 * widens its columns if needed and emits dataChanged. An item without a model skips that last
 * part, so rows are cheapest to fill before AddTopLevelItems takes them over. A display value has
 * a single home, either the fixed text array or the value list.
 */
#include "OrkaGUIToolkit/Models/TreeViewModel.h"

#include <algorithm>

namespace OrkaGUIToolkit {

namespace {
// Header titles need this too: setHeaderData defaults to the edit role, while views read the
// display role.
int StoredRole(int role) { return role == Qt::EditRole ? Qt::DisplayRole : role; }
} // namespace

QVariant CTreeViewItem::data(int column, int role) const
{
    role = StoredRole(role);
    // The column test comes first because HoldsText shifts a mask by it, and a negative shift is
    // undefined.
    if (role == Qt::DisplayRole && column >= 0 && HoldsText(column))
        return m_texts[column];
    const Entry* entry = FindEntry(column, role);
    return entry != nullptr ? entry->value : QVariant();
}

QString CTreeViewItem::Text(int column) const
{
    return column >= 0 && HoldsText(column) ? m_texts[column] : data(column).toString();
}

bool CTreeViewItem::HasRole(int role) const
{
    role = StoredRole(role);
    if (role == Qt::DisplayRole && m_textSet != 0)
        return true;
    const auto hasRole = [role](const Entry& entry) { return entry.role == role; };
    return std::any_of(m_values, m_values + m_valueCount, hasRole) ||
           (m_moreValues != nullptr && std::any_of(m_moreValues->begin(), m_moreValues->end(), hasRole));
}

void CTreeViewItem::SetText(int column, const QString& text)
{
    if (column < 0 || column >= kInlineTexts) {
        SetData(column, Qt::DisplayRole, text);
        return;
    }
    m_texts[column] = text;
    // Only while the bit is clear can the value list hold this column's display value, so a
    // repeated text skips the search.
    if (!HoldsText(column)) {
        m_textSet |= std::uint16_t(1u << column);
        DropValue(column, Qt::DisplayRole);
    }
    Changed(column);
}

void CTreeViewItem::SetData(int column, int role, const QVariant& value)
{
    if (column < 0)
        return;
    role = StoredRole(role);
    if (role == Qt::DisplayRole && column < kInlineTexts) {
        if (value.userType() == QMetaType::QString) {
            SetText(column, *static_cast<const QString*>(value.constData()));
            return;
        }
        // Any other display value is kept as it came, in the value list.
        m_textSet &= std::uint16_t(~(1u << column));
        m_texts[column] = QString();
    }
    PutValue(column, role, value);
    Changed(column);
}

const CTreeViewItem::Entry* CTreeViewItem::FindEntry(int column, int role) const
{
    return const_cast<CTreeViewItem*>(this)->FindEntry(column, role);
}

// The pointer lasts until the next PutValue or DropValue, which may move entries.
CTreeViewItem::Entry* CTreeViewItem::FindEntry(int column, int role)
{
    const auto matches = [&](const Entry& entry) { return entry.column == column && entry.role == role; };
    Entry* end = m_values + m_valueCount;
    Entry* found = std::find_if(m_values, end, matches);
    if (found != end)
        return found;
    if (m_moreValues == nullptr)
        return nullptr;
    auto more = std::find_if(m_moreValues->begin(), m_moreValues->end(), matches);
    return more != m_moreValues->end() ? &*more : nullptr;
}

void CTreeViewItem::PutValue(int column, int role, const QVariant& value)
{
    if (Entry* held = FindEntry(column, role))
        held->value = value;
    else if (m_valueCount < kInlineValues)
        m_values[m_valueCount++] = Entry{column, role, value};
    else {
        if (m_moreValues == nullptr)
            m_moreValues = std::make_unique<std::vector<Entry>>();
        m_moreValues->push_back(Entry{column, role, value});
    }
}

void CTreeViewItem::DropValue(int column, int role)
{
    Entry* gap = FindEntry(column, role);
    if (gap == nullptr)
        return;
    // The last value fills the gap: the order of values means nothing.
    const bool lastInline = m_moreValues == nullptr || m_moreValues->empty();
    // With one value inline and a second in the vector, dropping the first moves the second inline
    // and empties the vector. Taking from the vector first keeps the inline slot full while the
    // vector has entries. An entry was found, so m_valueCount is at least 1 if the vector is
    // empty.
    Entry& last = lastInline ? m_values[m_valueCount - 1] : m_moreValues->back();
    if (gap != &last)
        *gap = std::move(last);
    if (lastInline)
        m_values[--m_valueCount] = Entry();
    else
        m_moreValues->pop_back();
}

void CTreeViewItem::Changed(int column)
{
    // The width only grows: a cell that is emptied later still counts.
    m_columns = qMax(m_columns, column + 1);
    if (m_model != nullptr)
        m_model->ItemChanged(this, column);
}

CTreeViewModel::CTreeViewModel(QObject* parent) : CRowsModel(parent) {}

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
    // Columns grow before the row insertion starts, as the two notices must not nest. The items
    // already point to this model but are not in m_items yet, so a change made meanwhile finds no
    // row in ItemChanged and is not announced.
    GrowColumns(columns);
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size() + added.size() - 1);
    m_items << added;
    endInsertRows();
}

// The column count and titles stay, so the next rows appear under the same headers.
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
    // An index of a proxy carries another internal pointer, so it must be mapped to this model
    // first; unmapped it gives null here.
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
    // No signal is needed here: SetData reaches ItemChanged, which emits dataChanged.
    item->SetData(index.column(), role, value);
    return true;
}

Qt::ItemFlags CTreeViewModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant CRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without an entry fall back to Qt's numbering, so column 4 reads 5.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return QAbstractItemModel::headerData(section, orientation, role);
    return m_headers.at(section).value(StoredRole(role));
}

bool CRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0)
        return false;
    // Setting section 3 first creates empty entries for 0 to 2, which then show no title instead
    // of Qt's number.
    if (section >= m_headers.size())
        m_headers.resize(section + 1);
    m_headers[section].insert(StoredRole(role), value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool CTreeViewModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0)
        return false;
    // The column must exist before headerDataChanged names it: with 5 columns, a title for section
    // 7 first inserts columns 5 to 7.
    GrowColumns(section + 1);
    return CRowsModel::setHeaderData(section, orientation, value, role);
}

void CTreeViewModel::ItemChanged(const CTreeViewItem* item, int column)
{
    // This is a linear search for each change, so altering many cells of a long table is costly
    // once its rows are added.
    const int row = m_items.indexOf(const_cast<CTreeViewItem*>(item));
    if (row < 0)
        return;
    // Without this, index() would return an invalid index for a column past the current width.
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
