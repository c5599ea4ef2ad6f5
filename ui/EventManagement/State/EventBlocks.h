#pragma once

// The device blocks of the camera event pages and the rules that turn them
// into what the pages show and back: the enable value with its report bit,
// the alarm output rows (local outputs with gaps, IP outputs with both label
// forms) and their linkage bit, the record channel rows, the client action
// flags, the week schedule with its holiday day, and the PIR entry of the
// auxiliary alarm block. Every function reads and writes inside the blocks'
// sizes: a block shorter than its layout reads as zero and is never written
// past.

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "OrkaGUIToolkit/Core/Schedule.h"

class QTextCodec;

namespace EventBlocks {

// Handling bits of an event part.
constexpr std::uint32_t kReportBit = 4;      // the event is reported to the client
constexpr std::uint32_t kAlarmOutputBit = 8; // the alarm outputs are triggered

constexpr int kAlarmOutputCount = 96;
constexpr int kLocalAlarmOutputs = 32;
constexpr int kIpAlarmOutputEntries = 64;
constexpr int kIpChannelCount = 64;
constexpr int kRecordChannelCount = 64;
constexpr int kScheduleDays = 7;
constexpr int kSegmentsPerDay = 8;
constexpr int kScheduleSize = kScheduleDays * kSegmentsPerDay * 4;

// Device-wide blocks.
constexpr int kDeviceConfigSize = 180;     // 1100
constexpr int kIpChannelBlockSize = 50792; // 1062
constexpr int kAlarmOutConfigSize = 280;   // one output of 1026
constexpr int kIpAlarmOutTableSize = 1284; // 1052
constexpr int kHolidayBlockSize = 276;     // 1242 to 1247
constexpr int kAuxAlarmBlockSize = 15332;  // 3209
constexpr int kAuxAlarmEntryCount = 8;
constexpr int kAuxAlarmEntrySize = 1908;
constexpr int kPirEntryType = 1;
constexpr int kDirectIpLabelDeviceType = 2301;

// Where the fields of an event part lie; -1 where the part has none.
struct EventPartLayout
{
    int size;
    int enableAt;
    int bitsAt;
    int outputsAt;
    int scheduleAt;
    int recordAt;
};

// The video loss part of the picture block (328 bytes at its offset 112).
constexpr EventPartLayout kVideoLossPart{328, 0, 4, 8, 104, -1};
// The PIR part: the first 264 bytes of the first type-1 auxiliary alarm entry's parameters.
constexpr EventPartLayout kPirPart{264, 32, 36, 40, -1, 136};
constexpr int kPirNameAt = 0;

// The device-wide blocks a camera page reads once per login.
struct DeviceBlocks
{
    QByteArray config;         // 1100
    QByteArray ipChannels;     // 1062
    QByteArray alarmOutputs;   // 96 configurations of 280 bytes
    QByteArray ipAlarmOutputs; // 1052

    // Zero-filled blocks of the right sizes.
    void Reset();
    int AnalogChannelCount() const;
    int DeviceType() const;
    int StartDigitalChannel() const;
    // The IP device feeding IP channel i (0 to 63); 0: none.
    int IpDeviceOfChannel(int channel) const;
};

// Field access on a part; out-of-layout reads give 0 and writes do nothing.
std::uint8_t Enable(const QByteArray& part, const EventPartLayout& layout);
std::uint32_t Bits(const QByteArray& part, const EventPartLayout& layout);
void SetEnable(QByteArray& part, const EventPartLayout& layout, std::uint8_t value);
void SetBits(QByteArray& part, const EventPartLayout& layout, std::uint32_t bits);
std::uint8_t Output(const QByteArray& part, const EventPartLayout& layout, int index);

// The enable box: checked when the enable value is non-zero and the report bit set.
bool ShowsEnabled(const QByteArray& part, const EventPartLayout& layout);
// Checked: enable value 1 and the report bit set. Unchecked on a part that
// shows enabled: the value 0, the bit stays. Unchecked otherwise: unchanged.
void CollectEnable(QByteArray& part, const EventPartLayout& layout, bool checked);

// One row of an alarm output table: its label and its output index (0 to
// 31 local output, 32 + k IP entry k).
struct AlarmOutputRow
{
    std::string label;
    int index = 0;
};
// The present local outputs, then the used IP entries, in index order; the
// IP labels by device ID on devices of type 2301, by IP channel elsewhere.
QList<AlarmOutputRow> AlarmOutputRows(const DeviceBlocks& device);
// A row is checked when the part triggers outputs and its own byte is set.
bool AlarmOutputChecked(const QByteArray& part, const EventPartLayout& layout, int index);
// The rows' check states (index, checked) into the part: the outputs become
// the rows' states, and the output bit follows what the loaded part had:
// set there, it is cleared when nothing is checked and the outputs changed;
// clear there, it is set when anything is checked, and with nothing checked
// the loaded outputs are kept.
void CollectAlarmOutputs(QByteArray& part, const QByteArray& loaded, const EventPartLayout& layout,
                         const QList<QPair<int, bool>>& rows);

// One row of a record channel table.
struct RecordChannelRow
{
    bool ip = false;
    int number = 0; // 1-based, of its kind
    int index = 0;  // its record byte; 64 or more has none
};
QList<RecordChannelRow> RecordChannelRows(const DeviceBlocks& device);
bool RecordChannelChecked(const QByteArray& part, const EventPartLayout& layout, int index);
// The record bytes become the rows' states; rows of index 64 or more are never stored.
void CollectRecordChannels(QByteArray& part, const EventPartLayout& layout, const QList<QPair<int, bool>>& rows);

// The client linkage record: five flags, then the linked camera (12 bytes).
constexpr int kClientLinkageSize = 12;
constexpr int kClientActionRows = 5;
QByteArray FreshClientLinkage();
bool ClientAction(const QByteArray& linkage, int row);
int LinkedCamera(const QByteArray& linkage);
void SetLinkedCamera(QByteArray& linkage, int cameraID);
// Flags 0 to 3 from rows 0 to 3; flag 4 from row 4 only in a 5-row table.
void CollectClientActions(QByteArray& linkage, const QList<bool>& rows);
// The copy of linkage items onto a target's record.
void CopyClientLinkage(QByteArray& target, const QByteArray& source, bool flags, bool linkedCamera);

// The week of a part (days 0 to 6) and, with a holiday block, day 7 from its
// bytes 4 to 35; segments as the editor's with the given type. Empty
// segments (start equal to stop) are left out.
OrkaGUIToolkit::ScheduleTemplate WeekOf(const QByteArray& part, const EventPartLayout& layout,
                                        const QByteArray* holiday, int segmentType);
// The week written back: the part's schedule cleared and refilled, and with
// a holiday block its day bytes likewise; at most 8 segments a day.
void PutWeek(QByteArray& part, const EventPartLayout& layout, QByteArray* holiday,
             const OrkaGUIToolkit::ScheduleTemplate& week);

// The PIR part of an auxiliary alarm block: the first entry of type 1;
// -1 when there is none (or the block is short).
int PirEntryOffset(const QByteArray& auxBlock);
// Its 264 bytes; all zero without one.
QByteArray PirPartOf(const QByteArray& auxBlock);
QString PirName(const QByteArray& part, QTextCodec* codec);
// The name field takes the trimmed text only when it differs from the stored one.
void CollectPirName(QByteArray& part, const QString& text, QTextCodec* codec);
// Copying "Enable" from an armed source arms the target and sets its report
// bit; from a source that is not armed the target stays as it is.
void CopyPirEnable(QByteArray& target, const QByteArray& source);
// Copying "Enable" of a video loss part: the target's value becomes the
// source's, and the report bit is set when that is non-zero.
void CopyEnable(QByteArray& target, const QByteArray& source, const EventPartLayout& layout);
void CopySchedule(QByteArray& target, const QByteArray& source, const EventPartLayout& layout);

} // namespace EventBlocks

// The label of an IP alarm output entry (20 bytes: IP device ID, output
// number) against an IP channel block (50792 bytes): "D<channel>-><output>"
// with the first IP channel fed by that device; empty when the ID is 0 or no
// channel names it. A null entry gives "", a null block finds no channel.
std::string MakeIpAlarmOutputName(const unsigned char* ipChannelBlock, const unsigned char* entry);
// The same with the IP device ID itself when it is 1 to 63; else "". The
// block is not read.
std::string MakeIpAlarmOutputNameById(const unsigned char* ipChannelBlock, const unsigned char* entry);
