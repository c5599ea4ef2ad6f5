#pragma once

// Plays a local MP4 file (a recording or clip of this client) into the
// caller's widget, by its native window handle; the widget keeps its Qt
// updates on and the player paints in its paint events.
//
// Notices (CPlayLocalFileObserver::NotifyPlayState), on the engines' notice
// thread: 1 playing started, 2 stopped, 3 paused, 4 resumed, 5 one picture
// stepped, 6 faster, 7 slower, 8 normal speed, 9 volume set, 10 sound
// opened, 11 sound closed, 12 the end of the file was reached.
// A failed call returns false with (kind, code) as the last error.

#include "logical/Plugin/AbstractDevice.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string>

class QPainter;

namespace MultimediaComm {

enum StateType
{
    PLAY_STATE_START = 1,
    PLAY_STATE_STOP = 2,
    PLAY_STATE_PAUSE = 3,
    PLAY_STATE_RESUME = 4,
    PLAY_STATE_FRAME = 5,
    PLAY_STATE_FAST = 6,
    PLAY_STATE_SLOW = 7,
    PLAY_STATE_NORMAL = 8,
    PLAY_STATE_VOLUME = 9,
    PLAY_STATE_SOUND_OPEN = 10,
    PLAY_STATE_SOUND_CLOSE = 11,
    PLAY_STATE_END = 12,
};

using WindowHandle = quintptr;
using DrawFun = void (*)(long port, QPainter* painter, long user);

class CPlayLocalFileObserver : public orka6300::IBaseObserver
{
public:
    virtual void NotifyPlayState(StateType state) = 0;
};

class CPlayLocalFile
{
public:
    // The position scale of GetPlayPos and SetPlayPos: the toolkit slider's
    // default range.
    static constexpr int kPositionMax = 99;

    CPlayLocalFile();
    ~CPlayLocalFile();
    CPlayLocalFile(const CPlayLocalFile&) = delete;
    CPlayLocalFile& operator=(const CPlayLocalFile&) = delete;

    bool RegisterObserver(CPlayLocalFileObserver* observer);
    // Returns when no notice runs or can follow for the observer.
    bool AsyncUnregisterObserver(CPlayLocalFileObserver* observer);

    // window 0: nothing is drawn (the file can still be read: times, pictures).
    bool StartPlay(const std::string& path, WindowHandle window);
    bool StopPlay();
    bool ThrowBFrame(unsigned int count);
    // The draw callback runs on the GUI thread after each paint of the window,
    // with a painter on the window (its own coordinates); pictures carry none.
    bool RegisterDrawFun(DrawFun fun, long user);

    bool Pause(bool pause);
    bool Normal();
    bool Fast();
    bool Slow();
    bool Frame();
    int GetPlaySpeed() const;
    bool IsPlay() const;
    bool IsPause() const;
    bool IsFrame() const;

    int GetPlayPos() const;
    bool SetPlayPos(int pos);
    unsigned int GetPlayedTime() const;
    unsigned int GetRecordTime() const;
    int64_t GetOSDTime() const;
    // Begin and end of the open file, seconds since 1970.
    int64_t GetBegTime() const;
    int64_t GetEndTime() const;

    bool Snapshot(const std::string& path);
    std::string GetLastSnapshotPath() const;
    // The file's first picture as JPEG at `path`.
    bool SnapshotByCBFunc(const std::string& path);

    bool OpenSound();
    bool CloseSound();
    unsigned short GetVolume() const;
    bool SetVolume(unsigned short volume);

    bool SetDisplayRegion(float left, float top, float right, float bottom);
    bool RefreshPlay();

    struct Impl;
    Impl& GetImpl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace MultimediaComm
