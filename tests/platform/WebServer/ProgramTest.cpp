#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>

#include "Curl.h"
#include "RawClient.h"
#include "WebServer/Certificate.h"

using namespace WebServerTests;

namespace {

// A program folder with a copy of the program of its own, so that its stop
// channel is its own.
struct ProgramCopy
{
    ProgramCopy()
    {
        const QString built = QString::fromLocal8Bit(std::getenv("ORKA6300_PROGRAM_TEMPLATE")) + "/WebServer/WebServer";
        QDir(dir.path()).mkpath("WebServer");
        path = dir.filePath("WebServer/WebServer");
        EXPECT_TRUE(QFile::copy(built, path)) << qPrintable(built);
        files = WebServer::CertificateFilesIn(dir.path().toStdString());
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
    bool AnswersWithin(unsigned short port, int tries) const
    {
        for (int i = 0; i < tries; ++i) {
            if (Curl({"--cacert", files.certificate, Url(port, "/")}).status == 200)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    QTemporaryDir dir;
    QString path;
    WebServer::CertificateFiles files;
};

unsigned short FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

QByteArray Read(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WebServerProgramTest, ServesUntilStoppedAndLetsGoOfItsPortBeforeStopReturns)
{
    ProgramCopy program;
    const unsigned short port = FreePort();
    QProcess server;
    server.start(program.path, program.StartArgs(port));
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(program.AnswersWithin(port, 200));
    // Its certificate, made at this first start; the key for its owner only.
    struct stat st;
    ASSERT_EQ(::stat(program.files.key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray certificate = Read(program.files.certificate);

    // A second start of the same program is refused; the first goes on.
    EXPECT_EQ(program.Run(program.StartArgs(FreePort())), 1);
    EXPECT_TRUE(program.AnswersWithin(port, 1));

    EXPECT_EQ(program.Run({"-s", "stop"}), 0);
    CRawClient late;
    EXPECT_FALSE(late.Connect(port));
    EXPECT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitCode(), 0);
    // Nothing left to stop.
    EXPECT_EQ(program.Run({"-s", "stop"}, 5000), 0);

    // The next start keeps the certificate.
    server.start(program.path, program.StartArgs(port));
    ASSERT_TRUE(program.AnswersWithin(port, 200));
    EXPECT_EQ(Read(program.files.certificate), certificate);
    EXPECT_EQ(program.Run({"-s", "stop"}), 0);
    EXPECT_TRUE(server.waitForFinished(5000));
}

TEST(WebServerProgramTest, FailsOnATakenPortAHalfPairOrABadCommandLine)
{
    ProgramCopy program;
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    EXPECT_EQ(program.Run(program.StartArgs(holder.serverPort())), 1);
    // That start made the pair; a key without its certificate is not replaced.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(program.files.certificate)));
    EXPECT_EQ(program.Run(program.StartArgs(FreePort())), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(program.files.certificate)));
    EXPECT_EQ(program.Run({"-s", "start", "-webp", "8080"}), 2);
}
