// The alarm input page's rules on raw blocks: the wireless record found by
// its alarm number wherever it sits, the call-help record, the enable box per
// kind, names cut on a character boundary, the copy dialog's choice per kind
// and the copy items onto a target's blocks.

#include <cstring>

#include <gtest/gtest.h>

#include <QTextCodec>

#include "ui/EventManagement/State/AlarmInBlocks.h"

using namespace AlarmInBlocks;

namespace {

void PutU32(QByteArray& block, int at, std::uint32_t value) { std::memcpy(block.data() + at, &value, 4); }

std::uint32_t U32(const QByteArray& block, int at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, block.constData() + at, 4);
    return value;
}

int EntryAt(int entry) { return 4 + 1908 * entry; }

int RecordAt(int entry, int record) { return EntryAt(entry) + 4 + 232 * record; }

// Entry 0 PIR, entries 1 and 3 wireless, entry 2 call-help, entry 4 call-help
// again; every record marked with its place in byte 100.
QByteArray AuxBlock()
{
    QByteArray block(15332, '\0');
    const int types[] = {1, 2, 3, 2, 3};
    for (int e = 0; e < 5; ++e) {
        block[EntryAt(e)] = static_cast<char>(types[e]);
        for (int r = 0; r < 8; ++r)
            block[RecordAt(e, r) + 100] = static_cast<char>(e * 10 + r);
    }
    // Alarm 5 sits at record 6 of entry 1 and record 2 of entry 3; alarm 7
    // only in entry 1, at record 0 and again at record 4.
    block[RecordAt(1, 6) + 33] = 5;
    block[RecordAt(3, 2) + 33] = 5;
    block[RecordAt(1, 0) + 33] = 7;
    block[RecordAt(1, 4) + 33] = 7;
    // The PIR entry's first record names alarm 9: it is never a wireless one.
    block[RecordAt(0, 0) + 33] = 9;
    return block;
}

QTextCodec* Gbk() { return QTextCodec::codecForName("GBK"); }

} // namespace

TEST(AlarmInBlocks, RecordsAreFoundByNumberAndType)
{
    const QByteArray block = AuxBlock();
    struct Case
    {
        int number;
        int place; // byte 100 of the record found; -1: all zero
    } cases[] = {
        {5, 32}, // a later entry's match replaces an earlier one
        {7, 10}, // the first match within an entry
        {9, -1}, // a PIR entry is not searched
        {0, 30}, // unnumbered records match alarm 0: entry 3 replaces entry 1
        {-1, -1},
    };
    for (const Case& c : cases) {
        const QByteArray record = WirelessRecordOf(block, c.number);
        ASSERT_EQ(record.size(), 232);
        if (c.place < 0)
            EXPECT_EQ(record, QByteArray(232, '\0')) << c.number;
        else
            EXPECT_EQ(record[100], c.place) << c.number;
    }
    EXPECT_EQ(CallHelpRecordOf(block).at(100), 20);
    EXPECT_EQ(CallHelpRecordOf(QByteArray(15332, '\0')), QByteArray(232, '\0'));
    // A short block gives zero records, never a read past it.
    EXPECT_EQ(WirelessRecordOf(block.left(2000), 5), QByteArray(232, '\0'));
    EXPECT_EQ(CallHelpRecordOf(block.left(EntryAt(2) + 100)), QByteArray(232, '\0'));
}

TEST(AlarmInBlocks, EnableBoxPerKind)
{
    struct Case
    {
        int kind;
        std::uint8_t enable;
        std::uint32_t bits;
        bool shown;
        bool checked;
        std::uint8_t enableAfter;
        std::uint32_t bitsAfter;
    } cases[] = {
        {0, 0, 0x10, false, true, 1, 0x14},  {0, 1, 0x0C, true, false, 0, 0x0C}, // only the byte goes
        {1, 1, 0x00, false, false, 1, 0x00},                                     // not shown enabled: untouched
        {2, 3, 0x04, true, false, 0, 0x04},  {2, 0, 0x00, false, true, 1, 0x04},
        {3, 1, 0x0C, true, false, 1, 0x08}, // only bit 2 goes
        {3, 0, 0x00, false, true, 0, 0x04}, // checking sets bit 2 only
        {3, 0, 0x04, false, false, 0, 0x04},
    };
    for (const Case& c : cases) {
        const EventBlocks::EventPartLayout& layout = *LayoutOf(c.kind);
        QByteArray part(layout.size, '\0');
        part[layout.enableAt] = static_cast<char>(c.enable);
        PutU32(part, layout.bitsAt, c.bits);
        QByteArray before = part;
        EXPECT_EQ(ShowsEnabled(part, c.kind), c.shown) << c.kind << " " << int(c.enable);
        CollectEnable(part, c.kind, c.checked);
        EXPECT_EQ(static_cast<std::uint8_t>(part[layout.enableAt]), c.enableAfter) << c.kind;
        EXPECT_EQ(U32(part, layout.bitsAt), c.bitsAfter) << c.kind;
        before[layout.enableAt] = part[layout.enableAt];
        PutU32(before, layout.bitsAt, c.bitsAfter);
        EXPECT_EQ(part, before) << "no other byte changes";
    }
    EXPECT_EQ(LayoutOf(4), nullptr);
    QByteArray unknown(16, '\7');
    CollectEnable(unknown, 4, true);
    EXPECT_EQ(unknown, QByteArray(16, '\7'));
}

TEST(AlarmInBlocks, NamesAreCutWithoutSplittingACharacter)
{
    // 15 two-byte characters and "ab" are 32 bytes; one more character does not fit.
    const QString exact = QString(15, QChar(0x95E8)) + QStringLiteral("ab");
    struct Case
    {
        int kind;
        int at;
        QString text;
        QByteArray stored;
    } cases[] = {
        {0, 4, exact, Gbk()->fromUnicode(exact)},
        {2, 0, QString(17, QChar(0x95E8)), Gbk()->fromUnicode(QString(16, QChar(0x95E8)))},
        {1, 4, QStringLiteral("a") + QString(16, QChar(0x95E8)),
         Gbk()->fromUnicode(QStringLiteral("a") + QString(15, QChar(0x95E8))) + '\0'},
    };
    for (const Case& c : cases) {
        QByteArray part(LayoutOf(c.kind)->size, '\x55');
        CollectName(part, c.kind, QStringLiteral("  ") + c.text + QStringLiteral(" "), Gbk());
        EXPECT_EQ(part.mid(c.at, 32), c.stored.leftJustified(32, '\0')) << c.kind;
        EXPECT_EQ(part[c.at + 32], '\x55') << "the field's end";
        EXPECT_EQ(part.left(c.at), QByteArray(c.at, '\x55'));
    }
    QByteArray part(1020, '\0');
    CollectName(part, 0, exact, Gbk());
    EXPECT_EQ(Name(part, 0, Gbk()), exact) << "a full field reads back whole";

    // An unchanged name leaves the field as it is (bytes after its zero too).
    QByteArray stored(232, '\0');
    std::memcpy(stored.data(), "Door\0xyz", 8);
    const QByteArray before = stored;
    CollectName(stored, 2, QStringLiteral("Door"), Gbk());
    EXPECT_EQ(stored, before);
    // The call-help record has no name.
    CollectName(stored, 3, QStringLiteral("Help"), Gbk());
    EXPECT_EQ(stored, before);
    EXPECT_TRUE(Name(stored, 3, Gbk()).isEmpty());
}

TEST(AlarmInBlocks, CopyChoiceAndTargets)
{
    struct Case
    {
        int kind;
        int dialogKind;
        const char* hidden;
    } cases[] = {{0, 6, "2|3"}, {1, 6, "2|3"}, {2, 7, "0|1|3"}, {3, 8, "0|1|2"}, {5, 0, "0|1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CopyChoiceOf(c.kind).dialogKind, c.dialogKind);
        EXPECT_EQ(CopyChoiceOf(c.kind).hiddenKinds, QLatin1String(c.hidden));
    }
    const bool fits[4][4] = {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int s = 0; s < 4; ++s)
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(IsCompatibleTarget(s, t), fits[s][t]) << s << "->" << t;
}

TEST(AlarmInBlocks, CopyItemsOntoAnAlarmInputBlock)
{
    QByteArray source(1020, '\0');
    source[36] = 1; // NC
    source[37] = 1;
    PutU32(source, 40, 0x04);
    for (int i = 0; i < 224; ++i)
        source[140 + i] = static_cast<char>(i + 1);
    source[44] = 1; // outputs and records are never copied
    source[364] = 1;

    QByteArray target(1020, '\x33');
    PutU32(target, 40, 0x01);
    target[36] = 0;
    target[37] = 0;

    struct Case
    {
        EventCopyItems items;
        bool statusChanged;
    } cases[] = {
        {{true, false, false, false, false, false}, false},
        {{false, true, false, false, false, false}, false},
        {{false, false, true, false, false, false}, true},
        {{true, true, true, false, true, true}, true},
    };
    for (const Case& c : cases) {
        QByteArray copy = target;
        EXPECT_EQ(CopyAlarmInItems(copy, source, c.items), c.statusChanged);
        QByteArray expected = target;
        if (c.items.bEnable) {
            expected[37] = 1;
            PutU32(expected, 40, 0x05);
        }
        if (c.items.bArmSchedule)
            expected.replace(140, 224, source.mid(140, 224));
        if (c.items.bArmRegions)
            expected[36] = 1;
        EXPECT_EQ(copy, expected);
    }
    // The same status is no change.
    QByteArray same = source;
    EXPECT_FALSE(CopyAlarmInItems(same, source, {false, false, true, false, false, false}));
    // A disabled source disables the target but keeps its bit 2.
    QByteArray off = source;
    off[37] = 0;
    QByteArray armed = source;
    CopyAlarmInItems(armed, off, {true, false, false, false, false, false});
    EXPECT_EQ(armed.at(37), 0);
    EXPECT_EQ(U32(armed, 40), 0x04u);
}

TEST(AlarmInBlocks, CopyEnableOntoRecords)
{
    auto record = [](std::uint8_t enable, std::uint32_t bits, const EventBlocks::EventPartLayout& layout) {
        QByteArray r(232, '\x11');
        r[layout.enableAt] = static_cast<char>(enable);
        PutU32(r, layout.bitsAt, bits);
        return r;
    };
    struct Case
    {
        bool callHelp;
        std::uint8_t sourceEnable;
        std::uint32_t sourceBits;
        std::uint32_t targetBits;
        std::uint8_t enableAfter;
        std::uint32_t bitsAfter;
    } cases[] = {
        {false, 1, 0x00, 0x08, 1, 0x0C}, {false, 0, 0x04, 0x0C, 0, 0x0C}, {true, 1, 0x04, 0x08, 1, 0x0C},
        {true, 1, 0x00, 0x0C, 1, 0x08}, // the source does not show enabled: bit 2 cleared
        {true, 0, 0x04, 0x04, 0, 0x00},
    };
    for (const Case& c : cases) {
        const EventBlocks::EventPartLayout& layout = c.callHelp ? kCallHelpRecord : kWirelessRecord;
        QByteArray target = record(7, c.targetBits, layout);
        const QByteArray source = record(c.sourceEnable, c.sourceBits, layout);
        if (c.callHelp)
            CopyCallHelpEnable(target, source);
        else
            CopyWirelessEnable(target, source);
        QByteArray expected = record(c.enableAfter, c.bitsAfter, layout);
        EXPECT_EQ(target, expected) << c.callHelp << " " << int(c.sourceEnable);
    }
}

TEST(AlarmInBlocks, EachDeviceIsRebootedOnce)
{
    RebootList list;
    for (int login : {4, 9, 4, -1, 9, 4})
        list.Mark(login);
    EXPECT_EQ(list.Logins(), (QList<int>{4, 9}));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}
