#include "logical/Local/DatabaseSession/LogSession.h"

#include "Base/TimeUtil.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;
using Base::TimeUtil::TimeT2StrDatetime;

namespace {

// Runs a search of one log table and hands each row to read.
template <class Record, class Read>
void Search(const char *table, std::vector<Record> &logs, std::int64_t begin, std::int64_t end,
            const std::vector<int> &userIDs, int limit, const LogPageKey *after, Read read)
{
    // A continued search starts its time range at the last row received, so
    // the index walk starts there too.
    const std::int64_t from = after && after->OccurTime > begin ? after->OccurTime : begin;
    Params params{TimeT2StrDatetime(from), TimeT2StrDatetime(end)};
    std::string sql = std::string("SELECT * FROM ") + table +
                      " WHERE (OccurTime >= ? AND OccurTime <= ?) AND " + InList("UserID", userIDs, params);
    if (after) {
        sql += " AND (OccurTime, ID) > (?, ?)";
        params.emplace_back(TimeT2StrDatetime(after->OccurTime));
        params.emplace_back(after->ID);
    }
    sql += " ORDER BY OccurTime, ID LIMIT ?";
    params.emplace_back(limit);
    Recordset rs;
    GetLocalDBConn()->Execute(sql, rs, params);
    for (; !rs.IsEOF(); rs.MoveNext())
        logs.push_back(read(rs));
}

CAlarmLogRecord ReadAlarm(const Recordset &rs)
{
    return CAlarmLogRecord(rs.GetIntField(0), rs.GetIntField(1), rs.GetDateTimeField(2), rs.GetStringField(3),
                           rs.GetIntField(4), rs.GetIntField(5), rs.GetStringField(6), rs.GetStringField(7),
                           rs.GetIntField(8), rs.GetIntField(9), rs.GetStringField(10), rs.GetIntField(11),
                           rs.GetStringField(12), rs.GetStringField(13), rs.GetStringField(14));
}

COperationLogRecord ReadOperation(const Recordset &rs)
{
    return COperationLogRecord(rs.GetIntField(0), rs.GetIntField(1), rs.GetDateTimeField(2), rs.GetStringField(3),
                               rs.GetIntField(4), rs.GetStringField(5), rs.GetStringField(6), rs.GetIntField(7),
                               rs.GetIntField(8), rs.GetStringField(9), rs.GetIntField(10), rs.GetIntField(11),
                               rs.GetIntField(12));
}

CSystemLogRecord ReadSystem(const Recordset &rs)
{
    return CSystemLogRecord(rs.GetIntField(0), rs.GetIntField(1), rs.GetDateTimeField(2), rs.GetStringField(3),
                            rs.GetIntField(4));
}

void DeleteOlder(const char *table, std::int64_t time)
{
    GetLocalDBConn()->Execute(std::string("DELETE FROM ") + table + " WHERE OccurTime < ? ",
                              Params{TimeT2StrDatetime(time)});
}

} // namespace

namespace AlarmLogSession {

void Insert(const CAlarmLogRecord &l)
{
    GetLocalDBConn()->Execute(
        "INSERT INTO AlarmLog (LogType, OccurTime, DeviceName, DeviceID, DeviceCategory, GroupName, ElementName, "
        "ElementType, ElementID, UserName, UserID, RelatedChannelNames, RelatedHDDNames, Comment) VALUES (?, ?, ?, "
        " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ",
        Params{l.LogType, TimeT2StrDatetime(l.OccurTime), Bounded(l.DeviceName, 64), l.DeviceID, l.DeviceCategory,
               Bounded(l.GroupName, 64), Bounded(l.ElementName, 64), l.ElementType, l.ElementID,
               Bounded(l.UserName, 64), l.UserID, l.RelatedChannelNames, l.RelatedHDDNames,
               Bounded(l.Comment, 256)});
}

void Query(std::vector<CAlarmLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit)
{
    Search("AlarmLog", logs, begin, end, userIDs, limit, nullptr, ReadAlarm);
}

void Query(std::vector<CAlarmLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit, const LogPageKey &after)
{
    Search("AlarmLog", logs, begin, end, userIDs, limit, &after, ReadAlarm);
}

void UpdateComment(const std::string &comment, int logType, std::int64_t occurTime, int deviceID,
                   int deviceCategory, int elementType, int elementID)
{
    GetLocalDBConn()->Execute("UPDATE AlarmLog SET Comment = ? WHERE LogType = ? AND OccurTime = ? AND DeviceID = ? "
                              "AND DeviceCategory = ? AND ElementType = ? AND ElementID = ?",
                              Params{Bounded(comment, 256), logType, TimeT2StrDatetime(occurTime), deviceID,
                                     deviceCategory, elementType, elementID});
}

void DeleteBefore(std::int64_t time)
{
    DeleteOlder("AlarmLog", time);
}

std::string BuildUserFilter(const std::vector<int> &userIDs, Sqlite3DO::CSQLite3Params &params)
{
    return InList("UserID", userIDs, params) + " ";
}

void BeginTransaction()
{
    GetLocalDBConn()->BeginTransaction();
}

void CommitTransaction()
{
    GetLocalDBConn()->CommitTransaction();
}

} // namespace AlarmLogSession

namespace OperationLogSession {

void Insert(const COperationLogRecord &l)
{
    GetLocalDBConn()->Execute(
        "INSERT INTO OperationLog (LogType, OccurTime, DeviceName, DeviceCategory, GroupName, ElementName, "
        "ElementType, ElementID, UserName, UserID, VideoFileID, PictureFileID) VALUES (?, ?, ?,  ?, ?, ?, ?, ?, ?, "
        "?, ?, ?) ",
        Params{l.LogType, TimeT2StrDatetime(l.OccurTime), Bounded(l.DeviceName, 64), l.DeviceCategory,
               Bounded(l.GroupName, 64), Bounded(l.ElementName, 64), l.ElementType, l.ElementID,
               Bounded(l.UserName, 64), l.UserID, l.VideoFileID, l.PictureFileID});
}

void Query(std::vector<COperationLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit)
{
    Search("OperationLog", logs, begin, end, userIDs, limit, nullptr, ReadOperation);
}

void Query(std::vector<COperationLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit, const LogPageKey &after)
{
    Search("OperationLog", logs, begin, end, userIDs, limit, &after, ReadOperation);
}

void DeleteBefore(std::int64_t time)
{
    DeleteOlder("OperationLog", time);
}

std::string BuildUserFilter(const std::vector<int> &userIDs, Sqlite3DO::CSQLite3Params &params)
{
    return InList("UserID", userIDs, params);
}

void BeginTransaction()
{
    GetLocalDBConn()->BeginTransaction();
}

void CommitTransaction()
{
    GetLocalDBConn()->CommitTransaction();
}

} // namespace OperationLogSession

namespace SystemLogSession {

void Insert(const CSystemLogRecord &l)
{
    GetLocalDBConn()->Execute("INSERT INTO SystemLog (LogType, OccurTime, UserName, UserID) VALUES (?, ?, ?, ?) ",
                              Params{l.LogType, TimeT2StrDatetime(l.OccurTime), Bounded(l.UserName, 64), l.UserID});
}

void Query(std::vector<CSystemLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit)
{
    Search("SystemLog", logs, begin, end, userIDs, limit, nullptr, ReadSystem);
}

void Query(std::vector<CSystemLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit, const LogPageKey &after)
{
    Search("SystemLog", logs, begin, end, userIDs, limit, &after, ReadSystem);
}

void DeleteBefore(std::int64_t time)
{
    DeleteOlder("SystemLog", time);
}

std::string BuildUserFilter(const std::vector<int> &userIDs, Sqlite3DO::CSQLite3Params &params)
{
    return InList("UserID", userIDs, params);
}

void BeginTransaction()
{
    GetLocalDBConn()->BeginTransaction();
}

void CommitTransaction()
{
    GetLocalDBConn()->CommitTransaction();
}

} // namespace SystemLogSession
} // namespace orka6300
