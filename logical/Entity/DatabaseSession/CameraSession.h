#pragma once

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
void Insert(const CameraInfo& camera);
void UpdateName(const std::string& name, int id);
void UpdateStreamType(int streamType, int id);
void UpdateProtocolType(int protocolType, int id);
void UpdateSMSID(int smsID, int id);
void UpdateGroupID(int groupID, int id);
void UpdateSequence(int sequence, int id);
void Delete(int id);
void BeginTransaction();
void CommitTransaction();

} // namespace CameraSession
} // namespace orka6300
