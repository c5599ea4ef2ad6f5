// Shows every registered window (or the named ones) and saves each as
// <out>/<name>.png.
//
//     OrkaScreenshots --data-dir PROGRAM --out DIR [--check] [--fresh [--logs DIR] [--limit S]] [NAME ...]
//     OrkaScreenshots --list
//
// --check: also fails for a window with a caption under 4.5:1 contrast or a
// dialog opened outside its window (see Checks.h), each named on stderr.
// --fresh: each window in a process of its own on a fresh copy of PROGRAM,
// forked from this one (FreshRuns.h): "<name> <status>" on stdout for each;
// --logs puts each window's output in DIR/<name>.err, --limit ends a window's
// process after S seconds.

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "Base/FileUtil.h"
#include "Checks.h"
#include "FreshRuns.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "ScreenRegistry.h"
#include "ui/OrkaApplication/ClientPropertyMgr.h"
#include "ui/OrkaApplication/OrkaApplication.h"

namespace {

QString OptionValue(const QStringList& args, const QString& name)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

// Shows the wanted windows (every one when none is named) in this process,
// with the program folder dataDir; 0 when each was shot (and passed the check).
int ShowWindows(int argc, char** argv, const QString& dataDir, const QString& out, bool check,
                const QStringList& wanted)
{
    QApplication app(argc, argv);
    Base::FileUtil::InitCurExeDirUtf8(QDir(dataDir).absolutePath().toStdString());
    // The client's own looks and texts, so that a picture shows what an
    // operator sees.
    Orka6300::COrkaApplication::LoadStyle();
    Orka6300::CClientPropertyMgr::Instance();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out));
        return 1;
    }

    int failures = 0;
    int shot = 0;
    for (const auto& entry : OrkaScreens::Registry()) {
        if (!wanted.isEmpty() && !wanted.contains(entry.first))
            continue;
        // The pointer rests in the screen's corner, away from what is shot
        // (an entry under it shows highlighted), unless the screen moves it.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QCursor::setPos(screen->geometry().bottomRight());
        std::unique_ptr<QWidget> window(entry.second());
        struct BeforeDeleting
        {
            QWidget* window;
            ~BeforeDeleting() { OrkaScreens::RunBeforeDelete(window); }
        } beforeDeleting{window.get()};
        if (!window) {
            std::fprintf(stderr, "%s: no window\n", qPrintable(entry.first));
            ++failures;
            continue;
        }
        window->show();
        OrkaGUIToolkit::MoveToScreenCenter(window.get());
        // On the screen, with what showing it set off (polish, layouts, the
        // calls it queued) done before the picture.
        if (!QTest::qWaitForWindowExposed(window.get()))
            std::fprintf(stderr, "%s: content still missing, not on the screen yet\n", qPrintable(entry.first));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!OrkaScreens::WaitUntil(OrkaScreens::TakeShotCondition(window.get())))
            std::fprintf(stderr, "%s: content still missing, shot as it stands\n", qPrintable(entry.first));
        if (check) {
            const QStringList faults = OrkaScreens::CheckWindow(window.get());
            for (const QString& fault : faults)
                std::fprintf(stderr, "%s: %s\n", qPrintable(entry.first), qPrintable(fault));
            failures += faults.isEmpty() ? 0 : 1;
        }
        const QString file = QDir(out).filePath(entry.first + ".png");
        if (!window->grab().save(file)) {
            std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(entry.first), qPrintable(file));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
        ++shot;
    }
    // What a window left for later (a deletion, a queued call) is done before
    // the program ends, as in the client's event loop.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString& name : wanted)
        if (OrkaScreens::Registry().count(name) == 0) {
            std::fprintf(stderr, "no screen named %s\n", qPrintable(name));
            ++failures;
        }
    return failures == 0 && shot > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // As in the client: nothing here draws with OpenGL, so the first window
    // loads no GL driver (a large library) only to choose its visual.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains("--list")) {
        for (const auto& entry : OrkaScreens::Registry())
            std::printf("%s\n", qPrintable(entry.first));
        return 0;
    }
    const QString dataDir = OptionValue(args, "--data-dir");
    const QString out = OptionValue(args, "--out");
    if (dataDir.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "usage: OrkaScreenshots --data-dir PROGRAM --out DIR [--check] [--fresh [--logs DIR] "
                             "[--limit SECONDS]] [NAME ...] | --list\n");
        return 2;
    }
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    const bool fresh = args.removeAll(QStringLiteral("--fresh")) > 0;
    OrkaScreens::FreshRunOptions options;
    options.templateDir = QDir(dataDir).absolutePath();
    options.logs = OptionValue(args, "--logs");
    options.limitSeconds = OptionValue(args, "--limit").toInt();
    QStringList wanted;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == "--data-dir" || args.at(i) == "--out" || args.at(i) == "--logs" || args.at(i) == "--limit")
            ++i;
        else
            wanted << args.at(i);
    }
    if (!fresh)
        return ShowWindows(argc, argv, dataDir, out, check, wanted);
    // The windows' processes are forked before any application object or thread.
    QStringList names = wanted;
    if (names.isEmpty())
        for (const auto& entry : OrkaScreens::Registry())
            names << entry.first;
    const bool passed = OrkaScreens::RunFresh(names, options, [&](const QString& name, const QString& program) {
        return ShowWindows(argc, argv, program, out, check, {name});
    });
    return passed ? 0 : 1;
}
