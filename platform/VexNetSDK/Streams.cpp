// Live streams: one encoder thread per watched channel and stream type,
// shared by all its viewers, running only while someone watches.
#include "Media.h"

#include "Base/TimeUtil.h"
#include "zut/zut.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QBuffer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <set>
#include <tuple>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace VexSim::detail;

namespace {

// True on a stream's thread while Deliver runs viewer callbacks. VEX_StreamStart, VEX_StreamStop
// and VEX_StreamKeyFrame refuse to work then, because they could lock the m_mutex this thread
// already holds or join the thread from itself.
thread_local bool t_inStreamCallback = false;

std::atomic<int> g_runningEncoders{0};
std::atomic<int> g_streamNice{0};

// One open handle's share in a stream. needKey starts true and holds back both pictures and sound
// until a key picture comes, since a decoder cannot begin in the middle of a group.
struct Viewer
{
    int handle;
    int loginID;
    VEX_StreamCallBack callback;
    void* user;
    bool needKey;
};

struct StreamKey
{
    std::string deviceKey;
    int channel;
    int type;
    bool operator<(const StreamKey& o) const
    {
        return std::tie(deviceKey, channel, type) < std::tie(o.deviceKey, o.channel, o.type);
    }
};

// VEX_StreamStart makes the stream, adds the first viewer and then calls Start. Removing the last
// viewer sets m_stopping for good, so a stopped stream is replaced, not restarted.
class LiveStream
{
public:
    LiveStream(const ChannelSpec& spec, bool deviceCut) : m_spec(spec), m_deviceCut(deviceCut) {}
    ~LiveStream() { Join(); }

    void Start()
    {
        ++g_runningEncoders; // counted from here, so a caller sees it at once
        m_thread = std::thread(&LiveStream::Run, this);
    }
    // The joinable test lets the destructor call this again after StopHandle has joined, or on a
    // stream that was not started. Destroying a std::thread that is still joinable would end the
    // process.
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // False when the stream is already stopping: the caller makes a new one.
    bool AddViewer(const Viewer& viewer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested under the same mutex that RemoveViewer sets it under, so a viewer cannot slip
        // into a stream whose thread is about to leave its loop.
        if (m_stopping)
            return false;
        m_viewers.push_back(viewer);
        return true;
    }
    // True when that was the last viewer: the stream then stops.
    bool RemoveViewer(int handle)
    {
        {
            // Deliver holds this mutex through its callbacks, so taking it waits for a running
            // one. Once this method returns, the removed viewer's callback is not called again.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_viewers.erase(
                std::remove_if(m_viewers.begin(), m_viewers.end(), [&](const Viewer& v) { return v.handle == handle; }),
                m_viewers.end());
            if (!m_viewers.empty())
                return false;
            m_stopping = true;
        }
        m_wake.notify_all();
        return true;
    }
    // Marks the viewer and returns. Run collects the marks before its next picture, and until the
    // key picture arrives Deliver withholds everything from this viewer, so its stream pauses
    // briefly.
    void RequestKey(int handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Viewer& v : m_viewers)
            if (v.handle == handle)
                v.needKey = true;
    }
    // A running stream's wait looks at m_stopping alone, so it notices a cut when its next picture
    // is due. The notification shortens the wait of a stream that is already cut.
    void SetDeviceCut(bool cut)
    {
        m_deviceCut = cut;
        m_wake.notify_all();
    }
    // The number is compared with m_frames. CutAt(50) on a stream that has made 20 pictures lets
    // 30 more through, 0 cuts at once and a negative number lifts this cut.
    void CutAt(long long frame)
    {
        m_cutAt = frame;
        m_wake.notify_all();
    }

    long long Frames() const { return m_frames; }
    long long EncodeNs() const { return m_encodeNs; }

private:
    // The two causes are independent: ResumeStream clears m_cutAt, but a stream of a cut device
    // stays cut. m_frames stands still during a cut, so a reached m_cutAt keeps holding.
    bool Cut() const
    {
        const long long at = m_cutAt;
        return m_deviceCut || (at >= 0 && m_frames >= at);
    }
    void Run();
    void Deliver(const VEX_STREAM_PACKET& packet);
    void Notify(unsigned long type);

    const ChannelSpec m_spec;
    std::thread m_thread;
    std::mutex m_mutex; // viewers; held while their callbacks run
    std::condition_variable m_wake;
    std::vector<Viewer> m_viewers;
    bool m_stopping = false;
    std::atomic<bool> m_deviceCut;
    std::atomic<long long> m_cutAt{-1};
    // Pictures encoded. Unlike the local frame number in Run, it does not jump when pictures are
    // skipped.
    std::atomic<long long> m_frames{0};
    // CPU time of the stream's thread for painting, video and sound together; the viewers'
    // callbacks are left out.
    std::atomic<long long> m_encodeNs{0};
};

void LiveStream::Deliver(const VEX_STREAM_PACKET& packet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    t_inStreamCallback = true;
    for (Viewer& v : m_viewers) {
        if (packet.nType == VEX_PACKET_VIDEO_H264) {
            // A viewer joining between key pictures skips the delta pictures, while the others
            // still get them. The next key picture clears its mark and is the first packet it
            // sees.
            if (v.needKey && !packet.bKeyFrame)
                continue;
            v.needKey = false;
        } else if (v.needKey) {
            continue; // sound starts with the pictures
        }
        // The packet and its pData live in Run's current round of the loop, so a callback that
        // wants the data later must copy it.
        v.callback(v.handle, &packet, v.user);
    }
    t_inStreamCallback = false;
}

// Takes m_mutex itself, so the caller must not hold it.
void LiveStream::Notify(unsigned long type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Viewer& v : m_viewers)
        Dispatcher::Instance().PostException(type, v.loginID, v.handle);
}

void LiveStream::Run()
{
    // Read once as the thread starts, so SetStreamNice affects streams started later. On Linux,
    // PRIO_PROCESS with a thread id changes that one thread and leaves the rest of the process
    // alone.
    if (const int nice = g_streamNice)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
    VideoEncoder video;
    ToneEncoder tone;
    Painter painter(m_spec.width, m_spec.height);
    const bool videoOk = video.Open(m_spec.width, m_spec.height, false);
    const bool audioOk = m_spec.audio && tone.Open();
    // The thread carries on without an encoder: it still reports cuts and obeys a stop, but sends
    // no packets, not even sound.
    if (!videoOk)
        std::fprintf(stderr, "VexNetSDK: no H.264 encoder for %s\n", m_spec.name.c_str());

    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    int64_t frame = 0; // pictures made, their pts in frames
    int64_t lastSecond = -1;
    int64_t secondStartMs = 0;
    bool wasCut = false;
    bool forceKey = true;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Sleeps until the next picture is due, or wakes early for a stop. The first due time
            // is now, so a new viewer does not wait a frame for the first picture.
            m_wake.wait_until(lock, next, [&] { return m_stopping; });
            if (m_stopping)
                break;
            const bool cut = Cut();
            if (cut != wasCut) {
                // Notify locks m_mutex, which is not recursive, so keeping the lock here would
                // deadlock.
                lock.unlock();
                Notify(cut ? VEX_EXCEPTION_STREAM_CUT : VEX_EXCEPTION_STREAM_RESUMED);
                lock.lock();
                wasCut = cut;
                // Stays set through the whole cut, so the first picture after it is a key picture.
                forceKey = true;
            }
            if (cut) {
                // The flags change without m_mutex held, so a wake-up can be missed. The time
                // limit bounds the delay to about five frame times.
                m_wake.wait_for(lock, std::chrono::milliseconds(kFrameMs * 5), [&] { return m_stopping || !Cut(); });
                // Restarting the schedule keeps the cut from counting as lag. frame is untouched,
                // so the pts run on without a gap.
                next = Clock::now();
                continue;
            }
            // One viewer's need makes the shared picture a key picture for everybody.
            for (const Viewer& v : m_viewers)
                forceKey = forceKey || v.needKey;
        }
        if (!videoOk) {
            next += std::chrono::milliseconds(kFrameMs);
            continue;
        }
        const long long cpu0 = ThreadCpuNs();
        // The on-screen time: the system clock's second, with the part of a
        // second measured on the steady clock so the mark moves smoothly.
        const int64_t second = Base::TimeUtil::Now();
        const int64_t steady =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
        if (second != lastSecond) {
            lastSecond = second;
            secondStartMs = steady;
        }
        // If second 100 was first seen at steady 5000 ms, steady 5040 gives 100040. At steady 6020
        // with the clock still on 100, the cap gives 100999, so the shown time does not run into
        // the next second early.
        const int64_t timeMs = second * 1000 + std::min<int64_t>(999, steady - secondStartMs);
        const ViewState view = m_spec.ptz ? CurrentView(m_spec.deviceKey, m_spec.channel) : ViewState();
        const QImage& picture = painter.Draw(m_spec, view, timeMs);
        std::vector<VEX_STREAM_PACKET> packets;
        std::vector<std::vector<uint8_t>> payloads;
        video.Encode(picture, frame, forceKey, [&](const AVPacket& p) {
            // Copied because delivery comes after encoding. Entry i of payloads belongs to entry i
            // of packets, so the two must be appended together.
            payloads.emplace_back(p.data, p.data + p.size);
            VEX_STREAM_PACKET packet{};
            packet.nType = VEX_PACKET_VIDEO_H264;
            packet.bKeyFrame = (p.flags & AV_PKT_FLAG_KEY) ? 1 : 0;
            packet.llPts = p.pts * kFrameMs;
            packet.llWallTime = second;
            packet.wWidth = static_cast<uint16_t>(m_spec.width);
            packet.wHeight = static_cast<uint16_t>(m_spec.height);
            packets.push_back(packet);
        });
        if (audioOk)
            tone.EncodeUntil((frame + 1) * kFrameMs, [&](const std::vector<uint8_t>& data, int64_t pts) {
                payloads.push_back(data);
                VEX_STREAM_PACKET packet{};
                packet.nType = VEX_PACKET_AUDIO_AAC;
                packet.llPts = pts;
                packet.llWallTime = second;
                packets.push_back(packet);
            });
        m_encodeNs += ThreadCpuNs() - cpu0;
        forceKey = false;
        ++frame;
        ++m_frames;
        for (size_t i = 0; i < packets.size(); ++i) {
            packets[i].pData = payloads[i].data();
            packets[i].dwSize = static_cast<uint32_t>(payloads[i].size());
            Deliver(packets[i]);
        }
        // Keep to real time; a stream that fell far behind skips pictures.
        next += std::chrono::milliseconds(kFrameMs);
        const Clock::time_point now = Clock::now();
        // A smaller lag is made up by encoding without waiting. If the lag is 12.5 frames, behind
        // is 12: next and frame both move on by 12, so pts keep step with real time and half a
        // frame of lag remains.
        if (now - next > std::chrono::milliseconds(10 * kFrameMs)) {
            const auto behind = (now - next) / std::chrono::milliseconds(kFrameMs);
            next += behind * std::chrono::milliseconds(kFrameMs);
            frame += behind;
        }
    }
    --g_runningEncoders;
}

// mutex guards every field. A stream's own mutex must not be awaited while holding it, since a
// slow viewer callback would then block all other streams' calls.
struct Hub
{
    std::mutex mutex;
    std::map<StreamKey, std::shared_ptr<LiveStream>> streams;
    // Keeps the stream alive for its viewers, and the key lets StopHandle find its entry in
    // streams.
    std::map<int, std::pair<StreamKey, std::shared_ptr<LiveStream>>> handles;
    std::map<int, int> handleLogins;
    // Remembered apart from the streams, so one opened while its device is cut starts out cut.
    std::set<std::string> cutDevices;
    int nextHandle = 0;
};

Hub& TheHub()
{
    static Hub hub;
    return hub;
}

std::shared_ptr<LiveStream> FindStream(const std::string& address, unsigned short port, int channel, int type)
{
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    auto it = hub.streams.find({DeviceKey(address, port), channel, type});
    return it == hub.streams.end() ? nullptr : it->second;
}

// Removes a handle; the stream's thread is joined outside every lock.
bool StopHandle(int handle)
{
    Hub& hub = TheHub();
    std::shared_ptr<LiveStream> stream;
    StreamKey key;
    {
        std::lock_guard<std::mutex> lock(hub.mutex);
        auto it = hub.handles.find(handle);
        // The entry is erased under the lock, so of two calls for the same handle just one gets
        // past this test.
        if (it == hub.handles.end())
            return false;
        key = it->second.first;
        stream = it->second.second;
        hub.handles.erase(it);
        hub.handleLogins.erase(handle);
    }
    if (!stream->RemoveViewer(handle))
        return true;
    {
        std::lock_guard<std::mutex> lock(hub.mutex);
        auto it = hub.streams.find(key);
        // After RemoveViewer, a VEX_StreamStart may already have put a new stream under the same
        // key; that one must stay.
        if (it != hub.streams.end() && it->second == stream)
            hub.streams.erase(it);
    }
    // Waits for the encoder thread to end, so this must not run on that thread. Run needs m_mutex
    // to finish, hence no lock is held here.
    stream->Join();
    return true;
}

} // namespace

namespace VexSim {
namespace detail {

void CutDeviceStreams(const std::string& deviceKey, bool cut)
{
    Hub& hub = TheHub();
    // The set and the running streams change under one lock. A stream being opened at that moment
    // either finds the device in cutDevices or is already in streams and gets the flag here.
    std::lock_guard<std::mutex> lock(hub.mutex);
    if (cut)
        hub.cutDevices.insert(deviceKey);
    else
        hub.cutDevices.erase(deviceKey);
    for (auto& entry : hub.streams)
        if (entry.first.deviceKey == deviceKey)
            entry.second->SetDeviceCut(cut);
}

void StopStreamsOfLogin(int loginID)
{
    std::vector<int> handles;
    {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.mutex);
        // Handles are collected first because StopHandle takes the hub's mutex and erases from
        // this map. A negative loginID matches every login.
        for (const auto& h : hub.handleLogins)
            if (h.second == loginID || loginID < 0)
                handles.push_back(h.first);
    }
    for (int handle : handles)
        StopHandle(handle);
}

// With the streams gone, the device cuts are forgotten and handle numbers start from 0 again.
void StopAllStreams()
{
    StopStreamsOfLogin(-1);
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.cutDevices.clear();
    hub.nextHandle = 0;
}

} // namespace detail

// Gives -1 when nobody watches the stream, and 0 when it is open but has no picture yet.
long long StreamFrames(const std::string& address, unsigned short port, int channel, int streamType)
{
    auto stream = FindStream(address, port, channel, streamType);
    return stream ? stream->Frames() : -1;
}

long long StreamEncodeNs(const std::string& address, unsigned short port, int channel, int streamType)
{
    auto stream = FindStream(address, port, channel, streamType);
    return stream ? stream->EncodeNs() : -1;
}

int RunningEncoderCount() { return g_runningEncoders; }

void SetStreamNice(int nice) { g_streamNice = std::clamp(nice, 0, 19); }

// Counts viewers, not encoders: two viewers of the same channel and type give 2 here and 1 in
// RunningEncoderCount.
int OpenStreamCount()
{
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.mutex);
    return static_cast<int>(hub.handles.size());
}

bool CutStream(const std::string& address, unsigned short port, int channel, int streamType, long long atFrame)
{
    auto stream = FindStream(address, port, channel, streamType);
    if (!stream)
        return false;
    // A negative frame becomes 0, an immediate cut, because CutAt takes negative numbers as no
    // cut. The cut belongs to this stream object and is gone once its last viewer leaves.
    stream->CutAt(std::max(0LL, atFrame));
    return true;
}

bool ResumeStream(const std::string& address, unsigned short port, int channel, int streamType)
{
    auto stream = FindStream(address, port, channel, streamType);
    if (!stream)
        return false;
    stream->CutAt(-1);
    return true;
}

std::string ReadPictureTime(const unsigned char* luma, int stride, int width, int height)
{
    return luma ? ReadTimeLine(luma, stride, width, height) : std::string();
}

} // namespace VexSim

bool VEX_GetChannelMedia(int lUserID, int lChannel, VEX_CHANNEL_MEDIA* lpMedia)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_GetChannelMedia", lUserID, lChannel);
    if (!device)
        return false;
    if (!lpMedia)
        return Fail(VEX_PARAMETER_ERROR);
    ChannelSpec main;
    ChannelSpec sub;
    if (!ChannelOf(*device, lChannel, VEX_STREAM_MAIN, main) || !ChannelOf(*device, lChannel, VEX_STREAM_SUB, sub))
        return Fail(VEX_CHANNEL_ERROR);
    // Filled locally and copied at the end, so the caller's record is unchanged on failure.
    VEX_CHANNEL_MEDIA media{};
    media.wMainWidth = static_cast<uint16_t>(main.width);
    media.wMainHeight = static_cast<uint16_t>(main.height);
    media.wSubWidth = static_cast<uint16_t>(sub.width);
    media.wSubHeight = static_cast<uint16_t>(sub.height);
    media.byFrameRate = kFrameRate;
    media.byHasPtz = main.ptz ? 1 : 0;
    media.byHasAudio = main.audio ? 1 : 0;
    *lpMedia = media;
    return Succeed();
}

bool VEX_CapturePicture(int lUserID, int lChannel, const char* sPicFileName)
{
    ChannelSpec spec;
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        DeviceState* device = EnterDevice(net, "VEX_CapturePicture", lUserID, lChannel);
        if (!device)
            return false;
        if (sPicFileName == nullptr || *sPicFileName == '\0')
            return Fail(VEX_PARAMETER_ERROR);
        if (!ChannelOf(*device, lChannel, VEX_STREAM_SUB, spec))
            return Fail(VEX_CHANNEL_ERROR);
    }
    // Drawn outside the network lock: painting takes a while.
    const ViewState view = spec.ptz ? CurrentView(spec.deviceKey, spec.channel) : ViewState();
    Painter painter(spec.width, spec.height);
    const QImage& picture = painter.Draw(spec, view, Base::TimeUtil::Now() * 1000);
    // Encoded first, then written whole or not at all: a refused write leaves
    // no empty picture. The last error is the calling thread's own: no lock
    // needed to set it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return Fail(VEX_PARAMETER_ERROR);
    if (ZUT_WriteFileWhole(sPicFileName, bytes.constData(), std::size_t(bytes.size()), ZUT_MODE_OF_FILE) != 0)
        return Fail(VEX_WRITEFILE_ERROR);
    return Succeed();
}

int VEX_StreamStart(int lUserID, int lChannel, int lStreamType, VEX_StreamCallBack fCallBack, void* pUser)
{
    ChannelSpec spec;
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        DeviceState* device = EnterDevice(net, "VEX_StreamStart", lUserID, lChannel, lStreamType);
        if (!device)
            return -1;
        if (t_inStreamCallback)
            return FailHandle(VEX_ORDER_ERROR);
        if (!fCallBack || (lStreamType != VEX_STREAM_MAIN && lStreamType != VEX_STREAM_SUB))
            return FailHandle(VEX_PARAMETER_ERROR);
        if (!ChannelOf(*device, lChannel, lStreamType, spec))
            return FailHandle(VEX_CHANNEL_ERROR);
    }
    Hub& hub = TheHub();
    const StreamKey key{spec.deviceKey, lChannel, lStreamType};
    // Repeats when the stream found was already stopping; the next round finds or makes another.
    while (true) {
        std::shared_ptr<LiveStream> stream;
        int handle = 0;
        bool fresh = false;
        {
            std::lock_guard<std::mutex> lock(hub.mutex);
            auto it = hub.streams.find(key);
            if (it == hub.streams.end()) {
                stream = std::make_shared<LiveStream>(spec, hub.cutDevices.count(key.deviceKey) > 0);
                hub.streams[key] = stream;
                fresh = true;
            } else {
                stream = it->second;
            }
            // Taken before AddViewer, because a running stream may call back with this handle
            // before VEX_StreamStart returns. A failed round leaves its number unused.
            handle = hub.nextHandle++;
        }
        // Outside the hub's lock: a running callback holds the stream's.
        if (stream->AddViewer({handle, lUserID, fCallBack, pUser, true})) {
            {
                std::lock_guard<std::mutex> lock(hub.mutex);
                hub.handles[handle] = {key, stream};
                hub.handleLogins[handle] = lUserID;
            }
            // Just the call that created the stream starts its thread, and after its viewer is in
            // the list, so the first key picture has somebody to go to.
            if (fresh)
                stream->Start();
            Succeed();
            return handle;
        }
        // The last viewer left just now: that stream is going away.
        {
            std::lock_guard<std::mutex> lock(hub.mutex);
            auto it = hub.streams.find(key);
            if (it != hub.streams.end() && it->second == stream)
                hub.streams.erase(it);
        }
        stream->Join();
    }
}

bool VEX_StreamStop(int lStreamHandle)
{
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        if (!EnterStarted(net, "VEX_StreamStop", -1, lStreamHandle))
            return false;
    }
    // The flag is per thread, so a callback cannot stop another stream's handle either.
    if (t_inStreamCallback)
        return Fail(VEX_ORDER_ERROR);
    if (!StopHandle(lStreamHandle))
        return Fail(VEX_PARAMETER_ERROR);
    return Succeed();
}

bool VEX_StreamKeyFrame(int lStreamHandle)
{
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        if (!EnterStarted(net, "VEX_StreamKeyFrame", -1, lStreamHandle))
            return false;
    }
    if (t_inStreamCallback)
        return Fail(VEX_ORDER_ERROR);
    std::shared_ptr<LiveStream> stream;
    {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.mutex);
        auto it = hub.handles.find(lStreamHandle);
        if (it == hub.handles.end())
            return Fail(VEX_PARAMETER_ERROR);
        // The shared pointer keeps the stream valid after the hub's lock is released; RequestKey
        // may have to wait for a running callback.
        stream = it->second.second;
    }
    stream->RequestKey(lStreamHandle);
    return Succeed();
}
