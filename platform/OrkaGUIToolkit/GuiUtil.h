#pragma once

// Window helpers shared by the pages and dialogs.

#include <QFileDialog>
#include <QPoint>
#include <QRect>
#include <QStringList>

class QEvent;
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

// Centres the window on the shown window that `anchor` belongs to (past
// pop-up menus, which close as it opens), or on the active window or the
// screen without one, and keeps it wholly in that screen's available area.
void MoveToCenterOf(QWidget* window, QWidget* anchor);
// MoveToCenterOf the window's parent.
void MoveToParentCenter(QWidget* window);

// For a window's event: at a Show its opener did not place it for (no move
// before), centres it with MoveToParentCenter; true when it did. Qt's own
// placing of a dialog reserves a guessed 40 px title bar above it, which a
// frameless dialog or a screen without a window manager does not have.
bool PlaceOnShow(QWidget* window, QEvent* event);
// Lets a dialog that is no CBaseDialog open centred as one does.
void CentreWhenShown(QWidget* dialog);
// Shows a window the operator opened (not modal) in front, with the
// keyboard, so that its keys (Escape) reach it: without a window manager
// only a modal window is given the keyboard when shown.
void ShowActivated(QWidget* window);

// Runs a file dialog set up by the caller, centred on its parent's window:
// the first chosen file, or an empty text when cancelled.
QString RunFileDialog(QFileDialog& dialog);
// The file dialogs, opened centred on the parent's window; an empty text when
// cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QFileDialog::Options options = QFileDialog::Options());
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                             QFileDialog::Options options = QFileDialog::ShowDirsOnly);

// The point moved, where needed, so that it lies in the available area of
// the screen holding it.
QPoint GetAvailablePoint(const QPoint& globalPos);

// The rectangle moved (not resized unless larger than the screen) so that
// it lies wholly in the available area of the screen of the widget, or of
// the screen holding the rectangle's centre when the widget is null.
QRect GetAvailableGeometry(const QRect& globalRect, QWidget* widget = nullptr);

} // namespace OrkaGUIToolkit
