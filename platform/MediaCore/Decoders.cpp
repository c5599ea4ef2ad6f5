#include "MediaCore/Decoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace MediaCore {

namespace {

bool OpenContext(AVCodecContext*& ctx, const AVCodec* codec, const AVCodecParameters* parameters)
{
    if (!codec)
        return false;
    ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return false;
    if (parameters && avcodec_parameters_to_context(ctx, parameters) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    // One thread each: many small streams run side by side, and frame
    // threads would hold pictures back.
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    return true;
}

} // namespace

CVideoDecoder::~CVideoDecoder()
{
    Close();
}

bool CVideoDecoder::OpenH264()
{
    return Open(nullptr);
}

bool CVideoDecoder::Open(const AVCodecParameters* parameters)
{
    Close();
    const AVCodec* codec = avcodec_find_decoder(parameters ? parameters->codec_id : AV_CODEC_ID_H264);
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO || !OpenContext(m_ctx, codec, parameters))
        return false;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return true;
}

void CVideoDecoder::Close()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
    sws_freeContext(m_sws);
    m_sws = nullptr;
}

void CVideoDecoder::SkipBFrames(bool skip)
{
    if (m_ctx)
        m_ctx->skip_frame = skip ? AVDISCARD_BIDIR : AVDISCARD_DEFAULT;
}

bool CVideoDecoder::Decode(const uint8_t* data, int size, int64_t pts,
                           const std::function<void(const QImage&, int64_t)>& picture)
{
    if (!m_ctx || !data || size <= 0)
        return false;
    if (av_new_packet(m_packet, size) < 0)
        return false;
    std::copy(data, data + size, m_packet->data);
    m_packet->pts = pts;
    m_packet->dts = AV_NOPTS_VALUE;
    const int sent = avcodec_send_packet(m_ctx, m_packet);
    av_packet_unref(m_packet);
    Receive(picture);
    return sent >= 0;
}

void CVideoDecoder::Flush(const std::function<void(const QImage&, int64_t)>& picture)
{
    if (!m_ctx)
        return;
    avcodec_send_packet(m_ctx, nullptr);
    Receive(picture);
    avcodec_flush_buffers(m_ctx);
}

void CVideoDecoder::Reset()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx);
}

void CVideoDecoder::Receive(const std::function<void(const QImage&, int64_t)>& picture)
{
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
        const int64_t pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp
                                                                              : m_frame->pts;
        QImage image = Convert(m_frame);
        av_frame_unref(m_frame);
        if (!image.isNull() && picture)
            picture(image, pts);
    }
}

QImage CVideoDecoder::Convert(const AVFrame* frame)
{
    if (frame->width <= 0 || frame->height <= 0)
        return QImage();
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_sws)
        return QImage();
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    return image;
}

CAudioDecoder::~CAudioDecoder()
{
    Close();
}

bool CAudioDecoder::OpenAdts()
{
    return Open(nullptr);
}

bool CAudioDecoder::Open(const AVCodecParameters* parameters)
{
    Close();
    const AVCodec* codec = avcodec_find_decoder(parameters ? parameters->codec_id : AV_CODEC_ID_AAC);
    if (!codec || codec->type != AVMEDIA_TYPE_AUDIO || !OpenContext(m_ctx, codec, parameters))
        return false;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return true;
}

void CAudioDecoder::Close()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_ctx);
    swr_free(&m_swr);
}

bool CAudioDecoder::Decode(const uint8_t* data, int size,
                           const std::function<void(const int16_t*, int, int, int)>& sound)
{
    if (!m_ctx || !data || size <= 0)
        return false;
    if (av_new_packet(m_packet, size) < 0)
        return false;
    std::copy(data, data + size, m_packet->data);
    const int sent = avcodec_send_packet(m_ctx, m_packet);
    av_packet_unref(m_packet);
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
        const int channels = m_frame->ch_layout.nb_channels > 0 ? m_frame->ch_layout.nb_channels : 1;
        if (!m_swr) {
            AVChannelLayout out{};
            av_channel_layout_default(&out, channels);
            if (swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_frame->sample_rate, &m_frame->ch_layout,
                                    static_cast<AVSampleFormat>(m_frame->format), m_frame->sample_rate, 0,
                                    nullptr) < 0 ||
                swr_init(m_swr) < 0) {
                swr_free(&m_swr);
                av_frame_unref(m_frame);
                return false;
            }
        }
        m_out.resize(static_cast<size_t>(m_frame->nb_samples + 64) * channels);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_out.data())};
        const int frames = swr_convert(m_swr, out, m_frame->nb_samples + 64,
                                       const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
        if (frames > 0 && sound)
            sound(m_out.data(), frames, m_frame->sample_rate, channels);
        av_frame_unref(m_frame);
    }
    return sent >= 0;
}

} // namespace MediaCore
