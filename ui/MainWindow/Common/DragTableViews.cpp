/*
 * Gives three tables their mouse and drop handling: two start drags and one takes drops. The drag
 * tables store the position of the press, and a later move is measured against it through
 * IsDragMove before RunMoveDrag blocks until the drop. The first sends a row number with the drag,
 * the second sends empty data. The third accepts drags while they hover, checks the source only on
 * the drop, and reports it by a signal.
 */
#include "ui/MainWindow/Common/DragTableViews.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>

#include "ui/MainWindow/Common/DragStart.h"
#include "ui/MainWindow/State/WidgetRules.h"
#include "pictures/Tree.h"

namespace {

const char* const CameraPixmap = ":/Orka6300/Tree/Images/Public/Control/Tree/Camera.png";
const char* const ServerPixmap = ":/Orka6300/Tree/Images/Public/Control/Tree/ServerSave.png";
const int StatusRole = 572;

} // namespace

CDragableTableView::CDragableTableView(QWidget* parent)
    : CTableView(parent), m_mimeFormat(QStringLiteral("application/x-qtablestandarditemmodeldatalist"))
{
    setSortingEnabled(false);
    setDragEnabled(true);
}

void CDragableTableView::mousePressEvent(QMouseEvent* event)
{
    // The press must be stored before any move arrives: mouseMoveEvent takes both the distance and
    // the dragged row from it.
    m_dragStartPos = event->pos();
    CTableView::mousePressEvent(event);
}

void CDragableTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (IsDragMove(this, event, m_dragStartPos)) {
        auto* data = new QMimeData;
        // The row comes from the press, not from the present position, because the mouse may have
        // reached a neighbouring row before the drag begins. Row 12 travels as the text "12".
        data->setData(m_mimeFormat, QByteArray::number(indexAt(m_dragStartPos).row()));
        RunMoveDrag(this, data, QString::fromLatin1(CameraPixmap));
    }
    CTableView::mouseMoveEvent(event);
}

CTableViewDrag::CTableViewDrag(QWidget* parent) : CTableView(parent)
{
    setMouseTracking(true);
    setDragEnabled(true);
}

void CTableViewDrag::mousePressEvent(QMouseEvent* event)
{
    // Taken before anything else, since both clearing the selection and the standard press change
    // the current row. The range below still needs the old one.
    const QModelIndex current = currentIndex();
    const MainWindowCommon::TablePressAction action =
        MainWindowCommon::DeviceTablePress(event->modifiers(), event->button(), current.isValid());
    if (action.clearSelection && selectionModel() != nullptr) {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    if (action.standard)
        CTableView::mousePressEvent(event);
    if (action.record) {
        m_dragStartPos = event->pos();
        m_pressIndex = indexAt(event->pos());
    }
    // The range lies between the recorded row and the row that was current before this press. Its
    // end is cut to the table's last row: rows 2 to 9 in a table of 6 rows become 2 to 5. In an
    // empty table the end is -1 and nothing is selected.
    if (action.selectRange && selectionModel() != nullptr && model() != nullptr) {
        if (const auto range = MainWindowCommon::RowRange(m_pressIndex.row(), current.row())) {
            const int last = std::min(range->second, model()->rowCount() - 1);
            if (range->first <= last)
                selectionModel()->select(QItemSelection(model()->index(range->first, 0), model()->index(last, 0)),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
}

void CTableViewDrag::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are not passed to the base class, so its own drag start and its selection by dragging
    // do not take place here. A press outside the rows starts no drag.
    if (!IsDragMove(this, event, m_dragStartPos) || !indexAt(m_dragStartPos).isValid())
        return;
    RunMoveDrag(this, new QMimeData, QString::fromLatin1(ServerPixmap));
}

CTableViewWithStatus::CTableViewWithStatus(QWidget* parent) : CTableView(parent)
{
    // Without mouse tracking, moves would arrive only while a button is held, and the hover
    // signals depend on them.
    setMouseTracking(true);
    setAcceptDrops(true);
}

bool CTableViewWithStatus::IsStatusIndex(const QModelIndex& index) { return index.data(StatusRole).toBool(); }

void CTableViewWithStatus::mouseMoveEvent(QMouseEvent* event)
{
    // Empty space gives an invalid index without data, which counts as no status. The leave signal
    // is sent on each move over such a place, not just once on leaving a status cell, so its
    // receivers must bear repeats.
    const QModelIndex index = indexAt(event->pos());
    if (IsStatusIndex(index))
        emit SignalModelIndexMouseOn(index);
    else
        emit SignalModelIndexMouseLeave();
    CTableView::mouseMoveEvent(event);
}

void CTableViewWithStatus::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering and moving are both accepted without a look at the source; dropEvent makes that
    // choice.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CTableViewWithStatus::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CTableViewWithStatus::dropEvent(QDropEvent* event)
{
    // Only drags of this program's views; a drop from another program is left alone.
    if (event->source() == nullptr)
        return;
    // The base class is not called, so the table's model takes no part in the drop: the signal is
    // its whole effect.
    emit SignalOnlineDeviceDrop();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

bool CTableViewWithStatus::viewportEvent(QEvent* event) { return CTableView::viewportEvent(event); }
