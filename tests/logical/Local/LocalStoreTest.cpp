// The local log store (a wake's writes in slices of the local log thread, retention, stop)
// and the picture and clip index. One program folder for the whole run: the
// Local connection is opened once per process.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"
#include "tests/logical/Local/LogThreadGate.h"
#include "tests/support/Slowdown.h"
#include "logical/Common/NextStartFile.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Local/DatabaseSession/LogSession.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLog.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Entity/GroupManager.h"

using namespace localdata_test;
using namespace orka6300;
using ::testing::ElementsAre;

namespace {

// Counts SystemLog rows through a second connection: rows of an open
// transaction are not visible to it.
class CProbeTask : public Base::CTask
{
public:
    CProbeTask(std::string file, std::atomic<int>& seen) : m_file(std::move(file)), m_seen(seen) {}
    void Run() override
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM SystemLog", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            m_seen = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
    }

private:
    std::string m_file;
    std::atomic<int>& m_seen;
};

// The transactions committed into a write-ahead log: its frames that end a
// commit (a non-zero database size), up to the first frame of an older
// generation of the log.
int WalCommits(const std::string& file)
{
    std::ifstream in(file + "-wal", std::ios::binary);
    auto word = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
               static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    };
    unsigned char header[32] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return 0;
    const std::uint32_t pageSize = word(header + 8);
    std::vector<char> page(pageSize);
    int commits = 0;
    unsigned char frame[24];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame) && in.read(page.data(), pageSize)) {
        if (word(frame + 8) != word(header + 16) || word(frame + 12) != word(header + 20))
            break;
        commits += word(frame + 4) != 0 ? 1 : 0;
    }
    return commits;
}

// Holds the local log thread at each sync of the store's write-ahead log
// (inside a commit, the store held) until the test lets it go on; the
// other threads' syncs pass. Done once a task posted after the writes ran.
class CHeldAtCommits
{
public:
    CHeldAtCommits()
    {
        ZUT_WatchFileOps([this](ZUT_FileOp op, const std::string& path) {
            static const std::string kLog = "/Local-wal";
            if (op == ZUT_OP_SYNC && path.size() > kLog.size() &&
                path.compare(path.size() - kLog.size(), kLog.size(), kLog) == 0 &&
                GetLocalDBWorkThread()->IsCurrentThread())
                Hold();
        });
    }
    ~CHeldAtCommits()
    {
        ZUT_WatchFileOps(nullptr);
        LetAllGo();
    }
    CHeldAtCommits(const CHeldAtCommits&) = delete;
    CHeldAtCommits& operator=(const CHeldAtCommits&) = delete;

    // True once the thread is held, false once it is done.
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        EXPECT_TRUE(TestSupport::WaitOn(m_changed, lock, std::chrono::seconds(30), [this] { return m_held || m_done; }))
            << "the log thread neither reached a commit nor ended";
        return m_held;
    }
    void Let()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }
    void LetAllGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_held = false;
        m_changed.notify_all();
    }
    void Done()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_changed.notify_all();
    }

private:
    void Hold()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_open)
            return;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
    bool m_done = false;
};

class CCallTask : public Base::CTask
{
public:
    explicit CCallTask(std::function<void()> call) : m_call(std::move(call)) {}
    void Run() override { m_call(); }

private:
    std::function<void()> m_call;
};

// A count read through the store's own connection, on a thread of its own,
// while the log thread is held: -1 when the read did not come back while held
// (it was let go then).
int CountWhileHeld(const std::string& sql, CHeldAtCommits& held)
{
    int count = -2;
    const bool returned = TestSupport::ReturnsWhileHeld(
        [&] {
            Sqlite3DO::CSQLite3Recordset rs;
            count = GetLocalDBConn()->Execute(sql, rs) && !rs.IsEOF() ? rs.GetIntField(0) : -2;
        },
        [&] { held.LetAllGo(); });
    EXPECT_TRUE(returned) << sql << ": the read waited for the log thread's commit";
    return returned ? count : -1;
}

// The stop writes what waits and folds the write-ahead log in: under a
// second on a loaded machine, so a stop that waits for seconds fails.
constexpr long long kStopPromptMs = TestSupport::PromptMs(2000);

class LocalStoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Before the stores open: a test may plan a volume that refuses.
        testsupport::InstallFaultVfs();
        s_folder = new CProgramFolder;
        ASSERT_TRUE(s_folder->IsValid());
        // Group 1 holds cameras 7 and 8 in this order, group 2 none.
        Exec(s_folder->Path("Entity"), "INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'A', 0), (2, 'B', 1);"
                                       "INSERT INTO Camera (ID, GroupID, Name, Sequence) VALUES (8, 1, 'c8', 1),"
                                       " (7, 1, 'c7', 0), (9, 3, 'c9', 0);");
        GetGroupManager()->Load();
        GetConfigManager()->GetSystemConfig()->SetLogRetentionTime(30);
        GetLocalDataHolder()->Init();
    }
    static void TearDownTestSuite()
    {
        GetLocalDataHolder()->Uninit();
        GetGroupManager()->Unload();
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        Exec(Local(), "DELETE FROM SystemLog; DELETE FROM AlarmLog; DELETE FROM OperationLog;"
                      "DELETE FROM VideoFile; DELETE FROM PictureFile;");
    }

    static std::string Local() { return s_folder->Path("Local"); }
    static CLocalLog* Log() { return GetLocalDataHolder()->GetLocalLog(); }
    static CLocalFile* Files() { return GetLocalDataHolder()->GetLocalFile(); }
    // The new row's ID; -1 when refused.
    static int AddPicture(int camera, const std::string& name, const std::string& path, std::int64_t at, int size)
    {
        int id = -1;
        return Files()->AddPictureFile(camera, name, path, at, size, &id) ? id : -1;
    }
    static int AddClip(int camera, const std::string& name, const std::string& path, const std::string& picture,
                       std::int64_t at, std::int64_t begin, std::int64_t end, int size)
    {
        int id = -1;
        return Files()->AddVideoFile(camera, name, path, picture, at, begin, end, size, &id) ? id : -1;
    }

    static CSystemLogRecord SystemLog(int n)
    {
        return CSystemLogRecord(-1, 1, Base::TimeUtil::Now(), "user" + std::to_string(n), n);
    }

    // `rows` system rows posted while the log thread is busy, then written
    // with the thread held at each commit, where atCommit is called.
    static void BurstHeldAtCommits(int rows, const std::function<void(CHeldAtCommits&)>& atCommit)
    {
        CGate gate;
        GetLocalDBWorkThread()->PostTask(new CBlockTask(gate));
        gate.WaitEntered();
        for (int i = 0; i < rows; ++i)
            EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(i)));
        CHeldAtCommits held;
        GetLocalDBWorkThread()->PostTask(new CCallTask([&held] { held.Done(); }));
        gate.Release();
        while (held.WaitHeld()) {
            atCommit(held);
            held.Let();
        }
        Log()->Flush();
    }

    // Blocks the thread, posts `before` inserts, a probe, then `after` inserts.
    static int ProbeWhileBusy(int before, int after)
    {
        CGate gate;
        std::atomic<int> seen{-1};
        GetLocalDBWorkThread()->PostTask(new CBlockTask(gate));
        gate.WaitEntered();
        for (int i = 0; i < before; ++i)
            EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(i)));
        GetLocalDBWorkThread()->PostTask(new CProbeTask(Local(), seen));
        for (int i = before; i < before + after; ++i)
            EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(i)));
        gate.Release();
        // Not Flush: the rows must arrive on their own.
        EXPECT_TRUE(GetLocalDBWorkThread()->WaitForIdle(TestSupport::ScaledMs(30000)));
        return seen;
    }

    static CProgramFolder* s_folder;
};

CProgramFolder* LocalStoreTest::s_folder = nullptr;

TEST_F(LocalStoreTest, WritesWaitingWhenTheThreadWakesGoInOneTransactionInOrder)
{
    // The log starts empty, so what it holds afterwards is this test's.
    Exec(Local(), "PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_EQ(WalCommits(Local()), 0);
    Base::details::CLogCapture log;
    // 10 + probe + 10: the first post's wake-up runs before the probe and
    // takes all 20 waiting writes, mixed kinds among them.
    EXPECT_EQ(ProbeWhileBusy(10, 10), 20);
    EXPECT_EQ(WalCommits(Local()), 1) << "one transaction for the 20 rows";
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(std::to_string(i));
    EXPECT_EQ(Column(Local(), "SELECT UserID FROM SystemLog ORDER BY ID"), expected);
    EXPECT_EQ(log.Count("transaction"), 0) << "no log line per row";
}

// One wake's writes, several rows of each table to a statement: every row
// keeps its own values (its own time among them) and its table's post order;
// a comment update finds the rows posted before it, not those after it.
TEST_F(LocalStoreTest, OneWakesRowsKeepTheirValuesAndOrderAndUpdatesFollowPostOrder)
{
    const std::int64_t base = Base::TimeUtil::Now() - 100000;
    auto alarm = [base](int i) {
        return CAlarmLogRecord(-1, 1, base + i, "d" + std::to_string(i), 100 + i, 0, "g", "e", 1, i, "u", i, "", "",
                               "");
    };
    auto comment = [base](int i) { EXPECT_TRUE(Log()->UpdateAlarmLogComment("seen", 1, base + i, 100 + i, 0, 1, i)); };
    // Around the number of rows a statement takes, and a few statements.
    for (int rows : {1, 15, 16, 17, 50}) {
        SetUp();
        const int updated = rows / 2; // its insert is posted before the update, the next one's after
        CGate gate;
        GetLocalDBWorkThread()->PostTask(new CBlockTask(gate));
        gate.WaitEntered();
        std::vector<std::string> alarms, operations, systems;
        for (int i = 0; i < rows; ++i) {
            EXPECT_TRUE(Log()->InsertAlarmLog(alarm(i)));
            if (i == updated) {
                comment(updated);
                comment(updated + 1);
            }
            EXPECT_TRUE(Log()->InsertOperationLog(
                COperationLogRecord(-1, 2, base - i, "o" + std::to_string(i), 0, "", "", 1, i, "", i, -1, -1)));
            EXPECT_TRUE(Log()->InsertSystemLog(CSystemLogRecord(-1, 3, base + 2 * i, "s" + std::to_string(i), i)));
            const std::string n = std::to_string(i);
            alarms.push_back(n + "|" + Base::TimeUtil::TimeT2StrDatetime(base + i) + "|d" + n + "|" +
                             std::to_string(100 + i) + "|" + (i == updated ? "seen" : ""));
            operations.push_back(n + "|" + Base::TimeUtil::TimeT2StrDatetime(base - i) + "|o" + n);
            systems.push_back(n + "|" + Base::TimeUtil::TimeT2StrDatetime(base + 2 * i) + "|s" + n);
        }
        gate.Release();
        Log()->Flush();
        EXPECT_EQ(Column(Local(), "SELECT UserID || '|' || OccurTime || '|' || DeviceName || '|' || DeviceID || '|' "
                                  "|| Comment FROM AlarmLog ORDER BY ID"),
                  alarms)
            << rows << " rows";
        EXPECT_EQ(Column(Local(), "SELECT UserID || '|' || OccurTime || '|' || DeviceName FROM OperationLog ORDER BY "
                                  "ID"),
                  operations)
            << rows << " rows";
        EXPECT_EQ(Column(Local(), "SELECT UserID || '|' || OccurTime || '|' || UserName FROM SystemLog ORDER BY ID"),
                  systems)
            << rows << " rows";
    }
}

TEST_F(LocalStoreTest, BurstPostedAndLeftAloneIsInTheFileWithoutAFlush)
{
    constexpr int kRows = 3000;
    for (int i = 0; i < kRows; ++i) {
        if (i % 3 == 0)
            EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(i)));
        else if (i % 3 == 1)
            EXPECT_TRUE(Log()->InsertOperationLog(
                COperationLogRecord(-1, 1, Base::TimeUtil::Now(), "", -1, "", "", -1, -1, "", i, -1, -1)));
        else
            EXPECT_TRUE(Log()->InsertAlarmLog(
                CAlarmLogRecord(-1, 1, Base::TimeUtil::Now(), "", -1, -1, "", "", -1, -1, "", i, "", "", "")));
    }
    // No flush, no stop: the rows arrive on their own.
    const char* count = "SELECT (SELECT count(*) FROM SystemLog) + (SELECT count(*) FROM OperationLog) + "
                        "(SELECT count(*) FROM AlarmLog)";
    TestSupport::PollUntil([&] { return Scalar(Local(), count) >= kRows; }, std::chrono::seconds(30),
                           std::chrono::milliseconds(10));
    EXPECT_EQ(Scalar(Local(), count), kRows);
    EXPECT_EQ(Scalar(Local(), "SELECT max(UserID) FROM AlarmLog"), kRows - 1);
}

TEST_F(LocalStoreTest, CleanUpDeletesExactlyTheRowsOlderThanTheRetentionTime)
{
    const std::int64_t limit = Base::TimeUtil::GotoDay(-30);
    for (std::int64_t t : {limit - 86400, limit - 1, limit, limit + 1}) {
        EXPECT_TRUE(AlarmLogSession::Insert(CAlarmLogRecord(-1, 1, t, "", -1, -1, "", "", -1, -1, "", 1, "", "", "")));
        EXPECT_TRUE(OperationLogSession::Insert(COperationLogRecord(-1, 1, t, "", -1, "", "", -1, -1, "", 1, -1, -1)));
        EXPECT_TRUE(SystemLogSession::Insert(CSystemLogRecord(-1, 1, t, "", 1)));
    }
    Log()->CleanExpiredLogs();
    const std::vector<std::string> kept = {Base::TimeUtil::TimeT2StrDatetime(limit),
                                           Base::TimeUtil::TimeT2StrDatetime(limit + 1)};
    for (const char* table : {"AlarmLog", "OperationLog", "SystemLog"})
        EXPECT_EQ(Column(Local(), std::string("SELECT OccurTime FROM ") + table + " ORDER BY OccurTime"), kept)
            << table;
}

TEST_F(LocalStoreTest, InsertCleansOnlyAfterTheNextCleanUpTime)
{
    Base::TimeUtil::CTestClock clock(1700000000);
    Log()->CleanExpiredLogs(); // next clean-up: tomorrow's midnight
    const std::int64_t next = Base::TimeUtil::GotoDay(1);
    auto old = [] { EXPECT_TRUE(SystemLogSession::Insert(CSystemLogRecord(-1, 9, 1000000000, "old", 1))); };
    auto oldRows = [] { return Scalar(Local(), "SELECT count(*) FROM SystemLog WHERE LogType = 9"); };

    old();
    clock.SetNow(next);
    EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(1)));
    Log()->Flush();
    EXPECT_EQ(oldRows(), 1);

    clock.SetNow(next + 1);
    EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(2)));
    Log()->Flush();
    EXPECT_EQ(oldRows(), 0);

    // A comment update never cleans.
    old();
    clock.SetNow(next + 2 * 86400);
    EXPECT_TRUE(Log()->UpdateAlarmLogComment("seen", 1, 0, -1, -1, -1, -1));
    Log()->Flush();
    EXPECT_EQ(oldRows(), 1);
    Log()->CleanExpiredLogs();
}

TEST_F(LocalStoreTest, StopWritesEveryWaitingInsert)
{
    CGate gate;
    GetLocalDBWorkThread()->PostTask(new CBlockTask(gate));
    gate.WaitEntered();
    for (int i = 0; i < 500; ++i)
        EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(i)));
    gate.Release();
    GetLocalDataHolder()->Uninit();
    EXPECT_EQ(GetLocalDataHolder()->GetLocalLog(), nullptr);
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM SystemLog"), 500);
    EXPECT_EQ(Scalar(Local(), "SELECT count(DISTINCT UserID) FROM SystemLog"), 500);
    GetLocalDataHolder()->Init();
}

// Other threads keep inserting while the store stops: the stop ends soon,
// while they still insert (it does not wait for them to pause), writes every insert
// it accepted, refuses the later ones where the caller sees it, and says once
// how many it refused.
TEST_F(LocalStoreTest, StopWhileOtherThreadsInsertEndsAndKeepsEveryAcceptedInsert)
{
    for (int round = 0; round < 3; ++round) {
        // The holder lets go of the store during the stop; the posters keep it.
        CLocalLog& poster = *Log();
        Exec(Local(), "DELETE FROM SystemLog");
        const int kThreads = 4;
        // The posters go on until refused; a stop that waited for them to
        // pause would end only when they give up.
        std::atomic<bool> gaveUp(false);
        std::atomic<int> posting(0);
        std::vector<int> accepted(kThreads, 0);
        std::vector<int> refused(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                TestSupport::CDeadline deadline(std::chrono::seconds(10));
                for (int i = 0;; ++i) {
                    if (deadline.Passed()) {
                        gaveUp = true;
                        break;
                    }
                    if (!poster.InsertSystemLog(CSystemLogRecord(-1, 1, Base::TimeUtil::Now(), "", t * 1000000 + i))) {
                        ++refused[t];
                        break;
                    }
                    accepted[t] = i + 1;
                    if (i == 0)
                        ++posting;
                    if (i % 8 == 0)
                        std::this_thread::yield();
                }
            });
        }
        // The stop begins once every poster is at it.
        EXPECT_TRUE(TestSupport::PollUntil([&] { return posting == kThreads || gaveUp; }, std::chrono::seconds(10),
                                           std::chrono::milliseconds(1)));
        const auto stopping = std::chrono::steady_clock::now();
        GetLocalDataHolder()->Uninit();
        const long long stoppedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopping).count();
        for (std::thread& thread : threads)
            thread.join();
        GetLocalDataHolder()->Init();
        ASSERT_FALSE(gaveUp) << "round " << round << ": the stop waited for the posters";
        EXPECT_LT(stoppedMs, kStopPromptMs) << "round " << round << ": slow to stop";
        EXPECT_EQ(refused, std::vector<int>(kThreads, 1)) << "round " << round;
        int expected = 0;
        for (int n : accepted)
            expected += n;
        EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM SystemLog"), expected) << "round " << round;
        EXPECT_EQ(Scalar(Local(), "SELECT count(DISTINCT UserID) FROM SystemLog"), expected) << "round " << round;
    }
}

// Posts while the stop writes what waits are refused at once, not held up
// behind the writes, and the stop counts them in one line.
TEST_F(LocalStoreTest, PostsAfterTheStopBeganAreRefusedAndCountedOnce)
{
    CLocalLog& poster = *Log();
    CGate gate;
    GetLocalDBWorkThread()->PostTask(new CBlockTask(gate));
    gate.WaitEntered();
    ASSERT_TRUE(poster.InsertSystemLog(SystemLog(1)));
    Base::details::CLogCapture log;
    std::thread stop([] { GetLocalDataHolder()->Uninit(); });
    int refused = 0;
    while (poster.InsertSystemLog(SystemLog(2))) // accepted until the stop closes the store
        std::this_thread::yield();
    ++refused;
    EXPECT_FALSE(poster.InsertAlarmLog(CAlarmLogRecord(-1, 1, 1, "", -1, -1, "", "", -1, -1, "", 1, "", "", "")));
    EXPECT_FALSE(poster.InsertOperationLog(COperationLogRecord(-1, 1, 1, "", -1, "", "", -1, -1, "", 3, -1, -1)));
    refused += 2;
    gate.Release();
    stop.join();
    GetLocalDataHolder()->Init();
    EXPECT_EQ(log.Count("Local log stopped; " + std::to_string(refused) +
                        " log writes posted after the stop began were refused"),
              1);
    EXPECT_EQ(log.Count("were refused"), 1);
    EXPECT_GE(Scalar(Local(), "SELECT count(*) FROM SystemLog WHERE UserID = 1"), 1);
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM AlarmLog") + Scalar(Local(), "SELECT count(*) FROM OperationLog"),
              0);
}

TEST_F(LocalStoreTest, SearchWithoutATimeRangeTouchesNothing)
{
    std::vector<CSystemLogRecord> logs(1);
    EXPECT_FALSE(Log()->QuerySystemLogs(logs, -1, 100, {1}, 10));
    EXPECT_FALSE(Log()->QuerySystemLogs(logs, 0, -1, {1}, 10));
    EXPECT_EQ(logs.size(), 1u);

    EXPECT_TRUE(SystemLogSession::Insert(CSystemLogRecord(-1, 1, 500, "a", 1)));
    logs.clear();
    EXPECT_TRUE(Log()->QuerySystemLogs(logs, 0, 1000, {1}, 10));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].UserName, "a");
}

// The IDs of every row a search returns when read `limit` rows a page, each
// page continued after the last row of the one before.
template <class Record, class Search>
std::vector<int> IDsReadInPages(Search search)
{
    std::vector<int> ids;
    std::vector<Record> page;
    EXPECT_TRUE(search(page, nullptr));
    while (!page.empty()) {
        for (const Record& row : page)
            ids.push_back(row.ID);
        const LogPageKey after{page.back().OccurTime, page.back().ID};
        page.clear();
        EXPECT_TRUE(search(page, &after));
    }
    return ids;
}

TEST_F(LocalStoreTest, KeyedSearchesReadEveryRowOnceAcrossPagesOfOneSecond)
{
    // Per kind: user 2's row, then five rows of one second and one later
    // second of user 1, stored out of time order.
    const std::int64_t times[] = {501, 500, 500, 500, 500, 500};
    for (int i = 0; i < 7; ++i) {
        const int user = i == 0 ? 2 : 1;
        const std::int64_t t = i == 0 ? 500 : times[i - 1];
        EXPECT_TRUE(
            AlarmLogSession::Insert(CAlarmLogRecord(-1, 1, t, "", -1, -1, "", "", -1, -1, "", user, "", "", "")));
        EXPECT_TRUE(
            OperationLogSession::Insert(COperationLogRecord(-1, 1, t, "", -1, "", "", -1, -1, "", user, -1, -1)));
        EXPECT_TRUE(SystemLogSession::Insert(CSystemLogRecord(-1, 1, t, "", user)));
    }
    const std::vector<int> users{1};
    const auto inOrder = ElementsAre(3, 4, 5, 6, 7, 2);
    EXPECT_THAT(IDsReadInPages<CAlarmLogRecord>([&](std::vector<CAlarmLogRecord>& page, const LogPageKey* after) {
                    return after ? Log()->QueryAlarmLogs(page, 0, 1000, users, 2, *after)
                                 : Log()->QueryAlarmLogs(page, 0, 1000, users, 2);
                }),
                inOrder);
    EXPECT_THAT(
        IDsReadInPages<COperationLogRecord>([&](std::vector<COperationLogRecord>& page, const LogPageKey* after) {
            return after ? Log()->QueryOperationLogs(page, 0, 1000, users, 2, *after)
                         : Log()->QueryOperationLogs(page, 0, 1000, users, 2);
        }),
        inOrder);
    EXPECT_THAT(IDsReadInPages<CSystemLogRecord>([&](std::vector<CSystemLogRecord>& page, const LogPageKey* after) {
                    return after ? Log()->QuerySystemLogs(page, 0, 1000, users, 2, *after)
                                 : Log()->QuerySystemLogs(page, 0, 1000, users, 2);
                }),
                inOrder);

    std::vector<CSystemLogRecord> untouched(1);
    EXPECT_FALSE(Log()->QuerySystemLogs(untouched, -1, 1000, users, 2, LogPageKey{500, 3}));
    EXPECT_FALSE(Log()->QuerySystemLogs(untouched, 0, -1, users, 2, LogPageKey{500, 3}));
    EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(LocalStoreTest, AddedFilesReturnTheirNewIDs)
{
    EXPECT_EQ(AddPicture(3, "a.jpg", "/p/a.jpg", 100, 10), 1);
    EXPECT_EQ(AddPicture(3, "b.jpg", "/p/b.jpg", 101, 10), 2);
    PictureFileStruct picture;
    ASSERT_TRUE(Files()->GetPictureFileByPath(picture, "/p/b.jpg"));
    EXPECT_EQ(picture.ID, 2);
    const int clip = AddClip(3, "c.mp4", "/v/c.mp4", "", 100, 100, 200, 5);
    VideoFileInfo video;
    ASSERT_TRUE(Files()->GetVideoFile(video, clip));
    EXPECT_EQ(video.FilePath, "/v/c.mp4");
}

TEST_F(LocalStoreTest, UpdateVideoFileRewritesOnlyTheClipOfThatPath)
{
    const int first = AddClip(4, "1.mp4", "/v/1.mp4", "/p/1.jpg", 100, 100, 200, 10);
    const int second = AddClip(4, "2.mp4", "/v/2.mp4", "/p/2.jpg", 300, 300, 400, 20);
    ASSERT_TRUE(Files()->UpdateVideoFile("1.mp4", "/v/1.mp4", "/p/1b.jpg", 100, 100, 250, 15, 4));

    VideoFileInfo video;
    ASSERT_TRUE(Files()->GetVideoFile(video, first));
    EXPECT_EQ(video.PicturePath, "/p/1b.jpg");
    EXPECT_EQ(video.EndTime, 250);
    EXPECT_EQ(video.FileSize, 15);
    ASSERT_TRUE(Files()->GetVideoFile(video, second));
    EXPECT_EQ(video.FileName, "2.mp4");
    EXPECT_EQ(video.FilePath, "/v/2.mp4");
    EXPECT_EQ(video.EndTime, 400);
    EXPECT_EQ(video.FileSize, 20);
}

// A clip path is kept whole (names are cut to 64 characters): two clips whose
// paths share a long beginning stay two clips.
TEST_F(LocalStoreTest, LongClipPathsAreKeptWholeAndTellClipsApart)
{
    const std::string common = "/v/" + std::string(300, 'p');
    const std::string path = common + "-1.mp4";
    const std::string other = common + "-2.mp4";
    const std::string name = std::string(100, 'n') + ".mp4";
    const int id = AddClip(4, name, path, "", 100, 100, 200, 10);
    const int otherID = AddClip(4, name, other, "", 100, 100, 300, 10);
    ASSERT_NE(id, otherID);
    ASSERT_TRUE(Files()->UpdateVideoFile(name, path, "/p/new.jpg", 100, 100, 250, 15, 4));

    VideoFileInfo video;
    ASSERT_TRUE(Files()->GetVideoFileByPath(video, path));
    EXPECT_EQ(video.ID, id);
    EXPECT_EQ(video.FilePath, path);
    EXPECT_EQ(video.PicturePath, "/p/new.jpg");
    EXPECT_EQ(video.EndTime, 250);
    EXPECT_EQ(video.FileName.size(), 64u);
    ASSERT_TRUE(Files()->GetVideoFileByPath(video, other));
    EXPECT_EQ(video.ID, otherID);
    EXPECT_EQ(video.EndTime, 300) << "the update went to its own clip only";

    ASSERT_TRUE(Files()->DeleteVideoFileByPath(path));
    EXPECT_FALSE(Files()->GetVideoFileByPath(video, path));
    EXPECT_TRUE(Files()->GetVideoFileByPath(video, other));
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM VideoFile"), 1);
}

TEST_F(LocalStoreTest, GroupQueriesFollowTheGroupManager)
{
    AddPicture(7, "a.jpg", "/p/a.jpg", 100, 1);
    AddPicture(8, "b.jpg", "/p/b.jpg", 110, 1);
    AddPicture(9, "c.jpg", "/p/c.jpg", 120, 1);
    AddClip(8, "v.mp4", "/v/v.mp4", "", 100, 100, 200, 1);

    std::vector<PictureFileStruct> pictures(1);
    EXPECT_TRUE(Files()->QueryGroupPictureFiles(pictures, 1, 0, 1000));
    std::vector<std::string> paths;
    for (const PictureFileStruct& p : pictures)
        paths.push_back(p.FilePath);
    EXPECT_THAT(paths, ElementsAre("/p/a.jpg", "/p/b.jpg"));

    std::vector<VideoFileInfo> videos(1);
    EXPECT_TRUE(Files()->QueryGroupVideoFiles(videos, 2, 0, 1000));
    EXPECT_EQ(videos.size(), 1u); // untouched
    EXPECT_FALSE(Files()->QueryGroupVideoFiles(videos, 3, 0, 1000));
    videos.clear();
    EXPECT_TRUE(Files()->QueryGroupVideoFiles(videos, 1, 0, 1000));
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].CameraID, 8);
}

// A camera's pictures and clips by the time they were taken, both ends
// included; the caller's list is replaced, also by an empty one.
TEST_F(LocalStoreTest, CameraQueriesTakeTheirCameraWithinTheTimeRange)
{
    const std::int64_t t = 1700000000;
    for (std::int64_t at : {t, t + 100, t + 200}) {
        const std::string n = std::to_string(at - t);
        AddPicture(5, n + ".jpg", "/p/" + n + ".jpg", at, 1);
        AddClip(5, n + ".mp4", "/v/" + n + ".mp4", "", at, at, at + 50, 1);
    }
    AddPicture(6, "x.jpg", "/p/x.jpg", t + 100, 1);
    AddClip(6, "x.mp4", "/v/x.mp4", "", t + 100, t + 100, t + 150, 1);

    struct Case
    {
        int camera;
        std::int64_t begin;
        std::int64_t end;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {5, t, t + 200, {"0", "100", "200"}},
        {5, t + 1, t + 199, {"100"}},
        {5, t + 100, t + 100, {"100"}},
        {5, t + 201, t + 900, {}},
        {5, t + 200, t, {}},
        {6, 0, t + 900, {"x"}},
        {42, 0, t + 900, {}},
    };
    for (const Case& c : cases) {
        std::vector<PictureFileStruct> pictures(2);
        std::vector<VideoFileInfo> videos(2);
        EXPECT_TRUE(Files()->QueryCameraPictureFiles(pictures, c.camera, c.begin, c.end));
        EXPECT_TRUE(Files()->QueryCameraVideoFiles(videos, c.camera, c.begin, c.end));
        std::vector<std::string> pictureNames, videoNames;
        for (const PictureFileStruct& p : pictures) {
            EXPECT_EQ(p.CameraID, c.camera);
            pictureNames.push_back(p.FileName.substr(0, p.FileName.find('.')));
        }
        for (const VideoFileInfo& v : videos) {
            EXPECT_EQ(v.CameraID, c.camera);
            videoNames.push_back(v.FileName.substr(0, v.FileName.find('.')));
        }
        EXPECT_EQ(pictureNames, c.names) << c.camera << " " << c.begin - t << ".." << c.end - t;
        EXPECT_EQ(videoNames, c.names) << c.camera << " " << c.begin - t << ".." << c.end - t;
    }
}

// A picture or clip the index refuses to add or delete (a full volume, a
// read-only folder, an I/O error) is told to the caller: no ID (not another
// row's), false for a delete, and the index as it was.
TEST_F(LocalStoreTest, AnAddOrDeleteTheIndexRefusesIsToldAndChangesNothing)
{
    const int picture = AddPicture(3, "a.jpg", "/p/a.jpg", 100, 1);
    const int clip = AddClip(3, "c.mp4", "/v/c.mp4", "", 100, 100, 200, 1);
    ASSERT_GT(picture, 0);
    ASSERT_GT(clip, 0);
    const std::pair<const char*, std::function<bool()>> changes[] = {
        {"add picture", [] { return AddPicture(3, "b.jpg", "/p/b.jpg", 100, 1) != -1; }},
        {"add clip", [] { return AddClip(3, "d.mp4", "/v/d.mp4", "", 100, 100, 200, 1) != -1; }},
        {"update clip",
         [] { return static_cast<bool>(Files()->UpdateVideoFile("c.mp4", "/v/c.mp4", "", 100, 100, 300, 2, 3)); }},
        {"delete picture", [picture] { return static_cast<bool>(Files()->DeletePictureFile(picture)); }},
        {"delete clip", [clip] { return static_cast<bool>(Files()->DeleteVideoFile(clip)); }},
        {"delete clip by path", [] { return static_cast<bool>(Files()->DeleteVideoFileByPath("/v/c.mp4")); }},
    };
    for (const testsupport::Refusal& c : testsupport::StoreWriteRefusals()) {
        for (const auto& change : changes) {
            // The write-ahead log emptied: a write must grow it, which a full volume refuses.
            Exec(Local(), "PRAGMA wal_checkpoint(TRUNCATE);");
            {
                testsupport::CRefusingVolume volume(s_folder->Path(), c.fault, c.value);
                EXPECT_FALSE(change.second()) << change.first << ", " << c.label;
            }
            EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM PictureFile WHERE FilePath = '/p/a.jpg'"), 1)
                << change.first << ", " << c.label;
            EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM VideoFile WHERE FilePath = '/v/c.mp4' AND FileSize = 1"), 1)
                << change.first << ", " << c.label;
            EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM PictureFile") +
                          Scalar(Local(), "SELECT count(*) FROM VideoFile"),
                      2)
                << change.first << ", " << c.label;
        }
    }
    for (const auto& change : changes)
        EXPECT_TRUE(change.second()) << change.first;
}

// One writer at a time on the Local connection: a picture added while the
// log thread's burst is open (between its rows and its commit) waits for the
// burst's end, so the burst's refused commit takes back none of it. Before,
// the picture joined the burst's transaction, was told stored with an ID and
// vanished in the rollback.
TEST_F(LocalStoreTest, APictureAddedDuringARefusedLogBurstStaysAsTold)
{
    Exec(Local(), "PRAGMA wal_checkpoint(TRUNCATE);");
    CGate rows;
    StoreResult committed;
    std::thread burst([&] {
        // The burst's calls, stopped after its rows.
        const bool begun = static_cast<bool>(SystemLogSession::BeginTransaction());
        const bool written = begun && SystemLogSession::Insert(SystemLog(1));
        rows.Enter();
        rows.Wait();
        committed = written ? SystemLogSession::CommitTransaction() : SessionUtil::Refused("no rows");
        if (!committed && !SystemLogSession::RollbackTransaction()) {
            ADD_FAILURE() << "rollback refused";
        }
    });
    rows.WaitEntered();
    std::atomic<int> picture{0};
    std::thread adder([&picture] { picture = AddPicture(3, "a.jpg", "/p/a.jpg", 100, 1); });
    // The picture added, or waiting for the burst to end.
    EXPECT_TRUE(TestSupport::PollUntil([&] { return picture != 0 || GetLocalDBConn()->Wanted(); }));
    {
        // The burst's commit is the next write, and the file refuses it.
        testsupport::CRefusingVolume volume(s_folder->Path(), ZUT_FAULT_IO_ERROR, 1);
        rows.Release();
        burst.join();
        adder.join();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM SystemLog"), 0);
    ASSERT_GT(picture, 0);
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM PictureFile WHERE FilePath = '/p/a.jpg'"), 1);
    PictureFileStruct stored;
    EXPECT_TRUE(Files()->GetPictureFile(stored, picture));
}

// The log thread writes a long burst in slices of at most kSliceRows rows,
// letting the store go between them; a read on another thread goes on while
// the thread is inside a slice's commit, holding the store.
TEST_F(LocalStoreTest, AReadGoesOnBesideALongBurstWrittenInBoundedSlices)
{
    constexpr int kRows = 3 * CLocalLog::kSliceRows + 100;
    // The rows a read saw at each commit: those of the slices before.
    std::set<int> seen{0};
    BurstHeldAtCommits(
        kRows, [&](CHeldAtCommits& held) { seen.insert(CountWhileHeld("SELECT count(*) FROM SystemLog", held)); });
    EXPECT_EQ(seen.count(-1), 0u);
    seen.erase(-1);
    seen.insert(Scalar(Local(), "SELECT count(*) FROM SystemLog"));
    ASSERT_EQ(*seen.rbegin(), kRows);
    std::vector<int> slices;
    for (auto at = std::next(seen.begin()); at != seen.end(); ++at)
        slices.push_back(*at - *std::prev(at));
    EXPECT_GE(slices.size(), 4u);
    for (int rows : slices)
        EXPECT_LE(rows, CLocalLog::kSliceRows);
}

// A write that comes while the log thread is inside a slice waits for that
// slice only: it takes the store before the thread's next slice.
TEST_F(LocalStoreTest, AWriteThatWaitsForALogSliceGoesBeforeTheNextOne)
{
    std::thread adder;
    std::atomic<int> picture{0};
    // At each commit: the log rows and pictures a read saw.
    std::vector<std::pair<int, int>> seen;
    BurstHeldAtCommits(2 * CLocalLog::kSliceRows, [&](CHeldAtCommits& held) {
        seen.emplace_back(CountWhileHeld("SELECT count(*) FROM SystemLog", held),
                          CountWhileHeld("SELECT count(*) FROM PictureFile", held));
        if (adder.joinable())
            return;
        adder = std::thread([&picture] { picture = AddPicture(3, "a.jpg", "/p/a.jpg", 100, 1); });
        EXPECT_TRUE(TestSupport::PollUntil([] { return GetLocalDBConn()->Wanted(); })) << "the add did not wait";
    });
    adder.join();
    EXPECT_GT(picture, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(0, 0));
    const auto nextSlice = std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.first > 0; });
    ASSERT_NE(nextSlice, seen.end()) << "one commit for the whole burst";
    EXPECT_EQ(nextSlice->second, 1) << "the next slice began before the waiting add";
}

// A write that comes while the log thread is inside a slice, many rows left,
// ends the slice at once: it commits after the statement during which the
// write came, the write takes the store, and the rest follows in later slices.
TEST_F(LocalStoreTest, AWriteThatComesInsideALogSliceEndsItAtOnce)
{
    constexpr int kRows = 2 * CLocalLog::kSliceRows;
    std::thread adder;
    std::atomic<int> picture{0};
    int statements = 0; // of the open slice; on the log thread
    int waitedAfter = 0;
    struct Slice
    {
        int statements;
        std::int64_t rowsBefore;     // committed by the slices before it
        std::int64_t picturesBefore; // the same, of the picture index
    };
    std::vector<Slice> slices;
    CLocalLog::SetSliceStatementHook([&] {
        ++statements;
        if (adder.joinable())
            return;
        adder = std::thread([&picture] { picture = AddPicture(3, "a.jpg", "/p/a.jpg", 100, 1); });
        // The wait sleeps: the slice's CPU time stays far from its bound.
        EXPECT_TRUE(TestSupport::PollUntil([] { return GetLocalDBConn()->Wanted(); })) << "the add did not wait";
        waitedAfter = statements;
    });
    CLocalLog::SetSliceHook([&] {
        // A connection of its own sees only what was committed.
        slices.push_back({statements, Scalar(Local(), "SELECT count(*) FROM SystemLog"),
                          Scalar(Local(), "SELECT count(*) FROM PictureFile")});
        statements = 0;
    });
    CGate gate;
    GetLocalDBWorkThread()->PostTask(new CBlockTask(gate));
    gate.WaitEntered();
    for (int i = 0; i < kRows; ++i)
        EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(i)));
    gate.Release();
    Log()->Flush();
    CLocalLog::SetSliceStatementHook(nullptr);
    CLocalLog::SetSliceHook(nullptr);
    ASSERT_TRUE(adder.joinable()) << "no slice statement";
    adder.join();
    EXPECT_GT(picture, 0);
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM SystemLog"), kRows);
    ASSERT_GE(slices.size(), 2u);
    EXPECT_EQ(waitedAfter, 1);
    EXPECT_EQ(slices[0].statements, waitedAfter) << "the slice went on while the add waited";
    EXPECT_EQ(slices[1].rowsBefore, waitedAfter * CLogRowWriter::kRowsPerInsert);
    EXPECT_EQ(slices[1].picturesBefore, 1) << "the add did not go between the slices";
}

// What the store tells the alarm panel's notice.
class CStoreReports : public IAlarmStoreObserver
{
public:
    void OnAlarmStoring(bool storing, const StoreFailure&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_storing.push_back(storing);
    }
    void OnLogRowsLost(int rows, const StoreFailure& refusal) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lost += rows;
        m_lostErrno = refusal.systemErrno;
    }
    std::vector<bool> Storing() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_storing;
    }
    std::pair<int, int> Lost() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_lost, m_lostErrno};
    }

private:
    mutable std::mutex m_mutex;
    std::vector<bool> m_storing;
    int m_lost = 0;
    int m_lostErrno = 0;
};

// A notation the store refuses is kept with the alarm rows it holds (in the
// file of the next start too, which goes once they are stored), told as
// they are, and written once the store takes it; the operation and system
// rows it refuses are lost, and the operator is told how many, with the cause.
TEST_F(LocalStoreTest, ARefusedNotationIsKeptAndToldAndRefusedLogRowsAreCountedAndTold)
{
    const std::int64_t at = Base::TimeUtil::Now() - 1000;
    ASSERT_TRUE(Log()->InsertAlarmLog(CAlarmLogRecord(-1, 1, at, "d", 100, 0, "g", "e", 1, 5, "u", 1, "", "", "")));
    Log()->Flush();
    CStoreReports reports;
    Log()->SetAlarmStoreObserver(&reports);
    Exec(Local(), "PRAGMA wal_checkpoint(TRUNCATE);");
    {
        testsupport::CRefusingVolume volume(s_folder->Path(), ZUT_FAULT_FULL, 0);
        CGate gate;
        GetLocalDBWorkThread()->PostTask(new CBlockTask(gate));
        gate.WaitEntered();
        EXPECT_TRUE(Log()->UpdateAlarmLogComment("seen", 1, at, 100, 0, 1, 5));
        EXPECT_TRUE(Log()->InsertOperationLog(COperationLogRecord(-1, 2, at, "o", 0, "", "", 1, 1, "", 1, -1, -1)));
        EXPECT_TRUE(Log()->InsertSystemLog(SystemLog(1)));
        gate.Release();
        Log()->Flush();
        EXPECT_EQ(reports.Storing(), std::vector<bool>{false});
        EXPECT_EQ(reports.Lost(), std::make_pair(2, ENOSPC));
        EXPECT_EQ(Log()->StoreKeptAlarms(), 1);
        EXPECT_TRUE(Exists(NextStartFile::Path()));
    }
    EXPECT_EQ(Log()->StoreKeptAlarms(), 0);
    EXPECT_EQ(reports.Storing(), (std::vector<bool>{false, true}));
    EXPECT_EQ(Column(Local(), "SELECT Comment FROM AlarmLog"), std::vector<std::string>{"seen"});
    EXPECT_FALSE(Exists(NextStartFile::Path())) << "stored, not to be stored again at the next start";
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM OperationLog") + Scalar(Local(), "SELECT count(*) FROM SystemLog"),
              0);
    Log()->SetAlarmStoreObserver(nullptr);
}

// Alarm rows and a notation the store still refuses wait in the file of the
// next start (the notation counted apart from the rows), there before any
// stop (an end without one loses none) and written by the stop; the next
// start stores them before any row of its own and drops the file.
TEST_F(LocalStoreTest, AlarmsTheStoreRefusesAtTheStopAreStoredFirstByTheNextStart)
{
    const std::int64_t at = Base::TimeUtil::Now() - 1000;
    const auto alarm = [at](int element) {
        return CAlarmLogRecord(-1, 1, at, "d", 100, 0, "g", "e", 1, element, "u", 1, "", "", "");
    };
    ASSERT_TRUE(Log()->InsertAlarmLog(alarm(5)));
    Log()->Flush();
    const std::string file = NextStartFile::Path();
    Base::details::CLogCapture log;
    // No room left in the write-ahead log either.
    Exec(Local(), "PRAGMA wal_checkpoint(TRUNCATE);");
    {
        testsupport::CRefusingVolume volume(s_folder->Path(), ZUT_FAULT_FULL, 0);
        ASSERT_TRUE(Log()->InsertAlarmLog(alarm(6)));
        ASSERT_TRUE(Log()->UpdateAlarmLogComment("seen", 1, at, 100, 0, 1, 5));
        Log()->Flush();
        int notations = 0;
        EXPECT_EQ(Log()->StoreKeptAlarms(nullptr, &notations), 2);
        EXPECT_EQ(notations, 1);
        notations = 0;
        EXPECT_EQ(CLogRowWriter::CountKept(NextStartFile::Read(NextStartFile::AlarmRows), &notations), 2);
        EXPECT_EQ(notations, 1);
        GetLocalDataHolder()->Uninit();
    }
    EXPECT_EQ(log.Count("Local log: 1 kept alarm rows and 1 notations could not be stored before the stop; they are "
                        "kept for the next start in " +
                        file),
              1);
    EXPECT_EQ(log.Count("are lost"), 0);
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(Column(Local(), "SELECT ElementID || ':' || Comment FROM AlarmLog ORDER BY ID"),
              std::vector<std::string>{"5:"});

    GetLocalDataHolder()->Init();
    ASSERT_TRUE(Log()->InsertAlarmLog(alarm(7)));
    Log()->Flush();
    EXPECT_EQ(Column(Local(), "SELECT ElementID || ':' || Comment FROM AlarmLog ORDER BY ID"),
              (std::vector<std::string>{"5:seen", "6:", "7:"}));
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(Log()->StoreKeptAlarms(), 0);
}

// A start on a volume that still refuses them keeps the rows of the last
// stop (told to an observer that comes later, the notation counted apart as
// the exit counts it) and the file, until the volume takes them: stored once,
// the file gone, nothing stored twice by the next start.
TEST_F(LocalStoreTest, AlarmsOfTheLastStopWaitWhileTheStartsVolumeStillRefusesThem)
{
    const std::int64_t at = Base::TimeUtil::Now() - 1000;
    const std::string file = NextStartFile::Path();
    CStoreReports reports;
    Exec(Local(), "PRAGMA wal_checkpoint(TRUNCATE);");
    {
        testsupport::CRefusingVolume volume(s_folder->Path(), ZUT_FAULT_FULL, 0);
        ASSERT_TRUE(Log()->InsertAlarmLog(CAlarmLogRecord(-1, 1, at, "d", 100, 0, "g", "e", 1, 8, "u", 1, "", "", "")));
        ASSERT_TRUE(Log()->UpdateAlarmLogComment("seen", 1, at, 100, 0, 1, 8));
        Log()->Flush();
        GetLocalDataHolder()->Uninit();
        ASSERT_TRUE(Exists(file));
        // The stop folded the write-ahead log in: its room goes too.
        Exec(Local(), "PRAGMA wal_checkpoint(TRUNCATE);");
        GetLocalDataHolder()->Init();
        Log()->SetAlarmStoreObserver(&reports);
        Log()->Flush();
        EXPECT_EQ(reports.Storing(), std::vector<bool>{false});
        int notations = 0;
        EXPECT_EQ(Log()->StoreKeptAlarms(nullptr, &notations), 2);
        EXPECT_EQ(notations, 1);
        EXPECT_TRUE(Exists(file));
    }
    EXPECT_EQ(Log()->StoreKeptAlarms(), 0);
    EXPECT_EQ(reports.Storing(), (std::vector<bool>{false, true}));
    EXPECT_FALSE(Exists(file));
    Log()->SetAlarmStoreObserver(nullptr);
    GetLocalDataHolder()->Uninit();
    GetLocalDataHolder()->Init();
    EXPECT_EQ(Column(Local(), "SELECT Comment FROM AlarmLog WHERE ElementID = 8"), std::vector<std::string>{"seen"});
}

// Alarm rows in the file that are not whole are set aside, never stored.
TEST_F(LocalStoreTest, AlarmRowsOfTheLastStopThatAreNotWholeAreSetAside)
{
    GetLocalDataHolder()->Uninit();
    std::string rows;
    CLogRowWriter::Pack(CAlarmLogRecord(-1, 1, 1, "d", 100, 0, "g", "e", 1, 9, "u", 1, "", "", ""), rows);
    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::AlarmRows, rows.substr(0, rows.size() - 1)));
    Base::details::CLogCapture log;
    GetLocalDataHolder()->Init();
    Log()->Flush();
    EXPECT_EQ(log.Count("its alarm rows are not whole"), 1);
    EXPECT_FALSE(Exists(NextStartFile::Path()));
    EXPECT_TRUE(Exists(NextStartFile::SetAsidePath()));
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM AlarmLog"), 0);
    EXPECT_EQ(Log()->StoreKeptAlarms(), 0);
    ::unlink(NextStartFile::SetAsidePath().c_str());
}

// Deleting by ID takes that picture or clip only; an unknown ID changes nothing.
TEST_F(LocalStoreTest, DeletesByIDTakeOnlyThatRow)
{
    const int a = AddPicture(3, "a.jpg", "/p/a.jpg", 100, 1);
    const int b = AddPicture(3, "b.jpg", "/p/b.jpg", 100, 1);
    const int c = AddClip(3, "c.mp4", "/v/c.mp4", "", 100, 100, 200, 1);
    const int d = AddClip(3, "d.mp4", "/v/d.mp4", "", 100, 100, 200, 1);

    EXPECT_TRUE(Files()->DeletePictureFile(a));
    EXPECT_TRUE(Files()->DeleteVideoFile(d));
    EXPECT_TRUE(Files()->DeletePictureFile(12345));
    EXPECT_TRUE(Files()->DeleteVideoFile(12345));

    PictureFileStruct picture;
    VideoFileInfo video;
    EXPECT_FALSE(Files()->GetPictureFile(picture, a));
    EXPECT_TRUE(Files()->GetPictureFile(picture, b));
    EXPECT_EQ(picture.FilePath, "/p/b.jpg");
    EXPECT_FALSE(Files()->GetPictureFileByPath(picture, "/p/a.jpg"));
    EXPECT_TRUE(Files()->GetVideoFile(video, c));
    EXPECT_EQ(video.FilePath, "/v/c.mp4");
    EXPECT_FALSE(Files()->GetVideoFile(video, d));
    EXPECT_FALSE(Files()->GetVideoFileByPath(video, "/v/d.mp4"));
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM PictureFile"), 1);
    EXPECT_EQ(Scalar(Local(), "SELECT count(*) FROM VideoFile"), 1);
}

} // namespace
