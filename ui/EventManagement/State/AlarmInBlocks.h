#pragma once

// The blocks of the alarm input page and their rules: the alarm input block
// of an input of the device's list (kinds 0 and 1), and the wireless (kind 2)
// and call-help (kind 3) records inside the auxiliary alarm block; which of
// them a kind edits, how the form's values go into them, and what a copy to
// another alarm input carries. Every function stays inside the blocks' sizes.

#include <QByteArray>
#include <QList>
#include <QString>

#include "ui/EventManagement/State/CameraEventState.h"
#include "ui/EventManagement/State/EventBlocks.h"
#include "ui/EventManagement/State/EventHelpers.h"

class QTextCodec;

namespace AlarmInBlocks {

// Kinds an alarm input element reports.
constexpr int kListKind = 0; // 0 and 1
constexpr int kWirelessKind = 2;
constexpr int kCallHelpKind = 3;

constexpr int kAlarmInConfigSize = 1020;  // 1024/1025
constexpr int kIpAlarmInTableSize = 2564; // 1050
constexpr int kRecordSize = 232;          // one wireless or call-help record
constexpr int kWirelessEntryType = 2;
constexpr int kCallHelpEntryType = 3;
constexpr int kRecordsPerWirelessEntry = 8;

constexpr EventBlocks::EventPartLayout kAlarmInPart{kAlarmInConfigSize, 37, 40, 44, 140, 364};
constexpr EventBlocks::EventPartLayout kWirelessRecord{kRecordSize, 32, 36, 40, -1, 136};
constexpr EventBlocks::EventPartLayout kCallHelpRecord{kRecordSize, 0, 4, 8, -1, 104};
constexpr int kAlarmInNameAt = 4;
constexpr int kAlarmStatusAt = 36;
constexpr int kWirelessNameAt = 0;
constexpr int kWirelessNumberAt = 33;

// The block a kind edits; null for a kind the page does not know.
const EventBlocks::EventPartLayout* LayoutOf(int kind);
bool IsListKind(int kind);
// Kinds 0 to 2 carry a name; only kinds 0 and 1 an alarm status and a schedule.
bool HasName(int kind);
bool HasStatusAndSchedule(int kind);

// The wireless record of alarm `number`: in each type-2 entry the first
// record with that number at byte 33, a later entry's match replacing an
// earlier one; all zero when none matches.
QByteArray WirelessRecordOf(const QByteArray& auxBlock, int number);
// The record of the first type-3 entry; all zero without one.
QByteArray CallHelpRecordOf(const QByteArray& auxBlock);

// The enable box of a kind's block: checked on the enabled byte with bit 2.
bool ShowsEnabled(const QByteArray& part, int kind);
// Kinds 0 to 2: checked sets the byte and bit 2, unchecked clears only the
// byte. Kind 3: checked sets bit 2, unchecked clears only bit 2.
void CollectEnable(QByteArray& part, int kind, bool checked);

QString Name(const QByteArray& part, int kind, QTextCodec* codec);
// The trimmed text goes into the name field only when it differs from the
// stored name; cut to 32 bytes without splitting a character.
void CollectName(QByteArray& part, int kind, const QString& text, QTextCodec* codec);

bool IsNormallyClosed(const QByteArray& part);
std::uint8_t AlarmStatus(const QByteArray& part);
void SetAlarmStatus(QByteArray& part, bool normallyClosed);

// What "Copy to..." offers for the selected kind: the dialog kind and the
// pattern of the kinds the target tree hides.
struct CopyChoice
{
    int dialogKind = 0;
    QString hiddenKinds;
};
CopyChoice CopyChoiceOf(int kind);
// A target of `targetKind` can take the settings of the selected kind.
bool IsCompatibleTarget(int selectedKind, int targetKind);

// The copy items onto a target's alarm input block: the enabled byte (with
// bit 2 when set), the week schedule, the alarm status. True when the alarm
// status changed.
bool CopyAlarmInItems(QByteArray& target, const QByteArray& source, const EventCopyItems& items);
// "Enable" onto a wireless record: the byte, and bit 2 when it is set.
void CopyWirelessEnable(QByteArray& target, const QByteArray& source);
// "Enable" onto the call-help record: the byte; bit 2 follows whether the
// source shows enabled.
void CopyCallHelpEnable(QByteArray& target, const QByteArray& source);

// Devices (by login) marked for a reboot during a save; each is rebooted
// once, after the whole pass.
class RebootList
{
public:
    void Mark(int loginID);
    QList<int> Logins() const { return m_logins; }
    bool IsEmpty() const { return m_logins.isEmpty(); }
    void Clear() { m_logins.clear(); }

private:
    QList<int> m_logins;
};

// The alarm input page's state: the event page value (the element shown is
// `cameraID`, its block of the current kind `part`) with what an alarm
// input adds.
struct AlarmInEventState : CameraEventState
{
    int kind = 0;
    int alarmInNo = -1;                // kinds 2 and 3: the alarm's number in the auxiliary block
    int auxChannel = -1;               // the channel of the auxiliary alarm block
    bool rebootOnStatusChange = false; // the shown device needs a reboot after a status change
    bool rebootCopyTargets = false;    // the operator agreed to reboot the copy targets
    RebootList copyReboots;            // copy targets' devices to reboot after the pass
};

} // namespace AlarmInBlocks
