// The client for the start-up notice test, started as the program's entry
// starts it. Every message box the start shows is printed on one line,
//   BOX <title> | <text, lines joined by " / "> | on screen <0|1> | main window <0|1> | icon <name>
//       | paths whole <0|1>
// (on screen: visible, inside the screen, with no splash screen left over
// it; main window: one was shown by then; icon: the style's message icon
// its picture shows, "information", "critical", "question", "warning" or
// "none"; paths whole: each absolute path the box shows is on one line of
// it), and closed with its confirm button as a person would. Once the
// main window is made it prints MAIN and the client quits.
//   StartupNoticeClient --prepare <program folder>   automatic login
//   StartupNoticeClient --run <program folder>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSplashScreen>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "OrkaGUIToolkit/WarningDlg.h"
#include "tests/support/AutoLogin.h"
#include "tests/support/TextLines.h"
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

// The message icon whose opaque pixels the box's picture shows where its
// icon label draws.
const char* IconShown(QWidget* box)
{
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const struct
    {
        const char* name;
        QStyle::StandardPixmap pixmap;
    } icons[] = {{"information", QStyle::SP_MessageBoxInformation},
                 {"critical", QStyle::SP_MessageBoxCritical},
                 {"question", QStyle::SP_MessageBoxQuestion},
                 {"warning", QStyle::SP_MessageBoxWarning}};
    for (QLabel* label : box->findChildren<QLabel*>()) {
        const QPixmap picture = label->pixmap(Qt::ReturnByValue);
        if (picture.isNull())
            continue;
        const QRect drawn = QStyle::alignedRect(label->layoutDirection(),
                                                QStyle::visualAlignment(label->layoutDirection(), label->alignment()),
                                                picture.size(), label->contentsRect());
        const QPoint at = label->mapTo(box, drawn.topLeft());
        for (const auto& icon : icons) {
            const QImage expected = box->style()
                                        ->standardIcon(icon.pixmap)
                                        .pixmap(drawn.size())
                                        .toImage()
                                        .convertToFormat(QImage::Format_ARGB32);
            long long difference = 0;
            int opaque = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb want = expected.pixel(x, y);
                    if (qAlpha(want) != 255 || !shown.rect().contains(at + QPoint(x, y)))
                        continue;
                    const QRgb got = shown.pixel(at + QPoint(x, y));
                    difference += qAbs(qRed(got) - qRed(want)) + qAbs(qGreen(got) - qGreen(want)) +
                                  qAbs(qBlue(got) - qBlue(want));
                    ++opaque;
                }
            if (opaque > 0 && difference <= opaque * 6)
                return icon.name;
        }
    }
    return "none";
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
    testsupport::AnswerBoxes(owner, [](OrkaGUIToolkit::CWarningDlg& box) {
        QString text = box.GetText();
        text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
        const auto flag = [](bool on) { return QString::number(on ? 1 : 0); };
        return QStringLiteral("BOX %1 | %2 | on screen %3 | main window %4 | icon %5 | paths whole %6")
            .arg(box.GetTitle(), text, flag(Shown(&box)), flag(MainWindowShown()), QString::fromUtf8(IconShown(&box)),
                 flag(testsupport::PathsOnOneLine(box.findChild<QLabel*>(QStringLiteral("m_pText")))));
    });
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
