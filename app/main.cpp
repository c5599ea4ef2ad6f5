#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MallocArenas.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/OrkaApplication.h"

#include <string>

namespace {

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
        app.QuitOnStopSignals();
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
