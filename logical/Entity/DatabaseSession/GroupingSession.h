#pragma once

#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {
namespace GroupingSession {

void Query(std::vector<GroupingInfo>& groups);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The writes: refused with the store's error.
[[nodiscard]] StoreResult Insert(const GroupingInfo& group);
// The group's row with every group's position (order: the groups' IDs, the
// new one among them, in their order), in one write.
[[nodiscard]] StoreResult Insert(const GroupingInfo& group, const std::vector<int>& order);
[[nodiscard]] StoreResult UpdateName(const std::string& name, int id);
[[nodiscard]] StoreResult UpdateSequence(int sequence, int id);
// Every group's position (order: the groups' IDs in their order), in one write.
[[nodiscard]] StoreResult UpdateOrder(const std::vector<int>& order);
// The group's row with its elements' rows: all of them go, or none.
[[nodiscard]] StoreResult Delete(int id);

// A group's place and its elements' IDs in their orders.
struct GroupOrder
{
    int id = -1;
    int sequence = 0;
    std::vector<int> cameras;
    std::vector<int> alarmInputs;
    std::vector<int> decodeOutputs;
};
// Every group's place and the places of its elements, in one write.
[[nodiscard]] StoreResult UpdateOrders(const std::vector<GroupOrder>& groups);

// For a test's many writes at once.
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();

} // namespace GroupingSession
} // namespace orka6300
