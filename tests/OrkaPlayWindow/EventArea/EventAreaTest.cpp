// The detection areas drawn through the engines' draw callback form into a
// picture, pixel by pixel: the motion grid's outlines and drag fill, the
// cover rectangle's 2-pixel outline, hatch and handles, the controller's
// modes, and a 1280 x 720 picture shown in the 352 x 288 window, where the
// drawing lands under the cells the mouse chose.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "OrkaPlayWindow/EventArea/EventAreaController.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// The engines' draw callback form; user is the controller.
void DrawCallback(long /*port*/, QPainter* painter, long user)
{
    reinterpret_cast<const CEventAreaController*>(user)->Draw(painter);
}

struct Fixture
{
    explicit Fixture(int mode, bool tall = true)
    {
        controller.SetReference(QRect(0, 0, 352, tall ? 288 : 240), tall ? 18 : 15, 22);
        controller.SetMode(mode);
    }
    // The frame as the engine hands it to the callback: the picture first.
    QImage Frame(const QImage& picture = QImage()) const
    {
        QImage image(352, 288, QImage::Format_RGB32);
        image.fill(kBlack);
        QPainter painter(&image);
        if (!picture.isNull())
            painter.drawImage(QRectF(image.rect()), picture, QRectF(picture.rect()));
        DrawCallback(0, &painter, reinterpret_cast<long>(&controller));
        return image;
    }
    void Mouse(const QPoint& from, const QPoint& to)
    {
        Qt::CursorShape cursor = Qt::ArrowCursor;
        controller.MousePress(from.x(), from.y(), cursor);
        controller.MouseMove(to.x(), to.y(), cursor);
        controller.MouseRelease(to.x(), to.y(), cursor);
    }
    QWidget window;
    CEventAreaController controller{&window};
};

struct Pixel
{
    int x, y;
    QColor colour;
};

void ExpectPixels(const QImage& image, std::initializer_list<Pixel> pixels)
{
    for (const Pixel& p : pixels)
        EXPECT_EQ(p.colour, image.pixelColor(p.x, p.y)) << p.x << "," << p.y;
}

TEST(EventAreaDrawing, ArmedCellsAreOutlinedOnTheirEdgePixels)
{
    Fixture f(CEventAreaController::ModeMotion);
    std::vector<bool> cells(396, false);
    cells[0] = cells[23] = cells[395] = true;
    f.controller.SetMotionCells(cells);
    ExpectPixels(f.Frame(), {
                                // Cell 23 is 16..31 both ways: its edges up to right and bottom, nothing past them.
                                {16, 16, kRed},
                                {31, 16, kRed},
                                {16, 31, kRed},
                                {31, 31, kRed},
                                {24, 31, kRed},
                                {31, 24, kRed},
                                {32, 24, kBlack},
                                {24, 32, kBlack},
                                {15, 24, kBlack},
                                {24, 24, kBlack},
                                {0, 0, kRed},
                                {15, 15, kRed},
                                {8, 8, kBlack},
                                {351, 287, kRed},
                                {336, 272, kRed},
                                {335, 280, kBlack},
                            });
    std::vector<bool> back;
    f.controller.GetMotionCells(back);
    EXPECT_EQ(cells, back);

    // A new reference disarms every cell, and the next frame shows it.
    f.controller.SetReference(QRect(0, 0, 352, 240), 15, 22);
    ExpectPixels(f.Frame(), {{0, 0, kBlack}, {16, 16, kBlack}});
}

TEST(EventAreaDrawing, TheDraggedBlockIsOutlinedAndFilledGreen)
{
    Fixture f(CEventAreaController::ModeMotion);
    Qt::CursorShape cursor = Qt::BlankCursor;
    f.controller.MousePress(50, 60, cursor);
    EXPECT_EQ(Qt::ArrowCursor, cursor);
    f.controller.MouseMove(100, 100, cursor);
    ExpectPixels(f.Frame(), {
                                {50, 60, kRed},
                                {100, 60, kRed},
                                {50, 100, kRed},
                                {100, 100, kRed},
                                {75, 100, kRed},
                                {51, 61, kGreen},
                                {99, 99, kGreen},
                                {75, 80, kGreen},
                                {101, 80, kBlack},
                                {75, 101, kBlack},
                                {49, 80, kBlack},
                            });
    f.controller.MouseRelease(100, 100, cursor);
    // Released: the block's cells (rows 3 to 6, columns 3 to 6) are armed, no fill remains.
    std::vector<bool> cells;
    f.controller.GetMotionCells(cells);
    EXPECT_EQ(16, std::count(cells.begin(), cells.end(), true));
    EXPECT_TRUE(cells[3 * 22 + 3] && cells[6 * 22 + 6]);
    ExpectPixels(f.Frame(), {{72, 88, kBlack}, {48, 48, kRed}, {111, 111, kRed}, {112, 80, kBlack}});
}

TEST(EventAreaDrawing, CoverRectangleHasTwoPixelOutlineHatchAndHandles)
{
    Fixture f(CEventAreaController::ModeCover);
    f.controller.SetCoverRect(10, 20, 109, 69);
    EXPECT_EQ(QRect(QPoint(10, 20), QPoint(109, 69)), f.controller.GetCoverRect());
    ExpectPixels(f.Frame(),
                 {
                     // The outline covers the edge pixel and the one outside it, right + 1 and bottom + 1 included.
                     {9, 40, kRed},
                     {10, 40, kRed},
                     {8, 40, kBlack},
                     {11, 40, kBlack},
                     {109, 40, kRed},
                     {110, 40, kRed},
                     {111, 40, kBlack},
                     {108, 40, kBlack},
                     {40, 19, kRed},
                     {40, 20, kRed},
                     {40, 18, kBlack},
                     {40, 69, kRed},
                     {40, 70, kRed},
                     {40, 71, kBlack},
                     // 50 high: lines at top + 16 and + 32; 100 wide: five columns of 16.
                     {60, 35, kRed},
                     {60, 36, kRed},
                     {60, 51, kRed},
                     {60, 52, kRed},
                     {60, 37, kBlack},
                     {60, 60, kBlack},
                     {25, 44, kRed},
                     {26, 44, kRed},
                     {90, 44, kRed},
                     {27, 44, kBlack},
                     {100, 60, kBlack},
                     // Handles: 3 x 3 blue insides, over the outline where they overlap it.
                     {7, 17, kBlue},
                     {9, 19, kBlue},
                     {6, 16, kBlack},
                     {8, 45, kBlue},
                     {111, 71, kBlue},
                     {110, 70, kBlue},
                 });

    // While a new rectangle is drawn, no handles.
    f.controller.ClearCoverRect();
    EXPECT_EQ(kBlack, f.Frame().pixelColor(9, 40));
    Qt::CursorShape cursor = Qt::ArrowCursor;
    f.controller.MousePress(200, 100, cursor);
    f.controller.MouseMove(260, 150, cursor);
    ExpectPixels(f.Frame(), {{200, 120, kRed}, {260, 120, kRed}, {197, 97, kBlack}});
    f.controller.MouseRelease(260, 150, cursor);
    ExpectPixels(f.Frame(), {{197, 97, kBlue}});
}

TEST(EventAreaDrawing, ModesSwitchTheEditorAndModeNoneDrawsAndTakesNothing)
{
    Fixture f(CEventAreaController::ModeNone);
    f.controller.SetMotionCells(std::vector<bool>(396, true));
    f.controller.SetCoverRect(10, 10, 100, 100);
    f.controller.SelectAll(true);
    Qt::CursorShape cursor = Qt::BlankCursor;
    f.controller.MousePress(20, 20, cursor);
    f.controller.MouseRelease(20, 20, cursor);
    EXPECT_EQ(Qt::BlankCursor, cursor);
    QImage black(352, 288, QImage::Format_RGB32);
    black.fill(kBlack);
    EXPECT_EQ(black, f.Frame());
    EXPECT_TRUE(f.controller.GetCoverRect().isNull());
    std::vector<bool> cells{true};
    f.controller.GetMotionCells(cells);
    EXPECT_TRUE(cells.empty());

    f.controller.SetMode(CEventAreaController::ModeMotion);
    f.controller.GetMotionCells(cells);
    EXPECT_EQ(std::vector<bool>(396, false), cells);
    f.controller.SelectAll(true);
    ExpectPixels(f.Frame(), {{0, 0, kRed}, {351, 287, kRed}, {16, 100, kRed}});
    f.controller.SelectAll(false);
    ExpectPixels(f.Frame(), {{0, 0, kBlack}});

    // "All Area" of the cover editor: the whole reference, handles inside its corners.
    f.controller.SetMode(CEventAreaController::ModeCover);
    f.controller.SelectAll(true);
    EXPECT_EQ(QRect(0, 0, 352, 288), f.controller.GetCoverRect());
    ExpectPixels(f.Frame(), {{0, 100, kRed}, {351, 100, kRed}, {2, 2, kBlue}, {349, 285, kBlue}});
}

TEST(EventAreaDrawing, OverAWidePictureTheDrawingLandsUnderTheMouse)
{
    // A 1280 x 720 picture of one grey, drawn scaled into the 352 x 288 window.
    QImage picture(1280, 720, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 128));
    Fixture f(CEventAreaController::ModeMotion);
    f.Mouse({170, 130}, {170, 130}); // row 8, column 10
    f.Mouse({300, 250}, {340, 280}); // rows 15 to 17, columns 18 to 21
    const QImage frame = f.Frame(picture);
    ExpectPixels(frame, {
                            {160, 128, kRed},
                            {175, 143, kRed},
                            {168, 135, QColor(128, 128, 128)},
                            {159, 135, QColor(128, 128, 128)},
                            {288, 240, kRed},
                            {351, 287, kRed},
                            {300, 240, kRed},
                            {287, 260, QColor(128, 128, 128)},
                        });

    // The short format's grid over the same picture.
    Fixture shortGrid(CEventAreaController::ModeMotion, false);
    shortGrid.Mouse({340, 230}, {340, 230});
    std::vector<bool> cells;
    shortGrid.controller.GetMotionCells(cells);
    ASSERT_EQ(330u, cells.size());
    EXPECT_TRUE(cells[329]);
    ExpectPixels(shortGrid.Frame(picture), {{336, 224, kRed}, {351, 239, kRed}, {351, 240, QColor(128, 128, 128)}});
}

} // namespace
