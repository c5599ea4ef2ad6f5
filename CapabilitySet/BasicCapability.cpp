/*
 * Fills the device-wide capability record from the XML answer of a device. GetBasicCapability
 * gives GetAbility the record and the SDK's ability code, while the string constructor and Parse
 * serve callers that already hold the XML. The top Parse goes to the hardware and software
 * sections, and those go on to their nested records. Each level opens a CSectionReader on its own
 * children and gives it the record's present flag. The quoted element names are the contract with
 * the device; the member names are free to differ.
 */
#include "CapabilitySet/BasicCapability.h"

#include "CapabilitySet/private/ParseToSDK.h"
#include "VexNetSDK/VexNetSDK.h"

namespace CapabilitySet {

void RS485Ports::Parse(_xmlNode* node)
{
    // A null child list leaves the record untouched, so a fresh one stays not present. The other
    // section parsers here start with the same guard.
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Range("localRs485No", localRs485No);
    r.Range("expandRS485No", expandRS485No);
    r.Range("fullDuplexRS485No", fullDuplexRS485No);
    r.Range("semiDuplexRS485No", semiDuplexRS485No);
    // A C++ name cannot begin with a digit, so the member has a different name from its element.
    // The quoted name must stay as the device sends it.
    r.Range("485SlotNo", rs485SlotNo);
}

// The two zone ranges are read independently, so one may be filled without the other; test present
// in each before using its min and max.
void ZoneNum::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Range("localZoneNo", localZoneNo);
    r.Range("extendZoneNo", extendZoneNo);
}

void TriggerNum::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Range("localTriggerNo", localTriggerNo);
    r.Range("extendTriggerNo", extendTriggerNo);
}

void Sensor::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // The total is a plain number without a present flag, so 0 can mean no sensors or no such
    // element. The two ranges below can tell these cases apart.
    r.Unsigned("totalSensorNum", totalSensorNum);
    r.Range("localSensorNo", localSensorNo);
    r.Range("expandSensorNo", expandSensorNo);
}

// Reads the plain counts and flags directly into members and leaves nested elements to their own
// parsers through Section. A missing element affects only its own member.
void HardwareCapability::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Unsigned("HardwareVersion", HardwareVersion);
    r.Unsigned("AlarmInPortNum", AlarmInPortNum);
    r.Unsigned("AlarmOutPortNum", AlarmOutPortNum);
    r.Unsigned("RS232Num", RS232Num);
    r.Unsigned("RS485Num", RS485Num);
    r.Unsigned("NetworkPortNum", NetworkPortNum);
    r.Unsigned("USBNum", USBNum);
    r.Unsigned("FlashSize", FlashSize);
    r.Unsigned("RamSize", RamSize);
    // Read as signed to match the int member, unlike the counts around it; RAIDType below is
    // handled the same way.
    r.Signed("USBVersion", USBVersion);
    r.Unsigned("SDNum", SDNum);
    r.Unsigned("HardDiskNum", HardDiskNum);
    r.Unsigned("SATANum", SATANum);
    r.Unsigned("eSATANum", eSATANum);
    r.Unsigned("miniSASNum", miniSASNum);
    r.Unsigned("VideoInNum", VideoInNum);
    r.Unsigned("AudioInNum", AudioInNum);
    r.Unsigned("VideoOutNum", VideoOutNum);
    r.Unsigned("AudioOutNum", AudioOutNum);
    r.Unsigned("AudioTalkNum", AudioTalkNum);
    r.Flag("SDSupport", SDSupport);
    r.Flag("WiFiSupport", WiFiSupport);
    r.Flag("POESupport", POESupport);
    r.Flag("IRSupport", IRSupport);
    r.Flag("VideoOutSupport", VideoOutSupport);
    r.Flag("ResetSupport", ResetSupport);
    r.Unsigned("AnalogChannelNum", AnalogChannelNum);
    r.Unsigned("IPChannelNum", IPChannelNum);
    r.Flag("MultiNetworkCard", MultiNetworkCard);
    r.Unsigned("NetworkCardNumber", NetworkCardNumber);
    r.Flag("BondingSupport", BondingSupport);
    r.Unsigned("VGANumber", VGANumber);
    r.Unsigned("HDMINumber", HDMINumber);
    r.Unsigned("CVBSNumber", CVBSNumber);
    r.Unsigned("AuxoutNumber", AuxoutNumber);
    r.Signed("RAIDType", RAIDType);
    // A nested element with its own parser, separate from the RS485Num count read above.
    r.Section("RS485", rs485);
    r.Section("ZoneNum", zoneNum);
    r.Range("sirenNo", sirenNo);
    r.Range("electroLockNo", electroLockNo);
    r.Range("mobileGateNo", mobileGateNo);
    r.Section("TriggerNum", triggerNum);
    r.Section("Sensor", sensor);
}

void LocalVout::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    // The output types are kept as words; no code table is applied, so callers compare text.
    r.Options("mainVoutType", mainVoutType);
}

void NeedReboot::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Flag("ImportConfigurationFileReboot", ImportConfigurationFileReboot);
    // The text in quotes is the lookup key and must stay letter for letter what the device sends.
    r.Flag("EsataUseageChange", EsataUseageChange);
    r.Flag("AlarmInTypeChange", AlarmInTypeChange);
    r.Flag("AnalogChanEnableChange", AnalogChanEnableChange);
    r.Flag("RestoreConfig", RestoreConfig);
    r.Flag("RS232workModeChange", RS232workModeChange);
    r.Flag("NetPortChange", NetPortChange);
    r.Flag("RtspPortChange", RtspPortChange);
    r.Flag("DhcpEnableChange", DhcpEnableChange);
    r.Flag("HttpPortChange", HttpPortChange);
    r.Flag("PPPoEChange", PPPoEChange);
    r.Flag("NetMultiCastIPChange", NetMultiCastIPChange);
    r.Flag("HardDiskParamChange", HardDiskParamChange);
    r.Flag("RecordTimeChange", RecordTimeChange);
    r.Flag("VideoEncodeTypeChange", VideoEncodeTypeChange);
    r.Flag("AudioEncodeTypeChange", AudioEncodeTypeChange);
    r.Flag("StandardTypeChange", StandardTypeChange);
    r.Flag("DehazeEnableChange", DehazeEnableChange);
    r.Flag("LineCodingEnableChange", LineCodingEnableChange);
    r.Flag("LocalOutputEnableChange", LocalOutputEnableChange);
    r.Flag("LocalMainVoutTypeChange", LocalMainVoutTypeChange);
}

// A support flag and its limit are read independently: NasSupport being false does not stop
// NasNumber from being filled, so callers should look at both.
void SoftwareCapability::Parse(_xmlNode* node)
{
    if (!node)
        return;
    CSectionReader r(node, present);
    r.Flag("NewHdNo", NewHdNo);
    r.Unsigned("MaxNetworkHDNum", MaxNetworkHDNum);
    r.Flag("NasSupport", NasSupport);
    r.Unsigned("NasNumber", NasNumber);
    r.Unsigned("ShowStringNumber", ShowStringNumber);
    r.Flag("MotionDetectAlarmSupport", MotionDetectAlarmSupport);
    r.Flag("VILostAlarmSupport", VILostAlarmSupport);
    r.Flag("HideAlarmSupport", HideAlarmSupport);
    r.Flag("ShelterSupport", ShelterSupport);
    r.Flag("RtspSupport", RtspSupport);
    r.Flag("RtpoverRtspSupport", RtpoverRtspSupport);
    r.Flag("RtspoverHttpSupport", RtspoverHttpSupport);
    r.Flag("NtpSupport", NtpSupport);
    r.Flag("EptzSupport", EptzSupport);
    r.Flag("PtzSupport", PtzSupport);
    r.Flag("DDNSSupport", DDNSSupport);
    // One element can carry several numbers, so they go into a list. DDNSSupport above does not
    // decide whether this list is read.
    r.NumberList("DDNSHostType", DDNSHostType);
    r.Flag("SNMPSupport", SNMPSupport);
    r.NumberList("SNMPVersion", SNMPVersion);
    r.Flag("UPNPSupport", UPNPSupport);
    r.Flag("iSCSISupport", iSCSISupport);
    r.Unsigned("iSCSINum", iSCSINum);
    r.Flag("Ipv6Support", Ipv6Support);
    r.Flag("VCASupport", VCASupport);
    r.Flag("MultipleStreamSupport", MultipleStreamSupport);
    r.Flag("SubStreamSupport", SubStreamSupport);
    r.Flag("EmailSupport", EmailSupport);
    r.NumberList("FENXVersion", FENXVersion);
    r.Unsigned("ZeroChanNumber", ZeroChanNumber);
    r.Flag("BackupSupport", BackupSupport);
    r.Flag("FindFileByEventSupport", FindFileByEventSupport);
    r.Flag("SmartSearchSupport", SmartSearchSupport);
    r.Flag("ATMSupport", ATMSupport);
    r.Flag("FileLockSupport", FileLockSupport);
    r.Flag("BitrateLimitSupport", BitrateLimitSupport);
    r.Unsigned("MaxLoginNum", MaxLoginNum);
    r.Unsigned("MaxPreviewNum", MaxPreviewNum);
    r.Unsigned("MaxPlayBackNum", MaxPlayBackNum);
    r.Unsigned("MaxChanLinkNum", MaxChanLinkNum);
    r.Flag("ShutDownSupport", ShutDownSupport);
    r.Flag("FrameFreezeSupport", FrameFreezeSupport);
    r.Flag("HDgroupConfig", HDgroupConfig);
    r.Flag("RS232Config", RS232Config);
    r.Flag("PPPoEConfig", PPPoEConfig);
    r.Flag("RedundancyRecord", RedundancyRecord);
    r.Flag("VideoOutScaleConfig", VideoOutScaleConfig);
    r.Flag("GuestUser", GuestUser);
    r.Flag("UploadFTP", UploadFTP);
    // The default false also stands for a device that says nothing about disk quota, so a missing
    // element does not count as a restriction.
    r.Flag("NotSupportDiskQuota", NotSupportDiskQuota);
    r.Flag("QuotaRatio", QuotaRatio);
    r.Section("LocalVout", localVout);
    r.Unsigned("SingleStorageMaxCap", SingleStorageMaxCap);
    r.Flag("IPCPlug", IPCPlug);
    r.Flag("DrawFrameRecord", DrawFrameRecord);
    r.Flag("DelInvalidDisk", DelInvalidDisk);
    r.Flag("MountOrUnmountDisk", MountOrUnmountDisk);
    r.Unsigned("MaxDvcsSubDevNumNum", MaxDvcsSubDevNumNum);
    r.Flag("NotSupportInputOutputConfigFile", NotSupportInputOutputConfigFile);
    r.Flag("NotSupportLogSearch", NotSupportLogSearch);
    // The reboot flags sit inside the software section, so without a SoftwareCapability element
    // they keep their defaults.
    r.Section("NeedReboot", needReboot);
}

// A constructor returns no result, so callers have to test present to learn whether the string
// held anything usable.
BasicCapability::BasicCapability(const std::string& xml) { Parse(xml); }

void BasicCapability::Parse(const std::string& xml)
{
    CAnswerDocument doc(xml, "BasicCapability", CAPABILITY_LOG_SITE);
    // Without a usable document nothing is read and no member changes.
    if (!doc.Usable())
        return;
    CSectionReader r(doc.FirstChild(), present);
    r.Section("HardwareCapability", hardwareCapability);
    r.Section("SoftwareCapability", softwareCapability);
}

bool BasicCapability::GetBasicCapability(BasicCapability& capability, unsigned int& error, const int userID)
{
    // Constant, so it is built once and shared between calls. The log texts take the user ID first
    // and the error code second; a changed text must keep two %d places in that order.
    static const AbilityKind kind = {
        VEX_DEVICE_SOFTHARDWARE_ABILITY,
        8192,
        8192,
        81920,
        "[rwd]failure to CCapabilityApp::GetBasicCapability, userID = [%d], error code = [%d]",
        "[rwd]failure to CCapabilityApp::GetBasicCapability, userID = [%d], error code = [%d]",
        "failure to CCapabilityApp::GetBasicCapability, userID = [%d], error code = [%d]",
    };
    // The null request asks about the device as a whole; the per-channel sets pass a request
    // string here instead.
    return GetAbility(capability, error, kind, userID, nullptr, CAPABILITY_LOG_SITE);
}

} // namespace CapabilitySet
