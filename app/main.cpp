#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MallocArenas.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/OrkaApplication.h"

#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    (void)!write(g_signalPipe[1], &byte, 1);
}

// --data-dir DIR (or --data-dir=DIR) names the program folder; empty when absent.
std::string DataDirArgument(int argc, char** argv)
{
    const std::string option = "--data-dir";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == option && i + 1 < argc)
            return argv[i + 1];
        if (a.compare(0, option.size() + 1, option + "=") == 0)
            return a.substr(option.size() + 1);
    }
    return std::string();
}

} // namespace

int main(int argc, char** argv)
{
    Base::BoundMallocArenas();
    // The log configuration lies in the program folder.
    Base::FileUtil::InitCurExeDirUtf8(DataDirArgument(argc, argv));
    Base::details::CLog::InitLog();

    int result = -1;
    {
        Orka6300::COrkaApplication app(QStringLiteral("Orka-6300 Application"), argc, argv);
        // SIGINT/SIGTERM quit as closing does (the handler only writes to a pipe).
        std::unique_ptr<QSocketNotifier> notifier;
        if (pipe2(g_signalPipe, O_CLOEXEC) == 0) {
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
            notifier.reset(new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read));
            QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        }
        if (!app.Init()) {
            app.UnInit();
            QCoreApplication::exit(0);
        } else {
            Orka6300::CMainWindow window(nullptr);
            window.show();
            app.StartListenAlarm();
            QApplication::exec();
            result = 0;
        }
    }
    // After the window and the application object, whose teardown still logs.
    Base::details::CLog::UninitLog();
    return result;
}
