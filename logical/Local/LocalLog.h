#pragma once

// The local log store: alarm, operation and system log rows are taken from
// any thread and written on the local log thread; each time it wakes it
// writes everything waiting, without a flush, in slices (see kSliceRows), so
// another thread's write to the store waits for one slice at most. The file
// keeps a write-ahead log ("Local-wal" beside it while open): a reader never
// holds up the writes nor waits for them; the stop folds the log into the
// file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logical/Common/LocalDBStruct.h"
#include "logical/Local/LocalLogInterface.h"

namespace orka6300 {

class CLocalLog : public ILogcalLog
{
public:
    CLocalLog();
    ~CLocalLog() override;
    CLocalLog(const CLocalLog&) = delete;
    CLocalLog& operator=(const CLocalLog&) = delete;

    // Each posts the write to the local log thread and returns at once; a
    // write it accepts is written, even when the stop comes right after.
    [[nodiscard]] bool InsertAlarmLog(const CAlarmLogRecord& log) override;
    [[nodiscard]] bool InsertOperationLog(const COperationLogRecord& log) override;
    [[nodiscard]] bool InsertSystemLog(const CSystemLogRecord& log) override;
    // Alarm rows and notations the file refuses (a full disk) are kept, up
    // to kKeptAlarmRows (later ones are counted in the log and lost), and
    // written before newer rows once the file takes them: tried again at each
    // wake and after a delay growing from kFirstRetryMs to kLastRetryMs.
    // The file of the next start (NextStartFile) holds them too, rewritten
    // after each wake that changed them, and the stop writes those still
    // refused to it; the next Start writes them before any other, or keeps
    // them as refused ones. The operation and system rows it refuses are lost, counted and told.
    void SetAlarmStoreObserver(IAlarmStoreObserver* observer) override;
    int StoreKeptAlarms(StoreFailure* refusal = nullptr, int* notations = nullptr) override;
    static constexpr int kKeptAlarmRows = 10000;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 30000;
    // The notation of the alarm row with these keys, posted like an insert:
    // false when the store refused the post (its stop has begun).
    [[nodiscard]] virtual bool UpdateAlarmLogComment(const std::string& comment, int logType, std::int64_t occurTime,
                                                     int deviceID, int deviceCategory, int elementType, int elementID);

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

    // Writes every write posted before the call, then returns.
    void Flush();

    // A slice: one transaction of at most kSliceRows rows, ended sooner once
    // it took kSliceMs of the log thread's CPU time or another thread waits
    // for the store, which then takes it before the next slice.
    static constexpr int kSliceRows = 4000;
    static constexpr int kSliceMs = 20;
    // For tests: called on the log thread inside each slice, its rows
    // written and its commit to come, the store held; a test stops the
    // thread there to make another thread's write meet an open slice. An
    // empty function: no more calls (a call already running ends as it will).
    static void SetSliceHook(std::function<void()> hook);
    // For tests, the same after each row statement of a slice, before the
    // slice asks whether to end: a test makes another thread wait there.
    static void SetSliceStatementHook(std::function<void()> hook);

    // Writes the alarm rows the last stop kept, opens the store for posts,
    // keeping rows for retentionDays days, and starts the local log thread.
    // For CLocalData::Init.
    bool Start(int retentionDays);
    // Closes the store for posts (later ones are refused at once and counted),
    // writes every accepted write (the kept alarm rows it cannot write go to
    // the file of the next start), stops the local log thread and logs how
    // many posts it refused. A second call does nothing. For CLocalData::Uninit.
    void FlushAndStop();

private:
    class CStore;
    const std::unique_ptr<CStore> m_store;
};

} // namespace orka6300
