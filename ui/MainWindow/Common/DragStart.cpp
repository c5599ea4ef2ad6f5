/*
 * Tells when a mouse move has become a drag, and runs that drag to its end before control returns
 * to the view.
 */
#include "ui/MainWindow/Common/DragStart.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

bool IsDragMove(const QAbstractItemView* view, const QMouseEvent* event, const QPoint& pressPos)
{
    // The distance is horizontal plus vertical: with a start distance of 10, a move of 6 right and
    // 4 down already drags.
    return event->modifiers() == Qt::NoModifier && view->dragEnabled() && (event->buttons() & Qt::LeftButton) &&
           (event->pos() - pressPos).manhattanLength() >= QApplication::startDragDistance();
}

void RunMoveDrag(QAbstractItemView* view, QMimeData* data, const QString& pixmap)
{
    // The drag takes ownership of the data, and Qt deletes the drag after exec, so neither is
    // deleted here.
    auto* drag = new QDrag(view);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap(pixmap));
    drag->exec(Qt::MoveAction);
}
