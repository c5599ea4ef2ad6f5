// The live preview engine on the simulated devices: live view, stream loss,
// recording, pictures, sound, observers and start/stop cycles.
#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "MediaCore/Decoders.h"
#include "MediaCore/MediaError.h"
#include "MediaCore/MediaFile.h"
#include "MediaLibs/MediaLibs.h"
#include "PreviewLogical/BasePreview.h"
#include "PreviewLogical/PTZCtrlStream.h"
#include "PreviewLogical/PreviewStreamCycle.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/DamagedMediaLibrary.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/MediaWait.h"
#include "tests/support/SimDeviceSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace PreviewLogical;
using TestSupport::CFakeCamera;
using TestSupport::WaitFor;

namespace {

const char* const kAddr = "127.0.0.71";
const unsigned short kPort = 8000;

// Records every notice it gets, in order.
class CNotices : public CPreviewObserver
{
public:
    void Update(const PreviewStateInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_infos.push_back(info);
        m_changed.notify_all();
    }
    // Waits for a notice of `state` after the first `from` notices.
    bool Wait(int state, int timeoutMs = 10000, size_t from = 0)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return TestSupport::WaitOn(m_changed, lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (size_t i = from; i < m_infos.size(); ++i)
                if (m_infos[i].state == state)
                    return true;
            return false;
        });
    }
    std::vector<PreviewStateInfo> Infos()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_infos;
    }
    std::vector<int> States()
    {
        std::vector<int> out;
        for (const PreviewStateInfo& i : Infos())
            out.push_back(i.state);
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<PreviewStateInfo> m_infos;
};

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        VexSim::Reset();
        PreviewSim::Reset();
        MediaCore::Control::SetSavedPaths((m_folder.path() + "/video").toStdString(),
                                          (m_folder.path() + "/picture").toStdString());
        ASSERT_TRUE(VEX_Init());
        VexSim::Device d;
        d.name = "Cam";
        d.address = kAddr;
        d.password = "Sim.Pass1";
        d.serial = "SER-PREVIEW";
        d.channels = 2;
        d.subWidth = 320;
        d.subHeight = 240;
        d.mainWidth = 640;
        d.mainHeight = 360;
        d.ptzChannels = {1};
        ASSERT_TRUE(VexSim::AddDevice(d));
        VEX_DEVICEINFO_V30 info{};
        m_login = VEX_Login_V30(kAddr, kPort, "admin", "Sim.Pass1", &info);
        ASSERT_GE(m_login, 0);
        m_camera = std::make_unique<CFakeCamera>(17, m_login, 1);
    }
    void TearDown() override
    {
        PreviewSim::WaitNotices();
        VexSim::Reset();
        EXPECT_EQ(0, VexSim::RunningEncoderCount());
        PreviewSim::Reset();
    }

    QTemporaryDir m_folder;
    int m_login = -1;
    std::unique_ptr<CFakeCamera> m_camera;
};

TEST_F(PreviewTest, ShowsTheSubStreamAtItsRateWithTheClockOnScreenAndPaintsTheWidget)
{
    QWidget widget;
    widget.resize(320, 240);
    widget.show();
    CNotices notices;
    CPreviewICamera preview;
    preview.RegisterObserver(&notices);
    // A busy machine may keep the simulated camera from its next picture for
    // seconds: the stream is not lost for that.
    PreviewSim::SetReconnectTiming(TestSupport::ScaledMs(3000), TestSupport::ScaledMs(3000));
    ASSERT_TRUE(preview.SetParam(m_camera.get()));
    EXPECT_EQ(m_camera.get(), preview.GetPreviewCamera());
    ASSERT_TRUE(preview.StartPreview(widget.winId(), 1)) << Base::Error::GetLastError().code;
    EXPECT_TRUE(preview.IsPreview());
    ASSERT_TRUE(notices.Wait(0));

    // Two seconds of the sub stream (50 pictures at its 25 a second): each
    // picture the camera made is decoded, and none twice. Counted against
    // the camera's pictures, not the clock: a busy machine makes fewer.
    const auto made = [] { return VexSim::StreamFrames(kAddr, kPort, 1, 1); };
    ASSERT_TRUE(WaitFor([&] { return made() >= 50; }));
    const long long target = made();
    EXPECT_TRUE(WaitFor([&] { return PreviewSim::FramesDecoded(preview) >= target; }))
        << PreviewSim::FramesDecoded(preview) << " of " << target << " pictures decoded";
    EXPECT_LE(PreviewSim::FramesDecoded(preview), made());
    EXPECT_TRUE(WaitFor([&] { return PreviewSim::FramesPainted(preview) > 10; }))
        << PreviewSim::FramesPainted(preview) << " pictures painted";

    unsigned int width = 0, height = 0;
    ASSERT_TRUE(preview.GetPictureSize(width, height));
    EXPECT_EQ(320u, width);
    EXPECT_EQ(240u, height);

    // The time drawn into the picture is the clock's when the camera made it:
    // once a picture made since `since` is shown (the next one is decoded),
    // the snapshot's time lies between `since` and the last picture's.
    const long long since = Base::TimeUtil::Now();
    ASSERT_TRUE(WaitFor([&] { return PreviewSim::LastPictureTime(preview) >= since; }));
    const long long decoded = PreviewSim::FramesDecoded(preview);
    ASSERT_TRUE(WaitFor([&] { return PreviewSim::FramesDecoded(preview) > decoded; }));
    ASSERT_TRUE(preview.Snapshot());
    const long long after = PreviewSim::LastPictureTime(preview);
    const QImage picture(QString::fromStdString(preview.GetLastSnapshotPath()));
    ASSERT_FALSE(picture.isNull());
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const std::string shown =
        VexSim::ReadPictureTime(gray.constBits(), static_cast<int>(gray.bytesPerLine()), gray.width(), gray.height());
    ASSERT_EQ(19u, shown.size());
    EXPECT_GE(Base::TimeUtil::StrDatetime2TimeT(shown), since) << shown;
    EXPECT_LE(Base::TimeUtil::StrDatetime2TimeT(shown), after) << shown;
    EXPECT_LE(after, Base::TimeUtil::Now());

    // What the widget shows is the picture.
    const QImage grabbed = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture.pixel(80, 180) & 0xf0f0f0, grabbed.pixel(80, 180) & 0xf0f0f0);
    EXPECT_NE(QColor(Qt::black).rgb(), grabbed.pixel(80, 180));

    ASSERT_TRUE(preview.StopPreview());
    EXPECT_FALSE(preview.IsPreview());
    PreviewSim::WaitNotices();
    preview.SyncUnregisterObserver(&notices);
    EXPECT_EQ((std::vector<int>{0, 1}), notices.States());
    EXPECT_EQ(17u, notices.Infos().front().cameraID);
}

TEST_F(PreviewTest, FailedStartsLeaveTheirCodeAndNothingRunning)
{
    struct Case
    {
        const char* what;
        std::function<void(CPreviewICamera&)> prepare;
        int kind;
        int code;
    };
    CFakeCamera loggedOut(18, -1, 1);
    CFakeCamera noChannel(19, m_login, 9);
    const Case cases[] = {
        {"no camera", [](CPreviewICamera&) {}, MediaCore::kMediaErrorKind, MediaCore::kErrNoCamera},
        {"device not logged in", [&](CPreviewICamera& p) { p.SetParam(&loggedOut); }, 1, -1},
        {"unknown channel", [&](CPreviewICamera& p) { p.SetParam(&noChannel); }, 1, -1},
        {"device offline",
         [&](CPreviewICamera& p) {
             p.SetParam(m_camera.get());
             VexSim::SetOnline(kAddr, kPort, false);
         },
         1, -1},
        {"injected",
         [&](CPreviewICamera& p) {
             p.SetParam(m_camera.get());
             MediaCore::Control::FailNext(PreviewSim::kEngine, "StartPreview", 1, 2, 77);
         },
         2, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPreviewICamera preview;
        c.prepare(preview);
        Base::Error::ClearLastError();
        EXPECT_FALSE(preview.StartPreview(0, 1));
        EXPECT_FALSE(preview.IsPreview());
        EXPECT_EQ(c.kind, Base::Error::GetLastError().kind);
        if (c.code >= 0)
            EXPECT_EQ(c.code, Base::Error::GetLastError().code);
        else
            EXPECT_NE(0, Base::Error::GetLastError().code);
        VexSim::SetOnline(kAddr, kPort, true);
    }
    EXPECT_EQ(0, VexSim::OpenStreamCount());

    // Calls that need a running preview.
    CPreviewICamera idle;
    idle.SetParam(m_camera.get());
    EXPECT_FALSE(idle.RegisterDrawFun([](long, QPainter*, long) {}, 0));
    EXPECT_FALSE(idle.Snapshot());
    EXPECT_FALSE(idle.StartRecord());
    EXPECT_FALSE(idle.OpenSound());
    EXPECT_EQ(MediaCore::kErrOrder, Base::Error::GetLastError().code);
    EXPECT_GE(MediaCore::Control::CallCount(PreviewSim::kEngine, "StartPreview"), 5);
}

TEST_F(PreviewTest, ALostStreamGivesSevenThenEightPerRetryAndSixWhenBack)
{
    const int lostMs = 300 * TestSupport::kSanitizerSlowdown;
    PreviewSim::SetReconnectTiming(lostMs, lostMs);
    CNotices notices;
    CPreviewICamera preview;
    preview.RegisterObserver(&notices);
    preview.SetParam(m_camera.get());
    ASSERT_TRUE(preview.StartPreview(0, 1));
    ASSERT_TRUE(WaitFor([&] { return PreviewSim::FramesDecoded(preview) >= 3; }));

    // A stall of a loaded machine longer than the lost time is a loss too:
    // what counts is from the device going off line.
    const int64_t offMs = Base::TimeUtil::SteadyMs();
    const size_t online = notices.Infos().size();
    ASSERT_TRUE(VexSim::SetOnline(kAddr, kPort, false));
    ASSERT_TRUE(notices.Wait(7, 10000, online));
    ASSERT_TRUE(notices.Wait(8, 10000, online));
    const size_t seen = notices.Infos().size();
    ASSERT_TRUE(notices.Wait(8, 5000, seen)); // one more per retry
    ASSERT_TRUE(VexSim::SetOnline(kAddr, kPort, true));
    ASSERT_TRUE(notices.Wait(6));
    const int64_t outageMs = Base::TimeUtil::SteadyMs() - offMs;
    const long long back = PreviewSim::FramesDecoded(preview);
    ASSERT_TRUE(WaitFor([&] { return PreviewSim::FramesDecoded(preview) > back + 5; }));
    preview.StopPreview();
    PreviewSim::WaitNotices();
    preview.SyncUnregisterObserver(&notices);

    // 0 first; from the device going off line 7, 8 ... 8, 6, 1: one 7, the
    // retries, one 6.
    const std::vector<PreviewStateInfo> infos = notices.Infos();
    ASSERT_GT(infos.size(), online);
    EXPECT_EQ(0, infos.front().state);
    std::vector<int> states;
    for (size_t n = online; n < infos.size(); ++n)
        if (states.empty() || states.back() != infos[n].state)
            states.push_back(infos[n].state);
    EXPECT_EQ((std::vector<int>{7, 8, 6, 1}), states);
    // One retry per retry time at most, counted over the time the outage
    // really took (a stalled machine stretches it, and the bound with it).
    long long retries = 0;
    for (size_t n = online; n < infos.size() && infos[n].state != 6; ++n)
        retries += infos[n].state == 8 ? 1 : 0;
    EXPECT_GE(retries, 2);
    EXPECT_LE(retries, outageMs / lostMs + 1) << "over " << outageMs << " ms";
    for (const PreviewStateInfo& i : infos) {
        if (i.state == 7 || i.state == 8) {
            EXPECT_NE(0, i.value2) << "state " << i.state << " without its error";
        }
    }
}

// Without the media libraries (a damaged libavcodec first on the search
// path) a live window is told so as its stream starts, and each retry of the
// loss that follows (no picture is made or decoded) names them too, not a
// stream that stopped.
TEST_F(PreviewTest, WithoutTheMediaLibrariesTheWindowIsToldTheCause)
{
    const TestSupport::CDamagedMediaLibrary damaged(m_folder.path(),
                                                    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
    ASSERT_TRUE(damaged.Written());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PreviewSim::SetReconnectTiming(600000, 600000);
            CNotices notices;
            CPreviewICamera preview;
            preview.RegisterObserver(&notices);
            preview.SetParam(m_camera.get());
            const bool started = preview.StartPreview(0, 1);
            const bool told = started && notices.Wait(7, TestSupport::ScaledMs(10000));
            const std::size_t seen = notices.Infos().size();
            PreviewSim::SetReconnectTiming(300, 300);
            const bool retried = told && notices.Wait(8, TestSupport::ScaledMs(10000), seen);
            std::string codes;
            for (const PreviewStateInfo& i : notices.Infos())
                if (i.state == 7 || i.state == 8)
                    codes +=
                        " " + std::to_string(i.state) + ":" + std::to_string(i.value1) + "/" + std::to_string(i.value2);
            std::fprintf(stderr, "started %d, told %d, retried %d; notices%s\n", started, told, retried, codes.c_str());
            std::fflush(stderr);
            const std::string media =
                ":" + std::to_string(MediaCore::kMediaErrorKind) + "/" + std::to_string(MediaCore::kErrMediaLibs);
            const bool named = codes.rfind(" 7" + media + " ", 0) == 0 && codes.find(" 8" + media) != std::string::npos;
            // The child's exit unwinds nothing: its own folder goes here.
            preview.StopPreview();
            m_folder.remove();
            std::_Exit(retried && named ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "notices 7:2/14");
}

// Decodes a whole file; the count of pictures.
int DecodeAll(const std::string& path, MediaCore::CMediaFile& file)
{
    if (!file.Open(path))
        return -1;
    MediaCore::CVideoDecoder decoder;
    if (!decoder.Open(file.VideoParameters()))
        return -1;
    int pictures = 0;
    MediaCore::MediaPacket packet;
    const auto count = [&](const QImage&, int64_t) { ++pictures; };
    while (file.Read(packet))
        if (packet.video)
            decoder.Decode(packet.data.data(), static_cast<int>(packet.data.size()), packet.ptsMs, count);
    decoder.Flush(count);
    return pictures;
}

TEST_F(PreviewTest, ARecordingBecomesAnMp4WithPicturesSoundAndTimesThatStillPlaysWhenCutShort)
{
    CNotices notices;
    CPreviewICamera preview;
    preview.RegisterObserver(&notices);
    preview.SetParam(m_camera.get());
    ASSERT_TRUE(preview.StartPreview(0, 1));
    const long long begin = Base::TimeUtil::Now();
    const long long before = PreviewSim::FramesDecoded(preview);
    ASSERT_TRUE(preview.StartRecord()) << Base::Error::GetLastError().code;
    EXPECT_TRUE(preview.IsRecord());
    EXPECT_TRUE(preview.StartRecord()); // already recording
    // The file opens with the first picture handled after the start.
    ASSERT_TRUE(WaitFor([&] { return !QDir(m_folder.path() + "/video").entryList(QDir::Files).isEmpty(); }));
    const long long opened = Base::TimeUtil::Now();
    // Three seconds of pictures (75 at 25 a second) pass through the recording.
    ASSERT_TRUE(WaitFor([&] { return PreviewSim::FramesDecoded(preview) >= before + 75; }));
    ASSERT_TRUE(preview.StopRecord());
    const long long made = VexSim::StreamFrames(kAddr, kPort, 1, 1);
    EXPECT_FALSE(preview.IsRecord());
    const long long end = Base::TimeUtil::Now();
    ASSERT_TRUE(notices.Wait(4));
    preview.StopPreview();
    PreviewSim::WaitNotices();
    preview.SyncUnregisterObserver(&notices);

    std::vector<int> states = notices.States();
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 1}), states);
    std::string path;
    for (const PreviewStateInfo& i : notices.Infos())
        if (i.state == 4)
            path = i.text;
    // "<camera id>_<start>.mp4": the caller inserts the times before the last underscore.
    EXPECT_TRUE(QRegularExpression("/video/17_\\d{14}\\.mp4$").match(QString::fromStdString(path)).hasMatch()) << path;

    MediaCore::CMediaFile file;
    const int pictures = DecodeAll(path, file);
    EXPECT_GT(pictures, 40); // about 3 s at 25 a second
    // Only pictures the camera made after the start.
    EXPECT_LE(pictures, made - before);
    EXPECT_EQ(320, file.Width());
    EXPECT_EQ(240, file.Height());
    ASSERT_NE(nullptr, file.AudioParameters());
    EXPECT_GE(file.BeginTime(), begin);
    EXPECT_LE(file.BeginTime(), opened);
    EXPECT_LE(file.EndTime(), end + 2);
    EXPECT_GT(file.DurationMs(), 2000);
    file.Close();

    // Cut short as by a crash: the fragments before the cut still play.
    const QString cut = m_folder.path() + "/cut.mp4";
    QFile in(QString::fromStdString(path));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() * 3 / 4));
    out.close();
    MediaCore::CMediaFile cutFile;
    const int cutPictures = DecodeAll(cut.toStdString(), cutFile);
    EXPECT_GT(cutPictures, 10);
    EXPECT_LT(cutPictures, pictures);
}

TEST_F(PreviewTest, RecordingStopsWithNoticeFiveWhenTheFolderRunsOutOfRoom)
{
    CNotices notices;
    CPreviewICamera preview;
    preview.RegisterObserver(&notices);
    preview.SetParam(m_camera.get());
    ASSERT_TRUE(preview.StartPreview(0, 1));

    MediaCore::Control::SetMinFreeBytes(~0ULL);
    EXPECT_FALSE(preview.StartRecord());
    EXPECT_EQ(MediaCore::kErrDiskFull, Base::Error::GetLastError().code);
    EXPECT_EQ(0, QDir(m_folder.path() + "/video").entryList(QDir::Files).size());

    MediaCore::Control::SetMinFreeBytes(1);
    const long long before = PreviewSim::FramesDecoded(preview);
    ASSERT_TRUE(preview.StartRecord());
    ASSERT_TRUE(WaitFor([&] { return PreviewSim::FramesDecoded(preview) >= before + 37; })); // 1.5 s of pictures
    MediaCore::Control::SetMinFreeBytes(~0ULL);
    ASSERT_TRUE(notices.Wait(4));
    EXPECT_FALSE(preview.IsRecord());
    preview.StopPreview();
    PreviewSim::WaitNotices();
    preview.SyncUnregisterObserver(&notices);
    EXPECT_EQ((std::vector<int>{0, 2, 5, 3, 4, 1}), notices.States());
}

TEST_F(PreviewTest, DrawCallbackPaintsOverTheWindowOnTheGuiThreadAndSoundReachesTheSink)
{
    QWidget widget;
    widget.resize(160, 120);
    widget.show();
    struct Drawn
    {
        std::atomic<int> calls{0};
        std::atomic<bool> onGuiThread{false};
        std::atomic<int> width{0};
    } drawn;
    CNotices notices;
    CPreviewICamera preview;
    preview.RegisterObserver(&notices);
    preview.SetParam(m_camera.get());
    ASSERT_TRUE(preview.StartPreview(widget.winId(), 1));
    ASSERT_TRUE(preview.RegisterDrawFun(
        [](long, QPainter* painter, long user) {
            Drawn* d = reinterpret_cast<Drawn*>(user);
            ++d->calls;
            d->width = painter->device()->width();
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                d->onGuiThread = true;
            painter->fillRect(0, 0, 8, 8, Qt::red);
        },
        reinterpret_cast<long>(&drawn)));
    ASSERT_TRUE(WaitFor([&] { return drawn.calls >= 10; }));
    EXPECT_TRUE(drawn.onGuiThread);
    EXPECT_EQ(160, drawn.width) << "a painter on the window, not on the 320 x 240 picture";
    // The callback's drawing is shown, not kept in the picture.
    ASSERT_TRUE(WaitFor([&] { return widget.grab().toImage().pixel(1, 1) == QColor(Qt::red).rgb(); }));
    ASSERT_TRUE(preview.Snapshot());
    EXPECT_NE(QColor(Qt::red).rgb(), QImage(QString::fromStdString(preview.GetLastSnapshotPath())).pixel(1, 1));

    // Region (clamped to the picture) and display switch: the 160 x 120 widget
    // shows the top left quarter of the 320 x 240 picture unscaled, then nothing.
    const QImage whole(QString::fromStdString(preview.GetLastSnapshotPath()));
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
               std::abs(qBlue(a) - qBlue(b)) < 24;
    };
    ASSERT_FALSE(near(whole.pixel(20, 100), whole.pixel(40, 200))) << "the check needs two different places";
    EXPECT_TRUE(preview.SetDisplayRegion(-0.5f, -0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(preview.RefreshPlay());
    EXPECT_TRUE(WaitFor([&] { return near(widget.grab().toImage().pixel(20, 100), whole.pixel(20, 100)); }));
    EXPECT_TRUE(preview.SetDisplayRegion(-1, -1, -1, -1));
    EXPECT_TRUE(WaitFor([&] { return near(widget.grab().toImage().pixel(20, 100), whole.pixel(40, 200)); }));
    preview.Display(false);
    ASSERT_TRUE(WaitFor([&] {
        const QImage shown = widget.grab().toImage();
        return shown.pixel(80, 60) == QColor(Qt::black).rgb();
    }));
    preview.Display(true);

    // Sound: the counting sink stands in for the device.
    MediaCore::Control::UseCountingSoundSink(true);
    ASSERT_TRUE(preview.OpenSound());
    EXPECT_TRUE(preview.IsOpenSound());
    ASSERT_TRUE(WaitFor([] { return MediaCore::Control::SoundSamples() > 16000; }));
    ASSERT_TRUE(preview.CloseSound());
    EXPECT_FALSE(preview.IsOpenSound());
    preview.StopPreview();
    PreviewSim::WaitNotices();
    preview.SyncUnregisterObserver(&notices);
    EXPECT_EQ((std::vector<int>{0, 9, 10, 1}), notices.States());
}

// Overlays are drawn in the window's own coordinates: a rectangle the
// callback draws at window pixels over a 1280 x 720 picture in a 352 x 288
// window lands on those pixels of the window, and the picture keeps none.
TEST_F(PreviewTest, DrawCallbackDrawsInWindowCoordinatesWhateverThePictureSize)
{
    VexSim::Device d = TestSupport::SimDevice("Wide", "127.0.0.72", 1);
    d.mainWidth = 1280;
    d.mainHeight = 720;
    const int login = TestSupport::AddAndLogin(d);
    ASSERT_GE(login, 0);
    CFakeCamera camera(18, login, 1);
    QWidget widget;
    widget.setFixedSize(352, 288);
    widget.show();
    CPreviewICamera preview;
    preview.SetParam(&camera);
    ASSERT_TRUE(preview.StartPreview(widget.winId(), 0));
    const QRect box(100, 50, 40, 30);
    ASSERT_TRUE(preview.RegisterDrawFun(
        [](long, QPainter* painter, long) { painter->fillRect(QRect(100, 50, 40, 30), QColor(0, 255, 0)); }, 0));
    const QRgb green = QColor(0, 255, 0).rgb();
    ASSERT_TRUE(WaitFor([&] {
        const QImage shown = widget.grab().toImage();
        return shown.pixel(box.topLeft()) == green && shown.pixel(box.bottomRight()) == green;
    }));
    const QImage shown = widget.grab().toImage();
    EXPECT_NE(green, shown.pixel(box.left() - 2, box.top() - 2));
    EXPECT_NE(green, shown.pixel(box.right() + 2, box.bottom() + 2));
    unsigned int width = 0;
    unsigned int height = 0;
    ASSERT_TRUE(preview.GetPictureSize(width, height));
    EXPECT_EQ(1280u, width);
    EXPECT_EQ(720u, height);
    ASSERT_TRUE(preview.Snapshot());
    // The picture carries no overlay: neither where a painter on the picture
    // would have drawn the box nor where the window's box falls on it. A JPEG
    // keeps no exact colour, so green is told by its channels.
    const QImage picture(QString::fromStdString(preview.GetLastSnapshotPath()));
    const auto greenish = [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 80 && qBlue(c) < 80; };
    const QPoint scaled(box.center().x() * 1280 / 352, box.center().y() * 720 / 288);
    for (const QPoint& at : {box.center(), scaled})
        EXPECT_FALSE(greenish(picture.pixel(at))) << at.x() << "," << at.y();
    preview.StopPreview();
}

TEST_F(PreviewTest, PtzCommandsMoveTheDevicesHeadAndRefusalsCarryTheDeviceCode)
{
    CPTZCtrlStream ptz;
    EXPECT_FALSE(ptz.Control(VEX_PTZ_PAN_RIGHT, false, 7));
    EXPECT_EQ(MediaCore::kErrNoCamera, Base::Error::GetLastError().code);
    ptz.SetStream(m_camera.get());
    ASSERT_TRUE(ptz.Control(VEX_PTZ_PAN_RIGHT, false, 7));
    // The head turns until the stop: it is stopped once it has moved.
    VexSim::PtzView view;
    for (TestSupport::CDeadline moved(std::chrono::seconds(30));
         VexSim::GetPtzView(kAddr, kPort, 1, view) && view.pan <= 0.0 && !moved.Passed();)
        std::this_thread::yield();
    ASSERT_TRUE(ptz.Control(VEX_PTZ_PAN_RIGHT, true, 7));
    ASSERT_TRUE(VexSim::GetPtzView(kAddr, kPort, 1, view));
    EXPECT_GT(view.pan, 0.0);
    EXPECT_TRUE(ptz.Preset(VEX_PTZ_SET_PRESET, 3));
    EXPECT_TRUE(ptz.Preset(VEX_PTZ_GOTO_PRESET, 3));

    CFakeCamera noPtz(20, m_login, 2);
    ptz.SetStream(&noPtz);
    EXPECT_FALSE(ptz.Control(VEX_PTZ_PAN_RIGHT, false, 7));
    EXPECT_EQ(1, Base::Error::GetLastError().kind);
}

// The camera each step started, from the notices of the cycle's previews.
class CStarted : public CPreviewObserver
{
public:
    void Update(const PreviewStateInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (info.state == 0)
            m_cameras.push_back(info.cameraID);
    }
    std::vector<unsigned int> Take()
    {
        PreviewSim::WaitNotices();
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<unsigned int> out;
        out.swap(m_cameras);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<unsigned int> m_cameras;
};

TEST_F(PreviewTest, CycleShowsTheQueueInTurnOneCameraPerWindow)
{
    CFakeCamera second(18, m_login, 2);
    CFakeCamera third(19, m_login, 1);
    CFakeCamera extra(20, m_login, 2);
    CPreviewICamera left, right;
    CStarted started;
    left.RegisterObserver(&started);
    right.RegisterObserver(&started);
    CPreviewStreamCycle cycle;
    EXPECT_FALSE(cycle.SetParams({1, 2}, {1}, {&left}, {m_camera.get()}, 10)); // a window without its preview
    ASSERT_TRUE(cycle.SetParams({0, 0}, {1}, {&left, &right}, {m_camera.get(), &second, &third}, 10));
    EXPECT_EQ(10u, cycle.GetCycleTime());
    EXPECT_FALSE(cycle.NextCycle()); // not cycling yet
    ASSERT_TRUE(cycle.StartCycle());
    EXPECT_TRUE(cycle.IsCycle());

    ASSERT_TRUE(cycle.NextCycle());
    EXPECT_EQ((std::vector<unsigned int>{17, 18}), started.Take());
    ASSERT_TRUE(cycle.NextCycle());
    EXPECT_EQ((std::vector<unsigned int>{19, 17}), started.Take());
    ASSERT_TRUE(cycle.PrevCycle());
    EXPECT_EQ((std::vector<unsigned int>{17, 18}), started.Take());

    ASSERT_TRUE(cycle.InsertCamera(&extra, 1));
    EXPECT_FALSE(cycle.InsertCamera(&extra, 0)); // already queued
    EXPECT_TRUE(cycle.IsInICameraQue(&extra));
    ASSERT_TRUE(cycle.RemoveCamera(&second));
    std::vector<orka6300::ICamera*> queue;
    ASSERT_TRUE(cycle.GetICameraQue(queue));
    EXPECT_EQ((std::vector<orka6300::ICamera*>{m_camera.get(), &extra, &third}), queue);
    ASSERT_TRUE(cycle.NextCycle());
    EXPECT_EQ((std::vector<unsigned int>{19, 17}), started.Take());

    ASSERT_TRUE(cycle.TemporaryPreview(&extra, 0, 1));
    EXPECT_EQ((std::vector<unsigned int>{20}), started.Take());
    EXPECT_EQ(&extra, left.GetPreviewCamera());

    cycle.StopCycle();
    EXPECT_FALSE(cycle.IsCycle());
    EXPECT_FALSE(left.IsPreview());
    EXPECT_FALSE(right.IsPreview());
    PreviewSim::WaitNotices();
    left.SyncUnregisterObserver(&started);
    right.SyncUnregisterObserver(&started);
    EXPECT_EQ(0, VexSim::OpenStreamCount());
}

// An observer that counts and must never be called once unregistered.
class CCounting : public CPreviewObserver
{
public:
    void Update(const PreviewStateInfo&) override
    {
        ASSERT_FALSE(gone.load()) << "notice after SyncUnregisterObserver";
        ++calls;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> gone{false};
};

TEST_F(PreviewTest, UnregisteringUnderAFloodOfNoticesEndsThemAndCyclesLeaveNothingBehind)
{
    CPreviewICamera preview;
    preview.SetParam(m_camera.get());
    ASSERT_TRUE(preview.StartPreview(0, 1));
    for (int round = 0; round < 20; ++round) {
        auto observer = std::make_unique<CCounting>();
        preview.RegisterObserver(observer.get());
        std::atomic<bool> flooding{true};
        std::atomic<int> injected{0};
        std::thread flood([&] {
            PreviewStateInfo info;
            info.state = 11;
            while (flooding) {
                PreviewSim::InjectNotice(preview, info);
                ++injected;
            }
        });
        while (observer->calls < 50)
            std::this_thread::yield();
        preview.SyncUnregisterObserver(observer.get());
        observer->gone = true;
        observer.reset(); // the caller is destroyed right after
        // Notices go on after it is gone.
        for (const int at = injected; injected < at + 100;)
            std::this_thread::yield();
        flooding = false;
        flood.join();
    }
    preview.StopPreview();
    PreviewSim::WaitNotices();

    // Start and stop cycles, with recording and sound on some.
    MediaCore::Control::UseCountingSoundSink(true);
    CNotices notices;
    preview.RegisterObserver(&notices);
    for (int i = 0; i < 100; ++i) {
        const size_t before = notices.States().size();
        ASSERT_TRUE(preview.StartPreview(0, i % 2)) << i;
        if (i % 10 == 0) {
            preview.StartRecord();
            preview.OpenSound();
        }
        // Some cycles stop a preview whose start was told, the others at once.
        if (i % 3 == 0) {
            ASSERT_TRUE(notices.Wait(0, 10000, before)) << i;
        }
        ASSERT_TRUE(preview.StopPreview());
    }
    PreviewSim::WaitNotices();
    preview.SyncUnregisterObserver(&notices);
    EXPECT_EQ(0, VexSim::OpenStreamCount());
    int started = 0, stopped = 0;
    for (int s : notices.States()) {
        started += s == 0;
        stopped += s == 1;
    }
    EXPECT_EQ(100, started);
    EXPECT_EQ(100, stopped);
}

} // namespace
