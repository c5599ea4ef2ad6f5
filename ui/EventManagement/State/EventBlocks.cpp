/*
 * Turns raw device blocks into what the event pages show, and writes page choices back into the
 * same bytes. Nothing is kept between calls: the caller owns the blocks and an EventPartLayout
 * says where a part's fields lie. The row, checked and WeekOf functions feed the page from a part,
 * the Collect functions and PutWeek store the edits, and the Copy functions carry single items to
 * a target. Reads of the QByteArray blocks go through bounds checks that yield zero or nothing
 * when a block is too short. CollectAlarmOutputs also needs the part as loaded, because its result
 * depends on both.
 */
#include "ui/EventManagement/State/EventBlocks.h"

#include <cstdio>
#include <cstring>

#include "ui/EventManagement/State/EventHelpers.h"
#include "ui/MainWindow/Common/Schedule/State/DeviceNameField.h"
#include "ui/MainWindow/Common/Schedule/State/ScheduleTime.h"

namespace {

constexpr int kIpChannelStartAt = 16;
// One byte per IP channel, 496 bytes apart: channel 63 lies at 19033 + 63 * 496 = 50281, inside
// the 50792-byte block.
constexpr int kIpChannelDeviceAt = 19033;
constexpr int kIpChannelStride = 496;
// 4 leading bytes and 64 entries of 20 make up the 1284 bytes of the table.
constexpr int kIpAlarmEntriesAt = 4;
constexpr int kIpAlarmEntrySize = 20;
constexpr int kHolidayDayAt = 4;
constexpr int kHolidayKey = 7;

// An offset of -1, which marks a field the part does not have, fails here, so reads of it give 0
// and writes are dropped.
bool Fits(const QByteArray& block, int at, int size) { return at >= 0 && size >= 0 && at + size <= block.size(); }

std::uint8_t ByteAt(const QByteArray& block, int at)
{
    return Fits(block, at, 1) ? static_cast<std::uint8_t>(block[at]) : 0;
}

std::uint32_t U32At(const QByteArray& block, int at)
{
    // Copied bytewise because the offset need not be aligned; the value is taken in the host's
    // byte order.
    std::uint32_t v = 0;
    if (Fits(block, at, 4))
        std::memcpy(&v, block.constData() + at, 4);
    return v;
}

// Reads without a size check, so the caller must hold a full-size IP channel block.
int IpDeviceAt(const unsigned char* ipChannelBlock, int channel)
{
    return ipChannelBlock[kIpChannelDeviceAt + kIpChannelStride * channel];
}

std::string Label(int channel, int output)
{
    char text[32];
    std::snprintf(text, sizeof text, "D%d->%d", channel, output);
    return text;
}

// Days 0 to 6 of a 224-byte schedule, or one day of 8 segments.
void ReadDay(const unsigned char* segments, int segmentType, OrkaGUIToolkit::ScheduleDay& day)
{
    for (int s = 0; s < EventBlocks::kSegmentsPerDay; ++s) {
        DeviceSchedTime time;
        std::memcpy(&time, segments + s * 4, 4);
        // A zeroed slot has equal start and stop and is skipped here. Skipping closes gaps:
        // segments in slots 0 and 3 come back as entries 0 and 1, and WriteDay then stores them in
        // slots 0 and 1.
        if (time.startHour == time.stopHour && time.startMinute == time.stopMinute)
            continue;
        day.push_back(ScheduleDataFromSchedTime(&time, segmentType));
    }
}

void WriteDay(unsigned char* segments, const OrkaGUIToolkit::ScheduleDay& day)
{
    // Clearing first leaves the slots beyond the day's last segment zero, which ReadDay takes as
    // empty; otherwise deleted segments would come back.
    std::memset(segments, 0, EventBlocks::kSegmentsPerDay * 4);
    for (std::size_t s = 0; s < day.size() && s < static_cast<std::size_t>(EventBlocks::kSegmentsPerDay); ++s) {
        const DeviceSchedTime time = ScheduleDataToSchedTime(day[s]);
        std::memcpy(segments + s * 4, &time, 4);
    }
}

} // namespace

std::string MakeIpAlarmOutputName(const unsigned char* ipChannelBlock, const unsigned char* entry)
{
    // ID 0 must stop here: channels without a device also hold 0 and would match it.
    if (entry == nullptr || entry[0] == 0 || ipChannelBlock == nullptr)
        return std::string();
    for (int a = 0; a < EventBlocks::kIpChannelCount; ++a) {
        // The lowest matching channel wins. With entry bytes 5 and 2, and channel index 2 the
        // first one fed by device 5, the label is "D3->2".
        if (IpDeviceAt(ipChannelBlock, a) == entry[0])
            return Label(a + 1, entry[1]);
    }
    return std::string();
}

std::string MakeIpAlarmOutputNameById(const unsigned char*, const unsigned char* entry)
{
    if (entry == nullptr || entry[0] < 1 || entry[0] > 63)
        return std::string();
    return Label(entry[0], entry[1]);
}

namespace EventBlocks {

void DeviceBlocks::Reset()
{
    config = QByteArray(kDeviceConfigSize, '\0');
    ipChannels = QByteArray(kIpChannelBlockSize, '\0');
    alarmOutputs = QByteArray(kAlarmOutputCount * kAlarmOutConfigSize, '\0');
    ipAlarmOutputs = QByteArray(kIpAlarmOutTableSize, '\0');
}

int DeviceBlocks::AnalogChannelCount() const { return ByteAt(config, 124); }

// Low byte first: 2301 is stored as 253 at offset 138 and 8 at 139, since 8 * 256 + 253 = 2301.
int DeviceBlocks::DeviceType() const { return ByteAt(config, 138) | (ByteAt(config, 139) << 8); }

int DeviceBlocks::StartDigitalChannel() const { return static_cast<int>(U32At(ipChannels, kIpChannelStartAt)); }

int DeviceBlocks::IpDeviceOfChannel(int channel) const
{
    if (channel < 0 || channel >= kIpChannelCount)
        return 0;
    return ByteAt(ipChannels, kIpChannelDeviceAt + kIpChannelStride * channel);
}

std::uint8_t Enable(const QByteArray& part, const EventPartLayout& layout) { return ByteAt(part, layout.enableAt); }

std::uint32_t Bits(const QByteArray& part, const EventPartLayout& layout) { return U32At(part, layout.bitsAt); }

void SetEnable(QByteArray& part, const EventPartLayout& layout, std::uint8_t value)
{
    if (Fits(part, layout.enableAt, 1))
        part[layout.enableAt] = static_cast<char>(value);
}

void SetBits(QByteArray& part, const EventPartLayout& layout, std::uint32_t bits)
{
    if (Fits(part, layout.bitsAt, 4))
        std::memcpy(part.data() + layout.bitsAt, &bits, 4);
}

std::uint8_t Output(const QByteArray& part, const EventPartLayout& layout, int index)
{
    if (index < 0 || index >= kAlarmOutputCount)
        return 0;
    return ByteAt(part, layout.outputsAt + index);
}

bool ShowsEnabled(const QByteArray& part, const EventPartLayout& layout)
{
    return Enable(part, layout) != 0 && (Bits(part, layout) & kReportBit) != 0;
}

void CollectEnable(QByteArray& part, const EventPartLayout& layout, bool checked)
{
    if (checked) {
        SetEnable(part, layout, 1);
        // Only the report bit is added; the other handling bits stay. Both fields are needed, as
        // ShowsEnabled tests both.
        SetBits(part, layout, Bits(part, layout) | kReportBit);
    } else if (ShowsEnabled(part, layout)) {
        // Clearing the value alone is enough to show the box unchecked. A part with a non-zero
        // value but no report bit already shows unchecked and does not get here, so its value
        // survives an untouched box.
        SetEnable(part, layout, 0);
    }
}

QList<AlarmOutputRow> AlarmOutputRows(const DeviceBlocks& device)
{
    QList<AlarmOutputRow> rows;
    for (int i = 0; i < kLocalAlarmOutputs; ++i) {
        // A local output counts as present when the first 4 bytes of its configuration are not all
        // zero. Absent ones leave gaps in the indexes, so a row's position must not be used as its
        // output index.
        if (U32At(device.alarmOutputs, i * kAlarmOutConfigSize) != 0)
            rows.append({MakeAlarmOutputName(i + 1), i});
    }
    const bool direct = device.DeviceType() == kDirectIpLabelDeviceType;
    // MakeIpAlarmOutputName reads the channel block unchecked, so a short block is passed on as
    // null. The row is still listed then, with an empty label.
    const bool haveChannels = device.ipChannels.size() >= kIpChannelBlockSize;
    const auto* channels = reinterpret_cast<const unsigned char*>(device.ipChannels.constData());
    for (int k = 0; k < kIpAlarmOutputEntries; ++k) {
        // Entry 3 starts at 4 + 3 * 20 = 64 and gets output index 32 + 3 = 35.
        const int at = kIpAlarmEntriesAt + k * kIpAlarmEntrySize;
        if (!Fits(device.ipAlarmOutputs, at, kIpAlarmEntrySize) || ByteAt(device.ipAlarmOutputs, at) == 0)
            continue;
        const auto* entry = reinterpret_cast<const unsigned char*>(device.ipAlarmOutputs.constData()) + at;
        rows.append({direct ? MakeIpAlarmOutputNameById(channels, entry)
                            : MakeIpAlarmOutputName(haveChannels ? channels : nullptr, entry),
                     kLocalAlarmOutputs + k});
    }
    return rows;
}

bool AlarmOutputChecked(const QByteArray& part, const EventPartLayout& layout, int index)
{
    return (Bits(part, layout) & kAlarmOutputBit) != 0 && Output(part, layout, index) != 0;
}

void CollectAlarmOutputs(QByteArray& part, const QByteArray& loaded, const EventPartLayout& layout,
                         const QList<QPair<int, bool>>& rows)
{
    if (!Fits(part, layout.outputsAt, kAlarmOutputCount))
        return;
    // Starts from zero, so an output without a row ends up 0 unless the loaded bytes are restored
    // below.
    QByteArray outputs(kAlarmOutputCount, '\0');
    bool any = false;
    for (const auto& row : rows) {
        if (row.first < 0 || row.first >= kAlarmOutputCount)
            continue;
        outputs[row.first] = row.second ? 1 : 0;
        any = any || row.second;
    }
    const QByteArray loadedOutputs = Fits(loaded, layout.outputsAt, kAlarmOutputCount)
                                         ? loaded.mid(layout.outputsAt, kAlarmOutputCount)
                                         : QByteArray(kAlarmOutputCount, '\0');
    std::uint32_t bits = Bits(part, layout);
    if ((Bits(loaded, layout) & kAlarmOutputBit) != 0) {
        // If the loaded part had the bit set but all outputs zero, an empty selection is no change
        // and the bit is left alone. If output 2 was set and is now unchecked, the bytes differ
        // and the bit goes.
        if (!any && outputs != loadedOutputs)
            bits &= ~kAlarmOutputBit;
    } else if (any) {
        bits |= kAlarmOutputBit;
    } else {
        // With the bit clear, AlarmOutputChecked shows loaded non-zero bytes as unchecked too. An
        // empty selection therefore says nothing about them, and they are kept rather than zeroed.
        outputs = loadedOutputs;
    }
    SetBits(part, layout, bits);
    std::memcpy(part.data() + layout.outputsAt, outputs.constData(), kAlarmOutputCount);
}

QList<RecordChannelRow> RecordChannelRows(const DeviceBlocks& device)
{
    QList<RecordChannelRow> rows;
    for (int i = 0; i < device.AnalogChannelCount(); ++i)
        rows.append({false, i + 1, i});
    const int start = device.StartDigitalChannel();
    for (int i = 0; i < kIpChannelCount; ++i) {
        // The index continues from the device's first digital channel: with a start of 33, IP
        // channel 0 gets number 1 and index 32. A start of 0 gives it index -1, which reads as
        // unchecked and is not stored.
        if (device.IpDeviceOfChannel(i) != 0)
            rows.append({true, i + 1, start - 1 + i});
    }
    return rows;
}

bool RecordChannelChecked(const QByteArray& part, const EventPartLayout& layout, int index)
{
    // The test for a missing field has to come before the addition: -1 plus index 5 would be byte
    // 4, a valid offset belonging to another field.
    if (layout.recordAt < 0 || index < 0 || index >= kRecordChannelCount)
        return false;
    return ByteAt(part, layout.recordAt + index) != 0;
}

void CollectRecordChannels(QByteArray& part, const EventPartLayout& layout, const QList<QPair<int, bool>>& rows)
{
    if (layout.recordAt < 0 || !Fits(part, layout.recordAt, kRecordChannelCount))
        return;
    // Channels without a row lose their record flag, so the rows passed in must be the complete
    // table.
    std::memset(part.data() + layout.recordAt, 0, kRecordChannelCount);
    for (const auto& row : rows) {
        if (row.first >= 0 && row.first < kRecordChannelCount)
            part[layout.recordAt + row.first] = row.second ? 1 : 0;
    }
}

QByteArray FreshClientLinkage()
{
    QByteArray linkage(kClientLinkageSize, '\0');
    // Zero filling alone would read as camera ID 0.
    SetLinkedCamera(linkage, -1);
    return linkage;
}

bool ClientAction(const QByteArray& linkage, int row)
{
    return row >= 0 && row < kClientActionRows && ByteAt(linkage, row) != 0;
}

int LinkedCamera(const QByteArray& linkage) { return static_cast<int>(U32At(linkage, 8)); }

void SetLinkedCamera(QByteArray& linkage, int cameraID)
{
    if (Fits(linkage, 8, 4))
        std::memcpy(linkage.data() + 8, &cameraID, 4);
}

void CollectClientActions(QByteArray& linkage, const QList<bool>& rows)
{
    // Any size other than 5 leaves flag 4 as stored, even a longer list; a list shorter than 4
    // leaves the remaining flags too.
    const int count = rows.size() == kClientActionRows ? kClientActionRows : qMin(rows.size(), 4);
    for (int r = 0; r < count; ++r) {
        if (Fits(linkage, r, 1))
            linkage[r] = rows[r] ? 1 : 0;
    }
}

void CopyClientLinkage(QByteArray& target, const QByteArray& source, bool flags, bool linkedCamera)
{
    if (linkedCamera)
        SetLinkedCamera(target, LinkedCamera(source));
    if (flags) {
        for (int r = 0; r < kClientActionRows; ++r) {
            // Stored as 0 or 1 whatever non-zero value the source had. Unlike
            // CollectClientActions, this covers flag 4 in every case.
            if (Fits(target, r, 1))
                target[r] = ClientAction(source, r) ? 1 : 0;
        }
    }
}

OrkaGUIToolkit::ScheduleTemplate WeekOf(const QByteArray& part, const EventPartLayout& layout,
                                        const QByteArray* holiday, int segmentType)
{
    OrkaGUIToolkit::ScheduleTemplate week;
    for (int day = 0; day < kScheduleDays; ++day)
        week[day];
    if (layout.scheduleAt >= 0 && Fits(part, layout.scheduleAt, kScheduleSize)) {
        const auto* schedule = reinterpret_cast<const unsigned char*>(part.constData()) + layout.scheduleAt;
        for (int day = 0; day < kScheduleDays; ++day)
            ReadDay(schedule + day * kSegmentsPerDay * 4, segmentType, week[day]);
    }
    if (holiday != nullptr) {
        // Day 7 is created before the size check, so it exists whenever a holiday block is given,
        // even a short one.
        OrkaGUIToolkit::ScheduleDay& day = week[kHolidayKey];
        if (Fits(*holiday, kHolidayDayAt, kSegmentsPerDay * 4))
            ReadDay(reinterpret_cast<const unsigned char*>(holiday->constData()) + kHolidayDayAt, segmentType, day);
    }
    return week;
}

void PutWeek(QByteArray& part, const EventPartLayout& layout, QByteArray* holiday,
             const OrkaGUIToolkit::ScheduleTemplate& week)
{
    if (layout.scheduleAt >= 0 && Fits(part, layout.scheduleAt, kScheduleSize)) {
        auto* schedule = reinterpret_cast<unsigned char*>(part.data()) + layout.scheduleAt;
        // A day missing from the week comes back empty from value() and is cleared in the part, so
        // a partial week erases the other days.
        for (int day = 0; day < kScheduleDays; ++day)
            WriteDay(schedule + day * kSegmentsPerDay * 4, week.value(day));
    }
    if (holiday != nullptr && Fits(*holiday, kHolidayDayAt, kSegmentsPerDay * 4))
        WriteDay(reinterpret_cast<unsigned char*>(holiday->data()) + kHolidayDayAt, week.value(kHolidayKey));
}

int PirEntryOffset(const QByteArray& auxBlock)
{
    for (int e = 0; e < kAuxAlarmEntryCount; ++e) {
        const int at = 4 + e * kAuxAlarmEntrySize;
        // Later entries lie further on, so the first one that does not fit ends the search.
        if (!Fits(auxBlock, at, kAuxAlarmEntrySize))
            return -1;
        // The returned offset skips the 4 bytes ahead of the parameters: a match in the second
        // entry, at 4 + 1908 = 1912, gives 1916.
        if (ByteAt(auxBlock, at) == kPirEntryType)
            return at + 4;
    }
    return -1;
}

QByteArray PirPartOf(const QByteArray& auxBlock)
{
    const int at = PirEntryOffset(auxBlock);
    // This is a copy; edits to it reach the auxiliary block only when the caller writes them back
    // at PirEntryOffset.
    return at < 0 ? QByteArray(kPirPart.size, '\0') : auxBlock.mid(at, kPirPart.size);
}

QString PirName(const QByteArray& part, QTextCodec* codec)
{
    if (!Fits(part, kPirNameAt, static_cast<int>(kSdkNameLength)))
        return QString();
    return SdkNameToQString(part.constData() + kPirNameAt, codec);
}

void CollectPirName(QByteArray& part, const QString& text, QTextCodec* codec)
{
    const QString name = text.trimmed();
    // An unchanged name returns early, so its stored bytes are not encoded anew.
    if (!Fits(part, kPirNameAt, static_cast<int>(kSdkNameLength)) || name == PirName(part, codec))
        return;
    QStringToSdkName(name, codec, part.data() + kPirNameAt);
}

void CopyPirEnable(QByteArray& target, const QByteArray& source)
{
    // A source value of 0 is not copied, so this can arm a target but not disarm it; CopyEnable
    // does pass the 0 on.
    const std::uint8_t armed = Enable(source, kPirPart);
    if (armed == 0)
        return;
    SetEnable(target, kPirPart, armed);
    SetBits(target, kPirPart, Bits(target, kPirPart) | kReportBit);
}

void CopyEnable(QByteArray& target, const QByteArray& source, const EventPartLayout& layout)
{
    const std::uint8_t value = Enable(source, layout);
    SetEnable(target, layout, value);
    // For a 0 the target's report bit stays as it was; the value alone makes ShowsEnabled false.
    if (value != 0)
        SetBits(target, layout, Bits(target, layout) | kReportBit);
}

void CopySchedule(QByteArray& target, const QByteArray& source, const EventPartLayout& layout)
{
    // Both blocks must hold the whole 224 bytes, or the target stays untouched. kPirPart has no
    // schedule, so the call does nothing for it.
    if (layout.scheduleAt < 0 || !Fits(target, layout.scheduleAt, kScheduleSize) ||
        !Fits(source, layout.scheduleAt, kScheduleSize))
        return;
    std::memcpy(target.data() + layout.scheduleAt, source.constData() + layout.scheduleAt, kScheduleSize);
}

} // namespace EventBlocks
