#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Curl.h"
#include "RawClient.h"
#include "WebServer/Certificate.h"
#include "WebServer/Control.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/Slowdown.h"
#include "tests/support/TestFolder.h"

using namespace WebServerTests;

namespace {

// A program folder with a copy of the program of its own, so that its stop
// channel is its own; the program runs without a runtime folder, with a
// temporary folder of its own (open to all, as /tmp is) for that channel.
struct ProgramCopy
{
    // below: a path under the folder the temporary folder goes in, to make that long.
    explicit ProgramCopy(const QString& below = QString())
    {
        const QString built = QString::fromLocal8Bit(std::getenv("ORKA6300_PROGRAM_TEMPLATE")) + "/WebServer/WebServer";
        QDir(dir.path()).mkpath("WebServer");
        path = dir.filePath("WebServer/WebServer");
        EXPECT_TRUE(QFile::copy(built, path)) << qPrintable(built);
        files = WebServer::CertificateFilesIn(dir.path().toStdString());
        tmp = dir.filePath(below.isEmpty() ? QStringLiteral("tmp") : below + "/tmp");
        QDir().mkpath(tmp);
        ::chmod(tmp.toLocal8Bit().constData(), 01777);
        env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", tmp);
    }
    int Run(const QStringList& args, int timeoutMs = 30000, QString* errors = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(path, args);
        if (!process.waitForFinished(TestSupport::ScaledMs(timeoutMs)))
            return -1000;
        if (errors != nullptr)
            *errors = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitCode();
    }
    void Start(QProcess& server, unsigned short port) const
    {
        server.setProcessEnvironment(env);
        server.start(path, StartArgs(port));
    }
    // The socket's name in whichever folder holds it.
    std::string SocketName() const
    {
        const WebServer::ControlPlace place = WebServer::ControlPlaces(path.toStdString()).back();
        return place.socket.substr(place.folder.size());
    }
    QStringList StartArgs(unsigned short port) const
    {
        return {"-s", "start", "-cmsp", "-1", "-clientpath", dir.path(), "-webp", QString::number(port)};
    }
    bool Answers(unsigned short port) const
    {
        return Curl({"--cacert", files.certificate, Url(port, "/")}).status == 200;
    }
    // Until the server just started answers, however busy the machine.
    bool AnswersOnceStarted(unsigned short port) const
    {
        return TestSupport::PollUntil([&] { return Answers(port); }, std::chrono::minutes(1),
                                      std::chrono::milliseconds(50));
    }
    // Starts the server on any free port and reads which from its log: a
    // port chosen free beforehand can be taken by another process's socket
    // before the server binds it, and the server then ends. 0 when it ended
    // or never said; the log stays to be read.
    unsigned short StartServing(QProcess& server) const
    {
        Start(server, 0);
        server.setReadChannel(QProcess::StandardError);
        const QByteArray mark = "WebServer: serving on port ";
        TestSupport::CDeadline deadline(std::chrono::minutes(1));
        for (;;) {
            const QByteArray log = server.peek(server.bytesAvailable());
            const int at = log.indexOf(mark);
            const int end = at < 0 ? -1 : log.indexOf('\n', at);
            if (end >= 0)
                return static_cast<unsigned short>(log.mid(at + mark.size(), end - at - mark.size()).toUInt());
            if (!server.waitForReadyRead(int(deadline.Left().count())) &&
                (server.state() == QProcess::NotRunning || deadline.Passed()))
                return 0;
        }
    }
    QTemporaryDir dir;
    QString path;
    QString tmp;
    QProcessEnvironment env;
    WebServer::CertificateFiles files;
};

QByteArray Read(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process of another user ("nobody") that listens on a local socket and
// answers every connection by reading a little and closing it, until it is
// killed. The socket is bound here (where the test may write) and listened on
// as that user, whom its peers then see. Only root can start one.
class CForeignListener
{
public:
    // name: a path, or an abstract name starting with a zero byte.
    explicit CForeignListener(const std::string& name)
    {
        if (::getuid() != 0)
            return;
        // A path longer than an address holds is bound through its opened folder.
        std::string bound = name;
        int folder = -1;
        if (name[0] != '\0' && name.size() >= sizeof(sockaddr_un::sun_path)) {
            const std::size_t slash = name.rfind('/');
            folder = ::open(name.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            bound = "/proc/self/fd/" + std::to_string(folder) + name.substr(slash);
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, bound.data(), std::min(bound.size(), sizeof(address.sun_path) - 1));
        const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + bound.size() + (bound[0] == '\0' ? 0 : 1));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int ready[2];
        const bool listening =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::pipe(ready) == 0;
        if (folder >= 0)
            ::close(folder);
        if (!listening) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            char ok = 1;
            if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 4) != 0 || ::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            for (;;) {
                const int peer = ::accept(fd, nullptr, nullptr);
                char buffer[16];
                if (peer >= 0 && ::read(peer, buffer, sizeof buffer) >= 0)
                    ::close(peer);
            }
        }
        ::close(fd);
        ::close(ready[1]);
        char ok = 0;
        m_listening = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~CForeignListener()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Listening() const { return m_listening; }

private:
    pid_t m_pid = -1;
    bool m_listening = false;
};

// A program run as another user ("nobody"); only root can start one.
class CAsNobodyProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(126);
    }
};

// A program whose standard input is closed in the child before it starts.
class CInputClosedProcess : public QProcess
{
protected:
    void setupChildProcess() override { ::close(STDIN_FILENO); }
};

// A pipe holding text with its writing end closed, as the client's launcher
// hands the key over; Path() opens its reading end anew.
class CHeldPipe
{
public:
    explicit CHeldPipe(const std::string& text)
    {
        if (::pipe2(m_ends, O_CLOEXEC) != 0)
            return;
        EXPECT_EQ(ssize_t(text.size()), ::write(m_ends[1], text.data(), text.size()));
        ::close(m_ends[1]);
    }
    ~CHeldPipe() { ::close(m_ends[0]); }
    QString Path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_ends[0]); }

private:
    int m_ends[2] = {-1, -1};
};

// Folders nested below a temporary folder to more than a socket address holds.
const QString kDeep = "a-folder-nested-deep-below-the-build/a-folder-nested-deep-below-the-build/"
                      "a-folder-nested-deep-below-the-build";

} // namespace

TEST(WebServerProgramTest, ServesAndStopsWhateverTheLengthOfItsTemporaryOrRuntimeFolder)
{
    for (const bool runtime : {false, true}) {
        SCOPED_TRACE(runtime ? "runtime folder" : "temporary folder");
        ProgramCopy program(kDeep);
        QString holder = program.tmp;
        if (runtime) {
            holder = program.dir.filePath(kDeep + "/run");
            ASSERT_TRUE(QDir().mkpath(holder));
            ASSERT_EQ(0, ::chmod(holder.toLocal8Bit().constData(), 0700));
            program.env.insert("XDG_RUNTIME_DIR", holder);
        }
        // Longer than a socket address holds, wherever the test's own folder lies.
        ASSERT_GT(holder.size() + program.SocketName().size(), 107);
        QProcess server;
        const unsigned short port = program.StartServing(server);
        ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
        EXPECT_TRUE(program.AnswersOnceStarted(port));
        // The second start finds the first over the channel, and the stop reaches it.
        EXPECT_EQ(program.Run(program.StartArgs(0)), 1);
        EXPECT_EQ(program.Run({"-s", "stop"}), 0);
        EXPECT_TRUE(server.waitForFinished(TestSupport::ScaledMs(5000)));
        EXPECT_EQ(server.exitCode(), 0);
        // The socket went with it.
        EXPECT_EQ(QDir(holder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    }
}

TEST(WebServerProgramTest, AServerStartedWithoutTheForwardKeySaysSoInItsLogAndOnItsStatusPage)
{
    // Standard input: closed, /dev/null, a pipe with nothing, a pipe with a
    // line cut short, the key line (which alone is not told of).
    struct Case
    {
        const char* input;
        bool closed;
        const char* held; // text of a pipe, else none
        bool keyed;
    };
    const Case cases[] = {
        {"closed", true, nullptr, false},
        {"/dev/null", false, nullptr, false},
        {"an empty pipe", false, nullptr, false},
        {"a line without its end", false, "a-forward-key", false},
        {"the key line", false, "a-forward-key\n", true},
    };
    const std::string without = "without the forward key";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ProgramCopy program;
        std::unique_ptr<QProcess> server(c.closed ? new CInputClosedProcess : new QProcess);
        std::unique_ptr<CHeldPipe> held(c.held != nullptr ? new CHeldPipe(c.held) : nullptr);
        if (held)
            server->setStandardInputFile(held->Path());
        else if (!c.closed && std::string(c.input) == "/dev/null")
            server->setStandardInputFile(QProcess::nullDevice());
        const unsigned short port = program.StartServing(*server);
        ASSERT_NE(port, 0) << server->readAllStandardError().toStdString();
        ASSERT_TRUE(program.AnswersOnceStarted(port));
        const CurlResult page = Curl({"--cacert", program.files.certificate, Url(port, "/")});
        EXPECT_EQ(page.body.find(without) == std::string::npos, c.keyed) << page.body;
        EXPECT_EQ(program.Run({"-s", "stop"}), 0);
        ASSERT_TRUE(server->waitForFinished(TestSupport::ScaledMs(5000)));
        const std::string said = server->readAllStandardError().toStdString();
        EXPECT_EQ(said.find(without) == std::string::npos, c.keyed) << said;
    }
}

TEST(WebServerProgramTest, ServesUntilStoppedAndLetsGoOfItsPortBeforeStopReturns)
{
    ProgramCopy program;
    QProcess server;
    const unsigned short port = program.StartServing(server);
    ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
    ASSERT_TRUE(program.AnswersOnceStarted(port));
    // Its certificate, made at this first start; the key for its owner only.
    struct stat st;
    ASSERT_EQ(::stat(program.files.key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray certificate = Read(program.files.certificate);

    // A second start of the same program is refused; the first goes on.
    EXPECT_EQ(program.Run(program.StartArgs(0)), 1);
    EXPECT_TRUE(program.Answers(port));

    EXPECT_EQ(program.Run({"-s", "stop"}), 0);
    CRawClient late;
    EXPECT_FALSE(late.Connect(port));
    EXPECT_TRUE(server.waitForFinished(TestSupport::ScaledMs(5000)));
    EXPECT_EQ(server.exitCode(), 0);
    // Nothing left to stop.
    EXPECT_EQ(program.Run({"-s", "stop"}, 5000), 0);

    // The next start keeps the certificate. It serves on a port of its own:
    // another process's socket may have taken the one let go.
    QProcess next;
    const unsigned short nextPort = program.StartServing(next);
    ASSERT_NE(nextPort, 0) << next.readAllStandardError().toStdString();
    ASSERT_TRUE(program.AnswersOnceStarted(nextPort));
    EXPECT_EQ(Read(program.files.certificate), certificate);
    EXPECT_EQ(program.Run({"-s", "stop"}), 0);
    EXPECT_TRUE(next.waitForFinished(TestSupport::ScaledMs(5000)));
}

TEST(WebServerProgramTest, FailsOnATakenPortAHalfPairOrABadCommandLine)
{
    ProgramCopy program;
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    EXPECT_EQ(program.Run(program.StartArgs(holder.serverPort())), 1);
    // That start made the pair; a key without its certificate is not replaced.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(program.files.certificate)));
    EXPECT_EQ(program.Run(program.StartArgs(0)), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(program.files.certificate)));
    EXPECT_EQ(program.Run({"-s", "start", "-webp", "8080"}), 2);
}

TEST(WebServerProgramTest, FoldersAnotherUserMadeInTheTemporaryFolderDoNotKeepTheServerFromStarting)
{
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    ProgramCopy program;
    const QString prefix = program.tmp + "/orka6300-" + QString::number(::geteuid());
    // Another user made every folder of a name known beforehand, and listens in the first;
    // the record names a folder of an earlier start that has gone, and that user made it again.
    const QString record = program.dir.filePath("WebServer/stop-channel");
    const QString taken = prefix + "-Ab12Cd";
    QStringList squatted{taken};
    for (int i = 0; i < 8; ++i)
        squatted << (i == 0 ? prefix : prefix + "." + QString::number(i));
    for (const QString& folder : squatted) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(0, ::chmod(folder.toLocal8Bit().constData(), 0700));
    }
    CForeignListener squatter(prefix.toStdString() + program.SocketName());
    ASSERT_TRUE(squatter.Listening());
    for (const QString& folder : squatted)
        ASSERT_EQ(0, ::chown(folder.toLocal8Bit().constData(), 65534, 65534));
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(taken.toLocal8Bit());
    }

    QProcess server;
    const unsigned short port = program.StartServing(server);
    ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
    EXPECT_TRUE(program.AnswersOnceStarted(port));
    // It made a folder of its own, its user's alone, and named it in the record.
    const QString made = QString::fromLocal8Bit(Read(record.toStdString()));
    EXPECT_TRUE(made.startsWith(prefix + "-") && made != taken) << made.toStdString();
    struct stat st
    {};
    ASSERT_EQ(0, ::lstat(made.toLocal8Bit().constData(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(::geteuid(), st.st_uid);
    EXPECT_EQ(0700u, st.st_mode & 0777);

    EXPECT_EQ(program.Run({"-s", "stop"}), 0);
    EXPECT_TRUE(server.waitForFinished(TestSupport::ScaledMs(5000)));
    const QString said = QString::fromLocal8Bit(server.readAllStandardError());
    EXPECT_TRUE(said.contains(taken + " belongs to another user (uid 65534)")) << said.toStdString();
    // Nothing of it is left.
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST(WebServerProgramTest, AChannelNoSocketAddressCanHoldIsRefusedNamingWhatToSet)
{
    QTemporaryDir folder;
    ASSERT_EQ(0, ::chmod(folder.path().toLocal8Bit().constData(), 0700));
    // Too long even when reached through the opened folder.
    const std::string socket = folder.path().toStdString() + "/" + std::string(120, 's');
    boost::asio::io_context io;
    WebServer::CControl control(io, nullptr);
    std::string error;
    std::vector<std::string> notes;
    EXPECT_FALSE(control.Listen({{folder.path().toStdString(), socket, false, std::string()}}, error, notes));
    EXPECT_NE(std::string::npos, error.find("set XDG_RUNTIME_DIR or TMPDIR")) << error;
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("too long a socket path")) << notes[0];
}

// The record that names the channel's folder is replaced only whole: a volume
// that refuses the new one keeps the earlier record byte for byte with no
// part beside it, the folder made for it goes again, and the place is passed
// over naming the record and the cause; on a volume the plan refuses and on a
// real one.
TEST(WebServerProgramTest, ARecordTheVolumeRefusesKeepsTheEarlierOne)
{
    const QByteArray earlier = "/gone/orka6300-0-Ab12Cd";
    // The earlier record in the folder; its path.
    const auto lay = [&](const std::string& folder) {
        const std::string record = folder + "/stop-channel";
        QFile file(QString::fromStdString(record));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        return record;
    };
    const auto listen = [&](const std::string& record, std::vector<std::string>& notes) {
        QTemporaryDir tmp;
        const std::string made = tmp.path().toStdString() + "/orka6300-XXXXXX";
        boost::asio::io_context io;
        WebServer::CControl control(io, nullptr);
        std::string error;
        EXPECT_FALSE(control.Listen({{made, made + "/stop.sock", true, record}}, error, notes));
        EXPECT_EQ(Read(record).toStdString(), earlier.toStdString());
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString(), "");
    };
    const auto said = [](const std::vector<std::string>& notes, const std::string& text) {
        return std::any_of(notes.begin(), notes.end(),
                           [&](const std::string& note) { return note.find(text) != std::string::npos; });
    };
    for (const testsupport::Refusal& r : testsupport::WholeFileRefusals(1)) {
        QTemporaryDir program;
        std::vector<std::string> notes;
        const std::string record = lay(program.path().toStdString());
        {
            testsupport::CRefusingVolume volume(program.path().toStdString(), r.fault, r.value);
            listen(record, notes);
        }
        const int cause = testsupport::RefusedWith(r.fault);
        EXPECT_TRUE(said(notes, "cannot write " + record + ": " + std::strerror(cause))) << r.label;
        EXPECT_EQ(QDir(program.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  "stop-channel stop-channel.lock")
            << r.label;
    }

    localdata_test::CSmallVolume volume("1m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "not tried on a real volume: " << volume.Why();
    }
    std::vector<std::string> notes;
    const std::string record = lay(volume.Path());
    {
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        listen(record, notes);
    }
    EXPECT_TRUE(said(notes, std::strerror(ENOSPC)));
    EXPECT_EQ(QDir(QString::fromStdString(volume.Path())).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "stop-channel stop-channel.lock");
}

TEST(WebServerProgramTest, AStopCountsOnlyWhenAServerOfItsOwnUserAnsweredAndExited)
{
    QTemporaryDir folder;
    ASSERT_EQ(0, ::chmod(folder.path().toLocal8Bit().constData(), 0700));
    const WebServer::ControlPlace place{folder.path().toStdString(), folder.path().toStdString() + "/stop.sock", false,
                                        ""};
    std::string error;
    // Nothing there: nothing to stop.
    EXPECT_TRUE(WebServer::RequestStop({place}, 2000, error)) << error;
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    // Another user's process answers there (it reads the stop and closes).
    CForeignListener stranger(place.socket);
    ASSERT_TRUE(stranger.Listening());
    EXPECT_FALSE(WebServer::RequestStop({place}, 2000, error));
    EXPECT_NE(std::string::npos, error.find("held by another user (uid 65534)")) << error;
}

TEST(WebServerProgramTest, AStopOfAnotherUserLeavesTheServerRunningAndSaysSo)
{
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    for (const bool runtime : {false, true}) {
        SCOPED_TRACE(runtime ? "runtime folder" : "temporary folder");
        ProgramCopy program;
        // Open to other users, as an installed program's folder is.
        ASSERT_EQ(0, ::chmod(program.dir.path().toLocal8Bit().constData(), 0755));
        // Another user's stop: the same temporary folder (open to all, as /tmp is), no runtime folder.
        const QProcessEnvironment others = program.env;
        const auto stopAsAnother = [&](QString& said) {
            CAsNobodyProcess stop;
            stop.setProcessEnvironment(others);
            stop.start(program.path, {"-s", "stop"});
            if (!stop.waitForFinished(TestSupport::ScaledMs(30000)))
                return -1000;
            said = QString::fromLocal8Bit(stop.readAllStandardError());
            return stop.exitCode();
        };
        QString said;
        if (stopAsAnother(said) != 0) {
            GTEST_SKIP() << "another user cannot run the program in the build folder: " << said.toStdString();
        }
        if (runtime) {
            const QString holder = program.dir.filePath("run");
            ASSERT_TRUE(QDir().mkpath(holder));
            ASSERT_EQ(0, ::chmod(holder.toLocal8Bit().constData(), 0700));
            program.env.insert("XDG_RUNTIME_DIR", holder);
        }
        QProcess server;
        const unsigned short port = program.StartServing(server);
        ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
        ASSERT_TRUE(program.AnswersOnceStarted(port));

        EXPECT_EQ(stopAsAnother(said), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("the server of this program runs as another user (uid 0, pid " +
                                  QString::number(server.processId()) + ")"))
            << said.toStdString();
        EXPECT_TRUE(program.Answers(port));

        // Its own user stops it; then nothing runs for the other either.
        EXPECT_EQ(program.Run({"-s", "stop"}), 0);
        EXPECT_TRUE(server.waitForFinished(TestSupport::ScaledMs(5000)));
        EXPECT_EQ(stopAsAnother(said), 0) << said.toStdString();
    }
}

TEST(WebServerProgramTest, AStopOfItsOwnUserFromAnotherFolderReachesTheServerOrSaysItCannot)
{
    // The stop runs without the server's runtime folder or with another
    // temporary folder; the server's socket may have been removed under it.
    struct Case
    {
        const char* name;
        bool serverRuntime;
        bool stopOwnTmp;
        bool socketRemoved;
        int exitCode;
    };
    const Case cases[] = {
        {"runtime folder, stop without it", true, false, false, 0},
        {"runtime folder, stop with another temporary folder", true, true, false, 0},
        {"temporary folder, stop with another", false, true, false, 0},
        {"runtime folder whose socket was removed", true, false, true, 1},
        {"temporary folder whose socket was removed", false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramCopy program;
        const QString runtime = program.dir.filePath("run");
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(0, ::chmod(runtime.toLocal8Bit().constData(), 0700));
        QProcessEnvironment stopper = program.env;
        if (c.serverRuntime)
            program.env.insert("XDG_RUNTIME_DIR", runtime);
        if (c.stopOwnTmp) {
            const QString other = program.dir.filePath("other-tmp");
            ASSERT_TRUE(QDir().mkpath(other));
            stopper.insert("TMPDIR", other);
        }
        QProcess server;
        const unsigned short port = program.StartServing(server);
        ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();
        ASSERT_TRUE(program.AnswersOnceStarted(port));
        if (c.socketRemoved) {
            const QString folder =
                c.serverRuntime
                    ? runtime
                    : QString::fromLocal8Bit(Read(program.dir.filePath("WebServer/stop-channel").toStdString()));
            ASSERT_TRUE(QFile::remove(folder + QString::fromStdString(program.SocketName())));
        }

        QString said;
        const QProcessEnvironment own = program.env;
        program.env = stopper;
        EXPECT_EQ(program.Run({"-s", "stop"}, 30000, &said), c.exitCode) << said.toStdString();
        program.env = own;
        if (c.exitCode == 0) {
            EXPECT_TRUE(server.waitForFinished(TestSupport::ScaledMs(5000)));
            continue;
        }
        EXPECT_TRUE(said.contains("the server of this program runs (uid " + QString::number(::geteuid()) + ", pid " +
                                  QString::number(server.processId()) + ") but cannot be reached from here"))
            << said.toStdString();
        EXPECT_TRUE(program.Answers(port));
        server.terminate();
        EXPECT_TRUE(server.waitForFinished(TestSupport::ScaledMs(5000)));
    }
}
