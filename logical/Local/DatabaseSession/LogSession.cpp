/*
 * Stores, searches and deletes the rows of the log tables, and packs rows into byte buffers so
 * that they can be written later in batches. Each table is described once by a LogTable
 * specialization, whose Values hands the columns in order to a sink. Binding, reading and packing
 * are different sinks over that one list. CLogSession runs a statement of its own for each call,
 * while CLogRowWriter binds packed rows straight from the buffer. That buffer must therefore stay
 * unchanged until Write or WriteAll returns. The writer's statements are prepared at first use and
 * kept until Release.
 */
#include "logical/Local/DatabaseSession/LogSession.h"

#include <cstring>
#include <utility>

#include "Base/StringUtil.h"
#include "Base/TimeUtil.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;
using Base::TimeUtil::TimeT2StrDatetime;

namespace {

// The values of a row in column order, as its insert binds them and its
// select gives them back after the ID: numbers, a time (stored as local-time
// text) and texts, cut to a number of characters where the column has a
// bound. Const where a row is written.
template <class T>
struct TimeOf
{
    // Refers to the record's own field, so the wrapper must not outlive the record.
    T& time;
};
template <class S>
struct TextOf
{
    S& text;
    std::size_t maxChars;
};
// T is deduced with its constness: a const record gives ConstTime, which the writing sinks take,
// and a mutable one gives the TimeOf that ReadSink fills.
template <class T>
TimeOf<T> Time(T& time)
{
    return {time};
}
template <class S>
TextOf<S> Text(S& text, std::size_t maxChars = std::string::npos)
{
    // The npos default marks a column without a bound; the sinks test for it before cutting.
    return {text, maxChars};
}
using ConstTime = TimeOf<const std::int64_t>;
using ConstText = TextOf<const std::string>;

// Hands the values to the sink in column order.
template <class Sink, class... Values>
void Each(Sink& sink, Values&&... values)
{
    (sink(std::forward<Values>(values)), ...);
}

// Collects the values into bound parameters.
struct ParamsSink
{
    Params& params;
    void operator()(int value) { params.emplace_back(value); }
    void operator()(ConstTime value) { params.emplace_back(TimeT2StrDatetime(value.time)); }
    void operator()(ConstText value)
    {
        params.emplace_back(value.maxChars == std::string::npos ? value.text : Bounded(value.text, value.maxChars));
    }
};

// Reads a selected row's columns after the ID into its record, each text
// copied once from the statement.
struct ReadSink
{
    const Recordset& rs;
    int column = 1;
    void operator()(int& value) { value = rs.GetIntField(column++); }
    // The stored text is turned back into a number here, the reverse of what ParamsSink does when
    // it binds a time.
    void operator()(TimeOf<std::int64_t> value) { value.time = rs.GetDateTimeField(column++); }
    void operator()(TextOf<std::string> value) { value.text = rs.GetStringField(column++); }
};

// Each log table's name, insert, and values in column order.
template <class Record>
struct LogTable;

// The order in Values must match both the column list of kInsert and the table's own column order,
// because Search reads a SELECT * by position. A column added here needs its name, its placeholder
// and its value, all at the same place.
template <>
struct LogTable<CAlarmLogRecord>
{
    static constexpr const char* kName = "AlarmLog";
    static constexpr const char* kInsert =
        "INSERT INTO AlarmLog (LogType, OccurTime, DeviceName, DeviceID, DeviceCategory, GroupName, ElementName, "
        "ElementType, ElementID, UserName, UserID, RelatedChannelNames, RelatedHDDNames, Comment) VALUES (?, ?, ?, "
        " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ";
    // R is the const record when a row is bound or packed and the plain record when one is read,
    // so one list serves both directions.
    template <class R, class Sink>
    static void Values(R& l, Sink& sink)
    {
        Each(sink, l.LogType, Time(l.OccurTime), Text(l.DeviceName, 64), l.DeviceID, l.DeviceCategory,
             Text(l.GroupName, 64), Text(l.ElementName, 64), l.ElementType, l.ElementID, Text(l.UserName, 64), l.UserID,
             Text(l.RelatedChannelNames), Text(l.RelatedHDDNames), Text(l.Comment, 256));
    }
};

// Unlike the alarm table it has no DeviceID, so DeviceCategory follows DeviceName directly: twelve
// values for twelve placeholders.
template <>
struct LogTable<COperationLogRecord>
{
    static constexpr const char* kName = "OperationLog";
    static constexpr const char* kInsert =
        "INSERT INTO OperationLog (LogType, OccurTime, DeviceName, DeviceCategory, GroupName, ElementName, "
        "ElementType, ElementID, UserName, UserID, VideoFileID, PictureFileID) VALUES (?, ?, ?,  ?, ?, ?, ?, ?, ?, "
        "?, ?, ?) ";
    template <class R, class Sink>
    static void Values(R& l, Sink& sink)
    {
        Each(sink, l.LogType, Time(l.OccurTime), Text(l.DeviceName, 64), l.DeviceCategory, Text(l.GroupName, 64),
             Text(l.ElementName, 64), l.ElementType, l.ElementID, Text(l.UserName, 64), l.UserID, l.VideoFileID,
             l.PictureFileID);
    }
};

template <>
struct LogTable<CSystemLogRecord>
{
    static constexpr const char* kName = "SystemLog";
    static constexpr const char* kInsert =
        "INSERT INTO SystemLog (LogType, OccurTime, UserName, UserID) VALUES (?, ?, ?, ?) ";
    template <class R, class Sink>
    static void Values(R& l, Sink& sink)
    {
        Each(sink, l.LogType, Time(l.OccurTime), Text(l.UserName, 64), l.UserID);
    }
};

// A comment update, as a row of its own.
struct CommentUpdateRow
{
    // Only a reference: the caller's string must live until the row has been bound or packed.
    const std::string& comment;
    int logType;
    std::int64_t occurTime;
    int deviceID;
    int deviceCategory;
    int elementType;
    int elementID;
};

// Lets an update pass through the same sinks as an insert. Its values follow the placeholders: the
// new comment first, then the six values of the WHERE clause. There is no row ID among them, so
// every alarm row that agrees in all six gets the comment. It has no kName, as it is never
// searched.
template <>
struct LogTable<CommentUpdateRow>
{
    static constexpr const char* kInsert = "UPDATE AlarmLog SET Comment = ? WHERE LogType = ? AND OccurTime = ? AND "
                                           "DeviceID = ? AND DeviceCategory = ? AND ElementType = ? AND ElementID = ?";
    template <class R, class Sink>
    static void Values(R& u, Sink& sink)
    {
        Each(sink, Text(u.comment, 256), u.logType, Time(u.occurTime), u.deviceID, u.deviceCategory, u.elementType,
             u.elementID);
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
    // Parameters must be added in the order of the question marks: the two times, the user IDs
    // from InList, the page key if there is one, and the limit last.
    Params params{TimeT2StrDatetime(from), TimeT2StrDatetime(end)};
    std::string sql = std::string("SELECT * FROM ") + LogTable<Record>::kName +
                      " WHERE (OccurTime >= ? AND OccurTime <= ?) AND " + InList("UserID", userIDs, params);
    if (after) {
        // Compares the pair as a whole. After the key (10:00:05, 41), the row (10:00:05, 42) still
        // comes, row 41 of that second does not, and any later second comes whatever its ID.
        sql += " AND (OccurTime, ID) > (?, ?)";
        params.emplace_back(TimeT2StrDatetime(after->OccurTime));
        params.emplace_back(after->ID);
    }
    // The ID orders rows of the same second, so a page may end in the middle of a second and the
    // next one continues without a gap.
    sql += " ORDER BY OccurTime, ID LIMIT ?";
    params.emplace_back(limit);
    Recordset rs;
    if (!GetLocalDBConn()->Execute(sql, rs, params))
        return;
    // Each row read into its place: the texts are moved in, copied once from the statement.
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // The reference holds only until the next emplace_back, which may move the vector's
        // storage.
        Record& log = logs.emplace_back();
        log.ID = rs.GetIntField(0);
        // A new sink for each row sets the column back to 1, just after the ID.
        ReadSink sink{rs};
        LogTable<Record>::Values(log, sink);
    }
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
StoreResult CLogSession<Record>::DeleteBefore(std::int64_t time)
{
    // The limit is put into the same text form as the stored column, so like is compared with
    // like.
    return GetLocalDBConn()->Write(std::string("DELETE FROM ") + LogTable<Record>::kName + " WHERE OccurTime < ? ",
                                   Params{TimeT2StrDatetime(time)});
}

// For the users 3 and 7 the text holds two placeholders and params grows by two. An empty list
// leaves only the false term, so it selects no rows rather than every user's.
template <class Record>
std::string CLogSession<Record>::BuildUserFilter(const std::vector<int>& userIDs, Sqlite3DO::CSQLite3Params& params)
{
    return InList("UserID", userIDs, params);
}

template <class Record>
StoreResult CLogSession<Record>::BeginTransaction()
{
    return GetLocalDBConn()->BeginTransaction();
}

template <class Record>
StoreResult CLogSession<Record>::CommitTransaction()
{
    return GetLocalDBConn()->CommitTransaction();
}

template <class Record>
bool CLogSession<Record>::RollbackTransaction()
{
    return static_cast<bool>(GetLocalDBConn()->RollbackTransaction());
}

template <class Record>
StoreResult CLogSession<Record>::Insert(const Record& log)
{
    Params params;
    ParamsSink sink{params};
    // The sink copies each text into params, so the statement does not depend on the record
    // afterwards.
    LogTable<Record>::Values(log, sink);
    return GetLocalDBConn()->Write(LogTable<Record>::kInsert, params);
}

// The member templates are defined in this source file, so other files can link only to the
// instantiations listed here. Another log table needs a LogTable specialization and a line here.
template class CLogSession<CAlarmLogRecord>;
template class CLogSession<COperationLogRecord>;
template class CLogSession<CSystemLogRecord>;

StoreResult AlarmLogSession::UpdateComment(const std::string& comment, int logType, std::int64_t occurTime,
                                           int deviceID, int deviceCategory, int elementType, int elementID)
{
    Params params;
    ParamsSink sink{params};
    const CommentUpdateRow row{comment, logType, occurTime, deviceID, deviceCategory, elementType, elementID};
    LogTable<CommentUpdateRow>::Values(row, sink);
    // kInsert is just the statement of the row type; for CommentUpdateRow it holds the UPDATE.
    return GetLocalDBConn()->Write(LogTable<CommentUpdateRow>::kInsert, params);
}

namespace {

// The packed form: a kind byte, a value count, the row's size in bytes
// (32 bits), then each value as a tag byte and its bytes: a 32-bit number, a
// 64-bit time, or a text as its 32-bit length and its bytes.
enum Tag : char
{
    IntTag = 'i',
    TimeTag = 't',
    TextTag = 's'
};

// Six bytes: the kind at 0, the count at 1, the size at 2 to 5, and the first tag at 6.
constexpr std::size_t kHeaderBytes = 2 + sizeof(std::uint32_t);

// Copies the value in the machine's own byte order, which Take expects when it reads it back.
template <class T>
void Append(std::string& packed, T value)
{
    packed.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies through memcpy because values lie at any offset in the buffer, aligned or not. It moves
// the pointer on and checks no bounds, so the caller must know that enough bytes follow.
template <class T>
T Take(const char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Goes through unsigned char, as a plain char may be signed and a byte above 127 would become a
// negative index.
int KindOf(const char* row) { return static_cast<unsigned char>(row[0]); }

int ValueCount(const char* row) { return static_cast<unsigned char>(row[1]); }

// The size counts from the row's first byte and includes the header, so adding it to the start
// gives the next row.
const char* RowEnd(const char* row)
{
    const char* at = row + 2;
    return row + Take<std::uint32_t>(at);
}

// Appends each value with its tag and counts them, so that PackRow can fill in the count
// afterwards.
struct PackSink
{
    std::string& packed;
    int values = 0;
    void operator()(int value)
    {
        ++values;
        packed += IntTag;
        Append<std::int32_t>(packed, value);
    }
    void operator()(ConstTime value)
    {
        ++values;
        packed += TimeTag;
        Append<std::int64_t>(packed, value.time);
    }
    void operator()(ConstText value)
    {
        // The cut is worked out as a number of bytes, so a text that is too long is shortened
        // without building a second string.
        const std::size_t bytes = value.maxChars == std::string::npos
                                      ? value.text.size()
                                      : Base::StringUtil::Utf8PrefixBytes(value.text, value.maxChars);
        ++values;
        packed += TextTag;
        Append<std::uint32_t>(packed, static_cast<std::uint32_t>(bytes));
        packed.append(value.text.data(), bytes);
    }
};

// The count and size are known only after the values are written, so the header gets zeros first
// and is patched at the end. A system row with the user name "admin" takes 6 bytes of header, 5
// for LogType, 9 for the time, 10 for the text and 5 for UserID: size 35, count 4.
template <class Record>
void PackRow(char kind, const Record& row, std::string& packed)
{
    // An offset rather than a pointer, since appending may move the buffer. It is not zero when
    // the buffer already holds rows.
    const std::size_t begin = packed.size();
    packed += kind;
    packed += '\0';
    Append<std::uint32_t>(packed, 0);
    PackSink sink{packed};
    LogTable<Record>::Values(row, sink);
    packed[begin + 1] = static_cast<char>(sink.values);
    const auto bytes = static_cast<std::uint32_t>(packed.size() - begin);
    std::memcpy(&packed[begin + 2], &bytes, sizeof bytes);
}

// Indexed by CLogRowWriter's Kind, so the order must be that of the enum.
const char* const kStatementTexts[] = {LogTable<CAlarmLogRecord>::kInsert, LogTable<COperationLogRecord>::kInsert,
                                       LogTable<CSystemLogRecord>::kInsert, LogTable<CommentUpdateRow>::kInsert};

// The insert of `rows` rows: the single row's placeholder list repeated.
std::string GroupInsertText(const std::string& single, int rows)
{
    // The search starts at VALUES to pass over the parentheses of the column list. The placeholder
    // list holds no inner parentheses, so the next closing one ends it.
    const std::size_t list = single.find("VALUES");
    const std::size_t open = single.find('(', list);
    const std::size_t close = single.find(')', open);
    const std::string values = single.substr(open, close + 1 - open);
    std::string text = single.substr(0, open);
    // With two rows a system insert ends in "(?, ?, ?, ?), (?, ?, ?, ?)". Sixteen alarm rows make
    // 16 x 14 = 224 parameters, which counts against SQLite's limit for one statement if
    // kRowsPerInsert is raised.
    for (int i = 0; i < rows; ++i)
        text += (i == 0 ? "" : ", ") + values;
    return text;
}

} // namespace

void CLogRowWriter::Pack(const CAlarmLogRecord& log, std::string& packed) { PackRow(AlarmRow, log, packed); }

void CLogRowWriter::Pack(const COperationLogRecord& log, std::string& packed) { PackRow(OperationRow, log, packed); }

void CLogRowWriter::Pack(const CSystemLogRecord& log, std::string& packed) { PackRow(SystemRow, log, packed); }

void CLogRowWriter::PackCommentUpdate(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                                      int deviceCategory, int elementType, int elementID, std::string& packed)
{
    PackRow(CommentUpdate,
            CommentUpdateRow{comment, logType, occurTime, deviceID, deviceCategory, elementType, elementID}, packed);
}

bool CLogRowWriter::IsAlarmRow(const char* row) { return KindOf(row) == AlarmRow; }

bool CLogRowWriter::IsCommentUpdate(const char* row) { return KindOf(row) == CommentUpdate; }

const char* CLogRowWriter::NextRow(const char* row) { return RowEnd(row); }

namespace {

// The tags of a packed row, in order.
std::string Tags(const std::string& packed)
{
    // Used on rows that PackRow has just made, hence no bounds checks. A comment update gives
    // "sitiiii": the comment, LogType, the time and four numbers.
    std::string tags;
    const char* at = packed.data() + kHeaderBytes;
    for (int i = 0; i < ValueCount(packed.data()); ++i) {
        const char tag = *at++;
        tags += tag;
        if (tag == IntTag) {
            at += sizeof(std::int32_t);
        } else if (tag == TimeTag) {
            at += sizeof(std::int64_t);
        } else {
            const auto bytes = Take<std::uint32_t>(at);
            at += bytes;
        }
    }
    return tags;
}

// Whether the bytes from `row` to `end` begin with a whole row of these tags.
bool WholeRow(const char* row, const char* end, const std::string& tags)
{
    // The size field can be read only once a whole header is known to be there.
    if (static_cast<std::size_t>(end - row) < kHeaderBytes)
        return false;
    const char* at = row + 2;
    const auto bytes = Take<std::uint32_t>(at);
    // A size below the header's would let a walk over the rows stand still or read the same bytes
    // again; one beyond the end would lead it out of the buffer.
    if (bytes < kHeaderBytes || bytes > static_cast<std::size_t>(end - row) ||
        ValueCount(row) != static_cast<int>(tags.size()))
        return false;
    const char* const rowEnd = row + bytes;
    for (const char tag : tags) {
        if (at == rowEnd || *at++ != tag)
            return false;
        // For a text this is the size of its length field; the bytes of the text are checked
        // separately below.
        const std::size_t size = tag == TimeTag ? sizeof(std::int64_t) : sizeof(std::uint32_t);
        if (static_cast<std::size_t>(rowEnd - at) < size)
            return false;
        if (tag != TextTag) {
            at += size;
            continue;
        }
        const auto text = Take<std::uint32_t>(at);
        // Compared with the bytes left instead of being added to the pointer first, so a huge
        // length cannot carry it past the buffer.
        if (text > static_cast<std::size_t>(rowEnd - at))
            return false;
        at += text;
    }
    // Bytes left over after the last value also make the row invalid.
    return at == rowEnd;
}

} // namespace

// An empty buffer counts as 0 rows. When the answer is -1, notations is left as it was.
int CLogRowWriter::CountKept(const std::string& packed, int* notations)
{
    // The shapes Pack gives the two kinds.
    static const std::string alarmTags = [] {
        std::string row;
        // A default record will do: the tags depend on the column list, not on the values.
        PackRow(AlarmRow, CAlarmLogRecord(), row);
        return Tags(row);
    }();
    static const std::string updateTags = [] {
        const std::string comment;
        std::string row;
        PackRow(CommentUpdate, CommentUpdateRow{comment, 0, 0, 0, 0, 0, 0}, row);
        return Tags(row);
    }();
    int rows = 0, updates = 0;
    const char* const end = packed.data() + packed.size();
    // RowEnd runs only after WholeRow has accepted the row, so the step always goes forward and
    // stays within the buffer.
    for (const char* at = packed.data(); at < end; at = RowEnd(at), ++rows) {
        const int kind = KindOf(at);
        if ((kind != AlarmRow && kind != CommentUpdate) ||
            !WholeRow(at, end, kind == AlarmRow ? alarmTags : updateTags))
            return -1;
        updates += kind == CommentUpdate ? 1 : 0;
    }
    if (notations != nullptr)
        *notations = updates;
    return rows;
}

StoreResult CLogRowWriter::Write(const char*& at)
{
    const char* const row = at;
    // Moved before the statement runs, so a refused row is passed as well.
    at = RowEnd(row);
    return Run(KindOf(row), &row, 1);
}

// Full groups go out as they fill up and the rest row by row at the end. Forty system rows with
// room in `most` run two group statements, after rows 16 and 32, and then eight single inserts.
StoreResult CLogRowWriter::WriteAll(const char*& at, const char* end, int most, const std::function<bool()>& enough)
{
    StoreResult written;
    bool more = true;
    for (int rows = 0; written && more && rows < most && at < end; ++rows) {
        const char* const row = at;
        at = RowEnd(row);
        const int kind = KindOf(row);
        // This also keeps an unknown kind from indexing m_held; Run refuses it.
        if (kind >= kInsertKinds) {
            // An update sees every row posted before it.
            written = WriteHeld();
            if (written)
                written = Run(kind, &row, 1);
            more = !enough();
            continue;
        }
        std::vector<const char*>& held = m_held[kind];
        // Only the address is held; the row stays in the caller's buffer.
        held.push_back(row);
        if (static_cast<int>(held.size()) == kRowsPerInsert) {
            written = Run(kind, held.data(), kRowsPerInsert);
            held.clear();
            more = !enough();
        }
    }
    // `at` has already passed the held rows, so they must be written even when enough() or `most`
    // ended the loop.
    if (written)
        written = WriteHeld();
    // After a failure, addresses may still be held here. They must not reach a later call, whose
    // buffer may be another one.
    for (std::vector<const char*>& held : m_held)
        held.clear();
    return written;
}

// Uses the single-row statements, since a group statement has a fixed number of rows. Order is
// kept within a table, not between tables. A failure returns with rows still held, and WriteAll
// clears them.
StoreResult CLogRowWriter::WriteHeld()
{
    for (int kind = 0; kind < kInsertKinds; ++kind) {
        for (const char* row : m_held[kind])
            if (StoreResult written = Run(kind, &row, 1); !written)
                return written;
        m_held[kind].clear();
    }
    return StoreResult();
}

StoreResult CLogRowWriter::Run(int kind, const char* const* rows, int count)
{
    if (kind >= KindCount)
        return Refused("a log row of an unknown kind");
    CBaseDBConn* conn = GetLocalDBConn();
    // The group array has no place for comment updates, so a count above 1 is allowed only for the
    // insert kinds.
    Sqlite3DO::CSQLite3Statement& statement = count == 1 ? m_statements[kind] : m_groupInserts[kind];
    if (!statement.IsValid()) {
        StoreResult prepared = conn->Prepare(
            count == 1 ? kStatementTexts[kind] : GroupInsertText(kStatementTexts[kind], count), statement);
        if (!prepared)
            return prepared;
    }
    return conn->Execute(statement, [&] {
        // SQLite numbers parameters from 1, and the index runs on across the rows: in a group of
        // system rows the second row starts at 5.
        int index = 1;
        for (int r = 0; r < count; ++r) {
            const char* at = rows[r] + kHeaderBytes;
            const int values = ValueCount(rows[r]);
            for (int i = 0; i < values; ++i, ++index) {
                const char tag = *at++;
                if (tag == IntTag) {
                    statement.BindInt(index, Take<std::int32_t>(at));
                } else if (tag == TimeTag) {
                    const auto time = Take<std::int64_t>(at);
                    // The test for an empty text covers the first use, when a time of 0 would
                    // equal the initial m_time although no text has been made.
                    if (m_timeText.empty() || time != m_time) {
                        m_time = time;
                        m_timeText = TimeT2StrDatetime(time);
                    }
                    // The same length each time: no allocation after the first.
                    m_rowTimes[r] = m_timeText;
                    // Each row binds its own string because a later row of another second rewrites
                    // m_timeText while this binding is still needed. One string per row is enough,
                    // as a packed row holds one time.
                    statement.BindText(index, m_rowTimes[r]);
                } else {
                    const auto bytes = Take<std::uint32_t>(at);
                    // Bound with its length, as a packed text has no terminating zero: the next
                    // tag follows directly.
                    statement.BindText(index, at, bytes);
                    at += bytes;
                }
            }
        }
    });
}

// Goes through both arrays; a group statement exists only for a table that has had a full group.
void CLogRowWriter::Release()
{
    for (Sqlite3DO::CSQLite3Statement& statement : m_statements)
        statement.Finalize();
    for (Sqlite3DO::CSQLite3Statement& statement : m_groupInserts)
        statement.Finalize();
}

} // namespace orka6300
