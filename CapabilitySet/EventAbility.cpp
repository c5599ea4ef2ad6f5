/*
 * Requests the event abilities of one channel and turns the XML answer into codes, flags and
 * ranges. GetEventAbility puts the channel into the request and leaves the exchange to GetAbility.
 * Parse reads the channel number and then five sections, in which exception and pulse words become
 * codes through the two tables below. No login ID reaches the section parsers, so handle types are
 * converted from the device's words alone.
 */
#include "CapabilitySet/EventAbility.h"

#include "CapabilitySet/private/ParseToSDK.h"
#include "VexNetSDK/VexNetSDK.h"

namespace CapabilitySet {

namespace {

// The largest unsigned value, 4294967295 with a 32-bit int. It is also the default of alarmTime
// and channelNO, so a missing element and one holding -1 look the same.
const unsigned int kNoValue = static_cast<unsigned int>(-1);

const WordCode kExceptionTypes[] = {
    {"diskFull", 0},      {"diskError", 1}, {"nicBroken", 2},        {"ipConflict", 3}, {"illAccess", 4},
    {"videoMismatch", 5}, {"badVideo", 6},  {"recordingFailure", 7}, {"raid", 8},       {"resolutionMismatch", 9},
};

// The codes number the choices and are not durations: 120 becomes 4 and manual becomes 7.
const WordCode kPulseDurations[] = {
    {"5", 0}, {"10", 1}, {"30", 2}, {"60", 3}, {"120", 4}, {"300", 5}, {"600", 6}, {"manual", 7},
};

// "alarmTime" counts only when it holds a value other than -1.
void ReadAlarmTime(CSectionReader& r, unsigned int& alarmTime)
{
    if (_xmlNode* node = r.Take("alarmTime")) {
        alarmTime = ReadUnsigned(node);
        // Zero is a real value here and marks the section.
        if (alarmTime != kNoValue)
            r.Mark();
    }
}

void ReadHandleTypes(CSectionReader& r, std::vector<AlarmHandleType::HandleType>& handleTypes)
{
    OptElement<std::string> options;
    // With -1 the basic capability is not consulted, so FTP upload is not added on its account,
    // unlike in the alarm ability.
    if (r.Options("alarmHandleType", options))
        ConvertHandleTypeFromXmlStr(handleTypes, options, -1);
}

// An options element whose first word switches a feature on.
void ReadEnableOption(CSectionReader& r, const char* name, bool& enabled)
{
    OptElement<std::string> options;
    // The first word decides, so true followed by false switches the feature on. front() needs a
    // word to be there, so this relies on Options returning true only for a list that is not
    // empty.
    if (r.Options(name, options))
        enabled = options.values.front() == "true";
}

} // namespace

void ExceptionAlarm::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    OptElement<std::string> options;
    // The words diskFull and raid, for example, become 0 and 8.
    if (r.Options("exceptionType", options))
        AppendWordCodes(exceptionTypes, options.values, kExceptionTypes, "ExceptionType", CAPABILITY_LOG_SITE);
    ReadHandleTypes(r, handleTypes);
}

void AlarmIn::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    ReadAlarmTime(r, alarmTime);
    ReadHandleTypes(r, handleTypes);
}

void AlarmOut::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    ReadAlarmTime(r, alarmTime);
    OptElement<std::string> options;
    if (r.Options("pulseDuration", options))
        AppendWordCodes(pulseDurations, options.values, kPulseDurations, "PulseDuration", CAPABILITY_LOG_SITE);
}

void FaceDetection::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    ReadEnableOption(r, "detectFaceEnable", detectFaceEnable);
    r.Range("detectFaceSensitive", detectFaceSensitive);
    ReadHandleTypes(r, handleTypes);
}

void Track::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    ReadEnableOption(r, "trackEnable", trackEnable);
    r.EnabledChild("ManualTrace", manualTrace);
}

EventAbility::EventAbility(const std::string& xml) { Parse(xml); }

void EventAbility::Parse(const std::string& xml)
{
    CAnswerDocument doc(xml, "EventAbility", CAPABILITY_LOG_SITE);
    if (!doc.Usable())
        return;
    CSectionReader r(doc.FirstChild(), present);
    if (_xmlNode* node = r.Take("channelNO")) {
        channelNO = ReadUnsigned(node);
        // A channel number other than -1 is enough to make the whole record present, even when no
        // section follows.
        if (channelNO != kNoValue)
            r.Mark();
    }
    r.Section("ExceptionAlarm", exceptionAlarm);
    r.Section("AlarmIn", alarmIn);
    r.Section("AlarmOut", alarmOut);
    r.Section("FaceDetection", faceDetection);
    r.Section("Track", track);
}

bool EventAbility::GetEventAbility(EventAbility& ability, unsigned int& error, const int userID,
                                   const unsigned int channel)
{
    static const AbilityKind kind = {
        VEX_DEVICE_ABILITY_INFO,
        8192,
        8192,
        81920,
        "[RWD]failure to CCapabilityApp::GetEventAbility, userID = [%d], error code = [%d]",
        "[RWD]failure to CCapabilityApp::GetEventAbility, userID = [%d], error code = [%d]",
        "failure to CCapabilityApp::GetEventAbility, userID = [%d], error code = [%d]",
    };
    const std::string request = ChannelRequest("EventAbility", "channelNO", static_cast<int>(channel));
    return GetAbility(ability, error, kind, userID, &request, CAPABILITY_LOG_SITE);
}

} // namespace CapabilitySet
