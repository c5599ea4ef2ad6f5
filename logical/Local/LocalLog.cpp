#include "logical/Local/LocalLog.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "Base/Log.h"
#include "Base/Task.h"
#include "Base/TimeUtil.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Common/NextStartFile.h"
#include "logical/Local/DatabaseSession/LogSession.h"
#include "logical/Local/LocalData.h"

namespace orka6300 {

namespace {

// The writes waiting for the log thread, or one batch of them, packed (see
// CLogRowWriter) in post order.
struct Batch
{
    std::string packed;
    int writes = 0;
    bool inserted = false; // inserts are followed by the retention check, comment updates are not

    // Room for a burst taken before the first post: growing the buffer while
    // posting copies it and maps fresh memory each time it doubles.
    void Reserve() { packed.reserve(kKeptBytes); }

    void Clear()
    {
        // A burst's room goes back once it is written.
        if (packed.capacity() > kKeptBytes)
            std::string().swap(packed);
        else
            packed.clear();
        writes = 0;
        inserted = false;
    }
    static constexpr std::size_t kKeptBytes = 1 << 20;
};

// The Local file keeps a write-ahead log: a reader never holds up a commit,
// nor waits for one. The mode stays with the file.
void UseWriteAheadLog()
{
    std::string mode;
    if (!GetLocalDBConn()->UseWriteAheadLog(mode))
        ORKA_LOG_WARN("jw", "Local log: the store keeps its journal mode %s; a long reader can hold up its writes",
                      mode.empty() ? "(unknown)" : mode.c_str());
}

// Copies what the log holds into the file, without waiting for readers: the
// file alone is then the whole store, unless a reader still holds an older view.
void FoldWriteAheadLog()
{
    if (!GetLocalDBConn()->Execute("PRAGMA wal_checkpoint(PASSIVE)"))
        ORKA_LOG_WARN("jw", "%s", "Local log: the write-ahead log stays beside the file until the next start");
}

std::int64_t ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// A tests' hook: unset, its call costs one atomic read. It is called inside
// a slice with the store's connection held, which stays the innermost lock:
// the call holds no lock of ours. Set returns once no call of an earlier
// hook runs, so what that hook used may go.
class CTestHook
{
public:
    void Set(std::function<void()> hook)
    {
        const bool set = static_cast<bool>(hook);
        std::atomic_store(&m_hook, set ? std::make_shared<const std::function<void()>>(std::move(hook))
                                       : std::shared_ptr<const std::function<void()>>());
        m_set.store(set);
        while (m_calls.load() != 0)
            std::this_thread::yield();
    }
    void Call()
    {
        if (!m_set.load(std::memory_order_acquire))
            return;
        ++m_calls;
        if (const std::shared_ptr<const std::function<void()>> hook = std::atomic_load(&m_hook))
            (*hook)();
        --m_calls;
    }

private:
    std::shared_ptr<const std::function<void()>> m_hook;
    std::atomic<bool> m_set{false};
    std::atomic<int> m_calls{0};
};

CTestHook g_sliceHook;
CTestHook g_sliceStatementHook;

class CFlushTask : public Base::CTask
{
public:
    explicit CFlushTask(std::promise<void>& done) : m_done(done) {}
    ~CFlushTask() override { m_done.set_value(); }
    void Run() override {}

private:
    std::promise<void>& m_done;
};

// Returns once every task posted to the local log thread before it has run
// (the thread runs its tasks in order), or at once when the thread is not running.
void WaitForEarlierTasks()
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    if (GetLocalDBWorkThread()->PostTask(new CFlushTask(done)))
        finished.wait();
}

} // namespace

class CLocalLog::CStore
{
public:
    // Packs a write with pack(buffer); false, the write dropped, once the
    // stop has begun (or before the start).
    template <class Pack>
    bool Post(Pack pack, bool insert)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed) {
            ++m_refusedPosts;
            return false;
        }
        pack(m_waiting.packed);
        ++m_waiting.writes;
        m_waiting.inserted |= insert;
        if (m_wakePosted)
            return true;
        if (!GetLocalDBWorkThread()->PostTask(new CWriteWaitingTask(*this))) {
            // Not running: nothing else waits (no wake was posted), so the
            // write just added is the only one.
            m_waiting.Clear();
            ++m_refusedPosts;
            return false;
        }
        m_wakePosted = true;
        return true;
    }

    bool Start(int retentionDays)
    {
        m_retentionDays = retentionDays;
        UseWriteAheadLog();
        // The log thread is not running yet: its batch and kept rows are ours to touch.
        m_batch.Reserve();
        TakeLastStopRows();
        const bool keeping = !m_storing;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.Reserve();
        m_closed = false;
        m_refusedPosts = 0;
        if (!GetLocalDBWorkThread()->Start())
            return false;
        // The first task: before any row of this run.
        if (keeping)
            GetLocalDBWorkThread()->PostTask(new CStepTask<&CStore::StoreLastStopRows>(*this));
        return true;
    }

    void FlushAndStop()
    {
        CLocalDBWorkThread* thread = GetLocalDBWorkThread();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_closed)
                return; // stopped already, or never started
            m_closed = true;
        }
        // Closed: later posts are refused at once instead of waiting here, and
        // the writes accepted before are all in the queue.
        if (thread->IsCurrentThread())
            WriteWaiting();
        else
            WaitForEarlierTasks();
        thread->Stop();
        // The log thread has ended, its retry task deleted: its kept rows are ours.
        m_retryPosted = false;
        if (!WriteKept())
            KeepForNextStart();
        ForgetKept();
        m_writer.Release();
        FoldWriteAheadLog();
        std::lock_guard<std::mutex> lock(m_mutex);
        ORKA_LOG_INFO("jw", "Local log stopped; %d log writes posted after the stop began were refused",
                      m_refusedPosts);
    }

    // The kept alarm rows tried now on the log thread; the count still kept
    // (none once the thread is not running: the stop has taken them), with
    // the notations among them and the refused write's own error.
    int StoreKept(StoreFailure* refusal, int* notations)
    {
        KeptAnswer answer;
        if (GetLocalDBWorkThread()->IsCurrentThread()) {
            answer = TryKept();
        } else {
            std::promise<KeptAnswer> done;
            std::future<KeptAnswer> left = done.get_future();
            if (GetLocalDBWorkThread()->PostTask(new CStoreKeptTask(*this, done)))
                answer = left.get();
        }
        if (refusal != nullptr)
            *refusal = answer.refusal;
        if (notations != nullptr)
            *notations = answer.notations;
        return answer.kept;
    }

    void SetObserver(IAlarmStoreObserver* observer)
    {
        {
            std::lock_guard<std::mutex> lock(m_observerMutex);
            m_observer = observer;
            m_observerTold = false;
        }
        // One that comes while rows are kept (from the last stop, too) is
        // told so on the log thread, which knows it.
        if (observer != nullptr)
            GetLocalDBWorkThread()->PostTask(new CStepTask<&CStore::TellKeeping>(*this));
    }

    void CleanExpiredLogs()
    {
        const std::int64_t limit = Base::TimeUtil::GotoDay(-m_retentionDays.load());
        // A refused clean-up keeps the old rows until the next one (logged).
        if (!AlarmLogSession::DeleteBefore(limit) || !OperationLogSession::DeleteBefore(limit) ||
            !SystemLogSession::DeleteBefore(limit))
            ORKA_LOG_WARN("jw", "%s", "The expired local logs could not be deleted; they go at the next clean-up.");
        m_nextCleanTime = Base::TimeUtil::GotoDay(1);
    }

private:
    struct KeptAnswer
    {
        int kept = 0;
        int notations = 0;
        StoreFailure refusal;
    };

    // On the log thread.
    KeptAnswer TryKept()
    {
        KeptAnswer answer;
        if (!WriteKept()) {
            KeepInFile();
            answer.kept = m_keptRows;
            answer.notations = m_keptNotations;
            answer.refusal = m_refusal;
        }
        return answer;
    }

    // On the starting thread, before the log thread runs: the alarm rows and
    // notations the last stop kept, as kept rows (written before any other).
    void TakeLastStopRows()
    {
        std::string rows = NextStartFile::Read(NextStartFile::AlarmRows);
        if (rows.empty())
            return;
        int notations = 0;
        const int count = CLogRowWriter::CountKept(rows, &notations);
        if (count < 0) {
            NextStartFile::SetAside("its alarm rows are not whole");
            return;
        }
        m_kept = std::move(rows);
        m_keptRows = count;
        m_keptNotations = notations;
        m_inFile = true;
        m_storing = false;
        m_retryMs = CLocalLog::kFirstRetryMs;
    }

    // The log thread's first task after a start that took rows of the last
    // stop: stored now, or kept (and told) until the file takes them.
    void StoreLastStopRows()
    {
        if (WriteKept())
            return;
        ORKA_LOG_ERROR("jw",
                       "Local log: %d alarm rows and notations the last stop kept cannot be stored yet; they are "
                       "kept until they can be",
                       m_keptRows);
        Tell(false);
        PostRetry();
    }

    // At the stop: the kept rows go to the file the next start reads.
    void KeepForNextStart()
    {
        std::string why;
        if (NextStartFile::Keep(NextStartFile::AlarmRows, m_kept, &why))
            ORKA_LOG_WARN("jw",
                          "Local log: %d kept alarm rows and %d notations could not be stored before the stop; they "
                          "are kept for the next start in %s (%d more past the limit were not kept)",
                          m_keptRows - m_keptNotations, m_keptNotations, NextStartFile::Path().c_str(), m_droppedRows);
        else
            ORKA_LOG_ERROR("jw",
                           "Local log: %d kept alarm rows and %d notations could not be stored before the stop and "
                           "are lost, %d more past the limit: they could not be kept for the next start (%s)",
                           m_keptRows - m_keptNotations, m_keptNotations, m_droppedRows, why.c_str());
    }

    // On the log thread, after a refused write or commit; the rows go again one by one.
    static void RollBack()
    {
        if (!OperationLogSession::RollbackTransaction())
            ORKA_LOG_ERROR("jw", "%s", "Local log: the store refused a rollback");
    }

    // Tries the kept alarm rows again after a delay, while the file refuses them.
    class CRetryKeptTask : public Base::CDelayTask
    {
    public:
        explicit CRetryKeptTask(CStore& store) : m_store(store) {}
        void Run() override
        {
            SetStillDelay(false);
            m_store.RetryKept();
        }

    private:
        CStore& m_store;
    };

    // Runs a step of the store's own on the log thread.
    template <void (CStore::*Step)()>
    class CStepTask : public Base::CTask
    {
    public:
        explicit CStepTask(CStore& store) : m_store(store) {}
        void Run() override { (m_store.*Step)(); }

    private:
        CStore& m_store;
    };

    class CStoreKeptTask : public Base::CTask
    {
    public:
        CStoreKeptTask(CStore& store, std::promise<KeptAnswer>& done) : m_store(store), m_done(done) {}
        // A task the stopping thread drops answers too.
        ~CStoreKeptTask() override
        {
            if (!m_answered)
                m_done.set_value(KeptAnswer());
        }
        void Run() override
        {
            m_answered = true;
            m_done.set_value(m_store.TryKept());
        }

    private:
        CStore& m_store;
        std::promise<KeptAnswer>& m_done;
        bool m_answered = false;
    };

    class CWriteWaitingTask : public Base::CTask
    {
    public:
        explicit CWriteWaitingTask(CStore& store) : m_store(store) {}
        void Run() override { m_store.WriteWaiting(); }

    private:
        CStore& m_store;
    };

    // On the log thread: everything waiting, after the alarm rows kept from
    // earlier, in slices.
    void WriteWaiting()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::swap(m_batch, m_waiting);
            m_wakePosted = false;
        }
        if (m_batch.writes == 0)
            return;
        const char* at = m_batch.packed.data();
        const char* const end = at + m_batch.packed.size();
        int failed = 0;
        // A failed write (a full disk): an alarm row or notation is kept for
        // later, another is counted, logged and told.
        auto writeAlone = [this, &failed](const char* row) {
            const char* at = row;
            const bool keep = CLogRowWriter::IsAlarmRow(row) || CLogRowWriter::IsCommentUpdate(row);
            if (!m_storing && keep) {
                // Behind the kept ones, untried: a notation after its alarm row.
                Keep(row, CLogRowWriter::NextRow(row));
                return;
            }
            if (const StoreResult written = m_writer.Write(at); !written) {
                m_refusal = written.Failure();
                if (keep)
                    Keep(row, at);
                else
                    ++failed;
            }
        };
        // While the file refuses the kept rows, the other writes are tried alone.
        const bool alone = !WriteKept() || m_batch.writes == 1;
        while (at < end) {
            const char* const slice = at;
            if (!alone && m_storing) {
                if (WriteSlice(at, end))
                    continue;
                // A failed write can take the whole slice with it: each
                // write once more on its own, so every row that can be stored is.
                RollBack();
            }
            if (at == slice)
                at = CLogRowWriter::NextRow(at);
            for (const char* row = slice; row < at; row = CLogRowWriter::NextRow(row))
                writeAlone(row);
        }
        if (failed > 0) {
            ORKA_LOG_ERROR("jw", "Local log: %d of %d log writes could not be stored", failed, m_batch.writes);
            TellLost(failed);
        }
        const bool inserted = m_batch.inserted;
        m_batch.Clear();
        KeepInFile();
        PostRetry();
        if (inserted && Base::TimeUtil::Now() > m_nextCleanTime.load())
            CleanExpiredLogs();
    }

    // One transaction of the rows from `at` on: at most kSliceRows, ended
    // sooner once it has taken kSliceMs of the thread's CPU time or another
    // thread waits for the store, which then takes it before the next slice.
    // `at` moves past the rows taken; refused, the caller rolls back.
    StoreResult WriteSlice(const char*& at, const char* end)
    {
        CBaseDBConn* conn = GetLocalDBConn();
        // CPU time, not the clock: a thread the machine makes wait between
        // two statements has done no more work, and another thread that waits
        // meanwhile ends the slice anyway.
        const std::int64_t until = ThreadCpuNs() + CLocalLog::kSliceMs * std::int64_t{1000000};
        StoreResult written = OperationLogSession::BeginTransaction();
        if (written)
            written = m_writer.WriteAll(at, end, CLocalLog::kSliceRows, [conn, until] {
                g_sliceStatementHook.Call();
                return conn->Wanted() || ThreadCpuNs() >= until;
            });
        if (written) {
            g_sliceHook.Call();
            written = OperationLogSession::CommitTransaction();
        }
        return written;
    }

    // On the log thread: a refused alarm row, kept behind the earlier ones.
    void Keep(const char* row, const char* next)
    {
        if (m_storing) {
            m_storing = false;
            m_retryMs = CLocalLog::kFirstRetryMs;
            ORKA_LOG_ERROR("jw", "Local log: alarm rows cannot be stored; up to %d are kept until they can be",
                           CLocalLog::kKeptAlarmRows);
            Tell(false);
        }
        if (m_keptRows < CLocalLog::kKeptAlarmRows) {
            m_kept.append(row, next - row);
            ++m_keptRows;
            m_keptNotations += CLogRowWriter::IsCommentUpdate(row) ? 1 : 0;
            m_fileStale = true;
        } else {
            ++m_droppedRows;
        }
    }

    // On the log thread: writes the kept alarm rows in slices; true when none
    // is left. The slices taken before a refusal are stored, no longer kept.
    bool WriteKept()
    {
        if (m_storing)
            return true;
        const char* const begin = m_kept.data();
        const char* const end = begin + m_kept.size();
        const char* at = begin;
        while (at < end) {
            const char* const slice = at;
            if (StoreResult written = WriteSlice(at, end); !written) {
                m_refusal = written.Failure();
                RollBack();
                m_kept.erase(0, slice - begin);
                m_fileStale = m_fileStale || slice != begin;
                return false;
            }
            for (const char* row = slice; row < at; row = CLogRowWriter::NextRow(row)) {
                --m_keptRows;
                m_keptNotations -= CLogRowWriter::IsCommentUpdate(row) ? 1 : 0;
                ++m_keptStored;
            }
        }
        ORKA_LOG_INFO("jw", "Local log: alarm rows are stored again; %d kept rows written, %d lost past the limit",
                      m_keptStored, m_droppedRows);
        std::string why;
        // Left in the file, they would be stored once more at the next start.
        if (m_inFile && !NextStartFile::Keep(NextStartFile::AlarmRows, std::string(), &why))
            ORKA_LOG_ERROR("jw", "Local log: the kept alarm rows are stored but stay in %s: %s",
                           NextStartFile::Path().c_str(), why.c_str());
        ForgetKept();
        Tell(true);
        return true;
    }

    void ForgetKept()
    {
        std::string().swap(m_kept);
        m_keptRows = 0;
        m_keptStored = 0;
        m_keptNotations = 0;
        m_droppedRows = 0;
        m_storing = true;
        m_inFile = false;
        m_fileStale = false;
        m_fileRefused = false;
    }

    // On the log thread: the file of the next start takes the kept rows as
    // they are now, so that an end of the process before its stop (the
    // display gone at a logout, a crash) loses none of them.
    void KeepInFile()
    {
        if (!m_fileStale)
            return;
        std::string why;
        if (NextStartFile::Keep(NextStartFile::AlarmRows, m_kept, &why)) {
            m_fileStale = false;
            m_fileRefused = false;
            m_inFile = !m_kept.empty();
        } else if (!m_fileRefused) {
            m_fileRefused = true;
            ORKA_LOG_ERROR("jw", "Local log: the kept alarm rows cannot be kept for the next start yet: %s",
                           why.c_str());
        }
    }

    // On the log thread: the retry of the kept rows, while some are kept.
    void PostRetry()
    {
        if (!m_storing && !m_retryPosted)
            m_retryPosted = GetLocalDBWorkThread()->PostDelayTask(new CRetryKeptTask(*this), m_retryMs);
    }

    // On the log thread: an observer set while rows are kept, not told yet.
    void TellKeeping()
    {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        if (!m_storing && !m_observerTold && m_observer != nullptr) {
            m_observerTold = true;
            m_observer->OnAlarmStoring(false, m_refusal);
        }
    }

    // On the log thread, by the retry task.
    void RetryKept()
    {
        m_retryPosted = false;
        if (WriteKept())
            return;
        KeepInFile();
        m_retryMs = std::min(2 * m_retryMs, CLocalLog::kLastRetryMs);
        m_retryPosted = GetLocalDBWorkThread()->PostDelayTask(new CRetryKeptTask(*this), m_retryMs);
    }

    void Tell(bool storing)
    {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        // Stored again is news only to one told they were kept.
        if (storing && !m_observerTold)
            return;
        m_observerTold = !storing;
        if (m_observer != nullptr)
            m_observer->OnAlarmStoring(storing, storing ? StoreFailure() : m_refusal);
    }

    void TellLost(int rows)
    {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        if (m_observer != nullptr)
            m_observer->OnLogRowsLost(rows, m_refusal);
    }

    // Guards the posts' side: the store's state and the writes waiting, in
    // post order. Each time the log thread wakes it takes all of them and
    // writes them in slices (a disk sync each).
    std::mutex m_mutex;
    bool m_closed = true;   // from the start of a stop (and before the first start) to the next start
    int m_refusedPosts = 0; // since the last start
    Batch m_waiting;
    bool m_wakePosted = false; // a CWriteWaitingTask is on its way

    // The log thread's own: the batch it writes and the kept inserts.
    Batch m_batch;
    CLogRowWriter m_writer;
    // The alarm rows the file refused, packed, oldest first; false storing
    // from the first refused row until they are written.
    std::string m_kept;
    int m_keptRows = 0; // notations included
    int m_keptNotations = 0;
    int m_keptStored = 0;  // kept rows stored since the first refusal
    int m_droppedRows = 0; // refused past kKeptAlarmRows
    bool m_storing = true;
    // The file of the next start holds kept rows (of the last stop, or
    // written since), m_kept has changed since it was written, and its last
    // write was refused (told once).
    bool m_inFile = false;
    bool m_fileStale = false;
    bool m_fileRefused = false;
    // The error of the log thread's last refused write.
    StoreFailure m_refusal;
    bool m_retryPosted = false;
    int m_retryMs = CLocalLog::kFirstRetryMs;

    std::mutex m_observerMutex;
    IAlarmStoreObserver* m_observer = nullptr;
    bool m_observerTold = false; // the observer knows alarm rows are kept

    std::atomic<int> m_retentionDays{30};
    std::atomic<std::int64_t> m_nextCleanTime{0};
};

CLocalLog::CLocalLog() : m_store(new CStore) {}

CLocalLog::~CLocalLog() = default;

bool CLocalLog::InsertAlarmLog(const CAlarmLogRecord& log)
{
    return m_store->Post([&log](std::string& packed) { CLogRowWriter::Pack(log, packed); }, true);
}

bool CLocalLog::InsertOperationLog(const COperationLogRecord& log)
{
    return m_store->Post([&log](std::string& packed) { CLogRowWriter::Pack(log, packed); }, true);
}

bool CLocalLog::InsertSystemLog(const CSystemLogRecord& log)
{
    return m_store->Post([&log](std::string& packed) { CLogRowWriter::Pack(log, packed); }, true);
}

void CLocalLog::SetAlarmStoreObserver(IAlarmStoreObserver* observer) { m_store->SetObserver(observer); }

bool CLocalLog::UpdateAlarmLogComment(const std::string& comment, int logType, std::int64_t occurTime, int deviceID,
                                      int deviceCategory, int elementType, int elementID)
{
    return m_store->Post(
        [&](std::string& packed) {
            CLogRowWriter::PackCommentUpdate(comment, logType, occurTime, deviceID, deviceCategory, elementType,
                                             elementID, packed);
        },
        false);
}

namespace {

// A search on the caller's thread, continued after `after` when one is given.
template <class Record>
bool Query(std::vector<Record>& logs, std::int64_t begin, std::int64_t end, const std::vector<int>& userIDs, int limit,
           const LogPageKey* after)
{
    if (begin == -1 || end == -1)
        return false;
    if (after)
        CLogSession<Record>::Query(logs, begin, end, userIDs, limit, *after);
    else
        CLogSession<Record>::Query(logs, begin, end, userIDs, limit);
    return true;
}

} // namespace

bool CLocalLog::QueryAlarmLogs(std::vector<CAlarmLogRecord>& logs, std::int64_t begin, std::int64_t end,
                               const std::vector<int>& userIDs, int limit)
{
    return Query(logs, begin, end, userIDs, limit, nullptr);
}

bool CLocalLog::QueryOperationLogs(std::vector<COperationLogRecord>& logs, std::int64_t begin, std::int64_t end,
                                   const std::vector<int>& userIDs, int limit)
{
    return Query(logs, begin, end, userIDs, limit, nullptr);
}

bool CLocalLog::QuerySystemLogs(std::vector<CSystemLogRecord>& logs, std::int64_t begin, std::int64_t end,
                                const std::vector<int>& userIDs, int limit)
{
    return Query(logs, begin, end, userIDs, limit, nullptr);
}

bool CLocalLog::QueryAlarmLogs(std::vector<CAlarmLogRecord>& logs, std::int64_t begin, std::int64_t end,
                               const std::vector<int>& userIDs, int limit, const LogPageKey& after)
{
    return Query(logs, begin, end, userIDs, limit, &after);
}

bool CLocalLog::QueryOperationLogs(std::vector<COperationLogRecord>& logs, std::int64_t begin, std::int64_t end,
                                   const std::vector<int>& userIDs, int limit, const LogPageKey& after)
{
    return Query(logs, begin, end, userIDs, limit, &after);
}

bool CLocalLog::QuerySystemLogs(std::vector<CSystemLogRecord>& logs, std::int64_t begin, std::int64_t end,
                                const std::vector<int>& userIDs, int limit, const LogPageKey& after)
{
    return Query(logs, begin, end, userIDs, limit, &after);
}

void CLocalLog::CleanExpiredLogs() { m_store->CleanExpiredLogs(); }

void CLocalLog::Flush()
{
    if (!GetLocalDBWorkThread()->IsCurrentThread())
        WaitForEarlierTasks();
}

bool CLocalLog::Start(int retentionDays) { return m_store->Start(retentionDays); }

void CLocalLog::FlushAndStop() { m_store->FlushAndStop(); }

void CLocalLog::SetSliceHook(std::function<void()> hook) { g_sliceHook.Set(std::move(hook)); }

void CLocalLog::SetSliceStatementHook(std::function<void()> hook) { g_sliceStatementHook.Set(std::move(hook)); }

int CLocalLog::StoreKeptAlarms(StoreFailure* refusal, int* notations) { return m_store->StoreKept(refusal, notations); }

} // namespace orka6300
