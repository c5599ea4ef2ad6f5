#include "logical/Local/LocalLog.h"

#include <atomic>
#include <future>
#include <memory>
#include <vector>
#include <mutex>

#include "Base/Log.h"
#include "Base/Task.h"
#include "Base/TimeUtil.h"
#include "logical/Local/DatabaseSession/LogSession.h"
#include "logical/Local/LocalData.h"
#include "logical/Config/ConfigManager.h"

namespace orka6300 {

namespace {

std::atomic<std::int64_t> g_nextCleanTime{0};
// Held by every post and by a flush: the flush is not outrun. The stop
// closes the store for posts under it, so no post is accepted and then
// dropped by the stop.
std::mutex g_postMutex;
// Under g_postMutex: set from the start of a stop to the next start; the
// posts refused since the last start.
bool g_closed = false;
int g_refusedPosts = 0;
// The writes waiting for the log thread, in post order. Each time the thread
// wakes it takes all of them and writes them in one transaction (one disk
// sync), so a burst is in the file one commit after its last post.
std::mutex g_waitingMutex;
// One write of the log thread; false when its row was not stored (the
// connection has logged why).
class CLogWrite
{
public:
    virtual ~CLogWrite() = default;
    virtual bool Write() = 0;
};

struct WaitingWrite
{
    std::unique_ptr<CLogWrite> task;
    bool insert; // inserts are followed by the retention check, comment updates are not
};
std::vector<WaitingWrite> g_waiting;
bool g_wakePosted = false; // a CWriteWaitingTask is on its way

void CheckCleanUp()
{
    if (Base::TimeUtil::Now() > g_nextCleanTime.load())
        GetLocalDataHolder()->GetLocalLog()->CleanExpiredLogs();
}

class CInsertAlarmLogTask : public CLogWrite
{
public:
    explicit CInsertAlarmLogTask(const CAlarmLogRecord& log) : m_log(log) {}
    bool Write() override { return AlarmLogSession::Insert(m_log); }

private:
    CAlarmLogRecord m_log;
};

class CInsertOperationLogTask : public CLogWrite
{
public:
    explicit CInsertOperationLogTask(const COperationLogRecord& log) : m_log(log) {}
    bool Write() override { return OperationLogSession::Insert(m_log); }

private:
    COperationLogRecord m_log;
};

class CInsertSystemLogTask : public CLogWrite
{
public:
    explicit CInsertSystemLogTask(const CSystemLogRecord& log) : m_log(log) {}
    bool Write() override { return SystemLogSession::Insert(m_log); }

private:
    CSystemLogRecord m_log;
};

class CUpdateCommentTask : public CLogWrite
{
public:
    CUpdateCommentTask(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                       int deviceCategory, int elementType, int elementID)
        : m_comment(comment), m_logType(logType), m_occurTime(occurTime), m_deviceID(deviceID),
          m_deviceCategory(deviceCategory), m_elementType(elementType), m_elementID(elementID)
    {
    }
    bool Write() override
    {
        return AlarmLogSession::UpdateComment(m_comment, m_logType, m_occurTime, m_deviceID, m_deviceCategory,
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

// On the log thread: everything waiting, in one transaction.
void WriteWaiting()
{
    std::vector<WaitingWrite> batch;
    {
        std::lock_guard<std::mutex> lock(g_waitingMutex);
        batch.swap(g_waiting);
        g_wakePosted = false;
    }
    if (batch.empty())
        return;
    bool inserted = false;
    for (const WaitingWrite& write : batch)
        inserted |= write.insert;
    int failed = 0;
    if (batch.size() == 1) {
        failed = batch[0].task->Write() ? 0 : 1;
    } else {
        bool written = OperationLogSession::BeginTransaction();
        for (std::size_t i = 0; written && i < batch.size(); ++i)
            written = batch[i].task->Write();
        if (!written || !OperationLogSession::CommitTransaction()) {
            // A failed write (a full disk) can take the whole transaction with
            // it: each write once more on its own, so every row that can be
            // stored is, and the rest are counted in the log.
            OperationLogSession::RollbackTransaction();
            for (const WaitingWrite& write : batch)
                failed += write.task->Write() ? 0 : 1;
        }
    }
    if (failed > 0)
        ORKA_LOG_ERROR("jw", "Local log: %d of %d log writes could not be stored", failed,
                       static_cast<int>(batch.size()));
    if (inserted)
        CheckCleanUp();
}

class CWriteWaitingTask : public Base::CTask
{
public:
    void Run() override { WriteWaiting(); }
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

// False, with the task deleted, once the stop has begun (or before the start).
bool Post(CLogWrite* task, bool insert = true)
{
    std::unique_ptr<CLogWrite> write(task);
    std::lock_guard<std::mutex> lock(g_postMutex);
    if (g_closed) {
        ++g_refusedPosts;
        return false;
    }
    bool wake;
    {
        std::lock_guard<std::mutex> waiting(g_waitingMutex);
        g_waiting.push_back(WaitingWrite{std::move(write), insert});
        wake = !g_wakePosted;
        g_wakePosted = true;
    }
    if (wake && !GetLocalDBWorkThread()->PostTask(new CWriteWaitingTask)) {
        // Not running: nothing else waits (the wake was not posted), so the
        // write just added is the only one.
        std::lock_guard<std::mutex> waiting(g_waitingMutex);
        g_waiting.clear();
        g_wakePosted = false;
        ++g_refusedPosts;
        return false;
    }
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
    Post(new CUpdateCommentTask(comment, logType, occurTime, deviceID, deviceCategory, elementType, elementID), false);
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

namespace {

template <class Record>
bool QueryAfter(std::vector<Record>& logs, std::int64_t begin, std::int64_t end, const std::vector<int>& userIDs,
                int limit, const LogPageKey& after)
{
    if (begin == -1 || end == -1)
        return false;
    CLogSession<Record>::Query(logs, begin, end, userIDs, limit, after);
    return true;
}

} // namespace

bool CLocalLog::QueryAlarmLogs(std::vector<CAlarmLogRecord>& logs, std::int64_t begin, std::int64_t end,
                               const std::vector<int>& userIDs, int limit, const LogPageKey& after)
{
    return QueryAfter(logs, begin, end, userIDs, limit, after);
}

bool CLocalLog::QueryOperationLogs(std::vector<COperationLogRecord>& logs, std::int64_t begin, std::int64_t end,
                                   const std::vector<int>& userIDs, int limit, const LogPageKey& after)
{
    return QueryAfter(logs, begin, end, userIDs, limit, after);
}

bool CLocalLog::QuerySystemLogs(std::vector<CSystemLogRecord>& logs, std::int64_t begin, std::int64_t end,
                                const std::vector<int>& userIDs, int limit, const LogPageKey& after)
{
    return QueryAfter(logs, begin, end, userIDs, limit, after);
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

// Returns once every write waiting on the local log thread is written; posts
// are held back. The thread runs tasks in order, so a task posted behind the
// waiting writes' wake-up runs after them.
void FlushWaiting()
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    if (GetLocalDBWorkThread()->PostTask(new CFlushTask(done)))
        finished.wait();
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
    if (thread->IsCurrentThread())
        WriteWaiting();
    else
        FlushWaiting();
    thread->Stop();
    std::lock_guard<std::mutex> lock(g_postMutex);
    ORKA_LOG_INFO("jw", "Local log stopped; %d log writes posted after the stop began were refused", g_refusedPosts);
}

} // namespace orka6300
