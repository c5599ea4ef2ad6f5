#pragma once

// The index of pictures and clips saved on this workstation (Local database).

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/LocalDBStruct.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {

namespace PictureFileSession {

// False, with the record untouched, when no row matches.
bool QueryByID(PictureFileStruct& picture, int id);
bool QueryByPath(PictureFileStruct& picture, const std::string& path);
void QueryByCameras(std::vector<PictureFileStruct>& pictures, const std::vector<int>& cameraIDs);
void QueryByCamerasAndTime(std::vector<PictureFileStruct>& pictures, const std::vector<int>& cameraIDs,
                           std::int64_t begin, std::int64_t end);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The same answered: refused with the query's own error (maxID -1).
[[nodiscard]] StoreResult ReadMaxID(int& maxID);
// The writes: refused with the store's error.
[[nodiscard]] StoreResult Insert(int cameraID, const std::string& fileName, const std::string& filePath,
                                 std::int64_t occurTime, int fileSize);
[[nodiscard]] StoreResult Delete(int id);
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();

} // namespace PictureFileSession

namespace VideoFileSession {

bool QueryByID(VideoFileInfo& video, int id);
bool QueryByPath(VideoFileInfo& video, const std::string& path);
void QueryByCameras(std::vector<VideoFileInfo>& videos, const std::vector<int>& cameraIDs);
void QueryByCamerasAndTime(std::vector<VideoFileInfo>& videos, const std::vector<int>& cameraIDs, std::int64_t begin,
                           std::int64_t end);
int GetMaxID();
[[nodiscard]] StoreResult ReadMaxID(int& maxID);
// The writes as the pictures'.
[[nodiscard]] StoreResult Insert(int cameraID, const std::string& fileName, const std::string& filePath,
                                 const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                                 std::int64_t endTime, int fileSize);
// Rewrites every other column of every row of the camera.
[[nodiscard]] StoreResult UpdateByCamera(const std::string& fileName, const std::string& filePath,
                                         const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                                         std::int64_t endTime, int fileSize, int cameraID);
[[nodiscard]] StoreResult Delete(int id);
[[nodiscard]] StoreResult DeleteByPath(const std::string& path);
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();

} // namespace VideoFileSession
} // namespace orka6300
