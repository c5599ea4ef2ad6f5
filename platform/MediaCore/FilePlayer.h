#pragma once

// Plays MP4 files into a surface on a thread of its own: forward or reverse
// (a group of pictures is decoded from its key frame and shown backwards),
// at 2^speed times normal speed (speed -3 to 3), paused, one picture at a
// time, from any position. Sound plays forward at normal speed only.
// When a file ends (forward) or begins (reverse), `next` may give the file
// to go on with; otherwise `ended` is called once.

#include "MediaCore/MediaFile.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace MediaCore {

class CAudioDecoder;
class CVideoDecoder;
class CVideoSurface;
class ISoundSink;

class CFilePlayer
{
public:
    struct Hooks
    {
        // Another file to go on with in the same direction, with the time (s)
        // of its start; false: none.
        std::function<bool(bool forward, MediaSource& source, int64_t& baseTime)> next;
        std::function<void(bool forward)> ended;
        std::function<void(const std::string& path)> fileChanged;
        // Each shown picture, after the surface got it.
        std::function<void(const QImage& picture, int64_t pts)> picture;
        // StartOpening's first file opened (then the pictures follow), or
        // not (then the player stops, last error set on its thread).
        std::function<void()> opened;
        std::function<void()> failed;
    };
    // Gives the first file, the time (s) of its start and where to begin (ms
    // from its start); false with the last error set.
    using Opener = std::function<bool(MediaSource& source, int64_t& baseTime, int64_t& startMs)>;

    CFilePlayer();
    ~CFilePlayer();
    CFilePlayer(const CFilePlayer&) = delete;
    CFilePlayer& operator=(const CFilePlayer&) = delete;

    // Opens the first file (its errors are the caller's) and starts the thread.
    // startMs: where to begin, from the file's start; beyond its end with
    // reverse: at the end.
    // baseTime: the time (s) of the file's start, for ShownTime.
    bool Start(const MediaSource& source, int64_t baseTime, CVideoSurface* surface, int64_t startMs, bool reverse,
               Hooks hooks);
    // The same with the first file opened on the player's thread: the
    // caller does not wait for it.
    bool StartOpening(Opener open, CVideoSurface* surface, bool reverse, Hooks hooks);
    void Stop();
    // From the start until it stops or its first file fails to open.
    bool IsRunning() const { return m_running; }

    void Pause(bool pause);
    bool IsPaused() const;
    // Shows the next picture in the play direction and stays paused.
    void Step();
    void SetSpeed(int speed);
    int Speed() const;
    void SetReverse(bool reverse);
    bool IsReverse() const;
    // ms from the current file's start.
    void Seek(int64_t ms);
    void SkipBFrames(bool skip);

    // Sound; false when the file has none or no output opens (last error set).
    bool OpenSound();
    void CloseSound();
    bool IsSoundOpen() const;
    void SetVolume(unsigned short volume);
    unsigned short Volume() const;

    // Of the current file: ms of the shown picture, length, times.
    int64_t PositionMs() const { return m_positionMs; }
    int64_t DurationMs() const { return m_durationMs; }
    int64_t BeginTime() const { return m_beginTime; }
    int64_t EndTime() const { return m_endTime; }
    bool HasSound() const { return m_hasSound; }
    std::string CurrentPath() const;
    // The time (s) of the shown picture: its file's base time plus its
    // place; -1 before the first picture.
    int64_t ShownTime() const;
    long long Pictures() const { return m_pictures; }
    bool AtEnd() const { return m_atEnd; }

private:
    void Run();
    bool OpenFile(const MediaSource& source);
    // Before the thread starts: no picture shown, no command pending.
    void Prepare(CVideoSurface* surface, bool reverse, Hooks hooks);
    // The first position: startMs inside the part to play; reverse beyond it: at its end.
    void PlaceStart(int64_t startMs, bool reverse);
    // Waits until the picture at pts is due; false when a command cut in.
    bool WaitDue(int64_t pts, bool reverse, long long generation);
    void Show(const QImage& picture, int64_t pts);
    bool Forward(long long& generation);
    bool PlayOn(CVideoDecoder& video, int64_t skipBefore, long long generation);
    // Waits while paused with no step asked for; false when a stop or
    // another command came.
    bool WaitWhilePaused(long long generation);
    // A sound packet into the sink, at normal speed and from skipBefore on.
    void Hear(CAudioDecoder& audio, const MediaPacket& packet, int64_t skipBefore);
    bool Backward(long long& generation);
    // The file to go on with in the direction, opened and placed at its
    // start (reverse: at its end); false at the end, told once.
    bool OpenNextFile(bool forward);
    bool Interrupted(long long generation);

    CVideoSurface* m_surface = nullptr;
    Hooks m_hooks;
    CMediaFile m_file; // player thread only, once started
    Opener m_open;     // the thread's first step, when set
    std::atomic<int64_t> m_fromMs{0};
    std::atomic<int64_t> m_toMs{-1};
    std::thread m_thread;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_paused = false;
    int m_steps = 0;
    int m_speed = 0;
    bool m_reverse = false;
    int64_t m_seekMs = -1;
    long long m_generation = 0; // bumped by seek, direction and stop
    bool m_skipB = false;
    std::shared_ptr<ISoundSink> m_sink;
    unsigned short m_volume = 0x7fff;
    std::string m_path;

    // The clock: picture anchorPts was due at anchorSteady.
    bool m_anchored = false;
    int64_t m_anchorPts = 0;
    std::chrono::steady_clock::time_point m_anchorSteady;
    int m_anchorSpeed = 0;

    std::atomic<int64_t> m_positionMs{0};
    int64_t m_fileBase = 0; // player thread, and Start
    mutable std::mutex m_shownMutex;
    int64_t m_shownBase = 0;
    bool m_shown = false;
    std::atomic<int64_t> m_durationMs{0};
    std::atomic<int64_t> m_beginTime{0};
    std::atomic<int64_t> m_endTime{0};
    std::atomic<bool> m_hasSound{false};
    std::atomic<bool> m_atEnd{false};
    std::atomic<long long> m_pictures{0};
    std::atomic<int> m_audioRate{16000};
    std::atomic<int> m_audioChannels{1};
};

} // namespace MediaCore
