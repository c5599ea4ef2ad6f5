#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/StoreResult.h"

namespace orka6300 {

// The wrong passwords typed at the client for each user name, kept so that
// an exit and a new start give no fresh tries. A table of its own, made by
// the first write: the shipped database and those of earlier versions have
// none, and the check at start asks only for the shipped tables.
namespace LocalLoginFailureSession {

struct Row
{
    std::string name;          // the name as the user look-up stores it
    int failures = 0;          // wrong passwords in a row
    std::int64_t failedAt = 0; // Base::TimeUtil::Now() of the last one
};

// One row a name, its newest, whose time is a number from `since` on: those
// of the owners' names (the users') all, of the other names the newest, at
// most `most`; a time after `now` is read as now, a count outside 1 to
// maxFailures as the nearest of them. True with none when the table was
// never made; false when it cannot be read.
bool Query(std::int64_t since, std::int64_t now, std::size_t most, const std::vector<std::string>& owners,
           int maxFailures, std::vector<Row>& rows);
// Deletes every row Query leaves out.
[[nodiscard]] StoreResult Prune(std::int64_t since, std::size_t most, const std::vector<std::string>& owners);
// Stores the row of its name (the only one), or deletes it when it counts no
// failure.
[[nodiscard]] StoreResult Write(const Row& row);

} // namespace LocalLoginFailureSession
} // namespace orka6300
