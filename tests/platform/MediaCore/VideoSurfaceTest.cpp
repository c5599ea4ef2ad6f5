// Frames kept as decoded and shown in a widget: what the widget shows after
// new frames, resizes and display regions, and the full-size last picture.
#include "MediaCore/Decoders.h"
#include "MediaCore/VideoSurface.h"
#include "tests/support/MediaWait.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

using MediaCore::CVideoFrame;
using MediaCore::CVideoSurface;

namespace {

// A decoded-like YUV 4:2:0 frame of `picture`, as the H.264 decoder gives them.
CVideoFrame YuvFrame(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = rgb.width();
    frame->height = rgb.height();
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return CVideoFrame();
    }
    SwsContext* sws = sws_getContext(rgb.width(), rgb.height(), AV_PIX_FMT_BGRA, rgb.width(), rgb.height(),
                                     AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {rgb.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(rgb.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, src, srcStride, 0, rgb.height(), frame->data, frame->linesize);
    sws_freeContext(sws);
    CVideoFrame kept(frame);
    av_frame_free(&frame);
    return kept;
}

// 320 x 240 in four quarters: red, green (top); blue, white (bottom).
QImage Quarters()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 160, 120, Qt::red);
    painter.fillRect(160, 0, 160, 120, Qt::green);
    painter.fillRect(0, 120, 160, 120, Qt::blue);
    painter.fillRect(160, 120, 160, 120, Qt::white);
    return image;
}

QImage Plain(Qt::GlobalColor color)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Colours through YUV 4:2:0 and back land near where they started.
::testing::AssertionResult Near(QRgb shown, Qt::GlobalColor expected, int tolerance = 40)
{
    const QColor a(shown), b(expected);
    if (std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
        std::abs(a.blue() - b.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.name().toStdString() << " is not near " << b.name().toStdString();
}

QImage Shown(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

class VideoSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget.resize(160, 120);
        widget.show();
        ASSERT_TRUE(surface.Bind(widget.winId()));
    }
    void TearDown() override { surface.Unbind(); }

    // Checks the four quarters' middles in a widget of `width` x `height`.
    void ExpectQuarters(int width, int height)
    {
        const QImage shown = Shown(widget);
        ASSERT_EQ(QSize(width, height), shown.size());
        EXPECT_TRUE(Near(shown.pixel(width / 4, height / 4), Qt::red));
        EXPECT_TRUE(Near(shown.pixel(3 * width / 4, height / 4), Qt::green));
        EXPECT_TRUE(Near(shown.pixel(width / 4, 3 * height / 4), Qt::blue));
        EXPECT_TRUE(Near(shown.pixel(3 * width / 4, 3 * height / 4), Qt::white));
        // The picture reaches every edge: no part of the widget is left unpainted.
        EXPECT_TRUE(Near(shown.pixel(0, 0), Qt::red));
        EXPECT_TRUE(Near(shown.pixel(width - 1, height - 1), Qt::white));
    }

    QWidget widget;
    CVideoSurface surface;
};

TEST_F(VideoSurfaceTest, AFrameFillsTheWidgetAtEverySizeItTakes)
{
    const CVideoFrame frame = YuvFrame(Quarters());
    ASSERT_FALSE(frame.IsNull());
    surface.Present(frame, 0);
    ExpectQuarters(160, 120);
    // A tile made larger, narrow and tall, then smaller of odd size: the
    // same frame, converted again for each size.
    widget.resize(400, 300);
    ExpectQuarters(400, 300);
    widget.resize(90, 200);
    ExpectQuarters(90, 200);
    widget.resize(151, 97);
    ExpectQuarters(151, 97);
}

TEST_F(VideoSurfaceTest, EachPaintShowsTheNewestFrameNeverAnEarlierOne)
{
    surface.Present(YuvFrame(Plain(Qt::red)), 1);
    EXPECT_TRUE(Near(Shown(widget).pixel(80, 60), Qt::red));
    surface.Present(YuvFrame(Plain(Qt::blue)), 2);
    EXPECT_TRUE(Near(Shown(widget).pixel(80, 60), Qt::blue));
    // Frames replaced before any paint: the last one is shown.
    surface.Present(YuvFrame(Plain(Qt::green)), 3);
    surface.Present(YuvFrame(Plain(Qt::white)), 4);
    EXPECT_TRUE(Near(Shown(widget).pixel(80, 60), Qt::white));
    // A picture presented as an image after frames, then a frame again.
    surface.Present(Plain(Qt::yellow), 5);
    EXPECT_TRUE(Near(Shown(widget).pixel(80, 60), Qt::yellow));
    surface.Present(YuvFrame(Plain(Qt::white)), 6);
    EXPECT_TRUE(Near(Shown(widget).pixel(80, 60), Qt::white));
    surface.Clear();
    EXPECT_EQ(QColor(Qt::black).rgb(), Shown(widget).pixel(80, 60));
}

TEST_F(VideoSurfaceTest, ADisplayRegionFillsTheWidgetWithThatPartOfTheFrame)
{
    surface.Present(YuvFrame(Quarters()), 0);
    // The middle half: each quarter's inner corner fills a quarter of the widget.
    ASSERT_TRUE(surface.SetDisplayRegion(0.25f, 0.25f, 0.75f, 0.75f));
    ExpectQuarters(160, 120);
    // The top-right quarter alone.
    ASSERT_TRUE(surface.SetDisplayRegion(0.5f, 0, 1, 0.5f));
    QImage shown = Shown(widget);
    for (const QPoint at : {QPoint(0, 0), QPoint(159, 0), QPoint(80, 60), QPoint(0, 119), QPoint(159, 119)})
        EXPECT_TRUE(Near(shown.pixel(at), Qt::green)) << at.x() << "," << at.y();
    // An odd start (chroma pairs) still shows the region's own pixels: the
    // bottom-left quarter from one pixel in.
    ASSERT_TRUE(surface.SetDisplayRegion(1 / 320.f, 121 / 240.f, 0.5f, 1));
    shown = Shown(widget);
    for (const QPoint at : {QPoint(0, 0), QPoint(159, 0), QPoint(80, 60), QPoint(159, 119)})
        EXPECT_TRUE(Near(shown.pixel(at), Qt::blue)) << at.x() << "," << at.y();
    ASSERT_TRUE(surface.SetDisplayRegion(-1, -1, -1, -1));
    ExpectQuarters(160, 120);
}

// A frame presented by the engine thread after a paint is converted there,
// for the size and region of that paint: each paint still shows the newest
// frame, and the region it is shown with now, not the one it was converted for.
TEST_F(VideoSurfaceTest, FramesConvertedOnTheEngineThreadShowTheNewestWithTheRegionOfThePaint)
{
    const auto presentOnEngineThread = [this](const std::vector<QImage>& pictures) {
        std::thread engine([&] {
            for (const QImage& picture : pictures)
                surface.Present(YuvFrame(picture), 0);
        });
        engine.join();
    };
    surface.Present(YuvFrame(Plain(Qt::red)), 0);
    EXPECT_TRUE(Near(Shown(widget).pixel(80, 60), Qt::red));
    presentOnEngineThread({Plain(Qt::blue)});
    EXPECT_TRUE(Near(Shown(widget).pixel(80, 60), Qt::blue));
    // Two before a paint: the later one is shown.
    presentOnEngineThread({Plain(Qt::green), Plain(Qt::white)});
    EXPECT_TRUE(Near(Shown(widget).pixel(80, 60), Qt::white));

    // Converted whole; the top-right quarter asked for before the paint.
    presentOnEngineThread({Quarters()});
    ASSERT_TRUE(surface.SetDisplayRegion(0.5f, 0, 1, 0.5f));
    QImage shown = Shown(widget);
    for (const QPoint at : {QPoint(0, 0), QPoint(159, 0), QPoint(80, 60), QPoint(0, 119), QPoint(159, 119)})
        EXPECT_TRUE(Near(shown.pixel(at), Qt::green)) << at.x() << "," << at.y();
    // Converted for that quarter; the whole picture asked for again, then a smaller widget.
    presentOnEngineThread({Quarters()});
    ASSERT_TRUE(surface.SetDisplayRegion(-1, -1, -1, -1));
    ExpectQuarters(160, 120);
    presentOnEngineThread({Quarters()});
    widget.resize(100, 70);
    ExpectQuarters(100, 70);
}

// A surface bound on another thread is attached by a call posted to the GUI
// thread. One such call lost (its application object gone first) keeps no
// later bind waiting, nor the surface it was posted for.
TEST(VideoSurfaceBinding, ABindOnAnotherThreadIsAttachedAfterALostPostedCall)
{
    QWidget first, second;
    for (QWidget* widget : {&first, &second}) {
        widget->resize(160, 120);
        widget->show();
    }
    const WId firstWindow = first.winId(), secondWindow = second.winId();
    CVideoSurface lost, later;
    const auto bindOnAnotherThread = [](CVideoSurface& surface, WId window) {
        bool bound = false;
        std::thread([&] { bound = surface.Bind(window); }).join();
        return bound;
    };
    ASSERT_TRUE(bindOnAnotherThread(lost, firstWindow));
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    ASSERT_TRUE(bindOnAnotherThread(later, secondWindow));
    lost.Present(YuvFrame(Plain(Qt::blue)), 0);
    later.Present(YuvFrame(Plain(Qt::red)), 0);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Near(Shown(second).pixel(80, 60), Qt::red); }));
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Near(Shown(first).pixel(80, 60), Qt::blue); }));
}

TEST_F(VideoSurfaceTest, TheLastPictureIsTheWholeFrameAtItsOwnSizeWithoutTheOverlay)
{
    surface.SetDrawFun([](long, QPainter* painter, long) { painter->fillRect(0, 0, 20, 20, Qt::yellow); }, 0);
    surface.Present(YuvFrame(Quarters()), 0);
    ASSERT_TRUE(surface.SetDisplayRegion(0.5f, 0, 1, 0.5f));
    const QImage shown = Shown(widget);
    EXPECT_TRUE(Near(shown.pixel(5, 5), Qt::yellow));
    EXPECT_TRUE(Near(shown.pixel(80, 60), Qt::green));

    unsigned int width = 0, height = 0;
    ASSERT_TRUE(surface.LastPictureSize(width, height));
    EXPECT_EQ(320u, width);
    EXPECT_EQ(240u, height);
    const QImage last = surface.LastPicture();
    ASSERT_EQ(QSize(320, 240), last.size());
    EXPECT_TRUE(Near(last.pixel(5, 5), Qt::red));
    EXPECT_TRUE(Near(last.pixel(240, 60), Qt::green));
    EXPECT_TRUE(Near(last.pixel(80, 180), Qt::blue));
    EXPECT_TRUE(Near(last.pixel(319, 239), Qt::white));
}

} // namespace
