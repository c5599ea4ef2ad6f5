#include "MediaCore/MediaFile.h"

#include "MediaCore/MediaError.h"
#include "MediaCore/Mp4Writer.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace MediaCore {

namespace {

// Hands FFmpeg a regular file only: a FIFO or a device would block its reader
// for ever, and a name it would take for a protocol ("http:", "concat:") is
// no file of ours. It opens the file checked, whatever the name means by then.
bool OpenRegularFile(AVFormatContext** ic, const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    bool opened = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const std::string checked = "file:/proc/self/fd/" + std::to_string(fd);
        opened = avformat_open_input(ic, checked.c_str(), nullptr, nullptr) >= 0;
        if (!opened)
            *ic = nullptr;
    }
    ::close(fd);
    return opened;
}

} // namespace

CMediaFile::~CMediaFile()
{
    Close();
}

bool CMediaFile::Open(const std::string& path)
{
    Close();
    if (path.empty())
        return Fail(kErrParameter);
    if (!OpenRegularFile(&m_ic, path))
        return Fail(kErrOpenFile);
    if (avformat_find_stream_info(m_ic, nullptr) < 0) {
        Close();
        return Fail(kErrOpenFile);
    }
    m_videoIndex = av_find_best_stream(m_ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_audioIndex = av_find_best_stream(m_ic, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_videoIndex < 0 || m_ic->streams[m_videoIndex]->codecpar->codec_id != AV_CODEC_ID_H264 ||
        m_ic->streams[m_videoIndex]->codecpar->width <= 0) {
        Close();
        return Fail(kErrOpenFile);
    }
    if (m_audioIndex >= 0 && m_ic->streams[m_audioIndex]->codecpar->codec_id != AV_CODEC_ID_AAC)
        m_audioIndex = -1;
    const AVStream* video = m_ic->streams[m_videoIndex];
    m_startPts = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        m_durationMs = av_rescale_q(video->duration, video->time_base, AVRational{1, 1000});
    else if (m_ic->duration != AV_NOPTS_VALUE && m_ic->duration > 0)
        m_durationMs = m_ic->duration / 1000;
    m_packet = av_packet_alloc();
    m_path = path;
    m_beginTime = -1;
    if (const AVDictionaryEntry* e = av_dict_get(m_ic->metadata, "comment", nullptr, 0))
        m_beginTime = BeginTimeFromComment(e->value);
    if (m_beginTime < 0) {
        struct stat st{};
        m_beginTime = stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) - m_durationMs / 1000 : 0;
    }
    return true;
}

void CMediaFile::Close()
{
    av_packet_free(&m_packet);
    if (m_ic)
        avformat_close_input(&m_ic);
    m_videoIndex = m_audioIndex = -1;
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

int CMediaFile::Width() const
{
    return m_ic ? m_ic->streams[m_videoIndex]->codecpar->width : 0;
}

int CMediaFile::Height() const
{
    return m_ic ? m_ic->streams[m_videoIndex]->codecpar->height : 0;
}

bool CMediaFile::Read(MediaPacket& packet)
{
    if (!m_ic)
        return false;
    while (av_read_frame(m_ic, m_packet) >= 0) {
        const int index = m_packet->stream_index;
        if (index != m_videoIndex && index != m_audioIndex) {
            av_packet_unref(m_packet);
            continue;
        }
        const AVStream* stream = m_ic->streams[index];
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        const int64_t ts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
        packet.video = index == m_videoIndex;
        packet.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
        packet.ptsMs = ts == AV_NOPTS_VALUE ? 0 : av_rescale_q(ts - start, stream->time_base, AVRational{1, 1000});
        packet.data.assign(m_packet->data, m_packet->data + m_packet->size);
        av_packet_unref(m_packet);
        return true;
    }
    return false;
}

bool CMediaFile::Seek(int64_t ms)
{
    if (!m_ic)
        return false;
    const AVStream* video = m_ic->streams[m_videoIndex];
    const int64_t ts = m_startPts + av_rescale_q(ms < 0 ? 0 : ms, AVRational{1, 1000}, video->time_base);
    return av_seek_frame(m_ic, m_videoIndex, ts, AVSEEK_FLAG_BACKWARD) >= 0;
}

const std::vector<int64_t>& CMediaFile::KeyFrames()
{
    if (m_keyFramesRead || !m_ic)
        return m_keyFrames;
    m_keyFramesRead = true;
    // A second reader keeps this one's position.
    AVFormatContext* ic = nullptr;
    if (!OpenRegularFile(&ic, m_path))
        return m_keyFrames;
    AVPacket* p = av_packet_alloc();
    const AVStream* video = ic->nb_streams > static_cast<unsigned>(m_videoIndex) ? ic->streams[m_videoIndex] : nullptr;
    while (video && p && av_read_frame(ic, p) >= 0) {
        if (p->stream_index == m_videoIndex && (p->flags & AV_PKT_FLAG_KEY)) {
            const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
            m_keyFrames.push_back(av_rescale_q(ts - m_startPts, video->time_base, AVRational{1, 1000}));
        }
        av_packet_unref(p);
    }
    av_packet_free(&p);
    avformat_close_input(&ic);
    return m_keyFrames;
}

} // namespace MediaCore
