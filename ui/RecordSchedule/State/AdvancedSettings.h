#pragma once

// The rules of the advanced record and snapshot dialogs: the value lists
// with their codes, the fields they read and write, the quality ranks, the
// interval texts, the checks of the snapshot dialog's OK, and the capture
// resolutions of a device's 1026 ability answer.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace AdvancedSettings {

// One entry of a list: its (untranslated) text and the code stored for it.
struct Choice
{
    const char* text;
    int code;
};

// Pre-record: "No PreRecord" 0 .. "30s" 6, "No Limit" 7 (left out of the short list).
std::vector<Choice> PreRecordChoices(bool withNoLimit);
// Post-record: "5s" 0 .. "10m" 6.
std::vector<Choice> PostRecordChoices();
// "No" 0, "Yes" 1.
std::vector<Choice> NoYesChoices();

// Record block fields (offsets in the 508-byte record parameters).
constexpr int kPostRecordOffset = 484;
constexpr int kPreRecordOffset = 488;
constexpr int kDurationOffset = 492;
constexpr int kRedundantOffset = 496;
constexpr int kAudioOffset = 497;
constexpr int kMaxDuration = 60;
// Record extension: CABAC at 4.
constexpr int kCabacOffset = 4;

// What the advanced record dialog shows and writes back.
struct RecordFields
{
    int preRecord = 0;
    int postRecord = 0;
    std::uint32_t duration = 0;
    int redundant = 0;
    int audio = 0;
    int cabac = 0;
};
RecordFields ReadRecordFields(const std::uint8_t* record, const std::uint8_t* extension);
// Writes the fields; the redundant and audio bytes only when `encoder`.
void WriteRecordFields(const RecordFields& fields, bool encoder, std::uint8_t* record, std::uint8_t* extension);
// The duration field's text as a number of 0 to kMaxDuration; none when empty,
// unreadable or out of that range.
std::optional<std::uint32_t> ParseDuration(const QString& text);

// Snapshot picture block fields.
constexpr int kSnapshotSize = 1840;
constexpr int kContinuousResolution = 4;
constexpr int kContinuousQuality = 6;
constexpr int kContinuousInterval = 8;
constexpr int kEventResolution = 24;
constexpr int kEventQuality = 26;
constexpr int kEventInterval = 28;
constexpr int kCaptureCount = 1760;

struct SnapshotFields
{
    int continuousResolution = 0;
    int continuousQuality = 0;
    std::uint32_t continuousInterval = 0;
    int eventResolution = 0;
    int eventQuality = 0;
    std::uint32_t eventInterval = 0;
    int count = 0;
};
SnapshotFields ReadSnapshotFields(const std::uint8_t* block);
// Writes the fields and the block size 1840.
void WriteSnapshotFields(const SnapshotFields& fields, std::uint8_t* block);

// Quality 0 best: rank 3; 1: 2; 2: 1; 3 or more: 3.
int QualityToRank(int quality);
// Rank 1: quality 2; 2: 1; any other: 0.
int RankToQuality(int rank);

// An interval option code's number and unit kind (0 none, 1 seconds,
// 2 minutes, 3 hours).
struct IntervalParts
{
    int number = 0;
    int unit = 0;
};
IntervalParts IntervalOf(int code);

// A typed value checked against its range; false when outside.
bool InRange(long long value, int minimum, int maximum);

// The capture resolutions of a 1026 ability answer: every node of every
// list of type 1, (value, 32-byte GBK description). At most 12 lists and
// 256 nodes a list are read, never past `size` bytes.
std::vector<std::pair<int, QByteArray>> ParseResolutionAbility(const std::uint8_t* answer, int size);
// The resolutions used when the device cannot be asked.
std::vector<std::pair<int, QString>> FallbackResolutions();
constexpr int kAbilityAnswerSize = 160232;

} // namespace AdvancedSettings
