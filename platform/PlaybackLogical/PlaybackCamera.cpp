/*
 * Drives a file player over a camera's sorted list of record files and reports each change to
 * observers as a numbered notice. SetParams must come first: it binds the window and copies the
 * files. A start call then picks the file and second to begin at, and hooks on the player open
 * files, move to the neighbouring one and report the end or a failure. The file list, login and
 * camera are guarded by the Impl mutex, which Notify also takes, so notices go out with that mutex
 * released. Clips are cut from the record files when the clip stops, not captured while playing.
 */
#include "PlaybackLogical/BasePlayback.h"

#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "MediaCore/Decoders.h"
#include "MediaCore/EngineControl.h"
#include "MediaCore/MediaError.h"
#include "MediaCore/MediaFile.h"
#include "MediaCore/Mp4Writer.h"
#include "MediaCore/SavedPaths.h"
#include "PlaybackLogical/PlaybackImpl.h"
#include "PlaybackLogical/PlaybackLogical.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "PlaybackLogical/VexTime.h"
#include "VexNetSDK/VexMedia.h"
#include "logical/Delegate/GroupInterfaces.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>

using namespace MediaCore;

namespace PlaybackLogical {

namespace {

constexpr const char* kEngine = PlaybackSim::kEngine;

// Shared by all playback objects of the process and atomic, so objects built on different threads
// still get different ports.
std::atomic<long> g_nextPort{1};

// Maps the handle of a running playback to its login (first) and channel (second). Handles count
// up from 0 and are not reused after removal, so an old handle finds nothing instead of another
// playback's target.
struct StreamRegistry
{
    std::mutex mutex;
    std::map<int, std::pair<int, int>> targets;
    int next = 0;
};

StreamRegistry& Streams()
{
    static StreamRegistry registry;
    return registry;
}

int AddStream(int loginID, int channel)
{
    StreamRegistry& r = Streams();
    std::lock_guard<std::mutex> lock(r.mutex);
    const int handle = r.next++;
    r.targets[handle] = {loginID, channel};
    return handle;
}

// Erasing an unknown handle does nothing, so callers may pass the -1 that stands for no stream.
void RemoveStream(int handle)
{
    StreamRegistry& r = Streams();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.targets.erase(handle);
}

} // namespace

// Leaves loginID and channel untouched when the handle is unknown or its playback has ended.
bool StreamTarget(int handle, int& loginID, int& channel)
{
    StreamRegistry& r = Streams();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.targets.find(handle);
    if (it == r.targets.end())
        return false;
    loginID = it->second.first;
    channel = it->second.second;
    return true;
}

// Fills the source with callbacks that ask the device for pieces on demand; nothing is read here
// beyond the record's description. The callbacks capture login and name by value because they
// outlive this call.
bool OpenRecord(int loginID, const std::string& name, MediaSource& source)
{
    VEX_RECORD_INFO info{};
    if (!VEX_RecordOpen(loginID, name.c_str(), &info))
        return FailDevice();
    auto pieces = std::make_shared<PieceSource>();
    pieces->pieceMs = info.dwPieceMs;
    pieces->beginTime = FromVexTime(info.struStartTime);
    const int64_t length = info.dwLengthMs;
    if (info.byRecording) {
        // The file grows while it is recorded.
        pieces->lengthMs = [loginID, name, length] {
            VEX_RECORD_INFO now{};
            // The length is asked for again at each call; if the device can't answer, the length
            // known at opening is used, so a lost connection doesn't make the record look empty.
            return VEX_RecordOpen(loginID, name.c_str(), &now) ? static_cast<int64_t>(now.dwLengthMs) : length;
        };
    } else {
        pieces->lengthMs = [length] { return length; };
    }
    pieces->piece = [loginID, name](int64_t piece, std::string& path) {
        std::vector<char> buffer(1024);
        while (!VEX_RecordPiece(loginID, name.c_str(), static_cast<unsigned int>(piece), buffer.data(),
                                static_cast<unsigned int>(buffer.size()))) {
            // Only a too small buffer is worth another try. The size goes from 1024 to 4096 and on
            // in steps of four; the check lets 1 MiB grow once more, so 4 MiB is the last attempt.
            if (VEX_GetLastError() != VEX_NOENOUGH_BUF || buffer.size() > (1u << 20))
                return FailDevice();
            buffer.resize(buffer.size() * 4);
        }
        path = buffer.data();
        return true;
    };
    source = MediaSource(std::move(pieces));
    return true;
}

// Stamps the current camera on the notice and posts it after the lock is released. The mutex is
// not recursive, so calling this while holding it would deadlock.
void CBasePlayback::Impl::Notify(PlaybackNotice notice)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        notice.camera = camera;
    }
    PostToObservers(observers, std::move(notice), &CPlaybackObserver::Update);
}

void CBasePlayback::Impl::Notify(int type, bool flag)
{
    PlaybackNotice notice;
    notice.type = type;
    notice.flag = flag;
    Notify(std::move(notice));
}

// The -1 for a stopped player matters to callers that need the shown time: they must read it
// before they stop the player.
int64_t CBasePlayback::Impl::OsdTime() const { return player.IsRunning() ? player.ShownTime() : -1; }

CBasePlayback::CBasePlayback() : m_impl(std::make_unique<Impl>()) { m_impl->port = g_nextPort++; }

CBasePlayback::~CBasePlayback() { StopPlayback(false); }

bool CBasePlayback::RegisterObserver(CPlaybackObserver* observer)
{
    return m_impl->observers->RegisterFor(kEngine, observer);
}

bool CBasePlayback::SyncUnregisterObserver(CPlaybackObserver* observer)
{
    return m_impl->observers->SyncUnregisterFor(kEngine, observer);
}

namespace {

// Where to begin: the file and the time (s) in it; false when no file holds t.
bool FindStart(const std::vector<std::unique_ptr<CPlaybackFile>>& files, int64_t t, bool reverse, int& index,
               int64_t& at)
{
    // Relies on the files being sorted by begin time, as SetParams leaves them. With files 100-200
    // and 300-400 and t = 250, forward play gives the second file at 300, and reverse play gives
    // the first file at 201.
    if (files.empty())
        return false;
    if (!reverse) {
        if (t == 0) {
            index = 0;
            at = files[0]->GetFileBegTime();
            return true;
        }
        // The first file ending after t is taken. When t lies in a gap before it, the maximum
        // moves the start to the file's beginning.
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i]->GetFileEndTime() > t) {
                index = static_cast<int>(i);
                at = std::max(t, files[i]->GetFileBegTime());
                return true;
            }
        return false;
    }
    // Counts down without the unsigned index wrapping: the test compares before the decrement, so
    // the body last runs with i = 0.
    for (size_t i = files.size(); i-- > 0;)
        if (files[i]->GetFileBegTime() < t) {
            index = static_cast<int>(i);
            at = std::min(t, files[i]->GetFileEndTime() + 1); // past its end: from the end
            return true;
        }
    return false;
}

// Opens file `index` of the playback (on the player's thread): the device's
// record file with the part the file list gives (a search may have cut the
// file to its span), and the time its recording began.
bool OpenListedFile(CBasePlayback::Impl& impl, int index, MediaSource& source, int64_t& recorded)
{
    std::string name;
    int64_t begin = 0;
    int64_t end = 0;
    int loginID = -1;
    {
        // Copies what is needed and lets go of the lock before the device is called, so a slow
        // answer doesn't block the other users of the mutex.
        std::lock_guard<std::mutex> lock(impl.mutex);
        if (index < 0 || index >= static_cast<int>(impl.files.size()))
            return Fail(kErrNoRecord);
        name = impl.files[index]->GetFileName();
        begin = impl.files[index]->GetFileBegTime();
        end = impl.files[index]->GetFileEndTime();
        loginID = impl.loginID;
    }
    if (!OpenRecord(loginID, name, source))
        return false;
    recorded = source.pieces->beginTime;
    // Turns listed seconds into offsets from the start of the recording. Recorded at 1000 and
    // listed as 1060 to 1120, the part runs from 60000 to 120000 ms. The limits keep the start
    // from going negative and the end from falling before the start.
    source.fromMs = std::max<int64_t>(0, begin - recorded) * 1000;
    source.toMs = std::max<int64_t>(source.fromMs, (end - recorded) * 1000);
    impl.recordedBegin = recorded;
    return true;
}

} // namespace

// Nothing here waits for the device: the first file opens on the player's
// thread, which then sends the started notice, or the error and stopped notices.
static bool StartPlay(CBasePlayback::Impl& impl, int64_t t, bool reverse)
{
    if (!impl.enabled)
        return Fail(kErrOrder);
    int index = 0;
    int64_t at = 0;
    int loginID = -1;
    {
        std::lock_guard<std::mutex> lock(impl.mutex);
        // The start is looked up before the running playback is stopped, so a time that no file
        // covers leaves that playback going.
        if (!FindStart(impl.files, t, reverse, index, at))
            return Fail(kErrNoRecord);
        loginID = impl.loginID;
    }
    // A running playback ends quietly: this one takes its place.
    impl.player.Stop();
    // The exchange takes the handle and clears it in one step, so the same handle isn't taken
    // twice.
    RemoveStream(impl.streamHandle.exchange(-1));
    impl.deviceFailed = false;
    impl.frameMode = false;
    impl.recordedBegin = -1; // known once the file is open
    CBasePlayback::Impl* self = &impl;
    CFilePlayer::Hooks hooks;
    hooks.next = [self](bool forward, MediaSource& next, int64_t& baseTime) {
        // Reverse play walks the list downwards. Running off either end returns false with
        // deviceFailed still unset, which the ended hook reports as complete (8).
        const int index = self->current + (forward ? 1 : -1);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            if (index < 0 || index >= static_cast<int>(self->files.size()))
                return false;
        }
        if (!OpenListedFile(*self, index, next, baseTime)) {
            // Lets the ended hook tell a file that would not open (9) from the plain end of the
            // list (8).
            self->deviceFailed = true;
            return false;
        }
        // Moves on only once the file is open, so after a failure the index still names the file
        // that played last.
        self->current = index;
        self->Notify(4);
        return true;
    };
    hooks.ended = [self](bool forward) {
        const bool wasReverse = !forward;
        self->sequence = false;
        self->reverse = false;
        self->Notify(self->deviceFailed ? 9 : 8, wasReverse);
    };
    hooks.picture = [self](const QImage& picture, int64_t) {
        if (self->otherOn)
            self->other.Present(picture, SteadyStampNs());
    };
    hooks.opened = [self, loginID, reverse] {
        // The handle is stored before the started notice goes out, so an observer that reacts to
        // the notice can already ask for it. Until then GetStreamHandle gives -1.
        self->streamHandle = AddStream(loginID, self->channel);
        self->Notify(reverse ? 2 : 1);
    };
    hooks.failed = [self, reverse] {
        // Read first, so that the later steps can't replace the error that made the opening fail.
        // The observer gets the error (23) before the stop (7).
        const Base::Error::ErrorCode error = Base::Error::GetLastError();
        self->sequence = false;
        self->reverse = false;
        self->current = -1;
        PlaybackNotice notice;
        notice.type = 23;
        notice.errorModule = error.kind;
        notice.errorCode = error.code;
        self->Notify(std::move(notice));
        self->Notify(7, reverse);
    };
    // Set before the player starts, because the open callback and the hooks run on its thread and
    // may change these values at once. Setting them afterwards could overwrite the reset made by
    // the failed hook.
    impl.current = index;
    impl.sequence = !reverse;
    impl.reverse = reverse;
    const auto open = [self, index, at](MediaSource& source, int64_t& baseTime, int64_t& startMs) {
        if (!OpenListedFile(*self, index, source, baseTime))
            return false;
        // The start is counted from the beginning of the recording, not of the listed part: at =
        // 1075 with a recording begun at 1000 gives 75000 ms.
        startMs = (at - baseTime) * 1000;
        return true;
    };
    if (!impl.player.StartOpening(open, &impl.surface, reverse, hooks)) {
        impl.sequence = false;
        impl.reverse = false;
        return false;
    }
    return true;
}

bool CBasePlayback::StartSequencePlayback(int64_t t, bool)
{
    if (!Control::Enter(kEngine, "StartSequencePlayback", t))
        return false;
    return StartPlay(*m_impl, t, false);
}

bool CBasePlayback::StartReversePlayback(int64_t t)
{
    if (!Control::Enter(kEngine, "StartReversePlayback", t))
        return false;
    return StartPlay(*m_impl, t, true);
}

bool CBasePlayback::SetPlaybackTime(int64_t t, bool)
{
    if (!Control::Enter(kEngine, "SetPlaybackTime", t))
        return false;
    // With nothing running there is no direction to keep, so the playback starts forward.
    if (!m_impl->player.IsRunning())
        return StartPlay(*m_impl, t, false);
    const int index = m_impl->current;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (index >= 0 && index < static_cast<int>(m_impl->files.size())) {
            const CPlaybackFile& file = *m_impl->files[index];
            const int64_t recorded = m_impl->recordedBegin;
            // Inside the current file a seek is enough. The end second itself doesn't count as
            // inside, and recordedBegin is -1 while the first file is still opening; both cases go
            // on to a full restart below.
            if (t >= file.GetFileBegTime() && t < file.GetFileEndTime() && recorded >= 0) {
                m_impl->player.Seek((t - recorded) * 1000);
                return true;
            }
        }
    }
    // Restarts in the direction that was playing, read before StartPlay stops the player.
    return StartPlay(*m_impl, t, m_impl->player.IsReverse());
}

bool CBasePlayback::SetPlaybackByFile(unsigned int fileID, bool)
{
    if (!Control::Enter(kEngine, "SetPlaybackByFile", fileID))
        return false;
    int64_t begin = -1;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Looks through the whole list without stopping at a match, so with a repeated ID the last
        // such file counts. A begin still at -1 means the ID was not found.
        for (const auto& f : m_impl->files)
            if (f->GetFileID() == fileID)
                begin = f->GetFileBegTime();
    }
    if (begin < 0)
        return Fail(kErrParameter);
    return StartPlay(*m_impl, begin, false);
}

bool CBasePlayback::StopPlayback(bool)
{
    // The result of Enter is not looked at, so stopping goes ahead even when a start call would be
    // refused. With nothing running it returns true and sends no notice.
    Control::Enter(kEngine, "StopPlayback");
    if (!m_impl->player.IsRunning())
        return true;
    // The clip must be finished while the player still runs, because StopClips takes the clip's
    // end from the shown time, which is -1 afterwards.
    if (m_impl->clipping)
        StopClips();
    // Sound and direction are noted before Stop, since the notices at the end depend on the state
    // that was playing.
    const bool soundWasOpen = m_impl->player.IsSoundOpen();
    const bool wasReverse = m_impl->player.IsReverse();
    m_impl->player.Stop();
    RemoveStream(m_impl->streamHandle.exchange(-1));
    m_impl->sequence = false;
    m_impl->reverse = false;
    m_impl->frameMode = false;
    m_impl->current = -1;
    if (soundWasOpen)
        m_impl->Notify(27);
    m_impl->Notify(7, wasReverse);
    return true;
}

bool CBasePlayback::Pause(bool pause)
{
    if (!Control::Enter(kEngine, "Pause", pause ? 1 : 0))
        return false;
    if (!m_impl->player.IsRunning())
        return Fail(kErrOrder);
    m_impl->player.Pause(pause);
    // Resuming also leaves single-picture mode; otherwise IsFrame would stay true while the
    // playback runs on.
    if (!pause)
        m_impl->frameMode = false;
    m_impl->Notify(pause ? 10 : 12);
    return true;
}

bool CBasePlayback::Fast()
{
    if (!Control::Enter(kEngine, "Fast"))
        return false;
    if (!m_impl->player.IsRunning())
        return Fail(kErrOrder);
    // Speed 3 is 8 times normal, the upper limit; a further step is refused with an error and no
    // notice, unlike SetSpeedTo, which clamps.
    if (m_impl->player.Speed() >= 3)
        return Fail(kErrParameter);
    m_impl->player.SetSpeed(m_impl->player.Speed() + 1);
    m_impl->Notify(13);
    return true;
}

bool CBasePlayback::Slow()
{
    if (!Control::Enter(kEngine, "Slow"))
        return false;
    if (!m_impl->player.IsRunning())
        return Fail(kErrOrder);
    // Mirrors Fast at the lower limit: speed -3 is one eighth of normal.
    if (m_impl->player.Speed() <= -3)
        return Fail(kErrParameter);
    m_impl->player.SetSpeed(m_impl->player.Speed() - 1);
    m_impl->Notify(13);
    return true;
}

bool CBasePlayback::Normal()
{
    if (!Control::Enter(kEngine, "Normal"))
        return false;
    if (!m_impl->player.IsRunning())
        return Fail(kErrOrder);
    // Taken before Pause(false) clears it, so the pause-cancelled notice (12) goes out only when
    // something was held, and ahead of the speed notice (13).
    const bool wasHeld = m_impl->player.IsPaused();
    m_impl->player.SetSpeed(0);
    m_impl->player.Pause(false);
    m_impl->frameMode = false;
    if (wasHeld)
        m_impl->Notify(12);
    m_impl->Notify(13);
    return true;
}

bool CBasePlayback::Frame()
{
    if (!Control::Enter(kEngine, "Frame"))
        return false;
    if (!m_impl->player.IsRunning())
        return Fail(kErrOrder);
    m_impl->player.Step();
    // Tells a stepped picture from an ordinary pause: IsPause is false and IsFrame true until
    // Pause(false), Normal, a new start or a stop clears it.
    m_impl->frameMode = true;
    m_impl->Notify(14);
    return true;
}

int CBasePlayback::SetSpeedTo(int speed)
{
    if (!Control::Enter(kEngine, "SetSpeedTo", speed))
        return GetPlaybackSpeed();
    // A request for 7 becomes 3. The speed is handed to the player even when nothing runs, but the
    // notice is sent only during playback; the returned value is the player's own speed.
    m_impl->player.SetSpeed(std::clamp(speed, -3, 3));
    if (m_impl->player.IsRunning())
        m_impl->Notify(13);
    return m_impl->player.Speed();
}

int CBasePlayback::GetPlaybackSpeed() const { return m_impl->player.Speed(); }

bool CBasePlayback::IsEnable() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->enabled;
}

bool CBasePlayback::IsSequencePlayback() const { return m_impl->sequence; }

bool CBasePlayback::IsReversePlayback() const { return m_impl->reverse; }

bool CBasePlayback::IsPause() const
{
    return m_impl->player.IsRunning() && m_impl->player.IsPaused() && !m_impl->frameMode;
}

bool CBasePlayback::IsFrame() const { return m_impl->player.IsRunning() && m_impl->frameMode; }

bool CBasePlayback::IsClips() const { return m_impl->clipping; }

bool CBasePlayback::IsOpenSound() const { return m_impl->player.IsSoundOpen(); }

int64_t CBasePlayback::GetOSDTime() const { return m_impl->OsdTime(); }

long CBasePlayback::GetPort() const { return m_impl->port; }

int CBasePlayback::GetStreamHandle() const { return m_impl->streamHandle; }

// The pointer belongs to the playback's file list. SetParams and DisableParams drop that list, so
// it must not be kept across them.
const CPlaybackFile* CBasePlayback::GetCurPlayFile() const
{
    const int index = m_impl->current;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (!m_impl->player.IsRunning() || index < 0 || index >= static_cast<int>(m_impl->files.size()))
        return nullptr;
    return m_impl->files[index].get();
}

bool CBasePlayback::GetPictureSize(unsigned int& width, unsigned int& height)
{
    if (!Control::Enter(kEngine, "GetPictureSize"))
        return false;
    // Fail records the code and returns false, so the whole expression is true on success and
    // false with the error set otherwise.
    return m_impl->surface.LastPictureSize(width, height) || Fail(kErrNoPicture);
}

unsigned short CBasePlayback::GetVolume() const { return m_impl->player.Volume(); }

bool CBasePlayback::Snapshot()
{
    if (!Control::Enter(kEngine, "Snapshot"))
        return false;
    if (!m_impl->player.IsRunning())
        return Fail(kErrOrder);
    // Takes the last picture from the surface, so a snapshot also works while paused. A playback
    // that has shown nothing yet gives a null image and kErrNoPicture.
    const QImage picture = m_impl->surface.LastPicture();
    if (picture.isNull())
        return Fail(kErrNoPicture);
    const std::string folder = PictureFolder(GetSystemManager());
    if (folder.empty())
        return Fail(kErrWriteFile);
    int cameraID = -1;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        cameraID = m_impl->camera.cameraID;
    }
    // The picture's own time names it; a count keeps pictures of one second apart.
    const std::string stem = folder + std::to_string(cameraID) + "_" +
                             Base::TimeUtil::TimeT2StrShortDatetime(m_impl->OsdTime()) + "_playback";
    std::string path = stem + ".jpg";
    // The first picture has no number; a second one with the same stem gets "-2", the third "-3".
    for (int n = 2; QFile::exists(QString::fromLocal8Bit(path.c_str())); ++n)
        path = stem + "-" + std::to_string(n) + ".jpg";
    if (!SaveJpeg(picture, path))
        return false;
    {
        // The lock ends with this block because Notify below takes the same mutex.
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->lastSnapshot = path;
    }
    PlaybackNotice notice;
    notice.type = 18;
    notice.fileName = path;
    m_impl->Notify(std::move(notice));
    return true;
}

std::string CBasePlayback::GetLastSnapshotPath() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->lastSnapshot;
}

// Only marks the beginning: it stores the shown time and makes sure the folder can be used, so a
// bad folder is reported now and not when the clip ends. A second call during a clip returns true
// and keeps the first start.
bool CBasePlayback::StartClips()
{
    if (!Control::Enter(kEngine, "StartClips"))
        return false;
    if (!m_impl->player.IsRunning())
        return Fail(kErrOrder);
    if (m_impl->clipping)
        return true;
    const std::string folder = VideoFolder(GetSystemManager());
    if (const int error = PrepareSaveFolder(folder))
        return Fail(error);
    m_impl->clipStart = m_impl->OsdTime();
    m_impl->clipping = true;
    PlaybackNotice notice;
    notice.type = 19;
    notice.beginTime = m_impl->clipStart;
    m_impl->Notify(std::move(notice));
    return true;
}

namespace {

// Copies [begin, end] of the record files into one MP4 (from the key frame at
// or before begin); false with the last error set.
bool WriteClip(int loginID, const std::vector<std::unique_ptr<CPlaybackFile>>& files, int64_t begin, int64_t end,
               const std::string& path)
{
    CMp4Writer writer;
    bool opened = false;
    for (const auto& f : files) {
        // Skips files outside the span. A file that ends exactly at begin is left out, while one
        // that begins exactly at end is kept, because the whole second of end belongs to the clip.
        if (f->GetFileEndTime() <= begin || f->GetFileBegTime() > end)
            continue;
        MediaSource local;
        if (!OpenRecord(loginID, f->GetFileName(), local))
            return false;
        CMediaFile file;
        if (!file.Open(local))
            return false;
        // Packet times count from the start of the recording; adding the base in ms puts the
        // packets of all files on one clock.
        const int64_t base = file.BeginTime() * 1000;
        if (begin * 1000 > base)
            file.Seek(begin * 1000 - base);
        MediaPacket packet;
        // Only the first file written has to wait for a video key frame. Once the writer is open,
        // later files are copied from their first packet read.
        bool started = opened;
        while (file.Read(packet)) {
            const int64_t at = base + packet.ptsMs;
            // The last second is included in full: with end = 1010, packets up to 1010999 ms are
            // written.
            if (at >= (end + 1) * 1000)
                break;
            if (!started && !(packet.video && packet.key))
                continue;
            if (!opened) {
                // Opened at the first usable packet, with the stream parameters of that file;
                // packets from later files go into the same streams.
                if (!writer.OpenFromStreams(path, at / 1000, file.VideoParameters(), file.AudioParameters()))
                    return false;
                opened = true;
            }
            started = true;
            if (!writer.WriteStreamPacket(packet.video, packet.data.data(), static_cast<int>(packet.data.size()),
                                          packet.key, at)) {
                // The code is fetched before Close, and a code of 0 is replaced by kErrWriteFile
                // so that the failure never goes out as error 0.
                const int code = writer.FailureCode();
                writer.Close();
                return Fail(code ? code : kErrWriteFile);
            }
        }
    }
    if (!opened)
        return Fail(kErrNoRecord);
    return writer.Close() || Fail(kErrWriteFile);
}

} // namespace

bool CBasePlayback::StopClips()
{
    Control::Enter(kEngine, "StopClips");
    // The exchange lets just one caller finish the clip; another call finds false and returns true
    // without writing.
    if (!m_impl->clipping.exchange(false))
        return true;
    const int64_t now = m_impl->OsdTime();
    // In reverse play the shown time runs backwards, so a clip started at 500 and stopped at 440
    // covers 440 to 500.
    const int64_t begin = std::min<int64_t>(m_impl->clipStart, now);
    const int64_t end = std::max<int64_t>(m_impl->clipStart, now);
    m_impl->Notify(20);
    std::vector<std::unique_ptr<CPlaybackFile>> files;
    int loginID = -1;
    int cameraID = -1;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Clones the list so that the long copying below runs without the lock and doesn't depend
        // on the list staying as it is.
        for (const auto& f : m_impl->files)
            files.push_back(f->Clone());
        loginID = m_impl->loginID;
        cameraID = m_impl->camera.cameraID;
    }
    const std::string folder = VideoFolder(GetSystemManager());
    const std::string stem = folder + std::to_string(cameraID) + "_" + Base::TimeUtil::TimeT2StrShortDatetime(begin) +
                             "_" + Base::TimeUtil::TimeT2StrShortDatetime(end);
    std::string path = stem + ".mp4";
    for (int n = 2; QFile::exists(QString::fromLocal8Bit(path.c_str())); ++n)
        path = stem + "-" + std::to_string(n) + ".mp4";
    // Cuts the four characters of ".mp4", so the picture shares the clip's number: "-2.mp4" goes
    // with "-2.jpg".
    const std::string picture = path.substr(0, path.size() - 4) + ".jpg";
    bool ok = begin >= 0 && WriteClip(loginID, files, begin, end, path);
    if (ok) {
        // The clip's first picture beside it.
        CMediaFile clip;
        // Reads back the finished file, which WriteClip has already closed, so a clip that can't
        // be opened counts as failed.
        ok = clip.Open(path);
        QImage first;
        if (ok) {
            CVideoDecoder decoder;
            decoder.Open(clip.VideoParameters());
            MediaPacket packet;
            const auto keep = [&](const QImage& p, int64_t) {
                if (first.isNull())
                    first = p;
            };
            while (first.isNull() && clip.Read(packet))
                if (packet.video)
                    decoder.Decode(packet.data.data(), static_cast<int>(packet.data.size()), packet.ptsMs, keep);
            // A decoder may hold pictures back until it is flushed, so a very short clip can yield
            // its first picture only here. When one was already found, keep ignores the rest.
            decoder.Flush(keep);
            ok = SaveJpeg(first, picture);
        }
    }
    PlaybackNotice notice;
    if (!ok) {
        // The error is saved before the clean-up. Both files are removed, so a failed clip leaves
        // no half-written pair; removing one that was never made does no harm.
        const Base::Error::ErrorCode error = Base::Error::GetLastError();
        std::remove(path.c_str());
        std::remove(picture.c_str());
        notice.type = 23;
        notice.errorModule = error.kind;
        notice.errorCode = error.code;
        m_impl->Notify(std::move(notice));
        return false;
    }
    notice.type = 21;
    notice.fileName = path;
    notice.text = picture;
    notice.beginTime = begin;
    notice.endTime = end;
    m_impl->Notify(std::move(notice));
    return true;
}

bool CBasePlayback::OpenSound()
{
    if (!Control::Enter(kEngine, "OpenSound"))
        return false;
    if (!m_impl->player.IsRunning())
        return Fail(kErrOrder);
    // Sound that is already open counts as success and sends no second notice.
    if (m_impl->player.IsSoundOpen())
        return true;
    if (!m_impl->player.OpenSound())
        return false;
    m_impl->Notify(26);
    return true;
}

bool CBasePlayback::CloseSound()
{
    Control::Enter(kEngine, "CloseSound");
    if (!m_impl->player.IsSoundOpen())
        return true;
    m_impl->player.CloseSound();
    m_impl->Notify(27);
    return true;
}

bool CBasePlayback::SetVolume(unsigned short volume)
{
    if (!Control::Enter(kEngine, "SetVolume", volume))
        return false;
    m_impl->player.SetVolume(volume);
    m_impl->Notify(28);
    return true;
}

bool CBasePlayback::RefreshPlay()
{
    if (!Control::Enter(kEngine, "RefreshPlay"))
        return false;
    return m_impl->surface.Refresh() || Fail(kErrNoPicture);
}

bool CBasePlayback::SetDisplayRegion(float left, float top, float right, float bottom)
{
    if (!Control::Enter(kEngine, "SetDisplayRegion"))
        return false;
    return m_impl->surface.SetDisplayRegion(left, top, right, bottom);
}

bool CBasePlayback::RegisterDrawFun(DrawFun fun, long user)
{
    if (!Control::Enter(kEngine, "RegisterDrawFun"))
        return false;
    m_impl->surface.SetDrawFun(fun, user);
    return true;
}

bool CBasePlayback::DisplayOnAnotherWindow(WindowHandle window, bool flag)
{
    if (!Control::Enter(kEngine, "DisplayOnAnotherWindow", flag ? 1 : 0))
        return false;
    if (!flag) {
        // Cleared before the window is unbound so that the picture hook stops presenting to it;
        // when switching on, the flag is set only after Bind has worked.
        m_impl->otherOn = false;
        m_impl->other.Unbind();
        return true;
    }
    if (window == 0)
        return Fail(kErrParameter);
    if (!m_impl->other.Bind(window))
        return false;
    m_impl->otherOn = true;
    return true;
}

CPlaybackCamera::CPlaybackCamera() = default;

CPlaybackCamera::~CPlaybackCamera()
{
    // Stops the player before the surfaces it draws on are unbound.
    StopPlayback(false);
    m_impl->surface.Unbind();
    m_impl->other.Unbind();
}

bool CPlaybackCamera::SetParams(WindowHandle window, const orka6300::ICamera* camera,
                                const std::vector<CPlaybackFile*>& files)
{
    if (!Control::Enter(kEngine, "SetParams"))
        return false;
    // Checked before anything is stopped, so a wrong camera leaves the running playback and its
    // settings as they were.
    if (!camera || camera->GetID() < 0)
        return Fail(kErrNoCamera);
    // Must come before the list is replaced: the player's hooks use current as an index into it.
    StopPlayback(false);
    if (!m_impl->surface.Bind(window))
        return false;
    std::vector<std::unique_ptr<CPlaybackFile>> copies;
    for (const CPlaybackFile* f : files)
        if (f && f->GetFileKind() == CPlaybackFile::KIND_RECORD)
            copies.push_back(f->Clone());
    // FindStart and the next hook take the list order as the time order, so the caller may pass
    // the files in any order.
    std::sort(copies.begin(), copies.end(),
              [](const std::unique_ptr<CPlaybackFile>& a, const std::unique_ptr<CPlaybackFile>& b) {
                  return a->GetFileBegTime() < b->GetFileBegTime();
              });
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->enabled = true;
    m_impl->loginID = camera->GetLoginID();
    m_impl->channel = camera->GetChannelNo();
    m_impl->camera = camera->GetCameraInfo();
    m_impl->files = std::move(copies);
    return true;
}

bool CPlaybackCamera::DisableParams()
{
    Control::Enter(kEngine, "DisableParams");
    // Stops while the camera is still set, because Notify copies it into the stop notice, and
    // before the lock below, which Notify needs too.
    StopPlayback(false);
    m_impl->surface.Unbind();
    m_impl->other.Unbind();
    m_impl->otherOn = false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // From here StartPlay fails with kErrOrder until SetParams is called again.
    m_impl->enabled = false;
    m_impl->loginID = -1;
    m_impl->camera = orka6300::CameraStruct();
    m_impl->files.clear();
    return true;
}

} // namespace PlaybackLogical
