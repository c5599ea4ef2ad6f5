// The camera event pages' rules on raw device blocks: the enable value with
// its report bit, alarm output rows with gaps and both IP label forms, the
// output bit against the loaded copy, record channel rows past the 64 bytes
// a part holds, client action rows, the week with its holiday day, the PIR
// entry, and blocks too short for their layout.

#include <cstring>

#include <gtest/gtest.h>

#include <QTextCodec>

#include "ui/EventManagement/State/CameraEventState.h"
#include "ui/EventManagement/State/EventBlocks.h"

using namespace EventBlocks;

namespace {

// The copy is unchecked, so the block must already hold at least at + 4 bytes. data() detaches
// first, so another QByteArray sharing the buffer keeps its own bytes.
void PutU32(QByteArray& block, int at, std::uint32_t value) { std::memcpy(block.data() + at, &value, 4); }

// Everything but the enable byte and the bits word stays zero, so a test can compare whole parts
// and any stray write shows up as a difference.
QByteArray Part(std::uint8_t enable, std::uint32_t bits, const EventPartLayout& layout = kVideoLossPart)
{
    QByteArray part(layout.size, '\0');
    part[layout.enableAt] = static_cast<char>(enable);
    PutU32(part, layout.bitsAt, bits);
    return part;
}

// A recorder of type `type` with local outputs 1 and 3, IP channel 3 fed by
// IP device 7 and channel 6 by device 9, and IP output entries 0 (device 7,
// output 1), 4 (device 9, output 2) and 10 (device 12, fed by no channel).
DeviceBlocks Recorder(int type)
{
    DeviceBlocks device;
    // Reset has to come before the writes below, because PutU32 copies to a fixed offset without
    // checking the block's size.
    device.Reset();
    device.config[124] = 2;
    // The type is stored low byte first: 2301 is 0x08FD, so 0xFD goes to 138 and 0x08 to 139. The
    // alarm output labels switch form on it.
    device.config[138] = static_cast<char>(type & 0xFF);
    device.config[139] = static_cast<char>(type >> 8);
    // Row indexes of IP channels count from this 63: the channel at position 2 gets 63 - 1 + 2 =
    // 64, the one at position 5 gets 67.
    PutU32(device.ipChannels, 16, 63);
    device.ipChannels[19033 + 496 * 2] = 7;
    device.ipChannels[19033 + 496 * 5] = 9;
    // Local outputs lie 280 bytes apart. Entry 1 is left without its mark so that the rows have a
    // gap: output 3 must keep index 2 instead of moving up to 1.
    PutU32(device.alarmOutputs, 0, 1);
    PutU32(device.alarmOutputs, 2 * 280, 1);
    // Each triple is entry, device, output. Entries are 20 bytes long after 4 leading bytes, and
    // their row index is 32 plus the entry, so entry 10 becomes index 42.
    const int entries[][3] = {{0, 7, 1}, {4, 9, 2}, {10, 12, 3}};
    for (const auto& e : entries) {
        device.ipAlarmOutputs[4 + e[0] * 20] = static_cast<char>(e[1]);
        device.ipAlarmOutputs[4 + e[0] * 20 + 1] = static_cast<char>(e[2]);
    }
    return device;
}

} // namespace

TEST(EventBlocks, EnableBoxShowsAndCollects)
{
    struct Case
    {
        std::uint8_t enable;
        std::uint32_t bits;
        bool shown;
        bool checked;
        std::uint8_t enableAfter;
        std::uint32_t bitsAfter;
    };
    const Case cases[] = {
        {1, 0x4, true, true, 1, 0x4},           // unchanged
        {1, 0x0, false, false, 1, 0x0},         // on without the report bit: shown off, written back as is
        {5, 0x4 | 0x100, true, true, 1, 0x104}, // an odd value is shown on and written as 1
        {1, 0x4 | 0x8, true, false, 0, 0xC},    // unchecking leaves the report bit
        {0, 0x4, false, true, 1, 0x4},          {0, 0x0, false, true, 1, 0x4}, // checking sets the bit
        {0, 0x20, false, false, 0, 0x20},                                      // other bits are never touched
    };
    // Running the same cases on both layouts proves that the offsets come from the layout passed
    // in and not from one fixed part.
    for (const EventPartLayout& layout : {kVideoLossPart, kPirPart}) {
        for (const Case& c : cases) {
            QByteArray part = Part(c.enable, c.bits, layout);
            EXPECT_EQ(c.shown, ShowsEnabled(part, layout)) << int(c.enable) << ' ' << c.bits;
            // Checked writes 1 and sets bit 2. Unchecked writes 0 only if the part was shown on,
            // which takes both the enable value and bit 2. That is why enable 1 with bits 0 comes
            // through an unchecked box unchanged, while 1 with 0xC becomes 0 with 0xC.
            CollectEnable(part, layout, c.checked);
            EXPECT_EQ(c.enableAfter, Enable(part, layout)) << int(c.enable) << ' ' << c.bits;
            EXPECT_EQ(c.bitsAfter, Bits(part, layout)) << int(c.enable) << ' ' << c.bits;
        }
    }
}

TEST(EventBlocks, AlarmOutputRowsKeepTheirIndexesAndLabels)
{
    struct Case
    {
        int type;
        std::vector<std::pair<std::string, int>> rows;
    };
    // For type 96 an IP output is named after the channel its device feeds, so device 7 on channel
    // 3 gives D3->1. For type 2301 the device number is used directly, giving D7->1. Device 12
    // feeds no channel: its row has an empty label in the first form but is still listed with
    // index 42.
    const Case cases[] = {
        {96, {{"A->1", 0}, {"A->3", 2}, {"D3->1", 32}, {"D6->2", 36}, {"", 42}}},
        {2301, {{"A->1", 0}, {"A->3", 2}, {"D7->1", 32}, {"D9->2", 36}, {"D12->3", 42}}},
    };
    for (const Case& c : cases) {
        const QList<AlarmOutputRow> rows = AlarmOutputRows(Recorder(c.type));
        // A wrong count has to end the test here, since the loop indexes the expected rows by the
        // actual row count.
        ASSERT_EQ(c.rows.size(), static_cast<size_t>(rows.size())) << c.type;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(c.rows[i].first, rows[i].label) << c.type << " row " << i;
            EXPECT_EQ(c.rows[i].second, rows[i].index) << c.type << " row " << i;
        }
    }

    // Each row shows its own byte, and only while the output bit is set.
    QByteArray part = Part(1, 0x4 | 0x8);
    part[kVideoLossPart.outputsAt + 2] = 1;
    part[kVideoLossPart.outputsAt + 36] = 1;
    EXPECT_FALSE(AlarmOutputChecked(part, kVideoLossPart, 0));
    EXPECT_TRUE(AlarmOutputChecked(part, kVideoLossPart, 2));
    EXPECT_TRUE(AlarmOutputChecked(part, kVideoLossPart, 36));
    EXPECT_FALSE(AlarmOutputChecked(part, kVideoLossPart, 96));
    // Only bit 3 is dropped; the output byte at 2 is still 1. The row must read unchecked all the
    // same.
    PutU32(part, kVideoLossPart.bitsAt, 0x4);
    EXPECT_FALSE(AlarmOutputChecked(part, kVideoLossPart, 2));
}

TEST(EventBlocks, IpAlarmOutputLabels)
{
    QByteArray channels(kIpChannelBlockSize, '\0');
    channels[19033 + 496 * 2] = 5;
    channels[19033 + 496 * 8] = 5; // the first channel of the device counts
    struct Case
    {
        unsigned char id, output;
        const char* lookup;
        const char* direct;
    };
    // The lookup form needs a channel fed by the device, so device 6 gets no label there. The
    // direct form takes the number itself, with 63 still accepted and 0, 64 and 200 giving an
    // empty label.
    const Case cases[] = {
        {5, 1, "D3->1", "D5->1"}, {0, 1, "", ""},  {6, 2, "", "D6->2"},
        {63, 4, "", "D63->4"},    {64, 1, "", ""}, {200, 1, "", ""},
    };
    // This points into the buffer of channels, so channels must not be modified or destroyed while
    // the pointer is in use.
    const auto* block = reinterpret_cast<const unsigned char*>(channels.constData());
    for (const Case& c : cases) {
        unsigned char entry[20] = {c.id, c.output};
        EXPECT_EQ(c.lookup, MakeIpAlarmOutputName(block, entry)) << int(c.id);
        // The direct form never needs the channel block, so null is passed for it.
        EXPECT_EQ(c.direct, MakeIpAlarmOutputNameById(nullptr, entry)) << int(c.id);
    }
    unsigned char entry[20] = {5, 1};
    EXPECT_EQ("", MakeIpAlarmOutputName(nullptr, entry));
    EXPECT_EQ("", MakeIpAlarmOutputName(block, nullptr));
}

TEST(EventBlocks, OutputBitFollowsTheLoadedCopy)
{
    struct Case
    {
        std::uint32_t loadedBits;
        bool loadedOutput2;
        bool check0;
        bool check2;
        std::uint32_t bits;
        bool output0, output2;
    };
    // Whether a row counts as changed is judged by what was shown, and with bit 3 clear every row
    // is shown unchecked. In the fifth case output 2 is set in the device but hidden, so leaving
    // it unchecked is no edit and its byte survives. In the second case the same byte was visible,
    // so unchecking it clears both the byte and the bit.
    const Case cases[] = {
        {0x8, true, false, true, 0x8, false, true},    // unchanged
        {0x8, true, false, false, 0x0, false, false},  // everything unchecked: the bit goes
        {0x8, false, false, false, 0x8, false, false}, // nothing checked, nothing changed: the bit stays
        {0x8, true, true, false, 0x8, true, false},
        {0x0, true, false, false, 0x0, false, true}, // bit clear, shown unchecked: the device's bytes come back
        {0x0, true, true, false, 0x8, true, false},  // checking sets the bit
    };
    for (const Case& c : cases) {
        QByteArray loaded = Part(1, 0x4 | c.loadedBits);
        loaded[kVideoLossPart.outputsAt + 2] = c.loadedOutput2 ? 1 : 0;
        QByteArray part = loaded;
        // The part starts as a copy of loaded, and loaded is passed separately because bit 3 is
        // decided against it. Row 40 is never checked and must not influence the outcome.
        CollectAlarmOutputs(part, loaded, kVideoLossPart, {{0, c.check0}, {2, c.check2}, {40, false}});
        EXPECT_EQ(0x4 | c.bits, Bits(part, kVideoLossPart)) << &c - cases;
        // Output reads the raw byte whatever bit 3 says, unlike AlarmOutputChecked. The fifth case
        // needs this, as its byte is set while the bit is clear.
        EXPECT_EQ(c.output0, Output(part, kVideoLossPart, 0) != 0) << &c - cases;
        EXPECT_EQ(c.output2, Output(part, kVideoLossPart, 2) != 0) << &c - cases;
    }
}

TEST(EventBlocks, RecordChannelsPastTheirBytesAreNeverStored)
{
    const QList<RecordChannelRow> rows = RecordChannelRows(Recorder(96));
    ASSERT_EQ(4, rows.size());
    EXPECT_FALSE(rows[0].ip);
    EXPECT_EQ(1, rows[0].number);
    EXPECT_EQ(1, rows[1].index);
    EXPECT_TRUE(rows[2].ip);
    EXPECT_EQ(3, rows[2].number);
    EXPECT_EQ(64, rows[2].index); // 63 - 1 + 2
    // Channel 6 sits at position 5, so 63 - 1 + 5 = 67. The channels between 3 and 6 have no
    // device and get no row, yet the index still counts them.
    EXPECT_EQ(67, rows[3].index);

    QByteArray part = Part(1, 0x4, kPirPart);
    part[kPirPart.recordAt + 63] = 1;
    part[kPirPart.recordAt + 64] = 1; // the byte after the record bytes
    EXPECT_TRUE(RecordChannelChecked(part, kPirPart, 63));
    EXPECT_FALSE(RecordChannelChecked(part, kPirPart, 64));
    // Only indexes 0 to 63 have a record byte, so rows 64 and 67 are dropped even when checked.
    // Byte 63 was set but has no row in this list, so it is cleared.
    CollectRecordChannels(part, kPirPart, {{1, true}, {64, true}, {67, true}});
    EXPECT_EQ(1, part[kPirPart.recordAt + 1]);
    EXPECT_EQ(0, part[kPirPart.recordAt + 63]);
    EXPECT_EQ(1, part[kPirPart.recordAt + 64]) << "nothing is written past the record bytes";
}

TEST(EventBlocks, ClientActionRowFourOnlyInAFiveRowTable)
{
    QByteArray linkage = FreshClientLinkage();
    EXPECT_EQ(-1, LinkedCamera(linkage));
    // Byte 4 is set in advance to show whether a collect touches it: four rows must leave it at 1,
    // five rows must overwrite it.
    linkage[4] = 1;
    CollectClientActions(linkage, {true, false, true, false});
    EXPECT_EQ(QByteArray::fromHex("0100010001000000ffffffff"), linkage);
    CollectClientActions(linkage, {false, true, false, true, false});
    EXPECT_EQ(QByteArray::fromHex("0001000100000000ffffffff"), linkage);

    QByteArray target = FreshClientLinkage();
    // The camera takes the last four bytes, which are ffffffff, or -1, in a fresh linkage.
    SetLinkedCamera(linkage, 42);
    // The first flag copies the actions and the second the camera, each without the other. Here
    // the camera arrives while action 1 stays off; the next call brings the actions.
    CopyClientLinkage(target, linkage, false, true);
    EXPECT_EQ(42, LinkedCamera(target));
    EXPECT_FALSE(ClientAction(target, 1));
    CopyClientLinkage(target, linkage, true, false);
    EXPECT_TRUE(ClientAction(target, 1));
    EXPECT_TRUE(ClientAction(target, 3));
}

TEST(EventBlocks, WeekWithItsHolidayDay)
{
    QByteArray part = Part(1, 0x4);
    QByteArray holiday(kHolidayBlockSize, '\0');
    // Each segment is four bytes: start hour, start minute, end hour, end minute. These are 08:00
    // to 12:30 and 13:00 to 24:00.
    const char segments[] = {8, 0, 12, 30, 13, 0, 24, 0};
    part.replace(kVideoLossPart.scheduleAt, sizeof segments, segments, sizeof segments);
    const char wholeDay[] = {0, 0, 24, 0};
    holiday.replace(4, sizeof wholeDay, wholeDay, sizeof wholeDay);

    // The last argument becomes the type of the segments. A holiday block adds an eighth day at
    // index 7; with null the week has seven.
    const OrkaGUIToolkit::ScheduleTemplate week = WeekOf(part, kVideoLossPart, &holiday, 6);
    ASSERT_EQ(8, week.size());
    ASSERT_EQ(2u, week[0].size());
    // QTime cannot hold 24:00, so an end at 24:00 is read as 23:59:59. PutWeek turns it back into
    // 24:00, otherwise the comparison of part and written below would fail.
    EXPECT_EQ(QTime(23, 59, 59), week[0][1].GetEndTime());
    EXPECT_EQ(6, week[0][0].GetType());
    EXPECT_TRUE(week[1].empty());
    ASSERT_EQ(1u, week[7].size());
    EXPECT_EQ(7, WeekOf(part, kVideoLossPart, nullptr, 6).size());

    QByteArray written = Part(1, 0x4);
    // The filler stands where the week has no segments. PutWeek must zero unused places as well as
    // write the used ones, or these old bytes would read as segments.
    std::memset(written.data() + kVideoLossPart.scheduleAt + 40, 9, 16); // stale segments go
    QByteArray writtenHoliday(kHolidayBlockSize, '\x7');
    PutWeek(written, kVideoLossPart, &writtenHoliday, week);
    EXPECT_EQ(part, written);
    EXPECT_EQ(QByteArray::fromHex("0000180000000000"), writtenHoliday.mid(4, 8));
    // The holiday day runs from byte 4 to 35, eight segments of four bytes, so 36 is the first
    // byte that must be left alone.
    EXPECT_EQ('\x7', writtenHoliday[36]) << "the holiday day's bytes only";
}

TEST(EventBlocks, PirEntryIsTheFirstOfTypeOne)
{
    QByteArray aux(kAuxAlarmBlockSize, '\0');
    aux[4] = 2;
    aux[4 + 1908] = 1;
    aux[4 + 1908 + 4 + 32] = 1; // armed
    aux[4 + 2 * 1908] = 1;
    // The second entry of type 1 gets enable 2, so the check for 1 below also shows that the part
    // came from the first one.
    aux[4 + 2 * 1908 + 4 + 32] = 2;
    // Entries are 1908 bytes long after 4 leading bytes, and the part begins 4 bytes into its
    // entry: 4 + 1908 + 4 = 1916.
    EXPECT_EQ(4 + 1908 + 4, PirEntryOffset(aux));
    const QByteArray pir = PirPartOf(aux);
    ASSERT_EQ(kPirPart.size, pir.size());
    EXPECT_EQ(1, Enable(pir, kPirPart));

    aux[4 + 1908] = 3;
    aux[4 + 2 * 1908] = 0;
    EXPECT_EQ(-1, PirEntryOffset(aux));
    EXPECT_EQ(QByteArray(kPirPart.size, '\0'), PirPartOf(aux));
    EXPECT_EQ(-1, PirEntryOffset(QByteArray(1000, '\1'))) << "a short block has no entry past its end";
    // 1912 bytes are exactly the 4 leading bytes plus one whole entry, so the first entry counts.
    // The 1000 bytes above cannot hold one.
    EXPECT_EQ(4 + 4, PirEntryOffset(QByteArray(1912, '\1')));
}

TEST(EventBlocks, PirNameIsReencodedOnlyWhenChanged)
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    // The codec is used through this pointer below, so a Qt build without GBK must stop the test
    // here.
    ASSERT_NE(nullptr, gbk);
    QByteArray part = Part(1, 0x4, kPirPart);
    std::memcpy(part.data(), "Hall\0junk", 9);
    // The typed name is compared after trimming and equals Hall, the stored text up to its zero
    // byte. The bytes behind the zero are therefore kept, where a rewrite would have lost them.
    CollectPirName(part, QStringLiteral("  Hall "), gbk);
    EXPECT_EQ(0, std::memcmp(part.constData(), "Hall\0junk", 9)) << "an unchanged name keeps its bytes";

    const QString longName(17, QChar(0x4E2D)); // 34 bytes in GBK
    // The name field holds 32 bytes, so 16 of the two-byte characters fit and the 17th is dropped
    // whole. The name may fill the field with no zero at its end; the next byte is the armed flag.
    CollectPirName(part, longName, gbk);
    EXPECT_EQ(QString(16, QChar(0x4E2D)), PirName(part, gbk));
    EXPECT_EQ(1, Enable(part, kPirPart)) << "the armed flag after the name stays";
}

TEST(EventBlocks, CopiesOfEnableAndSchedule)
{
    QByteArray target = Part(1, 0x4 | 0x8);
    target[kVideoLossPart.outputsAt] = 1;
    // Only the enable value travels. The source has bits 0, but the target keeps 0xC, and its
    // output byte is not replaced either.
    CopyEnable(target, Part(0, 0), kVideoLossPart);
    EXPECT_EQ(0, Enable(target, kVideoLossPart));
    EXPECT_EQ(0xCu, Bits(target, kVideoLossPart)) << "the target's bits stay";
    CopyEnable(target, Part(1, 0x4), kVideoLossPart);
    EXPECT_EQ(1, Enable(target, kVideoLossPart));
    EXPECT_EQ(1, Output(target, kVideoLossPart, 0));

    QByteArray pirTarget = Part(0, 0, kPirPart);
    CopyPirEnable(pirTarget, Part(0, 0x4, kPirPart));
    EXPECT_EQ(Part(0, 0, kPirPart), pirTarget) << "an unarmed source changes nothing";
    // The source is armed but lacks the report bit, and the target starts with neither. The target
    // can show enabled only because the copy sets bit 2 itself.
    CopyPirEnable(pirTarget, Part(1, 0, kPirPart));
    EXPECT_TRUE(ShowsEnabled(pirTarget, kPirPart));
}

// Parts and blocks shorter than their layout: nothing is read or written past them.
TEST(EventBlocks, ShortBlocksAreNeverOverrun)
{
    // Of the fields written below, only the enable byte at 0 lies within three bytes, so it alone
    // may change. The bits word lies outside and reads as 0.
    QByteArray part(3, '\x5');
    EXPECT_EQ(0u, Bits(part, kVideoLossPart));
    CollectEnable(part, kVideoLossPart, true);
    CollectAlarmOutputs(part, part, kVideoLossPart, {{0, true}});
    CollectRecordChannels(part, kPirPart, {{0, true}});
    PutWeek(part, kVideoLossPart, nullptr, {});
    CollectPirName(part, QStringLiteral("x"), nullptr);
    EXPECT_EQ(3, part.size());
    EXPECT_EQ(QByteArray("\x1\x5\x5"), part);

    // Without Reset the blocks are empty, and the row builders must return no rows instead of
    // reading at their fixed offsets.
    DeviceBlocks empty;
    EXPECT_TRUE(AlarmOutputRows(empty).isEmpty());
    EXPECT_TRUE(RecordChannelRows(empty).isEmpty());
    EXPECT_TRUE(WeekOf(part, kVideoLossPart, nullptr, 6).value(0).empty());
}

// A save taken in part: what the device took and a linkage that stands
// become the loaded state, the rest goes back to it, and the page is left
// unmodified, showing what the next start reads.
TEST(CameraEventState, CommitStandingKeepsWhatWasTaken)
{
    const struct
    {
        bool part, holiday, linkage;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("part %1 holiday %2 linkage %3").arg(c.part).arg(c.holiday).arg(c.linkage).toStdString());
        CameraEventState state;
        ResetBlocks(state, kVideoLossPart);
        // Both snapshots are taken before CommitStanding, which overwrites the edited and the
        // loaded copies alike and would leave nothing to compare with.
        const CameraEventState loaded = state;
        state.part[0] = 1;
        state.holiday[0] = 2;
        state.linkage[0] = 3;
        const CameraEventState edited = state;
        state.copyTargetIDs = {4};
        // The device's answers for the part and the holiday are read from the state, while the
        // linkage result is passed as an argument.
        state.partTaken = c.part;
        state.holidayTaken = c.holiday;
        CommitStanding(state, c.linkage);
        // The pending copy target must be dropped too: a part of the edits that was refused goes
        // back to its loaded bytes, and no leftover may keep the page modified.
        EXPECT_FALSE(IsModified(state));
        EXPECT_EQ(state.loadedPart, c.part ? edited.part : loaded.part);
        EXPECT_EQ(state.loadedHoliday, c.holiday ? edited.holiday : loaded.holiday);
        EXPECT_EQ(state.loadedLinkage, c.linkage ? edited.linkage : loaded.linkage);
        EXPECT_EQ(state.part, state.loadedPart);
    }
}

TEST(CameraEventState, ModifiedRestoreAndFailures)
{
    CameraEventState state;
    ResetBlocks(state, kVideoLossPart);
    EXPECT_FALSE(IsModified(state));
    // Member pointers run the same check over the three blocks, so a change in any one of them
    // alone has to mark the page modified.
    for (QByteArray CameraEventState::*block :
         {&CameraEventState::part, &CameraEventState::holiday, &CameraEventState::linkage}) {
        (state.*block)[1] = 9;
        EXPECT_TRUE(IsModified(state));
        RestoreLoaded(state);
        EXPECT_FALSE(IsModified(state));
    }
    state.copyTargetIDs = {4};
    state.copyItems.bEnable = true;
    EXPECT_TRUE(IsModified(state));
    RestoreLoaded(state);
    EXPECT_FALSE(IsModified(state));
    EXPECT_FALSE(state.copyItems.bEnable);

    // Two cameras of one name fail apart, each with the device's cause it
    // was first given; a camera failed without one takes a later one.
    state.failures.Add(3, QStringLiteral("Camera 01"));
    state.failures.Add(8, QStringLiteral("Camera 01"), QStringLiteral("Parameter error."));
    // Failures are keyed by camera ID, not by name. Camera 3 had no cause yet and takes this one;
    // camera 8 already has one, so its second cause below is ignored. Neither call adds an entry
    // or changes the order.
    state.failures.Add(3, QStringLiteral("Camera 01"), QStringLiteral("Device busy."));
    state.failures.Add(8, QStringLiteral("Camera 01"), QStringLiteral("Other."));
    state.failures.Add(5, QStringLiteral("Hall"));
    EXPECT_EQ(QStringList({"Camera 01", "Camera 01", "Hall"}), state.failures.Names());
    EXPECT_EQ(QStringList({"Camera 01: Device busy.", "Camera 01: Parameter error.", "Hall"}), state.failures.Lines());
    EXPECT_EQ(QList<int>({3, 8, 5}), state.failures.IDs());
    EXPECT_TRUE(state.failures.Contains(8));
    EXPECT_FALSE(state.failures.Contains(4));

    // Each row is flag, limit, expected segments. The limit counts only with the flag set and
    // within 1 to 8: 4 gives 4, while 0 and 12 fall back to 8, as does 4 without the flag.
    const int limits[][3] = {{false, 4, 8}, {true, 4, 4}, {true, 0, 8}, {true, 12, 8}, {true, 8, 8}};
    for (const auto& l : limits)
        EXPECT_EQ(l[2], SegmentsPerDay(l[0] != 0, l[1])) << l[0] << ' ' << l[1];
}
