#pragma once

// The device exception page without widgets: the two exception blocks (the
// classic one of encoding and decoding devices, their sub-systems and the
// storage servers; the extended one of cascading servers), the exception
// types a device offers, the keys of their client linkage, how one type is
// shown and collected, the temperature limits with their check, the arm
// schedules of the extended types, what a copy writes onto a target, and the
// page's state: the device shown, its blocks as edited and as loaded, and the
// pending copy. Every function reads and writes inside the blocks.

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "OrkaGUIToolkit/Core/Schedule.h"
#include "ui/EventManagement/State/CameraEventState.h"
#include "ui/EventManagement/State/EventBlocks.h"
#include "ui/EventManagement/State/EventHelpers.h"

// The classic exception block (read 1034, written 1035): per type t of 0 to
// 31 a handling word at 4 + 100t and 96 output bytes after it.
struct ExceptionConfigBlock
{
    static constexpr int kSize = 3204;
    static constexpr int kTypes = 32;
    QByteArray bytes = QByteArray(kSize, '\0');
    bool operator==(const ExceptionConfigBlock& other) const { return bytes == other.bytes; }
    bool operator!=(const ExceptionConfigBlock& other) const { return bytes != other.bytes; }
};

// The extended exception block of cascading servers (read 1130, written 1131).
struct ExceptionConfigExBlock
{
    static constexpr int kSize = 2364;
    QByteArray bytes = QByteArray(kSize, '\0');
    bool operator==(const ExceptionConfigExBlock& other) const { return bytes == other.bytes; }
    bool operator!=(const ExceptionConfigExBlock& other) const { return bytes != other.bytes; }
};

namespace DeviceException {

// Item kinds of the device tree's rows.
enum ItemKind
{
    EncodeDeviceKind = 8,
    DecodeDeviceKind = 9,
    EncodeSubsystemKind = 10,
    DecodeSubsystemKind = 11,
    StorageServerKind = 17,
    CascadeServerKind = 18
};

constexpr int kClientTypes = 10;          // types with client linkage, 0 to 9
constexpr int kTemperatureType = 7;       // extended: limits and an arm schedule
constexpr int kHotPlugType = 2;           // extended: an arm schedule
constexpr int kUnsupportedTypeCode = 203; // a CVR storage server
constexpr int kLimitHighest = 8500;       // hundredths of a degree
constexpr int kLimitLowest = -2500;
constexpr int kScheduleSegmentType = 7;

bool IsExtendedKind(int kind);
// The types offered for a row kind, in order; none for a kind outside 8 to
// 11, 17, 18. Devices of kinds 8, 9 and 17 offer the capability's types
// (numbers outside 0 to 9 skipped) or, without the capability, 0 to 9;
// "Network Broken" (2) and "IP Address Conflict" (3) never.
QList<int> ExceptionTypes(int kind, bool capabilityPresent, const std::vector<unsigned int>& capabilityTypes);
// The index of a type's name in the page's 16 names.
int ExceptionNameIndex(int type, bool extended);
// The key a device keeps a type's client linkage under.
int ClientAlarmType(int type, bool extended);

// Classic: the Enable box is bit 2 of the type's handling word.
EventBlocks::EventPartLayout ClassicLayout(int type);
bool ClassicEnabled(const ExceptionConfigBlock& block, int type);
bool ClassicOutputChecked(const ExceptionConfigBlock& block, int type, int output);
// The Enable box into bit 2; the rows (output index, checked) into the output
// bytes, with bit 3 against the loaded block.
void CollectClassic(ExceptionConfigBlock& block, const ExceptionConfigBlock& loaded, int type, bool checked,
                    const QList<QPair<int, bool>>& rows);

// Extended: types 7 and 2 have an enable byte and read as enabled only with
// it and bit 2; the others are bit 2 of their handling word.
bool ExtendedEnabled(const ExceptionConfigExBlock& block, int type);
// Checked sets the byte and the bit; unchecked clears both only when both
// were set as loaded, otherwise keeps them as loaded.
void CollectExtendedEnable(ExceptionConfigExBlock& block, const ExceptionConfigExBlock& loaded, int type, bool checked);
bool HasArmSchedule(int type);
OrkaGUIToolkit::ScheduleTemplate ArmScheduleOf(const ExceptionConfigExBlock& block, int type);
void PutArmSchedule(ExceptionConfigExBlock& block, int type, const OrkaGUIToolkit::ScheduleTemplate& week);

// Temperature limits of type 7, in hundredths of a degree.
int UpperLimit(const ExceptionConfigExBlock& block);
int LowerLimit(const ExceptionConfigExBlock& block);
void SetLimits(ExceptionConfigExBlock& block, int upper, int lower);
// The trimmed text as a number times 100, truncated toward zero; none for an
// empty text or one that is not a number.
std::optional<int> LimitFromText(const QString& text);
// "%.2lf" of the hundredths.
QString LimitText(int hundredths);
enum class LimitCheck
{
    Ok,
    MaxOutOfRange,
    MinOutOfRange,
    MinAboveMax
};
// An empty or unreadable limit is out of range.
LimitCheck CheckLimits(const QString& maxText, const QString& minText);

// A classic "Enable" copy: bit 2 of each of the target's 32 types becomes the
// source's; every other bit and the output bytes stay the target's.
void CopyClassicEnable(ExceptionConfigBlock& target, const ExceptionConfigBlock& source);

// The copy dialog of a device of this category: the row kinds it hides, as
// the pattern on role 433, and the role that holds a row's device ID.
QString CopyHiddenKindPattern(int category);
int CopyIdRole(int category);

} // namespace DeviceException

struct DeviceExceptionState
{
    int deviceID = -1; // -1: nothing selected, or its row removed
    int kind = DeviceException::EncodeDeviceKind;
    int category = -1;
    QString name;
    bool extended = false;
    int exceptionType = -1;

    EventBlocks::DeviceBlocks device; // classic only
    ExceptionConfigBlock classic;
    ExceptionConfigBlock classicLoaded;
    ExceptionConfigExBlock extendedBlock;
    ExceptionConfigExBlock extendedLoaded;
    // false: the block of the mode was not read and is never written or copied.
    bool blockRead = false;
    bool capabilityPresent = false;
    std::vector<unsigned int> capabilityTypes;

    // Client linkage records by type 0 to 9.
    QList<QByteArray> linkage;
    QList<QByteArray> linkageLoaded;

    int scheduleIndex = -1;
    QList<int> copyTargetIDs;
    EventCopyItems copyItems;
    EventFailures failures;
};

// Zeroed blocks and fresh linkage records, nothing read; the selection stays.
void ResetBlocks(DeviceExceptionState& state);
// The block of the mode or the linkage differs from the loaded copy, or copy targets wait.
bool IsModified(const DeviceExceptionState& state);
// The block of the mode differs from the loaded copy.
bool BlockChanged(const DeviceExceptionState& state);
// After a load, or a save of the shown device: the edits become the loaded copy.
void CommitLoaded(DeviceExceptionState& state);
// After a save of the shown device that took in part: the block when the
// device took it and the linkage when it stands become the loaded copy, and
// the page shows the loaded copy, as the next start reads it.
void CommitStanding(DeviceExceptionState& state, bool blockStands, bool linkageStands);
// The loaded copy back over the edits; the pending targets dropped.
void RestoreLoaded(DeviceExceptionState& state);
