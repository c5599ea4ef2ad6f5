#pragma once

#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"

namespace orka6300 {
namespace GroupingSession {

void Query(std::vector<GroupingInfo>& groups);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The writes: false when the store refused (logged, the cause kept on the
// connection).
bool Insert(const GroupingInfo& group);
bool UpdateName(const std::string& name, int id);
void UpdateSequence(int sequence, int id);
// The group's row with its elements' rows: all of them go, or none (false).
bool Delete(int id);
void BeginTransaction();
void CommitTransaction();

} // namespace GroupingSession
} // namespace orka6300
