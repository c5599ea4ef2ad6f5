// A storage server's IP channel table on byte pages: finding a camera in
// each entry kind, adding and removing it (with the shared device record
// kept), the full table, the numbering when the server's channels start at
// 33, odd page counts, and the CVR record channel entries.

#include <cstring>

#include <gtest/gtest.h>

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

} // namespace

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
