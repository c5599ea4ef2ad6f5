// H.264 and AAC encoding of the simulated channels through libavcodec.
#include "Media.h"

#include "MediaLibs/MediaLibs.h"

#include <cmath>
#include <mutex>

namespace VexSim {
namespace detail {

// Turns drawn pictures into H.264 packets and supplies a looping AAC tone. A VideoEncoder is
// opened once and then fed one picture at a time: each is converted to YUV in a single reused
// frame and sent to the codec, and Drain hands finished packets to the caller's sink before the
// call returns. Flush comes last and ends the stream. The tone is encoded once, shared by the
// ToneEncoder objects and replayed by a packet counter. Failures come back as false.
VideoEncoder::~VideoEncoder()
{
    MediaLibs::sws_freeContext(m_sws);
    MediaLibs::av_packet_free(&m_packet);
    MediaLibs::av_frame_free(&m_frame);
    MediaLibs::avcodec_free_context(&m_ctx);
}

// A codec context with a frame and a packet; false when any is missing.
static bool Allocate(const AVCodec* codec, AVCodecContext*& ctx, AVFrame*& frame, AVPacket*& packet)
{
    // The encoders' statistics would fill the program's error output.
    static std::once_flag once;
    std::call_once(once, [] { MediaLibs::av_log_set_level(AV_LOG_ERROR); });
    if (!codec)
        return false;
    // Whatever was allocated stays in the caller's pointers even when the result is false, so the
    // caller frees all three either way; the free calls accept null.
    ctx = MediaLibs::avcodec_alloc_context3(codec);
    frame = MediaLibs::av_frame_alloc();
    packet = MediaLibs::av_packet_alloc();
    return ctx && frame && packet;
}

bool VideoEncoder::Open(int width, int height, bool globalHeader)
{
    const AVCodec* codec = MediaLibs::avcodec_find_encoder_by_name("libx264");
    // 4:2:0 halves the chroma planes in both directions, so odd sizes are refused. What a failed
    // Open had allocated waits for the destructor.
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || !Allocate(codec, m_ctx, m_frame, m_packet))
        return false;
    m_ctx->width = width;
    m_ctx->height = height;
    // One tick is one picture, so Encode passes the plain picture index as pts: index 50 is 2 s.
    m_ctx->time_base = AVRational{1, kFrameRate};
    m_ctx->framerate = AVRational{kFrameRate, 1};
    m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    m_ctx->gop_size = 2 * kFrameRate;
    m_ctx->max_b_frames = 0;
    m_ctx->thread_count = 1; // one stream, one thread: many streams share the cores
    if (globalHeader)
        m_ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    MediaLibs::av_opt_set(m_ctx->priv_data, "preset", "ultrafast", 0);
    MediaLibs::av_opt_set(m_ctx->priv_data, "tune", "zerolatency", 0);
    MediaLibs::av_opt_set(m_ctx->priv_data, "crf", "26", 0);
    if (MediaLibs::avcodec_open2(m_ctx, codec, nullptr) < 0)
        return false;
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = width;
    m_frame->height = height;
    if (MediaLibs::av_frame_get_buffer(m_frame, 0) < 0)
        return false;
    // Both sizes are equal, so this only converts the pixel format. BGRA is how Qt's 32-bit pixels
    // lie in memory on a little-endian machine.
    m_sws = MediaLibs::sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                      nullptr, nullptr, nullptr);
    return m_sws != nullptr;
}

// Needs an Open that returned true, and a picture of the size given there.
bool VideoEncoder::Encode(const QImage& picture, int64_t frameIndex, bool keyFrame, const Sink& sink)
{
    // The codec may still hold a reference to the last picture's buffer; this gives the frame its
    // own before it is overwritten.
    if (!m_ctx || MediaLibs::av_frame_make_writable(m_frame) < 0)
        return false;
    const uint8_t* src[1] = {picture.constBits()};
    const int srcStride[1] = {static_cast<int>(picture.bytesPerLine())};
    MediaLibs::sws_scale(m_sws, src, srcStride, 0, picture.height(), m_frame->data, m_frame->linesize);
    m_frame->pts = frameIndex;
    // The frame is reused, so the type is set back to NONE for ordinary pictures; otherwise one
    // forced key frame would force all that follow.
    m_frame->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (MediaLibs::avcodec_send_frame(m_ctx, m_frame) < 0)
        return false;
    return Drain(sink);
}

bool VideoEncoder::Flush(const Sink& sink)
{
    // A null frame tells the codec that the stream ends. It accepts no more pictures afterwards,
    // so Encode then returns false.
    if (!m_ctx || MediaLibs::avcodec_send_frame(m_ctx, nullptr) < 0)
        return false;
    return Drain(sink);
}

bool VideoEncoder::Drain(const Sink& sink)
{
    while (true) {
        const int r = MediaLibs::avcodec_receive_packet(m_ctx, m_packet);
        // EAGAIN means the codec wants another picture first, EOF that a flush is complete: both
        // are normal ends, even with no packet delivered.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // The packet is valid only during the call, as it is released right after; a sink that
        // keeps the data must copy or reference it.
        sink(*m_packet);
        MediaLibs::av_packet_unref(m_packet);
    }
}

namespace {

constexpr int kSampleRate = 16000;
constexpr int kSampleRateIndex = 8; // ADTS index of 16 kHz

void AdtsHeader(uint8_t* h, size_t payload)
{
    // The length field counts the 7 header bytes too and has 13 bits, spread over h[3] to h[5]. A
    // payload of 93 gives 100: h[3] gets 0, h[4] gets 100 >> 3 = 12, and the low three bits, 4, go
    // to the top of h[5].
    const size_t length = payload + 7;
    h[0] = 0xFF;
    h[1] = 0xF1;                                                     // MPEG-4, no CRC
    h[2] = static_cast<uint8_t>((1 << 6) | (kSampleRateIndex << 2)); // AAC-LC, mono (high bit 0)
    h[3] = static_cast<uint8_t>((1 << 6) | ((length >> 11) & 0x03));
    h[4] = static_cast<uint8_t>((length >> 3) & 0xFF);
    h[5] = static_cast<uint8_t>(((length & 0x07) << 5) | 0x1F);
    h[6] = 0xFC;
}

} // namespace

namespace {

constexpr int kToneFrame = 1024;                           // samples per AAC packet
// 128000 / 1024 is exactly 125, and 8 s also holds whole cycles of 440 Hz, so neither packet, beep
// nor wave is cut at the seam.
constexpr int kLoopPackets = 8 * kSampleRate / kToneFrame; // 8 s: whole packets and whole beeps

// Two rounds of the tone encoded; the second, whose start overlaps the end of
// the first, is the loop that repeats seamlessly.
std::vector<std::vector<uint8_t>> EncodeToneLoop()
{
    std::vector<std::vector<uint8_t>> packets;
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool ok = Allocate(MediaLibs::avcodec_find_encoder(AV_CODEC_ID_AAC), ctx, frame, packet);
    if (ok) {
        ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
        ctx->sample_rate = kSampleRate;
        MediaLibs::av_channel_layout_default(&ctx->ch_layout, 1);
        ctx->bit_rate = 32000;
        ctx->time_base = AVRational{1, kSampleRate};
        // The loop arithmetic relies on 1024 samples a packet, so an encoder with another frame
        // size is refused.
        ok = MediaLibs::avcodec_open2(ctx, ctx->codec, nullptr) >= 0 && ctx->frame_size == kToneFrame;
    }
    if (ok) {
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->nb_samples = kToneFrame;
        frame->sample_rate = kSampleRate;
        MediaLibs::av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        ok = MediaLibs::av_frame_get_buffer(frame, 0) >= 0;
    }
    // Counts packets rather than frames, because the encoder may hold back its first output.
    for (int64_t samples = 0; ok && packets.size() < 2u * kLoopPackets; samples += kToneFrame) {
        ok = MediaLibs::av_frame_make_writable(frame) >= 0;
        auto* out = reinterpret_cast<float*>(frame->data[0]);
        for (int i = 0; ok && i < kToneFrame; ++i) {
            // 440 Hz, beeping half of every second.
            const int64_t k = samples + i;
            const bool on = (k % kSampleRate) < kSampleRate / 2;
            out[i] = on ? 0.2f * static_cast<float>(std::sin(2 * 3.14159265358979 * 440.0 * k / kSampleRate)) : 0.0f;
        }
        frame->pts = samples;
        ok = ok && MediaLibs::avcodec_send_frame(ctx, frame) >= 0;
        while (ok && MediaLibs::avcodec_receive_packet(ctx, packet) == 0) {
            std::vector<uint8_t> adts(7 + static_cast<size_t>(packet->size));
            AdtsHeader(adts.data(), static_cast<size_t>(packet->size));
            std::copy(packet->data, packet->data + packet->size, adts.begin() + 7);
            packets.push_back(std::move(adts));
            MediaLibs::av_packet_unref(packet);
        }
    }
    MediaLibs::av_packet_free(&packet);
    MediaLibs::av_frame_free(&frame);
    MediaLibs::avcodec_free_context(&ctx);
    if (!ok || packets.size() < 2u * kLoopPackets)
        return {};
    // With 250 packets these are 125 to 249.
    return std::vector<std::vector<uint8_t>>(packets.end() - kLoopPackets, packets.end());
}

} // namespace

bool ToneEncoder::Open()
{
    // Runs once per process, on the first Open. A failure is kept as well: the loop stays empty
    // and later calls return false.
    static const std::vector<std::vector<uint8_t>> loop = EncodeToneLoop();
    m_loop = &loop;
    return !loop.empty();
}

bool ToneEncoder::EncodeUntil(int64_t untilMs, const std::function<void(const std::vector<uint8_t>&, int64_t)>& sink)
{
    if (!m_loop || m_loop->empty())
        return false;
    // A packet lasts 64 ms and is handed out only once its end is reached: untilMs 200 gives those
    // at 0, 64 and 128 ms, and the next waits for 256. m_next carries on between calls, so none is
    // repeated.
    while ((m_next + 1) * kToneFrame * 1000 / kSampleRate <= untilMs) {
        sink((*m_loop)[static_cast<size_t>(m_next % kLoopPackets)], m_next * kToneFrame * 1000 / kSampleRate);
        ++m_next;
    }
    return true;
}

} // namespace detail
} // namespace VexSim
