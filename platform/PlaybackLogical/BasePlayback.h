#pragma once

// The playback engine: a camera's record files played into the caller's
// widget (by its native window handle; the widget keeps its Qt updates on
// and the engine paints in its paint events), forward or in reverse, at
// 2^speed times normal speed (speed -3 to 3), with pictures, clips and sound.
//
// Notices (CPlaybackObserver::Update) on the engines' notice thread, by type:
// 1 sequence playback started, 2 reverse playback started, 4 the next file
// plays, 7 stopped, 8 playback complete, 9 the device failed during playback,
// 10 paused, 12 pause cancelled, 13 speed changed, 14 one picture stepped,
// 18 picture taken (fileName: its path), 19 clip started, 20 clip stopped,
// 21 clip saved (fileName: the MP4, text: its picture, begin and end),
// 23 engine error (errorModule, errorCode), 26 sound opened, 27 sound closed,
// 28 volume changed, 29 picture size changed. The flag of 7, 8 and 9 is set
// when reverse playback ended.
//
// A failed call returns false and leaves (kind, code) as the last error:
// kind 1 the device's refusal, kind 2 the engine's.

#include "PlaybackLogical/PlaybackFile.h"
#include "logical/Common/ElementStruct.h"
#include "logical/Plugin/AbstractDevice.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace orka6300 {
class ICamera;
}

namespace PlaybackLogical {

using WindowHandle = quintptr;
using DrawFun = void (*)(long port, QPainter* painter, long user);

struct PlaybackNotice
{
    int type = 0;
    int value = -1;
    bool flag = false;
    orka6300::CameraStruct camera;
    std::string fileName;
    std::string text2;
    std::string text;
    int64_t beginTime = -1;
    int64_t endTime = -1;
    int errorModule = 0;
    int errorCode = 0;
};

class CPlaybackObserver : public orka6300::IBaseObserver
{
public:
    virtual void Update(const PlaybackNotice& notice) = 0;
};

class CBasePlayback
{
public:
    CBasePlayback();
    virtual ~CBasePlayback();
    CBasePlayback(const CBasePlayback&) = delete;
    CBasePlayback& operator=(const CBasePlayback&) = delete;

    bool RegisterObserver(CPlaybackObserver* observer);
    // No notice reaches the observer after it returns.
    bool SyncUnregisterObserver(CPlaybackObserver* observer);

    // t: seconds since 1970. 0 starts sequence play at the first file's start;
    // the largest int64 starts reverse play at the last file's end.
    bool StartSequencePlayback(int64_t t, bool flag);
    bool StartReversePlayback(int64_t t);
    bool SetPlaybackTime(int64_t t, bool flag);
    bool SetPlaybackByFile(unsigned int fileID, bool flag);
    bool StopPlayback(bool flag);

    bool Pause(bool pause);
    bool Fast();
    bool Slow();
    bool Normal();
    bool Frame();
    int SetSpeedTo(int speed);
    int GetPlaybackSpeed() const;

    bool IsEnable() const;
    bool IsSequencePlayback() const;
    bool IsReversePlayback() const;
    bool IsPause() const;
    bool IsFrame() const;
    bool IsClips() const;
    bool IsOpenSound() const;
    // Synchronised playback and playback from storage servers are not offered.
    bool IsSynchronize() const { return false; }
    bool IsGetStreamFromNAS() const { return false; }
    // The time of the shown picture; -1 when nothing plays.
    int64_t GetOSDTime() const;
    long GetPort() const;
    // A handle of the running playback (-1 none); label searches take it.
    int GetStreamHandle() const;
    const CPlaybackFile* GetCurPlayFile() const;
    bool GetPictureSize(unsigned int& width, unsigned int& height);
    unsigned short GetVolume() const;

    // The shown picture as JPEG in the picture folder (notice 18).
    bool Snapshot();
    std::string GetLastSnapshotPath() const;
    // What plays from now to StopClips goes into an MP4 in the video folder,
    // with its first picture as ".jpg" of the same path beside it.
    bool StartClips();
    bool StopClips();
    bool OpenSound();
    bool CloseSound();
    bool SetVolume(unsigned short volume);
    bool RefreshPlay();
    bool SetDisplayRegion(float left, float top, float right, float bottom);
    // The draw callback runs on the GUI thread after each paint of the window,
    // with a painter on the window (its own coordinates); pictures carry none.
    bool RegisterDrawFun(DrawFun fun, long user);
    // flag true: the pictures are shown in that window as well; false: no longer.
    bool DisplayOnAnotherWindow(WindowHandle window, bool flag);

    struct Impl;
    Impl& GetImpl() const { return *m_impl; }

protected:
    std::unique_ptr<Impl> m_impl;
};

class CPlaybackCamera : public CBasePlayback
{
public:
    CPlaybackCamera();
    ~CPlaybackCamera() override;

    // Binds the window, the camera and its record files (copied).
    bool SetParams(WindowHandle window, const orka6300::ICamera* camera, const std::vector<CPlaybackFile*>& files);
    bool DisableParams();
};

} // namespace PlaybackLogical
