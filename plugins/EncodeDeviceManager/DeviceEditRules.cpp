/*
 * Turns the text typed for a device into a row to store, or into the reason it is refused.
 * CheckDeviceEdit trims and checks the fields first, then compares them with the other rows, and
 * builds the outcome in a local copy, so the caller's row changes only on Passed. Address
 * comparison rests on the parsed bytes where there are any, and on the spelling otherwise.
 */
#include "DeviceEditRules.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdlib>

namespace orka6300 {
namespace EncodeDevice {

namespace {

std::string Trimmed(const std::string& text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // For blank text the forward search ends at end() and the reverse one at begin(), so the test
    // fails and the result is empty.
    return first < last ? std::string(first, last) : std::string();
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The address as bytes of its family; empty for a host name.
std::string AddressBytes(const std::string& address)
{
    unsigned char bytes[16];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1)
        return std::string(reinterpret_cast<char*>(bytes), 4);
    // The 4-byte and 16-byte results differ in length, so an IPv4 address never equals an IPv6
    // one.
    if (inet_pton(AF_INET6, address.c_str(), bytes) == 1)
        return std::string(reinterpret_cast<char*>(bytes), 16);
    return std::string();
}

bool IsHostName(const std::string& name)
{
    if (name.empty() || name.size() > 253)
        return false;
    bool allDigits = true;
    std::size_t start = 0;
    // The <= gives a trailing dot its own turn: "cam." leaves start at 4, equal to the size, and
    // the empty label there is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (unsigned char c : label) {
            if (!std::isalnum(c) && c != '-')
                return false;
            if (!std::isdigit(c))
                allDigits = false;
        }
        start = end + 1;
    }
    // "10.0.0.300" is a bad address, not a name.
    return !allDigits;
}

// 1 to 65535 typed as digits; 0 otherwise.
int PortOf(const std::string& text)
{
    // At most five digits reach strtol, so it cannot overflow; "00080" becomes 80, and "70000"
    // falls to the range check.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return 0;
    const long port = std::strtol(text.c_str(), nullptr, 10);
    return port >= 1 && port <= 65535 ? static_cast<int>(port) : 0;
}

} // namespace

bool IsDeviceAddress(const std::string& address) { return !AddressBytes(address).empty() || IsHostName(address); }

bool SameAddress(const std::string& a, const std::string& b)
{
    const std::string bytesA = AddressBytes(a);
    const std::string bytesB = AddressBytes(b);
    // An IP address against a host name ends here as different, since one side is empty; no name
    // is resolved.
    if (!bytesA.empty() || !bytesB.empty())
        return bytesA == bytesB;
    return Lower(a) == Lower(b);
}

EditCheck CheckDeviceEdit(const DeviceEdit& edit, const std::vector<DeviceRow>& devices, int editingID, DeviceRow& row)
{
    const std::string name = Trimmed(edit.name);
    const std::string address = Trimmed(edit.address);
    const std::string userName = Trimmed(edit.userName);
    if (name.empty())
        return EditCheck::EmptyName;
    // Counts bytes, not characters: 33 letters of two bytes each make 66 and are refused.
    if (name.size() > kMaxDeviceNameBytes)
        return EditCheck::NameTooLong;
    if (!IsDeviceAddress(address))
        return EditCheck::BadAddress;
    const int port = PortOf(Trimmed(edit.port));
    if (port == 0)
        return EditCheck::BadPort;
    if (userName.empty())
        return EditCheck::EmptyUserName;

    const DeviceRow* stored = nullptr;
    for (const DeviceRow& device : devices) {
        if (device.id == editingID) {
            stored = &device;
            // The edited device must not count as a duplicate of itself.
            continue;
        }
        if (device.name == name)
            return EditCheck::DuplicateName;
        if (device.loginInfo.loginMode == 0 && device.loginInfo.port == port &&
            SameAddress(device.loginInfo.address, address))
            return EditCheck::DuplicateAddress;
    }

    DeviceRow result;
    // Starting from the stored row keeps the values that the form does not offer.
    if (stored != nullptr)
        result = *stored;
    result.id = editingID;
    result.name = name;
    result.loginInfo.loginMode = 0;
    result.loginInfo.resolveID.clear();
    result.loginInfo.address = address;
    result.loginInfo.port = static_cast<std::uint16_t>(port);
    result.loginInfo.userName = userName;
    result.loginInfo.password = edit.password;
    // An editingID found in no row is treated as a new device, so it needs a password.
    if (stored == nullptr) {
        if (edit.password.empty())
            return EditCheck::EmptyPassword;
    } else if (!TakeStoredPassword(result.loginInfo, stored->loginInfo)) {
        return EditCheck::PasswordNeeded;
    }
    row = result;
    return EditCheck::Passed;
}

} // namespace EncodeDevice
} // namespace orka6300
