// The online device list's rules without widgets: reports read into records
// (or dropped), the kinds of change on the list, the "Be Added" test, login
// records of rows, and the network parameter and default password checks.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/ServerManagement/State/OnlineDevices.h"

using namespace ServerManagement;

namespace {

// A report as the discovery layer hands it: its fields at their offsets.
struct RawReport
{
    // Zero-filled, so a text shorter than its field is already terminated and a field left unset
    // reads as empty or 0.
    char bytes[kFenxReportSize] = {};

    // Copies the characters without a terminator and relies on the zeroed buffer for it. Offset
    // plus length must stay within kFenxReportSize, as nothing checks it here. Returns the report
    // itself so that calls can be chained.
    RawReport& Text(int offset, const std::string& text)
    {
        std::memcpy(bytes + offset, text.data(), text.size());
        return *this;
    }
    RawReport& Int(int offset, std::int32_t value)
    {
        // Copied as bytes in the host's order, which also avoids writing an int32 through a
        // pointer that may not be aligned.
        std::memcpy(bytes + offset, &value, sizeof value);
        return *this;
    }
};

// Builds a complete, acceptable report, so a test needs to spoil only the part it is about. The
// result code decides the kind: 1 and 4 are read as found, 2 as changed, 3 as gone, and the tests
// expect 0 and 5 to be dropped.
RawReport Report(int result, const std::string& serial, const std::string& address, int type = kStorageServerType,
                 int port = 8000)
{
    RawReport r;
    r.Text(12, serial).Text(60, "02:00:00:00:00:01").Text(80, address).Text(96, "255.0.0.0");
    r.Int(112, type).Int(116, port).Text(128, "V2.3.1").Text(176, "aux-one").Text(224, "aux-two");
    r.Int(272, result).Text(276, "Store " + serial).Text(324, "127.0.0.1");
    // A single-byte flag, expected back as hasGateway being 1.
    r.bytes[435] = 1;
    return r;
}

// Starts from an empty record each time, so a field that the reader leaves alone shows up as empty
// and not as a leftover of an earlier report. The check is an EXPECT because a fatal ASSERT cannot
// be used in a function that returns a value.
FenxDeviceRecord Read(const RawReport& report, int& kind)
{
    FenxDeviceRecord record = EmptyFenxRecord();
    EXPECT_TRUE(ReadFenxReport(report.bytes, record, kind));
    return record;
}

TEST(OnlineDevicesTest, ReportsBecomeRecordsWithTheirKinds)
{
    int kind = 0;
    FenxDeviceRecord record = Read(Report(1, "SS-1", "127.0.0.31"), kind);
    EXPECT_EQ(kind, FenxFound);
    EXPECT_STREQ(record.serialNo, "SS-1");
    EXPECT_STREQ(record.macAddress, "02:00:00:00:00:01");
    EXPECT_STREQ(record.ipv4Address, "127.0.0.31");
    EXPECT_STREQ(record.subnetMask, "255.0.0.0");
    EXPECT_STREQ(record.softwareVersion, "V2.3.1");
    EXPECT_STREQ(record.auxText1, "aux-one");
    EXPECT_STREQ(record.auxText2, "aux-two");
    EXPECT_STREQ(record.description, "Store SS-1");
    EXPECT_STREQ(record.gateway, "127.0.0.1");
    EXPECT_EQ(record.deviceType, kStorageServerType);
    EXPECT_EQ(record.port, 8000);
    EXPECT_EQ(record.hasGateway, 1);

    // Result 4 gives the same kind as result 1.
    Read(Report(4, "SS-1", "127.0.0.31"), kind);
    EXPECT_EQ(kind, FenxFound);
    Read(Report(2, "SS-1", "127.0.0.31"), kind);
    EXPECT_EQ(kind, FenxChanged);
    // A gone device carries its serial number only.
    record = Read(Report(3, "SS-1", "not an address"), kind);
    // The malformed address would drop a found or changed report, but here it is not examined: the
    // serial number alone is enough.
    EXPECT_EQ(kind, FenxGone);
    EXPECT_STREQ(record.ipv4Address, "");
    EXPECT_STREQ(record.description, "");
}

// Every text is copied bounded and terminated however the report ends its
// fields; a report without a sound serial number or address is dropped.
TEST(OnlineDevicesTest, UnterminatedTextsAndDroppedReports)
{
    RawReport full = Report(1, "SS-1", "127.0.0.31");
    // The serial field spans bytes 12 to 59, so 48 characters fill it to the last byte and the MAC
    // address follows at 60 with no zero between them.
    std::memset(full.bytes + 12, 'S', 48);  // serial without its zero, running into the MAC
    std::memset(full.bytes + 128, 'V', 48); // software version through the bytes after it
    std::memset(full.bytes + 276, 'D', 48); // description through the bytes after it
    int kind = 0;
    FenxDeviceRecord record = EmptyFenxRecord();
    ASSERT_TRUE(ReadFenxReport(full.bytes, record, kind));
    // The serial number keeps its full 48 characters, so the record needs a 49th byte for the
    // zero. The version is cut to 19 characters and the description to 23, although the report
    // holds 48 of each. The MAC address behind the serial number must still read correctly.
    EXPECT_EQ(std::string(record.serialNo), std::string(48, 'S'));
    EXPECT_EQ(std::string(record.softwareVersion), std::string(19, 'V'));
    EXPECT_EQ(std::string(record.description), std::string(23, 'D'));
    EXPECT_STREQ(record.macAddress, "02:00:00:00:00:01");

    struct Case
    {
        const char* what;
        RawReport report;
    };
    // Sixteen digits fill bytes 80 to 95 and the mask starts at 96. Whether cut to 15 characters
    // or read on into the mask, the text is no IPv4 address.
    RawReport longAddress = Report(1, "SS-2", "127.0.0.31");
    std::memset(longAddress.bytes + 80, '1', 16); // the address runs into the mask
    const std::vector<Case> dropped = {
        {"result 0", Report(0, "SS-1", "127.0.0.31")},
        {"result 5", Report(5, "SS-1", "127.0.0.31")},
        {"empty serial", Report(1, "", "127.0.0.31")},
        {"serial with a blank", Report(1, "SS 1", "127.0.0.31")},
        {"no address", Report(1, "SS-1", "")},
        {"malformed address", Report(2, "SS-1", "127.0.0.310")},
        {"host name", Report(1, "SS-1", "store.local")},
        {"address without its zero", longAddress},
        {"gone without serial", Report(3, "", "127.0.0.31")},
    };
    // Only the return value is checked; record and kind are reused between cases, so nothing is
    // promised here about what a refused report leaves in them.
    for (const Case& c : dropped)
        EXPECT_FALSE(ReadFenxReport(c.report.bytes, record, kind)) << c.what;
    EXPECT_FALSE(ReadFenxReport(nullptr, record, kind));
}

// One list is carried through the whole test, so each step depends on those before it: two servers
// are added, SS-B is changed, and finally SS-A is removed.
TEST(OnlineDevicesTest, KindsAppliedToTheList)
{
    COnlineDeviceList list;
    int kind = 0;
    // The kind read here is not used further; Apply is given its kind explicitly, so one record
    // can be tried with several kinds.
    const FenxDeviceRecord a = Read(Report(1, "SS-A", "127.0.0.31"), kind);
    const FenxDeviceRecord b = Read(Report(1, "SS-B", "127.0.0.32"), kind);
    const FenxDeviceRecord recorder = Read(Report(1, "RC-C", "127.0.0.33", 0x9001), kind);

    EXPECT_EQ(list.Apply(FenxFound, a).change, FenxApplied::Added);
    EXPECT_EQ(list.Apply(FenxFound, a).change, FenxApplied::None) << "a listed serial again";
    EXPECT_EQ(list.Apply(FenxFound, recorder).change, FenxApplied::None) << "not a storage server";
    const FenxApplied second = list.Apply(FenxFound, b);
    EXPECT_EQ(second.change, FenxApplied::Added);
    EXPECT_TRUE(second.dropped.isEmpty());
    ASSERT_EQ(list.Size(), 2u);

    // A change moves the address, mask, gateway, second further text and port only.
    FenxDeviceRecord moved = Read(Report(2, "SS-B", "127.0.0.42", kStorageServerType, 8100), kind);
    // Altered in the incoming record only to show below that a change does not carry the
    // description into the list.
    std::strcpy(moved.description, "Renamed");
    std::strcpy(moved.gateway, "127.0.0.2");
    EXPECT_EQ(list.Apply(FenxChanged, moved).change, FenxApplied::Updated);
    const FenxDeviceRecord* listed = list.Find("SS-B");
    ASSERT_NE(listed, nullptr);
    EXPECT_STREQ(listed->ipv4Address, "127.0.0.42");
    EXPECT_STREQ(listed->gateway, "127.0.0.2");
    EXPECT_EQ(listed->port, 8100);
    EXPECT_STREQ(listed->description, "Store SS-B");
    // The row is built from the incoming record, not from the list's entry, so it shows "Renamed"
    // while the list still holds "Store SS-B".
    const OnlineRow row = OnlineRowFromRecord(moved); // the row takes the new report
    EXPECT_EQ(row.address, "127.0.0.42");
    EXPECT_EQ(row.sortKey, "127.000.000.042");
    EXPECT_EQ(row.port, "8100");
    EXPECT_EQ(row.description, "Renamed");
    EXPECT_EQ(row.serialKey, QByteArray("SS-B"));

    FenxDeviceRecord unknown = moved;
    std::strcpy(unknown.serialNo, "SS-X");
    EXPECT_EQ(list.Apply(FenxChanged, unknown).change, FenxApplied::None);
    // SS-B is listed, so only the type can be the reason for ignoring this change.
    FenxDeviceRecord otherType = moved;
    otherType.deviceType = 0x9001;
    EXPECT_EQ(list.Apply(FenxChanged, otherType).change, FenxApplied::None);
    EXPECT_EQ(list.Apply(FenxGone, unknown).change, FenxApplied::None) << "an unknown serial";
    ASSERT_EQ(list.Size(), 2u);

    FenxDeviceRecord gone = EmptyFenxRecord();
    std::strcpy(gone.serialNo, "SS-A"); // no type: gone is not checked for it
    EXPECT_EQ(list.Apply(FenxGone, gone).change, FenxApplied::Removed);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_NE(list.Find("SS-B"), nullptr);
    EXPECT_EQ(list.Find("SS-A"), nullptr);
}

// Tracks the order of last answers. After filling, the order is 0, 1, 2, 3 and so on; once 0 and 1
// answer again it starts with 2, 3. The two newcomers therefore push out 2 and then 3. This needs
// kMaxDevices to be at least 4.
TEST(OnlineDevicesTest, AFullListMakesRoomWithTheDeviceThatAnsweredLongestAgo)
{
    COnlineDeviceList list;
    int kind = 0;
    const auto serial = [](int i) { return "SS-" + std::to_string(i); };
    const int max = static_cast<int>(COnlineDeviceList::kMaxDevices);
    // All devices share one address and are still added separately: the serial number identifies a
    // device, not the address.
    for (int i = 0; i < max; ++i)
        ASSERT_EQ(list.Apply(FenxFound, Read(Report(1, serial(i), "127.0.0.31"), kind)).change, FenxApplied::Added);
    EXPECT_TRUE(list.Full());
    // The first two answer again (found again, or changed); the third has not answered since.
    list.Apply(FenxFound, Read(Report(1, serial(0), "127.0.0.31"), kind));
    // A change counts as an answer as well, so SS-1 moves behind the devices that have been silent
    // since the filling.
    list.Apply(FenxChanged, Read(Report(2, serial(1), "127.0.0.32"), kind));
    const FenxApplied added = list.Apply(FenxFound, Read(Report(1, "SS-NEW", "127.0.0.33"), kind));
    EXPECT_EQ(added.change, FenxApplied::Added);
    // The result names the device that had to leave, while the change itself is still reported as
    // Added.
    EXPECT_EQ(added.dropped, QByteArray::fromStdString(serial(2)));
    EXPECT_EQ(list.Size(), COnlineDeviceList::kMaxDevices);
    EXPECT_EQ(list.Find(QByteArray::fromStdString(serial(2))), nullptr);
    EXPECT_NE(list.Find("SS-NEW"), nullptr);
    EXPECT_NE(list.Find(QByteArray::fromStdString(serial(0))), nullptr);
    EXPECT_EQ(list.Apply(FenxFound, Read(Report(1, "SS-NEWER", "127.0.0.34"), kind)).dropped,
              QByteArray::fromStdString(serial(3)));
    // A gone device frees its place: the next one drops nobody.
    FenxDeviceRecord gone = EmptyFenxRecord();
    std::strcpy(gone.serialNo, "SS-NEW");
    EXPECT_EQ(list.Apply(FenxGone, gone).change, FenxApplied::Removed);
    EXPECT_FALSE(list.Full());
    EXPECT_TRUE(list.Apply(FenxFound, Read(Report(1, "SS-LAST", "127.0.0.35"), kind)).dropped.isEmpty());
}

TEST(OnlineDevicesTest, BeAddedByAddressAndPortOrBySerial)
{
    QList<DEVICE_LOGIN_INFO> managed;
    EXPECT_FALSE(IsDeviceAdded(managed, "127.0.0.31", 8000, "SS-1"));
    DEVICE_LOGIN_INFO byAddress;
    byAddress.address = "127.0.0.31";
    byAddress.port = 8000;
    DEVICE_LOGIN_INFO bySerial;
    // A managed record may hold a host name, which cannot equal a reported IPv4 address; such a
    // device is recognised by its serial number alone.
    bySerial.address = "store.example";
    bySerial.port = 9000;
    bySerial.serialNumber = "SS-2";
    managed << byAddress << bySerial;
    EXPECT_TRUE(IsDeviceAdded(managed, "127.0.0.31", 8000, "SS-1"));
    EXPECT_FALSE(IsDeviceAdded(managed, "127.0.0.31", 8001, "SS-1")) << "another port";
    EXPECT_FALSE(IsDeviceAdded(managed, "127.0.0.032", 8000, "SS-1")) << "the address text, not its value";
    // Address and port both differ from the managed record, so the match comes from the serial
    // number.
    EXPECT_TRUE(IsDeviceAdded(managed, "127.0.0.99", 8100, "SS-2"));
    // The first managed record was given no serial number, so comparing empty with empty would
    // wrongly mark unrelated devices as added.
    EXPECT_FALSE(IsDeviceAdded(managed, "127.0.0.99", 8100, "")) << "an empty serial matches none";
}

TEST(OnlineDevicesTest, LoginRecordsFromRows)
{
    const DEVICE_LOGIN_INFO record = LoginRecordFromRow("127.0.0.31", "8100");
    EXPECT_EQ(record.address, "127.0.0.31");
    EXPECT_EQ(record.nickName, "127.0.0.31");
    EXPECT_EQ(record.addMode, AddModeAddress);
    EXPECT_EQ(record.port, 8100);
    EXPECT_FALSE(record.reserved);
    EXPECT_TRUE(record.userName.isEmpty());
    EXPECT_TRUE(record.password.isEmpty());
    // 70000 does not fit 16 bits. It must become 0 and not wrap around to 4464, which would look
    // like a usable port.
    EXPECT_EQ(LoginRecordFromRow("127.0.0.31", "70000").port, 0);
}

// Fields are checked in the order address, port, mask, gateway, and only the first refusal is
// returned.
TEST(OnlineDevicesTest, NetworkParameterRefusalsInTheirOrder)
{
    struct Case
    {
        NetInfoFields fields;
        NetInfoField field;
        const char* text;
    };
    const NetInfoFields good{"127.0.0.41", "8000", "255.255.0.0", "127.0.0.1", true};
    // Changes a copy of the good fields, so each case differs from an accepted set only in what
    // its lambda touches.
    auto with = [&](auto change) {
        NetInfoFields f = good;
        change(f);
        return f;
    };
    const std::vector<Case> cases = {
        {good, NetInfoField::None, ""},
        {with([](NetInfoFields& f) { f.address = "  "; }), NetInfoField::Address, "IP address cannot be empty."},
        {with([](NetInfoFields& f) { f.address = "fe80::1"; }), NetInfoField::Address, "IP Address not correct."},
        {with([](NetInfoFields& f) { f.address = "127.0.0.256"; }), NetInfoField::Address, "IP Address not correct."},
        {with([](NetInfoFields& f) { f.port = "1999"; }), NetInfoField::Port, "Port No. ranges from 2000 to 65535."},
        {with([](NetInfoFields& f) { f.port = "2000"; }), NetInfoField::None, ""},
        {with([](NetInfoFields& f) { f.port = "65535"; }), NetInfoField::None, ""},
        {with([](NetInfoFields& f) { f.port = "65536"; }), NetInfoField::Port, "Port No. ranges from 2000 to 65535."},
        {with([](NetInfoFields& f) { f.port = ""; }), NetInfoField::Port, "Port No. ranges from 2000 to 65535."},
        {with([](NetInfoFields& f) { f.mask = ""; }), NetInfoField::Mask, "Subnet mask cannot be empty."},
        {with([](NetInfoFields& f) { f.mask = "255.0.255.0"; }), NetInfoField::Mask, "Subnet Mask not correct."},
        {with([](NetInfoFields& f) { f.gateway = ""; }), NetInfoField::Gateway, "Default gateway cannot be empty."},
        {with([](NetInfoFields& f) { f.gateway = "::1"; }), NetInfoField::Gateway, "Default gateway is not correct."},
        {with([](NetInfoFields& f) { f.gateway = "0.0.0.0"; }), NetInfoField::None, ""},
        {with([](NetInfoFields& f) {
             // With hasGateway false the gateway text is not checked at all.
             f.gateway = "junk";
             f.hasGateway = false;
         }),
         NetInfoField::None, ""},
        // The first refusal wins.
        {with([](NetInfoFields& f) {
             f.address = "";
             f.port = "1";
             f.mask = "";
         }),
         NetInfoField::Address, "IP address cannot be empty."},
    };
    for (const Case& c : cases) {
        const NetInfoRefusal refusal = CheckNetInfo(c.fields);
        EXPECT_EQ(refusal.field, c.field) << c.fields.address.toStdString() << " " << c.fields.port.toStdString();
        // The text is an empty string, not null, when nothing is refused; EXPECT_STREQ treats the
        // two as different.
        EXPECT_STREQ(refusal.text, c.text);
    }
}

// The block has fixed places: address at 0, mask at 16, gateway at 32, each 16 bytes with its
// zero, and a 16-bit port at 304. The same fields are then written into a device record.
TEST(OnlineDevicesTest, ParameterBlockAndTheRecordAfterAChange)
{
    NetInfoFields fields{" 127.0.0.41 ", "8100", "255.255.0.0", "127.0.0.1", true};
    QByteArray block = NetParamBlock(fields);
    // Must stop the test on failure, since the lines below read at fixed offsets inside the block.
    ASSERT_EQ(block.size(), kNetParamBlockSize);
    EXPECT_STREQ(block.constData(), "127.0.0.41");
    EXPECT_STREQ(block.constData() + 16, "255.255.0.0");
    EXPECT_STREQ(block.constData() + 32, "127.0.0.1");
    quint16 port = 0;
    // The port is stored in the host's byte order; in network order 8100 would not compare equal
    // on a little-endian machine.
    std::memcpy(&port, block.constData() + 304, sizeof port);
    EXPECT_EQ(port, 8100);
    int nonZero = 0;
    // Everything behind the three texts must be zero except bytes 304 and 305, which hold the
    // port.
    for (int i = 48; i < kNetParamBlockSize; ++i)
        nonZero += (i < 304 || i > 305) && block[i] != '\0';
    EXPECT_EQ(nonZero, 0);

    fields.hasGateway = false; // a hidden gateway row sends an empty gateway
    block = NetParamBlock(fields);
    EXPECT_STREQ(block.constData() + 32, "");
    fields.address = "255.255.255.255.255"; // too long for its field: cut, terminated
    block = NetParamBlock(fields);
    // The text has 19 characters and its field 16 bytes, so 15 remain plus the zero. Without that
    // zero, strlen would run on into the mask at 16.
    EXPECT_EQ(std::strlen(block.constData()), 15u);

    FenxDeviceRecord record = EmptyFenxRecord();
    // Filled beforehand so that the empty gateway below proves it was cleared, not merely left
    // unset.
    std::strcpy(record.gateway, "127.0.0.1");
    // The blanks around the port are ignored, and with hasGateway false the "x" is not taken over.
    ApplyNetInfo(record, {"127.0.0.41", " 8100 ", "255.255.0.0", "x", false});
    EXPECT_STREQ(record.ipv4Address, "127.0.0.41");
    EXPECT_STREQ(record.subnetMask, "255.255.0.0");
    EXPECT_STREQ(record.gateway, "");
    EXPECT_EQ(record.port, 8100);
}

TEST(OnlineDevicesTest, AnEmptyRestoreCodeIsRefused)
{
    EXPECT_FALSE(MayRestorePassword(QString()));
    // Only a code with no characters is refused. Blanks count as a code here, unlike in the
    // address check, where they count as empty.
    EXPECT_TRUE(MayRestorePassword("   "));
    EXPECT_TRUE(MayRestorePassword("Code"));
}

} // namespace
