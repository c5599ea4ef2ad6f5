#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "RawClient.h"

using namespace WebServerTests;

namespace {

// A copy of the program of its own, so that its stop channel is its own.
struct ProgramCopy
{
    ProgramCopy()
    {
        const QString built = QString::fromLocal8Bit(std::getenv("ORKA6300_PROGRAM_TEMPLATE")) + "/WebServer/WebServer";
        path = dir.filePath("WebServer");
        EXPECT_TRUE(QFile::copy(built, path)) << qPrintable(built);
    }
    int Run(const QStringList& args, int timeoutMs = 30000) const
    {
        QProcess process;
        process.start(path, args);
        if (!process.waitForFinished(timeoutMs))
            return -1000;
        return process.exitCode();
    }
    QStringList StartArgs(unsigned short port) const
    {
        return {"-s", "start", "-cmsp", "-1", "-clientpath", dir.path(), "-webp", QString::number(port)};
    }
    QTemporaryDir dir;
    QString path;
};

unsigned short FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool Answers(unsigned short port)
{
    return Exchange(port, "GET / HTTP/1.0\r\n\r\n", 2000).rfind("HTTP/1.0 200", 0) == 0;
}

bool AnswersWithin(unsigned short port, int tries)
{
    for (int i = 0; i < tries; ++i) {
        if (Answers(port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

TEST(WebServerProgramTest, ServesUntilStoppedAndLetsGoOfItsPortBeforeStopReturns)
{
    ProgramCopy program;
    const unsigned short port = FreePort();
    QProcess server;
    server.start(program.path, program.StartArgs(port));
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(AnswersWithin(port, 200));

    // A second start of the same program is refused; the first goes on.
    EXPECT_EQ(program.Run(program.StartArgs(FreePort())), 1);
    EXPECT_TRUE(Answers(port));

    EXPECT_EQ(program.Run({"-s", "stop"}), 0);
    CRawClient late;
    EXPECT_FALSE(late.Connect(port));
    EXPECT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitCode(), 0);
    // Nothing left to stop.
    EXPECT_EQ(program.Run({"-s", "stop"}, 5000), 0);
}

TEST(WebServerProgramTest, FailsOnATakenPortOrABadCommandLine)
{
    ProgramCopy program;
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    EXPECT_EQ(program.Run(program.StartArgs(holder.serverPort())), 1);
    EXPECT_EQ(program.Run({"-s", "start", "-webp", "8080"}), 2);
}
