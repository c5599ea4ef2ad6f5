#include "DatabaseUpdate/DBUpdate.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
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

// The earlier table holds each encoding device with its channel count; the
// plug-in's store keeps the device's login and one row a channel. Channels
// are numbered as the plug-in numbers a new installation's, which the
// earlier cameras' channel IDs follow: devices in ID order, each device's
// channels from 1, IDs counted on from 1. No device has more than 512
// channels: a larger count is damage and is cut there. The device type is
// what the device reports at login; the earlier layout kept no alarm inputs.
const std::vector<TableMap>& EncodeDeviceMaps()
{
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

int CAccessConversion::FromAccessToSqlite(const std::string& accessFile, const std::string&)
{
    m_error = "Access databases (NetSys.mdb) are not converted: convert the file with an earlier version first, then "
              "import the NetSys.db it makes. File: " +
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
        return Fail(db.Reason());
    return true;
}

bool CDBUpdate::IsSameKind(const std::string& file, const std::string& reference)
{
    details::CSqliteFile db;
    std::vector<std::string> tables, wanted;
    if (!db.Open(file, true) || !db.QuickCheck("main") || !db.Tables("main", tables))
        return Fail(db.Reason());
    details::CSqliteFile ref;
    if (!ref.Open(reference, true) || !ref.Tables("main", wanted))
        return Fail(ref.Error());
    for (const std::string& table : wanted) {
        if (std::find(tables.begin(), tables.end(), table) == tables.end())
            return Fail("not a database of the expected kind, table missing: " + table);
    }
    return true;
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
    if (mode != "wal")
        return true;
    return db.QueryText("PRAGMA journal_mode = DELETE", std::string(), mode, found) && mode == "delete";
}

void RemoveDatabaseCompanions(const std::string& path)
{
    for (const char* companion : {"-wal", "-shm", "-journal"})
        std::remove((path + companion).c_str());
}

namespace {

const char kBatchList[] = "import.pending";
thread_local CPendingBatch* t_batch = nullptr;

bool WriteMark(const std::string& path)
{
    const int fd = ::open((path + ".pending").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool WriteWhole(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

CPendingBatch::CPendingBatch(const std::string& folder) : m_folder(folder), m_outer(t_batch) { t_batch = this; }

CPendingBatch::~CPendingBatch() { t_batch = m_outer; }

std::string CPendingBatch::NameOf(const std::string& path) const
{
    if (path.size() <= m_folder.size() || path.compare(0, m_folder.size(), m_folder) != 0)
        return std::string();
    const std::string name = path.substr(m_folder.size());
    return name.find('/') == std::string::npos ? name : std::string();
}

bool CPendingBatch::Commit()
{
    if (m_names.empty())
        return true;
    std::string text;
    for (const std::string& name : m_names)
        text += name + "\n";
    // Written whole under another name, then renamed: the list is there in
    // full or not at all.
    const std::string list = m_folder + kBatchList;
    const std::string part = list + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = WriteWhole(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(part.c_str(), list.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    // Committed: a stop from here on is finished by the next start.
    if (!ExpandPendingBatch(m_folder)) {
        for (const std::string& name : m_names)
            std::remove((m_folder + name + ".pending").c_str());
        std::remove(list.c_str());
        return false;
    }
    m_names.clear();
    return true;
}

bool ExpandPendingBatch(const std::string& folder)
{
    const std::string list = folder + kBatchList;
    std::ifstream in(list);
    if (!in)
        return true;
    for (std::string name; std::getline(in, name);) {
        // Names of this folder only.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            continue;
        if (!WriteMark(folder + name))
            return false;
    }
    in.close();
    return std::remove(list.c_str()) == 0;
}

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
        if (std::find(names.begin(), names.end(), t_batch->NameOf(path)) != names.end())
            return true;
    }
    return details::FileExists(path + ".pending");
}

void ClearPendingImport(const std::string& path)
{
    if (t_batch) {
        std::vector<std::string>& names = t_batch->m_names;
        names.erase(std::remove(names.begin(), names.end(), t_batch->NameOf(path)), names.end());
    }
    std::remove((path + ".pending").c_str());
}

} // namespace DatabaseUpdate
