/*
 * Gives callers an abstract interface to an index of clip and picture rows, and one class that
 * implements it. Writes answer with a StoreResult, while reads fill an object or vector the caller
 * owns and answer with a bool. Clips and pictures go through separate sets of methods, and the
 * implementation holds a mutex for each, so its own state is only those two locks. A row can be
 * reached by its ID or its file path, and lists are asked for by camera or group with a time
 * range.
 */
#pragma once

// The index of the pictures and clips the client saves (Local database).
// Writes of one table are serialised by that table's mutex; reads take no lock.

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/LocalDBStruct.h"
#include "logical/Common/StoreResult.h"
#include "zut/zut.h"

namespace orka6300 {

// The writes answer with the index's own error when refused: nothing of a
// refused write is kept. An add gives the new row's ID through id, when given.
class ILocalFile
{
public:
    // Virtual, so that deleting a CLocalFile through an ILocalFile pointer also destroys its
    // mutexes.
    virtual ~ILocalFile() = default;
    // The three strings share one type, as do the three times, so a swapped pair still compiles.
    // fileSize is an int: where that has 32 bits, the largest value a caller can pass is
    // 2147483647.
    [[nodiscard]] virtual StoreResult AddVideoFile(int cameraID, const std::string& fileName,
                                                   const std::string& filePath, const std::string& picturePath,
                                                   std::int64_t occurTime, std::int64_t beginTime, std::int64_t endTime,
                                                   int fileSize, int* id = nullptr) = 0;
    // Takes no row ID and only one path, so the path that finds the row cannot be changed here.
    // cameraID comes last, where AddVideoFile has it first; both ends of the list are ints around
    // other types.
    [[nodiscard]] virtual StoreResult UpdateVideoFile(const std::string& fileName, const std::string& filePath,
                                                      const std::string& picturePath, std::int64_t occurTime,
                                                      std::int64_t beginTime, std::int64_t endTime, int fileSize,
                                                      int cameraID) = 0;
    [[nodiscard]] virtual StoreResult DeleteVideoFile(int id) = 0;
    // Takes the path alone, whereas UpdateVideoFile also needs the camera.
    [[nodiscard]] virtual StoreResult DeleteVideoFileByPath(const std::string& filePath) = 0;
    virtual bool GetVideoFile(VideoFileInfo& video, int id) = 0;
    virtual bool GetVideoFileByPath(VideoFileInfo& video, const std::string& filePath) = 0;
    virtual bool QueryCameraVideoFiles(std::vector<VideoFileInfo>& videos, int cameraID, std::int64_t begin,
                                       std::int64_t end) = 0;
    // Same parameter types as the camera query, so a camera ID passed as groupID is not caught by
    // the compiler.
    virtual bool QueryGroupVideoFiles(std::vector<VideoFileInfo>& videos, int groupID, std::int64_t begin,
                                      std::int64_t end) = 0;
    // A picture has one time, not a clip's three, and no update method: changing its row means
    // deleting and adding it again.
    [[nodiscard]] virtual StoreResult AddPictureFile(int cameraID, const std::string& fileName,
                                                     const std::string& filePath, std::int64_t occurTime, int fileSize,
                                                     int* id = nullptr) = 0;
    [[nodiscard]] virtual StoreResult DeletePictureFile(int id) = 0;
    virtual bool GetPictureFile(PictureFileStruct& picture, int id) = 0;
    virtual bool GetPictureFileByPath(PictureFileStruct& picture, const std::string& filePath) = 0;
    virtual bool QueryCameraPictureFiles(std::vector<PictureFileStruct>& pictures, int cameraID, std::int64_t begin,
                                         std::int64_t end) = 0;
    virtual bool QueryGroupPictureFiles(std::vector<PictureFileStruct>& pictures, int groupID, std::int64_t begin,
                                        std::int64_t end) = 0;
};

// Must override every pure virtual method above, or it becomes abstract and cannot be created.
class CLocalFile : public ILocalFile
{
public:
    // Default arguments follow the static type of the call, so this nullptr must stay equal to the
    // interface's. The nodiscard attribute is not inherited by overrides either: the compiler
    // flags an ignored result on calls made through ILocalFile.
    StoreResult AddVideoFile(int cameraID, const std::string& fileName, const std::string& filePath,
                             const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                             std::int64_t endTime, int fileSize, int* id = nullptr) override;
    // Rewrites the one clip row of that camera whose FilePath is filePath.
    StoreResult UpdateVideoFile(const std::string& fileName, const std::string& filePath,
                                const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                                std::int64_t endTime, int fileSize, int cameraID) override;
    StoreResult DeleteVideoFile(int id) override;
    StoreResult DeleteVideoFileByPath(const std::string& filePath) override;
    bool GetVideoFile(VideoFileInfo& video, int id) override;
    bool GetVideoFileByPath(VideoFileInfo& video, const std::string& filePath) override;
    bool QueryCameraVideoFiles(std::vector<VideoFileInfo>& videos, int cameraID, std::int64_t begin,
                               std::int64_t end) override;
    bool QueryGroupVideoFiles(std::vector<VideoFileInfo>& videos, int groupID, std::int64_t begin,
                              std::int64_t end) override;
    StoreResult AddPictureFile(int cameraID, const std::string& fileName, const std::string& filePath,
                               std::int64_t occurTime, int fileSize, int* id = nullptr) override;
    StoreResult DeletePictureFile(int id) override;
    bool GetPictureFile(PictureFileStruct& picture, int id) override;
    bool GetPictureFileByPath(PictureFileStruct& picture, const std::string& filePath) override;
    bool QueryCameraPictureFiles(std::vector<PictureFileStruct>& pictures, int cameraID, std::int64_t begin,
                                 std::int64_t end) override;
    bool QueryGroupPictureFiles(std::vector<PictureFileStruct>& pictures, int groupID, std::int64_t begin,
                                std::int64_t end) override;

private:
    // A member, so it can only serialise writers that share this one object.
    ZUT_Mutex m_videoMutex;
    // Apart from m_videoMutex so that a picture write need not wait for a clip write. Code that
    // ever holds both must take them in one fixed order, or two threads can deadlock.
    ZUT_Mutex m_pictureMutex;
};

} // namespace orka6300
