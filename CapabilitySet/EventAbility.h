/*
 * Declares the records for one channel's event abilities: a top record holding five section
 * records by value, each with its own present flag and Parse. The alarm times and the channel
 * number start at -1, so a reported 0 stays distinct from a missing value.
 */
#pragma once
// Per-channel device event capability: exceptions, alarm input and output,
// face detection and tracking.
#include "CapabilitySet/AbilityElements.h"

namespace CapabilitySet {

struct ExceptionAlarm
{
    bool present = false;
    std::vector<unsigned int> exceptionTypes; // 0 diskFull .. 9 resolutionMismatch
    // A list of separate enum values, not one combined mask: 1 and 8 stay two entries instead of
    // becoming 9.
    std::vector<AlarmHandleType::HandleType> handleTypes;
    void Parse(struct _xmlNode* node);
};

struct AlarmIn
{
    bool present = false;
    unsigned int alarmTime = static_cast<unsigned int>(-1);
    std::vector<AlarmHandleType::HandleType> handleTypes;
    void Parse(struct _xmlNode* node);
};

struct AlarmOut
{
    bool present = false;
    unsigned int alarmTime = static_cast<unsigned int>(-1);
    std::vector<unsigned int> pulseDurations; // 0 "5" .. 6 "600", 7 "manual"
    void Parse(struct _xmlNode* node);
};

struct FaceDetection
{
    bool present = false;
    bool detectFaceEnable = false;
    RangeElement detectFaceSensitive;
    std::vector<AlarmHandleType::HandleType> handleTypes;
    void Parse(struct _xmlNode* node);
};

struct Track
{
    bool present = false;
    bool trackEnable = false;
    // Has its own present flag, so a missing element differs from a disabled one; trackEnable
    // cannot show that.
    EnabledFlag manualTrace;
    void Parse(struct _xmlNode* node);
};

struct EventAbility
{
    bool present = false;
    unsigned int channelNO = static_cast<unsigned int>(-1);
    ExceptionAlarm exceptionAlarm;
    AlarmIn alarmIn;
    AlarmOut alarmOut;
    FaceDetection faceDetection;
    Track track;

    EventAbility() = default;
    EventAbility(const std::string& xml);

    void Parse(const std::string& xml);

    static bool GetEventAbility(EventAbility& ability, unsigned int& error, const int userID,
                                const unsigned int channel);
};

} // namespace CapabilitySet
