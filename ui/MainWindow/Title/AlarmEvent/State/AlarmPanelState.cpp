/*
 * Answers the alarm panel's questions from the arguments alone, apart from two small classes that
 * keep a count and a map between calls. One table of alarm types feeds both the lookup of text,
 * sound and group and the filter patterns, so a type added there takes part in both. The stepping
 * and button functions work on the same list of numbers and rely on it being ascending. Nothing
 * here touches a widget or a model.
 */
#include "ui/MainWindow/Title/AlarmEvent/State/AlarmPanelState.h"

#include <algorithm>
#include <limits>

#include <QDir>
#include <QStringList>

#include "logical/Plugin/AbstractDeviceManager.h"

namespace AlarmPanel {

namespace {

struct TypeRow
{
    int type;
    AlarmTypeInfo info;
};

// Keep the rows ascending by type: GroupPattern lists its keys in table order. A type with
// Group::None, such as 11 or 13, is in no group's pattern, so no filter choice selects it by its
// key.
const TypeRow kTypes[] = {
    {0, {"Sensor Alarm", Sound::AlarmInput, Group::AlarmInput}},
    {1, {"HDD Full Alarm", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {2, {"Video lost Alarm", Sound::VideoAbnormal, Group::VideoAbnormal}},
    {3, {"Motion Detection Alarm", Sound::Motion, Group::Motion}},
    {4, {"HDD unFormatted Alarm", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {5, {"HDD R/W error Alarm", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {6, {"Video tampering Alarm", Sound::VideoAbnormal, Group::VideoAbnormal}},
    {7, {"Video Standard Mismatch Alarm", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {8, {"Illegal Access Alarm", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {9, {"Video Signal error Alarm", Sound::VideoAbnormal, Group::VideoAbnormal}},
    {10, {"Alarm for record error Alarm", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {11, {"", Sound::None, Group::None}},
    {12, {"Raid exception Alarm", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {13, {"Input/recording resolution mismatch", Sound::None, Group::None}},
    {300, {"Pull Out Sub Board", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {301, {"Insert Sub Board", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {302, {"Over temperature Max limits", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {303, {"Over Temperature Min Limits", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {304, {"Fan State Exception", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {305, {"Sub System Exception", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {306, {"Matrix illegal Access Alarm", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {307, {"Optical Excption", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {308, {"Front Panel Excption", Sound::DeviceAbnormal, Group::DeviceAbnormal}},
    {800, {"Unknown AUX Alarm", Sound::None, Group::None}},
    {801, {"PIR AUX Alarm", Sound::Motion, Group::Motion}},
    {802, {"Wireless AUX Alarm", Sound::AlarmInput, Group::AlarmInput}},
    {803, {"Help AUX Alarm", Sound::AlarmInput, Group::AlarmInput}},
};

} // namespace

// A linear search is enough for a table this short. The text in the returned copy points to a
// string literal, so it stays valid for the whole run.
AlarmTypeInfo LookUpAlarmType(int alarmType)
{
    for (const TypeRow& row : kTypes)
        if (row.type == alarmType)
            return row.info;
    return {"", Sound::None, Group::None};
}

const char* DeviceCategoryText(int category)
{
    switch (category) {
    case orka6300::Device::EncodeDevice:
        return "Encode Device";
    case orka6300::Device::DecodeDevice:
        return "Decode Device";
    case orka6300::Device::StorageServer:
        return "Storage Server";
    case orka6300::Device::CascadingServer:
        return "Cascading Server";
    case orka6300::Device::EncodeSubsystem:
        return "Encode Subsystem";
    case orka6300::Device::DecodeSubsystem:
        return "Decode Subsystem";
    default:
        return "";
    }
}

// The padding keeps keys distinct in a substring match: without it "Filter1" would also be found
// in "Filter10", while "Filter001" is not part of "Filter010".
QString FilterKey(int alarmType) { return QStringLiteral("Filter%1").arg(alarmType, 3, 10, QLatin1Char('0')); }

// Group::Motion gives "Filter003|Filter801". Group::None gives an empty string instead of the keys
// of the ungrouped types.
QString GroupPattern(Group group)
{
    QStringList keys;
    if (group != Group::None)
        for (const TypeRow& row : kTypes)
            if (row.info.group == group)
                keys << FilterKey(row.type);
    return keys.join(QLatin1Char('|'));
}

QString FilterPattern(bool motion, bool video, bool input, bool device)
{
    // The leading text keeps the pattern from being empty, since an empty regular expression would
    // match every row. With only video checked the result is "Filter All
    // Alarm.|Filter002|Filter006|Filter009".
    QString pattern = QStringLiteral("Filter All Alarm.");
    const std::pair<bool, Group> parts[] = {{motion, Group::Motion},
                                            {video, Group::VideoAbnormal},
                                            {input, Group::AlarmInput},
                                            {device, Group::DeviceAbnormal}};
    for (const auto& part : parts)
        if (part.first)
            pattern += QLatin1Char('|') + GroupPattern(part.second);
    return pattern;
}

int NewestRow(int sortColumn, bool ascending, int first, int last)
{
    // One row inserted is the newest wherever the sort put it: a stop row
    // sorts beside its start, below newer alarms.
    if (first == last || sortColumn != 0)
        return first;
    // Several rows sorted by column 0: for rows 4 to 6 ascending the answer is 6, descending it is
    // 0, the top of the list.
    return ascending ? last : 0;
}

// A stop without a counted start is absorbed at 0, so it can't cancel a later start: stop, start,
// start, stop gives 0, 1, 2, 1.
bool CActiveAlarms::RowShown(bool start)
{
    if (start)
        ++m_count;
    else if (--m_count < 1)
        m_count = 0;
    return m_count > 0;
}

bool ShowsTvWallColumn(const std::vector<int>& supportedCategories)
{
    for (int category : supportedCategories)
        if (category == orka6300::Device::DecodeDevice || category == orka6300::Device::CascadingServer)
            return true;
    return false;
}

// The mapping is no plain offset: 1 and 2 become 0 and 1, 3 to 6 become 20 to 23, and anything
// else gives -1.
int ElementTypeOf(int objectType)
{
    switch (objectType) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 20;
    case 4:
        return 21;
    case 5:
        return 22;
    case 6:
        return 23;
    default:
        return -1;
    }
}

// The edited row is skipped because it may carry the number itself and would then be found as its
// own partner.
int FindPartnerRow(const std::vector<std::uint32_t>& rowNumbers, int editedRow, std::uint32_t number)
{
    for (int row = 0; row < int(rowNumbers.size()); ++row)
        if (row != editedRow && rowNumbers[std::size_t(row)] == number)
            return row;
    return -1;
}

void CPendingNotations::Edited(bool startRow, bool partnerFound, std::uint32_t alarmID, const QString& text)
{
    // Inserting replaces an earlier text under the same ID, so the last edit before the stop row
    // wins.
    if (startRow) {
        if (!partnerFound)
            m_pending.insert(alarmID, text);
    } else {
        m_pending.remove(alarmID);
    }
}

// Taking removes the entry, so a second stop row with the same ID gets an empty text.
QString CPendingNotations::TakeForStop(std::uint32_t alarmID) { return m_pending.take(alarmID); }

// Walks upwards and remembers the number just passed. With 3, 5, 9: current 5 gives 3, current 3
// gives UINT32_MAX, and 7, which is not listed, runs through and gives 9.
std::uint32_t PreviousNumber(const std::vector<std::uint32_t>& numbers, std::uint32_t current)
{
    if (numbers.empty())
        return current;
    std::uint32_t remembered = std::numeric_limits<std::uint32_t>::max();
    for (std::uint32_t number : numbers) {
        if (number == current)
            return remembered;
        remembered = number;
    }
    return remembered;
}

// The mirror of PreviousNumber, walking from the back. With 3, 5, 9: current 5 gives 9, current 9
// gives UINT32_MAX, and the unlisted 7 gives 3.
std::uint32_t NextNumber(const std::vector<std::uint32_t>& numbers, std::uint32_t current)
{
    if (numbers.empty())
        return current;
    std::uint32_t remembered = std::numeric_limits<std::uint32_t>::max();
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        if (*it == current)
            return remembered;
        remembered = *it;
    }
    return remembered;
}

PreviewButtons ButtonStates(const std::vector<std::uint32_t>& numbers, std::uint32_t current)
{
    PreviewButtons buttons;
    if (numbers.empty() || current == 0)
        return buttons;
    // Only the ends are compared, so the current number need not be listed: with 3, 5, 9 a current
    // 7 enables both buttons. This holds only for an ascending list.
    buttons.previous = numbers.front() < current;
    buttons.next = numbers.back() > current;
    return buttons;
}

std::int64_t SpanEnd(const std::vector<SpanRow>& rowsWithAlarmID, bool hasAlarmID, std::int64_t now)
{
    // The two rows may come in either order, so the one that is not the start is taken. Any other
    // number of rows counts as an open span.
    if (hasAlarmID && rowsWithAlarmID.size() == 2) {
        const SpanRow& end = rowsWithAlarmID[0].start ? rowsWithAlarmID[1] : rowsWithAlarmID[0];
        return end.shownTime;
    }
    return now + kOpenSpanSeconds;
}

QString SoundFilePath(const QString& stored, const QString& programFolder)
{
    QString name = stored.trimmed();
    if (name.isEmpty())
        return QString();
    // Both "C:\Sounds\a.wav" and "C:/Sounds/a.wav" count as Windows names and end as "a.wav" below
    // the program folder. "sounds/a.wav" doesn't, and keeps its subfolder.
    const bool windowsForm = name.contains(QLatin1Char('\\')) ||
                             (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter());
    if (windowsForm) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        // "C:a.wav" has no slash to cut at, so its drive prefix is still there and is removed
        // here.
        if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
            name = name.mid(2);
        if (name.isEmpty())
            return QString();
    }
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(programFolder).filePath(name);
}

} // namespace AlarmPanel
