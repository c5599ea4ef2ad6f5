#pragma once

// Row records of the System database.

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/RowField.h"

namespace orka6300 {

// The one row of table System, one field per column in column order. The
// three save folders have no fixed default; the system configuration sets them.
struct SystemParamStruct
{
    int LogRetentionTime = 30;
    int DisplayScale = 0;
    int InstantPlaybackTime = 180;
    int NetworkPerformance = 0;
    int PlayPerformance = 1;
    bool EnableToolBar = true;
    bool EnableAutoLogin = false;
    int PlaybackPriority = 1;
    bool EnableResumePreview = true;
    bool EnableAutoChangeStreamType = true;
    bool EnableAutoSyncTime = false;
    std::string SyncTime = "00:00:00";
    int COMJoystick = 0;
    std::string VideoSavedPath;
    std::string PictureSavedPath;
    std::string ProfileSavedPath;
    std::string MotionSoundFile = "motion.wav";
    std::string VideoAbnormalSoundFile = "video_abnormal.wav";
    std::string AlarmInputSoundFile = "alarm_input.wav";
    std::string DeviceAbnormalSoundFile = "device_abnormal.wav";
    std::string OtherAlarmSoundFile = "other_alarm.wav";

    bool operator==(const SystemParamStruct& o) const
    {
        return LogRetentionTime == o.LogRetentionTime && DisplayScale == o.DisplayScale &&
               InstantPlaybackTime == o.InstantPlaybackTime && NetworkPerformance == o.NetworkPerformance &&
               PlayPerformance == o.PlayPerformance && EnableToolBar == o.EnableToolBar &&
               EnableAutoLogin == o.EnableAutoLogin && PlaybackPriority == o.PlaybackPriority &&
               EnableResumePreview == o.EnableResumePreview &&
               EnableAutoChangeStreamType == o.EnableAutoChangeStreamType &&
               EnableAutoSyncTime == o.EnableAutoSyncTime && SyncTime == o.SyncTime && COMJoystick == o.COMJoystick &&
               VideoSavedPath == o.VideoSavedPath && PictureSavedPath == o.PictureSavedPath &&
               ProfileSavedPath == o.ProfileSavedPath && MotionSoundFile == o.MotionSoundFile &&
               VideoAbnormalSoundFile == o.VideoAbnormalSoundFile && AlarmInputSoundFile == o.AlarmInputSoundFile &&
               DeviceAbnormalSoundFile == o.DeviceAbnormalSoundFile && OtherAlarmSoundFile == o.OtherAlarmSoundFile;
    }
    bool operator!=(const SystemParamStruct& o) const { return !(*this == o); }
};

// The e-mail account; every text in clear (the table keeps the account sealed).
struct EmailParamStruct
{
    std::string SMTPAddr;
    std::uint16_t SMTPPort = 25;
    std::string SMTPUserName;
    std::string SMTPPwd;
    std::string EmailFrom;
    std::string EmailTo;
    bool EnableSSL = false;
    bool EnableSmtpServerVerify = false;

    bool operator==(const EmailParamStruct& o) const
    {
        return SMTPAddr == o.SMTPAddr && SMTPPort == o.SMTPPort && SMTPUserName == o.SMTPUserName &&
               SMTPPwd == o.SMTPPwd && EmailFrom == o.EmailFrom && EmailTo == o.EmailTo && EnableSSL == o.EnableSSL &&
               EnableSmtpServerVerify == o.EnableSmtpServerVerify;
    }
    bool operator!=(const EmailParamStruct& o) const { return !(*this == o); }
};

// N function indices (function i at index i) followed by the N key codes.
template <int N>
struct KeyMap
{
    static constexpr int kCount = N;
    int FunctionIndex[N];
    int KeyCode[N];

    bool operator==(const KeyMap& o) const
    {
        for (int i = 0; i < N; ++i)
            if (FunctionIndex[i] != o.FunctionIndex[i] || KeyCode[i] != o.KeyCode[i])
                return false;
        return true;
    }
    bool operator!=(const KeyMap& o) const { return !(*this == o); }

protected:
    explicit KeyMap(const int (&defaultKeys)[N])
    {
        for (int i = 0; i < N; ++i) {
            FunctionIndex[i] = i;
            KeyCode[i] = defaultKeys[i];
        }
    }
};

} // namespace orka6300

// The default maps.
struct JoystickKeyMap : orka6300::KeyMap<20>
{
    JoystickKeyMap() : KeyMap(kDefaultKeys) {}

private:
    static constexpr int kDefaultKeys[20] = {14,  15,  16,  17,  18,  19,  20,  21,  101, 102,
                                             103, 104, 105, 106, 107, 108, 109, 110, 111, 13};
};

struct KeyboardKeyMap : orka6300::KeyMap<21>
{
    KeyboardKeyMap() : KeyMap(kDefaultKeys) {}

private:
    static constexpr int kDefaultKeys[21] = {14,  16,  18,  20,  1, 101, 102, 103, 104, 105, 106,
                                             107, 108, 109, 501, 7, 6,   4,   5,   8,   9};
};

namespace orka6300 {

namespace UserRole {
enum Type
{
    SuperUser = 0,
    Administrator = 1,
    Operator = 2
};
} // namespace UserRole

// One client account. Given to UserSession::Insert, Password is the new clear
// password (it is stored as a salted hash); read back by UserSession::Query it
// is the stored credential, never a clear password. Passwords are compared
// with UserSession::CheckPassword only.
struct UserInfo
{
    UserInfo() = default;
    UserInfo(int id, const std::string& name, const std::string& password, UserRole::Type role, int loginTimes,
             std::int64_t lastLoginTime)
        : ID(id), Password(CutUtf8Bytes(password, 256)), Role(role), LoginTimes(loginTimes),
          LastLoginTime(lastLoginTime)
    {
        CopyToField(Name, name);
    }

    int ID = -1;
    char Name[257] = {};
    std::string Password;
    UserRole::Type Role = UserRole::SuperUser;
    int LoginTimes = 0;
    std::int64_t LastLoginTime = -1;
};

struct UserPermissionInfo
{
    UserPermissionInfo() = default;
    UserPermissionInfo(int permissionType, int iParam, int iParam2, const std::string& sParam)
        : PermissionType(permissionType), IParam(iParam), IParam2(iParam2), SParam(sParam)
    {}

    bool operator==(const UserPermissionInfo& o) const
    {
        return PermissionType == o.PermissionType && IParam == o.IParam && IParam2 == o.IParam2 && SParam == o.SParam;
    }

    int PermissionType = 0;
    int IParam = -1;
    int IParam2 = -1;
    std::string SParam;
};

struct TemplatePeriodInfo
{
    std::int64_t BeginTime = -1;
    std::int64_t EndTime = -1;
    int PeriodType = 0;
    int ID = -1;
    int TemplateDayID = -1;
};

struct TemplateDayInfo
{
    int DayIndex = 0;
    std::vector<TemplatePeriodInfo> Periods;
    int ID = -1;
    int PlanTemplateID = -1;
};

// The category is not a field: it is the key the template query files it under.
struct PlanTemplateInfo
{
    int TemplateNo = -1;
    std::string TemplateName;
    std::vector<TemplateDayInfo> Days;
    int ID = -1;
};

} // namespace orka6300
