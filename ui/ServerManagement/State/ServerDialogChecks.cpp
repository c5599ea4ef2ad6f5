/*
 * Turns the typed texts of an add dialog into a login record and tests that record, stopping at
 * the first refusal. The checks read the record and not the dialog's fields, so CopyFields has to
 * come first. CheckStorageServerRecord and CheckStreamMediaServerRecord then pick their tests by
 * the add mode and share the range test and the nick name and address test. Both may write to the
 * record, so its values are final only after a pass. CheckPasswordForNewDestination stands apart:
 * it compares two records and changes neither.
 */
#include "ui/ServerManagement/State/ServerDialogChecks.h"

#include <QStringList>

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace ServerManagement {

namespace {

const quint16 kIPServerPort = 7071;
const quint16 kLowestStoragePort = 2000;
const QChar kQuote = QLatin1Char('\'');

FieldRefusal Refuse(ServerField field, const char* text) { return FieldRefusal{field, text}; }

// quoteRefused: the field keeps a typed quote, which is refused here.
FieldRefusal NickNameAndAddress(const DEVICE_LOGIN_INFO& record, bool quoteRefused)
{
    if (record.nickName.isEmpty())
        return Refuse(ServerField::NickName, "Nick name cannot be empty.");
    if (quoteRefused && record.nickName.contains(kQuote))
        return Refuse(ServerField::NickName, "Nick name cannot contain the following symbol (').");
    if (record.address.isEmpty())
        return Refuse(ServerField::Address, "Address cannot be empty.");
    return FieldRefusal();
}

} // namespace

quint16 ReadPort(const QString& text)
{
    bool ok = false;
    // The conversion fails on empty text and on values past 65535, so "70000" yields 0 just as a
    // typed "0" does. The lower port limits below then refuse both alike.
    const ushort port = text.trimmed().toUShort(&ok, 10);
    return ok ? port : 0;
}

void CopyFields(DEVICE_LOGIN_INFO& record, const ServerDialogFields& fields, int addMode)
{
    record.nickName = fields.nickName.trimmed();
    record.address = fields.address.trimmed();
    record.endAddress = fields.endAddress.trimmed();
    record.port = ReadPort(fields.port);
    record.deviceSerial = fields.deviceSerial.trimmed();
    record.userName = fields.userName.trimmed();
    // Blanks at either end may belong to the password, so it goes over as typed.
    record.password = fields.password;
    record.addMode = addMode;
}

FieldRefusal CheckAddressRange(DEVICE_LOGIN_INFO& record)
{
    // The parts 0 to 3 are read below without a size test, so both texts have to pass as IPv4
    // first.
    if (!OrkaGUIToolkit::ParseIp4(record.address))
        return Refuse(ServerField::Address, "IP Address is not correct.");
    if (!OrkaGUIToolkit::ParseIp4(record.endAddress))
        return Refuse(ServerField::EndAddress, "IP Address is not correct.");
    const QStringList start = record.address.split(QLatin1Char('.'));
    const QStringList end = record.endAddress.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        if (start[i].toInt() != end[i].toInt())
            return Refuse(ServerField::EndAddress, "The IP address can not cross section.");
    }
    // This is written before the order test, so a record refused there already carries the
    // rewritten end address.
    record.endAddress = QStringList{start[0], start[1], start[2], end[3]}.join(QLatin1Char('.'));
    if (end[3].toInt() < start[3].toInt())
        return Refuse(ServerField::EndAddress, "the end ip can not smaller than the start ip.");
    return FieldRefusal();
}

FieldRefusal CheckCredentials(const DEVICE_LOGIN_INFO& record)
{
    if (record.userName.isEmpty())
        return Refuse(ServerField::UserName, "User name cannot be empty.");
    if (record.userName.contains(kQuote))
        return Refuse(ServerField::UserName, "User name cannot contain the following symbol (').");
    if (record.password.contains(kQuote))
        return Refuse(ServerField::Password, "Password cannot contain the following symbol (').");
    return FieldRefusal();
}

FieldRefusal CheckPasswordForNewDestination(const DEVICE_LOGIN_INFO& before, const DEVICE_LOGIN_INFO& after)
{
    // Nick name and end address are left out, so a mere renaming asks for no password. Texts
    // compare exactly, so a host name typed in another case counts as a new destination.
    const bool same = before.addMode == after.addMode && before.address == after.address && before.port == after.port &&
                      before.userName == after.userName && before.deviceSerial == after.deviceSerial;
    if (same || !after.password.isEmpty())
        return FieldRefusal();
    return Refuse(ServerField::Password, "The server's address or account changed: type its password again.");
}

FieldRefusal CheckStorageServerRecord(DEVICE_LOGIN_INFO& record)
{
    const int mode = record.addMode;
    // A range skips the nick name test, so an empty nick name passes in that mode.
    FieldRefusal refusal = mode == AddModeRange ? CheckAddressRange(record) : NickNameAndAddress(record, true);
    if (!refusal.Passed())
        return refusal;
    // Mode 3 is not tested here because its port is replaced at the end.
    if ((mode == AddModeRange || mode == AddModeAddress) && record.port < kLowestStoragePort)
        return Refuse(ServerField::Port, "Port No. ranges from 2000 to 65535.");
    if (mode == AddModeIPServer && record.deviceSerial.isEmpty())
        return Refuse(ServerField::DeviceSerial, "Device Name Or Serial cannot be both empty.");
    refusal = CheckCredentials(record);
    if (!refusal.Passed())
        return refusal;
    // Set only after all tests, so a refused record keeps the port read from the dialog.
    if (mode == AddModeIPServer)
        record.port = kIPServerPort;
    return FieldRefusal();
}

FieldRefusal CheckStreamMediaServerRecord(DEVICE_LOGIN_INFO& record)
{
    FieldRefusal refusal;
    if (record.addMode == AddModeRange) {
        refusal = CheckAddressRange(record);
    } else {
        refusal = NickNameAndAddress(record, false);
        // Runs only after the shared test passed; otherwise this message would replace the one for
        // an empty nick name or address. Domain names are refused here, while the storage server
        // check takes them in mode 2.
        if (refusal.Passed() && !OrkaGUIToolkit::ParseIp4(record.address) && !OrkaGUIToolkit::ParseIpv6(record.address))
            refusal = Refuse(ServerField::Address, "IP Address not correct.");
    }
    if (!refusal.Passed())
        return refusal;
    // The type caps the port at 65535, so 0 is the only value left to refuse.
    if (record.port == 0)
        return Refuse(ServerField::Port, "Port No. ranges from 1 to 65535.");
    return FieldRefusal();
}

} // namespace ServerManagement
