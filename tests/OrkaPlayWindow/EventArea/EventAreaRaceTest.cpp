// The detection areas shared between a thread drawing frames in a loop (as
// the engine's draw callback) and the GUI thread editing them: grids
// replaced, all cells set, cells loaded, drags and rectangle edits. Run
// under ThreadSanitizer it must report nothing.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

#include "OrkaPlayWindow/EventArea/EventAreaController.h"

namespace {

void DrawCallback(long /*port*/, QPainter* painter, long user)
{
    reinterpret_cast<const CEventAreaController*>(user)->Draw(painter);
}

TEST(EventAreaRace, FramesDrawnWhileTheGuiThreadEdits)
{
    QWidget window;
    CEventAreaController controller(&window);
    controller.SetReference(QRect(0, 0, 352, 288), 18, 22);
    controller.SetMode(CEventAreaController::ModeMotion);

    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    std::thread drawer([&] {
        QImage image(352, 288, QImage::Format_RGB32);
        while (!done.load()) {
            image.fill(Qt::black);
            QPainter painter(&image);
            DrawCallback(0, &painter, reinterpret_cast<long>(&controller));
            painter.end();
            ++frames;
        }
    });

    Qt::CursorShape cursor = Qt::ArrowCursor;
    const int rounds = 400;
    for (int i = 0; i < rounds; ++i) {
        const bool tall = i % 2 == 0;
        controller.SetMode(CEventAreaController::ModeMotion);
        controller.SetReference(QRect(0, 0, 352, tall ? 288 : 240), tall ? 18 : 15, 22);
        controller.SelectAll(true);
        std::vector<bool> cells(tall ? 396 : 330);
        for (size_t c = 0; c < cells.size(); c += 3)
            cells[c] = true;
        controller.SetMotionCells(cells);
        controller.MousePress(20 + i % 300, 20, cursor);
        for (int step = 0; step < 8; ++step)
            controller.MouseMove(20 + step * 30, 10 + step * 25, cursor);
        controller.MouseRelease(400, 400, cursor);
        controller.GetMotionCells(cells);
        ASSERT_EQ(tall ? 396u : 330u, cells.size());

        controller.SetMode(CEventAreaController::ModeCover);
        controller.SetCoverRect(10 + i % 50, 20, 200, 150);
        controller.MousePress(100, 100, cursor);
        controller.MouseMove(150 + i % 100, 120, cursor);
        controller.MouseRelease(150 + i % 100, 120, cursor);
        controller.SelectAll(i % 3 == 0);
        if (i % 5 == 0)
            controller.ClearCoverRect();
        controller.MousePress(5, 5, cursor);
        controller.MouseMove(300, 200, cursor);
        controller.MouseRelease(300, 200, cursor);
        (void)controller.GetCoverRect();
    }
    // The drawer saw the edits happen, not only their end.
    while (frames.load() < 10)
        std::this_thread::yield();
    done = true;
    drawer.join();
    EXPECT_GE(frames.load(), 10);
}

} // namespace
