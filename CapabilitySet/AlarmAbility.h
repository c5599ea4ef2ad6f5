#pragma once
// Per-channel auxiliary alarm capability: PIR, wireless and call-help alarms.
//
// The handle-type lists consult the device's basic capability when a login ID
// is given, so the login ID of the request travels with the parse as an
// argument (never through shared state).
#include "CapabilitySet/AbilityElements.h"

namespace CapabilitySet {

struct PIRAlarm
{
    bool present = false;
    bool enabled = false;
    std::vector<AlarmHandleType::HandleType> handleTypes;
    void Parse(struct _xmlNode* node, int userID = -1);
};

struct WirelessAlarm
{
    bool present = false;
    bool enabled = false;
    RangeElement wirelessAlarmID;
    std::vector<AlarmHandleType::HandleType> handleTypes;
    void Parse(struct _xmlNode* node, int userID = -1);
};

struct CallHelpAlarm
{
    bool present = false;
    bool enabled = false;
    std::vector<AlarmHandleType::HandleType> handleTypes;
    void Parse(struct _xmlNode* node, int userID = -1);
};

struct AlarmChannelEntry
{
    bool present = false;
    unsigned int channelID = 0;
    PIRAlarm pirAlarm;
    WirelessAlarm wirelessAlarm;
    CallHelpAlarm callHelpAlarm;
    void Parse(struct _xmlNode* node, int userID = -1);
};

struct AlarmAbility
{
    bool present = false;
    AlarmChannelEntry channelEntry;

    AlarmAbility() = default;
    // Parses without a login ID: no basic-capability look-up.
    AlarmAbility(const std::string& xml);

    void Parse(const std::string& xml, int userID = -1);

    // False with error 23 also when the answer yields no alarm section.
    static bool GetAlarmAbility(AlarmAbility& ability, unsigned int& error, const int userID,
                                const unsigned int channel);
};

} // namespace CapabilitySet
