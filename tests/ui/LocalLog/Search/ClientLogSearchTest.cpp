// The client log search over a real Local database filled through the log
// sessions: paging, merging, the limit, the batches and their hand-over,
// stops, and the rows it builds. One program folder for the whole run: the
// Local connection is opened once per process.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Local/DatabaseSession/LogSession.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/support/TestFolder.h"
#include "tests/ui/LocalLog/Search/SearchReceiver.h"
#include "ui/LocalLog/Search/ClientLogModel.h"
#include "ui/LocalLog/Search/LogSearchData.h"
#include "ui/LocalLog/Search/LogSearchThread.h"

using namespace logsearch_test;
using namespace orka6300;
using ::testing::ElementsAre;

namespace {

// Rows of kUser are the ones a search here should find; the merge test also stores one row of
// kUser + 1 to see that it is left out.
constexpr int kUser = 1;

// Rows of each kind to store, and when: the i-th row of a kind at
// start + i * step + offset, user kUser, user name "<kind letter><i>".
struct Fill
{
    int alarms = 0;
    int operations = 0;
    int systems = 0;
    // Seconds between two rows of one kind; 0 puts a kind's rows all into one second.
    int step = 3;
    // 0 means T0(), the start of the searched range.
    std::int64_t start = 0;
};

// The tests share one database, so each starts from emptied tables, stores its rows, connects a
// receiver to a thread and only then starts the search.
class ClientLogSearchTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder and the setting have to be in place before Init, which works on them.
        s_folder = new localdata_test::CProgramFolder;
        ASSERT_TRUE(s_folder->IsValid());
        GetConfigManager()->GetSystemConfig()->SetLogRetentionTime(30);
        GetLocalDataHolder()->Init();
    }
    static void TearDownTestSuite()
    {
        // Uninit comes before the folder is deleted, since the Local database lies inside it.
        GetLocalDataHolder()->Uninit();
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        // Rows outlive a test because the database does; without this the counts of one test would
        // include the rows of the one before.
        localdata_test::Exec(s_folder->Path("Local"),
                             "DELETE FROM SystemLog; DELETE FROM AlarmLog; DELETE FROM OperationLog;");
    }

    static std::int64_t T0() { return Base::TimeUtil::StrDatetime2TimeT("2024-03-01 00:00:00"); }

    // One transaction, begun and committed through the alarm session, spans the inserts of all
    // three kinds. The offsets are 0 for alarms, 1 for operations and 2 for systems: with a step
    // of 3, a1, o1 and s1 fall 3, 4 and 5 seconds after the start, so the kinds interleave and no
    // two rows share a second.
    static void Store(const Fill& fill)
    {
        const std::int64_t start = fill.start ? fill.start : T0();
        ASSERT_TRUE(AlarmLogSession::BeginTransaction());
        for (int i = 0; i < fill.alarms; ++i)
            EXPECT_TRUE(
                AlarmLogSession::Insert(CAlarmLogRecord(-1, 3, start + std::int64_t(i) * fill.step, "NVR", 4, 0, "G",
                                                        "Cam", 0, 7, "a" + std::to_string(i), kUser, "", "", "")));
        for (int i = 0; i < fill.operations; ++i)
            EXPECT_TRUE(OperationLogSession::Insert(
                COperationLogRecord(-1, 1300, start + std::int64_t(i) * fill.step + 1, "", -1, "", "", -1, -1,
                                    "o" + std::to_string(i), kUser, -1, -1)));
        for (int i = 0; i < fill.systems; ++i)
            EXPECT_TRUE(SystemLogSession::Insert(
                CSystemLogRecord(-1, 0, start + std::int64_t(i) * fill.step + 2, "s" + std::to_string(i), kUser)));
        ASSERT_TRUE(AlarmLogSession::CommitTransaction());
    }

    // Runs a search of the first two days of March over `users` and waits for its end.
    static void Search(CLogSearchThread& thread, CSearchReceiver& receiver, std::vector<int> users = {kUser})
    {
        // The end is the last second of 2 March: two days of 86400 seconds, less one.
        thread.SetSearchCondition(T0(), T0() + 2 * 86400 - 1, users);
        ASSERT_TRUE(thread.StartSearch());
        ASSERT_TRUE(receiver.WaitOver());
        // The end signal can arrive while the thread is still finishing; waiting here lets the
        // caller start the same thread again.
        thread.wait();
    }

    // Has to be called before the search starts, so that the receiver is connected when the first
    // signal comes.
    static std::unique_ptr<CSearchReceiver> Receiver(CLogSearchThread& thread)
    {
        return std::make_unique<CSearchReceiver>(thread, &CLogSearchThread::SignalSetInfoToView,
                                                 &CLogSearchThread::SignalSetErrorMsgToView);
    }

    static localdata_test::CProgramFolder* s_folder;
};

localdata_test::CProgramFolder* ClientLogSearchTest::s_folder = nullptr;

// The batches a search of `total` rows should hand over: at most 5000 rows each, given as the rows
// in the batch, the rows handed over so far and the total. 11111 gives {5000, 5000, 11111}, {5000,
// 10000, 11111} and {1111, 11111, 11111}; 0 gives no batch.
std::vector<Batch> Batches(int total)
{
    std::vector<Batch> batches;
    for (int handed = 0; handed < total;) {
        const int next = std::min(handed + 5000, total);
        batches.push_back(Batch{next - handed, next, total});
        handed = next;
    }
    return batches;
}

TEST_F(ClientLogSearchTest, CountsBatchesAndOutcomes)
{
    struct Case
    {
        Fill fill;
        int rows;
        std::vector<std::string> outcome; // the signals other than batches, in order with "batches"
    };
    // The last two cases stand on either side of the limit: 3 * 30000 rows are exactly 90000 and
    // bring no error, while one alarm more brings error 3 ahead of the batches and still 90000
    // rows.
    const Case cases[] = {
        {Fill{}, 0, {"error 1", "over"}},
        {Fill{3000, 0, 0}, 3000, {"batches", "over"}},
        {Fill{2000, 2000, 1000}, 5000, {"batches", "over"}},
        {Fill{5000, 4000, 2111}, 11111, {"batches", "over"}},
        {Fill{30000, 30000, 30000, 3, 0}, 90000, {"batches", "over"}},
        {Fill{30001, 30000, 30000, 3, 0}, 90000, {"error 3", "batches", "over"}},
    };
    CLogSearchThread thread; // one thread for every search, as the page holds it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The framework calls SetUp once per test, not per case, so the tables are emptied here
        // again.
        SetUp();
        Store(c.fill);
        auto receiver = Receiver(thread);
        // Columns 0 and 1, time and user name, end up in texts[0] and texts[1].
        receiver->Record({0, 1});
        Search(thread, *receiver);
        EXPECT_EQ(receiver->batches, Batches(c.rows));
        std::vector<std::string> outcome;
        // A run of batches counts as one entry: batch, batch, batch, over becomes batches, over. A
        // signal between two batches would split the run and show up as a second "batches".
        for (const std::string& event : receiver->events) {
            if (event != "batch")
                outcome.push_back(event);
            else if (outcome.empty() || outcome.back() != "batches")
                outcome.push_back("batches");
        }
        EXPECT_EQ(outcome, c.outcome);
        // In time order, each row once; over the limit the latest rows are left out.
        const std::vector<QString>& times = receiver->texts[0];
        // The time texts run from year to second in fixed width, so their text order is their time
        // order.
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        const std::set<QString> names(receiver->texts[1].begin(), receiver->texts[1].end());
        // User names differ in letter or number for every stored row, so a row handed over twice
        // in place of another would make the set too small.
        EXPECT_EQ(names.size(), std::size_t(c.rows));
        if (c.rows == 90000) {
            // s29999 lies 29999 * 3 + 2 = 89999 seconds after the start and a30000 lies 90000
            // seconds after it, so a30000 is the latest of the 90001 rows.
            EXPECT_EQ(names.count("s29999"), 1u);
            EXPECT_EQ(names.count("a30000"), 0u) << "the latest row is the one left out";
        }
    }
}

TEST_F(ClientLogSearchTest, RowsOfOneSecondAcrossPageBoundariesArriveOnceEach)
{
    // 4500 rows of each kind in one second: pages of 2000 end inside it.
    Store(Fill{4500, 4500, 4500, 0, T0() + 60});
    CLogSearchThread thread;
    auto receiver = Receiver(thread);
    receiver->Record({1});
    Search(thread, *receiver);
    const std::set<QString> names(receiver->texts[0].begin(), receiver->texts[0].end());
    // The list would grow with a row read twice; the set would shrink if a repeated row took the
    // place of a lost one.
    EXPECT_EQ(receiver->texts[0].size(), 13500u);
    EXPECT_EQ(names.size(), 13500u);
    EXPECT_TRUE(receiver->errors.empty());
}

TEST_F(ClientLogSearchTest, KindsAreMergedByTimeIntoRowsOfElevenColumns)
{
    const std::int64_t t = T0() + 3600;
    // This user's rows are stored latest first, so insertion order cannot pass for time order.
    EXPECT_TRUE(SystemLogSession::Insert(CSystemLogRecord(-1, 3, t + 50, "sys", kUser)));
    EXPECT_TRUE(OperationLogSession::Insert(
        COperationLogRecord(-1, 1400, t + 40, "", -1, "", "", -1, -1, "none", kUser, -1, -1)));
    EXPECT_TRUE(OperationLogSession::Insert(
        COperationLogRecord(-1, 806, t + 30, "DVR", 0, "Hall", "Cam 2", 0, 12, "both", kUser, 5, 9)));
    EXPECT_TRUE(OperationLogSession::Insert(
        COperationLogRecord(-1, 807, t + 20, "DVR", 0, "Hall", "Cam 2", 0, 12, "clip", kUser, 6, -1)));
    EXPECT_TRUE(AlarmLogSession::Insert(CAlarmLogRecord(-1, 300, t + 10, "Matrix", 3, 4, "Wall", "Board 1", 20, 2,
                                                        "alarm", kUser, "", "", "fan stopped")));
    EXPECT_TRUE(SystemLogSession::Insert(CSystemLogRecord(-1, 0, t, "login", kUser)));
    // This row lies inside the searched time and differs by its user ID, so six rows in the model
    // mean the user filter held.
    EXPECT_TRUE(AlarmLogSession::Insert(
        CAlarmLogRecord(-1, 1, t + 60, "x", 1, 2, "", "", 3, -1, "other user", kUser + 1, "", "", "")));

    CLogSearchThread thread;
    auto receiver = Receiver(thread);
    Search(thread, *receiver);
    const CClientLogModel& rows = receiver->model;
    ASSERT_EQ(rows.rowCount(), 6);
    ASSERT_EQ(rows.columnCount(), 11);
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return rows.index(row, column).data(role);
    };
    const auto texts = [&](int row) {
        std::vector<QString> columns;
        for (int c = 0; c < 11; ++c)
            columns.push_back(cell(row, c).toString());
        return columns;
    };
    const QString time0 = QString::fromStdString(Base::TimeUtil::TimeT2StrDatetime(t));
    EXPECT_THAT(texts(0), ElementsAre(time0, "login", "SystemLog", "User Login", "", "", "", "", "", "", ""));
    EXPECT_THAT(texts(1), ElementsAre(QString::fromStdString(Base::TimeUtil::TimeT2StrDatetime(t + 10)), "alarm",
                                      "AlarmLog", "Remove board from Matrix Alarm", "Matrix", "CascadingServer", "Wall",
                                      "Board 1", "SubBoard", "", "fan stopped"));
    EXPECT_THAT(texts(2),
                ElementsAre(QString::fromStdString(Base::TimeUtil::TimeT2StrDatetime(t + 20)), "clip", "OperationLog",
                            "Start Playback Clip", "DVR", "EncodeDevice", "Hall", "Cam 2", "Camera", "", ""));
    EXPECT_EQ(texts(3)[3], "Playback Snapshot");
    EXPECT_EQ(texts(4)[3], "Log Backup");
    EXPECT_EQ(texts(5)[3], "UnLock");

    // The kinds in time order, 0 for alarm, 1 for operation and 2 for system: login, alarm, clip,
    // both, none, sys.
    const int kinds[] = {2, 0, 1, 1, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cell(i, 2, LogTypeRole), QVariant(kinds[i])) << i;
    // Operation rows with a picture or a clip carry its icon and IDs; no other row does.
    EXPECT_EQ(cell(2, 9, PixmapRole).toString(), ":/Orka6300/Menu/Images/System/Menu/Video.png");
    EXPECT_EQ(cell(2, 9, ObjectIdRole), QVariant(12u));
    EXPECT_EQ(cell(2, 9, ClipFileIdRole), QVariant(6u));
    // The record's -1, meaning no picture, reads as an unsigned 32-bit number.
    EXPECT_EQ(cell(2, 9, CaptureIdRole), QVariant(0xffffffffu));
    // This record has both a clip and a picture: the picture decides the icon, and both IDs are
    // kept.
    EXPECT_EQ(cell(3, 9, PixmapRole).toString(), ":/Orka6300/Menu/Images/System/Menu/SnapShot.png");
    EXPECT_EQ(cell(3, 9, ClipFileIdRole), QVariant(5u));
    EXPECT_EQ(cell(3, 9, CaptureIdRole), QVariant(9u));
    // Row 4 is an operation too, but with neither clip nor picture, so it carries none of the
    // roles.
    for (int i : {0, 1, 4, 5})
        for (int role : {PixmapRole, ObjectIdRole, ClipFileIdRole, CaptureIdRole})
            EXPECT_FALSE(cell(i, 9, role).isValid()) << i << " " << role;
}

TEST_F(ClientLogSearchTest, LimitReachedByAlarmRowsLeavesTheOtherKindsOutAndSaysSo)
{
    // The operations and systems lie 1 to 11 seconds after the start, among the earliest alarms.
    // The earliest 90000 rows of all kinds would include them, so finding alarms alone shows that
    // the alarms used up the limit first.
    Store(Fill{90000, 10, 10, 1, 0});
    CLogSearchThread thread;
    auto receiver = Receiver(thread);
    receiver->Record({2});
    Search(thread, *receiver);
    EXPECT_EQ(receiver->batches, Batches(90000));
    EXPECT_EQ(std::set<QString>(receiver->texts[0].begin(), receiver->texts[0].end()), std::set<QString>{"AlarmLog"});
    EXPECT_EQ(receiver->events.front(), "error 3");
}

TEST_F(ClientLogSearchTest, NoUsersFindNothing)
{
    Store(Fill{10, 10, 10});
    CLogSearchThread thread;
    auto receiver = Receiver(thread);
    // An empty user list selects no rows; it does not stand for all users.
    Search(thread, *receiver, {});
    EXPECT_THAT(receiver->events, ElementsAre("error 1", "over"));
}

TEST_F(ClientLogSearchTest, StopWhileWaitingEndsTheRunWithoutAnotherBatch)
{
    Store(Fill{11111, 0, 0});
    CLogSearchThread thread;
    auto receiver = Receiver(thread);
    // The stop comes from within the handling of the first of three batches, so the other two must
    // not follow.
    receiver->onBatch = [&] { thread.StopSearch(); };
    Search(thread, *receiver);
    EXPECT_THAT(receiver->events, ElementsAre("batch", "over"));

    // The same thread searches again afterwards.
    receiver->onBatch = nullptr;
    receiver->events.clear();
    // With the earlier end still counted, the next wait could return before the second search is
    // over.
    receiver->overs = 0;
    Search(thread, *receiver);
    EXPECT_THAT(receiver->events, ElementsAre("batch", "batch", "batch", "over"));
}

TEST_F(ClientLogSearchTest, StopWhileReadingEndsWithoutRows)
{
    Store(Fill{30000, 30000, 30000});
    CLogSearchThread thread;
    auto receiver = Receiver(thread);
    thread.SetSearchCondition(T0(), T0() + 2 * 86400, {kUser});
    ASSERT_TRUE(thread.StartSearch());
    EXPECT_FALSE(thread.StartSearch()) << "one search at a time";
    // 90000 rows at 2000 a page take 45 pages, so the stop comes long before a first batch could.
    thread.StopSearch();
    ASSERT_TRUE(receiver->WaitOver());
    // A stopped search does not report error 1, which would say that nothing was found.
    EXPECT_THAT(receiver->events, ElementsAre("over"));

    // The reading asks for a stop before every page.
    int asked = 0;
    const ClientLogRecords read = FetchClientLogs(*GetLocalDataHolder()->GetLocalLog(), T0(), T0() + 2 * 86400, {kUser},
                                                  [&] { return ++asked > 3; });
    EXPECT_TRUE(read.stopped);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(read.alarms.size(), 3u * kClientLogPageSize);
}

TEST_F(ClientLogSearchTest, DestroyingARunningThreadDoesNotHang)
{
    Store(Fill{12000, 0, 0});
    // The thread is destroyed once with a batch handed over and not taken, and once right after
    // its start.
    for (bool waiting : {true, false}) {
        auto thread = std::make_unique<CLogSearchThread>();
        auto receiver = Receiver(*thread);
        receiver->onBatch = [] {}; // never takes the batch
        thread->SetSearchCondition(T0(), T0() + 2 * 86400, {kUser});
        ASSERT_TRUE(thread->StartSearch());
        if (waiting) {
            ASSERT_TRUE(receiver->WaitFor([&] { return !receiver->batches.empty(); }));
        }
        thread.reset();
        // Delivers what the thread had queued before it was destroyed; at most the one batch may
        // have arrived.
        QCoreApplication::processEvents();
        EXPECT_LE(receiver->batches.size(), 1u);
    }
}

TEST_F(ClientLogSearchTest, ReadingFailsWithoutATimeRange)
{
    Store(Fill{10, 0, 0});
    CLogSearchThread thread;
    auto receiver = Receiver(thread);
    // A start of -1 is no valid time: the ten alarms lie before the given end, yet the search ends
    // as one that found nothing.
    thread.SetSearchCondition(-1, T0() + 86400, {kUser});
    ASSERT_TRUE(thread.StartSearch());
    ASSERT_TRUE(receiver->WaitOver());
    EXPECT_THAT(receiver->events, ElementsAre("error 1", "over"));
}

} // namespace
