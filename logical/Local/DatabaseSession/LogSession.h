#pragma once

// The three log tables of the Local database, one session type each over the
// same code. A search returns at most limit rows in (OccurTime, ID) order; a
// long range is paged by passing the key of the last row received, so every
// row comes exactly once.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Sqlite3DO/SQLite3Param.h"
#include "Sqlite3DO/SQLite3Statement.h"
#include "logical/Common/LocalDBStruct.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {

template <class Record>
class CLogSession
{
public:
    // Refused when the row was not stored (the error is logged).
    [[nodiscard]] static StoreResult Insert(const Record& log);
    // Appends the rows with begin <= OccurTime <= end of the listed users.
    static void Query(std::vector<Record>& logs, std::int64_t begin, std::int64_t end, const std::vector<int>& userIDs,
                      int limit);
    // The same for the rows after the given one.
    static void Query(std::vector<Record>& logs, std::int64_t begin, std::int64_t end, const std::vector<int>& userIDs,
                      int limit, const LogPageKey& after);
    // Deletes the rows older than time; rows of that very second stay.
    [[nodiscard]] static StoreResult DeleteBefore(std::int64_t time);
    // "(1 != 1 OR UserID = ? ...)", the IDs appended to params.
    static std::string BuildUserFilter(const std::vector<int>& userIDs, Sqlite3DO::CSQLite3Params& params);
    // The transaction covers every table of the Local database (one connection).
    [[nodiscard]] static StoreResult BeginTransaction();
    [[nodiscard]] static StoreResult CommitTransaction();
    [[nodiscard]] static bool RollbackTransaction();
};

class AlarmLogSession : public CLogSession<CAlarmLogRecord>
{
public:
    [[nodiscard]] static StoreResult UpdateComment(const std::string& comment, int logType, std::int64_t occurTime,
                                                   int deviceID, int deviceCategory, int elementType, int elementID);
};

using OperationLogSession = CLogSession<COperationLogRecord>;
using SystemLogSession = CLogSession<CSystemLogRecord>;

// Rows for a writer that takes them from many threads and writes them in
// batches: each row (or comment update) is packed into a byte buffer, its
// numbers and its texts (already cut to their columns) one after another,
// and written from there through statements kept on the Local connection,
// its texts bound where they lie. A row costs its bytes copied once, not a
// record of texts, and no parse and no vector of values when written.
class CLogRowWriter
{
public:
    // Appends the row to the buffer.
    static void Pack(const CAlarmLogRecord& log, std::string& packed);
    static void Pack(const COperationLogRecord& log, std::string& packed);
    static void Pack(const CSystemLogRecord& log, std::string& packed);
    static void PackCommentUpdate(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                                  int deviceCategory, int elementType, int elementID, std::string& packed);

    // Whether the packed row at `row` is an alarm row or a notation (a
    // comment update of one), and where the row after it starts.
    static bool IsAlarmRow(const char* row);
    static bool IsCommentUpdate(const char* row);
    static const char* NextRow(const char* row);
    // The rows of `packed` when it is whole alarm rows and notations, each
    // as Pack makes it (bytes read back from a file), with the notations
    // among them; -1 when it is anything else.
    static int CountKept(const std::string& packed, int* notations);

    // Writes the packed row at `at` and moves `at` past it; the store's
    // answer (a refusal is logged too). One thread at a time.
    [[nodiscard]] StoreResult Write(const char*& at);
    // Writes the packed rows from `at` on, inside a transaction the caller
    // holds: a table's inserts go kRowsPerInsert to one statement, in post
    // order within the table; a comment update comes after every insert
    // posted before it. Takes at most `most` rows, and goes on to `end`
    // unless enough(), asked after each statement, ends it sooner; `at`
    // moves past the rows taken. Refused at the first failure (logged), `at`
    // past the rows taken so far: the caller rolls back. One thread at a time.
    [[nodiscard]] StoreResult WriteAll(const char*& at, const char* end, int most, const std::function<bool()>& enough);
    // Finalizes the kept statements; before the connection closes.
    void Release();

    // Rows of a table in one insert statement: a statement's run costs about
    // as much as its first row, so a burst runs a sixteenth as many.
    static constexpr int kRowsPerInsert = 16;

private:
    enum Kind
    {
        AlarmRow,
        OperationRow,
        SystemRow,
        CommentUpdate,
        KindCount
    };
    static constexpr int kInsertKinds = CommentUpdate;

    // Runs kind's statement for `count` packed rows (1, or kRowsPerInsert of an insert kind).
    [[nodiscard]] StoreResult Run(int kind, const char* const* rows, int count);
    // Writes the inserts held back for a full statement, each on its own.
    [[nodiscard]] StoreResult WriteHeld();

    Sqlite3DO::CSQLite3Statement m_statements[KindCount];
    Sqlite3DO::CSQLite3Statement m_groupInserts[kInsertKinds]; // kRowsPerInsert rows each
    // Inserts of each table waiting for a full statement (kept for their room).
    std::vector<const char*> m_held[kInsertKinds];
    // Rows come in bursts of the same second: its text is made once, and
    // copied into each row's place of a statement (its bindings are not copied).
    std::int64_t m_time = 0;
    std::string m_timeText;
    std::string m_rowTimes[kRowsPerInsert];
};

} // namespace orka6300
