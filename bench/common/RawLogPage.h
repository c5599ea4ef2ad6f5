#pragma once

// Raw SQLite's page of a log search, the baseline of the log benchmarks: the
// store's SQL for one page of a log table (a time range, the users, after a
// row for pages past the first), prepared once on a connection of its own
// to the same file and stepped directly, each row read into the store's own
// record as the store's fetch reads it: its numbers, its time text read as
// seconds, its other texts copied once.

#include <climits>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "Base/TimeUtil.h"
#include "logical/Common/LocalDBStruct.h"

namespace BenchCommon {

// "YYYY-MM-DD hh:mm:ss" of local time as seconds since the epoch: the digits
// read by hand, the zone's offset asked of the C library once an hour of
// text; -1 for another text.
class CLocalTimeText
{
public:
    std::int64_t Seconds(const unsigned char* text, int bytes)
    {
        static const char kShape[] = "dddd-dd-dd dd:dd:dd";
        if (text == nullptr || bytes != 19)
            return -1;
        for (int i = 0; i < 19; ++i)
            if (kShape[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != static_cast<unsigned char>(kShape[i]))
                return -1;
        const auto number = [text](int at, int digits) {
            int value = 0;
            for (int i = at; i < at + digits; ++i)
                value = value * 10 + (text[i] - '0');
            return value;
        };
        const int year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2);
        // Days since 1970-01-01 of the civil date (March-based years).
        const int y = year - (month <= 2 ? 1 : 0);
        const int era = y / 400, yearOfEra = y - era * 400;
        const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const std::int64_t days =
            std::int64_t(era) * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
        const std::int64_t wallHour = days * 24 + hour;
        if (wallHour != m_hour) {
            std::tm start{};
            start.tm_year = year - 1900;
            start.tm_mon = month - 1;
            start.tm_mday = day;
            start.tm_hour = hour;
            start.tm_isdst = -1;
            m_offset = wallHour * 3600 - std::int64_t(std::mktime(&start));
            m_hour = wallHour;
        }
        return wallHour * 3600 + number(14, 2) * 60 + number(17, 2) - m_offset;
    }

private:
    std::int64_t m_hour = INT64_MIN;
    std::int64_t m_offset = 0;
};

// Reads the columns of a selected log row (SELECT *: the ID, then the
// table's columns) into the store's record.
class CRawRowReader
{
public:
    explicit CRawRowReader(sqlite3_stmt* stmt) : m_stmt(stmt) {}

    void Read(CAlarmLogRecord& r)
    {
        r.ID = Int(0);
        r.LogType = Int(1);
        r.OccurTime = Time(2);
        Text(3, r.DeviceName);
        r.DeviceID = Int(4);
        r.DeviceCategory = Int(5);
        Text(6, r.GroupName);
        Text(7, r.ElementName);
        r.ElementType = Int(8);
        r.ElementID = Int(9);
        Text(10, r.UserName);
        r.UserID = Int(11);
        Text(12, r.RelatedChannelNames);
        Text(13, r.RelatedHDDNames);
        Text(14, r.Comment);
    }
    void Read(COperationLogRecord& r)
    {
        r.ID = Int(0);
        r.LogType = Int(1);
        r.OccurTime = Time(2);
        Text(3, r.DeviceName);
        r.DeviceCategory = Int(4);
        Text(5, r.GroupName);
        Text(6, r.ElementName);
        r.ElementType = Int(7);
        r.ElementID = Int(8);
        Text(9, r.UserName);
        r.UserID = Int(10);
        r.VideoFileID = Int(11);
        r.PictureFileID = Int(12);
    }
    void Read(CSystemLogRecord& r)
    {
        r.ID = Int(0);
        r.LogType = Int(1);
        r.OccurTime = Time(2);
        Text(3, r.UserName);
        r.UserID = Int(4);
    }

private:
    int Int(int column) { return sqlite3_column_int(m_stmt, column); }
    std::int64_t Time(int column)
    {
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        return m_times.Seconds(text, sqlite3_column_bytes(m_stmt, column));
    }
    void Text(int column, std::string& to)
    {
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        if (text == nullptr)
            to.clear();
        else
            to.assign(reinterpret_cast<const char*>(text), std::size_t(sqlite3_column_bytes(m_stmt, column)));
    }

    sqlite3_stmt* m_stmt;
    CLocalTimeText m_times;
};

// Record: CAlarmLogRecord, COperationLogRecord or CSystemLogRecord.
template <class Record>
class CRawLogPage
{
public:
    // table: AlarmLog, OperationLog or SystemLog, the table of Record.
    CRawLogPage(const std::string& file, const std::string& table, std::size_t users)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        std::string sql = "SELECT * FROM " + table + " WHERE (OccurTime >= ? AND OccurTime <= ?) AND (1 != 1";
        for (std::size_t i = 0; i < users; ++i)
            sql += " OR UserID = ?";
        sql += ")";
        sqlite3_prepare_v2(m_db, (sql + " ORDER BY OccurTime, ID LIMIT ?").c_str(), -1, &m_first, nullptr);
        sqlite3_prepare_v2(m_db, (sql + " AND (OccurTime, ID) > (?, ?) ORDER BY OccurTime, ID LIMIT ?").c_str(), -1,
                           &m_after, nullptr);
    }
    ~CRawLogPage()
    {
        sqlite3_finalize(m_first);
        sqlite3_finalize(m_after);
        sqlite3_close(m_db);
    }
    CRawLogPage(const CRawLogPage&) = delete;
    CRawLogPage& operator=(const CRawLogPage&) = delete;

    // Appends the first page of the range (after == nullptr) or the page
    // after the row (after->OccurTime, after->ID); the rows appended.
    std::size_t Page(std::vector<Record>& rows, std::int64_t begin, std::int64_t end, const std::vector<int>& users,
                     int limit, const orka6300::LogPageKey* after = nullptr)
    {
        using Base::TimeUtil::TimeT2StrDatetime;
        sqlite3_stmt* stmt = after != nullptr ? m_after : m_first;
        sqlite3_reset(stmt);
        int column = 0;
        const std::int64_t from = after != nullptr && after->OccurTime > begin ? after->OccurTime : begin;
        const std::string fromText = TimeT2StrDatetime(from), toText = TimeT2StrDatetime(end);
        sqlite3_bind_text(stmt, ++column, fromText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, ++column, toText.c_str(), -1, SQLITE_TRANSIENT);
        for (int user : users)
            sqlite3_bind_int(stmt, ++column, user);
        if (after != nullptr) {
            const std::string key = TimeT2StrDatetime(after->OccurTime);
            sqlite3_bind_text(stmt, ++column, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, ++column, after->ID);
        }
        sqlite3_bind_int(stmt, ++column, limit);
        CRawRowReader reader(stmt);
        const std::size_t before = rows.size();
        while (sqlite3_step(stmt) == SQLITE_ROW)
            reader.Read(rows.emplace_back());
        return rows.size() - before;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_first = nullptr;
    sqlite3_stmt* m_after = nullptr;
};

// The AlarmLog rows of the database in file, on a connection of its own; -1
// when they cannot be counted.
inline long long AlarmLogRows(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM AlarmLog", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        rows = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

} // namespace BenchCommon
