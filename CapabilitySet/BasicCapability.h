/*
 * Declares the tree of records that the basic-capability XML is read into. BasicCapability holds
 * one hardware and one software record, and these hold smaller records by value, so copying the
 * top one copies the whole tree and nothing has to be freed. Each record has a Parse for its own
 * part of the XML and a present flag for whether that part was found. Look at the flag before
 * relying on a zero or false, since these are also the defaults.
 */
#pragma once
// Device-wide capability set: hardware, software features and the settings
// whose change reboots the device.
#include "CapabilitySet/AbilityElements.h"

namespace CapabilitySet {

// These are ranges, not counts, and each has its own present flag because a device may give some
// and leave out others.
struct RS485Ports
{
    bool present = false;
    RangeElement localRs485No;
    RangeElement expandRS485No;
    RangeElement fullDuplexRS485No;
    RangeElement semiDuplexRS485No;
    RangeElement rs485SlotNo;
    void Parse(struct _xmlNode* node);
};

struct ZoneNum
{
    bool present = false;
    RangeElement localZoneNo;
    RangeElement extendZoneNo;
    void Parse(struct _xmlNode* node);
};

struct TriggerNum
{
    bool present = false;
    RangeElement localTriggerNo;
    RangeElement extendTriggerNo;
    void Parse(struct _xmlNode* node);
};

struct Sensor
{
    bool present = false;
    // No present flag goes with this number, so 0 stands both for none and for not reported.
    unsigned int totalSensorNum = 0;
    RangeElement localSensorNo;
    RangeElement expandSensorNo;
    void Parse(struct _xmlNode* node);
};

// Plain numbers and flags in here cannot show that they were missing; only the ranges and nested
// records can. A port count of 0 may therefore be an element the device left out.
struct HardwareCapability
{
    bool present = false;
    unsigned int HardwareVersion = 0;
    unsigned int AlarmInPortNum = 0;
    unsigned int AlarmOutPortNum = 0;
    unsigned int RS232Num = 0;
    unsigned int RS485Num = 0;
    unsigned int NetworkPortNum = 0;
    unsigned int USBNum = 0;
    unsigned int FlashSize = 0;
    unsigned int RamSize = 0;
    // Signed, and read with the reader's signed method; change the type and the read together.
    int USBVersion = 0;
    unsigned int SDNum = 0;
    unsigned int HardDiskNum = 0;
    unsigned int SATANum = 0;
    unsigned int eSATANum = 0;
    unsigned int miniSASNum = 0;
    unsigned int VideoInNum = 0;
    unsigned int AudioInNum = 0;
    unsigned int VideoOutNum = 0;
    unsigned int AudioOutNum = 0;
    unsigned int AudioTalkNum = 0;
    bool SDSupport = false;
    bool WiFiSupport = false;
    bool POESupport = false;
    bool IRSupport = false;
    bool VideoOutSupport = false;
    bool ResetSupport = false;
    unsigned int AnalogChannelNum = 0;
    unsigned int IPChannelNum = 0;
    bool MultiNetworkCard = false;
    unsigned int NetworkCardNumber = 0;
    bool BondingSupport = false;
    unsigned int VGANumber = 0;
    unsigned int HDMINumber = 0;
    unsigned int CVBSNumber = 0;
    unsigned int AuxoutNumber = 0;
    int RAIDType = 0;
    // Details of the ports. Their number is in RS485Num, which is filled separately, and the two
    // are not compared.
    RS485Ports rs485;
    ZoneNum zoneNum;
    RangeElement sirenNo;
    RangeElement electroLockNo;
    RangeElement mobileGateNo;
    TriggerNum triggerNum;
    Sensor sensor;
    void Parse(struct _xmlNode* node);
};

struct LocalVout
{
    bool present = false;
    OptElement<std::string> mainVoutType;
    void Parse(struct _xmlNode* node);
};

// False covers both a setting that needs no reboot and one the device did not mention. Code that
// must be careful should treat false as not reported unless present is set.
struct NeedReboot
{
    bool present = false;
    bool ImportConfigurationFileReboot = false;
    bool EsataUseageChange = false;
    bool AlarmInTypeChange = false;
    bool AnalogChanEnableChange = false;
    bool RestoreConfig = false;
    bool RS232workModeChange = false;
    bool NetPortChange = false;
    bool RtspPortChange = false;
    bool DhcpEnableChange = false;
    bool HttpPortChange = false;
    bool PPPoEChange = false;
    bool NetMultiCastIPChange = false;
    bool HardDiskParamChange = false;
    bool RecordTimeChange = false;
    bool VideoEncodeTypeChange = false;
    bool AudioEncodeTypeChange = false;
    bool StandardTypeChange = false;
    bool DehazeEnableChange = false;
    bool LineCodingEnableChange = false;
    bool LocalOutputEnableChange = false;
    bool LocalMainVoutTypeChange = false;
    void Parse(struct _xmlNode* node);
};

struct SoftwareCapability
{
    bool present = false;
    bool NewHdNo = false;
    unsigned int MaxNetworkHDNum = 0;
    bool NasSupport = false;
    unsigned int NasNumber = 0;
    unsigned int ShowStringNumber = 0;
    bool MotionDetectAlarmSupport = false;
    bool VILostAlarmSupport = false;
    bool HideAlarmSupport = false;
    bool ShelterSupport = false;
    bool RtspSupport = false;
    bool RtpoverRtspSupport = false;
    bool RtspoverHttpSupport = false;
    bool NtpSupport = false;
    bool EptzSupport = false;
    bool PtzSupport = false;
    bool DDNSSupport = false;
    // Number lists have no present flag, so an empty one only says that no numbers were read.
    std::vector<int> DDNSHostType;
    bool SNMPSupport = false;
    std::vector<int> SNMPVersion;
    bool UPNPSupport = false;
    bool iSCSISupport = false;
    unsigned int iSCSINum = 0;
    bool Ipv6Support = false;
    bool VCASupport = false;
    bool MultipleStreamSupport = false;
    bool SubStreamSupport = false;
    bool EmailSupport = false;
    std::vector<int> FENXVersion;
    unsigned int ZeroChanNumber = 0;
    bool BackupSupport = false;
    bool FindFileByEventSupport = false;
    bool SmartSearchSupport = false;
    bool ATMSupport = false;
    bool FileLockSupport = false;
    bool BitrateLimitSupport = false;
    unsigned int MaxLoginNum = 0;
    unsigned int MaxPreviewNum = 0;
    unsigned int MaxPlayBackNum = 0;
    unsigned int MaxChanLinkNum = 0;
    bool ShutDownSupport = false;
    bool FrameFreezeSupport = false;
    bool HDgroupConfig = false;
    bool RS232Config = false;
    bool PPPoEConfig = false;
    bool RedundancyRecord = false;
    bool VideoOutScaleConfig = false;
    bool GuestUser = false;
    bool UploadFTP = false;
    // The sense is the reverse of the Support flags: true means the device lacks the feature.
    bool NotSupportDiskQuota = false;
    bool QuotaRatio = false;
    LocalVout localVout;
    unsigned int SingleStorageMaxCap = 0;
    bool IPCPlug = false;
    bool DrawFrameRecord = false;
    bool DelInvalidDisk = false;
    bool MountOrUnmountDisk = false;
    unsigned int MaxDvcsSubDevNumNum = 0;
    bool NotSupportInputOutputConfigFile = false;
    bool NotSupportLogSearch = false;
    NeedReboot needReboot;
    void Parse(struct _xmlNode* node);
};

struct BasicCapability
{
    bool present = false;
    // One section can be found without the other, so test its own present flag and not just the
    // one above.
    HardwareCapability hardwareCapability;
    SoftwareCapability softwareCapability;

    BasicCapability() = default;
    // Not explicit, so a std::string also converts to a BasicCapability wherever one is expected.
    BasicCapability(const std::string& xml);

    // An unusable string changes nothing, so values from an earlier call would remain; use a fresh
    // record for each new answer.
    void Parse(const std::string& xml);

    // Reads the set from the device (no request body).
    static bool GetBasicCapability(BasicCapability& capability, unsigned int& error, const int userID);
};

} // namespace CapabilitySet
