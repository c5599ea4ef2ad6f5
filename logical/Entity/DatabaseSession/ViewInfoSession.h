#pragma once

#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"

namespace orka6300 {
namespace ViewInfoSession {

void Query(std::vector<ViewInfoStruct>& views);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
void Insert(const ViewInfoStruct& view);
void UpdateName(const std::string& name, int id);
void UpdateViewType(int viewType, int id);
void UpdateSplitType(int splitType, int id);
void UpdateCameraIDs(const std::vector<int>& cameraIDs, int id);
void Delete(int id);
void BeginTransaction();
void CommitTransaction();

// The stored camera list: decimal numbers joined by the separator. Empty
// pieces are skipped when splitting ('5,,7,' gives 5 and 7).
void SplitCameraIDs(std::vector<int>& cameraIDs, const std::string& text, char separator);
void JoinCameraIDs(std::string& text, const std::vector<int>& cameraIDs, char separator);

} // namespace ViewInfoSession
} // namespace orka6300
