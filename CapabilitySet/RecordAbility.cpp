/*
 * Turns the RecordAbility answer of a device into nested structs and supplies the request that
 * fetches it. GetRecordAbility hands a fixed request and its buffer limits to GetAbility, while
 * Parse opens the answer document and passes the top level to a CSectionReader. Nested sections go
 * down to the Parse of their own struct, which gets the first node inside its element. The reader
 * moves forward only, so the calls in a Parse body must keep the order of the elements in the
 * answer.
 */
#include "CapabilitySet/RecordAbility.h"

#include "CapabilitySet/private/ParseToSDK.h"
#include "VexNetSDK/VexNetSDK.h"

namespace CapabilitySet {

namespace {

const WordCode kCrossDirections[] = {
    {"bothway", 0},
    {"leftToRight", 1},
    {"rightToLeft", 2},
};

// Passes -1 as user ID, which keeps ConvertHandleTypeFromXmlStr from querying the basic capability
// for FTP upload. The handle types therefore come from the answer text alone. Both analytics
// sections call it last, after their list of lines or regions.
void ReadHandleTypes(CSectionReader& r, std::vector<AlarmHandleType::HandleType>& handleTypes)
{
    OptElement<std::string> options;
    if (r.Options("alarmHandleType", options))
        ConvertHandleTypeFromXmlStr(handleTypes, options, -1);
}

} // namespace

// Accepts two layouts without a section reader: Min and Max elements, or one Range element with a
// comma list. Min 32 and Max 8192 fill range, while a Range text of 32,64,128 fills rangeList.
void VideoBitrate::Parse(_xmlNode* node)
{
    if (!node)
        return;
    ReadMinMaxElements(node, range);
    // The list is tried only when no complete Min and Max pair was found, so one call does not
    // fill both layouts.
    if (!range.present)
        ReadRangeDefault(rangeList, node);
    present = range.present || rangeList.present;
}

void VideoResolutionEntry::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Unsigned("Index", Index);
    r.Text("Name", Name);
    r.Text("Resolution", Resolution);
    r.NumberList("VideoFrameRate", VideoFrameRate);
    r.NumberList("VideoFrameRateN", VideoFrameRateN);
    r.Section("VideoBitrate", videoBitrate);
}

void PlayConvert::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.RangeListOf("VideoEncodeType", VideoEncodeType);
    r.RangeListOf("VideoEncodeEfficiency", VideoEncodeEfficiency);
    // Flag understands the numbers 0 and 1 only. The text true would leave VideoCabac as it was,
    // unlike the TextFlag calls elsewhere.
    r.Flag("VideoCabac", VideoCabac);
    if (_xmlNode* list = r.Take("VideoResolutionList")) {
        bool listPresent = false;
        // The entries sit one level below the list element, so they need a second reader. The
        // outer reader has already stepped past the list and goes on with IntervalBPFrame
        // afterwards.
        CSectionReader entries(list->children, listPresent);
        // The inner reader reports to listPresent, so a successful list has to be passed on to the
        // outer reader by hand.
        if (entries.Entries("VideoResolutionEntry", videoResolutionList, true))
            r.Mark();
    }
    r.RangeListOf("IntervalBPFrame", IntervalBPFrame);
    r.Unsigned("EFrame", EFrame);
}

void AlertLineOfRA::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // Read as signed, so a text of -1 stays -1.
    r.Signed("id", id);
    OptElement<std::string> options;
    // An opt text of bothway,rightToLeft is split into two words, whose table codes are 0 and 2.
    if (r.Options("crossDirection", options))
        AppendWordCodes(crossDirections, options.values, kCrossDirections, "crossDirection", CAPABILITY_LOG_SITE);
    r.Range("sensitivityLevel", sensitivityLevel);
}

void TraversingVirtualPlane::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // The stated count is stored as read and is not compared with the number of AlertLine entries
    // that follow.
    r.Unsigned("alertlineNum", alertlineNum);
    r.Entries("AlertLine", alertLines);
    ReadHandleTypes(r, handleTypes);
}

void IntrusionRegion::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Signed("id", id);
    r.Range("regionNum", regionNum);
    r.Range("duration", duration);
    r.Range("sensitivityLevel", sensitivityLevel);
    r.Range("rate", rate);
}

void FieldDetection::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // Element names are matched letter by letter, so the spelling intrusiongionNum must stay as it
    // is.
    r.Unsigned("intrusiongionNum", intrusiongionNum);
    r.Entries("Intrusiongion", intrusionRegions);
    ReadHandleTypes(r, handleTypes);
}

void PlayBack::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Range("controlSpeed", controlSpeed);
    // TextFlag gives true for the exact text true and false for other text; an absent element
    // leaves the default.
    r.TextFlag("playBackReverseByName", playBackReverseByName);
    r.TextFlag("playBackReverseByTime", playBackReverseByTime);
    r.TextFlag("playbackBackupRecordAbility", playbackBackupRecordAbility);
    r.TextFlag("supportInvalidChannelPlaybackByName", supportInvalidChannelPlaybackByName);
    r.TextFlag("supportInvalidChannelPlaybackByTime", supportInvalidChannelPlaybackByTime);
    r.Section("PlayConvert", playConvert);
    r.Section("TraversingVirtualPlane", traversingVirtualPlane);
    r.Section("FieldDetection", fieldDetection);
}

// A constructor returns no status, so check present afterwards to learn whether the text was
// usable.
RecordAbility::RecordAbility(const std::string& xml) { Parse(xml); }

void RecordAbility::Parse(const std::string& xml)
{
    // The document owns the nodes that the reader walks, so it must be declared before the reader
    // and outlive it.
    CAnswerDocument doc(xml, "RecordAbility", CAPABILITY_LOG_SITE);
    if (!doc.Usable())
        return;
    CSectionReader r(doc.FirstChild(), present);
    r.TextFlag("Label", Label);
    r.TextFlag("CmdTriggerRecord", CmdTriggerRecord);
    r.TextFlag("PackRecord", PackRecord);
    r.Unsigned("RecordScheduleNum", RecordScheduleNum);
    r.TextFlag("MonthlyDistribution", MonthlyDistribution);
    r.TextFlag("monthlyDistributionAndRecodeType", monthlyDistributionAndRecodeType);
    r.TextFlag("DailyDistribution", DailyDistribution);
    r.TextFlag("findWithATMCond", findWithATMCond);
    r.Section("PlayBack", playBack);
}

bool RecordAbility::GetRecordAbility(RecordAbility& ability, unsigned int& error, const int userID)
{
    // Both number placeholders of the log texts are filled in a fixed order, user ID first and
    // error code second.
    static const AbilityKind kind = {
        VEX_DEVICE_ABILITY_INFO,
        8192,
        8192,
        8192000,
        "[RWD]failure to CCapabilityApp::GetRecordAbility, userID = [%d], error code = [%d]",
        "[RWD]failure to CCapabilityApp::GetRecordAbility, userID = [%d], error code = [%d]",
        "failure to CCapabilityApp::GetRecordAbility, userID = [%d], error code = [%d]",
    };
    // The query names no channel, so the request is the same for all users and is built only once.
    static const std::string request = "<RecordAbility version=\"2.0\"></RecordAbility>";
    return GetAbility(ability, error, kind, userID, &request, CAPABILITY_LOG_SITE);
}

} // namespace CapabilitySet
