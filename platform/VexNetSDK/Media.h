// Internal parts of the simulated devices' media: the drawn picture, the
// encoders, PTZ positions, live streams and recordings.
#ifndef VEXNETSDK_MEDIA_H
#define VEXNETSDK_MEDIA_H

#include "SimState.h"
#include "VexNetSDK/VexMedia.h"

#include <QImage>
#include <QJsonArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace VexSim {
namespace detail {

constexpr int kFrameRate = 25;
constexpr int kFrameMs = 1000 / kFrameRate;

// Where a PTZ channel looks and what its lens and lamps do.
struct ViewState
{
    double pan = 0;   // degrees, 0 to 360
    double tilt = 20; // degrees below the horizon, -10 to 90
    double zoom = 1;  // 1 to 30
    double focus = 0; // 0 sharp; -1 to 1
    double iris = 0;  // -1 closed to 1 open
    bool light = false;
    bool wiper = false;
    bool autoPan = false;
};

struct ChannelSpec
{
    std::string deviceKey;
    int channel = 0;
    std::string name;
    int width = 0;
    int height = 0;
    bool audio = false;
    bool ptz = false;
    // A zero channel: the mosaic of these channels, row by row.
    std::vector<ChannelSpec> tiles;
};

// The channel of a device, or false when it has none with that number.
bool ChannelOf(const DeviceState& device, int channel, int streamType, ChannelSpec& spec);

// The moving mark's rectangle at a time, as parts (0 to 1) of the picture.
struct MarkRect
{
    double x, y, w, h;
};
MarkRect MarkAt(int64_t timeMs);

// Draws one channel's pictures: the PTZ scene, lamps, the mark, the time and name.
class Painter
{
public:
    Painter(int width, int height);
    const QImage& Draw(const ChannelSpec& spec, const ViewState& view, int64_t timeMs);
    static int TextScale(int height);

private:
    void DrawChannel(const ViewState& view, int64_t timeMs);
    void DrawMosaic(const ChannelSpec& spec, int64_t timeMs);
    void DrawScene(QImage& target, const ViewState& view);
    void DrawText(int x, int y, const std::string& text);

    QImage m_image;
    QImage m_small;
    std::vector<std::unique_ptr<Painter>> m_tiles;
};

// Reads the "yyyy-mm-dd hh:mm:ss" line of a picture's luma plane; "" when unreadable.
std::string ReadTimeLine(const uint8_t* luma, int stride, int width, int height);

// H.264 through libx264 at 25 pictures a second.
class VideoEncoder
{
public:
    using Sink = std::function<void(const AVPacket&)>;
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // globalHeader: parameter sets in the extradata (files) rather than in the stream.
    bool Open(int width, int height, bool globalHeader);
    bool Encode(const QImage& picture, int64_t frameIndex, bool keyFrame, const Sink& sink);
    bool Flush(const Sink& sink);
    AVCodecContext* Context() const { return m_ctx; }

private:
    bool Drain(const Sink& sink);

    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
};

// A 16 kHz AAC tone; packets carry an ADTS header. The tone repeats every
// 8 s, so it is encoded once for the process and its packets replayed.
class ToneEncoder
{
public:
    bool Open();
    // The tone's packets up to `untilMs` of stream time, each with its pts in ms.
    bool EncodeUntil(int64_t untilMs, const std::function<void(const std::vector<uint8_t>&, int64_t)>& sink);

private:
    const std::vector<std::vector<uint8_t>>* m_loop = nullptr;
    int64_t m_next = 0; // packets handed out
};

// PTZ (Ptz.cpp). The view of a channel now, after its running motions moved it.
ViewState CurrentView(const std::string& deviceKey, int channel);
void ResetPtz();
// The presets, patrols and recorded pattern of a device's heads, as its
// settings file keeps them, and back.
QJsonArray PtzSettings(const std::string& deviceKey);
void LoadPtzSettings(const std::string& deviceKey, const QJsonArray& heads);

// Live streams (Streams.cpp).
void CutDeviceStreams(const std::string& deviceKey, bool cut);
void StopStreamsOfLogin(int loginID);
void StopAllStreams();

// Recordings (Records.cpp).
void ResetRecords();

} // namespace detail
} // namespace VexSim

#endif // VEXNETSDK_MEDIA_H
