#pragma once

// Reads an MP4 file: its picture and sound streams, the begin time our
// writers and the devices store, and its packets in order.

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;

namespace MediaCore {

struct MediaPacket
{
    bool video = true;
    bool key = false;
    int64_t ptsMs = 0; // from the file's start
    std::vector<uint8_t> data;
};

class CMediaFile
{
public:
    CMediaFile() = default;
    ~CMediaFile();
    CMediaFile(const CMediaFile&) = delete;
    CMediaFile& operator=(const CMediaFile&) = delete;

    // False (last error set) when the file is missing, damaged or has no H.264 pictures.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_ic != nullptr; }

    const AVCodecParameters* VideoParameters() const;
    const AVCodecParameters* AudioParameters() const; // null without sound
    int Width() const;
    int Height() const;
    int64_t DurationMs() const { return m_durationMs; }
    // Seconds since 1970: the stored begin time (else the file's
    // modification time less its length) and begin plus length.
    int64_t BeginTime() const { return m_beginTime; }
    int64_t EndTime() const { return m_beginTime + (m_durationMs + 999) / 1000; }

    // False at the end of the file or on a read error.
    bool Read(MediaPacket& packet);
    // To the key frame at or before ms (from the file's start).
    bool Seek(int64_t ms);
    // Times of the key frames, ms from the start (read once, on first use).
    const std::vector<int64_t>& KeyFrames();

private:
    AVFormatContext* m_ic = nullptr;
    AVPacket* m_packet = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    int64_t m_durationMs = 0;
    int64_t m_beginTime = 0;
    int64_t m_startPts = 0; // video stream start, in its time base
    std::string m_path;
    std::vector<int64_t> m_keyFrames;
    bool m_keyFramesRead = false;
};

} // namespace MediaCore
