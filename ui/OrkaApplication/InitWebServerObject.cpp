#include "ui/OrkaApplication/InitWebServerObject.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "NetworkComm/NetworkCommSvr.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "UiDataController/ClientConfigManager.h"
#include "ui/OrkaApplication/State/WebServerRules.h"
#include "ui/OrkaApplication/WebServerConfigureDialog.h"

namespace Orka6300 {

namespace {

constexpr int kProcessWaitMs = 30000;

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    // A dead child not yet reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) != "Z";
}

} // namespace

CInitWebServerObject::CInitWebServerObject(QObject* parent)
    : QObject(parent), m_programPath(WebServerProgramPath(OrkaGUIToolkit::GetTargetPath()))
{}

CInitWebServerObject::~CInitWebServerObject() { Stop(); }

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
    const QString failed = tr("The web server did not start.");
    RunStop();

    const int configured = UiDataController::CClientConfigManager::Instance().GetWebServerPort();
    if (configured == -1) {
        info = failed;
        return false;
    }
    QString portText = QString::number(configured);
    QString holder;
    if (IsPortOccupied(configured, holder)) {
        CWebServerConfigureDialog dialog(portText, holder, nullptr);
        if (dialog.exec() != QDialog::Accepted) {
            info = failed;
            return false;
        }
        portText = dialog.GetPort();
    }

    int protocolPort = -1;
    if (!networkcomm::NetworkCommSvr::Start(protocolPort)) {
        info = failed;
        return false;
    }
    qint64 pid = 0;
    const QStringList args =
        WebServerStartArguments(protocolPort, OrkaGUIToolkit::GetTargetPath(), portText, streamPort);
    if (!Launch(args, pid) || !WaitUntilAnswering(pid, portText.toInt())) {
        // One that started but never answered goes too.
        if (ProcessAlive(pid))
            RunStop();
        networkcomm::NetworkCommSvr::Stop();
        info = failed;
        return false;
    }
    m_started = true;
    return true;
}

bool CInitWebServerObject::Launch(const QStringList& args, qint64& pid)
{
    // A pipe holding the key: no command line, environment or log shows it.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return false;
    std::string line = networkcomm::NetworkCommSvr::ForwardKey() + '\n';
    const bool written = ::write(pipe[1], line.data(), line.size()) == ssize_t(line.size());
    std::fill(line.begin(), line.end(), '\0');
    ::close(pipe[1]);
    QProcess program;
    program.setProgram(m_programPath);
    program.setArguments(args);
    // Opened anew for the program, it reads the same pipe.
    program.setStandardInputFile(QStringLiteral("/proc/self/fd/%1").arg(pipe[0]));
    const bool started = written && program.startDetached(&pid);
    ::close(pipe[0]);
    return started;
}

bool CInitWebServerObject::WaitUntilAnswering(qint64 pid, int port)
{
    for (int i = 0; i < m_readyTries; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(100)) {
            probe.abort();
            return true;
        }
        if (!ProcessAlive(pid))
            return false;
        OrkaGUIToolkit::qWait(50);
    }
    return false;
}

void CInitWebServerObject::Stop()
{
    if (!m_started)
        return;
    QProcess::startDetached(m_programPath, WebServerStopArguments());
    networkcomm::NetworkCommSvr::Stop();
    m_started = false;
}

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
