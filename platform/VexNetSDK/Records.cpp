// The recorders: record timelines, record files served in pieces made into
// MP4 on demand in a bounded cache folder, labels, smart search and event files.
#include "Media.h"

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "zut/zut.h"

#include "MediaLibs/MediaLibs.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using namespace VexSim::detail;
using VexSim::RecordSegment;

namespace {

// Bounds what one search can hold in memory: a continuous timeline is computed, so a long span
// could otherwise yield files almost without end.
constexpr size_t kMaxFindAnswers = 20000;
constexpr uint32_t kBytesPerSecond = 64 * 1024; // the size a device reports for a file
// Must divide 1000 evenly, since the smart search relies on a sample falling exactly on the end of
// a segment.
constexpr int64_t kSmartStepMs = 200;
constexpr int64_t kPieceMs = 2000; // one group of pictures

// Local calendar time to seconds since 1970; -1 for a time that is no date.
long long ToSeconds(const VEX_TIME& t)
{
    if (t.dwYear < 1970 || t.dwYear > 2100 || t.dwMonth < 1 || t.dwMonth > 12 || t.dwDay < 1 || t.dwDay > 31 ||
        t.dwHour > 23 || t.dwMinute > 59 || t.dwSecond > 59)
        return -1;
    std::tm tm{};
    tm.tm_year = static_cast<int>(t.dwYear) - 1900;
    tm.tm_mon = static_cast<int>(t.dwMonth) - 1;
    tm.tm_mday = static_cast<int>(t.dwDay);
    tm.tm_hour = static_cast<int>(t.dwHour);
    tm.tm_min = static_cast<int>(t.dwMinute);
    tm.tm_sec = static_cast<int>(t.dwSecond);
    // Lets mktime work out whether daylight saving time applied on that date.
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

// The way back from ToSeconds, in local time as well. localtime_r fills the caller's own buffer,
// so concurrent calls do not disturb each other.
VEX_TIME ToVexTime(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return VEX_TIME{static_cast<uint32_t>(tm.tm_year + 1900), static_cast<uint32_t>(tm.tm_mon + 1),
                    static_cast<uint32_t>(tm.tm_mday),        static_cast<uint32_t>(tm.tm_hour),
                    static_cast<uint32_t>(tm.tm_min),         static_cast<uint32_t>(tm.tm_sec)};
}

// The span of a find; false for a missing, bad or reversed span.
bool Span(const VEX_TIME& start, const VEX_TIME& stop, long long& a, long long& b)
{
    a = ToSeconds(start);
    b = ToSeconds(stop);
    // Equal times are allowed and stand for one instant, as both ends belong to the span.
    return a >= 0 && b >= 0 && a <= b;
}

// The channel's recorded segments that overlap [a, b], in time order.
std::vector<RecordSegment> SegmentsIn(const DeviceState& device, int channel, long long a, long long b)
{
    std::vector<RecordSegment> out;
    auto it = device.timelines.find(channel);
    if (it == device.timelines.end())
        return out;
    const Timeline& line = it->second;
    // A segment's stop is exclusive and b is inclusive: a segment that ends at a is left out, one
    // that begins at b is in.
    for (const RecordSegment& s : line.segments)
        if (s.stop > a && s.start <= b)
            out.push_back(s);
    // Files of a continuous recording are not stored but computed from their index. With since
    // 1000, files of 600 seconds and a span of 2300 to 2900, the index starts at 1300 / 600 = 2,
    // which gives the files 2200 to 2800 and 2800 to 3400; the next would begin at 3400, past the
    // end.
    if (line.continuous && line.fileSeconds > 0) {
        const long long now = Base::TimeUtil::Now();
        // Hides the namespace alias of the same name inside this block; here it is the length of a
        // file in seconds.
        const long long fs = line.fileSeconds;
        // Nothing is recorded in the future, so the span is cut at the present; the + 1 makes the
        // inclusive b an exclusive end.
        const long long end = std::min(b + 1, now);
        long long index = std::max(0LL, (a - line.since) / fs);
        for (; line.since + index * fs < end && out.size() < kMaxFindAnswers; ++index) {
            RecordSegment s;
            s.start = line.since + index * fs;
            // The file being recorded ends now and grows from call to call.
            s.stop = std::min(s.start + fs, now);
            if (s.stop <= a)
                continue;
            // The kind depends on the index alone, so a file has the same kind, and with it the
            // same name, in any search. Index 6 is a motion file and index 10 an alarm file; at
            // 76, where both rules fit, alarm wins because it is tested first.
            if (index % 11 == 10) {
                s.type = VEX_RECORD_ALARM;
                s.alarmInput = 0;
            } else if (index % 7 == 6) {
                s.type = VEX_RECORD_MOTION;
            }
            out.push_back(s);
        }
    }
    // Set segments and computed files can both be there, and set ones come in whatever order they
    // were given.
    std::sort(out.begin(), out.end(), [](const RecordSegment& x, const RecordSegment& y) { return x.start < y.start; });
    if (out.size() > kMaxFindAnswers)
        out.resize(kMaxFindAnswers);
    return out;
}

// Without the stop: the name of a file being recorded stays while it grows.
std::string FileName(int channel, const RecordSegment& s)
{
    char name[64];
    std::snprintf(name, sizeof(name), "ch%02d_%lld_%d", channel, s.start, s.type);
    return name;
}

VEX_RECORD_FILE FileRecord(int channel, const RecordSegment& s)
{
    VEX_RECORD_FILE f{};
    const std::string name = FileName(channel, s);
    // The record was zeroed above, so copying at most one byte less than the field leaves the name
    // terminated.
    std::memcpy(f.sFileName, name.data(), std::min(name.size(), sizeof(f.sFileName) - 1));
    f.struStartTime = ToVexTime(s.start);
    f.struStopTime = ToVexTime(s.stop);
    // 600 seconds give 39321600 bytes. From 65536 seconds on the product no longer fits 32 bits
    // and the size stays at the largest value instead of wrapping.
    f.dwFileSize = static_cast<uint32_t>(std::min<long long>(0xffffffffLL, (s.stop - s.start) * kBytesPerSecond));
    f.lChannel = channel;
    f.byFileType = static_cast<uint8_t>(s.type);
    f.lAlarmInput = s.alarmInput;
    return f;
}

// The segment a file name stands for, when the channel recorded it.
bool SegmentOfName(const DeviceState& device, const char* name, int& channel, RecordSegment& out)
{
    int ch = 0;
    long long start = 0;
    int type = 0;
    int used = 0;
    // Reads back what FileName wrote. %n is not counted in the result and gives the position after
    // the type, so text following a valid name is rejected.
    if (std::sscanf(name, "ch%d_%lld_%d%n", &ch, &start, &type, &used) != 3 || name[used] != '\0')
        return false;
    // Searching the single second `start` is enough, because the file wanted covers its own first
    // second. The name has no stop, so the returned segment carries the stop known now.
    for (const RecordSegment& s : SegmentsIn(device, ch, start, start)) {
        if (s.start == start && s.type == type) {
            channel = ch;
            out = s;
            return true;
        }
    }
    return false;
}

// Enter for a find over [start, stop]: the device, or null with the error set.
DeviceState* EnterFind(Network& net, const char* function, int loginID, long long arg, const VEX_TIME* start,
                       const VEX_TIME* stop, long long& a, long long& b)
{
    DeviceState* device = EnterDevice(net, function, loginID, arg);
    // Callers pass null times when they were given no condition, so that case ends here and they
    // may use the condition freely afterwards.
    if (device && (!start || !stop || !Span(*start, *stop, a, b))) {
        Fail(VEX_PARAMETER_ERROR);
        return nullptr;
    }
    return device;
}

// Stores the finished answers under a new handle. They are a snapshot: later changes to timelines
// or labels do not show in a find already open. A find without answers gets a handle too, and the
// first call for an answer reports that nothing was found.
int OpenMediaFind(Network& net, int loginID, MediaFind&& find)
{
    find.loginID = loginID;
    const int handle = net.nextMediaFind++;
    net.mediaFinds.emplace(handle, std::move(find));
    Succeed();
    return handle;
}

// The next answer of a find of the kind `list` selects.
template <typename Record>
int NextAnswer(const char* function, int handle, std::vector<Record> MediaFind::*list, Record* out)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, function, -1, handle))
        return -1;
    auto it = net.mediaFinds.find(handle);
    if (it == net.mediaFinds.end() || !out)
        return FailHandle(VEX_PARAMETER_ERROR);
    // `list` picks which of the find's lists to read. A handle from another kind of search has
    // that list empty and so answers VEX_FILE_NOFIND.
    MediaFind& find = it->second;
    const std::vector<Record>& records = find.*list;
    Succeed();
    if (records.empty())
        return VEX_FILE_NOFIND;
    // The position stays at the end, so further calls keep giving this answer until the find is
    // closed.
    if (find.pos >= records.size())
        return VEX_NOMOREFILE;
    *out = records[find.pos++];
    return VEX_FILE_SUCCESS;
}

bool ChannelExists(const DeviceState& device, int channel)
{
    ChannelSpec spec;
    return ChannelOf(device, channel, VEX_STREAM_SUB, spec);
}

// ---------------------------------------------------------------- the cache

struct RecordCache
{
    // Guards the other fields. It is not held while a piece is being written, so different pieces
    // can be made at the same time.
    std::mutex mutex;
    std::condition_variable done;
    // Paths of the pieces now being written. A second request for one of them waits on `done`
    // instead of writing it again.
    std::set<std::string> making;
    std::string folder;
    unsigned long long maxBytes = 512ULL * 1024 * 1024;
};

RecordCache& Cache()
{
    static RecordCache cache;
    return cache;
}

// The caller holds cache.mutex. No folder set means the default one beside the program.
std::string CacheFolderLocked(const RecordCache& cache)
{
    return cache.folder.empty() ? Base::FileUtil::GetCurExeDirUtf8() + "cache/records" : cache.folder;
}

// Makes text usable as one folder name: separators and dots become underscores, so "AB.12/x" gives
// "AB_12_x". The cast matters because isalnum is undefined for negative char values.
std::string SafePart(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return out;
}

constexpr int kToneRate = 16000;
constexpr int64_t kToneFrameMs = 1024 * 1000 / kToneRate; // 64 ms a packet

// The tone's track: AAC-LC at 16 kHz, mono, as the live streams carry it.
AVStream* AddToneStream(AVFormatContext* oc)
{
    AVStream* stream = MediaLibs::avformat_new_stream(oc, nullptr);
    if (!stream)
        return nullptr;
    AVCodecParameters* par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AV_CODEC_ID_AAC;
    par->sample_rate = kToneRate;
    par->frame_size = 1024;
    MediaLibs::av_channel_layout_default(&par->ch_layout, 1);
    static const uint8_t config[] = {0x14, 0x08}; // AudioSpecificConfig: AAC-LC, 16 kHz, mono
    // Allocated with FFmpeg's allocator because the stream's parameters own it and free it, and
    // with the zeroed padding FFmpeg requires behind extradata. When this fails the stream is
    // still owned by `oc` and goes with it.
    par->extradata = static_cast<uint8_t*>(MediaLibs::av_mallocz(sizeof(config) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return nullptr;
    std::memcpy(par->extradata, config, sizeof(config));
    par->extradata_size = sizeof(config);
    stream->time_base = AVRational{1, kToneRate};
    return stream;
}

// Writes [fromMs, toMs) of the file recorded from `start` (s) as an MP4 to
// `path`, with the tone where the channel has sound; false on any failure.
bool WriteMp4(const std::string& path, const ChannelSpec& spec, long long start, int64_t fromMs, int64_t toMs)
{
    AVFormatContext* oc = nullptr;
    if (MediaLibs::avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()) < 0 || !oc)
        return false;
    VideoEncoder encoder;
    ToneEncoder tone;
    AVPacket* packet = MediaLibs::av_packet_alloc();
    // From here on `ok` carries the result from step to step: after a failure the rest is skipped
    // and the cleanup at the end still runs.
    bool ok = packet && encoder.Open(spec.width, spec.height, true);
    AVStream* stream = ok ? MediaLibs::avformat_new_stream(oc, nullptr) : nullptr;
    ok = ok && stream && MediaLibs::avcodec_parameters_from_context(stream->codecpar, encoder.Context()) >= 0;
    AVStream* sound = nullptr;
    if (ok && spec.audio) {
        sound = tone.Open() ? AddToneStream(oc) : nullptr;
        // A channel with sound whose tone cannot be set up fails as a whole rather than leaving a
        // silent piece in the cache.
        ok = sound != nullptr;
    }
    if (ok) {
        stream->time_base = AVRational{1, kFrameRate};
        const std::string created = Base::TimeUtil::TimeT2StrDatetime(start + fromMs / 1000);
        MediaLibs::av_dict_set(&oc->metadata, "comment", ("recorded " + created).c_str(), 0);
        ok = MediaLibs::avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    }
    // Remembered apart from `ok`, since the file must be closed even when the header or a later
    // step fails.
    const bool opened = ok;
    ok = ok && MediaLibs::avformat_write_header(oc, nullptr) >= 0;
    bool written = ok;
    // Gets the encoder's packets and writes them to the video track. It takes a reference of its
    // own, because time stamps and stream index are changed for the file and the encoder's packet
    // is const. After one failure `written` stays false and later packets are dropped.
    const auto sink = [&](const AVPacket& p) {
        if (!written || MediaLibs::av_packet_ref(packet, &p) < 0) {
            written = false;
            return;
        }
        packet->duration = 1; // one picture: without it the file's length ends a picture early
        // The muxer may replace the stream's time base when it writes the header, so the picture
        // count is converted to whatever it chose.
        MediaLibs::av_packet_rescale_ts(packet, AVRational{1, kFrameRate}, stream->time_base);
        packet->stream_index = stream->index;
        written = MediaLibs::av_interleaved_write_frame(oc, packet) >= 0;
        MediaLibs::av_packet_unref(packet);
    };
    if (ok) {
        Painter painter(spec.width, spec.height);
        const int64_t frames = (toMs - fromMs) / kFrameMs;
        for (int64_t i = 0; i < frames && written; ++i) {
            // Pictures are drawn for their absolute time, so neighbouring pieces join without a
            // jump. They use the default view: a record does not depend on where the PTZ head
            // points when the piece is made.
            const int64_t timeMs = start * 1000 + fromMs + i * kFrameMs;
            // Encode has to stand before `written` in this expression, because the sink may clear
            // `written` during the call.
            written = encoder.Encode(painter.Draw(spec, ViewState(), timeMs), i, i == 0, sink) && written;
            if (sound && written)
                // The tone runs on from the file's start; a piece holds the packets that begin in it.
                tone.EncodeUntil(fromMs + (i + 1) * kFrameMs + kToneFrameMs - 1,
                                 [&](const std::vector<uint8_t>& adts, int64_t fileMs) {
                                     // The lowest bit of the second ADTS byte says that there is
                                     // no checksum; the header is then 7 bytes long, otherwise 9.
                                     const int header = (adts[1] & 1) ? 7 : 9; // the track keeps raw AAC
                                     if (fileMs < fromMs)
                                         return;
                                     const int64_t ptsMs = fileMs - fromMs;
                                     if (!written || static_cast<int>(adts.size()) <= header ||
                                         MediaLibs::av_new_packet(packet, static_cast<int>(adts.size()) - header) < 0) {
                                         written = false;
                                         return;
                                     }
                                     std::memcpy(packet->data, adts.data() + header, adts.size() - header);
                                     // Counted in samples from the piece's start: a packet 64 ms
                                     // in gets 64 * 16000 / 1000 = 1024, exactly one frame on.
                                     packet->pts = packet->dts = ptsMs * kToneRate / 1000;
                                     packet->duration = 1024;
                                     packet->flags |= AV_PKT_FLAG_KEY;
                                     packet->stream_index = sound->index;
                                     written = MediaLibs::av_interleaved_write_frame(oc, packet) >= 0;
                                     MediaLibs::av_packet_unref(packet);
                                 });
        }
        // The encoder may still hold pictures, and they must reach the file before the trailer.
        written = written && encoder.Flush(sink);
        // The trailer completes the MP4 with its index, without which players cannot read it.
        ok = written && MediaLibs::av_write_trailer(oc) >= 0;
    }
    if (opened)
        MediaLibs::avio_closep(&oc->pb);
    MediaLibs::av_packet_free(&packet);
    MediaLibs::avformat_free_context(oc);
    return ok;
}

// Drops the least recently used pieces until the folder holds at most
// `maxBytes`, keeping `keep`.
void Trim(const std::string& folder, unsigned long long maxBytes, const std::string& keep)
{
    struct Entry
    {
        fs::file_time_type used;
        unsigned long long size;
        fs::path path;
    };
    std::vector<Entry> entries;
    unsigned long long total = 0;
    std::error_code ec;
    // Looks through the folders of all record files at once, as the limit holds for the cache as a
    // whole. Files with another extension are neither counted nor removed.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder, ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".mp4")
            continue;
        const unsigned long long size = e.file_size(ec);
        total += size;
        // The piece to keep counts towards the total but is not a candidate for removal. With a
        // limit of 10, a kept piece of 5 and others of 4 and 3, the total is 12; removing the
        // older 4 leaves 8 and ends the loop.
        if (e.path() != fs::path(keep))
            entries.push_back({e.last_write_time(ec), size, e.path()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.used < y.used; });
    for (const Entry& e : entries) {
        if (total <= maxBytes)
            break;
        // A file that could not be removed still takes up space, so its size stays in the total
        // and the next one is tried.
        if (fs::remove(e.path, ec))
            total -= e.size;
    }
}

} // namespace

namespace VexSim {
namespace detail {

// Returns the cache settings to their defaults; pieces already on disk are not touched.
void ResetRecords()
{
    RecordCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.folder.clear();
    cache.maxBytes = 512ULL * 1024 * 1024;
}

} // namespace detail

// Replaces the channel's segments and ends continuous recording, so searches see just the given
// list.
bool SetTimeline(const std::string& address, unsigned short port, int channel,
                 const std::vector<RecordSegment>& segments)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    auto it = net.devices.find(DeviceKey(address, port));
    if (it == net.devices.end() || !ChannelExists(*it->second, channel))
        return false;
    Timeline& line = it->second->timelines[channel];
    line.segments = segments;
    line.continuous = false;
    return true;
}

bool SetContinuousRecording(const std::string& address, unsigned short port, int channel, long long since,
                            int fileSeconds)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    auto it = net.devices.find(DeviceKey(address, port));
    // Files shorter than 10 seconds are refused, which also keeps the division by the file length
    // away from zero.
    if (it == net.devices.end() || !ChannelExists(*it->second, channel) || fileSeconds < 10)
        return false;
    // Segments given earlier through SetTimeline stay and are found together with the continuous
    // files.
    Timeline& line = it->second->timelines[channel];
    line.continuous = true;
    line.since = since;
    line.fileSeconds = fileSeconds;
    return true;
}

// Puts a label straight into the device. Other than VEX_LabelAdd it does not ask for a recording
// at that time, and it cuts a long name to 63 bytes instead of refusing it.
bool AddLabel(const std::string& address, unsigned short port, int channel, long long time, const std::string& name)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    auto it = net.devices.find(DeviceKey(address, port));
    if (it == net.devices.end() || !ChannelExists(*it->second, channel))
        return false;
    DeviceState& device = *it->second;
    device.labels.push_back({device.nextLabel++, channel, time, name.substr(0, 63)});
    return true;
}

// Applies to pieces requested from now on. Pieces in the former folder are neither moved nor
// removed, and a smaller limit takes effect when the next new piece is trimmed.
void SetRecordCache(const std::string& folder, unsigned long long maxBytes)
{
    RecordCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.folder = folder;
    cache.maxBytes = maxBytes;
}

std::string RecordCacheFolder()
{
    RecordCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return CacheFolderLocked(cache);
}

int OpenMediaFindCount()
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    return static_cast<int>(net.mediaFinds.size());
}

} // namespace VexSim

int VEX_RecordFindStart(int lUserID, const VEX_RECORD_COND* lpCond)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    long long a = 0;
    long long b = 0;
    DeviceState* device =
        EnterFind(net, "VEX_RecordFindStart", lUserID, lpCond ? lpCond->lChannel : -1,
                  lpCond ? &lpCond->struStartTime : nullptr, lpCond ? &lpCond->struStopTime : nullptr, a, b);
    if (!device)
        return -1;
    if (lpCond->dwFileType > VEX_RECORD_MANUAL && lpCond->dwFileType != VEX_RECORD_ANY)
        return FailHandle(VEX_PARAMETER_ERROR);
    if (!ChannelExists(*device, lpCond->lChannel))
        return FailHandle(VEX_CHANNEL_ERROR);
    MediaFind find;
    // The name, times and size are fixed here, so a file still being recorded keeps the length it
    // had when the find was opened.
    for (const RecordSegment& s : SegmentsIn(*device, lpCond->lChannel, a, b))
        if (lpCond->dwFileType == VEX_RECORD_ANY || static_cast<uint32_t>(s.type) == lpCond->dwFileType)
            find.files.push_back(FileRecord(lpCond->lChannel, s));
    return OpenMediaFind(net, lUserID, std::move(find));
}

int VEX_RecordFindNext(int lFindHandle, VEX_RECORD_FILE* lpFile)
{
    return NextAnswer("VEX_RecordFindNext", lFindHandle, &MediaFind::files, lpFile);
}

int VEX_EventFindNext(int lFindHandle, VEX_RECORD_FILE* lpFile)
{
    return NextAnswer("VEX_EventFindNext", lFindHandle, &MediaFind::files, lpFile);
}

int VEX_LabelFindNext(int lFindHandle, VEX_LABEL* lpLabel)
{
    return NextAnswer("VEX_LabelFindNext", lFindHandle, &MediaFind::labels, lpLabel);
}

int VEX_SmartFindNext(int lFindHandle, VEX_SMART_RESULT* lpResult)
{
    return NextAnswer("VEX_SmartFindNext", lFindHandle, &MediaFind::smart, lpResult);
}

// Closes a find of any kind, as they share one map. Closing the same handle twice fails the second
// time.
bool VEX_MediaFindClose(int lFindHandle)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, "VEX_MediaFindClose", -1, lFindHandle))
        return false;
    if (net.mediaFinds.erase(lFindHandle) == 0)
        return Fail(VEX_PARAMETER_ERROR);
    return Succeed();
}

namespace {

// A record file reached by its name: its span so far and what its pictures show.
struct RecordTarget
{
    RecordSegment segment;
    ChannelSpec spec;
    std::string cacheName; // the folder of its pieces
    bool recording = false;
};

// Copies what the caller needs into `target` and lets go of net.mutex on return, so that making a
// piece does not hold up other calls to the library.
bool ReachRecord(const char* function, int loginID, const char* name, long long arg, RecordTarget& target)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, function, loginID, arg);
    if (!device)
        return false;
    if (!name)
        return Fail(VEX_PARAMETER_ERROR);
    int channel = 0;
    if (!SegmentOfName(*device, name, channel, target.segment))
        return Fail(VEX_PARAMETER_ERROR);
    ChannelOf(*device, channel, VEX_STREAM_SUB, target.spec);
    // The entry exists, because SegmentOfName found the file in this channel's timeline.
    const Timeline& line = device->timelines.at(channel);
    // A file counts as still recording when its stop was cut off at the present. The clock is read
    // again here and may have moved on a second since the segment was computed, hence the + 1.
    target.recording = line.continuous && target.segment.stop < target.segment.start + line.fileSeconds &&
                       target.segment.stop + 1 >= Base::TimeUtil::Now();
    // The same name while the file grows, so its pieces stay in one folder. Pieces with sound get
    // a folder of their own, or switching a channel's sound would bring up pieces made before the
    // change.
    target.cacheName = SafePart(device->cfg.serial.empty() ? target.spec.deviceKey : device->cfg.serial) + "_" +
                       FileName(channel, target.segment) + (target.spec.audio ? "_sound" : "");
    return true;
}

// The length served: whole pieces while the file grows, all of it once recorded.
int64_t ServedMs(const RecordTarget& target)
{
    const int64_t ms = (target.segment.stop - target.segment.start) * 1000;
    // After 7 seconds a growing file serves 7000 / 2000 * 2000 = 6000 ms, and the finished one
    // 7000. A last piece cut short now would stay in the cache under its number and be served
    // short later, when more has been recorded.
    return target.recording ? ms / kPieceMs * kPieceMs : ms;
}

} // namespace

bool VEX_RecordOpen(int lUserID, const char* sFileName, VEX_RECORD_INFO* lpInfo)
{
    RecordTarget target;
    if (!ReachRecord("VEX_RecordOpen", lUserID, sFileName, 0, target))
        return false;
    if (!lpInfo)
        return Fail(VEX_PARAMETER_ERROR);
    VEX_RECORD_INFO info{};
    info.struStartTime = ToVexTime(target.segment.start);
    info.dwPieceMs = static_cast<uint32_t>(kPieceMs);
    info.dwLengthMs = static_cast<uint32_t>(ServedMs(target));
    info.byRecording = target.recording ? 1 : 0;
    *lpInfo = info;
    return Succeed();
}

bool VEX_RecordPiece(int lUserID, const char* sFileName, unsigned int dwPiece, char* sPath, unsigned int dwPathSize)
{
    RecordTarget target;
    if (!ReachRecord("VEX_RecordPiece", lUserID, sFileName, dwPiece, target))
        return false;
    // Piece 3 of a file of 7000 ms covers 6000 to 7000. Piece 4 would begin at 8000, past the end,
    // and is refused below because its start is not before its end.
    const int64_t fromMs = static_cast<int64_t>(dwPiece) * kPieceMs;
    const int64_t toMs = std::min(fromMs + kPieceMs, ServedMs(target));
    if (!sPath || dwPathSize == 0 || fromMs >= toMs)
        return Fail(VEX_PARAMETER_ERROR);

    RecordCache& cache = Cache();
    std::unique_lock<std::mutex> lock(cache.mutex);
    // Folder and limit can be changed by SetRecordCache, so the folder is read once under the lock
    // and used for the whole call.
    const std::string root = CacheFolderLocked(cache);
    const std::string folder = root + "/" + target.cacheName;
    char piece[32];
    std::snprintf(piece, sizeof(piece), "/%06u.mp4", dwPiece);
    const std::string path = folder + piece;
    // Checked before any work, so a buffer that is too small does not cost an encoding; the + 1 is
    // for the terminating zero.
    if (path.size() + 1 > dwPathSize)
        return Fail(VEX_NOENOUGH_BUF);
    // Waits until no other thread is writing this same piece. The test for the file comes
    // afterwards: if the other thread succeeded the file is there, and if it failed this call
    // makes the piece itself.
    cache.done.wait(lock, [&] { return cache.making.count(path) == 0; });
    std::error_code ec;
    if (fs::exists(path, ec)) {
        // Trim goes by the time of last writing, so a piece in use has to be touched to count as
        // recent.
        fs::last_write_time(path, fs::file_time_type::clock::now(), ec); // most recently used
    } else {
        // Entered before the lock is released, so a second request for the piece waits above.
        cache.making.insert(path);
        const unsigned long long maxBytes = cache.maxBytes;
        lock.unlock();
        // Written beside its final name and renamed when whole, so the folder
        // never holds a half-written piece under a piece's name; the part is
        // this writer's own (another process may share the cache).
        fs::create_directories(folder, ec);
        const std::string part = ZUT_MakePartFile(path.c_str(), 0644);
        bool ok = !part.empty() && WriteMp4(part, target.spec, target.segment.start, fromMs, toMs);
        // Trim does not remove the newest piece, so one that alone exceeds the limit must not get
        // in. A size that cannot be read comes back as the largest value and fails here as well
        // for any lower limit.
        ok = ok && fs::file_size(part, ec) <= maxBytes;
        if (ok) {
            fs::rename(part, path, ec);
            ok = !ec;
        }
        if (!ok && !part.empty())
            fs::remove(part, ec);
        lock.lock();
        // Done after a failure too, otherwise threads waiting for this path would not wake again.
        cache.making.erase(path);
        cache.done.notify_all();
        if (!ok)
            return Fail(VEX_NOENOUGH_BUF);
        // Runs with the lock held again, and with the limit as it is now, which may differ from
        // the copy taken before writing.
        Trim(root, cache.maxBytes, path);
    }
    // The caller gets a path, not a hold on the file: a later call that makes another piece may
    // trim this one.
    std::memcpy(sPath, path.c_str(), path.size() + 1);
    return Succeed();
}

int VEX_LabelFindStart(int lUserID, int lChannel, const VEX_TIME* lpStart, const VEX_TIME* lpStop)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    long long a = 0;
    long long b = 0;
    DeviceState* device = EnterFind(net, "VEX_LabelFindStart", lUserID, lChannel, lpStart, lpStop, a, b);
    if (!device)
        return -1;
    if (!ChannelExists(*device, lChannel))
        return FailHandle(VEX_CHANNEL_ERROR);
    std::vector<LabelEntry> found;
    for (const LabelEntry& l : device->labels)
        if (l.channel == lChannel && l.time >= a && l.time <= b)
            found.push_back(l);
    // A stable sort leaves labels of the same second in the order they were added.
    std::stable_sort(found.begin(), found.end(),
                     [](const LabelEntry& x, const LabelEntry& y) { return x.time < y.time; });
    MediaFind find;
    for (const LabelEntry& l : found) {
        VEX_LABEL label{};
        label.dwLabelID = l.id;
        label.lChannel = l.channel;
        label.struTime = ToVexTime(l.time);
        std::memcpy(label.sName, l.name.data(), std::min(l.name.size(), sizeof(label.sName) - 1));
        find.labels.push_back(label);
    }
    return OpenMediaFind(net, lUserID, std::move(find));
}

namespace {

bool GoodLabelName(const char* name)
{
    if (!name)
        return false;
    // Reads at most 64 bytes, so a text without an end is not followed further. Names of 1 to 63
    // bytes pass, which is also the length AddLabel cuts to.
    const size_t length = strnlen(name, 64);
    return length > 0 && length < 64;
}

// The channel has to match as well, so a label cannot be changed through another channel. The
// pointer leads into the vector and holds only until labels are added or removed.
LabelEntry* FindLabel(DeviceState& device, int channel, uint32_t id)
{
    for (LabelEntry& l : device.labels)
        if (l.id == id && l.channel == channel)
            return &l;
    return nullptr;
}

} // namespace

bool VEX_LabelAdd(int lUserID, int lChannel, const VEX_TIME* lpTime, const char* sName, uint32_t* lpLabelID)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_LabelAdd", lUserID, lChannel);
    if (!device)
        return false;
    if (!lpTime || !GoodLabelName(sName))
        return Fail(VEX_PARAMETER_ERROR);
    if (!ChannelExists(*device, lChannel))
        return Fail(VEX_CHANNEL_ERROR);
    const long long t = ToSeconds(*lpTime);
    // A label needs a recording to belong to: the search for the single second t must find a
    // segment.
    if (t < 0 || SegmentsIn(*device, lChannel, t, t).empty())
        return Fail(VEX_PARAMETER_ERROR);
    const uint32_t id = device->nextLabel++;
    device->labels.push_back({id, lChannel, t, sName});
    if (lpLabelID)
        *lpLabelID = id;
    return Succeed();
}

bool VEX_LabelRename(int lUserID, int lChannel, uint32_t dwLabelID, const char* sName)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_LabelRename", lUserID, lChannel, dwLabelID);
    if (!device)
        return false;
    LabelEntry* label = FindLabel(*device, lChannel, dwLabelID);
    if (!label || !GoodLabelName(sName))
        return Fail(VEX_PARAMETER_ERROR);
    label->name = sName;
    return Succeed();
}

bool VEX_LabelDelete(int lUserID, int lChannel, uint32_t dwLabelID)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_LabelDelete", lUserID, lChannel, dwLabelID);
    if (!device)
        return false;
    LabelEntry* label = FindLabel(*device, lChannel, dwLabelID);
    if (!label)
        return Fail(VEX_PARAMETER_ERROR);
    // Turns the pointer from FindLabel into the iterator erase needs, using its distance from the
    // first element.
    device->labels.erase(device->labels.begin() + (label - device->labels.data()));
    return Succeed();
}

int VEX_SmartFindStart(int lUserID, const VEX_SMART_COND* lpCond)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    long long a = 0;
    long long b = 0;
    DeviceState* device =
        EnterFind(net, "VEX_SmartFindStart", lUserID, lpCond ? lpCond->lChannel : -1,
                  lpCond ? &lpCond->struStartTime : nullptr, lpCond ? &lpCond->struStopTime : nullptr, a, b);
    if (!device)
        return -1;
    bool anyCell = false;
    for (const auto& row : lpCond->byArea)
        for (uint8_t cell : row)
            anyCell = anyCell || cell != 0;
    // An area without a marked cell could not match anything and is treated as a bad request, not
    // as an empty result.
    if (!anyCell)
        return FailHandle(VEX_PARAMETER_ERROR);
    if (!ChannelExists(*device, lpCond->lChannel))
        return FailHandle(VEX_CHANNEL_ERROR);

    // Where the mark was, sampled five times a second over the recorded parts.
    const auto hit = [&](int64_t ms) {
        // The mark's edges are fractions of the picture, scaled here to grid cells. The far edge
        // is exclusive: a mark from cell 2.0 to 4.0 gives columns 2 to ceil(4.0) - 1 = 3 and does
        // not touch column 4. The clamps keep the indexes inside byArea when the mark reaches the
        // border.
        const MarkRect m = MarkAt(ms);
        const int c0 = std::clamp(static_cast<int>(m.x * VEX_SMART_COLUMNS), 0, VEX_SMART_COLUMNS - 1);
        const int c1 =
            std::clamp(static_cast<int>(std::ceil((m.x + m.w) * VEX_SMART_COLUMNS)) - 1, 0, VEX_SMART_COLUMNS - 1);
        const int r0 = std::clamp(static_cast<int>(m.y * VEX_SMART_ROWS), 0, VEX_SMART_ROWS - 1);
        const int r1 = std::clamp(static_cast<int>(std::ceil((m.y + m.h) * VEX_SMART_ROWS)) - 1, 0, VEX_SMART_ROWS - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (lpCond->byArea[r][c])
                    return true;
        return false;
    };
    MediaFind find;
    for (const RecordSegment& s : SegmentsIn(*device, lpCond->lChannel, a, b)) {
        // Only the part of a segment inside the span is searched; b is inclusive, so its whole
        // second counts.
        const int64_t from = std::max(s.start, a) * 1000;
        const int64_t to = std::min(s.stop, b + 1) * 1000;
        int64_t runStart = -1;
        // The loop includes `to` itself, where `in` is forced to false, so a run still open at the
        // segment's end gets closed. The sample hits `to` exactly because both ends are whole
        // seconds and the step divides a second.
        for (int64_t ms = from; ms <= to && find.smart.size() < kMaxFindAnswers; ms += kSmartStepMs) {
            const bool in = ms < to && hit(ms);
            if (in && runStart < 0)
                runStart = ms;
            if (!in && runStart >= 0) {
                // A run seen from 5400 ms and first missed at 7000 gives 5400 / 1000 = 5 and 6999
                // / 1000 = 6 as its seconds; the - 1 keeps the second in which the mark was
                // already gone out of the result.
                find.smart.push_back({ToVexTime(runStart / 1000), ToVexTime((ms - 1) / 1000)});
                runStart = -1;
            }
        }
    }
    return OpenMediaFind(net, lUserID, std::move(find));
}

int VEX_EventFindStart(int lUserID, const VEX_EVENT_COND* lpCond)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    long long a = 0;
    long long b = 0;
    DeviceState* device =
        EnterFind(net, "VEX_EventFindStart", lUserID, lpCond ? lpCond->lNumber : -1,
                  lpCond ? &lpCond->struStartTime : nullptr, lpCond ? &lpCond->struStopTime : nullptr, a, b);
    if (!device)
        return -1;
    if (lpCond->dwKind > VEX_EVENT_BY_ALARM_INPUT)
        return FailHandle(VEX_PARAMETER_ERROR);
    MediaFind find;
    // lNumber is a channel in this branch and an alarm input in the other, and is checked against
    // the matching list.
    if (lpCond->dwKind == VEX_EVENT_BY_CAMERA) {
        if (!ChannelExists(*device, lpCond->lNumber))
            return FailHandle(VEX_CHANNEL_ERROR);
        for (const RecordSegment& s : SegmentsIn(*device, lpCond->lNumber, a, b))
            if (s.type == VEX_RECORD_MOTION || s.type == VEX_RECORD_ALARM)
                find.files.push_back(FileRecord(lpCond->lNumber, s));
    } else {
        if (!AlarmInputExists(*device, lpCond->lNumber))
            return FailHandle(VEX_CHANNEL_ERROR);
        // An alarm input is not tied to one channel, so the timelines of the whole device are
        // searched.
        for (const auto& line : device->timelines)
            for (const RecordSegment& s : SegmentsIn(*device, line.first, a, b))
                if (s.type == VEX_RECORD_ALARM && s.alarmInput == lpCond->lNumber)
                    find.files.push_back(FileRecord(line.first, s));
        // Files are collected channel by channel, so they need sorting into one order by start.
        // Files that begin together keep the order in which they were collected.
        std::stable_sort(find.files.begin(), find.files.end(), [](const VEX_RECORD_FILE& x, const VEX_RECORD_FILE& y) {
            return CompareTime(x.struStartTime, y.struStartTime);
        });
    }
    return OpenMediaFind(net, lUserID, std::move(find));
}
