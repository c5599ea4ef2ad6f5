#include "logical/Local/DatabaseSession/LogSession.h"

#include "Base/StringUtil.h"
#include "Base/TimeUtil.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;
using Base::TimeUtil::TimeT2StrDatetime;

namespace {

// The values of a row as its insert binds them: numbers, a time (stored as
// local-time text) and texts, cut to a number of characters where the column
// has a bound.
struct Time
{
    std::int64_t time;
};
struct Text
{
    const std::string& text;
    std::size_t maxChars = std::string::npos;
};

// Collects the values into bound parameters.
struct ParamsSink
{
    Params& params;
    void operator()(int value) { params.emplace_back(value); }
    void operator()(Time value) { params.emplace_back(TimeT2StrDatetime(value.time)); }
    void operator()(const Text& value)
    {
        params.emplace_back(value.maxChars == std::string::npos ? value.text : Bounded(value.text, value.maxChars));
    }
};

// Each log table's name, insert and row reader.
template <class Record>
struct LogTable;

template <>
struct LogTable<CAlarmLogRecord>
{
    static constexpr const char* kName = "AlarmLog";
    static constexpr const char* kInsert =
        "INSERT INTO AlarmLog (LogType, OccurTime, DeviceName, DeviceID, DeviceCategory, GroupName, ElementName, "
        "ElementType, ElementID, UserName, UserID, RelatedChannelNames, RelatedHDDNames, Comment) VALUES (?, ?, ?, "
        " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ";
    template <class Sink>
    static void Values(const CAlarmLogRecord& l, Sink& sink)
    {
        sink(l.LogType);
        sink(Time{l.OccurTime});
        sink(Text{l.DeviceName, 64});
        sink(l.DeviceID);
        sink(l.DeviceCategory);
        sink(Text{l.GroupName, 64});
        sink(Text{l.ElementName, 64});
        sink(l.ElementType);
        sink(l.ElementID);
        sink(Text{l.UserName, 64});
        sink(l.UserID);
        sink(Text{l.RelatedChannelNames});
        sink(Text{l.RelatedHDDNames});
        sink(Text{l.Comment, 256});
    }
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
    static constexpr const char* kInsert =
        "INSERT INTO OperationLog (LogType, OccurTime, DeviceName, DeviceCategory, GroupName, ElementName, "
        "ElementType, ElementID, UserName, UserID, VideoFileID, PictureFileID) VALUES (?, ?, ?,  ?, ?, ?, ?, ?, ?, "
        "?, ?, ?) ";
    template <class Sink>
    static void Values(const COperationLogRecord& l, Sink& sink)
    {
        sink(l.LogType);
        sink(Time{l.OccurTime});
        sink(Text{l.DeviceName, 64});
        sink(l.DeviceCategory);
        sink(Text{l.GroupName, 64});
        sink(Text{l.ElementName, 64});
        sink(l.ElementType);
        sink(l.ElementID);
        sink(Text{l.UserName, 64});
        sink(l.UserID);
        sink(l.VideoFileID);
        sink(l.PictureFileID);
    }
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
    static constexpr const char* kInsert =
        "INSERT INTO SystemLog (LogType, OccurTime, UserName, UserID) VALUES (?, ?, ?, ?) ";
    template <class Sink>
    static void Values(const CSystemLogRecord& l, Sink& sink)
    {
        sink(l.LogType);
        sink(Time{l.OccurTime});
        sink(Text{l.UserName, 64});
        sink(l.UserID);
    }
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

template <class Record>
bool CLogSession<Record>::Insert(const Record& log)
{
    Params params;
    ParamsSink sink{params};
    LogTable<Record>::Values(log, sink);
    return GetLocalDBConn()->Execute(LogTable<Record>::kInsert, params);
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

namespace {

// Binds the values straight into a kept statement; texts are not copied.
struct StatementSink
{
    Sqlite3DO::CSQLite3Statement& statement;
    std::int64_t& time;
    std::string& timeText;
    int index = 0;
    void operator()(int value) { statement.BindInt(++index, value); }
    void operator()(Time value)
    {
        if (timeText.empty() || value.time != time) {
            time = value.time;
            timeText = TimeT2StrDatetime(value.time);
        }
        statement.BindText(++index, timeText);
    }
    void operator()(const Text& value)
    {
        const std::size_t bytes = value.maxChars == std::string::npos
                                      ? value.text.size()
                                      : Base::StringUtil::Utf8PrefixBytes(value.text, value.maxChars);
        statement.BindText(++index, value.text.data(), bytes);
    }
};

} // namespace

template <class Record>
bool CLogRowWriter::Write(Sqlite3DO::CSQLite3Statement& statement, const Record& log)
{
    CBaseDBConn* conn = GetLocalDBConn();
    if (!statement.IsValid() && !conn->Prepare(LogTable<Record>::kInsert, statement))
        return false;
    StatementSink sink{statement, m_time, m_timeText};
    LogTable<Record>::Values(log, sink);
    return conn->Execute(statement);
}

bool CLogRowWriter::Insert(const CAlarmLogRecord& log) { return Write(m_alarm, log); }

bool CLogRowWriter::Insert(const COperationLogRecord& log) { return Write(m_operation, log); }

bool CLogRowWriter::Insert(const CSystemLogRecord& log) { return Write(m_system, log); }

void CLogRowWriter::Release()
{
    m_alarm.Finalize();
    m_operation.Finalize();
    m_system.Finalize();
}

} // namespace orka6300
