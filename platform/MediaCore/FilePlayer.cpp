/*
 * Plays a recorded file on a thread of its own, forwards or backwards, at a chosen speed, and goes
 * on into neighbouring files through a hook. Commands change state under one mutex, raise a
 * generation number when the current pass must be dropped, and wake the thread. The thread
 * compares that number with the one it started from, leaves its pass on a difference and begins
 * again from the stored seek position. Forward play decodes and shows as it reads; backward play
 * decodes one group of pictures at a time and shows it in reverse. Hooks run on the player's
 * thread, so they must not call Stop, which joins it.
 */
#include "MediaCore/FilePlayer.h"

#include "MediaCore/Decoders.h"
#include "MediaCore/EngineControl.h"
#include "MediaCore/MediaError.h"
#include "MediaCore/SoundSink.h"
#include "MediaCore/VideoSurface.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace MediaCore {

namespace {

// Tells Run whether to take up a new command at once or to wait for one first.
enum class Outcome
{
    Interrupted,
    Ended,
    NextFile
};

} // namespace

CFilePlayer::CFilePlayer() = default;

CFilePlayer::~CFilePlayer() { Stop(); }

// Runs on the caller's thread before the player's thread exists, or later on the player's thread
// itself. The path alone is set under the lock here, since CurrentPath reads it at any time. A
// sound stream without a rate or channel count is taken as 16000 Hz mono.
bool CFilePlayer::OpenFile(const MediaSource& source)
{
    if (!m_file.Open(source))
        return false;
    m_durationMs = m_file.DurationMs();
    m_beginTime = m_file.BeginTime();
    m_endTime = m_file.EndTime();
    const AVCodecParameters* audio = m_file.AudioParameters();
    m_hasSound = audio != nullptr;
    if (audio) {
        m_audioRate = audio->sample_rate > 0 ? audio->sample_rate : 16000;
        m_audioChannels = audio->ch_layout.nb_channels > 0 ? audio->ch_layout.nb_channels : 1;
    }
    // A negative start is taken as 0; a negative end means up to the end of the file.
    m_fromMs = std::max<int64_t>(0, source.fromMs);
    m_toMs = source.toMs;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = source.path;
    return true;
}

// Has to come after OpenFile, which sets the range, and after Prepare, which clears the seek
// position.
void CFilePlayer::PlaceStart(int64_t startMs, bool reverse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t end = m_toMs >= 0 ? std::min<int64_t>(m_toMs, m_durationMs) : m_durationMs.load();
    // Backward play shows what lies before the target, so a start beyond the end becomes end + 1:
    // with an end of 60000 the target is 60001 and a picture at 60000 is still shown.
    m_seekMs = std::max<int64_t>(m_fromMs, reverse && startMs > end ? end + 1 : startMs);
    // Without this, turning round before the first picture would go on from 0.
    if (reverse)
        m_positionMs = m_seekMs;
}

bool CFilePlayer::Start(const MediaSource& source, int64_t baseTime, CVideoSurface* surface, int64_t startMs,
                        bool reverse, Hooks hooks)
{
    // Joins the old thread first; only then may the file and the hooks be replaced without a lock.
    Stop();
    // An opener left from an earlier StartOpening would make Run open its source instead.
    m_open = nullptr;
    if (!OpenFile(source))
        return false;
    m_fileBase = baseTime;
    Prepare(surface, reverse, std::move(hooks));
    PlaceStart(startMs, reverse);
    m_running = true;
    m_thread = std::thread(&CFilePlayer::Run, this);
    return true;
}

// Returns before the source is opened: `open` runs on the player's thread, and the result comes
// through the `opened` or `failed` hook. False here only means that no opener was given.
bool CFilePlayer::StartOpening(Opener open, CVideoSurface* surface, bool reverse, Hooks hooks)
{
    Stop();
    if (!open)
        return Fail(kErrParameter);
    m_open = std::move(open);
    Prepare(surface, reverse, std::move(hooks));
    m_running = true;
    m_thread = std::thread(&CFilePlayer::Run, this);
    return true;
}

// Called while no player thread runs. Volume, B-frame skipping and the generation number carry
// over from the last source; speed, pause and steps start afresh.
void CFilePlayer::Prepare(CVideoSurface* surface, bool reverse, Hooks hooks)
{
    {
        std::lock_guard<std::mutex> lock(m_shownMutex);
        m_shown = false;
    }
    m_surface = surface;
    m_hooks = std::move(hooks);
    m_positionMs = 0;
    m_atEnd = false;
    m_pictures = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
    m_paused = false;
    m_steps = 0;
    m_speed = 0;
    m_reverse = reverse;
    m_seekMs = -1;
    m_anchored = false;
}

void CFilePlayer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so the thread can't check it, find nothing and then sleep through
        // the wake-up.
        m_stop = true;
        ++m_generation;
        m_sink.reset();
    }
    m_wake.notify_all();
    // Joined with the mutex free, because the thread needs it to notice the stop. The file is
    // closed only after that, as the thread reads from it until its end.
    if (m_thread.joinable())
        m_thread.join();
    m_file.Close();
    m_running = false;
}

void CFilePlayer::Pause(bool pause)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = pause;
        if (!pause)
            m_steps = 0;
        // Timing starts again at the next picture; otherwise the time spent paused would be caught
        // up in a rush.
        m_anchored = false;
    }
    m_wake.notify_all();
}

bool CFilePlayer::IsPaused() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paused;
}

void CFilePlayer::Step()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stepping also pauses. Steps add up: three quick calls let three pictures through
        // WaitDue.
        m_paused = true;
        ++m_steps;
    }
    m_wake.notify_all();
}

void CFilePlayer::SetSpeed(int speed)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A power of two: -3 is an eighth of normal speed, 3 is eight times. The pass isn't
        // interrupted; WaitDue notices the new value and sets its clock again.
        m_speed = std::clamp(speed, -3, 3);
    }
    m_wake.notify_all();
}

int CFilePlayer::Speed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_speed;
}

void CFilePlayer::SetReverse(bool reverse)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reverse == reverse)
            return;
        m_reverse = reverse;
        // Go on from the shown picture in the new direction.
        m_seekMs = reverse ? m_positionMs.load() : m_positionMs.load() + 1;
        ++m_generation;
        m_atEnd = false;
    }
    m_wake.notify_all();
}

bool CFilePlayer::IsReverse() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reverse;
}

void CFilePlayer::Seek(int64_t ms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // While paused, the new place is taken up but no picture comes until a step or the end of
        // the pause.
        m_seekMs = std::max<int64_t>(0, ms);
        ++m_generation;
        m_atEnd = false;
    }
    m_wake.notify_all();
}

void CFilePlayer::SkipBFrames(bool skip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read when a pass sets up its decoder, so it takes effect with the next seek, turn or file.
    m_skipB = skip;
}

bool CFilePlayer::OpenSound()
{
    if (!m_hasSound)
        return Fail(kErrNoSound);
    // Made before the lock is taken, because opening a device can take time and the player's
    // thread would have to wait.
    std::shared_ptr<ISoundSink> sink = Control::CreateSoundSink(m_audioRate, m_audioChannels);
    if (!sink)
        return Fail(kErrNoSoundDevice);
    std::lock_guard<std::mutex> lock(m_mutex);
    sink->SetVolume(m_volume);
    m_sink = std::move(sink);
    return true;
}

void CFilePlayer::CloseSound()
{
    // Declared before the lock so that it is destroyed after it: if this is the last reference,
    // the device closes with the mutex already free.
    std::shared_ptr<ISoundSink> sink;
    std::lock_guard<std::mutex> lock(m_mutex);
    sink = std::move(m_sink);
}

bool CFilePlayer::IsSoundOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sink != nullptr;
}

void CFilePlayer::SetVolume(unsigned short volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
    if (m_sink)
        m_sink->SetVolume(volume);
}

unsigned short CFilePlayer::Volume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

std::string CFilePlayer::CurrentPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

bool CFilePlayer::Interrupted(long long generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop || m_generation != generation;
}

// True when the picture may be shown now, false when a stop or a newer command makes it obsolete.
// Sleeps in between, with the mutex released.
bool CFilePlayer::WaitDue(int64_t pts, bool reverse, long long generation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        if (m_stop || m_generation != generation)
            return false;
        // Looked at before the pause, since stepping happens while paused.
        if (m_steps > 0) {
            --m_steps;
            m_anchored = false;
            return true;
        }
        if (m_paused) {
            m_wake.wait(lock);
            m_anchored = false;
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        // The first picture after a start, a pause, a step or a change of speed is shown at once
        // and becomes the point that later ones are timed from.
        if (!m_anchored || m_anchorSpeed != m_speed) {
            m_anchored = true;
            m_anchorPts = pts;
            m_anchorSteady = now;
            m_anchorSpeed = m_speed;
            return true;
        }
        // Stamps fall in reverse play, so the difference is turned round to stay positive. At
        // speed 1 a picture 400 ms from the anchor is due after 200 ms, at speed -1 after 800 ms.
        const int64_t deltaMs = reverse ? m_anchorPts - pts : pts - m_anchorPts;
        const double factor = std::pow(2.0, m_speed);
        const auto due = m_anchorSteady + std::chrono::microseconds(static_cast<int64_t>(deltaMs * 1000 / factor));
        if (now >= due) {
            if (now - due > std::chrono::seconds(1))
                m_anchored = false; // far behind: the clock starts again here
            return true;
        }
        // A command may wake this early, so the loop checks everything again.
        m_wake.wait_until(lock, due);
    }
}

int64_t CFilePlayer::ShownTime() const
{
    std::lock_guard<std::mutex> lock(m_shownMutex);
    // In seconds: a base of 1000 and a position of 2500 ms give 1002. Show writes both under this
    // mutex, so a new file's base is never paired with the last file's position.
    return m_shown ? m_shownBase + m_positionMs / 1000 : -1;
}

void CFilePlayer::Show(const QImage& picture, int64_t pts)
{
    {
        std::lock_guard<std::mutex> lock(m_shownMutex);
        m_positionMs = pts;
        // Copied only now, because m_fileBase already changes when the next file opens, while the
        // old picture is still on show.
        m_shownBase = m_fileBase;
        m_shown = true;
    }
    ++m_pictures;
    if (m_surface)
        m_surface->Present(picture, SteadyStampNs());
    if (m_hooks.picture)
        m_hooks.picture(picture, pts);
}

void CFilePlayer::Run()
{
    if (m_open) {
        MediaSource source;
        int64_t base = 0;
        int64_t startMs = 0;
        bool reverse = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            reverse = m_reverse;
        }
        // The opener may take long, and Stop waits for it. On failure the thread ends here and
        // plays nothing.
        if (!m_open(source, base, startMs) || !OpenFile(source)) {
            m_running = false;
            if (m_hooks.failed)
                m_hooks.failed();
            return;
        }
        m_fileBase = base;
        PlaceStart(startMs, reverse);
        if (m_hooks.opened)
            m_hooks.opened();
    }
    long long generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = m_generation;
    }
    while (true) {
        bool reverse = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
            // Read together with the direction under one lock, so a later command is sure to
            // differ from this number.
            generation = m_generation;
            reverse = m_reverse;
        }
        const Outcome outcome = reverse ? (Backward(generation) ? Outcome::Interrupted : Outcome::Ended)
                                        : (Forward(generation) ? Outcome::Interrupted : Outcome::Ended);
        if (outcome == Outcome::Ended) {
            // Stay on the last picture until told otherwise.
            std::unique_lock<std::mutex> lock(m_mutex);
            // Just a seek, a turn or a stop ends this wait; a change of speed or pause doesn't
            // raise the generation.
            m_wake.wait(lock, [&] { return m_stop || m_generation != generation; });
        }
    }
}

// True when a command cut in, false at the end with no file to go on with.
bool CFilePlayer::Forward(long long& generation)
{
    do {
        int64_t skipBefore = -1;
        bool skipB = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Taken and cleared, so each seek is carried out once. Without one, reading goes on
            // from where the file stands.
            if (m_seekMs >= 0) {
                skipBefore = m_seekMs;
                m_seekMs = -1;
            }
            skipB = m_skipB;
            m_anchored = false;
        }
        if (skipBefore >= 0)
            m_file.Seek(skipBefore);
        // A new decoder for each pass, so no picture from the former place or file can come out of
        // it.
        CVideoDecoder video;
        if (!video.Open(m_file.VideoParameters()))
            return false;
        video.SkipBFrames(skipB);
        if (PlayOn(video, skipBefore, generation))
            return true;
    } while (OpenNextFile(true));
    return false;
}

// The open file from where it stands to the end of the part to play; what
// lies before skipBefore is decoded, not shown nor heard. True when a
// command cut in.
bool CFilePlayer::PlayOn(CVideoDecoder& video, int64_t skipBefore, long long generation)
{
    CAudioDecoder audio;
    if (m_file.AudioParameters())
        audio.Open(m_file.AudioParameters());
    bool cut = false;
    bool past = false; // beyond the part to play
    const int64_t toMs = m_toMs;
    const auto show = [&](const QImage& picture, int64_t pts) {
        // The end is exclusive: with an end of 5000, the picture at 5000 is the first one not
        // shown.
        if (toMs >= 0 && pts >= toMs)
            past = true;
        if (cut || past || pts < skipBefore)
            return;
        if (!WaitDue(pts, false, generation)) {
            cut = true;
            return;
        }
        Show(picture, pts);
    };
    MediaPacket packet;
    while (true) {
        // Waits before reading, so packets, sound included, aren't used up during a pause.
        if (!WaitWhilePaused(generation))
            return true;
        if (!m_file.Read(packet))
            break;
        if (!packet.video) {
            Hear(audio, packet, skipBefore);
            continue;
        }
        video.Decode(packet.data.data(), static_cast<int>(packet.data.size()), packet.ptsMs, show);
        // The callback can't stop the decoder, so it drops the remaining pictures of this packet
        // and the loop leaves here.
        if (cut)
            return true;
        if (past)
            break;
    }
    // At the end of the file the decoder may still hold pictures for reordering; past the end of
    // the part they aren't wanted.
    if (!past)
        video.Flush(show);
    return cut;
}

bool CFilePlayer::WaitWhilePaused(long long generation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [&] { return m_stop || m_generation != generation || !m_paused || m_steps > 0; });
    return !m_stop && m_generation == generation;
}

// Sound is heard only at normal speed and while not paused; other packets aren't even decoded. It
// has no clock of its own but keeps pace through the waits for the pictures read in between.
void CFilePlayer::Hear(CAudioDecoder& audio, const MediaPacket& packet, int64_t skipBefore)
{
    std::shared_ptr<ISoundSink> sink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copied pointer keeps the sink alive while it is written to without the lock, even if
        // CloseSound runs meanwhile.
        if (m_speed == 0 && !m_paused && packet.ptsMs >= skipBefore)
            sink = m_sink;
    }
    if (sink)
        audio.Decode(packet.data.data(), static_cast<int>(packet.data.size()),
                     [&](const int16_t* samples, int frames, int, int) { sink->Write(samples, frames); });
}

// Leaves the seek position where the next pass starts: at the beginning of the part going forward,
// at its end going back. Without a next file it marks the end and tells the `ended` hook.
bool CFilePlayer::OpenNextFile(bool forward)
{
    MediaSource next;
    int64_t base = 0;
    if (m_hooks.next && m_hooks.next(forward, next, base) && OpenFile(next)) {
        m_fileBase = base;
        if (m_hooks.fileChanged)
            m_hooks.fileChanged(next.path);
        // Locked only after the hooks have run, so they can call methods that take this mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (forward)
            m_seekMs = m_fromMs;
        else
            m_seekMs = m_toMs >= 0 ? std::min<int64_t>(m_toMs, m_durationMs + 1) : m_durationMs + 1;
        return true;
    }
    m_atEnd = true;
    if (m_hooks.ended)
        m_hooks.ended(forward);
    return false;
}

bool CFilePlayer::Backward(long long& generation)
{
    while (true) {
        int64_t target = 0;
        bool skipB = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Without a seek, goes on backwards from the picture last shown.
            target = m_seekMs >= 0 ? m_seekMs : m_positionMs.load();
            m_seekMs = -1;
            skipB = m_skipB;
            m_anchored = false;
        }
        // Must be in ascending order for the binary search below. Fetched for each file, as
        // OpenNextFile replaces it.
        const std::vector<int64_t> keys = m_file.KeyFrames();
        CVideoDecoder video;
        if (keys.empty() || !video.Open(m_file.VideoParameters()))
            return false;
        video.SkipBFrames(skipB);
        bool cut = false;
        const int64_t fromMs = m_fromMs;
        while (target > fromMs) {
            // The group of pictures before the target, decoded from its key frame.
            auto it = std::lower_bound(keys.begin(), keys.end(), target);
            if (it == keys.begin())
                break;
            // With keys 0, 2000 and 4000 and a target of 5000, this is 4000. The next round has
            // target 4000, and lower_bound finds that key itself, so the one before it, 2000, is
            // taken.
            const int64_t key = *(it - 1);
            m_file.Seek(key);
            video.Reset();
            // Holds the whole group as converted images, so memory grows with the distance between
            // key frames.
            std::vector<std::pair<int64_t, QImage>> group;
            const auto keep = [&](const QImage& picture, int64_t pts) {
                // Keeps to the span from the key to just before the target, so neighbouring groups
                // have no picture in common.
                if (pts >= key && pts >= fromMs && pts < target)
                    group.emplace_back(pts, picture);
            };
            MediaPacket packet;
            while (m_file.Read(packet)) {
                if (!packet.video)
                    continue;
                if (packet.ptsMs >= target)
                    break;
                video.Decode(packet.data.data(), static_cast<int>(packet.data.size()), packet.ptsMs, keep);
                // Checked after each packet, so a command needn't wait for a long group to be
                // decoded.
                if (Interrupted(generation))
                    return true;
            }
            // Brings out the last pictures of the group, which the decoder still holds, before
            // sorting.
            video.Flush(keep);
            // Latest first, the order in which they are shown.
            std::sort(group.begin(), group.end(),
                      [](const std::pair<int64_t, QImage>& a, const std::pair<int64_t, QImage>& b) {
                          return a.first > b.first;
                      });
            for (const auto& picture : group) {
                if (!WaitDue(picture.first, true, generation)) {
                    cut = true;
                    break;
                }
                Show(picture.second, picture.first);
            }
            if (cut)
                return true;
            target = key;
        }
        // Nothing is left before the target in this file; the loop goes round with the previous
        // one if there is one.
        if (!OpenNextFile(false))
            return false;
    }
}

} // namespace MediaCore
