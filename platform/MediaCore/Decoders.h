#pragma once

// Software decoding: H.264 pictures into QImage, AAC into 16-bit samples.

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace MediaCore {

class CVideoDecoder
{
public:
    CVideoDecoder() = default;
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    // H.264 in Annex B (parameter sets in the stream), or the parameters of a
    // file's stream (extradata); false when no decoder opens.
    bool OpenH264();
    bool Open(const AVCodecParameters* parameters);
    bool IsOpen() const { return m_ctx != nullptr; }
    void Close();

    // Skips B-frames (they are never references in our streams) while on.
    void SkipBFrames(bool skip);
    // Feeds one packet; each finished picture goes to `picture` with the
    // packet's time stamp it came from. False when the packet was refused.
    bool Decode(const uint8_t* data, int size, int64_t pts,
                const std::function<void(const QImage&, int64_t pts)>& picture);
    // Drains the pictures still held.
    void Flush(const std::function<void(const QImage&, int64_t pts)>& picture);
    // Forgets held pictures (after a seek or a gap).
    void Reset();

private:
    void Receive(const std::function<void(const QImage&, int64_t)>& picture);
    QImage Convert(const AVFrame* frame);

    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
};

class CAudioDecoder
{
public:
    CAudioDecoder() = default;
    ~CAudioDecoder();
    CAudioDecoder(const CAudioDecoder&) = delete;
    CAudioDecoder& operator=(const CAudioDecoder&) = delete;

    // AAC with ADTS headers, or a file's stream.
    bool OpenAdts();
    bool Open(const AVCodecParameters* parameters);
    bool IsOpen() const { return m_ctx != nullptr; }
    void Close();
    // Interleaved 16-bit samples of each decoded frame.
    bool Decode(const uint8_t* data, int size,
                const std::function<void(const int16_t*, int frames, int rate, int channels)>& sound);

private:
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwrContext* m_swr = nullptr;
    std::vector<int16_t> m_out;
};

} // namespace MediaCore
