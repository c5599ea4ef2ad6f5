/*
 * Finds and edits the alarm input fields inside raw device blocks, with the element's kind
 * choosing the field offsets. The two record lookups cut a fixed-size copy out of the auxiliary
 * block, and the enable and name functions then work on that copy or on a list input's whole
 * block. LayoutOf and NameAt turn a kind into offsets, and a null or -1 from them makes the
 * callers leave the block alone. The copy functions move chosen settings between two blocks, and
 * RebootList gathers the logins to restart.
 */
#include "ui/EventManagement/State/AlarmInBlocks.h"

#include <cstring>

#include "ui/MainWindow/Common/Schedule/State/DeviceNameField.h"

namespace AlarmInBlocks {

namespace {

constexpr int kEntriesAt = 4;
constexpr int kEntryRecordsAt = 4;

bool Fits(const QByteArray& block, int at, int size) { return at >= 0 && size >= 0 && at + size <= block.size(); }

// Only computes the offset, so callers must pass the result through Fits before reading there.
int EntryAt(int entry) { return kEntriesAt + EventBlocks::kAuxAlarmEntrySize * entry; }

// Call-help and unknown kinds give -1, which Name answers with an empty string and CollectName
// with no write.
int NameAt(int kind) { return IsListKind(kind) ? kAlarmInNameAt : kind == kWirelessKind ? kWirelessNameAt : -1; }

} // namespace

const EventBlocks::EventPartLayout* LayoutOf(int kind)
{
    if (IsListKind(kind))
        return &kAlarmInPart;
    if (kind == kWirelessKind)
        return &kWirelessRecord;
    if (kind == kCallHelpKind)
        return &kCallHelpRecord;
    return nullptr;
}

bool IsListKind(int kind) { return kind == 0 || kind == 1; }

bool HasName(int kind) { return IsListKind(kind) || kind == kWirelessKind; }

bool HasStatusAndSchedule(int kind) { return IsListKind(kind); }

QByteArray WirelessRecordOf(const QByteArray& auxBlock, int number)
{
    // Starting from a zeroed record of full size keeps the layout's offsets valid for the caller
    // even when no record matches.
    QByteArray record(kRecordSize, '\0');
    for (int e = 0; e < EventBlocks::kAuxAlarmEntryCount; ++e) {
        const int entry = EntryAt(e);
        // The size check covers the whole entry, so the record loop reads without further checks.
        // This holds while 4 + 8 * 232 = 1860 bytes fit in kAuxAlarmEntrySize.
        if (!Fits(auxBlock, entry, EventBlocks::kAuxAlarmEntrySize) ||
            static_cast<std::uint8_t>(auxBlock[entry]) != kWirelessEntryType)
            continue;
        for (int r = 0; r < kRecordsPerWirelessEntry; ++r) {
            const int at = entry + kEntryRecordsAt + kRecordSize * r;
            if (static_cast<std::uint8_t>(auxBlock[at + kWirelessNumberAt]) == number) {
                record = auxBlock.mid(at, kRecordSize);
                // Leaves the record loop only. The entry loop goes on, which is how a match in a
                // later entry replaces this one.
                break;
            }
        }
    }
    return record;
}

QByteArray CallHelpRecordOf(const QByteArray& auxBlock)
{
    for (int e = 0; e < EventBlocks::kAuxAlarmEntryCount; ++e) {
        const int entry = EntryAt(e);
        if (Fits(auxBlock, entry, EventBlocks::kAuxAlarmEntrySize) &&
            static_cast<std::uint8_t>(auxBlock[entry]) == kCallHelpEntryType)
            return auxBlock.mid(entry + kEntryRecordsAt, kRecordSize);
    }
    return QByteArray(kRecordSize, '\0');
}

bool ShowsEnabled(const QByteArray& part, int kind)
{
    const EventBlocks::EventPartLayout* layout = LayoutOf(kind);
    return layout != nullptr && EventBlocks::ShowsEnabled(part, *layout);
}

void CollectEnable(QByteArray& part, int kind, bool checked)
{
    const EventBlocks::EventPartLayout* layout = LayoutOf(kind);
    if (layout == nullptr)
        return;
    // Call-help records keep their enabled byte whichever way the box goes, so they cannot share
    // the common rule, which writes that byte.
    if (kind != kCallHelpKind) {
        EventBlocks::CollectEnable(part, *layout, checked);
        return;
    }
    const std::uint32_t bits = EventBlocks::Bits(part, *layout);
    if (checked)
        EventBlocks::SetBits(part, *layout, bits | EventBlocks::kReportBit);
    else if (EventBlocks::ShowsEnabled(part, *layout))
        EventBlocks::SetBits(part, *layout, bits & ~EventBlocks::kReportBit);
}

QString Name(const QByteArray& part, int kind, QTextCodec* codec)
{
    const int at = NameAt(kind);
    if (at < 0 || !Fits(part, at, static_cast<int>(kSdkNameLength)))
        return QString();
    return SdkNameToQString(part.constData() + at, codec);
}

void CollectName(QByteArray& part, int kind, const QString& text, QTextCodec* codec)
{
    const int at = NameAt(kind);
    const QString name = text.trimmed();
    // Comparing decoded text means a name the user did not change, or only padded with spaces,
    // leaves the stored bytes untouched and the page unmodified.
    if (at < 0 || !Fits(part, at, static_cast<int>(kSdkNameLength)) || name == Name(part, kind, codec))
        return;
    QStringToSdkName(name, codec, part.data() + at);
}

std::uint8_t AlarmStatus(const QByteArray& part)
{
    return Fits(part, kAlarmStatusAt, 1) ? static_cast<std::uint8_t>(part[kAlarmStatusAt]) : 0;
}

bool IsNormallyClosed(const QByteArray& part) { return AlarmStatus(part) != 0; }

void SetAlarmStatus(QByteArray& part, bool normallyClosed)
{
    // Writes exactly 0 or 1, while IsNormallyClosed takes any non-zero byte as closed; a stored 2
    // becomes 1 once it is set here.
    if (Fits(part, kAlarmStatusAt, 1))
        part[kAlarmStatusAt] = normallyClosed ? 1 : 0;
}

CopyChoice CopyChoiceOf(int kind)
{
    // The dialog kinds 6, 7 and 8 are the cases CopyItemLayoutOf lays out for alarm inputs.
    if (IsListKind(kind))
        return {6, QStringLiteral("2|3")};
    if (kind == kWirelessKind)
        return {7, QStringLiteral("0|1|3")};
    if (kind == kCallHelpKind)
        return {8, QStringLiteral("0|1|2")};
    return {0, QStringLiteral("0|1")};
}

bool IsCompatibleTarget(int selectedKind, int targetKind)
{
    if (IsListKind(selectedKind))
        return IsListKind(targetKind);
    return targetKind == selectedKind;
}

bool CopyAlarmInItems(QByteArray& target, const QByteArray& source, const EventCopyItems& items)
{
    if (items.bEnable)
        EventBlocks::CopyEnable(target, source, kAlarmInPart);
    if (items.bArmSchedule)
        EventBlocks::CopySchedule(target, source, kAlarmInPart);
    // Raw bytes are compared, so 2 against 1 counts as a change although both read as normally
    // closed. An equal status returns false, which spares the caller a needless reboot of the
    // target.
    if (!items.bArmRegions || AlarmStatus(target) == AlarmStatus(source) || !Fits(target, kAlarmStatusAt, 1))
        return false;
    target[kAlarmStatusAt] = static_cast<char>(AlarmStatus(source));
    return true;
}

void CopyWirelessEnable(QByteArray& target, const QByteArray& source)
{
    EventBlocks::CopyEnable(target, source, kWirelessRecord);
}

void CopyCallHelpEnable(QByteArray& target, const QByteArray& source)
{
    EventBlocks::SetEnable(target, kCallHelpRecord, EventBlocks::Enable(source, kCallHelpRecord));
    const std::uint32_t bits = EventBlocks::Bits(target, kCallHelpRecord);
    // The bit is set or cleared from the source's shown state, not copied as stored, while the
    // target's other bits stay.
    EventBlocks::SetBits(target, kCallHelpRecord,
                         EventBlocks::ShowsEnabled(source, kCallHelpRecord) ? bits | EventBlocks::kReportBit
                                                                            : bits & ~EventBlocks::kReportBit);
}

void RebootList::Mark(int loginID)
{
    // Negative logins and repeats are dropped: marking 5, 5, -1, 7 leaves 5, 7 in that order.
    if (loginID >= 0 && !m_logins.contains(loginID))
        m_logins.append(loginID);
}

} // namespace AlarmInBlocks
