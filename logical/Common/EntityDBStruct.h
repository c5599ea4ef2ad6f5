/*
 * Plain values that carry one row at a time. A default record names no row: its ID and the IDs it
 * refers to start at -1, and its char arrays start zeroed, so they read as empty strings. The two
 * node records add a constructor that fills their fixed arrays through the copy helpers; the
 * others are filled field by field.
 */
#pragma once

// Row records of the Entity database: one field per column, in column order.

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/RowField.h"

namespace orka6300 {

struct GroupingInfo
{
    int ID = -1;
    // Room for 64 bytes and the closing zero; a multi-byte character uses up several of them.
    char Name[65] = {};
    int Sequence = -1;
};

struct CameraInfo
{
    int ID = -1;
    int GroupID = -1;
    char Name[129] = {};
    int ChannelID = -1;
    char PID[513] = {};
    bool IsSubsystem = false;
    int StreamType = 0;
    int ProtocolType = 0;
    int SMSID = -1;
    int Sequence = -1;
};

struct AlarmInputNodeInfo
{
    AlarmInputNodeInfo() = default;
    // IsSubsystem and Sequence are not taken here: they keep false and -1 until the caller sets
    // them.
    AlarmInputNodeInfo(int id, int groupID, const std::string& name, int absAlarmInputID, const std::string& pid)
        : ID(id), GroupID(groupID), AbsAlarmInputID(absAlarmInputID)
    {
        // Each array goes through the helper of its own size, so a changed array length needs
        // another helper here.
        CopyToFixed129(Name, name);
        CopyToFixed513(PID, pid);
    }

    int ID = -1;
    int GroupID = -1;
    char Name[129] = {};
    int AbsAlarmInputID = -1;
    char PID[513] = {};
    bool IsSubsystem = false;
    int Sequence = -1;
};

struct DecodeOutputNodeInfo
{
    DecodeOutputNodeInfo() = default;
    DecodeOutputNodeInfo(int id, int groupID, const std::string& name, int absDecodeOutputID, const std::string& pid)
        : ID(id), GroupID(groupID), AbsDecodeOutputID(absDecodeOutputID)
    {
        CopyToFixed129(Name, name);
        CopyToFixed513(PID, pid);
    }

    int ID = -1;
    int GroupID = -1;
    char Name[129] = {};
    int AbsDecodeOutputID = -1;
    char PID[513] = {};
    bool IsSubsystem = false;
    int Sequence = -1;
};

// UserName and UserPwd are held in clear here; only the table keeps them sealed.
struct StorageServerInfo
{
    int ID = -1;
    char Name[65] = {};
    int LoginMode = 0;
    char LoginAddress[65] = {};
    std::uint16_t LoginPort = 0;
    char UserName[65] = {};
    char UserPwd[65] = {};
    char LoginServerID[256] = {};
    char SN[256] = {};
};

struct StorageServerEventInfo
{
    int ID = -1;
    int StorageServerID = -1;
    int EventType = 0;
    bool TriggerAlarmSound = false;
    bool TriggerSendEmail = false;
};

struct SMSInfo
{
    int ID = -1;
    char Name[65] = {};
    char Address[65] = {};
    std::uint16_t Port = 0;
    int Protocol = 0;
};

// A view has 64 camera positions, -1 for an empty one.
struct ViewInfoStruct
{
    static constexpr int kCameraCount = 64;

    int ID = -1;
    std::string Name;
    int ViewType = 0;
    int SplitType = 0;
    // The parentheses matter: braces would build a vector of the two elements 64 and -1 instead of
    // 64 elements of -1.
    std::vector<int> CameraIDs = std::vector<int>(kCameraCount, -1);
};

} // namespace orka6300
