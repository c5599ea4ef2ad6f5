/*
 * Gathers the surface, the file player, the observer list and the mode flags behind
 * CPlayLocalFile, which owns one instance and hands it out by reference through GetImpl.
 */
#pragma once

// The local-file player's inner state, shared with its test control.

#include "MediaCore/FilePlayer.h"
#include "MediaCore/Notices.h"
#include "MediaCore/VideoSurface.h"
#include "MultimediaComm/PlayLocalFile.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace MultimediaComm {

using FilePlayerHooks = MediaCore::CFilePlayer::Hooks;

struct CPlayLocalFile::Impl
{
    std::shared_ptr<MediaCore::CObserverList<CPlayLocalFileObserver>> observers =
        std::make_shared<MediaCore::CObserverList<CPlayLocalFileObserver>>();
    MediaCore::CVideoSurface surface;
    // Members are destroyed in reverse order, so the player goes before the surface and the list
    // above it.
    MediaCore::CFilePlayer player;
    std::atomic<bool> frameMode{false};
    std::atomic<unsigned int> skipB{0};
    mutable std::mutex mutex;
    std::string path;
    std::string lastSnapshot;

    void Notify(StateType state);
};

} // namespace MultimediaComm
