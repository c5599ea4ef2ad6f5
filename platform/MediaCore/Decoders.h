#pragma once

// Software decoding: H.264 pictures into QImage, AAC into 16-bit samples.

#include <QImage>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace MediaCore {

// A decoded picture as the decoder left it (YUV), shared without copying:
// live view converts it to RGB only when a paint takes it, at the size it is
// shown, so pictures replaced before they are shown cost no conversion.
class CVideoFrame
{
public:
    CVideoFrame() = default;
    // A new reference to `frame`'s buffers (no copy of the pixels).
    explicit CVideoFrame(const AVFrame* frame);

    bool IsNull() const { return !m_frame; }
    int Width() const;
    int Height() const;
    // The whole picture in RGB at its own size (snapshots, copies).
    QImage ToImage() const;
    // The same decoded picture (not just equal pixels).
    bool operator==(const CVideoFrame& other) const { return m_frame == other.m_frame; }
    bool operator!=(const CVideoFrame& other) const { return m_frame != other.m_frame; }

private:
    friend class CFrameScaler;
    std::shared_ptr<const AVFrame> m_frame;
};

// Converts frames to RGB at a given size; keeps its conversion set-up and
// buffers from one frame to the next. One thread at a time.
class CFrameScaler
{
public:
    CFrameScaler() = default;
    ~CFrameScaler();
    CFrameScaler(const CFrameScaler&) = delete;
    CFrameScaler& operator=(const CFrameScaler&) = delete;

    // `region` (fractions of the picture, null for all of it) scaled to
    // `size` (empty: the region's own size). Null when the frame is. The
    // pixels of the last picture given are reused once it is dropped.
    QImage Scale(const CVideoFrame& frame, QSize size = QSize(), const QRectF& region = QRectF());
    QImage Scale(const AVFrame* frame, QSize size = QSize(), const QRectF& region = QRectF());

private:
    SwsContext* m_sws = nullptr;
    QImage m_image;
    std::vector<uint8_t> m_picked; // the smaller picture's planes
    std::vector<int> m_columns;
};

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
    // The same, each picture kept as decoded (not converted).
    bool DecodeFrames(const uint8_t* data, int size, int64_t pts,
                      const std::function<void(const CVideoFrame&, int64_t pts)>& frame);
    // Drains the pictures still held.
    void Flush(const std::function<void(const QImage&, int64_t pts)>& picture);
    // Forgets held pictures (after a seek or a gap).
    void Reset();

private:
    bool Send(const uint8_t* data, int size, int64_t pts);
    void Receive(const std::function<void(const QImage&, int64_t)>& picture);

    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    CFrameScaler m_scaler;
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
