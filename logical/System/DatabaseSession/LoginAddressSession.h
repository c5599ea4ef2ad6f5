#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// Every row; true with none when the table was never made. False when the
// table cannot be read; rows whose time is no number are left out.
bool Query(std::vector<Row>& rows);
// Stores the rows (a name and address stored already takes the row's time)
// and deletes the name and address pairs, all or (false) none.
bool Write(const std::vector<Row>& kept, const std::vector<std::pair<std::string, std::string>>& forgotten);

} // namespace LoginAddressSession
} // namespace orka6300
