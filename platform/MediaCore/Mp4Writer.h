#pragma once

// Writes H.264 pictures and AAC sound into an MP4 file made of fragments, one
// from each key frame: a file cut short (crash, full disk) still plays up to
// its last whole fragment. The begin time goes into the file's comment
// ("recorded yyyy-mm-dd hh:mm:ss", local time), as the devices' record files
// have it; readers take the end as begin plus the file's length.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace MediaCore {

class CMp4Writer
{
public:
    CMp4Writer() = default;
    ~CMp4Writer();
    CMp4Writer(const CMp4Writer&) = delete;
    CMp4Writer& operator=(const CMp4Writer&) = delete;

    // Nothing is created on disk before the first key frame arrives.
    // withSound: wait (up to two seconds of pictures) for the first sound
    // packet, so the file gets both tracks.
    bool Open(const std::string& path, int64_t beginTime, bool withSound, int width, int height);
    // Live packets: H.264 Annex B with parameter sets before key frames, AAC
    // with ADTS headers; times in milliseconds of the stream.
    bool WriteVideo(const uint8_t* data, int size, bool keyFrame, int64_t ptsMs);
    bool WriteAudio(const uint8_t* data, int size, int64_t ptsMs);
    // Packets of another file's streams (length-prefixed H.264 with its
    // parameters, raw AAC); the tracks are taken from the parameters given.
    bool OpenFromStreams(const std::string& path, int64_t beginTime, const AVCodecParameters* video,
                         const AVCodecParameters* audio);
    bool WriteStreamPacket(bool video, const uint8_t* data, int size, bool keyFrame, int64_t ptsMs);
    // Ends the file; false when a write failed (the file then holds what was
    // written before).
    bool Close();

    bool IsOpen() const { return !m_path.empty(); }
    bool Started() const { return m_oc != nullptr; }
    bool Failed() const { return m_failed; }
    // An error code of MediaError for the first failure (0 none).
    int FailureCode() const { return m_failureCode; }
    int64_t FirstPtsMs() const { return m_firstPts; }
    int64_t LastPtsMs() const { return m_lastPts; }

private:
    struct Held
    {
        bool video;
        bool key;
        int64_t pts;
        std::vector<uint8_t> data;
    };
    bool Start(const AVCodecParameters* video, const AVCodecParameters* audio);
    bool StartLive();
    bool Put(bool video, const uint8_t* data, int size, bool key, int64_t ptsMs);
    void SetFailed(int code);

    std::string m_path;
    int64_t m_beginTime = 0;
    bool m_withSound = false;
    bool m_fromStreams = false;
    bool m_failed = false;
    int m_failureCode = 0;
    AVFormatContext* m_oc = nullptr;
    AVStream* m_video = nullptr;
    AVStream* m_audio = nullptr;
    AVPacket* m_packet = nullptr;
    std::deque<Held> m_held; // before the header is written
    std::vector<uint8_t> m_parameterSets;
    std::vector<uint8_t> m_audioConfig;
    int m_width = 0;
    int m_height = 0;
    int64_t m_firstPts = -1;
    int64_t m_lastPts = -1;
    int64_t m_lastVideoDts = -1;
    int64_t m_lastAudioDts = -1;
};

// The begin time a writer stored ("recorded ..." comment); -1 when none.
int64_t BeginTimeFromComment(const std::string& comment);

} // namespace MediaCore
