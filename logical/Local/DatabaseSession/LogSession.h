#pragma once

// The three log tables of the Local database, one session type each over the
// same code. A search returns at most limit rows in (OccurTime, ID) order; a
// long range is paged by passing the key of the last row received, so every
// row comes exactly once.

#include <cstdint>
#include <string>
#include <vector>

#include "Sqlite3DO/SQLite3Param.h"
#include "Sqlite3DO/SQLite3Statement.h"
#include "logical/Common/LocalDBStruct.h"

namespace orka6300 {

template <class Record>
class CLogSession
{
public:
    // False when the row was not stored (the error is logged).
    static bool Insert(const Record& log);
    // Appends the rows with begin <= OccurTime <= end of the listed users.
    static void Query(std::vector<Record>& logs, std::int64_t begin, std::int64_t end, const std::vector<int>& userIDs,
                      int limit);
    // The same for the rows after the given one.
    static void Query(std::vector<Record>& logs, std::int64_t begin, std::int64_t end, const std::vector<int>& userIDs,
                      int limit, const LogPageKey& after);
    // Deletes the rows older than time; rows of that very second stay.
    static void DeleteBefore(std::int64_t time);
    // "(1 != 1 OR UserID = ? ...)", the IDs appended to params.
    static std::string BuildUserFilter(const std::vector<int>& userIDs, Sqlite3DO::CSQLite3Params& params);
    // The transaction covers every table of the Local database (one connection).
    static bool BeginTransaction();
    static bool CommitTransaction();
    static bool RollbackTransaction();
};

class AlarmLogSession : public CLogSession<CAlarmLogRecord>
{
public:
    static bool UpdateComment(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                              int deviceCategory, int elementType, int elementID);
};

using OperationLogSession = CLogSession<COperationLogRecord>;
using SystemLogSession = CLogSession<CSystemLogRecord>;

// The inserts of the three log tables as statements kept on the Local
// connection, for a writer of many rows: each row is bound straight from its
// record, with no parse and no vector of values. One thread at a time; the
// statements go with Release (or the object), before the connection closes.
class CLogRowWriter
{
public:
    // False when the row was not stored (the error is logged).
    bool Insert(const CAlarmLogRecord& log);
    bool Insert(const COperationLogRecord& log);
    bool Insert(const CSystemLogRecord& log);
    void Release();

private:
    template <class Record>
    bool Write(Sqlite3DO::CSQLite3Statement& statement, const Record& log);

    Sqlite3DO::CSQLite3Statement m_alarm;
    Sqlite3DO::CSQLite3Statement m_operation;
    Sqlite3DO::CSQLite3Statement m_system;
    // Rows come in bursts of the same second: its text is made once.
    std::int64_t m_time = 0;
    std::string m_timeText;
};

} // namespace orka6300
