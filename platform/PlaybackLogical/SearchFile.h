#pragma once

// Searches of the playback engine: a camera's record files, labels,
// smart-search hits, and the event files of cameras or alarm inputs. A
// search call checks its arguments and asks the device at once (a refusal
// returns false with the last error set); the rest runs on a thread of the
// search object, which reports through CSearchObserver::Update on the
// engines' notice thread: state 0 started, then 1 files found, 3 nothing
// found or interrupted, 2 failed (value1, value2: error kind and code).
// The files belong to the search object: valid until its next search,
// Clear or destruction.

#include "PlaybackLogical/PlaybackFile.h"
#include "logical/Common/ElementStruct.h"
#include "logical/Plugin/AbstractDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orka6300 {
class ICamera;
class IAlarmInput;
} // namespace orka6300

namespace PlaybackLogical {

struct SearchNotice
{
    int state = 0;
    orka6300::CameraStruct camera;
    int value1 = 0;
    int value2 = 0;
};

class CSearchObserver : public orka6300::IBaseObserver
{
public:
    virtual void Update(const SearchNotice& notice) = 0;
};

namespace LockedType {
enum Type
{
    UNLOCKED = 0,
    LOCKED = 1,
    ALL = 255
};
}

using FileIdMap = std::map<unsigned int, std::vector<CPlaybackFile*>>;

class CBaseSearchFile
{
public:
    CBaseSearchFile();
    virtual ~CBaseSearchFile();
    CBaseSearchFile(const CBaseSearchFile&) = delete;
    CBaseSearchFile& operator=(const CBaseSearchFile&) = delete;

    bool RegisterObserver(CSearchObserver* observer);
    // No notice reaches the observer after it returns.
    bool SyncUnregisterObserver(CSearchObserver* observer);
    // The files of the last finished search, in time order.
    bool GetFiles(std::vector<CPlaybackFile*>& files) const;
    // Ends a running search (state 3 follows).
    bool Interrupt();
    virtual void Clear();

    struct Impl;
    Impl& GetImpl() const { return *m_impl; }

protected:
    std::unique_ptr<Impl> m_impl;
};

class CSearchFileCamera : public CBaseSearchFile
{
public:
    // fileType 255: every kind of record.
    bool SearchRecordFiles(const orka6300::ICamera* camera, int64_t begin, int64_t end, int fileType,
                           LockedType::Type lockedType, bool flag, const std::string& text);
    // The recorded bytes of the found files within [begin, end].
    unsigned long long CalculateTotalSizeByTime(int64_t begin, int64_t end) const;
};

class CSearchLabelFile : public CBaseSearchFile
{
public:
    bool SearchLabelFiles(const orka6300::ICamera* camera, int64_t begin, int64_t end, const std::string& text);
    // The span of the given files.
    bool SearchLabelFiles(const orka6300::ICamera* camera, std::vector<CPlaybackFile*> files, const std::string& text);
    // A label at `time` on what the stream handle plays (else the searched
    // camera); an empty name takes the time's text. The new label's position
    // in GetFiles, 0xFFFFFFFF on failure.
    unsigned int InsertLabelFile(int64_t time, int streamHandle, std::string name);
    bool ModifyLabelFile(unsigned int position, const std::string& name);
    bool DeleteLabelFiles(unsigned int position);
};

class CSearchSmartFile : public CBaseSearchFile
{
public:
    static constexpr int kRows = 64;
    static constexpr int kColumns = 96;
    using Area = unsigned char[kRows][kColumns];

    // Where motion crossed a marked cell (nonzero) of the area; sensitivity 1 to 6.
    bool SearchSmartFiles(const orka6300::ICamera* camera, int64_t begin, int64_t end, const Area& area,
                          int sensitivity);
    bool SearchSmartFiles(const orka6300::ICamera* camera, std::vector<CPlaybackFile*> files, const Area& area,
                          int sensitivity);
    // The first hit starting after t, the last starting before t; 0xFFFFFFFF none.
    unsigned int GetNextSmartFileIndex(int64_t t) const;
    unsigned int GetPrevSmartFileIndex(int64_t t) const;
};

class CSearchEventFileFromCamera : public CBaseSearchFile
{
public:
    bool SearchEventFile(std::vector<orka6300::ICamera*> cameras, int64_t begin, int64_t end);
    const FileIdMap& GetCameraIDLinkFiles() const;
};

class CSearchEventFileFromAlarmInput : public CBaseSearchFile
{
public:
    bool SearchEventFile(std::vector<orka6300::IAlarmInput*> alarmInputs, int64_t begin, int64_t end);
    const FileIdMap& GetAlarmInputIDLinkFiles() const;
};

} // namespace PlaybackLogical
