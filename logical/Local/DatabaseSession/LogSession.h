#pragma once

// The three log tables of the Local database. A search returns at most limit
// rows in (OccurTime, ID) order; a long range is paged by passing the key of
// the last row received, so every row comes exactly once.

#include <cstdint>
#include <string>
#include <vector>

#include "Sqlite3DO/SQLite3Param.h"
#include "logical/Common/LocalDBStruct.h"

namespace orka6300 {

namespace AlarmLogSession {

void Insert(const CAlarmLogRecord &log);
// Appends the rows with begin <= OccurTime <= end of the listed users.
void Query(std::vector<CAlarmLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit);
// The same for the rows after the given one.
void Query(std::vector<CAlarmLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit, const LogPageKey &after);
void UpdateComment(const std::string &comment, int logType, std::int64_t occurTime, int deviceID,
                   int deviceCategory, int elementType, int elementID);
// Deletes the rows older than time; rows of that very second stay.
void DeleteBefore(std::int64_t time);
// "(1 != 1 OR UserID = ? ...)", the IDs appended to params.
std::string BuildUserFilter(const std::vector<int> &userIDs, Sqlite3DO::CSQLite3Params &params);
void BeginTransaction();
void CommitTransaction();

} // namespace AlarmLogSession

namespace OperationLogSession {

void Insert(const COperationLogRecord &log);
void Query(std::vector<COperationLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit);
void Query(std::vector<COperationLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit, const LogPageKey &after);
void DeleteBefore(std::int64_t time);
std::string BuildUserFilter(const std::vector<int> &userIDs, Sqlite3DO::CSQLite3Params &params);
// The transaction covers every table of the Local database (one connection).
void BeginTransaction();
void CommitTransaction();

} // namespace OperationLogSession

namespace SystemLogSession {

void Insert(const CSystemLogRecord &log);
void Query(std::vector<CSystemLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit);
void Query(std::vector<CSystemLogRecord> &logs, std::int64_t begin, std::int64_t end,
           const std::vector<int> &userIDs, int limit, const LogPageKey &after);
void DeleteBefore(std::int64_t time);
std::string BuildUserFilter(const std::vector<int> &userIDs, Sqlite3DO::CSQLite3Params &params);
void BeginTransaction();
void CommitTransaction();

} // namespace SystemLogSession
} // namespace orka6300
