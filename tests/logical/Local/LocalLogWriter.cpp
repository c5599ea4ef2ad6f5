// The child of the local log durability test, run on a program folder:
//   write <folder> <threads>   each thread inserts SystemLog rows numbered
//       t * 1000000 + i and, after each flush, prints "committed <t> <n>"
//       (its first n rows are committed); runs until killed.
//   stop <folder> <threads> <ms>   the same without flushes; after <ms> the
//       store stops while the threads insert; prints "accepted <t> <n>" (the
//       inserts the store took before refusing one).
//   check <folder>   opens the store as a start does and prints
//       "integrity <result>" and "rows <t> <count> <distinct> <min> <max>".

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"

using namespace orka6300;

namespace {

const int kRowsPerThread = 1000000;
// Enough that the waiting writes of all threads form batches.
const int kRowsPerFlush = 50;

std::mutex g_outMutex;

void Print(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_outMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

CSystemLogRecord Row(int thread, int i)
{
    return CSystemLogRecord(-1, 1, Base::TimeUtil::Now(), "writer", thread * kRowsPerThread + i);
}

int Write(int threads)
{
    CLocalLog* log = GetLocalDataHolder()->GetLocalLog();
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([log, t] {
            for (int i = 0; i < kRowsPerThread; ++i) {
                if (!log->InsertSystemLog(Row(t, i)))
                    return;
                if ((i + 1) % kRowsPerFlush == 0) {
                    log->Flush();
                    Print("committed " + std::to_string(t) + " " + std::to_string(i + 1));
                }
            }
        });
    // Killed long before this; a writer left behind by a failed test ends here.
    std::this_thread::sleep_for(std::chrono::seconds(30));
    std::_Exit(3);
}

int Stop(int threads, int ms)
{
    CLocalLog* log = GetLocalDataHolder()->GetLocalLog();
    std::vector<int> accepted(threads, 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([log, t, &accepted] {
            for (int i = 0; i < kRowsPerThread && log->InsertSystemLog(Row(t, i)); ++i) {
                accepted[t] = i + 1;
                if (i % 16 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    GetLocalDataHolder()->Uninit();
    for (std::thread& writer : writers)
        writer.join();
    for (int t = 0; t < threads; ++t)
        Print("accepted " + std::to_string(t) + " " + std::to_string(accepted[t]));
    return 0;
}

int Check()
{
    Sqlite3DO::CSQLite3Recordset integrity;
    if (!GetLocalDBConn()->Execute("PRAGMA integrity_check", integrity) || integrity.IsEOF())
        return 4;
    Print("integrity " + integrity.GetStringField(0));
    Sqlite3DO::CSQLite3Recordset rows;
    const std::string n = std::to_string(kRowsPerThread);
    if (!GetLocalDBConn()->Execute("SELECT UserID / " + n + ", count(*), count(DISTINCT UserID), min(UserID % " + n +
                                       "), max(UserID % " + n + ") FROM SystemLog GROUP BY 1 ORDER BY 1",
                                   rows))
        return 5;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        std::string line = "rows";
        for (int column = 0; column < 5; ++column)
            line += " " + std::to_string(rows.GetInt64Field(column));
        Print(line);
    }
    GetLocalDataHolder()->Uninit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    Base::FileUtil::InitCurExeDirUtf8(std::string(argv[2]) + "/");
    GetLocalDataHolder()->Init();
    if (mode == "write" && argc == 4)
        return Write(std::atoi(argv[3]));
    if (mode == "stop" && argc == 5)
        return Stop(std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "check")
        return Check();
    return 2;
}
