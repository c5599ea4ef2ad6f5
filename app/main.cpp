#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "UiDataController/DBOperation.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    (void)!write(g_signalPipe[1], &byte, 1);
}

// --data-dir DIR (or --data-dir=DIR) names the program folder; empty when absent.
std::string DataDirArgument(const QStringList& args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--data-dir") && i + 1 < args.size())
            return args.at(i + 1).toStdString();
        if (a.startsWith(QLatin1String("--data-dir=")))
            return a.mid(int(sizeof("--data-dir=") - 1)).toStdString();
    }
    return std::string();
}

template <class Loop>
Loop& LoopOf()
{
    return Base::CSingleton<Loop>::Instance();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Base::FileUtil::InitCurExeDirUtf8(DataDirArgument(app.arguments()));
    Base::details::CLog::InitLog();
    ORKA_LOG_INFO("Kelm", "Program folder: %s", Base::FileUtil::GetCurExeDirUtf8().c_str());

    LoopOf<Base::CMessageLoopForNetSDK>().Start();
    LoopOf<Base::CMessageLoopForCleanup>().Start();
    LoopOf<Base::CMessageLoopForNotify>().Start();
    ORKA_LOG_INFO("Kelm", "InitMessageLoop Success.");

    UiDataController::CDBCheckOperation check(new orka6300::CDBCheckImpl);
    if (check.Exec() != 0) {
        ORKA_LOG_INFO("Kelm", "InitDatabase Failed.");
        std::fprintf(stderr, "%s\n", check.GetLastErrorMsg().toLocal8Bit().constData());
        return -1;
    }
    ORKA_LOG_INFO("Kelm", "InitDatabase Success.");

    // The hub performs protocol requests and device logouts on this thread.
    orka6300::CNetworkDataHub hub;
    orka6300::GetDeviceManagerPluginRegistry()->SetNetworkDataHub(&hub);
    auto* logic = new Orka6300::CInitLogicalObject;
    if (!logic->InitLogical()) {
        delete logic;
        return -1;
    }
    logic->LoadPlugins();

    // Run until SIGINT/SIGTERM; the handler only writes to a pipe the event loop reads.
    if (pipe(g_signalPipe) == 0) {
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
    }
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    const int rc = app.exec();

    delete logic; // unloads the plug-ins, then stops the logic layer
    orka6300::GetDeviceManagerPluginRegistry()->SetNetworkDataHub(nullptr);
    LoopOf<Base::CMessageLoopForNotify>().Stop();
    LoopOf<Base::CMessageLoopForCleanup>().Stop();
    LoopOf<Base::CMessageLoopForNetSDK>().Stop();
    ORKA_LOG_INFO("Kelm", "Orka-6300 stopped.");
    Base::details::CLog::UninitLog();
    return rc;
}
