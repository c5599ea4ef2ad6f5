/*
 * Carries log entries and the entries of saved picture and video files as plain values that own
 * their text. The three log classes can be built in one call, with arguments in field order, while
 * the file records and the page key are filled field by field. An ID of -1 marks a record that has
 * no row yet.
 */
#pragma once

// Row records of the Local database: one field per column, in column order.

#include <cstdint>
#include <string>

// Device, group, element and user are held as text of their own beside the numbers, so an entry
// can be shown without looking those names up.
class CAlarmLogRecord
{
public:
    CAlarmLogRecord() = default;
    // Neighbouring arguments often share a type, so a swapped pair still compiles. The type goes
    // before the ID for the element, but the name goes before the ID for the device and the user.
    CAlarmLogRecord(int id, int logType, std::int64_t occurTime, const std::string& deviceName, int deviceID,
                    int deviceCategory, const std::string& groupName, const std::string& elementName, int elementType,
                    int elementID, const std::string& userName, int userID, const std::string& relatedChannelNames,
                    const std::string& relatedHDDNames, const std::string& comment)
        : ID(id), LogType(logType), OccurTime(occurTime), DeviceName(deviceName), DeviceID(deviceID),
          DeviceCategory(deviceCategory), GroupName(groupName), ElementName(elementName), ElementType(elementType),
          ElementID(elementID), UserName(userName), UserID(userID), RelatedChannelNames(relatedChannelNames),
          RelatedHDDNames(relatedHDDNames), Comment(comment)
    {}

    int ID = -1;
    int LogType = 0;
    std::int64_t OccurTime = 0;
    std::string DeviceName;
    int DeviceID = -1;
    int DeviceCategory = -1;
    std::string GroupName;
    std::string ElementName;
    int ElementType = -1;
    int ElementID = -1;
    std::string UserName;
    int UserID = -1;
    std::string RelatedChannelNames;
    std::string RelatedHDDNames;
    std::string Comment;
};

class COperationLogRecord
{
public:
    COperationLogRecord() = default;
    // No device ID is taken here: the category follows the device name directly, so an argument
    // list copied from the alarm record does not fit.
    COperationLogRecord(int id, int logType, std::int64_t occurTime, const std::string& deviceName, int deviceCategory,
                        const std::string& groupName, const std::string& elementName, int elementType, int elementID,
                        const std::string& userName, int userID, int videoFileID, int pictureFileID)
        : ID(id), LogType(logType), OccurTime(occurTime), DeviceName(deviceName), DeviceCategory(deviceCategory),
          GroupName(groupName), ElementName(elementName), ElementType(elementType), ElementID(elementID),
          UserName(userName), UserID(userID), VideoFileID(videoFileID), PictureFileID(pictureFileID)
    {}

    int ID = -1;
    int LogType = 0;
    std::int64_t OccurTime = 0;
    std::string DeviceName;
    int DeviceCategory = -1;
    std::string GroupName;
    std::string ElementName;
    int ElementType = -1;
    int ElementID = -1;
    std::string UserName;
    int UserID = -1;
    int VideoFileID = -1;
    int PictureFileID = -1;
};

class CSystemLogRecord
{
public:
    CSystemLogRecord() = default;
    CSystemLogRecord(int id, int logType, std::int64_t occurTime, const std::string& userName, int userID)
        : ID(id), LogType(logType), OccurTime(occurTime), UserName(userName), UserID(userID)
    {}

    int ID = -1;
    int LogType = 0;
    std::int64_t OccurTime = 0;
    std::string UserName;
    int UserID = -1;
};

namespace orka6300 {

// Where a paged log search goes on: after the row (OccurTime, ID) it last returned.
struct LogPageKey
{
    // Rows can share one OccurTime, so the ID settles their order. In ascending order the row
    // (100, 8) still comes after the key (100, 7); with the time alone, a search would either skip
    // it or return row 7 again.
    std::int64_t OccurTime = 0;
    int ID = 0;
};

struct PictureFileStruct
{
    int ID = -1;
    int CameraID = -1;
    std::string FileName;
    std::string FilePath;
    // Starts at -1, unlike the log records' 0, so a test for an unset time depends on the record.
    std::int64_t OccurTime = -1;
    int FileSize = 0;
};

struct VideoFileInfo
{
    int ID = -1;
    int CameraID = -1;
    std::string FileName;
    std::string FilePath;
    std::string PicturePath;
    std::int64_t OccurTime = -1;
    std::int64_t BeginTime = 0;
    std::int64_t EndTime = 0;
    int FileSize = 0;
};

} // namespace orka6300
