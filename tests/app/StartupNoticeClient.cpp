// The client for the start-up notice test, started as the program's entry
// starts it. Every message box the start shows is printed on one line,
//   BOX <title> | <text, lines joined by " / "> | on screen <0|1> | main window <0|1>
// (on screen: visible, inside the screen, with no splash screen left over
// it; main window: one was shown by then), and closed with its confirm
// button as a person would. Once the main window is made it prints MAIN and
// the client quits.
//   StartupNoticeClient --prepare <program folder>   automatic login
//   StartupNoticeClient --run <program folder>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSplashScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "OrkaGUIToolkit/WarningDlg.h"
#include "tests/support/AutoLogin.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/OrkaApplication.h"

namespace {

bool Shown(QWidget* window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (!window->isVisible() || !screen.contains(window->frameGeometry()))
        return false;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (qobject_cast<QSplashScreen*>(other) != nullptr && other->isVisible() &&
            other->frameGeometry().intersects(window->frameGeometry()))
            return false;
    return true;
}

bool MainWindowShown()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<Orka6300::CMainWindow*>(window) != nullptr && window->isVisible())
            return true;
    return false;
}

// Looks for new boxes while the start runs (the boxes run their own loops).
void WatchBoxes(QObject* owner)
{
    auto* seen = new QSet<QWidget*>;
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::destroyed, [seen] { delete seen; });
    QObject::connect(timer, &QTimer::timeout, [seen] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<OrkaGUIToolkit::CWarningDlg*>(window);
            if (box == nullptr || !box->isVisible() || seen->contains(box))
                continue;
            seen->insert(box);
            QString text = box->GetText();
            text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
            std::printf("BOX %s | %s | on screen %d | main window %d\n", box->GetTitle().toUtf8().constData(),
                        text.toUtf8().constData(), Shown(box) ? 1 : 0, MainWindowShown() ? 1 : 0);
            std::fflush(stdout);
            QPointer<QPushButton> ok = box->GetConfirmBtn();
            QTimer::singleShot(0, [ok] {
                if (ok != nullptr)
                    ok->click();
            });
        }
    });
    timer->start(20);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--prepare") == 0)
        return testsupport::PrepareAutomaticLogin(argc, argv, argv[2], "notice", "Notice.Pass1");
    if (argc > 2 && std::strcmp(argv[1], "--run") == 0)
        return testsupport::RunClient(
            argc, argv, argv[2],
            [](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
                std::printf("MAIN\n");
                std::fflush(stdout);
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
            },
            [](Orka6300::COrkaApplication& app) { WatchBoxes(&app); });
    std::fprintf(stderr, "usage: StartupNoticeClient --prepare <program folder> | --run <program folder>\n");
    return 2;
}
