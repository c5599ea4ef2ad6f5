#pragma once

// Reads an MP4 file: its picture and sound streams, the begin time our
// writers and the devices store, and its packets in order.

#include <cstdint>
#include <functional>
#include <memory>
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

// A recording served in pieces, each an MP4 that begins with a key frame:
// piece n holds [n * pieceMs, (n + 1) * pieceMs) of it; only the last may be
// shorter. While it is being recorded its length grows.
struct PieceSource
{
    int64_t pieceMs = 0;
    int64_t beginTime = 0; // seconds since 1970
    std::function<int64_t()> lengthMs;
    // The local path of piece n; false with the last error set.
    std::function<bool(int64_t piece, std::string& path)> piece;
};

// What a player opens: a file, or a recording in pieces.
struct MediaSource
{
    MediaSource() = default;
    MediaSource(std::string file) : path(std::move(file)) {}
    MediaSource(std::shared_ptr<const PieceSource> source) : pieces(std::move(source)) {}
    std::string path;
    std::shared_ptr<const PieceSource> pieces;
    // The part to play, ms from its start; toMs -1: to the end.
    int64_t fromMs = 0;
    int64_t toMs = -1;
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
    // A recording in pieces: its length as it is now; reading goes on into
    // the pieces recorded since.
    bool Open(const MediaSource& source);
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
    // Opens one piece or the file itself into m_ic.
    bool OpenInput(const std::string& path);
    void CloseInput();
    bool OpenPiece(int64_t piece);
    // Pieces recorded by now (the length follows).
    int64_t PieceCount();
    bool ReadInput(MediaPacket& packet);

    std::shared_ptr<const PieceSource> m_pieces;
    int64_t m_piece = -1; // the piece m_ic reads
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
