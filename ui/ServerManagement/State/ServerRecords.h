#pragma once

// Between the dialogs' login record and the logic layer's: add mode 2 is
// login mode 0 (address or domain name), add mode 3 login mode 2 (device
// serial through an IP server); texts go as 8-bit text in the default codec.

#include <string>

#include "logical/Common/ElementStruct.h"
#include "ui/ServerManagement/State/ServerLoginRecord.h"

namespace ServerManagement {

// The login mode of an add mode; -1 for one that names none.
int LoginModeOfAddMode(int addMode);
// The add mode of a login mode; -1 for one that names none.
int AddModeOfLoginMode(int loginMode);

// The record's login data (an add mode other than 2 and 3 gives login mode 0).
DeviceLoginInfo ToDeviceLoginInfo(const DEVICE_LOGIN_INFO& record);
std::string ToServerText(const QString& text);
QString FromServerText(const std::string& text);

// Fills the record from a server: add mode (left as it was for an unknown
// login mode), nick name, address, user name, device serial, port and ID.
// The password stays empty: a stored one is never handed out.
void FillFromServer(DEVICE_LOGIN_INFO& record, const std::string& name, const DeviceLoginInfo& login, int serverID);

// A change of a storage server's login data. An empty password keeps the
// stored one only while the destination (login mode, address, port, user
// name, device serial) stays; otherwise the change is refused.
struct ServerChange
{
    DeviceLoginInfo login;
    bool refused = false;      // a new destination without a password
    bool loginChanged = false; // address, user name, password, device serial or port differ
};
ServerChange PlanServerChange(const DeviceLoginInfo& current, const DEVICE_LOGIN_INFO& record);

} // namespace ServerManagement
