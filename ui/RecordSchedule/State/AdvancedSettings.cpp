/*
 * Converts between the raw parameter blocks of a device and the plain values that a record dialog
 * and a snapshot dialog show. The Read functions lift fixed offsets into a struct, and the Write
 * functions touch only their own offsets, so the rest of a block keeps its bytes. No state is held
 * between calls. The block functions take no size, so the caller must pass blocks that reach the
 * highest offset used.
 */
#include "ui/RecordSchedule/State/AdvancedSettings.h"

#include <algorithm>
#include <cstring>

namespace AdvancedSettings {

namespace {

// Copies the bytes because p + at need not be aligned; the value is in the host's byte order.
std::uint32_t U32(const std::uint8_t* p, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}
std::uint16_t U16(const std::uint8_t* p, int at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, p + at, 2);
    return v;
}
void PutU32(std::uint8_t* p, int at, std::uint32_t v) { std::memcpy(p + at, &v, 4); }
void PutU16(std::uint8_t* p, int at, std::uint16_t v) { std::memcpy(p + at, &v, 2); }

// An answer is an 8-byte head and then lists of fixed size. A list has 40 bytes of its own and 256
// nodes of 52 bytes, 40 + 13312 = 13352; 12 lists after the head make 160232, which is
// kAbilityAnswerSize.
constexpr int kListHead = 8;
constexpr int kListSize = 13352;
constexpr int kMaxLists = 12;
constexpr int kNodeCountOffset = 36;
constexpr int kNodesOffset = 40;
constexpr int kNodeSize = 52;
constexpr int kMaxNodes = 256;
constexpr int kDescriptionWidth = 32;

} // namespace

std::vector<Choice> PreRecordChoices(bool withNoLimit)
{
    std::vector<Choice> choices = {{"No PreRecord", 0}, {"5s", 1},  {"10s", 2}, {"15s", 3},
                                   {"20s", 4},          {"25s", 5}, {"30s", 6}};
    if (withNoLimit)
        choices.push_back({"No Limit", 7});
    return choices;
}

std::vector<Choice> PostRecordChoices()
{
    return {{"5s", 0}, {"10s", 1}, {"30s", 2}, {"1m", 3}, {"2m", 4}, {"5m", 5}, {"10m", 6}};
}

std::vector<Choice> NoYesChoices() { return {{"No", 0}, {"Yes", 1}}; }

RecordFields ReadRecordFields(const std::uint8_t* record, const std::uint8_t* extension)
{
    RecordFields f;
    f.postRecord = static_cast<int>(U32(record, kPostRecordOffset));
    f.preRecord = static_cast<int>(U32(record, kPreRecordOffset));
    f.duration = U32(record, kDurationOffset);
    f.redundant = record[kRedundantOffset];
    f.audio = record[kAudioOffset];
    // Without an extension block this reads as 0, just like a stored 0.
    f.cabac = extension != nullptr ? extension[kCabacOffset] : 0;
    return f;
}

void WriteRecordFields(const RecordFields& f, bool encoder, std::uint8_t* record, std::uint8_t* extension)
{
    PutU32(record, kPostRecordOffset, static_cast<std::uint32_t>(f.postRecord));
    PutU32(record, kPreRecordOffset, static_cast<std::uint32_t>(f.preRecord));
    PutU32(record, kDurationOffset, f.duration);
    // For a non-encoder the CABAC byte also stays as it was, even when an extension is given.
    if (!encoder)
        return;
    record[kRedundantOffset] = static_cast<std::uint8_t>(f.redundant);
    record[kAudioOffset] = static_cast<std::uint8_t>(f.audio);
    if (extension != nullptr)
        extension[kCabacOffset] = static_cast<std::uint8_t>(f.cabac);
}

std::optional<std::uint32_t> ParseDuration(const QString& text)
{
    bool ok = false;
    // toUShort fails on empty text and on numbers above 65535, so the range check has only 61 to
    // 65535 left to refuse: " 60" gives 60, "61" gives none.
    const ushort value = text.trimmed().toUShort(&ok, 10);
    if (!ok || value > kMaxDuration)
        return std::nullopt;
    return value;
}

SnapshotFields ReadSnapshotFields(const std::uint8_t* b)
{
    SnapshotFields f;
    f.continuousResolution = U16(b, kContinuousResolution);
    f.continuousQuality = U16(b, kContinuousQuality);
    f.continuousInterval = U32(b, kContinuousInterval);
    f.eventResolution = U16(b, kEventResolution);
    f.eventQuality = U16(b, kEventQuality);
    f.eventInterval = U32(b, kEventInterval);
    f.count = b[kCaptureCount];
    return f;
}

void WriteSnapshotFields(const SnapshotFields& f, std::uint8_t* b)
{
    PutU16(b, kContinuousResolution, static_cast<std::uint16_t>(f.continuousResolution));
    PutU16(b, kContinuousQuality, static_cast<std::uint16_t>(f.continuousQuality));
    PutU32(b, kContinuousInterval, f.continuousInterval);
    PutU16(b, kEventResolution, static_cast<std::uint16_t>(f.eventResolution));
    PutU16(b, kEventQuality, static_cast<std::uint16_t>(f.eventQuality));
    PutU32(b, kEventInterval, f.eventInterval);
    b[kCaptureCount] = static_cast<std::uint8_t>(f.count);
    PutU32(b, 0, kSnapshotSize);
}

int QualityToRank(int quality)
{
    switch (quality) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 3;
    }
}

// Not a full inverse of QualityToRank: quality 0 gives rank 3 and comes back as 0, but quality 5
// also gives rank 3 and comes back as 0.
int RankToQuality(int rank)
{
    switch (rank) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

IntervalParts IntervalOf(int code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return {code, 1};
    case 6:
        return {10, 2};
    case 7:
        return {30, 2};
    case 8:
        return {1, 3};
    case 9:
        return {12, 3};
    case 10:
        return {24, 3};
    // A code outside 1 to 10 is handed back as the number with unit 0, so the caller can still
    // show it.
    default:
        return {code, 0};
    }
}

bool InRange(long long value, int minimum, int maximum) { return value >= minimum && value <= maximum; }

std::vector<std::pair<int, QByteArray>> ParseResolutionAbility(const std::uint8_t* answer, int size)
{
    std::vector<std::pair<int, QByteArray>> resolutions;
    if (answer == nullptr || size < kListHead)
        return resolutions;
    const int lists = static_cast<int>(std::min<std::uint32_t>(U32(answer, 4), kMaxLists));
    for (int l = 0; l < lists; ++l) {
        const long long list = kListHead + static_cast<long long>(l) * kListSize;
        // The type and the node count both lie in the list's first 40 bytes, so this check covers
        // both reads. Later lists lie further on, so the loop can end here.
        if (list + kNodesOffset > size)
            break;
        if (U32(answer, static_cast<int>(list)) != 1)
            continue;
        const int nodes = static_cast<int>(
            std::min<std::uint32_t>(U32(answer, static_cast<int>(list) + kNodeCountOffset), kMaxNodes));
        for (int n = 0; n < nodes; ++n) {
            const long long node = list + kNodesOffset + static_cast<long long>(n) * kNodeSize;
            if (node + 4 + kDescriptionWidth > size)
                break;
            const char* text = reinterpret_cast<const char*>(answer + node + 4);
            // A description that fills all 32 bytes has no terminating zero, so its length is
            // bounded by the width.
            resolutions.emplace_back(static_cast<int>(U32(answer, static_cast<int>(node))),
                                     QByteArray(text, static_cast<int>(strnlen(text, kDescriptionWidth))));
        }
    }
    return resolutions;
}

std::vector<std::pair<int, QString>> FallbackResolutions()
{
    return {{1, QStringLiteral("QCIF")}, {0, QStringLiteral("CIF")}, {2, QStringLiteral("4CIF")}};
}

} // namespace AdvancedSettings
