// The alarm type table (with each type's linkage kind), the filter pattern,
// the newest row, the blink count, notation partners, and the preview's
// stepping, span and buttons.

#include <cstdint>
#include <limits>
#include <vector>

#include <QRegExp>
#include <gtest/gtest.h>

#include "logical/Alarm/AlarmType.h"
#include "ui/MainWindow/Title/AlarmEvent/State/AlarmPanelState.h"

using namespace AlarmPanel;

namespace {

// Stands for "no alarm further in that direction" when a step function returns it. As the largest
// 32-bit value it cannot be mistaken for one of the small alarm numbers used here, and it is also
// passed in as a current number that no list holds.
const std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Each row is checked through four separate functions, so a new alarm type must be added
// consistently to the texts, linkage kinds, filter keys and filter groups. Types 13 and 800 have a
// text but no group, and so stay hidden even with every box ticked; 11 and 42 have neither, yet
// still get a key.
TEST(AlarmTypes, EveryTypeOfTheTableAndAnUnknownOne)
{
    struct Case
    {
        int type;
        const char* text;
        // Compared with LinkageKind, not with a field of AlarmTypeInfo. A kind does not identify a
        // type: 4 and 5 share 21, and 0 is given to the sensor alarm, to two AUX types and to
        // unknown types alike.
        int kind;
        Sound sound;
        Group group;
        // "Filter" and the type padded to three digits, so 42 gives Filter042. The padding matters
        // because patterns are searched for anywhere in the key: an unpadded Filter1 would also
        // match Filter10.
        const char* key;
    };
    const Case cases[] = {
        {0, "Sensor Alarm", 0, Sound::AlarmInput, Group::AlarmInput, "Filter000"},
        {1, "HDD Full Alarm", 20, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter001"},
        {2, "Video lost Alarm", 13, Sound::VideoAbnormal, Group::VideoAbnormal, "Filter002"},
        {3, "Motion Detection Alarm", 11, Sound::Motion, Group::Motion, "Filter003"},
        {4, "HDD unFormatted Alarm", 21, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter004"},
        {5, "HDD R/W error Alarm", 21, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter005"},
        {6, "Video tampering Alarm", 10, Sound::VideoAbnormal, Group::VideoAbnormal, "Filter006"},
        {7, "Video Standard Mismatch Alarm", 25, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter007"},
        {8, "Illegal Access Alarm", 24, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter008"},
        {9, "Video Signal error Alarm", 26, Sound::VideoAbnormal, Group::VideoAbnormal, "Filter009"},
        {10, "Alarm for record error Alarm", 27, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter010"},
        {11, "", 0, Sound::None, Group::None, "Filter011"},
        {12, "Raid exception Alarm", 28, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter012"},
        {13, "Input/recording resolution mismatch", 29, Sound::None, Group::None, "Filter013"},
        {300, "Pull Out Sub Board", 300, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter300"},
        {301, "Insert Sub Board", 301, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter301"},
        {302, "Over temperature Max limits", 302, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter302"},
        {303, "Over Temperature Min Limits", 303, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter303"},
        {304, "Fan State Exception", 304, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter304"},
        {305, "Sub System Exception", 305, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter305"},
        {306, "Matrix illegal Access Alarm", 306, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter306"},
        {307, "Optical Excption", 307, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter307"},
        {308, "Front Panel Excption", 308, Sound::DeviceAbnormal, Group::DeviceAbnormal, "Filter308"},
        {800, "Unknown AUX Alarm", 0, Sound::None, Group::None, "Filter800"},
        {801, "PIR AUX Alarm", 12, Sound::Motion, Group::Motion, "Filter801"},
        {802, "Wireless AUX Alarm", 0, Sound::AlarmInput, Group::AlarmInput, "Filter802"},
        {803, "Help AUX Alarm", 0, Sound::AlarmInput, Group::AlarmInput, "Filter803"},
        {42, "", 0, Sound::None, Group::None, "Filter042"},
    };
    const QRegExp all(FilterPattern(true, true, true, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const AlarmTypeInfo info = LookUpAlarmType(c.type);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(c.text, info.text);
        EXPECT_EQ(c.kind, orka6300::Alarm::LinkageKind(c.type));
        EXPECT_EQ(c.sound, info.sound);
        EXPECT_EQ(c.group, info.group);
        EXPECT_EQ(QString::fromLatin1(c.key), FilterKey(c.type));
        // Shown with every box ticked exactly when the type has a group.
        EXPECT_EQ(c.group != Group::None, all.indexIn(FilterKey(c.type)) != -1);
    }
    // A category without a text must give an empty string, not null, because EXPECT_STREQ treats
    // the two as different.
    EXPECT_STREQ("Cascading Server", DeviceCategoryText(4));
    EXPECT_STREQ("", DeviceCategoryText(3));
    EXPECT_STREQ("", DeviceCategoryText(-1));
}

TEST(AlarmFilter, PatternFollowsTheBoxes)
{
    // The fixed text stays in front even with no box ticked. An empty QRegExp matches every
    // string, so without this text clearing all boxes would show all rows instead of none.
    EXPECT_EQ(QStringLiteral("Filter All Alarm."), FilterPattern(false, false, false, false));
    EXPECT_EQ(QStringLiteral("Filter All Alarm.|Filter003|Filter801"), FilterPattern(true, false, false, false));
    EXPECT_EQ(QStringLiteral("Filter All Alarm.|Filter002|Filter006|Filter009|Filter000|Filter802|Filter803"),
              FilterPattern(false, true, true, false));
    // The group's alternatives alone, without the fixed text that FilterPattern puts in front.
    EXPECT_EQ(QStringLiteral("Filter001|Filter004|Filter005|Filter007|Filter008|Filter010|Filter012|Filter300|"
                             "Filter301|Filter302|Filter303|Filter304|Filter305|Filter306|Filter307|Filter308"),
              GroupPattern(Group::DeviceAbnormal));
    // Nothing matches with all boxes cleared; a cleared group hides only its own types.
    const QRegExp none(FilterPattern(false, false, false, false));
    const QRegExp noMotion(FilterPattern(false, true, true, true));
    // At least one type from each group: 0 and 802 are alarm inputs, 1 is a device fault, 2 a
    // video fault, 3 and 801 are motion.
    for (int type : {0, 1, 2, 3, 801, 802}) {
        EXPECT_EQ(-1, none.indexIn(FilterKey(type)));
        EXPECT_EQ(type == 3 || type == 801, noMotion.indexIn(FilterKey(type)) == -1) << type;
    }
}

TEST(AlarmPanelRows, NewestRowOfAnInsertion)
{
    // With 2 as the first argument the flag makes no difference and the start of the range 4 to 6
    // is returned. With 0 the flag decides between the end of the range, 6, and the top row, 0,
    // which lies outside it.
    EXPECT_EQ(4, NewestRow(2, true, 4, 6));
    EXPECT_EQ(4, NewestRow(2, false, 4, 6));
    EXPECT_EQ(0, NewestRow(0, false, 4, 6));
    EXPECT_EQ(6, NewestRow(0, true, 4, 6));
    // A stop row of an older alarm lands below newer starts: it is still the newest.
    EXPECT_EQ(3, NewestRow(0, false, 3, 3));
}

TEST(AlarmPanelRows, ActiveCountNeverBelowZero)
{
    // RowShown counts up on true and down on false, and returns whether the count is still above
    // zero. The calls below give 0, 1, 2, 1, 0, 0. Without the floor, the first stop would leave
    // -1 and the next start would only reach 0, so a running alarm would not blink.
    CActiveAlarms active;
    EXPECT_FALSE(active.RowShown(false));
    EXPECT_EQ(0, active.Count());
    EXPECT_TRUE(active.RowShown(true));
    EXPECT_TRUE(active.RowShown(true));
    EXPECT_TRUE(active.RowShown(false));
    EXPECT_FALSE(active.RowShown(false));
    EXPECT_FALSE(active.RowShown(false));
    EXPECT_EQ(0, active.Count());
    active.RowShown(true);
    // One alarm is still counted here, so Clear must end the blinking without waiting for a stop
    // row.
    active.Clear();
    EXPECT_FALSE(active.Blinking());
}

TEST(AlarmPanelRows, TvWallColumnOnlyWithDecodersOrCascadingServers)
{
    EXPECT_FALSE(ShowsTvWallColumn({}));
    EXPECT_FALSE(ShowsTvWallColumn({0, 2, 3, 5, 6}));
    EXPECT_TRUE(ShowsTvWallColumn({0, 1}));
    EXPECT_TRUE(ShowsTvWallColumn({4}));
}

TEST(AlarmPanelRows, ElementTypeOfEachObjectType)
{
    // Pairs of object type and expected element type. The mapping is not one fixed offset: 1 and 2
    // become 0 and 1, while 3 to 6 become 20 to 23. Values outside 1 to 6 give -1.
    const int expected[][2] = {{0, -1}, {1, 0}, {2, 1}, {3, 20}, {4, 21}, {5, 22}, {6, 23}, {7, -1}, {-1, -1}};
    for (const auto& pair : expected)
        EXPECT_EQ(pair[1], ElementTypeOf(pair[0])) << pair[0];
}

TEST(AlarmNotations, PartnerRowAndPendingTexts)
{
    // Rows newest first: stop 2, start 3, start 2, start 1.
    const std::vector<std::uint32_t> numbers = {2, 3, 2, 1};
    // The search skips the row it starts from and works in both directions, so rows 0 and 2 find
    // each other. Alarm 3 has only its start row and gets -1.
    EXPECT_EQ(2, FindPartnerRow(numbers, 0, 2));
    EXPECT_EQ(0, FindPartnerRow(numbers, 2, 2));
    EXPECT_EQ(-1, FindPartnerRow(numbers, 1, 3));

    CPendingNotations pending;
    // Only an edit on a start row without a partner is held back. The second edit of alarm 7
    // replaces the first and alarm 8 already has its partner, which leaves one entry.
    pending.Edited(true, false, 7, QStringLiteral("first"));
    pending.Edited(true, false, 7, QStringLiteral("\"quoted\" \u00e9t\u00e9"));
    pending.Edited(true, true, 8, QStringLiteral("has partner"));
    EXPECT_EQ(1, pending.Size());
    EXPECT_EQ(QStringLiteral("\"quoted\" \u00e9t\u00e9"), pending.TakeForStop(7));
    // Taking a text removes it, so a second take comes back empty.
    EXPECT_EQ(QString(), pending.TakeForStop(7));
    pending.Edited(true, false, 9, QStringLiteral("dropped"));
    // An edit on the stop row discards the text still pending for that alarm and is not held
    // itself.
    pending.Edited(false, false, 9, QStringLiteral("on the stop row"));
    EXPECT_EQ(0, pending.Size());
}

TEST(AlarmPreviewSteps, PreviousAndNext)
{
    const std::vector<std::uint32_t> list = {2, 5, 9};
    EXPECT_EQ(2u, PreviousNumber(list, 5));
    EXPECT_EQ(kNone, PreviousNumber(list, 2));
    // 7 is not in the list, so the step goes to the newest alarm, 9, and not to the next lower
    // number, 5.
    EXPECT_EQ(9u, PreviousNumber(list, 7));
    EXPECT_EQ(9u, NextNumber(list, 5));
    EXPECT_EQ(kNone, NextNumber(list, 9));
    // Older rows dropped: Next goes to the oldest remaining alarm.
    EXPECT_EQ(2u, NextNumber(list, 1));
    // With an empty list the current number comes back unchanged, not kNone.
    EXPECT_EQ(4u, PreviousNumber({}, 4));
    EXPECT_EQ(4u, NextNumber({}, 4));
}

TEST(AlarmPreviewSteps, ButtonStates)
{
    struct Case
    {
        std::vector<std::uint32_t> list;
        std::uint32_t current;
        bool previous;
        bool next;
    };
    // A button is enabled only where a step leads to another alarm, so a single entry disables
    // both. Current number 0 disables both although the list has entries, while kNone still allows
    // a step back.
    const Case cases[] = {
        {{5}, 5, false, false}, {{2, 5, 9}, 5, true, true}, {{2, 5, 9}, 2, false, true},  {{2, 5, 9}, 9, true, false},
        {{}, 5, false, false},  {{2, 5}, 0, false, false},  {{2, 5}, kNone, true, false},
    };
    for (const Case& c : cases) {
        const PreviewButtons buttons = ButtonStates(c.list, c.current);
        EXPECT_EQ(c.previous, buttons.previous) << c.current;
        EXPECT_EQ(c.next, buttons.next) << c.current;
    }
}

TEST(AlarmPreviewSpan, EndFromTheStopRowOrOpen)
{
    // Past 2038: 64-bit times throughout.
    const std::int64_t start = 4102444800;
    const std::int64_t now = start + 1000;
    // The stop row's time wins wherever it stands in the list. Without a stop row, or with the
    // flag false, the end is 300 past now, which is start + 1300 here and so cannot be confused
    // with start + 60.
    EXPECT_EQ(start + 60, SpanEnd({{false, start + 60}, {true, start}}, true, now));
    EXPECT_EQ(start + 60, SpanEnd({{true, start}, {false, start + 60}}, true, now));
    EXPECT_EQ(now + 300, SpanEnd({{true, start}}, true, now));
    EXPECT_EQ(now + 300, SpanEnd({{false, start + 60}, {true, start}}, false, now));
}

TEST(AlarmSound, FilePathBelowTheProgramFolder)
{
    const QString folder = QStringLiteral("/opt/orka");
    EXPECT_EQ(QStringLiteral("/opt/orka/motion.wav"), SoundFilePath(QStringLiteral("motion.wav"), folder));
    // A path with a drive letter keeps only its file name, placed in the program folder. The colon
    // counts as a separator too, so D:alarm.wav loses its drive. Relative paths keep their
    // subfolder, and paths starting with a slash are returned as they are.
    EXPECT_EQ(QStringLiteral("/opt/orka/alarm.wav"), SoundFilePath(QStringLiteral("C:\\Sound\\alarm.wav"), folder));
    EXPECT_EQ(QStringLiteral("/opt/orka/alarm.wav"), SoundFilePath(QStringLiteral("D:alarm.wav"), folder));
    EXPECT_EQ(QStringLiteral("/opt/orka/sounds/a.wav"), SoundFilePath(QStringLiteral("sounds/a.wav"), folder));
    EXPECT_EQ(QStringLiteral("/home/op/a.wav"), SoundFilePath(QStringLiteral("/home/op/a.wav"), folder));
    EXPECT_EQ(QString(), SoundFilePath(QString(), folder));
    // Nothing follows the last backslash, so the result is empty and not the program folder
    // itself.
    EXPECT_EQ(QString(), SoundFilePath(QStringLiteral("C:\\Sound\\"), folder));
}

} // namespace
