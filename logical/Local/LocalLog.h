#pragma once

// The local log store: alarm, operation and system log rows are taken from
// any thread and written on the local log thread; each time it wakes it
// writes everything waiting in one transaction, so rows reach the file one
// commit after they were posted, without a flush.

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/LocalDBStruct.h"

namespace orka6300 {

class ILogcalLog
{
public:
    virtual ~ILogcalLog() = default;
    // False when the store refused the row: its stop has begun, or it has not started.
    virtual bool InsertAlarmLog(const CAlarmLogRecord& log) = 0;
    virtual bool InsertOperationLog(const COperationLogRecord& log) = 0;
    virtual bool InsertSystemLog(const CSystemLogRecord& log) = 0;
};

class CLocalLog : public ILogcalLog
{
public:
    // Each posts the write to the local log thread and returns at once; a
    // write it accepts is written, even when the stop comes right after.
    bool InsertAlarmLog(const CAlarmLogRecord& log) override;
    bool InsertOperationLog(const COperationLogRecord& log) override;
    bool InsertSystemLog(const CSystemLogRecord& log) override;
    virtual void UpdateAlarmLogComment(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                                       int deviceCategory, int elementType, int elementID);

    // Searches on the caller's thread; false, touching nothing, when begin or end is -1.
    bool QueryAlarmLogs(std::vector<CAlarmLogRecord>& logs, std::int64_t begin, std::int64_t end,
                        const std::vector<int>& userIDs, int limit);
    bool QueryOperationLogs(std::vector<COperationLogRecord>& logs, std::int64_t begin, std::int64_t end,
                            const std::vector<int>& userIDs, int limit);
    bool QuerySystemLogs(std::vector<CSystemLogRecord>& logs, std::int64_t begin, std::int64_t end,
                         const std::vector<int>& userIDs, int limit);
    // The same, in (OccurTime, ID) order, for the rows after the key of the
    // last row of the previous page: a long range is read page by page, every
    // row once.
    bool QueryAlarmLogs(std::vector<CAlarmLogRecord>& logs, std::int64_t begin, std::int64_t end,
                        const std::vector<int>& userIDs, int limit, const LogPageKey& after);
    bool QueryOperationLogs(std::vector<COperationLogRecord>& logs, std::int64_t begin, std::int64_t end,
                            const std::vector<int>& userIDs, int limit, const LogPageKey& after);
    bool QuerySystemLogs(std::vector<CSystemLogRecord>& logs, std::int64_t begin, std::int64_t end,
                         const std::vector<int>& userIDs, int limit, const LogPageKey& after);

    // Deletes the rows older than the retention time now, on the calling thread.
    void CleanExpiredLogs();

    // Writes every write still waiting on the local log thread, then returns;
    // posts from other threads wait meanwhile.
    void Flush();
};

// Opens the store for posts and starts the local log thread. For CLocalData::Init.
bool StartLocalLogThread();
// Closes the store for posts (later ones are refused at once and counted),
// writes every accepted write, stops the local log thread and logs how many
// posts it refused. For CLocalData::Uninit.
void FlushAndStopLocalLogThread();

} // namespace orka6300
