#pragma once

// What the draggable views share when a row is dragged out.

#include <QString>

class QAbstractItemView;
class QMimeData;
class QMouseEvent;
class QPoint;

// A move of the mouse that drags: no modifier, dragging on, the left button
// held and far enough from the press.
bool IsDragMove(const QAbstractItemView* view, const QMouseEvent* event, const QPoint& pressPos);

// Runs a move drag of the data with the view as its source; returns when the drop has ended.
void RunMoveDrag(QAbstractItemView* view, QMimeData* data, const QString& pixmap);
