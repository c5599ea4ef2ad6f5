#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#if defined(ORKA_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

// Tests that drive widgets get a QApplication on the offscreen platform.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(ORKA_ASAN)
    // What Qt makes for itself while it starts (the platform plug-in and its
    // screens, which it never frees) is not a leak of a test's; the leak check
    // then needs no whole stacks to tell these allocations apart.
    __lsan_disable();
#endif
    QApplication app(argc, argv);
#if defined(ORKA_ASAN)
    __lsan_enable();
#endif
    // The file dialogs the client opens keep their last folder in Qt's own
    // settings file; a run leaves the home as it found it.
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString qtSettings = configDir + QStringLiteral("/QtProject.conf");
    const bool hadConfigDir = QDir(configDir).exists();
    const bool hadQtSettings = QFile::exists(qtSettings);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt frees an animation whose widget has gone (a line edit's clear-button
    // fade) on a later tick of the running loop, which the program has and the
    // end of a test has not. Rounds at least one animation frame apart let it
    // go, with the deletions it posts, before the run ends.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(20);
    }
    if (!hadQtSettings)
        QFile::remove(qtSettings);
    if (!hadConfigDir)
        QDir().rmdir(configDir); // only when empty
    return result;
}
