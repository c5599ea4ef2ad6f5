#pragma once

// The record in which the server pages, their add dialogs, their table models
// and their workers hand one server's connection data to each other. The
// pages' signals carry a pointer to it (LDEVICE_LOGIN_INFO), never a copy:
// the blocking queued connection keeps the worker's record alive and
// untouched while the GUI thread uses it.

#include <QMetaType>
#include <QString>

namespace ServerManagement {

// How a dialog described the server.
enum AddMode
{
    AddModeNone = 0,
    AddModeRange = 1,    // start and end address, one server per address
    AddModeAddress = 2,  // one IP address or domain name
    AddModeIPServer = 3, // reached through an IP server by its device serial
};

} // namespace ServerManagement

struct DEVICE_LOGIN_INFO
{
    bool reserved = false; // read by nothing
    quint16 port = 8000;
    qint16 reservedValue = 0; // read by nothing
    int addMode = ServerManagement::AddModeNone;
    QString nickName;     // a generated record of a range carries its address
    QString address;      // the start address of a range; the IP server in mode 3
    QString endAddress;   // the range's last address
    QString serialNumber; // the serial number of a storage server already added
    QString deviceSerial; // typed in the dialog (mode 3)
    QString userName;
    QString password; // as typed; never filled from a stored server
    int serverID = 0;
};

typedef DEVICE_LOGIN_INFO* LDEVICE_LOGIN_INFO;

Q_DECLARE_METATYPE(LDEVICE_LOGIN_INFO)
