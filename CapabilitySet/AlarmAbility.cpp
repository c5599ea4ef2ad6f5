/*
 * Asks a device for the auxiliary alarm abilities of one channel and turns the XML answer into an
 * AlarmAbility record. GetAlarmAbility builds the request, fetches the answer and hands it to
 * Parse, which goes down through channelEntry to the PIR, wireless and call-help sections. The
 * login ID travels down as an argument to the handle-type conversions. Presence travels back up: a
 * section that found something marks its parent, and a top record left unmarked becomes an error.
 */
#include "CapabilitySet/AlarmAbility.h"

#include "CapabilitySet/private/ParseToSDK.h"
#include "VexNetSDK/VexNetSDK.h"

namespace CapabilitySet {

namespace {

// An answer without any alarm section counts as not supported.
const unsigned int kNotSupported = VEX_NOSUPPORT;

// "enabled" switches on only with the single word true.
void ReadEnabled(CSectionReader& r, bool& enabled)
{
    OptElement<std::string> options;
    // The two words true and false together leave the feature off; without options the flag keeps
    // the value it had.
    if (r.Options("enabled", options))
        enabled = options.values.size() == 1 && options.values.front() == "true";
}

void ReadHandleTypes(CSectionReader& r, std::vector<AlarmHandleType::HandleType>& handleTypes, int userID)
{
    OptElement<std::string> options;
    if (r.Options("alarmHandleType", options))
        ConvertHandleTypeFromXmlStr(handleTypes, options, userID);
}

// Marks the caller's reader only when the child reports itself present, so an empty element does
// not make its parent count.
template <typename S>
void ReadAlarmSection(CSectionReader& r, const char* name, S& section, int userID)
{
    if (_xmlNode* node = r.Take(name)) {
        section.Parse(node->children, userID);
        if (section.present)
            r.Mark();
    }
}

} // namespace

void PIRAlarm::Parse(_xmlNode* node, int userID)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    ReadEnabled(r, enabled);
    ReadHandleTypes(r, handleTypes, userID);
}

void WirelessAlarm::Parse(_xmlNode* node, int userID)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    ReadEnabled(r, enabled);
    r.Range("wirelessAlarmID", wirelessAlarmID);
    ReadHandleTypes(r, handleTypes, userID);
}

void CallHelpAlarm::Parse(_xmlNode* node, int userID)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    ReadEnabled(r, enabled);
    ReadHandleTypes(r, handleTypes, userID);
}

void AlarmChannelEntry::Parse(_xmlNode* node, int userID)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // The channel number alone does not mark the entry: without one of the three alarms below it
    // stays not present.
    if (_xmlNode* id = r.Take("channelID"))
        channelID = ReadUnsigned(id);
    ReadAlarmSection(r, "PIRAlarm", pirAlarm, userID);
    ReadAlarmSection(r, "wirelessAlarm", wirelessAlarm, userID);
    ReadAlarmSection(r, "CallHelpAlarm", callHelpAlarm, userID);
}

AlarmAbility::AlarmAbility(const std::string& xml) { Parse(xml); }

void AlarmAbility::Parse(const std::string& xml, int userID)
{
    CAnswerDocument doc(xml, "AlarmAbility", CAPABILITY_LOG_SITE);
    if (!doc.Usable())
        return;
    CSectionReader r(doc.FirstChild(), present);
    ReadAlarmSection(r, "channelEntry", channelEntry, userID);
}

bool AlarmAbility::GetAlarmAbility(AlarmAbility& ability, unsigned int& error, const int userID,
                                   const unsigned int channel)
{
    // Only an answer that never fits is logged here; other SDK failures go
    // back to the caller through the error code alone.
    static const AbilityKind kind = {
        VEX_DEVICE_ALARM_ABILITY,
        8192,
        8192,
        81920,
        "[RWD]failure to CCapabilityApp::GetAlarmAbility, userID = [%d], error code = [%d]",
        nullptr,
        "failure to CCapabilityApp::GetAlarmAbility, userID = [%d], error code = [%d]",
    };
    // Parse leaves the members of a missing element as they were, so a blank record keeps an
    // earlier answer from showing through.
    ability = AlarmAbility();
    const std::string request = ChannelRequest("AlarmAbility", "channelID", static_cast<int>(channel));
    std::string answer;
    if (!RequestAbility(kind, userID, &request, answer, error, CAPABILITY_LOG_SITE))
        return false;
    ability.Parse(answer, userID);
    // The request itself succeeded at this point, so the error code has to be set by hand before
    // returning false.
    if (!ability.present) {
        error = kNotSupported;
        return false;
    }
    return true;
}

} // namespace CapabilitySet
