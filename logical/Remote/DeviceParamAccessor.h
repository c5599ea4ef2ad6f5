#pragma once

// Device-wide parameter blocks of a logged-in device, read and written
// through the device SDK by command number.
//
// Every operation takes the device's SDK login ID and returns 0 on success or
// -1 (a few return the SDK's error code, noted below); a negative login ID is
// refused before any SDK call. A Get copies the device's block into the
// caller's buffer only on success; the buffer must hold the whole block.
// A Set sends the caller's block; "size word" operations first write the
// block size into its first 32-bit word. The block layouts belong to the SDK
// and the pages that interpret them.
//
// Stateless: any thread may call any operation.

#include <cstdint>
#include <string>

class CDeviceParamAccessor
{
public:
    // Block sizes the callers size their buffers by.
    enum
    {
        kDeviceConfigSize = 132,
        kAlarmInConfigSize = 1020,
        kAlarmOutConfigSize = 280,
        kLinkConfigSize = 276,
        kIpAlarmInTableSize = 2564,
        kIpAlarmOutTableSize = 1284,
        kAlarmInCount = 160,
        kAlarmOutCount = 96,
        kParam6116SlotSize = 812,
        kParam6116Channels = 16
    };

    // Device configuration (100/101, 132 bytes).
    int GetDeviceConfig(int loginID, void* block) const;
    int SetDeviceConfig(int loginID, const void* block) const;
    // Extended device configuration (1100/1101, 180 bytes).
    int GetParam1100(int loginID, void* block) const;
    int SetParam1101(int loginID, const void* block) const;
    int GetParam1000(int loginID, void* block) const;
    int SetParam1001(int loginID, const void* block) const;
    int GetParam1254(int loginID, void* block) const;
    int SetParam1255(int loginID, const void* block) const;
    int GetParam1161(int loginID, void* block) const;
    int SetParam1162(int loginID, const void* block) const;
    int GetParam1010(int loginID, void* block) const; // SDK code on failure
    int SetParam1011(int loginID, const void* block) const;
    int GetParam224(int loginID, void* block) const; // SDK code on failure
    int SetParam225(int loginID, const void* block) const;
    int GetParam1012(int loginID, void* block) const; // SDK code on failure
    int SetParam1013(int loginID, void* block) const; // size word
    int GetParam307(int loginID, void* block) const;  // SDK code on failure
    int SetParam306(int loginID, void* block) const;  // size word
    int GetParam309(int loginID, void* block) const;
    int SetParam308(int loginID, void* block) const; // size word
    int GetParam305(int loginID, void* block) const;
    int GetParam1006(int loginID, void* block) const;
    int SetParam1007(int loginID, const void* block) const;
    // HDD list (1054/1055, 4760 bytes).
    int GetParam1054(int loginID, void* block) const;
    int SetParam1055(int loginID, const void* block) const;
    int GetParam230(int loginID, void* block) const;
    int SetParam231(int loginID, const void* block) const;
    int GetParam1056(int loginID, void* block) const;
    int SetParam1057(int loginID, const void* block) const;
    int GetParam6109(int loginID, void* block) const;
    int SetParam6110(int loginID, const void* block) const;
    // Exception handling (1034/1035, 3204 bytes).
    int GetExceptionConfig(int loginID, void* block) const;
    int SetExceptionConfig(int loginID, const void* block) const;
    int GetParam1036(int loginID, void* block) const;
    int SetParam1037(int loginID, const void* block) const;
    int GetParam1060(int loginID, void* block) const;
    int SetParam1061(int loginID, const void* block) const;
    // IP channel table (1062/1063, 50792 bytes): group 0, or the given group.
    int GetParam1062(int loginID, void* block) const;
    int SetParam1063(int loginID, const void* block) const;
    int GetParam1062ByChannel(int loginID, int group, void* block) const;
    int SetParam1063ByChannel(int loginID, int group, const void* block) const;
    // Record channel information (6013/6014, 1028 bytes) of a group.
    int GetParam6013(int loginID, int group, void* block) const;
    int SetParam6014(int loginID, int group, const void* block) const;
    int GetParam1102(int loginID, void* block) const;
    int SetParam1103(int loginID, const void* block) const;
    int GetParam1104(int loginID, void* block) const;
    int SetParam1105(int loginID, const void* block) const;
    int GetParam134(int loginID, void* block) const; // SDK code on failure
    int SetParam135(int loginID, const void* block) const;
    int GetParam6114(int loginID, void* block) const;
    int SetParam6115(int loginID, const void* block) const;
    int GetParam1114(int loginID, void* block) const; // SDK code on failure
    int SetParam1115(int loginID, const void* block) const;
    int GetParam6103(int loginID, void* block) const; // SDK code on failure
    int SetParam6104(int loginID, const void* block) const;
    int GetParam1240(int loginID, void* block) const;
    int GetParam1038(int loginID, void* block) const;
    int SetParam1039(int loginID, const void* block) const;
    int GetParam1134(int loginID, void* block) const;
    int SetParam1135(int loginID, const void* block) const;
    int GetParam6009(int loginID, void* block) const;
    int GetParam6005(int loginID, void* block) const;
    int SetParam6006(int loginID, const void* block) const;
    // The channel is passed to the device as given.
    int SetParam6012(int loginID, int channel, const void* block) const;
    int SetParam6008(int loginID, int channel, const void* block) const;
    // Video output configuration (1028, 1372 bytes).
    int GetVideoOutConfig(int loginID, void* block) const;
    // Auxiliary alarm block of channel 1 (3209/3210, 15332 bytes).
    int GetAuxAlarmConfig(int loginID, void* block) const;
    int SetAuxAlarmConfig(int loginID, const void* block) const;
    int GetParam6001(int loginID, void* block) const;
    int SetParam6002(int loginID, const void* block) const;
    // Channels 1 to 16, 812 bytes each, in one 12992-byte array. The get
    // ignores per-channel failures (those slots stay zero); the set stops at
    // the first failing channel.
    int GetParam6116(int loginID, void* block) const;
    int SetParam6117(int loginID, const void* block) const;
    int GetParam6120(int loginID, void* block) const;
    int SetParam6121(int loginID, const void* block) const;
    // These three read straight into the caller's block.
    int GetParam3221(int loginID, void* block) const;
    int GetParam3218(int loginID, void* block) const;
    int SetParam3219(int loginID, const void* block) const;
    int GetParam155649(int loginID, void* block) const;
    int SetParam155650(int loginID, const void* block) const;
    int GetParam128(int loginID, void* block) const; // SDK code on failure
    int SetParam129(int loginID, const void* block) const;
    // Extended exception handling (1130/1131, 2364 bytes).
    int GetExceptionConfigEx(int loginID, void* block) const;
    int SetExceptionConfigEx(int loginID, const void* block) const;

    // Alarm inputs 0 to 159 and outputs 0 to 95: the analog ones below the
    // device configuration's counts, and from 32 on those present in the IP
    // alarm table. Slots of absent (or unreadable) inputs and outputs stay
    // zero. The linkage out buffers may be null. -1 when the device
    // configuration cannot be read (the out buffers are then untouched).
    int GetAlarmInConfigsEx(int loginID, void* configs, void* ipTable, void* linkConfigs) const;
    int GetAlarmInConfigs(int loginID, int input, void* config, void* ipTable) const;
    int GetAlarmInLinkConfigs(int loginID, int input, void* linkConfig) const;
    int GetAlarmOutConfigs(int loginID, void* configs, void* ipTable, void* linkConfigs) const;
    // A block whose size word is 0 was never filled by a read: nothing is
    // sent and the result is 0.
    int SetAlarmInConfig(int loginID, int input, const void* config) const;
    int SetAlarmInConfigLogged(int loginID, const void* config, int input) const;
    int SetAlarmInLinkConfig(int loginID, int input, const void* linkConfig) const;
    int SetAlarmOutConfig(int loginID, const void* config, int output) const;
    int SetAlarmOutLinkConfig(int loginID, const void* linkConfig, int output) const;

    int GetRtspConfig(int loginID, void* block) const; // SDK code on failure
    int SetRtspConfig(int loginID, const void* block) const;
    int GetWorkState(int loginID, void* block) const;
    int GetScaleConfig(int loginID, void* block) const;
    int SetScaleConfig(int loginID, const void* block) const; // SDK code on failure
    int GetIPCProtoList(int loginID, void* block) const;
    int GetAtmFrameFormat(int loginID, void* block) const;
    int SetAtmFrameFormat(int loginID, const void* block) const;
    int GetAtmProtocol(int loginID, void* block) const;
    int GetPDList(int loginID, void* block) const;
    int GetArrayList(int loginID, void* block) const;
    int GetVDList(int loginID, void* block) const;
    int GetArraySpaceAlloc(int loginID, int slot, void* block) const;
    // Remote control with the caller's command; the block's size word is set.
    int RemoteControl24(int loginID, int command, void* block) const;
    int RemoteControl40(int loginID, int command, void* block) const;
    int RemoteControl3223(int loginID) const;
    int RemoteControl3220(int loginID, const void* block) const;
    // The SDK's result: 1 accepted, 0 refused; -1 for a negative login ID.
    int RebootDevice(int loginID) const;
    int RestoreDeviceConfig(int loginID) const;

    // "V1.2.3 build 131031" from a version word (major, minor, revision) and
    // a build date word (yy, mm, dd); the short form never shows the revision.
    static std::string FormatVersion(std::uint32_t version, std::uint32_t build);
    static std::string FormatVersionShort(std::uint32_t version, std::uint32_t build);
};
