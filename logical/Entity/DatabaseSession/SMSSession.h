#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"

namespace orka6300 {
namespace SMSSession {

void Query(std::vector<SMSInfo>& servers);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
void Insert(const SMSInfo& server);
void Update(const std::string& name, const std::string& address, std::uint16_t port, int protocol, int id);
void Update(const SMSInfo& server);
void Delete(int id);

} // namespace SMSSession
} // namespace orka6300
