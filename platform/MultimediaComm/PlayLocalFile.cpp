/*
 * Plays a local file by steering a file player that presents its pictures on a video surface, both
 * held in the Impl. Control methods first pass Control::Enter, which can make them fail, then
 * check that a file is playing where they need one, act on the player and post the new state to
 * the observers. StartPlay must succeed before pausing, stepping, seeking, speed changes or
 * snapshots are accepted. The frameMode flag, kept here and not in the player, tells stepping from
 * a plain pause.
 */
#include "MultimediaComm/PlayLocalFile.h"

#include "MediaCore/Decoders.h"
#include "MediaCore/EngineControl.h"
#include "MediaCore/FilePlayer.h"
#include "MediaCore/MediaError.h"
#include "MediaCore/MediaFile.h"
#include "MediaCore/Notices.h"
#include "MediaCore/VideoSurface.h"
#include "MultimediaComm/LocalFileSim.h"
#include "MultimediaComm/PlayLocalFileImpl.h"

#include <algorithm>

using namespace MediaCore;

namespace MultimediaComm {

namespace {
constexpr const char* kEngine = LocalFileSim::kEngine;
}

void CPlayLocalFile::Impl::Notify(StateType state)
{
    // The task captures the observers pointer and the state by value and not this, so delivering
    // it reads no member of the Impl.
    PostNotice([list = observers, state] {
        list->Deliver([state](CPlayLocalFileObserver* o) { o->NotifyPlayState(state); });
    });
}

CPlayLocalFile::CPlayLocalFile() : m_impl(std::make_unique<Impl>()) {}

CPlayLocalFile::~CPlayLocalFile()
{
    // The player stops first, because it presents to the surface and its end hook holds a plain
    // pointer to the Impl. No stop notice is posted.
    m_impl->player.Stop();
    m_impl->surface.Unbind();
}

bool CPlayLocalFile::RegisterObserver(CPlayLocalFileObserver* observer)
{
    return m_impl->observers->RegisterFor(kEngine, observer);
}

bool CPlayLocalFile::AsyncUnregisterObserver(CPlayLocalFileObserver* observer)
{
    return m_impl->observers->SyncUnregisterFor(kEngine, observer);
}

bool CPlayLocalFile::StartPlay(const std::string& path, WindowHandle window)
{
    if (!Control::Enter(kEngine, "StartPlay"))
        return false;
    if (path.empty())
        return Fail(kErrParameter);
    // An empty path has been refused by now, so it leaves the current play alone. From here on the
    // old play is gone, even if the new one fails, and no stop notice is sent for it.
    m_impl->player.Stop();
    m_impl->surface.Unbind();
    m_impl->surface.Clear();
    // Bound before the player starts, so that the first picture already has its window.
    if (!m_impl->surface.Bind(window))
        return false;
    Impl* impl = m_impl.get();
    FilePlayerHooks hooks;
    // The plain pointer is enough because the destructor stops the player before the Impl is
    // destroyed.
    hooks.ended = [impl](bool) { impl->Notify(PLAY_STATE_END); };
    if (!m_impl->player.Start(path, 0, &m_impl->surface, 0, false, hooks)) {
        m_impl->surface.Unbind();
        return false;
    }
    // The choice made by ThrowBFrame outlives a play, so it is applied again to each new one.
    m_impl->player.SkipBFrames(m_impl->skipB > 0);
    m_impl->path = path;
    m_impl->frameMode = false;
    m_impl->Notify(PLAY_STATE_START);
    return true;
}

bool CPlayLocalFile::StopPlay()
{
    // The result is ignored on purpose: stopping goes ahead whatever Enter answers.
    Control::Enter(kEngine, "StopPlay");
    // Read before Stop, so that stopping an idle player succeeds without a notice.
    const bool wasPlaying = m_impl->player.IsRunning();
    m_impl->player.Stop();
    m_impl->surface.Unbind();
    m_impl->frameMode = false;
    if (wasPlaying)
        m_impl->Notify(PLAY_STATE_STOP);
    return true;
}

bool CPlayLocalFile::ThrowBFrame(unsigned int count)
{
    if (!Control::Enter(kEngine, "ThrowBFrame", count))
        return false;
    // Only zero or non-zero matters to the player: 1 and 5 both skip B frames, 0 plays them again.
    // It may be called before StartPlay, which reads the kept value.
    m_impl->skipB = count;
    m_impl->player.SkipBFrames(count > 0);
    return true;
}

bool CPlayLocalFile::RegisterDrawFun(DrawFun fun, long user)
{
    if (!Control::Enter(kEngine, "RegisterDrawFun"))
        return false;
    m_impl->surface.SetDrawFun(fun, user);
    return true;
}

bool CPlayLocalFile::Pause(bool pause)
{
    if (!Control::Enter(kEngine, "Pause", pause ? 1 : 0))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    // Resuming ends frame stepping. Pausing leaves frameMode as it is, so after a Frame the state
    // still reads as stepping and IsPause stays false.
    m_impl->player.Pause(pause);
    if (!pause)
        m_impl->frameMode = false;
    m_impl->Notify(pause ? PLAY_STATE_PAUSE : PLAY_STATE_RESUME);
    return true;
}

bool CPlayLocalFile::Normal()
{
    if (!Control::Enter(kEngine, "Normal"))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    // Undoes speed, pause and stepping together, with one notice for all three.
    m_impl->player.SetSpeed(0);
    m_impl->player.Pause(false);
    m_impl->frameMode = false;
    m_impl->Notify(PLAY_STATE_NORMAL);
    return true;
}

bool CPlayLocalFile::Fast()
{
    if (!Control::Enter(kEngine, "Fast"))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    // Speed moves one step at a time from -3 to 3, with 0 as normal. From 2 this goes to 3; at 3
    // the call is refused, and neither the speed nor the observers are touched.
    if (m_impl->player.Speed() >= 3)
        return Fail(kErrParameter);
    m_impl->player.SetSpeed(m_impl->player.Speed() + 1);
    m_impl->Notify(PLAY_STATE_FAST);
    return true;
}

bool CPlayLocalFile::Slow()
{
    if (!Control::Enter(kEngine, "Slow"))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    // The lower bound mirrors Fast: from -2 this goes to -3, and a further call is refused.
    if (m_impl->player.Speed() <= -3)
        return Fail(kErrParameter);
    m_impl->player.SetSpeed(m_impl->player.Speed() - 1);
    m_impl->Notify(PLAY_STATE_SLOW);
    return true;
}

bool CPlayLocalFile::Frame()
{
    if (!Control::Enter(kEngine, "Frame"))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    // Each call steps again; stepping lasts until Pause(false), Normal, StopPlay or a new
    // StartPlay clears frameMode.
    m_impl->player.Step();
    m_impl->frameMode = true;
    m_impl->Notify(PLAY_STATE_FRAME);
    return true;
}

int CPlayLocalFile::GetPlaySpeed() const { return m_impl->player.Speed(); }

bool CPlayLocalFile::IsPlay() const { return m_impl->player.IsRunning(); }

bool CPlayLocalFile::IsPause() const { return IsPlay() && m_impl->player.IsPaused() && !m_impl->frameMode; }

bool CPlayLocalFile::IsFrame() const { return IsPlay() && m_impl->frameMode; }

int CPlayLocalFile::GetPlayPos() const
{
    const int64_t duration = m_impl->player.DurationMs();
    if (!IsPlay() || duration <= 0)
        return 0;
    // The end is reported as exactly kPositionMax, even if the last picture's time falls short of
    // the duration.
    if (m_impl->player.AtEnd())
        return kPositionMax;
    // Maps time onto kPositionMax + 1 equal slots, multiplying first so the integer division keeps
    // its precision. Halfway through the file gives (kPositionMax + 1) / 2; a position equal to
    // the duration would give kPositionMax + 1, which the clamp brings back into range.
    return static_cast<int>(
        std::clamp<int64_t>(m_impl->player.PositionMs() * (kPositionMax + 1) / duration, 0, kPositionMax));
}

bool CPlayLocalFile::SetPlayPos(int pos)
{
    if (!Control::Enter(kEngine, "SetPlayPos", pos))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    if (pos < 0 || pos > kPositionMax)
        return Fail(kErrParameter);
    // The inverse of GetPlayPos. Even kPositionMax seeks to the start of the last slot, before the
    // end of the file.
    m_impl->player.Seek(m_impl->player.DurationMs() * pos / (kPositionMax + 1));
    return true;
}

unsigned int CPlayLocalFile::GetPlayedTime() const
{
    // Whole seconds, rounded down: 1999 ms gives 1.
    return IsPlay() ? static_cast<unsigned int>(m_impl->player.PositionMs() / 1000) : 0;
}

unsigned int CPlayLocalFile::GetRecordTime() const
{
    // Rounded to the nearest second, unlike the played time: 1499 ms gives 1 and 1500 ms gives 2.
    return IsPlay() ? static_cast<unsigned int>((m_impl->player.DurationMs() + 500) / 1000) : 0;
}

int64_t CPlayLocalFile::GetOSDTime() const
{
    if (!IsPlay())
        return -1;
    // A negative value means there is no shown time to add, so the file's begin time stands in.
    const int64_t shown = m_impl->player.ShownTime();
    return shown < 0 ? m_impl->player.BeginTime() : m_impl->player.BeginTime() + shown;
}

int64_t CPlayLocalFile::GetBegTime() const { return IsPlay() ? m_impl->player.BeginTime() : -1; }

int64_t CPlayLocalFile::GetEndTime() const { return IsPlay() ? m_impl->player.EndTime() : -1; }

bool CPlayLocalFile::Snapshot(const std::string& path)
{
    if (!Control::Enter(kEngine, "Snapshot"))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    // Saves the picture last presented. The path is remembered only after a successful save, so a
    // failure keeps the earlier one.
    if (!SaveJpeg(m_impl->surface.LastPicture(), path))
        return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->lastSnapshot = path;
    return true;
}

std::string CPlayLocalFile::GetLastSnapshotPath() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->lastSnapshot;
}

bool CPlayLocalFile::SnapshotByCBFunc(const std::string& path)
{
    // Unlike Snapshot, this saves the first picture decoded from the start of the file, not the
    // shown one, and doesn't change the last snapshot path.
    if (!Control::Enter(kEngine, "SnapshotByCBFunc"))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    // A reader of its own: the playing one keeps its place.
    CMediaFile file;
    if (!file.Open(m_impl->player.CurrentPath()))
        return false;
    CVideoDecoder decoder;
    if (!decoder.Open(file.VideoParameters()))
        return Fail(kErrDecoder);
    QImage first;
    // One packet may yield several pictures; only the first is kept.
    const auto keep = [&](const QImage& picture, int64_t) {
        if (first.isNull())
            first = picture;
    };
    MediaPacket packet;
    while (first.isNull() && file.Read(packet))
        if (packet.video)
            decoder.Decode(packet.data.data(), static_cast<int>(packet.data.size()), packet.ptsMs, keep);
    // A decoder may hold pictures back until it is flushed, so a very short file may give its
    // first one only here.
    if (first.isNull())
        decoder.Flush(keep);
    if (first.isNull())
        return Fail(kErrDecoder);
    return SaveJpeg(first, path);
}

bool CPlayLocalFile::OpenSound()
{
    if (!Control::Enter(kEngine, "OpenSound"))
        return false;
    if (!IsPlay())
        return Fail(kErrOrder);
    // Already open counts as success, without a second notice.
    if (m_impl->player.IsSoundOpen())
        return true;
    if (!m_impl->player.OpenSound())
        return false;
    m_impl->Notify(PLAY_STATE_SOUND_OPEN);
    return true;
}

bool CPlayLocalFile::CloseSound()
{
    Control::Enter(kEngine, "CloseSound");
    // Needs no running play, and closing a closed sound succeeds silently.
    if (!m_impl->player.IsSoundOpen())
        return true;
    m_impl->player.CloseSound();
    m_impl->Notify(PLAY_STATE_SOUND_CLOSE);
    return true;
}

unsigned short CPlayLocalFile::GetVolume() const { return m_impl->player.Volume(); }

bool CPlayLocalFile::SetVolume(unsigned short volume)
{
    if (!Control::Enter(kEngine, "SetVolume", volume))
        return false;
    m_impl->player.SetVolume(volume);
    m_impl->Notify(PLAY_STATE_VOLUME);
    return true;
}

bool CPlayLocalFile::SetDisplayRegion(float left, float top, float right, float bottom)
{
    if (!Control::Enter(kEngine, "SetDisplayRegion"))
        return false;
    return m_impl->surface.SetDisplayRegion(left, top, right, bottom);
}

bool CPlayLocalFile::RefreshPlay()
{
    if (!Control::Enter(kEngine, "RefreshPlay"))
        return false;
    // The error is raised only when Refresh finds no picture to paint.
    return m_impl->surface.Refresh() || Fail(kErrNoPicture);
}

} // namespace MultimediaComm
