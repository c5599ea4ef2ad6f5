#pragma once

// The storage servers found on the local network, as plain values: a
// discovery report read into the page's own record (or dropped), the kinds
// of change applied to the list of records, a row's texts, the "Be Added"
// test, the login records of chosen rows, and the checks and parameter block
// of the network parameters and default password dialogs.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include "ui/ServerManagement/State/ServerDialogChecks.h"
#include "ui/ServerManagement/State/ServerLoginRecord.h"

// One discovered device, the page's own copy: zero-terminated 8-bit texts in
// fixed arrays, zeroed before they are filled.
struct FenxDeviceRecord
{
    char serialNo[64];
    char macAddress[20];
    char ipv4Address[20];
    char subnetMask[20];
    char gateway[16];
    char softwareVersion[20];
    char auxText1[20];
    char auxText2[24];
    char description[24];
    std::int32_t deviceType;
    std::int32_t port;
    std::uint8_t hasGateway;
};

namespace ServerManagement {

// The device type of a storage server: the only one that makes rows.
const int kStorageServerType = 0x9F00;
// The size of a discovery report and of a network parameter block.
const int kFenxReportSize = 436;
const int kNetParamBlockSize = 436;

enum FenxKind
{
    FenxFound = 1,
    FenxChanged = 2,
    FenxGone = 3,
};

FenxDeviceRecord EmptyFenxRecord();

// Reads a report (kFenxReportSize bytes at its fixed offsets) into a record
// with its kind; false drops it: a result other than 1 to 4, an empty or
// malformed serial number, and (but for a gone device) a malformed IPv4
// address. Texts are copied bounded and terminated.
bool ReadFenxReport(const char* report, FenxDeviceRecord& record, int& kind);

// What an event did to the list of records.
struct FenxApplied
{
    enum Change
    {
        None,
        Added,   // a new record
        Updated, // the record of the serial number
        Removed, // the record of the serial number
    } change = None;
    // Added to a full list: the serial number of the record that made room.
    QByteArray dropped;
};

// The storage servers found, one record per serial number, found by it in
// constant time. The list holds at most kMaxDevices: a device found while it
// is full takes the place of the one that answered longest ago (a report of
// a listed device, found again or changed, counts as its answer).
class COnlineDeviceList
{
public:
    static constexpr std::size_t kMaxDevices = 1024;

    // Found (1): a storage server not listed is added; changed (2): the
    // address, mask, gateway, second further text and port of a listed one;
    // gone (3): a listed one is removed.
    FenxApplied Apply(int kind, const FenxDeviceRecord& record);
    // Null when no record has the serial number.
    const FenxDeviceRecord* Find(const QByteArray& serial) const;
    FenxDeviceRecord* Find(const QByteArray& serial);
    std::size_t Size() const { return m_records.size(); }
    bool Empty() const { return m_records.empty(); }
    bool Full() const { return m_records.size() >= kMaxDevices; }
    void Clear();

private:
    struct Entry
    {
        FenxDeviceRecord record;
        std::list<std::string>::iterator answer;
    };
    void Answered(Entry& entry);

    std::unordered_map<std::string, Entry> m_records;
    std::list<std::string> m_byAnswer; // serial numbers, the one answered longest ago first
};

// A row's texts from a record.
struct OnlineRow
{
    QString address;      // column 0
    QString sortKey;      // column 0, role 172
    QString port;         // columns 0 (role 1032) and 2
    QString description;  // column 1
    QString serial;       // column 3
    QByteArray serialKey; // column 3, role 1033
};
OnlineRow OnlineRowFromRecord(const FenxDeviceRecord& record);

// Whether the installation manages the device: a managed server with the
// same port and address text, or with the same serial number.
bool IsDeviceAdded(const QList<DEVICE_LOGIN_INFO>& managed, const QString& address, int port, const QString& serial);

// The login record of an online row: address and nick name the address,
// add mode 2, the port of the row (0 when it is no port).
DEVICE_LOGIN_INFO LoginRecordFromRow(const QString& address, const QString& port);

// The network parameters dialog's fields as typed, and its ordered checks.
// Only IPv4 fits the block: an IPv6 address or gateway is refused.
enum class NetInfoField
{
    None,
    Address,
    Port,
    Mask,
    Gateway,
};
struct NetInfoFields
{
    QString address;
    QString port;
    QString mask;
    QString gateway;
    bool hasGateway = false;
};
struct NetInfoRefusal
{
    NetInfoField field = NetInfoField::None;
    const char* text = "";

    bool Passed() const { return field == NetInfoField::None; }
};
NetInfoRefusal CheckNetInfo(const NetInfoFields& fields);

// The block handed to the discovery layer (kNetParamBlockSize bytes): the
// trimmed texts at 0, 16 and 32 (15 bytes at most, terminated; the gateway
// empty when the device has none), the port at 304 in the host's order.
QByteArray NetParamBlock(const NetInfoFields& fields);

// The record after a successful change.
void ApplyNetInfo(FenxDeviceRecord& record, const NetInfoFields& fields);

// The default password dialog: an empty code is refused (blanks are a code).
bool MayRestorePassword(const QString& code);

} // namespace ServerManagement
