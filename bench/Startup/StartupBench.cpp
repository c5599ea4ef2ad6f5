// Cold start of the client, a fresh process each run, from the process start
// to the main window shown, with automatic login (no dialog): on the demo
// installation and on a generated one of 256 groups with 1024 cameras. The
// start-up waits 500 ms four times while its splash shows; the figures are
// given with and without those waits, beside a bare Qt window's cold start
// measured in the same run.
//
//   StartupBench [runs]        (runs under Xvfb itself when there is no display)

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "bench/common/Installation.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "ui/OrkaApplication/OrkaApplication.h"

namespace {

const int kStartupWaitsMs = 4 * 500;

void WaitExposed(QWidget& window)
{
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
}

// A super user who logged in last, and automatic login on.
int Prepare(int argc, char** argv, const std::string& dir)
{
    Base::FileUtil::InitCurExeDirUtf8(dir);
    Base::details::CLog::InitLog();
    QCoreApplication app(argc, argv);
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Start();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Start();
    int rc = 1;
    {
        Orka6300::CInitLogicalObject logic;
        if (logic.InitLogical()) {
            orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
            users->AddUser("bench", "Bench.Pass1", 0);
            orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
            system->SetEnableAutoLogin(true);
            if (users->Login("bench", "Bench.Pass1") && system->Save())
                rc = 0;
        }
    }
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Stop();
    return rc;
}

// As the program's entry does, then reports and shuts down.
int RunClient(int argc, char** argv, const std::string& dir)
{
    Base::FileUtil::InitCurExeDirUtf8(dir);
    Base::details::CLog::InitLog();
    Orka6300::COrkaApplication app(QStringLiteral("Orka-6300 Application"), argc, argv);
    if (!app.Init()) {
        app.UnInit();
        return 1;
    }
    int rc = 0;
    {
        Orka6300::CMainWindow window(nullptr);
        window.show();
        app.StartListenAlarm();
        WaitExposed(window);
        std::printf("shown\n");
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        QApplication::exec();
    }
    Base::details::CLog::UninitLog();
    return rc;
}

int RunBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    window.show();
    WaitExposed(window);
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

// Milliseconds from the start of a fresh process to its "shown" line; -1 on failure.
double TimeChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    double ms = -1;
    while (child.waitForReadyRead(120000)) {
        if (child.readAll().contains("shown")) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    child.waitForFinished(60000);
    return ms;
}

struct Figures
{
    double median = -1;
    double best = -1;
};

Figures Measure(const QStringList& args, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = TimeChild(args);
        if (ms < 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            continue;
        }
        times.push_back(ms);
    }
    Figures f;
    if (times.empty())
        return f;
    std::sort(times.begin(), times.end());
    f.median = times[times.size() / 2];
    f.best = times.front();
    return f;
}

std::string PrepareFolder(const char* name, bool large)
{
    const std::string dir = orka6300::Installation::CopyProgramFolder(ORKA_PROGRAM_DIR, name);
    if (dir.empty())
        return dir;
    if (large) {
        orka6300::Installation::Shape shape; // 64 recorders of 16 channels, 256 groups
        std::string error;
        if (!orka6300::Installation::Generate(dir, shape, error)) {
            std::fprintf(stderr, "cannot generate the installation: %s\n", error.c_str());
            return std::string();
        }
    }
    return dir;
}

int Drive(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An own single-instance lock place: a client running elsewhere does not refuse these.
    const QString runtime = QDir::tempPath() + QStringLiteral("/orka-startup-bench-run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("Cold start to the main window shown, automatic login, %d fresh processes each (median / best):\n",
                runs);
    const Figures bare = Measure({"--bare"}, runs);
    std::printf("  baseline: bare Qt window                     %8.1f / %8.1f ms\n", bare.median, bare.best);
    const struct
    {
        const char* label;
        const char* name;
        bool large;
    } installations[] = {{"demo installation", "orka-startup-demo", false},
                         {"256 groups, 1024 cameras", "orka-startup-large", true}};
    for (const auto& inst : installations) {
        const std::string dir = PrepareFolder(inst.name, inst.large);
        if (dir.empty())
            return 1;
        QProcess prepare;
        prepare.setProcessChannelMode(QProcess::ForwardedChannels);
        prepare.start(QCoreApplication::applicationFilePath(), {"--prepare", QString::fromStdString(dir)});
        if (!prepare.waitForFinished(120000) || prepare.exitCode() != 0) {
            std::fprintf(stderr, "cannot prepare the automatic login in %s\n", dir.c_str());
            return 1;
        }
        const Figures f = Measure({"--run", QString::fromStdString(dir)}, runs);
        std::printf("  %-26s total               %8.1f / %8.1f ms\n", inst.label, f.median, f.best);
        std::printf("  %-26s without the 4 waits %8.1f / %8.1f ms  (%.1fx the bare window)\n", inst.label,
                    f.median - kStartupWaitsMs, f.best - kStartupWaitsMs,
                    bare.median > 0 ? (f.median - kStartupWaitsMs) / bare.median : 0.0);
        QProcess::execute("rm", {"-rf", QString::fromStdString(dir)});
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--prepare" && argc > 2)
        return Prepare(argc, argv, argv[2]);
    if (mode == "--run" && argc > 2)
        return RunClient(argc, argv, argv[2]);
    if (mode == "--bare")
        return RunBare(argc, argv);
    // The client needs a screen of 1024 x 768 or more: Xvfb when there is no display.
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return Drive(argc, argv);
}
