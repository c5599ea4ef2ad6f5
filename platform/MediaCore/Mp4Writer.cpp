/*
 * Turns live or copied H.264 and AAC packets into one fragmented MP4 through libavformat. Live
 * packets wait in m_held until the track parameters can be built from the stream itself, and then
 * StartLive opens the file; copied packets come with their parameters, so OpenFromStreams opens it
 * at once. Both ways meet in Start, which creates the file and its header, and in Put, which sets
 * the times and writes. The first failure sticks and makes later writes return false until Close,
 * which frees and resets the object for another Open.
 */
#include "MediaCore/Mp4Writer.h"

#include "Base/TimeUtil.h"
#include "MediaCore/MediaError.h"

#include "MediaLibs/MediaLibs.h"

#include <cerrno>
#include <cstring>

namespace MediaCore {

namespace {

constexpr const char* kCommentPrefix = "recorded ";
constexpr int64_t kWaitForSoundMs = 2000;

// The parameter sets (SPS, PPS) of an Annex B key frame, with their start codes.
std::vector<uint8_t> ParameterSets(const uint8_t* data, int size)
{
    // Each unit runs from its start code to the next one or the end of data. Units headed 0x67,
    // 0x68 and 0x65 have types 7, 8 and 5 in their low five bits, so the first two are copied and
    // the third is skipped. A kept unit gets a four-byte start code whichever length it had.
    std::vector<uint8_t> out;
    int i = 0;
    auto startCode = [&](int at, int& len) {
        if (at + 3 <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) {
            len = 3;
            return true;
        }
        if (at + 4 <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 0 && data[at + 3] == 1) {
            len = 4;
            return true;
        }
        return false;
    };
    while (i < size) {
        int len = 0;
        if (!startCode(i, len)) {
            ++i;
            continue;
        }
        const int nal = i + len;
        int end = nal;
        int next = 0;
        while (end < size && !startCode(end, next))
            ++end;
        // A start code at the very end of the data has no header byte to read.
        if (nal < size) {
            const int type = data[nal] & 0x1f;
            if (type == 7 || type == 8) {
                static const uint8_t code[4] = {0, 0, 0, 1};
                out.insert(out.end(), code, code + 4);
                out.insert(out.end(), data + nal, data + end);
            }
        }
        i = end;
    }
    return out;
}

// AudioSpecificConfig of an ADTS header; empty when it is not one.
std::vector<uint8_t> AdtsConfig(const uint8_t* data, int size, int& headerSize)
{
    // The sync word is twelve set bits, and seven bytes is the shortest header. On this return
    // headerSize keeps the caller's value.
    if (size < 7 || data[0] != 0xff || (data[1] & 0xf0) != 0xf0)
        return {};
    // A clear lowest bit means a two-byte checksum follows the seven header bytes.
    headerSize = (data[1] & 1) ? 7 : 9;
    const int objectType = ((data[2] >> 6) & 3) + 1;
    const int frequency = (data[2] >> 2) & 0xf;
    const int channels = ((data[2] & 1) << 2) | (data[3] >> 6);
    // Packs five bits of object type, four of frequency index and four of channels. Header bytes
    // 0x50 0x80 at positions 2 and 3 give type 2, index 4 and 2 channels, so the result is 0x12
    // 0x10.
    return {static_cast<uint8_t>((objectType << 3) | (frequency >> 1)),
            static_cast<uint8_t>(((frequency & 1) << 7) | (channels << 3))};
}

// Indexed by the frequency index of the sound's config; StartLive checks the index against the 13
// entries before using it.
const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

int ErrorOf(int averror)
{
    return averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT) ? kErrDiskFull : kErrWriteFile;
}

bool SetExtradata(AVCodecParameters* par, const std::vector<uint8_t>& data)
{
    // Allocated with FFmpeg's own allocator because avcodec_parameters_free releases it; the
    // zeroed padding is there for bit readers that run past the end.
    par->extradata = static_cast<uint8_t*>(MediaLibs::av_mallocz(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return false;
    std::memcpy(par->extradata, data.data(), data.size());
    par->extradata_size = static_cast<int>(data.size());
    return true;
}

} // namespace

// Reverses what Start stores, so both must use the same prefix. A date that converts to zero or
// less counts as none.
int64_t BeginTimeFromComment(const std::string& comment)
{
    if (comment.compare(0, std::strlen(kCommentPrefix), kCommentPrefix) != 0)
        return -1;
    const int64_t t = Base::TimeUtil::StrDatetime2TimeT(comment.substr(std::strlen(kCommentPrefix)));
    return t > 0 ? t : -1;
}

CMp4Writer::~CMp4Writer() { Close(); }

bool CMp4Writer::Open(const std::string& path, int64_t beginTime, bool withSound, int width, int height)
{
    // Ends any file still open first, so its failure state does not carry over to the new one.
    Close();
    if (path.empty() || width <= 0 || height <= 0)
        return Fail(kErrParameter);
    m_path = path;
    m_beginTime = beginTime;
    m_withSound = withSound;
    m_fromStreams = false;
    m_width = width;
    m_height = height;
    return true;
}

bool CMp4Writer::OpenFromStreams(const std::string& path, int64_t beginTime, const AVCodecParameters* video,
                                 const AVCodecParameters* audio)
{
    Close();
    if (path.empty() || !video)
        return Fail(kErrParameter);
    m_path = path;
    m_beginTime = beginTime;
    m_fromStreams = true;
    if (!Start(video, audio)) {
        // Close resets the failure code, so it is saved first.
        const int code = m_failureCode;
        Close();
        return Fail(code ? code : kErrWriteFile);
    }
    return true;
}

void CMp4Writer::SetFailed(int code)
{
    // Only the first code is kept, so a general error reported by an outer caller cannot hide the
    // precise one from an inner step.
    if (!m_failed) {
        m_failed = true;
        m_failureCode = code;
    }
}

bool CMp4Writer::Start(const AVCodecParameters* video, const AVCodecParameters* audio)
{
    if (MediaLibs::avformat_alloc_output_context2(&m_oc, nullptr, "mp4", m_path.c_str()) < 0 || !m_oc) {
        m_oc = nullptr;
        SetFailed(kErrWriteFile);
        return false;
    }
    m_packet = MediaLibs::av_packet_alloc();
    m_video = MediaLibs::avformat_new_stream(m_oc, nullptr);
    if (!m_packet || !m_video || MediaLibs::avcodec_parameters_copy(m_video->codecpar, video) < 0) {
        SetFailed(kErrWriteFile);
        return false;
    }
    // A tag copied from another container may not suit MP4; zero lets the muxer choose its own.
    m_video->codecpar->codec_tag = 0;
    m_video->time_base = AVRational{1, 1000};
    if (audio) {
        m_audio = MediaLibs::avformat_new_stream(m_oc, nullptr);
        if (!m_audio || MediaLibs::avcodec_parameters_copy(m_audio->codecpar, audio) < 0) {
            SetFailed(kErrWriteFile);
            return false;
        }
        m_audio->codecpar->codec_tag = 0;
        // Counting in samples keeps AAC frame times exact: at 44100 Hz a frame of 1024 samples is
        // 1024 units, but no whole number of milliseconds.
        m_audio->time_base = AVRational{1, m_audio->codecpar->sample_rate > 0 ? m_audio->codecpar->sample_rate : 1000};
    }
    // Must be set before the header is written, as the header carries it.
    MediaLibs::av_dict_set(&m_oc->metadata, "comment",
                           (std::string(kCommentPrefix) + Base::TimeUtil::TimeT2StrDatetime(m_beginTime)).c_str(), 0);
    m_oc->flags |= AVFMT_FLAG_FLUSH_PACKETS; // each fragment reaches the disk as it is made
    const int opened = MediaLibs::avio_open(&m_oc->pb, m_path.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        // Close takes a non-null pb as an opened file, so it must be null here.
        m_oc->pb = nullptr;
        SetFailed(ErrorOf(opened));
        return false;
    }
    AVDictionary* options = nullptr;
    MediaLibs::av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    const int written = MediaLibs::avformat_write_header(m_oc, &options);
    // Entries the muxer did not take remain in the dictionary and are still ours to free.
    MediaLibs::av_dict_free(&options);
    if (written < 0) {
        SetFailed(ErrorOf(written));
        return false;
    }
    return true;
}

bool CMp4Writer::StartLive()
{
    AVCodecParameters* video = MediaLibs::avcodec_parameters_alloc();
    AVCodecParameters* audio = nullptr;
    bool ok = video != nullptr;
    if (ok) {
        video->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codec_id = AV_CODEC_ID_H264;
        video->width = m_width;
        video->height = m_height;
        // The extradata keeps its Annex B start codes, by which the muxer knows to convert it and
        // the packets to the length-prefixed form MP4 needs.
        ok = SetExtradata(video, m_parameterSets);
    }
    if (ok && !m_audioConfig.empty()) {
        audio = MediaLibs::avcodec_parameters_alloc();
        ok = audio != nullptr;
        if (ok) {
            // Unpacks what AdtsConfig packed: 0x12 0x10 gives index 4, which is 44100 Hz, and 2
            // channels.
            const int frequency = ((m_audioConfig[0] & 7) << 1) | (m_audioConfig[1] >> 7);
            const int channels = (m_audioConfig[1] >> 3) & 0xf;
            audio->codec_type = AVMEDIA_TYPE_AUDIO;
            audio->codec_id = AV_CODEC_ID_AAC;
            audio->sample_rate = frequency < 13 ? kRates[frequency] : 16000;
            MediaLibs::av_channel_layout_default(&audio->ch_layout, channels > 0 ? channels : 1);
            audio->frame_size = 1024;
            ok = SetExtradata(audio, m_audioConfig);
        }
    }
    ok = ok && Start(video, audio);
    // Start copied the parameters into its streams, so these are freed on success and failure
    // alike.
    MediaLibs::avcodec_parameters_free(&video);
    MediaLibs::avcodec_parameters_free(&audio);
    if (!ok)
        SetFailed(kErrWriteFile);
    return ok;
}

bool CMp4Writer::WriteVideo(const uint8_t* data, int size, bool keyFrame, int64_t ptsMs)
{
    // A call with no data, or on a file opened from streams, is ignored and still reports true;
    // false means not open or failed.
    if (m_path.empty() || m_fromStreams || m_failed || !data || size <= 0)
        return !m_failed && !m_path.empty();
    if (!m_oc) {
        if (m_held.empty()) {
            if (!keyFrame)
                return true; // a file starts at a key frame
            m_parameterSets = ParameterSets(data, size);
            if (m_parameterSets.empty())
                return true;
        }
        m_held.push_back({true, keyFrame, ptsMs, std::vector<uint8_t>(data, data + size)});
        // The front of m_held is the key frame that began the wait, since sound is not held before
        // it. If that frame is at 5000 ms and no sound comes, the first picture at 7000 ms or
        // later starts a file without a sound track.
        const bool soundDue = !m_withSound || !m_audioConfig.empty() || ptsMs - m_held.front().pts >= kWaitForSoundMs;
        if (!soundDue)
            return true;
        if (!StartLive())
            return false;
        std::deque<Held> held;
        held.swap(m_held);
        for (const Held& h : held)
            if (h.video || m_audio)
                Put(h.video, h.data.data(), static_cast<int>(h.data.size()), h.key, h.pts);
        return !m_failed;
    }
    return Put(true, data, size, keyFrame, ptsMs);
}

bool CMp4Writer::WriteAudio(const uint8_t* data, int size, int64_t ptsMs)
{
    if (m_path.empty() || m_fromStreams || m_failed || !data)
        return !m_failed && !m_path.empty();
    int header = 0;
    const std::vector<uint8_t> config = AdtsConfig(data, size, header);
    if (config.empty() || size <= header)
        return true; // not ADTS: the sound is left out
    if (!m_oc) {
        if (m_held.empty())
            return true; // sound before the first picture is not kept
        // The file is not started here: the next picture finds the config set and starts it with
        // both tracks.
        if (m_audioConfig.empty())
            m_audioConfig = config;
        m_held.push_back({false, true, ptsMs, std::vector<uint8_t>(data + header, data + size)});
        return true;
    }
    if (!m_audio)
        return true;
    return Put(false, data + header, size - header, true, ptsMs);
}

bool CMp4Writer::WriteStreamPacket(bool video, const uint8_t* data, int size, bool keyFrame, int64_t ptsMs)
{
    if (!m_oc || !m_fromStreams || m_failed)
        return false;
    if (!video && !m_audio)
        return true;
    return Put(video, data, size, keyFrame, ptsMs);
}

bool CMp4Writer::Put(bool video, const uint8_t* data, int size, bool key, int64_t ptsMs)
{
    if (m_failed)
        return false;
    // Both tracks count from this one origin, which keeps them in step.
    if (m_firstPts < 0)
        m_firstPts = ptsMs;
    AVStream* stream = video ? m_video : m_audio;
    // The time base is read from the stream because avformat_write_header may replace the one
    // Start set. With an origin of 1000 ms, a packet at 1040 ms lies 40 ms into the file.
    int64_t ts = MediaLibs::av_rescale_q(ptsMs - m_firstPts, AVRational{1, 1000}, stream->time_base);
    if (ts < 0)
        return true; // before the file's start
    // Starts at -1, so time 0 is accepted. After 80, a second packet at 80 is written at 81.
    int64_t& last = video ? m_lastVideoDts : m_lastAudioDts;
    if (ts <= last)
        ts = last + 1; // times must rise within a track
    last = ts;
    if (MediaLibs::av_new_packet(m_packet, size) < 0) {
        SetFailed(kErrWriteFile);
        return false;
    }
    std::memcpy(m_packet->data, data, static_cast<size_t>(size));
    m_packet->pts = m_packet->dts = ts;
    m_packet->duration = video ? MediaLibs::av_rescale_q(40, AVRational{1, 1000}, stream->time_base) : 1024;
    m_packet->stream_index = stream->index;
    if (key)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    const int written = MediaLibs::av_write_frame(m_oc, m_packet);
    // av_write_frame leaves the packet with its caller; unref also clears the key flag before the
    // packet is used again.
    MediaLibs::av_packet_unref(m_packet);
    if (written < 0) {
        SetFailed(ErrorOf(written));
        return false;
    }
    // Output is buffered, so a disk error may show only here although the write call succeeded.
    if (m_oc->pb && m_oc->pb->error < 0) {
        SetFailed(ErrorOf(m_oc->pb->error));
        return false;
    }
    if (ptsMs > m_lastPts)
        m_lastPts = ptsMs;
    return true;
}

bool CMp4Writer::Close()
{
    bool ok = !m_failed;
    if (m_oc) {
        // The trailer is skipped after a failure, which also covers a header that could not be
        // written.
        if (m_oc->pb) {
            // Header written: end the last fragment.
            if (!m_failed && MediaLibs::av_write_trailer(m_oc) < 0)
                ok = false;
            MediaLibs::avio_closep(&m_oc->pb);
        }
        MediaLibs::avformat_free_context(m_oc);
        m_oc = nullptr;
    }
    MediaLibs::av_packet_free(&m_packet);
    m_video = m_audio = nullptr;
    m_held.clear();
    m_parameterSets.clear();
    m_audioConfig.clear();
    m_path.clear();
    m_firstPts = m_lastPts = m_lastVideoDts = m_lastAudioDts = -1;
    m_failed = false;
    m_failureCode = 0;
    return ok;
}

} // namespace MediaCore
