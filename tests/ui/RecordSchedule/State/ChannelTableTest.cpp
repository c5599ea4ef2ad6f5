// A storage server's IP channel table on byte pages: the field tables
// against the device SDK's own records, finding a camera in each entry kind,
// adding and removing it (with the shared device record kept), the full
// table, the numbering when the server's channels start at 33, odd page
// counts, and the CVR record channel entries.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "VexNetSDK/VexIpChannel.h"
#include "ui/RecordSchedule/State/ChannelTable.h"

using namespace ChannelTable;

namespace {

Identity Camera(const std::string& address, int channel, int mode = 0)
{
    Identity id;
    id.login.loginMode = mode;
    id.login.address = address;
    id.login.port = 8000;
    id.login.userName = "admin";
    id.login.password = "Cam.Pass1";
    id.login.resolveID = "cam-serial";
    id.devicePort = 8000;
    id.channelNo = channel;
    return id;
}

// One page whose channels start at `start`, `groups` in its header.
Table OnePage(int start = 1, std::uint32_t groups = 1, bool cvr = false)
{
    Table table;
    Page page = EmptyPage();
    std::memcpy(page.data() + kGroupCountOffset, &groups, 4);
    const std::uint32_t first = static_cast<std::uint32_t>(start);
    std::memcpy(page.data() + kStartChannelOffset, &first, 4);
    table.pages.push_back(page);
    table.pageCount = PageCountOf(page);
    table.cvr = cvr;
    return table;
}

int Entry(int channel) { return kEntriesOffset + ((channel - 1) % kChannelsPerPage) * kEntrySize; }
int Record(int number) { return kDeviceRecordsOffset + (number - 1) * kDeviceRecordSize; }

std::string TextAt(const Page& page, int at, int width)
{
    const char* s = reinterpret_cast<const char*>(page.data() + at);
    return std::string(s, strnlen(s, width));
}

using FieldRow = std::tuple<std::string, size_t, size_t>; // name, offset, size

std::vector<FieldRow> Rows(const Layout& layout)
{
    std::vector<FieldRow> rows;
    for (int i = 0; i < layout.count; ++i)
        rows.emplace_back(layout.fields[i].name, layout.fields[i].offset, layout.fields[i].size);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<FieldRow> Sorted(std::vector<FieldRow> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A field of an entry kind's record as the device SDK lays it out, from the
// start of the entry.
#define ENTRY_FIELD(member, field)                                                                                     \
    FieldRow(#field, offsetof(VEX_STREAM_MODE, uGetStream.member.field),                                               \
             sizeof(static_cast<VEX_STREAM_MODE*>(nullptr)->uGetStream.member.field))
#define RECORD_FIELD(field)                                                                                            \
    FieldRow(#field, offsetof(VEX_IPDEVINFO, field), sizeof(static_cast<VEX_IPDEVINFO*>(nullptr)->field))

template <size_t N>
std::string Str(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

// What every kind but the direct one holds of the camera: enabled, the
// login's user name and password, the channel.
template <class Entry>
void ExpectLoginAndChannel(const Entry& e, const Identity& c)
{
    EXPECT_EQ(e.byEnable, 1);
    EXPECT_EQ(Str(e.sUserName), c.login.userName);
    EXPECT_EQ(Str(e.sPassword), c.login.password);
    EXPECT_EQ(e.byChannel, c.channelNo);
}

// The page as the device's record.
std::unique_ptr<VEX_IPPARACFG> AsDevice(const Page& page)
{
    auto cfg = std::make_unique<VEX_IPPARACFG>();
    std::memcpy(cfg.get(), page.data(), sizeof(VEX_IPPARACFG));
    return cfg;
}

Page FromDevice(const VEX_IPPARACFG& cfg)
{
    Page page = EmptyPage();
    std::memcpy(page.data(), &cfg, sizeof cfg);
    return page;
}

} // namespace

// Every field of each entry kind and of the IP device record lies where the
// device SDK's record has it, with its size; a removal clears the kind's
// whole record and nothing after it; the page header and the CVR status
// entry agree with theirs too.
TEST(ChannelTableTest, FieldTablesFollowTheDeviceRecords)
{
    const struct
    {
        int kind;
        size_t size;
        std::vector<FieldRow> fields;
    } kinds[] = {
        {0,
         sizeof(VEX_IPCHANINFO),
         {ENTRY_FIELD(struChanInfo, byEnable), ENTRY_FIELD(struChanInfo, byIPID), ENTRY_FIELD(struChanInfo, byChannel),
          ENTRY_FIELD(struChanInfo, byIPIDHigh)}},
        {1,
         sizeof(VEX_STREAM_MEDIA_SERVER_CFG),
         {ENTRY_FIELD(struMediaServer, byEnable), ENTRY_FIELD(struMediaServer, struRelayIP.sIpV4),
          ENTRY_FIELD(struMediaServer, struRelayIP.sIpV6), ENTRY_FIELD(struMediaServer, wRelayPort),
          ENTRY_FIELD(struMediaServer, struDevIP.sIpV4), ENTRY_FIELD(struMediaServer, struDevIP.sIpV6),
          ENTRY_FIELD(struMediaServer, wDevPort), ENTRY_FIELD(struMediaServer, byChannel),
          ENTRY_FIELD(struMediaServer, sDomain), ENTRY_FIELD(struMediaServer, sUserName),
          ENTRY_FIELD(struMediaServer, sPassword)}},
        {2,
         sizeof(VEX_DDNS_STREAM_CFG),
         {ENTRY_FIELD(struDdnsStream, byEnable), ENTRY_FIELD(struDdnsStream, struResolveIP.sIpV4),
          ENTRY_FIELD(struDdnsStream, struResolveIP.sIpV6), ENTRY_FIELD(struDdnsStream, wResolvePort),
          ENTRY_FIELD(struDdnsStream, sSerialNumber), ENTRY_FIELD(struDdnsStream, sDeviceName),
          ENTRY_FIELD(struDdnsStream, sUserName), ENTRY_FIELD(struDdnsStream, sPassword),
          ENTRY_FIELD(struDdnsStream, byChannel)}},
        {3,
         sizeof(VEX_PU_STREAM_CFG),
         {ENTRY_FIELD(struPuStream, byEnable), ENTRY_FIELD(struPuStream, struRelayIP.sIpV4),
          ENTRY_FIELD(struPuStream, struRelayIP.sIpV6), ENTRY_FIELD(struPuStream, wRelayPort),
          ENTRY_FIELD(struPuStream, struResolveIP.sIpV4), ENTRY_FIELD(struPuStream, struResolveIP.sIpV6),
          ENTRY_FIELD(struPuStream, wResolvePort), ENTRY_FIELD(struPuStream, sSerialNumber),
          ENTRY_FIELD(struPuStream, sDeviceName), ENTRY_FIELD(struPuStream, sUserName),
          ENTRY_FIELD(struPuStream, sPassword), ENTRY_FIELD(struPuStream, wDevPort),
          ENTRY_FIELD(struPuStream, byChannel)}},
        {5,
         sizeof(VEX_DOMAIN_STREAM_CFG),
         {ENTRY_FIELD(struDomainStream, byEnable), ENTRY_FIELD(struDomainStream, sDomain),
          ENTRY_FIELD(struDomainStream, wPort), ENTRY_FIELD(struDomainStream, sSerialNumber),
          ENTRY_FIELD(struDomainStream, sDeviceName), ENTRY_FIELD(struDomainStream, sUserName),
          ENTRY_FIELD(struDomainStream, sPassword), ENTRY_FIELD(struDomainStream, byChannel)}},
    };
    for (const auto& k : kinds) {
        const Layout* layout = EntryLayout(k.kind);
        ASSERT_NE(layout, nullptr) << k.kind;
        EXPECT_EQ(layout->kind, k.kind);
        EXPECT_EQ(static_cast<size_t>(layout->size), k.size) << "kind " << k.kind;
        EXPECT_EQ(Rows(*layout), Sorted(k.fields)) << "kind " << k.kind;
    }
    EXPECT_EQ(EntryLayout(4), nullptr);
    EXPECT_EQ(Rows(DeviceRecordLayout()),
              Sorted({RECORD_FIELD(byEnable), RECORD_FIELD(sUserName), RECORD_FIELD(sPassword), RECORD_FIELD(sDomain),
                      RECORD_FIELD(struIP.sIpV4), RECORD_FIELD(struIP.sIpV6), RECORD_FIELD(wDVRPort)}));
    EXPECT_EQ(static_cast<size_t>(DeviceRecordLayout().size), sizeof(VEX_IPDEVINFO));
    // A number's type says its size.
    for (const Layout* layout :
         {EntryLayout(0), EntryLayout(1), EntryLayout(2), EntryLayout(3), EntryLayout(5), &DeviceRecordLayout()}) {
        for (int i = 0; i < layout->count; ++i) {
            const Field& f = layout->fields[i];
            if (f.type == FieldType::Byte || f.type == FieldType::U16) {
                EXPECT_EQ(f.size, f.type == FieldType::Byte ? 1 : 2) << f.name;
            }
        }
    }

    EXPECT_EQ(kPageSize, static_cast<int>(sizeof(VEX_IPPARACFG)));
    EXPECT_EQ(kGroupCountOffset, static_cast<int>(offsetof(VEX_IPPARACFG, dwGroupNum)));
    EXPECT_EQ(kDigitalCountOffset, static_cast<int>(offsetof(VEX_IPPARACFG, dwDChanNum)));
    EXPECT_EQ(kStartChannelOffset, static_cast<int>(offsetof(VEX_IPPARACFG, dwStartDChan)));
    EXPECT_EQ(kDeviceRecordsOffset, static_cast<int>(offsetof(VEX_IPPARACFG, struIPDevInfo)));
    EXPECT_EQ(kDeviceRecordSize, static_cast<int>(sizeof(VEX_IPDEVINFO)));
    EXPECT_EQ(kEntriesOffset, static_cast<int>(offsetof(VEX_IPPARACFG, struStreamMode)));
    EXPECT_EQ(kEntrySize, static_cast<int>(sizeof(VEX_STREAM_MODE)));
    EXPECT_EQ(kEntryHeadSize, static_cast<int>(offsetof(VEX_STREAM_MODE, uGetStream)));
    EXPECT_EQ(kCvrBlockSize, static_cast<int>(sizeof(VEX_CVR_RECORD_CHANINFO)));
    EXPECT_EQ(kCvrStatusOffset, static_cast<int>(offsetof(VEX_CVR_RECORD_CHANINFO, struChanStatus)));
    EXPECT_EQ(kCvrStatusSize, static_cast<int>(sizeof(VEX_CVR_CHAN_STATUS)));
    EXPECT_EQ(kCvrChannelOffset, static_cast<int>(offsetof(VEX_CVR_CHAN_STATUS, wChannelNO)));
    EXPECT_EQ(kCvrHddOffset, static_cast<int>(offsetof(VEX_CVR_CHAN_STATUS, iHDDNo)));
}

// Each entry kind through the device's own record: what adding a camera
// writes reads back as the camera's login, relay and channel, and an entry
// the server wrote for the camera is found again.
TEST(ChannelTableTest, EntriesThroughTheDeviceRecord)
{
    const struct Case
    {
        int kind;
        int mode;
        bool relay;
        std::string address;
        std::function<void(const VEX_IPPARACFG&, const VEX_STREAM_MODE&, const Identity&)> check;
        std::function<void(VEX_IPPARACFG&, VEX_STREAM_MODE&, const Identity&)> fill;
    } cases[] = {
        {0, 0, false, "10.5.5.5",
         [](const VEX_IPPARACFG& cfg, const VEX_STREAM_MODE& m, const Identity& c) {
             const VEX_IPCHANINFO& e = m.uGetStream.struChanInfo;
             EXPECT_EQ(e.byEnable, 1);
             EXPECT_EQ(e.byChannel, c.channelNo);
             ASSERT_GE(e.byIPID, 1);
             const VEX_IPDEVINFO& r = cfg.struIPDevInfo[e.byIPID - 1];
             EXPECT_EQ(r.byEnable, 1);
             EXPECT_EQ(Str(r.struIP.sIpV4), c.login.address);
             EXPECT_EQ(r.wDVRPort, c.login.port);
             EXPECT_EQ(Str(r.sUserName), c.login.userName);
             EXPECT_EQ(Str(r.sPassword), c.login.password);
         },
         [](VEX_IPPARACFG& cfg, VEX_STREAM_MODE& m, const Identity& c) {
             m.uGetStream.struChanInfo.byEnable = 1;
             m.uGetStream.struChanInfo.byIPID = 3;
             m.uGetStream.struChanInfo.byChannel = static_cast<std::uint8_t>(c.channelNo);
             VEX_IPDEVINFO& r = cfg.struIPDevInfo[2];
             r.byEnable = 1;
             std::strcpy(r.sDomain, c.login.address.c_str());
             r.wDVRPort = c.devicePort;
             std::strcpy(r.sUserName, c.login.userName.c_str());
             std::strcpy(r.sPassword, c.login.password.c_str());
         }},
        {1, 0, true, "cam-1.example",
         [](const VEX_IPPARACFG&, const VEX_STREAM_MODE& m, const Identity& c) {
             const VEX_STREAM_MEDIA_SERVER_CFG& e = m.uGetStream.struMediaServer;
             ExpectLoginAndChannel(e, c);
             EXPECT_EQ(Str(e.struRelayIP.sIpV4), c.sms.address);
             EXPECT_EQ(e.wRelayPort, c.sms.port);
             EXPECT_EQ(Str(e.sDomain), c.login.address);
             EXPECT_EQ(e.wDevPort, c.login.port);
         },
         [](VEX_IPPARACFG&, VEX_STREAM_MODE& m, const Identity& c) {
             VEX_STREAM_MEDIA_SERVER_CFG& e = m.uGetStream.struMediaServer;
             std::strcpy(e.struRelayIP.sIpV6, c.sms.address.c_str());
             std::strcpy(e.sDomain, c.login.address.c_str());
             e.wDevPort = c.devicePort;
             e.byChannel = static_cast<std::uint8_t>(c.channelNo);
         }},
        {2, 2, false, "10.6.6.6",
         [](const VEX_IPPARACFG&, const VEX_STREAM_MODE& m, const Identity& c) {
             const VEX_DDNS_STREAM_CFG& e = m.uGetStream.struDdnsStream;
             ExpectLoginAndChannel(e, c);
             EXPECT_EQ(Str(e.struResolveIP.sIpV4), c.login.address);
             EXPECT_EQ(e.wResolvePort, c.login.port);
             EXPECT_EQ(Str(e.sSerialNumber), c.login.resolveID);
             EXPECT_EQ(Str(e.sDeviceName), c.login.resolveID);
         },
         [](VEX_IPPARACFG&, VEX_STREAM_MODE& m, const Identity& c) {
             VEX_DDNS_STREAM_CFG& e = m.uGetStream.struDdnsStream;
             std::strcpy(e.struResolveIP.sIpV4, c.login.address.c_str());
             e.wResolvePort = c.login.port;
             std::strcpy(e.sDeviceName, c.login.resolveID.c_str());
             e.byChannel = static_cast<std::uint8_t>(c.channelNo);
         }},
        {3, 2, true, "10.7.7.7",
         [](const VEX_IPPARACFG&, const VEX_STREAM_MODE& m, const Identity& c) {
             const VEX_PU_STREAM_CFG& e = m.uGetStream.struPuStream;
             ExpectLoginAndChannel(e, c);
             EXPECT_EQ(Str(e.struRelayIP.sIpV4), c.sms.address);
             EXPECT_EQ(e.wRelayPort, c.sms.port);
             EXPECT_EQ(Str(e.struResolveIP.sIpV4), c.login.address);
             EXPECT_EQ(e.wResolvePort, c.login.port);
             EXPECT_EQ(Str(e.sSerialNumber), c.login.resolveID);
             EXPECT_EQ(Str(e.sDeviceName), c.login.resolveID);
         },
         [](VEX_IPPARACFG&, VEX_STREAM_MODE& m, const Identity& c) {
             VEX_PU_STREAM_CFG& e = m.uGetStream.struPuStream;
             std::strcpy(e.struRelayIP.sIpV4, c.sms.address.c_str());
             e.wRelayPort = c.sms.port;
             std::strcpy(e.struResolveIP.sIpV4, c.login.address.c_str());
             std::strcpy(e.sSerialNumber, c.login.resolveID.c_str());
             e.wDevPort = c.devicePort;
             e.byChannel = static_cast<std::uint8_t>(c.channelNo);
         }},
        {5, 3, false, "cam-5.example",
         [](const VEX_IPPARACFG&, const VEX_STREAM_MODE& m, const Identity& c) {
             const VEX_DOMAIN_STREAM_CFG& e = m.uGetStream.struDomainStream;
             ExpectLoginAndChannel(e, c);
             EXPECT_EQ(Str(e.sDomain), c.login.address);
             EXPECT_EQ(e.wPort, c.login.port);
             EXPECT_EQ(Str(e.sSerialNumber), c.login.resolveID);
             EXPECT_EQ(Str(e.sDeviceName), "");
         },
         [](VEX_IPPARACFG&, VEX_STREAM_MODE& m, const Identity& c) {
             VEX_DOMAIN_STREAM_CFG& e = m.uGetStream.struDomainStream;
             std::strcpy(e.sDomain, c.login.address.c_str());
             e.wPort = c.login.port;
             std::strcpy(e.sDeviceName, c.login.resolveID.c_str());
             e.byChannel = static_cast<std::uint8_t>(c.channelNo);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("kind " + std::to_string(k.kind));
        Identity cam = Camera(k.address, 9, k.mode);
        cam.devicePort = 8100;
        if (k.relay) {
            cam.smsID = 7;
            cam.sms.address = "10.9.9.9";
            cam.sms.port = 554;
        }
        Table table = OnePage();
        int page = -1;
        int channel = -1;
        ASSERT_TRUE(AddChannelToTable(table, cam, page, channel));
        const auto written = AsDevice(table.pages[0]);
        const VEX_STREAM_MODE& entry = written->struStreamMode[channel - 1];
        EXPECT_EQ(entry.byGetStreamType, k.kind);
        k.check(*written, entry, cam);

        // Written by the server at channel 6 (credentials left empty).
        auto cfg = AsDevice(OnePage().pages[0]);
        cfg->struStreamMode[5].byGetStreamType = static_cast<std::uint8_t>(k.kind);
        k.fill(*cfg, cfg->struStreamMode[5], cam);
        Table served = OnePage();
        served.pages[0] = FromDevice(*cfg);
        const MatchResult match = MatchNVRChannel(served, cam, false);
        EXPECT_TRUE(match.found);
        EXPECT_EQ(match.channel, 6);
        EXPECT_EQ(match.credentialsDiffer, k.kind != 0); // the direct record was filled with them
        // The update mode brings the credentials in.
        EXPECT_FALSE(MatchNVRChannel(served, cam, true).credentialsDiffer);
    }
}

// The camera added is found again at the number it was added under; its
// device record holds the login; the server's first IP channel 33 numbers
// the first free entry 33, and the numbers of adding, matching and removing
// agree.
TEST(ChannelTableTest, AddMatchRemoveNumberTheSameEntry)
{
    Table table = OnePage(33);
    const Identity cam = Camera("10.1.1.5", 2);
    int page = -1;
    int channel = -1;
    ASSERT_TRUE(AddChannelToTable(table, cam, page, channel));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(channel, 33);
    const Page& p = table.pages[0];
    EXPECT_EQ(p[Entry(33) + 4], 1);
    EXPECT_EQ(p[Entry(33) + 5], 1);
    EXPECT_EQ(p[Entry(33) + 6], 2);
    EXPECT_EQ(p[Record(1)], 1);
    EXPECT_EQ(TextAt(p, Record(1) + 116, 16), "10.1.1.5");
    EXPECT_EQ(TextAt(p, Record(1) + 4, 32), "admin");
    EXPECT_EQ(TextAt(p, Record(1) + 36, 16), "Cam.Pass1");

    const MatchResult match = MatchNVRChannel(table, cam, true);
    ASSERT_TRUE(match.found);
    EXPECT_EQ(match.channel, 33);
    EXPECT_FALSE(match.credentialsDiffer);

    // A second channel of the same device shares its record; removing one
    // keeps the record for the other.
    const Identity second = Camera("10.1.1.5", 3);
    ASSERT_TRUE(AddChannelToTable(table, second, page, channel));
    EXPECT_EQ(channel, 34);
    EXPECT_EQ(table.pages[0][Entry(34) + 5], 1);
    ASSERT_TRUE(RemoveChannelFromTable(table, 33));
    EXPECT_FALSE(MatchNVRChannel(table, cam, true).found);
    EXPECT_EQ(table.pages[0][Record(1)], 1);
    EXPECT_EQ(MatchNVRChannel(table, second, true).channel, 34);
    ASSERT_TRUE(RemoveChannelFromTable(table, 34));
    EXPECT_EQ(table.pages[0][Record(1)], 0);
    // A channel beyond the pages is refused, nothing touched.
    EXPECT_FALSE(RemoveChannelFromTable(table, 65));
    EXPECT_FALSE(RemoveChannelFromTable(table, 0));
}

// Out-of-date credentials are reported; only the update mode rewrites them,
// and names the page to write.
TEST(ChannelTableTest, MatchRewritesCredentialsOnlyWhenAsked)
{
    Table table = OnePage();
    Identity cam = Camera("10.1.1.5", 1);
    int page = -1;
    int channel = -1;
    ASSERT_TRUE(AddChannelToTable(table, cam, page, channel));
    cam.login.password = "A.Much.Longer.Password.Than.Sixteen";
    MatchResult check = MatchNVRChannel(table, cam, true);
    EXPECT_TRUE(check.found && check.credentialsDiffer);
    EXPECT_EQ(TextAt(table.pages[0], Record(1) + 36, 16), "Cam.Pass1");
    check = MatchNVRChannel(table, cam, false);
    EXPECT_EQ(check.page, 0);
    // Cut at the field's 16 bytes, never beyond.
    EXPECT_EQ(TextAt(table.pages[0], Record(1) + 36, 16), "A.Much.Longer.Pa");
    EXPECT_EQ(table.pages[0][Record(1) + 52], 0);
}

// Each login mode gets its entry kind, is found again, and is cleared by removal.
TEST(ChannelTableTest, EntryKindsByLoginModeAndRelay)
{
    struct Case
    {
        int mode;
        bool relay;
        int kind;
    } cases[] = {{2, false, 2}, {3, false, 5}, {0, true, 1}};
    for (const Case& c : cases) {
        Table table = OnePage();
        Identity cam = Camera(c.mode == 3 ? "cam.example" : "10.2.2.2", 4, c.mode);
        if (c.relay) {
            cam.smsID = 7;
            cam.sms.address = "10.9.9.9";
            cam.sms.port = 554;
        }
        int page = -1;
        int channel = -1;
        ASSERT_TRUE(AddChannelToTable(table, cam, page, channel)) << c.mode;
        EXPECT_EQ(table.pages[0][Entry(channel)], c.kind);
        const MatchResult match = MatchNVRChannel(table, cam, true);
        EXPECT_TRUE(match.found) << c.mode;
        EXPECT_EQ(match.channel, channel);
        Identity other = cam;
        other.channelNo = 5;
        EXPECT_FALSE(MatchNVRChannel(table, other, true).found);
        EXPECT_TRUE(IsChannelTableFull(table) == false);
        ASSERT_TRUE(RemoveChannelFromTable(table, channel));
        EXPECT_EQ(table.pages[0][Entry(channel)], 0);
        EXPECT_FALSE(MatchNVRChannel(table, cam, true).found);
    }
}

// 63 used entries leave room, 64 do not; unknown kinds count for nothing
// and are never matched.
TEST(ChannelTableTest, FullTableAndUnknownKinds)
{
    Table table = OnePage();
    for (int e = 0; e < 63; ++e) {
        table.pages[0][Entry(e + 1)] = 0;
        table.pages[0][Entry(e + 1) + 5] = 1;
    }
    EXPECT_FALSE(IsChannelTableFull(table));
    table.pages[0][Entry(64)] = 9; // unknown kind
    EXPECT_FALSE(IsChannelTableFull(table));
    table.pages[0][Entry(64)] = 2;
    EXPECT_TRUE(IsChannelTableFull(table));
    int page = -1;
    int channel = -1;
    EXPECT_FALSE(AddChannelToTable(table, Camera("10.3.3.3", 1, 2), page, channel));
}

// Page counts of 0 read as one page, above 16 as 16; digital channels at most 1024.
TEST(ChannelTableTest, PageHeaderBounds)
{
    const struct
    {
        std::uint32_t groups;
        std::uint32_t digital;
        int pages;
        int channels;
    } cases[] = {{0, 0, 1, 0}, {3, 100, 3, 100}, {17, 5000, 16, 1024}, {0xFFFFFFFFu, 1024, 16, 1024}};
    for (const auto& c : cases) {
        Page page = EmptyPage();
        std::memcpy(page.data() + kGroupCountOffset, &c.groups, 4);
        std::memcpy(page.data() + kDigitalCountOffset, &c.digital, 4);
        EXPECT_EQ(PageCountOf(page), c.pages) << c.groups;
        EXPECT_EQ(DigitalChannelCountOf(page), c.channels) << c.digital;
    }
    // A short page is never read past its end.
    EXPECT_EQ(PageCountOf(Page(10, 0xFF)), 1);
}

// On a CVR the device record number spans two bytes and the record is the
// entry's own; the record channel information takes the HDD per channel.
TEST(ChannelTableTest, CvrNumbersAndRecordChannelInformation)
{
    Table table = OnePage(1, 2, true);
    table.pages.push_back(EmptyPage());
    const Identity cam = Camera("10.4.4.4", 6);
    // Fill page 0 so the camera goes to page 1.
    for (int e = 1; e <= 64; ++e)
        table.pages[0][Entry(e) + 5] = static_cast<std::uint8_t>(e);
    int page = -1;
    int channel = -1;
    ASSERT_TRUE(AddChannelToTable(table, cam, page, channel));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(channel, 65);
    const Page& p = table.pages[1];
    EXPECT_EQ(p[Entry(65) + 7] * 256 + p[Entry(65) + 5], 65);
    EXPECT_EQ(MatchNVRChannel(table, cam, true).channel, 65);

    std::uint8_t block[kCvrBlockSize] = {};
    SetCvrChannelHdd(block, 65, 3);
    EXPECT_EQ(block[4], 1);
    EXPECT_EQ(block[4 + 2] | (block[4 + 3] << 8), 65);
    EXPECT_EQ(CvrChannelHdd(block, 65), 3);
    SetCvrChannelHdd(block, 66, -1);
    EXPECT_EQ(CvrChannelHdd(block, 66), -1);
    EXPECT_EQ(CvrChannelHdd(block, 0), -1);
}

// The HDD list gives at most 33 numbers, never past its block.
TEST(ChannelTableTest, HddListIsBounded)
{
    std::vector<std::uint8_t> list(4760, 0);
    std::uint32_t count = 1000;
    std::memcpy(list.data() + 4, &count, 4);
    for (int i = 0; i < 33; ++i)
        std::memcpy(list.data() + 8 + i * 144, &i, 4);
    EXPECT_EQ(HddNumbers(list.data(), 4760).size(), 33u);
    EXPECT_EQ(HddNumbers(list.data(), 8 + 2 * 144).size(), 2u);
    count = 2;
    std::memcpy(list.data() + 4, &count, 4);
    EXPECT_EQ(HddNumbers(list.data(), 4760), (std::vector<int>{0, 1}));
}
