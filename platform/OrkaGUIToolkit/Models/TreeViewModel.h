#pragma once

// Rows of the log tables: CTreeViewItem holds the data of one row, per
// column and role; CTreeViewModel shows a list of them and owns them once
// they are added. Rows are built on worker threads and handed to the GUI
// thread, where they join a model.

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

namespace OrkaGUIToolkit {

class CTreeViewModel;

class CTreeViewItem
{
public:
    CTreeViewItem() = default;
    CTreeViewItem(const CTreeViewItem&) = delete;
    CTreeViewItem& operator=(const CTreeViewItem&) = delete;

    // The columns up to the last one that holds data.
    int ColumnCount() const { return m_columns; }
    // The edit role reads and writes the display role.
    QVariant data(int column, int role = Qt::DisplayRole) const;
    void SetData(int column, int role, const QVariant& value);
    void SetText(int column, const QString& text);
    QString Text(int column) const;
    void SetToolTip(int column, const QString& tip) { SetData(column, Qt::ToolTipRole, tip); }
    void SetIcon(int column, const QIcon& icon) { SetData(column, Qt::DecorationRole, icon); }
    // Whether any column holds a value of the role: lets a pass over many
    // rows skip those without it instead of asking every cell.
    bool HasRole(int role) const;
    // The model the row belongs to, or null.
    CTreeViewModel* Model() const { return m_model; }

private:
    friend class CTreeViewModel;

    // Tens of thousands of rows are built at once, and the fresh memory they
    // fill is most of what building them costs: a row is one small allocation.
    // The display texts of the first columns (a log row has eleven) sit in a
    // fixed array, one other value (a log row's kind, a tool tip) inline;
    // further values, as a row with an action holds, go to a list of their own.
    static constexpr int kInlineTexts = 11;
    static constexpr int kInlineValues = 1;
    struct Entry
    {
        int column = 0;
        int role = 0;
        QVariant value;
    };

    bool HoldsText(int column) const { return column < kInlineTexts && (m_textSet >> column & 1u) != 0; }
    const Entry* FindEntry(int column, int role) const;
    Entry* FindEntry(int column, int role);
    void PutValue(int column, int role, const QVariant& value);
    void DropValue(int column, int role);
    void Changed(int column);

    QString m_texts[kInlineTexts];
    Entry m_values[kInlineValues];
    std::unique_ptr<std::vector<Entry>> m_moreValues;
    // Bit n: m_texts[n] was set (an empty text still counts as set).
    std::uint16_t m_textSet = 0;
    std::uint8_t m_valueCount = 0;
    int m_columns = 0;
    CTreeViewModel* m_model = nullptr;
};

// The rows behind a paged log table: a flat list that can be emptied, the
// role its rows are sorted by, and the column titles.
class CRowsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    // Deletes every row.
    virtual void Clear() = 0;
    // The role whose values order the rows when a column is sorted.
    virtual int SortRole() const { return Qt::DisplayRole; }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    QVector<QMap<int, QVariant>> m_headers;
};

// A flat list of rows. The column count is the larger of the header
// sections set and the widest row.
class CTreeViewModel : public CRowsModel
{
    Q_OBJECT

public:
    explicit CTreeViewModel(QObject* parent = nullptr);
    ~CTreeViewModel() override;

    // Appends the rows in list order and takes them over. Null rows and rows
    // that already belong to a model are skipped.
    void AddTopLevelItems(const QList<CTreeViewItem*>& items);
    void Clear() override;
    int TopLevelItemCount() const { return m_items.size(); }
    CTreeViewItem* TopLevelItem(int row) const { return m_items.value(row); }
    CTreeViewItem* ItemFromIndex(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A title past the widest row adds its column.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    friend class CTreeViewItem;

    void ItemChanged(const CTreeViewItem* item, int column);
    void GrowColumns(int columns);

    QList<CTreeViewItem*> m_items;
    int m_columns = 0;
};

} // namespace OrkaGUIToolkit

Q_DECLARE_METATYPE(OrkaGUIToolkit::CTreeViewItem*)
