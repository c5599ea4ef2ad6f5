// The simulated recorders: record finds over scripted timelines, record files
// served in MP4 pieces read back with FFmpeg, labels, smart search, event files.
#include "Base/TimeUtil.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char* const kAddr = "127.0.0.70";
// AddDevice in SetUp is given no port, so the device's default port has to equal this one for the
// timelines and the login to reach it.
const unsigned short kPort = 8000;
const long long kT = 1765000000; // the start of the scripted timeline

// Turns Unix seconds into the local calendar fields the SDK uses. tm counts years from 1900 and
// months from 0, hence the two additions; Seconds() undoes them.
VEX_TIME At(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return VEX_TIME{uint32_t(tm.tm_year + 1900), uint32_t(tm.tm_mon + 1), uint32_t(tm.tm_mday),
                    uint32_t(tm.tm_hour),        uint32_t(tm.tm_min),     uint32_t(tm.tm_sec)};
}

// The inverse of At(), in the same local time zone, so that times from the SDK can be compared
// with offsets from kT. December arrives as 12 and goes into tm as 11.
long long Seconds(const VEX_TIME& t)
{
    std::tm tm{};
    tm.tm_year = int(t.dwYear) - 1900;
    tm.tm_mon = int(t.dwMonth) - 1;
    tm.tm_mday = int(t.dwDay);
    tm.tm_hour = int(t.dwHour);
    tm.tm_min = int(t.dwMinute);
    tm.tm_sec = int(t.dwSecond);
    // Lets mktime work out whether daylight saving applies. With 0 here, summer times would come
    // back an hour off in zones that have it.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Every picture of an MP4 file: its on-screen time and where the red mark is.
struct Mp4Picture
{
    std::string time;
    int markX = -1; // centre of the mark in pixels, -1: not seen
    int markY = -1;
    int width = 0;
    int height = 0;
};

// The length of the file's AAC track in seconds (from its packets); -1
// without one.
double SoundSeconds(const std::string& path)
{
    AVFormatContext* fc = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close.
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    // Stays -1 when the stream information cannot be read, there is no audio stream, or its codec
    // is not AAC.
    double seconds = -1;
    const int index = avformat_find_stream_info(fc, nullptr) >= 0
                          ? av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                          : -1;
    if (index >= 0 && fc->streams[index]->codecpar->codec_id == AV_CODEC_ID_AAC) {
        const AVRational base = fc->streams[index]->time_base;
        int64_t duration = 0;
        AVPacket* packet = av_packet_alloc();
        // Adds up packet durations, which are in units of the stream's time base, and converts the
        // sum at the end. With a time base of 1/16000, 32 packets of 1024 units give 32768 / 16000
        // = 2.048 s.
        while (av_read_frame(fc, packet) >= 0) {
            if (packet->stream_index == index)
                duration += packet->duration;
            // Done for packets of other streams too, since each read hands over a reference that
            // has to be released.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        seconds = duration * av_q2d(base);
    }
    avformat_close_input(&fc);
    return seconds;
}

// Decodes the H.264 video and appends its pictures to the vector without clearing it, which lets
// ReadRecord collect several pieces in one list. On a false return, pictures decoded before the
// failure remain in the vector.
bool ReadMp4(const std::string& path, std::vector<Mp4Picture>& pictures)
{
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0)
        return false;
    // From here on failures are only noted in ok, so that each path reaches the same release calls
    // at the end.
    bool ok = avformat_find_stream_info(fc, nullptr) >= 0;
    const int index = ok ? av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    AVCodecContext* ctx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    ok = index >= 0 && avcodec_parameters_to_context(ctx, fc->streams[index]->codecpar) >= 0 &&
         avcodec_open2(ctx, nullptr, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet may yield no picture, one or several, so this takes pictures until the decoder
    // has none ready.
    const auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            Mp4Picture pic;
            pic.width = frame->width;
            pic.height = frame->height;
            // Plane 0 is the brightness plane, from which the on-screen digits are read.
            pic.time = VexSim::ReadPictureTime(frame->data[0], frame->linesize[0], frame->width, frame->height);
            // Averages the positions of strongly red samples. Plane 2 is the red colour plane,
            // with half the width and height of the picture, so the result is doubled to get
            // pixels. Ten samples whose x adds up to 400 give 2 * 400 / 10 = 80. Doubling before
            // the division keeps the odd pixel that would otherwise be rounded away.
            long long sx = 0, sy = 0, n = 0;
            for (int y = 0; y < frame->height / 2; ++y)
                for (int x = 0; x < frame->width / 2; ++x)
                    if (frame->data[2][y * frame->linesize[2] + x] > 200) {
                        sx += x;
                        sy += y;
                        ++n;
                    }
            // Without a red sample the marks keep their -1, and the division by zero is avoided.
            if (n > 0) {
                pic.markX = int(2 * sx / n);
                pic.markY = int(2 * sy / n);
            }
            pictures.push_back(pic);
        }
    };
    while (ok && av_read_frame(fc, packet) >= 0) {
        if (packet->stream_index == index)
            ok = avcodec_send_packet(ctx, packet) >= 0;
        av_packet_unref(packet);
        // Emptying the decoder after each packet keeps it ready for the next one. If pictures
        // piled up, avcodec_send_packet would refuse input and ok would turn false on a good file.
        drain();
    }
    // A null packet tells the decoder that the input has ended, so it gives out the pictures it
    // still holds back. Without it the last pictures could be missing and the exact counts in the
    // tests would fail.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&fc);
    return ok;
}

// Gives each test a logged-in recorder with two channels, a scripted timeline on channel 1 and an
// empty piece cache in a temporary folder. Channel 2 starts without recordings; tests that need
// some script them themselves. The helpers close the finds they open, which TearDown relies on.
class RecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        VexSim::Device d;
        d.name = "Rec";
        d.address = kAddr;
        d.password = "Sim.Pass1";
        d.serial = "REC-0001";
        d.channels = 2;
        d.alarmInputs = 2;
        // Record pieces are expected to come back at this width.
        d.subWidth = 320;
        d.subHeight = 240;
        ASSERT_TRUE(VexSim::AddDevice(d));
        // Channel 1: 4 s timed, 3 s motion, 3 s alarm of input 1; listed out of order.
        ASSERT_TRUE(VexSim::SetTimeline(kAddr, kPort, 1,
                                        {{kT + 20, kT + 23, VEX_RECORD_ALARM, 1},
                                         {kT, kT + 4, VEX_RECORD_TIMED, -1},
                                         {kT + 10, kT + 13, VEX_RECORD_MOTION, -1}}));
        ASSERT_TRUE(m_cache.isValid());
        // 64 MiB leaves room for the few short pieces the tests make. The test of the cache's
        // bound calls this again with smaller limits.
        VexSim::SetRecordCache(m_cache.path().toStdString(), 64ULL * 1024 * 1024);
        VEX_DEVICEINFO_V30 info{};
        m_login = VEX_Login_V30(kAddr, kPort, "admin", "Sim.Pass1", &info);
        ASSERT_GE(m_login, 0);
    }
    void TearDown() override
    {
        // Counted before Reset, so that a find handle the test left open shows up here.
        EXPECT_EQ(0, VexSim::OpenMediaFindCount());
        VexSim::Reset();
    }

    // Runs a whole find from start to close and returns the files in the order the device gave
    // them. The span is in Unix seconds. Any status other than success ends the loop, so an empty
    // list stands for no match.
    std::vector<VEX_RECORD_FILE> Files(int channel, uint32_t type, long long a, long long b)
    {
        VEX_RECORD_COND cond{channel, type, At(a), At(b)};
        const int h = VEX_RecordFindStart(m_login, &cond);
        EXPECT_GE(h, 0);
        std::vector<VEX_RECORD_FILE> files;
        VEX_RECORD_FILE f{};
        while (VEX_RecordFindNext(h, &f) == VEX_FILE_SUCCESS)
            files.push_back(f);
        EXPECT_TRUE(VEX_MediaFindClose(h));
        return files;
    }
    // Works like Files(), with a fixed span of 100 s on either side of kT that covers the labels
    // the tests add.
    std::vector<VEX_LABEL> Labels(int channel)
    {
        const VEX_TIME a = At(kT - 100);
        const VEX_TIME b = At(kT + 100);
        const int h = VEX_LabelFindStart(m_login, channel, &a, &b);
        EXPECT_GE(h, 0);
        std::vector<VEX_LABEL> labels;
        VEX_LABEL l{};
        while (VEX_LabelFindNext(h, &l) == VEX_FILE_SUCCESS)
            labels.push_back(l);
        EXPECT_TRUE(VEX_MediaFindClose(h));
        return labels;
    }
    // The cache's files, by their paths inside it.
    QStringList CacheFiles() const
    {
        QStringList files;
        QDirIterator it(m_cache.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_cache.path()).relativeFilePath(it.next());
        // Directory iteration has no fixed order, and the lists are compared before and after a
        // call.
        files.sort();
        return files;
    }
    // Every picture of a record file, piece after piece, and the pieces' paths.
    bool ReadRecord(const char* name, std::vector<Mp4Picture>& pictures, std::vector<std::string>* paths = nullptr)
    {
        VEX_RECORD_INFO info{};
        // A piece length of 0 would keep the loop below from ever ending, as n * 0 stays under the
        // record's length.
        if (!VEX_RecordOpen(m_login, name, &info) || info.dwPieceMs == 0)
            return false;
        // Piece n starts at n * dwPieceMs, so a shorter last piece is asked for as well. For 4000
        // ms in pieces of 2000, n takes 0 and 1; piece 2 would start at 4000 and is left out.
        for (unsigned int n = 0; n * info.dwPieceMs < info.dwLengthMs; ++n) {
            char path[512] = {};
            if (!VEX_RecordPiece(m_login, name, n, path, sizeof(path)) || !ReadMp4(path, pictures))
                return false;
            if (paths)
                paths->push_back(path);
        }
        return true;
    }

    QTemporaryDir m_cache;
    int m_login = -1;
};

// SetUp lists the alarm file first, so the order checked here, timed, motion, alarm, has to come
// from sorting by time.
TEST_F(RecordsTest, FindsTheTimelinesFilesInOrderByTypeAndSpan)
{
    const auto all = Files(1, VEX_RECORD_ANY, kT - 60, kT + 60);
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ(kT, Seconds(all[0].struStartTime));
    EXPECT_EQ(kT + 4, Seconds(all[0].struStopTime));
    EXPECT_EQ(VEX_RECORD_MOTION, all[1].byFileType);
    EXPECT_EQ(VEX_RECORD_ALARM, all[2].byFileType);
    EXPECT_EQ(1, all[2].lAlarmInput);

    EXPECT_EQ(1u, Files(1, VEX_RECORD_MOTION, kT - 60, kT + 60).size());
    // The span from kT + 3 to kT + 11 holds neither file whole: it meets the end of the timed one
    // (kT to kT + 4) and the start of the motion one (kT + 10 to kT + 13). The alarm file at kT +
    // 20 lies outside.
    EXPECT_EQ(2u, Files(1, VEX_RECORD_ANY, kT + 3, kT + 11).size()); // overlapping spans count
    EXPECT_TRUE(Files(1, VEX_RECORD_ANY, kT + 100, kT + 200).empty());
    EXPECT_TRUE(Files(2, VEX_RECORD_ANY, kT - 60, kT + 60).empty());

    // A refused start returns -1 instead of a handle, so there is nothing to close. TearDown would
    // notice if the find had been kept open after all.
    VEX_RECORD_COND reversed{1, VEX_RECORD_ANY, At(kT + 10), At(kT)};
    EXPECT_EQ(-1, VEX_RecordFindStart(m_login, &reversed));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
    VEX_RECORD_COND noChannel{7, VEX_RECORD_ANY, At(kT), At(kT + 10)};
    EXPECT_EQ(-1, VEX_RecordFindStart(m_login, &noChannel));
    EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());
}

TEST_F(RecordsTest, ARecordFileIsServedInPiecesWithItsTimesOnScreen)
{
    const auto files = Files(1, VEX_RECORD_TIMED, kT - 60, kT + 60);
    ASSERT_EQ(1u, files.size());
    VEX_RECORD_INFO info{};
    ASSERT_TRUE(VEX_RecordOpen(m_login, files[0].sFileName, &info));
    EXPECT_EQ(kT, Seconds(info.struStartTime));
    EXPECT_EQ(2000u, info.dwPieceMs);
    EXPECT_EQ(4000u, info.dwLengthMs);
    EXPECT_EQ(0, info.byRecording);
    EXPECT_TRUE(CacheFiles().empty()) << "opening made pieces";

    std::vector<Mp4Picture> pictures;
    std::vector<std::string> paths;
    ASSERT_TRUE(ReadRecord(files[0].sFileName, pictures, &paths));
    ASSERT_EQ(4u * 25, pictures.size()); // 4 s at 25 pictures a second, every one decoded
    ASSERT_EQ(2u, paths.size());
    // Both paths are resolved first, since the temporary folder may be reached through a symbolic
    // link. The added slash keeps a neighbouring folder whose name merely starts the same from
    // matching.
    for (const std::string& path : paths) {
        EXPECT_TRUE(QFileInfo(QString::fromStdString(path))
                        .canonicalFilePath()
                        .startsWith(QDir(m_cache.path()).canonicalPath() + "/"))
            << path;
        EXPECT_NEAR(2.0, SoundSeconds(path), 0.1); // the channel's sound beside them
    }
    EXPECT_EQ(320, pictures[0].width);
    // The integer division gives all 25 pictures of a second the same time: pictures 0 to 24 show
    // kT, 25 to 49 show kT + 1, and the last, 99, shows kT + 3.
    for (size_t i = 0; i < pictures.size(); ++i)
        ASSERT_EQ(Base::TimeUtil::TimeT2StrDatetime(kT + static_cast<long long>(i / 25)), pictures[i].time)
            << "picture " << i;

    // Asked again: the same piece from the cache.
    char again[512] = {};
    // Piece 1 was already made by ReadRecord, so the path has to be the same and the cache still
    // holds two files.
    ASSERT_TRUE(VEX_RecordPiece(m_login, files[0].sFileName, 1, again, sizeof(again)));
    EXPECT_EQ(paths[1], again);
    EXPECT_EQ(2, CacheFiles().size());

    // Unknown or forged names, a piece past the end and a path buffer too
    // small leave nothing behind.
    struct Case
    {
        const char* name;
        unsigned int piece;
        unsigned int size;
        unsigned int code;
    };
    // Two near misses of a record name: one starts a second later than the scripted file, the
    // other carries an extra stop time. Both are refused, so a name has to belong to an existing
    // file and not just look like one.
    const std::string shifted = "ch01_" + std::to_string(kT + 1) + "_0";
    const std::string withStop = "ch01_" + std::to_string(kT) + "_" + std::to_string(kT + 4) + "_0";
    // The 4 s file has pieces 0 and 1, so piece 2 would start exactly at its end. The last row
    // names a valid piece, which leaves the 8-byte path buffer as the only reason to fail.
    const Case cases[] = {
        {"ch01_1_0", 0, sizeof(again), VEX_PARAMETER_ERROR},
        {shifted.c_str(), 0, sizeof(again), VEX_PARAMETER_ERROR},
        {withStop.c_str(), 0, sizeof(again), VEX_PARAMETER_ERROR},
        {"../../etc/passwd", 0, sizeof(again), VEX_PARAMETER_ERROR},
        {files[0].sFileName, 2, sizeof(again), VEX_PARAMETER_ERROR},
        {files[0].sFileName, 0, 8, VEX_NOENOUGH_BUF},
    };
    // Comparing the whole list afterwards shows that the refused calls neither added a file nor
    // removed one.
    const QStringList before = CacheFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[512] = {};
        EXPECT_FALSE(VEX_RecordPiece(m_login, c.name, c.piece, out, c.size));
        EXPECT_EQ(c.code, VEX_GetLastError());
    }
    EXPECT_FALSE(VEX_RecordOpen(m_login, shifted.c_str(), &info));
    EXPECT_EQ(before, CacheFiles());
}

// The file being recorded is found, opened and read up to now, under one
// name while it grows.
TEST_F(RecordsTest, AFileBeingRecordedKeepsItsNameAndGrows)
{
    // Sets the time the simulator takes as now. The test moves it on by hand, so the recording
    // grows without waiting.
    Base::TimeUtil::CTestClock clock(kT + 11);
    // Channel 2 records without a break from kT in files of 600 s, so the first file stays open
    // until kT + 600.
    ASSERT_TRUE(VexSim::SetContinuousRecording(kAddr, kPort, 2, kT, 600));
    auto files = Files(2, VEX_RECORD_ANY, kT, kT + 11);
    ASSERT_EQ(1u, files.size());
    const std::string name = files[0].sFileName;
    // The stop time follows the clock to the second, while the length reported by VEX_RecordOpen
    // moves in steps of whole pieces.
    EXPECT_EQ(kT + 11, Seconds(files[0].struStopTime));
    VEX_RECORD_INFO info{};
    ASSERT_TRUE(VEX_RecordOpen(m_login, name.c_str(), &info));
    EXPECT_EQ(1, info.byRecording);
    EXPECT_EQ(10000u, info.dwLengthMs); // the whole pieces recorded
    char path[512] = {};
    // After 11 s the pieces 0 to 4 are complete. Piece 5 covers seconds 10 to 12 and is still
    // being recorded, so it is refused.
    EXPECT_FALSE(VEX_RecordPiece(m_login, name.c_str(), 5, path, sizeof(path)));

    clock.AdvanceSeconds(30);
    files = Files(2, VEX_RECORD_ANY, kT, kT + 41);
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(name, files[0].sFileName);
    EXPECT_EQ(kT + 41, Seconds(files[0].struStopTime));
    ASSERT_TRUE(VEX_RecordOpen(m_login, name.c_str(), &info));
    EXPECT_EQ(40000u, info.dwLengthMs);
    // At 41 s there are 20 whole pieces, which makes 19 the last one. It covers kT + 38 to kT +
    // 40, so its 50 pictures show the seconds kT + 38 and kT + 39.
    ASSERT_TRUE(VEX_RecordPiece(m_login, name.c_str(), 19, path, sizeof(path)));
    std::vector<Mp4Picture> pictures;
    ASSERT_TRUE(ReadMp4(path, pictures));
    ASSERT_EQ(50u, pictures.size());
    EXPECT_EQ(Base::TimeUtil::TimeT2StrDatetime(kT + 38), pictures.front().time);
    EXPECT_EQ(Base::TimeUtil::TimeT2StrDatetime(kT + 39), pictures.back().time);

    // Once the file is whole, it is no longer recorded.
    clock.AdvanceSeconds(600);
    // The clock now stands at kT + 641, past the file's end at kT + 600, so the length is the full
    // 600 s instead of the time recorded so far.
    ASSERT_TRUE(VEX_RecordOpen(m_login, name.c_str(), &info));
    EXPECT_EQ(0, info.byRecording);
    EXPECT_EQ(600000u, info.dwLengthMs);
}

TEST_F(RecordsTest, TheCacheKeepsToItsBoundDroppingTheLeastRecentlyUsed)
{
    const auto files = Files(1, VEX_RECORD_ANY, kT - 60, kT + 60);
    ASSERT_EQ(3u, files.size());
    char first[512] = {};
    ASSERT_TRUE(VEX_RecordPiece(m_login, files[0].sFileName, 0, first, sizeof(first)));
    // The size of an encoded piece is not known beforehand, so the bound is derived from a real
    // one.
    const qint64 one = QFileInfo(first).size();
    ASSERT_GT(one, 0);
    // Room for about two pieces of this size.
    VexSim::SetRecordCache(m_cache.path().toStdString(), static_cast<unsigned long long>(one * 2));
    char path[512] = {};
    // The first piece is the oldest in use when these two arrive. Three pieces of similar size
    // exceed twice the size of one, so the first has to go when the last is made.
    ASSERT_TRUE(VEX_RecordPiece(m_login, files[1].sFileName, 0, path, sizeof(path)));
    ASSERT_TRUE(VEX_RecordPiece(m_login, files[2].sFileName, 0, path, sizeof(path)));
    qint64 total = 0;
    for (const QString& f : CacheFiles())
        total += QFileInfo(QDir(m_cache.path()).filePath(f)).size();
    EXPECT_LE(total, one * 2);
    EXPECT_TRUE(QFileInfo::exists(path)) << "the piece just made was dropped";
    EXPECT_FALSE(QFileInfo::exists(first)) << "the least recently used piece stayed";

    // A piece larger than the whole cache is refused, and no part of it stays.
    VexSim::SetRecordCache(m_cache.path().toStdString(), 1000);
    // Piece 1 of this file was not asked for before, so it has to be made and cannot come from the
    // cache. The path buffer has 512 bytes, so the error is about the cache's 1000-byte bound.
    EXPECT_FALSE(VEX_RecordPiece(m_login, files[0].sFileName, 1, path, sizeof(path)));
    EXPECT_EQ(VEX_NOENOUGH_BUF, VEX_GetLastError());
    for (const QString& f : CacheFiles())
        EXPECT_FALSE(f.endsWith(".part")) << f.toStdString();
}

TEST_F(RecordsTest, LabelsAreAddedRenamedAndDeletedPerChannel)
{
    // A label needs a recording at its time, so channel 2 gets one before it is labelled.
    ASSERT_TRUE(VexSim::SetTimeline(kAddr, kPort, 2, {{kT, kT + 60, VEX_RECORD_TIMED, -1}}));
    const VEX_TIME t = At(kT + 1);
    uint32_t id = 0;
    ASSERT_TRUE(VEX_LabelAdd(m_login, 1, &t, "Door opened", &id));
    uint32_t other = 0;
    ASSERT_TRUE(VEX_LabelAdd(m_login, 2, &t, "Elsewhere", &other));
    auto labels = Labels(1);
    ASSERT_EQ(1u, labels.size());
    EXPECT_STREQ("Door opened", labels[0].sName);
    EXPECT_EQ(kT + 1, Seconds(labels[0].struTime));

    ASSERT_TRUE(VEX_LabelRename(m_login, 1, id, "Door closed"));
    EXPECT_STREQ("Door closed", Labels(1)[0].sName);
    // The id belongs to a label on channel 2. Asking through channel 1 has to fail, which the
    // untouched label on channel 2 confirms further down.
    EXPECT_FALSE(VEX_LabelRename(m_login, 1, other, "Wrong channel"));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
    ASSERT_TRUE(VEX_LabelDelete(m_login, 1, id));
    EXPECT_TRUE(Labels(1).empty());
    EXPECT_EQ(1u, Labels(2).size());

    // Falls in the gap between the timed file, which ends at kT + 4, and the motion file, which
    // starts at kT + 10.
    const VEX_TIME unrecorded = At(kT + 7);
    const std::string tooLong(64, 'x');
    struct Case
    {
        const char* what;
        const VEX_TIME* time;
        const char* name;
        unsigned int code;
    };
    // Each row breaks one rule and keeps the rest valid, so the error can be put down to that
    // rule.
    const Case cases[] = {
        {"no recording then", &unrecorded, "x", VEX_PARAMETER_ERROR},
        {"empty name", &t, "", VEX_PARAMETER_ERROR},
        {"name too long", &t, tooLong.c_str(), VEX_PARAMETER_ERROR},
        {"no name", &t, nullptr, VEX_PARAMETER_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(VEX_LabelAdd(m_login, 1, c.time, c.name, &id));
        EXPECT_EQ(c.code, VEX_GetLastError());
    }
    EXPECT_TRUE(Labels(1).empty());
}

TEST_F(RecordsTest, SmartSearchFindsACellTheMarkCrossesAndNotOneItNeverCrosses)
{
    // Where the mark is in the recorded picture at kT + 2.
    const auto files = Files(1, VEX_RECORD_TIMED, kT, kT);
    // The span asked for has no length, yet it finds the file because it touches the file's start.
    ASSERT_EQ(1u, files.size());
    std::vector<Mp4Picture> pictures;
    ASSERT_TRUE(ReadRecord(files[0].sFileName, pictures));
    ASSERT_GT(pictures.size(), 50u);
    // At 25 pictures a second, picture 50 is the first one of second kT + 2.
    const Mp4Picture& p = pictures[50];
    ASSERT_GE(p.markX, 0) << "no mark in the picture";
    // Scales pixels to the search grid: a mark at x = 160 in a picture 320 wide lands halfway
    // along the columns. The mark's position is below the picture's size, so the cell stays inside
    // the grid.
    const int column = p.markX * VEX_SMART_COLUMNS / p.width;
    const int row = p.markY * VEX_SMART_ROWS / p.height;

    struct Case
    {
        int row, column;
        bool found;
    };
    // The same search runs twice, once with the cell the mark was seen in and once with the bottom
    // right cell, which it does not reach.
    for (const Case c : {Case{row, column, true}, Case{VEX_SMART_ROWS - 1, VEX_SMART_COLUMNS - 1, false}}) {
        SCOPED_TRACE(c.found);
        VEX_SMART_COND cond{};
        cond.lChannel = 1;
        cond.struStartTime = At(kT);
        cond.struStopTime = At(kT + 30);
        cond.byArea[c.row][c.column] = 1;
        cond.bySensitivity = 3;
        const int h = VEX_SmartFindStart(m_login, &cond);
        ASSERT_GE(h, 0);
        VEX_SMART_RESULT r{};
        std::vector<VEX_SMART_RESULT> results;
        int status = 0;
        while ((status = VEX_SmartFindNext(h, &r)) == VEX_FILE_SUCCESS)
            results.push_back(r);
        EXPECT_TRUE(VEX_MediaFindClose(h));
        // status holds the code that ended the loop. VEX_FILE_NOFIND says that the search had no
        // result at all.
        if (!c.found) {
            EXPECT_EQ(VEX_FILE_NOFIND, status);
            continue;
        }
        // One result is enough if it holds kT + 2, both ends included; the mark may cross the cell
        // at other times as well.
        bool covers = false;
        for (const VEX_SMART_RESULT& res : results)
            covers = covers || (Seconds(res.struStartTime) <= kT + 2 && Seconds(res.struStopTime) >= kT + 2);
        EXPECT_TRUE(covers) << "no result holds the picture the mark was seen in";
    }

    // No cell is set in the zeroed area, so there is nothing to search and the start is refused.
    VEX_SMART_COND empty{};
    empty.lChannel = 1;
    empty.struStartTime = At(kT);
    empty.struStopTime = At(kT + 30);
    EXPECT_EQ(-1, VEX_SmartFindStart(m_login, &empty));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
}

TEST_F(RecordsTest, EventFilesLinkToCamerasAndAlarmInputs)
{
    // Channel 2 gets an alarm from input 1 as well, so that this input has files on both channels.
    ASSERT_TRUE(VexSim::SetTimeline(kAddr, kPort, 2, {{kT + 30, kT + 33, VEX_RECORD_ALARM, 1}}));
    struct Case
    {
        uint32_t kind;
        int number;
        std::vector<int> channels; // of the files found, in order
    };
    // Input 0 exists but triggered nothing, so its find starts and ends empty. Input 9, tried
    // after the loop, is beyond the device's two inputs and gets no handle.
    const Case cases[] = {
        {VEX_EVENT_BY_CAMERA, 1, {1, 1}}, // the motion and the alarm file
        {VEX_EVENT_BY_CAMERA, 2, {2}},
        {VEX_EVENT_BY_ALARM_INPUT, 1, {1, 2}}, // both channels the input recorded
        {VEX_EVENT_BY_ALARM_INPUT, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        VEX_EVENT_COND cond{c.kind, c.number, At(kT - 60), At(kT + 60)};
        const int h = VEX_EventFindStart(m_login, &cond);
        ASSERT_GE(h, 0);
        std::vector<int> channels;
        VEX_RECORD_FILE f{};
        while (VEX_EventFindNext(h, &f) == VEX_FILE_SUCCESS) {
            channels.push_back(f.lChannel);
            EXPECT_NE(VEX_RECORD_TIMED, f.byFileType);
        }
        EXPECT_TRUE(VEX_MediaFindClose(h));
        // Comparing the lists checks the count and the order together. For input 1 the file of
        // channel 1 at kT + 20 comes before that of channel 2 at kT + 30.
        EXPECT_EQ(c.channels, channels);
    }
    VEX_EVENT_COND noInput{VEX_EVENT_BY_ALARM_INPUT, 9, At(kT), At(kT + 60)};
    EXPECT_EQ(-1, VEX_EventFindStart(m_login, &noInput));
    EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());
}

} // namespace
