#pragma once

#include <functional>
#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {
namespace CameraSession {

void Query(std::vector<CameraInfo>& cameras, int groupID);
// Every group's cameras, by group, each group's in its order.
void QueryAll(std::vector<CameraInfo>& cameras);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();

// The writes: refused with the store's error.
[[nodiscard]] StoreResult Insert(const CameraInfo& camera);
[[nodiscard]] StoreResult UpdateName(const std::string& name, int id);
[[nodiscard]] StoreResult UpdateStreamType(int streamType, int id);
[[nodiscard]] StoreResult UpdateProtocolType(int protocolType, int id);
[[nodiscard]] StoreResult UpdateSMSID(int smsID, int id);
[[nodiscard]] StoreResult UpdateGroupID(int groupID, int id);
[[nodiscard]] StoreResult UpdateSequence(int sequence, int id);
[[nodiscard]] StoreResult Delete(int id);
// The rows of one change (an import of several channels, a move that
// renumbers, a delete and the renumbering after it) as one write: work's
// writes all stand, or none does (refused with the error of the write work
// was refused with, or of the savepoint). Nests in a caller's transaction.
[[nodiscard]] StoreResult InOneWrite(const std::function<StoreResult()>& work);

} // namespace CameraSession
} // namespace orka6300
