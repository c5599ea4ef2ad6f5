/*
 * Helpers that wait without freezing the interface, read dropped files, find an object's window,
 * place windows on the screen and run file dialogs. Automatic placing starts at a window's Show
 * event and runs through PlaceOnShow, MoveToParentCenter and MoveToCenterOf to
 * GetAvailableGeometry, which fits the frame into the screen's available area. The file dialogs
 * join that path in RunFileDialog, which installs the event filter before exec() shows the dialog.
 * Nothing is stored here between calls: the window's own WA_Moved attribute tells whether it has
 * been placed already.
 */
#include "OrkaGUIToolkit/GuiUtil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QModelIndex>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace OrkaGUIToolkit {

namespace {

QScreen* ScreenAt(const QPoint& globalPos)
{
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// The loop ends at a widget or at null, so the static cast holds without a further check.
QWidget* NearestWidget(QObject* object)
{
    while (object != nullptr && !object->isWidgetType())
        object = object->parent();
    return static_cast<QWidget*>(object);
}

} // namespace

QStringList GetDragFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    // URLs that name no local file are skipped, so the list can be shorter than the drag's own.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

void qWait(int ms)
{
    // QDeadlineTimer takes -1 as "never expires", so a negative time is turned into 0. The test
    // stands at the loop's end, so even 0 handles events once.
    QDeadlineTimer deadline(ms < 0 ? 0 : ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, deadline.remainingTime())));
        // processEvents() leaves out deleteLater() requests; they are sent by hand so that such
        // objects do not pile up during a long wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (deadline.hasExpired())
            break;
        // Sleeps in short slices to keep the interface responsive: with 25 ms left it sleeps 10,
        // handles events, and goes on with what remains.
        QThread::msleep(qMin<qint64>(10, deadline.remainingTime()));
    } while (!deadline.hasExpired());
}

bool IsConfirmKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select; }

bool SortIndexByRow(const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); }

QWidget* GetParentWindow(QObject* object)
{
    QWidget* widget = NearestWidget(object);
    return widget != nullptr ? widget->window() : nullptr;
}

QWidget* GetIndependentWindow(QObject* object, const char* skipClassName)
{
    QWidget* widget = NearestWidget(object);
    while (widget != nullptr) {
        QWidget* window = widget->window();
        // inherits() also accepts classes derived from the named one, so they are skipped too.
        const bool skip = skipClassName != nullptr && *skipClassName != '\0' && window->inherits(skipClassName);
        if (!skip)
            return window;
        // Goes on from the widget that owns the skipped window; a skipped window without a parent
        // ends the search with null.
        widget = window->parentWidget();
    }
    return nullptr;
}

void MoveToScreenCenter(QWidget* widget)
{
    if (widget == nullptr)
        return;
    QScreen* screen = widget->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The frame includes the title bar and borders, and move() takes the frame's corner, so the
    // two agree.
    QRect frame = widget->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
}

void MoveToCenterOf(QWidget* window, QWidget* anchor)
{
    if (window == nullptr)
        return;
    QWidget* on = anchor != nullptr ? anchor->window() : nullptr;
    // Climbs from pop-up to owner, as from a submenu to its menu to the frame; hidden windows are
    // passed over as well.
    while (on != nullptr && (on->windowType() == Qt::Popup || !on->isVisible()))
        on = on->parentWidget() != nullptr ? on->parentWidget()->window() : nullptr;
    // A menu without a parent (one a menu bar only shows) leaves the window that was active.
    QWidget* active = QApplication::activeWindow();
    if (on == nullptr && active != nullptr && active != window && active->windowType() != Qt::Popup)
        on = active;
    // With nothing to centre on, the window becomes its own anchor: the lines below then leave its
    // centre alone and just keep it inside the area.
    if (on == nullptr) {
        MoveToScreenCenter(window);
        on = window;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(on->frameGeometry().center());
    // Only the corner is used: a window larger than the area keeps its size and starts at the
    // area's top left.
    window->move(GetAvailableGeometry(frame, on).topLeft());
}

void MoveToParentCenter(QWidget* window)
{
    if (window != nullptr)
        MoveToCenterOf(window, window->parentWidget());
}

void ShowActivated(QWidget* window)
{
    if (window == nullptr)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

bool PlaceOnShow(QWidget* window, QEvent* event)
{
    // Spontaneous shows come from the window system, such as a restore from the taskbar. move()
    // sets WA_Moved, so a window placed once is left alone at later shows.
    if (window == nullptr || event->type() != QEvent::Show || event->spontaneous() ||
        window->testAttribute(Qt::WA_Moved))
        return false;
    MoveToParentCenter(window);
    return true;
}

namespace {

class CPlaceOnShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent())
            PlaceOnShow(static_cast<QWidget*>(watched), event);
        // The event is only observed; the dialog must still receive it.
        return false;
    }
};

} // namespace

void CentreWhenShown(QWidget* dialog)
{
    // The filter is the dialog's child and dies with it.
    if (dialog != nullptr)
        dialog->installEventFilter(new CPlaceOnShow(dialog));
}

QString RunFileDialog(QFileDialog& dialog)
{
    CentreWhenShown(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(dialog);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOptions(options);
    return RunFileDialog(dialog);
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, dir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(options);
    return RunFileDialog(dialog);
}

QPoint GetAvailablePoint(const QPoint& globalPos)
{
    QScreen* screen = ScreenAt(globalPos);
    if (screen == nullptr)
        return globalPos;
    const QRect area = screen->availableGeometry();
    // QRect's right() and bottom() are the last pixels inside: in an area 1920 wide from 0, x =
    // 2000 becomes 1919.
    return QPoint(qBound(area.left(), globalPos.x(), area.right()), qBound(area.top(), globalPos.y(), area.bottom()));
}

QRect GetAvailableGeometry(const QRect& globalRect, QWidget* widget)
{
    QScreen* screen = widget != nullptr ? widget->screen() : ScreenAt(globalRect.center());
    if (screen == nullptr)
        return globalRect;
    const QRect area = screen->availableGeometry();
    QRect rect = globalRect;
    // The size is cut first, so that the moves below can always succeed. With an area 0 to 1919, a
    // rectangle at 1800 and 300 wide ends at 2099; its right edge goes to 1919 and its left to
    // 1620.
    rect.setWidth(qMin(rect.width(), area.width()));
    rect.setHeight(qMin(rect.height(), area.height()));
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

} // namespace OrkaGUIToolkit
