#pragma once

#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {
namespace ViewInfoSession {

void Query(std::vector<ViewInfoStruct>& views);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The writes: refused with the store's error.
[[nodiscard]] StoreResult Insert(const ViewInfoStruct& view);
[[nodiscard]] StoreResult UpdateName(const std::string& name, int id);
[[nodiscard]] StoreResult UpdateViewType(int viewType, int id);
[[nodiscard]] StoreResult UpdateSplitType(int splitType, int id);
[[nodiscard]] StoreResult UpdateCameraIDs(const std::vector<int>& cameraIDs, int id);
[[nodiscard]] StoreResult Delete(int id);
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();

// The stored camera list: decimal numbers joined by the separator. Empty
// pieces are skipped when splitting ('5,,7,' gives 5 and 7).
void SplitCameraIDs(std::vector<int>& cameraIDs, const std::string& text, char separator);
void JoinCameraIDs(std::string& text, const std::vector<int>& cameraIDs, char separator);

} // namespace ViewInfoSession
} // namespace orka6300
