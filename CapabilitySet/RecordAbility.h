/*
 * Stores the record and playback capability as nested value structs, from RecordAbility through
 * PlayBack to the conversion and analytics sections. Parsing runs from the outside in, and each
 * struct keeps a present flag beside its data. Numbers and flags start from defaults that can also
 * be real values, so present must be read together with them. The structs own their data, so they
 * stay valid after the XML document is freed.
 */
#pragma once
// Device-wide record and playback capability, with the line-crossing and
// intrusion analytics.
#include "CapabilitySet/AbilityElements.h"

namespace CapabilitySet {

// Offers the bitrate either as bounds or as a list of values. Check range.present and
// rangeList.present to see which form arrived; present is true when one of them is.
struct VideoBitrate
{
    bool present = false;
    RangeElement range;
    RangeList rangeList;
    void Parse(struct _xmlNode* node);
};

struct VideoResolutionEntry
{
    bool present = false;
    // Starts at the largest unsigned value, because 0 could be a real index.
    unsigned int Index = static_cast<unsigned int>(-1);
    std::string Name;
    std::string Resolution;
    std::vector<int> VideoFrameRate;
    std::vector<int> VideoFrameRateN;
    VideoBitrate videoBitrate;
    void Parse(struct _xmlNode* node);
};

struct PlayConvert
{
    bool present = false;
    RangeList VideoEncodeType;
    RangeList VideoEncodeEfficiency;
    // False means either a stated 0 or that nothing readable was sent.
    bool VideoCabac = false;
    std::vector<VideoResolutionEntry> videoResolutionList;
    RangeList IntervalBPFrame;
    unsigned int EFrame = 0;
    void Parse(struct _xmlNode* node);
};

// One line of TraversingVirtualPlane, with the directions kept as numeric codes instead of the
// words of the answer.
struct AlertLineOfRA
{
    bool present = false;
    int id = 0;
    std::vector<unsigned int> crossDirections; // 0 bothway, 1 leftToRight, 2 rightToLeft
    RangeElement sensitivityLevel;
    void Parse(struct _xmlNode* node);
};

struct TraversingVirtualPlane
{
    bool present = false;
    // A number stated by the answer, separate from alertLines.size(); the two may differ.
    unsigned int alertlineNum = 0;
    std::vector<AlertLineOfRA> alertLines;
    std::vector<AlarmHandleType::HandleType> handleTypes;
    void Parse(struct _xmlNode* node);
};

struct IntrusionRegion
{
    bool present = false;
    int id = 0;
    RangeElement regionNum;
    RangeElement duration;
    RangeElement sensitivityLevel;
    RangeElement rate;
    void Parse(struct _xmlNode* node);
};

struct FieldDetection
{
    bool present = false;
    unsigned int intrusiongionNum = 0;
    std::vector<IntrusionRegion> intrusionRegions;
    // Filled from the answer only; the FTP upload fallback of the basic capability is not applied
    // here.
    std::vector<AlarmHandleType::HandleType> handleTypes;
    void Parse(struct _xmlNode* node);
};

// The flags at this level stay false both when the device says false and when it leaves the
// element out.
struct PlayBack
{
    bool present = false;
    RangeElement controlSpeed;
    bool playBackReverseByName = false;
    bool playBackReverseByTime = false;
    bool playbackBackupRecordAbility = false;
    bool supportInvalidChannelPlaybackByName = false;
    bool supportInvalidChannelPlaybackByTime = false;
    PlayConvert playConvert;
    TraversingVirtualPlane traversingVirtualPlane;
    FieldDetection fieldDetection;
    void Parse(struct _xmlNode* node);
};

struct RecordAbility
{
    bool present = false;
    bool Label = false;
    bool CmdTriggerRecord = false;
    bool PackRecord = false;
    unsigned int RecordScheduleNum = 0;
    bool MonthlyDistribution = false;
    bool monthlyDistributionAndRecodeType = false;
    bool DailyDistribution = false;
    bool findWithATMCond = false;
    PlayBack playBack;

    // Lets a caller create an empty object first and hand it to GetRecordAbility to be filled.
    RecordAbility() = default;
    RecordAbility(const std::string& xml);

    // Returns early on an unusable text and does not reset the fields, so parse into a fresh
    // object.
    void Parse(const std::string& xml);

    static bool GetRecordAbility(RecordAbility& ability, unsigned int& error, const int userID);
};

} // namespace CapabilitySet
