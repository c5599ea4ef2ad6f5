// Shows every registered window (or the named ones) and saves each as
// <out>/<name>.png.
//
//     OrkaScreenshots --data-dir PROGRAM --out DIR [--check] [NAME ...]
//     OrkaScreenshots --list
//
// --check: also fails for a window with a caption under 4.5:1 contrast or a
// dialog opened outside its window (see Checks.h), each named on stderr.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "Base/FileUtil.h"
#include "Checks.h"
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains("--list")) {
        for (const auto& entry : OrkaScreens::Registry())
            std::printf("%s\n", qPrintable(entry.first));
        return 0;
    }
    const QString dataDir = OptionValue(args, "--data-dir");
    const QString out = OptionValue(args, "--out");
    if (dataDir.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "usage: OrkaScreenshots --data-dir PROGRAM --out DIR [--check] [NAME ...] | --list\n");
        return 2;
    }
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    QStringList wanted;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == "--data-dir" || args.at(i) == "--out")
            ++i;
        else
            wanted << args.at(i);
    }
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
        // Lets layouts, style and animations settle before the picture.
        OrkaGUIToolkit::qWait(400);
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
    // What a window started (a fading button's animation, a later deletion)
    // ends and is deleted before the program is, as in the client's event loop.
    OrkaGUIToolkit::qWait(500);
    for (const QString& name : wanted)
        if (OrkaScreens::Registry().count(name) == 0) {
            std::fprintf(stderr, "no screen named %s\n", qPrintable(name));
            ++failures;
        }
    return failures == 0 && shot > 0 ? 0 : 1;
}
