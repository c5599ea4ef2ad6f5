/*
 * Carries login data between the dialogs' record and the logic layer's structure in both
 * directions, converting mode numbers and text encoding on the way. ToDeviceLoginInfo builds the
 * structure from scratch, PlanServerChange lays the record over a server's current data, and
 * FillFromServer goes the other way. Since FillFromServer empties the password, a record that
 * comes back unedited reaches PlanServerChange without one, and TakeStoredPassword settles that
 * case.
 */
#include "ui/ServerManagement/State/ServerRecords.h"

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace ServerManagement {

namespace {

const int kLoginByAddress = 0;
const int kLoginThroughIPServer = 2;

} // namespace

int LoginModeOfAddMode(int addMode)
{
    switch (addMode) {
    case AddModeAddress:
        return kLoginByAddress;
    case AddModeIPServer:
        return kLoginThroughIPServer;
    // Range mode ends here too, so callers test for a negative result before they use it.
    default:
        return -1;
    }
}

int AddModeOfLoginMode(int loginMode)
{
    switch (loginMode) {
    case kLoginByAddress:
        return AddModeAddress;
    case kLoginThroughIPServer:
        return AddModeIPServer;
    default:
        return -1;
    }
}

std::string ToServerText(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

QString FromServerText(const std::string& text)
{
    return OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(text));
}

DeviceLoginInfo ToDeviceLoginInfo(const DEVICE_LOGIN_INFO& record)
{
    DeviceLoginInfo login;
    const int mode = LoginModeOfAddMode(record.addMode);
    login.loginMode = mode < 0 ? kLoginByAddress : mode;
    login.address = ToServerText(record.address);
    login.port = record.port;
    login.userName = ToServerText(record.userName);
    login.password = ToServerText(record.password);
    login.resolveID = ToServerText(record.deviceSerial);
    return login;
}

void FillFromServer(DEVICE_LOGIN_INFO& record, const std::string& name, const DeviceLoginInfo& login, int serverID)
{
    const int mode = AddModeOfLoginMode(login.loginMode);
    if (mode >= 0)
        record.addMode = mode;
    record.nickName = FromServerText(name);
    record.address = FromServerText(login.address);
    record.userName = FromServerText(login.userName);
    // Cleared explicitly, since the record passed in may still hold a password from earlier use.
    record.password.clear();
    record.deviceSerial = FromServerText(login.resolveID);
    record.port = login.port;
    record.serverID = serverID;
}

ServerChange PlanServerChange(const DeviceLoginInfo& current, const DEVICE_LOGIN_INFO& record)
{
    ServerChange change;
    // Starting from the current data keeps the login mode when the add mode names none.
    change.login = current;
    const int mode = LoginModeOfAddMode(record.addMode);
    if (mode >= 0)
        change.login.loginMode = mode;
    change.login.address = ToServerText(record.address);
    change.login.userName = ToServerText(record.userName);
    change.login.password = ToServerText(record.password);
    change.login.resolveID = ToServerText(record.deviceSerial);
    change.login.port = record.port;
    // Has to follow the assignments above, which set the new destination, and precede the
    // comparison below, so that a kept password does not count as a change. On a refusal
    // loginChanged stays false.
    if (!TakeStoredPassword(change.login, current)) {
        change.refused = true;
        return change;
    }
    change.loginChanged = change.login.address != current.address || change.login.userName != current.userName ||
                          change.login.password != current.password || change.login.resolveID != current.resolveID ||
                          change.login.port != current.port;
    return change;
}

} // namespace ServerManagement
