/*
 * Runs the web server as a detached process, tied to the client by a protocol service inside the
 * client and by two pipes. Start clears away an earlier server, settles the port and hands over to
 * Run, which starts the service, launches the program and probes the port until it answers. Run
 * undoes its own failures, because Stop acts only once m_started is set. The launch, the wait and
 * the relay share m_words: it gives the cause of an early end and later feeds the client's
 * standard error.
 */
#include "ui/OrkaApplication/InitWebServerObject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "NetworkComm/NetworkCommSvr.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/StorageProblem.h"
#include "ui/OrkaApplication/State/WebServerRules.h"
#include "ui/OrkaApplication/WebServerConfigureDialog.h"

namespace Orka6300 {

namespace {

// Bounds each of the two waits in RunStop separately, so one call can block for up to 60 seconds.
constexpr int kProcessWaitMs = 30000;

// Signal 0 delivers nothing and only tests for the process. Just ESRCH counts as gone: EPERM means
// that it exists under another user. A pid of 0 or below is refused first, since kill would take
// it for a process group.
bool ProcessAlive(qint64 pid)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    // A dead child not yet reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process can end between the signal test and this open; its entry is then missing and it
    // counts as gone.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold a ')', so the last one is taken; the state letter
    // follows after one space. In "42 (web) Z 1" the ')' is at 7 and position 9 gives "Z", a
    // zombie. Text without a ')' counts as alive.
    const int end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) != "Z";
}

// "The web server did not start: <cause>." and what to do, when known.
QString NotStartedText(const QString& cause, const QString& remedy)
{
    const QString text = CInitWebServerObject::tr("The web server did not start: %1.").arg(cause);
    return remedy.isEmpty() ? text : text + QLatin1Char(' ') + remedy;
}

} // namespace

CInitWebServerObject::CInitWebServerObject(QObject* parent)
    : QObject(parent), m_programPath(WebServerProgramPath(OrkaGUIToolkit::GetTargetPath()))
{}

CInitWebServerObject::~CInitWebServerObject()
{
    // Stop leaves the pipe of the program's words open, so it is closed separately here.
    Stop();
    CloseWords();
}

// Runs the same program once more with its stop arguments and waits for that run to end. The
// outcome is not reported; Start finds out through the port test whether the port came free.
void CInitWebServerObject::RunStop()
{
    QProcess stop;
    stop.start(m_programPath, WebServerStopArguments(), QIODevice::ReadWrite);
    if (stop.waitForStarted(kProcessWaitMs))
        stop.waitForFinished(kProcessWaitMs);
}

bool CInitWebServerObject::Start(int streamPort, QString& info)
{
    if (m_started || m_programPath.isNull())
        return false;
    // Must come before the port test: a server left from an earlier run would hold the port
    // itself, and the operator would be asked for another one needlessly.
    RunStop();

    UiDataController::CClientConfigManager& config = UiDataController::CClientConfigManager::Instance();
    const int configured = config.GetWebServerPort();
    if (configured == -1) {
        info = NotStartedText(
            tr("no port from 1 to 65535 is set for it (WebServerPort in %1)").arg(config.GetConfigPath()), QString());
        return false;
    }
    QString portText = QString::number(configured);
    QString holder;
    orka6300::StoreResult saved;
    if (IsPortOccupied(configured, holder)) {
        CWebServerConfigureDialog dialog(portText, holder, nullptr);
        if (dialog.exec() != QDialog::Accepted) {
            info = NotStartedText(tr("port %1 is held by %2, and no other port was chosen").arg(portText, holder),
                                  QString());
            return false;
        }
        portText = dialog.GetPort();
        saved = dialog.GetSaveAnswer();
    }

    QString cause;
    QString remedy;
    m_started = Run(streamPort, portText, cause, remedy);
    info = m_started ? QString() : NotStartedText(cause, remedy);
    // The port chosen serves this run only: told whether or not it serves.
    if (!saved) {
        // The text keeps its %1 here; the port is filled in below. With a failed save info is not
        // empty even when the server runs, so a caller has to show it whatever Start returns.
        const QString what = m_started ? tr("Port %1 serves until the program exits; it could not be saved:")
                                       : tr("Port %1 was not saved:");
        if (!info.isEmpty())
            info += QLatin1Char('\n');
        info += UiDataController::StoreAnswerText(what.arg(portText), config.GetConfigPath().toStdString(), saved,
                                                  tr("choose it again at the next start"));
    }
    return m_started;
}

bool CInitWebServerObject::Run(int streamPort, const QString& port, QString& cause, QString& remedy)
{
    int protocolPort = -1;
    // The service comes first because its port goes on the program's command line.
    if (!networkcomm::NetworkCommSvr::Start(protocolPort)) {
        cause = tr("the protocol service it passes requests to did not start");
        return false;
    }
    qint64 pid = 0;
    const QStringList args = WebServerStartArguments(protocolPort, OrkaGUIToolkit::GetTargetPath(), port, streamPort);
    if (Launch(args, pid, cause) && WaitUntilAnswering(pid, port.toInt(), cause)) {
        // What was written during the wait is passed on before the notifier takes over, which
        // keeps the order of the output.
        RelayWords(ReadWords());
        return true;
    }
    // One that started but never answered goes too.
    if (ProcessAlive(pid))
        RunStop();
    networkcomm::NetworkCommSvr::Stop();
    CloseWords();
    // A cause the system named for a file of the program's folder: the
    // volume's state says what to do.
    const QString folder = QFileInfo(m_programPath).absolutePath();
    // The cause is only text by now, so the error number is found again by looking for the
    // system's own message in it. The search goes on until one number has given a remedy.
    for (const int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EIO})
        if (remedy.isEmpty() && cause.contains(QString::fromLocal8Bit(std::strerror(error))))
            remedy = UiDataController::StorageCauseText(folder.toStdString(), error, tr("start the program again"));
    return false;
}

bool CInitWebServerObject::Launch(const QStringList& args, qint64& pid, QString& cause)
{
    CloseWords();
    // A pipe holding the key: no command line, environment or log shows it;
    // and one for what the program says.
    int key[2];
    int words[2];
    // Close-on-exec keeps these descriptors out of the programs the client starts; the web server
    // gets its ends through the /proc/self/fd paths below.
    if (::pipe2(key, O_CLOEXEC) != 0) {
        cause = tr("no pipe could be made for it (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Non-blocking, so that ReadWords returns when the pipe is empty instead of holding up the GUI
    // thread.
    if (::pipe2(words, O_CLOEXEC | O_NONBLOCK) != 0) {
        cause = tr("no pipe could be made for it (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(key[0]);
        ::close(key[1]);
        return false;
    }
    std::string line = networkcomm::NetworkCommSvr::ForwardKey() + '\n';
    // The read end is still open here, so the write raises no SIGPIPE, and the line waits in the
    // pipe's buffer until the program reads it.
    const bool written = ::write(key[1], line.data(), line.size()) == ssize_t(line.size());
    std::fill(line.begin(), line.end(), '\0');
    ::close(key[1]);
    QProcess program;
    program.setProgram(m_programPath);
    program.setArguments(args);
    // Opened anew for the program, they are the same pipes.
    program.setStandardInputFile(QStringLiteral("/proc/self/fd/%1").arg(key[0]));
    program.setStandardErrorFile(QStringLiteral("/proc/self/fd/%1").arg(words[1]));
    // key[0] and words[1] must stay open until this returns, because the paths above name them. If
    // the key was not written whole, the program is not run at all.
    const bool started = written && program.startDetached(&pid);
    ::close(key[0]);
    ::close(words[1]);
    // With the client's write end closed, a read gives 0 once no process holds the other end any
    // more; RelayWords relies on that. The descriptor is kept on a failed start too, and Run
    // closes it.
    m_words = words[0];
    if (!started)
        cause = tr("the program %1 could not be run").arg(m_programPath) +
                (program.error() == QProcess::FailedToStart ? QStringLiteral(" (%1)").arg(program.errorString())
                                                            : QString());
    return started;
}

// A refused loopback connection normally returns at once, so the 200 default tries take about 200
// x 50 ms = 10 seconds; if each probe used its full 100 ms, it would be 30.
bool CInitWebServerObject::WaitUntilAnswering(qint64 pid, int port, QString& cause)
{
    QElapsedTimer waited;
    waited.start();
    for (int i = 0; i < m_readyTries; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(100)) {
            probe.abort();
            return true;
        }
        if (!ProcessAlive(pid)) {
            // Gone: all it said is in the pipe.
            cause = WebServerStopCause(QString::fromLocal8Bit(ReadWords()));
            if (cause.isEmpty())
                cause = tr("the program ended before it answered on port %1").arg(port);
            return false;
        }
        OrkaGUIToolkit::qWait(50);
    }
    // Tells the time really spent, in whole seconds: 10400 ms gives 10.
    cause = tr("the program did not answer on port %1 within %2 seconds").arg(port).arg(waited.elapsed() / 1000);
    return false;
}

// Reads until the pipe is empty or at its end; an interrupted read is repeated. Without an open
// pipe the result is empty.
QByteArray CInitWebServerObject::ReadWords()
{
    QByteArray words;
    char buffer[4096];
    while (m_words >= 0) {
        const ssize_t n = ::read(m_words, buffer, sizeof buffer);
        if (n > 0)
            words.append(buffer, int(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return words;
}

void CInitWebServerObject::RelayWords(const QByteArray& before)
{
    const auto relay = [](const QByteArray& words) {
        if (!words.isEmpty() && ::write(STDERR_FILENO, words.constData(), std::size_t(words.size())) < 0) {
            // The client's standard error is closed: nothing to relay to.
        }
    };
    relay(before);
    if (m_words < 0)
        return;
    m_relay = new QSocketNotifier(m_words, QSocketNotifier::Read, this);
    connect(m_relay, &QSocketNotifier::activated, this, [this, relay] {
        char buffer[4096];
        // One read per activation is enough: the notifier fires again while bytes are left.
        const ssize_t n = ::read(m_words, buffer, sizeof buffer);
        if (n > 0)
            relay(QByteArray(buffer, int(n)));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            CloseWords(); // the program has ended
    });
}

void CInitWebServerObject::CloseWords()
{
    // The notifier goes before the descriptor closes, or it would watch a number that the system
    // may give to another file. A second call finds nothing left to do.
    delete m_relay;
    m_relay = nullptr;
    if (m_words >= 0)
        ::close(m_words);
    m_words = -1;
}

void CInitWebServerObject::Stop()
{
    if (!m_started)
        return;
    // The descriptor of its words stays open, so what the program says while stopping can still be
    // relayed.
    QProcess::startDetached(m_programPath, WebServerStopArguments());
    networkcomm::NetworkCommSvr::Stop();
    m_started = false;
}

// Tests by really listening on all interfaces. A port outside 1 to 65535, such as 70000, counts as
// occupied, as does one the user has no right to open; processName is left alone when the port is
// free.
bool CInitWebServerObject::IsPortOccupied(int port, QString& processName)
{
    QTcpServer server;
    if (port > 0 && port < 65536 && server.listen(QHostAddress::Any, quint16(port))) {
        server.close();
        return false;
    }
    processName = FindPortHolder(port);
    if (processName.isEmpty())
        processName = QStringLiteral("unknown");
    return true;
}

} // namespace Orka6300
