/*
 * Converts the databases of an earlier layout into the current ones, and keeps the records of
 * imports that are still pending. The conversions hand a table of column maps, or an empty one, to
 * ConvertTables; CDBUpdate adds rows, checks files, settles the super user and makes snapshots
 * through CSqliteFile. MoveLogUsers and SettleSuperUser work out the same user ID shift from the
 * same two databases, so the logs have to be moved before the users are settled. Pending marks are
 * either files beside the database or names gathered by the thread's current CPendingBatch, which
 * reach the disk at Commit.
 */
#include "DatabaseUpdate/DBUpdate.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DatabaseUpdate/SqliteFile.h"
#include "zut/zut.h"

namespace DatabaseUpdate {

using details::ColumnMap;
using details::ConvertTables;
using details::TableMap;

namespace {

// Earlier logs kept their time as seconds; the current tables keep local-time text.
#define ORKA_LOCAL_TIME(column) "datetime(" column ", 'unixepoch', 'localtime')"

// Each entry names the current table, the earlier table, and pairs of a current column with the
// SQL expression that fills it. An expression may be a plain column or a literal, such as 0 for
// IsSubsystem. The list is built at the first call and shared afterwards.
const std::vector<TableMap>& EntityMaps()
{
    static const std::vector<TableMap> maps = {
        {"Grouping", "GroupInfo", {{"ID", "GroupID"}, {"Name", "GroupName"}, {"Sequence", "GroupIndex"}}},
        {"Camera",
         "CameraInfo",
         {{"ID", "CameraID"},
          {"GroupID", "GroupID"},
          {"Name", "CameraName"},
          {"ChannelID", "ChannelID"},
          {"PID", "DevicePID"},
          {"IsSubsystem", "0"},
          {"StreamType", "StreamType"},
          {"ProtocolType", "ProtocolType"},
          {"SMSID", "-1"},
          {"Sequence", "CameraIndex"}}},
        {"AlarmInputNode",
         "AlarmInInfo",
         {{"ID", "AlarmInID"},
          {"GroupID", "GroupID"},
          {"Name", "AlarmInName"},
          {"AbsAlarmInputID", "AbsAlarmInID"},
          {"PID", "DevicePID"},
          {"IsSubsystem", "0"},
          {"Sequence", "AlarmInIndex"}}},
        {"DecodeOutputNode",
         "DecodeOutInfo",
         {{"ID", "DecodeOutID"},
          {"GroupID", "GroupID"},
          {"Name", "DecodeOutName"},
          {"AbsDecodeOutputID", "AbsDecodeOutID"},
          {"PID", "DevicePID"},
          {"IsSubsystem", "0"},
          {"Sequence", "DecodeOutIndex"}}},
    };
    return maps;
}

// Roles are copied as they stand, so the result can hold no super user (role 0) or several;
// SettleSuperUser brings that to one. LastLoginTime starts as empty text for the converted users.
const std::vector<TableMap>& SystemMaps()
{
    static const std::vector<TableMap> maps = {
        // Name and password come as the earlier version's Base64 texts; the
        // caller replaces the passwords (ProtectPasswords) before they are used.
        {"User",
         "UserInfo",
         {{"ID", "UserID"},
          {"Name", "UserName"},
          {"Password", "UserPwd"},
          {"Role", "UserRole"},
          {"LoginTimes", "LoginCount"},
          {"LastLoginTime", "''"}}},
        {"UserPermission",
         "UserRight",
         {{"UserID", "UserID"},
          {"PermissionType", "RightType"},
          {"IParam", "Param1"},
          {"IParam2", "Param2"},
          {"SParam", "SParam"}}},
        {"System",
         "SysParam",
         {{"LogRetentionTime", "LogKeepDays"},
          {"DisplayScale", "DisplayScale"},
          {"InstantPlaybackTime", "InstantPlaybackTime"},
          {"NetworkPerformance", "NetworkPerformance"},
          {"PlayPerformance", "PlayPerformance"},
          {"EnableToolBar", "ShowToolBar"},
          {"EnableAutoLogin", "AutoLogin"},
          {"PlaybackPriority", "PlaybackPriority"},
          {"EnableResumePreview", "ResumePreview"},
          {"EnableAutoChangeStreamType", "AutoChangeStream"},
          {"EnableAutoSyncTime", "AutoSyncTime"},
          {"SyncTime", "SyncTime"},
          {"COMJoystick", "COMJoystick"},
          {"VideoSavedPath", "VideoPath"},
          {"PictureSavedPath", "PicturePath"},
          {"ProfileSavedPath", "ProfilePath"},
          {"MotionSoundFile", "MotionSound"},
          {"VideoAbnormalSoundFile", "VideoLossSound"},
          {"AlarmInputSoundFile", "AlarmInSound"},
          {"DeviceAbnormalSoundFile", "DeviceErrSound"},
          {"OtherAlarmSoundFile", "OtherSound"}}},
    };
    return maps;
}

// Log rows keep the user IDs of the earlier database. When SettleSuperUser is going to shift those
// IDs, MoveLogUsers has to shift them here by the same amount, or the logs would name the wrong
// users.
const std::vector<TableMap>& LocalMaps()
{
    static const std::vector<TableMap> maps = {
        {"AlarmLog",
         "AlarmLogInfo",
         {{"ID", "LogID"},
          {"LogType", "LogType"},
          {"OccurTime", ORKA_LOCAL_TIME("OccurTime")},
          {"DeviceName", "DeviceName"},
          {"DeviceID", "DeviceID"},
          {"DeviceCategory", "DeviceCategory"},
          {"GroupName", "GroupName"},
          {"ElementName", "ElementName"},
          {"ElementType", "ElementType"},
          {"ElementID", "ElementID"},
          {"UserName", "UserName"},
          {"UserID", "UserID"},
          {"RelatedChannelNames", "''"},
          {"RelatedHDDNames", "''"},
          {"Comment", "Comment"}}},
        {"OperationLog",
         "OperLogInfo",
         {{"ID", "LogID"},
          {"LogType", "LogType"},
          {"OccurTime", ORKA_LOCAL_TIME("OccurTime")},
          {"DeviceName", "DeviceName"},
          {"DeviceCategory", "DeviceCategory"},
          {"GroupName", "GroupName"},
          {"ElementName", "ElementName"},
          {"ElementType", "ElementType"},
          {"ElementID", "ElementID"},
          {"UserName", "UserName"},
          {"UserID", "UserID"},
          {"VideoFileID", "-1"},
          {"PictureFileID", "-1"}}},
        {"SystemLog",
         "SysLogInfo",
         {{"ID", "LogID"},
          {"LogType", "LogType"},
          {"OccurTime", ORKA_LOCAL_TIME("OccurTime")},
          {"UserName", "UserName"},
          {"UserID", "UserID"}}},
    };
    return maps;
}

// The earlier table holds each encoding device with its channel count; the
// plug-in's store keeps the device's login and one row a channel. Channels
// are numbered as the plug-in numbers a new installation's, which the
// earlier cameras' channel IDs follow: devices in ID order, each device's
// channels from 1, IDs counted on from 1. No device has more than 512
// channels: a larger count is damage and is cut there. The device type is
// what the device reports at login; the earlier layout kept no alarm inputs.
const std::vector<TableMap>& EncodeDeviceMaps()
{
    // The Channel entry has a third part, a subquery that stands in for the source table. It
    // starts a row with channel 1 for each device that has channels and counts up to the device's
    // channel count. Device 3 with two channels and device 5 with one give the rows 3/1, 3/2 and
    // 5/1, numbered 1, 2 and 3. A device whose count is 0 or NULL gets no channel rows.
    static const std::vector<TableMap> maps = {
        // Passwords stay the Base64 texts of the earlier version; the plug-in
        // seals them at its first start.
        {"Device",
         "EncodeDeviceInfo",
         {{"ID", "DeviceID"},
          {"Name", "DeviceName"},
          {"LoginMode", "0"},
          {"Address", "Address"},
          {"Port", "Port"},
          {"UserName", "UserName"},
          {"Password", "UserPwd"},
          {"ResolveID", "''"}}},
        {"Channel",
         "EncodeDeviceInfo",
         {{"ID", "row_number() OVER (ORDER BY DeviceID, ChannelNo)"},
          {"DeviceID", "DeviceID"},
          {"ChannelNo", "ChannelNo"},
          {"Name", "''"}},
         "(WITH RECURSIVE Channels (DeviceID, ChannelNo, ChannelCount) AS ("
         "SELECT DeviceID, 1, min(ChannelCount, 512) FROM src.EncodeDeviceInfo WHERE ChannelCount > 0 "
         "UNION ALL SELECT DeviceID, ChannelNo + 1, ChannelCount FROM Channels WHERE ChannelNo < ChannelCount) "
         "SELECT DeviceID, ChannelNo FROM Channels)"},
    };
    return maps;
}

// Runs the statements in one transaction; false, with nothing changed and
// the reason in error, when one fails. Deferred: an attached file is only
// read, and a write transaction on it too would make the commit leave a
// super-journal behind on a stop.
bool InOneTransaction(details::CSqliteFile& db, const std::vector<std::string>& statements, std::string& error)
{
    bool ok = db.Exec("BEGIN");
    for (std::size_t i = 0; ok && i < statements.size(); ++i)
        ok = db.Exec(statements[i]);
    if (ok && db.Exec("COMMIT"))
        return true;
    // Read before the rollback, since a later statement on the same connection can replace the
    // message. A COMMIT that fails comes here too, so the transaction does not stay open.
    error = db.Error();
    db.Exec("ROLLBACK");
    return false;
}

// The version row of a working copy stays the reference copy's.
const std::vector<std::string> kKeepVersion = {"DBVersion"};

// Of the users whose names give one key, the super user stays, else the
// first in ID order; the others go with their rights, as a deleted user goes:
// the logs may name their IDs, so UserIDMark (the largest ID a deleted user
// had, as the user store keeps it) comes to hold theirs. Their stored names
// are added to names.
bool LeaveOutAlikeUsers(details::CSqliteFile& db, const std::function<std::string(const std::string&)>& nameKey,
                        std::vector<std::string>& names)
{
    std::vector<std::vector<std::string>> users;
    // Role <> 0 is 0 for a super user and 1 for the others, so the super user is read first and
    // its key is the first one taken.
    if (!db.Rows("SELECT ID, Name FROM main.User ORDER BY Role <> 0, ID", users))
        return false;
    std::set<std::string> keys;
    for (const std::vector<std::string>& user : users) {
        const std::string key = nameKey(user[1]);
        // An empty key does not count as alike: such users all stay. Otherwise insert tells
        // whether the key is new, and only a repeated key goes on to the deletes.
        if (key.empty() || keys.insert(key).second)
            continue;
        const std::vector<std::string> id = {user[0]};
        // The mark only grows. With a mark of 7 and user 9 removed, the row 7 is deleted and 9 is
        // inserted; with a mark of 12, neither statement changes a thing. These statements rely on
        // the transaction the caller has opened, so a failure halfway is undone there.
        if (!db.ExecBound("DELETE FROM main.User WHERE ID = CAST(?1 AS INTEGER)", id) ||
            !db.ExecBound("DELETE FROM main.UserPermission WHERE UserID = CAST(?1 AS INTEGER)", id) ||
            !db.Exec("CREATE TABLE IF NOT EXISTS main.UserIDMark (LastID INTEGER NOT NULL)") ||
            !db.ExecBound("DELETE FROM main.UserIDMark WHERE LastID < CAST(?1 AS INTEGER)", id) ||
            !db.ExecBound("INSERT INTO main.UserIDMark (LastID) SELECT CAST(?1 AS INTEGER) WHERE NOT EXISTS "
                          "(SELECT 1 FROM main.UserIDMark WHERE LastID >= CAST(?1 AS INTEGER))",
                          id))
            return false;
        names.push_back(user[1]);
    }
    return true;
}

// One integer of a query; NULL (no row) reads as `none`.
bool QueryNumber(details::CSqliteFile& db, const std::string& sql, long long none, long long& n)
{
    std::string value;
    bool found = false;
    if (!db.QueryText(sql, std::string(), value, found))
        return false;
    // MIN and MAX over an empty table give one row holding NULL, not zero rows, so the empty value
    // is tested as well as found.
    n = found && !value.empty() ? std::atoll(value.c_str()) : none;
    return true;
}

// What SettleSuperUser does with the users of "main" beside those of "cur"
// (attached when hasCurrent): with no super user of its own and one in cur,
// cur's is kept under its ID; when main's IDs (`low` to `high`) reach that
// ID, every one of them goes up by `shift`.
struct UserMove
{
    long long own = 0; // main's super users
    bool keepCurrent = false;
    // Filled only when keepCurrent is set; otherwise all three stay 0, and a shift of 0 means that
    // no ID moves.
    long long low = 0, high = 0, shift = 0;
};

// Only reads, so it can be run on the same pair of databases more than once. After SettleSuperUser
// has changed main, own is no longer 0 and the plan comes out as no move; a caller that needs the
// shift has to ask before that.
bool PlanUserMove(details::CSqliteFile& db, bool hasCurrent, UserMove& move)
{
    long long kept = 0;
    if (!QueryNumber(db, "SELECT COUNT(*) FROM main.User WHERE Role = 0", 0, move.own) ||
        (hasCurrent && !QueryNumber(db, "SELECT COUNT(*) FROM cur.User WHERE Role = 0", 0, kept)))
        return false;
    move.keepCurrent = move.own == 0 && kept > 0;
    if (!move.keepCurrent)
        return true;
    long long id = 0;
    // The defaults serve a main without users: low becomes id + 1, which lies above id, so no
    // shift is planned.
    if (!QueryNumber(db, "SELECT ID FROM cur.User WHERE Role = 0 ORDER BY ID LIMIT 1", 0, id) ||
        !QueryNumber(db, "SELECT MIN(ID) FROM main.User", id + 1, move.low) ||
        !QueryNumber(db, "SELECT MAX(ID) FROM main.User", id, move.high))
        return false;
    // The smallest ID lands just above the kept one. With the kept ID 1 and main's IDs 1 to 4 the
    // shift is 1 - 1 + 1 = 1, giving 2 to 5; with the kept ID 5 and a smallest ID of 3 it is 3, so
    // 3 becomes 6. The test looks at the smallest ID only, so main moves even when the kept ID
    // falls in a gap.
    if (move.low <= id)
        move.shift = id - move.low + 1;
    return true;
}

} // namespace

bool CNetSysUpdate::ImportData(const std::string& oldFile, const std::string& workingCopy, int)
{
    return ConvertTables(oldFile, workingCopy, {}, true, kKeepVersion, m_error);
}

bool CResourceSysUpdate::ImportData(const std::string& oldFile, const std::string& workingCopy, int)
{
    return ConvertTables(oldFile, workingCopy, {}, true, kKeepVersion, m_error);
}

bool CDBConversionToEntity::FromNetSysToEntity(const std::string& netSys, const std::string& target)
{
    return ConvertTables(netSys, target, EntityMaps(), false, {}, m_error);
}

bool CDBConversionToSystem::FromNetSysToSystem(const std::string& netSys, const std::string& target)
{
    return ConvertTables(netSys, target, SystemMaps(), false, {}, m_error);
}

// Reads the stored passwords, passes each to the callback and writes back the ones it changed, all
// in one transaction. When the callback refuses one, the whole set is rolled back, so the table
// never holds a mix of old and replaced passwords.
bool CDBConversionToSystem::ProtectPasswords(
    const std::string& target, const std::function<bool(const std::string& stored, std::string& replaced)>& protect)
{
    details::CSqliteFile db;
    std::vector<std::vector<std::string>> rows;
    // IMMEDIATE takes the write lock before the rows are read, so another connection cannot change
    // a password between the read and its update.
    if (!db.Open(target, false) || !db.Exec("BEGIN IMMEDIATE"))
        return Fail(db.Error());
    bool ok = db.Rows("SELECT rowid, Password FROM User", rows);
    for (std::size_t i = 0; ok && i < rows.size(); ++i) {
        std::string replaced;
        if (!protect(rows[i][1], replaced)) {
            db.Exec("ROLLBACK");
            return Fail("cannot protect the password of a user");
        }
        // A text the callback returns unchanged counts as done and costs no write.
        ok = replaced == rows[i][1] ||
             db.ExecBound("UPDATE User SET Password = ?1 WHERE rowid = CAST(?2 AS INTEGER)", {replaced, rows[i][0]});
    }
    if (!ok || !db.Exec("COMMIT")) {
        const std::string error = db.Error();
        db.Exec("ROLLBACK");
        return Fail(error);
    }
    return true;
}

bool CDBConversionToLocal::FromNetSysToLocal(const std::string& netSys, const std::string& target)
{
    return ConvertTables(netSys, target, LocalMaps(), false, {}, m_error);
}

// Run this while system still holds the users as converted: once SettleSuperUser has changed them,
// the plan gives a shift of 0 and the logs would stay as they are.
bool CDBConversionToLocal::MoveLogUsers(const std::string& target, const std::string& system,
                                        const std::string& current)
{
    UserMove move;
    {
        // The block closes the two user databases before the log database is opened for writing;
        // system is opened read-only here.
        details::CSqliteFile users;
        if (!users.Open(system, true) || (!current.empty() && !users.Attach(current, "cur")) ||
            !PlanUserMove(users, !current.empty(), move))
            return Fail(users.Error());
    }
    if (move.shift == 0)
        return true;
    details::CSqliteFile db;
    if (!db.Open(target, false))
        return Fail(db.Error());
    std::vector<std::string> statements;
    // The condition has no upper bound: IDs above the largest present user, left by deleted users,
    // move as well, just as SettleSuperUser moves UserIDMark. With low 1 and shift 1, a row of
    // user 3 comes to name user 4. IDs below low keep their value.
    for (const char* table : {"AlarmLog", "OperationLog", "SystemLog"})
        statements.push_back(std::string("UPDATE main.") + table + " SET UserID = UserID + " +
                             std::to_string(move.shift) + " WHERE UserID >= " + std::to_string(move.low));
    std::string error;
    return InOneTransaction(db, statements, error) || Fail(error);
}

bool CDBConversionToEncodeDevice::FromNetSysToEncodeDevice(const std::string& netSys, const std::string& target)
{
    return ConvertTables(netSys, target, EncodeDeviceMaps(), false, {}, m_error);
}

bool CDBConversionToDecodeDevice::FromNetSysToDecodeDevice(const std::string& copy, const std::string& target, bool)
{
    return ConvertTables(copy, target, {}, true, kKeepVersion, m_error);
}

bool CDBConversionToEmap::FromNetSysToEmap(const std::string& netSys, const std::string& target)
{
    return ConvertTables(netSys, target, {}, true, kKeepVersion, m_error);
}

bool CDBConversionToMainView::FromNetSysToMainView(const std::string& netSys, const std::string& target)
{
    return ConvertTables(netSys, target, {}, true, kKeepVersion, m_error);
}

bool CDBConversionToTVWall::FromResourceSysToTVWall(const std::string& resourceSys, const std::string& target)
{
    return ConvertTables(resourceSys, target, {}, true, kKeepVersion, m_error);
}

// Refuses every file: it opens nothing, leaves a message that tells the user what to do instead,
// and returns 0.
int CAccessConversion::FromAccessToSqlite(const std::string& accessFile, const std::string&)
{
    m_error = "Access databases (NetSys.mdb) are not converted: convert the file with an earlier version first, then "
              "import the NetSys.db it makes. File: " +
              accessFile;
    return 0;
}

bool CDBUpdate::ImportData(const std::string& source, const std::string& target)
{
    // Names no table to keep, unlike the imports that pass kKeepVersion, so DBVersion gets no
    // exception here.
    return ConvertTables(source, target, {}, true, {}, m_error);
}

// Adds the rows of source to the tables of the same name in target, over the columns both sides
// have. Tables or columns found on one side only are passed over without an error. The statements
// are collected first and run in one transaction, so either all tables gain their rows or none
// does.
bool CDBUpdate::AddRows(const std::string& source, const std::string& target)
{
    details::CSqliteFile db;
    std::vector<std::string> sourceTables, targetTables;
    if (!db.Open(target, false) || !db.Attach(source, "src") || !db.QuickCheck("src") ||
        !db.Tables("src", sourceTables) || !db.Tables("main", targetTables))
        return Fail(db.Error());
    std::vector<std::string> statements;
    for (const std::string& table : targetTables) {
        if (std::find(sourceTables.begin(), sourceTables.end(), table) == sourceTables.end())
            continue;
        std::vector<std::string> targetColumns, sourceColumns;
        if (!db.Columns("main", table, targetColumns) || !db.Columns("src", table, sourceColumns))
            return Fail(db.Error());
        std::string columns, same;
        for (const std::string& column : targetColumns) {
            // ID is left out of both the insert and the comparison: the source's numbers may
            // already be taken in target, so the added rows get new ones there.
            if (column == "ID" || std::find(sourceColumns.begin(), sourceColumns.end(), column) == sourceColumns.end())
                continue;
            const std::string id = details::QuoteId(column);
            columns += (columns.empty() ? "" : ", ") + id;
            // IS treats two NULLs as equal. With = the comparison would give NULL, and a row
            // holding a NULL would be added again at each run.
            same += (same.empty() ? "" : " AND ") + ("m." + id + " IS s." + id);
        }
        // A table that shares nothing but ID has no values to copy or compare.
        if (columns.empty())
            continue;
        // A row already there is not added again: an addition a stop
        // interrupted before its source was let go is made once.
        const std::string name = details::QuoteId(table);
        // Ordering by the source's rowid lets the new rows be numbered in the order they had in
        // the source.
        statements.push_back("INSERT INTO main." + name + " (" + columns + ") SELECT " + columns + " FROM src." + name +
                             " AS s WHERE NOT EXISTS (SELECT 1 FROM main." + name + " AS m WHERE " + same +
                             ") ORDER BY s.rowid");
    }
    std::string error;
    if (!InOneTransaction(db, statements, error))
        return Fail(error);
    // Comes after the commit because SQLite does not detach a database inside a transaction. The
    // rows are stored by then, so the result of this step is not looked at.
    db.Exec("DETACH DATABASE src");
    return true;
}

// Opens the file read-only and runs the quick check. On failure it passes on whether the file is
// damaged along with the reason, so damage can be told from a file that merely could not be
// opened.
bool CDBUpdate::IsSound(const std::string& file)
{
    details::CSqliteFile db;
    if (!db.Open(file, true) || !db.QuickCheck("main"))
        return Fail(db.Reason(), db.Damaged());
    return true;
}

// Compares table names only: every table of the reference has to be in the file, while extra
// tables and differing columns are accepted. The file must pass the quick check first.
bool CDBUpdate::IsSameKind(const std::string& file, const std::string& reference)
{
    details::CSqliteFile db;
    std::vector<std::string> tables, wanted;
    if (!db.Open(file, true) || !db.QuickCheck("main") || !db.Tables("main", tables))
        return Fail(db.Reason(), db.Damaged());
    // A failure of the reference is reported without the damage flag, since it says nothing about
    // the file being judged.
    details::CSqliteFile ref;
    if (!ref.Open(reference, true) || !ref.Tables("main", wanted))
        return Fail(ref.Error());
    for (const std::string& table : wanted) {
        if (std::find(tables.begin(), tables.end(), table) == tables.end())
            return Fail("not a database of the expected kind, table missing: " + table, true);
    }
    return true;
}

// Leaves system with one super user as long as it has users. There are three cases: system has its
// own, the one in current is taken over, or one of system's users is promoted. Afterwards users
// with alike names are left out. An empty current means there is no second database to look at.
bool CDBUpdate::SettleSuperUser(const std::string& system, const std::string& current,
                                const std::function<std::string(const std::string&)>& nameKey,
                                std::vector<std::string>* leftOut)
{
    details::CSqliteFile db;
    if (!db.Open(system, false))
        return Fail(db.Error());
    if (!current.empty() && !db.Attach(current, "cur"))
        return Fail(db.Error());
    UserMove move;
    // 1 when the UserIDMark table exists, else 0. Updating a missing table would fail and take the
    // whole transaction with it.
    long long mark = 0;
    if (!PlanUserMove(db, !current.empty(), move) ||
        !QueryNumber(db, "SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'table' AND name = 'UserIDMark'", 0,
                     mark))
        return Fail(db.Error());

    std::vector<std::string> statements;
    // The super user with the smallest ID stays and the rest get role 1: of the IDs 2 and 5, 5 is
    // changed. With a single one the statement matches no row.
    if (move.own > 0) {
        statements.push_back("UPDATE main.User SET Role = 1 WHERE Role = 0 AND ID <> "
                             "(SELECT MIN(ID) FROM main.User WHERE Role = 0)");
    } else if (move.keepCurrent) {
        if (move.shift > 0) {
            // Moved past every ID first, then back: no ID is taken twice on the way.
            const std::string shift = std::to_string(move.shift), past = std::to_string(move.high - move.low + 1);
            // With IDs 1 to 4 and a shift of 1, past is 4: the IDs go to 6 to 9 and then back to 2
            // to 5. Adding 1 directly would turn 1 into 2 while the old 2 is still there. The
            // rights follow in one step by the final shift.
            statements = {"UPDATE main.User SET ID = ID + " + shift + " + " + past,
                          "UPDATE main.User SET ID = ID - " + past,
                          "UPDATE main.UserPermission SET UserID = UserID + " + shift};
            // The largest ID a deleted user had moves with the IDs.
            if (mark > 0)
                statements.push_back("UPDATE main.UserIDMark SET LastID = LastID + " + shift +
                                     " WHERE typeof(LastID) = 'integer'");
        }
        // The kept user's ID is free here: either main's IDs all lay above it or the shift has
        // just moved them there. Only the User row is taken over, with no rows of UserPermission.
        statements.push_back("INSERT INTO main.User (ID, Name, Password, Role, LoginTimes, LastLoginTime) SELECT ID, "
                             "Name, Password, 0, LoginTimes, LastLoginTime FROM cur.User WHERE Role = 0 ORDER BY ID "
                             "LIMIT 1");
    } else {
        // Role <> 1 sorts users of role 1 first, so the one with the smallest ID is promoted, or
        // the smallest ID of all when no user has role 1. An empty table stays empty.
        statements.push_back("UPDATE main.User SET Role = 0 WHERE ID = "
                             "(SELECT ID FROM main.User ORDER BY Role <> 1, ID LIMIT 1)");
    }

    std::vector<std::string> alike;
    bool ok = db.Exec("BEGIN");
    for (std::size_t i = 0; ok && i < statements.size(); ++i)
        ok = db.Exec(statements[i]);
    // The alike names are handled after the statements but in the same transaction, so the super
    // user just settled is the one that wins its name. Without a nameKey that step is skipped.
    ok = ok && (!nameKey || LeaveOutAlikeUsers(db, nameKey, alike)) && db.Exec("COMMIT");
    if (!ok) {
        const std::string error = db.Error();
        db.Exec("ROLLBACK");
        return Fail(error);
    }
    // Written only after the commit; on failure the caller's list keeps what it held.
    if (leftOut)
        *leftOut = alike;
    return true;
}

// Collects at most one matching value from each column, going through the tables in turn, and
// stops at `most` values. It gives samples, not a full list. After a failure texts may hold what
// was found up to then.
bool CDBUpdate::FindTexts(const std::string& file, const std::string& prefix, std::size_t most,
                          std::vector<std::string>& texts)
{
    texts.clear();
    details::CSqliteFile db;
    std::vector<std::string> tables;
    if (!db.Open(file, true) || !db.Tables("main", tables))
        return Fail(db.Reason());
    for (const std::string& table : tables) {
        std::vector<std::string> columns;
        if (!db.Columns("main", table, columns))
            return Fail(db.Error());
        for (const std::string& name : columns) {
            if (texts.size() >= most)
                return true;
            const std::string column = details::QuoteId(name);
            std::string value;
            bool found = false;
            // The prefix is compared as plain text, so case matters and % or _ in it have no
            // special meaning, as they would with LIKE. The typeof test keeps numbers and blobs
            // out.
            if (!db.QueryText("SELECT " + column + " FROM main." + details::QuoteId(table) + " WHERE typeof(" + column +
                                  ") = 'text' AND substr(" + column + ", 1, length(?1)) = ?1 LIMIT 1",
                              prefix, value, found))
                return Fail(db.Error());
            if (found)
                texts.push_back(value);
        }
    }
    return true;
}

// Copies one database into a new file that only its owner can read or write. The way depends on
// the journal mode: VACUUM INTO for a write-ahead log, a plain byte copy otherwise.
bool CDBUpdate::Snapshot(const std::string& source, const std::string& target)
{
    // Made empty first, with the mode: the copy holds what source holds.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // With O_EXCL a target that already exists, even as a symbolic link, ends the call here, so
    // the removals further down touch only the file made by this call. VACUUM INTO accepts an
    // existing file only while it is empty.
    if (fd < 0 || ::close(fd) != 0)
        return Fail("cannot create " + target + ": " + std::strerror(errno));
    details::CSqliteFile db;
    std::string mode, bytes;
    bool found = false;
    if (db.Open(source, true) && db.QueryText("PRAGMA journal_mode", std::string(), mode, found)) {
        // A log beside the file holds writes the file lacks: the copy is
        // rebuilt from one read of both. Else the file's own bytes, so an
        // unchanged store is copied as the same bytes.
        if (mode == "wal" ? db.ExecBound("VACUUM INTO ?1", {target}) : db.ReadBytes(bytes)) {
            int error = 0;
            // In wal mode the copy is already complete at this point; otherwise the bytes read are
            // now written over the empty file.
            if (mode == "wal" || WriteFileWhole(target, bytes, &error))
                return true;
            std::remove(target.c_str());
            return Fail("cannot write " + target + ": " + std::strerror(error));
        }
    }
    // Reached when opening, asking for the mode or the copy itself failed; the half-made target
    // goes, and the reason comes from db.
    std::remove(target.c_str());
    return Fail(db.Reason(), db.Damaged());
}

bool FoldWriteAheadLog(const std::string& path)
{
    details::CSqliteFile db;
    std::string mode;
    bool found = false;
    // Opening reads a log left beside the file in; leaving the mode copies it
    // into the file and removes it.
    if (!db.Open(path, false) || !db.QueryText("PRAGMA journal_mode", std::string(), mode, found))
        return false;
    // Without a write-ahead log there is nothing to fold, which counts as success.
    if (mode != "wal")
        return true;
    return db.QueryText("PRAGMA journal_mode = DELETE", std::string(), mode, found) && mode == "delete";
}

// Deletes the side files SQLite keeps next to a database; ones that do not exist are passed over.
// A leftover could be applied to another database put under the same name. A -wal file may hold
// committed writes, so FoldWriteAheadLog has to come first when the contents still matter.
void RemoveDatabaseCompanions(const std::string& path)
{
    for (const char* companion : {"-wal", "-shm", "-journal"})
        std::remove((path + companion).c_str());
}

namespace {

const char kBatchList[] = "import.pending";
// The innermost batch alive on this thread. Marks made on other threads do not see it and go to
// their own files.
thread_local CPendingBatch* t_batch = nullptr;

// The mark is the existence of an empty file beside the database, so marking twice has the same
// result as marking once.
bool WriteMark(const std::string& path)
{
    const int fd = ::open((path + ".pending").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

// Without a slash and without the two dot names, the name cannot lead out of the folder it is
// appended to.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// "name", or "import.<x>/name": nothing outside the folder and its import folders.
bool IsListedName(const std::string& name)
{
    // "import.3/User.db" passes; "logs/User.db" fails on the prefix, and "import.3/a/b" fails
    // because the part after the first slash holds another one.
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos)
        return IsPlainName(name);
    const std::string dir = name.substr(0, slash);
    return dir.compare(0, 7, "import.") == 0 && IsPlainName(dir) && IsPlainName(name.substr(slash + 1));
}

} // namespace

// Batches nest like a stack: each remembers the one before it and the destructor puts that back.
// They therefore have to be destroyed on the thread that made them, in reverse order. Names not
// committed by then are dropped without a trace on disk.
CPendingBatch::CPendingBatch(const std::string& folder) : m_folder(folder), m_outer(t_batch) { t_batch = this; }

CPendingBatch::~CPendingBatch() { t_batch = m_outer; }

// The folder has to end with a slash: "/data/" and "/data/User.db" give "User.db", whereas "/data"
// would leave "/User.db", which is refused. An empty result means the path does not belong to the
// batch.
std::string CPendingBatch::NameOf(const std::string& path) const
{
    if (path.size() <= m_folder.size() || path.compare(0, m_folder.size(), m_folder) != 0)
        return std::string();
    const std::string name = path.substr(m_folder.size());
    return IsListedName(name) ? name : std::string();
}

bool CPendingBatch::Commit()
{
    if (m_names.empty())
        return true;
    std::string text;
    for (const std::string& name : m_names)
        text += name + "\n";
    // A failed write keeps the names, so Commit can be called again. After a success they are
    // cleared, and a second call writes nothing.
    if (!WriteFileWhole(m_folder + kBatchList, text))
        return false;
    m_names.clear();
    return true;
}

// The file is written with mode 0600. The error code is stored only on failure, and callers that
// do not need it may pass null.
bool WriteFileWhole(const std::string& path, const std::string& text, int* error)
{
    if (ZUT_WriteFileWhole(path.c_str(), text.data(), text.size(), 0600) == 0)
        return true;
    if (error != nullptr)
        *error = ZUT_GetLastError();
    return false;
}

// True with no names means that no list exists; false means that one is there but cannot be read,
// and the caller must not take that for an empty list.
bool ReadPendingBatch(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    const std::string list = folder + kBatchList;
    if (!details::FileExists(list)) {
        struct stat st;
        // lstat does not follow links, so even a link that points nowhere counts as present.
        return ::lstat(list.c_str(), &st) != 0; // something else under its name cannot be read
    }
    std::ifstream in(list);
    if (!in)
        return false;
    for (std::string name; std::getline(in, name);) {
        // The names come from disk, so they pass the same test as in NameOf; lines that fail it
        // and repeated names are left out.
        if (IsListedName(name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    // Reaching the end of the file also ends the loop with a failed getline, so only bad() tells a
    // read error.
    return !in.bad();
}

bool RemovePendingBatch(const std::string& folder)
{
    const std::string list = folder + kBatchList;
    // A list that is already gone counts as removed, so the call can be repeated.
    return std::remove(list.c_str()) == 0 || !details::FileExists(list);
}

// Inside a batch the mark is only a name in memory until Commit. A path the batch does not cover
// gets its own mark file at once, even while a batch is alive.
bool MarkPendingImport(const std::string& path)
{
    if (t_batch) {
        const std::string name = t_batch->NameOf(path);
        if (!name.empty()) {
            std::vector<std::string>& names = t_batch->m_names;
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
            return true;
        }
    }
    return WriteMark(path);
}

bool IsPendingImport(const std::string& path)
{
    if (t_batch) {
        const std::vector<std::string>& names = t_batch->m_names;
        // NameOf gives an empty string for a path outside the batch, and names never holds an
        // empty one, so such a path goes on to the file test. The committed list is not read here:
        // after Commit, ReadPendingBatch is what tells its names.
        if (std::find(names.begin(), names.end(), t_batch->NameOf(path)) != names.end())
            return true;
    }
    return details::FileExists(path + ".pending");
}

// Takes back both kinds of mark, the name in the current batch and the file, and does nothing for
// a path without one. A list already committed stays on disk until RemovePendingBatch.
void ClearPendingImport(const std::string& path)
{
    if (t_batch) {
        std::vector<std::string>& names = t_batch->m_names;
        names.erase(std::remove(names.begin(), names.end(), t_batch->NameOf(path)), names.end());
    }
    std::remove((path + ".pending").c_str());
}

} // namespace DatabaseUpdate
