/*
 * Holds one found item as a polymorphic value: CPlaybackFile carries the identity, camera, time
 * span and size, and the subclasses add what their kind needs. GetFileKind tells which cast down
 * from a base pointer is valid, and Clone gives a copy that can outlive the original. Nothing here
 * locks or talks to a device, so whoever owns an object guards it.
 */
#pragma once

// The files a search finds and a playback plays: record files (kind 1),
// labels (2), smart-search hits (3) and event files (4) of a camera.
// Times are seconds since 1970.

#include <cstdint>
#include <memory>
#include <string>

namespace PlaybackLogical {

class CPlaybackFile
{
public:
    enum Kind
    {
        KIND_RECORD = 1,
        KIND_LABEL = 2,
        KIND_SMART = 3,
        KIND_EVENT = 4
    };

    CPlaybackFile(unsigned int fileID, const std::string& fileName, int64_t begin, int64_t end, int loginID,
                  int channel, unsigned long long size);
    // Virtual because the objects are owned and deleted through unique_ptr to this base.
    virtual ~CPlaybackFile() = default;

    virtual int GetFileKind() const = 0;
    // The copy goes through a virtual call because code holding a base pointer does not know the
    // real type. It keeps the same file ID and belongs to the caller.
    virtual std::unique_ptr<CPlaybackFile> Clone() const = 0;

    unsigned int GetFileID() const { return m_fileID; }
    // The device's name of the file (for labels: the label's name).
    const std::string& GetFileName() const { return m_fileName; }
    int64_t GetFileBegTime() const { return m_begin; }
    int64_t GetFileEndTime() const { return m_end; }
    // The searches sort by this time but look up positions by GetFileBegTime, so an override has
    // to give the same order.
    virtual int64_t GetFileStartTime() const { return m_begin; }
    int GetLoginID() const { return m_loginID; }
    int GetChannel() const { return m_channel; }
    unsigned long long GetFileSize() const { return m_size; }

protected:
    unsigned int m_fileID;
    std::string m_fileName;
    int64_t m_begin;
    int64_t m_end;
    int m_loginID;
    int m_channel;
    unsigned long long m_size;
};

class CRecordFile : public CPlaybackFile
{
public:
    CRecordFile(unsigned int fileID, const std::string& fileName, int64_t begin, int64_t end, int loginID, int channel,
                unsigned long long size, int fileType)
        : CPlaybackFile(fileID, fileName, begin, end, loginID, channel, size), m_fileType(fileType)
    {}
    int GetFileKind() const override { return KIND_RECORD; }
    std::unique_ptr<CPlaybackFile> Clone() const override { return std::make_unique<CRecordFile>(*this); }
    int GetFileType() const { return m_fileType; }

private:
    int m_fileType;
};

// A label marks one moment: begin and end are the same time and the size is 0.
class CLabelFile : public CPlaybackFile
{
public:
    CLabelFile(unsigned int fileID, unsigned int labelID, const std::string& name, int64_t time, int loginID,
               int channel)
        : CPlaybackFile(fileID, name, time, time, loginID, channel, 0), m_labelID(labelID)
    {}
    int GetFileKind() const override { return KIND_LABEL; }
    std::unique_ptr<CPlaybackFile> Clone() const override { return std::make_unique<CLabelFile>(*this); }
    unsigned int GetLabelID() const { return m_labelID; }
    // Changes this object only; CSearchLabelFile::ModifyLabelFile renames the label on the device
    // first.
    void SetName(const std::string& name) { m_fileName = name; }

private:
    // The device's ID of the label, sent when it is renamed or deleted; m_fileID is the search's
    // own number.
    unsigned int m_labelID;
};

// Adds no fields, so the base constructor is inherited as it stands.
class CSmartFile : public CPlaybackFile
{
public:
    using CPlaybackFile::CPlaybackFile;
    int GetFileKind() const override { return KIND_SMART; }
    std::unique_ptr<CPlaybackFile> Clone() const override { return std::make_unique<CSmartFile>(*this); }
};

class CEventFile : public CPlaybackFile
{
public:
    CEventFile(unsigned int fileID, const std::string& fileName, int64_t begin, int64_t end, int loginID, int channel,
               unsigned long long size, int fileType, int alarmInput)
        : CPlaybackFile(fileID, fileName, begin, end, loginID, channel, size), m_fileType(fileType),
          m_alarmInput(alarmInput)
    {}
    int GetFileKind() const override { return KIND_EVENT; }
    std::unique_ptr<CPlaybackFile> Clone() const override { return std::make_unique<CEventFile>(*this); }
    int GetFileType() const { return m_fileType; }
    int GetAlarmInput() const { return m_alarmInput; }

private:
    int m_fileType;
    int m_alarmInput;
};

} // namespace PlaybackLogical
