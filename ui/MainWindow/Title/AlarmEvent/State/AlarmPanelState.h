#pragma once

// The alarm panel's decisions as plain values and functions: what each alarm
// type means (text, sound, filter group), the list filter,
// the newest row of an insertion, the blink count, notation partners, and the
// preview window's stepping, playback span and button states.

#include <cstdint>
#include <vector>

#include <QHash>
#include <QString>

namespace AlarmPanel {

// Which sound-file setting of the system settings an alarm plays.
enum class Sound
{
    None,
    Motion,
    VideoAbnormal,
    AlarmInput,
    DeviceAbnormal,
};

// The panel's four filter groups.
enum class Group
{
    None,
    Motion,
    VideoAbnormal,
    AlarmInput,
    DeviceAbnormal,
};

struct AlarmTypeInfo
{
    const char* text; // untranslated, context "CAlarmModel"; "" for no text
    Sound sound;
    Group group;
};

// Any type outside the table: empty text, no sound, no group. (The linkage
// kind of a type is orka6300::Alarm::LinkageKind.)
AlarmTypeInfo LookUpAlarmType(int alarmType);
// Untranslated, context "CAlarmModel"; "" outside the table.
const char* DeviceCategoryText(int category);
// "Filter" and the type as three digits ("Filter003", "Filter801").
QString FilterKey(int alarmType);
// The filter keys of a group's types joined by "|", ascending.
QString GroupPattern(Group group);
// "Filter All Alarm." followed by "|" and each checked group's part, in the
// order motion, video, input, device. Matches nothing when none is checked.
QString FilterPattern(bool motion, bool video, bool input, bool device);

// The proxy row that holds the newest of rows first..last just inserted,
// given the header's sort column and order (ascending = true); a single row
// inserted is itself the newest.
int NewestRow(int sortColumn, bool ascending, int first, int last);

// Start rows shown minus stop rows shown, never below 0; the blink runs
// while it is above 0.
class CActiveAlarms
{
public:
    // Returns whether the blink must run afterwards.
    bool RowShown(bool start);
    void Clear() { m_count = 0; }
    int Count() const { return m_count; }
    bool Blinking() const { return m_count > 0; }

private:
    int m_count = 0;
};

// Column 7 ("Show In TV Wall") is shown when decoding devices or
// cascading servers are supported.
bool ShowsTvWallColumn(const std::vector<int>& supportedCategories);

// The element type the alarm log stores for an object type.
int ElementTypeOf(int objectType);

// The first row other than `editedRow` whose number equals `number`; -1 when none.
int FindPartnerRow(const std::vector<std::uint32_t>& rowNumbers, int editedRow, std::uint32_t number);

// Notations typed on a start row before its stop row arrived, by alarm ID.
class CPendingNotations
{
public:
    // After an edit: a start row without partner keeps the text for its stop
    // row; an edit on a stop row drops what was waiting for it.
    void Edited(bool startRow, bool partnerFound, std::uint32_t alarmID, const QString& text);
    // The text waiting for this stop row, taken out; empty when none.
    QString TakeForStop(std::uint32_t alarmID);
    int Size() const { return m_pending.size(); }

private:
    QHash<std::uint32_t, QString> m_pending;
};

// The preview list's numbers are ascending, the oldest first. Both return
// UINT32_MAX when there is nothing before (after) the current number, and
// the last (first) number when the current one is not in the list; an
// empty list leaves the current number.
std::uint32_t PreviousNumber(const std::vector<std::uint32_t>& numbers, std::uint32_t current);
std::uint32_t NextNumber(const std::vector<std::uint32_t>& numbers, std::uint32_t current);

struct PreviewButtons
{
    bool previous = false;
    bool next = false;
};
// An empty list or no current alarm (0) disables both.
PreviewButtons ButtonStates(const std::vector<std::uint32_t>& numbers, std::uint32_t current);

// A row sharing the previewed alarm's ID: whether it is the start row, and
// the time its time column shows (seconds since 1970).
struct SpanRow
{
    bool start = false;
    std::int64_t shownTime = 0;
};
constexpr std::int64_t kOpenSpanSeconds = 300;
// The end of the playback span: the time of the stop row when both rows are
// there, else now + 300 s (an alarm still active, or one without ID).
std::int64_t SpanEnd(const std::vector<SpanRow>& rowsWithAlarmID, bool hasAlarmID, std::int64_t now);

// A sound file setting as a path below the program folder: a name stored
// with a drive letter or backslashes keeps only its file name; an absolute
// path stays as it is; empty for an empty setting.
QString SoundFilePath(const QString& stored, const QString& programFolder);

} // namespace AlarmPanel
