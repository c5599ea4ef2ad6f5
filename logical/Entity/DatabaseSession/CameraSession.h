#pragma once

#include <functional>
#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"

namespace orka6300 {
namespace CameraSession {

void Query(std::vector<CameraInfo>& cameras, int groupID);
// Every group's cameras, by group, each group's in its order.
void QueryAll(std::vector<CameraInfo>& cameras);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();

// The writes: false when the store refused (logged, the cause kept on the
// connection).
[[nodiscard]] bool Insert(const CameraInfo& camera);
[[nodiscard]] bool UpdateName(const std::string& name, int id);
[[nodiscard]] bool UpdateStreamType(int streamType, int id);
[[nodiscard]] bool UpdateProtocolType(int protocolType, int id);
[[nodiscard]] bool UpdateSMSID(int smsID, int id);
[[nodiscard]] bool UpdateGroupID(int groupID, int id);
[[nodiscard]] bool UpdateSequence(int sequence, int id);
[[nodiscard]] bool Delete(int id);
// The rows of one change (an import of several channels, a move that
// renumbers, a delete and the renumbering after it) as one write: work's
// writes all stand, or none does (false). Nests in a caller's transaction.
[[nodiscard]] bool InOneWrite(const std::function<bool()>& work);

} // namespace CameraSession
} // namespace orka6300
