#pragma once

// Answers a modal dialog of a GUI test once it shows.

#include <functional>

#include <QApplication>
#include <QTimer>

// Runs `answer` on the next modal dialog of the class once it shows (polled,
// so that it also finds a dialog opened inside another's event loop).
template <class Dialog>
void WhenShown(std::function<void(Dialog*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // A window shown above it (a notice, say) hides it from activeModalWidget.
        if (dialog == nullptr) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* candidate = qobject_cast<Dialog*>(widget);
                if (candidate != nullptr && candidate->isVisible() && candidate->isModal()) {
                    dialog = candidate;
                    break;
                }
            }
        }
        if (dialog == nullptr || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}
