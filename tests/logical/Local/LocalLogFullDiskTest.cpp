// The local log store on a full volume: the program's databases on a
// size-limited folder (tmpfs, which needs root to mount), filled with log
// rows until the volume refuses them. A process of its own: the Local
// connection is opened once per process.

#include <cstdio>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "tests/support/TestFolder.h"
#include "tests/logical/Local/LogThreadGate.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"

using namespace localdata_test;
using namespace orka6300;

namespace {

const int kBatch = 50;
const char kNotStored[] = "log writes could not be stored";
const char kFull[] = "database or disk is full";

TEST(LocalLogFullDiskTest, FailedInsertsAreLoggedAndEveryCommittedRowStays)
{
    // The store writes ahead into a log beside the file, which takes room of its own.
    localdata_test::CSmallVolume volume("1m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "no size-limited folder: mounting a tmpfs needs root";
    }
    ASSERT_TRUE(volume.HoldProgramDatabases());
    const std::string dir = volume.Path() + "/";

    Base::details::CLogCapture log;
    GetLocalDataHolder()->Init();
    CLocalLog* store = GetLocalDataHolder()->GetLocalLog();
    // Batches after which the log reported nothing: all their rows committed.
    std::set<int> stored;
    int failedBatches = 0;
    auto reports = [&log] { return log.Count(kNotStored) + log.Count(kFull); };
    for (int batch = 0; batch < 4000 && failedBatches < 3; ++batch) {
        const int reportedBefore = reports();
        // One transaction a batch, however the threads are scheduled: each
        // commit copies the pages it changes into the write-ahead log, which
        // this volume never has room to fold back, so a batch written in
        // several commits fills the volume after far fewer rows.
        CGate gate;
        GetLocalDBWorkThread()->PostTask(new CBlockTask(gate));
        bool posted = true;
        for (int i = 0; i < kBatch; ++i)
            posted = store->InsertSystemLog(
                         CSystemLogRecord(-1, 1, Base::TimeUtil::Now(), "full-disk test", batch * kBatch + i)) &&
                     posted;
        gate.Release();
        store->Flush();
        ASSERT_TRUE(posted);
        if (reports() == reportedBefore)
            stored.insert(batch);
        else
            ++failedBatches;
    }
    GetLocalDataHolder()->Uninit();
    ASSERT_EQ(failedBatches, 3) << "the volume never filled";
    ASSERT_GT(stored.size(), 10u);
    // The connection names the reason, and the store counts the rows lost.
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Fatal, kFull, "jw"));
    long long reported = 0;
    for (const Base::details::CLogLine& line : log.Lines()) {
        int failed = 0;
        if (line.level == Base::details::LogLevel::Error &&
            std::sscanf(line.message.c_str(), "Local log: %d of", &failed) == 1)
            reported += failed;
    }
    const long long inserted = static_cast<long long>(stored.size() + failedBatches) * kBatch;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir + "Local").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto scalar = [db](const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return value;
    };
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    for (int batch : stored)
        ASSERT_EQ(scalar("SELECT count(*) FROM SystemLog WHERE UserID BETWEEN " + std::to_string(batch * kBatch) +
                         " AND " + std::to_string(batch * kBatch + kBatch - 1)),
                  std::to_string(kBatch))
            << "batch " << batch;
    // Every row not in the file was reported; none is there twice, though
    // refused writes were tried once more on their own.
    EXPECT_EQ(scalar("SELECT count(*) FROM SystemLog WHERE UserName = 'full-disk test'"),
              std::to_string(inserted - reported));
    EXPECT_EQ(scalar("SELECT count(*) - count(DISTINCT UserID) FROM SystemLog"), "0");
    sqlite3_close(db);
}

} // namespace
