#pragma once

// A live stream's video packets recorded for a while, for the video
// benchmarks' plain decoding loops.

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "VexNetSDK/VexMedia.h"
#include "bench/common/PaintDelay.h"

namespace BenchCommon {

using Packets = std::vector<std::vector<std::uint8_t>>;

// `seconds` of each stream's H.264 packets, the streams recorded at once
// (the GUI thread's loop runs meanwhile). A stream is a channel and a stream type.
inline std::vector<Packets> RecordVideoPackets(int login, const std::vector<std::pair<int, int>>& streams,
                                               double seconds)
{
    struct Recorded
    {
        std::mutex mutex;
        Packets data;
    };
    std::vector<Recorded> recorded(streams.size());
    std::vector<int> handles;
    for (std::size_t i = 0; i < streams.size(); ++i)
        handles.push_back(VEX_StreamStart(
            login, streams[i].first, streams[i].second,
            [](int, const VEX_STREAM_PACKET* p, void* user) {
                auto* s = static_cast<Recorded*>(user);
                if (p->nType != VEX_PACKET_VIDEO_H264)
                    return;
                std::lock_guard<std::mutex> lock(s->mutex);
                s->data.emplace_back(p->pData, p->pData + p->dwSize);
            },
            &recorded[i]));
    RunEvents(seconds);
    for (int handle : handles)
        VEX_StreamStop(handle);
    std::vector<Packets> out;
    for (Recorded& r : recorded) {
        std::lock_guard<std::mutex> lock(r.mutex);
        out.push_back(std::move(r.data));
    }
    return out;
}

// `seconds` of the stream's H.264 packets.
inline Packets RecordVideoPackets(int login, int channel, int streamType, double seconds)
{
    return std::move(RecordVideoPackets(login, {{channel, streamType}}, seconds).front());
}

} // namespace BenchCommon
