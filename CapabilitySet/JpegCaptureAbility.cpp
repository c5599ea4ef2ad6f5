/*
 * Requests a channel's JPEG capture abilities and reads them into manual and scheduled capture
 * records. GetJpegCaptureAbility builds the request and leaves the exchange to GetAbility, while
 * Parse takes the XML apart. Scheduled capture divides into timed and event capture, and two
 * summary flags, hasCaptureParam and hasScheduleParam, are worked out in TimingCap and carried up
 * to SchedCapture. This lets a caller see which group of settings exists without visiting the
 * nested records.
 */
#include "CapabilitySet/JpegCaptureAbility.h"

#include "CapabilitySet/private/ParseToSDK.h"
#include "VexNetSDK/VexNetSDK.h"

namespace CapabilitySet {

namespace {

// Event words are stored as these codes, so PIR becomes 3.
const WordCode kEventTypes[] = {
    {"motion", 0}, {"hide", 1}, {"loss", 2}, {"PIR", 3}, {"wireless", 4}, {"callhelp", 5},
};

// "interval" carries a range in its min and max attributes and a choice in
// its opt attribute.
bool ReadInterval(CSectionReader& r, IntervalElement& interval)
{
    _xmlNode* node = r.Take("interval");
    if (!node)
        return false;
    ReadMinMaxAttributes(node, interval.range);
    ReadOptIntList(node, interval.options);
    // Either form is enough: an element with a choice but no range still counts as an interval. A
    // missing element returns earlier and leaves the record untouched.
    interval.present = interval.range.present || interval.options.present;
    if (interval.present)
        r.Mark();
    return interval.present;
}

void ReadCaptureTypes(CSectionReader& r, std::vector<CaptureType::Type>& captureTypes)
{
    OptElement<std::string> options;
    if (r.Options("captureType", options))
        ConvertCaptureTypeFromXmlStr(captureTypes, options);
}

} // namespace

void ResolutionEntry::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Text("resolutionName", resolutionName);
    r.Signed("index", index);
}

void DayCapture::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    ReadCaptureTypes(r, captureTypes);
}

void TimeSlotCapture::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    if (_xmlNode* slots = r.Take("slotNum")) {
        slotNum = static_cast<int>(ReadUnsigned(slots));
        // Any slot number marks the record, 0 included, even when no capture types follow.
        r.Mark();
    }
    ReadCaptureTypes(r, captureTypes);
}

void ManualCapture::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Entries("ResolutionEntry", resolutionEntries);
}

// Sorts what it finds into two groups: resolutions, interval unit and interval raise
// hasCaptureParam, while the recorder duration and the day and time-slot sections raise
// hasScheduleParam. An answer with just intervalUnit and DayCapture sets both. The flags are
// raised here but not cleared.
void TimingCap::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    if (r.Entries("ResolutionEntry", resolutionEntries))
        hasCaptureParam = true;
    if (r.Text("intervalUnit", intervalUnit))
        hasCaptureParam = true;
    if (ReadInterval(r, interval))
        hasCaptureParam = true;
    if (r.Range("RecorderDuration", recorderDuration))
        hasScheduleParam = true;
    if (r.Section("DayCapture", dayCapture))
        hasScheduleParam = true;
    if (r.Section("TimeSlot", timeSlot))
        hasScheduleParam = true;
    if (r.Section("HolidayDay", holidayDay))
        hasScheduleParam = true;
    if (r.Section("HolidayTimeSlot", holidayTimeSlot))
        hasScheduleParam = true;
}

void EventCap::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    OptElement<std::string> options;
    if (r.Options("eventType", options))
        AppendWordCodes(eventTypes, options.values, kEventTypes, "EventType", CAPABILITY_LOG_SITE);
    r.Entries("ResolutionEntry", resolutionEntries);
    r.Text("intervalUnit", intervalUnit);
    // The result can be ignored: ReadInterval has already marked the reader, and no group flag is
    // set here.
    ReadInterval(r, interval);
    r.Range("capTimes", capTimes);
    r.OptionNumbers("eventCapChan", eventCapChan);
    r.OptionNumbers("alarmInCapChan", alarmInCapChan);
}

void SchedCapture::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    if (r.Section("TimingCap", timingCap)) {
        // These assignments overwrite both flags, so they must come before the EventCap step. If
        // TimingCap holds only DayCapture, hasCaptureParam becomes false here and a present
        // EventCap then turns it true; in the reverse order that true would be lost.
        hasCaptureParam = timingCap.hasCaptureParam;
        hasScheduleParam = timingCap.hasScheduleParam;
    }
    if (r.Section("EventCap", eventCap))
        hasCaptureParam = true;
}

JpegCaptureAbility::JpegCaptureAbility(const std::string& xml) { Parse(xml); }

void JpegCaptureAbility::Parse(const std::string& xml)
{
    CAnswerDocument doc(xml, "JpegCaptureAbility", CAPABILITY_LOG_SITE);
    if (!doc.Usable())
        return;
    CSectionReader r(doc.FirstChild(), present);
    if (_xmlNode* node = r.Take("channelNO")) {
        channelNO = static_cast<int>(ReadUnsigned(node));
        // Unlike in the event ability, the number marks the record whatever its value, so a
        // channelNO of -1 also counts as present.
        r.Mark();
    }
    r.Section("ManualCapture", manualCapture);
    r.Section("SchedCapture", schedCapture);
}

bool JpegCaptureAbility::GetJpegCaptureAbility(JpegCaptureAbility& ability, unsigned int& error, int userID,
                                               int channel, const std::string& name)
{
    static const AbilityKind kind = {
        VEX_DEVICE_JPEG_CAP_ABILITY,
        8192,
        8192,
        81920,
        "[RWD]failure to CCapabilityApp::GetJpegCaptureAbility, userID = [%d], error code = [%d]",
        "[rwd]failure to CCapabilityApp::GetJpegCaptureAbility, userID = [%d], error code = [%d]",
        "failure to CCapabilityApp::GetJpegCaptureAbility, userID = [%d], error code = [%d]",
    };
    // The channel is already an int, so it needs no cast as in the other per-channel sets.
    const std::string request = ChannelRequest("JpegCaptureAbility", "channelNO", channel, name);
    return GetAbility(ability, error, kind, userID, &request, CAPABILITY_LOG_SITE);
}

} // namespace CapabilitySet
