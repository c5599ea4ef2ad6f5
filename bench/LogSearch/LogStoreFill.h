#pragma once

// The Local rows both log search benchmarks search: two fifths alarm rows,
// two fifths operation rows (some with a clip or a picture), one fifth
// system rows, spread evenly over a year from `start`, ten users taking turns.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Base/FileUtil.h"
#include "bench/common/Installation.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Stored.h"
#include "bench/common/Timing.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Local/DatabaseSession/LogSession.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"

namespace LogSearchBench {

inline void FillLogStore(int rows, std::int64_t start)
{
    using namespace orka6300;
    const std::int64_t year = 365LL * 86400;
    bench::Stored(AlarmLogSession::BeginTransaction(), "The transaction");
    for (int i = 0; i < rows; ++i) {
        const std::int64_t t = start + year * i / rows;
        const int user = 1 + i % 10;
        const std::string name = "user" + std::to_string(user);
        switch (i % 5) {
        case 0:
        case 1:
            bench::Stored(AlarmLogSession::Insert(CAlarmLogRecord(-1, i % 14, t, "Entrance NVR", 12, 0, "Building A",
                                                                  "Camera 07 Lobby", 0, 7, name, user,
                                                                  "Camera 07 Lobby", "", i % 7 ? "" : "checked")),
                          "A row");
            break;
        case 2:
        case 3:
            bench::Stored(OperationLogSession::Insert(COperationLogRecord(-1, 200 + i % 17, t, "Entrance NVR", 0,
                                                                          "Building A", "Camera 07 Lobby", 0, 7, name,
                                                                          user, i % 11 ? -1 : i, i % 13 ? -1 : i)),
                          "A row");
            break;
        default:
            bench::Stored(SystemLogSession::Insert(CSystemLogRecord(-1, i % 4, t, name, user)), "A row");
            break;
        }
    }
    bench::Stored(AlarmLogSession::CommitTransaction(), "The commit");
}

// The Local store of a fresh copy of the program folder (a folder of the
// temporary folder whose name starts with `name`), filled with `rows` rows from `start`.
struct FilledLogStore
{
    std::filesystem::path folder; // empty when the copy failed
    orka6300::CLocalLog* store = nullptr;
};

inline FilledLogStore OpenFilledLogStore(const std::string& programDir, const std::string& name, int rows,
                                         std::int64_t start)
{
    using namespace orka6300;
    FilledLogStore opened;
    opened.folder = Installation::CopyProgramFolder(programDir, name);
    if (opened.folder.empty())
        return opened;
    Base::FileUtil::InitCurExeDirUtf8(opened.folder.string() + "/");
    GetConfigManager()->GetSystemConfig()->SetLogRetentionTime(30);
    CLocalData* holder = GetLocalDataHolder();
    holder->Init();
    opened.store = holder->GetLocalLog();
    const auto t = std::chrono::steady_clock::now();
    FillLogStore(rows, start);
    std::printf("filled %d rows in %.0f ms (load %.2f)\n", rows, BenchCommon::MsSince(t), BenchCommon::LoadAverage());
    return opened;
}

// Closes the store and removes the folder OpenFilledLogStore made.
inline void CloseFilledLogStore(const FilledLogStore& opened)
{
    orka6300::GetLocalDataHolder()->Uninit();
    std::filesystem::remove_all(opened.folder);
}

} // namespace LogSearchBench
