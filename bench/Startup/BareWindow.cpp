// A bare Qt window's cold start, the start-up benchmark's baseline: a program
// of Qt alone (QtCore, QtGui, QtWidgets), so that the dynamic loader and the
// libraries' own start cost what a plain window costs, not what a program
// linking the client's libraries does. It prints "shown bare", its CPU time
// and the time its threads waited for a core (nanoseconds, -1 unknown), once
// the window is exposed, and ends: the benchmark tells from them whether the
// start measured the window or the machine's queue.
//
//   StartupBareWindow [--nogl]   (--nogl: without Qt's GL integration, as the
//                                client runs, unless the environment names one)

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>

#include "bench/common/ProcessStats.h"

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--nogl") == 0 && qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    std::printf("shown bare %lld %lld\n", static_cast<long long>(BenchCommon::CpuSeconds() * 1e9),
                BenchCommon::RunQueueWaitNs());
    std::fflush(stdout);
    return 0;
}
