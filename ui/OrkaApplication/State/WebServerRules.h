#pragma once

// The web server launcher's plain rules: its two command lines, who holds a
// taken port, and the port dialog's check of an entered port.

#include <QString>
#include <QStringList>

#include <functional>

namespace Orka6300 {

// Where the web server program lies below the program folder.
QString WebServerProgramPath(const QString& programFolder);

QStringList WebServerStopArguments();
// "-smsp" follows only for a stream server port other than -1.
QStringList WebServerStartArguments(int protocolPort, const QString& clientPath, const QString& webPort,
                                    int streamPort);

// The name of the program that listens on (or holds) the local TCP port,
// found through /proc; empty when no process of those readable holds it.
QString FindPortHolder(int port);

// Why the web server program stopped before it served, in its own words:
// the lines of its standard error that say what it could not do, without
// its name, joined with "; "; empty when it said nothing of it.
QString WebServerStopCause(const QString& words);

// What the port dialog makes of an entered port.
struct PortEntryCheck
{
    enum Outcome
    {
        Empty,    // nothing entered: ask for a port
        Occupied, // taken: name its holder, stay open
        Free,     // take it
    };
    Outcome outcome = Empty;
    QString port;   // the entered text, trimmed
    QString holder; // for Occupied
};

// isOccupied(port, holder): the launcher's port test.
PortEntryCheck CheckPortEntry(const QString& text, const std::function<bool(int, QString&)>& isOccupied);

} // namespace Orka6300
