/*
 * Reads the picture capability of one channel into nested structs and builds the request for it.
 * GetVideoPicAbility puts the channel and an optional section name into the request and leaves the
 * exchange to GetAbility; Parse then checks the answer's root element and walks its sections.
 * Every nested Parse receives the first node inside its element and reads with a CSectionReader
 * that never goes back. The order of the calls is therefore part of the format, and new elements
 * must be added at the place where the answer carries them.
 */
#include "CapabilitySet/VideoPicAbility.h"

#include "CapabilitySet/private/ParseToSDK.h"
#include "VexNetSDK/VexNetSDK.h"

namespace CapabilitySet {

void OSD::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // The state is an enabled element inside ChannelName, not the text of ChannelName itself.
    r.EnabledChild("ChannelName", channelName);
    r.EnabledChild("Week", week);
    r.Options("OSDType", OSDType);
    // OptionNumbers turns the opt list into integers, so a text of 1,2,3 becomes three values, and
    // a piece without a number becomes 0.
    r.OptionNumbers("OSDAttrib", OSDAttrib);
    r.Options("OSDHourType", OSDHourType);
    r.Options("FontSize", FontSize);
}

void VideoFormat::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Unsigned("rowGranularity", rowGranularity);
    r.Unsigned("columnGranularity", columnGranularity);
}

void Grid::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // Both formats share one struct and one Parse; only the element name decides which member is
    // filled.
    r.Section("VideoFormatP", videoFormatP);
    r.Section("VideoFormatN", videoFormatN);
}

void MotionDetection::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Options("regionType", regionType);
    r.Section("Grid", grid);
    // Range needs both a min and a max attribute before the range counts as present.
    r.Range("sensitivityLevel", sensitivityLevel);
    r.Unsigned("alarmTime", alarmTime);
    // The words are kept as sent. Converting them to SDK codes is a separate step through
    // ConvertHandleTypeFromXmlStr.
    r.Options("alarmHandleType", alarmHandleType);
    r.OptionNumbers("trigAlarmOut", trigAlarmOut);
    r.OptionNumbers("trigRecordChan", trigRecordChan);
    r.Options("displayMotion", displayMotion);
}

void VILostDetection::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Unsigned("alarmTime", alarmTime);
    r.Options("alarmHandleType", alarmHandleType);
    r.OptionNumbers("trigAlarmOut", trigAlarmOut);
}

void AreaRange::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Range("AreaX", AreaX);
    r.Range("AreaY", AreaY);
}

void DetectionArea::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // The id has to come before PAL and NTSC. Were it asked for last, the reader would stop at the
    // id element and find neither area.
    r.Unsigned("id", id);
    r.Section("PAL", pal);
    r.Section("NTSC", ntsc);
}

void HideDetection::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Unsigned("HideAreaNum", HideAreaNum);
    // HideArea is read once, whatever number HideAreaNum states.
    r.Section("HideArea", hideArea);
    r.Options("sensitivity", sensitivity);
    r.Unsigned("alarmTime", alarmTime);
    r.Options("alarmHandleType", alarmHandleType);
    r.OptionNumbers("trigAlarmOut", trigAlarmOut);
}

void PrivacyMask::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Unsigned("PrivacyMaskAreaNum", PrivacyMaskAreaNum);
    r.Section("PrivacyMaskArea", privacyMaskArea);
}

// An absent element does not hold up the ones after it, since the reader steps forward only on a
// match. With hue left out, the cursor waits at sharpness and the next call takes it.
void VideoInputEffect::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Options("mode", mode);
    r.Range("bright", bright);
    r.Range("contrast", contrast);
    r.Range("saturation", saturation);
    r.Range("hue", hue);
    r.Range("sharpness", sharpness);
    r.Range("denoising", denoising);
    r.Options("NotSupport", NotSupport);
}

void LogoOverlay::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Options("logoFormat", logoFormat);
    r.Range("logoWidth", logoWidth);
    r.Range("logoHeight", logoHeight);
}

VideoPicAbility::VideoPicAbility(const std::string& xml) { Parse(xml); }

void VideoPicAbility::Parse(const std::string& xml)
{
    // A root element with another name makes the document unusable, and the object keeps its
    // defaults.
    CAnswerDocument doc(xml, "VideoPicAbility", CAPABILITY_LOG_SITE);
    if (!doc.Usable())
        return;
    CSectionReader r(doc.FirstChild(), present);
    r.Unsigned("channelNO", channelNO);
    // When the request named a single section, the other calls simply find no match.
    r.Section("OSD", osd);
    r.Section("MotionDetection", motionDetection);
    r.Section("VILostDetection", viLostDetection);
    r.Section("HideDetection", hideDetection);
    r.Section("PrivacyMask", privacyMask);
    r.Section("VideoInputEffect", videoInputEffect);
    r.Section("LogoOverlay", logoOverlay);
}

bool VideoPicAbility::GetVideoPicAbility(VideoPicAbility& ability, unsigned int& error, const int userID,
                                         const int channel, const std::string& name)
{
    // Starting at 8192 bytes and growing by 8192 up to 81920, at most ten buffer sizes are tried.
    static const AbilityKind kind = {
        VEX_DEVICE_VIDEOPIC_ABILITY,
        8192,
        8192,
        81920,
        "[rwd]failure to CCapabilityApp::GetVideoPicAbility, userID = [%d], error code = [%d]",
        "[rwd]failure to CCapabilityApp::GetVideoPicAbility, userID = [%d], error code = [%d]",
        "failure to CCapabilityApp::GetVideoPicAbility, userID = [%d], error code = [%d]",
    };
    // Depends on the channel and name, so unlike the static kind it is built anew for each call.
    const std::string request = ChannelRequest("VideoPicAbility", "channelNO", channel, name);
    return GetAbility(ability, error, kind, userID, &request, CAPABILITY_LOG_SITE);
}

} // namespace CapabilitySet
