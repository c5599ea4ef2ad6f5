/*
 * Starts and stops the separate web server program through CInitWebServerObject and checks what
 * the user, the network and the disk then show. Tests build a ProgramFolder before the launcher,
 * because the folder sets the program directory and loads the configuration, both shared by the
 * whole process. When the configured port is taken, Start blocks in a modal dialog, so OnDialog
 * has to be armed beforehand and plays the user from a timer. Results are read from the notice
 * text, from curl requests over TLS, from CLoginWitness inside the protocol service, and from
 * whether the port closes after Stop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "Base/FileUtil.h"
#include "NetworkComm/NetworkCommSvr.h"
#include "NetworkComm/XmlBody.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "UiDataController/ClientConfigManager.h"
#include "ui/OrkaApplication/InitWebServerObject.h"
#include "ui/OrkaApplication/WebServerConfigureDialog.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/Slowdown.h"

using Orka6300::CInitWebServerObject;
using Orka6300::CWebServerConfigureDialog;

namespace {

// A program folder holding the web server program and a "Setup.xml" with the port. While it lives the
// temporary folder is its own, so the web server's control socket folder goes with it.
struct ProgramFolder
{
    // Failures here are reported with EXPECT, since the ASSERT macros return from the function and
    // cannot be used in a constructor. A test therefore goes on with an incomplete folder, and its
    // first ASSERT on the launcher is what ends it.
    explicit ProgramFolder(int webPort) : savedTmp(qgetenv("TMPDIR")), hadTmp(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        QDir(dir.path()).mkpath("WebServer");
        const QString built = QString::fromLocal8Bit(std::getenv("ORKA6300_PROGRAM_TEMPLATE")) + "/WebServer/WebServer";
        EXPECT_TRUE(QFile::copy(built, dir.filePath("WebServer/WebServer")));
        QFile setup(dir.filePath("Setup.xml"));
        EXPECT_TRUE(setup.open(QIODevice::WriteOnly));
        setup.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Setup Version=\"1.0.0.0\">\n"
                                   "  <WebServerPort><Value>%1</Value></WebServerPort>\n"
                                   "  <EnableWebServer><Value>true</Value></EnableWebServer>\n</Setup>\n")
                        .arg(webPort)
                        .toUtf8());
        // Closed before the configuration is loaded, so that the buffered text is on disk when
        // LoadConfigXml reads it.
        setup.close();
        // The program directory and the configuration singleton outlive this object. The next
        // ProgramFolder sets both again, so only one should be in use at a time.
        Base::FileUtil::InitCurExeDirUtf8(dir.path().toStdString());
        EXPECT_TRUE(UiDataController::CClientConfigManager::Instance().LoadConfigXml(dir.filePath("Setup.xml")));
    }
    // qgetenv gives an empty value both for an unset and for an empty variable, so hadTmp tells
    // them apart and an unset TMPDIR is not left behind as an empty one.
    ~ProgramFolder()
    {
        if (hadTmp)
            qputenv("TMPDIR", savedTmp);
        else
            qunsetenv("TMPDIR");
    }
    // The program replaced by a shell script of that body.
    bool ReplaceProgram(const char* body) const
    {
        const QString program = dir.filePath("WebServer/WebServer");
        QFile::remove(program);
        // A newly created file has no execute permission, so it is set explicitly. The local QFile
        // closes as the method returns, which writes out the buffered script and lets the system
        // execute it: Linux refuses to run a file still open for writing.
        QFile script(program);
        return script.open(QIODevice::WriteOnly) && script.write(QByteArray("#!/bin/sh\n") + body + "\n") > 0 &&
               script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString SetupText() const
    {
        // Read from disk at each call, not from the loaded configuration, so a test can compare
        // the saved text before and after a start.
        QFile setup(dir.filePath("Setup.xml"));
        setup.open(QIODevice::ReadOnly);
        return QString::fromUtf8(setup.readAll());
    }
    // Declared first, so it is created while TMPDIR still has its earlier value and does not nest
    // in another test's folder. It is destroyed last, after the destructor body has put TMPDIR
    // back.
    QTemporaryDir dir;
    const QByteArray savedTmp;
    const bool hadTmp;
};

// A free port the dialog's validator takes (1 to 32768).
int FreeLowPort()
{
    for (;;) {
        // Gives 20000 to 31999: inside the validator's limit, and below 32768, where Linux by
        // default begins the ports it hands to outgoing connections. The probe lets the port go on
        // return, so the number is found free but not reserved.
        const int port = 20000 + int(QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, quint16(port)))
            return port;
    }
}

// The status page over TLS, trusting only the folder's own certificate.
bool Answers(int port, const ProgramFolder& folder)
{
    // The page body goes to /dev/null, so standard output holds only the status code and can be
    // compared whole. Curl's own limit is in seconds (10000 ms gives 10 when unscaled) and is
    // shorter than the 20000 ms wait, so curl normally gives up first and reports it.
    QProcess curl;
    curl.start("curl", {"-sS", "--max-time", QString::number(TestSupport::ScaledMs(10000) / 1000), "-o", "/dev/null",
                        "-w", "%{http_code}", "--cacert", folder.dir.filePath("WebServer/server.crt"),
                        QStringLiteral("https://127.0.0.1:%1/").arg(port)});
    return curl.waitForFinished(TestSupport::ScaledMs(20000)) && curl.readAllStandardOutput() == "200";
}

// Tries a new connection at each poll, since the program may take a moment to let go of its port
// after Stop. A connection refused, or not made in 200 ms, counts as closed; ms bounds the whole
// wait and is scaled for slow machines.
bool ClosesWithin(int port, int ms)
{
    return QTest::qWaitFor(
        [port] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(port));
            return !socket.waitForConnected(200);
        },
        TestSupport::ScaledMs(ms));
}

// Runs `act` on the port dialog once it is up (Start runs it modally).
void OnDialog(std::function<void(CWebServerConfigureDialog&)> act)
{
    // Must be called before Start, which does not return while the dialog is up. The dialog's own
    // event loop keeps the timer firing, and that is how act gets to run. Whatever act captures by
    // reference has to live until Start returns.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // With no modal widget, or one of another class, the cast gives null and the timer simply
        // tries again 50 ms later.
        if (auto* dialog = qobject_cast<CWebServerConfigureDialog*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, because the simulated input can process events and a second
            // tick would run act again. deleteLater is used since the timer is still emitting its
            // signal here.
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start(50);
}

void Enter(CWebServerConfigureDialog& dialog, const QString& port)
{
    // Types the port as key events, so the edit's validator sees it as it would a user's input. An
    // empty port types nothing and only presses Return on the cleared field.
    dialog.GetEdit()->clear();
    QTest::keyClicks(dialog.GetEdit(), port);
    QTest::keyClick(&dialog, Qt::Key_Return);
}

// The tests hold the taken ports in their own process, so this is the name the dialog and the
// notices should give as the holder.
QString OwnName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// Keeps the address each login came from, and refuses it.
class CLoginWitness : public networkcomm::security::SecurityInter
{
public:
    // Registration is process-wide, so one witness can be active at a time. Its test declares it
    // ahead of the launcher, which means it is unregistered only after the launcher has been
    // destroyed.
    CLoginWitness() { networkcomm::security::RegisterSecurityInter(this); }
    ~CLoginWitness() override { networkcomm::security::RegisterSecurityInter(nullptr); }
    int Login(const std::string&, const std::string&, const std::string& clientAddress,
              networkcomm::security::XmlLoginResult*, int* pair) override
    {
        // The lock lets the service call Login from a thread other than the one in which the test
        // reads the addresses.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_addresses.push_back(clientAddress);
        return Refuse(pair);
    }
    // The remaining requests are refused the same way and leave no record, so Addresses holds
    // logins alone.
    int GetUserList(Ctx, Path, networkcomm::security::XmlUserList*, int* pair) override { return Refuse(pair); }
    int PutUserList(Ctx, Path, const networkcomm::security::XmlUserList&, int* pair) override { return Refuse(pair); }
    int PostUser(Ctx, Path, const networkcomm::security::XmlUser&, std::string*, int* pair) override
    {
        return Refuse(pair);
    }
    int DeleteUserList(Ctx, Path, int* pair) override { return Refuse(pair); }
    int GetUser(Ctx, Path, const std::string&, networkcomm::security::XmlUser*, int* pair) override
    {
        return Refuse(pair);
    }
    int PutUser(Ctx, Path, const std::string&, const networkcomm::security::XmlUser&, int* pair) override
    {
        return Refuse(pair);
    }
    int DeleteUser(Ctx, Path, const std::string&, int* pair) override { return Refuse(pair); }

    // Returns a copy made under the lock, so the caller can compare it while further logins
    // arrive.
    std::vector<std::string> Addresses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_addresses;
    }

private:
    // pair must point to two ints: the category goes in the first, the code in the second. With -1
    // as the result, the client behind the web server gets HTTP status 401.
    static int Refuse(int* pair)
    {
        pair[0] = networkcomm::kNotLoggedInCategory;
        pair[1] = networkcomm::kNotLoggedInCode;
        return -1;
    }
    std::mutex m_mutex;
    std::vector<std::string> m_addresses;
};

// A login through the web server from that local address; its HTTP status.
QByteArray LoginFrom(const QString& address, int port, const ProgramFolder& folder)
{
    networkcomm::XmlLogin login;
    login.userName.SetData("admin");
    login.password.SetData("guess");
    QProcess curl;
    curl.start("curl",
               {"-sS", "--max-time", QString::number(TestSupport::ScaledMs(10000) / 1000), "-o", "/dev/null", "-w",
                "%{http_code}", "--interface", address, "--cacert", folder.dir.filePath("WebServer/server.crt"),
                "--data-binary", QString::fromStdString(networkcomm::xmlbody::Write(login)),
                QStringLiteral("https://127.0.0.1:%1/PSIA/Security/AAA/sessions").arg(port)});
    curl.waitForFinished(TestSupport::ScaledMs(20000));
    return curl.readAllStandardOutput();
}

// The files of /proc/<pid>/ that hold the text, for every process.
QStringList ProcessFilesHolding(const QByteArray& text)
{
    QStringList holding;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs))
        for (const char* name : {"cmdline", "environ"}) {
            // Names such as "self" turn into 0 and are skipped, while this process is still
            // searched under its number. Files that cannot be opened, such as another user's
            // environment or those of a process that has just ended, are passed over.
            QFile file(QStringLiteral("/proc/%1/%2").arg(pid, name));
            if (pid.toInt() > 0 && file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                holding << file.fileName();
        }
    return holding;
}

} // namespace

TEST(WebServerLauncherTest, StartsOnAFreePortAnswersAndStops)
{
    const int port = FreeLowPort();
    ProgramFolder folder(port);
    CInitWebServerObject launcher;
    EXPECT_EQ(launcher.GetProgramPath(), folder.dir.filePath("WebServer/WebServer"));
    QString info;
    ASSERT_TRUE(launcher.Start(-1, info));
    EXPECT_TRUE(info.isEmpty());
    EXPECT_TRUE(networkcomm::NetworkCommSvr::IsRunning());
    EXPECT_TRUE(Answers(port, folder));
    // A second Start while the first still serves is refused, and the running server is left for
    // Stop to end.
    EXPECT_FALSE(launcher.Start(-1, info)); // once

    launcher.Stop();
    EXPECT_FALSE(networkcomm::NetworkCommSvr::IsRunning());
    EXPECT_TRUE(ClosesWithin(port, 10000));
}

// What the program says on its standard error reaches the client's, as when
// it had the client's own: its words before it answered, and those it says
// while it serves (its last as it stops), read as they come so that the pipe
// between them never fills and stops it.
TEST(WebServerLauncherTest, WhatTheProgramSaysReachesTheClientsStandardError)
{
    QTemporaryFile caught;
    ASSERT_TRUE(caught.open());
    // Opens the file anew by name at each call. The redirected standard error shares its file
    // position with caught, so reading through caught would move the place where the next words
    // are written.
    const auto said = [&caught] {
        QFile file(caught.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const int port = FreeLowPort();
    ProgramFolder folder(port);
    CInitWebServerObject launcher;
    QString info;
    const QByteArray serving = "WebServer: serving on port " + QByteArray::number(port) + "\n";
    // Flushed before the swap, so that earlier buffered text goes to the real standard error and
    // not into the file.
    std::fflush(stderr);
    const int own = ::dup(STDERR_FILENO);
    ASSERT_GE(own, 0);
    ASSERT_EQ(::dup2(caught.handle(), STDERR_FILENO), STDERR_FILENO);
    // From here until standard error is restored, results are kept in variables and not asserted:
    // a failing ASSERT would return at once and leave the rest of the test run writing into the
    // temporary file.
    const bool started = launcher.Start(-1, info);
    const bool toldServing =
        started && QTest::qWaitFor([&] { return said().contains(serving); }, TestSupport::ScaledMs(10000));
    launcher.Stop();
    // Waits after Stop as well, since the program's last line may be relayed only once events are
    // processed again.
    const bool toldStopped = started && QTest::qWaitFor([&] { return said().contains("WebServer: stopped\n"); },
                                                        TestSupport::ScaledMs(10000));
    std::fflush(stderr);
    ::dup2(own, STDERR_FILENO);
    ::close(own);
    ASSERT_TRUE(started) << info.toStdString();
    EXPECT_TRUE(toldServing) << said().toStdString();
    EXPECT_TRUE(toldStopped) << said().toStdString();
    EXPECT_TRUE(ClosesWithin(port, 10000));
}

// The program gets the protocol service's forwarding key, which no command
// line or environment shows, so the service takes its word for where a login
// came from.
TEST(WebServerLauncherTest, LoginsThroughItCountFromTheirClientsAddress)
{
    const int port = FreeLowPort();
    ProgramFolder folder(port);
    CLoginWitness witness;
    CInitWebServerObject launcher;
    QString info;
    ASSERT_TRUE(launcher.Start(-1, info));
    const QByteArray key = QByteArray::fromStdString(networkcomm::NetworkCommSvr::ForwardKey());
    // Checked before the search below: an empty key would be found in every file, and a cut one
    // could match by chance.
    ASSERT_EQ(key.size(), 64);
    EXPECT_EQ(LoginFrom("127.0.0.2", port, folder), "401");
    // Comparing the whole list also proves that the one request led to exactly one login.
    EXPECT_EQ(witness.Addresses(), std::vector<std::string>{"127.0.0.2"});
    // Searched while the web server still runs, since its entries under /proc vanish when it ends.
    const QStringList holding = ProcessFilesHolding(key);
    EXPECT_TRUE(holding.isEmpty()) << qPrintable(holding.join(", "));
    launcher.Stop();
    EXPECT_TRUE(ClosesWithin(port, 10000));
}

TEST(WebServerLauncherTest, ATakenPortBringsUpTheDialogWithItsHolder)
{
    QTcpServer held;
    ASSERT_TRUE(held.listen(QHostAddress::Any, quint16(FreeLowPort())));
    // The second holder listens on the loopback address only, so the dialog is tried against both
    // kinds of listener.
    QTcpServer alsoHeld;
    ASSERT_TRUE(alsoHeld.listen(QHostAddress::LocalHost, quint16(FreeLowPort())));
    // Picked while the other two ports are held, so the probe cannot return either of them.
    const int chosen = FreeLowPort();
    ProgramFolder folder(held.serverPort());

    QString firstMessage;
    QString secondMessage;
    bool stayedOpenWhenEmpty = false;
    // Goes through three answers in one dialog: an empty port, which must leave it open; a port
    // that is also taken, which must replace the message; and a free one, which closes it and lets
    // Start go on. The second uses the confirm button, the others Return.
    OnDialog([&](CWebServerConfigureDialog& dialog) {
        firstMessage = dialog.GetMessage();
        Enter(dialog, "");
        stayedOpenWhenEmpty = dialog.isVisible();
        dialog.GetEdit()->clear();
        QTest::keyClicks(dialog.GetEdit(), QString::number(alsoHeld.serverPort()));
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        secondMessage = dialog.GetMessage();
        Enter(dialog, QString::number(chosen));
    });
    CInitWebServerObject launcher;
    QString info;
    ASSERT_TRUE(launcher.Start(-1, info));
    EXPECT_EQ(firstMessage, QStringLiteral("The %1 port is the process of %2 occupation, please configure.")
                                .arg(held.serverPort())
                                .arg(OwnName()));
    EXPECT_TRUE(stayedOpenWhenEmpty);
    EXPECT_EQ(secondMessage, QStringLiteral("The %1 port is the process of %2 occupation, please configure.")
                                 .arg(alsoHeld.serverPort())
                                 .arg(OwnName()));
    // Saved before the web server started with it.
    EXPECT_TRUE(folder.SetupText().contains(QStringLiteral("<Value>%1</Value>").arg(chosen)));
    EXPECT_TRUE(Answers(chosen, folder));
    launcher.Stop();
    EXPECT_TRUE(ClosesWithin(chosen, 10000));
}

// Nothing is left running when the start fails, and the notice names why: the
// dialog cancelled, or the program stopped before it answered, in its own
// words when it gave them, with what to do when they name the volume's cause.
TEST(WebServerLauncherTest, AFailedStartLeavesNothingRunningAndNamesItsCause)
{
    QTcpServer held;
    // The block ends this folder's life, and puts TMPDIR back, before the cases below make their
    // own.
    ASSERT_TRUE(held.listen(QHostAddress::Any, quint16(FreeLowPort())));
    {
        ProgramFolder folder(held.serverPort());
        OnDialog([](CWebServerConfigureDialog& dialog) { dialog.GetCloseBtn()->click(); });
        CInitWebServerObject launcher;
        QString info;
        EXPECT_FALSE(launcher.Start(-1, info));
        EXPECT_EQ(info, QStringLiteral("The web server did not start: port %1 is held by %2, and no other port was "
                                       "chosen.")
                            .arg(held.serverPort())
                            .arg(OwnName()));
        EXPECT_FALSE(networkcomm::NetworkCommSvr::IsRunning());
    }
    const struct
    {
        const char* label;
        const char* script; // the program's body; $1.. its arguments
        // Stops just before the count of free bytes, which differs between machines; end takes up
        // the text after it. In the second case the script's last line appears without its
        // "WebServer: " prefix, and its earlier line about the certificate is left out.
        QString told;       // the notice's start, %1 the port
        // When empty, the notice must also end with told, so nothing may follow it.
        QString end;
    } cases[] = {
        {"ends at once", "exit 0", "The web server did not start: the program ended before it answered on port %1.",
         ""},
        {"says why",
         "echo 'WebServer: using the certificate /srv/orka/WebServer/server.crt' >&2\n"
         "echo 'WebServer: cannot start: cannot write /srv/orka/WebServer/server.key: No space left on device' >&2\n"
         "exit 1",
         "The web server did not start: cannot start: cannot write /srv/orka/WebServer/server.key: No space left on "
         "device. The volume holding it is full (",
         " bytes free). Free space on it, then start the program again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int port = FreeLowPort();
        ProgramFolder folder(port);
        ASSERT_TRUE(folder.ReplaceProgram(c.script));
        CInitWebServerObject launcher;
        QString info;
        EXPECT_FALSE(launcher.Start(-1, info));
        // QString::arg warns when the text has no place marker, so only a case with %1 is given
        // the port.
        const QString told = c.told.contains(QLatin1String("%1")) ? c.told.arg(port) : c.told;
        EXPECT_TRUE(info.startsWith(told)) << info.toStdString() << "\nnot starting with\n" << told.toStdString();
        EXPECT_TRUE(info.endsWith(c.end.isEmpty() ? told : c.end)) << info.toStdString();
        EXPECT_FALSE(networkcomm::NetworkCommSvr::IsRunning());
    }
}

// A port chosen in the dialog that the volume refused to save is told with
// how the start went: it serves until the program exits, or it was not saved
// beside why the web server did not start. The configuration keeps the
// earlier port.
TEST(WebServerLauncherTest, APortThatCouldNotBeSavedIsToldWithHowTheStartWent)
{
    QTcpServer held;
    ASSERT_TRUE(held.listen(QHostAddress::Any, quint16(FreeLowPort())));
    // The flag picks the program, the expected result of Start and the expected notice. The held
    // port stays taken through both rounds, so each one brings up the dialog.
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "starts" : "does not start");
        const int chosen = FreeLowPort();
        ProgramFolder folder(held.serverPort());
        if (!starts) {
            ASSERT_TRUE(folder.ReplaceProgram("echo 'WebServer: cannot start: no folder for the stop channel' >&2\n"
                                              "exit 1"));
        }
        const QString setup = folder.dir.filePath("Setup.xml");
        // Taken after the folder is set up and before writes are refused, as the text that must
        // survive the failed save.
        const QString before = folder.SetupText();
        OnDialog([&](CWebServerConfigureDialog& dialog) { Enter(dialog, QString::number(chosen)); });
        CInitWebServerObject launcher;
        QString info;
        {
            // The folder: the configuration is written whole beside its name first.
            testsupport::CRefusingVolume full(folder.dir.path().toStdString(), ZUT_FAULT_FULL, 4096);
            // Lives only for the Start call, so the folder accepts writes again for the rest of
            // the round. In the first round Start must still succeed: a port that cannot be saved
            // does not stop the web server from using it.
            EXPECT_EQ(launcher.Start(-1, info), starts);
        }
        const QString notSaved = starts ? QStringLiteral("Port %1 serves until the program exits; it could not be "
                                                         "saved: %2. The volume holding it is full (")
                                        : QStringLiteral("The web server did not start: cannot start: no folder for "
                                                         "the stop channel.\nPort %1 was not saved: %2. The volume "
                                                         "holding it is full (");
        // The first arg fills %1 and the second %2. With 20500 chosen, the first round expects
        // "Port 20500 serves until the program exits; it could not be saved: " and then the full
        // path of Setup.xml.
        EXPECT_TRUE(info.startsWith(notSaved.arg(chosen).arg(setup))) << info.toStdString();
        EXPECT_TRUE(info.endsWith(" bytes free). Free space on it, then choose it again at the next start."))
            << info.toStdString();
        EXPECT_EQ(folder.SetupText(), before);
        if (starts) {
            EXPECT_TRUE(Answers(chosen, folder));
            launcher.Stop();
            EXPECT_TRUE(ClosesWithin(chosen, 10000));
        }
    }
}
