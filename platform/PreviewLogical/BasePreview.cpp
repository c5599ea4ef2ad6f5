/*
 * Runs the live stream of a preview window: the SDK's callback queues packets, and a worker thread
 * decodes them, presents pictures, feeds the sound sink, writes the recording and restarts a
 * silent stream. Record, sound and stream-type calls leave their orders in the session's fields,
 * and the worker takes them over together at its next wake. Where both locks are needed, the one
 * in Impl is taken before the session's, and the worker decodes and writes with the session's
 * released. Stopping detaches the session, joins the worker and then ends the stream, because
 * callback and worker both hold the session by plain pointer.
 */
#include "PreviewLogical/BasePreview.h"

#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "MediaCore/Decoders.h"
#include "MediaCore/EngineControl.h"
#include "MediaCore/MediaError.h"
#include "MediaCore/Mp4Writer.h"
#include "MediaCore/Notices.h"
#include "MediaCore/SavedPaths.h"
#include "MediaCore/SoundSink.h"
#include "MediaCore/VideoSurface.h"
#include "PreviewLogical/PreviewImpl.h"
#include "PreviewLogical/PreviewLogical.h"
#include "PreviewLogical/PreviewSettings.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexMedia.h"
#include "logical/Delegate/GroupInterfaces.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <thread>

#include <pthread.h>

using namespace MediaCore;

namespace PreviewLogical {

namespace {

constexpr const char* kEngine = PreviewSim::kEngine;
constexpr size_t kMaxQueuedPackets = 250; // ten seconds of pictures

} // namespace

// Built on the first call and shared by every preview in the process; the language makes that
// first construction thread-safe.
CPreviewSettings& Settings()
{
    static CPreviewSettings settings;
    return settings;
}

namespace {

struct Packet
{
    int type = 0;
    bool key = false;
    int64_t pts = 0;
    int64_t wallTime = 0;
    int64_t stampNs = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;
};

} // namespace

// What the callback, the public calls and the worker share for one running preview. Its address is
// the callback's user pointer, so it must stay put and outlive the stream.
struct Session
{
    CBasePreview::Impl* owner = nullptr;
    int loginID = -1;
    int channel = 0;
    int streamType = 0;
    unsigned int cameraID = 0;
    bool hasAudio = false;
    std::atomic<int> handle{-1};

    std::mutex mutex;
    // Used in both directions: the worker waits here for packets and orders, StopRecord for
    // recordDone. Hence notify_all, since waking a single waiter could pick the wrong one.
    std::condition_variable wake;
    std::deque<Packet> queue;
    // While set, OnPacket drops everything, sound included, up to the next H.264 key frame,
    // because pictures in between refer to ones already thrown away.
    bool waitKey = false;
    bool askKey = false;
    bool stop = false;
    std::string recordPath;
    bool recordStart = false;
    bool recordStop = false;
    bool recordDone = false;
    // -1 means no switch is ordered; SetStreamType refuses negative kinds, so an order cannot be
    // mistaken for none.
    int newStreamType = -1;
    std::shared_ptr<ISoundSink> sink;
    std::thread worker;

    static void OnPacket(int, const VEX_STREAM_PACKET* p, void* user);
    void Run();
};

// Called by the SDK with the session as user pointer. It only stamps and queues the packet,
// leaving the slow decoding to the worker.
void Session::OnPacket(int, const VEX_STREAM_PACKET* p, void* user)
{
    Session* s = static_cast<Session*>(user);
    Packet packet;
    packet.type = p->nType;
    packet.key = p->bKeyFrame != 0;
    packet.pts = p->llPts;
    packet.wallTime = p->llWallTime;
    packet.stampNs = SteadyStampNs();
    packet.width = p->wWidth;
    packet.height = p->wHeight;
    std::lock_guard<std::mutex> lock(s->mutex);
    // With 250 packets waiting, the next one empties the queue. If it is itself a key frame it is
    // queued straight away; otherwise it is dropped too.
    if (s->queue.size() >= kMaxQueuedPackets) {
        // The decoder fell far behind: drop what waits and go on at a key frame.
        s->queue.clear();
        s->waitKey = true;
        s->askKey = true;
    }
    if (s->waitKey) {
        if (packet.type != VEX_PACKET_VIDEO_H264 || !packet.key)
            return;
        s->waitKey = false;
    }
    // The bytes are copied after the key-frame check, so dropped packets cost no copy.
    packet.data.assign(p->pData, p->pData + p->dwSize);
    s->queue.push_back(std::move(packet));
    s->wake.notify_all();
}

namespace {

// The worker thread's side of a session: the decoders, the file being
// recorded and the watch over the stream. Made on the worker's stack, so
// they are made and ended on that thread; the session's shared fields are
// read and written under its mutex only.
class SessionWorker
{
public:
    explicit SessionWorker(Session& session) : s(session), impl(*session.owner) {}

    void Run();

private:
    // What one wake takes over from the shared fields.
    struct Orders
    {
        std::deque<Packet> batch;
        bool wantKey = false;
        bool startRecord = false;
        bool stopRecord = false;
        int switchType = -1;
        std::string path;
        std::shared_ptr<ISoundSink> sink;
    };

    bool TakeOrders(std::unique_lock<std::mutex>& lock, Orders& orders);
    void ApplyOrders(Orders& orders);
    void StopRecording(const std::deque<Packet>& batch, std::unique_lock<std::mutex>& lock);
    void SignalRecordDone(std::unique_lock<std::mutex>& lock);
    void HandOver(const std::deque<Packet>& batch, const std::shared_ptr<ISoundSink>& sink);
    void WatchStream(int64_t now, int lostMs, int retryMs);
    void Reconnect(int retryMs);
    void CheckRoom(int64_t now);
    void PlanWait(int lostMs);
    void WritePacket(const Packet& p);
    void FinishRecord(bool diskFull);

    Session& s;
    CBasePreview::Impl& impl;
    CVideoDecoder video;
    CAudioDecoder audio;
    CMp4Writer writer;
    std::string writerPath;
    // True from a start order until FinishRecord. The writer may still be closed meanwhile, as it
    // opens with the first picture.
    bool writerWanted = false;
    int64_t lastPacketMs = 0;
    int64_t nextRetryMs = 0;
    int64_t nextSpaceCheckMs = 0;
    bool lost = false;
    // Until the next check is due; packets and orders wake the thread at
    // once. Not a short fixed tick: with 80 windows that woke the threads
    // twice a picture for nothing.
    int64_t waitMs = 20;
};

// Each round takes the orders under the lock, then works unlocked, so the callback can go on
// queueing during a slow decode or disk write.
void SessionWorker::Run()
{
    // Without the media libraries no picture can be shown: the window is told
    // at once, whether or not the device's packets come.
    if (!video.OpenH264() && Told(kErrDecoder) == kErrMediaLibs)
        impl.Notify(StreamLost, s.cameraID, std::string(), kMediaErrorKind, kErrMediaLibs);
    audio.OpenAdts();
    lastPacketMs = Base::TimeUtil::SteadyMs();
    std::unique_lock<std::mutex> lock(s.mutex);
    while (true) {
        Orders orders;
        if (!TakeOrders(lock, orders))
            break;
        lock.unlock();
        ApplyOrders(orders);
        if (orders.stopRecord)
            StopRecording(orders.batch, lock);
        // After a stop order the same batch passes here again to be decoded. It is not written
        // twice, because FinishRecord has cleared writerWanted.
        HandOver(orders.batch, orders.sink);
        const int64_t now = Base::TimeUtil::SteadyMs();
        int lostMs = 0;
        int retryMs = 0;
        Settings().Timing(lostMs, retryMs);
        WatchStream(now, lostMs, retryMs);
        CheckRoom(now);
        PlanWait(lostMs);
        lock.lock();
    }
    // TakeOrders returned false with the lock held. It is released to close the file, and
    // SignalRecordDone takes it again to free a StopRecord caller still waiting; the lock object
    // lets go at the end of the function.
    lock.unlock();
    FinishRecord(false);
    SignalRecordDone(lock);
}

// Waits for packets, an order or the next check; false once the session stops.
bool SessionWorker::TakeOrders(std::unique_lock<std::mutex>& lock, Orders& orders)
{
    // The timeout lets the timed checks run when no packet comes. askKey alone does not end the
    // wait, so a request made while the queue stays empty goes out at the next timeout, at most
    // 100 ms later.
    s.wake.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
        return s.stop || !s.queue.empty() || s.recordStart || s.recordStop || s.newStreamType >= 0;
    });
    if (s.stop)
        return false;
    // A swap takes the same short time for any queue length, so the callback is hardly held up.
    // Orders are reset as they are taken, so each is carried out once; the path and the sink are
    // copied and stay in place.
    orders.batch.swap(s.queue);
    orders.wantKey = s.askKey;
    s.askKey = false;
    orders.startRecord = s.recordStart;
    s.recordStart = false;
    orders.stopRecord = s.recordStop;
    s.recordStop = false;
    orders.switchType = s.newStreamType;
    s.newStreamType = -1;
    orders.path = s.recordPath;
    orders.sink = s.sink;
    return true;
}

// Runs before the batch is used: a start order taken in this wake already covers the batch's
// packets, and a switch can still discard them.
void SessionWorker::ApplyOrders(Orders& orders)
{
    if (orders.wantKey)
        VEX_StreamKeyFrame(s.handle);
    if (orders.startRecord && !writerWanted) {
        writerWanted = true;
        writerPath = orders.path;
    }
    // A switch to the kind already running is ignored, which avoids a needless gap in the picture.
    if (orders.switchType >= 0 && orders.switchType != s.streamType) {
        VEX_StreamStop(s.handle);
        const int h = VEX_StreamStart(s.loginID, s.channel, orders.switchType, &Session::OnPacket, &s);
        s.handle = h;
        // On success the waiting packets belong to the old stream and are discarded together with
        // the decoder's state. On failure streamType keeps its old value; no more packets come, so
        // WatchStream reports the loss and Reconnect asks for the old kind again.
        if (h >= 0) {
            s.streamType = orders.switchType;
            video.Reset();
            orders.batch.clear();
            if (writerWanted)
                FinishRecord(false); // another picture size: the file ends here
        }
    }
}

// The pictures that came before the stop belong to the file (a loaded
// machine may hand over a long batch at once). The stop's caller waits, so
// they are written before any is decoded.
void SessionWorker::StopRecording(const std::deque<Packet>& batch, std::unique_lock<std::mutex>& lock)
{
    for (const Packet& p : batch)
        WritePacket(p);
    FinishRecord(false);
    SignalRecordDone(lock);
    // SignalRecordDone came back with the lock held. HandOver must run without it, and Run locks
    // it again at the end of the round, which would throw on a lock already owned.
    lock.unlock();
}

// Leaves the lock held.
void SessionWorker::SignalRecordDone(std::unique_lock<std::mutex>& lock)
{
    lock.lock();
    s.recordDone = true;
    s.wake.notify_all();
}

// Into the file, the picture surface and the sound sink.
void SessionWorker::HandOver(const std::deque<Packet>& batch, const std::shared_ptr<ISoundSink>& sink)
{
    for (const Packet& p : batch) {
        // Taken at hand-over, not at arrival, so time spent on decoding a long batch does not
        // count as silence of the stream.
        lastPacketMs = Base::TimeUtil::SteadyMs();
        // Any packet, sound as well as picture, ends the lost state, and StreamBack is sent once
        // per loss.
        if (lost) {
            lost = false;
            impl.Notify(StreamBack, s.cameraID);
        }
        // Written before it is decoded, so a picture the decoder rejects can still reach the file.
        WritePacket(p);
        if (p.type == VEX_PACKET_VIDEO_H264) {
            // Kept as decoded: converted only if a paint shows it.
            video.DecodeFrames(p.data.data(), static_cast<int>(p.data.size()), p.pts,
                               [&](const CVideoFrame& frame, int64_t) {
                                   ++impl.decoded;
                                   impl.pictureTime = p.wallTime;
                                   impl.surface.Present(frame, p.stampNs);
                               });
        } else if (p.type == VEX_PACKET_AUDIO_AAC) {
            // The sink is the copy taken with the orders; holding it keeps it alive through the
            // batch even if CloseSound drops the session's own. Without a sink, sound is not
            // decoded at all.
            if (sink)
                audio.Decode(p.data.data(), static_cast<int>(p.data.size()),
                             [&](const int16_t* samples, int frames, int, int) { sink->Write(samples, frames); });
        }
    }
}

// The loss is announced once; later rounds only retry when nextRetryMs is reached. With lostMs
// 5000 and the last packet at 1000, the stream counts as lost from 6001 on.
void SessionWorker::WatchStream(int64_t now, int lostMs, int retryMs)
{
    if (!lost && now - lastPacketMs > lostMs) {
        lost = true;
        nextRetryMs = now + retryMs;
        impl.Notify(StreamLost, s.cameraID, std::string(), kMediaErrorKind, Told(kErrStreamLost));
    } else if (lost && now >= nextRetryMs) {
        Reconnect(retryMs);
    }
}

// Asks the device again, with the login it has now.
void SessionWorker::Reconnect(int retryMs)
{
    // The old stream is ended first and the handle set to -1, so a failed source lookup leaves no
    // ended stream's handle behind.
    VEX_StreamStop(s.handle);
    s.handle = -1;
    int login = s.loginID;
    int ch = s.channel;
    unsigned int id = s.cameraID;
    Base::Error::ErrorCode error(kMediaErrorKind, Told(kErrStreamLost));
    // Only the login is taken over, since it may have changed when the device logged in again.
    // Channel and camera id stay those of the start.
    if (impl.GetSource(login, ch, id)) {
        s.loginID = login;
        const int h = VEX_StreamStart(s.loginID, s.channel, s.streamType, &Session::OnPacket, &s);
        if (h < 0)
            error = Base::Error::ErrorCode(1, static_cast<int>(VEX_GetLastError()));
        s.handle = h;
    } else {
        error = Base::Error::GetLastError();
    }
    video.Reset();
    // The new stream has the whole retry time for its first picture,
    // however long the device took to answer.
    nextRetryMs = Base::TimeUtil::SteadyMs() + retryMs;
    // Sent even when the stream could be started, then with the stream-lost code: only a packet in
    // HandOver proves it is back. Otherwise it carries the device's or the source's own error.
    impl.Notify(StreamStillLost, s.cameraID, std::string(), error.kind, error.code);
}

// Looks at the disk at most once a second while a recording is wanted. The first look comes at
// once, as nextSpaceCheckMs starts at 0.
void SessionWorker::CheckRoom(int64_t now)
{
    if (!writerWanted || now < nextSpaceCheckMs)
        return;
    nextSpaceCheckMs = now + 1000;
    // Cut just after the last slash: "/v/7_a.mp4" gives "/v/".
    const std::string folder = writerPath.substr(0, writerPath.rfind('/') + 1);
    if (!HasRoom(folder))
        FinishRecord(true);
}

void SessionWorker::PlanWait(int lostMs)
{
    // The extra 1 matches the strict comparison in WatchStream: with the last packet at 1000 and
    // lostMs 5000, the check is due at 6001, the first moment it succeeds. At 5970 that gives a
    // wait of 31 ms.
    int64_t due = lost ? nextRetryMs : lastPacketMs + lostMs + 1;
    if (writerWanted)
        due = std::min(due, nextSpaceCheckMs);
    // At most 100 ms: timings changed meanwhile take effect soon.
    waitMs = std::clamp<int64_t>(due - Base::TimeUtil::SteadyMs(), 1, 100);
}

// Into the file being recorded, if any.
void SessionWorker::WritePacket(const Packet& p)
{
    if (!writerWanted)
        return;
    if (p.type == VEX_PACKET_VIDEO_H264) {
        // The file is opened by the first picture, because only then is its size known. Sound that
        // comes earlier is left out.
        if (!writer.IsOpen())
            writer.Open(writerPath, Base::TimeUtil::Now(), s.hasAudio, p.width, p.height);
        // A failed write ends the recording, and with writerWanted cleared the following packets
        // are skipped instead of failing one by one.
        if (!writer.WriteVideo(p.data.data(), static_cast<int>(p.data.size()), p.key, p.pts))
            FinishRecord(writer.FailureCode() == kErrDiskFull);
    } else if (p.type == VEX_PACKET_AUDIO_AAC) {
        if (writer.IsOpen() && !writer.WriteAudio(p.data.data(), static_cast<int>(p.data.size()), p.pts))
            FinishRecord(writer.FailureCode() == kErrDiskFull);
    }
}

// Ends the file; 5 first when the room ran out, 4 only for a file with pictures.
// Both say with value1 1 that the room ended a file with pictures early.
void SessionWorker::FinishRecord(bool diskFull)
{
    // Makes repeated calls harmless: a stop order, a full disk, a stream switch and the end of the
    // session may each come here for the same recording, but its notices are sent once.
    if (!writerWanted)
        return;
    writerWanted = false;
    // The first picture's time and the failure code are read before Close, while they still
    // describe this recording.
    const bool hadPictures = writer.FirstPtsMs() >= 0;
    diskFull = diskFull || writer.FailureCode() == kErrDiskFull;
    writer.Close();
    // Cleared before the notices go out, so an observer that reacts by calling IsRecord already
    // sees the recording ended.
    impl.recording = false;
    if (diskFull)
        impl.Notify(RecordRoomShort, s.cameraID, std::string(), hadPictures ? 1 : 0);
    impl.Notify(RecordStopped, s.cameraID);
    if (hadPictures)
        impl.Notify(RecordFileFinished, s.cameraID, writerPath, diskFull ? 1 : 0);
    else
        std::remove(writerPath.c_str());
}

} // namespace

void Session::Run() { SessionWorker(*this).Run(); }

CBasePreview::CBasePreview() : m_impl(std::make_unique<Impl>()) { m_impl->self = this; }

CBasePreview::~CBasePreview()
{
    // Derived hooks are gone by now; the session only uses them on retries,
    // and the derived destructor has stopped it.
    StopPreview();
}

bool CBasePreview::RegisterObserver(CPreviewObserver* observer)
{
    return m_impl->observers->RegisterFor(kEngine, observer);
}

bool CBasePreview::SyncUnregisterObserver(CPreviewObserver* observer)
{
    return m_impl->observers->SyncUnregisterFor(kEngine, observer);
}

// Each step that can fail comes before the session is published, so a false return leaves no
// preview running. The earlier preview has ended by then, even if the new one fails.
bool CBasePreview::StartPreview(WindowHandle window, StreamType type)
{
    if (!Control::Enter(kEngine, "StartPreview", type))
        return false;
    if (IsPreview())
        StopPreview();
    auto session = std::make_unique<Session>();
    session->owner = m_impl.get();
    if (!GetStreamSource(session->loginID, session->channel, session->cameraID))
        return false;
    VEX_CHANNEL_MEDIA media{};
    if (!VEX_GetChannelMedia(session->loginID, session->channel, &media))
        return FailDevice();
    session->hasAudio = media.byHasAudio != 0;
    if (!m_impl->surface.Bind(window))
        return false;
    int handle = VEX_StreamStart(session->loginID, session->channel, type, &Session::OnPacket, session.get());
    // Only kinds beyond the sub stream fall back, and only when the device rejects the parameter.
    // Other refusals, such as a lost login, are reported as they are.
    if (handle < 0 && type > VEX_STREAM_SUB && VEX_GetLastError() == VEX_PARAMETER_ERROR) {
        // A stream kind the device does not have: its main stream.
        type = VEX_STREAM_MAIN;
        handle = VEX_StreamStart(session->loginID, session->channel, type, &Session::OnPacket, session.get());
    }
    if (handle < 0) {
        FailDevice();
        m_impl->surface.Unbind();
        return false;
    }
    // Packets may already be arriving here; they wait in the queue until the worker starts. The
    // handle and the stream kind must be set before that, since the worker uses both.
    session->handle = handle;
    session->streamType = type;
    m_impl->decoded = 0;
    m_impl->pictureTime = -1;
    m_impl->surface.Clear();
    const unsigned int cameraID = session->cameraID;
    Session* s = session.get();
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Moving the unique_ptr leaves the Session at the same address, so the callback's user
        // pointer and s stay valid.
        m_impl->session = std::move(session);
    }
    s->worker = std::thread(&Session::Run, s);
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // The CPU-time clock of the worker thread. It is valid only while that thread exists, so
        // StopPreview clears the flag under the same mutex before joining.
        m_impl->hasWorkerClock = pthread_getcpuclockid(s->worker.native_handle(), &m_impl->workerClock) == 0;
    }
    m_impl->Notify(PreviewStarted, cameraID);
    return true;
}

bool CBasePreview::StopPreview()
{
    std::unique_ptr<Session> session;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Whoever takes the session out of Impl ends it; a second call finds null and returns
        // true. The join below then runs without that mutex, so other calls are not held up by it.
        session = std::move(m_impl->session);
        m_impl->hasWorkerClock = false;
    }
    if (!session)
        return true;
    Control::Enter(kEngine, "StopPreview");
    const bool soundWasOpen = m_impl->soundOpen.exchange(false);
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        session->stop = true;
        session->sink.reset();
    }
    session->wake.notify_all();
    // The worker must be gone before the stream is stopped, because Reconnect or a switch could
    // still replace the handle. The session itself is freed only on return, after the callback's
    // stream has ended.
    session->worker.join(); // ends a recording (3, 4)
    VEX_StreamStop(session->handle);
    m_impl->surface.Unbind();
    m_impl->recording = false;
    if (soundWasOpen)
        m_impl->Notify(SoundClosed, session->cameraID);
    m_impl->Notify(PreviewStopped, session->cameraID);
    return true;
}

// Stays true while the stream is lost, since the session goes on retrying.
bool CBasePreview::IsPreview() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->session != nullptr;
}

// Only leaves the order, so true does not mean the device has accepted the kind. Of several calls
// before the worker wakes, the last one counts.
bool CBasePreview::SetStreamType(StreamType type)
{
    if (!Control::Enter(kEngine, "SetStreamType", type))
        return false;
    if (type < 0)
        return Fail(kErrParameter);
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (!m_impl->session)
        return true; // taken at the next start
    {
        std::lock_guard<std::mutex> sessionLock(m_impl->session->mutex);
        m_impl->session->newStreamType = type;
    }
    m_impl->session->wake.notify_all();
    return true;
}

// Returns before any file exists; the worker creates it with the first picture. Holding the mutex
// in Impl keeps StopPreview from taking the session away meanwhile.
bool CBasePreview::StartRecord()
{
    if (!Control::Enter(kEngine, "StartRecord"))
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Session* s = m_impl->session.get();
    if (!s)
        return Fail(kErrOrder);
    if (m_impl->recording)
        return true;
    const std::string folder = VideoFolder(GetSystemManager());
    if (const int error = PrepareSaveFolder(folder))
        return Fail(error);
    // Ids and times only: a camera name may hold anything.
    const std::string stem =
        folder + std::to_string(s->cameraID) + "_" + Base::TimeUtil::TimeT2StrShortDatetime(Base::TimeUtil::Now());
    std::string path = stem + ".mp4";
    // Two recordings begun in the same second would share a name: if "a.mp4" exists, "a-2.mp4" is
    // tried, then "a-3.mp4".
    for (int n = 2; QFile::exists(QString::fromLocal8Bit(path.c_str())); ++n)
        path = stem + "-" + std::to_string(n) + ".mp4";
    {
        std::lock_guard<std::mutex> sessionLock(s->mutex);
        s->recordPath = path;
        s->recordStart = true;
        s->recordDone = false;
        s->askKey = true; // the file starts at the next key frame
    }
    s->wake.notify_all();
    m_impl->recording = true;
    m_impl->Notify(RecordStarted, s->cameraID);
    return true;
}

bool CBasePreview::StopRecord()
{
    Control::Enter(kEngine, "StopRecord");
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Session* s = m_impl->session.get();
    if (!s || !m_impl->recording)
        return true;
    std::unique_lock<std::mutex> sessionLock(s->mutex);
    s->recordStop = true;
    s->recordDone = false;
    s->wake.notify_all();
    // The wait releases the session's mutex, without which the worker could not take the order. It
    // gives up after ten seconds, so a stuck disk does not block the caller for good, and true is
    // returned in that case too.
    s->wake.wait_for(sessionLock, std::chrono::seconds(10), [&] { return s->recordDone; });
    return true;
}

bool CBasePreview::IsRecord() const { return m_impl->recording; }

bool CBasePreview::OpenSound()
{
    if (!Control::Enter(kEngine, "OpenSound"))
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Session* s = m_impl->session.get();
    if (!s)
        return Fail(kErrOrder);
    if (m_impl->soundOpen)
        return true;
    // Asked of the device once, in StartPreview, so a camera without sound is refused before a
    // sound device is opened.
    if (!s->hasAudio)
        return Fail(kErrNoSound);
    std::shared_ptr<ISoundSink> sink = Control::CreateSoundSink(16000, 1);
    if (!sink)
        return Fail(kErrNoSoundDevice);
    {
        std::lock_guard<std::mutex> sessionLock(s->mutex);
        s->sink = std::move(sink);
    }
    m_impl->soundOpen = true;
    m_impl->Notify(SoundOpened, s->cameraID);
    return true;
}

bool CBasePreview::CloseSound()
{
    Control::Enter(kEngine, "CloseSound");
    // Declared before the lock so that it is destroyed after it: if this is the last reference,
    // the sound device closes with neither mutex held.
    std::shared_ptr<ISoundSink> sink;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Session* s = m_impl->session.get();
    if (!s || !m_impl->soundOpen)
        return true;
    {
        std::lock_guard<std::mutex> sessionLock(s->mutex);
        sink = std::move(s->sink);
    }
    m_impl->soundOpen = false;
    m_impl->Notify(SoundClosed, s->cameraID);
    return true;
}

bool CBasePreview::IsOpenSound() const { return m_impl->soundOpen; }

// Saves the picture the surface holds, so it works on a lost stream too, as long as one has been
// shown.
bool CBasePreview::Snapshot()
{
    if (!Control::Enter(kEngine, "Snapshot"))
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Session* s = m_impl->session.get();
    if (!s)
        return Fail(kErrOrder);
    const QImage picture = m_impl->surface.LastPicture();
    if (picture.isNull())
        return Fail(kErrNoPicture);
    const std::string folder = PictureFolder(GetSystemManager());
    if (folder.empty())
        return Fail(kErrWriteFile);
    const int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() %
        1000;
    // The milliseconds keep snapshots within one second apart; 42 becomes "042", so the names also
    // sort by time.
    char tail[8];
    std::snprintf(tail, sizeof tail, "%03d", static_cast<int>(ms));
    const std::string path = folder + std::to_string(s->cameraID) + "_" +
                             Base::TimeUtil::TimeT2StrShortDatetime(Base::TimeUtil::Now()) + tail + ".jpg";
    if (!SaveJpeg(picture, path))
        return false;
    // Set only after a successful save, so the path from GetLastSnapshotPath never names a failed
    // attempt.
    m_impl->lastSnapshot = path;
    return true;
}

std::string CBasePreview::GetLastSnapshotPath() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->lastSnapshot;
}

bool CBasePreview::RegisterDrawFun(DrawFun fun, long user)
{
    if (!Control::Enter(kEngine, "RegisterDrawFun"))
        return false;
    if (!IsPreview())
        return Fail(kErrOrder);
    m_impl->surface.SetDrawFun(fun, user);
    return true;
}

bool CBasePreview::SetDisplayRegion(float left, float top, float right, float bottom)
{
    if (!Control::Enter(kEngine, "SetDisplayRegion"))
        return false;
    return m_impl->surface.SetDisplayRegion(left, top, right, bottom);
}

bool CBasePreview::RefreshPlay()
{
    if (!Control::Enter(kEngine, "RefreshPlay"))
        return false;
    // Fail records the error and yields false, so the expression is true on success and otherwise
    // leaves the reason for GetLastError.
    return m_impl->surface.Refresh() || Fail(kErrNoPicture);
}

void CBasePreview::Display(bool on)
{
    Control::Enter(kEngine, "Display", on ? 1 : 0);
    m_impl->surface.Display(on);
}

bool CBasePreview::GetPictureSize(unsigned int& width, unsigned int& height)
{
    if (!Control::Enter(kEngine, "GetPictureSize"))
        return false;
    return m_impl->surface.LastPictureSize(width, height) || Fail(kErrNoPicture);
}

CPreviewICamera::CPreviewICamera() = default;

// The preview has to end here, not just in the base destructor: a worker still retrying would call
// GetStreamSource on a derived part already destroyed.
CPreviewICamera::~CPreviewICamera() { StopPreview(); }

// Stores the pointer without taking ownership, so the camera must stay alive while it is bound. It
// is atomic because the worker reads it on retries.
bool CPreviewICamera::SetParam(orka6300::ICamera* camera)
{
    m_camera = camera;
    return true;
}

orka6300::ICamera* CPreviewICamera::GetPreviewCamera() const { return m_camera; }

bool CPreviewICamera::GetStreamSource(int& loginID, int& channel, unsigned int& cameraID) const
{
    // Loaded once, so the null check and the calls below concern the same camera even if SetParam
    // runs meanwhile. A negative id is refused, as it would turn into a huge unsigned one.
    orka6300::ICamera* camera = m_camera;
    if (!camera || camera->GetID() < 0)
        return Fail(kErrNoCamera);
    loginID = camera->GetLoginID();
    channel = camera->GetChannelNo();
    cameraID = static_cast<unsigned int>(camera->GetID());
    return true;
}

} // namespace PreviewLogical
