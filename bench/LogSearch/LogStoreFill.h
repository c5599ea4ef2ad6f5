#pragma once

// The Local rows both log search benchmarks search: two fifths alarm rows,
// two fifths operation rows (some with a clip or a picture), one fifth
// system rows, spread evenly over a year from `start`, ten users taking turns.

#include <cstdint>
#include <string>

#include "logical/Local/DatabaseSession/LogSession.h"

namespace LogSearchBench {

inline void FillLogStore(int rows, std::int64_t start)
{
    using namespace orka6300;
    const std::int64_t year = 365LL * 86400;
    AlarmLogSession::BeginTransaction();
    for (int i = 0; i < rows; ++i) {
        const std::int64_t t = start + year * i / rows;
        const int user = 1 + i % 10;
        const std::string name = "user" + std::to_string(user);
        switch (i % 5) {
        case 0:
        case 1:
            AlarmLogSession::Insert(CAlarmLogRecord(-1, i % 14, t, "Entrance NVR", 12, 0, "Building A",
                                                    "Camera 07 Lobby", 0, 7, name, user, "Camera 07 Lobby", "",
                                                    i % 7 ? "" : "checked"));
            break;
        case 2:
        case 3:
            OperationLogSession::Insert(COperationLogRecord(-1, 200 + i % 17, t, "Entrance NVR", 0, "Building A",
                                                            "Camera 07 Lobby", 0, 7, name, user,
                                                            i % 11 ? -1 : i, i % 13 ? -1 : i));
            break;
        default:
            SystemLogSession::Insert(CSystemLogRecord(-1, i % 4, t, name, user));
            break;
        }
    }
    AlarmLogSession::CommitTransaction();
}

} // namespace LogSearchBench
