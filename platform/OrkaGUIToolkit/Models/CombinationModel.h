#pragma once

// CCombinationModel: a standard item model that also shows the rows of
// sub-models, one block after another.
//
// Each added sub-model shows its top-level rows (with their children) under
// the root index that was set when it was added (SetRootIndex; the invisible
// root by default), after the rows already there. Its block keeps its place as
// rows are inserted into or removed from it, from blocks before it or from the
// model's own items, and the combination model emits its own insert and
// remove signals at the shifted rows. Rows of one level that have a single
// column go in with one insertion, so that a thousand rows do not cost every
// view, filter and block a thousand signals. The root of a later sub-model may be
// any item of this model, also a row of an earlier sub-model, so sub-models
// nest.
//
// Data, flags and edits of a sub-model's row go to the sub-model (several
// roles written together as one change there), but for the display text,
// which each cell keeps a copy of, read again on every change the sub-model
// reports (filters read it of every row, through every level of nesting);
// own items behave as in QStandardItemModel. A sub-model's reset, layout change or
// move rebuilds its block (a layout change only when the order changed), as
// does a column change at its top level; columns inserted or removed under
// one of its rows change only the rows under that row.

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

namespace OrkaGUIToolkit {

class CCombinationModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit CCombinationModel(QObject* parent = nullptr);
    ~CCombinationModel() override;

    // Appends the sub-model's block under the current root index. A model
    // already added, this model itself or null is refused (false).
    bool AddModel(QAbstractItemModel* model);
    // The same, with the block placed before the block of the sub-model now
    // at that position (insertion order) when it stands under the same root;
    // a position past the last appends.
    bool InsertModel(int position, QAbstractItemModel* model);
    // Appends the sub-models' blocks under the current root index, in order,
    // their rows in one insertion when each has a single column at its top
    // level (else one block after the other); those already added, this
    // model itself and null are left out. How many were added.
    int AddModels(const QList<QAbstractItemModel*>& models);
    // Inserts the rows (own items) at the top level at the row, in one
    // insertion, each with the block of its sub-model (null: none) as the
    // rows under it, in place before anyone hears of the rows. Refused
    // (false, nothing inserted) when a sub-model is added already.
    bool InsertRowsWithModels(int row, const QList<QStandardItem*>& items, const QList<QAbstractItemModel*>& models);
    // The sub-model's block as the rows under the row, which has none yet,
    // telling nobody: for rows made when first asked for, which whoever
    // asked takes as having been there all along.
    bool AddModelQuietly(const QModelIndex& row, QAbstractItemModel* model);
    // Takes the sub-model's block out; the sub-model itself is not deleted.
    void RemoveModel(QAbstractItemModel* model);
    void RemoveAllModels();
    // The sub-model at the position (insertion order), or null.
    QAbstractItemModel* GetModel(int position) const;
    QList<QAbstractItemModel*> GetAllModels() const;

    // The parent under which later sub-models appear (an index of this
    // model; invalid for the top level).
    void SetRootIndex(const QModelIndex& root);
    QModelIndex GetRootIndex() const;

    // The sub-model behind the index and the index there; null and an
    // invalid index for the model's own items.
    QAbstractItemModel* GetSourceModel(const QModelIndex& index) const;
    QModelIndex MapToSource(const QModelIndex& index) const;
    // The combination's index of a sub-model's index; invalid when the model
    // is not a sub-model or its block is not shown.
    QModelIndex MapFromSource(const QModelIndex& sourceIndex) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) override;

private:
    struct Block;

    Block* FindBlock(const QAbstractItemModel* model) const;
    QStandardItem* RootItem(const Block& block) const;
    QStandardItem* ItemForSource(const Block& block, const QModelIndex& sourceIndex) const;
    // The item under which the sub-model's rows below sourceParent stand, and
    // the row of the first of them there.
    QStandardItem* ParentFor(const Block& block, const QModelIndex& sourceParent, int& offset) const;
    QList<QStandardItem*> MirrorRow(const Block& block, const QModelIndex& sourceParent, int row) const;
    void InsertMirrored(Block& block, const QModelIndex& sourceParent, int first, int last);
    void RemoveMirrored(Block& block, const QModelIndex& sourceParent, int first, int last);
    void ClearBlock(Block& block);
    void FillBlock(Block& block);
    // Mirrors the sub-model's columns inserted or removed under a row;
    // false when only rebuilding the block can follow (its own level).
    bool ChangeMirroredColumns(Block& block, const QModelIndex& sourceParent, int first, int last, bool inserted);
    // Whether the mirrored rows under the parent still stand for the
    // sub-model's rows in order.
    bool Matches(const Block& block, QStandardItem* parent, int offset, int count,
                 const QModelIndex& sourceParent) const;
    void Connect(Block& block);
    // Rereads the kept texts of the changed cells, then tells the change.
    void OnSourceDataChanged(const Block& block, const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QVector<int>& roles);
    // Rereads the kept texts of every cell of the block (the caller tells the change).
    void RereadBlock(const Block& block);
    void Detach(Block* block, bool clearRows);
    void OnOwnRowsInserted(const QModelIndex& parent, int first, int last);
    void OnOwnRowsRemoved(const QModelIndex& parent, int first, int last);

    QList<Block*> m_blocks;
    QHash<const QAbstractItemModel*, Block*> m_blockOf;
    QPersistentModelIndex m_root;
    // The block whose rows are being mirrored in or out, so that its own
    // insertions do not shift it.
    Block* m_changing = nullptr;
    // The next own insertion brings the rows of blocks placed already.
    bool m_placing = false;
};

} // namespace OrkaGUIToolkit
