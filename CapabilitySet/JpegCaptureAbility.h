/*
 * Holds the parsed snapshot capability as a tree of plain structs, with JpegCaptureAbility at the
 * root, the manual and scheduled branches below it, and shared leaf types for resolutions, days
 * and time slots. Parsing goes down that tree, one Parse per level, and every struct carries its
 * own present flag. A default value alone proves nothing, so look at present before using the
 * other fields.
 */
#pragma once
// Snapshot capability of a channel: manual snapshot resolutions and the
// timing and event snapshot schedules.
#include "CapabilitySet/AbilityElements.h"

namespace CapabilitySet {

struct ResolutionEntry
{
    bool present = false;
    std::string resolutionName;
    // Starts at 0, which may also be a real index; present tells the two apart.
    int index = 0;
    void Parse(struct _xmlNode* node);
};

// Has no Parse of its own, so the code that fills range or options must set present too. TimingCap
// and EventCap both embed it.
struct IntervalElement
{
    bool present = false;
    RangeElement range;
    OptElement<int> options;
};

struct DayCapture
{
    bool present = false;
    std::vector<CaptureType::Type> captureTypes;
    void Parse(struct _xmlNode* node);
};

struct TimeSlotCapture
{
    bool present = false;
    int slotNum = 0;
    std::vector<CaptureType::Type> captureTypes;
    void Parse(struct _xmlNode* node);
};

struct ManualCapture
{
    bool present = false;
    std::vector<ResolutionEntry> resolutionEntries;
    void Parse(struct _xmlNode* node);
};

struct TimingCap
{
    bool present = false;
    bool hasCaptureParam = false;  // resolutions, interval
    bool hasScheduleParam = false; // duration, days, time slots
    std::vector<ResolutionEntry> resolutionEntries;
    std::string intervalUnit;
    IntervalElement interval;
    RangeElement recorderDuration;
    DayCapture dayCapture;
    TimeSlotCapture timeSlot;
    // Holidays reuse the weekday types, so a change to DayCapture or TimeSlotCapture affects both
    // schedules.
    DayCapture holidayDay;
    TimeSlotCapture holidayTimeSlot;
    void Parse(struct _xmlNode* node);
};

struct EventCap
{
    bool present = false;
    std::vector<int> eventTypes; // 0 motion, 1 hide, 2 loss, 3 PIR, 4 wireless, 5 callhelp
    std::vector<ResolutionEntry> resolutionEntries;
    std::string intervalUnit;
    IntervalElement interval;
    RangeElement capTimes;
    OptElement<int> eventCapChan;
    OptElement<int> alarmInCapChan;
    void Parse(struct _xmlNode* node);
};

struct SchedCapture
{
    bool present = false;
    bool hasCaptureParam = false;
    bool hasScheduleParam = false;
    TimingCap timingCap;
    EventCap eventCap;
    void Parse(struct _xmlNode* node);
};

struct JpegCaptureAbility
{
    bool present = false;
    // Starts at -1, so channel 0 cannot be mistaken for an unread number.
    int channelNO = -1;
    ManualCapture manualCapture;
    SchedCapture schedCapture;

    // Must be spelled out, because declaring the constructor from XML suppresses the implicit
    // default one.
    JpegCaptureAbility() = default;
    JpegCaptureAbility(const std::string& xml);

    void Parse(const std::string& xml);

    // `name`, when not empty, asks for that one section only.
    static bool GetJpegCaptureAbility(JpegCaptureAbility& ability, unsigned int& error, int userID, int channel,
                                      const std::string& name);
};

} // namespace CapabilitySet
