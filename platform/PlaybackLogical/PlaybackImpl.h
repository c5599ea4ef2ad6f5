#pragma once

// The playback engine's inner state, shared with its searches and its test control.

#include "MediaCore/FilePlayer.h"
#include "MediaCore/Notices.h"
#include "MediaCore/VideoSurface.h"
#include "PlaybackLogical/BasePlayback.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace PlaybackLogical {

struct CBasePlayback::Impl
{
    std::shared_ptr<MediaCore::CObserverList<CPlaybackObserver>> observers =
        std::make_shared<MediaCore::CObserverList<CPlaybackObserver>>();
    mutable std::mutex mutex; // the binding below and the last picture path
    bool enabled = false;
    int loginID = -1;
    int channel = 0;
    orka6300::CameraStruct camera;
    std::vector<std::unique_ptr<CPlaybackFile>> files; // record files by begin time

    MediaCore::CVideoSurface surface;
    MediaCore::CVideoSurface other;
    MediaCore::CFilePlayer player;
    std::atomic<int> current{-1};
    std::atomic<bool> sequence{false};
    std::atomic<bool> reverse{false};
    std::atomic<bool> frameMode{false};
    std::atomic<bool> clipping{false};
    std::atomic<bool> deviceFailed{false};
    std::atomic<bool> otherOn{false};
    std::atomic<int> streamHandle{-1};
    std::atomic<int64_t> clipStart{-1};
    std::atomic<int64_t> recordedBegin{-1}; // when the current file's recording began (s)
    long port = 0;
    std::string lastSnapshot;

    void Notify(PlaybackNotice notice);
    void Notify(int type, bool flag = false);
    int64_t OsdTime() const;
};

// Playing stream handles and what they play, for label searches.
bool StreamTarget(int handle, int& loginID, int& channel);

// The device's record file, served in pieces made as they are read; false
// with the device's error.
bool OpenRecord(int loginID, const std::string& name, MediaCore::MediaSource& source);

} // namespace PlaybackLogical
