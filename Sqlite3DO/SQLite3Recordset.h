#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Sqlite3DO {

class CSQLite3Database;

// The rows of one prepared query. Lives on the stack of the function that
// reads it, on one thread; destroying it releases the statement.
class CSQLite3Recordset
{
public:
    CSQLite3Recordset();
    ~CSQLite3Recordset();
    CSQLite3Recordset(const CSQLite3Recordset&) = delete;
    CSQLite3Recordset& operator=(const CSQLite3Recordset&) = delete;

    // Called once with the result code and text of a step that failed
    // (damaged page, I/O error, ...): the rows end there.
    using StepErrorHandler = std::function<void(int code, const std::string& message)>;
    void SetStepErrorHandler(StepErrorHandler handler) { m_onStepError = std::move(handler); }

    void Finalize();
    bool IsValid() const { return m_db != nullptr && m_stmt != nullptr; }
    bool IsEOF() const { return m_eof; }
    // True when the rows ended on an error rather than after the last row;
    // it stays so until the next query.
    bool Failed() const;
    int GetStepCode() const { return m_stepCode; }
    bool MoveNext();
    bool Requery();

    bool GetColumnNames(std::vector<std::string>& names) const;
    std::string GetColumnName(int index) const;
    int GetColumnIndex(const std::string& name) const;
    int GetColumnType(int index) const;

    std::string GetStringField(int index) const;
    std::string GetStringField(const std::string& name) const;
    int GetIntField(int index) const;
    int GetIntField(const std::string& name) const;
    int64_t GetInt64Field(int index) const;
    int64_t GetInt64Field(const std::string& name) const;
    double GetDoubleField(int index) const;
    double GetDoubleField(const std::string& name) const;
    // 'yyyy-mm-dd hh:mm:ss' as local time; 0 unless the text is 19 bytes,
    // -1 when it does not start with a number.
    int64_t GetDateTimeField(int index) const;
    int64_t GetDateTimeField(const std::string& name) const;
    // 'hh:mm:ss' as local time on 4 January 1970; 0 unless the text is 8 bytes.
    int64_t GetTimeField(int index) const;
    int64_t GetTimeField(const std::string& name) const;

private:
    friend class CSQLite3Database;
    void Attach(sqlite3* db, sqlite3_stmt* stmt);
    void Step();
    void CheckIndex(int index) const;
    int IndexOrThrow(const std::string& name) const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    int m_columnCount;
    bool m_eof;
    int m_stepCode;
    StepErrorHandler m_onStepError;
    // The local zone's offset for the local hour last read by GetDateTimeField:
    // the rows of one query mostly share their hours, and asking the C library
    // for every row costs it a reload of the zone.
    mutable int64_t m_zoneHour;
    mutable int64_t m_zoneOffset;
};

} // namespace Sqlite3DO
