// H.264 and AAC encoding of the simulated channels through libavcodec.
#include "Media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <mutex>

namespace VexSim
{
namespace detail
{

VideoEncoder::~VideoEncoder()
{
    sws_freeContext(m_sws);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
}

// A codec context with a frame and a packet; false when any is missing.
static bool Allocate(const AVCodec *codec, AVCodecContext *&ctx, AVFrame *&frame,
                     AVPacket *&packet)
{
    // The encoders' statistics would fill the program's error output.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
    if (!codec)
        return false;
    ctx = avcodec_alloc_context3(codec);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    return ctx && frame && packet;
}

bool VideoEncoder::Open(int width, int height, bool globalHeader)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (width <= 0 || height <= 0 || width % 2 || height % 2 ||
        !Allocate(codec, m_ctx, m_frame, m_packet))
        return false;
    m_ctx->width = width;
    m_ctx->height = height;
    m_ctx->time_base = AVRational{1, kFrameRate};
    m_ctx->framerate = AVRational{kFrameRate, 1};
    m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    m_ctx->gop_size = 2 * kFrameRate;
    m_ctx->max_b_frames = 0;
    m_ctx->thread_count = 1; // one stream, one thread: many streams share the cores
    if (globalHeader)
        m_ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(m_ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(m_ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(m_ctx->priv_data, "crf", "26", 0);
    if (avcodec_open2(m_ctx, codec, nullptr) < 0)
        return false;
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = width;
    m_frame->height = height;
    if (av_frame_get_buffer(m_frame, 0) < 0)
        return false;
    m_sws = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                           SWS_POINT, nullptr, nullptr, nullptr);
    return m_sws != nullptr;
}

bool VideoEncoder::Encode(const QImage &picture, int64_t frameIndex, bool keyFrame,
                          const Sink &sink)
{
    if (!m_ctx || av_frame_make_writable(m_frame) < 0)
        return false;
    const uint8_t *src[1] = {picture.constBits()};
    const int srcStride[1] = {static_cast<int>(picture.bytesPerLine())};
    sws_scale(m_sws, src, srcStride, 0, picture.height(), m_frame->data, m_frame->linesize);
    m_frame->pts = frameIndex;
    m_frame->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(m_ctx, m_frame) < 0)
        return false;
    return Drain(sink);
}

bool VideoEncoder::Flush(const Sink &sink)
{
    if (!m_ctx || avcodec_send_frame(m_ctx, nullptr) < 0)
        return false;
    return Drain(sink);
}

bool VideoEncoder::Drain(const Sink &sink)
{
    while (true) {
        const int r = avcodec_receive_packet(m_ctx, m_packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        sink(*m_packet);
        av_packet_unref(m_packet);
    }
}

namespace
{

constexpr int kSampleRate = 16000;
constexpr int kSampleRateIndex = 8; // ADTS index of 16 kHz

void AdtsHeader(uint8_t *h, size_t payload)
{
    const size_t length = payload + 7;
    h[0] = 0xFF;
    h[1] = 0xF1; // MPEG-4, no CRC
    h[2] = static_cast<uint8_t>((1 << 6) | (kSampleRateIndex << 2)); // AAC-LC, mono (high bit 0)
    h[3] = static_cast<uint8_t>((1 << 6) | ((length >> 11) & 0x03));
    h[4] = static_cast<uint8_t>((length >> 3) & 0xFF);
    h[5] = static_cast<uint8_t>(((length & 0x07) << 5) | 0x1F);
    h[6] = 0xFC;
}

} // namespace

ToneEncoder::~ToneEncoder()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
}

bool ToneEncoder::Open()
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!Allocate(codec, m_ctx, m_frame, m_packet))
        return false;
    m_ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_ctx->sample_rate = kSampleRate;
    av_channel_layout_default(&m_ctx->ch_layout, 1);
    m_ctx->bit_rate = 32000;
    m_ctx->time_base = AVRational{1, kSampleRate};
    if (avcodec_open2(m_ctx, codec, nullptr) < 0)
        return false;
    m_frame->format = AV_SAMPLE_FMT_FLTP;
    m_frame->nb_samples = m_ctx->frame_size;
    m_frame->sample_rate = kSampleRate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_ctx->ch_layout);
    return av_frame_get_buffer(m_frame, 0) >= 0;
}

bool ToneEncoder::EncodeUntil(
    int64_t untilMs, const std::function<void(const std::vector<uint8_t> &, int64_t)> &sink)
{
    if (!m_ctx)
        return false;
    const int n = m_ctx->frame_size;
    while ((m_samples + n) * 1000 / kSampleRate <= untilMs) {
        if (av_frame_make_writable(m_frame) < 0)
            return false;
        auto *out = reinterpret_cast<float *>(m_frame->data[0]);
        for (int i = 0; i < n; ++i) {
            // 440 Hz, beeping half a second in every second.
            const int64_t k = m_samples + i;
            const bool on = (k % kSampleRate) < kSampleRate / 2;
            out[i] = on ? 0.2f * static_cast<float>(std::sin(2 * 3.14159265 * 440.0 * k / kSampleRate))
                        : 0.0f;
        }
        m_frame->pts = m_samples;
        m_samples += n;
        if (avcodec_send_frame(m_ctx, m_frame) < 0)
            return false;
        while (avcodec_receive_packet(m_ctx, m_packet) == 0) {
            std::vector<uint8_t> adts(7 + static_cast<size_t>(m_packet->size));
            AdtsHeader(adts.data(), static_cast<size_t>(m_packet->size));
            std::copy(m_packet->data, m_packet->data + m_packet->size, adts.begin() + 7);
            sink(adts, m_packet->pts * 1000 / kSampleRate);
            av_packet_unref(m_packet);
        }
    }
    return true;
}

} // namespace detail
} // namespace VexSim
