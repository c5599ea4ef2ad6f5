#pragma once

// The add server dialogs' checks, in their fixed order: the dialog copies its
// fields into the record, the check names the first faulty field with its
// message (the dialog translates it in its own context and shows it at that
// field), or passes.

#include <QString>

#include "ui/ServerManagement/State/ServerLoginRecord.h"

namespace ServerManagement {

enum class ServerField
{
    None,
    NickName,
    Address,
    EndAddress,
    Port,
    DeviceSerial,
    UserName,
    Password,
};

struct FieldRefusal
{
    ServerField field = ServerField::None;
    const char* text = ""; // the source text

    bool Passed() const { return field == ServerField::None; }
};

// The dialog's fields as typed.
struct ServerDialogFields
{
    QString nickName;
    QString address;
    QString endAddress;
    QString port;
    QString deviceSerial;
    QString userName;
    QString password;
};

// The port the text names: trimmed, decimal, 0 to 65535; any other text is 0.
quint16 ReadPort(const QString& text);

// Every field into the record, trimmed but the password, with the add mode.
void CopyFields(DEVICE_LOGIN_INFO& record, const ServerDialogFields& fields, int addMode);

// The address range: both ends IPv4, in one block of 256 (same first three
// parts by value), the end not below the start. The end address comes back
// written with the start's first three parts.
FieldRefusal CheckAddressRange(DEVICE_LOGIN_INFO& record);

// A user name (not empty, no single quote) and a password without a single quote.
FieldRefusal CheckCredentials(const DEVICE_LOGIN_INFO& record);

// A changed server whose destination (add mode, address, port, user name,
// device serial) is not the one it had needs its password typed again: the
// stored one never goes to another destination.
FieldRefusal CheckPasswordForNewDestination(const DEVICE_LOGIN_INFO& before, const DEVICE_LOGIN_INFO& after);

// The storage server dialog: nick name and address (modes 2 and 3) or the
// range (mode 1), a port from 2000 (modes 1 and 2), the device serial
// (mode 3), the credentials. Passing in mode 3 sets the port to 7071.
FieldRefusal CheckStorageServerRecord(DEVICE_LOGIN_INFO& record);

// The stream media server dialog: nick name and an IPv4 or IPv6 address
// (mode 2) or the range (mode 1), then a port from 1.
FieldRefusal CheckStreamMediaServerRecord(DEVICE_LOGIN_INFO& record);

} // namespace ServerManagement
