// Table sessions of the Local database against a copy of the shipped file.

#include <atomic>
#include <set>
#include <thread>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/Slowdown.h"
#include "logical/Local/DatabaseSession/FileSession.h"
#include "logical/Local/DatabaseSession/LogSession.h"

using namespace orka6300;
using Base::TimeUtil::StrDatetime2TimeT;
using dbtest::Scalar;
using dbtest::ScalarInt;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);

// Base time for the rows; the tests add or subtract seconds from it, so kNoon + 86400 is one day
// later.
const std::int64_t kNoon = StrDatetime2TimeT("2014-05-19 12:00:00");

// The tests share the process's one Local connection, so rows outlive the test that wrote them.
// Emptying the tables before each test, not after, gives a clean start even when the previous test
// stopped halfway.
class LocalDB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Several tests count a whole table with no WHERE clause, so a table that a new test
        // writes to belongs in this list.
        dbtest::ClearTables(GetLocalDBConn(), {"AlarmLog", "OperationLog", "SystemLog", "PictureFile", "VideoFile"});
    }
};

// Only the time, user and device name vary, since time and user are what the log query filters on.
// The ID of -1 is a placeholder: the database gives the row its own.
CAlarmLogRecord Alarm(std::int64_t at, int userID, const std::string& deviceName = "dev")
{
    return CAlarmLogRecord(-1, 1, at, deviceName, 3, 0, "group", "cam", 1, 9, "user", userID, "ch1,ch2", "hdd1", "");
}

TEST_F(LocalDB, AlarmLogRoundTripsQuotesNonAsciiAndBounds)
{
    // The quotes would break an SQL text built without escaping. The lengths probe the column
    // bounds: 70 bytes against 64 for the group, 300 against 256 for the comment, and 3000 for the
    // channel names.
    CAlarmLogRecord a(-1, 2, kNoon, "Kamera Süd '1'", 3, 1, std::string(70, 'g'), "Eingang 東", 4, 5, "O'Brien", 6,
                      std::string(3000, 'r'), "hdd'1", std::string(300, 'c'));
    EXPECT_TRUE(AlarmLogSession::Insert(a));
    std::vector<CAlarmLogRecord> logs;
    // Start and end are the same second, so the row is found only if both ends are inclusive.
    AlarmLogSession::Query(logs, kNoon, kNoon, {6}, 10);
    ASSERT_EQ(1u, logs.size());
    const CAlarmLogRecord& r = logs[0];
    EXPECT_GT(r.ID, 0);
    EXPECT_EQ(2, r.LogType);
    EXPECT_EQ(kNoon, r.OccurTime);
    EXPECT_EQ("Kamera Süd '1'", r.DeviceName);
    // Text over the bound is cut, not refused: the insert succeeded and 64 of the 70 bytes are
    // stored.
    EXPECT_EQ(std::string(64, 'g'), r.GroupName);
    EXPECT_EQ("Eingang 東", r.ElementName);
    EXPECT_EQ("O'Brien", r.UserName);
    EXPECT_EQ(3000u, r.RelatedChannelNames.size()) << "no bound";
    EXPECT_EQ("hdd'1", r.RelatedHDDNames);
    EXPECT_EQ(256u, r.Comment.size());

    EXPECT_TRUE(AlarmLogSession::UpdateComment("seen by O'Brien", 2, kNoon, 3, 1, 4, 5));
    // Differs from the stored row only in the last key, 6 instead of 5. It still returns true: the
    // result says that the statement ran, not that a row changed.
    EXPECT_TRUE(AlarmLogSession::UpdateComment("no match", 2, kNoon, 3, 1, 4, 6));
    EXPECT_EQ("seen by O'Brien", Scalar(GetLocalDBConn(), "SELECT Comment FROM AlarmLog"));
}

TEST_F(LocalDB, SearchFiltersByTimeUsersAndLimit)
{
    // Even offsets go to user 3 and odd ones to user 7: three rows (0, 2, 4) and two rows (1, 3).
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(AlarmLogSession::Insert(Alarm(kNoon + i, i % 2 ? 7 : 3)));
    std::vector<CAlarmLogRecord> logs;
    AlarmLogSession::Query(logs, kNoon, kNoon + 10, {}, 100);
    EXPECT_TRUE(logs.empty()) << "an empty user list matches nothing";
    AlarmLogSession::Query(logs, kNoon + 1, kNoon + 1, {3, 7}, 100);
    ASSERT_EQ(1u, logs.size());
    EXPECT_EQ(kNoon + 1, logs[0].OccurTime);
    // The log query appends to its vector, so the earlier row has to go before the next count.
    logs.clear();
    AlarmLogSession::Query(logs, kNoon, kNoon + 10, {3}, 100);
    EXPECT_EQ(3u, logs.size());
    // The three rows already in the vector stay and the limit of 2 applies to the new ones alone:
    // 3 + 2 = 5.
    AlarmLogSession::Query(logs, kNoon, kNoon + 10, {3, 7}, 2);
    EXPECT_EQ(5u, logs.size()) << "appended, at most the limit";

    // The bound is exclusive: offsets 0 and 1 go, while 2, 3 and 4 stay.
    EXPECT_TRUE(AlarmLogSession::DeleteBefore(kNoon + 2));
    EXPECT_EQ(3, ScalarInt(GetLocalDBConn(), "SELECT COUNT(*) FROM AlarmLog"));
}

TEST_F(LocalDB, PagedSearchReturnsEveryRowOnce)
{
    // Many rows share a second, so paging by time alone would lose or repeat them.
    EXPECT_TRUE(AlarmLogSession::BeginTransaction());
    int inserted = 0;
    // Seconds 0, 3, ... 18 get 37 rows each and the other 13 get 3, so 7 * 37 + 13 * 3 = 298 rows.
    // With 37 rows in one second, a page of 25 must end in the middle of it.
    for (int second = 0; second < 20; ++second)
        for (int n = 0; n < (second % 3 == 0 ? 37 : 3); ++n, ++inserted)
            EXPECT_TRUE(AlarmLogSession::Insert(Alarm(kNoon + second, 1 + n % 2)));
    EXPECT_TRUE(AlarmLogSession::CommitTransaction());

    std::set<int> seen;
    std::vector<CAlarmLogRecord> page;
    AlarmLogSession::Query(page, kNoon, kNoon + 60, {1, 2}, 25);
    int pages = 0;
    while (!page.empty()) {
        ++pages;
        for (const CAlarmLogRecord& r : page)
            EXPECT_TRUE(seen.insert(r.ID).second) << "row " << r.ID << " returned twice";
        // The ID breaks ties within a second, so the next page resumes right after this row. The
        // key must be taken before the page is cleared, as it reads the last row.
        LogPageKey after{page.back().OccurTime, page.back().ID};
        page.clear();
        AlarmLogSession::Query(page, kNoon, kNoon + 60, {1, 2}, 25, after);
    }
    EXPECT_EQ(static_cast<std::size_t>(inserted), seen.size());
    // Rounds up: (298 + 24) / 25 = 12, that is 11 full pages and one of 23. The empty page that
    // ends the loop is not counted.
    EXPECT_EQ((inserted + 24) / 25, pages);
}

TEST_F(LocalDB, OperationAndSystemLogs)
{
    EXPECT_TRUE(OperationLogSession::Insert(
        COperationLogRecord(-1, 4, kNoon, "dev'x", 1, "grp", "cam", 2, 3, "Zoë", 5, 10, 11)));
    EXPECT_TRUE(SystemLogSession::Insert(CSystemLogRecord(-1, 8, kNoon, "adm'in", 5)));
    std::vector<COperationLogRecord> ops;
    OperationLogSession::Query(ops, kNoon - 1, kNoon + 1, {5}, 10);
    ASSERT_EQ(1u, ops.size());
    EXPECT_EQ("dev'x", ops[0].DeviceName);
    EXPECT_EQ("Zoë", ops[0].UserName);
    EXPECT_EQ(10, ops[0].VideoFileID);
    EXPECT_EQ(11, ops[0].PictureFileID);
    std::vector<CSystemLogRecord> sys;
    // The key sorts before the row, so the row counts as coming after it and is returned.
    SystemLogSession::Query(sys, kNoon, kNoon, {5}, 10, LogPageKey{kNoon - 1, 0});
    ASSERT_EQ(1u, sys.size());
    EXPECT_EQ("adm'in", sys[0].UserName);
    EXPECT_EQ(8, sys[0].LogType);

    // The row lies exactly at the bound and stays; the system log's bound is one second later and
    // takes its row.
    EXPECT_TRUE(OperationLogSession::DeleteBefore(kNoon));
    EXPECT_TRUE(SystemLogSession::DeleteBefore(kNoon + 1));
    EXPECT_EQ(1, ScalarInt(GetLocalDBConn(), "SELECT COUNT(*) FROM OperationLog"));
    EXPECT_EQ(0, ScalarInt(GetLocalDBConn(), "SELECT COUNT(*) FROM SystemLog"));
}

// A transaction holds the connection for its thread: another thread's
// statement waits for its end, so it is neither in it nor rolled back with
// it; the thread's own statements are in it.
TEST_F(LocalDB, ATransactionHoldsOtherThreadsUntilItsEnd)
{
    CBaseDBConn* conn = GetLocalDBConn();
    ASSERT_TRUE(conn->BeginTransaction());
    std::atomic<bool> inserted{false};
    std::thread other([&inserted] {
        EXPECT_TRUE(AlarmLogSession::Insert(Alarm(kNoon, 1)));
        inserted = true;
    });
    // Waits until the other thread is really queued for the connection. Without this, the flag
    // could be false merely because the thread had not started yet.
    EXPECT_TRUE(TestSupport::PollUntil([conn] { return conn->Wanted(); }));
    EXPECT_FALSE(inserted);
    ASSERT_TRUE(conn->RollbackTransaction());
    // The rollback frees the connection, so the waiting insert can finish. The join must come
    // before the count, and before the captured flag goes out of scope.
    other.join();
    EXPECT_EQ(1, ScalarInt(conn, "SELECT COUNT(*) FROM AlarmLog")) << "the other thread's insert was rolled back";
    // With nothing open, a rollback succeeds but a commit fails.
    EXPECT_TRUE(conn->RollbackTransaction()) << "none of this thread's is open";
    EXPECT_FALSE(conn->CommitTransaction());

    // The sessions share one connection, so a transaction begun through one also covers the insert
    // made through another. The failed second begin leaves the first open, and the rollback still
    // undoes that insert.
    EXPECT_TRUE(OperationLogSession::BeginTransaction());
    EXPECT_TRUE(SystemLogSession::Insert(CSystemLogRecord(-1, 1, kNoon, "u", 1)));
    EXPECT_FALSE(conn->BeginTransaction()) << "a second begin immediate fails";
    ASSERT_TRUE(conn->RollbackTransaction());
    EXPECT_EQ(0, ScalarInt(conn, "SELECT COUNT(*) FROM SystemLog"));
    EXPECT_FALSE(conn->Wanted());
}

TEST_F(LocalDB, PictureIndex)
{
    EXPECT_TRUE(PictureFileSession::Insert(4, "snap'1.jpg", "/pics/o'neil/snap'1.jpg", kNoon, 1000));
    EXPECT_TRUE(PictureFileSession::Insert(9, "snap2.jpg", "/pics/snap2.jpg", kNoon + 86400, 2000));
    EXPECT_TRUE(PictureFileSession::Insert(5, "snap3.jpg", "/pics/snap3.jpg", kNoon, 3000));
    const int maxID = PictureFileSession::GetMaxID();
    EXPECT_GT(maxID, 0);

    PictureFileStruct p;
    ASSERT_TRUE(PictureFileSession::QueryByPath(p, "/pics/o'neil/snap'1.jpg"));
    EXPECT_EQ(4, p.CameraID);
    EXPECT_EQ("snap'1.jpg", p.FileName);
    EXPECT_EQ(kNoon, p.OccurTime);
    PictureFileStruct byID;
    ASSERT_TRUE(PictureFileSession::QueryByID(byID, p.ID));
    EXPECT_EQ(1000, byID.FileSize);
    PictureFileStruct untouched;
    EXPECT_FALSE(PictureFileSession::QueryByID(untouched, maxID + 1));
    EXPECT_EQ(-1, untouched.ID);

    // Starts with one dummy entry: a size of 2 afterwards shows that the picture queries replace
    // the list, where the log queries append.
    std::vector<PictureFileStruct> list{PictureFileStruct()};
    PictureFileSession::QueryByCamerasAndTime(list, {4, 9}, kNoon, kNoon + 86400);
    EXPECT_EQ(2u, list.size()) << "both ends included";
    // One second narrower at each end, which excludes both rows.
    PictureFileSession::QueryByCamerasAndTime(list, {4, 9}, kNoon + 1, kNoon + 86399);
    EXPECT_TRUE(list.empty());
    PictureFileSession::QueryByCameras(list, {});
    EXPECT_TRUE(list.empty());
    PictureFileSession::QueryByCameras(list, {5});
    EXPECT_EQ(1u, list.size());

    EXPECT_TRUE(PictureFileSession::Delete(p.ID));
    EXPECT_FALSE(PictureFileSession::QueryByPath(p, "/pics/o'neil/snap'1.jpg"));
}

TEST_F(LocalDB, VideoIndex)
{
    const std::string longName = std::string(70, 'v');
    EXPECT_TRUE(
        VideoFileSession::Insert(3, longName, "/clips/it's.mp4", "/clips/it's.jpg", kNoon, kNoon - 60, kNoon, 500));
    EXPECT_TRUE(VideoFileSession::Insert(3, "b.mp4", "/clips/b.mp4", "", kNoon, kNoon - 60, kNoon, 600));
    EXPECT_TRUE(VideoFileSession::Insert(3, "c.mp4", "/clips/c.mp4", "", kNoon, kNoon - 60, kNoon, 700));

    VideoFileInfo v;
    ASSERT_TRUE(VideoFileSession::QueryByPath(v, "/clips/it's.mp4"));
    EXPECT_EQ(std::string(64, 'v'), v.FileName);
    EXPECT_EQ(kNoon - 60, v.BeginTime);
    EXPECT_EQ("/clips/it's.jpg", v.PicturePath);

    // A time text shorter than 19 bytes: the range query's strict reader gives
    // 0, the ID query parses what it can.
    EXPECT_TRUE(GetLocalDBConn()->Execute("UPDATE VideoFile SET BeginTime = '2014-5-19 11:59:00'"));
    std::vector<VideoFileInfo> list;
    // The rows are found although their BeginTime lies outside the range, and the unreadable time
    // costs only that field, not the row.
    VideoFileSession::QueryByCamerasAndTime(list, {3}, kNoon, kNoon);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(0, list[0].BeginTime);
    ASSERT_TRUE(VideoFileSession::QueryByID(v, list[0].ID));
    EXPECT_EQ(StrDatetime2TimeT("2014-5-19 11:59:00"), v.BeginTime);

    // The last argument selects the camera, and all three of its rows are overwritten.
    EXPECT_TRUE(VideoFileSession::UpdateByCamera("same.mp4", "/clips/same.mp4", "/p.jpg", kNoon, kNoon, kNoon, 1, 3));
    VideoFileSession::QueryByCameras(list, {3});
    ASSERT_EQ(3u, list.size());
    for (const VideoFileInfo& r : list)
        EXPECT_EQ("/clips/same.mp4", r.FilePath);
    // The rows now share one path, so a single delete removes all three.
    EXPECT_TRUE(VideoFileSession::DeleteByPath("/clips/same.mp4"));
    EXPECT_EQ(0, ScalarInt(GetLocalDBConn(), "SELECT COUNT(*) FROM VideoFile"));
    // An empty table gives 0, not an error.
    EXPECT_EQ(0, VideoFileSession::GetMaxID());
}

} // namespace
