#pragma once

// Per-channel parameter blocks of a logged-in device, read and written
// through the device SDK: the picture block (motion, video loss and tamper
// slices), the 276-byte linkage blocks, the auxiliary alarm block and the
// record schedule page's blocks.
//
// Arguments: login ID, channel, then (where given) the command, then the
// caller's block. A negative login ID or channel gives -1 without an SDK
// call; so does a null block. Results are 0 or -1, except where noted.
// "Size word": the block size is written into the first 32-bit word of the
// caller's block before it is sent.
//
// The read-modify-write operations are not atomic on the device: a change
// made by someone else between the read and the write is overwritten.
// Stateless: any thread may call any operation.

class CChannelParamAccessor
{
public:
    enum
    {
        kPictureBlockSize = 7752,
        kMotionOffset = 768,
        kMotionSize = 6536,
        kVideoLossOffset = 112,
        kVideoLossSize = 328,
        kTamperOffset = 7304,
        kTamperSize = 336,
        kLinkBlockSize = 276,
        kAuxAlarmBlockSize = 15332,
        kAuxAlarmEntryCount = 8,
        kAuxAlarmEntrySize = 1908,
        kAuxAlarmSubEntrySize = 232,
        kAuxAlarmMaxSubEntryNumber = 8
    };

    // Record parameters (1004/1005, 508 bytes).
    int GetParam1004(int loginID, int channel, void* block) const;
    int SetParam1005(int loginID, int channel, void* block) const; // size word
    // Holiday record schedule (1252/1253, 92 bytes); the set returns the SDK's
    // error code when the device refuses it.
    int GetParam1252(int loginID, int channel, void* block) const;
    int SetParam1253(int loginID, int channel, void* block) const; // size word
    // Capture schedule (1282/1283, 596 bytes).
    int GetParam1282(int loginID, int channel, void* block) const;
    int SetParam1283(int loginID, int channel, void* block) const; // size word
    // Snapshot picture parameters (1280/1281, 1840 bytes).
    int GetParam1280(int loginID, int channel, void* block) const;
    int SetParam1281(int loginID, int channel, void* block) const; // size word
    // Record extension (6118/6119, 36 bytes).
    int GetParam6118(int loginID, int channel, void* block) const;
    int SetParam6119(int loginID, int channel, void* block) const; // size word

    // 276-byte linkage blocks by command (motion 1242/1243, video loss
    // 1244/1245, tamper 1246/1247). The set returns the SDK's error code when
    // the device refuses it; its size word is written even then.
    int GetParamByCommand(int loginID, int channel, int command, void* block) const;
    int SetParamByCommand(int loginID, int channel, int command, void* block) const;

    // Slices of the picture block (1002 to read, 1003 to write). A set reads
    // the block, replaces only its own slice and writes the whole block back.
    int GetMotionDetection(int loginID, int channel, void* motion) const;
    int SetMotionDetection(int loginID, int channel, const void* motion) const;
    int GetVideoLossDetection(int loginID, int channel, void* videoLoss) const;
    int SetVideoLossDetection(int loginID, int channel, const void* videoLoss) const;
    int GetTamperDetection(int loginID, int channel, void* tamper) const;
    int SetTamperDetection(int loginID, int channel, const void* tamper) const;

    // Auxiliary alarm block (3209 to read, 3210 to write): 8 entries of 1908
    // bytes after a 4-byte leading word; byte 0 of an entry is its type, the
    // payload starts at byte 4. The channel of the get is passed as given.
    int GetAuxAlarmConfig(int loginID, int channel, void* block) const;
    // Replace the 264-byte payload of the first type-1 (PIR) entry.
    int UpdateAuxAlarmConfig(int loginID, int channel, const void* pir) const;
    // Replace the 1888-byte payload of the first type-2 entry.
    int UpdateAuxAlarmConfig2(int loginID, int channel, const void* payload) const;
    // In every type-2 entry, replace the first of its 8 sub-entries of 232
    // bytes whose byte 33 equals `number` (0 to 8).
    int UpdateAuxAlarmConfig3(int loginID, int channel, int number, const void* subEntry) const;
    // Replace the 232-byte payload of the first type-3 entry.
    int UpdateAuxAlarmConfig4(int loginID, int channel, const void* payload) const;

    // True when the device's holiday list (1240, device-wide) can be read and
    // one of its 32 entries is in use.
    bool GetParam1240(int loginID) const;
};
