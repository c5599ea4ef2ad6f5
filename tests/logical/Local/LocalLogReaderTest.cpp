// The local log store beside a reader that holds a read transaction open far
// longer than the store's busy wait (a log search paging through the file, an
// outside tool): every posted row must be stored, and rows must keep reaching
// the file while the reader holds on. A process of its own: the Local
// connection is opened once per process.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Slowdown.h"

using namespace orka6300;

namespace {

// A connection of its own with a read transaction open from Begin to End.
class CLongReader
{
public:
    explicit CLongReader(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~CLongReader() { sqlite3_close_v2(m_db); }
    // The rows it sees when the transaction starts.
    int Begin()
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        return Count(m_db);
    }
    void End() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }
    static int Count(sqlite3* db)
    {
        sqlite3_stmt* statement = nullptr;
        int rows = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM AlarmLog", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

// The rows a fresh connection sees now.
int RowsNow(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 1000);
    const int rows = CLongReader::Count(db);
    sqlite3_close_v2(db);
    return rows;
}

TEST(LocalLogReaderTest, ReaderHoldingATransactionForTenSecondsLosesNoRowAndStallsNoWrite)
{
    localdata_test::CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string local = folder.Path("Local");
    GetConfigManager()->GetSystemConfig()->SetLogRetentionTime(30);
    GetLocalDataHolder()->Init();
    CLocalLog* log = GetLocalDataHolder()->GetLocalLog();
    Base::details::CLogCapture capture;

    constexpr int kSeconds = 10;
    constexpr int kRowsPerSecond = 1000;
    CLongReader reader(local);
    ASSERT_EQ(reader.Begin(), 0);
    const auto start = std::chrono::steady_clock::now();
    for (int second = 0; second < kSeconds; ++second) {
        for (int i = 0; i < kRowsPerSecond; ++i)
            ASSERT_TRUE(
                log->InsertAlarmLog(CAlarmLogRecord(-1, 3, Base::TimeUtil::Now(), "Recorder", 1, 0, "Group", "Camera",
                                                    0, second * kRowsPerSecond + i, "operator", 1, "", "", "")));
        std::this_thread::sleep_until(start + std::chrono::seconds(second + 1));
    }
    // Written while the reader holds on, not only after it lets go: waited
    // for (a loaded machine may lag), never more than a generous while.
    int seenWhileHeld = 0;
    TestSupport::PollUntil([&] { return (seenWhileHeld = RowsNow(local)) >= kSeconds * kRowsPerSecond; },
                           std::chrono::seconds(30), std::chrono::milliseconds(20));
    EXPECT_EQ(seenWhileHeld, kSeconds * kRowsPerSecond);
    reader.End();
    log->Flush();

    EXPECT_EQ(RowsNow(local), kSeconds * kRowsPerSecond);
    EXPECT_EQ(capture.Count("could not be stored"), 0);
    GetLocalDataHolder()->Uninit();
    EXPECT_EQ(RowsNow(local), kSeconds * kRowsPerSecond);
}

} // namespace
