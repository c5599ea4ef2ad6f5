#pragma once

// What the device form may store: the checks of a new or changed device
// against the devices there are, and the row it becomes. Widget-free.

#include <string>
#include <vector>

#include "EncodeDeviceManager.h"

namespace orka6300 {
namespace EncodeDevice {

// The form's fields as the operator left them.
struct DeviceEdit
{
    std::string name;
    std::string address;
    std::string port; // as typed
    std::string userName;
    std::string password; // empty on a change: keep the stored one
};

enum class EditCheck
{
    Passed,
    EmptyName,
    NameTooLong,
    DuplicateName,
    BadAddress,
    BadPort,
    EmptyUserName,
    EmptyPassword,
    // A change of address, port or user name without a new password: the
    // stored one never goes to another destination.
    PasswordNeeded,
    DuplicateAddress,
};

// Bytes of a device name at most (a group may be named after the device).
constexpr std::size_t kMaxDeviceNameBytes = 64;

// An IPv4 or IPv6 address, or a host name (letters, digits and hyphens in
// dot-separated labels, not all digits).
bool IsDeviceAddress(const std::string& address);
// Both name one place: IP addresses compared as addresses, names without case.
bool SameAddress(const std::string& a, const std::string& b);

// Checks the edit of device `editingID` (-1 for a new device) and, when it
// passes, fills `row` with what is to be stored: names and address trimmed,
// on a change the stored password when the field was left empty.
EditCheck CheckDeviceEdit(const DeviceEdit& edit, const std::vector<DeviceRow>& devices, int editingID, DeviceRow& row);

} // namespace EncodeDevice
} // namespace orka6300
