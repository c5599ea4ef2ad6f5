#include "logical/Local/DatabaseSession/LogSession.h"

#include "Base/TimeUtil.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;
using Base::TimeUtil::TimeT2StrDatetime;

namespace {

// Each log table's name and row reader.
template <class Record>
struct LogTable;

template <>
struct LogTable<CAlarmLogRecord>
{
    static constexpr const char* kName = "AlarmLog";
    static CAlarmLogRecord Read(const Recordset& rs)
    {
        return CAlarmLogRecord(rs.GetIntField(0), rs.GetIntField(1), rs.GetDateTimeField(2), rs.GetStringField(3),
                               rs.GetIntField(4), rs.GetIntField(5), rs.GetStringField(6), rs.GetStringField(7),
                               rs.GetIntField(8), rs.GetIntField(9), rs.GetStringField(10), rs.GetIntField(11),
                               rs.GetStringField(12), rs.GetStringField(13), rs.GetStringField(14));
    }
};

template <>
struct LogTable<COperationLogRecord>
{
    static constexpr const char* kName = "OperationLog";
    static COperationLogRecord Read(const Recordset& rs)
    {
        return COperationLogRecord(rs.GetIntField(0), rs.GetIntField(1), rs.GetDateTimeField(2), rs.GetStringField(3),
                                   rs.GetIntField(4), rs.GetStringField(5), rs.GetStringField(6), rs.GetIntField(7),
                                   rs.GetIntField(8), rs.GetStringField(9), rs.GetIntField(10), rs.GetIntField(11),
                                   rs.GetIntField(12));
    }
};

template <>
struct LogTable<CSystemLogRecord>
{
    static constexpr const char* kName = "SystemLog";
    static CSystemLogRecord Read(const Recordset& rs)
    {
        return CSystemLogRecord(rs.GetIntField(0), rs.GetIntField(1), rs.GetDateTimeField(2), rs.GetStringField(3),
                                rs.GetIntField(4));
    }
};

// Runs a search of one log table and appends its rows.
template <class Record>
void Search(std::vector<Record>& logs, std::int64_t begin, std::int64_t end, const std::vector<int>& userIDs, int limit,
            const LogPageKey* after)
{
    // A continued search starts its time range at the last row received, so
    // the index walk starts there too.
    const std::int64_t from = after && after->OccurTime > begin ? after->OccurTime : begin;
    Params params{TimeT2StrDatetime(from), TimeT2StrDatetime(end)};
    std::string sql = std::string("SELECT * FROM ") + LogTable<Record>::kName +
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
        logs.push_back(LogTable<Record>::Read(rs));
}

} // namespace

template <class Record>
void CLogSession<Record>::Query(std::vector<Record>& logs, std::int64_t begin, std::int64_t end,
                                const std::vector<int>& userIDs, int limit)
{
    Search(logs, begin, end, userIDs, limit, nullptr);
}

template <class Record>
void CLogSession<Record>::Query(std::vector<Record>& logs, std::int64_t begin, std::int64_t end,
                                const std::vector<int>& userIDs, int limit, const LogPageKey& after)
{
    Search(logs, begin, end, userIDs, limit, &after);
}

template <class Record>
void CLogSession<Record>::DeleteBefore(std::int64_t time)
{
    GetLocalDBConn()->Execute(std::string("DELETE FROM ") + LogTable<Record>::kName + " WHERE OccurTime < ? ",
                              Params{TimeT2StrDatetime(time)});
}

template <class Record>
std::string CLogSession<Record>::BuildUserFilter(const std::vector<int>& userIDs, Sqlite3DO::CSQLite3Params& params)
{
    return InList("UserID", userIDs, params);
}

template <class Record>
bool CLogSession<Record>::BeginTransaction()
{
    return GetLocalDBConn()->BeginTransaction();
}

template <class Record>
bool CLogSession<Record>::CommitTransaction()
{
    return GetLocalDBConn()->CommitTransaction();
}

template <class Record>
bool CLogSession<Record>::RollbackTransaction()
{
    return GetLocalDBConn()->RollbackTransaction();
}

template <>
bool CLogSession<CAlarmLogRecord>::Insert(const CAlarmLogRecord& l)
{
    return GetLocalDBConn()->Execute(
        "INSERT INTO AlarmLog (LogType, OccurTime, DeviceName, DeviceID, DeviceCategory, GroupName, ElementName, "
        "ElementType, ElementID, UserName, UserID, RelatedChannelNames, RelatedHDDNames, Comment) VALUES (?, ?, ?, "
        " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ",
        Params{l.LogType, TimeT2StrDatetime(l.OccurTime), Bounded(l.DeviceName, 64), l.DeviceID, l.DeviceCategory,
               Bounded(l.GroupName, 64), Bounded(l.ElementName, 64), l.ElementType, l.ElementID,
               Bounded(l.UserName, 64), l.UserID, l.RelatedChannelNames, l.RelatedHDDNames, Bounded(l.Comment, 256)});
}

template <>
bool CLogSession<COperationLogRecord>::Insert(const COperationLogRecord& l)
{
    return GetLocalDBConn()->Execute(
        "INSERT INTO OperationLog (LogType, OccurTime, DeviceName, DeviceCategory, GroupName, ElementName, "
        "ElementType, ElementID, UserName, UserID, VideoFileID, PictureFileID) VALUES (?, ?, ?,  ?, ?, ?, ?, ?, ?, "
        "?, ?, ?) ",
        Params{l.LogType, TimeT2StrDatetime(l.OccurTime), Bounded(l.DeviceName, 64), l.DeviceCategory,
               Bounded(l.GroupName, 64), Bounded(l.ElementName, 64), l.ElementType, l.ElementID,
               Bounded(l.UserName, 64), l.UserID, l.VideoFileID, l.PictureFileID});
}

template <>
bool CLogSession<CSystemLogRecord>::Insert(const CSystemLogRecord& l)
{
    return GetLocalDBConn()->Execute(
        "INSERT INTO SystemLog (LogType, OccurTime, UserName, UserID) VALUES (?, ?, ?, ?) ",
        Params{l.LogType, TimeT2StrDatetime(l.OccurTime), Bounded(l.UserName, 64), l.UserID});
}

template class CLogSession<CAlarmLogRecord>;
template class CLogSession<COperationLogRecord>;
template class CLogSession<CSystemLogRecord>;

bool AlarmLogSession::UpdateComment(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                                    int deviceCategory, int elementType, int elementID)
{
    return GetLocalDBConn()->Execute(
        "UPDATE AlarmLog SET Comment = ? WHERE LogType = ? AND OccurTime = ? AND DeviceID = ? "
        "AND DeviceCategory = ? AND ElementType = ? AND ElementID = ?",
        Params{Bounded(comment, 256), logType, TimeT2StrDatetime(occurTime), deviceID, deviceCategory, elementType,
               elementID});
}

} // namespace orka6300
