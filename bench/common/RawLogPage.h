#pragma once

// Raw SQLite's page of a log search, the baseline of the log benchmarks: the
// store's SQL for one page of a log table (a time range, the users, after a
// row), prepared once on a connection of its own to the same file and
// stepped directly, each row's numbers and texts copied out as plain code
// would hold them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "Base/TimeUtil.h"

namespace BenchCommon {

// A row as plain code would hold it: the numbers of its integer columns and
// the texts of the others (OccurTime among them), copied out, in column order.
template <int Numbers, int Texts>
struct RawLogRow
{
    static constexpr int kNumbers = Numbers;
    static constexpr int kTexts = Texts;
    std::int64_t numbers[Numbers] = {}; // numbers[0]: ID
    std::string texts[Texts];           // texts[0]: OccurTime
};

// The log tables' rows.
using RawAlarmRow = RawLogRow<7, 8>;
using RawOperationRow = RawLogRow<8, 5>;
using RawSystemRow = RawLogRow<3, 2>;

template <class Row>
class CRawLogPage
{
public:
    // table: AlarmLog, OperationLog or SystemLog, the table of Row.
    CRawLogPage(const std::string& file, const std::string& table, std::size_t users)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        std::string sql = "SELECT * FROM " + table + " WHERE (OccurTime >= ? AND OccurTime <= ?) AND (1 != 1";
        for (std::size_t i = 0; i < users; ++i)
            sql += " OR UserID = ?";
        sql += ") AND (OccurTime, ID) > (?, ?) ORDER BY OccurTime, ID LIMIT ?";
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &m_stmt, nullptr);
        for (int c = 0; c < sqlite3_column_count(m_stmt); ++c) {
            const char* type = sqlite3_column_decltype(m_stmt, c);
            m_integer.push_back(type != nullptr && std::string(type) == "INTEGER");
        }
    }
    ~CRawLogPage()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    CRawLogPage(const CRawLogPage&) = delete;
    CRawLogPage& operator=(const CRawLogPage&) = delete;

    // Appends the page after the row (afterTime, afterID) (a first page: ID 0
    // at the range's start); the rows appended.
    std::size_t Page(std::vector<Row>& rows, std::int64_t begin, std::int64_t end, const std::vector<int>& users,
                     std::int64_t afterTime, int afterID, int limit)
    {
        using Base::TimeUtil::TimeT2StrDatetime;
        sqlite3_reset(m_stmt);
        int column = 0;
        const std::string from = TimeT2StrDatetime(std::max(begin, afterTime)), to = TimeT2StrDatetime(end),
                          key = TimeT2StrDatetime(afterTime);
        sqlite3_bind_text(m_stmt, ++column, from.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_stmt, ++column, to.c_str(), -1, SQLITE_TRANSIENT);
        for (int user : users)
            sqlite3_bind_int(m_stmt, ++column, user);
        sqlite3_bind_text(m_stmt, ++column, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(m_stmt, ++column, afterID);
        sqlite3_bind_int(m_stmt, ++column, limit);
        const std::size_t before = rows.size();
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            rows.emplace_back();
            Row& row = rows.back();
            int number = 0, text = 0;
            for (std::size_t c = 0; c < m_integer.size(); ++c) {
                const int column = static_cast<int>(c);
                if (m_integer[c]) {
                    if (number < Row::kNumbers)
                        row.numbers[number++] = sqlite3_column_int64(m_stmt, column);
                } else if (text < Row::kTexts) {
                    const unsigned char* value = sqlite3_column_text(m_stmt, column);
                    if (value != nullptr)
                        row.texts[text].assign(reinterpret_cast<const char*>(value),
                                               static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
                    ++text;
                }
            }
        }
        return rows.size() - before;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<bool> m_integer; // by column: declared INTEGER
};

} // namespace BenchCommon
