/*
 * Holds the rules and the page state for device exceptions, which come in two block formats: a
 * classic one with equal records per type, and an extended one with its own offsets for some
 * types. A type is turned into a layout, and the shared EventBlocks functions read and write
 * through it; an offset of -1 marks a field the type lacks. The state functions at the end keep
 * edited and loaded copies of both blocks and of one linkage record per type, with state.extended
 * choosing which block counts as changed.
 */
#include "ui/EventManagement/State/DeviceExceptionState.h"

#include <cmath>
#include <cstring>

namespace DeviceException {

namespace {

constexpr int kClassicTypeAt = 4;
constexpr int kClassicTypeStride = 100;
constexpr int kUpperLimitAt = 8;
constexpr int kLowerLimitAt = 12;
constexpr int kOtherExtendedAt = 732;

// Where an extended type keeps its fields.
EventBlocks::EventPartLayout ExtendedLayout(int type)
{
    switch (type) {
    case kTemperatureType:
        return {ExceptionConfigExBlock::kSize, 4, 16, -1, 116, -1};
    case kHotPlugType:
        return {ExceptionConfigExBlock::kSize, 372, 376, -1, 476, -1};
    case 0:
    case 1:
    case 4:
    case 5:
    case 6:
        // These types have only a bits field, 100 bytes apart: type 4 has it at 732 + 400 = 1132.
        return {ExceptionConfigExBlock::kSize, -1, kOtherExtendedAt + kClassicTypeStride * type, -1, -1, -1};
    default:
        // Without a bits offset the type shows as disabled, and CollectExtendedEnable returns
        // before writing.
        return {ExceptionConfigExBlock::kSize, -1, -1, -1, -1, -1};
    }
}

std::int32_t I32At(const QByteArray& block, int at)
{
    // There is no bounds check here, so the block must hold at least four bytes from this offset.
    std::int32_t v = 0;
    std::memcpy(&v, block.constData() + at, 4);
    return v;
}

void PutI32(QByteArray& block, int at, std::int32_t v) { std::memcpy(block.data() + at, &v, 4); }

} // namespace

bool IsExtendedKind(int kind) { return kind == CascadeServerKind; }

QList<int> ExceptionTypes(int kind, bool capabilityPresent, const std::vector<unsigned int>& capabilityTypes)
{
    switch (kind) {
    case CascadeServerKind:
        // The page lists the types in this order, and the device's capability is not consulted for
        // this kind.
        return {4, 0, 1, 5, 6, 7, 2};
    case DecodeSubsystemKind:
        return {4};
    case EncodeSubsystemKind:
        return {0, 1, 4, 6};
    case EncodeDeviceKind:
    case DecodeDeviceKind:
    case StorageServerKind:
        break;
    default:
        return {};
    }
    QList<int> types;
    // A capability that is present but empty gives an empty list; only an absent one falls back to
    // the full range.
    if (capabilityPresent) {
        for (unsigned int type : capabilityTypes) {
            // Compared as unsigned, so large values are dropped before the cast to int. Types that
            // pass are below kClientTypes and can index the per-type linkage list.
            if (type < static_cast<unsigned int>(kClientTypes))
                types.append(static_cast<int>(type));
        }
    } else {
        for (int type = 0; type < kClientTypes; ++type)
            types.append(type);
    }
    // Types 2 and 3 are dropped whether they came from the capability or from the fallback range.
    types.removeAll(2);
    types.removeAll(3);
    return types;
}

int ExceptionNameIndex(int type, bool extended)
{
    if (!extended)
        return type;
    // Extended names have their own entries from 10 to 15, and type 4 shares its index with the
    // classic list. Type 0, for example, is 0 when classic and 10 when extended.
    switch (type) {
    case 4:
        return 4;
    case 0:
        return 10;
    case 1:
        return 11;
    case 5:
        return 12;
    case 6:
        return 13;
    case 7:
        return 14;
    case 2:
        return 15;
    default:
        return type;
    }
}

int ClientAlarmType(int type, bool extended)
{
    static const int kClassic[kClientTypes] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    static const int kExtended[kClientTypes] = {304, 305, 300, 301, 306, 307, 308, 302, 303, 20};
    // An unknown type gives 20, the same value as classic type 0, so the result cannot be used to
    // detect a bad type.
    if (type < 0 || type >= kClientTypes)
        return 20;
    return extended ? kExtended[type] : kClassic[type];
}

EventBlocks::EventPartLayout ClassicLayout(int type)
{
    if (type < 0 || type >= ExceptionConfigBlock::kTypes)
        return {ExceptionConfigBlock::kSize, -1, -1, -1, -1, -1};
    // Type 2 has its bits at 4 + 200 = 204 and its alarm outputs four bytes later, at 208.
    const int at = kClassicTypeAt + kClassicTypeStride * type;
    return {ExceptionConfigBlock::kSize, -1, at, at + 4, -1, -1};
}

bool ClassicEnabled(const ExceptionConfigBlock& block, int type)
{
    return (EventBlocks::Bits(block.bytes, ClassicLayout(type)) & EventBlocks::kReportBit) != 0;
}

bool ClassicOutputChecked(const ExceptionConfigBlock& block, int type, int output)
{
    return EventBlocks::AlarmOutputChecked(block.bytes, ClassicLayout(type), output);
}

void CollectClassic(ExceptionConfigBlock& block, const ExceptionConfigBlock& loaded, int type, bool checked,
                    const QList<QPair<int, bool>>& rows)
{
    const EventBlocks::EventPartLayout layout = ClassicLayout(type);
    // An out-of-range type has no bits field, and returning here keeps its outputs from being
    // collected too.
    if (layout.bitsAt < 0)
        return;
    std::uint32_t bits = EventBlocks::Bits(block.bytes, layout);
    bits = checked ? bits | EventBlocks::kReportBit : bits & ~EventBlocks::kReportBit;
    EventBlocks::SetBits(block.bytes, layout, bits);
    EventBlocks::CollectAlarmOutputs(block.bytes, loaded.bytes, layout, rows);
}

bool ExtendedEnabled(const ExceptionConfigExBlock& block, int type)
{
    const EventBlocks::EventPartLayout layout = ExtendedLayout(type);
    if (layout.bitsAt < 0)
        return false;
    const bool bit = (EventBlocks::Bits(block.bytes, layout) & EventBlocks::kReportBit) != 0;
    // A type with an enable byte needs both the byte and the report bit; the others depend on the
    // bit alone.
    return layout.enableAt < 0 ? bit : bit && EventBlocks::Enable(block.bytes, layout) != 0;
}

void CollectExtendedEnable(ExceptionConfigExBlock& block, const ExceptionConfigExBlock& loaded, int type, bool checked)
{
    const EventBlocks::EventPartLayout layout = ExtendedLayout(type);
    if (layout.bitsAt < 0)
        return;
    const std::uint32_t bits = EventBlocks::Bits(block.bytes, layout);
    if (layout.enableAt < 0) {
        EventBlocks::SetBits(block.bytes, layout,
                             checked ? bits | EventBlocks::kReportBit : bits & ~EventBlocks::kReportBit);
        return;
    }
    if (checked) {
        EventBlocks::SetEnable(block.bytes, layout, 1);
        EventBlocks::SetBits(block.bytes, layout, bits | EventBlocks::kReportBit);
        return;
    }
    const std::uint8_t loadedEnable = EventBlocks::Enable(loaded.bytes, layout);
    const std::uint32_t loadedBit = EventBlocks::Bits(loaded.bytes, layout) & EventBlocks::kReportBit;
    // Unchecking writes a real "off" only if the loaded block showed enabled. Otherwise the loaded
    // byte and bit come back, so checking and unchecking again leaves no change to save. With byte
    // 1 and a clear bit loaded, a check sets the bit, and an uncheck returns to byte 1 with the
    // bit clear.
    if (loadedEnable != 0 && loadedBit != 0) {
        EventBlocks::SetEnable(block.bytes, layout, 0);
        EventBlocks::SetBits(block.bytes, layout, bits & ~EventBlocks::kReportBit);
    } else {
        EventBlocks::SetEnable(block.bytes, layout, loadedEnable);
        EventBlocks::SetBits(block.bytes, layout, (bits & ~EventBlocks::kReportBit) | loadedBit);
    }
}

// Must name just the types whose ExtendedLayout has a schedule offset, since both schedule
// functions pass that layout on.
bool HasArmSchedule(int type) { return type == kTemperatureType || type == kHotPlugType; }

OrkaGUIToolkit::ScheduleTemplate ArmScheduleOf(const ExceptionConfigExBlock& block, int type)
{
    if (!HasArmSchedule(type))
        return {};
    return EventBlocks::WeekOf(block.bytes, ExtendedLayout(type), nullptr, kScheduleSegmentType);
}

void PutArmSchedule(ExceptionConfigExBlock& block, int type, const OrkaGUIToolkit::ScheduleTemplate& week)
{
    if (HasArmSchedule(type))
        EventBlocks::PutWeek(block.bytes, ExtendedLayout(type), nullptr, week);
}

int UpperLimit(const ExceptionConfigExBlock& block) { return I32At(block.bytes, kUpperLimitAt); }

int LowerLimit(const ExceptionConfigExBlock& block) { return I32At(block.bytes, kLowerLimitAt); }

void SetLimits(ExceptionConfigExBlock& block, int upper, int lower)
{
    PutI32(block.bytes, kUpperLimitAt, upper);
    PutI32(block.bytes, kLowerLimitAt, lower);
}

std::optional<int> LimitFromText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Rounded to a millionth first: 12.34 * 100 is 1233.9999... in binary and
    // must stay 1234, so that a shown limit reads back as it was stored.
    const double hundredths = std::trunc(std::round(value * 100.0 * 1e6) / 1e6);
    // Far out of range stays out of range without overflowing the int.
    if (hundredths > 1e9)
        return 1000000000;
    if (hundredths < -1e9)
        return -1000000000;
    return static_cast<int>(hundredths);
}

QString LimitText(int hundredths) { return QString::asprintf("%.2lf", hundredths / 100.0); }

LimitCheck CheckLimits(const QString& maxText, const QString& minText)
{
    const std::optional<int> max = LimitFromText(maxText);
    // Empty or unreadable text is reported as out of range. The maximum is judged first, so when
    // both texts are bad only the maximum is reported.
    if (!max || *max > kLimitHighest || *max < kLimitLowest)
        return LimitCheck::MaxOutOfRange;
    const std::optional<int> min = LimitFromText(minText);
    if (!min || *min > kLimitHighest || *min < kLimitLowest)
        return LimitCheck::MinOutOfRange;
    // Equal limits are accepted.
    if (*min > *max)
        return LimitCheck::MinAboveMax;
    return LimitCheck::Ok;
}

void CopyClassicEnable(ExceptionConfigBlock& target, const ExceptionConfigBlock& source)
{
    for (int type = 0; type < ExceptionConfigBlock::kTypes; ++type) {
        const EventBlocks::EventPartLayout layout = ClassicLayout(type);
        const std::uint32_t bit = EventBlocks::Bits(source.bytes, layout) & EventBlocks::kReportBit;
        // Only the report bit is replaced; the target's other bits and its alarm outputs stay its
        // own.
        EventBlocks::SetBits(target.bytes, layout,
                             (EventBlocks::Bits(target.bytes, layout) & ~EventBlocks::kReportBit) | bit);
    }
}

QString CopyHiddenKindPattern(int category)
{
    // Each listed category leaves out one of the kinds 8, 9, 10, 11 and 17, the one that stays
    // visible: category 0 keeps 8, and category 5 keeps 10. Kind 18 is hidden in every case.
    switch (category) {
    case 0:
        return QStringLiteral("18|9|10|11|17");
    case 1:
        return QStringLiteral("18|8|10|11|17");
    case 2:
        return QStringLiteral("18|8|10|11|9");
    case 5:
        return QStringLiteral("18|8|9|11|17");
    case 6:
        return QStringLiteral("18|8|10|9|17");
    default:
        return QStringLiteral("18");
    }
}

int CopyIdRole(int category) { return category == 2 ? 527 : 482; }

} // namespace DeviceException

void ResetBlocks(DeviceExceptionState& state)
{
    state.device.Reset();
    state.classic = ExceptionConfigBlock();
    state.classicLoaded = state.classic;
    state.extendedBlock = ExceptionConfigExBlock();
    state.extendedLoaded = state.extendedBlock;
    state.blockRead = false;
    state.capabilityPresent = false;
    state.capabilityTypes.clear();
    state.linkage.clear();
    // The list is indexed by exception type, so it needs a record for each type, even those the
    // device does not report.
    for (int t = 0; t < DeviceException::kClientTypes; ++t)
        state.linkage.append(EventBlocks::FreshClientLinkage());
    state.linkageLoaded = state.linkage;
}

bool BlockChanged(const DeviceExceptionState& state)
{
    // Only the block in the format in use is compared, so the other one cannot mark the page as
    // modified.
    return state.extended ? state.extendedBlock != state.extendedLoaded : state.classic != state.classicLoaded;
}

bool IsModified(const DeviceExceptionState& state)
{
    return BlockChanged(state) || !state.copyTargetIDs.isEmpty() || state.linkage != state.linkageLoaded;
}

void CommitLoaded(DeviceExceptionState& state)
{
    if (state.extended)
        state.extendedLoaded = state.extendedBlock;
    else
        state.classicLoaded = state.classic;
    state.linkageLoaded = state.linkage;
}

void CommitStanding(DeviceExceptionState& state, bool blockStands, bool linkageStands)
{
    // Both formats are committed without looking at state.extended, because RestoreLoaded also
    // restores both.
    if (blockStands) {
        state.extendedLoaded = state.extendedBlock;
        state.classicLoaded = state.classic;
    }
    if (linkageStands)
        state.linkageLoaded = state.linkage;
    // Has to follow the commits above, as it throws away the edits that did not stand and the copy
    // targets.
    RestoreLoaded(state);
}

void RestoreLoaded(DeviceExceptionState& state)
{
    state.classic = state.classicLoaded;
    state.extendedBlock = state.extendedLoaded;
    state.linkage = state.linkageLoaded;
    // A waiting target alone makes IsModified true, so the list must be emptied for the page to
    // count as unchanged.
    state.copyTargetIDs.clear();
}
