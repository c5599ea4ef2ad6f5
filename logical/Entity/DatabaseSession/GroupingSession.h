#pragma once

#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"

namespace orka6300 {
namespace GroupingSession {

void Query(std::vector<GroupingInfo>& groups);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// False when the store refused it (logged, the cause kept on the connection).
bool Insert(const GroupingInfo& group);
void UpdateName(const std::string& name, int id);
void UpdateSequence(int sequence, int id);
void Delete(int id);
void BeginTransaction();
void CommitTransaction();

} // namespace GroupingSession
} // namespace orka6300
