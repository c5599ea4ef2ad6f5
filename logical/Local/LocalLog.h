#pragma once

// The local log store: alarm, operation and system log rows are taken from
// any thread and written on the local log thread, batched into one
// transaction whenever more than 20 writes wait.

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/LocalDBStruct.h"

namespace orka6300 {

class ILogcalLog
{
public:
    virtual ~ILogcalLog() = default;
    virtual void InsertAlarmLog(const CAlarmLogRecord& log) = 0;
    virtual void InsertOperationLog(const COperationLogRecord& log) = 0;
    virtual void InsertSystemLog(const CSystemLogRecord& log) = 0;
};

class CLocalLog : public ILogcalLog
{
public:
    // Each posts the write to the local log thread and returns at once.
    void InsertAlarmLog(const CAlarmLogRecord& log) override;
    void InsertOperationLog(const COperationLogRecord& log) override;
    void InsertSystemLog(const CSystemLogRecord& log) override;
    virtual void UpdateAlarmLogComment(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                                       int deviceCategory, int elementType, int elementID);

    // Searches on the caller's thread; false, touching nothing, when begin or end is -1.
    bool QueryAlarmLogs(std::vector<CAlarmLogRecord>& logs, std::int64_t begin, std::int64_t end,
                        const std::vector<int>& userIDs, int limit);
    bool QueryOperationLogs(std::vector<COperationLogRecord>& logs, std::int64_t begin, std::int64_t end,
                            const std::vector<int>& userIDs, int limit);
    bool QuerySystemLogs(std::vector<CSystemLogRecord>& logs, std::int64_t begin, std::int64_t end,
                         const std::vector<int>& userIDs, int limit);

    // Deletes the rows older than the retention time now, on the calling thread.
    void CleanExpiredLogs();

    // Writes every write still waiting on the local log thread, then returns;
    // posts from other threads wait meanwhile.
    void Flush();
};

// Writes every waiting write and stops the local log thread; posts from other
// threads wait meanwhile and then find the thread stopped. For CLocalData::Uninit.
void FlushAndStopLocalLogThread();

} // namespace orka6300
