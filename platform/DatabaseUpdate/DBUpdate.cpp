#include "DatabaseUpdate/DBUpdate.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "DatabaseUpdate/SqliteFile.h"

namespace DatabaseUpdate {

using details::ColumnMap;
using details::ConvertTables;
using details::TableMap;

namespace {

// Earlier logs kept their time as seconds; the current tables keep local-time text.
#define ORKA_LOCAL_TIME(column) "datetime(" column ", 'unixepoch', 'localtime')"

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

const std::vector<TableMap>& SystemMaps()
{
    static const std::vector<TableMap> maps = {
        // Name and password stay the Base64 texts of the earlier version; the
        // next login of each user rewrites the password in the current form.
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

// The version row of a working copy stays the reference copy's.
const std::vector<std::string> kKeepVersion = {"DBVersion"};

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

bool CDBConversionToLocal::FromNetSysToLocal(const std::string& netSys, const std::string& target)
{
    return ConvertTables(netSys, target, LocalMaps(), false, {}, m_error);
}

bool CDBConversionToEncodeDevice::FromNetSysToEncodeDevice(const std::string& netSys, const std::string& target)
{
    return ConvertTables(netSys, target, {}, true, kKeepVersion, m_error);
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

int CAccessConversion::FromAccessToSqlite(const std::string& accessFile, const std::string&)
{
    m_error = "Access databases (NetSys.mdb) cannot be converted: no Access database driver is available on this "
              "system. File: " +
              accessFile;
    return 0;
}

bool CDBUpdate::ImportData(const std::string& source, const std::string& target)
{
    return ConvertTables(source, target, {}, true, {}, m_error);
}

bool CDBUpdate::IsSound(const std::string& file)
{
    details::CSqliteFile db;
    if (!db.Open(file, true) || !db.QuickCheck("main"))
        return Fail(db.Error());
    return true;
}

bool CDBUpdate::IsSameKind(const std::string& file, const std::string& reference)
{
    details::CSqliteFile db;
    std::vector<std::string> tables, wanted;
    if (!db.Open(file, true) || !db.QuickCheck("main") || !db.Tables("main", tables))
        return Fail(db.Error());
    details::CSqliteFile ref;
    if (!ref.Open(reference, true) || !ref.Tables("main", wanted))
        return Fail(ref.Error());
    for (const std::string& table : wanted) {
        if (std::find(tables.begin(), tables.end(), table) == tables.end())
            return Fail("not a database of the expected kind, table missing: " + table);
    }
    return true;
}

bool MarkPendingImport(const std::string& path)
{
    const int fd = ::open((path + ".pending").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool IsPendingImport(const std::string& path)
{
    return details::FileExists(path + ".pending");
}

void ClearPendingImport(const std::string& path)
{
    std::remove((path + ".pending").c_str());
}

} // namespace DatabaseUpdate
