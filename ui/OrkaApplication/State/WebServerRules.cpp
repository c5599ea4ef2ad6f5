/*
 * Builds the web server's command lines, picks the cause out of its error words and finds out who
 * occupies a TCP port. The port search takes two steps: SocketInodes turns the port into socket
 * inodes from the kernel's tables, then FindPortHolder looks for a process with a descriptor on
 * one of them and names it through ProcessName. CheckPortEntry leaves the occupancy test to the
 * function it is given. Nothing is kept between calls.
 */
#include "ui/OrkaApplication/State/WebServerRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace Orka6300 {

namespace {

// The socket inodes of /proc/net/tcp{,6} rows whose local port is `port`;
// listening sockets first.
QList<QString> SocketInodes(int port)
{
    QList<QString> listening;
    QList<QString> other;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column heads
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // sl local rem st tx:rx tr:when retr uid timeout inode
            if (fields.size() < 10)
                continue;
            // The port stands in hex after the colon: in 0100007F:1F90 it is 1F90, which is 8080.
            const QByteArray& local = fields.at(1);
            const int colon = local.lastIndexOf(':');
            bool ok = false;
            // toInt sets ok before it is read; without the ok test a field that fails to parse
            // would count as port 0.
            if (colon < 0 || local.mid(colon + 1).toInt(&ok, 16) != port || !ok)
                continue;
            const QByteArray& inode = fields.at(9);
            if (inode == "0")
                continue; // a closing connection owns nothing
            (fields.at(3) == "0A" ? listening : other) << QString::fromLatin1(inode);
        }
    }
    return listening + other;
}

QString ProcessName(const QString& pid)
{
    // The exe link may be unreadable for another user's process; comm is then the fallback, though
    // the kernel cuts that name to 15 characters.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

} // namespace

QString WebServerProgramPath(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("WebServer/WebServer");
}

QStringList WebServerStopArguments() { return {QStringLiteral("-s"), QStringLiteral("stop")}; }

QStringList WebServerStartArguments(int protocolPort, const QString& clientPath, const QString& webPort, int streamPort)
{
    QStringList args{QStringLiteral("-s"),          QStringLiteral("start"),
                     QStringLiteral("-cmsp"),       QString::number(protocolPort),
                     QStringLiteral("-clientpath"), clientPath,
                     QStringLiteral("-webp"),       webPort};
    // Only -1 drops the pair; 0 is passed on like any other number.
    if (streamPort != -1)
        args << QStringLiteral("-smsp") << QString::number(streamPort);
    return args;
}

QString FindPortHolder(int port)
{
    const QList<QString> inodes = SocketInodes(port);
    if (inodes.isEmpty())
        return QString();
    QSet<QString> wanted;
    for (const QString& inode : inodes)
        wanted.insert(QStringLiteral("socket:[%1]").arg(inode));
    // Each socket's first owner; the listening one wins.
    QMap<QString, QString> owners;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // Descriptor links to sockets point at no real file, so QDir treats them as broken links
        // and lists them only with the System filter.
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            // symLinkTarget turns the link's text into an absolute path; fileName strips the
            // folder again and leaves "socket:[inode]".
            const QString link = QFileInfo(target).fileName();
            if (wanted.contains(link) && !owners.contains(link))
                owners.insert(link, pid);
        }
    }
    // Going by inode order, not process order, puts listening sockets first; a socket without a
    // found owner or name passes the turn to the next.
    for (const QString& inode : inodes) {
        const QString pid = owners.value(QStringLiteral("socket:[%1]").arg(inode));
        if (!pid.isEmpty()) {
            const QString name = ProcessName(pid);
            if (!name.isEmpty())
                return name;
        }
    }
    return QString();
}

QString WebServerStopCause(const QString& words)
{
    const QString name = QStringLiteral("WebServer: ");
    QStringList said;
    // Each line is a copy, since it is cut down here: "WebServer: cannot start: port taken" is
    // kept as "cannot start: port taken".
    for (QString line : words.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.startsWith(name))
            line = line.mid(name.size());
        // "cannot start: ...", and the notes before it ("stop channel:
        // passed over cannot write ...") that hold the system's cause.
        if (line.contains(QLatin1String("cannot")))
            said << line;
    }
    return said.join(QStringLiteral("; "));
}

PortEntryCheck CheckPortEntry(const QString& text, const std::function<bool(int, QString&)>& isOccupied)
{
    PortEntryCheck check;
    check.port = text.trimmed();
    if (check.port.isEmpty())
        return check;
    QString holder;
    // Text that is no number is tested as port 0. The holder is copied only when the port is
    // taken, so a Free result names nobody.
    if (isOccupied(check.port.toInt(), holder)) {
        check.outcome = PortEntryCheck::Occupied;
        check.holder = holder;
    } else {
        check.outcome = PortEntryCheck::Free;
    }
    return check;
}

} // namespace Orka6300
