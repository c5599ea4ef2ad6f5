/*
 * Fetches and reads the fish-eye abilities of a channel. GetFishEyeAbility builds a request from
 * the channel and an optional section name and passes it to GetAbility. Parse takes the answer
 * apart; the display modes lie deepest, reached from ChipCorrect through DisplayMode to a list of
 * entries.
 */
#include "CapabilitySet/FishEyeAbility.h"

#include "CapabilitySet/private/ParseToSDK.h"
#include "VexNetSDK/VexNetSDK.h"

namespace CapabilitySet {

void DisplayModeEntry::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Unsigned("id", id);
    r.Text("mountMode", mountMode);
    r.OptionNumbers("mode", mode);
}

void DisplayMode::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // The element may occur more than once, so its records are gathered in a vector.
    r.Entries("DisplayModeEntry", entries);
}

void ChipCorrect::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Section("DisplayMode", displayMode);
}

void MotionDetectTrack::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Options("trackMode", trackMode);
}

FishEyeAbility::FishEyeAbility(const std::string& xml) { Parse(xml); }

void FishEyeAbility::Parse(const std::string& xml)
{
    CAnswerDocument doc(xml, "FishEyeAbility", CAPABILITY_LOG_SITE);
    if (!doc.Usable())
        return;
    CSectionReader r(doc.FirstChild(), present);
    r.Unsigned("channelNO", channelNO);
    // Correction and mount choices stay as words, with no code table applied.
    r.Options("correctMode", correctMode);
    r.Options("mountType", mountType);
    r.Section("ChipCorrect", chipCorrect);
    r.Section("MotionDetectTrack", motionDetectTrack);
}

bool FishEyeAbility::GetFishEyeAbility(FishEyeAbility& ability, unsigned int& error, const int userID,
                                       const unsigned int channel, const std::string& name)
{
    static const AbilityKind kind = {
        VEX_FISHEYE_ABILITY,
        16384,
        16384,
        16384000,
        "[rwd]failure to CCapabilityApp::GetFishEyeAbility, userID = [%d], error code = [%d]",
        "[rwd]failure to CCapabilityApp::GetFishEyeAbility, userID = [%d], error code = [%d]",
        "Failure to CCapabilityApp::GetFishEyeAbility, userID = [%d], error code = [%d]",
    };
    // The request is named FishEyeIPCAbility while Parse opens the answer as FishEyeAbility, so
    // the two strings are not interchangeable. When a section name is given, a part that is not
    // present may simply not have been asked for.
    const std::string request = ChannelRequest("FishEyeIPCAbility", "channelNO", static_cast<int>(channel), name);
    return GetAbility(ability, error, kind, userID, &request, CAPABILITY_LOG_SITE);
}

} // namespace CapabilitySet
