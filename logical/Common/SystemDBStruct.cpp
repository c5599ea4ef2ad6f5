/*
 * Supplies the built-in key codes of the two key maps and the equality of the settings records.
 * Each map constructor hands its table to the KeyMap base, which numbers the functions from 0 and
 * copies the codes by position. Equality goes field by field; for the e-mail account it decides
 * whether a save stores a row or empties the table.
 */
#include "logical/Common/SystemDBStruct.h"

namespace {
// The position is the function number: function 8 starts with key 101, function 19 with key 13.
const int kJoystickDefaultKeys[20] = {14,  15,  16,  17,  18,  19,  20,  21,  101, 102,
                                      103, 104, 105, 106, 107, 108, 109, 110, 111, 13};
const int kKeyboardDefaultKeys[21] = {14,  16,  18,  20,  1, 101, 102, 103, 104, 105, 106,
                                      107, 108, 109, 501, 7, 6,   4,   5,   8,   9};
} // namespace

JoystickKeyMap::JoystickKeyMap() : orka6300::KeyMap<20>(kJoystickDefaultKeys) {}
KeyboardKeyMap::KeyboardKeyMap() : orka6300::KeyMap<21>(kKeyboardDefaultKeys) {}

namespace orka6300 {

bool SystemParamStruct::operator==(const SystemParamStruct& o) const
{
    return LogRetentionTime == o.LogRetentionTime && DisplayScale == o.DisplayScale &&
           InstantPlaybackTime == o.InstantPlaybackTime && NetworkPerformance == o.NetworkPerformance &&
           PlayPerformance == o.PlayPerformance && EnableToolBar == o.EnableToolBar &&
           EnableAutoLogin == o.EnableAutoLogin && PlaybackPriority == o.PlaybackPriority &&
           EnableResumePreview == o.EnableResumePreview && EnableAutoChangeStreamType == o.EnableAutoChangeStreamType &&
           EnableAutoSyncTime == o.EnableAutoSyncTime && SyncTime == o.SyncTime && COMJoystick == o.COMJoystick &&
           VideoSavedPath == o.VideoSavedPath && PictureSavedPath == o.PictureSavedPath &&
           ProfileSavedPath == o.ProfileSavedPath && MotionSoundFile == o.MotionSoundFile &&
           VideoAbnormalSoundFile == o.VideoAbnormalSoundFile && AlarmInputSoundFile == o.AlarmInputSoundFile &&
           DeviceAbnormalSoundFile == o.DeviceAbnormalSoundFile && OtherAlarmSoundFile == o.OtherAlarmSoundFile;
}

// CEmailConfig::Save empties the table for a record equal to the defaults, so a field left out
// here would lose an edit made to it alone, such as port 465 instead of 25.
bool EmailParamStruct::operator==(const EmailParamStruct& o) const
{
    return SMTPAddr == o.SMTPAddr && SMTPPort == o.SMTPPort && SMTPUserName == o.SMTPUserName && SMTPPwd == o.SMTPPwd &&
           EmailFrom == o.EmailFrom && EmailTo == o.EmailTo && EnableSSL == o.EnableSSL &&
           EnableSmtpServerVerify == o.EnableSmtpServerVerify;
}

} // namespace orka6300
