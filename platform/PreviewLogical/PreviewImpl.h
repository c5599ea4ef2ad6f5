#pragma once

// The preview engine's inner state, shared with its test control.

#include "MediaCore/Notices.h"
#include "MediaCore/VideoSurface.h"
#include "PreviewLogical/BasePreview.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <time.h>

namespace PreviewLogical {

struct Session;

struct CBasePreview::Impl
{
    CBasePreview* self = nullptr;
    std::shared_ptr<MediaCore::CObserverList<CPreviewObserver>> observers =
        std::make_shared<MediaCore::CObserverList<CPreviewObserver>>();
    mutable std::mutex mutex;         // the session pointer and the snapshot path
    std::unique_ptr<Session> session; // while previewing
    MediaCore::CVideoSurface surface;
    std::string lastSnapshot;
    std::atomic<bool> recording{false};
    std::atomic<bool> soundOpen{false};
    std::atomic<long long> decoded{0};
    std::atomic<long long> pictureTime{-1};
    // The session's worker (its decoding) as a CPU clock, under mutex; read
    // only by the test control, so the worker pays nothing for it.
    bool hasWorkerClock = false;
    clockid_t workerClock{};

    void Notify(PreviewNotice state, unsigned int cameraID, const std::string& text = std::string(), int value1 = 0,
                int value2 = 0)
    {
        PreviewStateInfo info;
        info.state = state;
        info.cameraID = cameraID;
        info.text = text;
        info.value1 = value1;
        info.value2 = value2;
        MediaCore::PostToObservers(observers, info, &CPreviewObserver::Update);
    }
    bool GetSource(int& loginID, int& channel, unsigned int& cameraID) const
    {
        return self->GetStreamSource(loginID, channel, cameraID);
    }
};

} // namespace PreviewLogical
