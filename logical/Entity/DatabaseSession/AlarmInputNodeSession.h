#pragma once

#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"

namespace orka6300 {
namespace AlarmInputNodeSession {

void Query(std::vector<AlarmInputNodeInfo> &nodes, int groupID);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
void Insert(const AlarmInputNodeInfo &node);
void UpdateName(const std::string &name, int id);
void UpdateGroupID(int groupID, int id);
void UpdateSequence(int sequence, int id);
void Delete(int id);
void BeginTransaction();
void CommitTransaction();

} // namespace AlarmInputNodeSession
} // namespace orka6300
