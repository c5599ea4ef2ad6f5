/*
 * Reads H.264 pictures and AAC sound through FFmpeg, from one file or from a recording cut into
 * pieces, as packets timed in ms from the start. Both ways of opening go through OpenInput, which
 * fills m_ic and the stream indexes. Read and Seek work on that context and, with pieces, let
 * OpenPiece swap it for another piece's. PieceCount asks for the recording's length anew each
 * time, so reading can go on into a recording that still grows. Nothing here locks, so calls on
 * one object must not overlap.
 */
#include "MediaCore/MediaFile.h"

#include "MediaCore/MediaError.h"
#include "MediaCore/Mp4Writer.h"

#include "MediaLibs/MediaLibs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace MediaCore {

namespace {

// Hands FFmpeg a regular file only: a FIFO or a device would block its reader
// for ever, and a name it would take for a protocol ("http:", "concat:") is
// no file of ours. It opens the file checked, whatever the name means by then.
bool OpenRegularFile(AVFormatContext** ic, const std::string& path)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the type check
    // below is reached.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {};
    bool opened = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Opening this path gives FFmpeg a descriptor of its own, so fd must stay open until then
        // and can be closed afterwards.
        const std::string checked = "file:/proc/self/fd/" + std::to_string(fd);
        opened = MediaLibs::avformat_open_input(ic, checked.c_str(), nullptr, nullptr) >= 0;
        if (!opened)
            *ic = nullptr;
    }
    ::close(fd);
    return opened;
}

} // namespace

CMediaFile::~CMediaFile() { Close(); }

bool CMediaFile::OpenInput(const std::string& path)
{
    if (!OpenRegularFile(&m_ic, path))
        return false;
    if (MediaLibs::avformat_find_stream_info(m_ic, nullptr) < 0) {
        CloseInput();
        return false;
    }
    m_videoIndex = MediaLibs::av_find_best_stream(m_ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_audioIndex = MediaLibs::av_find_best_stream(m_ic, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Pictures are a must: without an H.264 stream of known width the input is refused.
    if (m_videoIndex < 0 || m_ic->streams[m_videoIndex]->codecpar->codec_id != AV_CODEC_ID_H264 ||
        m_ic->streams[m_videoIndex]->codecpar->width <= 0) {
        CloseInput();
        return false;
    }
    // Sound in another format counts as no sound; the file still opens and ReadInput drops those
    // packets.
    if (m_audioIndex >= 0 && m_ic->streams[m_audioIndex]->codecpar->codec_id != AV_CODEC_ID_AAC)
        m_audioIndex = -1;
    const AVStream* video = m_ic->streams[m_videoIndex];
    m_startPts = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    return true;
}

// Keeps the rule the accessors rely on: once OpenInput is through, a non-null m_ic means that
// m_videoIndex is valid.
void CMediaFile::CloseInput()
{
    if (m_ic)
        MediaLibs::avformat_close_input(&m_ic);
    m_videoIndex = m_audioIndex = -1;
}

bool CMediaFile::Open(const std::string& path)
{
    Close();
    if (path.empty())
        return Fail(kErrParameter);
    if (!OpenInput(path))
        return Fail(kErrOpenFile);
    const AVStream* video = m_ic->streams[m_videoIndex];
    // The stream counts its length in its own time base, the container in microseconds: 5000000
    // gives 5000 ms. With neither known the length stays 0 from Close.
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        m_durationMs = MediaLibs::av_rescale_q(video->duration, video->time_base, AVRational{1, 1000});
    else if (m_ic->duration != AV_NOPTS_VALUE && m_ic->duration > 0)
        m_durationMs = m_ic->duration / 1000;
    m_packet = MediaLibs::av_packet_alloc();
    m_path = path;
    m_beginTime = -1;
    if (const AVDictionaryEntry* e = MediaLibs::av_dict_get(m_ic->metadata, "comment", nullptr, 0))
        m_beginTime = BeginTimeFromComment(e->value);
    if (m_beginTime < 0) {
        struct stat st
        {};
        // The modification time is taken as the recording's end: 1000 s with a length of 60000 ms
        // begins at 940 s.
        m_beginTime = stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) - m_durationMs / 1000 : 0;
    }
    return true;
}

bool CMediaFile::Open(const MediaSource& source)
{
    if (!source.pieces)
        return Open(source.path);
    Close();
    const PieceSource& pieces = *source.pieces;
    // PieceCount and Seek divide by pieceMs, and calling an empty function would throw.
    if (pieces.pieceMs <= 0 || !pieces.lengthMs || !pieces.piece)
        return Fail(kErrParameter);
    m_pieces = source.pieces;
    m_beginTime = pieces.beginTime;
    m_packet = MediaLibs::av_packet_alloc();
    const bool opened = PieceCount() > 0 ? OpenPiece(0) : Fail(kErrOpenFile); // OpenPiece sets the error
    if (!opened)
        Close();
    return opened;
}

// Rounds up so that a shorter last piece counts: with pieces of 10000 ms, 25000 ms gives 3 and
// 20000 ms gives 2. It also refreshes what DurationMs returns.
int64_t CMediaFile::PieceCount()
{
    m_durationMs = std::max<int64_t>(0, m_pieces->lengthMs());
    return (m_durationMs + m_pieces->pieceMs - 1) / m_pieces->pieceMs;
}

bool CMediaFile::OpenPiece(int64_t piece)
{
    std::string path;
    // The path is fetched before the current input closes, so a refusal here leaves the old piece
    // readable.
    if (!m_pieces->piece(piece, path))
        return false;
    CloseInput();
    if (!OpenInput(path))
        return Fail(kErrOpenFile);
    m_piece = piece;
    return true;
}

void CMediaFile::Close()
{
    MediaLibs::av_packet_free(&m_packet);
    CloseInput();
    m_pieces.reset();
    m_piece = -1;
    m_durationMs = 0;
    m_beginTime = 0;
    m_keyFrames.clear();
    m_keyFramesRead = false;
}

const AVCodecParameters* CMediaFile::VideoParameters() const
{
    return m_ic ? m_ic->streams[m_videoIndex]->codecpar : nullptr;
}

const AVCodecParameters* CMediaFile::AudioParameters() const
{
    return m_ic && m_audioIndex >= 0 ? m_ic->streams[m_audioIndex]->codecpar : nullptr;
}

int CMediaFile::Width() const { return m_ic ? m_ic->streams[m_videoIndex]->codecpar->width : 0; }

int CMediaFile::Height() const { return m_ic ? m_ic->streams[m_videoIndex]->codecpar->height : 0; }

bool CMediaFile::Read(MediaPacket& packet)
{
    // A loop, so that a piece without packets is passed over. A read error looks like the end of
    // the piece and also leads on to the next.
    while (m_ic && !ReadInput(packet)) {
        // The next piece, when there is one by now.
        if (!m_pieces || m_piece + 1 >= PieceCount() || !OpenPiece(m_piece + 1))
            return false;
    }
    return m_ic != nullptr;
}

bool CMediaFile::ReadInput(MediaPacket& packet)
{
    while (MediaLibs::av_read_frame(m_ic, m_packet) >= 0) {
        const int index = m_packet->stream_index;
        if (index != m_videoIndex && index != m_audioIndex) {
            MediaLibs::av_packet_unref(m_packet);
            continue;
        }
        const AVStream* stream = m_ic->streams[index];
        // Each stream is timed from its own start: pts 99000 with start 9000 at 1/90000 s gives
        // 1000 ms, to which piece 3 of 10000 ms pieces adds 30000.
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        const int64_t ts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
        packet.video = index == m_videoIndex;
        packet.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
        packet.ptsMs =
            ts == AV_NOPTS_VALUE ? 0 : MediaLibs::av_rescale_q(ts - start, stream->time_base, AVRational{1, 1000});
        if (m_pieces)
            packet.ptsMs += m_piece * m_pieces->pieceMs;
        // Copied because the unref below gives up the packet's buffer.
        packet.data.assign(m_packet->data, m_packet->data + m_packet->size);
        MediaLibs::av_packet_unref(m_packet);
        return true;
    }
    return false;
}

bool CMediaFile::Seek(int64_t ms)
{
    if (m_pieces) {
        // With pieces of 10000 ms, 25000 lands in piece 2 with 5000 left over. The inner max keeps
        // the clamp's bounds in order when there are no pieces.
        const int64_t piece = std::clamp<int64_t>(ms / m_pieces->pieceMs, 0, std::max<int64_t>(0, PieceCount() - 1));
        if (piece != m_piece && !OpenPiece(piece))
            return false;
        ms -= piece * m_pieces->pieceMs;
    }
    if (!m_ic)
        return false;
    const AVStream* video = m_ic->streams[m_videoIndex];
    const int64_t ts = m_startPts + MediaLibs::av_rescale_q(ms < 0 ? 0 : ms, AVRational{1, 1000}, video->time_base);
    return MediaLibs::av_seek_frame(m_ic, m_videoIndex, ts, AVSEEK_FLAG_BACKWARD) >= 0;
}

const std::vector<int64_t>& CMediaFile::KeyFrames()
{
    if (m_pieces) {
        // Every piece begins with one; the pieces recorded by now.
        const int64_t count = PieceCount();
        m_keyFrames.clear();
        for (int64_t i = 0; i < count; ++i)
            m_keyFrames.push_back(i * m_pieces->pieceMs);
        return m_keyFrames;
    }
    if (m_keyFramesRead || !m_ic)
        return m_keyFrames;
    // Set before reading, so a failed open is not tried again until Close resets it.
    m_keyFramesRead = true;
    // A second reader keeps this one's position.
    AVFormatContext* ic = nullptr;
    if (!OpenRegularFile(&ic, m_path))
        return m_keyFrames;
    AVPacket* p = MediaLibs::av_packet_alloc();
    const AVStream* video = ic->nb_streams > static_cast<unsigned>(m_videoIndex) ? ic->streams[m_videoIndex] : nullptr;
    while (video && p && MediaLibs::av_read_frame(ic, p) >= 0) {
        if (p->stream_index == m_videoIndex && (p->flags & AV_PKT_FLAG_KEY)) {
            const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
            m_keyFrames.push_back(MediaLibs::av_rescale_q(ts - m_startPts, video->time_base, AVRational{1, 1000}));
        }
        MediaLibs::av_packet_unref(p);
    }
    MediaLibs::av_packet_free(&p);
    MediaLibs::avformat_close_input(&ic);
    return m_keyFrames;
}

} // namespace MediaCore
