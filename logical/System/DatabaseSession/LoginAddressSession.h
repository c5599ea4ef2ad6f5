#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "logical/Common/StoreResult.h"

namespace orka6300 {

// The addresses user names logged in from, kept so that a name's owner is
// known at them after a restart. A table of its own, made by the first
// write: the shipped database and those of earlier versions have none, and
// the check at start asks only for the shipped tables.
namespace LoginAddressSession {

struct Row
{
    std::string name;            // the name as the user look-up stores it
    std::string address;         // the address as the login throttle counts it
    std::int64_t loggedInAt = 0; // Base::TimeUtil::Now() of the last login from there
};

// The newest rows, at most `most`, whose time is a number from `since` on; a
// time after `now` is read as now. True with none when the table was never
// made; false when it cannot be read.
bool Query(std::int64_t since, std::int64_t now, std::size_t most, std::vector<Row>& rows);
// Deletes every row Query leaves out and stores a time after `now` as now
// (so that a clock set back ages it from now on).
[[nodiscard]] StoreResult Prune(std::int64_t since, std::int64_t now, std::size_t most);
// Stores the rows (a name and address stored already takes the row's time)
// and deletes the name and address pairs, all or (refused) none.
[[nodiscard]] StoreResult Write(const std::vector<Row>& kept,
                                const std::vector<std::pair<std::string, std::string>>& forgotten);
// Deletes every row of the name (its user deleted or renamed), inside the
// caller's savepoint.
[[nodiscard]] StoreResult ForgetName(const std::string& name);

} // namespace LoginAddressSession
} // namespace orka6300
