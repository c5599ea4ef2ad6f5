/*
 * Stores and looks up picture and video file records in two tables of the local database. The
 * record queries pick their SQL, a row reader and a time reader and pass them to one of two shared
 * templates, one for a single record and one for a list. Writes go straight to the connection with
 * bound parameters and return its StoreResult. Times are numbers in the records but text in the
 * statements, so they are converted on the way in and out.
 */
#include "logical/Local/DatabaseSession/FileSession.h"

#include "Base/TimeUtil.h"
#include "logical/Common/SessionUtil.h"

namespace orka6300 {

using namespace SessionUtil;
using Base::TimeUtil::StrDatetime2TimeT;
using Base::TimeUtil::TimeT2StrDatetime;

namespace {

// Time columns are read either by the record set's strict 19-byte reader or
// by the platform parser, depending on the query.
enum class TimeReader
{
    Strict,
    Parse
};

std::int64_t ReadTime(const Recordset& rs, int column, TimeReader reader)
{
    return reader == TimeReader::Strict ? rs.GetDateTimeField(column) : StrDatetime2TimeT(rs.GetStringField(column));
}

// Columns are read by position from SELECT *, so the numbers here must follow the column order of
// the PictureFile table: a column added in the middle would shift every field after it.
PictureFileStruct ReadPicture(const Recordset& rs, TimeReader reader)
{
    PictureFileStruct p;
    p.ID = rs.GetIntField(0);
    p.CameraID = rs.GetIntField(1);
    p.FileName = rs.GetStringField(2);
    p.FilePath = rs.GetStringField(3);
    p.OccurTime = ReadTime(rs, 4, reader);
    p.FileSize = rs.GetIntField(5);
    return p;
}

// Depends on the VideoFile column order in the same way; PicturePath at 4 moves the times to 5
// through 7 and the size to 8.
VideoFileInfo ReadVideo(const Recordset& rs, TimeReader reader)
{
    VideoFileInfo v;
    v.ID = rs.GetIntField(0);
    v.CameraID = rs.GetIntField(1);
    v.FileName = rs.GetStringField(2);
    v.FilePath = rs.GetStringField(3);
    v.PicturePath = rs.GetStringField(4);
    v.OccurTime = ReadTime(rs, 5, reader);
    v.BeginTime = ReadTime(rs, 6, reader);
    v.EndTime = ReadTime(rs, 7, reader);
    v.FileSize = rs.GetIntField(8);
    return v;
}

// False stands for a failed statement as well as for no match, and record is left untouched in
// both cases. If several rows match, the first one returned is taken; the callers' SQL sets no
// order.
template <class Record, class Read>
bool QueryOne(const std::string& sql, const Params& params, Record& record, Read read, TimeReader reader)
{
    Recordset rs;
    if (!GetLocalDBConn()->Execute(sql, rs, params))
        return false;
    if (rs.IsEOF())
        return false;
    record = read(rs, reader);
    return true;
}

// Gives the caller no error: after a failed statement the list is empty, just as when nothing
// matches.
template <class Record, class Read>
void QueryList(const char* table, std::vector<Record>& records, const std::vector<int>& cameraIDs,
               const std::int64_t* begin, const std::int64_t* end, Read read, TimeReader reader)
{
    records.clear();
    Params params;
    // The placeholders are filled in order, so the camera IDs must enter params before the times:
    // cameras 3 and 5 with a range give 3, 5, begin, end.
    std::string sql = std::string("SELECT * FROM ") + table + " WHERE " + InList("CameraID", cameraIDs, params);
    // The range applies only when both bounds are given, and it includes both. They are formatted
    // by the function that the inserts use for OccurTime, so the bounds and the stored values
    // share one text form.
    if (begin && end) {
        sql += " AND OccurTime >= ?  AND OccurTime <= ? ";
        params.emplace_back(TimeT2StrDatetime(*begin));
        params.emplace_back(TimeT2StrDatetime(*end));
    }
    Recordset rs;
    if (!GetLocalDBConn()->Execute(sql, rs, params))
        return;
    for (; !rs.IsEOF(); rs.MoveNext())
        records.push_back(read(rs, reader));
}

} // namespace

namespace PictureFileSession {

bool QueryByID(PictureFileStruct& picture, int id)
{
    return QueryOne("SELECT * FROM PictureFile WHERE ID = ? ", Params{id}, picture, ReadPicture, TimeReader::Strict);
}

bool QueryByPath(PictureFileStruct& picture, const std::string& path)
{
    return QueryOne("SELECT * FROM PictureFile WHERE FilePath = ? ", Params{path}, picture, ReadPicture,
                    TimeReader::Strict);
}

void QueryByCameras(std::vector<PictureFileStruct>& pictures, const std::vector<int>& cameraIDs)
{
    QueryList("PictureFile", pictures, cameraIDs, nullptr, nullptr, ReadPicture, TimeReader::Strict);
}

// Reads the times with the platform parser, unlike the other picture queries. For videos it is the
// other way round: the range query is strict and the rest parse.
void QueryByCamerasAndTime(std::vector<PictureFileStruct>& pictures, const std::vector<int>& cameraIDs,
                           std::int64_t begin, std::int64_t end)
{
    QueryList("PictureFile", pictures, cameraIDs, &begin, &end, ReadPicture, TimeReader::Parse);
}

int GetMaxID() { return SessionUtil::GetMaxID(GetLocalDBConn(), "PictureFile"); }

// Returns the StoreResult apart from the number, so the caller sees how the read went; GetMaxID
// returns only a number.
StoreResult ReadMaxID(int& maxID) { return SessionUtil::ReadMaxID(GetLocalDBConn(), "PictureFile", maxID); }

StoreResult Insert(int cameraID, const std::string& fileName, const std::string& filePath, std::int64_t occurTime,
                   int fileSize)
{
    return GetLocalDBConn()->Write(
        "INSERT INTO PictureFile (CameraID, FileName, FilePath, OccurTime, FileSize) VALUES (?, ?, ?, ?, ?) ",
        Params{cameraID, fileName, filePath, TimeT2StrDatetime(occurTime), fileSize});
}

StoreResult Delete(int id) { return GetLocalDBConn()->Write("DELETE FROM PictureFile WHERE ID = ? ", Params{id}); }

StoreResult BeginTransaction() { return GetLocalDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetLocalDBConn()->CommitTransaction(); }

} // namespace PictureFileSession

namespace VideoFileSession {

bool QueryByID(VideoFileInfo& video, int id)
{
    return QueryOne("SELECT * FROM VideoFile WHERE ID = ? ", Params{id}, video, ReadVideo, TimeReader::Parse);
}

bool QueryByPath(VideoFileInfo& video, const std::string& path)
{
    return QueryOne("SELECT * FROM VideoFile WHERE FilePath = ? ", Params{path}, video, ReadVideo, TimeReader::Parse);
}

void QueryByCameras(std::vector<VideoFileInfo>& videos, const std::vector<int>& cameraIDs)
{
    QueryList("VideoFile", videos, cameraIDs, nullptr, nullptr, ReadVideo, TimeReader::Parse);
}

void QueryByCamerasAndTime(std::vector<VideoFileInfo>& videos, const std::vector<int>& cameraIDs, std::int64_t begin,
                           std::int64_t end)
{
    QueryList("VideoFile", videos, cameraIDs, &begin, &end, ReadVideo, TimeReader::Strict);
}

int GetMaxID() { return SessionUtil::GetMaxID(GetLocalDBConn(), "VideoFile"); }

StoreResult ReadMaxID(int& maxID) { return SessionUtil::ReadMaxID(GetLocalDBConn(), "VideoFile", maxID); }

// The file name, unlike the two paths, goes through Bounded with 64 before it is stored.
StoreResult Insert(int cameraID, const std::string& fileName, const std::string& filePath,
                   const std::string& picturePath, std::int64_t occurTime, std::int64_t beginTime, std::int64_t endTime,
                   int fileSize)
{
    return GetLocalDBConn()->Write(
        "INSERT INTO VideoFile (CameraID, FileName, FilePath, PicturePath, OccurTime, BeginTime, EndTime, FileSize) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ",
        Params{cameraID, Bounded(fileName, 64), filePath, picturePath, TimeT2StrDatetime(occurTime),
               TimeT2StrDatetime(beginTime), TimeT2StrDatetime(endTime), fileSize});
}

// Selects by camera and not by record ID, so one call gives every row of that camera the same
// values. cameraID comes last in the parameters because its placeholder is last.
StoreResult UpdateByCamera(const std::string& fileName, const std::string& filePath, const std::string& picturePath,
                           std::int64_t occurTime, std::int64_t beginTime, std::int64_t endTime, int fileSize,
                           int cameraID)
{
    return GetLocalDBConn()->Write(
        "UPDATE VideoFile SET FileName = ?, FilePath = ?, PicturePath = ?, OccurTime = ?, BeginTime = ?, "
        "EndTime = ?, FileSize = ? WHERE CameraID = ? ",
        Params{Bounded(fileName, 64), filePath, picturePath, TimeT2StrDatetime(occurTime), TimeT2StrDatetime(beginTime),
               TimeT2StrDatetime(endTime), fileSize, cameraID});
}

StoreResult Delete(int id) { return GetLocalDBConn()->Write("DELETE FROM VideoFile WHERE ID = ? ", Params{id}); }

StoreResult DeleteByPath(const std::string& path)
{
    return GetLocalDBConn()->Write("DELETE FROM VideoFile WHERE FilePath = ? ", Params{path});
}

// Uses the same GetLocalDBConn() as the picture functions; the transaction belongs to the
// connection and not to the VideoFile table.
StoreResult BeginTransaction() { return GetLocalDBConn()->BeginTransaction(); }

StoreResult CommitTransaction() { return GetLocalDBConn()->CommitTransaction(); }

} // namespace VideoFileSession
} // namespace orka6300
