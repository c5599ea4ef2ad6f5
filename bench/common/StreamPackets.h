#pragma once

// A live stream's video packets recorded for a while, for the video
// benchmarks' plain decoding loops.

#include <cstdint>
#include <mutex>
#include <vector>

#include "VexNetSDK/VexMedia.h"
#include "bench/common/PaintDelay.h"

namespace BenchCommon {

using Packets = std::vector<std::vector<std::uint8_t>>;

// `seconds` of the stream's H.264 packets (the GUI thread's loop runs meanwhile).
inline Packets RecordVideoPackets(int login, int channel, int streamType, double seconds)
{
    struct Recorded
    {
        std::mutex mutex;
        Packets data;
    } recorded;
    const int handle = VEX_StreamStart(
        login, channel, streamType,
        [](int, const VEX_STREAM_PACKET* p, void* user) {
            auto* s = static_cast<Recorded*>(user);
            if (p->nType != VEX_PACKET_VIDEO_H264)
                return;
            std::lock_guard<std::mutex> lock(s->mutex);
            s->data.emplace_back(p->pData, p->pData + p->dwSize);
        },
        &recorded);
    RunEvents(seconds);
    VEX_StreamStop(handle);
    std::lock_guard<std::mutex> lock(recorded.mutex);
    return std::move(recorded.data);
}

} // namespace BenchCommon
