#pragma once

// A storage server's IP channel table as the record schedule page reads and
// edits it: pages of 64 channels in the device's byte layout, the camera's
// entry found by its login, port and channel (directly or through a stream
// media relay), entries removed and added, and the CVR record channel
// information of a page.
//
// Channels are numbered page x 64 + entry + 1 everywhere (finding, adding,
// removing and the page a channel is written with), whatever start channel
// the server reports. Every offset is checked against the page, so a table
// with odd counts or kinds is never read or written past its bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/ElementStruct.h"
#include "ui/RecordSchedule/State/StreamServerRecord.h"

namespace ChannelTable {

constexpr int kPageSize = 50792;
constexpr int kChannelsPerPage = 64;
constexpr int kMaxPages = 16;
constexpr int kMaxDigitalChannels = 1024;
constexpr int kCvrBlockSize = 1028;
// Header fields of a page.
constexpr int kGroupCountOffset = 4;
constexpr int kDigitalCountOffset = 12;
constexpr int kStartChannelOffset = 16;
constexpr int kDeviceRecordsOffset = 84;
constexpr int kDeviceRecordSize = 296;
constexpr int kEntriesOffset = 19028;
constexpr int kEntrySize = 496;
constexpr int kEntryHeadSize = 4; // the kind and 3 reserved bytes
// CVR record channel information: 64 status entries after the size word.
constexpr int kCvrStatusOffset = 4;
constexpr int kCvrStatusSize = 16;
constexpr int kCvrChannelOffset = 2; // 16 bits
constexpr int kCvrHddOffset = 4;     // 32 bits

// The layouts of the channel entries (by kind) and of the IP device record,
// as field tables: where each field lies, how it is stored, what the page
// writes into it when it adds a camera and what it compares it with when it
// looks for one.
enum class FieldType
{
    Byte,
    U16,
    Text,     // zero-padded, cut at its size; an address of any form
    Ipv4Text, // an address text that takes IPv4 addresses
    Ipv6Text, // IPv6 addresses (and, without a domain field, names)
    DomainText,
};

enum class Value
{
    None,
    One,          // the enable flag
    Channel,      // the camera's channel on its device
    RecordLow,    // a direct entry's device record number, low byte
    RecordHigh,   // its high byte (a CVR's only)
    RelayAddress, // the stream media relay's address
    RelayPort,
    Address,    // the device's login address
    LoginPort,  // the login's port
    DevicePort, // the device port of the camera's record
    ResolveID,  // the login's fourth text
    Empty,      // an empty text
    UserName,
    Password,
};

struct Field
{
    const char* name; // the device's name of the field
    int offset;       // from the start of the entry (of the device record)
    int size;
    FieldType type;
    Value write;   // what adding a camera writes (None: nothing)
    Value compare; // what finding a camera compares (None: nothing)
};

struct Layout
{
    int kind;      // the entry kind (byte 0 of an entry); -1 for the device record
    int loginMode; // the login mode of the cameras it describes
    bool relay;    // through a stream media relay
    int size;      // the bytes after the entry's head a removal clears (the device record: all of it)
    const Field* fields;
    int count;
};

// The layout of an entry kind; null for a kind the page does not know.
const Layout* EntryLayout(int kind);
const Layout& DeviceRecordLayout();

using Page = std::vector<std::uint8_t>;

// The camera to find or add: its device's login (mode, address, port, user
// name, password, resolve text), the device port of its camera record, its
// channel on the device and the relay that forwards it (smsID -1: none).
struct Identity
{
    DeviceLoginInfo login;
    std::uint16_t devicePort = 0;
    int channelNo = -1;
    int smsID = -1;
    StreamServerRecord sms;
};

struct Table
{
    std::vector<Page> pages; // pageCount pages of kPageSize bytes
    int pageCount = 0;
    int digitalChannelCount = -1;
    bool cvr = false;
};

// A zeroed page.
Page EmptyPage();
// The page count a first page reports: 0 reads as 1, above 16 as 16.
int PageCountOf(const Page& first);
// Its digital channel count, at most 1024.
int DigitalChannelCountOf(const Page& first);
// The page and entry of a channel number; false for a number below 1 or on
// a page the table does not hold.
bool Locate(const Table& table, int channel, int& page, int& entry);
// The page a channel is written with ((channel - 1) / 64), -1 when none.
int PageOfChannel(int channel);

struct MatchResult
{
    bool found = false;
    int channel = -1; // page x 64 + entry + 1
    int page = -1;    // the page whose credentials were rewritten, -1 when none
    bool credentialsDiffer = false;
};

// The first entry that describes the camera. When its user name or password
// differ from the login's, credentialsDiffer is set and, unless matchOnly,
// the login's are written into the entry (kind 0: its device record) and
// `page` names the page to write.
MatchResult MatchNVRChannel(Table& table, const Identity& camera, bool matchOnly);
// Frees the channel's entry (and its device record when no other entry of
// the page uses it). False when the channel is not in the table.
bool RemoveChannelFromTable(Table& table, int channel);
// 64 used entries (1024 on a CVR) leave no room.
bool IsChannelTableFull(const Table& table);
// Puts the camera into the first free entry; `page` and `channel` name it.
// True also when the camera's device record and entry are there already
// (nothing is then written). False when no entry or device record is free.
bool AddChannelToTable(Table& table, const Identity& camera, int& page, int& channel);

// CVR record channel information: status entry (channel - 1) mod 64 gets
// the valid flag, the channel number and the HDD number.
void SetCvrChannelHdd(std::uint8_t* block, int channel, int hdd);
// The HDD number of the channel's status entry; -1 for a channel below 1.
int CvrChannelHdd(const std::uint8_t* block, int channel);

// The HDD numbers of an HDD list block (4760 bytes): at most 33 entries.
std::vector<int> HddNumbers(const std::uint8_t* block, int size);

} // namespace ChannelTable
