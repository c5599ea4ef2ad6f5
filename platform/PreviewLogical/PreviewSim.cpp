/*
 * Gives tests a hand on the preview engine: its shared loss timing, its notice path and its
 * counters. Injected notices take the same Notify route as any posted through the preview's Impl,
 * so WaitNotices must come before a check of what observers received.
 */
#include "PreviewLogical/PreviewSim.h"

#include "MediaCore/EngineControl.h"
#include "MediaCore/Notices.h"
#include "PreviewLogical/PreviewImpl.h"
#include "PreviewLogical/PreviewSettings.h"

namespace PreviewSim {

void Reset()
{
    MediaCore::Control::Reset();
    PreviewLogical::CPreviewSettings& s = PreviewLogical::Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lostMs = PreviewLogical::CPreviewSettings::kDefaultLostMs;
    s.retryMs = PreviewLogical::CPreviewSettings::kDefaultRetryMs;
}

void SetReconnectTiming(int lostMs, int retryMs)
{
    PreviewLogical::CPreviewSettings& s = PreviewLogical::Settings();
    // Both values change under the mutex that Timing takes, so a reader never pairs a new lostMs
    // with an old retryMs.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lostMs = lostMs;
    s.retryMs = retryMs;
}

void InjectNotice(PreviewLogical::CBasePreview& preview, const PreviewLogical::PreviewStateInfo& info)
{
    // Any number, as an engine's could be.
    preview.GetImpl().Notify(static_cast<PreviewLogical::PreviewNotice>(info.state), info.cameraID, info.text,
                             info.value1, info.value2);
}

void WaitNotices() { MediaCore::WaitNoticesDelivered(); }

long long FramesDecoded(const PreviewLogical::CBasePreview& preview) { return preview.GetImpl().decoded; }

long long FramesPainted(const PreviewLogical::CBasePreview& preview) { return preview.GetImpl().surface.Painted(); }

long long DecoderCpuNs(const PreviewLogical::CBasePreview& preview)
{
    PreviewLogical::CBasePreview::Impl& impl = preview.GetImpl();
    // Under the lock the worker is not yet joined: its clock stays valid.
    std::lock_guard<std::mutex> lock(impl.mutex);
    timespec t{};
    // No worker clock, or one that cannot be read, gives -1 and not 0, which could be a real
    // reading.
    if (!impl.hasWorkerClock || clock_gettime(impl.workerClock, &t) != 0)
        return -1;
    // Seconds and remainder join in one count: 2 s and 5 ns give 2000000005.
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long long LastPictureTime(const PreviewLogical::CBasePreview& preview) { return preview.GetImpl().pictureTime; }

} // namespace PreviewSim
