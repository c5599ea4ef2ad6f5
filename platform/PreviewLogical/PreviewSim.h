#pragma once

// Test control of the preview engine: notices injected on the notice
// thread, frame counters and the timing of stream loss. The call
// log, failures of the next calls (e.g. "StartPreview") and the counting sound
// sink, the folders and the room a recording needs are MediaCore::Control's,
// under the engine name kEngine.

#include "MediaCore/EngineControl.h"
#include "PreviewLogical/BasePreview.h"

#include <string>

namespace PreviewSim {

inline constexpr const char* kEngine = "Preview";

// Clears MediaCore::Control and the timing.
void Reset();

// A stream silent for lostMs is lost (notice 7); retried every retryMs (8).
void SetReconnectTiming(int lostMs, int retryMs);

// Delivers a notice to the preview's observers on the notice thread.
void InjectNotice(PreviewLogical::CBasePreview& preview, const PreviewLogical::PreviewStateInfo& info);
// Waits until every notice posted so far has been delivered.
void WaitNotices();

long long FramesDecoded(const PreviewLogical::CBasePreview& preview);
long long FramesPainted(const PreviewLogical::CBasePreview& preview);
// The CPU nanoseconds of the thread that decodes the preview's stream since
// its start; -1 while it does not preview.
long long DecoderCpuNs(const PreviewLogical::CBasePreview& preview);
// The on-screen time of the last picture (seconds since 1970; -1 none).
long long LastPictureTime(const PreviewLogical::CBasePreview& preview);

// A preview of a channel of a device login, without a camera of the logic
// layer (tools and benchmarks on the simulated devices).
class CChannelPreview : public PreviewLogical::CBasePreview
{
public:
    CChannelPreview(int loginID, int channel, unsigned int cameraID)
        : m_loginID(loginID), m_channel(channel), m_cameraID(cameraID)
    {}
    ~CChannelPreview() override { StopPreview(); }

protected:
    bool GetStreamSource(int& loginID, int& channel, unsigned int& cameraID) const override
    {
        loginID = m_loginID;
        channel = m_channel;
        cameraID = m_cameraID;
        return true;
    }

private:
    const int m_loginID;
    const int m_channel;
    const unsigned int m_cameraID;
};

} // namespace PreviewSim
