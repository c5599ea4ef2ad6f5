// Live streams and PTZ of the simulated channels, decoded with libavcodec.
#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "zut/zut.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/Slowdown.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Decodes one stream handle's H.264 packets as they arrive; keeps the latest
// picture's luma and red-difference planes.
class Watcher
{
public:
    // The codec context, frame and packet are allocated once and reused for the whole life of the
    // Watcher. Take() fills the packet anew for each arrival and drains the frame in a loop.
    Watcher()
    {
        m_ctx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        avcodec_open2(m_ctx, nullptr, nullptr);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
    }
    ~Watcher()
    {
        // The stream has to end before the decoder objects are freed, because OnPacket decodes
        // into them through the pointer handed over in Start().
        Stop();
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_ctx);
    }

    // Returns the stream handle, or a negative value on failure. The Watcher's own address goes
    // along as the user pointer, so the object must stay where it is while the stream is open.
    // Call Stop() before starting again, since m_handle holds one stream; counters, flags and
    // m_lastPts carry over to the next stream.
    int Start(int login, int channel, int type)
    {
        m_handle = VEX_StreamStart(login, channel, type, &Watcher::OnPacket, this);
        return m_handle;
    }
    void Stop()
    {
        // The handle is negative before a start, after a failed start and after an earlier stop,
        // so Stop() can be repeated and the destructor can call it unconditionally.
        if (m_handle >= 0)
            VEX_StreamStop(m_handle);
        m_handle = -1;
    }

    // Waits for `count` more decoded pictures.
    bool WaitPictures(int count, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The target is relative to the count at the moment of the call, so pictures decoded
        // earlier do not help. With 7 pictures so far and a count of 3, the wait ends at 10.
        const long long target = m_pictures + count;
        // The predicate is checked under the lock, so a wakeup without enough pictures does not
        // end the wait. A false result means the time ran out; some tests want exactly that to
        // show that a stream stands still.
        return TestSupport::WaitOn(m_changed, lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_pictures >= target; });
    }

    struct Picture
    {
        int width = 0;
        int height = 0;
        // Rows are packed without padding, so pixel (x, y) is at y * width + x. The vector is
        // empty until a first picture has been decoded.
        std::vector<uint8_t> luma;
        long long receivedAt = 0; // Base::TimeUtil::Now() when it arrived
    };
    Picture Latest()
    {
        // Hands out a copy, so a test can go on comparing a picture while Take() replaces
        // m_latest.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_latest;
    }
    AVRational FrameRate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frameRate;
    }
    long long Pictures()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }

    // These are atomic because the packet callback writes them without taking m_mutex while the
    // test reads them.
    std::atomic<int> packets{0};
    std::atomic<int> audioPackets{0};
    std::atomic<bool> firstWasKey{false};
    // Stays set once a bad step was seen, so a single check at the end covers the whole stream.
    std::atomic<bool> badPtsStep{false};

private:
    // The stream API takes a plain function pointer, so this static function turns the user
    // pointer back into the Watcher.
    static void OnPacket(int, const VEX_STREAM_PACKET* p, void* user) { static_cast<Watcher*>(user)->Take(*p); }
    // Decodes on whatever thread delivers the packet. m_mutex is taken just to publish a finished
    // picture, so a test calling Latest() or Pictures() does not wait for the decoding itself.
    void Take(const VEX_STREAM_PACKET& p)
    {
        // Audio must not reach the H.264 decoder or the video counters. A packet counts as audio
        // when it is longer than the seven bytes of a plain ADTS header and its first twelve bits
        // are all ones; others are dropped uncounted.
        if (p.nType == VEX_PACKET_AUDIO_AAC) {
            // ADTS sync word, AAC-LC, 16 kHz
            if (p.dwSize > 7 && p.pData[0] == 0xFF && (p.pData[1] & 0xF0) == 0xF0)
                ++audioPackets;
            return;
        }
        // The post-increment yields the old value, so just the first video packet finds 0 and
        // decides firstWasKey.
        if (packets++ == 0)
            firstWasKey = p.bKeyFrame != 0;
        // At 25 pictures a second one picture lasts 40 ms. Whole multiples are accepted, so a gap
        // in the stream is no error: a step of 120 passes, a step of 50 leaves 10 and sets the
        // flag. The -1 in m_lastPts means there is no earlier packet to compare with.
        if (m_lastPts >= 0 && (p.llPts - m_lastPts) % 40 != 0)
            badPtsStep = true;
        m_lastPts = p.llPts;
        // av_new_packet allocates the payload plus the zeroed padding that libavcodec requires
        // behind it, because its bit readers may run past the end. The raw p.pData gives no such
        // promise, hence the copy.
        av_new_packet(m_packet, static_cast<int>(p.dwSize));
        std::copy(p.pData, p.pData + p.dwSize, m_packet->data);
        // A packet the decoder refuses has already been counted in `packets` but adds no picture.
        // Its buffer must be released here too, because the next av_new_packet overwrites the
        // fields of m_packet.
        if (avcodec_send_packet(m_ctx, m_packet) < 0) {
            av_packet_unref(m_packet);
            return;
        }
        // The decoder holds its own reference to the data by now, so this gives up just ours.
        av_packet_unref(m_packet);
        // One packet may yield no picture or several, so the decoder is drained until it reports
        // that it has nothing more to give.
        while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
            Picture pic;
            pic.width = m_frame->width;
            pic.height = m_frame->height;
            pic.receivedAt = Base::TimeUtil::Now();
            pic.luma.resize(static_cast<size_t>(pic.width * pic.height));
            // The decoder may pad its rows, so linesize can exceed the width and the plane cannot
            // be copied in one piece. With a width of 320 and a linesize of 384, row 1 is read
            // from offset 384 and written to offset 320.
            for (int y = 0; y < pic.height; ++y)
                std::copy(m_frame->data[0] + y * m_frame->linesize[0],
                          m_frame->data[0] + y * m_frame->linesize[0] + pic.width, pic.luma.begin() + y * pic.width);
            // Locked after the pixel copy to keep the critical section short. The frame rate is
            // copied as well, so that readers never touch m_ctx while it is decoding.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frameRate = m_ctx->framerate;
            m_latest = std::move(pic);
            ++m_pictures;
            // The picture is stored and counted before the notification, so a waiter that wakes up
            // finds in Latest() a picture at least as new as the one it waited for.
            m_changed.notify_all();
        }
    }

    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_handle = -1;
    long long m_lastPts = -1;
    // Guards m_latest, m_pictures and m_frameRate. The decoder objects and m_lastPts are used
    // without it, as Take() is their one user while a stream runs.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Watcher::Picture m_latest;
    long long m_pictures = 0;
    // The denominator starts at 1, so the rate reads as 0 until the first picture is in.
    AVRational m_frameRate{0, 1};
};

// Mean absolute luma difference below the text box (the upper 20 % is skipped).
double Difference(const Watcher::Picture& a, const Watcher::Picture& b)
{
    // Pictures that cannot be compared score far above the thresholds used in these tests, so a
    // check that two pictures are alike fails on them.
    if (a.width != b.width || a.height != b.height || a.luma.empty())
        return 1e9;
    long long sum = 0;
    long long n = 0;
    // The running clock would otherwise count as a change between two pictures of the same view.
    // At 240 rows the sum starts at row 48 and covers 192 rows of 320 samples, 61440 in all.
    for (int y = a.height / 5; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x, ++n)
            sum += std::abs(int(a.luma[y * a.width + x]) - int(b.luma[y * a.width + x]));
    return double(sum) / double(n);
}

const char* const kAddr = "127.0.0.60";
const unsigned short kPort = 8000;

// The device most tests here log in to. The sub and main sizes differ in shape as well as in
// scale, so a mix-up of the streams shows in the picture size.
VexSim::Device Camera(int channels = 2)
{
    VexSim::Device d;
    d.name = "Cam";
    d.address = kAddr;
    d.password = "Sim.Pass1";
    d.serial = "SER-STREAM";
    d.channels = channels;
    d.alarmInputs = 1;
    d.subWidth = 320;
    d.subHeight = 240;
    d.mainWidth = 640;
    d.mainHeight = 360;
    // Channel 1 alone can be moved; the refusal test relies on channel 2 having no PTZ.
    d.ptzChannels = {1};
    return d;
}

class StreamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from an empty simulation, so devices and streams of an earlier test cannot leak
        // in. The device must be added before the login that names its address, and a failed
        // assertion here keeps the test body from running.
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        ASSERT_TRUE(VexSim::AddDevice(Camera()));
        VEX_DEVICEINFO_V30 info{};
        m_login = VEX_Login_V30(kAddr, kPort, "admin", "Sim.Pass1", &info);
        ASSERT_GE(m_login, 0);
    }
    // Watchers local to a test body are destroyed before this runs, so their streams have been
    // stopped by the time the simulation is reset.
    void TearDown() override
    {
        VexSim::Reset();
        EXPECT_EQ(0, VexSim::RunningEncoderCount());
    }
    int m_login = -1;
};

TEST(DemoStreamTest, DecodesAtTheStreamSizeAndFrameRateWithTheClockOnScreen)
{
    // An unset variable gives an empty string, and the test then fails instead of being skipped.
    const QString tpl = qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE");
    ASSERT_FALSE(tpl.isEmpty());
    Base::FileUtil::InitCurExeDirUtf8(tpl.toStdString()); // VEX_Init reads its devices file
    VexSim::Reset();
    ASSERT_TRUE(VEX_Init());
    VEX_DEVICEINFO_V30 info{};
    const int login = VEX_Login_V30("127.0.0.21", 8000, "admin", "Demo.Cam1", &info);
    ASSERT_GE(login, 0);
    VEX_CHANNEL_MEDIA media{};
    ASSERT_TRUE(VEX_GetChannelMedia(login, 1, &media));
    EXPECT_EQ(25, media.byFrameRate);
    EXPECT_EQ(1, media.byHasPtz);

    struct Case
    {
        int type;
        int width;
        int height;
    };
    // The expected sizes come from VEX_GetChannelMedia, so this checks that the reported media and
    // the decoded pictures agree, whatever the sizes are.
    for (const Case c : {Case{VEX_STREAM_SUB, media.wSubWidth, media.wSubHeight},
                         Case{VEX_STREAM_MAIN, media.wMainWidth, media.wMainHeight}}) {
        SCOPED_TRACE(c.type);
        // A new Watcher for each stream type, so the first-packet flag and the time stamps of one
        // stream do not mix with those of the other.
        Watcher w;
        ASSERT_GE(w.Start(login, 1, c.type), 0);
        ASSERT_TRUE(w.WaitPictures(10));
        const Watcher::Picture pic = w.Latest();
        EXPECT_EQ(c.width, pic.width);
        EXPECT_EQ(c.height, pic.height);
        // Integer division accepts 25/1 and 50/2 alike, and std::max keeps a zero denominator from
        // dividing.
        EXPECT_EQ(25, w.FrameRate().num / std::max(1, w.FrameRate().den));
        EXPECT_TRUE(w.firstWasKey);
        EXPECT_FALSE(w.badPtsStep);
        EXPECT_GT(w.audioPackets.load(), 0); // the camera has audio
        const std::string shown = VexSim::ReadPictureTime(pic.luma.data(), pic.width, pic.width, pic.height);
        // A text such as "2024-01-31 08:15:00" has 19 characters. This is an ASSERT because the
        // next line parses the text and makes no sense on a partial reading.
        ASSERT_EQ(19u, shown.size()) << "no time on the picture";
        // Whole seconds are compared, so a picture drawn just before a second ends and received
        // just after it is off by 1 without being wrong.
        EXPECT_LE(std::llabs(Base::TimeUtil::StrDatetime2TimeT(shown) - pic.receivedAt), 1) << shown;
    }
    VexSim::Reset();
    EXPECT_EQ(0, VexSim::RunningEncoderCount());
}

TEST_F(StreamsTest, ViewersOfAChannelShareOneEncoderThatStopsWithTheLast)
{
    // `a` and `b` watch the same stream and share an encoder, while `c` takes the main stream of
    // the same channel and needs a second one. The expected counts are therefore 1 and then 2.
    Watcher a, b, c;
    ASSERT_GE(a.Start(m_login, 1, VEX_STREAM_SUB), 0);
    ASSERT_GE(b.Start(m_login, 1, VEX_STREAM_SUB), 0);
    EXPECT_EQ(1, VexSim::RunningEncoderCount());
    ASSERT_GE(c.Start(m_login, 1, VEX_STREAM_MAIN), 0);
    EXPECT_EQ(2, VexSim::RunningEncoderCount());
    // Lets the encoder get past its opening pictures, so that the late viewer really joins in the
    // middle.
    ASSERT_TRUE(a.WaitPictures(3));
    // A viewer joining later starts at a key frame of the running encoder.
    Watcher late;
    ASSERT_GE(late.Start(m_login, 1, VEX_STREAM_SUB), 0);
    ASSERT_TRUE(late.WaitPictures(2));
    EXPECT_TRUE(late.firstWasKey);
    late.Stop();
    a.Stop();
    // `b` still holds the sub stream and `c` the main stream, so both encoders must go on.
    EXPECT_EQ(2, VexSim::RunningEncoderCount());
    const long long before = b.Pictures();
    ASSERT_TRUE(b.WaitPictures(2));
    EXPECT_GT(b.Pictures(), before);
    b.Stop();
    c.Stop();
    EXPECT_EQ(0, VexSim::RunningEncoderCount());
    EXPECT_EQ(0, VexSim::OpenStreamCount());

    // Logging out ends the login's streams.
    ASSERT_GE(a.Start(m_login, 2, VEX_STREAM_SUB), 0);
    // `a` is not stopped here and keeps its handle. Its destructor calls VEX_StreamStop on the
    // ended stream and ignores the result.
    ASSERT_TRUE(VEX_Logout_V30(m_login));
    EXPECT_EQ(0, VexSim::RunningEncoderCount());
    EXPECT_EQ(0, VexSim::OpenStreamCount());
}

TEST_F(StreamsTest, BadRequestsFailWithTheLayersCodes)
{
    auto cb = [](int, const VEX_STREAM_PACKET*, void*) {};
    struct Case
    {
        const char* what;
        int login, channel, type;
        bool callback;
        unsigned int code;
    };
    // Each row spoils one argument and keeps the others valid, so the error code can be pinned to
    // that argument. Channel 9 does not exist because Camera() has two channels.
    const Case cases[] = {
        {"unknown channel", m_login, 9, VEX_STREAM_SUB, true, VEX_CHANNEL_ERROR},
        {"unknown stream type", m_login, 1, 2, true, VEX_PARAMETER_ERROR},
        {"no callback", m_login, 1, VEX_STREAM_SUB, false, VEX_PARAMETER_ERROR},
        {"unknown login", 77, 1, VEX_STREAM_SUB, true, VEX_USERNOTEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unary plus turns the captureless lambda into a function pointer, which gives both
        // branches of the conditional one type.
        EXPECT_EQ(-1, VEX_StreamStart(c.login, c.channel, c.type, c.callback ? +cb : nullptr, nullptr));
        EXPECT_EQ(c.code, VEX_GetLastError());
    }
    EXPECT_FALSE(VEX_StreamStop(12345));
    EXPECT_EQ(VEX_PARAMETER_ERROR, VEX_GetLastError());
    VEX_CHANNEL_MEDIA media{};
    // Channels count from 1, so 0 is refused just like a number that is too high.
    EXPECT_FALSE(VEX_GetChannelMedia(m_login, 0, &media));
    EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());

    ASSERT_TRUE(VexSim::SetOnline(kAddr, kPort, false));
    // The login was made while the device was online, and the expected code is the connection
    // failure, not the one for an unknown login.
    EXPECT_EQ(-1, VEX_StreamStart(m_login, 1, VEX_STREAM_SUB, cb, nullptr));
    EXPECT_EQ(VEX_NETWORK_FAIL_CONNECT, VEX_GetLastError());
    EXPECT_EQ(0, VexSim::RunningEncoderCount());
}

// A picture of a channel is drawn at its sub stream size with the channel's
// name and the time on it; each bad request leaves its code and no file.
TEST_F(StreamsTest, CapturedPictureIsTheChannelsDrawingAtSubStreamSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ch2.png");
    ASSERT_TRUE(VEX_CapturePicture(m_login, 2, path.toUtf8().constData()));
    QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QSize(320, 240), picture.size());
    // Eight-bit grey gives one byte per pixel, the same layout as the decoder's luma plane, so the
    // same reader can be used on it.
    picture = picture.convertToFormat(QImage::Format_Grayscale8);
    // QImage aligns its rows to four bytes, so the row step is passed separately from the width.
    const std::string shown = VexSim::ReadPictureTime(picture.constBits(), picture.bytesPerLine(), 320, 240);
    EXPECT_EQ(19u, shown.size()) << shown;

    struct Case
    {
        const char* what;
        int login, channel;
        const char* file;
        unsigned int code;
    };
    // The table below stores bare pointers into these byte arrays, so they must be named variables
    // that outlive it.
    const QByteArray other = dir.filePath("other.png").toUtf8();
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QByteArray unwritable = dir.filePath("missing/x.png").toUtf8();
    const Case cases[] = {
        {"unknown channel", m_login, 9, other.constData(), VEX_CHANNEL_ERROR},
        {"unknown login", 77, 1, other.constData(), VEX_USERNOTEXIST},
        {"no file name", m_login, 1, nullptr, VEX_PARAMETER_ERROR},
        {"empty file name", m_login, 1, "", VEX_PARAMETER_ERROR},
        {"folder missing", m_login, 1, unwritable.constData(), VEX_WRITEFILE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(VEX_CapturePicture(c.login, c.channel, c.file));
        EXPECT_EQ(c.code, VEX_GetLastError());
    }
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(other)));
    // Comes last, because the device stays offline for the rest of the test.
    ASSERT_TRUE(VexSim::SetOnline(kAddr, kPort, false));
    EXPECT_FALSE(VEX_CapturePicture(m_login, 1, other.constData()));
    EXPECT_EQ(VEX_NETWORK_FAIL_CONNECT, VEX_GetLastError());
}

// A channel picture the volume refuses is no file at all, never an empty
// one, and an earlier picture at the path stays as it was.
TEST_F(StreamsTest, AChannelPictureTheVolumeRefusesLeavesNoEmptyFile)
{
    const int id = m_login;
    QTemporaryDir dir;
    const std::string fresh = dir.filePath("ChannelCapture_1.png").toStdString();
    const std::string earlier = dir.filePath("ChannelCapture_2.png").toStdString();
    ASSERT_TRUE(VEX_CapturePicture(id, 2, earlier.c_str()));
    QFile file(QString::fromStdString(earlier));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept for an exact comparison after each fault. Decoding them first shows that
    // the reference is a real picture and not an empty file.
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_FALSE(QImage::fromData(before, "PNG").isNull());
    for (ZUT_Fault fault : {ZUT_FAULT_FULL, ZUT_FAULT_READ_ONLY, ZUT_FAULT_IO_ERROR}) {
        ZUT_PlanFault(dir.path().toUtf8().constData(), fault, 1);
        EXPECT_FALSE(VEX_CapturePicture(id, 1, fresh.c_str())) << fault;
        EXPECT_EQ(VEX_WRITEFILE_ERROR, VEX_GetLastError()) << fault;
        // The fault is planned again before the second capture, so that this one meets it even if
        // the first has used it up.
        ZUT_PlanFault(dir.path().toUtf8().constData(), fault, 1);
        EXPECT_FALSE(VEX_CapturePicture(id, 2, earlier.c_str())) << fault;
        // Faults are cleared before the checks, so that listing the folder and reading the file
        // back cannot run into them.
        ZUT_ClearFaults();
        // The whole folder is compared and not just the one name, so a leftover under another name
        // would fail too.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ChannelCapture_2.png"}) << fault;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << fault;
        // Closing matters for the next round: reopening starts at the beginning again, so
        // readAll() returns the whole file.
        file.close();
    }
}

// A zero channel streams the mosaic of the device's channels: its own time
// and name, and each channel's picture in its tile.
TEST_F(StreamsTest, ZeroChannelStreamsTheMosaicOfTheChannels)
{
    // Uses the same address and port as the device from SetUp but has four channels and a zero
    // channel. The test logs in again and works with that login, not with m_login.
    VexSim::Device recorder = Camera(4);
    recorder.zeroChannels = 1;
    ASSERT_TRUE(VexSim::AddDevice(recorder));
    VEX_DEVICEINFO_V30 info{};
    const int login = VEX_Login_V30(kAddr, kPort, "admin", "Sim.Pass1", &info);
    ASSERT_GE(login, 0);
    VEX_CHANNEL_MEDIA media{};
    ASSERT_TRUE(VEX_GetChannelMedia(login, VEX_START_ZERO_CHAN, &media));
    EXPECT_EQ(640, media.wMainWidth);
    EXPECT_EQ(0, media.byHasPtz);
    EXPECT_EQ(0, media.byHasAudio);
    // The device has one zero channel, so the number after it is already unknown.
    EXPECT_FALSE(VEX_GetChannelMedia(login, VEX_START_ZERO_CHAN + 1, &media));
    EXPECT_EQ(VEX_CHANNEL_ERROR, VEX_GetLastError());

    Watcher zero;
    ASSERT_GE(zero.Start(login, VEX_START_ZERO_CHAN, VEX_STREAM_MAIN), 0);
    ASSERT_TRUE(zero.WaitPictures(3));
    const Watcher::Picture mosaic = zero.Latest();
    EXPECT_EQ(640, mosaic.width);
    EXPECT_EQ(360, mosaic.height);
    EXPECT_EQ(19u, VexSim::ReadPictureTime(mosaic.luma.data(), mosaic.width, mosaic.width, mosaic.height).size());
    // Four channels in two by two tiles: the lower right tile carries channel
    // 4's own time line at its own scale.
    std::vector<uint8_t> tile(320 * 180);
    // Cuts out columns 320 to 639 of rows 180 to 359. Row 0 of the tile starts at 180 * 640 + 320
    // = 115520, and row 179 ends at 230400, exactly the size of the mosaic. The copy is packed, so
    // its row step is 320.
    for (int y = 0; y < 180; ++y)
        std::copy_n(mosaic.luma.begin() + (180 + y) * 640 + 320, 320, tile.begin() + y * 320);
    EXPECT_EQ(19u, VexSim::ReadPictureTime(tile.data(), 320, 320, 180).size());
    zero.Stop();
}

// The counters live outside the test because CountExceptions is registered without a user pointer.
// They are atomic because the callback may come on another thread.
std::atomic<int> g_cuts{0};
std::atomic<int> g_resumes{0};
void CountExceptions(unsigned long type, long, long, void*)
{
    if (type == VEX_EXCEPTION_STREAM_CUT)
        ++g_cuts;
    if (type == VEX_EXCEPTION_STREAM_RESUMED)
        ++g_resumes;
}

TEST_F(StreamsTest, OfflineDeviceCutsItsStreamsAndTheyResumeWithAKeyFrame)
{
    // Zeroed before the callback is registered, so the exact counts below belong to this test
    // alone.
    g_cuts = g_resumes = 0;
    ASSERT_TRUE(VEX_SetExceptionCallBack_V30(0, nullptr, CountExceptions, nullptr));
    Watcher w;
    ASSERT_GE(w.Start(m_login, 1, VEX_STREAM_SUB), 0);
    ASSERT_TRUE(w.WaitPictures(3));

    ASSERT_TRUE(VexSim::SetOnline(kAddr, kPort, false));
    std::this_thread::sleep_for(TestSupport::Scaled(std::chrono::milliseconds(100))); // a picture in flight lands
    // Read after the pause, so a picture in flight is already included. The same number after the
    // wait shows that the encoder itself has stopped, not merely the delivery.
    const long long frames = VexSim::StreamFrames(kAddr, kPort, 1, VEX_STREAM_SUB);
    // At 25 pictures a second, 300 ms would bring about seven, so none in that time means the
    // stream is cut.
    EXPECT_FALSE(w.WaitPictures(1, 300)) << "pictures while the device is offline";
    EXPECT_EQ(frames, VexSim::StreamFrames(kAddr, kPort, 1, VEX_STREAM_SUB));
    // Waiting for idle before reading the counter lets a notification still under way arrive.
    // Expecting exactly 1 also catches a cut reported twice.
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    EXPECT_EQ(1, g_cuts.load());

    const int packetsBefore = w.packets;
    ASSERT_TRUE(VexSim::SetOnline(kAddr, kPort, true));
    ASSERT_TRUE(w.WaitPictures(3));
    EXPECT_GT(w.packets.load(), packetsBefore);
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    EXPECT_EQ(1, g_resumes.load());

    // A cut scripted at a chosen picture: the encoder stops exactly there.
    const long long at = VexSim::StreamFrames(kAddr, kPort, 1, VEX_STREAM_SUB) + 5;
    // The cut lies five pictures ahead: with a frame count of 20 the encoder makes 21 to 25 and
    // stops. Five pictures arrive, then none, and the count stays at 25.
    ASSERT_TRUE(VexSim::CutStream(kAddr, kPort, 1, VEX_STREAM_SUB, at));
    ASSERT_TRUE(w.WaitPictures(5));
    EXPECT_FALSE(w.WaitPictures(1, 300));
    EXPECT_EQ(at, VexSim::StreamFrames(kAddr, kPort, 1, VEX_STREAM_SUB));
    ASSERT_TRUE(VexSim::ResumeStream(kAddr, kPort, 1, VEX_STREAM_SUB));
    EXPECT_TRUE(w.WaitPictures(2));
}

// Adds helpers for channel 1, the one with PTZ. Positions follow the test clock while pictures
// arrive in real time, so motions are measured exactly without sleeping.
class PtzTest : public StreamsTest
{
protected:
    // The next picture made after a change.
    Watcher::Picture Fresh(Watcher& w)
    {
        // Pictures made before the change may still be on their way through encoder and decoder,
        // so the first one to arrive could be stale; three leave room for that. EXPECT is used
        // because a gtest ASSERT cannot return from a function with a result.
        EXPECT_TRUE(w.WaitPictures(3));
        return w.Latest();
    }
    VexSim::PtzView View()
    {
        VexSim::PtzView v;
        EXPECT_TRUE(VexSim::GetPtzView(kAddr, kPort, 1, v));
        return v;
    }
    // A motion held for `ms` on the test clock.
    void Hold(unsigned int code, int ms, unsigned int speed = 4)
    {
        // The fourth argument is 0 to start and 1 to stop. An ASSERT failing here leaves just
        // Hold(), and the test that called it runs on.
        ASSERT_TRUE(VEX_PtzControl(m_login, 1, code, 0, speed));
        m_clock.AdvanceMs(ms);
        ASSERT_TRUE(VEX_PtzControl(m_login, 1, code, 1, speed));
    }
    // As a fixture member it is created before SetUp() runs and destroyed after TearDown().
    Base::TimeUtil::CTestClock m_clock{1700000000};
};

TEST_F(PtzTest, MovesChangeThePictureAndAPresetBringsItBack)
{
    Watcher w;
    ASSERT_GE(w.Start(m_login, 1, VEX_STREAM_SUB), 0);
    // Taken at the position that preset 1 stores next, so it is the reference for both the changed
    // and the restored pictures.
    const Watcher::Picture home = Fresh(w);
    ASSERT_TRUE(VEX_PtzPreset(m_login, 1, VEX_PTZ_SET_PRESET, 1));

    struct Case
    {
        unsigned int code;
        // A pointer to member lets one loop read the value that each command should move, with
        // `sign` giving the expected direction. A focus falling by 0.2 gives -1 * -0.2 = 0.2,
        // which passes the 0.05 limit.
        double VexSim::PtzView::*field;
        int sign;
    };
    const Case cases[] = {
        {VEX_PTZ_PAN_RIGHT, &VexSim::PtzView::pan, +1},   {VEX_PTZ_TILT_DOWN, &VexSim::PtzView::tilt, +1},
        {VEX_PTZ_ZOOM_IN, &VexSim::PtzView::zoom, +1},    {VEX_PTZ_FOCUS_NEAR, &VexSim::PtzView::focus, -1},
        {VEX_PTZ_IRIS_CLOSE, &VexSim::PtzView::iris, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const double before = View().*c.field;
        Hold(c.code, 1500);
        EXPECT_GT(c.sign * (View().*c.field - before), 0.05);
        // H.264 is lossy, so two pictures of the same view are rarely identical. The space between
        // 8 for moved and 3 for restored absorbs that noise.
        EXPECT_GT(Difference(home, Fresh(w)), 8.0) << "the picture did not change";
        // Returns home after each row, so that the next command starts from the same view. The
        // clock is not advanced, so the preset has to take effect at once.
        ASSERT_TRUE(VEX_PtzPreset(m_login, 1, VEX_PTZ_GOTO_PRESET, 1));
        EXPECT_LT(Difference(home, Fresh(w)), 3.0) << "the preset did not bring the picture back";
    }
    // A motion stops when told: the clock running on moves nothing.
    const double pan = View().pan;
    m_clock.AdvanceMs(2000);
    EXPECT_DOUBLE_EQ(pan, View().pan);

    // Lamps change the picture while on.
    for (unsigned int code : {VEX_PTZ_LIGHT, VEX_PTZ_WIPER}) {
        SCOPED_TRACE(code);
        // As in Hold(), 0 switches on and 1 switches off.
        ASSERT_TRUE(VEX_PtzControl(m_login, 1, code, 0, 1));
        EXPECT_GT(Difference(home, Fresh(w)), 2.0);
        ASSERT_TRUE(VEX_PtzControl(m_login, 1, code, 1, 1));
        EXPECT_LT(Difference(home, Fresh(w)), 3.0);
    }
}

TEST_F(PtzTest, PatrolsPatternAutoPanAndZoomToFrame)
{
    // Two presets, then patrol 3: point 1 at preset 1 for 2 s, point 2 at preset 2 for 3 s.
    ASSERT_TRUE(VEX_PtzPreset(m_login, 1, VEX_PTZ_SET_PRESET, 1));
    Hold(VEX_PTZ_PAN_RIGHT, 2000);
    ASSERT_TRUE(VEX_PtzPreset(m_login, 1, VEX_PTZ_SET_PRESET, 2));
    // Preset 1 was stored before any motion, when the pan was still 0.
    const double pan1 = 0;
    const double pan2 = View().pan;
    const struct
    {
        uint8_t point;
        uint16_t preset, dwell, speed;
    } points[] = {{1, 1, 2, 10}, {2, 2, 3, 20}};
    // Each point is opened, given its preset, dwell and speed, and closed before the next one
    // begins.
    for (const auto& p : points) {
        ASSERT_TRUE(VEX_PtzPatrol(m_login, 1, VEX_PTZ_PATROL_OPEN, 3, p.point, p.preset));
        ASSERT_TRUE(VEX_PtzPatrol(m_login, 1, VEX_PTZ_PATROL_PRESET, 3, p.point, p.preset));
        ASSERT_TRUE(VEX_PtzPatrol(m_login, 1, VEX_PTZ_PATROL_DWELL, 3, p.point, p.dwell));
        ASSERT_TRUE(VEX_PtzPatrol(m_login, 1, VEX_PTZ_PATROL_SPEED, 3, p.point, p.speed));
        ASSERT_TRUE(VEX_PtzPatrol(m_login, 1, VEX_PTZ_PATROL_CLOSE, 3, p.point, p.preset));
    }
    VEX_CRUISE_RET patrol{};
    ASSERT_TRUE(VEX_PtzGetPatrol(m_login, 1, 3, &patrol));
    // The array counts from 0 and the points from 1, so point 1 is at index 0. A preset number of
    // 0 marks a place without a point, as index 2 shows.
    EXPECT_EQ(1, patrol.struCruisePoint[0].PresetNum);
    EXPECT_EQ(2, patrol.struCruisePoint[0].Dwell);
    EXPECT_EQ(10, patrol.struCruisePoint[0].Speed);
    EXPECT_EQ(2, patrol.struCruisePoint[1].PresetNum);
    EXPECT_EQ(3, patrol.struCruisePoint[1].Dwell);
    EXPECT_EQ(0, patrol.struCruisePoint[2].PresetNum);

    ASSERT_TRUE(VEX_PtzPatrol(m_login, 1, VEX_PTZ_PATROL_RUN, 3, 0, 0));
    EXPECT_NEAR(pan1, View().pan, 1e-6);
    // Point 1 holds for 2 s and point 2 for the next 3 s, so at 2.5 s the head is at preset 2. The
    // tight tolerance means that it jumps there without travel time.
    m_clock.AdvanceMs(2500);
    EXPECT_NEAR(pan2, View().pan, 1e-6);
    // Now 5.5 s in all. A round lasts 2 + 3 = 5 s, so the patrol is half a second into its second
    // round and back at preset 1.
    m_clock.AdvanceMs(3000); // round again
    EXPECT_NEAR(pan1, View().pan, 1e-6);
    ASSERT_TRUE(VEX_PtzPatrol(m_login, 1, VEX_PTZ_PATROL_STOP, 3, 0, 0));
    EXPECT_EQ(0, View().patrolRunning);
    // Removal goes by patrol and point: the last argument is 1 although point 2 holds preset 2,
    // and the point is expected to go all the same.
    ASSERT_TRUE(VEX_PtzPatrol(m_login, 1, VEX_PTZ_PATROL_REMOVE, 3, 2, 1));
    ASSERT_TRUE(VEX_PtzGetPatrol(m_login, 1, 3, &patrol));
    EXPECT_EQ(0, patrol.struCruisePoint[1].PresetNum);

    // The pattern: recorded moves replay from where recording began, round after round.
    ASSERT_TRUE(VEX_PtzPreset(m_login, 1, VEX_PTZ_GOTO_PRESET, 1));
    ASSERT_TRUE(VEX_PtzPattern(m_login, 1, VEX_PTZ_PATTERN_RECORD));
    // Running while recording is refused, and the recording carries on undisturbed, as the moves
    // below are still part of it.
    EXPECT_FALSE(VEX_PtzPattern(m_login, 1, VEX_PTZ_PATTERN_RUN));
    EXPECT_EQ(VEX_ORDER_ERROR, VEX_GetLastError());
    Hold(VEX_PTZ_PAN_RIGHT, 1000);
    // The idle second belongs to the recording, which makes a round 2 s long: one second of
    // panning and one of rest.
    m_clock.AdvanceMs(1000);
    ASSERT_TRUE(VEX_PtzPattern(m_login, 1, VEX_PTZ_PATTERN_STOP));
    const double recorded = View().pan;
    Hold(VEX_PTZ_TILT_DOWN, 1000);
    ASSERT_TRUE(VEX_PtzPattern(m_login, 1, VEX_PTZ_PATTERN_RUN));
    // The pan stood at `recorded` until now, so finding pan1 with no time passed shows that a run
    // jumps to its starting point first.
    EXPECT_NEAR(pan1, View().pan, 1e-6);
    // At 1.5 s the one-second move is over and the pattern is resting at its end position.
    m_clock.AdvanceMs(1500);
    EXPECT_NEAR(recorded, View().pan, 1e-6);
    // 2.5 s in all, which is 0.5 s into the second round. Half of the one-second move is done, so
    // the pan is midway between pan1 and `recorded`.
    m_clock.AdvanceMs(500 + 500); // the next round has moved half way
    EXPECT_NEAR((pan1 + recorded) / 2, View().pan, 1e-6);
    ASSERT_TRUE(VEX_PtzPattern(m_login, 1, VEX_PTZ_PATTERN_STOP));
    EXPECT_FALSE(View().patternRunning);

    // Auto pan turns the head until stopped.
    ASSERT_TRUE(VEX_PtzControl(m_login, 1, VEX_PTZ_AUTO_PAN, 0, 2));
    const double start = View().pan;
    m_clock.AdvanceMs(1000);
    // The clock stood still between the start command and the reading of `start`, so the full
    // second counts.
    EXPECT_NEAR(12.0, View().pan - start, 1e-6);
    ASSERT_TRUE(VEX_PtzControl(m_login, 1, VEX_PTZ_AUTO_PAN, 1, 2));
    EXPECT_FALSE(View().autoPan);

    // 3D zoom: a frame drawn left to right around the right half zooms in there;
    // drawn right to left it zooms back out.
    const VexSim::PtzView before = View();
    // Frame coordinates run from 0 to 255. This frame is 255 - 128 = 127 wide, so the zoom grows
    // by 255 / 127, about 2.01. Its middle, 191.5, lies right of the centre at 127.5, so the pan
    // must increase.
    const VEX_POINT_FRAME in{128, 64, 255, 191, 0};
    ASSERT_TRUE(VEX_PtzZoomToFrame(m_login, 1, &in));
    EXPECT_NEAR(before.zoom * 255.0 / 127.0, View().zoom, 1e-6);
    EXPECT_GT(View().pan, before.pan);
    // The left edge, 191, is greater than the right edge, 64, which asks for zooming out. The
    // width is 127 again, so the factor is the exact inverse and the first zoom is undone.
    const VEX_POINT_FRAME out{191, 64, 64, 191, 0};
    ASSERT_TRUE(VEX_PtzZoomToFrame(m_login, 1, &out));
    EXPECT_NEAR(before.zoom, View().zoom, 1e-6);
}

TEST_F(PtzTest, RefusedCommandsChangeNothing)
{
    // An edge at 300 lies beyond the 255 that ends the scale.
    const VEX_POINT_FRAME badFrame{0, 0, 300, 10, 0};
    struct Case
    {
        const char* what;
        // The rows call different functions with different arguments, so each is wrapped in a
        // lambda. They capture by reference, so `l` and badFrame must outlive the table.
        std::function<bool()> call;
        unsigned int code;
    };
    const int l = m_login;
    // A bad argument gives VEX_PARAMETER_ERROR, while a well-formed call at the wrong time, such
    // as running a patrol without points or a pattern never recorded, gives VEX_ORDER_ERROR.
    const Case cases[] = {
        {"channel without PTZ", [&] { return VEX_PtzControl(l, 2, VEX_PTZ_PAN_LEFT, 0, 4); }, VEX_NOSUPPORT},
        {"unknown channel", [&] { return VEX_PtzPreset(l, 5, VEX_PTZ_SET_PRESET, 1); }, VEX_CHANNEL_ERROR},
        {"unknown code", [&] { return VEX_PtzControl(l, 1, 99, 0, 4); }, VEX_PARAMETER_ERROR},
        {"preset 0", [&] { return VEX_PtzPreset(l, 1, VEX_PTZ_SET_PRESET, 0); }, VEX_PARAMETER_ERROR},
        {"preset 256", [&] { return VEX_PtzPreset(l, 1, VEX_PTZ_SET_PRESET, 256); }, VEX_PARAMETER_ERROR},
        {"preset never set", [&] { return VEX_PtzPreset(l, 1, VEX_PTZ_GOTO_PRESET, 9); }, VEX_PARAMETER_ERROR},
        {"patrol 17", [&] { return VEX_PtzPatrol(l, 1, VEX_PTZ_PATROL_PRESET, 17, 1, 1); }, VEX_PARAMETER_ERROR},
        {"point 33", [&] { return VEX_PtzPatrol(l, 1, VEX_PTZ_PATROL_PRESET, 1, 33, 1); }, VEX_PARAMETER_ERROR},
        {"dwell 31", [&] { return VEX_PtzPatrol(l, 1, VEX_PTZ_PATROL_DWELL, 1, 1, 31); }, VEX_PARAMETER_ERROR},
        {"speed 41", [&] { return VEX_PtzPatrol(l, 1, VEX_PTZ_PATROL_SPEED, 1, 1, 41); }, VEX_PARAMETER_ERROR},
        {"empty patrol run", [&] { return VEX_PtzPatrol(l, 1, VEX_PTZ_PATROL_RUN, 2, 0, 0); }, VEX_ORDER_ERROR},
        {"no pattern", [&] { return VEX_PtzPattern(l, 1, VEX_PTZ_PATTERN_RUN); }, VEX_ORDER_ERROR},
        {"frame off the scale", [&] { return VEX_PtzZoomToFrame(l, 1, &badFrame); }, VEX_PARAMETER_ERROR},
        {"unknown login", [&] { return VEX_PtzFocusOnePush(99, 1); }, VEX_USERNOTEXIST},
    };
    const VexSim::PtzView before = View();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(c.code, VEX_GetLastError());
    }
    const VexSim::PtzView after = View();
    // Exact equality is right here: the test clock stands still and nothing may have moved, so
    // there is no rounding to allow for.
    EXPECT_EQ(before.pan, after.pan);
    EXPECT_EQ(before.zoom, after.zoom);
}

TEST(StreamCyclesTest, WatchAndUnwatchSixteenChannelsLeavesNoEncoderRunning)
{
    VexSim::Reset();
    ASSERT_TRUE(VEX_Init());
    VexSim::Device d = Camera(16);
    // Tiny pictures and no audio keep the 100 * 16 = 1600 stream starts cheap.
    d.subWidth = d.subHeight = 64;
    d.audioChannels = 0;
    ASSERT_TRUE(VexSim::AddDevice(d));
    VEX_DEVICEINFO_V30 info{};
    const int login = VEX_Login_V30(kAddr, kPort, "admin", "Sim.Pass1", &info);
    ASSERT_GE(login, 0);
    std::atomic<long long> packets{0};
    // The counter is reached through the user pointer, because a lambda that captured it could not
    // become a plain callback. It must outlive the streams, so it is declared outside the loop.
    auto count = [](int, const VEX_STREAM_PACKET*, void* user) { ++*static_cast<std::atomic<long long>*>(user); };
    for (int cycle = 0; cycle < 100; ++cycle) {
        std::vector<int> handles;
        // All sixteen streams are opened before the first is stopped, so each cycle has them open
        // together, one per channel.
        for (int channel = 1; channel <= 16; ++channel)
            handles.push_back(VEX_StreamStart(login, channel, VEX_STREAM_SUB, count, &packets));
        for (int h : handles) {
            ASSERT_GE(h, 0);
            ASSERT_TRUE(VEX_StreamStop(h));
        }
    }
    // Checked before the final Reset(), which ends encoders itself and would hide one left over
    // from any of the cycles.
    EXPECT_EQ(0, VexSim::RunningEncoderCount());
    EXPECT_EQ(0, VexSim::OpenStreamCount());
    VexSim::Reset();
}

} // namespace
