#pragma once

// Window helpers shared by the pages and dialogs.

#include <QPoint>
#include <QRect>
#include <QStringList>

class QMimeData;
class QModelIndex;
class QObject;
class QWidget;

namespace OrkaGUIToolkit {

// Waits the given time on the calling thread while its events are processed.
void qWait(int ms);

// The local files a drag carries, in its order; empty when it carries none.
QStringList GetDragFiles(const QMimeData* data);

// The keys that confirm a dialog: Return, Enter and Select.
bool IsConfirmKey(int key);

// Orders model indexes by row (for std::sort).
bool SortIndexByRow(const QModelIndex& a, const QModelIndex& b);

// The top-level window of the object (the window itself for a window), the
// one to parent a dialog to; null when the object is no widget and has no
// widget parent.
QWidget* GetParentWindow(QObject* object);

// The nearest enclosing window that is not of the named class (e.g. "QMenu",
// so that a menu's actions find the frame that opened it); an empty name
// takes the first window. Null when there is none.
QWidget* GetIndependentWindow(QObject* object, const char* skipClassName = nullptr);

// Centres the widget on the screen that holds it (or the primary screen).
void MoveToScreenCenter(QWidget* widget);

// Centres the window on the shown window it belongs to (past pop-up menus,
// which close as it opens), or on the screen without one, and keeps it
// wholly in that screen's available area.
void MoveToParentCenter(QWidget* window);

// The point moved, where needed, so that it lies in the available area of
// the screen holding it.
QPoint GetAvailablePoint(const QPoint& globalPos);

// The rectangle moved (not resized unless larger than the screen) so that
// it lies wholly in the available area of the screen of the widget, or of
// the screen holding the rectangle's centre when the widget is null.
QRect GetAvailableGeometry(const QRect& globalRect, QWidget* widget = nullptr);

} // namespace OrkaGUIToolkit
