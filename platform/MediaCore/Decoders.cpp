/*
 * Turns compressed video into RGB pictures or shared raw frames, and AAC packets into interleaved
 * 16-bit sound. A packet is copied, sent to the codec, and everything the codec then has ready is
 * handed to the caller's callback before the call returns. Pictures pass through a scaler that
 * first narrows the planes to a region, may pick pixels down to the target size, and then converts
 * to 32-bit RGB. The scaler, the decoders and the resampler keep their buffers from one call to
 * the next, so an object serves one thread at a time. A decoder must be opened before packets go
 * in, and opening again closes what was open.
 */
#include "MediaCore/Decoders.h"

#include "MediaLibs/MediaLibs.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace MediaCore {

namespace {

// Expects `ctx` to be null on entry: it is overwritten, not freed. On failure it is null again,
// which is what the decoders' IsOpen relies on. Null `parameters` leaves the codec to learn
// everything from the stream itself.
bool OpenContext(AVCodecContext*& ctx, const AVCodec* codec, const AVCodecParameters* parameters)
{
    if (!codec)
        return false;
    ctx = MediaLibs::avcodec_alloc_context3(codec);
    if (!ctx)
        return false;
    if (parameters && MediaLibs::avcodec_parameters_to_context(ctx, parameters) < 0) {
        MediaLibs::avcodec_free_context(&ctx);
        return false;
    }
    // One thread each: many small streams run side by side, and frame
    // threads would hold pictures back.
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (MediaLibs::avcodec_open2(ctx, codec, nullptr) < 0) {
        MediaLibs::avcodec_free_context(&ctx);
        return false;
    }
    return true;
}

// An RGB picture whose rows leave the converter room: its vector code may
// write a few pixels past a row's end, and past the last row's; and one row
// more for an even number of rows.
int ConverterLine(int width) { return (4 * (width + 16) + 63) & ~63; }

QImage ConverterImage(QSize size)
{
    // A width of 100 gives 4 * 116 = 464 bytes, rounded up to 512: 400 for the pixels and 112 to
    // spare.
    const int bytesPerLine = ConverterLine(size.width());
    void* pixels = MediaLibs::av_malloc(static_cast<size_t>(bytesPerLine) * (size.height() + 1));
    if (!pixels)
        return QImage();
    // The image doesn't own foreign memory by itself; the clean-up function frees it when the last
    // QImage sharing these pixels goes. The pixels start out uninitialised.
    return QImage(
        static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
        [](void* p) { MediaLibs::av_free(p); }, pixels);
}

} // namespace

// When the clone fails the object stays null, just as for a null `frame`, so callers test IsNull
// rather than catch anything.
CVideoFrame::CVideoFrame(const AVFrame* frame)
{
    AVFrame* ref = frame ? MediaLibs::av_frame_clone(frame) : nullptr;
    if (ref)
        m_frame.reset(ref, [](const AVFrame* f) {
            // av_frame_free wants the address of a non-const pointer, so the deleter works on a
            // local copy. It drops this reference only; the buffers live on while the decoder or
            // another frame refers to them.
            AVFrame* owned = const_cast<AVFrame*>(f);
            MediaLibs::av_frame_free(&owned);
        });
}

int CVideoFrame::Width() const { return m_frame ? m_frame->width : 0; }

int CVideoFrame::Height() const { return m_frame ? m_frame->height : 0; }

// Sets up a scaler for this one call, which costs more than a kept CFrameScaler. The image
// outlives it because QImage shares its pixels by reference count.
QImage CVideoFrame::ToImage() const
{
    CFrameScaler scaler;
    return scaler.Scale(*this);
}

CFrameScaler::~CFrameScaler() { MediaLibs::sws_freeContext(m_sws); }

QImage CFrameScaler::Scale(const CVideoFrame& frame, QSize size, const QRectF& region)
{
    return frame.IsNull() ? QImage() : Scale(frame.m_frame.get(), size, region);
}

namespace {

// A picture's planes as the converter reads them.
struct Planes
{
    const uint8_t* data[AV_NUM_DATA_POINTERS] = {};
    int strides[AV_NUM_DATA_POINTERS] = {};
    int width = 0;
    int height = 0;
};

// A format the converter takes: no palette, bit stream or hardware frames.
const AVPixFmtDescriptor* ConvertibleFormat(const AVFrame* frame)
{
    // An unknown format number has no descriptor, and the frame is then treated like one that
    // can't be converted.
    const AVPixFmtDescriptor* format = MediaLibs::av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!format || (format->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)))
        return nullptr;
    return format;
}

// The region's whole pixels (null: the whole picture): its planes start
// further in, no copy.
Planes RegionPlanes(const AVFrame* frame, const AVPixFmtDescriptor* format, const QRectF& region)
{
    Planes planes;
    // Copied first so that planes which no component touches below keep their original values.
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        planes.data[i] = frame->data[i];
        planes.strides[i] = frame->linesize[i];
    }
    planes.width = frame->width;
    planes.height = frame->height;
    if (region.isNull())
        return planes;
    // Left stops at the last column and right is at least one further, so even a region outside
    // the picture yields one pixel. Right and bottom round up to take in pixels that are partly
    // covered.
    int left = std::clamp(static_cast<int>(region.left() * frame->width), 0, frame->width - 1);
    int top = std::clamp(static_cast<int>(region.top() * frame->height), 0, frame->height - 1);
    const int right = std::clamp(static_cast<int>(std::ceil(region.right() * frame->width)), left + 1, frame->width);
    const int bottom = std::clamp(static_cast<int>(std::ceil(region.bottom() * frame->height)), top + 1, frame->height);
    // Chroma rows and columns are shared by pixel pairs: start on a pair.
    left &= ~((1 << format->log2_chroma_w) - 1);
    top &= ~((1 << format->log2_chroma_h) - 1);
    // Measured after the start moved back to a pair. At width 101, a region from 0.25 to 0.5 gives
    // left 25 and right 51; with halved chroma left becomes 24 and the width 27.
    planes.width = right - left;
    planes.height = bottom - top;
    // Each plane is computed from the frame's own pointer, not from the shifted one, so components
    // sharing a plane (interleaved chroma, packed formats) don't shift it twice. `step` is the
    // distance in bytes between two pixels of a component.
    for (int c = 0; c < format->nb_components; ++c) {
        const AVComponentDescriptor& component = format->comp[c];
        const bool chroma = c == 1 || c == 2;
        const int x = chroma ? left >> format->log2_chroma_w : left;
        const int y = chroma ? top >> format->log2_chroma_h : top;
        planes.data[component.plane] = frame->data[component.plane] +
                                       static_cast<ptrdiff_t>(y) * planes.strides[component.plane] +
                                       static_cast<ptrdiff_t>(x) * component.step;
    }
    return planes;
}

// Smaller than the region both ways, planar 8-bit YUV: the nearest pixels
// are picked into a picture of that size, then converted unscaled (the
// converter's scaling reads every line of the region, and costs more than
// converting it whole).
bool PicksNearest(const AVPixFmtDescriptor* format, QSize size, const Planes& planes)
{
    // An equal size is refused because the planes can then be converted directly, and any
    // enlargement is left to the converter. The plane checks matter because PickNearest copies
    // single bytes from three separate planes.
    return size.width() <= planes.width && size.height() <= planes.height &&
           size != QSize(planes.width, planes.height) && (format->flags & AV_PIX_FMT_FLAG_PLANAR) &&
           !(format->flags & AV_PIX_FMT_FLAG_RGB) && format->nb_components == 3 && format->comp[0].depth == 8 &&
           format->comp[0].plane == 0 && format->comp[1].plane == 1 && format->comp[2].plane == 2;
}

// The picked picture into `picked`, and `planes` turned to it. An even
// number of rows: the fast converter takes rows in pairs (the last one is
// left out of the image).
void PickNearest(const AVPixFmtDescriptor* format, QSize size, Planes& planes, std::vector<uint8_t>& picked,
                 std::vector<int>& columns)
{
    const int cw = format->log2_chroma_w, ch = format->log2_chroma_h;
    const int rows = size.height() + (size.height() & 1);
    // Negating, shifting and negating again rounds up: 5 columns with halved chroma give -((-5) >>
    // 1) = 3, so the odd last column keeps its chroma sample.
    const int pw[3] = {size.width(), -((-size.width()) >> cw), -((-size.width()) >> cw)};
    const int ph[3] = {rows, -((-rows) >> ch), -((-rows) >> ch)};
    const int sw[3] = {planes.width, -((-planes.width) >> cw), -((-planes.width) >> cw)};
    const int sh[3] = {planes.height, -((-planes.height) >> ch), -((-planes.height) >> ch)};
    size_t total = 0;
    for (int p = 0; p < 3; ++p)
        total += static_cast<size_t>(pw[p]) * ph[p];
    // The vector keeps its capacity, so a steady stream at one size allocates nothing here.
    picked.resize(total);
    uint8_t* out = picked.data();
    for (int p = 0; p < 3; ++p) {
        columns.resize(static_cast<size_t>(pw[p]));
        // Takes the source pixel under the middle of each target pixel. From 1920 to 480 columns,
        // x = 0 reads column 2, x = 1 column 6 and x = 479 column 1918. As 2x + 1 stays below
        // twice the target width, the index stays inside the source. The list is made once per
        // plane, and rows use the same formula.
        for (int x = 0; x < pw[p]; ++x)
            columns[static_cast<size_t>(x)] = static_cast<int>((2LL * x + 1) * sw[p] / (2LL * pw[p]));
        for (int y = 0; y < ph[p]; ++y) {
            const uint8_t* row =
                planes.data[p] + static_cast<ptrdiff_t>((2LL * y + 1) * sh[p] / (2LL * ph[p])) * planes.strides[p];
            uint8_t* to = out + static_cast<ptrdiff_t>(y) * pw[p];
            for (int x = 0; x < pw[p]; ++x)
                to[x] = row[columns[static_cast<size_t>(x)]];
        }
        // From here the planes point into `picked`, so they hold only until that vector is next
        // resized. The stride equals the width, with no padding between rows.
        planes.data[p] = out;
        planes.strides[p] = pw[p];
        out += static_cast<ptrdiff_t>(pw[p]) * ph[p];
    }
    planes.width = size.width();
    planes.height = rows;
}

} // namespace

// A null image means the frame was empty, its format can't be converted, or memory or the
// converter's set-up failed. The other overload and CVideoDecoder::Receive both end up here.
QImage CFrameScaler::Scale(const AVFrame* frame, QSize size, const QRectF& region)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return QImage();
    const AVPixFmtDescriptor* format = ConvertibleFormat(frame);
    if (!format)
        return QImage();
    Planes planes = RegionPlanes(frame, format, region);
    // An empty QSize is one with either side zero or less, so a size with just one side given also
    // falls back to the region's own size.
    if (size.isEmpty())
        size = QSize(planes.width, planes.height);
    // May become one more than the image's height; the spare row from ConverterImage takes that
    // last line.
    int outRows = size.height();
    if (PicksNearest(format, size, planes)) {
        PickNearest(format, size, planes, m_picked, m_columns);
        outRows = planes.height;
    }
    // Keeps the old set-up when nothing changed, otherwise frees it and makes a new one, so the
    // result must replace m_sws even when it is null. After picking, source and target sizes are
    // equal and no scaling is left to do.
    m_sws =
        MediaLibs::sws_getCachedContext(m_sws, planes.width, planes.height, static_cast<AVPixelFormat>(frame->format),
                                        size.width(), outRows, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_sws)
        return QImage();
    // The last picture's pixels again when nobody holds it any more (the
    // fence: whoever let it go on another thread has finished reading it).
    if (m_image.size() != size || !m_image.isDetached())
        m_image = ConverterImage(size);
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    // A failed allocation leaves m_image null, and its size then differs from the next request, so
    // the next call tries again.
    if (m_image.isNull())
        return QImage();
    // bits() would copy an image that is shared; at this point m_image is the sole holder, so the
    // converter writes straight into its pixels.
    uint8_t* dst[4] = {m_image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(m_image.bytesPerLine()), 0, 0, 0};
    MediaLibs::sws_scale(m_sws, planes.data, planes.strides, 0, planes.height, dst, dstStride);
    // The caller's image shares these pixels. While it is held, the next call allocates a new
    // image instead of painting over it.
    return m_image;
}

CVideoDecoder::~CVideoDecoder() { Close(); }

bool CVideoDecoder::OpenH264() { return Open(nullptr); }

// The type check turns away parameters of a sound stream, for which a decoder would otherwise be
// found and opened. Null parameters mean H.264.
bool CVideoDecoder::Open(const AVCodecParameters* parameters)
{
    Close();
    const AVCodec* codec = MediaLibs::avcodec_find_decoder(parameters ? parameters->codec_id : AV_CODEC_ID_H264);
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO || !OpenContext(m_ctx, codec, parameters))
        return false;
    m_frame = MediaLibs::av_frame_alloc();
    m_packet = MediaLibs::av_packet_alloc();
    return true;
}

void CVideoDecoder::Close()
{
    // The free functions take null pointers and set what they free to null, so closing twice, or
    // before any Open, does no harm.
    MediaLibs::av_packet_free(&m_packet);
    MediaLibs::av_frame_free(&m_frame);
    MediaLibs::avcodec_free_context(&m_ctx);
}

// Does nothing before Open, and the setting lives in the codec context, so it must be made again
// after each Open.
void CVideoDecoder::SkipBFrames(bool skip)
{
    if (m_ctx)
        m_ctx->skip_frame = skip ? AVDISCARD_BIDIR : AVDISCARD_DEFAULT;
}

bool CVideoDecoder::Send(const uint8_t* data, int size, int64_t pts)
{
    if (!m_ctx || !data || size <= 0)
        return false;
    if (MediaLibs::av_new_packet(m_packet, size) < 0)
        return false;
    // The new packet has the padding behind its data that the codec reads into, which the caller's
    // buffer need not have. It is also reference counted, so the codec may keep the data after the
    // unref below.
    std::copy(data, data + size, m_packet->data);
    m_packet->pts = pts;
    m_packet->dts = AV_NOPTS_VALUE;
    const int sent = MediaLibs::avcodec_send_packet(m_ctx, m_packet);
    MediaLibs::av_packet_unref(m_packet);
    return sent >= 0;
}

bool CVideoDecoder::Decode(const uint8_t* data, int size, int64_t pts,
                           const std::function<void(const QImage&, int64_t)>& picture)
{
    if (!m_ctx || !data || size <= 0)
        return false;
    // Receives even when the packet was refused, so pictures that are ready still get out.
    // Emptying the codec after each packet also keeps it able to take the next one.
    const bool sent = Send(data, size, pts);
    Receive(picture);
    return sent;
}

bool CVideoDecoder::DecodeFrames(const uint8_t* data, int size, int64_t pts,
                                 const std::function<void(const CVideoFrame&, int64_t)>& frame)
{
    if (!m_ctx || !data || size <= 0)
        return false;
    const bool sent = Send(data, size, pts);
    while (MediaLibs::avcodec_receive_frame(m_ctx, m_frame) == 0) {
        const int64_t stamp =
            m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp : m_frame->pts;
        // Takes its own references before m_frame lets go, so the callback may keep the frame as
        // long as it likes.
        const CVideoFrame kept(m_frame);
        MediaLibs::av_frame_unref(m_frame);
        if (!kept.IsNull() && kept.Width() > 0 && kept.Height() > 0 && frame)
            frame(kept, stamp);
    }
    return sent;
}

void CVideoDecoder::Flush(const std::function<void(const QImage&, int64_t)>& picture)
{
    if (!m_ctx)
        return;
    // A null packet tells the codec that the stream has ended, and it releases the pictures it
    // held for reordering. After that it refuses packets until its buffers are flushed, which is
    // why the flush below has to follow.
    MediaLibs::avcodec_send_packet(m_ctx, nullptr);
    Receive(picture);
    MediaLibs::avcodec_flush_buffers(m_ctx);
}

void CVideoDecoder::Reset()
{
    if (m_ctx)
        MediaLibs::avcodec_flush_buffers(m_ctx);
}

void CVideoDecoder::Receive(const std::function<void(const QImage&, int64_t)>& picture)
{
    while (MediaLibs::avcodec_receive_frame(m_ctx, m_frame) == 0) {
        // The codec's best estimate comes first, since it can fill in for a missing stamp; the
        // plain one is the fallback.
        const int64_t pts =
            m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp : m_frame->pts;
        // The image has its own pixels, so the frame can be released before the callback runs. A
        // picture that can't be converted is skipped without a callback.
        QImage image = m_scaler.Scale(m_frame);
        MediaLibs::av_frame_unref(m_frame);
        if (!image.isNull() && picture)
            picture(image, pts);
    }
}

CAudioDecoder::~CAudioDecoder() { Close(); }

bool CAudioDecoder::OpenAdts() { return Open(nullptr); }

bool CAudioDecoder::Open(const AVCodecParameters* parameters)
{
    Close();
    const AVCodec* codec = MediaLibs::avcodec_find_decoder(parameters ? parameters->codec_id : AV_CODEC_ID_AAC);
    if (!codec || codec->type != AVMEDIA_TYPE_AUDIO || !OpenContext(m_ctx, codec, parameters))
        return false;
    m_frame = MediaLibs::av_frame_alloc();
    m_packet = MediaLibs::av_packet_alloc();
    return true;
}

void CAudioDecoder::Close()
{
    MediaLibs::av_packet_free(&m_packet);
    MediaLibs::av_frame_free(&m_frame);
    MediaLibs::avcodec_free_context(&m_ctx);
    // The next stream may have another format or layout, so its first frame has to set up a new
    // resampler.
    MediaLibs::swr_free(&m_swr);
}

bool CAudioDecoder::Decode(const uint8_t* data, int size,
                           const std::function<void(const int16_t*, int, int, int)>& sound)
{
    if (!m_ctx || !data || size <= 0)
        return false;
    if (MediaLibs::av_new_packet(m_packet, size) < 0)
        return false;
    std::copy(data, data + size, m_packet->data);
    const int sent = MediaLibs::avcodec_send_packet(m_ctx, m_packet);
    MediaLibs::av_packet_unref(m_packet);
    while (MediaLibs::avcodec_receive_frame(m_ctx, m_frame) == 0) {
        const int channels = m_frame->ch_layout.nb_channels > 0 ? m_frame->ch_layout.nb_channels : 1;
        // Waits for a decoded frame because that is where the sample format, rate and layout are
        // known for sure. Rate and layout go in and out alike; the conversion is to interleaved
        // 16-bit.
        if (!m_swr) {
            AVChannelLayout out{};
            MediaLibs::av_channel_layout_default(&out, channels);
            if (MediaLibs::swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_frame->sample_rate,
                                               &m_frame->ch_layout, static_cast<AVSampleFormat>(m_frame->format),
                                               m_frame->sample_rate, 0, nullptr) < 0 ||
                MediaLibs::swr_init(m_swr) < 0) {
                // Back to null, or the next call would take a half-made resampler for a ready one.
                MediaLibs::swr_free(&m_swr);
                MediaLibs::av_frame_unref(m_frame);
                return false;
            }
        }
        // Room for 64 frames beyond the input: 1024 stereo frames give (1024 + 64) * 2 = 2176
        // samples. Interleaved output is one plane, hence the single pointer below.
        m_out.resize(static_cast<size_t>(m_frame->nb_samples + 64) * channels);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_out.data())};
        const int frames =
            MediaLibs::swr_convert(m_swr, out, m_frame->nb_samples + 64,
                                   const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
        // `frames` counts samples per channel. The buffer is reused for the next frame, so the
        // callback must copy what it wants to keep.
        if (frames > 0 && sound)
            sound(m_out.data(), frames, m_frame->sample_rate, channels);
        MediaLibs::av_frame_unref(m_frame);
    }
    return sent >= 0;
}

} // namespace MediaCore
