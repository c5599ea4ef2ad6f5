// The detection areas of the event pages drawn into video frames through the
// engines' draw callback form, as the preview engine paints a frame: the
// decoded picture (352 x 288, or 1280 x 720 scaled down) into the 352 x 288
// window, then the callback. Drawn with every motion cell armed, and with a
// cover rectangle and its handles, while another thread drags over the area
// and replaces it a thousand times a second (the GUI thread's mouse edits).
// Figures: the time a frame, its median and 99th percentile, and the
// callback's longest run (its wait for the editors' lock included), beside
// two baselines in the same run: the same frames with an empty callback, and
// with the same overlay painted from a private copy that no editor touches
// (its longest run is what painting costs when the scheduler takes the
// thread away on a loaded machine; the area's longest over it is the wait).
// Aim: under 1 ms a frame over the empty baseline, no wait over 2 ms. Runs
// offscreen without a display.
//
//   EventAreasBench [frames]   (3000)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "OrkaPlayWindow/EventArea/EventAreaController.h"
#include "OrkaPlayWindow/EventArea/EventAreaPaint.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"

using BenchCommon::Clock;
using BenchCommon::LoadAverage;
using BenchCommon::Median;
using BenchCommon::Ms;

namespace {

void AreaCallback(long /*port*/, QPainter* painter, long user)
{
    reinterpret_cast<const CEventAreaController*>(user)->Draw(painter);
}

void EmptyCallback(long /*port*/, QPainter* /*painter*/, long /*user*/) {}

// The overlay the area shows, held privately: painting without sharing.
struct PrivateOverlay
{
    int mode = CEventAreaController::ModeNone;
    OrkaPlayWindow::EventArea::MotionOverlay motion;
    OrkaPlayWindow::EventArea::CoverOverlay cover;
};

void PrivateCallback(long /*port*/, QPainter* painter, long user)
{
    const auto* overlay = reinterpret_cast<const PrivateOverlay*>(user);
    if (overlay->mode == CEventAreaController::ModeMotion)
        OrkaPlayWindow::EventArea::PaintOverlay(painter, overlay->motion, Qt::red, Qt::green);
    else
        OrkaPlayWindow::EventArea::PaintOverlay(painter, overlay->cover, Qt::red, Qt::blue);
}

PrivateOverlay PrivateOverlayOf(int mode)
{
    PrivateOverlay overlay;
    overlay.mode = mode;
    const QRect reference(0, 0, 352, 288);
    OrkaPlayWindow::EventArea::MotionGrid grid;
    grid.SetGrid(reference, 18, 22);
    grid.SetAll(true);
    overlay.motion = OrkaPlayWindow::EventArea::OverlayOf(grid);
    OrkaPlayWindow::EventArea::CoverArea area;
    area.SetReference(reference);
    area.SetCoverRect(QRect(QPoint(40, 40), QPoint(300, 240)));
    overlay.cover = OrkaPlayWindow::EventArea::OverlayOf(area);
    return overlay;
}

struct Figures
{
    double median = 0;
    double p99 = 0;
    double longestCallback = 0;
};

QImage Picture(const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 60, 80));
    gradient.setColorAt(1, QColor(200, 180, 160));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// Frames drawn on this thread while `edit` runs on another until they are done.
Figures DrawFrames(const QImage& picture, int frames, void (*callback)(long, QPainter*, long), long user,
                   CEventAreaController* controller, void (*edit)(CEventAreaController*, int))
{
    std::atomic<bool> done{false};
    // The edits come at a fast mouse's rate, a thousand a second.
    std::thread editor([&] {
        for (int i = 0; !done.load(); ++i) {
            edit(controller, i);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QImage window(352, 288, QImage::Format_RGB32);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    double longest = 0;
    for (int f = 0; f < frames; ++f) {
        const Clock::time_point start = Clock::now();
        QPainter painter(&window);
        painter.drawImage(QRectF(window.rect()), picture, QRectF(picture.rect()));
        const Clock::time_point before = Clock::now();
        callback(0, &painter, user);
        const Clock::time_point after = Clock::now();
        painter.end();
        times.push_back(Ms(Clock::now() - start));
        longest = std::max(longest, Ms(after - before));
    }
    done = true;
    editor.join();
    std::sort(times.begin(), times.end());
    return {Median(times), times[times.size() * 99 / 100], longest};
}

void DragCells(CEventAreaController* c, int i)
{
    Qt::CursorShape cursor = Qt::ArrowCursor;
    c->MousePress(20 + i % 300, 10 + i % 250, cursor);
    c->MouseMove(200 - i % 150, 250 - i % 200, cursor);
    c->MouseRelease(200 - i % 150, 250 - i % 200, cursor);
    if (i % 16 == 0)
        c->SelectAll(true);
}

void DragCover(CEventAreaController* c, int i)
{
    Qt::CursorShape cursor = Qt::ArrowCursor;
    c->SetCoverRect(40, 40, 300, 240);
    c->MousePress(150, 120, cursor);
    c->MouseMove(150 + i % 40, 120 + i % 30, cursor);
    c->MouseRelease(150 + i % 40, 120 + i % 30, cursor);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 3000;

    QWidget areaWindow;
    CEventAreaController controller(&areaWindow);
    controller.SetReference(QRect(0, 0, 352, 288), 18, 22);

    std::printf("EventAreasBench: %d frames a case, 352 x 288 window, load %.2f\n", frames, LoadAverage());
    std::printf("%-10s %-20s %9s %9s %9s %9s %9s %12s %12s %12s\n", "picture", "area", "median ms", "p99 ms", "base ms",
                "base p99", "over base", "longest cb", "private cb", "empty cb");
    const long area = reinterpret_cast<long>(&controller);
    for (const QSize& size : {QSize(352, 288), QSize(1280, 720)}) {
        const QImage picture = Picture(size);
        const struct
        {
            const char* name;
            int mode;
            void (*edit)(CEventAreaController*, int);
        } cases[] = {
            {"every cell armed", CEventAreaController::ModeMotion, &DragCells},
            {"rectangle, handles", CEventAreaController::ModeCover, &DragCover},
        };
        for (const auto& c : cases) {
            controller.SetMode(c.mode);
            controller.SelectAll(true);
            const PrivateOverlay own = PrivateOverlayOf(c.mode);
            const long ownUser = reinterpret_cast<long>(&own);
            // Warm-up, then the baselines and the area in turn.
            DrawFrames(picture, frames / 10, &AreaCallback, area, &controller, c.edit);
            const Figures base = DrawFrames(picture, frames, &EmptyCallback, area, &controller, c.edit);
            const Figures unshared = DrawFrames(picture, frames, &PrivateCallback, ownUser, &controller, c.edit);
            const Figures shared = DrawFrames(picture, frames, &AreaCallback, area, &controller, c.edit);
            std::printf("%4dx%-5d %-20s %9.3f %9.3f %9.3f %9.3f %9.3f %12.3f %12.3f %12.3f\n", size.width(),
                        size.height(), c.name, shared.median, shared.p99, base.median, base.p99,
                        shared.median - base.median, shared.longestCallback, unshared.longestCallback,
                        base.longestCallback);
        }
    }
    std::printf("load %.2f\n", LoadAverage());
    return 0;
}
