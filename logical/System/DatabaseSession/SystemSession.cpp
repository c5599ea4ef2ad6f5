/*
 * Loads and saves the general client settings, kept as one row of the System table. Loading reads
 * the first row by column position; saving deletes what is there and inserts a full new row, both
 * inside one savepoint. The transaction calls act on the same system connection, so a caller can
 * join a save with other writes and commit or roll them back together.
 */
#include "logical/System/DatabaseSession/SystemSession.h"

#include "logical/Common/SessionUtil.h"

namespace orka6300 {
namespace SystemSession {

using namespace SessionUtil;

bool Query(SystemParamStruct& p)
{
    Recordset rs;
    // On either false return p is untouched, so values the caller put in beforehand remain in
    // force.
    if (!GetSystemDBConn()->Execute("SELECT * FROM System", rs))
        return false;
    if (rs.IsEOF())
        return false;
    // Positions 0 to 20 follow the table's column order, which the column list in ClearAndInsert
    // matches. A new setting needs its field here as well as a column name, a question mark and a
    // parameter there, at the same place in each.
    p.LogRetentionTime = rs.GetIntField(0);
    p.DisplayScale = rs.GetIntField(1);
    p.InstantPlaybackTime = rs.GetIntField(2);
    p.NetworkPerformance = rs.GetIntField(3);
    p.PlayPerformance = rs.GetIntField(4);
    // Switches are stored as integers: a save writes 1 or 0, and a load takes any value other than
    // 0 as on.
    p.EnableToolBar = rs.GetIntField(5) != 0;
    p.EnableAutoLogin = rs.GetIntField(6) != 0;
    p.PlaybackPriority = rs.GetIntField(7);
    p.EnableResumePreview = rs.GetIntField(8) != 0;
    p.EnableAutoChangeStreamType = rs.GetIntField(9) != 0;
    p.EnableAutoSyncTime = rs.GetIntField(10) != 0;
    p.SyncTime = rs.GetStringField(11);
    p.COMJoystick = rs.GetIntField(12);
    p.VideoSavedPath = rs.GetStringField(13);
    p.PictureSavedPath = rs.GetStringField(14);
    p.ProfileSavedPath = rs.GetStringField(15);
    p.MotionSoundFile = rs.GetStringField(16);
    p.VideoAbnormalSoundFile = rs.GetStringField(17);
    p.AlarmInputSoundFile = rs.GetStringField(18);
    p.DeviceAbnormalSoundFile = rs.GetStringField(19);
    p.OtherAlarmSoundFile = rs.GetStringField(20);
    return true;
}

StoreResult ClearAndInsert(const SystemParamStruct& p)
{
    // A savepoint nests inside the caller's transaction, so a failed insert
    // never leaves the settings deleted.
    CBaseDBConn* conn = GetSystemDBConn();
    return InSavepoint(conn, "SystemSave", [&] {
        // Returning the refusal ends the work before the insert, so a second row is never added
        // beside one that could not be deleted.
        if (StoreResult cleared = conn->Execute("DELETE FROM System"); !cleared)
            return cleared;
        return conn->Execute(
            "INSERT INTO System (LogRetentionTime, DisplayScale, InstantPlaybackTime, NetworkPerformance, "
            "PlayPerformance, EnableToolBar, EnableAutoLogin, PlaybackPriority, EnableResumePreview, "
            "EnableAutoChangeStreamType, EnableAutoSyncTime, SyncTime, COMJoystick, VideoSavedPath, "
            "PictureSavedPath, ProfileSavedPath, MotionSoundFile, VideoAbnormalSoundFile, AlarmInputSoundFile, "
            "DeviceAbnormalSoundFile,OtherAlarmSoundFile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, "
            "?, ?, ?, ?, ?) ",
            Params{p.LogRetentionTime,
                   p.DisplayScale,
                   p.InstantPlaybackTime,
                   p.NetworkPerformance,
                   p.PlayPerformance,
                   p.EnableToolBar ? 1 : 0,
                   p.EnableAutoLogin ? 1 : 0,
                   p.PlaybackPriority,
                   p.EnableResumePreview ? 1 : 0,
                   p.EnableAutoChangeStreamType ? 1 : 0,
                   p.EnableAutoSyncTime ? 1 : 0,
                   p.SyncTime,
                   p.COMJoystick,
                   p.VideoSavedPath,
                   p.PictureSavedPath,
                   p.ProfileSavedPath,
                   p.MotionSoundFile,
                   p.VideoAbnormalSoundFile,
                   p.AlarmInputSoundFile,
                   p.DeviceAbnormalSoundFile,
                   p.OtherAlarmSoundFile});
    });
}

// After this Query finds no row and returns false until settings are saved again.
StoreResult Clear() { return GetSystemDBConn()->Write("DELETE FROM System"); }

StoreResult BeginTransaction() { return GetSystemDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetSystemDBConn()->CommitTransaction(); }

// The store's result is reduced to success or failure here, so the reason for a failed rollback
// does not reach the caller.
bool RollbackTransaction() { return static_cast<bool>(GetSystemDBConn()->RollbackTransaction()); }

} // namespace SystemSession
} // namespace orka6300
