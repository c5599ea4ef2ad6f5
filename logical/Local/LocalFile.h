#pragma once

// The index of the pictures and clips the client saves (Local database).
// Writes of one table are serialised by that table's mutex; reads take no lock.

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/LocalDBStruct.h"
#include "zut/zut.h"

namespace orka6300 {

class ILocalFile
{
public:
    virtual ~ILocalFile() = default;
    virtual int AddVideoFile(int cameraID, const std::string& fileName, const std::string& filePath,
                             const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                             std::int64_t endTime, int fileSize) = 0;
    virtual bool UpdateVideoFile(const std::string& fileName, const std::string& filePath,
                                 const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                                 std::int64_t endTime, int fileSize, int cameraID) = 0;
    virtual bool DeleteVideoFile(int id) = 0;
    virtual bool DeleteVideoFileByPath(const std::string& filePath) = 0;
    virtual bool GetVideoFile(VideoFileInfo& video, int id) = 0;
    virtual bool GetVideoFileByPath(VideoFileInfo& video, const std::string& filePath) = 0;
    virtual bool QueryCameraVideoFiles(std::vector<VideoFileInfo>& videos, int cameraID, std::int64_t begin,
                                       std::int64_t end) = 0;
    virtual bool QueryGroupVideoFiles(std::vector<VideoFileInfo>& videos, int groupID, std::int64_t begin,
                                      std::int64_t end) = 0;
    virtual int AddPictureFile(int cameraID, const std::string& fileName, const std::string& filePath,
                               std::int64_t occurTime, int fileSize) = 0;
    virtual bool DeletePictureFile(int id) = 0;
    virtual bool GetPictureFile(PictureFileStruct& picture, int id) = 0;
    virtual bool GetPictureFileByPath(PictureFileStruct& picture, const std::string& filePath) = 0;
    virtual bool QueryCameraPictureFiles(std::vector<PictureFileStruct>& pictures, int cameraID, std::int64_t begin,
                                         std::int64_t end) = 0;
    virtual bool QueryGroupPictureFiles(std::vector<PictureFileStruct>& pictures, int groupID, std::int64_t begin,
                                        std::int64_t end) = 0;
};

class CLocalFile : public ILocalFile
{
public:
    // The writes tell a refusal of the store (logged, the cause kept on the
    // Local connection): an add returns the new row's ID, -1 when refused;
    // an update or delete false.
    int AddVideoFile(int cameraID, const std::string& fileName, const std::string& filePath,
                     const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                     std::int64_t endTime, int fileSize) override;
    // Rewrites the one clip row of that camera whose FilePath is filePath.
    bool UpdateVideoFile(const std::string& fileName, const std::string& filePath, const std::string& picturePath,
                         std::int64_t occurTime, std::int64_t beginTime, std::int64_t endTime, int fileSize,
                         int cameraID) override;
    bool DeleteVideoFile(int id) override;
    bool DeleteVideoFileByPath(const std::string& filePath) override;
    bool GetVideoFile(VideoFileInfo& video, int id) override;
    bool GetVideoFileByPath(VideoFileInfo& video, const std::string& filePath) override;
    bool QueryCameraVideoFiles(std::vector<VideoFileInfo>& videos, int cameraID, std::int64_t begin,
                               std::int64_t end) override;
    bool QueryGroupVideoFiles(std::vector<VideoFileInfo>& videos, int groupID, std::int64_t begin,
                              std::int64_t end) override;
    int AddPictureFile(int cameraID, const std::string& fileName, const std::string& filePath, std::int64_t occurTime,
                       int fileSize) override;
    bool DeletePictureFile(int id) override;
    bool GetPictureFile(PictureFileStruct& picture, int id) override;
    bool GetPictureFileByPath(PictureFileStruct& picture, const std::string& filePath) override;
    bool QueryCameraPictureFiles(std::vector<PictureFileStruct>& pictures, int cameraID, std::int64_t begin,
                                 std::int64_t end) override;
    bool QueryGroupPictureFiles(std::vector<PictureFileStruct>& pictures, int groupID, std::int64_t begin,
                                std::int64_t end) override;

private:
    ZUT_Mutex m_videoMutex;
    ZUT_Mutex m_pictureMutex;
};

} // namespace orka6300
