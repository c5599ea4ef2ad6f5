// Log rows per second through the local log thread with its batching, and
// whether every row is in the database once the store has stopped.
//
//   LocalLogBench [rows] [producer threads]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/Config/ConfigManager.h"

namespace fs = std::filesystem;

namespace {

long long CountRows(const std::string& file)
{
    sqlite3* db = nullptr;
    long long rows = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM SystemLog) + (SELECT count(*) FROM OperationLog)", -1,
                           &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        rows = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int producers = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;

    char pattern[] = "/tmp/orka-locallog-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    fs::copy(ORKA_PROGRAM_DIR, folder, fs::copy_options::recursive);
    Base::FileUtil::InitCurExeDirUtf8(folder.string() + "/");

    GetConfigManager()->GetSystemConfig()->SetLogRetentionTime(30);
    orka6300::CLocalData* holder = orka6300::GetLocalDataHolder();
    holder->Init();
    orka6300::CLocalLog* log = holder->GetLocalLog();

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([=] {
            const std::int64_t now = Base::TimeUtil::Now();
            for (int i = p; i < rows; i += producers) {
                if (i % 2)
                    log->InsertSystemLog(CSystemLogRecord(-1, 1, now, "operator", i));
                else
                    log->InsertOperationLog(
                        COperationLogRecord(-1, 2, now, "device", 1, "group", "camera", 1, i, "operator", 1, -1, -1));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    const auto posted = std::chrono::steady_clock::now();
    holder->Uninit(); // writes every waiting row, then stops
    const auto stopped = std::chrono::steady_clock::now();

    const long long written = CountRows((folder / "Local").string());
    const double seconds = std::chrono::duration<double>(stopped - start).count();
    std::printf("rows posted: %d by %d threads in %.3f s\n", rows, producers,
                std::chrono::duration<double>(posted - start).count());
    std::printf("rows written: %lld in %.3f s (until the store stopped)\n", written, seconds);
    std::printf("throughput: %.0f rows/s\n", written / seconds);
    std::printf("lost at stop: %lld\n", rows - written);
    fs::remove_all(folder);
    return written == rows ? 0 : 2;
}
