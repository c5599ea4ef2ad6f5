/*
 * Handles mouse, keys and drops for a tree of groups and their members, leaving most decisions to
 * the GroupTree functions and carrying out their answers. A press is described in a TreePress, and
 * the returned action says what to record, clear and select. The recorded position then serves the
 * move that starts a drag, and also the drag and drop events that ask what was picked up here.
 * Drops are reported by signals with a computed place, one for the tree's own rows and one for
 * drags from elsewhere, before the base class gets the event.
 */
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardItemModel>

#include "UiDataController/ItemRoles.h"
#include "ui/MainWindow/Common/DragStart.h"

using GroupTree::TreeRow;

TreeRow GroupTreeRowOf(const QModelIndex& index)
{
    if (!index.isValid())
        return TreeRow::None;
    // The depth alone decides: a row with any valid parent counts as a member, however deep it
    // lies.
    return index.parent().isValid() ? TreeRow::Member : TreeRow::Group;
}

// The tree's base hides the header and draws the rows' buttons (the hosts' delete mark).
CGroupTreeView::CGroupTreeView(QWidget* parent) : CExpandTreeView(parent) {}

void CGroupTreeView::SetDragEnabled(bool enabled) { setDragEnabled(enabled); }

void CGroupTreeView::SetMultiSelection(bool multi)
{
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void CGroupTreeView::RecordPress(const QPoint& pos)
{
    // The position is kept for the drag and the drop, the index for comparing the next press with
    // this one.
    m_dragStartPos = pos;
    m_pressIndex = indexAt(pos);
}

void CGroupTreeView::ClearSelection()
{
    if (QItemSelectionModel* selection = selectionModel()) {
        selection->clearSelection();
        selection->clearCurrentIndex();
    }
}

void CGroupTreeView::mousePressEvent(QMouseEvent* event)
{
    // Both rows are read before any action, because clearing the selection and the standard press
    // change the current row.
    const QModelIndex pressed = indexAt(event->pos());
    const QModelIndex current = currentIndex();
    GroupTree::TreePress press;
    press.modifiers = event->modifiers();
    press.button = event->button();
    press.pressed = GroupTreeRowOf(pressed);
    press.current = GroupTreeRowOf(current);
    // Two groups share the invalid parent and so count as having the same one. No current row has
    // an invalid parent as well, which is why the kind of the current row is passed along too.
    press.sameParentAsCurrent = pressed.isValid() && pressed.parent() == current.parent();
    press.sameParentAsRecorded = pressed.isValid() && pressed.parent() == m_pressIndex.parent();
    press.extendedSelection = selectionMode() == QAbstractItemView::ExtendedSelection;
    const GroupTree::PressAction action = GroupTree::GroupTreePress(press);

    // Recording must wait until the press is described: sameParentAsRecorded compares with the
    // press before this one.
    if (action.record)
        RecordPress(event->pos());
    if (action.clearSelection)
        ClearSelection();
    if (action.selectGroupRange && selectionModel() != nullptr) {
        // The range needs its upper row first, whichever way the operator went: current row 4 and
        // pressed row 1 select 1 to 4. The indexes are built without a parent, so the range covers
        // groups only. The current row is the one from before ClearSelection.
        const int from = std::min(current.row(), pressed.row());
        const int to = std::max(current.row(), pressed.row());
        QItemSelection range(model()->index(from, 0), model()->index(to, 0));
        selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (action.toggleRow && selectionModel() != nullptr) {
        // The current row moves without touching the selection, so the test that follows still
        // sees whether the row was selected before the press.
        selectionModel()->setCurrentIndex(pressed, QItemSelectionModel::NoUpdate);
        selectionModel()->select(pressed, selectionModel()->isSelected(pressed)
                                              ? QItemSelectionModel::Deselect
                                              : QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (action.standard)
        CExpandTreeView::mousePressEvent(event);
}

void CGroupTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No standard handling: a double click does not open or close a group.
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        emit SignalItemDoubleClicked(index);
}

void CGroupTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // The base class gets no moves at all, so a drag starts only through the checks below.
    if (!IsDragMove(this, event, m_dragStartPos))
        return;
    const QModelIndex dragged = indexAt(m_dragStartPos);
    // Whether a row may be dragged is read from its item, so no drag starts unless the view's
    // model is itself a QStandardItemModel.
    auto* standardModel = qobject_cast<QStandardItemModel*>(model());
    if (!dragged.isValid() || standardModel == nullptr)
        return;
    const QStandardItem* item = standardModel->itemFromIndex(dragged);
    if (item == nullptr || !item->isDragEnabled())
        return;
    const TreeRow row = GroupTreeRowOf(dragged);
    const QString pixmap =
        GroupTree::GroupTreeDragPixmap(row, dragged.data(UiDataController::ItemKindRole).toInt(), m_groupDragEnabled);
    // An empty pixmap path is the answer for a row that must not be dragged.
    if (pixmap.isEmpty())
        return;
    auto* data = new QMimeData;
    // The format carries no bytes: the drop handlers look only for its presence.
    data->setData(m_mimeFormat, QByteArray());
    if (row != TreeRow::Group) {
        RunMoveDrag(this, data, pixmap);
        return;
    }
    // Groups are reordered among closed rows; once the drop is over (on this
    // tree or on a play window) the rows open again as they were.
    const QList<QPersistentModelIndex> open = ExpandedRows(QModelIndex());
    collapseAll();
    // Events are handled while the drag runs, and the tree may be deleted during it. Members must
    // not be touched afterwards until this pointer has been checked.
    QPointer<CGroupTreeView> alive(this);
    RunMoveDrag(this, data, pixmap);
    if (alive.isNull())
        return;
    for (const QPersistentModelIndex& index : open)
        if (index.isValid())
            expand(index);
}

QList<QPersistentModelIndex> CGroupTreeView::ExpandedRows(const QModelIndex& parent) const
{
    QList<QPersistentModelIndex> rows;
    // Goes down only into open rows and lists a row before those beneath it. What is open inside a
    // closed row is not recorded.
    for (int row = 0; model() != nullptr && row < model()->rowCount(parent); ++row) {
        const QModelIndex index = model()->index(row, 0, parent);
        if (isExpanded(index))
            rows << index << ExpandedRows(index);
    }
    return rows;
}

void CGroupTreeView::keyPressEvent(QKeyEvent* event)
{
    if (GroupTree::IsBlockedTreeKey(event->key(), event->modifiers())) {
        // An ignored key goes on to the parent widget instead of acting on the tree.
        event->ignore();
        return;
    }
    CExpandTreeView::keyPressEvent(event);
}

void CGroupTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        emit SignalItemRightClicked(index);
}

void CGroupTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag without the tree's own format is not accepted on entry.
    if (event->mimeData()->hasFormat(m_mimeFormat))
        event->acceptProposedAction();
}

void CGroupTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_mimeFormat.isEmpty() || !event->mimeData()->hasFormat(m_mimeFormat))
        return;
    const QModelIndex target = indexAt(event->pos());
    const QModelIndex source = indexAt(m_dragStartPos);
    // For a member held over the first top-level row the handling ends here, before an indicator
    // is placed.
    if (target.isValid() && !target.parent().isValid() && target.row() == 0 &&
        GroupTreeRowOf(source) == TreeRow::Member)
        return;
    const QRect rect = visualRect(target);
    QPoint pos = event->pos();
    // Only the height is changed. The base class places its indicator by the position in the
    // event, so it is given a copy with the adjusted one.
    pos.setY(GroupTree::DropIndicatorY(rect.y(), rect.height(), pos.y()));
    // The indicator always lies between rows.
    QDragMoveEvent between(pos, event->dropAction(), event->mimeData(), event->mouseButtons(),
                           event->keyboardModifiers());
    CExpandTreeView::dragMoveEvent(&between);
    // Qt reads the answer from the original event, so the copy's acceptance, rectangle and action
    // are carried back to it.
    if (between.isAccepted())
        event->accept(between.answerRect());
    else
        event->ignore(between.answerRect());
    event->setDropAction(between.dropAction());
}

GroupTree::DropTarget CGroupTreeView::DropTargetAt(const QPoint& pos) const
{
    GroupTree::DropTarget t;
    const QModelIndex index = indexAt(pos);
    // Below the rows the index is invalid: the kind is None, the row number -1 and the rectangle
    // empty.
    const QRect rect = index.isValid() ? visualRect(index) : QRect(0, 0, 0, 0);
    t.row = GroupTreeRowOf(index);
    t.rowNumber = index.row();
    t.upper = GroupTree::IsUpperHalf(rect.y(), rect.height(), pos.y());
    if (t.row == TreeRow::Member) {
        t.parentRow = index.parent().row();
    } else if (t.row == TreeRow::Group) {
        t.expanded = isExpanded(index);
        t.memberCount = model()->rowCount(index);
        // The first group has none above it, so the field keeps its default there.
        if (index.row() > 0)
            t.groupAboveMembers = model()->rowCount(model()->index(index.row() - 1, 0));
    }
    return t;
}

void CGroupTreeView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(m_mimeFormat)) {
        event->ignore();
        return;
    }
    // The target is worked out before a signal goes out, since the slots may change the rows under
    // the mouse.
    const GroupTree::DropTarget target = DropTargetAt(event->pos());
    // A drop from another program has a null source and so takes the same path as one from another
    // view.
    if (event->source() != this) {
        if (const auto place = GroupTree::MemberDropPlace(target))
            emit SignalDragDropFromOther(place->first, place->second);
    } else {
        const TreeRow dragged = GroupTreeRowOf(indexAt(m_dragStartPos));
        // Without a place no signal is sent, but the base class still gets the drop.
        if (const auto place = GroupTree::OwnDropPlace(dragged, target))
            emit SignalDrop(place->first, place->second);
    }
    CExpandTreeView::dropEvent(event);
}
