/*
 * Keeps the index of saved clips and pictures, passing most calls on to the table sessions. Adds,
 * updates and deletes hold one mutex per table, while lookups and searches take none. An add
 * writes its row and then reads the table's highest ID as the new row's, so both steps must stay
 * under the same lock. Group searches first turn the group into its camera IDs and then run one
 * query for all of them.
 */
#include "logical/Local/LocalFile.h"

#include "Base/TimeUtil.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Local/DatabaseSession/FileSession.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"

namespace orka6300 {

namespace {

// Clip names keep at most this many characters. Paths are kept whole: a
// path is a clip's key, and two cut to the same text would be one clip.
const std::size_t kClipNameChars = 64;

// The IDs of the group's cameras in the group's order; false for an unknown group.
bool GetGroupCameraIDs(int groupID, std::vector<int>& cameraIDs)
{
    // A known group without cameras gives true and adds nothing, which callers must tell apart
    // from an unknown group.
    std::vector<CGroupManager::CameraRef> cameras;
    if (!GetGroupManager()->GetGroupCameraList(cameras, groupID))
        return false;
    for (const CGroupManager::CameraRef& camera : cameras)
        cameraIDs.push_back(camera->GetID());
    return true;
}

// The ID of the row an add just wrote (under the table's mutex): refused
// when it cannot be read, as the caller could not name the row.
StoreResult NewID(const StoreResult& added, StoreResult (*readMaxID)(int&), int* id)
{
    // The highest ID is not the new row's if the insert failed, so the error goes back before
    // anything is read.
    if (!added)
        return added;
    int maxID = -1;
    // The read is made even when the caller passes no id, so its failure refuses the add although
    // the row has been written.
    if (StoreResult read = readMaxID(maxID); !read)
        return read;
    if (id != nullptr)
        *id = maxID;
    return added;
}

} // namespace

StoreResult CLocalFile::AddVideoFile(int cameraID, const std::string& fileName, const std::string& filePath,
                                     const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                                     std::int64_t endTime, int fileSize, int* id)
{
    // Held until NewID has returned. If another add through this object came in between, say row 8
    // after this call's row 7, this caller would be given 8.
    ZUT_Guard guard(m_videoMutex);
    const StoreResult added =
        VideoFileSession::Insert(cameraID, fileName, filePath, picturePath, occurTime, beginTime, endTime, fileSize);
    return NewID(added, &VideoFileSession::ReadMaxID, id);
}

StoreResult CLocalFile::UpdateVideoFile(const std::string& fileName, const std::string& filePath,
                                        const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime,
                                        std::int64_t endTime, int fileSize, int cameraID)
{
    // The table session only offers a rewrite of every clip of the camera,
    // which would overwrite the camera's other clips: update the one row.
    using SessionUtil::Bounded;
    // Takes the same mutex as adds and deletes, since this statement goes to the VideoFile table
    // without the session.
    ZUT_Guard guard(m_videoMutex);
    // The camera and the path together pick the row, so neither is among the columns set. The
    // values below must keep the order of the question marks, with those two last.
    return GetLocalDBConn()->Write("UPDATE VideoFile SET FileName = ?, PicturePath = ?, OccurTime = ?, BeginTime = ?, "
                                   "EndTime = ?, FileSize = ? WHERE CameraID = ? AND FilePath = ?",
                                   {Bounded(fileName, kClipNameChars), picturePath,
                                    Base::TimeUtil::TimeT2StrDatetime(occurTime),
                                    Base::TimeUtil::TimeT2StrDatetime(beginTime),
                                    Base::TimeUtil::TimeT2StrDatetime(endTime), fileSize, cameraID, filePath});
}

StoreResult CLocalFile::DeleteVideoFile(int id)
{
    ZUT_Guard guard(m_videoMutex);
    return VideoFileSession::Delete(id);
}

StoreResult CLocalFile::DeleteVideoFileByPath(const std::string& filePath)
{
    ZUT_Guard guard(m_videoMutex);
    return VideoFileSession::DeleteByPath(filePath);
}

bool CLocalFile::GetVideoFile(VideoFileInfo& video, int id) { return VideoFileSession::QueryByID(video, id); }

bool CLocalFile::GetVideoFileByPath(VideoFileInfo& video, const std::string& filePath)
{
    return VideoFileSession::QueryByPath(video, filePath);
}

// The session's query returns no result of its own, so true does not say that anything was found;
// the caller looks at the list.
bool CLocalFile::QueryCameraVideoFiles(std::vector<VideoFileInfo>& videos, int cameraID, std::int64_t begin,
                                       std::int64_t end)
{
    VideoFileSession::QueryByCamerasAndTime(videos, {cameraID}, begin, end);
    return true;
}

bool CLocalFile::QueryGroupVideoFiles(std::vector<VideoFileInfo>& videos, int groupID, std::int64_t begin,
                                      std::int64_t end)
{
    std::vector<int> cameraIDs;
    if (!GetGroupCameraIDs(groupID, cameraIDs))
        return false;
    // Without cameras there is nothing to ask for: the list stays as it was and the answer is
    // still true.
    if (!cameraIDs.empty())
        VideoFileSession::QueryByCamerasAndTime(videos, cameraIDs, begin, end);
    return true;
}

StoreResult CLocalFile::AddPictureFile(int cameraID, const std::string& fileName, const std::string& filePath,
                                       std::int64_t occurTime, int fileSize, int* id)
{
    // Separate from the clips' mutex, as each table has its own IDs and an add to one cannot
    // change the highest ID of the other.
    ZUT_Guard guard(m_pictureMutex);
    const StoreResult added = PictureFileSession::Insert(cameraID, fileName, filePath, occurTime, fileSize);
    return NewID(added, &PictureFileSession::ReadMaxID, id);
}

StoreResult CLocalFile::DeletePictureFile(int id)
{
    ZUT_Guard guard(m_pictureMutex);
    return PictureFileSession::Delete(id);
}

bool CLocalFile::GetPictureFile(PictureFileStruct& picture, int id)
{
    return PictureFileSession::QueryByID(picture, id);
}

bool CLocalFile::GetPictureFileByPath(PictureFileStruct& picture, const std::string& filePath)
{
    return PictureFileSession::QueryByPath(picture, filePath);
}

bool CLocalFile::QueryCameraPictureFiles(std::vector<PictureFileStruct>& pictures, int cameraID, std::int64_t begin,
                                         std::int64_t end)
{
    PictureFileSession::QueryByCamerasAndTime(pictures, {cameraID}, begin, end);
    return true;
}

bool CLocalFile::QueryGroupPictureFiles(std::vector<PictureFileStruct>& pictures, int groupID, std::int64_t begin,
                                        std::int64_t end)
{
    std::vector<int> cameraIDs;
    // False comes only from an unknown group, never from a search without results.
    if (!GetGroupCameraIDs(groupID, cameraIDs))
        return false;
    if (!cameraIDs.empty())
        PictureFileSession::QueryByCamerasAndTime(pictures, cameraIDs, begin, end);
    return true;
}

} // namespace orka6300
