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
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

void qWait(int ms)
{
    QDeadlineTimer deadline(ms < 0 ? 0 : ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, deadline.remainingTime())));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (deadline.hasExpired())
            break;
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
        const bool skip = skipClassName != nullptr && *skipClassName != '\0' && window->inherits(skipClassName);
        if (!skip)
            return window;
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
    QRect frame = widget->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
}

void MoveToParentCenter(QWidget* window)
{
    if (window == nullptr)
        return;
    QWidget* anchor = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    while (anchor != nullptr && (anchor->windowType() == Qt::Popup || !anchor->isVisible()))
        anchor = anchor->parentWidget() != nullptr ? anchor->parentWidget()->window() : nullptr;
    // A menu without a parent (one a menu bar only shows) leaves the window that was active.
    QWidget* active = QApplication::activeWindow();
    if (anchor == nullptr && active != nullptr && active != window && active->windowType() != Qt::Popup)
        anchor = active;
    if (anchor == nullptr) {
        MoveToScreenCenter(window);
        anchor = window;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(anchor->frameGeometry().center());
    window->move(GetAvailableGeometry(frame, anchor).topLeft());
}

QPoint GetAvailablePoint(const QPoint& globalPos)
{
    QScreen* screen = ScreenAt(globalPos);
    if (screen == nullptr)
        return globalPos;
    const QRect area = screen->availableGeometry();
    return QPoint(qBound(area.left(), globalPos.x(), area.right()), qBound(area.top(), globalPos.y(), area.bottom()));
}

QRect GetAvailableGeometry(const QRect& globalRect, QWidget* widget)
{
    QScreen* screen = widget != nullptr ? widget->screen() : ScreenAt(globalRect.center());
    if (screen == nullptr)
        return globalRect;
    const QRect area = screen->availableGeometry();
    QRect rect = globalRect;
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
