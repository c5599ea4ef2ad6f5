#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {
namespace SMSSession {

void Query(std::vector<SMSInfo>& servers);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The writes: refused with the store's error.
[[nodiscard]] StoreResult Insert(const SMSInfo& server);
[[nodiscard]] StoreResult Update(const std::string& name, const std::string& address, std::uint16_t port, int protocol,
                                 int id);
[[nodiscard]] StoreResult Update(const SMSInfo& server);
// The server's row and, in the same write, the server taken from every
// camera that names it: both or neither.
[[nodiscard]] StoreResult Delete(int id);

} // namespace SMSSession
} // namespace orka6300
