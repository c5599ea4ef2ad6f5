#include "logical/Local/LocalLog.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <future>
#include <mutex>

#include "Base/Log.h"
#include "Base/Task.h"
#include "Base/TimeUtil.h"
#include "logical/Local/DatabaseSession/LogSession.h"
#include "logical/Local/LocalData.h"
#include "logical/Config/ConfigManager.h"

namespace orka6300 {

namespace {

// A batch starts once more than this many writes wait.
const int kBatchThreshold = 20;

std::atomic<int> g_beginCount{0};
std::atomic<int> g_commitCount{0};
std::atomic<std::int64_t> g_nextCleanTime{0};
// One batching decision at a time, so two posting threads never open two batches.
std::mutex g_batchMutex;
// Held by every post and by a flush: the flush is not outrun. The stop
// closes the store for posts under it, so no post is accepted and then
// dropped by the stop.
std::mutex g_postMutex;
// Under g_postMutex: set from the start of a stop to the next start; the
// posts refused since the last start.
bool g_closed = false;
int g_refusedPosts = 0;

void CheckCleanUp()
{
    if (Base::TimeUtil::Now() > g_nextCleanTime.load())
        GetLocalDataHolder()->GetLocalLog()->CleanExpiredLogs();
}

class CInsertAlarmLogTask : public Base::CTask
{
public:
    explicit CInsertAlarmLogTask(const CAlarmLogRecord& log) : m_log(log) {}
    void Run() override
    {
        AlarmLogSession::Insert(m_log);
        CheckCleanUp();
    }

private:
    CAlarmLogRecord m_log;
};

class CInsertOperationLogTask : public Base::CTask
{
public:
    explicit CInsertOperationLogTask(const COperationLogRecord& log) : m_log(log) {}
    void Run() override
    {
        OperationLogSession::Insert(m_log);
        CheckCleanUp();
    }

private:
    COperationLogRecord m_log;
};

class CInsertSystemLogTask : public Base::CTask
{
public:
    explicit CInsertSystemLogTask(const CSystemLogRecord& log) : m_log(log) {}
    void Run() override
    {
        SystemLogSession::Insert(m_log);
        CheckCleanUp();
    }

private:
    CSystemLogRecord m_log;
};

class CUpdateCommentTask : public Base::CTask
{
public:
    CUpdateCommentTask(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                       int deviceCategory, int elementType, int elementID)
        : m_comment(comment), m_logType(logType), m_occurTime(occurTime), m_deviceID(deviceID),
          m_deviceCategory(deviceCategory), m_elementType(elementType), m_elementID(elementID)
    {
    }
    void Run() override
    {
        AlarmLogSession::UpdateComment(m_comment, m_logType, m_occurTime, m_deviceID, m_deviceCategory,
                                       m_elementType, m_elementID);
    }

private:
    std::string m_comment;
    int m_logType;
    std::int64_t m_occurTime;
    int m_deviceID;
    int m_deviceCategory;
    int m_elementType;
    int m_elementID;
};

// The counts live as long as the tasks: a batch stays pending until both
// its begin and its commit task have run and been destroyed.
class CLocalDBBeginTask : public Base::CTask
{
public:
    CLocalDBBeginTask() { ++g_beginCount; }
    ~CLocalDBBeginTask() override { --g_beginCount; }
    void Run() override { OperationLogSession::BeginTransaction(); }
};

class CLocalDBCommitTask : public Base::CTask
{
public:
    CLocalDBCommitTask() { ++g_commitCount; }
    ~CLocalDBCommitTask() override { --g_commitCount; }
    void Run() override { OperationLogSession::CommitTransaction(); }
};

class CFlushTask : public Base::CTask
{
public:
    explicit CFlushTask(std::promise<void>& done) : m_done(done) {}
    ~CFlushTask() override { m_done.set_value(); }
    void Run() override {}

private:
    std::promise<void>& m_done;
};

void OptimizationLog()
{
    CLocalDBWorkThread* thread = GetLocalDBWorkThread();
    if (thread->GetWorkTaskCount() <= kBatchThreshold)
        return;
    std::lock_guard<std::mutex> lock(g_batchMutex);
    const int begins = g_beginCount.load();
    const int commits = g_commitCount.load();
    if (begins > 0 || commits > 0) {
        ORKA_LOG_INFO("jw", "Log db transaction fails, already started a transaction. Begin count: %d, Commit count: %d",
                      begins, commits);
        return;
    }
    thread->PostPriorityTask(new CLocalDBBeginTask);
    thread->PostTask(new CLocalDBCommitTask);
}

// False, with the task deleted, once the stop has begun (or before the start).
bool Post(Base::CTask* task)
{
    std::lock_guard<std::mutex> lock(g_postMutex);
    if (g_closed) {
        delete task;
        ++g_refusedPosts;
        return false;
    }
    if (!GetLocalDBWorkThread()->PostTask(task)) { // the loop deleted the task
        ++g_refusedPosts;
        return false;
    }
    OptimizationLog();
    return true;
}

} // namespace

bool CLocalLog::InsertAlarmLog(const CAlarmLogRecord& log)
{
    return Post(new CInsertAlarmLogTask(log));
}

bool CLocalLog::InsertOperationLog(const COperationLogRecord& log)
{
    return Post(new CInsertOperationLogTask(log));
}

bool CLocalLog::InsertSystemLog(const CSystemLogRecord& log)
{
    return Post(new CInsertSystemLogTask(log));
}

void CLocalLog::UpdateAlarmLogComment(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                                      int deviceCategory, int elementType, int elementID)
{
    Post(new CUpdateCommentTask(comment, logType, occurTime, deviceID, deviceCategory, elementType, elementID));
}

bool CLocalLog::QueryAlarmLogs(std::vector<CAlarmLogRecord>& logs, std::int64_t begin, std::int64_t end,
                               const std::vector<int>& userIDs, int limit)
{
    if (begin == -1 || end == -1)
        return false;
    AlarmLogSession::Query(logs, begin, end, userIDs, limit);
    return true;
}

bool CLocalLog::QueryOperationLogs(std::vector<COperationLogRecord>& logs, std::int64_t begin, std::int64_t end,
                                   const std::vector<int>& userIDs, int limit)
{
    if (begin == -1 || end == -1)
        return false;
    OperationLogSession::Query(logs, begin, end, userIDs, limit);
    return true;
}

bool CLocalLog::QuerySystemLogs(std::vector<CSystemLogRecord>& logs, std::int64_t begin, std::int64_t end,
                                const std::vector<int>& userIDs, int limit)
{
    if (begin == -1 || end == -1)
        return false;
    SystemLogSession::Query(logs, begin, end, userIDs, limit);
    return true;
}

void CLocalLog::CleanExpiredLogs()
{
    const int days = GetConfigManager()->GetSystemConfig()->GetLogRetentionTime();
    const std::int64_t limit = Base::TimeUtil::GotoDay(-days);
    AlarmLogSession::DeleteBefore(limit);
    OperationLogSession::DeleteBefore(limit);
    SystemLogSession::DeleteBefore(limit);
    g_nextCleanTime = Base::TimeUtil::GotoDay(1);
}

namespace {

// Runs every write waiting on the local log thread; posts are held back.
void FlushWaiting()
{
    CLocalDBWorkThread* thread = GetLocalDBWorkThread();
    do {
        // Let a pending batch end, then put everything still waiting into
        // one more, so the last writes do not each commit on their own.
        while (thread->IsRunning() && (g_beginCount.load() > 0 || g_commitCount.load() > 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            std::lock_guard<std::mutex> lock(g_batchMutex);
            if (g_beginCount.load() == 0 && g_commitCount.load() == 0 && thread->GetWorkTaskCount() > 1) {
                thread->PostPriorityTask(new CLocalDBBeginTask);
                thread->PostTask(new CLocalDBCommitTask);
            }
        }
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        if (!thread->PostTask(new CFlushTask(done)))
            return;
        finished.wait();
    } while (thread->GetWorkTaskCount() > 0);
}

} // namespace

void CLocalLog::Flush()
{
    if (GetLocalDBWorkThread()->IsCurrentThread())
        return;
    std::lock_guard<std::mutex> lock(g_postMutex);
    FlushWaiting();
}

bool StartLocalLogThread()
{
    std::lock_guard<std::mutex> lock(g_postMutex);
    g_closed = false;
    g_refusedPosts = 0;
    return GetLocalDBWorkThread()->Start();
}

void FlushAndStopLocalLogThread()
{
    CLocalDBWorkThread* thread = GetLocalDBWorkThread();
    {
        std::lock_guard<std::mutex> lock(g_postMutex);
        g_closed = true;
    }
    // Closed: later posts are refused at once instead of waiting here, and
    // the writes accepted before are all in the queue.
    if (!thread->IsCurrentThread())
        FlushWaiting();
    thread->Stop();
    std::lock_guard<std::mutex> lock(g_postMutex);
    ORKA_LOG_INFO("jw", "Local log stopped; %d log writes posted after the stop began were refused", g_refusedPosts);
}

} // namespace orka6300
