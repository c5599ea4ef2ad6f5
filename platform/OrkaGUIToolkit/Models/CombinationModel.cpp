/*
 * Joins the rows of several item models into one standard-item model by keeping a mirror item for
 * each source cell. Every sub-model has a Block, a run of neighbouring rows at the top level or
 * under one chosen row. Signals of a sub-model insert, remove or reread mirror items; this model's
 * own row signals then correct the blocks' starts and sizes. During such a change m_changing names
 * the block that caused it, and m_placing says that the starts are set already. Writes to a
 * mirror, and reads of roles other than the display text, go through to the source.
 */
#include "OrkaGUIToolkit/Models/CombinationModel.h"

#include <QSet>
#include <QSignalBlocker>
#include <QVarLengthArray>

namespace OrkaGUIToolkit {

namespace {

// A cell standing for a sub-model's cell. It answers every role from the
// source but the display text, which it keeps a copy of as its own: filters
// read that text of every row, and through nested combinations each read
// went down every level. The copy is read again on every change the source
// reports.
class CMirrorItem : public QStandardItem
{
public:
    enum
    {
        // Lies above UserType, the range Qt leaves to applications, so AsMirror's cast cannot meet
        // one of Qt's own item types.
        Type = QStandardItem::UserType + 0x4f52
    };

    explicit CMirrorItem(const QModelIndex& source) : m_source(source) { Reread(); }
    int type() const override { return Type; }
    const QPersistentModelIndex& Source() const { return m_source; }
    void Reread()
    {
        // When the source row is gone the index is invalid and yields an empty variant, so the
        // copy becomes empty too.
        QVariant text = m_source.data(Qt::DisplayRole);
        // A text of its own, made now beside the item: a filter reads every
        // row's in turn, and texts shared with the sub-model's items, which
        // lie elsewhere in memory, made that a half slower.
        if (text.userType() == QMetaType::QString) {
            // Building from pointer and length copies the characters; a plain assignment would
            // share the source's buffer.
            const QString shared = text.toString();
            text = QString(shared.constData(), shared.size());
        }
        // Once the item stands in a model this reports a change for every cell, which is why
        // callers block the model's signals around a reread.
        setData(text, Qt::DisplayRole);
    }

private:
    // Persistent, so it follows its cell: when a row goes in above source row 3, it points to row
    // 4 without any work here.
    QPersistentModelIndex m_source;
};

// Null for a missing item and for the ordinary items an owner put into this model, which answer
// for themselves.
CMirrorItem* AsMirror(QStandardItem* item)
{
    return item != nullptr && item->type() == CMirrorItem::Type ? static_cast<CMirrorItem*>(item) : nullptr;
}

// Rereads the copies of the cells in the rows and columns under the parent,
// and with `deep` of every row below them. The caller tells the change (and
// holds the model's signals back meanwhile).
void RereadMirrored(QStandardItem* parent, int firstRow, int lastRow, int firstColumn, int lastColumn, bool deep)
{
    // The range is cut to the rows and columns that exist, so callers may pass corners the items
    // no longer reach.
    lastRow = qMin(lastRow, parent->rowCount() - 1);
    lastColumn = qMin(lastColumn, parent->columnCount() - 1);
    for (int row = qMax(0, firstRow); row <= lastRow; ++row)
        for (int column = qMax(0, firstColumn); column <= lastColumn; ++column) {
            QStandardItem* item = parent->child(row, column);
            if (CMirrorItem* mirror = AsMirror(item))
                mirror->Reread();
            if (deep && item != nullptr && item->hasChildren())
                RereadMirrored(item, 0, item->rowCount() - 1, 0, item->columnCount() - 1, true);
        }
}

} // namespace

// The invariant behind all mapping: the model's top rows stand at rows start to start + size - 1
// of the block's container, in the source's order. Two blocks of 3 and 2 rows in an empty
// container have starts 0 and 3.
struct CCombinationModel::Block
{
    QAbstractItemModel* model = nullptr;
    // Kept apart from `root` because an invalid root alone could mean either the top level or a
    // chosen row that has been removed.
    bool topLevel = true;
    QPersistentModelIndex root;
    int start = 0;
    int size = 0;
    // The connected lambdas hold a pointer to this block, so these must be cut before it is
    // deleted.
    QList<QMetaObject::Connection> connections;
};

CCombinationModel::CCombinationModel(QObject* parent) : QStandardItemModel(parent)
{
    // Connected first, so that the blocks are placed before any other slot
    // sees the change.
    connect(this, &QAbstractItemModel::rowsInserted, this, &CCombinationModel::OnOwnRowsInserted);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CCombinationModel::OnOwnRowsRemoved);
}

CCombinationModel::~CCombinationModel()
{
    // Sub-models that are children of this model die after it: stop
    // listening to them first.
    for (Block* block : qAsConst(m_blocks)) {
        for (const QMetaObject::Connection& c : qAsConst(block->connections))
            disconnect(c);
        // The mirrored items stay in place here; the base class destroys them with the rest of its
        // items.
        delete block;
    }
    m_blocks.clear();
    m_blockOf.clear();
}

bool CCombinationModel::AddModel(QAbstractItemModel* model) { return InsertModel(m_blocks.size(), model); }

// Null, this model itself, models already held and repeats within the list are skipped; the result
// counts the models taken in.
int CCombinationModel::AddModels(const QList<QAbstractItemModel*>& models)
{
    QList<QAbstractItemModel*> fresh;
    QSet<QAbstractItemModel*> seen;
    bool singleColumn = true;
    for (QAbstractItemModel* model : models)
        if (model != nullptr && model != this && FindBlock(model) == nullptr && !seen.contains(model)) {
            seen.insert(model);
            fresh.append(model);
            singleColumn = singleColumn && model->columnCount() <= 1;
        }
    QStandardItem* container = m_root.isValid() ? itemFromIndex(m_root) : invisibleRootItem();
    // insertRows() with a plain list takes one item per row, so a model with more columns sends
    // the whole list the slow way, one model after the other.
    if (!singleColumn || container == nullptr) {
        for (QAbstractItemModel* model : qAsConst(fresh))
            AddModel(model);
        return fresh.size();
    }
    // Every block placed after the one before, then all their rows at once:
    // the blocks are in place before anyone hears of the rows.
    const int first = container->rowCount();
    // With 4 rows in the container and models of 3 and 2 rows, the blocks start at 4 and 7, and
    // one insertion at row 4 brings all 5 rows.
    int start = first;
    QList<QStandardItem*> rows;
    for (QAbstractItemModel* model : qAsConst(fresh)) {
        Block* block = new Block;
        block->model = model;
        block->topLevel = !m_root.isValid();
        block->root = m_root;
        block->start = start;
        block->size = model->rowCount();
        for (int row = 0; row < block->size; ++row)
            rows.append(MirrorRow(*block, QModelIndex(), row).first());
        start += block->size;
        m_blocks.append(block);
        m_blockOf.insert(model, block);
        Connect(*block);
    }
    if (!rows.isEmpty()) {
        // The column first, as a row's insertion makes it, not inside the rows' signals.
        if (container->columnCount() == 0)
            container->setColumnCount(1);
        // Tells OnOwnRowsInserted that these rows are already counted. That slot clears the flag
        // at the first signal, so that an insertion made by a later listener is counted as usual.
        m_placing = true;
        container->insertRows(first, rows);
        m_placing = false;
    }
    return fresh.size();
}

// `position` counts blocks, not rows, and is brought into range. The new block goes to the root
// set at the time of the call.
bool CCombinationModel::InsertModel(int position, QAbstractItemModel* model)
{
    if (model == nullptr || model == this || FindBlock(model) != nullptr)
        return false;
    Block* block = new Block;
    block->model = model;
    block->topLevel = !m_root.isValid();
    block->root = m_root;
    QStandardItem* container = RootItem(*block);
    // By default behind everything in the container, including rows that belong to no block.
    block->start = container != nullptr ? container->rowCount() : 0;
    position = qBound(0, position, m_blocks.size());
    if (position < m_blocks.size()) {
        // A block can take its neighbour's start only if both share a container; otherwise it goes
        // last. With blocks at 0 (3 rows) and 3 (2 rows), a model of 4 rows at position 1 starts
        // at 3, and the filling moves the old second block to 7.
        const Block* next = m_blocks.at(position);
        if (next->topLevel == block->topLevel && next->root == block->root)
            block->start = next->start;
        else
            position = m_blocks.size();
    }
    // Listed before it is filled, since the row signals look for it in m_blocks: there its size
    // grows from 0, and its place in the list decides which blocks move.
    m_blocks.insert(position, block);
    m_blockOf.insert(model, block);
    Connect(*block);
    FillBlock(*block);
    return true;
}

// The items become top-level rows, and the model at the same position in the other list is
// mirrored below each; a null or absent model leaves its row without a block. The items must not
// be null and must bring no rows of their own, as each block starts at row 0 below its item.
bool CCombinationModel::InsertRowsWithModels(int row, const QList<QStandardItem*>& items,
                                             const QList<QAbstractItemModel*>& models)
{
    // Everything is checked before anything is built, so a refused call leaves the items untouched
    // and still the caller's.
    QSet<QAbstractItemModel*> seen;
    for (QAbstractItemModel* model : models)
        if (model != nullptr && (model == this || FindBlock(model) != nullptr || seen.contains(model)))
            return false;
        else if (model != nullptr)
            seen.insert(model);
    // Each row complete with the rows under it before it goes in: the blocks
    // there need no shifting, and nobody hears of a row half made.
    QList<Block*> blocks;
    for (int i = 0; i < items.size(); ++i) {
        QAbstractItemModel* model = i < models.size() ? models.at(i) : nullptr;
        if (model == nullptr) {
            blocks.append(nullptr);
            continue;
        }
        auto* block = new Block;
        block->model = model;
        block->topLevel = false;
        block->size = model->rowCount();
        // The item is in no model yet, so no signal fires and the size has to be taken from the
        // source directly.
        for (int r = 0; r < block->size; ++r)
            items.at(i)->appendRow(MirrorRow(*block, QModelIndex(), r));
        blocks.append(block);
    }
    QStandardItem* container = invisibleRootItem();
    row = qBound(0, row, container->rowCount());
    if (!items.isEmpty()) {
        if (container->columnCount() == 0)
            container->setColumnCount(1);
        // Blocks at the top level that start at this row or below are shifted by
        // OnOwnRowsInserted. The new ones are not listed yet and need no shift.
        container->insertRows(row, items);
    }
    for (int i = 0; i < blocks.size(); ++i)
        if (Block* block = blocks.at(i)) {
            // An index for the item exists only now that it stands in the model.
            block->root = QPersistentModelIndex(indexFromItem(items.at(i)));
            m_blocks.append(block);
            m_blockOf.insert(block->model, block);
            Connect(*block);
        }
    return true;
}

// Mirrors the model below a row of this model that has no rows yet, without any signal: a view
// that has already asked for the row's children is not told of the new ones. Any other row, or a
// model already held, is refused.
bool CCombinationModel::AddModelQuietly(const QModelIndex& row, QAbstractItemModel* model)
{
    QStandardItem* container = row.model() == this ? itemFromIndex(row) : nullptr;
    if (model == nullptr || model == this || FindBlock(model) != nullptr || container == nullptr ||
        container->rowCount() != 0)
        return false;
    auto* block = new Block;
    block->model = model;
    block->topLevel = false;
    block->root = QPersistentModelIndex(row);
    block->size = model->rowCount();
    {
        // The block's size is set here: its own handler hears nothing either.
        const QSignalBlocker quiet(this);
        for (int r = 0; r < block->size; ++r)
            container->appendRow(MirrorRow(*block, QModelIndex(), r));
    }
    m_blocks.append(block);
    m_blockOf.insert(model, block);
    Connect(*block);
    return true;
}

// A model that is not held finds no block, and Detach ignores null.
void CCombinationModel::RemoveModel(QAbstractItemModel* model) { Detach(FindBlock(model), true); }

void CCombinationModel::RemoveAllModels()
{
    // Taken from the end of the list, so blocks placed one after another need not be shifted at
    // each step.
    while (!m_blocks.isEmpty())
        Detach(m_blocks.last(), true);
}

QAbstractItemModel* CCombinationModel::GetModel(int position) const
{
    return position >= 0 && position < m_blocks.size() ? m_blocks.at(position)->model : nullptr;
}

QList<QAbstractItemModel*> CCombinationModel::GetAllModels() const
{
    QList<QAbstractItemModel*> models;
    for (const Block* block : m_blocks)
        models.append(block->model);
    return models;
}

// Concerns models added from now on; blocks already there keep the root they were given. An index
// of another model counts as the top level.
void CCombinationModel::SetRootIndex(const QModelIndex& root)
{
    m_root = root.isValid() && root.model() == this ? QPersistentModelIndex(root) : QPersistentModelIndex();
}

QModelIndex CCombinationModel::GetRootIndex() const { return m_root; }

// Gives the directly mirrored model. Where that is itself a combination, the call has to be
// repeated on it with the mapped index to go deeper.
QAbstractItemModel* CCombinationModel::GetSourceModel(const QModelIndex& index) const
{
    const CMirrorItem* mirror = AsMirror(itemFromIndex(index));
    return mirror != nullptr && mirror->Source().isValid() ? const_cast<QAbstractItemModel*>(mirror->Source().model())
                                                           : nullptr;
}

QModelIndex CCombinationModel::MapToSource(const QModelIndex& index) const
{
    const CMirrorItem* mirror = AsMirror(itemFromIndex(index));
    return mirror != nullptr ? QModelIndex(mirror->Source()) : QModelIndex();
}

QModelIndex CCombinationModel::MapFromSource(const QModelIndex& sourceIndex) const
{
    // An invalid index has no model, and the lookup of null finds no block.
    const Block* block = FindBlock(sourceIndex.model());
    if (block == nullptr || !sourceIndex.isValid())
        return QModelIndex();
    QStandardItem* item = ItemForSource(*block, sourceIndex);
    return item != nullptr ? indexFromItem(item) : QModelIndex();
}

QVariant CCombinationModel::data(const QModelIndex& index, int role) const
{
    // The display text is the mirror's own copy.
    if (role != Qt::DisplayRole)
        if (const CMirrorItem* mirror = AsMirror(itemFromIndex(index)))
            return mirror->Source().data(role);
    return QStandardItemModel::data(index, role);
}

// A write to a mirror goes to the source alone. The copy of the text and this model's dataChanged
// follow when the source reports the change and OnSourceDataChanged runs, so nothing is emitted
// here.
bool CCombinationModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (const CMirrorItem* mirror = AsMirror(itemFromIndex(index))) {
        if (!mirror->Source().isValid())
            return false;
        return const_cast<QAbstractItemModel*>(mirror->Source().model())->setData(mirror->Source(), value, role);
    }
    return QStandardItemModel::setData(index, value, role);
}

bool CCombinationModel::setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles)
{
    if (const CMirrorItem* mirror = AsMirror(itemFromIndex(index))) {
        if (!mirror->Source().isValid())
            return false;
        return const_cast<QAbstractItemModel*>(mirror->Source().model())->setItemData(mirror->Source(), roles);
    }
    return QStandardItemModel::setItemData(index, roles);
}

// The source decides whether a mirrored cell can be edited, dragged or chosen; one whose source is
// gone has no flags and so is disabled.
Qt::ItemFlags CCombinationModel::flags(const QModelIndex& index) const
{
    if (const CMirrorItem* mirror = AsMirror(itemFromIndex(index)))
        return mirror->Source().flags();
    return QStandardItemModel::flags(index);
}

// The base class would return just what the item stores, which for a mirror is the display text;
// the source has the other roles.
QMap<int, QVariant> CCombinationModel::itemData(const QModelIndex& index) const
{
    if (const CMirrorItem* mirror = AsMirror(itemFromIndex(index)))
        return mirror->Source().isValid() ? mirror->Source().model()->itemData(mirror->Source())
                                          : QMap<int, QVariant>();
    return QStandardItemModel::itemData(index);
}

CCombinationModel::Block* CCombinationModel::FindBlock(const QAbstractItemModel* model) const
{
    return m_blockOf.value(model, nullptr);
}

QStandardItem* CCombinationModel::RootItem(const Block& block) const
{
    if (block.topLevel)
        return invisibleRootItem();
    // A root that was removed leaves the block without a place.
    return block.root.isValid() ? itemFromIndex(block.root) : nullptr;
}

// Walks down from the block's container along the source's rows; null as soon as a step has no
// item. For row 2 below source row 1 in a block starting at 5, `rows` holds 2, 1 and the walk goes
// to row 6, then to its child 2.
QStandardItem* CCombinationModel::ItemForSource(const Block& block, const QModelIndex& sourceIndex) const
{
    // The source's rows from the top, deepest last.
    QVarLengthArray<int, 8> rows;
    for (QModelIndex i = sourceIndex; i.isValid(); i = i.parent())
        rows.append(i.row());
    QStandardItem* item = RootItem(block);
    for (int level = 0; item != nullptr && level < rows.size(); ++level) {
        // Only the top level is shared with other blocks, so only there is the start added.
        const int row = rows[rows.size() - 1 - level] + (level == 0 ? block.start : 0);
        // Child rows hang on the first cell of their parent row; the source's own column matters
        // at the last step alone.
        const int column = level + 1 == rows.size() ? sourceIndex.column() : 0;
        item = item->child(row, column);
    }
    return item;
}

// `offset` is what turns a source row into a row of the returned item: the block's start at the
// source's top level, 0 further down. Null when the place no longer exists.
QStandardItem* CCombinationModel::ParentFor(const Block& block, const QModelIndex& sourceParent, int& offset) const
{
    offset = sourceParent.isValid() ? 0 : block.start;
    return sourceParent.isValid() ? ItemForSource(block, sourceParent.sibling(sourceParent.row(), 0)) : RootItem(block);
}

// Builds one source row with everything below it, outside any model, so no signals fire. The items
// belong to the caller until it inserts them.
QList<QStandardItem*> CCombinationModel::MirrorRow(const Block& block, const QModelIndex& sourceParent, int row) const
{
    QAbstractItemModel* model = block.model;
    // At least one cell, because callers take first() and the child rows need an item to hang on.
    const int columns = qMax(1, model->columnCount(sourceParent));
    QList<QStandardItem*> items;
    for (int column = 0; column < columns; ++column)
        items.append(new CMirrorItem(model->index(row, column, sourceParent)));
    const QModelIndex first = model->index(row, 0, sourceParent);
    const int children = model->rowCount(first);
    for (int child = 0; child < children; ++child)
        items.first()->appendRow(MirrorRow(block, first, child));
    return items;
}

// Runs after the source has its new rows. The size is not touched here: the insertion's own signal
// reaches OnOwnRowsInserted, which adds the rows to the block named in m_changing.
void CCombinationModel::InsertMirrored(Block& block, const QModelIndex& sourceParent, int first, int last)
{
    int offset = 0;
    QStandardItem* parent = ParentFor(block, sourceParent, offset);
    if (parent == nullptr)
        return;
    // The mark is saved and put back because a listener may change another sub-model while this
    // insertion is still being reported.
    Block* outer = m_changing;
    m_changing = &block;
    if (block.model->columnCount(sourceParent) <= 1) {
        // Rows of one column, each complete with the rows below it, in one insertion.
        QList<QStandardItem*> rows;
        for (int row = first; row <= last; ++row)
            rows.append(MirrorRow(block, sourceParent, row).first());
        if (parent->columnCount() == 0)
            parent->setColumnCount(1);
        // Source row 2 in a block starting at 5 goes to row 7.
        parent->insertRows(offset + first, rows);
    } else {
        // Row by row, so that each insert signal finds its row complete.
        for (int row = first; row <= last; ++row)
            parent->insertRow(offset + row, MirrorRow(block, sourceParent, row));
    }
    m_changing = outer;
}

// Called while the source still has the rows, so the path to their parent can be walked as usual.
// OnOwnRowsRemoved reduces the size.
void CCombinationModel::RemoveMirrored(Block& block, const QModelIndex& sourceParent, int first, int last)
{
    int offset = 0;
    QStandardItem* parent = ParentFor(block, sourceParent, offset);
    if (parent == nullptr)
        return;
    // Cut to the rows the parent has: with offset 5, rows 1 to 3 asked for and 8 rows present,
    // min(3, 2) - 1 + 1 leaves 2 to remove.
    const int count = qMin(last, parent->rowCount() - offset - 1) - first + 1;
    if (count <= 0)
        return;
    Block* outer = m_changing;
    m_changing = &block;
    parent->removeRows(offset + first, count);
    m_changing = outer;
}

// Takes out the block's rows but keeps its start, so that FillBlock can put the new ones in the
// same place. When the container is gone its rows went with it, and only the size is reset.
void CCombinationModel::ClearBlock(Block& block)
{
    QStandardItem* container = RootItem(block);
    if (container == nullptr || block.size <= 0) {
        block.size = 0;
        return;
    }
    Block* outer = m_changing;
    m_changing = &block;
    container->removeRows(block.start, qMin(block.size, container->rowCount() - block.start));
    m_changing = outer;
    block.size = 0;
}

// Brings inserted or removed source columns into the rows below one parent. False means that the
// change could not be made in place and the caller has to rebuild the block.
bool CCombinationModel::ChangeMirroredColumns(Block& block, const QModelIndex& sourceParent, int first, int last,
                                              bool inserted)
{
    // The block's own level shares its columns with the rows around it.
    if (!sourceParent.isValid())
        return false;
    QStandardItem* item = ItemForSource(block, sourceParent.sibling(sourceParent.row(), 0));
    const int count = last - first + 1;
    if (item == nullptr || count <= 0)
        return false;
    // Only the rows under that parent widen or narrow: the parent and every
    // row around stay, and with them what views hold of them.
    if (!inserted) {
        // The mirrored rows are narrower than the source says they were, so the columns cannot be
        // matched one to one.
        if (last >= item->columnCount())
            return false;
        item->removeColumns(first, count);
        return true;
    }
    if (first > item->columnCount())
        return false;
    // Opens empty cells in every row; the loop below gives them their mirrors.
    item->insertColumns(first, count);
    QAbstractItemModel* model = block.model;
    const int rows = qMin(item->rowCount(), model->rowCount(sourceParent));
    for (int row = 0; row < rows; ++row)
        for (int column = first; column <= last; ++column)
            item->setChild(row, column, new CMirrorItem(model->index(row, column, sourceParent)));
    return true;
}

// Tells whether the mirrors still stand in the source's order, at every level below as well. After
// a sort that swaps source rows 0 and 1, the first mirror's persistent index says row 1 where row
// 0 is expected, and the answer is false. First cells stand for their rows.
bool CCombinationModel::Matches(const Block& block, QStandardItem* parent, int offset, int count,
                                const QModelIndex& sourceParent) const
{
    QAbstractItemModel* model = block.model;
    if (model->rowCount(sourceParent) != count || parent->rowCount() < offset + count)
        return false;
    for (int row = 0; row < count; ++row) {
        QStandardItem* item = parent->child(offset + row, 0);
        const CMirrorItem* mirror = AsMirror(item);
        const QModelIndex source = model->index(row, 0, sourceParent);
        if (mirror == nullptr || mirror->Source() != source)
            return false;
        if (!Matches(block, item, 0, model->rowCount(source), source))
            return false;
    }
    return true;
}

// Expects a block without rows, new or just cleared. An empty model inserts nothing, and the block
// waits at its start with size 0.
void CCombinationModel::FillBlock(Block& block)
{
    const int rows = block.model->rowCount();
    if (rows > 0)
        InsertMirrored(block, QModelIndex(), 0, rows - 1);
}

// Both corners must have mirrors, otherwise the change is passed over. The copies are refreshed
// first, so that listeners to the signal at the end read the new texts.
void CCombinationModel::OnSourceDataChanged(const Block& block, const QModelIndex& topLeft,
                                            const QModelIndex& bottomRight, const QVector<int>& roles)
{
    QStandardItem* from = ItemForSource(block, topLeft);
    QStandardItem* to = ItemForSource(block, bottomRight);
    if (from == nullptr || to == nullptr)
        return;
    // Whatever roles it names: a display text may follow another role.
    {
        const QSignalBlocker blocker(this);
        // parent() is null for a top-level item, whose siblings are found under the invisible
        // root. Blocked signals turn one report per cell into the single one below.
        RereadMirrored(from->parent() != nullptr ? from->parent() : invisibleRootItem(), from->row(), to->row(),
                       from->column(), to->column(), false);
    }
    emit dataChanged(indexFromItem(from), indexFromItem(to), roles);
}

// Refreshes the texts at every level without telling anyone; the caller reports the change.
void CCombinationModel::RereadBlock(const Block& block)
{
    QStandardItem* container = RootItem(block);
    if (container == nullptr)
        return;
    const QSignalBlocker blocker(this);
    RereadMirrored(container, block.start, block.start + block.size - 1, 0, container->columnCount() - 1, true);
}

// Call once per block, which must stay at its address while connected: the lambdas use it through
// `b`. Detach and the destructor both disconnect before they delete it.
void CCombinationModel::Connect(Block& block)
{
    QAbstractItemModel* model = block.model;
    Block* b = &block;
    // The fallback when a change cannot be followed row by row. Views lose their selection and
    // open branches in this block, so the handlers below prefer smaller steps where they can.
    auto rebuild = [this, b]() {
        ClearBlock(*b);
        FillBlock(*b);
    };
    block.connections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                 [this, b](const QModelIndex& parent, int first, int last) {
                                     InsertMirrored(*b, parent, first, last);
                                 })
                      << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                 [this, b](const QModelIndex& parent, int first, int last) {
                                     // Connected to the signal before the removal: afterwards the
                                     // source could no longer supply the rows' indexes.
                                     RemoveMirrored(*b, parent, first, last);
                                 })
                      << connect(model, &QAbstractItemModel::dataChanged, this,
                                 [this, b](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                           const QVector<int>& roles) {
                                     OnSourceDataChanged(*b, topLeft, bottomRight, roles);
                                 })
                      << connect(model, &QAbstractItemModel::modelReset, this, rebuild)
                      << connect(model, &QAbstractItemModel::layoutChanged, this,
                                 [this, b, rebuild]() {
                                     // Replacing an item also reports a layout change: only
                                     // a real reordering needs the block rebuilt.
                                     QStandardItem* container = RootItem(*b);
                                     if (container == nullptr)
                                         return;
                                     if (!Matches(*b, container, b->start, b->size, QModelIndex()))
                                         return rebuild();
                                     // The order is unchanged, but a layout change does not say
                                     // which texts differ, so the whole block is read again.
                                     RereadBlock(*b);
                                     // An empty block has no corner cells to name in the signal.
                                     if (b->size > 0)
                                         emit dataChanged(indexFromItem(container->child(b->start, 0)),
                                                          indexFromItem(container->child(
                                                              b->start + b->size - 1, container->columnCount() - 1)));
                                 })
                      << connect(model, &QAbstractItemModel::rowsMoved, this, rebuild)
                      << connect(model, &QAbstractItemModel::columnsInserted, this,
                                 [this, b, rebuild](const QModelIndex& parent, int first, int last) {
                                     // Columns at the source's top level always come back as false
                                     // and so rebuild the block.
                                     if (!ChangeMirroredColumns(*b, parent, first, last, true))
                                         rebuild();
                                 })
                      << connect(model, &QAbstractItemModel::columnsRemoved, this,
                                 [this, b, rebuild](const QModelIndex& parent, int first, int last) {
                                     if (!ChangeMirroredColumns(*b, parent, first, last, false))
                                         rebuild();
                                 })
                      << connect(model, &QObject::destroyed, this, [this, b]() {
                             // The model's indexes are gone already: only our rows remain.
                             for (const QMetaObject::Connection& c : qAsConst(b->connections))
                                 disconnect(c);
                             b->connections.clear();
                             // Clearing works on this model's items alone, and the dying model's
                             // address serves merely as a key. The block is deleted in this call,
                             // so `b` must not be used after it.
                             Detach(b, true);
                         });
}

// Disconnects first, so that no signal of the model can reach a block that is being taken apart.
// With `clearRows` false the mirrored rows stay, but no longer follow the source.
void CCombinationModel::Detach(Block* block, bool clearRows)
{
    if (block == nullptr)
        return;
    for (const QMetaObject::Connection& c : qAsConst(block->connections))
        disconnect(c);
    block->connections.clear();
    if (clearRows)
        ClearBlock(*block);
    m_blocks.removeOne(block);
    m_blockOf.remove(block->model);
    delete block;
}

// Hears of every row insertion here, whether a block made it or the owner added rows of its own,
// and keeps the blocks' starts right for both.
void CCombinationModel::OnOwnRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_placing) {
        // AddModels placed its blocks after every other one already.
        m_placing = false;
        return;
    }
    const int count = last - first + 1;
    // With no block changing, each one at or below the new rows moves. Otherwise only blocks
    // listed after the changing one do, which settles equal starts: if an empty block and one of 2
    // rows both start at 3 and the empty one, listed first, gains 2 rows, the other moves to 5. If
    // the second grows, the empty one stays at 3.
    bool afterChanging = m_changing == nullptr;
    for (Block* block : qAsConst(m_blocks)) {
        // A block whose root row was removed matches no parent and is left alone.
        const bool sameParent = block->topLevel ? !parent.isValid() : (block->root.isValid() && block->root == parent);
        if (block == m_changing) {
            afterChanging = true;
            // Rows inserted deeper in the block do not count, as the size covers its top rows
            // only.
            if (sameParent)
                block->size += count;
            continue;
        }
        // Blocks before the one that grew keep their place.
        if (sameParent && afterChanging && block->start >= first)
            block->start += count;
    }
}

// The counterpart for removals: `first` and `last` are the rows as they stood before. When rows 2
// to 4 go, a block that started at 7 now starts at 4, while blocks above the gap keep their place.
void CCombinationModel::OnOwnRowsRemoved(const QModelIndex& parent, int first, int last)
{
    const int count = last - first + 1;
    for (Block* block : qAsConst(m_blocks)) {
        const bool sameParent = block->topLevel ? !parent.isValid() : (block->root.isValid() && block->root == parent);
        if (!sameParent)
            continue;
        // The changing block loses rows from its size, not from its start, which stays valid even
        // when it becomes empty.
        if (block == m_changing)
            block->size -= count;
        else if (block->start > last)
            block->start -= count;
    }
}

} // namespace OrkaGUIToolkit
